// The field grid's rules: cell texts, click rules, search operators, the aggregate rule and the
// "Page No." order; and the model's row moves.

#include "configuration/FieldRules.h"
#include "configuration/FieldGridModel.h"
#include "configuration/GridColumns.h"
#include "configuration/TableRules.h"
#include "engine/BVPField.h"
#include "engine/PropertySet.h"

#include <gtest/gtest.h>

using namespace brimvale::configuration;
using brimvale::engine::ProjectState;

namespace
{

// The default attribute value 4 makes the field updatable; tests pass 0x10 or 0 to get one that is
// not. Each field has its own ProjectState, so fields share no project settings.
BVPFieldPtr MakeField(const QString& name, int type, int attributes = 4)
{
    auto field = std::make_shared<BVPField>(std::make_shared<ProjectState>());
    field->SetFldName(name);
    field->SetFldType(type);
    field->SetFldAttributes(attributes);
    field->SetFldSupported(true);
    return field;
}

// The default context means neither MySQL nor a custom view, so a test names only the setting it
// depends on.
QString Cell(const BVPFieldPtr& field, const char* column, FieldCellContext context = {})
{
    return FieldCellText(*field, QString::fromLatin1(column), context);
}

} // namespace

// With true as second argument the ADO type name follows the description. Type 141 has a
// description but no such name, so its number stands in; type 0 has only a name; type 137 has
// neither and gives just "(Unknown)".
TEST(FieldRules, DataTypeTexts)
{
    EXPECT_EQ(DataTypeDescription(202, true), "String (Unicode) (adVarWChar)");
    EXPECT_EQ(DataTypeDescription(141, true), "XML (141)");
    EXPECT_EQ(DataTypeDescription(137, true), "(Unknown)");
    EXPECT_EQ(DataTypeDescription(0, true), "(Unknown) (adEmpty)");
    EXPECT_EQ(DataTypeDescription(135, false), "DateTime");
    // Used alone, the type name also falls back to the number when no name is known.
    EXPECT_EQ(DataTypeToText(145), "145");
}

TEST(FieldRules, CellTextsFollowTheFieldsTypeAndUpdatability)
{
    // In these checks an empty text means an inactive cell, while "False" means an active cell
    // that is unchecked. The two must not be confused when a rule is changed.
    const BVPFieldPtr id = MakeField("id", 3, 0x10);
    id->SetFldAutoIncrement(true);
    id->SetFldEdit(true);
    EXPECT_EQ(Cell(id, "ChrMaxLenColumn"), ""); // size 0 is shown empty
    EXPECT_EQ(Cell(id, "AddColumn"), "");       // not updatable: inactive
    EXPECT_EQ(Cell(id, "MultiUpdateColumn"), "");
    EXPECT_EQ(Cell(id, "EditColumn"), "True"); // auto-increment keeps an active Edit cell
    EXPECT_EQ(Cell(id, "PrimaryKeyColumn"), "False");

    const BVPFieldPtr readOnly = MakeField("calc", 3, 0); // neither updatable nor auto-increment
    EXPECT_EQ(Cell(readOnly, "EditColumn"), "");

    const BVPFieldPtr memo = MakeField("notes", 203);
    memo->SetFldSize(0);
    // The stored tag NO stands for no edit tag and is shown as an empty cell, whereas an empty
    // view tag is shown as FORMATTED TEXT.
    memo->SetFldEditTag("NO");
    EXPECT_EQ(Cell(memo, "PrimaryKeyColumn"), "");
    EXPECT_EQ(Cell(memo, "TagColumn"), "");
    EXPECT_EQ(Cell(memo, "ViewAsColumn"), "FORMATTED TEXT");
    EXPECT_EQ(Cell(memo, "BasicSearchColumn"), "False");

    const BVPFieldPtr enumeration = MakeField("kind", 200);
    // The native type counts only in a MySQL context: there the key cell goes inactive, while the
    // same field elsewhere can still be a key.
    enumeration->SetFldNativeType(247);
    EXPECT_EQ(Cell(enumeration, "PrimaryKeyColumn", {.mySql = true}), "");
    EXPECT_EQ(Cell(enumeration, "PrimaryKeyColumn"), "False");

    const BVPFieldPtr picture = MakeField("picture", 128);
    // The stored operator must not show through: a binary field's search cells stay empty whatever
    // the field holds, though its size is still displayed.
    picture->SetFldSrchOpr("=");
    picture->SetFldSize(16);
    EXPECT_EQ(Cell(picture, "ChrMaxLenColumn"), "16");
    for (const char* column : {"BasicSearchColumn", "SearchColumn", "ExtSearchColumn",
                               "SrchOprColumn", "SrchDefault2Column"})
        EXPECT_EQ(Cell(picture, column), "") << column;

    const BVPFieldPtr flag = MakeField("flag", 11);
    EXPECT_EQ(Cell(flag, "BasicSearchColumn"), ""); // searchable, but no quick search
    EXPECT_EQ(Cell(flag, "SearchColumn"), "False");

    const BVPFieldPtr custom = MakeField("total", 5);
    // Both texts are set so that the result shows which one is used: the SQL in a custom view, the
    // expression otherwise.
    custom->SetFldSQL("price*qty");
    custom->SetFldExpression("x");
    EXPECT_EQ(Cell(custom, "ExpressionColumn", {.customView = true}), "price*qty");
    EXPECT_EQ(Cell(custom, "ExpressionColumn"), "x");
}

