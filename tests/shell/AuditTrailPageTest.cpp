// The Audit Trail page of the ASP tab over real projects: the switch and its enabling, the
// normalised folder, the table drop-down, the field-names command over the SQL definitions
// and the creation of the audit-trail table in a PostgreSQL database.

#include "appearance/AuditTrailPage.h"
#include "appearance/AuditTrailRules.h"
#include "configuration/SettingDialog.h"
#include "database/CreateTable.h"
#include "engine/BVP.h"
#include "platform/PlatformError.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "support/DbServers.h"
#include "support/OdbcEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale::appearance;
using brimvale::test::OdbcEnvironment;

namespace
{

// Joins a real engine on an SQLite database to the page, with the dialogs and messages replaced by
// recorders. The page is declared last and so destroyed first, while the engine, the message
// service and the other members its callbacks use still exist.
class AuditTrailPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The two tables have different roles: audit has the columns the field-name tests map,
        // orders is merely another choice in the list.
        const QString db = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE orders (id INTEGER PRIMARY KEY, note VARCHAR(20));"
            "CREATE TABLE audit (stamp VARCHAR(30), who VARCHAR(30), what VARCHAR(30));");
        m_engine->NewProject(QStringLiteral("shop"));
        ASSERT_TRUE(m_engine->ConnectDatabase(
            QString(), QStringLiteral("SQLITE"), "db", db, false, QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString()))
            << m_engine->LastError().toStdString();
        m_page.SetServices(Services());
    }
    AuditTrailServices Services()
    {
        AuditTrailServices s;
        // The callback reads the member at each call, so a test can assign another engine to
        // m_engine and the page follows without new services.
        s.engine = [this] { return m_engine; };
        s.baseFolder = [this] { return m_dir.path() + "/"; };
        s.programFolder = [] { return QStringLiteral(BRIMVALE_SOURCE_DIR "/base"); };
        s.showStatusHint = [this](const QObject* control, const QString& text) {
            m_hints << text;
            EXPECT_EQ(control, m_page.edAuditTrailFolder());
        };
        // No value means the object list has not been loaded yet, which the page treats
        // differently from a list that is there.
        s.tableChoices = [this]() -> std::optional<QStringList> { return m_choices; };
        s.settingServices = [this] {
            brimvale::configuration::SettingDialogServices services;
            services.engine = [this] { return m_engine; };
            // The list for audit starts with an empty entry, which stands for no column chosen; a
            // table of another name has no columns.
            services.fieldNames = [](const QString& table) {
                return table == "audit" ? QStringList{"", "stamp", "who", "what"} : QStringList{};
            };
            return services;
        };
        s.runDialog = [this](QDialog& dialog) {
            // Without an answer set by the test the dialog counts as cancelled, so no modal window
            // can block the run. The counter lets a test prove that no dialog was asked for.
            ++m_dialogs;
            return m_answerDialog ? m_answerDialog(dialog) : int(QDialog::Rejected);
        };
        return s;
    }
    // Puts the SQL definitions where the page looks for them, under the base folder. The file is
    // overwritten on each call, so a test can go from broken to valid definitions.
    void WriteSql(const QByteArray& text)
    {
        QDir().mkpath(m_dir.filePath("src"));
        QFile file(m_dir.filePath("src/sql.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Asks the engine each time, because opening or creating a project gives the engine another
    // project object.
    BVPProjectPtr Project() const { return m_engine->Project(); }

    QTemporaryDir m_dir;
    BVPPtr m_engine = std::make_shared<BVP>();
    std::optional<QStringList> m_choices;
    QStringList m_hints;
    int m_dialogs = 0;
    std::function<int(QDialog&)> m_answerDialog;
    // Must come before the scope object, which is built on it and routes the messages here for the
    // lifetime of the fixture.
    RecordingMessageService m_messages;
    ScopedMessageService m_scope{m_messages};
    AuditTrailPage m_page;
};

} // namespace

TEST(AuditTrailRulesTest, KindsNameCaseAndTheAccessPrimaryKey)
{
    using namespace brimvale::platform;
    for (TdbType kind : {dbAccess, dbMSSQL, dbMySQL, dbOracle, dbPostgreSQL})
        EXPECT_TRUE(AuditTrailTableSupported(kind)) << int(kind);
    for (TdbType kind : {dbMSSQLCE, dbODBC, dbOther})
        EXPECT_FALSE(AuditTrailTableSupported(kind)) << int(kind);
    // MySQL and PostgreSQL names become lower case, Oracle names upper case, and SQL Server names
    // stay as typed.
    EXPECT_EQ(AuditTrailNameCase("AuditLog", dbMySQL), "auditlog");
    EXPECT_EQ(AuditTrailNameCase("AuditLog", dbPostgreSQL), "auditlog");
    EXPECT_EQ(AuditTrailNameCase("AuditLog", dbOracle), "AUDITLOG");
    EXPECT_EQ(AuditTrailNameCase("AuditLog", dbMSSQL), "AuditLog");

    struct Case {
        const char* sql;
        const char* version;
        const char* expected;
    } cases[] = {
        {" CREATE TABLE a (id COUNTER, CONSTRAINT PK_a PRIMARY KEY (id)) ", "Access",
         "CREATE TABLE a (id COUNTER, CONSTRAINT PrimaryKey PRIMARY KEY (id))"},
        {"CREATE TABLE a (id INT, CONSTRAINT PK_a PRIMARY KEY (id))", "PostgreSQL",
         "CREATE TABLE a (id INT, CONSTRAINT PK_a PRIMARY KEY (id))"},
        // Letter case counts for the words; without them, or out of order, nothing changes.
        {"CREATE TABLE a (id INT, constraint PK_a primary key (id))", "ACCESS",
         "CREATE TABLE a (id INT, constraint PK_a primary key (id))"},
        {"CREATE TABLE a (id INT PRIMARY KEY, CONSTRAINT u UNIQUE (id))", "ACCESS",
         "CREATE TABLE a (id INT PRIMARY KEY, CONSTRAINT u UNIQUE (id))"},
        {"   ", "ACCESS", ""},
    };
    // For Access the name between CONSTRAINT and PRIMARY KEY is replaced: PK_a becomes PrimaryKey.
    // In the fourth case PRIMARY KEY stands before CONSTRAINT, so there is no name between them to
    // replace. Surrounding spaces are trimmed, and a blank statement becomes empty.
    for (const Case& c : cases)
        EXPECT_EQ(AuditTrailCreateSql(c.sql, c.version), c.expected) << c.sql;
}

TEST_F(AuditTrailPageTest, SwitchFolderAndLoginAreWrittenAtOnce)
{
    // A new project logs to files, so the folder box starts enabled and the table controls
    // disabled.
    EXPECT_FALSE(m_page.cbAuditTrailTable()->isEnabled());
    EXPECT_FALSE(m_page.btnCreateAuditTrailTable()->isEnabled());
    EXPECT_TRUE(m_page.edAuditTrailFolder()->isEnabled());

    // The switch turns the two groups over: the table controls come on, the folder box and its
    // labels go off. The handler writes to the project straight away, with no separate save step.
    m_page.chkAuditTrailToDb()->setChecked(true);
    EXPECT_TRUE(Project()->AuditTrailToDatabase());
    EXPECT_TRUE(m_page.cbAuditTrailTable()->isEnabled());
    EXPECT_TRUE(m_page.btnCreateAuditTrailTable()->isEnabled());
    EXPECT_TRUE(m_page.cbAuditTrailTableButton()->isEnabled());
    EXPECT_FALSE(m_page.edAuditTrailFolder()->isEnabled());
    EXPECT_FALSE(m_page.lblAuditTrailFolder()->isEnabled());
    EXPECT_FALSE(m_page.lblAuditTrailFolderNote()->isEnabled());

    // Spaces and quotes around the folder are removed, backslashes become slashes and a closing
    // slash is added. An empty box stays empty and does not turn into "/".
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"logs", "logs/"}, {" \"logs\\daily\" ", "logs/daily/"}, {"", ""}};
    for (const Case& c : cases) {
        m_page.edAuditTrailFolder()->setText(c.typed);
        // The project already holds the normalised folder while the text is being typed; the box
        // itself takes that form when it is left, which the next call imitates.
        EXPECT_EQ(Project()->AuditTrailFolder(), c.stored) << c.typed;
        m_page.edAuditTrailFolderExit();
        EXPECT_EQ(m_page.edAuditTrailFolder()->text(), c.stored) << "the box shows what is kept";
    }
    m_page.chkLogInOutAuditTrail()->setChecked(true);
    EXPECT_TRUE(Project()->AuditTrailLoginLogout());
    // The handler is called directly; the service in the fixture records the hint and checks that
    // it belongs to the folder box.
    m_page.edAuditTrailFolderMouseMove();
    EXPECT_EQ(m_hints, QStringList({"This path should be a subfolder relative to application "
                                    "root, e.g. \"logs/\""}));
}

