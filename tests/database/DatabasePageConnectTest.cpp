// Connecting through the Database page with the real engine: SQLite through its ODBC driver,
// PostgreSQL through a raw connection string and MariaDB as "MySQL", on real servers.

#include "database/DatabasePage.h"
#include "engine/AdoTypes.h"
#include "engine/BVP.h"
#include "platform/MruList.h"
#include "platform/SettingsStore.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/MessageService.h"

#include "support/DbServers.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <functional>

#include <cstdlib>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::database;
using brimvale::test::MariaDbServer;
using brimvale::test::PostgresServer;
using brimvale::test::UniqueName;

namespace
{

// A fresh database on a server, with one table of typical columns and a view.
bool CreateServerDatabase(const brimvale::test::DbServer& server, bool postgres,
                          const QString& name)
{
    // The columns cover an integer, a text, a decimal and a boolean, so that the tests can compare
    // the field types the engine reads. MariaDB stores BOOLEAN as a small integer, so only the
    // PostgreSQL test checks the type of paid.
    const QString table = QStringLiteral(
        "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40) NOT NULL, "
        "total NUMERIC(10,2), paid BOOLEAN)");
    const QString view = QStringLiteral("CREATE VIEW open_orders AS SELECT id, customer FROM "
                                        "orders");
    if (postgres) {
        // A PostgreSQL connection is bound to one database, so the administrator creates it here
        // and the table is made over a second connection to the new database. That connection logs
        // in as the server's ordinary user, who is named as owner.
        if (!server.adminSql(
                QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, server.user())))
            return false;
        // Qt keeps connections in one registry for the whole program, and adding a name twice
        // replaces the earlier connection, so each setup takes a fresh name.
        const QString conn = UniqueName("setup");
        bool ok = false;
        {
            // The database handle and the query live only in this block. Both must be gone before
            // removeDatabase, or Qt warns that the connection is still in use; ok is declared
            // outside to carry the result out.
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", conn);
            db.setHostName(server.host());
            db.setPort(server.port());
            db.setDatabaseName(name);
            db.setUserName(server.user());
            db.setPassword(server.password());
            ok = db.open();
            QSqlQuery q(db);
            // The chain stops at the first failure, so the view is not tried when the table could
            // not be made.
            ok = ok && q.exec(table) && q.exec(view);
        }
        QSqlDatabase::removeDatabase(conn);
        return ok;
    }
    // MySQL can switch databases within one connection, so one script creates the database,
    // selects it and fills it. Giving arg all three values at once replaces the markers in a
    // single pass, so text inside a value is not taken for a marker.
    return server.adminSql(
        QStringLiteral("CREATE DATABASE %1; USE %1; %2; %3;").arg(name, table, view));
}

