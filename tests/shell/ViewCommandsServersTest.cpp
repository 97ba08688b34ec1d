// Database views from the object tree on the real PostgreSQL and MariaDB test servers: Create
// View through the custom-view dialog, Alter View, and Drop View through the shared delete.

#include "LifecycleFixture.h"

#include "configuration/TablesPage.h"
#include "database/DatabasePage.h"
#include "database/QueryBuilder.h"
#include "shell/MainChrome.h"
#include "shell/ObjectTreePanel.h"
#include "support/DbServers.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::DbServer;
using brimvale::test::MariaDbServer;
using brimvale::test::PostgresServer;
using brimvale::test::RunStatements;
using brimvale::test::ShellWindowTest;
using brimvale::test::UniqueName;

namespace
{

// Drives the Create, Alter and Drop View commands from the main window's object tree and checks
// each result in the database itself, the project's tables, the tree and the tables page. The one
// test body runs once per server name, and the parameter picks driver, server, SQL dialect and
// connection form. Rows reads through a Qt connection separate from the engine's, so it sees what
// the server really holds. A modal dialog blocks the command that opens it, so AnswerQueryBuilder
// has to be armed before Run. The test's own database is shared by its steps and dropped in
// TearDown.
class ViewCommandsServers : public ShellWindowTest,
                            public ::testing::WithParamInterface<const char*>
{
protected:
    // The parameter is a C string; comparing it as std::string compares the text, where == on the
    // pointers would compare addresses.
    bool postgres() const { return std::string(GetParam()) == "postgres"; }
    const char* driver() const { return postgres() ? "QPSQL" : "QMYSQL"; }
    DbServer& server() const
    {
        // The two servers are different classes, so one branch is cast to the base reference to
        // give the conditional a common type.
        return postgres() ? static_cast<DbServer&>(PostgresServer::shared())
                          : MariaDbServer::shared();
    }

    // The window must close first because PostgreSQL refuses to drop a database that still has
    // sessions. The name is still empty when the test ends before choosing one, and then there is
    // nothing to drop.
    void TearDown() override
    {
        ShellWindowTest::TearDown();
        // The window is gone with its connections; what is left is the test's own database.
        if (!m_database.isEmpty())
            server().adminSql(QStringLiteral("DROP DATABASE %1").arg(m_database));
    }

    // The rows of a statement on the test database, first column joined by ","; "error" when
    // it fails.
    QString Rows(const QString& sql) const
    {
        // Qt keeps connections by name and replaces one that is added again under the same name,
        // so each call takes its own.
        const QString conn = UniqueName("check");
        QString result;
        {
            // The inner block destroys the query and the handle before removeDatabase, which
            // otherwise warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(driver(), conn);
            db.setHostName(server().host());
            db.setPort(server().port());
            db.setUserName(server().user());
            db.setPassword(server().password());
            db.setDatabaseName(m_database);
            QSqlQuery q(db);
            if (!db.open() || !q.exec(sql)) {
                result = QStringLiteral("error");
            } else {
                // No rows give an empty string, distinct from "error"; ids 1 and 2 give "1,2".
                QStringList values;
                while (q.next())
                    values << q.value(0).toString();
                result = values.join(',');
            }
        }
        QSqlDatabase::removeDatabase(conn);
        return result;
    }

    // Both queries are limited to the test's own objects, since pg_views also lists the system
    // catalog's views and INFORMATION_SCHEMA covers all databases of the server.
    QString ViewsInDatabase() const
    {
        return Rows(postgres() ? QStringLiteral("SELECT viewname FROM pg_views WHERE "
                                                "schemaname = 'public' ORDER BY 1")
                               : QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.VIEWS "
                                                "WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1"));
    }

