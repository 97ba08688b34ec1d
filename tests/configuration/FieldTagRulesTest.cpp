// The rules of the tag panels: tag kinds, the type tests of the toolbars, acceptance of tags,
// the rows of each page, the validation codes and the conversions of the rows.

#include "configuration/FieldTagRules.h"
#include "configuration/FieldTables.h"
#include "engine/AdoTypes.h"
#include "engine/BVPField.h"
#include "engine/PropertySet.h"

#include <gtest/gtest.h>

using namespace brimvale::configuration;
using namespace brimvale::engine::ado;

namespace
{

// Checks the rule functions behind the tag panels by passing in tag names, type texts and field
// types and comparing the flags, row lists or converted values that come back. Many cases need no
// field at all. Those that depend on field state build one with MakeField and then change it
// setter by setter, so within such a test the order of the lines matters: a later check sees what
// the earlier setters left behind. The tests share no state with one another.
BVPFieldPtr MakeField(qint64 type, qint64 attributes = adFldUpdatable)
{
    // A new ProjectState per field keeps what one test sets apart from fields made later.
    auto field = std::make_shared<BVPField>(std::make_shared<brimvale::engine::ProjectState>());
    // The last test relies on this name: it compares "F", the field's own name, with other names.
    field->SetFldName(QStringLiteral("F"));
    field->SetFldType(type);
    field->SetFldAttributes(attributes);
    return field;
}

} // namespace

TEST(FieldTagRulesTest, TagKindsAndToolbarTypeTexts)
{
    // An empty tag has the same kind as textarea, so kind 1 does not prove that a tag has been
    // set.
    EXPECT_EQ(fieldtags::GetTagKind(""), 1);
    EXPECT_EQ(fieldtags::GetTagKind("textarea"), 1);
    EXPECT_EQ(fieldtags::GetTagKind("Formatted Text"), 0);
    EXPECT_EQ(fieldtags::GetTagKind("image"), 0);
    EXPECT_EQ(fieldtags::GetTagKind("NO"), 2);
    EXPECT_EQ(fieldtags::GetTagKind("BUTTON"), 2);

    // The type texts come in two forms: a caption with the ADO constant in parentheses, and a bare
    // database type name such as bytea. In these cases binary implies fileCapable, text types are
    // fileCapable without being binary, and integers and GUIDs are neither.
    const struct {
        const char* text;
        bool binary, fileCapable;
    } cases[] = {
        {"Binary value (adLongVarBinary)", true, true},
        {"bytea", true, true},
        {"LONGBLOB", true, true},
        {"String (adVarChar)", false, true},
        {"Memo (Unicode) (adLongVarWChar)", false, true},
        {"text", false, true},
        {"4-Byte integer (adInteger)", false, false},
        {"Globally unique identifier (GUID) (adGUID)", false, false},
    };
    for (const auto& c : cases) {
        const fieldtags::TypeFlags flags = fieldtags::TypeFlagsOfText(c.text);
        EXPECT_EQ(flags.binary, c.binary) << c.text;
        EXPECT_EQ(flags.fileCapable, c.fileCapable) << c.text;
    }
}

