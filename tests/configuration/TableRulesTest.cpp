// The plain rules of the table editors: field types, setting texts, page labels, object order
// and the cell rules of the option toggles.

#include "configuration/TableRules.h"
#include "engine/BVP.h"

#include <gtest/gtest.h>

using namespace brimvale::configuration;

namespace
{

// Starts a new project on the engine at each call and puts one table in it, so a second call in
// the same test works on a fresh project. Fields are named f0, f1 and so on in list order: pages
// {1, 7} give f0 on page 1 and f1 on page 7.
BVPTablePtr TableWithPages(BVP& engine, std::initializer_list<int> pages)
{
    engine.NewProject("p");
    const BVPTablePtr table = engine.Project()->Database()->Tables()->Add("orders", "TABLE");
    int i = 0;
    for (int page : pages)
        table->Fields()->Add(QStringLiteral("f%1").arg(i++))->SetFldPageNo(page);
    return table;
}

TEST(TableRules, FieldTypes)
{
    // A code without a name comes back as its decimal digits, as 145, 146 and 999 do, so a caller
    // gets text for an unknown type too.
    const std::pair<int, const char*> names[] = {
        {0, "adEmpty"},        {3, "adInteger"},    {64, "adFileTime"},
        {137, "adDBFileTime"}, {202, "adVarWChar"}, {205, "adLongVarBinary"},
        {145, "145"},          {146, "146"},        {999, "999"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(DataTypeToText(code), name) << code;
    for (int code :
         {2, 3, 4, 5, 6, 7, 8, 11, 14, 16, 21, 72, 129, 130, 131, 133, 135, 139, 200, 203})
        EXPECT_TRUE(IsSearchableType(code)) << code;
    // Having a name does not make a type searchable: 0, 64 and 205 are named above and refused
    // here.
    for (int code : {0, 1, 9, 10, 12, 13, 15, 64, 128, 132, 136, 141, 145, 146, 204, 205})
        EXPECT_FALSE(IsSearchableType(code)) << code;

    BVP engine;
    const BVPTablePtr table = TableWithPages(engine, {0});
    const BVPFieldPtr field = table->Fields()->Item(0);
    // Bit 0x4 or bit 0x8 is enough on its own to make the field updatable, while 0x2 further down
    // is not.
    field->SetFldAttributes(0x4);
    EXPECT_TRUE(IsUpdatableField(*field));
    field->SetFldAttributes(0x8);
    EXPECT_TRUE(IsUpdatableField(*field));
    // Auto-increment overrides the attributes: 0x8 is still set here, yet the field is refused.
    // The flag is cleared again below so that the 0x2 check depends on the attributes alone.
    field->SetFldAutoIncrement(true);
    EXPECT_FALSE(IsUpdatableField(*field));
    field->SetFldAutoIncrement(false);
    field->SetFldAttributes(0x2);
    EXPECT_FALSE(IsUpdatableField(*field));

    EXPECT_FALSE(HasMultiUpdateField(*table));
    field->SetFldMultiUpdate(true);
    EXPECT_TRUE(HasMultiUpdateField(*table));

    BVPProject& project = *engine.Project();
    // Before a code entry exists the lookup returns empty text rather than failing.
    EXPECT_EQ(GetFieldClientScript(project, "orders", *field), "");
    project.AddCode("Client", "Field", "Events", "", "orders", "f0");
    // The entry is found by the same six keys it was added with; the last one is the field name
    // that TableWithPages generated.
    project.Code("Client", "Field", "Events", "", "orders", "f0")->SetCode("alert(1)");
    EXPECT_EQ(GetFieldClientScript(project, "orders", *field), "alert(1)");
    // The table name is part of the key, so an empty one does not reach the script stored for
    // "orders".
    EXPECT_EQ(GetFieldClientScript(project, "", *field), "");
}

TEST(TableRules, ReturnPagesAndQuickSearchTypes)
{
    // Page types match without regard to case, and text that is no known type passes through
    // unchanged in both directions, so a file name such as default.asp survives a round trip.
    EXPECT_EQ(PageTypeToCaption("_edit"), "Edit Page");
    EXPECT_EQ(PageTypeToCaption("_LIST"), "List Page");
    EXPECT_EQ(PageTypeToCaption("default.asp"), "default.asp");
    EXPECT_EQ(CaptionToPageType("List Page"), "_LIST");
    EXPECT_EQ(CaptionToPageType("view page"), "_VIEW");
    EXPECT_EQ(CaptionToPageType("default.asp"), "default.asp");

    EXPECT_EQ(BasicSearchTypeToCaption("OR"), "Any word");
    EXPECT_EQ(BasicSearchTypeToCaption("AND"), "All words");
    EXPECT_EQ(BasicSearchTypeToCaption(""), "Exact match");
    EXPECT_EQ(CaptionToBasicSearchType("Any word", Qt::CaseSensitive), "OR");
    EXPECT_EQ(CaptionToBasicSearchType("All words", Qt::CaseSensitive), "AND");
    EXPECT_EQ(CaptionToBasicSearchType("Exact match", Qt::CaseSensitive), "");
    // Empty text is also the stored form of "Exact match", so a caption that is not recognised
    // ends up as an exact match. With case ignored, the shortened "any" is accepted as OR.
    EXPECT_EQ(CaptionToBasicSearchType("any", Qt::CaseSensitive), "");
    EXPECT_EQ(CaptionToBasicSearchType("any", Qt::CaseInsensitive), "OR");
}

TEST(TableRules, PageCountsAndLabels)
{
    BVP engine;
    BVPTablePtr table = TableWithPages(engine, {1, 2, 3});
    EXPECT_EQ(GetPageCount(*table), 3);
    EXPECT_TRUE(IsMultiPage(*table));
    // Stored labels are split at "|", but the row text uses commas and quotes a label that holds a
    // blank. The missing third label is filled in from its position as "Page 3".
    EXPECT_EQ(PageLabelsRowText("Main|Details", 3), "Main,Details,\"Page 3\"");
    EXPECT_EQ(PageLabels("Main||\"Order lines\"", 3),
              QStringList({"Main", "Page 2", "Order lines"}));
    // With a single page the row text is empty, even though a label is stored.
    EXPECT_EQ(PageLabelsRowText("Main", 1), "");

    table = TableWithPages(engine, {0, 0});
    EXPECT_EQ(GetPageCount(*table), 0);
    EXPECT_FALSE(IsMultiPage(*table));
    // Two fields on the same page do not make a table multi-page; it takes different page numbers.
    table = TableWithPages(engine, {1, 1});
    EXPECT_FALSE(IsMultiPage(*table));
    table = TableWithPages(engine, {1, 2});
    EXPECT_TRUE(IsMultiPage(*table));
    // A page number above the number of fields counts as 0 but is a page of its own.
    table = TableWithPages(engine, {1, 7});
    // With two fields, 7 is above the limit of 2 and drops out, which leaves 1. IsMultiPage looks
    // at the raw numbers 1 and 7, so neither result can be derived from the other.
    EXPECT_EQ(GetPageCount(*table), 1);
    EXPECT_TRUE(IsMultiPage(*table));
    table = TableWithPages(engine, {});
    EXPECT_EQ(GetPageCount(*table), 0);

    // Only labels holding a blank, a "|" or a quote are quoted when joined, and inner quotes are
    // doubled. Splitting must give back the exact list, including the "|" inside "a|b".
    const QStringList labels{"Main", "Order lines", "a|b", "say \"hi\""};
    const QString stored = JoinPageLabels(labels);
    EXPECT_EQ(stored, "Main|\"Order lines\"|\"a|b\"|\"say \"\"hi\"\"\"");
    EXPECT_EQ(BVPTable::SplitPageLabels(stored), labels);
}

TEST(TableRules, OrderAndCategories)
{
    // The result holds the same numbers in ascending order; nothing is renumbered from 0 or 1.
    EXPECT_EQ(ReassignedOrder({12, 4, 9}), (std::vector<qint64>{4, 9, 12}));
    EXPECT_EQ(CategoryOfKind("TABLE"), "Tables");
    EXPECT_EQ(CategoryOfKind("REPORT"), "Reports");
    EXPECT_EQ(CategoryOfKind("LINKTABLE"), "Linked Tables");
    // A kind without a category gives empty text, not a default category.
    EXPECT_EQ(CategoryOfKind("custom"), "");
}

TEST(TableRules, ToggleCellRules)
{
    struct Case {
        bool group;
        const char* category;
        bool check;
        bool report;
        bool known;
        int message;
        ToggleAction action;
    };
    using A = ToggleAction;
    // A message comes only together with Nothing, but Nothing can also be silent: an object row
    // with known false is ignored without a message. Group rows toggle with known false, so that
    // flag counts for object rows alone.
    const Case cases[] = {
        {true, "Tables", true, false, false, 0, A::GroupToggle},
        {true, "Tables", false, false, false, 0, A::Nothing},
        {true, "Reports", true, false, false, 18, A::Nothing},
        {true, "Reports", true, true, false, 0, A::GroupToggle}, // Generate works on reports
        {true, "Custom Files", true, false, false, 49, A::Nothing},
        {false, "Reports", true, false, true, 18, A::Nothing},
        {false, "Custom Files", true, false, true, 49, A::Nothing},
        {false, "Reports", true, true, true, 0, A::ObjectToggle},
        {false, "Tables", true, false, true, 0, A::ObjectToggle},
        {false, "Tables", true, false, false, 0, A::Nothing},
    };
    for (const Case& c : cases) {
        const ToggleDecision d = DecideTableToggle(c.group, c.category, c.check, c.report, c.known);
        EXPECT_EQ(d.message, c.message) << c.category << c.group << c.check << c.report;
        EXPECT_EQ(int(d.action), int(c.action)) << c.category << c.group << c.check << c.report;
    }
    // Only the row's category decides: a table named "Reports" is toggled like any table.
    const ToggleDecision named = DecideTableToggle(false, "Tables", true, false, true);
    EXPECT_EQ(named.message, 0);
    EXPECT_EQ(named.action, ToggleAction::ObjectToggle);

    // Add with false names Copy, and Copy with true names Add. Read as new cell values, this keeps
    // Copy from being on while Add is off; the inline pair follows the same rule.
    EXPECT_EQ(CoupledColumn("TableAddColumn", false), "TableCopyColumn");
    EXPECT_EQ(CoupledColumn("TableAddColumn", true), "");
    EXPECT_EQ(CoupledColumn("TableCopyColumn", true), "TableAddColumn");
    EXPECT_EQ(CoupledColumn("TableInlineAddColumn", false), "TableInlineCopyColumn");
    EXPECT_EQ(CoupledColumn("TableInlineCopyColumn", true), "TableInlineAddColumn");
    // The property name need not resemble the column name. Wrapping the expected value in
    // std::string makes this a comparison of text, not of pointers.
    EXPECT_EQ(FindToggleColumn("TableCheckConflictsColumn")->property,
              std::string("TblCheckConcurrentUpdate"));
    // The view warning is set separately for group rows and object rows; this column has it for
    // single objects only.
    EXPECT_FALSE(FindToggleColumn("TableGridAddColumn")->viewWarningGroup);
    EXPECT_TRUE(FindToggleColumn("TableGridAddColumn")->viewWarningObject);
}

TEST(TableRules, CellEditability)
{
    struct Case {
        bool group;
        const char* category;
        const char* column;
        bool editable;
    };
    // Editability depends on row, category and column together. A group row is not refused
    // outright: TableSearchColumn is editable on the Views group, TableCaptionColumn is not on the
    // Tables group. Filter and sort also differ, since a report accepts a sort text but no filter.
    const Case cases[] = {
        {false, "Tables", "TableNameColumn", false},
        {false, "Tables", "TableAddColumn", false},
        {false, "Tables", "TableDefaultColumn", false},
        {false, "Tables", "TableCaptionColumn", true},
        {true, "Tables", "TableCaptionColumn", false},
        {false, "Reports", "TableCaptionColumn", true},
        {false, "Reports", "TableFilterColumn", false},
        {false, "Custom Files", "TableFilterColumn", false},
        {true, "Tables", "TableFilterColumn", false},
        {false, "Views", "TableFilterColumn", true},
        {false, "Custom Views", "TableSortColumn", false},
        {false, "Custom Files", "TableSortColumn", false},
        {false, "Reports", "TableSortColumn", true},
        {false, "Reports", "TableQuickSearchDefColumn", false},
        {true, "Views", "TableSearchColumn", true},
        {false, "Tables", "TableExtSearchFldPerRowColumn", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTableCellEditable(c.group, c.category, c.column), c.editable)
            << c.category << " " << c.column << " " << c.group;
}

} // namespace
