// Connecting to PostgreSQL and reading its schema through QPSQL and through the PostgreSQL
// ODBC driver, against the server of tests/support/DbServers.h.

#include "SchemaServerSupport.h"
#include "support/MissingTool.h"

using namespace brimvale::test;

namespace
{

// A database of its own: the server is shared with tests running in other processes.
const QString kDatabase = UniqueName("bv_schema_");

// The test parameter of PostgresSchemaTest. RouteValues maps it to settings, and the ODBC route is
// also the one that needs a driver file.
enum class Route { Qpsql, Odbc };

PostgresServer& Server()
{
    return PostgresServer::shared();
}

// The settings for a direct connection, also the starting point for the failure cases, which
// change one value each. A null QString in place of the default leaves the database name empty for
// the listing test.
TConnectionInfo PgValues(const QString& database = kDatabase)
{
    TConnectionInfo v;
    v.dbType = QStringLiteral("PostgreSQL");
    v.dbHost = Server().host();
    v.dbPort = QString::number(Server().port());
    v.dbName = database;
    v.dbUID = Server().user();
    v.dbPWD = Server().password();
    return v;
}

// The schema list goes into dbSchema on both routes and is not part of the ODBC string, so the
// tests can expect the same objects either way. Left empty, it means the public schema.
TConnectionInfo RouteValues(Route route, const QString& schemas = QString())
{
    TConnectionInfo v;
    if (route == Route::Qpsql) {
        v = PgValues();
    } else {
        v.dbType = QStringLiteral("CONNECTIONSTRING");
        // The arg() calls must keep this order, since each fills the lowest open numbers: %1 and
        // %2, then the port as %3, then %4 to %6.
        v.dbConnStr = QStringLiteral("Driver=%1;Server=%2;Port=%3;Database=%4;UID=%5;PWD=%6")
                          .arg(OdbcDriverPath("psqlodbcw.so"), Server().host())
                          .arg(Server().port())
                          .arg(kDatabase, Server().user(), Server().password());
    }
    v.dbSchema = schemas;
    return v;
}

// The database the tests read, made once per run.
bool PrepareDatabase()
{
    static const bool done = [] {
        // Run from the server's own database, as PostgreSQL can't drop the database a session is
        // connected to. DROP and CREATE are separate entries because neither may run inside a
        // transaction block.
        RunStatements(QStringLiteral("QPSQL"), Server(), Server().database(),
                      {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase),
                       QStringLiteral("CREATE DATABASE %1").arg(kDatabase)});
        // Tests read fields of alltypes by position, up to 21 for c_gen, so new columns belong at
        // the end. The schema sales has to exist before its tables, and alltypes before the view
        // over it.
        RunStatements(
            QStringLiteral("QPSQL"), Server(), kDatabase,
            {QStringLiteral(
                 "CREATE TABLE alltypes (id serial PRIMARY KEY, c_int2 int2, "
                 "c_int4 int4 NOT NULL DEFAULT 7, c_int8 int8, c_num numeric(10,2), "
                 "c_real real, c_f8 float8, c_money money, c_bool bool, c_vc varchar(40), "
                 "c_text text, c_bpchar char(5), c_bytea bytea, c_date date, c_time time, "
                 "c_ts timestamp, c_tstz timestamptz, c_uuid uuid, c_json jsonb, "
                 "c_arr int4[], c_ident int GENERATED ALWAYS AS IDENTITY, "
                 "c_gen int GENERATED ALWAYS AS (c_int4 * 2) STORED, c_tsv tsvector)"),
             QStringLiteral("CREATE TABLE comp (a int, b varchar(10), c text, "
                            "PRIMARY KEY (a, b))"),
             QStringLiteral("CREATE VIEW v_all AS SELECT id, c_vc FROM alltypes"),
             QStringLiteral("CREATE SCHEMA sales"),
             QStringLiteral("CREATE TABLE sales.orders (no bigserial PRIMARY KEY, "
                            "total numeric(12,3) NOT NULL)"),
             // The same name in both schemas: each schema's table keeps its own fields.
             QStringLiteral("CREATE TABLE sales.comp (x int)")});
        return true;
    }();
    return done;
}

