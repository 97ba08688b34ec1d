// The linked-database connection dialog, the linked tables dialog and the Add Linked Tables
// command, with the real engine: a second SQLite file (an ODBC data source and a raw
// connection string), PostgreSQL through psqlODBC and MariaDB as "MySQL".

#include "database/LinkTablesDialog.h"
#include "database/DataModule.h"
#include "database/DatabaseConnectionDialog.h"
#include "database/LinkTableCommands.h"
#include "database/LinkTableListing.h"
#include "engine/BVP.h"
#include "platform/MruList.h"
#include "platform/SettingsStore.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/MessageService.h"

#include "support/DbServers.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::database;
using brimvale::test::MariaDbServer;
using brimvale::test::OdbcEnvironment;
using brimvale::test::PostgresServer;
using brimvale::test::UniqueName;

namespace
{

// The tables offered for linking. "Order Details" brings a blank that needs quoting, and the view
// cheap shows that views are listed beside tables. The raw literal needs its own delimiter name
// only as a mark; the quotes inside stay unescaped.
const char* const kRatesSql = R"sql(
CREATE TABLE rates (code VARCHAR(3) PRIMARY KEY, rate REAL);
CREATE TABLE "Order Details" (OrderID INTEGER, ProductID INTEGER);
CREATE VIEW cheap AS SELECT code FROM rates WHERE rate < 1;
)sql";

// The first kind is the one a new dialog opens with, which the first test relies on.
const QStringList kKinds{"Microsoft Access", "MySQL", "ODBC", "Connection String"};

// The order of a listing isn't part of what is tested, so both sides of a comparison go through
// this. The list is taken by value and the caller's stays as it was.
QStringList Sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

// Each test gets a project with its own SQLite database and a second SQLite file behind an ODBC
// data source, from which tables can be linked. Messages go to a recorder, so a test can read them
// and answer questions in advance.
class LinkTablesDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OdbcEnvironment& env = OdbcEnvironment::instance();
        REQUIRE_SQLITE_DRIVER();
        ASSERT_TRUE(m_dir.isValid());
        // A settings file in the temporary directory gives each test empty recent lists at the
        // start.
        m_settings = std::make_unique<platform::SettingsStore>(m_dir.filePath("settings.ini"));
        m_rates = env.createSqliteDatabase(QString::fromUtf8(kRatesSql));
        // The ODBC environment is one object for the whole run, so each test needs a data source
        // name of its own.
        m_dsn = UniqueName("bv_rates_");
        env.addDataSource(m_dsn, m_rates);
        // The project's own tables rates and rates2 clash with the linked table rates on purpose;
        // this is why the proposals below come to rates3.
        const QString own = env.createSqliteDatabase(
            QStringLiteral("CREATE TABLE rates (id INTEGER); CREATE TABLE rates2 (id INTEGER);"));
        m_engine = std::make_shared<BVP>();
        m_engine->NewProject(QStringLiteral("shop"));
        ASSERT_TRUE(m_engine->ConnectDatabase(
            QString(), QStringLiteral("SQLITE"), QString(), own, false, QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString()))
            << m_engine->LastError().toStdString();
    }

    // Builds what both dialogs need from the fixture. The lambdas keep a pointer to the fixture
    // and settings is a plain pointer, so a dialog must not outlive the test.
    LinkDialogHost host()
    {
        LinkDialogHost h;
        h.engine = [this] { return m_engine; };
        h.settings = m_settings.get();
        h.kinds = kKinds;
        h.clients = {QStringLiteral("MariaDB Unicode"), QStringLiteral("SQLNCLI11")};
        // Answers whether the project already has a table of that name; proposals and the checks
        // on closing depend on it.
        h.objectExists = [this](const QString& name) {
            return m_engine->Project()->Database()->Tables()->Find(name) != nullptr;
        };
        return h;
    }

    // Changing the index makes the dialog switch its fields, so this has to come before
    // SetFieldText. A missing kind gives -1, and the ASSERT then leaves just this helper, not the
    // calling test.
    void select(TfrmDatabase& dialog, const QString& kind)
    {
        const int index = dialog.cbDbType()->findText(kind);
        ASSERT_GE(index, 0) << kind.toStdString();
        dialog.cbDbType()->setCurrentIndex(index);
    }

    // Registers the SQLite data source through the dialog; the new linked database.
    BVPLinkDatabasePtr addOdbc(const QString& dsn)
    {
        TfrmDatabase dialog(host());
        select(dialog, "ODBC");
        dialog.SetFieldText("edDSN", dsn);
        // OK is called directly and the dialog is never run modally, so no event loop waits for a
        // user.
        dialog.DlgBtnsClickOk();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << m_engine->LastError().toStdString();
        return dialog.Db();
    }

    // The index follows the order in which the test registered the linked databases, starting at
    // 0.
    BVPLinkDatabasePtr link(int index) const
    {
        return m_engine->Project()->LinkDatabases()->Item(index);
    }
    QStringList rows(const TfrmLinkTable& dialog) const
    {
        // Column 0 holds the name in the linked database. Column 1, which the tests edit, holds
        // the name the table gets in the project.
        QStringList names;
        for (int i = 0; i < dialog.tlTables()->topLevelItemCount(); ++i)
            names << dialog.tlTables()->topLevelItem(i)->text(0);
        return names;
    }

    // The directory is declared first and so destroyed last, after the settings store whose file
    // lies in it.
    QTemporaryDir m_dir;
    std::unique_ptr<platform::SettingsStore> m_settings;
    QString m_rates;
    QString m_dsn;
    BVPPtr m_engine;
    RecordingMessageService m_messages;
    // Must stay below m_messages: it is built from a reference to the recorder and has to be
    // destroyed before it.
    ScopedMessageService m_scope{m_messages};
};

} // namespace

