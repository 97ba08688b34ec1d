#include "database/ConnectionStrings.h"
#include "engine/DbConnection.h"

#include "support/DbServers.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <gtest/gtest.h>

using namespace brimvale::database;
using namespace brimvale::test;

namespace
{

// The first row of a query as "a|b|...", or "error: ..." when connecting or running fails.
// make adds the connection under the name it is given.
QString FirstRow(const std::function<QSqlDatabase(const QString&)>& make, const QString& sql)
{
    const QString name = QUuid::createUuid().toString();
    QString result;
    {
        QSqlDatabase db = make(name);
        if (!db.open()) {
            result = "error: " + db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(sql) || !query.next()) {
                result = "error: " + query.lastError().text();
            } else {
                QStringList values;
                for (int i = 0; i < query.record().count(); ++i)
                    values << query.value(i).toString();
                result = values.join("|");
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QString FirstRow(const QtSqlConnectionParams& params, const QString& sql)
{
    return FirstRow(
        [&](const QString& name) { return brimvale::engine::AddQtSqlDatabase(params, name); }, sql);
}

// The ODBC driver opens the connection string exactly as written.
QString FirstRowOverOdbc(const QString& connStr, const QString& sql)
{
    return FirstRow(
        [&](const QString& name) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QODBC", name);
            db.setDatabaseName(connStr);
            return db;
        },
        sql);
}

QString Translated(const QString& connStr, const QString& sql)
{
    QtSqlConnectionParams params;
    QString error;
    if (!ToQtSqlConnection(connStr, params, error))
        return "error: " + error;
    return FirstRow(params, sql);
}

// A password that would add keys to a naively joined connection string.
const QString kEvilPassword = QStringLiteral("p;Database=other}={x");

// One server kind: its server, the drivers that reach it, and how a user with a hostile
// password is made there and named in the connection string.
struct ServerKind {
    const char* name;
    DbServer& (*server)();
    const char* qtDriver;
    const char* odbcLibrary;
    const char* odbcDriver;
    // The identity query and what it answers, after "1|" and the database's name.
    const char* identitySql;
    const char* identityTail;
    // Makes the user bv_inj with the password (and a database "other" it must not reach).
    QStringList (*makeUser)(const QString& password);
    // The string that reaches the server's database as bv_inj.
    QString (*connectionString)(const DbServer& server, const QString& password);
    const char* whoSql;
    const char* whoTail; // after the database's name and "|"
};

const ServerKind kServerKinds[] = {
    {"Postgres", []() -> DbServer& { return PostgresServer::shared(); }, "QPSQL", "psqlodbcw.so",
     "PostgreSQL Unicode", "SELECT 1, current_database()", "",
     [](const QString& password) {
         return QStringList{"CREATE DATABASE other",
                            QString("CREATE ROLE bv_inj LOGIN PASSWORD '%1'").arg(password)};
     },
     [](const DbServer& pg, const QString& password) {
         return QString("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;"
                        "Uid=bv_inj;Pwd=%4")
             .arg(pg.host())
             .arg(pg.port())
             .arg(pg.database(), QuoteOdbcValue(password));
     },
     "SELECT current_database(), current_user", "bv_inj"},
    // The page's MySQL string.
    {"MariaDb", []() -> DbServer& { return MariaDbServer::shared(); }, "QMYSQL", "libmaodbc.so",
     "MariaDB Unicode", "SELECT 1, DATABASE(), VERSION() LIKE '%MariaDB%'", "|1",
     [](const QString& password) {
         return QStringList{QString("CREATE DATABASE other; CREATE USER 'bv_inj'@'%' "
                                    "IDENTIFIED BY '%1'; GRANT ALL ON *.* TO 'bv_inj'@'%';")
                                .arg(password)};
     },
     [](const DbServer& my, const QString& password) {
         ConnectionFields f;
         f.dbType = "MySQL";
         f.server = my.host();
         f.port = QString::number(my.port());
         f.database = my.database();
         f.uid = "bv_inj";
         f.pwd = password;
         return WorkbenchConnectionString(f, {"MariaDB Unicode", ""}, true);
     },
     "SELECT DATABASE(), CURRENT_USER()", "bv_inj@%"},
};

// The case's name in the test's output.
void PrintTo(const ServerKind& c, std::ostream* out)
{
    *out << c.name;
}

class DbServers : public ::testing::TestWithParam<ServerKind>
{
};

} // namespace

TEST_P(DbServers, AnswersThroughQtAndOdbc)
{
    const ServerKind& k = GetParam();
    DbServer& server = k.server();
    REQUIRE_SERVER(server);
    QtSqlConnectionParams p{k.qtDriver,
                            server.host(),
                            server.port(),
                            server.database(),
                            server.user(),
                            server.password(),
                            {}};
    EXPECT_EQ(FirstRow(p, k.identitySql), "1|" + server.database() + k.identityTail);
    p.password = "wrong";
    EXPECT_TRUE(FirstRow(p, "SELECT 1").startsWith("error: "));

    if (!OdbcDriverInstalled(k.odbcLibrary))
        BRIMVALE_MISSING_TOOL(std::string(k.odbcDriver) + " ODBC driver not installed");
    OdbcTestConfig();
    const QString cs = QString("Driver={%1};Server=%2;Port=%3;Database=%4;Uid=%5;Pwd=%6")
                           .arg(QLatin1String(k.odbcDriver), server.host())
                           .arg(server.port())
                           .arg(server.database(), server.user(), server.password());
    EXPECT_EQ(FirstRowOverOdbc(cs, "SELECT 1"), "1");
}

// A password full of separators opens the intended database as the intended user, through
// Qt's driver and through the ODBC driver alike.
TEST_P(DbServers, ConnectionStringKeepsThePasswordWhole)
{
    const ServerKind& k = GetParam();
    DbServer& server = k.server();
    REQUIRE_SERVER(server);
    for (const QString& sql : k.makeUser(kEvilPassword)) {
        QString output;
        ASSERT_TRUE(server.adminSql(sql, &output)) << output.toStdString();
    }
    const QString cs = k.connectionString(server, kEvilPassword);
    const QString expected = server.database() + "|" + k.whoTail;
    EXPECT_EQ(Translated(cs, k.whoSql), expected);
    if (OdbcDriverInstalled(k.odbcLibrary)) {
        OdbcTestConfig();
        EXPECT_EQ(FirstRowOverOdbc(cs, k.whoSql), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DbServers, ::testing::ValuesIn(kServerKinds),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                             return std::string(info.param.name);
                         });

TEST(DbServersStrings, APortOutOfRangeIsRefusedBeforeConnecting)
{
    ConnectionFields f;
    f.dbType = "MySQL";
    f.server = "127.0.0.1";
    f.port = "70000";
    f.database = "shop";
    f.uid = "web";
    f.pwd = kEvilPassword;
    EXPECT_EQ(Translated(WorkbenchConnectionString(f, {"MariaDB Unicode", ""}, true), "SELECT 1"),
              "error: Port number must be from 1 to 65535: \"70000\".");
}

namespace
{

// A data source of the private ODBC configuration, reached from the page's ODBC string, sees
// what Qt's SQLite driver wrote into the file.
TEST(DbServers, OdbcDataSourceFromThePageString)
{
    REQUIRE_SQLITE_DRIVER();
    const QString dir = OdbcTestConfig();
    ASSERT_FALSE(dir.isEmpty());
    const QString file = dir + "/dsn.db";
    EXPECT_EQ(Translated("Driver={SQLite3};Database=" + QuoteOdbcValue(file),
                         "SELECT count(*) FROM (SELECT 1)"),
              "1");
    {
        const QString name = "writer";
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE t (v TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO t VALUES ('from sqlite')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("writer");

    ConnectionFields f;
    f.dbType = "ODBC";
    f.dsn = "bv_sqlite";
    f.pwd = "a;b";
    const QString cs = WorkbenchConnectionString(f, {}, true);
    EXPECT_EQ(cs, "DSN=bv_sqlite;UID=;PWD={a;b}");
    EXPECT_EQ(Translated(cs, "SELECT v FROM t"), "from sqlite");
}

} // namespace