// Readies the server, the driver file and the database but doesn't connect: each test calls open()
// itself, because the schema list differs between tests.
class PostgresSchemaTest : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        REQUIRE_SERVER(Server());
        // Comes before any connection attempt, so an absent driver file counts as a missing tool
        // on the ODBC route and the QPSQL runs go on without it.
        if (GetParam() == Route::Odbc && !QFileInfo::exists(OdbcDriverPath("psqlodbcw.so")))
            BRIMVALE_MISSING_TOOL("PostgreSQL ODBC driver not installed");
        PrepareDatabase();
    }

    // Returns void because GoogleTest allows ASSERT_TRUE only in functions that do.
    void open(const QString& schemas = QString())
    {
        ASSERT_TRUE(m_connection.open(RouteValues(GetParam(), schemas)))
            << m_connection.errorText().toStdString();
    }

    DbConnection m_connection;
};

// One column of each interesting native type: ADO code, size and attributes per route.
TEST_P(PostgresSchemaTest, MapsEachNativeType)
{
    open();
    SchemaReader reader(m_connection);
    SchemaTable t;
    ASSERT_TRUE(reader.readTable("alltypes", t)) << reader.errorText().toStdString();
    // Needed for a single row: the size of c_tsv is 255 through ODBC and 0 through QPSQL. The
    // other rows must be the same on both routes.
    const bool odbc = GetParam() == Route::Odbc;
    // numeric(10,2) expects size 19 with precision 10 and scale 2, while money is a currency of
    // size 8 with 19 and 4. jsonb and int4[] have no ADO type of their own here and are expected
    // exactly like text.
    ExpectFields(t, {
                        {"id", adInteger, 4, F | K, 10, 0},
                        {"c_int2", adSmallInt, 2, U | F | N},
                        {"c_int4", adInteger, 4, U | F},
                        {"c_int8", adBigInt, 8, U | F | N, 19, 0},
                        {"c_num", adNumeric, 19, U | F | N, 10, 2},
                        {"c_real", adSingle, 4, U | F | N},
                        {"c_f8", adDouble, 8, U | F | N},
                        {"c_money", adCurrency, 8, U | F | N, 19, 4},
                        {"c_bool", adBoolean, 2, U | F | N},
                        {"c_vc", adVarWChar, 40, U | N},
                        {"c_text", adLongVarWChar, 0, U | N | L},
                        {"c_bpchar", adWChar, 5, U | F | N},
                        {"c_bytea", adLongVarBinary, 0, U | N | L},
                        {"c_date", adDBDate, 6, U | F | N},
                        {"c_time", adDBTime, 6, U | F | N},
                        {"c_ts", adDBTimeStamp, 16, U | F | N},
                        {"c_tstz", adDBTimeStampOffset, 20, U | F | N},
                        {"c_uuid", adGUID, 16, U | F | N},
                        {"c_json", adLongVarWChar, 0, U | N | L},
                        {"c_arr", adLongVarWChar, 0, U | N | L},
                        // Identity and generated columns, and a tsvector (the database's own
                        // index of a text): not updatable on both routes.
                        {"c_ident", adInteger, 4, F},
                        {"c_gen", adInteger, 4, F | N},
                        {"c_tsv", adVarWChar, odbc ? 255 : 0, N},
                    });
    // Fields 20, 21 and 0 are c_ident, c_gen and id. An identity column has no nextval default to
    // be recognised by, and a generated column, though not updatable either, must not count as
    // auto-increment.
    EXPECT_TRUE(t.fields[20].autoIncrement);
    EXPECT_FALSE(t.fields[21].autoIncrement);
    EXPECT_TRUE(t.fields[0].autoIncrement);
    // serial is short for an integer whose default takes the next value of a sequence, so that
    // call appears as the default text.
    EXPECT_TRUE(t.fields[0].defaultValue.startsWith("nextval("));
    EXPECT_EQ(t.fields[2].defaultValue, "7");
}

