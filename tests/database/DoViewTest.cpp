/*
 * Runs DoView, which creates, shows or drops a view in the database a ViewSource describes, and
 * PrepareQueryBuilder, which turns the same ViewSource into a kind, a builder type and a
 * connection string. The DoView tests fill a ViewSource by hand and pass a TdmUniDac, so the route
 * taken depends on the values set there. On failure DoView returns false and puts the view's name
 * in front of the error text. The last test goes through a DatabasePage with a live engine
 * instead, where the same failure has to arrive as a message.
 */
#include "database/DataModule.h"
#include "database/DatabasePage.h"
#include "database/ViewSqlRoutes.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "support/DbServers.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QComboBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::database;
using brimvale::test::PostgresServer;

namespace
{

// A SQLite file with one table, in dir.
QString SqliteFile(const QTemporaryDir& dir, const QString& name)
{
    const QString file = dir.filePath(name);
    // Qt keeps connections under a process-wide name, so this fixed name can be reused by the next
    // call only because the connection is removed again below.
    const QString conn = QStringLiteral("do-view-setup");
    {
        // The inner block ends the lives of db and of the temporary query before removeDatabase
        // runs; Qt warns about a connection still in use if a handle outlives that call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a INTEGER)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return file;
}

// Describes a project whose page holds a raw connection string. Because baseFolder is the
// temporary directory, a relative Database value in connStr resolves to a file in dir.
ViewSource SqliteSource(const QTemporaryDir& dir, const QString& connStr)
{
    ViewSource source;
    source.databaseCount = 1;
    source.selectedType = QStringLiteral("Connection String");
    source.workbenchConnStr = connStr;
    source.database.databaseType = QStringLiteral("CONNECTIONSTRING");
    source.database.productText = QStringLiteral("SQLite 3");
    source.database.quoteStart = source.database.quoteEnd = QStringLiteral("\"");
    source.database.baseFolder = dir.path();
    return source;
}

// The connection-string route opens the page's string; a relative SQLite file is the project's.
TEST(DoView, ConnectionStringRouteResolvesTheProjectsRelativeFile)
{
    QTemporaryDir dir;
    // The returned absolute path is dropped because this test may reach the file only through the
    // relative name in the connection string.
    SqliteFile(dir, QStringLiteral("shop.db"));
    const ViewSource source =
        SqliteSource(dir, QStringLiteral("Driver={SQLite3};Database=shop.db"));
    TdmUniDac module;
    QString name = QStringLiteral("v");
    QString sql = QStringLiteral("SELECT a FROM t");
    QString error;
    ASSERT_TRUE(DoView(module, source, QStringLiteral("CREATE"), name, sql, error))
        << error.toStdString();
    // SHOW writes into the same parameter that carries the SELECT for CREATE. It has to return
    // just the body, without the CREATE VIEW part.
    QString shown;
    EXPECT_TRUE(DoView(module, source, QStringLiteral("SHOW"), name, shown, error));
    EXPECT_EQ(shown, QStringLiteral("SELECT a FROM t"));
    EXPECT_TRUE(DoView(module, source, QStringLiteral("DROP"), name, shown, error));
    EXPECT_EQ(error, QString());
    // The view is gone after the first DROP, so the second one fails and its error starts with the
    // name: "v: ".
    EXPECT_FALSE(DoView(module, source, QStringLiteral("DROP"), name, shown, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("v: "))) << error.toStdString();
}

// PostgreSQL goes through the data module unless the project connects through a URL.
TEST(DoView, PostgreSqlTakesTheDirectRouteUnlessItConnectsThroughAUrl)
{
    PostgresServer& server = PostgresServer::shared();
    if (!server.binariesFound())
        BRIMVALE_MISSING_TOOL(server.error().toStdString());
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    ViewSource source;
    source.databaseCount = 1;
    source.selectedType = QStringLiteral("ODBC");
    source.workbenchConnStr = QStringLiteral("Nothing=1"); // the other route would fail
    ViewDatabase& db = source.database;
    db.databaseType = QStringLiteral("PostgreSQL");
    db.kind = dbPostgreSQL;
    db.productText = QStringLiteral("PostgreSQL");
    db.serverVersionNumber = QStringLiteral("150000");
    db.host = server.host();
    db.port = QString::number(server.port());
    db.userId = server.user();
    db.password = server.password();
    db.databaseName = server.database();
    db.quoteStart = db.quoteEnd = QStringLiteral("\"");
    TdmUniDac module;
    // Eight hex digits of a UUID, without braces or dashes, keep the name a plain identifier and
    // apart from other views on the shared server.
    QString name = QStringLiteral("do_view_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QString sql = QStringLiteral("SELECT 1 AS one");
    QString error;
    ASSERT_TRUE(DoView(module, source, QStringLiteral("CREATE"), name, sql, error))
        << error.toStdString();
    // The direct route has to leave the data module closed once the view work is done.
    EXPECT_FALSE(module.IsOpen());
    QString shown;
    EXPECT_TRUE(DoView(module, source, QStringLiteral("DROP"), name, shown, error));

    // Just the connect method changes. DoView now uses the string "Nothing=1", so the error
    // concerns the string and not a missing view.
    db.connectMethod = QStringLiteral("URL");
    EXPECT_FALSE(DoView(module, source, QStringLiteral("DROP"), name, shown, error));
    EXPECT_EQ(error, name + QStringLiteral(": The connection string names neither a DSN nor a "
                                           "Driver."));
}

TEST(DoView, QueryBuilderFollowsTheConnectedKind)
{
    ViewSource source;
    source.databaseCount = 1;
    // Differs from what the fields below would give, so the first half shows that the result is
    // built from the fields and not copied from here.
    source.workbenchConnStr = QStringLiteral("Driver={x};Database=d");
    source.database.databaseType = QStringLiteral("ODBC");
    source.database.productText = QStringLiteral("MySQL 8.0");
    source.database.userId = QStringLiteral("web");
    // The semicolon would end the value early, so it must be quoted: "p;w" in double quotes in the
    // provider string, {p;w} in braces in the ODBC form.
    source.database.password = QStringLiteral("p;w");
    source.database.databaseName = QStringLiteral("Shop");
    QueryBuilderSetup setup = PrepareQueryBuilder(source);
    // The kind comes from the product text: the database type says ODBC, but "MySQL 8.0" gives
    // dbMySQL.
    EXPECT_EQ(setup.kind, dbMySQL);
    EXPECT_EQ(setup.builderType, qbMySQL);
    EXPECT_EQ(setup.connStr,
              QStringLiteral("Provider=MSDASQL.1;Password=\"p;w\";User ID=web;Data Source=Shop"));
    // The string opens the data source through ODBC with the account as given.
    platform::QtSqlConnectionParams params;
    QString error;
    ASSERT_TRUE(platform::ToQtSqlConnection(setup.connStr, params, error));
    EXPECT_EQ(params.database, QStringLiteral("Shop;PWD={p;w};UID=web"));

    source.database.databaseType = QStringLiteral("CONNECTIONSTRING");
    source.database.productText = QStringLiteral("SQLite 3");
    setup = PrepareQueryBuilder(source);
    // A product without a builder of its own gets dbOther and the general qbSQL, and the page's
    // string passes through unchanged.
    EXPECT_EQ(setup.kind, dbOther);
    EXPECT_EQ(setup.builderType, qbSQL);
    EXPECT_EQ(setup.connStr, source.workbenchConnStr);
    source.databaseCount = 0;
    EXPECT_EQ(PrepareQueryBuilder(source).kind, dbOther);
}

// The page shows what the view work reports.
TEST(DoView, ThePageShowsTheFailure)
{
    REQUIRE_SQLITE_DRIVER();
    QTemporaryDir dir;
    const QString file = SqliteFile(dir, QStringLiteral("page.db"));
    auto engine = std::make_shared<BVP>();
    engine->NewProject(QStringLiteral("p"));
    ASSERT_TRUE(engine->ConnectDatabase(file, QStringLiteral("CONNECTIONSTRING"), {}, {}, false,
                                        QStringLiteral("Driver=SQLite3;Database=") + file, {}, {},
                                        {}, {}, {}, {}, {}, {}, {}))
        << engine->LastError().toStdString();
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    DatabasePage page;
    DatabasePageHost host;
    // The lambda holds its own shared pointer, so the engine lives as long as the host's copy of
    // it.
    host.engine = [engine] { return engine; };
    page.SetHost(host);
    page.LoadDbTypes(DetectInstalledClients());
    page.TabDatabaseShow();
    // LoadDbTypes must fill the list before TabDatabaseShow can select the connected type in it;
    // the DROP below depends on that selection.
    ASSERT_EQ(page.cbDbType()->currentText(), QStringLiteral("Connection String"));
    QString name = QStringLiteral("missing");
    QString sql;
    EXPECT_FALSE(page.DoView(QStringLiteral("DROP"), name, sql));
    // Exactly one message: a failure is reported once, not by both the view work and the page.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().type, MsgDlgType::Error);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("missing: ")))
        << messages.last().text.toStdString();
    EXPECT_EQ(page.PrepareQueryBuilder().connStr,
              QStringLiteral("Driver=SQLite3;Database=") + file);
}

} // namespace