// Compares each field with each kind, so a field shown by mistake fails as well as a missing one.
TEST_F(LinkTablesDialog, TheKindDecidesTheFieldsShown)
{
    TfrmDatabase dialog(host());
    EXPECT_EQ(dialog.windowTitle(), "Database Connection");
    EXPECT_EQ(dialog.OkButton()->text(), "Connect");
    EXPECT_EQ(dialog.cbDbType()->currentText(), "Microsoft Access");
    const QStringList all{
        "FileOpenEdit", "edMappath", "cbDbServer", "edDbPort",           "edDSN", "edUID", "edPWD",
        "cbDbName",     "cbSchema",  "edConnStr",  "edOracleServiceName"};
    struct Case {
        QString kind;
        QStringList shown;
    };
    const Case cases[] = {
        {"Microsoft Access", {"FileOpenEdit", "edMappath", "edPWD"}},
        {"MySQL", {"cbDbServer", "edDbPort", "edUID", "edPWD", "cbDbName"}},
        {"ODBC", {"edDSN", "edUID", "edPWD"}},
        {"Connection String", {"edConnStr"}},
    };
    // One dialog goes through all kinds, which also shows that the fields of the previous kind are
    // hidden again.
    for (const Case& c : cases) {
        select(dialog, c.kind);
        for (const QString& name : all)
            EXPECT_EQ(dialog.IsItemShown(name), c.shown.contains(name))
                << c.kind.toStdString() << " " << name.toStdString();
    }
}

