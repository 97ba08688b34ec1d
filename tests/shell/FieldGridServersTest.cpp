// The field grid over the column types of the real MariaDB and PostgreSQL test servers: type
// texts and the Primary Key cells (MySQL's YEAR, ENUM and SET columns take no key).

#include "configuration/FieldGridModel.h"
#include "configuration/FieldsPage.h"
#include "engine/BVP.h"
#include "platform/DbKinds.h"
#include "support/DbServers.h"

#include <gtest/gtest.h>

using namespace brimvale;
using brimvale::test::MariaDbServer;
using brimvale::test::PostgresServer;
using brimvale::test::RunStatements;
using brimvale::test::UniqueName;
using configuration::FieldsPage;

namespace
{

// A page over the engine alone: the current table is the engine's.
void Attach(FieldsPage& page, BVP& engine)
{
    configuration::FieldEditorContext context;
    context.engine = [&engine] { return std::shared_ptr<BVP>(&engine, [](BVP*) {}); };
    context.currentTable = [&engine] { return engine.Project()->Database()->Tables()->Current(); };
    context.currentField = [&engine] {
        const BVPTablePtr table = engine.Project()->Database()->Tables()->Current();
        return table ? table->Fields()->Current() : nullptr;
    };
    context.isMySql = [&engine] {
        const BVPDatabasePtr db = engine.Project()->Database();
        return platform::IsMySQL(QString(), engine.DatabaseCount(), true, db->DatabaseType());
    };
    page.SetContext(std::move(context));
}

QString Cell(FieldsPage& page, const char* field, const char* column)
{
    return page.FieldModel()->CellText(page.FieldModel()->FindRow(field),
                                       page.Columns().Column(column));
}

} // namespace

TEST(FieldGridServers, MariaDbColumnTypes)
{
    MariaDbServer& server = MariaDbServer::shared();
    REQUIRE_SERVER(server);
    const QString database = UniqueName("bv_fields_");
    RunStatements("QMYSQL", server, server.database(),
                  {QStringLiteral("CREATE DATABASE %1").arg(database)});
    RunStatements("QMYSQL", server, database,
                  {"CREATE TABLE kinds (id int PRIMARY KEY, kind enum('a','b'), yr year, "
                   "tags set('x','y'), n int, memo text, name varchar(20), flag tinyint(1))"});
    BVP engine;
    engine.NewProject("servers");
    ASSERT_TRUE(engine.ConnectDatabase(database, "MySQL", {}, {}, false, {}, {}, server.host(),
                                       QString::number(server.port()), server.user(),
                                       server.password(), {}, {}, {}, {}))
        << engine.LastError().toStdString();
    FieldsPage page;
    Attach(page, engine);
    ASSERT_TRUE(page.ShowFieldGrid("kinds", true));
    EXPECT_EQ(Cell(page, "id", "PrimaryKeyColumn"), "True");
    for (const char* column : {"kind", "yr", "tags", "memo"})
        EXPECT_EQ(Cell(page, column, "PrimaryKeyColumn"), "") << column;
    EXPECT_EQ(Cell(page, "n", "PrimaryKeyColumn"), "False");
    EXPECT_EQ(Cell(page, "name", "PrimaryKeyColumn"), "False");
    EXPECT_EQ(Cell(page, "n", "DataTypeColumn"), "4-Byte integer (adInteger)");
    EXPECT_TRUE(Cell(page, "memo", "DataTypeColumn").startsWith("Memo"))
        << Cell(page, "memo", "DataTypeColumn").toStdString();
    EXPECT_TRUE(Cell(page, "name", "DataTypeColumn").startsWith("String"))
        << Cell(page, "name", "DataTypeColumn").toStdString();
    RunStatements("QMYSQL", server, server.database(),
                  {QStringLiteral("DROP DATABASE %1").arg(database)});
}

TEST(FieldGridServers, PostgresColumnTypes)
{
    PostgresServer& server = PostgresServer::shared();
    REQUIRE_SERVER(server);
    const QString database = UniqueName("bv_fields_");
    RunStatements("QPSQL", server, server.database(),
                  {QStringLiteral("CREATE DATABASE %1").arg(database)});
    RunStatements("QPSQL", server, database,
                  {"CREATE TABLE kinds (id serial PRIMARY KEY, name varchar(20), memo text, "
                   "flag boolean, amount numeric(10,2), at timestamp, data bytea)"});
    BVP engine;
    engine.NewProject("servers");
    ASSERT_TRUE(engine.ConnectDatabase(database, "PostgreSQL", {}, {}, false, {}, {}, server.host(),
                                       QString::number(server.port()), server.user(),
                                       server.password(), {}, {}, {}, {}))
        << engine.LastError().toStdString();
    {
        FieldsPage page;
        Attach(page, engine);
        ASSERT_TRUE(page.ShowFieldGrid("kinds", true));
        EXPECT_EQ(Cell(page, "id", "PrimaryKeyColumn"), "True");
        EXPECT_EQ(Cell(page, "name", "PrimaryKeyColumn"), "False");
        EXPECT_EQ(Cell(page, "amount", "PrimaryKeyColumn"), "False");
        for (const char* column : {"memo", "flag", "at", "data"})
            EXPECT_EQ(Cell(page, column, "PrimaryKeyColumn"), "") << column;
        EXPECT_EQ(Cell(page, "flag", "DataTypeColumn"), "Boolean (adBoolean)");
        EXPECT_EQ(Cell(page, "data", "SearchColumn"), "");
        EXPECT_EQ(Cell(page, "flag", "BasicSearchColumn"), "");
    }
    engine.CloseDatabase();
    RunStatements("QPSQL", server, server.database(),
                  {QStringLiteral("DROP DATABASE %1").arg(database)});
}
