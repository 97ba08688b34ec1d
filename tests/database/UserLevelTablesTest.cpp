// Dynamic user level tables on real databases: the static levels migrated into SQLite through
// its ODBC driver, and Create tables and migration on the PostgreSQL and MariaDB test servers.

#include "database/UserLevelTables.h"
#include "configuration/DynamicUserLevels.h"
#include "database/CreateTable.h"
#include "database/DataModule.h"
#include "database/Synchronize.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/BVPTables.h"
#include "support/DbServers.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::configuration;
using brimvale::database::TdmUniDac;
using brimvale::test::DbServer;
using brimvale::test::MariaDbServer;
using brimvale::test::PostgresServer;
using brimvale::test::RunStatements;
using brimvale::test::UniqueName;

namespace
{

// The rows of a query, columns joined by "|", rows by ";"; "error: ..." when it fails.
QString Rows(QSqlDatabase db, const QString& sql)
{
    // The query lives in this function alone, so it is gone before a caller removes the
    // connection, as Qt requires.
    QSqlQuery q(db);
    if (!q.exec(sql))
        return "error: " + q.lastError().text();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        // A NULL cell becomes an empty string here, so the two look alike in the result.
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        rows << cells.join('|');
    }
    return rows.join(';');
}

// Builds the permissions of one object from text: groups of level id, quoted name and mask, parted
// by semicolons. For example, 0,"Default",8;1,"Clerk",12 gives Default 8 and Clerk 12.
std::shared_ptr<TTableSecurity> Security(const QString& text)
{
    auto security = std::make_shared<TTableSecurity>();
    security->SetSecurityAsString(text);
    return security;
}

// Default and Clerk on two objects, with Anonymous masks.
std::vector<UserLevelWrite> Migration(const DynamicLevelNames& names, const QString& projectId,
                                      int clerkOnOrders)
{
    // Clerk's mask on orders is the one mask that varies between calls, so a second migration with
    // another value shows whether the existing row was edited.
    const TableSecurityList levels = {
        {"orders", Security(QStringLiteral("0,\"Default\",8;1,\"Clerk\",%1").arg(clerkOnOrders))},
        {"customers", Security("0,\"Default\",0;1,\"Clerk\",104")}};
    // These masks end up under level -2; the security texts above name just levels 0 and 1.
    const AnonymousList anonymous = {{"orders", 8}, {"customers", 0}};
    return MigrationWrites(names, projectId, anonymous, levels);
}

