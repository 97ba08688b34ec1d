/*
 * Checks how the engine changes a project held in memory: adding tables from a source, reloading
 * them, editing custom fields and renaming a table. Each test gets its own engine and a fresh
 * project with the tables Orders and Customers. It calls an operation on the engine, then reads
 * the outcome back through the database pointer the fixture took from that project. Refused calls
 * are expected to return false and leave the model as it was, apart from the error text they set.
 */
#include "engine/BVP.h"

#include <gtest/gtest.h>

// Reports, custom files and custom fields in the engine, and renaming with its references.

namespace
{

class EngineReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine.NewProject(QStringLiteral("p"));
        m_db = m_engine.Project()->Database();
        const BVPTablePtr orders = m_db->Tables()->Add(QStringLiteral("Orders"), "TABLE");
        // Amount is the one name starting with 'A', so it gets type 5 while OrderID and Country
        // get 3. The differing type lets a test see that a copy carries types and not just names.
        for (const char* name : {"OrderID", "Country", "Amount"})
            orders->Fields()->Add(QLatin1String(name))->SetFldType(name[0] == 'A' ? 5 : 3);
        m_db->Tables()->Add(QStringLiteral("Customers"), "TABLE");
    }
    // Looks the table up on every call, so after a rename the old name gives null. Check the
    // result before using it where the table may be missing.
    BVPTablePtr find(const char* name) const { return m_db->Tables()->Find(QLatin1String(name)); }

    BVP m_engine;
    BVPDatabasePtr m_db;
};

} // namespace

TEST_F(EngineReports, AddTableTakesTheSourceFieldsOrMakesAnEmptyObject)
{
    ASSERT_TRUE(m_engine.AddTable(QStringLiteral("Report1"), QStringLiteral("Orders")));
    const BVPTablePtr report = find("Report1");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->TblType(), QStringLiteral("REPORT"));
    EXPECT_EQ(report->TblSrcTable(), QStringLiteral("Orders"));
    // Must stop the test on a mismatch: Item counts from 0, so Item(2) below needs three fields.
    ASSERT_EQ(report->Fields()->Count(), 3);
    EXPECT_EQ(report->Fields()->Item(2)->FldName(), QStringLiteral("Amount"));
    EXPECT_EQ(report->Fields()->Item(2)->FldType(), 5);
    EXPECT_TRUE(report->Fields()->Item(0)->FldList());

    // An empty source is valid and gives a table without fields, unlike a source name that matches
    // no table, which is refused below.
    ASSERT_TRUE(m_engine.AddTable(QStringLiteral("File1"), QString()));
    EXPECT_EQ(find("File1")->Fields()->Count(), 0);

    // Bad input: blank, taken (any letter case) and unknown sources add nothing.
    const int count = m_db->Tables()->Count();
    EXPECT_FALSE(m_engine.AddTable(QStringLiteral("   "), QStringLiteral("Orders")));
    EXPECT_FALSE(m_engine.AddTable(QStringLiteral("report1"), QStringLiteral("Orders")));
    EXPECT_FALSE(m_engine.AddTable(QStringLiteral("R9"), QStringLiteral("Nowhere")));
    EXPECT_FALSE(m_engine.LastError().isEmpty());
    EXPECT_EQ(m_db->Tables()->Count(), count);
}

TEST_F(EngineReports, ReloadReportFollowsItsSourceAndMarksAMissingOne)
{
    ASSERT_TRUE(m_engine.AddTable(QStringLiteral("R"), QStringLiteral("Orders")));
    const BVPTablePtr report = find("R");
    // Set on the report's own field, not on the one in Orders, so it can survive the reload only
    // if existing fields are kept.
    report->Fields()->Item(QStringLiteral("Country"))->SetFldGroupBy(1);
    find("Orders")->Fields()->Remove(QStringLiteral("OrderID"));
    // Orders now holds Country, Amount, City. The count is 3 as before, so the names and positions
    // checked below are what prove the reload.
    find("Orders")->Fields()->Add(QStringLiteral("City"));
    ASSERT_TRUE(m_engine.ReloadReport(QStringLiteral("R")));
    ASSERT_EQ(report->Fields()->Count(), 3);
    EXPECT_EQ(report->Fields()->Item(0)->FldName(), QStringLiteral("Country"));
    EXPECT_EQ(report->Fields()->Item(0)->FldGroupBy(), 1); // settings kept
    EXPECT_EQ(report->Fields()->Item(2)->FldName(), QStringLiteral("City"));
    EXPECT_TRUE(report->TblError().isEmpty());

    m_db->Tables()->Remove(QStringLiteral("Orders"));
    EXPECT_FALSE(m_engine.ReloadReport(QStringLiteral("R")));
    EXPECT_FALSE(report->TblError().isEmpty());
    EXPECT_EQ(report->Fields()->Count(), 3); // fields kept
}