TEST(FieldTagRulesTest, ButtonStatesFollowTheFileRule)
{
    const QStringList& captions = fieldtags::EditTagCaptions();
    // Flattens the button states into one character per button in caption order. There are eight
    // buttons and File is the seventh, so "11111101" reads as everything enabled but File.
    auto enabled = [&](bool disableAll, bool enableFile, bool useFileRule) {
        QString states;
        for (const auto& state :
             fieldtags::TagButtonStates(captions, "file", disableAll, enableFile, useFileRule))
            states += QLatin1Char(state.enabled ? '1' : '0');
        return states;
    };
    // An updatable binary field: only File stays enabled.
    EXPECT_EQ(enabled(true, true, true), "00000010");
    // A text field: all enabled; a numeric one: all but File.
    EXPECT_EQ(enabled(false, true, true), "11111111");
    // With the file rule on, File follows enableFile while the other buttons follow disableAll.
    // Here both flags are false, so File alone goes off.
    EXPECT_EQ(enabled(false, false, true), "11111101");
    // Not updatable: the type decides for all buttons alike.
    EXPECT_EQ(enabled(true, true, false), "00000000");
    // The first two flags are the same as in the numeric case above, yet File is enabled: without
    // the file rule enableFile has no effect.
    EXPECT_EQ(enabled(false, false, false), "11111111");
    // Pressed: the button whose caption is the tag, letter case ignored; none for no tag.
    const auto states = fieldtags::TagButtonStates(captions, "TEXTAREA", false, false, true);
    // Walking over all the buttons checks both halves at once: the sixth one, TEXTAREA, is pressed
    // and no other is.
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i].pressed, i == 5) << i;
    for (const auto& state : fieldtags::TagButtonStates(captions, "", false, false, false))
        EXPECT_FALSE(state.pressed);
}

TEST(FieldTagRulesTest, AcceptanceByTypeAndUpdatability)
{
    // A binary type takes FILE but not TEXT. A text type takes FILE as well, while an integer
    // refuses FILE and still takes SELECT.
    EXPECT_FALSE(fieldtags::AcceptsToolbarEditTag("TEXT", adLongVarBinary));
    EXPECT_TRUE(fieldtags::AcceptsToolbarEditTag("FILE", adLongVarBinary));
    EXPECT_TRUE(fieldtags::AcceptsToolbarEditTag("FILE", adVarWChar));
    EXPECT_FALSE(fieldtags::AcceptsToolbarEditTag("FILE", adInteger));
    EXPECT_TRUE(fieldtags::AcceptsToolbarEditTag("SELECT", adInteger));

    // Column: value, updatable, on the Edit page, type.
    EXPECT_FALSE(fieldtags::AcceptsColumnEditTag("TEXT", true, false, adLongVarBinary));
    EXPECT_TRUE(fieldtags::AcceptsColumnEditTag("FILE", true, false, adLongVarBinary));
    // An updatable field on the Edit page must keep a tag, so the empty value is refused. Off the
    // page, in the next line, the same empty value passes.
    EXPECT_FALSE(fieldtags::AcceptsColumnEditTag("", true, true, adVarChar));
    EXPECT_TRUE(fieldtags::AcceptsColumnEditTag("", true, false, adVarChar));
    // When the field is not updatable the refusals above no longer apply: TEXT on a binary type
    // and an empty tag on the Edit page are both accepted.
    EXPECT_TRUE(fieldtags::AcceptsColumnEditTag("TEXT", false, true, adLongVarBinary));
    EXPECT_TRUE(fieldtags::AcceptsColumnEditTag("", false, true, adVarChar));
    // Text and binary types part ways here, and FileNameFieldError in the last test splits them in
    // the same way.
    EXPECT_TRUE(fieldtags::FileTagUsesOwnName(adVarWChar));
    EXPECT_FALSE(fieldtags::FileTagUsesOwnName(adLongVarBinary));

    // Updatable: attribute bits, and not filled by the database.
    BVPFieldPtr field = MakeField(adInteger, adFldUnknownUpdatable);
    // adFldUnknownUpdatable is enough by itself; adFldUpdatable need not be set too.
    EXPECT_TRUE(fieldtags::IsFieldUpdatable(*field));
    EXPECT_FALSE(fieldtags::IsEditCellEmpty(*field));
    // The attribute bits stay as they were, so the auto-increment flag alone turns the answer to
    // false.
    field->SetFldAutoIncrement(true);
    EXPECT_FALSE(fieldtags::IsFieldUpdatable(*field));
    EXPECT_FALSE(fieldtags::IsEditCellEmpty(*field)); // the override keeps the Edit cell
    // A new field also drops the auto-increment flag, which leaves the missing updatable bits as
    // the reason for both results below.
    field = MakeField(adInteger, adFldFixed);
    EXPECT_FALSE(fieldtags::IsFieldUpdatable(*field));
    EXPECT_TRUE(fieldtags::IsEditCellEmpty(*field));
}

