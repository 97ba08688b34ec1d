// A password holding the characters that end, start or quote a value in a connection string
// reaches the database intact on every route: the engine (Qt's own drivers and ODBC), the data
// module and the two routes of the view work.
#include "database/ConnectionStrings.h"
#include "database/DataModule.h"
#include "database/ViewSqlRoutes.h"
#include "engine/BVP.h"
#include "support/DbServers.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::database;
using brimvale::test::DbServer;
using brimvale::test::MariaDbServer;
using brimvale::test::OdbcDriverInstalled;
using brimvale::test::OdbcTestConfig;
using brimvale::test::PostgresServer;

namespace
{

// A user of this process's own: the servers are shared by the whole run.
const QString& User()
{
    // The name is made once, on the first call, so both server kinds and later tests see the same
    // user. Lower case keeps it equal whether PostgreSQL gets it quoted, as in CREATE ROLE, or
    // folds it unquoted.
    static const QString user = brimvale::test::UniqueName("bv_odd_pw_").toLower();
    return user;
}
// The value has 13 characters and no backslash. PasswordLiteral depends on that, since MySQL by
// default reads a backslash in a literal as an escape.
const QString kPassword = QStringLiteral("p;w=x}y{z\"q'r");

// kPassword as an SQL string literal.
QString PasswordLiteral()
{
    QString s = kPassword;
    // Inside single quotes only the single quote needs doubling here, so the end of the password,
    // q'r, becomes q''r. The semicolon and the double quote stay as they are.
    s.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

bool EnsureUser(DbServer& server, bool postgres)
{
    // GoogleTest builds a new fixture object for each test, so the flags are function statics.
    // Each server kind has its own, because the user must be created once on each.
    static bool pgDone = false;
    static bool myDone = false;
    // A reference, so the assignments below are kept for the next call. After a failure the flag
    // stays false and the next test tries again.
    bool& done = postgres ? pgDone : myDone;
    if (done)
        return true;
    QString output;
    if (postgres) {
        // The two-argument arg() replaces both markers in one pass, so text inside the password is
        // not searched for markers. SUPERUSER lets the role create and drop views without further
        // grants.
        done = server.adminSql(QStringLiteral("CREATE ROLE \"%1\" LOGIN SUPERUSER PASSWORD %2")
                                   .arg(User(), PasswordLiteral()),
                               &output);
    } else {
        // The bare % after the @ is the MySQL wildcard for any client host. arg() leaves it alone
        // because no digit follows it, while both %1 markers get the user name.
        done = server.adminSql(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY %2; GRANT ALL "
                                              "ON %3.* TO '%1'@'%';")
                                   .arg(User(), PasswordLiteral(), server.database()),
                               &output);
    }
    // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded
    // here and SetUp asserts on the result.
    EXPECT_TRUE(done) << output.toStdString();
    return done;
}

// Runs each test once per server kind. SetUp turns the parameter into m_postgres and m_server, and
// the helpers derive type names, ports and connection strings from those two, so they are valid
// only after SetUp.
class PasswordRoutes : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        m_postgres = QLatin1String(GetParam()) == QLatin1String("postgres");
        // The casts give both branches of the conditional one pointer type. The servers are shared
        // objects that the fixture only points to and does not own.
        m_server = m_postgres ? static_cast<DbServer*>(&PostgresServer::shared())
                              : static_cast<DbServer*>(&MariaDbServer::shared());
        REQUIRE_SERVER(*m_server);
        // This sets the ODBC environment variables on the first call only, so it stands ahead of
        // every connection the test bodies make. A failed ASSERT in SetUp also keeps the test body
        // from running.
        ASSERT_FALSE(OdbcTestConfig().isEmpty());
        ASSERT_TRUE(EnsureUser(*m_server, m_postgres));
    }

    QString type() const
    {
        return m_postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL");
    }
    QString port() const { return QString::number(m_server->port()); }

    // The ODBC connection string of the server kind's installed driver; empty without one.
    QString odbcString(const QString& password) const
    {
        const QString driver =
            m_postgres ? QStringLiteral("PostgreSQL Unicode") : QStringLiteral("MariaDB Unicode");
        if (!OdbcDriverInstalled(m_postgres ? QStringLiteral("psqlodbcw.so")
                                            : QStringLiteral("libmaodbc.so")))
            return QString();
        // The password goes in through QuoteOdbcValue, because its semicolon would otherwise end
        // the Pwd value after the first letter. The other values are inserted as they are.
        return QStringLiteral("Driver={%1};Server=%2;Port=%3;Database=%4;Uid=%5;Pwd=%6")
            .arg(driver, m_server->host(), port(), m_server->database(), User(),
                 platform::QuoteOdbcValue(password));
    }

    ViewDatabase viewDatabase() const
    {
        ViewDatabase db;
        db.kind = m_postgres ? dbPostgreSQL : dbMySQL;
        db.databaseType = type();
        db.productText = type();
        db.serverVersionNumber = QStringLiteral("150000");
        db.host = m_server->host();
        db.port = port();
        db.userId = User();
        db.password = kPassword;
        db.databaseName = m_server->database();
        // The quote character around identifiers differs by server: double quotes for PostgreSQL,
        // backticks for MySQL.
        db.quoteStart = db.quoteEnd = m_postgres ? QStringLiteral("\"") : QStringLiteral("`");
        return db;
    }

    bool m_postgres = false;
    DbServer* m_server = nullptr;
};