// Runs the page against a real engine while the host around it is a set of recorders: the
// callbacks count calls and keep the last label, status texts and Generate state. Message boxes go
// to m_messages, so a test queues an answer first, triggers the page and then reads what was
// asked. Members are destroyed in reverse order, so the page goes before the engine pointer, the
// settings and the message service declared above it.
class DatabasePageConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(brimvale::test::OdbcTestConfig().isEmpty());
        ASSERT_TRUE(m_dir.isValid());
        // The settings file lies in the test's own temporary directory, so the histories start
        // empty and can be compared as whole lists.
        m_settings = std::make_unique<platform::SettingsStore>(m_dir.filePath("settings.ini"));
        m_engine = std::make_shared<BVP>();
        DatabasePageHost host;
        // The callback hands out the fixture's shared pointer, so the page and the tests work on
        // the same engine.
        host.engine = [this] { return m_engine; };
        host.settings = m_settings.get();
        host.databaseLabel = [this] { return m_label; };
        host.setDatabaseLabel = [this](const QString& label) { m_label = label; };
        host.browseData = [this] {
            ++m_browsed;
            // As the tree does: its root shows the project's database name.
            m_label = m_engine->Project()->Database()->DatabaseName();
        };
        host.clearWorkbench = [this] {
            ++m_cleared;
            // The count is taken at the moment of clearing, because a reconnect that follows
            // raises it again and would hide the state in between.
            m_countWhenCleared = m_engine->DatabaseCount();
        };
        // The panel number is used directly as an index into m_status, so it must lie between 0
        // and 3.
        host.setStatusPanel = [this](int panel, const QString& text) { m_status[panel] = text; };
        host.setGenerateEnabled = [this](bool on) { m_generate = on; };
        host.securityType = [] { return QStringLiteral("None"); };
        m_page.SetHost(host);
        // The types on offer depend on what the machine has installed, which is why tests look for
        // MySQL in the list before they select it.
        m_page.LoadDbTypes(DetectInstalledClients());
    }

    // Builds the file with Qt's own SQLite driver; the page later reads it through ODBC. Each call
    // gives a new file, with one table named customers for the tests to find.
    QString sqliteFile()
    {
        const QString file = m_dir.filePath(UniqueName("shop") + ".db");
        const QString conn = UniqueName("sqlite");
        {
            // The handle and the query end with this block, so that the connection is unused when
            // removeDatabase is called.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", conn);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)"));
        }
        QSqlDatabase::removeDatabase(conn);
        return file;
    }

    // A failed ASSERT leaves only this helper and the calling test runs on, so a type that may be
    // absent has to be checked by the caller beforehand.
    void selectType(const QString& type)
    {
        const int index = m_page.cbDbType()->findText(type);
        ASSERT_GE(index, 0) << type.toStdString();
        m_page.cbDbType()->setCurrentIndex(index);
    }

    // The click handler is called directly, so the page need not be visible. Any question it asks
    // is answered by the recorder before the call returns.
    void connectRaw(const QString& connStr)
    {
        selectType("Connection String");
        m_page.SetFieldText("edConnStr", connStr);
        m_page.BtnConnectClick();
    }

    // Takes the password separately from the server, so that one test can connect properly first
    // and then with a wrong password.
    void connectMySql(const MariaDbServer& server, const QString& database, const QString& password)
    {
        selectType("MySQL");
        m_page.SetFieldText("cbDbServer", server.host());
        m_page.SetFieldText("edDbPort", QString::number(server.port()));
        m_page.SetFieldText("cbDbName", database);
        m_page.SetFieldText("edUID", server.user());
        m_page.SetFieldText("edPWD", password);
        m_page.BtnConnectClick();
    }

    // Gives null as long as no project exists, which is the case until a connect has started one.
    // Tests that dereference the result must have connected first.
    BVPDatabasePtr database() const
    {
        return m_engine->Project() ? m_engine->Project()->Database() : BVPDatabasePtr();
    }

    // Returns -1 for a missing table or field, so a comparison with a type constant fails with a
    // readable number instead of following a null pointer. It needs a connected database.
    int fieldType(const QString& table, const QString& field) const
    {
        const BVPTablePtr t = database()->Tables()->Find(table);
        if (!t)
            return -1;
        const BVPFieldPtr f = t->Fields()->Item(field);
        return f ? int(f->FldType()) : -1;
    }

    // Loads a new list from the settings each time, so it shows what was really stored and not
    // what the page holds in memory.
    QStringList history(const char* section, int capacity) const
    {
        platform::MruList list(QLatin1String(section), capacity);
        list.Load(*m_settings);
        return list.Items();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::SettingsStore> m_settings;
    BVPPtr m_engine;
    RecordingMessageService m_messages;
    // Refers to m_messages and must therefore stay declared after it. Standing before m_page, it
    // is in place when the page is built and is still there when the page is destroyed.
    ScopedMessageService m_scoped{m_messages};
    DatabasePage m_page;
    QString m_label;
    int m_browsed = 0;
    int m_cleared = 0;
    // Starts at -1 so that "never cleared" differs from "cleared with no database", which is 0.
    int m_countWhenCleared = -1;
    bool m_generate = false;
    QString m_status[4];
};

} // namespace