TEST(FieldTagRulesTest, PageRowsByTagAndType)
{
    // The multiple-selection row depends on the type as well as the tag: a text type gets it and
    // an integer does not.
    const QStringList select = fieldtags::EditPageRows("SELECT", adVarChar);
    EXPECT_TRUE(select.contains("vgrSelectMulti"));
    EXPECT_FALSE(fieldtags::EditPageRows("SELECT", adInteger).contains("vgrSelectMulti"));
    // SELECT has its attributes under vgrSelectAttributes, as the category checks below show, so
    // the input category must not appear among its rows.
    EXPECT_FALSE(select.contains("vgrInputAttributes"));
    EXPECT_TRUE(select.contains("vgrEditCustomAttributes"));
    EXPECT_TRUE(fieldtags::EditPageRows("FILE", adVarChar).contains("vgrFileUploadMultiple"));
    EXPECT_FALSE(
        fieldtags::EditPageRows("FILE", adLongVarBinary).contains("vgrFileUploadMultiple"));
    // A hidden field keeps its value row and the lookup page size but loses the template row, and
    // it has no validation part.
    const QStringList hidden = fieldtags::EditPageRows("HIDDEN", adInteger);
    EXPECT_TRUE(hidden.contains("vgrHiddenValue"));
    EXPECT_TRUE(hidden.contains("vgrModalLookupPageSize"));
    EXPECT_FALSE(hidden.contains("vgrEditTemplate"));
    EXPECT_FALSE(fieldtags::EditPageHasValidation("HIDDEN"));
    EXPECT_TRUE(fieldtags::EditPageHasValidation("file"));
    // The whole list is compared, so the order of the rows counts too: moving a row fails this
    // check even when none is missing.
    EXPECT_EQ(fieldtags::EditPageRows("PASSWORD", adVarChar),
              (QStringList{"vgrInputAttributes", "vgrInputTagSize", "vgrInputTagMaxLen",
                           "vgrEditCustomAttributes", "vgrCheckPwdStrength", "vgrGenPwd",
                           "vgrEvents", "vgrEditTemplate"}));
    EXPECT_TRUE(fieldtags::EditPageRows("NO", adVarChar).isEmpty());
    EXPECT_EQ(fieldtags::EditPageCategory("Select"), "vgrSelectAttributes");
    EXPECT_EQ(fieldtags::EditPageCategory("TEXTAREA"), "vgrTAAttributes");
    EXPECT_EQ(fieldtags::EditPageCategory("FILE"), "vgrInputAttributes");
}