TEST_P(PasswordRoutes, TheEngineConnectsWithThePasswordAsTyped)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    engine::TConnectionInfo info;
    info.dbName = m_server->database();
    info.dbType = type();
    info.dbHost = m_server->host();
    info.dbPort = port();
    info.dbUID = User();
    info.dbPWD = kPassword;
    EXPECT_TRUE(engine.ConnectDatabase(info)) << engine.LastError().toStdString();
    EXPECT_EQ(engine.DatabaseCount(), 1);

    // Through the server kind's ODBC driver, the password braced in the connection string.
    const QString odbc = odbcString(kPassword);
    // Without the installed driver this part is skipped, and the test still checks the direct
    // connection.
    if (!odbc.isEmpty()) {
        engine::TConnectionInfo viaOdbc;
        viaOdbc.dbName = m_server->database();
        // With this type the host, port, user and password fields stay unset, and everything
        // needed is in dbConnStr.
        viaOdbc.dbType = QStringLiteral("CONNECTIONSTRING");
        viaOdbc.dbConnStr = odbc;
        EXPECT_TRUE(engine.ConnectDatabase(viaOdbc)) << engine.LastError().toStdString();
    }

    // A password one character off is refused, so the password is really checked.
    info.dbPWD = kPassword + QStringLiteral("!");
    // Only the password differs from the first, successful connection, so a refusal can be put
    // down to it. The error text must not repeat the password that was tried.
    EXPECT_FALSE(engine.ConnectDatabase(info));
    EXPECT_FALSE(engine.LastError().contains(info.dbPWD)) << engine.LastError().toStdString();
    // The driver's reason is kept.
    EXPECT_TRUE(engine.LastError().contains(QStringLiteral("authentication failed")) ||
                engine.LastError().contains(QStringLiteral("Access denied")))
        << engine.LastError().toStdString();
}

TEST_P(PasswordRoutes, TheDataModuleOpensWithThePasswordAsTyped)
{
    TdmUniDac dm;
    // The password comes before the user in this argument list. The second argument is the host
    // here, but the whole connection string in the ODBC call below.
    ASSERT_TRUE(dm.Open(type(), m_server->host(), QString(), m_server->database(), kPassword,
                        User(), port()))
        << dm.ErrorText().toStdString();
    QStringList user;
    ASSERT_TRUE(dm.QueryColumn(QStringLiteral("SELECT CURRENT_USER"), {}, user));
    ASSERT_EQ(user.size(), 1);
    // PostgreSQL returns the bare role name, while MySQL returns user@host, as in name@%.
    // Comparing the start fits both.
    EXPECT_TRUE(user.first().startsWith(User())) << user.first().toStdString();
    dm.Close();

    const QString odbc = odbcString(kPassword);
    if (!odbc.isEmpty()) {
        EXPECT_TRUE(dm.Open(QStringLiteral("ODBC"), odbc, QString(), QString(), QString(),
                            QString(), QString()))
            << dm.ErrorText().toStdString();
        dm.Close();
    }
}