TEST_F(DatabasePageConnectTest, SqliteConnectsAsksBeforeReconnectingAndKeepsOnCancel)
{
    REQUIRE_SQLITE_DRIVER();
    const QString file = sqliteFile();
    const QString connStr = "Driver=SQLite3;Database=" + file;
    connectRaw(connStr);
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    ASSERT_EQ(m_engine->DatabaseCount(), 1);
    EXPECT_TRUE(m_engine->ProjectOpen()); // a new project was started for the connect
    EXPECT_TRUE(database()->Tables()->Find("customers"));
    EXPECT_EQ(database()->DatabaseType(), "CONNECTIONSTRING");
    EXPECT_EQ(database()->ConnectionString(), connStr);
    // The label is set by the browseData callback from the project's database name, which for
    // SQLite is the full path of the file.
    EXPECT_EQ(m_label, file);
    EXPECT_EQ(m_browsed, 1);
    EXPECT_EQ(m_status[0], file + "  ");
    EXPECT_EQ(m_status[3], "");
    EXPECT_TRUE(m_page.BtnConnect()->isEnabled());
    EXPECT_EQ(history(platform::mru::ConnStrList, 10), QStringList{connStr});

    // Connecting to the same database asks first; Cancel keeps everything.
    m_messages.answer(mrCancel);
    // The answer has to be queued before the click, since the question is asked and answered
    // inside this call.
    m_page.BtnConnectClick();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);
    EXPECT_TRUE(m_messages.last().text.startsWith(
        "Are you sure you want to connect to the database '" + file + "' again?"));
    EXPECT_EQ(m_cleared, 0);
    EXPECT_EQ(m_browsed, 1);
    EXPECT_EQ(m_label, file);

    // OK removes the current database and connects again, passing through "not connected".
    m_messages.answer(mrOk);
    m_page.BtnConnectClick();
    // The recorder keeps the earlier question, so 2 means that this click added the question and
    // no error after it.
    EXPECT_EQ(m_messages.count(), 2);
    EXPECT_EQ(m_cleared, 1);
    // The old database had already left the engine when the workbench was cleared; the count is
    // back at 1 only after the new connect, as checked below.
    EXPECT_EQ(m_countWhenCleared, 0);
    EXPECT_EQ(m_browsed, 2);
    // The value comes from the host's securityType callback, so the reconnect has passed it on to
    // the project.
    EXPECT_EQ(m_engine->Project()->SecurityType(), "None");
    EXPECT_EQ(m_engine->DatabaseCount(), 1);
}

TEST_F(DatabasePageConnectTest, EmptyDatabaseNameSaysSoAndKeepsTheCurrentDatabase)
{
    REQUIRE_SQLITE_DRIVER();
    const QString file = sqliteFile();
    connectRaw("Driver=SQLite3;Database=" + file);
    ASSERT_EQ(m_engine->DatabaseCount(), 1);

    // The database is named by an empty value, so the check on the name has to refuse it although
    // a database is connected.
    connectRaw("Driver=SQLite3;Database=");
    // Exactly one message: the missing name is reported before the page asks whether to connect
    // again, so no answer is queued here.
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Please enter database name.");
    EXPECT_EQ(m_cleared, 0); // nothing was removed
    EXPECT_EQ(m_label, file);
    EXPECT_EQ(database()->ConnectionString(), "Driver=SQLite3;Database=" + file);
}

TEST_F(DatabasePageConnectTest, RemovingAndReconnecting)
{
    REQUIRE_SQLITE_DRIVER();
    const QString file = sqliteFile();
    connectRaw("Driver=SQLite3;Database=" + file);
    ASSERT_EQ(m_engine->DatabaseCount(), 1);
    int removed = 0;
    QObject::connect(&m_page, &DatabasePage::databaseRemoved, &m_page, [&] { ++removed; });
    // Set by hand so that the false checked below can only have come from the page.
    m_generate = true;
    // The argument tells whether the application is closing. With false, the label, the workbench
    // and Generate are all reset.
    m_page.RemoveDB(false);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(m_label, "");
    EXPECT_EQ(m_cleared, 1);
    // Nothing is connected any more: every "database connected" guard holds and Generate is
    // off.
    EXPECT_EQ(m_engine->DatabaseCount(), 0);
    EXPECT_FALSE(m_generate);

    // With no current database there is no question.
    int connected = 0;
    QObject::connect(&m_page, &DatabasePage::connected, &m_page, [&] { ++connected; });
    // The page still holds the connection string after the removal, so a click alone connects to
    // the same file again.
    m_page.BtnConnectClick();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(m_label, file);
    EXPECT_TRUE(database()->Tables()->Find("customers"));

    // While the application closes the workbench is left as it is.
    m_page.RemoveDB(true);
    // Both values are those from before the call: the label of the reconnect, and the single
    // clearing done by the first RemoveDB.
    EXPECT_EQ(m_label, file);
    EXPECT_EQ(m_cleared, 1);
}

