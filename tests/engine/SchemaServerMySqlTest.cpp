// Connecting to MySQL (a MariaDB server here) and reading its schema through QMYSQL and through
// the MariaDB ODBC driver, against the server of tests/support/DbServers.h.

#include "SchemaServerSupport.h"
#include "support/MissingTool.h"

using namespace brimvale::test;

namespace
{

// A database of its own: the server is shared with tests running in other processes.
const QString kDatabase = UniqueName("bv_schema_");

// The test parameter: MySqlSchemaTest runs each of its tests once per value, and RouteValues turns
// the value into connection settings.
enum class Route { Qmysql, Odbc };

MariaDbServer& Server()
{
    return MariaDbServer::shared();
}

// Leaving the argument out gives the database made by PrepareDatabase. Passing a null QString
// leaves dbName empty, which the listing test and the "no database" case need. The fixtures run
// REQUIRE_SERVER before a test gets here.
TConnectionInfo MyValues(const QString& database = kDatabase)
{
    TConnectionInfo v;
    v.dbType = QStringLiteral("MySQL");
    v.dbHost = Server().host();
    v.dbPort = QString::number(Server().port());
    v.dbName = database;
    v.dbUID = Server().user();
    v.dbPWD = Server().password();
    return v;
}

// Both routes lead to the same server, user and database, so one set of expected fields can serve
// both. The ODBC route has no kind of its own in dbType: it goes in as a full connection string.
TConnectionInfo RouteValues(Route route, const QString& database = kDatabase)
{
    if (route == Route::Qmysql)
        return MyValues(database);
    TConnectionInfo v;
    v.dbType = QStringLiteral("CONNECTIONSTRING");
    // Each arg() call fills the lowest numbers still open, so the calls must follow the order of
    // the placeholders: driver and server take %1 and %2, the port %3, and the last call %4 to %6.
    v.dbConnStr = QStringLiteral("Driver=%1;Server=%2;Port=%3;Database=%4;UID=%5;PWD=%6")
                      .arg(OdbcDriverPath("libmaodbc.so"), Server().host())
                      .arg(Server().port())
                      .arg(database, Server().user(), Server().password());
    return v;
}

// A database of its own for the column-type numbers, so the object lists above stay as they are.
const QString kTypesDatabase = UniqueName("bv_types_");

bool PrepareTypesDatabase()
{
    // A static local is initialised once per process, so the lambda runs on the first call and
    // both routes then read the same database.
    static const bool done = [] {
        // Dropping and creating run while connected to the server's own database, because the new
        // one can't be connected to before it exists. The second call then connects to it to make
        // the table.
        RunStatements(QStringLiteral("QMYSQL"), Server(), Server().database(),
                      {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kTypesDatabase),
                       QStringLiteral("CREATE DATABASE %1").arg(kTypesDatabase)});
        // The column order must match the expected list in GivesMySqlsOwnColumnTypeNumbers, which
        // compares by position. The timestamp says NULL because MariaDB may otherwise make such a
        // column NOT NULL.
        RunStatements(
            QStringLiteral("QMYSQL"), Server(), kTypesDatabase,
            {QStringLiteral(
                "CREATE TABLE numbered (c_dec decimal(10,2), c_tiny tinyint, c_bool tinyint(1), "
                "c_small smallint unsigned, c_int int, c_float float, c_double double, "
                "c_ts timestamp NULL, c_big bigint unsigned, c_medium mediumint, c_date date, "
                "c_time time, c_dt datetime, c_year year, c_bit bit(1), c_bits bit(12), "
                "c_enum enum('a','bbb'), c_set set('x','y'), c_ttext tinytext, "
                "c_tblob tinyblob, c_mtext mediumtext, c_mblob mediumblob, c_ltext longtext, "
                "c_lblob longblob, c_text text, c_blob blob, c_vc varchar(40), "
                "c_vbin varbinary(10), c_char char(5), c_bin binary(4), c_uuid uuid, "
                "c_inet6 inet6, c_geo geometry, c_point point)")});
        return true;
    }();
    return done;
}