TEST_F(AuditTrailPageTest, OptionsAreKeptInTheProjectFileAndShownAgain)
{
    // Set on the project directly, the folder keeps no closing slash, so the saved file holds
    // plain "logs". That makes the effect of filling the page visible later.
    Project()->SetAuditTrailFolder("logs");
    Project()->SetAuditTrailLoginLogout(true);
    Project()->SetAuditTrailToDatabase(true);
    Project()->SetAuditTrailTable("audit");
    m_engine->SetSetting("User", "who");
    const QString file = m_dir.filePath("shop.bvp");
    ASSERT_TRUE(m_engine->SaveProject(file)) << m_engine->LastError().toStdString();

    // A second engine reads the file, so the values checked below can come from nowhere but the
    // saved project.
    BVPPtr reopened = std::make_shared<BVP>();
    ASSERT_TRUE(reopened->OpenProject(file, false)) << reopened->LastError().toStdString();
    // Swapping the member is enough, since the services look it up on each call; the page then has
    // to be filled again from the new project.
    m_engine = reopened;
    m_page.FillFolder();
    m_page.FillOptions();
    // Filling runs the handlers: the folder is kept normalised.
    EXPECT_EQ(m_page.edAuditTrailFolder()->text(), "logs");
    EXPECT_EQ(Project()->AuditTrailFolder(), "logs/");
    EXPECT_TRUE(m_page.chkLogInOutAuditTrail()->isChecked());
    EXPECT_TRUE(m_page.chkAuditTrailToDb()->isChecked());
    EXPECT_EQ(m_page.cbAuditTrailTable()->currentText(), "audit");
    EXPECT_TRUE(m_page.cbAuditTrailTable()->isEnabled());
    // The column settings travel in the project file too, not just the audit-trail options.
    EXPECT_EQ(m_engine->GetSetting("User").toString(), "who");
}