TEST_F(DatabasePageConnectTest, PostgreSqlThroughAConnectionString)
{
    auto& pg = PostgresServer::shared();
    REQUIRE_SERVER(pg);
    // A running server is not enough here, because the page reaches it through the ODBC driver.
    if (!brimvale::test::OdbcDriverInstalled("psqlodbcw.so"))
        BRIMVALE_MISSING_TOOL("PostgreSQL ODBC driver not installed");
    const QString name = UniqueName("page_pg_");
    ASSERT_TRUE(CreateServerDatabase(pg, true, name));
    // Host and port fill the first two markers one after the other. The last call then gives the
    // name, user and password together, so %3, %4 and %5 are filled in one pass and a percent sign
    // inside a value is left alone.
    const QString connStr = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;"
                                           "Database=%3;Uid=%4;Pwd=%5")
                                .arg(pg.host())
                                .arg(pg.port())
                                .arg(name, pg.user(), pg.password());
    connectRaw(connStr);
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(m_label, name);
    EXPECT_TRUE(database()->DatabaseVersion().contains("PostgreSQL"));
    // fieldType gives -1 for anything the engine did not read, so these lines also show that the
    // columns arrived.
    EXPECT_EQ(fieldType("orders", "id"), engine::ado::adInteger);
    EXPECT_EQ(fieldType("orders", "customer"), engine::ado::adVarWChar);
    EXPECT_EQ(fieldType("orders", "total"), engine::ado::adNumeric);
    EXPECT_EQ(fieldType("orders", "paid"), engine::ado::adBoolean);
    EXPECT_TRUE(database()->Tables()->Find("open_orders"));

    // The password shows nowhere: memo, history, status bar.
    EXPECT_FALSE(m_page.mmConnStr()->toPlainText().contains(pg.password()));
    // The full string stays available for the site; only what is displayed or stored in the
    // history loses the password.
    EXPECT_TRUE(m_page.SiteConnString().contains(pg.password()));
    const QStringList kept = history(platform::mru::ConnStrList, 10);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(kept.first().contains(pg.password())) << kept.first().toStdString();
    // Only the password may be taken out of the kept entry; the rest must still name the database.
    EXPECT_TRUE(kept.first().contains("Database=" + name));
    EXPECT_FALSE(m_status[0].contains(pg.password()));
}

TEST_F(DatabasePageConnectTest, UnknownPostgreSqlDatabaseShowsTheEngineError)
{
    auto& pg = PostgresServer::shared();
    REQUIRE_SERVER(pg);
    if (!brimvale::test::OdbcDriverInstalled("psqlodbcw.so"))
        BRIMVALE_MISSING_TOOL("PostgreSQL ODBC driver not installed");
    connectRaw(QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=nosuch_db;"
                              "Uid=%3;Pwd=%4")
                   .arg(pg.host())
                   .arg(pg.port())
                   .arg(pg.user(), pg.password()));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    // The page passes on the engine's text unchanged, so the password has to be absent from the
    // engine's own message.
    EXPECT_EQ(m_messages.last().text, m_engine->LastError());
    EXPECT_FALSE(m_messages.last().text.contains(pg.password()));
    EXPECT_EQ(m_engine->DatabaseCount(), 0);
    EXPECT_EQ(m_label, "");
    EXPECT_EQ(m_browsed, 0);
    // A string enters the history only when its connection succeeded.
    EXPECT_TRUE(history(platform::mru::ConnStrList, 10).isEmpty());
}

