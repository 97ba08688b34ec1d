// Field-type sets, field predicates, key-field lists and the object-kind list.

#include "engine/BVP.h"
#include "platform/CommaText.h"
#include "shell/CurrentSelection.h"
#include "shell/FieldTypeSets.h"
#include "shell/ObjectKindList.h"

#include <gtest/gtest.h>

using namespace brimvale::shell;
using namespace brimvale::engine::ado;
using brimvale::engine::ProjectState;

namespace
{

// The defaults describe an updatable adVarChar field of size 0, so a test row names just what
// differs from that. Rows use designated initializers, which C++ requires in declaration order:
// moving a member here can stop rows such as {.type, .attributes, .size} from compiling.
struct FieldValues {
    qint64 type = adVarChar;
    qint64 attributes = adFldUpdatable;
    qint64 size = 0;
    QString name = QStringLiteral("F");
};

// Gives the new field a ProjectState of its own and no table, so the predicates see just these
// four values and a write to one field cannot mark the state of another.
BVPFieldPtr MakeField(const FieldValues& values)
{
    auto field = std::make_shared<BVPField>(std::make_shared<ProjectState>());
    field->SetFldName(values.name);
    field->SetFldType(values.type);
    field->SetFldAttributes(values.attributes);
    field->SetFldSize(values.size);
    return field;
}

} // namespace

TEST(SelectionTypeSetsTest, MembersAndCodesOutsideTheRange)
{
    using namespace fieldtypes;
    EXPECT_TRUE(TextTypes.Contains(adGUID));
    EXPECT_FALSE(TextTypes.Contains(adLongVarBinary));
    EXPECT_TRUE(MemoTypes.Contains(adLongVarWChar));
    EXPECT_FALSE(MemoTypes.Contains(adVarWChar));
    EXPECT_TRUE(NumericTypes.Contains(adVarNumeric));
    EXPECT_FALSE(NumericTypes.Contains(adBoolean));
    // 145 is the code that separates the two date sets: DateTimeTypes holds 146 but not 145,
    // DateTimeTypes2 holds 145.
    EXPECT_TRUE(DateTimeTypes.Contains(146));
    EXPECT_FALSE(DateTimeTypes.Contains(145));
    EXPECT_TRUE(DateTimeTypes2.Contains(145));
    EXPECT_TRUE(DateTimeTypes2.Contains(adDBTimeStamp));
    EXPECT_TRUE(UnsupportedTypes.Contains(adEmpty));
    EXPECT_TRUE(KeyTypes.Contains(adGUID));
    EXPECT_FALSE(KeyTypes.Contains(adCurrency));
    EXPECT_FALSE(KeyTypes.Contains(adLongVarChar));
    // A code above 255 is in no set, not even where its low byte is a member.
    for (const qint64 code :
         {qint64(256 + adInteger), qint64(256 + adEmpty), qint64(-1), qint64(1) << 40})
        EXPECT_FALSE(NumericTypes.Contains(code) || UnsupportedTypes.Contains(code)) << code;
    // Hence such a field is linkable (neither binary nor unsupported).
    EXPECT_TRUE(IsLinkableField(MakeField({.type = 300}), nullptr));

    EXPECT_TRUE(IsUpdatableAttr(adFldUpdatable));
    EXPECT_TRUE(IsUpdatableAttr(adFldUnknownUpdatable | adFldFixed));
    EXPECT_FALSE(IsUpdatableAttr(adFldFixed | adFldIsNullable | adFldMayDefer));
}

TEST(SelectionPredicatesTest, UpdatableAndSizedFields)
{
    // Holds neither updatable flag, so a row with it must fail the three updatable predicates,
    // while IsValueField, which does not ask for updatability, still accepts the type.
    const qint64 readOnly = adFldFixed;
    const struct {
        FieldValues values;
        // Expected answers, in the order of the four checks in the loop. A size of 0 makes
        // adVarChar a memo and 40 does not, whereas adLongVarWChar is a memo even at size 1 << 30,
        // since long text counts by type alone. adBoolean passes the combined predicate but not
        // the numeric one.
        bool memo, boolTextNumeric, updatableNumeric, value;
    } cases[] = {
        {{.type = adVarChar, .size = 0}, true, true, false, true},
        {{.type = adVarChar, .size = 40}, false, true, false, true},
        {{.type = adVarChar, .attributes = readOnly, .size = 0}, false, false, false, true},
        {{.type = adLongVarWChar, .size = 1 << 30}, true, true, false, true},
        {{.type = adInteger}, false, true, true, true},
        {{.type = adInteger, .attributes = readOnly}, false, false, false, true},
        {{.type = adBoolean}, false, true, false, true},
        {{.type = adDBTimeStamp}, false, false, false, true},
        {{.type = adDBTimeWithFraction}, false, false, false, false},
        {{.type = adLongVarBinary}, false, false, false, false},
    };
    for (const auto& c : cases) {
        const BVPFieldPtr f = MakeField(c.values);
        SCOPED_TRACE(testing::Message() << "type " << c.values.type << " size " << c.values.size
                                        << " attributes " << c.values.attributes);
        EXPECT_EQ(IsUpdatableMemoField(f, nullptr), c.memo);
        EXPECT_EQ(IsUpdatableBoolTextNumericField(f, nullptr), c.boolTextNumeric);
        EXPECT_EQ(IsUpdatableNumericField(f, nullptr), c.updatableNumeric);
        EXPECT_EQ(IsValueField(f, nullptr), c.value);
    }
    EXPECT_FALSE(IsValueField(nullptr, nullptr));
    EXPECT_FALSE(IsPrimaryKey(nullptr));
}

