// The field grid over the column types of the real MariaDB and PostgreSQL test servers: type
// texts, the Primary Key cells (MySQL's YEAR, ENUM and SET columns take no key), and the Add
// and Edit cells a column the database fills (generated, a tsvector) leaves empty.

#include "configuration/FieldGridModel.h"
#include "configuration/FieldsPage.h"
#include "engine/BVP.h"
#include "platform/DbKinds.h"
#include "support/DbServers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brimvale;
using brimvale::test::DbServer;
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
    // The engine is owned by the caller, so the shared pointer gets a deleter that does nothing;
    // the default one would delete an object on the stack. All these lambdas hold the engine by
    // reference, so it must outlive the page.
    context.engine = [&engine] { return std::shared_ptr<BVP>(&engine, [](BVP*) {}); };
    context.currentTable = [&engine] { return engine.Project()->Database()->Tables()->Current(); };
    context.currentField = [&engine] {
        // With no current table there is no current field either, and the result is null.
        const BVPTablePtr table = engine.Project()->Database()->Tables()->Current();
        return table ? table->Fields()->Current() : nullptr;
    };
    // Evaluated on each call from the project's database type, so the same setup serves both
    // servers.
    context.isMySql = [&engine] {
        const BVPDatabasePtr db = engine.Project()->Database();
        return platform::IsMySQL(QString(), engine.DatabaseCount(), true, db->DatabaseType());
    };
    page.SetContext(std::move(context));
}

// Finds the row by the database column's name and the grid column by its own name, then returns
// the text the model would display.
QString Cell(FieldsPage& page, const char* field, const char* column)
{
    return page.FieldModel()->CellText(page.FieldModel()->FindRow(field),
                                       page.Columns().Column(column));
}

} // namespace