TEST_F(DatabasePageConnectTest, MariaDbAsMySqlRefillsListsAndRefusesAWrongPassword)
{
    auto& my = MariaDbServer::shared();
    REQUIRE_SERVER(my);
    // The type is offered only with the right client installed, and selectType would fail without
    // it.
    if (m_page.cbDbType()->findText("MySQL") < 0)
        BRIMVALE_MISSING_TOOL(
            "no MySQL client (MariaDB ODBC driver and Qt's MySQL driver) installed");
    const QString name = UniqueName("page_my_");
    ASSERT_TRUE(CreateServerDatabase(my, false, name));

    connectMySql(my, name, my.password());
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    // The type stays "MySQL" although the server is MariaDB.
    EXPECT_EQ(database()->DatabaseType(), "MySQL");
    EXPECT_EQ(database()->DatabaseName(), name);
    EXPECT_TRUE(database()->DatabaseVersion().contains("MySQL"));
    EXPECT_EQ(fieldType("orders", "id"), engine::ado::adInteger);
    EXPECT_EQ(fieldType("orders", "customer"), engine::ado::adVarWChar);
    EXPECT_EQ(fieldType("orders", "total"), engine::ado::adNumeric);
    EXPECT_EQ(history(platform::mru::ServerList, 10), QStringList{my.host()});
    EXPECT_FALSE(m_page.mmConnStr()->toPlainText().contains(my.password()));

    // Showing the page refills it from the project.
    for (const char* field : {"cbDbServer", "edDbPort", "cbDbName", "edUID", "edPWD"})
        m_page.SetFieldText(field, QString());
    // The fields are blank and the type is moved to the first entry, so the values found after
    // TabDatabaseShow must come from the project.
    m_page.cbDbType()->setCurrentIndex(0);
    m_page.TabDatabaseShow();
    EXPECT_EQ(m_page.cbDbType()->currentText(), "MySQL");
    EXPECT_EQ(m_page.FieldText("cbDbServer"), my.host());
    EXPECT_EQ(m_page.FieldText("edDbPort"), QString::number(my.port()));
    EXPECT_EQ(m_page.FieldText("cbDbName"), name);
    EXPECT_EQ(m_page.FieldText("edUID"), my.user());
    EXPECT_TRUE(m_page.IsItemShown("cbDbServer"));
    // The layout has to follow the refilled type too: the server field is shown and the file field
    // is hidden.
    EXPECT_FALSE(m_page.IsItemShown("FileOpenEdit"));

    // The database list of the server holds the new database.
    m_page.cbDbNameDropDown();
    auto* names = m_page.findChild<QComboBox*>("cbDbName");
    // The list is filled by the drop-down handler from the server in the fields, so it depends on
    // the refill above having worked.
    EXPECT_GE(names->findText(name), 0);
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();

    // A wrong password: the engine's error and the project's values as they were, but the
    // removed database does not come back: nothing is connected, the tree and label are
    // empty and Generate is off.
    m_page.SetFieldText("cbDbName", name);
    m_messages.answer(mrOk); // "connect again?"
    // Earlier steps may already have cleared the workbench, so the test compares with this value
    // and not with a fixed count.
    const int cleared = m_cleared;
    m_generate = true;
    connectMySql(my, name, "wrong-secret");
    // The first message is the question answered with OK, the second is the error of the failed
    // connect.
    ASSERT_EQ(m_messages.count(), 2);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_FALSE(m_messages.last().text.isEmpty());
    EXPECT_FALSE(m_messages.last().text.contains("wrong-secret"));
    // The project and the engine's list of connected databases are separate states: the project
    // keeps its old password and tables while the engine counts no database.
    EXPECT_EQ(database()->Password(), my.password());
    EXPECT_TRUE(database()->Tables()->Find("orders"));
    EXPECT_EQ(m_engine->DatabaseCount(), 0);
    EXPECT_EQ(m_label, "");
    EXPECT_GT(m_cleared, cleared);
    EXPECT_FALSE(m_generate);
    // The button has to be usable after a failure as well, or the user could not try again.
    EXPECT_TRUE(m_page.BtnConnect()->isEnabled());
}

TEST_F(DatabasePageConnectTest, FieldChecksAndThePortRefuseBeforeAnythingChanges)
{
    selectType("Microsoft Access");
    // The file is never created, so the page must refuse by itself before a project is started.
    m_page.SetFieldText("FileOpenEdit", m_dir.filePath("missing.mdb"));
    m_page.BtnConnectClick();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Access database does not exist.");
    EXPECT_FALSE(m_engine->ProjectOpen());

    if (m_page.cbDbType()->findText("MySQL") >= 0) {
        selectType("MySQL");
        m_page.SetFieldText("cbDbServer", "db");
        // Taken before the bad port is entered, to show that a refused value does not reach the
        // connection string.
        const QString before = m_page.mmConnStr()->toPlainText();
        m_page.SetFieldText("edDbPort", "12a");
        // The port is checked as soon as the field changes: the count goes from 1 to 2 without a
        // click on Connect.
        ASSERT_EQ(m_messages.count(), 2);
        EXPECT_EQ(m_messages.last().text, "Port number is not a valid integer");
        EXPECT_EQ(m_page.mmConnStr()->toPlainText(), before);
        // An empty port is accepted, so the next complaint is about the database name.
        m_page.SetFieldText("edDbPort", "");
        m_page.BtnConnectClick(); // no database name
        EXPECT_EQ(m_messages.last().text, "Please enter database name.");
        EXPECT_FALSE(m_engine->ProjectOpen());
    }
}