// Keys, views and schemas, read in one pass over the whole database.
TEST_P(PostgresSchemaTest, ReadsKeysViewsAndTheSchemaList)
{
    // The order matters: objects of the first schema are listed by their bare name, those of later
    // schemas with the schema in front.
    open("public, sales");
    SchemaReader reader(m_connection);
    std::vector<SchemaTable> tables;
    ASSERT_TRUE(reader.readAllTables(tables)) << reader.errorText().toStdString();
    QStringList names;
    for (const SchemaTable& t : tables)
        names << t.object.name + u':' + t.object.kind;
    // Sorted by schema in the order given, then by name: sales.comp comes before sales.orders
    // although it was created after it. The sequences behind the serial columns must not be
    // listed.
    EXPECT_EQ(names.join(' ').toStdString(),
              "alltypes:TABLE comp:TABLE v_all:VIEW sales.comp:TABLE sales.orders:TABLE");

    const SchemaTable* comp = FindTable(tables, "comp");
    ASSERT_TRUE(comp);
    ExpectFields(*comp, {{"a", adInteger, 4, U | F | K},
                         {"b", adVarWChar, 10, U | K},
                         {"c", adLongVarWChar, 0, U | N | L}});
    const SchemaTable* salesComp = FindTable(tables, "sales.comp");
    ASSERT_TRUE(salesComp);
    // Exactly one field: columns matched by table name alone would mix in a, b and c of the public
    // table.
    ExpectFields(*salesComp, {{"x", adInteger, 4, U | F | N}});
    const SchemaTable* orders = FindTable(tables, "sales.orders");
    ASSERT_TRUE(orders);
    // The schema is also kept apart from the name, which already has it as a prefix.
    EXPECT_EQ(orders->object.schema, "sales");
    ExpectFields(*orders, {{"no", adBigInt, 8, F | K}, {"total", adNumeric, 19, U | F, 12, 3}});
    EXPECT_TRUE(orders->fields[0].autoIncrement);

    const SchemaTable* view = FindTable(tables, "v_all");
    ASSERT_TRUE(view);
    // PostgreSQL doesn't pass NOT NULL or the primary key on to a view, so id differs here from
    // its row in alltypes. The length 40 of c_vc does carry over.
    ExpectFields(*view, {{"id", adInteger, 4, F | N}, {"c_vc", adVarWChar, 40, N}});

    // A table of a later schema is read alone by its qualified name.
    SchemaTable one;
    ASSERT_TRUE(reader.readTable("sales.orders", one)) << reader.errorText().toStdString();
    EXPECT_EQ(one.fields.size(), 2u);
    // The bare name is looked for in the first schema only, so a table that exists just in sales
    // is not found without its prefix.
    EXPECT_FALSE(reader.readTable("orders", one));

    // Picked objects read together (dynamic loading) have the same fields.
    ExpectSomeTablesMatchAll(reader, "sales.orders");
}

TEST_P(PostgresSchemaTest, ReadsThePublicSchemaByDefault)
{
    open();
    SchemaReader reader(m_connection);
    std::vector<SchemaObject> objects;
    ASSERT_TRUE(reader.listObjects(objects)) << reader.errorText().toStdString();
    QStringList names;
    for (const SchemaObject& o : objects)
        names << o.name;
    // sales exists in the database, but with no schema list neither sales.orders nor its comp may
    // appear.
    EXPECT_EQ(names.join(' ').toStdString(), "alltypes comp v_all");
}

TEST_P(PostgresSchemaTest, ReportsProductQuotesAndVersion)
{
    open();
    SchemaReader reader(m_connection);
    const QString product = reader.productText();
    EXPECT_TRUE(product.startsWith("PostgreSQL 1")) << product.toStdString();
    EXPECT_EQ(reader.quoteStart(), "\"");
    EXPECT_EQ(reader.quoteEnd(), "\"");
    const QString number = reader.serverVersionNumber();
    EXPECT_EQ(number.size(), 6) << number.toStdString();
    // PostgreSQL builds this number as major times 10000 plus minor, so 15.4 gives 150004. The
    // limit of 100000 stands for version 10, the first with six digits.
    EXPECT_TRUE(number.toInt() >= 100000);
    // Both routes agree on the number.
    QSqlQuery q(m_connection.database());
    // The query asks the server directly, past the reader. next() runs only if exec() succeeded,
    // and it has to run before value() can be read.
    ASSERT_TRUE(q.exec("SHOW server_version_num") && q.next());
    EXPECT_EQ(number, q.value(0).toString());
}

// The lambda gives the runs the endings /QPSQL and /ODBC in place of numbers.
INSTANTIATE_TEST_SUITE_P(Routes, PostgresSchemaTest, ::testing::Values(Route::Qpsql, Route::Odbc),
                         [](const auto& info) {
                             return info.param == Route::Qpsql ? "QPSQL" : "ODBC";
                         });

// Has no route parameter and no connection: its tests open their own through the PostgreSQL kind.
// The database must be there so that each bad value fails for its own reason.
class PostgresConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SERVER(Server());
        PrepareDatabase();
    }
};