bool PrepareDatabase()
{
    // Runs once per process, as in PrepareTypesDatabase, however many tests and fixtures call it.
    static const bool done = [] {
        RunStatements(QStringLiteral("QMYSQL"), Server(), Server().database(),
                      {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase),
                       QStringLiteral("CREATE DATABASE %1").arg(kDatabase)});
        // MapsEachNativeType reads fields by position (0, 1 and 6) and another test counts 29
        // columns, so a column added here changes those numbers too. The view comes after the
        // table it selects from. The sequence is there to be left out of the object list.
        RunStatements(
            QStringLiteral("QMYSQL"), Server(), kDatabase,
            {QStringLiteral(
                 "CREATE TABLE alltypes (id int AUTO_INCREMENT PRIMARY KEY, c_tiny tinyint, "
                 "c_bool tinyint(1), c_utiny tinyint unsigned, c_small smallint, "
                 "c_usmall smallint unsigned, c_int int NOT NULL DEFAULT 7, c_uint int unsigned, "
                 "c_big bigint, c_ubig bigint unsigned, c_dec decimal(10,2), c_float float, "
                 "c_double double, c_bit bit(1), c_char char(5), c_vc varchar(40), c_text text, "
                 "c_bin binary(4), c_vbin varbinary(10), c_blob blob, c_date date, c_time time, "
                 "c_dt datetime, c_ts timestamp NULL, c_year year, c_enum enum('a','bbb'), "
                 "c_set set('x','y'), c_uuid uuid, c_gen int AS (c_int * 2) VIRTUAL)"),
             QStringLiteral("CREATE TABLE comp (a int, b varchar(10), c text, "
                            "PRIMARY KEY (a, b))"),
             // A unique NOT NULL key that is not the primary key.
             QStringLiteral("CREATE TABLE uniq (u int NOT NULL, v int, UNIQUE KEY (u))"),
             QStringLiteral("CREATE VIEW v_all AS SELECT id, c_vc FROM alltypes"),
             QStringLiteral("CREATE SEQUENCE seq1")});
        return true;
    }();
    return done;
}

// Gives each test an open connection over its route. SetUp goes from what may be missing to what
// must work: server, ODBC driver file, database, connection.
class MySqlSchemaTest : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        REQUIRE_SERVER(Server());
        // Checked for the ODBC route alone, so the QMYSQL runs don't need the driver. Being ahead
        // of open(), it reports an absent driver as a missing tool and not as a failed connection.
        if (GetParam() == Route::Odbc && !QFileInfo::exists(OdbcDriverPath("libmaodbc.so")))
            BRIMVALE_MISSING_TOOL("MariaDB ODBC driver not installed");
        PrepareDatabase();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // an open connection.
        ASSERT_TRUE(m_connection.open(RouteValues(GetParam())))
            << m_connection.errorText().toStdString();
    }

    DbConnection m_connection;
};

TEST_P(MySqlSchemaTest, MapsEachNativeType)
{
    SchemaReader reader(m_connection);
    SchemaTable t;
    ASSERT_TRUE(reader.readTable("alltypes", t)) << reader.errorText().toStdString();
    // The third value is the size. It is 19 for decimal(10,2), with 10 and 2 following as
    // precision and scale. An enum takes its longest member ('bbb', 3) and a set takes all members
    // joined by commas ('x,y', also 3). Text and blob columns expect 0 and not a length. The
    // auto-increment id and the generated c_gen are the two rows without U.
    ExpectFields(t, {
                        {"id", adInteger, 4, F | K, 10, 0},
                        {"c_tiny", adTinyInt, 1, U | F | N},
                        // MySQL's BOOLEAN (the ODBC driver reports it as plain TINYINT).
                        {"c_bool", adBoolean, 2, U | F | N},
                        {"c_utiny", adUnsignedTinyInt, 1, U | F | N},
                        {"c_small", adSmallInt, 2, U | F | N},
                        {"c_usmall", adUnsignedSmallInt, 2, U | F | N},
                        {"c_int", adInteger, 4, U | F},
                        {"c_uint", adUnsignedInt, 4, U | F | N},
                        {"c_big", adBigInt, 8, U | F | N},
                        {"c_ubig", adUnsignedBigInt, 8, U | F | N, 20, 0},
                        {"c_dec", adNumeric, 19, U | F | N, 10, 2},
                        {"c_float", adSingle, 4, U | F | N},
                        {"c_double", adDouble, 8, U | F | N},
                        {"c_bit", adBoolean, 2, U | F | N},
                        {"c_char", adWChar, 5, U | F | N},
                        {"c_vc", adVarWChar, 40, U | N},
                        {"c_text", adLongVarWChar, 0, U | N | L},
                        {"c_bin", adBinary, 4, U | F | N},
                        {"c_vbin", adVarBinary, 10, U | N},
                        {"c_blob", adLongVarBinary, 0, U | N | L},
                        {"c_date", adDBDate, 6, U | F | N},
                        {"c_time", adDBTime, 6, U | F | N},
                        {"c_dt", adDBTimeStamp, 16, U | F | N},
                        {"c_ts", adDBTimeStamp, 16, U | F | N},
                        {"c_year", adSmallInt, 2, U | F | N},
                        {"c_enum", adVarWChar, 3, U | N},
                        {"c_set", adVarWChar, 3, U | N},
                        {"c_uuid", adGUID, 16, U | F | N},
                        {"c_gen", adInteger, 4, F | N},
                    });
    // Positions follow the CREATE TABLE: 0 is id, 6 is c_int with DEFAULT 7, and 1 is c_tiny. With
    // no default declared, c_tiny must give an empty text and not the word NULL.
    EXPECT_TRUE(t.fields[0].autoIncrement);
    EXPECT_EQ(t.fields[6].defaultValue, "7");
    EXPECT_EQ(t.fields[1].defaultValue, "");
}