TEST_F(AuditTrailPageTest, TableListOffersTheLoadedObjectsAndKeepsTheChoice)
{
    m_page.chkAuditTrailToDb()->setChecked(true);
    m_page.cbAuditTrailTableDropDown(); // no object list yet: nothing happens
    EXPECT_EQ(m_page.cbAuditTrailTable()->count(), 0);

    m_choices = QStringList{"orders", "audit"};
    m_page.cbAuditTrailTableDropDown();
    QStringList items;
    for (int i = 0; i < m_page.cbAuditTrailTable()->count(); ++i)
        items << m_page.cbAuditTrailTable()->itemText(i);
    // The list starts with an empty entry for no table, so index 2 is audit.
    EXPECT_EQ(items, QStringList({"", "orders", "audit"}));
    m_page.cbAuditTrailTable()->setCurrentIndex(2);
    EXPECT_EQ(Project()->AuditTrailTable(), "audit");
    // The chosen table is missing from the new list, yet it must stay both in the box and in the
    // project; opening the list must not lose a choice.
    m_choices = QStringList{"orders"};
    m_page.cbAuditTrailTableDropDown();
    EXPECT_EQ(m_page.cbAuditTrailTable()->currentText(), "audit");
    EXPECT_EQ(Project()->AuditTrailTable(), "audit") << "refilling the list writes nothing";
}

