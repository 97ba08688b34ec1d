// The link-field check of the Lookup Table panel on projects over the MariaDB and PostgreSQL
// test servers: the types compared are those the servers report for their columns.

#include "configuration/LookupRules.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/TableRules.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/PropertyGrid.h"
#include "support/DbServers.h"

#include <gtest/gtest.h>

using namespace brimvale::configuration;
using namespace brimvale::test;

namespace
{

// Runs one scenario against a PostgreSQL and a MariaDB test server and expects the same outcome
// from both. CheckLinkFields creates a uniquely named database through the Qt driver named in the
// case, connects an engine to it, and picks link fields in the panel as a user would. Hints land
// in a vector, so a matching link is proved by silence and a mismatch by a single text. The
// database is dropped at the end.
struct ServerCase {
    const char* driver;
    const char* dbType;
    DbServer& (*server)();
};

DbServer& Postgres()
{
    return PostgresServer::shared();
}

DbServer& MariaDb()
{
    return MariaDbServer::shared();
}

void CheckLinkFields(const ServerCase& c)
{
    DbServer& server = c.server();
    const QString database = UniqueName("bv_lookup_");
    // Created while connected to the server's own database, since the new one cannot be connected
    // to yet; the tables follow over a second connection.
    RunStatements(c.driver, server, server.database(),
                  {QStringLiteral("CREATE DATABASE %1").arg(database)});
    RunStatements(c.driver, server, database,
                  {"CREATE TABLE customers (code varchar(5) PRIMARY KEY, id int, "
                   "rating numeric(4,1))",
                   "CREATE TABLE orders (id int PRIMARY KEY, customer_code varchar(5), "
                   "customer_id int, amount numeric(10,2))"});

    auto engine = std::make_shared<BVP>();
    engine->NewProject("shop");
    ASSERT_TRUE(engine->ConnectDatabase(database, c.dbType, {}, {}, false, {}, {}, server.host(),
                                        QString::number(server.port()), server.user(),
                                        server.password(), {}, {}, {}, {}))
        << engine->LastError().toStdString();
    const BVPTablesPtr tables = engine->Project()->Database()->Tables();
    const BVPTablePtr orders = tables->Find("orders");
    const BVPTablePtr customers = tables->Find("customers");
    ASSERT_TRUE(orders && customers);

    std::vector<QString> shown;
    LookupPanelContext context;
    context.tables.engine = [engine] { return engine; };
    context.tables.showAgainMessage = [&shown](int id, MsgDlgType, const QString& text) {
        EXPECT_EQ(id, 9);
        shown.push_back(text);
    };
    LookupTablePanel panel;
    panel.SetContext(context);
    // The edit tag and lookup table are set before the refresh, because the panel loads its rows
    // from the field.
    auto link = [&](const char* field, const char* linkField) {
        const BVPFieldPtr f = orders->Fields()->Item(field);
        f->SetFldEditTag("SELECT");
        f->SetFldLinkTableName("customers");
        panel.RefreshLookupPanel(orders, f);
        // Focus fills the row's list, so it has to come before the pick.
        panel.vgLookupTable()->SetFocusedRow(panel.vgLookupTable()->Row("vgrLinkFld"));
        panel.vgLookupTable()->Row("vgrLinkFld")->PickItem(linkField);
        EXPECT_EQ(f->FldLinkFld(), linkField);
    };
    // Text to text, number to number: no warning, whatever the exact column types.
    link("customer_code", "code");
    link("customer_id", "id");
    link("amount", "rating");
    EXPECT_TRUE(shown.empty());
    // A number linked to text: the message names the types the server gave the two columns.
    link("customer_id", "code");
    // Read back from the engine instead of written as constants, so the expected text holds on
    // either server.
    const int idType = int(orders->Fields()->Item("customer_id")->FldType());
    const int codeType = int(customers->Fields()->Item("code")->FldType());
    EXPECT_NE(DataTypeToText(idType), DataTypeToText(codeType));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], LinkTypeMismatchText(idType, "code", codeType));
    EXPECT_TRUE(shown[0].contains("current field is " + DataTypeToText(idType)));

    // Closed before the drop, because PostgreSQL refuses to drop a database that still has
    // sessions.
    engine->CloseDatabase();
    RunStatements(c.driver, server, server.database(),
                  {QStringLiteral("DROP DATABASE %1").arg(database)});
}

TEST(LookupServers, PostgresLinkFieldTypes)
{
    REQUIRE_SERVER(PostgresServer::shared());
    CheckLinkFields({"QPSQL", "PostgreSQL", &Postgres});
}

TEST(LookupServers, MariaDbLinkFieldTypes)
{
    REQUIRE_SERVER(MariaDbServer::shared());
    // MariaDB speaks the MySQL protocol, hence Qt's MySQL driver and the engine's MySQL type.
    CheckLinkFields({"QMYSQL", "MySQL", &MariaDb});
}

} // namespace