    // Answers the next custom-view dialog: its statement typed on the SQL page, then OK.
    void AnswerQueryBuilder(const QString& sql, QString* title = nullptr)
    {
        // The timer ticks inside the dialog's own event loop, while the command is still waiting.
        // The form owns it, so it goes with the window if no dialog ever appears. The title
        // pointer is kept until then and must stay valid.
        auto* timer = new QTimer(&Form());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, sql, title] {
            auto* dialog =
                qobject_cast<database::TfrmQueryBuilder*>(QApplication::activeModalWidget());
            // With no modal window, or one of another class, the cast gives null and the next tick
            // tries again.
            if (!dialog)
                return;
            // Stopped before the click, so that events processed while OK is handled cannot answer
            // a second time. Deletion is deferred because this code runs from the timer's own
            // signal.
            timer->stop();
            timer->deleteLater();
            if (title)
                *title = dialog->windowTitle();
            dialog->Pages()->setCurrentWidget(dialog->findChild<QWidget*>("tsSQL"));
            dialog->mmSQL()->setText(sql);
            dialog->findChild<QDialogButtonBox*>("DialogButtons")
                ->button(QDialogButtonBox::Ok)
                ->click();
            // A dialog left open would keep the triggered command from returning, and the test
            // would hang.
            if (dialog->isVisible()) // refused: leave the command
                dialog->reject();
        });
        timer->start();
    }

    // Null when the category is missing as well as when no child has exactly this name, letter
    // case included.
    QTreeWidgetItem* ViewNode(const QString& name) const
    {
        QTreeWidgetItem* views = Form().ObjectTree().CategoryNode("Views");
        for (int i = 0; views && i < views->childCount(); ++i)
            if (views->child(i)->text(0) == name)
                return views->child(i);
        return nullptr;
    }

    // Runs an object command as the Edit menu offers it for the current selection.
    void Run(const char* action) const
    {
        // Emitting the signal runs the menu's preparation without showing it. The enabled check
        // matters because trigger() does nothing on a disabled action. A failed assertion leaves
        // only this helper, and the test goes on.
        emit Form().Chrome().Menu("EditMenu")->aboutToShow();
        ASSERT_TRUE(Form().Action(action)->isEnabled()) << action;
        Form().Action(action)->trigger();
    }

    QString m_database;
};

} // namespace