TEST(FieldTagRulesTest, ValidationRowsAndCodes)
{
    BVPFieldPtr field = MakeField(adVarChar);
    // The lambda captures field by reference. Later calls therefore see each new validation code,
    // and also the different field assigned further down.
    auto rows = [&](const char* tag) { return fieldtags::ValidationRows(tag, *field); };
    EXPECT_EQ(rows("TEXT"), (QStringList{"vgrCheckDuplicate", "vgrValidation", "vgrValidate",
                                         "vgrValidateRequired", "vgrErrorMsg"}));
    // RADIO loses the choice of a validation but keeps the error message row.
    EXPECT_FALSE(rows("RADIO").contains("vgrValidate"));
    EXPECT_TRUE(rows("RADIO").contains("vgrErrorMsg"));
    // The minimum row needs both the RANGE code and a suitable tag: TEXT shows it, SELECT does
    // not.
    field->SetFldValidate("RANGE");
    EXPECT_TRUE(rows("TEXT").contains("vgrMin"));
    EXPECT_FALSE(rows("SELECT").contains("vgrMin"));
    // A code that is not built in is taken as the name of a function, which brings in the argument
    // rows.
    field->SetFldValidate("IsSku");
    EXPECT_TRUE(rows("PASSWORD").contains("vgrServerValidateArgs"));
    field->SetFldValidate("DATE");
    EXPECT_TRUE(rows("TEXT").contains("vgrPopupCalendar"));
    EXPECT_FALSE(rows("TEXT").contains("vgrClientValidateArgs"));
    // The new field carries no validation code, so what is tested is the binary type, which has no
    // duplicate check.
    field = MakeField(adLongVarBinary);
    EXPECT_FALSE(rows("FILE").contains("vgrCheckDuplicate"));

    EXPECT_EQ(fieldtags::ValidationText(""), "(None)");
    EXPECT_EQ(fieldtags::ValidationText("DATE"), "Date");
    EXPECT_EQ(fieldtags::ValidationText("date"), "date"); // exact
    // An unknown code comes back unchanged, and ValidationCodeOfText does the same with an unknown
    // caption. A custom function name thus survives the trip in both directions.
    EXPECT_EQ(fieldtags::ValidationText("IsSku"), "IsSku");
    EXPECT_EQ(fieldtags::ValidationCodeOfText("Range"), "RANGE");
    EXPECT_EQ(fieldtags::ValidationCodeOfText("Regular Expression"), "REGEX");
    EXPECT_EQ(fieldtags::ValidationCodeOfText("Email"), "EMAIL");
    EXPECT_EQ(fieldtags::ValidationCodeOfText("IsSku"), "IsSku");
    EXPECT_EQ(fieldtags::ValidationCodeOfText("(None)"), "");
    // With nothing passed in, the list still holds 13 entries, so a change to the built-in entries
    // must change this number too.
    EXPECT_EQ(ValidateListEntries({}).size(), 13);

    // Packs the two flags into two digits, minMax first and arguments second: "10" means the
    // minimum and maximum rows without the argument rows. The input is the caption, such as
    // "Range", and not the stored code.
    auto follow = [](const char* text, bool builtIn) {
        const auto rows = fieldtags::ValidateRowsFor(text, builtIn);
        return QString("%1%2").arg(rows.minMax).arg(rows.arguments);
    };
    EXPECT_EQ(follow("Range", true), "10");
    EXPECT_EQ(follow("Regular Expression", true), "01");
    EXPECT_EQ(follow("Integer", true), "00");
    EXPECT_EQ(follow("IsSku", false), "01");
}

TEST(FieldTagRulesTest, DateTimePickerRule)
{
    // Three separate things can turn the picker on: the DATE code on a text field, a time type
    // with no code, and the Date/Time format on an integer. The first check shows that a plain
    // text field has none of them.
    BVPFieldPtr field = MakeField(adVarChar);
    EXPECT_FALSE(fieldtags::ShowDateTimePicker(*field));
    field->SetFldValidate("DATE");
    EXPECT_TRUE(fieldtags::ShowDateTimePicker(*field));
    EXPECT_TRUE(fieldtags::ShowDateTimePicker(*MakeField(adDBTimeWithFraction)));
    field = MakeField(adInteger);
    field->SetFldFormat("Date/Time");
    EXPECT_TRUE(fieldtags::ShowDateTimePicker(*field));
}

TEST(FieldTagRulesTest, WholeNumbersAsTheStrictConversionReadsThem)
{
    // Leading blanks and a sign are accepted, a trailing blank is not. Both $ and 0x introduce
    // hexadecimal, so "$1F" is 16 + 15 = 31, and a prefix without digits fails. By default the
    // value must fit 32 signed bits: 2147483647 passes and 2147483648 gives no value.
    const struct {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"+3", 3},
        {"$1F", 31},
        {"0x10", 16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"$", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldtags::ParseWholeNumber(c.text), c.value) << c.text;
    // The second argument lifts the 32-bit limit, so 9999999999 is read in full.
    EXPECT_EQ(fieldtags::ParseWholeNumber("9999999999", true), 9999999999LL);
    EXPECT_EQ(fieldtags::WholeNumberError("-"), "'-' is not a valid integer value");
    EXPECT_EQ(fieldtags::RepeatColumnsValue("3"), 3);
    // Unreadable text gives 5 here instead of an error.
    EXPECT_EQ(fieldtags::RepeatColumnsValue("three"), 5);
}