TEST_F(DatabasePageConnectTest, LayoutFollowsTheType)
{
    // Each case names some fields that must be visible and some that must not. The password field
    // belongs to the first two types but is hidden for a connection string, which carries the
    // password itself.
    const struct {
        const char* type;
        QStringList shown;
        QStringList hidden;
    } cases[] = {
        {"Microsoft Access",
         {"FileOpenEdit", "edMappath", "edPWD"},
         {"cbDbServer", "edUID", "edConnStr", "chkOracleDirect"}},
        {"ODBC", {"edDSN", "edUID", "edPWD"}, {"FileOpenEdit", "cbDbName", "cbSchema"}},
        {"Connection String", {"edConnStr"}, {"edPWD", "edUID", "edDSN"}},
    };
    // The page is reused from case to case, so the order matters too: FileOpenEdit, shown for
    // Access, has to disappear when ODBC is selected, and edDSN when the connection string
    // follows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        selectType(c.type);
        for (const QString& name : c.shown)
            EXPECT_TRUE(m_page.IsItemShown(name)) << name.toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(m_page.IsItemShown(name)) << name.toStdString();
    }
    // The memo masks the password; the site string keeps it.
    selectType("ODBC");
    m_page.SetFieldText("edDSN", "Shop");
    m_page.SetFieldText("edPWD", "s3cret");
    EXPECT_FALSE(m_page.mmConnStr()->toPlainText().contains("s3cret"));
    EXPECT_TRUE(m_page.SiteConnString().contains("s3cret"));
    // For a data source the database name is the DSN in upper case, so "Shop" becomes "SHOP".
    EXPECT_EQ(m_page.GetDatabaseName(), "SHOP");
}

// The connection string's password is masked in its field as in the memo, and shown only on
// demand; the connection takes the string as typed either way.
TEST_F(DatabasePageConnectTest, TheConnectionStringsPasswordShowsOnlyOnDemand)
{
    selectType("Connection String");
    // Nothing is connected in this test, so the server named here need not exist.
    const QString connStr =
        "Driver={PostgreSQL Unicode};Server=db;Database=shop;Uid=web;Pwd=s3cret";
    m_page.SetFieldText("edConnStr", connStr);
    auto* box = m_page.findChild<QComboBox*>("edConnStr");
    auto* show = m_page.findChild<QToolButton*>("edConnStrShow");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(box->currentText().contains("s3cret")) << box->currentText().toStdString();
    EXPECT_TRUE(box->currentText().contains("Uid=web"));
    EXPECT_TRUE(box->lineEdit()->isReadOnly()); // a masked text is not typed over
    EXPECT_FALSE(m_page.mmConnStr()->toPlainText().contains("s3cret"));
    // The box holds the masked text while the page keeps the real one. Both Fields and FieldText
    // must return the real one, or a connect would send the mask as the password.
    EXPECT_EQ(m_page.Fields().connStr, connStr);
    EXPECT_EQ(m_page.FieldText("edConnStr"), connStr);

    show->click();
    EXPECT_EQ(box->currentText(), connStr);
    EXPECT_FALSE(box->lineEdit()->isReadOnly());
    // Selecting everything first makes the typed text replace the old string instead of being
    // added to it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "Driver={SQLite3};Database=shop.db;Pwd=x1");
    EXPECT_EQ(m_page.Fields().connStr, "Driver={SQLite3};Database=shop.db;Pwd=x1");
    show->click();
    EXPECT_FALSE(box->currentText().contains("x1")) << box->currentText().toStdString();
    // Masking the display again must leave the newly typed string untouched.
    EXPECT_EQ(m_page.Fields().connStr, "Driver={SQLite3};Database=shop.db;Pwd=x1");

    // A string without a password stays as typed and can be edited at once.
    m_page.SetFieldText("edConnStr", "DSN=Shop");
    // With nothing to mask, the shown and the real text are the same, so the box need not be
    // read-only.
    EXPECT_EQ(box->currentText(), "DSN=Shop");
    EXPECT_FALSE(box->lineEdit()->isReadOnly());
    m_page.ClearFields();
    // Clearing must drop the real text kept behind the mask as well, not only what the box shows.
    EXPECT_EQ(m_page.Fields().connStr, "");
    EXPECT_EQ(box->currentText(), "");
}

