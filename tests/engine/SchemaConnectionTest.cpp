/*
 * Checks the way from connection values to an open database. planConnection turns a
 * TConnectionInfo into a driver, a database string and a list of secrets, or into an error text,
 * without opening anything. The tests of the fixture then open a real SQLite file through
 * DbConnection, directly and through ODBC. They also follow the named QtSql connection behind each
 * object, which has to vanish on close, on destruction and after a failed open.
 */
#include "engine/DbConnection.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace brimvale::engine;
using brimvale::test::OdbcEnvironment;

namespace
{

// Values for a named ODBC data source; user and password stay empty unless given, and the plan
// then leaves out their keys.
TConnectionInfo odbcDsn(const QString& dsn, const QString& uid = {}, const QString& pwd = {})
{
    TConnectionInfo v;
    v.dbType = QStringLiteral("ODBC");
    v.dbName = dsn;
    v.dbUID = uid;
    v.dbPWD = pwd;
    return v;
}

TConnectionInfo connStr(const QString& text)
{
    TConnectionInfo v;
    v.dbType = QStringLiteral("CONNECTIONSTRING");
    v.dbConnStr = text;
    return v;
}

// The file goes into dbPhyPath, not dbName, which the ODBC kind uses for its data source.
TConnectionInfo sqliteFile(const QString& file)
{
    TConnectionInfo v;
    v.dbType = QStringLiteral("SQLite");
    v.dbPhyPath = file;
    return v;
}

// Returns -1 when the query fails, so that a failure can't pass for an empty table. The name is
// put into the SQL unquoted, so it has to be a plain identifier.
int countRows(const DbConnection& c, const QString& table)
{
    QSqlQuery q(c.database());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// What QtSql receives for each kind of values; QODBC puts "DSN=" in front of a name that has
// no DRIVER= or SERVER=, so the plan hands it the string without that key.
TEST(SchemaConnectionTest, PlansWhatQtSqlReceives)
{
    struct Case {
        TConnectionInfo values;
        DbDriver driver;
        QString databaseName;
    };
    // The password "x;DSN=Other" shows why quoting matters: unbraced, its semicolon would end PWD
    // and add a second DSN key. As {x;DSN=Other} it stays one value. Likewise "a}b" becomes
    // {a}}b}, since a single closing brace would end the value early.
    const Case cases[] = {
        {sqliteFile("/data/shop.db"), DbDriver::Sqlite, "/data/shop.db"},
        {connStr("Provider=SQLite;Data Source=/data/shop.db"), DbDriver::Sqlite, "/data/shop.db"},
        {connStr("provider = sqlite ; Database={/data/a;b.db}"), DbDriver::Sqlite, "/data/a;b.db"},
        // The SQLite driver waits for a lock a few seconds, not its default 100.
        {connStr("Driver=SQLite3;Database=/data/shop.db"), DbDriver::Odbc,
         "Driver={SQLite3};Database=/data/shop.db;Timeout=3000"},
        {connStr("Driver=SQLite3;Database=/data/shop.db;timeout=500"), DbDriver::Odbc,
         "Driver={SQLite3};Database=/data/shop.db;timeout=500"},
        {connStr("DSN=Shop;UID=web"), DbDriver::Odbc, "Shop;UID=web"},
        {connStr("UID=web;DSN=Shop"), DbDriver::Odbc, "Shop;UID=web"},
        {odbcDsn("Shop"), DbDriver::Odbc, "Shop"},
        {odbcDsn("Shop", "web", "pw"), DbDriver::Odbc, "Shop;UID=web;PWD=pw"},
        // A value that would end the key or add one is enclosed in braces.
        {odbcDsn("Shop", "web", "x;DSN=Other"), DbDriver::Odbc, "Shop;UID=web;PWD={x;DSN=Other}"},
        {odbcDsn("My Shop", " web", "a=b"), DbDriver::Odbc, "My Shop;UID={ web};PWD={a=b}"},
        {odbcDsn("Sh;op"), DbDriver::Odbc, "{Sh;op}"},
        // "}" inside braces is written twice, as ODBC reads it.
        {odbcDsn("Shop", "web", "a}b"), DbDriver::Odbc, "Shop;UID=web;PWD={a}}b}"},
        {odbcDsn("Sh}op"), DbDriver::Odbc, "{Sh}}op}"},
    };
    for (const Case& c : cases) {
        const ConnectionPlan plan = planConnection(c.values);
        SCOPED_TRACE((c.values.dbType + " " + c.values.dbConnStr + c.values.dbName).toStdString());
        // Compared as text rather than tested for emptiness, so a failing case prints the message
        // it got.
        EXPECT_EQ(plan.error.toStdString(), "");
        EXPECT_EQ(plan.driver, c.driver);
        EXPECT_EQ(plan.params.database.toStdString(), c.databaseName.toStdString());
        EXPECT_EQ(plan.params.driver, c.driver == DbDriver::Sqlite ? "QSQLITE" : "QODBC");
    }
}

TEST(SchemaConnectionTest, RefusesValuesItCannotPassAndUnsupportedTypes)
{
    struct Case {
        TConnectionInfo values;
        QString error;
    };
    TConnectionInfo access;
    access.dbType = "ACCESS";
    access.dbPhyPath = "/data/shop.mdb";
    TConnectionInfo mysql;
    mysql.dbType = "MySQL";
    // Each kind of values has its own message for what is missing. A string of blanks counts as
    // empty, and one with only a user and password has nothing to connect to.
    const Case cases[] = {
        {access, "No driver for Microsoft Access is installed."},
        {mysql, "No server name is given."},
        {odbcDsn(""), "No ODBC data source name is given."},
        {connStr("  "), "The connection string is empty."},
        {connStr("UID=web;PWD=x"), "The connection string names neither a DSN nor a Driver."},
        {sqliteFile(""), "No SQLite database file is given."},
    };
    for (const Case& c : cases) {
        const ConnectionPlan plan = planConnection(c.values);
        EXPECT_EQ(plan.error.toStdString(), c.error.toStdString());
        EXPECT_FALSE(plan.error.contains("a}b"));
    }
}

TEST(SchemaConnectionTest, PlansKeepThePasswordsOfTheConnectionString)
{
    // The semicolon inside the braces belongs to the value, so the first secret is "p;w" and not
    // "p". Both spellings of the key are collected, even when they occur together.
    const ConnectionPlan plan = planConnection(connStr("Driver=X;PWD={p;w};Password=other"));
    EXPECT_TRUE(plan.secrets.contains("p;w"));
    EXPECT_TRUE(plan.secrets.contains("other"));
}

class SchemaConnectionDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SQLITE_DRIVER();
        // Two rows, the count that the routes below must find to prove they reached this file.
        m_file = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO items(name) VALUES ('a'), ('b');");
    }
    QString m_file;
};