TEST(FieldTagRulesTest, FormatsThreeStatesAndDateFormats)
{
    // The name is matched without regard to case and returned in its listed spelling; a name that
    // is not listed becomes "None".
    EXPECT_EQ(fieldtags::FormatText("currency"), "Currency");
    EXPECT_EQ(fieldtags::FormatText("Scientific"), "None");
    EXPECT_TRUE(fieldtags::FormatRowsFor("Percent").numberRows);
    EXPECT_TRUE(fieldtags::FormatRowsFor("String").stringFunction);
    EXPECT_FALSE(fieldtags::FormatRowsFor("String").numberRows);
    const QStringList memo = fieldtags::FormattedTextRows("None", adLongVarWChar);
    EXPECT_TRUE(memo.contains("vgrMemoMaxLength"));
    EXPECT_FALSE(fieldtags::FormattedTextRows("None", adVarWChar).contains("vgrMemoMaxLength"));
    EXPECT_FALSE(memo.contains("vgrWidth"));
    EXPECT_TRUE(fieldtags::ImagePageRows().contains("vgrWidth"));

    // Two kinds of nothing must stay apart: -2 gives a value that is present but null, while 7 is
    // no valid state and gives no value at all.
    EXPECT_TRUE(fieldtags::ThreeStateValue(-2)->isNull());
    EXPECT_EQ(fieldtags::ThreeStateValue(-1), QVariant(true));
    EXPECT_EQ(fieldtags::ThreeStateValue(0), QVariant(false));
    EXPECT_FALSE(fieldtags::ThreeStateValue(7).has_value());
    EXPECT_EQ(fieldtags::ThreeStateStored(QVariant()), -2);
    EXPECT_EQ(fieldtags::ThreeStateStored(true), -1);
    // The text "False" is stored as 0 just like the boolean, so text from a row can be passed in
    // directly.
    EXPECT_EQ(fieldtags::ThreeStateStored("False"), 0);

    // The match is exact, unlike that of FormatText: "DMY" is as unknown as "Sometime", and both
    // give 0.
    EXPECT_EQ(DateFormatIndex("dmy"), 14);
    EXPECT_EQ(DateFormatIndex("DMY"), 0);
    EXPECT_EQ(DateFormatIndex("Sometime"), 0);
    EXPECT_EQ(fieldtags::DateFormatList().size(), 17);
    // The list has 17 entries and 17 is still a valid index, so positions run up to the size
    // itself. Numbers outside the range give an empty text.
    EXPECT_EQ(fieldtags::DateFormatText(17), "dmyHis");
    EXPECT_EQ(fieldtags::DateFormatText(18), "");
    EXPECT_EQ(fieldtags::DateFormatText(-1), "");
}

TEST(FieldTagRulesTest, HiddenValueAndFileNameFieldChecks)
{
    BVPFieldPtr field = MakeField(adVarChar);
    EXPECT_TRUE(fieldtags::AcceptsHiddenValue(*field, "UserID"));
    // "F" is the field's own name, which is refused as its hidden value.
    EXPECT_FALSE(fieldtags::AcceptsHiddenValue(*field, "F"));
    field->SetFldReadOnly(true);
    EXPECT_FALSE(fieldtags::AcceptsHiddenValue(*field, "UserID"));

    field->SetFldEditTag("FILE");
    EXPECT_TRUE(fieldtags::FileNameFieldError(*field, "F").isEmpty());
    EXPECT_FALSE(fieldtags::FileNameFieldError(*field, "Other").isEmpty());
    // Just the type changes; the FILE tag set above remains. "Other", an error for the text type,
    // is now accepted.
    field->SetFldType(adLongVarBinary);
    EXPECT_TRUE(fieldtags::FileNameFieldError(*field, "Other").isEmpty());
}
