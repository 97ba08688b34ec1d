// The relationship editor's diagram without widgets: items from relationships, links, and the
// relationships read back.

#include "database/RelationshipDiagram.h"
#include "platform/CommaText.h"

#include <gtest/gtest.h>

#include <map>

using namespace brimvale::database;

namespace
{

// Gives each test a fresh diagram and four known tables. The diagram learns a table's fields only
// through the lookup passed to it, so no project or database is needed.
class RelationshipDiagramTest : public ::testing::Test
{
protected:
    // m_diagram is declared before m_objects, so it is built first and destroyed last. The lookup
    // reads m_objects through this, and so must not run while the diagram is being constructed or
    // destroyed.
    RelationshipDiagram m_diagram{[this](const QString& name) -> std::optional<QStringList> {
        const auto it = m_objects.find(name);
        // No value means the table is unknown, which differs from a known table with an empty
        // field list.
        if (it == m_objects.end())
            return std::nullopt;
        return it->second;
    }};
    std::map<QString, QStringList> m_objects{
        {"orders", {"OrderID", "CustomerID", "Order Date"}},
        {"orderdetails", {"OrderID", "ProductID", "Quantity"}},
        {"employees", {"EmployeeID", "ReportsTo", "Name"}},
        {"customers", {"CustomerID", "Name"}},
    };

    static TRelationshipPtr Rel(const QString& master, const QString& detail,
                                const QString& masterFields, const QString& detailFields)
    {
        // The field lists are comma text, where a name holding a space needs double quotes. Master
        // and detail fields are paired by position.
        auto r = std::make_shared<TRelationship>();
        r->MasterTbl = master;
        r->DetailTbl = detail;
        r->MasterFlds = masterFields;
        r->DetailFlds = detailFields;
        return r;
    }
};

} // namespace

TEST_F(RelationshipDiagramTest, ARelationshipBecomesTwoItemsAndALinkPerFieldPair)
{
    auto rel = Rel("orders", "orderdetails", "OrderID,\"Order Date\"", "OrderID,Quantity");
    rel->Integrity = true;
    rel->Delete = true;
    const int last = m_diagram.AddLink(rel);
    ASSERT_EQ(m_diagram.Items().size(), 2u);
    EXPECT_EQ(m_diagram.Items()[0].caption, "orders");
    EXPECT_EQ(m_diagram.Items()[0].lines, m_objects["orders"]);
    ASSERT_EQ(m_diagram.Links().size(), 2u);
    // AddLink returns the id of the last link it made, here that of the second pair.
    EXPECT_EQ(last, m_diagram.Links()[1].id);
    const DiagramLink& second = m_diagram.Links()[1];
    EXPECT_EQ(second.beginLine, 2);
    EXPECT_EQ(second.endLine, 2);
    EXPECT_EQ(second.beginType, LinkPointType::lptOne);
    EXPECT_EQ(second.endType, LinkPointType::lptInfinity);
    // This compares pointers: the link refers to the very relationship that was passed in, not to
    // a copy.
    EXPECT_EQ(second.data, rel);

    // Back as one relationship, names double-quoted, options from the first link, Seq 0.
    const std::vector<TRelationship> back = m_diagram.GetRelationships();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].MasterTbl, "orders");
    EXPECT_EQ(back[0].DetailTbl, "orderdetails");
    EXPECT_EQ(back[0].MasterFlds, "\"OrderID\",\"Order Date\"");
    EXPECT_EQ(back[0].DetailFlds, "\"OrderID\",\"Quantity\"");
    // The quoted list parses back to the plain names, so the added quotes do not change the
    // fields.
    EXPECT_EQ(brimvale::platform::ParseCommaText(back[0].MasterFlds),
              QStringList({"OrderID", "Order Date"}));
    EXPECT_TRUE(back[0].Integrity);
    EXPECT_TRUE(back[0].Delete);
    EXPECT_FALSE(back[0].Update);
    EXPECT_EQ(back[0].Seq, 0);
}

TEST_F(RelationshipDiagramTest, ATableRelatedToItselfShowsTwiceAndComesBackWithEqualNames)
{
    // The link needs two different items, so the detail side gets a duplicate of the table.
    // Reading back uses the table name for both, without a trace of the duplicate.
    m_diagram.AddLink(Rel("employees", "employees", "EmployeeID", "ReportsTo"));
    ASSERT_EQ(m_diagram.Items().size(), 2u);
    EXPECT_EQ(m_diagram.Items()[0].type, ItemType::itOriginal);
    EXPECT_EQ(m_diagram.Items()[1].type, ItemType::itDuplicate);
    const std::vector<TRelationship> back = m_diagram.GetRelationships();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].MasterTbl, "employees");
    EXPECT_EQ(back[0].DetailTbl, "employees");
    EXPECT_EQ(back[0].MasterFlds, "\"EmployeeID\"");
    EXPECT_EQ(back[0].DetailFlds, "\"ReportsTo\"");
}