TEST(UserLevelTables, MigrationOnSqliteThroughOdbcWritesEveryRowOnce)
{
    auto& env = brimvale::test::OdbcEnvironment::instance();
    REQUIRE_SQLITE_DRIVER();
    // The blanks in "User Levels" and "Level ID" make the writes depend on quoted names. The key
    // over Lvl and Tbl forbids a second row for the same pair, so a repeated migration must edit
    // instead of insert.
    const QString file = env.createSqliteDatabase(
        "CREATE TABLE orders (id INTEGER PRIMARY KEY);"
        "CREATE TABLE customers (id INTEGER PRIMARY KEY);"
        "CREATE TABLE \"User Levels\" (\"Level ID\" INTEGER PRIMARY KEY, Name VARCHAR(80));"
        "CREATE TABLE Perms (Lvl INTEGER NOT NULL, Tbl VARCHAR(80) NOT NULL, Permit INTEGER, "
        "PRIMARY KEY (Lvl, Tbl))");
    const QString connStr = brimvale::test::OdbcEnvironment::connectionString(file);
    auto engine = std::make_shared<BVP>();
    engine->NewProject("p");
    ASSERT_TRUE(engine->ConnectDatabase(file, "CONNECTIONSTRING", {}, {}, false, connStr, {}, {},
                                        {}, {}, {}, {}, {}, {}, {}))
        << engine->LastError().toStdString();
    const database::ViewSource source = database::ViewSourceOf(*engine, {}, connStr);
    // The order is level table, its id and name fields, then permission table, its table, level
    // and permission fields.
    const DynamicLevelNames names{"User Levels", "Level ID", "Name",  "Perms",
                                  "Tbl",         "Lvl",      "Permit"};
    // Goes in front of each table name in Perms, so orders is stored as {6F1C}orders.
    const QString projectId = "{6F1C}";

    TdmUniDac module;
    QString error;
    ASSERT_TRUE(
        database::WriteUserLevelRows(module, source, Migration(names, projectId, 12), error))
        << error.toStdString();
    // Migrating again finds every row and edits it.
    ASSERT_TRUE(
        database::WriteUserLevelRows(module, source, Migration(names, projectId, 44), error))
        << error.toStdString();

    const QString check = UniqueName("check");
    {
        // Reads the file with Qt's own SQLite driver, apart from the ODBC path that wrote it. The
        // block ends db before removeDatabase, which must not meet a handle still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", check);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        EXPECT_EQ(Rows(db, "SELECT \"Level ID\", Name FROM \"User Levels\" ORDER BY 1"),
                  "-2|Anonymous;-1|Administrator;0|Default;1|Clerk");
        // Three levels times two tables give six rows. Administrator has a level row but no
        // permission rows, and Clerk on orders shows 44 from the second migration in place of 12.
        EXPECT_EQ(Rows(db, "SELECT Lvl, Tbl, Permit FROM Perms ORDER BY Lvl, Tbl"),
                  "-2|{6F1C}customers|0;-2|{6F1C}orders|8;0|{6F1C}customers|0;0|{6F1C}orders|8;"
                  "1|{6F1C}customers|104;1|{6F1C}orders|44");
    }
    QSqlDatabase::removeDatabase(check);

    // A table that is not there fails with the database's message and writes nothing more.
    DynamicLevelNames missing = names;
    missing.levelTable = "NoSuchTable";
    EXPECT_FALSE(
        database::WriteUserLevelRows(module, source, Migration(missing, projectId, 1), error));
    EXPECT_TRUE(error.contains("NoSuchTable")) << error.toStdString();
}

// Runs the same test against two servers. The parameter picks the Qt driver, the server and the
// database type, and the test works in a database of its own that is dropped afterwards.
class UserLevelTablesServers : public ::testing::TestWithParam<const char*>
{
protected:
    bool postgres() const { return std::string(GetParam()) == "postgres"; }
    const char* driver() const { return postgres() ? "QPSQL" : "QMYSQL"; }
    DbServer& server() const
    {
        // The cast gives both branches the type DbServer&; without it two different server classes
        // would meet in one conditional expression.
        return postgres() ? static_cast<DbServer&>(PostgresServer::shared())
                          : MariaDbServer::shared();
    }
    void TearDown() override
    {
        // Empty when the test ended before choosing a name, so there is nothing to drop. This also
        // runs after a failed ASSERT.
        if (!m_database.isEmpty())
            server().adminSql(QStringLiteral("DROP DATABASE %1").arg(m_database));
    }
    // Opens a fresh connection for each query and removes it again, so none is left from here when
    // TearDown drops the database; PostgreSQL refuses to drop one that is in use. A failed open
    // comes back as "error: " text and so shows up in the comparison.
    QString Query(const QString& sql)
    {
        const QString name = UniqueName("check");
        QString result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver(), name);
            db.setHostName(server().host());
            db.setPort(server().port());
            db.setUserName(server().user());
            db.setPassword(server().password());
            db.setDatabaseName(m_database);
            result = db.open() ? Rows(db, sql) : "error: " + db.lastError().text();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }

    QString m_database;
};