TEST(FieldRules, ClickRules)
{
    const BVPFieldPtr id = MakeField("id", 3, 0x10);
    id->SetFldAutoIncrement(true);
    // A refusal comes back as an optional value, and an empty one means that the click is allowed.
    // The assertion guards the reads of hint and text below.
    const auto add = FieldToggleRefused(*id, "AddColumn", true);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->hint, 4);
    EXPECT_EQ(add->text, "This field is not updatable.");
    EXPECT_FALSE(FieldToggleRefused(*id, "EditColumn", true)); // a click on Edit toggles
    EXPECT_FALSE(FieldSetAllApplies(*id, "EditColumn"));       // Select all leaves it alone
    EXPECT_FALSE(FieldSetAllApplies(*id, "AddColumn"));
    EXPECT_TRUE(FieldSetAllApplies(*id, "ListColumn"));

    const BVPFieldPtr picture = MakeField("picture", 128);
    // A silent refusal leaves the cell as it is without any message, unlike the refusals above and
    // below, which carry a hint number and a text.
    EXPECT_TRUE(FieldToggleRefused(*picture, "SearchColumn", true)->silent);
    EXPECT_TRUE(FieldToggleRefused(*MakeField("flag", 11), "BasicSearchColumn", true)->silent);
    EXPECT_FALSE(FieldToggleRefused(*MakeField("day", 133), "BasicSearchColumn", true));

    // Only turning a key on needs a key type: a memo key can still be unchecked.
    const BVPFieldPtr memo = MakeField("notes", 203);
    const auto key = FieldToggleRefused(*memo, "PrimaryKeyColumn", true);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->hint, 3);
    EXPECT_EQ(key->text, "This field should not be used as primary key.");
    EXPECT_FALSE(FieldToggleRefused(*memo, "PrimaryKeyColumn", false));

    // Select all is offered per column, apart from the per-field rule of FieldSetAllApplies; the
    // key column and the Display As column do not have it.
    EXPECT_TRUE(IsFieldSetAllColumn("WrapColumn"));
    EXPECT_FALSE(IsFieldSetAllColumn("PrimaryKeyColumn"));
    EXPECT_FALSE(IsFieldSetAllColumn("DisplayAsColumn"));
}

TEST(FieldRules, SearchOperatorsByType)
{
    const BVPFieldPtr text = MakeField("title", 202);
    // A field that must not be null loses IS NULL and IS NOT NULL. The Boolean field below is left
    // nullable and therefore keeps both.
    text->SetFldNotNull(true);
    EXPECT_EQ(SearchOperators(*text).first,
              QStringList({"USER SELECT", "=", "<>", "<", "<=", ">", ">=", "BETWEEN", "LIKE",
                           "NOT LIKE", "STARTS WITH", "ENDS WITH"}));
    const BVPFieldPtr number = MakeField("qty", 3);
    number->SetFldNotNull(true);
    EXPECT_EQ(SearchOperators(*number).first,
              QStringList({"USER SELECT", "=", "<>", "<", "<=", ">", ">=", "BETWEEN"}));
    // A lookup that allows searching offers the text operators as well.
    number->SetFldLinkTableName("customers");
    number->SetFldLinkFld("id");
    number->SetFldLinkDispFld1("name");
    number->SetFldAllowSort(true);
    EXPECT_TRUE(SearchOperators(*number).first.contains("STARTS WITH"));

    const BVPFieldPtr flag = MakeField("flag", 11);
    // The second list starts with an empty entry, since a second condition is optional, and it
    // leaves out BETWEEN.
    const SearchOperatorLists lists = SearchOperators(*flag);
    EXPECT_EQ(lists.first, QStringList({"USER SELECT", "=", "<>", "IS NULL", "IS NOT NULL"}));
    EXPECT_EQ(lists.second, QStringList({"", "USER SELECT", "=", "<>", "IS NULL", "IS NOT NULL"}));
    EXPECT_FALSE(SearchOperators(*text).second.contains("BETWEEN"));
    EXPECT_EQ(SearchOperators(*text).second.first(), "");

    // Binary fields cannot be searched, so not even USER SELECT or the empty entry is offered.
    const SearchOperatorLists binary = SearchOperators(*MakeField("picture", 128));
    EXPECT_TRUE(binary.first.isEmpty());
    EXPECT_TRUE(binary.second.isEmpty());
}