TEST_F(RelationshipDiagramTest, PairsThatCannotBeShownAreSkipped)
{
    struct Case {
        const char* what;
        TRelationshipPtr rel;
        size_t items;
        size_t links;
    };
    // In the first case CustomerID has no partner, leaving one link. In the second, Gone is
    // skipped but the next pair is still linked. In the third, only orders gets an item, so there
    // is nothing to link to.
    const Case cases[] = {
        {"detail list shorter", Rel("orders", "orderdetails", "OrderID,CustomerID", "OrderID"), 2,
         1},
        {"a field the table no longer has",
         Rel("orders", "orderdetails", "Gone,OrderID", "OrderID,OrderID"), 2, 1},
        {"a table no longer in the project", Rel("orders", "gone", "OrderID", "OrderID"), 1, 0},
    };
    for (const Case& c : cases) {
        // The diagram is shared by the cases, so it is emptied to keep one case's items out of the
        // next one's counts.
        m_diagram.Clear();
        m_diagram.AddLink(c.rel);
        EXPECT_EQ(m_diagram.Items().size(), c.items) << c.what;
        EXPECT_EQ(m_diagram.Links().size(), c.links) << c.what;
    }
    // A pair met again ends the relationship's links.
    m_diagram.Clear();
    // The second pair repeats the first, so the third, CustomerID with ProductID, is not reached
    // although both fields exist. Skipping only the repeat would give two links.
    m_diagram.AddLink(
        Rel("orders", "orderdetails", "OrderID,OrderID,CustomerID", "OrderID,OrderID,ProductID"));
    EXPECT_EQ(m_diagram.Links().size(), 1u);
}

TEST_F(RelationshipDiagramTest, DropsTakeEachTableOnceAndTheOwnTableTwice)
{
    // The first argument is the table being dropped, the second the table the editor is open on.
    // Only when they are equal does a second drop give a duplicate; afterwards there is no value.
    EXPECT_EQ(m_diagram.DropKind("orders", "orders"), ItemType::itOriginal);
    m_diagram.AddTable("orders", ItemType::itOriginal);
    EXPECT_EQ(m_diagram.DropKind("orders", "orders"), ItemType::itDuplicate);
    m_diagram.AddTable("orders", ItemType::itDuplicate);
    EXPECT_EQ(m_diagram.DropKind("orders", "orders"), std::nullopt);
    EXPECT_EQ(m_diagram.DropKind("customers", "orders"), ItemType::itOriginal);
    m_diagram.AddTable("customers", ItemType::itOriginal);
    EXPECT_EQ(m_diagram.DropKind("customers", "orders"), std::nullopt);
    // Adding a table that is there gives the same item; an unknown name gives none.
    EXPECT_EQ(m_diagram.AddTable("customers", ItemType::itOriginal),
              m_diagram.FindTable("customers", ItemType::itOriginal));
    // 0 stands for no item, and the failed call adds nothing: the three items are orders twice and
    // customers once.
    EXPECT_EQ(m_diagram.AddTable("gone", ItemType::itOriginal), 0);
    EXPECT_EQ(m_diagram.Items().size(), 3u);
}

TEST_F(RelationshipDiagramTest, DrawnLinksJoinFieldLinesOfTwoItems)
{
    const int orders = m_diagram.AddTable("orders", ItemType::itOriginal);
    const int details = m_diagram.AddTable("orderdetails", ItemType::itOriginal);
    EXPECT_FALSE(m_diagram.CanLink(orders, 0, orders, 1)) << "an item with itself";
    // orderdetails has three fields, so its lines run from 0 to 2 and 7 is out of range.
    EXPECT_FALSE(m_diagram.CanLink(orders, 0, details, 7)) << "no such line";
    EXPECT_FALSE(m_diagram.CanLink(orders, -1, details, 0)) << "no line selected";
    const int link = m_diagram.DrawLink(orders, 0, details, 0);
    ASSERT_NE(link, 0);
    // A drawn link has no relationship behind it, so data is null and Integrity reads back as
    // false below.
    EXPECT_EQ(m_diagram.Link(link)->data, nullptr);
    EXPECT_EQ(m_diagram.DrawLink(orders, 0, details, 0), 0) << "the same link again";
    // The other way round is another relationship.
    EXPECT_NE(m_diagram.DrawLink(details, 1, orders, 1), 0);
    const std::vector<TRelationship> back = m_diagram.GetRelationships();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].MasterTbl, "orders");
    EXPECT_FALSE(back[0].Integrity);
    EXPECT_EQ(back[1].MasterTbl, "orderdetails");
    EXPECT_EQ(back[1].MasterFlds, "\"ProductID\"");
}

TEST_F(RelationshipDiagramTest, RemovingAnItemRemovesItsLinksAndClearRemovesAll)
{
    // The three links join three tables in a triangle. Two of them touch orders, so removing that
    // item must leave just the customers to orderdetails link.
    m_diagram.AddLink(Rel("orders", "orderdetails", "OrderID", "OrderID"));
    m_diagram.AddLink(Rel("customers", "orders", "CustomerID", "CustomerID"));
    const int kept = m_diagram.AddLink(Rel("customers", "orderdetails", "CustomerID", "ProductID"));
    ASSERT_EQ(m_diagram.Links().size(), 3u);
    std::vector<int> removed;
    // The lambda is called directly when the signal is emitted, so the ids are in the vector by
    // the time RemoveItem returns. They are checked before Clear removes the remaining link.
    QObject::connect(&m_diagram, &RelationshipDiagram::LinkRemoved,
                     [&removed](int id) { removed.push_back(id); });
    const int orders = m_diagram.FindTable("orders", ItemType::itOriginal);
    m_diagram.RemoveItem(orders);
    EXPECT_EQ(m_diagram.Items().size(), 2u);
    ASSERT_EQ(m_diagram.Links().size(), 1u);
    EXPECT_EQ(m_diagram.Links()[0].id, kept);
    ASSERT_EQ(removed.size(), 2u);
    // The later of the two links has the larger id, so a falling order shows removal from the end
    // of the list.
    EXPECT_GT(removed[0], removed[1]) << "the last link goes first";
    m_diagram.Clear();
    EXPECT_TRUE(m_diagram.Items().empty());
    EXPECT_TRUE(m_diagram.Links().empty());
    EXPECT_TRUE(m_diagram.GetRelationships().empty());
}