// FldNativeType holds MySQL's own column-type number on both routes (the field grid leaves the
// key cell of YEAR, ENUM and SET columns empty by it).
TEST_P(MySqlSchemaTest, GivesMySqlsOwnColumnTypeNumbers)
{
    // Called here and not in SetUp, since this is the one test that reads the second database. It
    // opens its own connection because m_connection is on kDatabase.
    PrepareTypesDatabase();
    DbConnection connection;
    ASSERT_TRUE(connection.open(RouteValues(GetParam(), kTypesDatabase)))
        << connection.errorText().toStdString();
    SchemaReader reader(connection);
    SchemaTable t;
    ASSERT_TRUE(reader.readTable("numbered", t)) << reader.errorText().toStdString();
    // The number tells neither sign, display width nor text from binary: tinyint and tinyint(1)
    // are both 1, text and blob both 252. uuid and inet6 share 254 with char, so the number alone
    // can't tell them apart.
    const std::vector<std::pair<const char*, int>> expected = {
        {"c_dec", 246},   {"c_tiny", 1},    {"c_bool", 1},    {"c_small", 2},   {"c_int", 3},
        {"c_float", 4},   {"c_double", 5},  {"c_ts", 7},      {"c_big", 8},     {"c_medium", 9},
        {"c_date", 10},   {"c_time", 11},   {"c_dt", 12},     {"c_year", 13},   {"c_bit", 16},
        {"c_bits", 16},   {"c_enum", 247},  {"c_set", 248},   {"c_ttext", 249}, {"c_tblob", 249},
        {"c_mtext", 250}, {"c_mblob", 250}, {"c_ltext", 251}, {"c_lblob", 251}, {"c_text", 252},
        {"c_blob", 252},  {"c_vc", 253},    {"c_vbin", 253},  {"c_char", 254},  {"c_bin", 254},
        {"c_uuid", 254},  {"c_inet6", 254}, {"c_geo", 255},   {"c_point", 255}};
    // Must be fatal: the loop indexes both lists with the same i and would run past the end of a
    // shorter field list.
    ASSERT_EQ(t.fields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(t.fields[i].nativeType.toStdString());
        EXPECT_EQ(t.fields[i].name.toStdString(), expected[i].first);
        EXPECT_EQ(t.fields[i].nativeTypeCode, expected[i].second) << expected[i].first;
    }
}

TEST_P(MySqlSchemaTest, ReadsKeysAndViewsButNoSequences)
{
    SchemaReader reader(m_connection);
    std::vector<SchemaTable> tables;
    ASSERT_TRUE(reader.readAllTables(tables)) << reader.errorText().toStdString();
    QStringList names;
    for (const SchemaTable& t : tables)
        names << t.object.name + u':' + t.object.kind;
    // Checks order and kind at once. seq1 must not show up, although the server keeps sequences
    // among its tables.
    EXPECT_EQ(names.join(' ').toStdString(), "alltypes:TABLE comp:TABLE uniq:TABLE v_all:VIEW");

    const SchemaTable* comp = FindTable(tables, "comp");
    ASSERT_TRUE(comp);
    // The table doesn't say NOT NULL for a and b, but being in the primary key makes them so. Both
    // parts of the key must be marked, not just the first.
    ExpectFields(*comp, {{"a", adInteger, 4, U | F | K},
                         {"b", adVarWChar, 10, U | K},
                         {"c", adLongVarWChar, 0, U | N | L}});
    const SchemaTable* uniq = FindTable(tables, "uniq");
    ASSERT_TRUE(uniq);
    // When a table has no primary key, MySQL's own column listing shows a unique NOT NULL column
    // as PRI. The reader must not take u for a key on that ground.
    ExpectFields(*uniq, {{"u", adInteger, 4, U | F}, {"v", adInteger, 4, U | F | N}});
    const SchemaTable* view = FindTable(tables, "v_all");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->fields.size(), 2u);
    // id is an auto-increment key in alltypes, and none of that may carry over to the view's
    // column.
    for (const SchemaField& f : view->fields) {
        EXPECT_FALSE(f.attributes & adFldUpdatable);
        EXPECT_FALSE(f.attributes & adFldKeyColumn);
        EXPECT_FALSE(f.autoIncrement);
    }
    // Counts the columns of alltypes from id to c_gen, here as read in one pass with the other
    // objects and not through readTable.
    EXPECT_EQ(FindTable(tables, "alltypes")->fields.size(), 29u);

    // Picked objects read together (dynamic loading) have the same fields.
    ExpectSomeTablesMatchAll(reader, "comp");
}

