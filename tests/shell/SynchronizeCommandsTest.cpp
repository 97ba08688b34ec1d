// The Database page's synchronisation commands in the main window, over a SQLite database
// connected through the page.

#include "LifecycleFixture.h"

#include "database/DatabasePage.h"
#include "shell/MainChrome.h"
#include "shell/ObjectTreePanel.h"
#include "support/OdbcEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using brimvale::test::SqliteWindowTest;

namespace
{

class SynchronizeCommandsTest : public SqliteWindowTest
{
protected:
    // Starts the window and connects a new project to a new SQLite file through the page.
    shell::TMainForm& StartConnected()
    {
        shell::TMainForm& form = Start();
        m_file = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE a (id INTEGER PRIMARY KEY); CREATE TABLE b (x TEXT);");
        database::DatabasePage& page = form.DatabasePage();
        page.cbDbType()->setCurrentText("Connection String");
        page.SetFieldText("edConnStr", "Driver=SQLite3;Database=" + m_file);
        page.BtnConnectClick();
        EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
        EXPECT_EQ(form.Engine()->DatabaseCount(), 1);
        return form;
    }
    QTreeWidgetItem* Node(shell::TMainForm& form, const QString& name) const
    {
        return form.ObjectTree().FindTableNode(name);
    }
    QString m_file;
};

TEST_F(SynchronizeCommandsTest, SynchronizeTableViewSynchronisesTheSelectedObject)
{
    shell::TMainForm& form = StartConnected();
    QAction* command = form.Action("dxBarBtnSyncTable");
    QMenu* menu = form.Chrome().Menu("TreeViewPopupMenu");
    ASSERT_TRUE(menu->actions().contains(command));

    // On the root no object is meant: the menu offers it disabled.
    form.TreeView1()->setCurrentItem(form.TreeView1()->topLevelItem(0));
    emit menu->aboutToShow();
    EXPECT_FALSE(command->isEnabled());

    QTreeWidgetItem* a = Node(form, "a");
    ASSERT_NE(a, nullptr);
    form.TreeView1()->setCurrentItem(a);
    emit menu->aboutToShow();
    EXPECT_TRUE(command->isEnabled());
    m_messages.clear();
    command->trigger();
    EXPECT_EQ(m_messages.texts(), QStringList{"The table 'a' has not been altered."});

    // A field node stands for its object; the changed object is reloaded and shown again.
    OdbcEnvironment::runSql(m_file, "ALTER TABLE b ADD COLUMN y INTEGER;");
    QTreeWidgetItem* b = Node(form, "b");
    form.ObjectTree().EnsureFieldNodes(b);
    ASSERT_GT(b->childCount(), 0);
    form.TreeView1()->setCurrentItem(b->child(0));
    m_messages.clear();
    command->trigger();
    EXPECT_EQ(m_messages.texts(),
              QStringList{"The table 'b' has been successfully synchronized with the database."});
    EXPECT_TRUE(form.Project()->Database()->Tables()->Find("b")->Fields()->Exists("y"));
    b = Node(form, "b");
    form.ObjectTree().EnsureFieldNodes(b);
    QStringList fields;
    for (int i = 0; i < b->childCount(); ++i)
        fields << b->child(i)->text(0);
    EXPECT_EQ(fields, (QStringList{"x", "y"}));

    // A custom view whose statement stopped working says why, shows as invalid and can go
    // with Delete Invalid Objects.
    ASSERT_TRUE(form.Engine()->AddCustomView("cv", "SELECT y FROM b", false));
    QTreeWidgetItem* cv =
        form.ObjectTree().AddTableNode(form.Project()->Database()->Tables()->Find("cv"));
    ASSERT_NE(cv, nullptr);
    OdbcEnvironment::runSql(m_file, "ALTER TABLE b DROP COLUMN y;");
    form.TreeView1()->setCurrentItem(cv);
    m_messages.clear();
    command->trigger();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("cv: ")) << m_messages.last().text.toStdString();
    EXPECT_EQ(Node(form, "cv")->data(0, shell::tree_role::Image).toInt(), 79);
    emit menu->aboutToShow();
    EXPECT_TRUE(form.Action("dxBarBtnDeleteInvalidObjects")->isEnabled());
}

TEST_F(SynchronizeCommandsTest, SynchronizeTakesThePagesDatabaseNameAsTheLabel)
{
    shell::TMainForm& form = StartConnected();
    // The tree's root shows the whole connection string; the page names the database file.
    ASSERT_NE(form.DatabaseLabel(), m_file);
    ASSERT_EQ(form.DatabasePage().GetDatabaseName(), m_file);
    m_messages.clear();
    form.Action("dxBarBtnSync")->trigger();
    EXPECT_EQ(m_messages.texts(), QStringList{"The database has not been altered."});
    EXPECT_EQ(form.DatabaseLabel(), m_file);
    EXPECT_TRUE(form.Action("dxBarBtnSync")->isEnabled()) << "enabled again after the run";

    // Another type on the page than the project's: refused before anything is read.
    form.DatabasePage().cbDbType()->setCurrentText("Microsoft Access");
    m_messages.clear();
    form.Action("dxBarBtnSync")->trigger();
    EXPECT_EQ(m_messages.texts(),
              QStringList{"Changing database type of a project is not allowed. Synchronization "
                          "cancelled."});
}

// The database file emptied under the project (0 bytes, which SQLite would read as a database
// without tables): Synchronize says why, and the project and the tree keep every object.
TEST_F(SynchronizeCommandsTest, SynchronizeOverAnEmptiedDatabaseFileKeepsEveryObject)
{
    shell::TMainForm& form = StartConnected();
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    m_messages.clear();
    m_messages.answer(mrNo);
    form.Action("dxBarBtnSync")->trigger();
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join('\n').toStdString();
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_TRUE(m_messages.last().text.startsWith("The database file '" + m_file +
                                                  "' is empty: it holds no database."))
        << m_messages.last().text.toStdString();
    EXPECT_EQ(form.Project()->Database()->Tables()->Count(), 2);
    EXPECT_NE(Node(form, "a"), nullptr);
    EXPECT_NE(Node(form, "b"), nullptr);
    if (!form.Project()->SyncReport().isEmpty())
        QFile::remove(form.Project()->SyncReport());
}

TEST_F(SynchronizeCommandsTest, AutoSynchronizeWritesTheProject)
{
    shell::TMainForm& form = StartConnected();
    QAction* autoSync = form.Action("dxBarBtnAutoSync");
    const bool before = form.Project()->AutoSynchronize();
    autoSync->trigger();
    EXPECT_EQ(form.Project()->AutoSynchronize(), !before);
    EXPECT_EQ(autoSync->isChecked(), !before);
}

} // namespace
