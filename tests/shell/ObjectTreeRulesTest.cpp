// The object tree's rules apart from any window: categories, images, the database label, the
// table grid's row texts, the sort text and the group rows' check texts.

#include "shell/ObjectTreeRules.h"
#include "configuration/GridColumns.h"
#include "engine/BVP.h"

#include <gtest/gtest.h>

#include <map>

using namespace brimvale::shell;

namespace
{

// Puts the name and text pairs of a grid row into a map, so tests can look columns up by name. The
// sort text is passed in ready made and is expected back unchanged in TableSortColumn.
std::map<QString, QString> RowTexts(const BVPTable& table)
{
    std::map<QString, QString> texts;
    for (const auto& [name, text] : ObjectTreeRules::GridRowTexts(table, "[A] ASC"))
        texts[QString::fromLatin1(name)] = text;
    return texts;
}

} // namespace

TEST(ObjectTreeRulesTest, CategoriesInTreeOrderWithTheirKinds)
{
    QStringList texts;
    for (const TreeCategory& category : ObjectTreeRules::Categories())
        texts << category.text;
    EXPECT_EQ(texts, QStringList({"Tables", "Views", "Custom Views", "Reports", "Custom Files",
                                  "Linked Tables"}));
    // Indexes count from 0 in tree order, so Custom Files, the fifth category, is 4, and a kind
    // without a category gives -1. The lookup by text ignores case.
    EXPECT_EQ(ObjectTreeRules::CategoryIndex(ObjectKind::CustomFile), 4);
    EXPECT_EQ(ObjectTreeRules::CategoryIndex(ObjectKind::None), -1);
    EXPECT_EQ(ObjectTreeRules::CategoryIndex(QStringLiteral("linked TABLES")), 5);
}

TEST(ObjectTreeRulesTest, ObjectImagesByKindAndError)
{
    struct Case {
        const char* type;
        const char* customType;
        const char* error;
        int image;
    };
    // An error changes the image of a custom view (71 to 79) and of a report (69 to 78), but a
    // custom file keeps 120 with or without one. Types that match no kind, such as a report with
    // custom type "other", give -1.
    const Case cases[] = {
        {"TABLE", "", "", 20},          {"VIEW", "", "", 27},
        {"CUSTOMVIEW", "", "", 71},     {"CUSTOMVIEW", "", "bad SQL", 79},
        {"REPORT", "", "", 69},         {"REPORT", "", "no source", 78},
        {"REPORT", "custom", "", 120},  {"REPORT", "custom", "x", 120},
        {"LINKTABLE", "", "gone", 122}, {"REPORT", "other", "", -1},
        {"SYNONYM", "", "", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectTreeRules::ObjectImage(ObjectKindOf(c.type, c.customType), c.error),
                  c.image)
            << c.type << '/' << c.customType << '/' << c.error;
    }
    EXPECT_EQ(ObjectTreeRules::FieldImage(true), 38);
    EXPECT_EQ(ObjectTreeRules::FieldImage(false), 8);
}

TEST(ObjectTreeRulesTest, DatabaseLabelByDatabaseTypeWithThePasswordMasked)
{
    struct Case {
        DatabaseLabelSource source;
        QString label;
    };
    // Every field gets a different value, so the label tells which one the rule picked.
    auto source = [](QString type) {
        DatabaseLabelSource s;
        s.databaseType = type;
        s.physicalPath = QStringLiteral("C:\\data\\shop.mdb");
        s.connectionString = QStringLiteral("Provider=SQLOLEDB;Data Source=db;PWD=s3cret;");
        s.databaseName = QStringLiteral("engineName");
        s.schema = QStringLiteral("engineSchema");
        s.databaseNameBox = QStringLiteral("boxName");
        s.schemaBox = QStringLiteral("boxSchema");
        return s;
    };
    // With the name box empty, the label falls back on the engine's database name.
    DatabaseLabelSource emptyBox = source("MySQL");
    emptyBox.databaseNameBox.clear();
    // Only the file name is kept, whether the path uses slashes, as here, or backslashes.
    DatabaseLabelSource sqlite = source("SQLITE");
    sqlite.physicalPath = QStringLiteral("/srv/data/demo.db");
    // The password is masked under either key, PWD or Password, while the rest of the string stays
    // as it was.
    DatabaseLabelSource odbc = source("ODBC");
    odbc.databaseName = QStringLiteral("DSN=shop;UID=sa;Password=hidden");
    const Case cases[] = {
        {source("ACCESS"), "shop.mdb"},
        {sqlite, "demo.db"},
        {source("CONNECTIONSTRING"), "Provider=SQLOLEDB;Data Source=db;PWD=****;"},
        {source("Microsoft SQL Server 2012"), "boxName"},
        {source("microsoft sql server"), "boxName"},
        {source("MySQL"), "boxName"},
        {source("PostgreSQL"), "boxName"},
        {emptyBox, "engineName"},
        {source("Oracle"), "boxSchema"},
        {source("mysql"), "engineName"}, // exact comparison
        {odbc, "DSN=shop;UID=sa;Password=****"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectTreeRules::DatabaseLabel(c.source), c.label)
            << c.source.databaseType.toStdString();
    }
}