// Takes one dialog through three attempts: nothing entered, an unknown source and the real one. A
// failed attempt must leave the dialog open for the next and the project without a linked
// database.
TEST_F(LinkTablesDialog, ConnectRegistersAnOdbcDataSourceAndRefusesAnUnknownOne)
{
    TfrmDatabase dialog(host());
    select(dialog, "ODBC");
    // Nothing chosen: the check's message, and the dialog stays open.
    dialog.DlgBtnsClickOk();
    EXPECT_EQ(m_messages.last().text, "Please select a database first.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.SetFieldText("edDSN", "no_such_source");
    // The password is there to be searched for: whatever the driver reports, the message must not
    // contain it.
    dialog.SetFieldText("edPWD", "Secr3tPw");
    dialog.DlgBtnsClickOk();
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_FALSE(m_messages.last().text.isEmpty());
    EXPECT_FALSE(m_messages.last().text.contains("Secr3tPw"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_engine->Project()->LinkDatabases()->Count(), 0);
    EXPECT_FALSE(dialog.Db());

    dialog.SetFieldText("edDSN", m_dsn);
    dialog.SetFieldText("edPWD", "");
    dialog.DlgBtnsClickOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << m_engine->LastError().toStdString();
    ASSERT_TRUE(dialog.Db());
    // The name is the DSN in upper case, while the connection string keeps the DSN as typed, with
    // empty UID and PWD values.
    EXPECT_EQ(dialog.Db()->DatabaseName(), m_dsn.toUpper());
    EXPECT_EQ(dialog.Db()->ConnectionString(), "DSN=" + m_dsn + ";UID=;PWD=");
    EXPECT_EQ(m_engine->Project()->LinkDatabases()->Count(), 1);
}

TEST_F(LinkTablesDialog, ABadPortIsRefusedAtOnce)
{
    TfrmDatabase dialog(host());
    select(dialog, "MySQL");
    // setText on the edit itself emits textChanged, so the check has to run on the change, without
    // OK being pressed.
    dialog.findChild<QLineEdit*>("edDbPort")->setText("abc");
    ASSERT_GE(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Port number is not a valid integer");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    const int count = m_messages.count();
    // An empty port is allowed, so clearing the field must not add another message.
    dialog.findChild<QLineEdit*>("edDbPort")->setText("");
    EXPECT_EQ(m_messages.count(), count);
}

// The same string ends up in three places: the linked database is named by the file in it, the
// engine keeps it whole, and the recent list stores it without the password.
TEST_F(LinkTablesDialog, ARawConnectionStringIsNamedByItsFileAndRememberedWithoutPassword)
{
    TfrmDatabase dialog(host());
    select(dialog, "Connection String");
    const QString connStr = "Driver={SQLite3};Database=" + m_rates + ";PWD=Secr3tPw";
    dialog.SetFieldText("edConnStr", connStr);
    dialog.DlgBtnsClickOk();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << m_engine->LastError().toStdString();
    EXPECT_EQ(dialog.Db()->DatabaseName(), m_rates);
    EXPECT_EQ(dialog.Db()->DatabaseType(), "CONNECTIONSTRING");
    EXPECT_EQ(dialog.Db()->ConnectionString(), connStr);

    // Loads the list afresh from the settings, which tests what was written there and not what the
    // dialog still holds.
    platform::MruList list("frmDatabase.MRUList4", 4);
    list.Load(*m_settings);
    EXPECT_EQ(list.Items(), QStringList{"Driver={SQLite3};Database=" + m_rates});
    // Its tables list through the same string.
    TfrmLinkTable tables(host());
    tables.FillDatabaseList();
    // Selecting an entry is what fills the table list; FillDatabaseList alone leaves it
    // unselected.
    tables.edDatabase()->setCurrentIndex(0);
    EXPECT_EQ(Sorted(rows(tables)), Sorted({"rates", "Order Details", "cheap"}));
}

// Follows one dialog from opening to closing. Later steps depend on the names and ticks left by
// earlier ones, so the order of the blocks can't be changed freely.
TEST_F(LinkTablesDialog, ListsTicksProposesAndChecksBeforeClosing)
{
    ASSERT_TRUE(addOdbc(m_dsn));
    TfrmLinkTable dialog(host());
    EXPECT_EQ(dialog.windowTitle(), "Add Linked Tables");
    dialog.FillDatabaseList();
    ASSERT_EQ(dialog.edDatabase()->count(), 1);
    EXPECT_EQ(dialog.edDatabase()->itemText(0), m_dsn.toUpper() + " (var: DB1, type: ODBC)");
    // Nothing is selected after filling, even with a single entry, so Remove and Synchronize stay
    // disabled until the user chooses.
    EXPECT_EQ(dialog.edDatabase()->currentIndex(), -1);
    EXPECT_FALSE(dialog.btnRemoveDb()->isEnabled());
    EXPECT_FALSE(dialog.btnSyncDb()->isEnabled());

    // OK without a database.
    dialog.done(QDialog::Accepted);
    // The checks run in done(), so a refused close leaves the result short of Accepted and the
    // dialog can go on being used.
    EXPECT_EQ(m_messages.last().text, "Please select or create a database connection.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.edDatabase()->setCurrentIndex(0);
    EXPECT_TRUE(dialog.btnRemoveDb()->isEnabled());
    EXPECT_EQ(Sorted(rows(dialog)), Sorted({"rates", "Order Details", "cheap"}));

    // The project has rates and rates2: the proposal is rates3; ticking again keeps the name.
    QTreeWidgetItem* rates = dialog.RowOf("rates");
    dialog.ToggleRow(rates);
    EXPECT_EQ(rates->text(1), "rates3");
    dialog.ToggleRow(rates);
    // Unticking changes just the check mark. The proposed name stays, so ticking the row again
    // would not make up a new one.
    EXPECT_EQ(rates->checkState(0), Qt::Unchecked);
    EXPECT_EQ(rates->text(1), "rates3");
    // A typed name stays.
    QTreeWidgetItem* details = dialog.RowOf("Order Details");
    details->setText(1, "Lines");
    dialog.ToggleRow(details);
    EXPECT_EQ(details->text(1), "Lines");
    // A proposal skips the names of ticked rows too.
    QTreeWidgetItem* cheap = dialog.RowOf("cheap");
    // The ticked row's "CHEAP" blocks "cheap" in any case, although the project has no such table;
    // the next free name is cheap2.
    details->setText(1, "CHEAP");
    dialog.ToggleRow(cheap);
    EXPECT_EQ(cheap->text(1), "cheap2");
    // The rates row was unticked above, so just Order Details and cheap count.
    EXPECT_EQ(dialog.TickedRows().size(), 2);

    // Two ticked rows of one name, and an empty name, keep the dialog open.
    cheap->setText(1, "lines");
    details->setText(1, "Lines");
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(m_messages.last().text, "The table name 'lines' is given to another ticked table.");
    // The offending row becomes the current one, so the user sees which name to change.
    EXPECT_EQ(dialog.tlTables()->currentItem(), cheap);
    cheap->setText(1, " ");
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(m_messages.last().text, "Please enter Linked Table Name for 'cheap'");
    cheap->setText(1, "RATES");
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(m_messages.last().text, "The table name 'RATES' already exists in the project.");
    // Neither cheap nor Lines exists in the project and the two differ, so the dialog may now
    // close.
    cheap->setText(1, "cheap");
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Lists a database in which SQLite has made tables of its own, and expects only the user's table.
TEST_F(LinkTablesDialog, SqlitesOwnTablesAreNotOffered)
{
    // AUTOINCREMENT makes SQLite create sqlite_sequence, and ANALYZE creates sqlite_stat1; the
    // index and the row give ANALYZE something to record.
    const QString file = OdbcEnvironment::instance().createSqliteDatabase(
        QStringLiteral("CREATE TABLE serials (id INTEGER PRIMARY KEY AUTOINCREMENT, label TEXT);"
                       "CREATE INDEX serials_label ON serials (label);"
                       "INSERT INTO serials (label) VALUES ('a'); ANALYZE;"));
    const QString dsn = UniqueName("bv_serials_");
    OdbcEnvironment::instance().addDataSource(dsn, file);
    ASSERT_TRUE(addOdbc(dsn));
    TfrmLinkTable dialog(host());
    dialog.FillDatabaseList();
    dialog.edDatabase()->setCurrentIndex(0);
    EXPECT_EQ(rows(dialog), QStringList({"serials"})); // no sqlite_sequence, no sqlite_stat1
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

TEST_F(LinkTablesDialog, AFailingListingEmptiesTheTableList)
{
    // The same data source may be registered twice; each call gives a linked database of its own.
    ASSERT_TRUE(addOdbc(m_dsn));
    ASSERT_TRUE(addOdbc(m_dsn));
    // The second one's data source went away since.
    link(1)->SetDatabaseName("NO_SUCH_SOURCE");
    link(1)->SetPassword("Secr3tPw");
    TfrmLinkTable dialog(host());
    dialog.FillDatabaseList();
    dialog.edDatabase()->setCurrentIndex(0);
    // The list has to hold rows first, or the empty list after the failure would prove nothing.
    ASSERT_EQ(rows(dialog).size(), 3);
    const int before = m_messages.count();
    dialog.edDatabase()->setCurrentIndex(1);
    // The failed listing gives exactly one message, and selecting the entry is enough to cause it.
    ASSERT_EQ(m_messages.count(), before + 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_FALSE(m_messages.last().text.contains("Secr3tPw"));
    EXPECT_TRUE(rows(dialog).isEmpty()) << "no row of the first database under the second";
    EXPECT_TRUE(dialog.TickedRows().isEmpty());
}

// Removal first asks and then may still be refused: a linked database that tables depend on stays,
// and the message names those tables.
TEST_F(LinkTablesDialog, RemovingNamesTheLinkedTablesThatHoldIt)
{
    ASSERT_TRUE(addOdbc(m_dsn));
    ASSERT_TRUE(addOdbc(m_dsn));
    // Both tables are linked to the first database, so the second one stays free and can be
    // removed at the end.
    const QString id = link(0)->Id();
    ASSERT_TRUE(m_engine->AddLinkTable(id, "rates", "fx"));
    ASSERT_TRUE(m_engine->AddLinkTable(id, "cheap", "low"));
    TfrmLinkTable dialog(host());
    dialog.FillDatabaseList();
    dialog.edDatabase()->setCurrentIndex(0);

    // The answer has to be set before the trigger, because the question is asked and answered
    // within that call.
    m_messages.answer(mrCancel);
    dialog.btnRemoveDb()->trigger();
    EXPECT_EQ(m_messages.last().text, "Remove '" + m_dsn.toUpper() + "' from this project?");
    EXPECT_EQ(m_engine->Project()->LinkDatabases()->Count(), 2);

    m_messages.answer(mrOk);
    dialog.btnRemoveDb()->trigger();
    // The message lists the names in the project, fx and low, and not the source names rates and
    // cheap.
    EXPECT_EQ(m_messages.last().text, "The database cannot be removed since the following 2 "
                                      "tables are linked to it: fx, low");
    EXPECT_EQ(m_engine->Project()->LinkDatabases()->Count(), 2);

    dialog.edDatabase()->setCurrentIndex(1);
    m_messages.answer(mrOk);
    dialog.btnRemoveDb()->trigger();
    EXPECT_EQ(m_engine->Project()->LinkDatabases()->Count(), 1);
    EXPECT_EQ(dialog.edDatabase()->count(), 1);
    // After a removal no entry is selected and the table list is empty; the remaining database
    // isn't chosen in place of the removed one.
    EXPECT_EQ(dialog.edDatabase()->currentIndex(), -1);
    EXPECT_TRUE(rows(dialog).isEmpty());
}

TEST_F(LinkTablesDialog, AddAndSynchronizeGoThroughTheConnectionDialog)
{
    TfrmLinkTable dialog(host());
    dialog.FillDatabaseList();
    // Takes the place of the modal run: it gets the connection dialog that the tables dialog has
    // prepared, acts as the user and returns the result.
    dialog.SetDatabaseDialogRunner([&](TfrmDatabase& d) {
        select(d, "ODBC");
        d.SetFieldText("edDSN", m_dsn);
        d.DlgBtnsClickOk();
        return d.result();
    });
    dialog.btnAddDb()->trigger();
    ASSERT_EQ(dialog.edDatabase()->count(), 1);
    EXPECT_EQ(dialog.edDatabase()->currentIndex(), 0) << "the new one is selected";
    EXPECT_EQ(rows(dialog).size(), 3);

    // Synchronize: filled from the linked database, OK reads "Synchronize", the database
    // field disabled; the new connection is a raw string of another file.
    const QString other = OdbcEnvironment::instance().createSqliteDatabase(
        QStringLiteral("CREATE TABLE prices (id INTEGER);"));
    // The new runner replaces the first. Its checks run before any field changes, so they see what
    // Synchronize filled in; the DSN is in upper case because the stored name is.
    dialog.SetDatabaseDialogRunner([&](TfrmDatabase& d) {
        EXPECT_EQ(d.OkButton()->text(), "Synchronize");
        EXPECT_FALSE(d.findChild<QWidget*>("cbDbName")->isEnabled());
        EXPECT_EQ(d.cbDbType()->currentText(), "ODBC");
        EXPECT_EQ(d.FieldText("edDSN"), m_dsn.toUpper());
        select(d, "Connection String");
        d.SetFieldText("edConnStr", "Driver={SQLite3};Database=" + other);
        d.DlgBtnsClickOk();
        return d.result();
    });
    dialog.btnSyncDb()->trigger();
    // Synchronize changes the linked database in place: the id stays, so linked tables that refer
    // to it keep their database, while type and string are new.
    EXPECT_EQ(link(0)->Id(), "1");
    EXPECT_EQ(link(0)->DatabaseType(), "CONNECTIONSTRING");
    // The table list is read again from the new file without another selection.
    EXPECT_EQ(rows(dialog), QStringList{"prices"});
}

// Adding stops at the first table that fails, but those added before it must still appear in the
// tree and be saved.
TEST_F(LinkTablesDialog, AddLinkedTablesShowsTheTablesAddedBeforeAFailure)
{
    ASSERT_TRUE(addOdbc(m_dsn));
    QStringList added;
    int saved = 0, grouped = 0, expanded = 0;
    QString selected;
    // The callbacks only record what the command does to the main window, so the test needs no
    // real tree.
    LinkTableCommandsHost h;
    h.engine = [this] { return m_engine; };
    h.dialogHost = [this] { return host(); };
    h.addTableNode = [&](const BVPTablePtr& t) { added << t->TblName(); };
    h.saveTableOrder = [&] { ++saved; };
    h.selectLinkedTable = [&](const QString& name) { selected = name; };
    h.expandLinkedTablesRow = [&] { ++expanded; };
    h.updateGroupChecks = [&] { ++grouped; };
    // Plays the user's part. Closing checks just the names, so the dialog accepts although a
    // ticked table no longer exists; the failure comes later, when the tables are added.
    h.runDialog = [&](TfrmLinkTable& d) {
        d.FillDatabaseList();
        d.edDatabase()->setCurrentIndex(0);
        d.ToggleRow(d.RowOf("rates"));
        d.ToggleRow(d.RowOf("Order Details"));
        d.ToggleRow(d.RowOf("cheap"));
        // The middle one goes away before the tables are added.
        OdbcEnvironment::runSql(m_rates, QStringLiteral("DROP TABLE \"Order Details\";"));
        d.done(QDialog::Accepted);
        return d.result() == QDialog::Accepted;
    };
    QMainWindow window;
    platform::CommandRegistry registry(&window);
    // The menus and their Objects groups are set up before RegisterCommands, which puts the one
    // action into both.
    registry.AddMenu("EditMenu", "&Edit");
    registry.AddGroup("EditMenu", "Objects");
    registry.AddPopupMenu("TreeViewPopupMenu");
    registry.AddGroup("TreeViewPopupMenu", "Objects");
    LinkTableCommands commands(h);
    commands.RegisterCommands(registry);
    QAction* action = registry.Command("dxBarBtnAddLinkTable");
    ASSERT_EQ(action, commands.dxBarBtnAddLinkTable());
    EXPECT_EQ(action->text(), "Add Lin&ked Tables");
    EXPECT_TRUE(registry.GroupCommands("TreeViewPopupMenu", "Objects").contains(action));
    EXPECT_TRUE(registry.GroupCommands("EditMenu", "Objects").contains(action));

    action->trigger();
    // Of three ticked rows only the first was added, as rates3 because rates and rates2 are taken.
    EXPECT_EQ(added, QStringList{"rates3"});
    EXPECT_EQ(selected, "rates3");
    // Saving the order, expanding the row and updating the group checks happen once per run, not
    // per table, and a failure doesn't skip them.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(expanded, 1);
    EXPECT_EQ(grouped, 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    const BVPTablePtr fx = m_engine->Project()->Database()->Tables()->Find("rates3");
    ASSERT_TRUE(fx);
    // The project's name and the source name are kept apart: rates3 still reads from rates.
    EXPECT_EQ(fx->TblSrcTable(), "rates");
    // The row after the failing one isn't tried any more, though cheap itself could have been
    // linked.
    EXPECT_FALSE(m_engine->Project()->Database()->Tables()->Find("cheap"));

    // Without a connected database the command is disabled.
    m_engine->CloseDatabase();
    EXPECT_FALSE(commands.AddLinkTableEnabled());
}

// Goes from the connection dialog to a linked table with a server behind ODBC, in a database made
// for this test and dropped at the end.
TEST_F(LinkTablesDialog, PostgreSqlThroughPsqlOdbc)
{
    auto& pg = PostgresServer::shared();
    REQUIRE_SERVER(pg);
    if (!brimvale::test::OdbcDriverInstalled("psqlodbcw.so"))
        BRIMVALE_MISSING_TOOL("psqlODBC missing");
    const QString name = UniqueName("link_pg_");
    ASSERT_TRUE(pg.adminSql(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, pg.user())));
    // The tables are made through Qt's own PostgreSQL driver, so this step doesn't depend on the
    // ODBC driver under test. The quoted names keep their capitals and the blank.
    brimvale::test::RunStatements(
        "QPSQL", pg, name,
        {"CREATE TABLE orders (\"OrderID\" INTEGER PRIMARY KEY, total NUMERIC(10,2))",
         "CREATE TABLE \"Order Details\" (\"OrderID\" INTEGER, qty INTEGER)",
         "CREATE VIEW big AS SELECT * FROM orders WHERE total > 100"});
    const QString dsn = UniqueName("bv_pg_");
    // The data source holds no account, so the login depends wholly on what the dialog passes on.
    OdbcEnvironment::instance().addDriverDataSource(
        dsn, {"Driver=PostgreSQL Unicode", "Servername=" + pg.host(),
              "Port=" + QString::number(pg.port()), "Database=" + name});

    TfrmDatabase dialog(host());
    select(dialog, "ODBC");
    dialog.SetFieldText("edDSN", dsn);
    dialog.SetFieldText("edUID", pg.user());
    dialog.SetFieldText("edPWD", "wrong-Secr3t");
    dialog.DlgBtnsClickOk();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_FALSE(m_messages.last().text.contains("wrong-Secr3t"));
    // A refused login must register nothing; otherwise the second attempt would leave two entries.
    EXPECT_EQ(m_engine->Project()->LinkDatabases()->Count(), 0);

    dialog.SetFieldText("edPWD", pg.password());
    dialog.DlgBtnsClickOk();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << m_engine->LastError().toStdString();
    EXPECT_TRUE(dialog.Db()->DatabaseVersion().contains("PostgreSQL"));

    TfrmLinkTable tables(host());
    tables.FillDatabaseList();
    tables.edDatabase()->setCurrentIndex(0);
    // An exact comparison: the server's system tables must not appear beside the three objects.
    EXPECT_EQ(Sorted(rows(tables)), Sorted({"orders", "Order Details", "big"}));
    tables.ToggleRow(tables.RowOf("Order Details"));
    ASSERT_EQ(tables.TickedRows().size(), 1);
    ASSERT_TRUE(m_engine->AddLinkTable(dialog.Db()->Id(), "Order Details", "Order Details"))
        << m_engine->LastError().toStdString();
    const BVPTablePtr lines = m_engine->Project()->Database()->Tables()->Find("Order Details");
    ASSERT_TRUE(lines);
    // Finding qty shows that the linked table's fields were read from the server and not just its
    // name.
    EXPECT_TRUE(lines->Fields()->Exists("qty"));
    // FORCE ends connections that are still open to the database; PostgreSQL refuses the drop
    // while one remains.
    pg.adminSql(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
}

TEST_F(LinkTablesDialog, MariaDbAsMySql)
{
    auto& my = MariaDbServer::shared();
    REQUIRE_SERVER(my);
    const QString name = UniqueName("link_my_");
    // arg() replaces each %1, so both CREATE DATABASE and USE get the same name.
    ASSERT_TRUE(my.adminSql(QStringLiteral("CREATE DATABASE %1; USE %1; CREATE TABLE customers "
                                           "(id INT PRIMARY KEY, name VARCHAR(40)); CREATE VIEW "
                                           "names AS SELECT name FROM customers;")
                                .arg(name)));
    TfrmDatabase dialog(host());
    select(dialog, "MySQL");
    dialog.SetFieldText("cbDbServer", my.host());
    dialog.SetFieldText("edDbPort", QString::number(my.port()));
    dialog.SetFieldText("edUID", my.user());
    dialog.SetFieldText("edPWD", "wrong-Secr3t");
    dialog.SetFieldText("cbDbName", name);
    dialog.DlgBtnsClickOk();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(m_messages.last().text.contains("wrong-Secr3t"));
    EXPECT_EQ(m_engine->Project()->LinkDatabases()->Count(), 0);

    dialog.SetFieldText("edPWD", my.password());
    // The database drop-down lists the server's databases through the engine.
    dialog.cbDbNameDropDown();
    EXPECT_TRUE(dialog.Items("cbDbName").contains(name));
    // Filling the drop-down clears the name typed before, so it has to be entered again before OK.
    EXPECT_TRUE(dialog.FieldText("cbDbName").isEmpty());
    dialog.SetFieldText("cbDbName", name);
    dialog.DlgBtnsClickOk();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << m_engine->LastError().toStdString();
    const BVPLinkDatabasePtr db = dialog.Db();
    EXPECT_EQ(db->DatabaseType(), "MySQL");
    EXPECT_EQ(db->Host(), my.host());
    // MariaDB has to be recorded as MySQL, because the kind of a linked database, and with it the
    // quotes, is read from its version text.
    EXPECT_TRUE(db->DatabaseVersion().contains("MySQL"));
    platform::MruList servers("ServerMRUList", 10);
    servers.Load(*m_settings);
    // Two attempts were made with this host, but the list holds it once.
    EXPECT_EQ(servers.Items(), QStringList{my.host()});

    TfrmLinkTable tables(host());
    tables.FillDatabaseList();
    tables.edDatabase()->setCurrentIndex(0);
    EXPECT_EQ(Sorted(rows(tables)), Sorted({"customers", "names"}));
    ASSERT_TRUE(m_engine->AddLinkTable(db->Id(), "customers", "people"))
        << m_engine->LastError().toStdString();
    // The key comes from the server's table: linking customers as people also reads its primary
    // key.
    EXPECT_EQ(m_engine->Project()->Database()->Tables()->Find("people")->TblKeyFields(), "id");

    // Filled again from what was stored.
    TfrmDatabase again(host());
    // Closes the circle: a new dialog filled from the stored database must show the same kind,
    // name and port that were typed.
    again.SetConnectionInfo(db);
    EXPECT_EQ(again.cbDbType()->currentText(), "MySQL");
    EXPECT_EQ(again.FieldText("cbDbName"), name);
    EXPECT_EQ(again.FieldText("edDbPort"), QString::number(my.port()));
    my.adminSql(QStringLiteral("DROP DATABASE %1;").arg(name));
}

TEST_F(LinkTablesDialog, KindsWithoutAClientHereFailToListWithoutThePassword)
{
    // Access and SQL Server through OLE DB strings, which need ODBC drivers this machine may
    // lack; whatever the driver says, the password stays out.
    StoredLink access;
    access.databaseType = "ACCESS";
    // The file doesn't exist, so listing fails whether or not a driver is installed.
    access.physicalPath = m_dir.filePath("missing.mdb");
    access.password = "Secr3tPw";
    StoredLink sql;
    sql.databaseType = "Microsoft SQL Server";
    sql.host = "127.0.0.1";
    // A port that was found free has no server behind it, so a connection attempt fails on this
    // machine alone.
    sql.port = QString::number(brimvale::test::FreeLocalPort());
    sql.databaseName = "crm";
    sql.userId = "sa";
    sql.password = "Secr3tPw";
    TdmUniDac dataModule;
    LinkListingContext context;
    context.sqlServerProvider = "SQLNCLI11";
    for (const StoredLink& link : {access, sql}) {
        QStringList names;
        QString error;
        // On failure the function returns false, gives a reason and leaves the names empty, so a
        // caller can't take a partial list for a full one.
        EXPECT_FALSE(ListLinkTables(link, QString(), dataModule, context, names, error))
            << link.databaseType.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains("Secr3tPw")) << error.toStdString();
        EXPECT_TRUE(names.isEmpty());
    }
}

TEST_F(LinkTablesDialog, ASchemaListThatCannotBeReadStaysEmpty)
{
    LinkDialogHost h = host();
    // This changes the test's own copy of the host; the fixture's kinds don't include SQL Server.
    h.kinds.prepend("Microsoft SQL Server");
    TfrmDatabase dialog(h);
    select(dialog, "Microsoft SQL Server");
    EXPECT_TRUE(dialog.IsItemShown("cbSchema"));
    // The database is needed first for SQL Server.
    dialog.SetFieldText("cbDbServer", "127.0.0.1");
    dialog.cbSchemaDropDown();
    // Opening the drop-down first checks the input it needs and reports what is missing before it
    // tries to connect.
    EXPECT_EQ(m_messages.last().text, "Please enter database name.");
    dialog.SetFieldText("cbDbName", "crm");
    dialog.SetFieldText("edDbPort", QString::number(brimvale::test::FreeLocalPort()));
    dialog.SetFieldText("edUID", "sa");
    dialog.SetFieldText("edPWD", "Secr3tPw");
    // Now the input is complete, so the attempt reaches the free port and fails there; the
    // password stays out of the message and the list stays empty.
    dialog.cbSchemaDropDown();
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_FALSE(m_messages.last().text.contains("Secr3tPw"));
    EXPECT_TRUE(dialog.Items("cbSchema").isEmpty());
}
