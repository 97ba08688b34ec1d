// tblRelationship: the relationships of the current object, written through to the engine,
// shown in Seq order with their preview lines.

#include "configuration/RelationshipTable.h"
#include "engine/BVP.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace brimvale::configuration;

namespace
{

// Drives the relationship grid model against a live engine. Fill turns the relationships of one
// object into rows, setData changes a cell and passes the change on to the engine's relationship,
// and RelationshipOrder presents the rows sorted by Seq. The model reaches the engine through the
// callback given to SetEngine, while Fill is handed the project directly; here both lead to the
// same project. The tests look relationships up by master and detail name, which shows whether a
// change stayed in the row or reached the engine.
class RelationshipTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine->NewProject("rel");
        BVPProject& project = *m_engine->Project();
        project.setHasDatabase(true);
        // Five relationships; three of them involve "orders".
        Add("customers", "orders", {{"CustomerID", "CustomerID"}});
        // The second pair has a blank in one name and a comma in the other, which makes quoting
        // necessary in the field lists.
        Add("orders", "orderdetails", {{"OrderID", "OrderID"}, {"Ship Via", "Shipper, Id"}});
        Add("products", "orderdetails", {{"ProductID", "ProductID"}});
        // A table related to itself matches "orders" on both sides and still gives a single row.
        Add("orders", "orders", {{"OrderID", "ParentOrder"}});
        Add("Orders", "invoices", {{"OrderID", "OrderID"}});
        m_engine->Project()->FindRelationship("orders", "orderdetails")->SetIntegrity(true);
        // A Seq that differs from the position shows that rows take the engine's number and are
        // not simply counted.
        m_engine->Project()->FindRelationship("orders", "orderdetails")->SetSeq(7);
        // Building the relationships may have marked the project as modified; after this reset,
        // Modified tells about the tested call alone.
        m_engine->Project()->state()->modified = false;
        m_table.SetEngine([this] { return m_engine; });
    }

    // SetFields adds one pair per call, so two calls give a two-field relationship. A failed
    // ASSERT leaves this helper but not SetUp, which goes on with the next relationship.
    void Add(const QString& master, const QString& detail,
             std::initializer_list<std::pair<QString, QString>> pairs)
    {
        ASSERT_TRUE(m_engine->Project()->AddRelationship(master, detail));
        const BVPRelationshipPtr r = m_engine->Project()->FindRelationship(master, detail);
        for (const auto& [m, d] : pairs)
            r->SetFields(m, d);
    }

    // Builds a row by hand, with no relationship behind it unless the engine happens to have one
    // of the same names.
    static RelationshipRow Row(const QString& master, const QString& detail,
                               const QString& masterFields = {}, const QString& detailFields = {})
    {
        RelationshipRow row;
        row.masterTable = master;
        row.detailTable = detail;
        row.masterFields = masterFields;
        row.detailFields = detailFields;
        return row;
    }

    // Declared before the table and therefore destroyed after it, so the engine outlives the model
    // that asks for it.
    BVPPtr m_engine = std::make_shared<BVP>();
    RelationshipTable m_table;
};

} // namespace

TEST_F(RelationshipTableTest, FillingHoldsTheObjectsRelationshipsAndWritesNothing)
{
    m_table.Fill(*m_engine->Project(), "orders");
    ASSERT_EQ(m_table.Count(), 3) << "names are compared exactly: Orders is another object";
    EXPECT_EQ(m_table.Tag(), 6);
    const RelationshipRow& row = m_table.RowAt(1);
    EXPECT_EQ(row.id, 2);
    EXPECT_EQ(row.seq, 7) << "the engine's Seq";
    EXPECT_EQ(row.masterTable, "orders");
    EXPECT_EQ(row.detailTable, "orderdetails");
    EXPECT_TRUE(row.integrity);
    // A name with a blank or a comma is quoted, so "Shipper, Id" remains one name when the preview
    // splits the list again.
    EXPECT_EQ(row.masterFields, "OrderID,\"Ship Via\"");
    EXPECT_EQ(row.detailFields, "OrderID,\"Shipper, Id\"");
    EXPECT_EQ(m_table.RowAt(2).masterTable, "orders");
    EXPECT_EQ(m_table.RowAt(2).detailTable, "orders");
    EXPECT_FALSE(m_engine->Modified());
    EXPECT_EQ(m_engine->Project()->FindRelationship("orders", "orderdetails")->Seq(), 7);
}