TEST(ObjectTreeRulesTest, SortTextQuotesNamesByLevel)
{
    BVP engine;
    engine.NewProject("sort");
    const BVPTablePtr table = engine.Project()->Database()->Tables()->Add("T", "TABLE");
    // A table with no sorted fields gives an empty text.
    EXPECT_EQ(ObjectTreeRules::SortText(*table, "[", "]"), QString());
    // B]x is added first but sorts second, so the result shows that the sort order decides, not
    // the order of adding. The closing quote inside the name is doubled: B]x becomes [B]]x].
    const BVPFieldPtr b = table->Fields()->Add("B]x");
    const BVPFieldPtr a = table->Fields()->Add("A");
    b->SetFldSortOrder(2);
    b->SetFldSortType("DESC");
    a->SetFldSortOrder(1);
    a->SetFldSortType("ASC");
    EXPECT_EQ(ObjectTreeRules::SortText(*table, "[", "]"), "[A] ASC, [B]]x] DESC");
}

TEST(ObjectTreeRulesTest, GridRowOfAReportShowsFalseInPageColumns)
{
    BVP engine;
    engine.NewProject("rows");
    BVPTables& tables = *engine.Project()->Database()->Tables();
    // Both objects get the same settings, so a difference between their rows can come only from
    // the kind.
    for (const char* kind : {"TABLE", "REPORT"}) {
        const BVPTablePtr t = tables.Add(QStringLiteral("obj_%1").arg(kind), kind);
        t->SetTblGen(true);
        t->SetTblCaption("Caption");
        t->SetTblDetailView(true);
        t->SetTblAdd(true);
        t->SetTblModalSearch(true);
        t->SetTblBasicSearchType("AND");
        t->SetTblExtSearchFldPerRow(3);
    }
    auto table = RowTexts(*tables.Find("obj_TABLE"));
    auto report = RowTexts(*tables.Find("obj_REPORT"));
    // These columns hold for a report too; the checks further down cover those where a report
    // shows False, an empty text or 0 whatever is set.
    for (auto* texts : {&table, &report}) {
        EXPECT_EQ((*texts)["TableGenerateColumn"], "True");
        EXPECT_EQ((*texts)["TableCaptionColumn"], "Caption");
        EXPECT_EQ((*texts)["TableDetailViewColumn"], "True");
        EXPECT_EQ((*texts)["TableSortColumn"], "[A] ASC");
    }
    EXPECT_EQ(table["TableAddColumn"], "True");
    EXPECT_EQ(table["TableModalSearchColumn"], "True");
    EXPECT_EQ(table["TableQuickSearchTypeColumn"], "AND");
    EXPECT_EQ(table["TableExtSearchFldPerRowColumn"], "3");
    EXPECT_EQ(report["TableAddColumn"], "False");
    EXPECT_EQ(report["TableModalSearchColumn"], "False");
    EXPECT_EQ(report["TableQuickSearchTypeColumn"], "");
    EXPECT_EQ(report["TableExtSearchFldPerRowColumn"], "0");

    // Every group check column of the grid gets a check text.
    for (const char* column : brimvale::configuration::TableGridGroupCheckColumns()) {
        // The count comes first because operator[] on the map adds a missing column with an empty
        // text, which would make a later count succeed.
        EXPECT_TRUE(table.count(column)) << column;
        EXPECT_TRUE(table[column] == "True" || table[column] == "False") << column;
    }
}

TEST(ObjectTreeRulesTest, GroupCheckTextSumsUpTheChildren)
{
    using brimvale::configuration::GroupCheckText;
    // A group without children shows False, not the empty mixed state.
    EXPECT_EQ(GroupCheckText({}), "False");
    EXPECT_EQ(GroupCheckText({"True", "True"}), "True");
    // An empty text stands for a mixed group. An empty child text counts as False, so the next
    // case is not mixed.
    EXPECT_EQ(GroupCheckText({"True", "False"}), "");
    EXPECT_EQ(GroupCheckText({"False", ""}), "False");
    // Fixes the number of group check columns, so adding or removing one has to be matched here.
    EXPECT_EQ(brimvale::configuration::TableGridGroupCheckColumns().size(), 39u);
}