TEST_P(UserLevelTablesServers, CreateTablesThenMigrate)
{
    DbServer& db = server();
    REQUIRE_SERVER(db);
    m_database = UniqueName("bv_levels_");
    // Sent to the server's standing database, since the new one cannot be connected to before it
    // exists.
    RunStatements(driver(), db, db.database(),
                  {QStringLiteral("CREATE DATABASE %1").arg(m_database)});
    RunStatements(driver(), db, m_database,
                  {"CREATE TABLE orders (id INTEGER PRIMARY KEY)",
                   "CREATE TABLE customers (id INTEGER PRIMARY KEY)"});

    auto engine = std::make_shared<BVP>();
    engine->NewProject("p");
    ASSERT_TRUE(engine->ConnectDatabase(m_database, postgres() ? "PostgreSQL" : "MySQL", {}, {},
                                        false, {}, {}, db.host(), QString::number(db.port()),
                                        db.user(), db.password(), {}, {}, {}, {}))
        << engine->LastError().toStdString();
    const BVPProjectPtr project = engine->Project();
    project->SetLoadTablesDynamically(true);

    TdmUniDac module;
    database::CreateUserLevelTablesHost host;
    host.engine = [engine] { return engine; };
    host.module = &module;
    host.programFolder = QStringLiteral(BRIMVALE_SOURCE_DIR) + "/base";
    bool sawDynamicLoadOff = false;
    // Dynamic loading must be off during the synchronisation and on again afterwards, so the flag
    // is sampled inside the callback; once the call has returned it could not be seen.
    host.synchronize = [&] {
        sawDynamicLoadOff = !project->LoadTablesDynamically();
        return database::SynchronizeDB(*engine, false, {});
    };
    // The developer renames the level table and its name field (mixed case, so the database's
    // case applies).
    host.runDialog = [](QDialog& dialog) {
        auto& create = static_cast<database::TfrmCreateTable&>(dialog);
        // The first top item is the level table with its fields as children, child 1 being the
        // name field; column 1 holds the name to create.
        QTreeWidgetItem* levels = create.tlNames()->topLevelItem(0);
        levels->setText(1, "AppLevels");
        levels->child(1)->setText(1, "LevelTitle");
        create.accept();
        return create.result() == QDialog::Accepted;
    };
    const configuration::CreateTablesOutcome created = database::CreateUserLevelTables(host);
    ASSERT_TRUE(created.created) << created.error.toStdString();
    EXPECT_TRUE(sawDynamicLoadOff);
    EXPECT_TRUE(project->LoadTablesDynamically());
    const DynamicLevelNames& n = created.names;
    // AppLevels and LevelTitle come back in lower case, as the database holds them, and the later
    // steps use these returned names.
    EXPECT_EQ(n.values(),
              (QStringList{"applevels", "userlevelid", "leveltitle", "userlevelpermissions",
                           "tablename", "userlevelid", "permission"}));
    // Creating the tables also fills in three fixed levels; Clerk arrives with the migration.
    EXPECT_EQ(Query("SELECT userlevelid, leveltitle FROM applevels ORDER BY 1"),
              "-2|Anonymous;-1|Administrator;0|Default");
    // The project knows the two new tables after the synchronisation.
    EXPECT_NE(project->Database()->Tables()->Find("applevels"), nullptr);
    EXPECT_NE(project->Database()->Tables()->Find("userlevelpermissions"), nullptr);

    // Creating them again fails on the first statement with the database's message.
    const configuration::CreateTablesOutcome again = database::CreateUserLevelTables(host);
    EXPECT_FALSE(again.created);
    EXPECT_FALSE(again.error.isEmpty());
    // An empty password is contained in every string, so the check makes sense just when one is
    // set.
    if (!db.password().isEmpty())
        EXPECT_FALSE(again.error.contains(db.password()));
    // A failed creation must put dynamic loading back too.
    EXPECT_TRUE(project->LoadTablesDynamically());

    const database::ViewSource source = database::ViewSourceOf(*engine, {}, {});
    QString error;
    for (int clerk : {12, 44})
        ASSERT_TRUE(
            database::WriteUserLevelRows(module, source, Migration(n, "{ID}", clerk), error))
            << error.toStdString();
    EXPECT_EQ(Query("SELECT userlevelid, leveltitle FROM applevels ORDER BY 1"),
              "-2|Anonymous;-1|Administrator;0|Default;1|Clerk");
    EXPECT_EQ(Query("SELECT userlevelid, tablename, permission FROM userlevelpermissions "
                    "ORDER BY userlevelid, tablename"),
              "-2|{ID}customers|0;-2|{ID}orders|8;0|{ID}customers|0;0|{ID}orders|8;"
              "1|{ID}customers|104;1|{ID}orders|44");
}

// The generated suffix becomes part of the test name, so a result shows its server; GoogleTest
// accepts letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Servers, UserLevelTablesServers, ::testing::Values("postgres", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