namespace
{

// What a cell shows: the text, or (prefix) how it begins.
struct CellCase {
    // The name of the database column, while the next member names the grid column.
    const char* field;
    const char* column;
    const char* text;
    // False by default, so an entry with three values is compared in full; {"memo",
    // "DataTypeColumn", "Memo", true} accepts any text that starts with "Memo".
    bool prefix = false;
};

// One server kind: its server, the table made there, and the cells the grid shows for it.
struct ServerCase {
    const char* name;
    // A function and not a reference, because the case table is built before main() runs; the
    // server is asked for only when its test starts.
    DbServer& (*server)();
    // The Qt driver name serves the plain SQL statements, whereas databaseType is what the engine
    // is told when it connects.
    const char* qtDriver;
    const char* databaseType;
    const char* table;
    std::vector<CellCase> cells;
};

// An empty text means that the cell does not apply, "False" that it applies but is not ticked. For
// MariaDB, n can be a key but is not, so it reads "False", while yr reads "". The generated
// columns come in both forms, twice as VIRTUAL and shout as STORED, and their Add and Edit cells
// must be empty either way.
const ServerCase kServerCases[] = {
    {"MariaDb",
     []() -> DbServer& { return MariaDbServer::shared(); },
     "QMYSQL",
     "MySQL",
     "CREATE TABLE kinds (id int PRIMARY KEY, kind enum('a','b'), yr year, tags set('x','y'), "
     "n int, memo text, name varchar(20), flag tinyint(1), twice int AS (n * 2) VIRTUAL, "
     "shout varchar(20) AS (UPPER(name)) STORED)",
     {{"id", "PrimaryKeyColumn", "True"},
      {"kind", "PrimaryKeyColumn", ""},
      {"yr", "PrimaryKeyColumn", ""},
      {"tags", "PrimaryKeyColumn", ""},
      {"memo", "PrimaryKeyColumn", ""},
      {"n", "PrimaryKeyColumn", "False"},
      {"name", "PrimaryKeyColumn", "False"},
      {"n", "DataTypeColumn", "4-Byte integer (adInteger)"},
      {"memo", "DataTypeColumn", "Memo", true},
      {"name", "DataTypeColumn", "String", true},
      {"twice", "AddColumn", ""},
      {"twice", "EditColumn", ""},
      {"twice", "MultiUpdateColumn", ""},
      {"shout", "AddColumn", ""},
      {"shout", "EditColumn", ""},
      {"n", "AddColumn", "False"},
      {"n", "EditColumn", "False"}}},
    {"Postgres",
     []() -> DbServer& { return PostgresServer::shared(); },
     "QPSQL",
     "PostgreSQL",
     "CREATE TABLE kinds (id serial PRIMARY KEY, name varchar(20), memo text, flag boolean, "
     "amount numeric(10,2), at timestamp, data bytea, words tsvector, twice int GENERATED "
     "ALWAYS AS (id * 2) STORED, code int GENERATED ALWAYS AS IDENTITY)",
     {{"id", "PrimaryKeyColumn", "True"},
      {"name", "PrimaryKeyColumn", "False"},
      {"amount", "PrimaryKeyColumn", "False"},
      {"memo", "PrimaryKeyColumn", ""},
      {"flag", "PrimaryKeyColumn", ""},
      {"at", "PrimaryKeyColumn", ""},
      {"data", "PrimaryKeyColumn", ""},
      {"flag", "DataTypeColumn", "Boolean (adBoolean)"},
      {"data", "SearchColumn", ""},
      {"flag", "BasicSearchColumn", ""},
      {"words", "AddColumn", ""},
      {"words", "EditColumn", ""},
      {"twice", "AddColumn", ""},
      {"twice", "EditColumn", ""},
      {"code", "AddColumn", ""},
      {"name", "AddColumn", "False"},
      {"name", "EditColumn", "False"}}},
};

// The case's name in the test's output.
void PrintTo(const ServerCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds nothing of its own; it only gives TEST_P a suite whose parameter is a ServerCase.
class FieldGridServers : public ::testing::TestWithParam<ServerCase>
{
};

} // namespace

TEST_P(FieldGridServers, ColumnTypes)
{
    const ServerCase& c = GetParam();
    DbServer& server = c.server();
    REQUIRE_SERVER(server);
    // A unique name keeps runs that share a server from colliding.
    const QString database = UniqueName("bv_fields_");
    // Runs over the server's standing database, since the new one does not exist yet; the CREATE
    // TABLE that follows connects to the new one.
    RunStatements(c.qtDriver, server, server.database(),
                  {QStringLiteral("CREATE DATABASE %1").arg(database)});
    RunStatements(c.qtDriver, server, database, {QString::fromLatin1(c.table)});
    BVP engine;
    engine.NewProject("servers");
    // Nothing ticked: a cell that applies reads "False", one that does not "".
    engine.SetSetting("TickNewObjects", "0");
    ASSERT_TRUE(engine.ConnectDatabase(database, c.databaseType, {}, {}, false, {}, {},
                                       server.host(), QString::number(server.port()), server.user(),
                                       server.password(), {}, {}, {}, {}))
        << engine.LastError().toStdString();
    {
        // The inner block destroys the page, whose context refers to the engine, before the
        // database is closed.
        FieldsPage page;
        Attach(page, engine);
        ASSERT_TRUE(page.ShowFieldGrid("kinds", true));
        // The checks in the loop do not stop the test, so one run reports every wrong cell, each
        // named by field and column.
        for (const CellCase& cell : c.cells) {
            const QString text = Cell(page, cell.field, cell.column);
            if (cell.prefix)
                EXPECT_TRUE(text.startsWith(QLatin1String(cell.text)))
                    << cell.field << " " << cell.column << ": " << text.toStdString();
            else
                EXPECT_EQ(text, QLatin1String(cell.text)) << cell.field << " " << cell.column;
        }
    }
    // Must come before the drop: PostgreSQL refuses to drop a database that still has connections.
    engine.CloseDatabase();
    // Sent over the standing database again, because PostgreSQL cannot drop the one a session is
    // connected to.
    RunStatements(c.qtDriver, server, server.database(),
                  {QStringLiteral("DROP DATABASE %1").arg(database)});
}

INSTANTIATE_TEST_SUITE_P(Kinds, FieldGridServers, ::testing::ValuesIn(kServerCases),
                         [](const ::testing::TestParamInfo<ServerCase>& info) {
                             // The case name becomes the end of the test's name, as in
                             // Kinds/FieldGridServers.ColumnTypes/MariaDb. GoogleTest requires
                             // these names to be unique and made of letters, digits and
                             // underscores, which a new case must respect.
                             return std::string(info.param.name);
                         });