// A password typed into the box shows while the box has the focus and is masked once the
// focus leaves it, by Tab or by a click on Connect; the connection takes the string as typed.
TEST_F(DatabasePageConnectTest, ATypedPasswordIsMaskedOnceTheBoxLosesTheFocus)
{
    REQUIRE_SQLITE_DRIVER();
    const QString file = sqliteFile();
    selectType("Connection String");
    m_page.show();
    QApplication::setActiveWindow(&m_page);
    // Focus changes are only delivered properly in an active window, so the page is shown and
    // waited for before any key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
    auto* box = m_page.findChild<QComboBox*>("edConnStr");
    auto* connect = m_page.findChild<QPushButton*>("BtnConnect");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(connect, nullptr);
    const QString typed = "Driver={SQLite3};Database=" + file + ";Pwd=s3cret";

    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClicks(box, typed);
    EXPECT_EQ(box->currentText(), typed) << "shown while typed";
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_FALSE(box->hasFocus());
    EXPECT_FALSE(box->currentText().contains("s3cret")) << box->currentText().toStdString();
    EXPECT_TRUE(box->currentText().contains("Database=" + file));
    // Leaving the box changes only its display; the string used for connecting is still the one
    // typed.
    EXPECT_EQ(m_page.Fields().connStr, typed);

    // Typed again after Show and hidden again, then Connect clicked straight from the box.
    m_page.findChild<QToolButton*>("edConnStrShow")->click();
    box->setFocus(Qt::MouseFocusReason);
    box->lineEdit()->selectAll();
    // The added "2" makes the password s3cret2, so the string that reaches the engine can be told
    // from the one typed earlier.
    QTest::keyClicks(box, typed + "2");
    m_page.findChild<QToolButton*>("edConnStrShow")->click();
    box->setFocus(Qt::MouseFocusReason);
    // A real mouse click is needed here: it moves the focus from the box to the button and
    // connects in one step, which BtnConnectClick alone would not do.
    QTest::mouseClick(connect, Qt::LeftButton);
    EXPECT_FALSE(box->hasFocus());
    EXPECT_FALSE(box->currentText().contains("s3cret")) << box->currentText().toStdString();
    ASSERT_EQ(m_engine->DatabaseCount(), 1) << m_messages.texts().join("\n").toStdString();
    // The masking on loss of focus comes together with the connect, and the engine must still
    // receive the real string.
    EXPECT_EQ(database()->ConnectionString(), typed + "2");
    m_page.hide();
}

// Keys that edit a masked text show the real text and work on it where the cursor stands;
// keys that only move leave it masked.
TEST_F(DatabasePageConnectTest, KeysTypedIntoAMaskedStringWorkOnTheRealText)
{
    selectType("Connection String");
    m_page.show();
    QApplication::setActiveWindow(&m_page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_page));
    auto* box = m_page.findChild<QComboBox*>("edConnStr");
    ASSERT_NE(box, nullptr);
    // The password stands in the middle, so an edit at either end shows whether the cursor kept
    // its place when the real text came back.
    const QString typed = "Driver={SQLite3};Pwd=s3cret;Database=shop.db";
    struct Case {
        const char* name;
        // The keys are kept as a function because they may be sent only after the loop has set the
        // text, masked it and given the box the focus.
        std::function<void()> keys;
        QString expected;
    };
    const Case cases[] = {
        {"End, BackSpace",
         [box] {
             // End puts the cursor behind "shop.db" and BackSpace takes off the last letter,
             // leaving "shop.d" with the password intact.
             QTest::keyClick(box, Qt::Key_End);
             QTest::keyClick(box, Qt::Key_Backspace);
         },
         "Driver={SQLite3};Pwd=s3cret;Database=shop.d"},
        {"Home, a letter",
         [box] {
             QTest::keyClick(box, Qt::Key_Home);
             QTest::keyClicks(box, "X");
         },
         "XDriver={SQLite3};Pwd=s3cret;Database=shop.db"},
        {"all selected, typed over",
         [box] {
             box->lineEdit()->selectAll();
             QTest::keyClicks(box, "DSN=a");
         },
         "DSN=a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the text again masks it, so each case starts from the same state whatever the
        // one before left behind.
        m_page.SetFieldText("edConnStr", typed);
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(box->hasFocus());
        ASSERT_FALSE(box->currentText().contains("s3cret")) << box->currentText().toStdString();
        c.keys();
        EXPECT_EQ(m_page.Fields().connStr, c.expected);
        // After an edit the box shows the real text, so it must equal what the page keeps; Tab
        // then masks it again.
        EXPECT_EQ(box->currentText(), c.expected);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(box->currentText().contains("s3cret")) << box->currentText().toStdString();
    }
    // Moving alone shows nothing.
    m_page.SetFieldText("edConnStr", typed);
    box->setFocus(Qt::MouseFocusReason);
    // Left only moves the cursor, so neither the display nor the kept string may change.
    QTest::keyClick(box, Qt::Key_Left);
    EXPECT_FALSE(box->currentText().contains("s3cret"));
    EXPECT_EQ(m_page.Fields().connStr, typed);
    m_page.hide();
}