TEST_P(PasswordRoutes, BothViewRoutesConnectWithThePasswordAsTyped)
{
    const ViewDatabase db = viewDatabase();
    TdmUniDac module;
    // The Id128 form has no braces or hyphens, so the name is a plain identifier of 16 characters.
    // The random part keeps it apart from other views in the shared database.
    QString name = QStringLiteral("pw_view_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QString sql = QStringLiteral("SELECT 1 AS one");
    QString error;
    // An ASSERT, because the SHOW and DROP steps below need the view that this step creates.
    ASSERT_TRUE(DoViewDirect(module, type(), db, QStringLiteral("CREATE"), name, sql, error))
        << error.toStdString();

    // The page's own workbench string for the server, as the connection-string route gets it.
    ConnectionFields fields;
    // PostgreSQL takes the ready-made string in connStr, while MariaDB is given as MySQL with its
    // separate fields and the driver name passed below.
    fields.dbType = m_postgres ? QStringLiteral("Connection String") : QStringLiteral("MySQL");
    fields.server = m_server->host();
    fields.port = port();
    fields.database = m_server->database();
    fields.uid = User();
    fields.pwd = kPassword;
    fields.connStr = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;"
                                    "Uid=%4;Pwd=%5")
                         .arg(m_server->host(), port(), m_server->database(), User(),
                              platform::QuoteOdbcValue(kPassword));
    const QString connStr =
        WorkbenchConnectionString(fields, {QStringLiteral("MariaDB Unicode"), QString()}, true);
    QString shown;
    // EXPECT rather than ASSERT, so that a failed SHOW still goes on to the DROP and does not
    // leave the view behind.
    EXPECT_TRUE(DoViewOnConnectionString(connStr, db, QStringLiteral("SHOW"), name, shown, error))
        << error.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1"))) << shown.toStdString();
    EXPECT_TRUE(DoViewOnConnectionString(connStr, db, QStringLiteral("DROP"), name, shown, error))
        << error.toStdString();
}

// SQLite has no password, but a password's characters cannot redirect the file through ODBC.
TEST(PasswordRoutesSqlite, ThePasswordCannotNameAnotherFile)
{
    ASSERT_FALSE(OdbcTestConfig().isEmpty());
    REQUIRE_SQLITE_DRIVER();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("right.db"));
    {
        // The inner block destroys this handle before removeDatabase is called. Qt warns that a
        // connection is still in use if a handle or query outlives that call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "pw-sqlite");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // The table marks this file, so finding it later proves which database was opened. The
        // query is a temporary and is gone before the close.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE kept (a INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pw-sqlite"));
    const QString other = dir.filePath(QStringLiteral("other.db"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    engine::TConnectionInfo info;
    info.dbType = QStringLiteral("CONNECTIONSTRING");
    // The unquoted password reads x};Database=<other>;{"' in full. If its closing brace ended the
    // value, the rest would be read as a second Database key naming other.db. The whole
    // concatenation is therefore quoted as one value.
    info.dbConnStr =
        QStringLiteral("Driver={SQLite3};Database=") + platform::QuoteOdbcValue(file) +
        QStringLiteral(";PWD=") +
        platform::QuoteOdbcValue(QStringLiteral("x};Database=") + other + QStringLiteral(";{\"'"));
    ASSERT_TRUE(engine.ConnectDatabase(info)) << engine.LastError().toStdString();
    EXPECT_TRUE(engine.Project()->Database()->Tables()->Find(QStringLiteral("kept")));
    // SQLite can create a missing database file when it opens one, so an existing other.db would
    // show that the password had been read as a file name.
    EXPECT_FALSE(QFileInfo::exists(other));
}

// The generator yields test names ending in /postgres and /mariadb. Such names must be unique and
// hold only letters, digits and underscores, and SetUp compares the first value literally.
INSTANTIATE_TEST_SUITE_P(Servers, PasswordRoutes, ::testing::Values("postgres", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