// What goes wrong is said by the engine's text, never with the password in it.
TEST_F(PostgresConnectTest, FailuresSayWhatWentWrongWithoutThePassword)
{
    struct Case {
        const char* what;
        TConnectionInfo values;
        QString expected; // a part of the error text
    };
    TConnectionInfo wrongPassword = PgValues();
    wrongPassword.dbPWD = "Wrong-pw-9x";
    // The user and password are right here, so the server gets as far as looking for the database.
    TConnectionInfo unknownDb = PgValues("no_such_db");
    TConnectionInfo closedPort = PgValues();
    closedPort.dbPort = QString::number(FreeLocalPort());
    TConnectionInfo badPort = PgValues();
    badPort.dbPort = "54x32";
    TConnectionInfo bigPort = PgValues();
    // Reads as a number, unlike "54x32", but lies above 65535, so it gets the range message and
    // not the one about integers.
    bigPort.dbPort = "70000";
    const Case cases[] = {
        {"wrong password", wrongPassword, "password authentication failed"},
        {"unknown database", unknownDb, "\"no_such_db\" does not exist"},
        {"nothing listens", closedPort,
         QStringLiteral("Cannot connect to the PostgreSQL server 127.0.0.1:%1.")
             .arg(closedPort.dbPort)},
        {"bad port", badPort, "Port number is not a valid integer: \"54x32\"."},
        {"port out of range", bigPort, "Port number must be from 1 to 65535: \"70000\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbConnection connection;
        EXPECT_FALSE(connection.open(c.values));
        // A failed open must leave the object closed, not just return false.
        EXPECT_FALSE(connection.isOpen());
        const QString error = connection.errorText();
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        // An empty password would be found in every text, so the check relies on the server's
        // account having one.
        EXPECT_FALSE(error.contains(c.values.dbPWD)) << error.toStdString();
    }
}

// A password that the server's message could echo is kept out of the text.
TEST_F(PostgresConnectTest, APasswordInTheDriverMessageDropsTheMessage)
{
    // User and password are the same text, so a message that names the user gives the password
    // away as well. The account need not exist, as the open is meant to fail.
    TConnectionInfo v = PgValues();
    v.dbUID = "bv_echo";
    v.dbPWD = "bv_echo"; // the server names the user in its message
    DbConnection connection;
    EXPECT_FALSE(connection.open(v));
    EXPECT_FALSE(connection.errorText().contains("bv_echo"))
        << connection.errorText().toStdString();
    // What remains is the engine's own sentence about the server, so the user still learns which
    // connection failed.
    EXPECT_TRUE(connection.errorText().startsWith("Cannot connect to the PostgreSQL server"));
}

TEST_F(PostgresConnectTest, ListsTheDatabasesOfTheServer)
{
    // An empty name, as the user may not have chosen a database yet.
    TConnectionInfo v = PgValues(QString());
    QString error;
    const QStringList names = listDatabaseNames(v, error);
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_TRUE(names.contains(kDatabase));
    EXPECT_TRUE(names.contains(Server().database()));
    // The template databases are on every PostgreSQL server and must be filtered out. template1
    // normally accepts connections, so leaving out only those that refuse them would not be
    // enough.
    EXPECT_FALSE(names.contains("template0"));
    EXPECT_FALSE(names.contains("template1"));

    // The same values with a wrong password: the list must come back empty, and error, empty until
    // now, must be set.
    v.dbPWD = "Wrong-pw-9x";
    EXPECT_TRUE(listDatabaseNames(v, error).isEmpty());
    EXPECT_TRUE(error.contains("password authentication failed")) << error.toStdString();
    EXPECT_FALSE(error.contains("Wrong-pw-9x"));
}

// The values the Database page stores for PostgreSQL keep host, port, user and password in the
// connection string; the engine reads them from there when the fields are empty.
TEST_F(PostgresConnectTest, TakesMissingValuesFromTheStoredConnectionString)
{
    // Only dbType and dbConnStr are set, so host, port, database, user and password can come from
    // nowhere but the string. Its keys are spelled Uid and Pwd, unlike the UID and PWD of
    // RouteValues.
    TConnectionInfo v;
    v.dbType = "PostgreSQL";
    v.dbConnStr = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;"
                                 "Uid=%4;Pwd=%5")
                      .arg(Server().host())
                      .arg(Server().port())
                      .arg(kDatabase, Server().user(), Server().password());
    DbConnection connection;
    ASSERT_TRUE(connection.open(v)) << connection.errorText().toStdString();
    // The string names an ODBC driver, yet dbType decides: the connection must use the PostgreSQL
    // driver and take just the values from the string.
    EXPECT_EQ(connection.driver(), DbDriver::Postgres);
}

} // namespace
