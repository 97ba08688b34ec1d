/*
 * Decides, from a field's tag, data type, validation and format, which tags a field accepts, which
 * toolbar buttons are pressed or enabled and which grid rows a tag page lists, and converts row
 * texts to stored values and back. Edit-page choices go through PageBit, which turns a tag's
 * position in EditTags() into a bit that is tested against page masks. The formatted view page
 * instead starts from fixed rows and adds more by format and type. Fields are only read here and
 * results are returned as names, flags or optionals, so storing a value or showing a row is left
 * to the caller. The only lasting state is the constant lists, each built on first use.
 */
#include "configuration/FieldTagRules.h"

#include "configuration/FieldTables.h"
#include "configuration/TableRules.h"
#include "engine/AdoTypes.h"
#include "engine/BVPField.h"
#include "platform/Numbers.h"
#include "platform/TextRoutines.h"
#include "shell/FieldTypeSets.h"

namespace brimvale::configuration::fieldtags
{

namespace
{

using shell::fieldtypes::BinaryTypes;
using shell::fieldtypes::DateTimeTypes2;
using shell::fieldtypes::MemoTypes;
using shell::fieldtypes::TextTypes;

// The page bits, in toolbar order.
enum : unsigned {
    // Each value is 1 shifted left by the tag's index in EditTags(), because PageBit computes the
    // bit that way. Reordering or inserting a tag in one place without the other would give pages
    // the wrong rows.
    T = 1,   // TEXT
    P = 2,   // PASSWORD
    R = 4,   // RADIO
    C = 8,   // CHECKBOX
    S = 16,  // SELECT
    A = 32,  // TEXTAREA
    F = 64,  // FILE
    H = 128, // HIDDEN
    All = T | P | R | C | S | A | F | H,
};

// One grid row and the set of pages that show it, as an OR of page bits. With textTypesOnly set,
// the row also needs a field whose type is in TextTypes, whatever the page.
struct PageRow {
    const char* name;
    unsigned pages;
    bool textTypesOnly = false;
};

// The rows of the edit pages before the validation section, then the one after it.
constexpr PageRow EditRows[] = {
    {"vgrInputAttributes", T | P | R | C | H | F},
    {"vgrInputTagSize", T | P | F},
    {"vgrInputTagMaxLen", T | P},
    {"vgrEditCustomAttributes", All},
    {"vgrHiddenValue", H},
    {"vgrCheckPwdStrength", P},
    {"vgrGenPwd", P},
    {"vgrTAAttributes", A},
    {"vgrTACols", A},
    {"vgrTARows", A},
    {"vgrSelectAttributes", S},
    {"vgrSelectSize", S},
    {"vgrSelectMulti", S, true},
    {"vgrFileUpload", F},
    {"vgrFileUploadMultiple", F, true},
    {"vgrFileNameFld", F},
    {"vgrFileTypeFld", F},
    {"vgrFileSizeFld", F},
    {"vgrFileWidthFld", F},
    {"vgrFileHeightFld", F},
    {"vgrUploadFolder", F},
    {"vgrResizeImage", F},
    {"vgrResizeWidth", F},
    {"vgrResizeHeight", F},
    {"vgrAllowedFileExt", F},
    {"vgrMaxFileSize", F},
    {"vgrMaxFileCount", F},
    {"vgrEvents", All},
    {"vgrLinkTable", T | R | C | S | H},
    {"vgrModalLookup", T | R | C | S | H},
    {"vgrModalLookupPageSize", T | R | C | S | H},
    {"vgrTAEditor", A},
    {"vgrForceSelection", T},
    {"vgrRepeatColumns", R | C},
    {"vgrDropdown", R | C | S},
    {"vgrDropdownWidth", T | R | C | S},
    {"vgrDropdownHeight", T | R | C | S},
    {"vgrOptionTemplate", T | R | C | S},
    {"vgrEditTemplate", All & ~H},
};

// Letter case is ignored: "select" is found at index 4, giving 1 << 4 = 16, which is S. An unknown
// or empty tag gives 0, which matches no mask, so callers need no separate check for it.
unsigned PageBit(const QString& tag)
{
    const int index = EditTags().indexOf(tag.toUpper());
    return index < 0 ? 0u : 1u << index;
}

} // namespace

// The order is part of the contract, since an index in this list is also a bit position in the
// page masks. The list is a function-local static, so the returned reference stays valid between
// calls.
const QStringList& EditTags()
{
    static const QStringList tags{"TEXT",   "PASSWORD", "RADIO", "CHECKBOX",
                                  "SELECT", "TEXTAREA", "FILE",  "HIDDEN"};
    return tags;
}

const QStringList& ViewTags()
{
    static const QStringList tags{"FORMATTED TEXT", "IMAGE"};
    return tags;
}

// These differ from the stored tags only in letter case, which lets TagButtonStates match
// "TextArea" to "TEXTAREA" without a lookup table.
const QStringList& EditTagCaptions()
{
    static const QStringList captions{"Text",   "Password", "Radio", "Checkbox",
                                      "Select", "TextArea", "File",  "Hidden"};
    return captions;
}

const QStringList& ViewTagCaptions()
{
    static const QStringList captions{"Formatted Text", "Image"};
    return captions;
}

// The empty name is caught by the first test together with the edit tags, so a cleared tag counts
// as kind 1 and not as unknown.
int GetTagKind(const QString& name)
{
    const QString tag = name.toUpper();
    if (tag.isEmpty() || EditTags().contains(tag))
        return 1;
    if (ViewTags().contains(tag))
        return 0;
    return 2;
}

// Works by substring, so length suffixes and prefixes do not matter: "VARBINARY(50)" sets both
// flags, "NVARCHAR(20)" only fileCapable, and "INTEGER" neither.
TypeFlags TypeFlagsOfText(const QString& dataTypeText)
{
    auto has = [&dataTypeText](const char* word) {
        return dataTypeText.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    TypeFlags flags;
    flags.binary = has("BLOB") || has("BINARY") || has("BYTEA");
    flags.fileCapable = flags.binary || has("TEXT") || has("CHAR");
    return flags;
}

// Returns one state per caption, in caption order, so the caller can pair states and buttons by
// index. An empty tag leaves all the given toolbar captions unpressed.
std::vector<ButtonState> TagButtonStates(const QStringList& captions, const QString& tag,
                                         bool disableAll, bool enableFile, bool useFileRule)
{
    std::vector<ButtonState> states;
    states.reserve(size_t(captions.size()));
    for (const QString& caption : captions) {
        ButtonState state;
        state.pressed = caption.compare(tag, Qt::CaseInsensitive) == 0;
        // With the file rule the File button ignores disableAll. For example, disableAll and
        // enableFile both true leave File as the only enabled button.
        if (useFileRule && caption.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0)
            state.enabled = enableFile;
        else
            state.enabled = !disableAll;
        states.push_back(state);
    }
    return states;
}

bool IsFieldUpdatable(const BVPField& field)
{
    return IsUpdatableField(field);
}

// An auto-increment field is the exception: its cell is filled even though the field is not
// updatable.
bool IsEditCellEmpty(const BVPField& field)
{
    return !IsUpdatableField(field) && !field.FldAutoIncrement();
}

// Text types accept both FILE and the other tags, while binary types accept FILE alone. A type in
// neither set accepts everything but FILE.
bool AcceptsToolbarEditTag(const QString& tag, qint64 type)
{
    if (tag.compare(QLatin1String("FILE"), Qt::CaseInsensitive) == 0)
        return BinaryTypes.Contains(type) || TextTypes.Contains(type);
    return !BinaryTypes.Contains(type);
}

// The order of the tests matters. A field that is not updatable accepts any value before the type
// is looked at, and clearing is refused on the edit page before the type test could let it
// through.
bool AcceptsColumnEditTag(const QString& value, bool updatable, bool onEditPage, qint64 type)
{
    if (!updatable)
        return true;
    if (value.isEmpty() && onEditPage)
        return false;
    if (value.compare(QLatin1String("FILE"), Qt::CaseInsensitive) == 0)
        return BinaryTypes.Contains(type) || TextTypes.Contains(type);
    // An empty value outside the edit page also ends here, so clearing the tag is accepted there
    // only for a type that is not binary.
    return !BinaryTypes.Contains(type);
}

bool FileTagUsesOwnName(qint64 type)
{
    return TextTypes.Contains(type);
}

// The result keeps the order of EditRows, so moving an entry in that table moves the row in the
// list. SELECT on a number field, for instance, omits vgrSelectMulti because that row is limited
// to text types. An unknown tag gives an empty list.
QStringList EditPageRows(const QString& tag, qint64 type)
{
    const unsigned bit = PageBit(tag);
    QStringList rows;
    for (const PageRow& row : EditRows) {
        if ((row.pages & bit) && (!row.textTypesOnly || TextTypes.Contains(type)))
            rows << QLatin1String(row.name);
    }
    return rows;
}

// The name returned must be a row that EditRows gives the same page. The fallback fits the six
// remaining tags, whose bits are all in the vgrInputAttributes mask, and is also returned for an
// unknown tag.
QString EditPageCategory(const QString& tag)
{
    const QString upper = tag.toUpper();
    if (upper == QLatin1String("SELECT"))
        return QStringLiteral("vgrSelectAttributes");
    if (upper == QLatin1String("TEXTAREA"))
        return QStringLiteral("vgrTAAttributes");
    return QStringLiteral("vgrInputAttributes");
}

// The bit test excludes unknown and empty tags, which would otherwise pass the comparison with
// HIDDEN.
bool EditPageHasValidation(const QString& tag)
{
    return PageBit(tag) != 0 && tag.toUpper() != QLatin1String("HIDDEN");
}

bool UsesLookupTable(const QString& tag)
{
    return (PageBit(tag) & (T | H | R | C | S)) != 0;
}

bool UsesUserValues(const QString& tag)
{
    return (PageBit(tag) & (R | C | S)) != 0;
}

// Rows are appended in display order, so the order of the conditions is the order of the section.
// For TEXT on a non-binary field validated as "RANGE", the list starts with vgrCheckDuplicate,
// vgrValidation, vgrValidate and vgrValidateRequired, and ends with vgrErrorMsg, vgrMin and
// vgrMax.
QStringList ValidationRows(const QString& tag, const BVPField& field)
{
    QStringList rows;
    if (!BinaryTypes.Contains(field.FldType()))
        rows << QStringLiteral("vgrCheckDuplicate");
    rows << QStringLiteral("vgrValidation");
    const QString upper = tag.toUpper();
    const bool validate = upper == QLatin1String("TEXT") || upper == QLatin1String("PASSWORD");
    if (validate)
        rows << QStringLiteral("vgrValidate");
    rows << QStringLiteral("vgrValidateRequired");
    if (ShowDateTimePicker(field))
        rows << QStringLiteral("vgrPopupCalendar");
    // The tag is tested as well as the code because a validation code may still be stored on a
    // field whose current tag has no Validate row.
    if (validate && ShowsValidationArguments(field.FldValidate()))
        rows << QStringLiteral("vgrServerValidateArgs") << QStringLiteral("vgrClientValidateArgs");
    rows << QStringLiteral("vgrErrorMsg");
    if (validate && field.FldValidate() == QLatin1String("RANGE"))
        rows << QStringLiteral("vgrMin") << QStringLiteral("vgrMax");
    return rows;
}

// ValidationCodes and ValidationNames are parallel tables: entry i of one belongs to entry i of
// the other. Matching is exact, and a code that is not found is returned unchanged, which is how a
// custom function name reaches the row.
QString ValidationText(const QString& code)
{
    for (int i = 0; i < ValidationCount; ++i) {
        if (code == QLatin1String(ValidationCodes[size_t(i)]))
            return QLatin1String(ValidationNames[size_t(i)]);
    }
    return code;
}

int ValidationIndexOfText(const QString& text)
{
    for (int i = 0; i < ValidationCount; ++i) {
        if (text == QLatin1String(ValidationNames[size_t(i)]))
            return i;
    }
    return -1;
}

// The inverse of ValidationText. Text that is no built-in name is stored as typed, so a custom
// function name survives the round trip.
QString ValidationCodeOfText(const QString& text)
{
    const int index = ValidationIndexOfText(text);
    return index < 0 ? text : QString::fromLatin1(ValidationCodes[size_t(index)]);
}

bool ShowsValidationArguments(const QString& code)
{
    // This test must come before the loop, which answers false for any code in the built-in table,
    // while a regular expression needs its argument rows.
    if (code == QLatin1String("REGEX"))
        return true;
    for (const char* builtIn : ValidationCodes) {
        if (code == QLatin1String(builtIn))
            return false;
    }
    return true;
}

// Makes the same choice as ShowsValidationArguments, but from the displayed text, so it compares
// with "Range" and "Regular Expression" and not with the stored codes. The caller supplies
// builtIn; ValidationIndexOfText tells the two cases apart.
ValidateFollowUp ValidateRowsFor(const QString& text, bool builtIn)
{
    ValidateFollowUp rows;
    rows.minMax = text == QLatin1String("Range");
    rows.arguments = text == QLatin1String("Regular Expression") || !builtIn;
    return rows;
}

// Any one of the four conditions is enough, so a text field qualifies when it is validated as
// "DATE" or when its view format is "Date/Time".
bool ShowDateTimePicker(const BVPField& field)
{
    const QString validate = field.FldValidate();
    return validate == QLatin1String("DATE") || validate == QLatin1String("TIME") ||
           DateTimeTypes2.Contains(field.FldType()) ||
           field.FldFormat() == QLatin1String("Date/Time");
}

// Both branches return a 64-bit optional, but without wide the number must fit an int: 3000000000
// needs wide. Callers must test the optional, since 0 is a valid result.
std::optional<qint64> ParseWholeNumber(const QString& text, bool wide)
{
    if (wide) {
        qint64 value = 0;
        return platform::TryTextToInt64(text, value) ? std::optional<qint64>(value) : std::nullopt;
    }
    int value = 0;
    return platform::TryTextToInt(text, value) ? std::optional<qint64>(value) : std::nullopt;
}

QString WholeNumberError(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The cast back to int loses nothing, because the narrow parse produced an int. Only unreadable
// text falls back to 5; a readable 0 or negative number is returned as it is.
int RepeatColumnsValue(const QString& text)
{
    const std::optional<qint64> number = ParseWholeNumber(text);
    return number ? int(*number) : 5;
}

// Two kinds of "nothing" are kept apart: an optional holding a null QVariant means the default
// state, while an empty optional means the stored number is not one of the three states. Check
// has_value() before looking at the variant.
std::optional<QVariant> ThreeStateValue(qint64 stored)
{
    switch (stored) {
    case -2:
        return QVariant();
    case -1:
        return QVariant(true);
    case 0:
        return QVariant(false);
    default:
        return std::nullopt;
    }
}

// The comparison goes through text, so a bool variant, which converts to "true" or "false", and a
// typed "True" are treated alike. Null and unrecognized text both become -2, so the result is
// always one that ThreeStateValue accepts.
qint64 ThreeStateStored(const QVariant& value)
{
    if (value.isNull())
        return -2;
    const QString text = value.toString();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return 0;
    return -2;
}

const QStringList& FormatNames()
{
    static const QStringList names{"None", "Currency", "Date/Time", "Number", "Percent", "String"};
    return names;
}

// Returns the list's own spelling, so a stored "currency" comes back as "Currency". FormatRowsFor
// compares exactly and relies on that spelling.
QString FormatText(const QString& stored)
{
    for (const QString& name : FormatNames()) {
        if (name.compare(stored, Qt::CaseInsensitive) == 0)
            return name;
    }
    return QStringLiteral("None");
}

// At most one flag is set, and "None" or an unlisted format sets none. Pass the format as
// FormatText returns it, because "number" in lower case would show no number rows.
FormatRows FormatRowsFor(const QString& format)
{
    FormatRows rows;
    rows.stringFunction = format == QLatin1String("String");
    rows.dateFormat = format == QLatin1String("Date/Time");
    rows.numberRows = format == QLatin1String("Number") || format == QLatin1String("Currency") ||
                      format == QLatin1String("Percent");
    return rows;
}

// The format adds its rows right after vgrFormat: "Percent" adds the four number rows, "String"
// one and "None" nothing. The memo rows depend on the type alone and can appear with any format.
QStringList FormattedTextRows(const QString& format, qint64 type)
{
    QStringList rows{"vgrDiv", "vgrAlign", "vgrItalic", "vgrBold", "vgrFormat"};
    const FormatRows formatRows = FormatRowsFor(format);
    if (formatRows.stringFunction)
        rows << QStringLiteral("vgrStringFunc");
    if (formatRows.dateFormat)
        rows << QStringLiteral("vgrDTNamedFormat");
    if (formatRows.numberRows)
        rows << QStringLiteral("vgrDigitNo") << QStringLiteral("vgrLeadDigit")
             << QStringLiteral("vgrUseParen") << QStringLiteral("vgrGroupDigits");
    if (MemoTypes.Contains(type))
        rows << QStringLiteral("vgrMemoReplaceCrLf") << QStringLiteral("vgrMemoMaxLength");
    rows << QStringLiteral("vgrViewCustomAttributes") << QStringLiteral("vgrHyperlink")
         << QStringLiteral("vgrHrefFld") << QStringLiteral("vgrHrefFldOrig")
         << QStringLiteral("vgrTarget") << QStringLiteral("vgrAPrefix")
         << QStringLiteral("vgrASuffix") << QStringLiteral("vgrACustomAttributes")
         << QStringLiteral("vgrTooltip") << QStringLiteral("vgrTooltipFld")
         << QStringLiteral("vgrTooltipWidth") << QStringLiteral("vgrViewTemplate");
    return rows;
}

// Unlike the formatted text page, this list depends on neither format nor type, so one shared list
// serves each call.
const QStringList& ImagePageRows()
{
    static const QStringList rows{"vgrImage",
                                  "vgrWidth",
                                  "vgrHeight",
                                  "vgrAlt",
                                  "vgrViewCustomAttributes",
                                  "vgrViewResizeImage",
                                  "vgrHyperlink",
                                  "vgrHrefFld",
                                  "vgrHrefFldOrig",
                                  "vgrTarget",
                                  "vgrAPrefix",
                                  "vgrASuffix",
                                  "vgrACustomAttributes",
                                  "vgrTooltip",
                                  "vgrTooltipFld",
                                  "vgrTooltipWidth",
                                  "vgrViewTemplate"};
    return rows;
}

QString DateFormatText(qint64 code)
{
    // The range must be checked before the cast to size_t, where a negative code would turn into a
    // huge index.
    if (code < 0 || code >= DateFormatCount)
        return QString();
    return QLatin1String(DateFormatNames[size_t(code)]);
}

// Skipping empty names can shift the later ones, so a position in this list must not be used as a
// date-format code; DateFormatText indexes the full table.
QStringList DateFormatList()
{
    QStringList names;
    for (const char* name : DateFormatNames) {
        if (*name)
            names << QLatin1String(name);
    }
    return names;
}

const QStringList& StringFunctions()
{
    static const QStringList functions{
        "", "UCase", "LCase", "Server.HtmlEncode", "Server.UrlEncode", "Trim", "LTrim", "RTrim"};
    return functions;
}

QString HiddenValueRefusal()
{
    return QStringLiteral(
        "Note that HIDDEN Edit Tag (<INPUT type=hidden>) is only used in edit pages, normally the "
        "value\r\nattribute contains the field value. Custom value is used to update the field "
        "with another value,\r\nbut it cannot be used with Read-only fields, User ID fields and "
        "Detail fields (Foreign key fields).");
}

// The field names are compared exactly, including letter case, so userIdField must be spelled as
// the field's own name is.
bool AcceptsHiddenValue(const BVPField& field, const QString& userIdField)
{
    return !field.FldReadOnly() && field.FldName() != userIdField;
}

// The value is accepted when the tag is not FILE, when the type is adLongVarBinary, or when it
// names the field itself. Other binary types do not share the adLongVarBinary exemption and must
// name themselves, as text types must.
QString FileNameFieldError(const BVPField& field, const QString& value)
{
    if (field.FldEditTag() != QLatin1String("FILE") ||
        field.FldType() == engine::ado::adLongVarBinary || value == field.FldName())
        return QString();
    return QStringLiteral("File name field must be the file upload field itself. Press 'Esc' "
                          "key to abandon change.");
}

// The tag is compared exactly, so it has to be passed in upper case as stored. The result is both
// the starting text for the editor and the reference that ClientEventsToStore compares against.
QString ClientEventsSkeleton(const QString& editTag)
{
    const bool click = editTag == QLatin1String("RADIO") || editTag == QLatin1String("CHECKBOX");
    return QStringLiteral("{ // keys = event types, values = handler functions\r\n"
                          "\t\"%1\": function(e) {\r\n"
                          "\t\t// Your code\r\n"
                          "\t}\r\n"
                          "}")
        .arg(click ? QStringLiteral("click") : QStringLiteral("change"));
}

// Keeps an untouched skeleton from being stored as if it were code. The skeleton must be built for
// the same tag as the one shown: a "click" text compared with the "change" skeleton would count as
// an edit and be stored.
QString ClientEventsToStore(const QString& text, const QString& skeleton)
{
    const QString code = text.trimmed();
    return platform::IsDefaultOrBlank(code, skeleton) ? QString() : code;
}

QString HandMadeTemplateMarker()
{
    return QStringLiteral("{\"id\":\"custom\",\"name\":\"Custom\"}");
}

} // namespace brimvale::configuration::fieldtags