TEST_P(MySqlSchemaTest, ReportsAProductTextThatCountsAsMySql)
{
    SchemaReader reader(m_connection);
    const QString product = reader.productText();
    // The text must start with MySQL although the server is MariaDB, whose name has to follow
    // later in it. The 1 is the first digit of a version such as 10 or 11, so the digit after it
    // is left open.
    EXPECT_TRUE(product.startsWith("MySQL 1")) << product.toStdString();
    EXPECT_TRUE(product.contains("MariaDB")) << product.toStdString();
    EXPECT_EQ(reader.quoteStart(), "`");
    EXPECT_EQ(reader.quoteEnd(), "`");
    const QString number = reader.serverVersionNumber();
    EXPECT_EQ(number.size(), 6) << number.toStdString();
}

// The lambda names the runs, so they end in /QMYSQL and /ODBC and not in /0 and /1. GoogleTest
// needs these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Routes, MySqlSchemaTest, ::testing::Values(Route::Qmysql, Route::Odbc),
                         [](const auto& info) {
                             return info.param == Route::Qmysql ? "QMYSQL" : "ODBC";
                         });

// Opens no connection itself, since its tests are about opening and listing. The database is still
// made first, so that a wrong password is the only thing wrong in its case.
class MySqlConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SERVER(Server());
        PrepareDatabase();
    }
};

TEST_F(MySqlConnectTest, FailuresSayWhatWentWrongWithoutThePassword)
{
    struct Case {
        const char* what;
        TConnectionInfo values;
        QString expected;
    };
    TConnectionInfo wrongPassword = MyValues();
    wrongPassword.dbPWD = "Wrong-pw-9x";
    TConnectionInfo unknownDb = MyValues("no_such_db");
    TConnectionInfo closedPort = MyValues();
    closedPort.dbPort = QString::number(FreeLocalPort());
    TConnectionInfo badPort = MyValues();
    // Trimming takes the leading blank but not the inner one, so the message quotes "33 06".
    badPort.dbPort = " 33 06";
    // The null name replaces the default argument, which would otherwise put kDatabase here.
    TConnectionInfo noDb = MyValues(QString());
    const Case cases[] = {
        {"wrong password", wrongPassword, "Access denied"},
        {"unknown database", unknownDb, "Unknown database 'no_such_db'"},
        {"nothing listens", closedPort,
         QStringLiteral("Cannot connect to the MySQL server 127.0.0.1:%1.").arg(closedPort.dbPort)},
        {"bad port", badPort, "Port number is not a valid integer: \"33 06\"."},
        {"no database", noDb, "No database name is given."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new connection for each case, so an error text can't be left over from the case
        // before.
        DbConnection connection;
        EXPECT_FALSE(connection.open(c.values));
        const QString error = connection.errorText();
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        // contains() is true for an empty text, so this check needs a password in every case, the
        // server's own included.
        EXPECT_FALSE(error.contains(c.values.dbPWD)) << error.toStdString();
    }
}

TEST_F(MySqlConnectTest, ListsTheDatabasesOfTheServer)
{
    // No database is named: listing has to work before one is chosen, whereas open() refuses the
    // same values.
    TConnectionInfo v = MyValues(QString());
    QString error;
    const QStringList names = listDatabaseNames(v, error);
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_TRUE(names.contains(kDatabase));
    EXPECT_TRUE(names.contains(Server().database()));
    // The server's system databases exist on it but must be filtered out of the list.
    EXPECT_FALSE(names.contains("mysql"));
    EXPECT_FALSE(names.contains("information_schema"));
    EXPECT_FALSE(names.contains("performance_schema"));

    v.dbPWD = "Wrong-pw-9x";
    // error still holds the empty text of the good call, so the checks below also show that a
    // failed call sets it.
    EXPECT_TRUE(listDatabaseNames(v, error).isEmpty());
    EXPECT_TRUE(error.contains("Access denied")) << error.toStdString();
    EXPECT_FALSE(error.contains("Wrong-pw-9x"));
}

} // namespace