TEST(SelectionPredicatesTest, OtherFieldComparesNamesRespectingCase)
{
    const BVPFieldPtr title = MakeField({.name = "Title"});
    EXPECT_TRUE(IsOtherUpdatableValueField(title, nullptr));
    EXPECT_FALSE(IsOtherUpdatableValueField(title, MakeField({.name = "Title"})));
    // TITLE differs from Title by letter case alone and is still another field, unlike in
    // key-field lists, where names match without regard to case.
    EXPECT_TRUE(IsOtherUpdatableValueField(title, MakeField({.name = "TITLE"})));
}

TEST(SelectionPredicatesTest, TableLookupNeedsTableLinkAndSelectingEditor)
{
    // Three conditions must hold together: lookup type Table, a non-empty link table, and an edit
    // tag of SELECT, RADIO or CHECKBOX. The force flag replaces the tag condition alone, so TEXT
    // with force is a lookup. The tag is compared with its letter case, so select fails.
    const struct {
        QString lookupType, linkTable, editTag;
        bool force, lookup;
    } cases[] = {
        {"Table", "Customers", "SELECT", false, true},
        {"Table", "Customers", "RADIO", false, true},
        {"Table", "Customers", "CHECKBOX", false, true},
        {"Table", "Customers", "TEXT", true, true},
        {"Table", "Customers", "TEXT", false, false},
        {"Table", "Customers", "select", false, false},
        {"Table", "", "SELECT", false, false},
        {"Values", "Customers", "SELECT", false, false},
    };
    for (const auto& c : cases) {
        const BVPFieldPtr f = MakeField({});
        f->SetFldLookupType(c.lookupType);
        f->SetFldLinkTableName(c.linkTable);
        f->SetFldEditTag(c.editTag);
        f->SetFldForceSelection(c.force);
        EXPECT_EQ(IsTableLookupField(f, nullptr), c.lookup)
            << c.lookupType.toStdString() << " " << c.linkTable.toStdString() << " "
            << c.editTag.toStdString() << " " << c.force;
    }
}

TEST(SelectionCommaTextTest, ParseAndFormat)
{
    // Outside quotes a run of spaces separates items as a comma does, and spaces around a comma
    // add nothing. Two commas in a row, or one at either end, do make an empty item. A closing
    // quote ends its item, so "ab"cd gives two; an unclosed quote takes the rest of the text.
    const struct {
        QString text;
        QStringList items;
    } parses[] = {
        {"", {}},
        {"   ", {}},
        {"Id", {"Id"}},
        {"Id,Code", {"Id", "Code"}},
        {" Id  Code ,Name ", {"Id", "Code", "Name"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"Order Id\",\"a,b\"", {"Order Id", "a,b"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"open", {"open"}},
        {"\"\"", {""}},
    };
    for (const auto& p : parses)
        EXPECT_EQ(brimvale::platform::ParseCommaText(p.text), p.items) << p.text.toStdString();

    // A list of one empty item is written as a pair of quotes, because the empty text would be
    // read back as no items. In a list of two the comma already shows the empty item, so it needs
    // no quotes.
    const struct {
        QStringList items;
        QString text;
    } formats[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"Id", "Code"}, "Id,Code"},
        {{"Order Id", "a,b", "say \"hi\""}, "\"Order Id\",\"a,b\",\"say \"\"hi\"\"\""},
        {{"a", ""}, "a,"},
    };
    for (const auto& f : formats) {
        EXPECT_EQ(brimvale::platform::FormatCommaText(f.items), f.text) << f.text.toStdString();
        EXPECT_EQ(brimvale::platform::ParseCommaText(f.text), f.items) << f.text.toStdString();
    }
}