TEST_F(SchemaConnectionDbTest, OpensSqliteThroughEveryRoute)
{
    auto& env = OdbcEnvironment::instance();
    // Registers the file under a data source name, which the DSN routes below depend on.
    env.addDataSource("SchemaConnShop", m_file);
    const TConnectionInfo routes[] = {
        sqliteFile(m_file),
        connStr("Provider=SQLite;Data Source=" + m_file),
        connStr(OdbcEnvironment::connectionString(m_file)),
        connStr("DSN=SchemaConnShop"),
        odbcDsn("SchemaConnShop", "someone", "pw;DSN=x"),
        odbcDsn("SCHEMACONNSHOP"), // the page hands the name over in upper case
    };
    for (const TConnectionInfo& v : routes) {
        // A new object for each route, so its destructor closes one connection before the next is
        // opened.
        DbConnection c;
        ASSERT_TRUE(c.open(v)) << c.errorText().toStdString();
        EXPECT_TRUE(c.isOpen());
        EXPECT_EQ(countRows(c, "items"), 2);
    }
}

// SQLite enforces the database's foreign keys only on a connection that asks.
TEST_F(SchemaConnectionDbTest, SqliteConnectionsKeepTheForeignKeys)
{
    for (const TConnectionInfo& v :
         {sqliteFile(m_file), connStr(OdbcEnvironment::connectionString(m_file))}) {
        SCOPED_TRACE(v.dbType.toStdString());
        DbConnection c;
        ASSERT_TRUE(c.open(v)) << c.errorText().toStdString();
        QSqlQuery q(c.database());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA foreign_keys")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
}

TEST_F(SchemaConnectionDbTest, ClosingRemovesTheUniqueConnection)
{
    // Declared outside the block so that the name can still be looked up after the connections are
    // destroyed.
    QString firstName;
    {
        DbConnection a;
        DbConnection b;
        ASSERT_TRUE(a.open(sqliteFile(m_file)));
        ASSERT_TRUE(b.open(sqliteFile(m_file)));
        EXPECT_NE(a.connectionName(), b.connectionName());
        firstName = a.connectionName();
        EXPECT_TRUE(QSqlDatabase::contains(firstName));

        // Moving hands over the registered connection itself: the name stays the same and queries
        // still work, while the source object reports itself closed.
        DbConnection moved(std::move(a));
        EXPECT_FALSE(a.isOpen());
        EXPECT_EQ(moved.connectionName(), firstName);
        EXPECT_EQ(countRows(moved, "items"), 2);

        // Saved before close(), as the name is needed afterwards to ask QtSql whether the
        // connection is gone.
        const QString second = b.connectionName();
        b.close();
        EXPECT_FALSE(b.isOpen());
        EXPECT_FALSE(QSqlDatabase::contains(second));
        EXPECT_FALSE(b.database().isValid());
    }
    // The moved-to object owned this connection, and leaving the block destroyed it.
    EXPECT_FALSE(QSqlDatabase::contains(firstName));
}

TEST_F(SchemaConnectionDbTest, FailuresSayWhyWithoutThePassword)
{
    const QString missing = OdbcEnvironment::instance().folder() + "/missing.db";
    DbConnection c;
    EXPECT_FALSE(c.open(sqliteFile(missing)));
    EXPECT_EQ(c.errorText(), "The database file '" + missing + "' does not exist.");
    // SQLite by default creates a missing file on opening, which would turn a mistyped path into
    // an empty database.
    EXPECT_FALSE(QFileInfo::exists(missing)) << "opening must not create the file";

    EXPECT_FALSE(c.open(odbcDsn("SchemaConnNoSuchDsn", "web", "Pw-9f8e7d")));
    EXPECT_TRUE(c.errorText().startsWith("Cannot connect to the ODBC data source."))
        << c.errorText().toStdString();
    EXPECT_FALSE(c.errorText().contains("Pw-9f8e7d"));
    EXPECT_FALSE(c.isOpen());

    // A failed open after a good one leaves nothing open.
    ASSERT_TRUE(c.open(sqliteFile(m_file)));
    // Taken while the good connection is open; the failing open that follows must remove it, not
    // just fail to add another.
    const QString name = c.connectionName();
    EXPECT_FALSE(c.open(connStr("Driver=NoSuchDriver;PWD=Pw-1a2b3c")));
    EXPECT_FALSE(c.errorText().contains("Pw-1a2b3c"));
    EXPECT_FALSE(QSqlDatabase::contains(name));
    EXPECT_FALSE(c.isOpen());
}

} // namespace