TEST_F(RelationshipTableTest, TickingAnOptionWritesOnlyThatRelationship)
{
    m_table.Fill(*m_engine->Project(), "orders");
    const QModelIndex cell = m_table.index(0, RelationshipTable::Delete);
    EXPECT_TRUE(m_table.flags(cell) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(m_table.data(cell, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    ASSERT_TRUE(m_table.setData(cell, Qt::Checked, Qt::CheckStateRole));
    const BVPProjectPtr project = m_engine->Project();
    const BVPRelationshipPtr ticked = project->FindRelationship("customers", "orders");
    EXPECT_TRUE(ticked->CascadeDelete());
    EXPECT_FALSE(ticked->CascadeUpdate());
    EXPECT_FALSE(ticked->Integrity());
    EXPECT_EQ(ticked->Seq(), 1);
    EXPECT_EQ(project->FindRelationship("orders", "orderdetails")->Seq(), 7) << "untouched";
    EXPECT_FALSE(project->FindRelationship("products", "orderdetails")->CascadeDelete());

    // A row without an engine relationship writes nothing and fails nowhere.
    m_table.Append(Row("a", "b"), true);
    EXPECT_TRUE(m_table.setData(m_table.index(3, RelationshipTable::Integrity), Qt::Checked,
                                Qt::CheckStateRole));
    // Still the five from SetUp: ticking the appended row did not create a relationship for a and
    // b.
    EXPECT_EQ(m_engine->Project()->RelationshipCount(), 5);
    // Names and field lists cannot be edited in the grid.
    EXPECT_FALSE(m_table.setData(m_table.index(0, RelationshipTable::MasterTable), "x"));
}

TEST_F(RelationshipTableTest, TheOrderFollowsSeqAndANewSeqReachesTheEngine)
{
    m_table.Fill(*m_engine->Project(), "orders");
    RelationshipOrder order(&m_table);
    auto shown = [&] {
        QStringList details;
        for (int i = 0; i < order.rowCount(); ++i)
            details << order.index(i, RelationshipTable::DetailTable).data().toString();
        return details;
    };
    // Seqs 1, 7 and 4.
    EXPECT_EQ(shown(), QStringList({"orders", "orders", "orderdetails"}));
    // Two rows show the detail "orders", so the texts cannot tell them apart. The second place
    // belongs to source row 2, the self-relationship with Seq 4.
    EXPECT_EQ(order.SourceRow(1), 2);
    // Two rows swap their numbers.
    m_table.setData(m_table.index(2, RelationshipTable::Seq), 1);
    // Until this line rows 0 and 2 both hold 1; the model accepts such a duplicate, so a swap can
    // be done in two writes.
    m_table.setData(m_table.index(0, RelationshipTable::Seq), 4);
    EXPECT_EQ(order.SourceRow(0), 2);
    // Position is the inverse of SourceRow: source row 0, now with Seq 4, stands in place 1.
    EXPECT_EQ(order.Position(0), 1);
    EXPECT_EQ(m_engine->Project()->FindRelationship("orders", "orders")->Seq(), 1);
    EXPECT_EQ(m_engine->Project()->FindRelationship("customers", "orders")->Seq(), 4);
    // Equal numbers keep the rows' order.
    m_table.setData(m_table.index(1, RelationshipTable::Seq), 4);
    EXPECT_EQ(order.SourceRow(1), 0);
    EXPECT_EQ(order.SourceRow(2), 1);
    EXPECT_EQ(order.SourceRow(3), -1);
}

TEST_F(RelationshipTableTest, ThePreviewQuotesEachNameForTheDatabase)
{
    m_table.Fill(*m_engine->Project(), "orders");
    // Set after Fill and still used, so the quote style is read when a preview is asked for and is
    // not stored in the rows.
    m_engine->Project()->SetSqlQuote("Bracket");
    EXPECT_EQ(m_table.PreviewText(1), "[orders].[OrderID] = [orderdetails].[OrderID]\n"
                                      "[orders].[Ship Via] = [orderdetails].[Shipper, Id]");
    m_engine->Project()->SetSqlQuote("Double");
    EXPECT_EQ(m_table.PreviewText(0), "\"customers\".\"CustomerID\" = \"orders\".\"CustomerID\"");
    // A detail list shorter than the master list: no line for the missing position.
    m_table.Append(Row("a", "b", "x,y,z", "p"), false);
    EXPECT_EQ(m_table.PreviewText(3), "\"a\".\"x\" = \"b\".\"p\"");
    EXPECT_EQ(m_table.data(m_table.index(3, RelationshipTable::Preview)).toString(),
              "\"a\".\"x\" = \"b\".\"p\"");
    // At most ten lines in the grid; a list of any length in the row.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("a_rather_long_field_name_%1").arg(i);
    m_table.Append(Row("a", "b", many.join(','), many.join(',')), false);
    // 300 pairs give 300 lines joined by 299 line breaks; the grid cell below stops at ten lines,
    // hence 9 breaks.
    EXPECT_EQ(m_table.PreviewText(4).count('\n'), 299);
    EXPECT_EQ(m_table.data(m_table.index(4, RelationshipTable::Preview)).toString().count('\n'), 9);
    // Without a database there is no preview.
    m_engine->Project()->setHasDatabase(false);
    EXPECT_EQ(m_table.PreviewText(0), "");
}