TEST_F(AuditTrailPageTest, FieldNamesNeedATableAndReadableDefinitions)
{
    // No table chosen: the message, and no dialog.
    m_page.cbAuditTrailTableButton()->setEnabled(true);
    // The table is checked before the definitions: the definitions file is missing here as well,
    // but the message is about the table.
    m_page.cbAuditTrailTableButtonClick();
    EXPECT_EQ(m_messages.texts(), QStringList({"Please select the Audit Trail Table first."}));
    EXPECT_EQ(m_dialogs, 0);

    Project()->SetAuditTrailTable("audit");
    m_page.FillOptions();
    const QString sql = m_dir.filePath("src/sql.xml");
    m_messages.clear();
    // The first click finds no file, the second one a file whose elements are never closed. Each
    // failure has its own message with the full path, and the dialog is not opened in either case.
    m_page.cbAuditTrailTableButtonClick();
    WriteSql("<sqldefinitions><statements>");
    m_page.cbAuditTrailTableButtonClick();
    EXPECT_EQ(m_messages.texts(),
              QStringList({"File " + sql + " not found.", "Failed to load " + sql + "."}));
    EXPECT_EQ(m_dialogs, 0);

    // Each field element becomes one row of the dialog, named by its id, and the engine setting of
    // the same name supplies its value.
    WriteSql(R"(<sqldefinitions><statements><statement id="AuditTrail">
        <field id="DateTime" desc="Date/Time"/><field id="User" desc="User"/>
        <field id="Action" desc="Action"/></statement></statements></sqldefinitions>)");
    m_engine->SetSetting("DateTime", "stamp");
    m_engine->SetSetting("Action", "gone"); // not a column of the table: cleared
    QStringList rows;
    m_answerDialog = [&rows](QDialog& dialog) {
        // The cast relies on the page passing a TfrmSetting to runDialog; another dialog type here
        // would be undefined behaviour.
        auto& setting = static_cast<brimvale::configuration::TfrmSetting&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Field Names (Audit Trail Table)");
        for (brimvale::platform::PropertyGridRow* row : setting.vgSetting()->Rows())
            rows << row->objectName() + "=" + row->Text();
        setting.vgSetting()->Row("User")->SetValue("who");
        return int(QDialog::Accepted);
    };
    m_page.cbAuditTrailTableButtonClick();
    // User had no setting yet and gone is not in the column list, so both start empty; stamp is a
    // column and stays.
    EXPECT_EQ(rows, QStringList({"DateTime=stamp", "User=", "Action="}));
    // Accepting writes the rows back: the edited User, the unchanged DateTime, and Action as
    // empty, which replaces the old value.
    EXPECT_EQ(m_engine->GetSetting("User").toString(), "who");
    EXPECT_EQ(m_engine->GetSetting("DateTime").toString(), "stamp");
    EXPECT_EQ(m_engine->GetSetting("Action").toString(), "");

    // Cancelled: nothing is written.
    m_answerDialog = [](QDialog& dialog) {
        // The row is really changed before the dialog is rejected, so the check below proves that
        // the edit is thrown away.
        static_cast<brimvale::configuration::TfrmSetting&>(dialog)
            .vgSetting()
            ->Row("User")
            ->SetValue("what");
        return int(QDialog::Rejected);
    };
    m_page.cbAuditTrailTableButtonClick();
    EXPECT_EQ(m_engine->GetSetting("User").toString(), "who");
}

TEST_F(AuditTrailPageTest, CreateTableRefusesOtherDatabaseKinds)
{
    int created = 0;
    // Starts from the fixture's services and replaces one callback, so the rest of the page works
    // as in the other tests.
    AuditTrailServices s = Services();
    s.runCreateTable = [&created](brimvale::database::TfrmCreateTable&) {
        ++created;
        return false;
    };
    m_page.SetServices(s);
    m_page.btnCreateAuditTrailTableClick(); // SQLite counts as another kind
    EXPECT_EQ(m_messages.texts(), QStringList({"Database type not supported."}));
    // The refusal comes before the dialog is created, so the user does not fill in a form for
    // nothing.
    EXPECT_EQ(created, 0);
}

// A confirmed dialog with no statement creates nothing: it says so and writes no setting.
TEST_F(AuditTrailPageTest, CreateTableWithoutSqlCreatesAndWritesNothing)
{
    Project()->Database()->SetDatabaseType(QStringLiteral("MySQL")); // a kind tables are made for
    Project()->SetAuditTrailTable(QStringLiteral("audit"));
    m_engine->SetSetting(QStringLiteral("User"), QStringLiteral("who"));
    int synchronized = 0;
    AuditTrailServices s = Services();
    s.runCreateTable = [](brimvale::database::TfrmCreateTable&) { return true; }; // nothing read
    // Counts the calls and reports success, so a wrongly triggered synchronisation would show in
    // the counter and not as an error.
    s.synchronize = [&synchronized] { return ++synchronized > 0; };
    m_page.SetServices(s);
    m_page.btnCreateAuditTrailTableClick();
    EXPECT_EQ(m_messages.texts(),
              QStringList({"No table has been created: the SQL statement is empty."}));
    // The earlier table and column settings must survive as well, since they are replaced after a
    // table has been created and not before.
    EXPECT_EQ(synchronized, 0);
    EXPECT_EQ(Project()->AuditTrailTable(), "audit");
    EXPECT_EQ(m_engine->GetSetting(QStringLiteral("User")).toString(), "who");
}