TEST(FieldRules, AggregatesAndTheDatePicker)
{
    // Text cannot be totalled, but it can be counted, and an empty aggregate is accepted because
    // it clears the cell.
    EXPECT_FALSE(AcceptsAggregate(202, "TOTAL"));
    EXPECT_TRUE(AcceptsAggregate(202, "COUNT"));
    EXPECT_TRUE(AcceptsAggregate(202, ""));
    EXPECT_TRUE(AcceptsAggregate(6, "AVERAGE"));

    // Three separate ways lead to the picker: a date validation on a text field, a date or time
    // type by itself, and a date format on a number.
    const BVPFieldPtr text = MakeField("when", 202);
    EXPECT_FALSE(ShowDateTimePicker(*text));
    text->SetFldValidate("DATE");
    EXPECT_TRUE(ShowDateTimePicker(*text));
    EXPECT_TRUE(ShowDateTimePicker(*MakeField("t", 145)));
    const BVPFieldPtr number = MakeField("stamp", 3);
    number->SetFldFormat("Date/Time");
    EXPECT_TRUE(ShowDateTimePicker(*number));
}

TEST(FieldRules, PageNoOrder)
{
    // Pages 2, 1, 1 with orders 1, 2, 3: field 2, field 3, field 1.
    const auto order = PageNoSortOrder({{"2", 1}, {"1", 2}, {"1", 3}});
    // The result lists old row positions in their new order, so {1, 2, 0} puts the second field
    // first. It is an optional value and must be checked before it is read.
    ASSERT_TRUE(order);
    EXPECT_EQ(*order, (std::vector<int>{1, 2, 0}));
    // Ties by field order, lower first.
    EXPECT_EQ(*PageNoSortOrder({{"1", 5}, {"1", 4}}), (std::vector<int>{1, 0}));
    // A page that is no whole number: nothing to sort.
    EXPECT_FALSE(PageNoSortOrder({{"1", 1}, {"x", 2}}));
    EXPECT_FALSE(PageNoSortOrder({{"", 1}}));
}

TEST(FieldGridModel, MovedRowsKeepTheirOrderAndCellsSetApartLastUntilRefresh)
{
    FieldGridModel model(FieldGridColumns(), false);
    std::vector<FieldGridModel::Row> rows;
    for (const char* name : {"a", "b", "c", "d", "e"})
        rows.push_back({MakeField(name, 3), 8, {}});
    model.SetRows(std::move(rows));
    // Reads the names from the model on every call, so each comparison sees the rows as the last
    // move left them.
    auto names = [&] {
        QStringList list;
        for (int r = 0; r < model.rowCount(); ++r)
            list << model.FieldName(r);
        return list;
    };
    // The rows are given as e, b, d but arrive as b, d, e: moved rows keep their order in the
    // grid, not the order in which they were listed.
    model.MoveRows({4, 1, 3}, 0); // dropped on the first row
    EXPECT_EQ(names(), QStringList({"b", "d", "e", "a", "c"}));
    // Positions refer to the grid after the first move, so 0 and 3 are now b and a. Both go to the
    // end, still in that order.
    model.MoveRows({0, 3}, -1); // below the last row
    EXPECT_EQ(names(), QStringList({"d", "e", "c", "b", "a"}));
    // Rows are found by field name without regard to case.
    EXPECT_EQ(model.FindRow("B"), 3);

    // The column is addressed by position, so the assertion below stops the test if the column
    // order changes.
    const int list = 8; // ListColumn
    ASSERT_EQ(model.ColumnName(list), "ListColumn");
    // An empty text set on a check cell is kept apart from the field's own value and is shown as a
    // partly checked box.
    model.SetCellText(0, list, QString());
    EXPECT_EQ(model.CellText(0, list), "");
    EXPECT_EQ(model.data(model.index(0, list), Qt::CheckStateRole).toInt(),
              int(Qt::PartiallyChecked));
    // Refreshing drops the text set apart and reads the field again, which was never marked for
    // the list, so the cell returns to "False".
    model.RefreshRow(0);
    EXPECT_EQ(model.CellText(0, list), "False");
}