// The data-source button opens the user's odbc.ini (ODBCINI names it) in the user's editor
// where no ODBC administrator is installed, making it first when there is none yet.
TEST_F(DatabasePageConnectTest, TheDataSourceButtonOpensTheUsersOdbcIni)
{
    selectType("ODBC");
    auto* button = m_page.findChild<QAbstractButton*>("BtnODBC");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    QList<QUrl> opened;
    // Stands in for the desktop: it notes the address and reports success, so no editor is started
    // during the test.
    platform::SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldIni = qgetenv("ODBCINI");
    // PATH and ODBCINI belong to the whole process and the opener is shared as well. The guard
    // puts them back even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] {
        platform::SetUrlOpener({});
        qputenv("PATH", oldPath);
        qputenv("ODBCINI", oldIni);
    });
    QTemporaryDir noPrograms;
    // With an empty directory as the only place to search, no ODBC administrator can be found
    // through PATH and the page has to fall back on the file.
    qputenv("PATH", QFile::encodeName(noPrograms.path()));

    const QString existing = m_dir.filePath("odbc.ini");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[shop]\nDriver=SQLite3\nDatabase=/srv/shop.db\n");
    }
    qputenv("ODBCINI", QFile::encodeName(existing));
    button->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(existing)});
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // An existing file is only opened; its content must stay byte for byte the same.
    EXPECT_EQ(kept.readAll(), "[shop]\nDriver=SQLite3\nDatabase=/srv/shop.db\n");

    const QString missing = m_dir.filePath("home/.odbc.ini");
    // Only the directory is made, so the file itself has to come from the click.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("home")));
    qputenv("ODBCINI", QFile::encodeName(missing));
    opened.clear();
    button->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(missing)});
    ASSERT_TRUE(QFileInfo(missing).isFile());
    {
        QFile made(missing);
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        // Splitting after a final line break leaves an empty last piece, which is why empty lines
        // are allowed beside comments.
        for (const QByteArray& line : made.readAll().split('\n'))
            EXPECT_TRUE(line.isEmpty() || line.startsWith('#'))
                << "only a comment: " << line.data();
    }
    EXPECT_FALSE(QFile::permissions(missing) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther))
        << "data sources may hold passwords";
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();

    // An editor that the desktop cannot start is not told, even once its opener has failed.
    platform::SetUrlOpener({});
    {
        QFile opener(noPrograms.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"$1\" > \"$0.asked\"\nexit 3\n");
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(noPrograms.path()) + ":/bin:/usr/bin");
    button->click();
    // Two things are awaited: the .asked file shows that the script ran, and the absence of
    // QProcess children under the application shows that its end has been handled. The 120000
    // milliseconds are only an upper limit; the wait ends as soon as both hold.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(noPrograms.filePath("xdg-open.asked")) &&
                   QCoreApplication::instance()->findChildren<QProcess*>().isEmpty();
        },
        120000));
    // Lets events that are still queued run, so that a late message would be counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
}

// With few rows shown on a tall page, each label stays beside its field.
TEST_F(DatabasePageConnectTest, LabelsStayBesideTheirFieldsOnATallPage)
{
    selectType("Connection String");
    // One field on a page 900 pixels high leaves much spare height, which a form could spread over
    // its rows.
    m_page.resize(700, 900);
    m_page.show();
    QCoreApplication::processEvents();
    auto* form = m_page.findChild<QFormLayout*>();
    ASSERT_NE(form, nullptr);
    // Stays at -1 until the first visible row, which has no row above it to be measured against.
    int previousBottom = -1;
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        // A row that spans both columns has no item in the field role and must be fetched by the
        // spanning role.
        if (!field)
            field = form->itemAt(row, QFormLayout::SpanningRole);
        // Rows hidden for this type, and items that hold no widget, have no position worth
        // comparing.
        if (!field || !field->widget() || !field->widget()->isVisible())
            continue;
        const QRect f = field->geometry();
        const std::string name = label && label->widget()
                                     ? qobject_cast<QLabel*>(label->widget())->text().toStdString()
                                     : field->widget()->objectName().toStdString();
        if (label && label->widget()) {
            // The centres may differ by at most half the field's height: for a field 30 pixels
            // high, 15 still passes and 16 fails.
            EXPECT_LE(std::abs(label->geometry().center().y() - f.center().y()), f.height() / 2)
                << name;
            // Without this limit a field stretched over the spare height would pass, since its
            // label could still be centred beside it.
            EXPECT_LE(f.height(), 2 * field->widget()->sizeHint().height()) << name;
        }
        // The rows stay together; the spare height goes below them.
        if (previousBottom >= 0)
            EXPECT_LT(f.top() - previousBottom, 30) << name;
        // Only visible rows move this mark, so hidden rows between two shown ones do not count as
        // a gap. With a bottom at 100, the next row may start at 129 but not at 130.
        previousBottom = f.bottom();
    }
}