TEST(SelectionKeyFieldsTest, AddAndRemoveWriteOnlyOnChange)
{
    auto state = std::make_shared<ProjectState>();
    auto table = std::make_shared<BVPTable>(state);
    EXPECT_FALSE(CurrentSelection::HasKeyField(table));

    CurrentSelection::AddKeyField(table, "Id");
    EXPECT_EQ(table->TblKeyFields(), "Id");
    EXPECT_TRUE(CurrentSelection::HasKeyField(table));
    CurrentSelection::AddKeyField(table, "Order No");
    // The name with a space is quoted when the list is written; without the quotes it would be
    // read back as two keys.
    EXPECT_EQ(table->TblKeyFields(), "Id,\"Order No\"");

    // Present in other letter case, or not present to remove: nothing is written.
    table->SetTblKeyFields("Id  \"Order No\"");
    // Cleared after the setup write, so that a set flag can come just from the four calls below.
    // The text is separated by spaces, which formatting would turn into a comma, so a needless
    // rewrite would show in the text as well as in the flag.
    state->modified = false;
    CurrentSelection::AddKeyField(table, "ID");
    CurrentSelection::AddKeyField(table, "order no");
    CurrentSelection::RemoveKeyField(table, "Code");
    CurrentSelection::AddKeyField(table, "");
    EXPECT_EQ(table->TblKeyFields(), "Id  \"Order No\"");
    EXPECT_FALSE(state->modified);

    CurrentSelection::RemoveKeyField(table, "ORDER NO");
    EXPECT_EQ(table->TblKeyFields(), "Id");
    EXPECT_TRUE(state->modified);
    CurrentSelection::RemoveKeyField(table, "id");
    EXPECT_EQ(table->TblKeyFields(), "");
    EXPECT_FALSE(CurrentSelection::HasKeyField(table));

    EXPECT_NO_THROW(CurrentSelection::AddKeyField(nullptr, "Id"));
    EXPECT_NO_THROW(CurrentSelection::RemoveKeyField(nullptr, "Id"));
    EXPECT_FALSE(CurrentSelection::HasKeyField(nullptr));
}

TEST(SelectionObjectKindListTest, InsertionOrderThenSortedForGood)
{
    ObjectKindList list;
    EXPECT_TRUE(list.Add("orders", ObjectKind::Table));
    EXPECT_TRUE(list.Add("Audit", ObjectKind::View));
    EXPECT_TRUE(list.Add("Invoices", ObjectKind::Report));
    // The name is already held in other letter case, so it is refused even with a different kind;
    // KindOf below still gives Table, the kind of the first entry.
    EXPECT_FALSE(list.Add("ORDERS", ObjectKind::View));
    EXPECT_FALSE(list.Add("", ObjectKind::Table));
    EXPECT_EQ(list.Names(), QStringList({"orders", "Audit", "Invoices"}));
    EXPECT_EQ(list.KindOf("Orders"), ObjectKind::Table);
    EXPECT_EQ(list.KindOf("Missing"), ObjectKind::None);

    list.Sort();
    EXPECT_EQ(list.Names(), QStringList({"Audit", "Invoices", "orders"}));
    EXPECT_TRUE(list.Add("Customers", ObjectKind::LinkTable));
    EXPECT_EQ(list.Names(), QStringList({"Audit", "Customers", "Invoices", "orders"}));

    // Renaming finds the entry without regard to letter case, keeps its View kind and moves it to
    // its new sorted place. A name taken by another entry is refused.
    EXPECT_TRUE(list.Rename("audit", "Zeta"));
    EXPECT_FALSE(list.Rename("Zeta", "INVOICES"));
    EXPECT_FALSE(list.Rename("Missing", "Other"));
    // Zeta after orders shows that the order ignores letter case; by character code Z would come
    // before o.
    EXPECT_EQ(list.Names(), QStringList({"Customers", "Invoices", "orders", "Zeta"}));
    EXPECT_EQ(list.KindOf("zeta"), ObjectKind::View);

    EXPECT_TRUE(list.Remove("CUSTOMERS"));
    EXPECT_FALSE(list.Remove("Customers"));
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    list.Add("b", ObjectKind::Table);
    list.Add("a", ObjectKind::Table);
    EXPECT_EQ(list.Names(), QStringList({"a", "b"})); // still sorted after Clear
}

TEST(SelectionObjectKindListTest, KindFromObjectType)
{
    EXPECT_EQ(ObjectKindOf("TABLE", ""), ObjectKind::Table);
    EXPECT_EQ(ObjectKindOf("VIEW", ""), ObjectKind::View);
    EXPECT_EQ(ObjectKindOf("CUSTOMVIEW", ""), ObjectKind::CustomView);
    // For REPORT the second argument decides: empty gives a report, custom a custom file, and
    // other no kind at all.
    EXPECT_EQ(ObjectKindOf("REPORT", ""), ObjectKind::Report);
    EXPECT_EQ(ObjectKindOf("REPORT", "custom"), ObjectKind::CustomFile);
    EXPECT_EQ(ObjectKindOf("REPORT", "other"), ObjectKind::None);
    EXPECT_EQ(ObjectKindOf("LINKTABLE", ""), ObjectKind::LinkTable);
    // The type is matched with its letter case, unlike the names in ObjectKindList.
    EXPECT_EQ(ObjectKindOf("table", ""), ObjectKind::None);
}