TEST(AuditTrailCreateTest, CreatesTheTableOnPostgreSqlAndMapsItsColumns)
{
    using namespace brimvale::test;
    PostgresServer& server = PostgresServer::shared();
    REQUIRE_SERVER(server);
    // The server is shared, so the database gets a name of its own and does not collide with those
    // of other tests.
    const QString database = UniqueName("bv_audit_");
    // These statements run while connected to the server's own database, because the new one does
    // not exist yet; the next call connects to the new one.
    RunStatements(QStringLiteral("QPSQL"), server, server.database(),
                  {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database),
                   QStringLiteral("CREATE DATABASE %1").arg(database)});
    RunStatements(QStringLiteral("QPSQL"), server, database,
                  {QStringLiteral("CREATE TABLE orders (id serial PRIMARY KEY)")});
    auto engine = std::make_shared<BVP>();
    engine->NewProject(QStringLiteral("shop"));
    ASSERT_TRUE(engine->ConnectDatabase(
        database, QStringLiteral("PostgreSQL"), QString(), QString(), false, QString(), QString(),
        server.host(), QString::number(server.port()), server.user(), server.password(), QString(),
        QString(), QString(), QString()))
        << engine->LastError().toStdString();
    // Switched on so that the test can see the page turn it off while the table is created and put
    // it back afterwards.
    engine->Project()->SetLoadTablesDynamically(true);

    RecordingMessageService recorded;
    ScopedMessageService scope(recorded);
    AuditTrailPage page;
    AuditTrailServices s;
    s.engine = [engine] { return engine; };
    s.programFolder = [] { return QStringLiteral(BRIMVALE_SOURCE_DIR "/base"); };
    // Starts as true so that the check further down fails if the callback setting it is never
    // called.
    bool dynamicWhileRunning = true;
    s.connectionString = [&] {
        // The page asks for the connection string in the middle of the creation, which makes this
        // the point to read the flag. The lambda captures by reference, so the server, database
        // and flag must outlive the page's use of it.
        dynamicWhileRunning = engine->Project()->LoadTablesDynamically();
        return QStringLiteral(
                   "Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5")
            .arg(server.host())
            .arg(server.port())
            .arg(database, server.user(), server.password());
    };
    s.synchronize = [engine] {
        // Success is judged by the project's error text after the synchronisation, not by a return
        // value.
        engine->SynchronizeDatabase(false);
        return engine->Project()->LastError().isEmpty();
    };
    // Plays the user's part without showing the dialog: loads the definitions, renames the table
    // and one field, and accepts. In the tree, column 1 is the editable name and column 2 the
    // field id, which is how the User row is found.
    s.runCreateTable = [](brimvale::database::TfrmCreateTable& dialog) {
        if (!dialog.Load())
            return false;
        QTreeWidgetItem* table = dialog.tlNames()->topLevelItem(0);
        table->setText(1, "Audit_Log");
        for (int j = 0; j < table->childCount(); ++j)
            if (table->child(j)->text(2) == "User")
                table->child(j)->setText(1, "UserName");
        // done sets the result without an event loop having run, so result can be read at once.
        dialog.done(QDialog::Accepted);
        return dialog.result() == QDialog::Accepted;
    };
    page.SetServices(s);
    page.chkAuditTrailToDb()->setChecked(true);
    page.btnCreateAuditTrailTableClick();

    EXPECT_EQ(recorded.texts(), QStringList({"Table has been created successfully."}));
    // Table loading was static during the creation, and the line after this shows that the
    // project's own choice came back.
    EXPECT_FALSE(dynamicWhileRunning);
    EXPECT_TRUE(engine->Project()->LoadTablesDynamically()) << "restored afterwards";
    // PostgreSQL names are lowered before use: Audit_Log becomes audit_log. The settings follow
    // the same rule, so the id User now points to username, and DateTime, which was not renamed,
    // to datetime.
    EXPECT_EQ(engine->Project()->AuditTrailTable(), "audit_log");
    EXPECT_EQ(page.cbAuditTrailTable()->currentText(), "audit_log");
    EXPECT_EQ(engine->GetSetting("User").toString(), "username");
    EXPECT_EQ(engine->GetSetting("DateTime").toString(), "datetime");
    // The new table can be found here only because the page synchronised the project after
    // creating it.
    BVPTablePtr table = engine->Project()->Database()->Tables()->Find("audit_log");
    ASSERT_NE(table, nullptr) << "the project was synchronised";
    EXPECT_NE(table->Fields()->Item("username"), nullptr);

    // A second run fails in the database: the error is raised, nothing more is written.
    engine->SetSetting("User", "kept");
    recorded.clear();
    // The same dialog answers give the same name, and audit_log already exists, so the database
    // rejects the statement and the error leaves the handler as an exception.
    EXPECT_THROW(page.btnCreateAuditTrailTableClick(), brimvale::platform::PlatformError);
    EXPECT_EQ(engine->GetSetting("User").toString(), "kept");
    // Dynamic loading must be restored on the error path too, or a failed creation would leave the
    // project with a changed option.
    EXPECT_TRUE(engine->Project()->LoadTablesDynamically());
    EXPECT_TRUE(recorded.texts().isEmpty());
}