TEST_P(ViewCommandsServers, CreateAlterAndDropFromTheTree)
{
    DbServer& db = server();
    REQUIRE_SERVER(db);
    if (postgres() && !brimvale::test::OdbcDriverInstalled("psqlodbcw.so"))
        BRIMVALE_MISSING_TOOL("PostgreSQL ODBC driver not installed");
    // Stored before the database is created, so TearDown drops it however far the test gets.
    m_database = UniqueName("bv_views_");
    RunStatements(driver(), db, db.database(),
                  {QStringLiteral("CREATE DATABASE %1").arg(m_database)});
    // The two rows give the later checks their values: "1,2" for the whole table and "2" for the
    // filtered view.
    RunStatements(driver(), db, m_database,
                  {"CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                   "INSERT INTO items VALUES (1, 'one')", "INSERT INTO items VALUES (2, 'two')"});

    shell::TMainForm& form = Start();
    database::DatabasePage& page = form.DatabasePage();
    if (postgres()) {
        page.cbDbType()->setCurrentText("Connection String");
        page.SetFieldText("edConnStr", QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;"
                                                      "Port=%2;Database=%3;Uid=%4;Pwd=%5")
                                           .arg(db.host())
                                           .arg(db.port())
                                           .arg(m_database, db.user(), db.password()));
    } else {
        page.cbDbType()->setCurrentText("MySQL");
        page.SetFieldText("cbDbServer", db.host());
        page.SetFieldText("edDbPort", QString::number(db.port()));
        page.SetFieldText("cbDbName", m_database);
        page.SetFieldText("edUID", db.user());
        page.SetFieldText("edPWD", db.password());
    }
    page.BtnConnectClick();
    ASSERT_EQ(form.Engine()->DatabaseCount(), 1) << m_messages.texts().join("\n").toStdString();
    // Taken once and kept: the later lookups show that the commands change this same list.
    const BVPTablesPtr tables = form.Project()->Database()->Tables();

    // Create View: the dialog proposes View1 and creates the view on OK.
    m_messages.clear();
    form.TreeView1()->setCurrentItem(form.ObjectTree().CategoryNode("Views"));
    QString title;
    AnswerQueryBuilder("SELECT id, name FROM items", &title);
    Run("dxBarBtnAddView");
    EXPECT_EQ(title, "View - View1");
    ASSERT_EQ(m_messages.texts(), QStringList()) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(ViewsInDatabase(), "View1");
    // PostgreSQL folds an unquoted name to lower case and would look for view1; MariaDB quotes
    // with backticks.
    const QString quoted = postgres() ? "\"View1\"" : "`View1`";
    EXPECT_EQ(Rows("SELECT id FROM " + quoted + " ORDER BY id"), "1,2");
    ASSERT_NE(tables->Find("View1"), nullptr);
    EXPECT_EQ(tables->Find("View1")->TblType(), "VIEW");
    EXPECT_EQ(tables->Find("View1")->Fields()->Count(), 2);
    ASSERT_NE(ViewNode("View1"), nullptr);
    EXPECT_NE(form.TablesPage().ObjectRow("Views", "View1"), nullptr);

    // Alter View: a statement the database refuses leaves the view as it was.
    form.TreeView1()->setCurrentItem(ViewNode("View1"));
    // The table has no column of this name, so the server itself has to reject the statement.
    AnswerQueryBuilder("SELECT id, missing FROM items");
    Run("dxBarBtnAlterView");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.texts().first().startsWith("View1: "))
        << m_messages.texts().first().toStdString();
    EXPECT_EQ(Rows("SELECT id FROM " + quoted + " ORDER BY id"), "1,2");
    EXPECT_EQ(tables->Find("View1")->Fields()->Count(), 2);

    // A good statement changes the view in the database and the project's fields.
    m_messages.clear();
    form.TreeView1()->setCurrentItem(ViewNode("View1"));
    // Differs from the first statement in both columns and rows, so the field count falls from 2
    // to 1 and the ids from "1,2" to "2".
    AnswerQueryBuilder("SELECT id FROM items WHERE id = 2");
    Run("dxBarBtnAlterView");
    ASSERT_EQ(m_messages.texts(), QStringList()) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(Rows("SELECT id FROM " + quoted), "2");
    ASSERT_NE(tables->Find("View1"), nullptr);
    EXPECT_EQ(tables->Find("View1")->Fields()->Count(), 1);

    // Drop View: No keeps it; Yes drops it in the database and removes it from the project.
    form.TreeView1()->setCurrentItem(ViewNode("View1"));
    // The answer is set beforehand because the question is asked while the command runs.
    m_messages.answer(mrNo);
    Run("dxBarBtnDeleteView");
    EXPECT_EQ(ViewsInDatabase(), "View1");
    EXPECT_NE(tables->Find("View1"), nullptr);
    m_messages.clear();
    m_messages.answer(mrYes);
    Run("dxBarBtnDeleteView");
    // Comparing the whole list also proves that no error followed the question.
    EXPECT_EQ(m_messages.texts(), QStringList{"Are you sure you want to delete 'View1'?"});
    // Empty means the query ran and found no view; a failed query would give "error".
    EXPECT_EQ(ViewsInDatabase(), "");
    EXPECT_EQ(tables->Find("View1"), nullptr);
    EXPECT_EQ(ViewNode("View1"), nullptr);
    EXPECT_EQ(form.TablesPage().ObjectRow("Views", "View1"), nullptr);
    EXPECT_FALSE(form.ObjectKinds().Contains("View1"));
}

INSTANTIATE_TEST_SUITE_P(Servers, ViewCommandsServers, ::testing::Values("postgres", "mariadb"),
                         [](const auto& info) { return std::string(info.param); });