TEST_F(EngineReports, CustomFieldsAreAddedUpdatedAndOnlyThoseDeleted)
{
    EXPECT_TRUE(m_engine.AddCustomField("Orders", "Doubled", "Amount * 2"));
    const BVPFieldPtr field = find("Orders")->Fields()->Item(QStringLiteral("Doubled"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->FldSQL(), QStringLiteral("Amount * 2"));
    EXPECT_EQ(field->FldExpression(), QStringLiteral("Amount * 2"));

    EXPECT_TRUE(m_engine.UpdateCustomField("Orders", "Doubled", "Amount * 3"));
    // The pointer was fetched before the update, so this also requires the field to be changed in
    // place, not replaced.
    EXPECT_EQ(field->FldSQL(), QStringLiteral("Amount * 3"));
    EXPECT_EQ(field->FldExpression(), QStringLiteral("Amount * 3"));

    struct Case {
        const char* table;
        const char* name;
        const char* expression;
    };
    // In order: unknown table, blank name, a name already taken when letter case is ignored, and a
    // blank expression.
    for (const Case& c : {Case{"Nowhere", "X", "1"}, Case{"Orders", " ", "1"},
                          Case{"Orders", "country", "1"}, Case{"Orders", "Y", "  "}})
        EXPECT_FALSE(m_engine.AddCustomField(c.table, c.name, c.expression)) << c.name;
    EXPECT_FALSE(m_engine.UpdateCustomField("Orders", "Country", "1")); // not a custom field

    // A field of the database is refused whatever the caller thought.
    EXPECT_FALSE(m_engine.DeleteCustomField("Orders", "Country"));
    EXPECT_TRUE(find("Orders")->Fields()->Exists(QStringLiteral("Country")));
    EXPECT_FALSE(m_engine.DeleteCustomField("Orders", "Nothing"));
    // Lower case on purpose: deletion finds Doubled whatever the letter case.
    EXPECT_TRUE(m_engine.DeleteCustomField("Orders", "doubled"));
    EXPECT_FALSE(find("Orders")->Fields()->Exists(QStringLiteral("Doubled")));
}

TEST_F(EngineReports, RenameObjectRewritesEveryReference)
{
    ASSERT_TRUE(m_engine.AddTable(QStringLiteral("R"), QStringLiteral("Customers")));
    find("Orders")->Fields()->Item(QStringLiteral("Country"))->SetFldLinkTableName("Customers");
    find("Orders")->Fields()->Item(QStringLiteral("Country"))->SetFldParentTbl2("Customers");
    // One relationship in each direction, so the renamed table is covered at both ends.
    m_engine.Project()->AddRelationship(QStringLiteral("Customers"), QStringLiteral("Orders"));
    m_engine.Project()->AddRelationship(QStringLiteral("Orders"), QStringLiteral("Customers"));
    m_engine.Project()->SetSecurityTable(QStringLiteral("Customers"));
    m_engine.Project()->SetAuditTrailTable(QStringLiteral("Customers"));

    ASSERT_TRUE(m_engine.RenameObject(QStringLiteral("Customers"), QStringLiteral("Clients")));
    EXPECT_EQ(find("Customers"), nullptr);
    EXPECT_EQ(find("R")->TblSrcTable(), QStringLiteral("Clients"));
    const BVPFieldPtr country = find("Orders")->Fields()->Item(QStringLiteral("Country"));
    EXPECT_EQ(country->FldLinkTableName(), QStringLiteral("Clients"));
    EXPECT_EQ(country->FldParentTbl2(), QStringLiteral("Clients"));
    EXPECT_NE(m_engine.Project()->FindRelationship("Clients", "Orders"), nullptr);
    EXPECT_NE(m_engine.Project()->FindRelationship("Orders", "Clients"), nullptr);
    EXPECT_EQ(m_engine.Project()->SecurityTable(), QStringLiteral("Clients"));
    EXPECT_EQ(m_engine.Project()->AuditTrailTable(), QStringLiteral("Clients"));

    // Refused because Orders exists, again ignoring letter case. The next two try a blank new name
    // and an unknown table.
    EXPECT_FALSE(m_engine.RenameObject(QStringLiteral("Clients"), QStringLiteral("orders")));
    EXPECT_FALSE(m_engine.RenameObject(QStringLiteral("Clients"), QStringLiteral(" ")));
    EXPECT_FALSE(m_engine.RenameObject(QStringLiteral("Nowhere"), QStringLiteral("X")));
    EXPECT_NE(find("Clients"), nullptr);
}
