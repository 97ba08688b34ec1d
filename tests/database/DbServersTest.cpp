#include "database/ConnectionStrings.h"
#include "engine/DbConnection.h"

#include "support/DbServers.h"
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

TEST(DbServers, PostgresAnswersThroughQtAndOdbc)
{
    PostgresServer& pg = PostgresServer::shared();
    REQUIRE_SERVER(pg);
    QtSqlConnectionParams p{"QPSQL",   pg.host(),     pg.port(), pg.database(),
                            pg.user(), pg.password(), {}};
    EXPECT_EQ(FirstRow(p, "SELECT 1, current_database()"), "1|" + pg.database());
    p.password = "wrong";
    EXPECT_TRUE(FirstRow(p, "SELECT 1").startsWith("error: "));

    if (!OdbcDriverInstalled("psqlodbcw.so"))
        GTEST_SKIP() << "psqlODBC not installed";
    OdbcTestConfig();
    const QString cs = QString("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;"
                               "Uid=%4;Pwd=%5")
                           .arg(pg.host())
                           .arg(pg.port())
                           .arg(pg.database(), pg.user(), pg.password());
    EXPECT_EQ(FirstRowOverOdbc(cs, "SELECT 1"), "1");
}

TEST(DbServers, MariaDbAnswersThroughQtAndOdbc)
{
    MariaDbServer& my = MariaDbServer::shared();
    REQUIRE_SERVER(my);
    QtSqlConnectionParams p{"QMYSQL",  my.host(),     my.port(), my.database(),
                            my.user(), my.password(), {}};
    EXPECT_EQ(FirstRow(p, "SELECT 1, DATABASE(), VERSION() LIKE '%MariaDB%'"),
              "1|" + my.database() + "|1");

    if (!OdbcDriverInstalled("libmaodbc.so"))
        GTEST_SKIP() << "MariaDB Connector/ODBC not installed";
    OdbcTestConfig();
    const QString cs = QString("Driver={MariaDB Unicode};Server=%1;Port=%2;Database=%3;"
                               "Uid=%4;Pwd=%5")
                           .arg(my.host())
                           .arg(my.port())
                           .arg(my.database(), my.user(), my.password());
    EXPECT_EQ(FirstRowOverOdbc(cs, "SELECT 1"), "1");
}

// The page's MySQL string with a password full of separators opens the intended database as
// the intended user, through Qt's driver and through the ODBC driver alike.
TEST(DbServers, MariaDbWorkbenchStringKeepsThePasswordWhole)
{
    MariaDbServer& my = MariaDbServer::shared();
    REQUIRE_SERVER(my);
    QString output;
    ASSERT_TRUE(my.adminSql(QString("CREATE DATABASE other; CREATE USER 'bv_inj'@'%' "
                                    "IDENTIFIED BY '%1'; GRANT ALL ON *.* TO 'bv_inj'@'%';")
                                .arg(kEvilPassword),
                            &output))
        << output.toStdString();

    ConnectionFields f;
    f.dbType = "MySQL";
    f.server = my.host();
    f.port = QString::number(my.port());
    f.database = my.database();
    f.uid = "bv_inj";
    f.pwd = kEvilPassword;
    const QString cs = WorkbenchConnectionString(f, {"MariaDB Unicode", ""}, true);
    const QString expected = my.database() + "|bv_inj@%";
    EXPECT_EQ(Translated(cs, "SELECT DATABASE(), CURRENT_USER()"), expected);
    if (OdbcDriverInstalled("libmaodbc.so")) {
        OdbcTestConfig();
        EXPECT_EQ(FirstRowOverOdbc(cs, "SELECT DATABASE(), CURRENT_USER()"), expected);
    }
    f.port = "70000";
    EXPECT_EQ(Translated(WorkbenchConnectionString(f, {"MariaDB Unicode", ""}, true), "SELECT 1"),
              "error: Port number must be from 1 to 65535: \"70000\".");
}

TEST(DbServers, PostgresConnectionStringKeepsThePasswordWhole)
{
    PostgresServer& pg = PostgresServer::shared();
    REQUIRE_SERVER(pg);
    QString output;
    ASSERT_TRUE(pg.adminSql("CREATE DATABASE other", &output)) << output.toStdString();
    ASSERT_TRUE(
        pg.adminSql(QString("CREATE ROLE bv_inj LOGIN PASSWORD '%1'").arg(kEvilPassword), &output))
        << output.toStdString();

    const QString cs = QString("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;"
                               "Uid=bv_inj;Pwd=%4")
                           .arg(pg.host())
                           .arg(pg.port())
                           .arg(pg.database(), QuoteOdbcValue(kEvilPassword));
    const QString expected = pg.database() + "|bv_inj";
    EXPECT_EQ(Translated(cs, "SELECT current_database(), current_user"), expected);
    if (OdbcDriverInstalled("psqlodbcw.so")) {
        OdbcTestConfig();
        EXPECT_EQ(FirstRowOverOdbc(cs, "SELECT current_database(), current_user"), expected);
    }
}

// A data source of the private ODBC configuration, reached from the page's ODBC string, sees
// what Qt's SQLite driver wrote into the file.
TEST(DbServers, OdbcDataSourceFromThePageString)
{
    if (!OdbcDriverInstalled("libsqlite3odbc.so"))
        GTEST_SKIP() << "SQLite ODBC driver not installed";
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
