// The object menu: one set of commands in the object tree's context menu and the Edit menu,
// their enabling, new-object names and the steps after an object was added.

#include "configuration/TablesPage.h"
#include "database/QueryBuilder.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/TreeSearch.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/MainChrome.h"
#include "shell/ObjectCommands.h"
#include "shell/ObjectTreePanel.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using shell::ObjectCommands;
using shell::ObjectMenuState;
using shell::TBrimvaleApp;
using shell::TMainForm;
using shell::TreeLevel;

namespace
{

// Turns the enabling rules' result into a list a test can compare. The hash has no order of its
// own, so the names are taken in the order of ObjectCommands::Items().
QStringList Enabled(const ObjectMenuState& state)
{
    const QHash<QString, bool> enabled = shell::ObjectMenuEnabling(state);
    QStringList names;
    for (const ObjectCommands::Item& item : ObjectCommands::Items())
        if (enabled.value(QLatin1String(item.name)))
            names << QString::fromLatin1(item.name).mid(8); // without "dxBarBtn"
    return names;
}

// Builds a selection from just the facts a case cares about; the defaults stand for no category,
// no field SQL, no view selected and no invalid object.
ObjectMenuState State(bool connected, TreeLevel level, const QString& category = {},
                      const QString& fieldSql = {}, bool viewSelected = false,
                      bool invalidObjects = false)
{
    ObjectMenuState state;
    state.databaseConnected = connected;
    state.level = level;
    state.category = category;
    state.fieldSql = fieldSql;
    state.viewSelected = viewSelected;
    state.invalidObjects = invalidObjects;
    return state;
}

// The commands of a menu without its separators.
QList<QAction*> Commands(QMenu* menu)
{
    QList<QAction*> commands;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            commands << action;
    return commands;
}

// Runs a whole application from a temporary folder with recorded messages. Start gives a window
// without a project, and Open gives one with a saved project over a SQLite file holding table
// orders and view notes. The helpers then open menus by signal and read the actions by name.
class ObjectMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // One table and one view, so that the tests can select an object that is a view and one
        // that is not.
        m_database = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, Note VARCHAR(20));"
            "CREATE VIEW notes AS SELECT Note FROM orders;");
    }

    // The settings and the program folder are set before CreateWindows, so the windows start with
    // them. The returned form belongs to m_app, and a second call would replace that application.
    TMainForm& Start()
    {
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.filePath("program"));
        return m_app->CreateWindows();
    }

    // Writes the project with an engine of its own, then has the window open the file. The file is
    // all that passes between them, so the window goes through its real loading path.
    TMainForm& Open()
    {
        BVP engine;
        engine.NewProject("menu");
        EXPECT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, m_database, false, {}, {}, {}, {}, {},
                                           {}, {}, {}, {}, {}));
        const QString file = m_dir.filePath("menu.bvp");
        EXPECT_TRUE(engine.SaveProject(file));
        // The window is made only after the project is on disk, since OpenProjFile reads it from
        // there.
        TMainForm& form = Start();
        EXPECT_TRUE(form.OpenProjFile(file, false)) << m_messages.texts().join('\n').toStdString();
        return form;
    }

    // Lists the action names with "-" for a separator. Only leading separators are dropped; a
    // doubled one further down would appear as two "-" and fail a comparison.
    static QStringList MenuNames(QMenu* menu)
    {
        QStringList names;
        // As the menu shows them: it collapses separators that open it.
        EXPECT_TRUE(menu->separatorsCollapsible());
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() && names.isEmpty())
                continue;
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        }
        return names;
    }

    // Emits the signal a menu sends before it opens, so the connected code places and enables the
    // commands without a popup appearing on screen.
    static void Popup(TMainForm& form, const char* menu)
    {
        emit form.Chrome().Menu(menu)->aboutToShow();
    }

    // The state is read from the form's action, which both menus share, so it does not matter
    // which menu was opened last.
    static bool IsEnabled(TMainForm& form, const char* name)
    {
        return form.Action(name)->isEnabled();
    }

    // Members are destroyed in reverse order: the application goes first, while the message
    // service and this folder still exist.
    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    // Holds a reference to m_messages and therefore has to be declared after it.
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<TBrimvaleApp> m_app;
};

} // namespace

// Checks the pure enabling rules without a window. Whole lists are compared, so a command enabled
// by mistake fails a case just as a missing one does.
TEST(ObjectMenuRules, EnablingFollowsTheSelection)
{
    struct Case {
        const char* what;
        ObjectMenuState state;
        QStringList enabled;
    };
    // The commands a connected database enables at the root, on a category and on an object; with
    // no object selected they are the complete list.
    const QStringList adds = {"AddLinkTable", "AddView", "AddCustomView", "AddReport", "AddFile"};
    // Commands on an existing object do not need the connection: under Views, SyncTable and
    // AlterView are on without a database. "custom files" in lower case is not taken for the
    // category, so the file commands stay off. The text "Price * 2" is what makes a field a custom
    // one.
    const Case cases[] = {
        {"no database, an object under Views",
         State(false, TreeLevel::Object, "Views"),
         {"SyncTable", "AddCustomField", "AlterView", "DeleteView"}},
        {"the root", State(true, TreeLevel::Root), adds},
        {"a category", State(true, TreeLevel::Category, "Root"), adds},
        {"a custom view", State(true, TreeLevel::Object, "Custom Views", {}, true),
         QStringList{"SyncTable", "AddCustomField", "AddLinkTable", "AddView", "AddCustomView",
                     "DeleteCustomView", "EditCustomView", "ConvertCustomView", "AddReport",
                     "AddFile", "Properties"}},
        {"a linked table", State(true, TreeLevel::Object, "Linked Tables"),
         QStringList{"SyncTable", "AddCustomField", "AddLinkTable", "DeleteLinkTable", "AddView",
                     "AddCustomView", "AddReport", "AddFile"}},
        {"a custom file, category compared exactly",
         State(false, TreeLevel::Object, "custom files"),
         {"SyncTable", "AddCustomField"}},
        {"a custom field",
         State(false, TreeLevel::Field, {}, "Price * 2"),
         {"DeleteCustomField", "EditCustomField"}},
        {"an ordinary field", State(false, TreeLevel::Field), {}},
        {"a node in error somewhere",
         State(false, TreeLevel::None, {}, {}, false, true),
         {"DeleteInvalidObjects"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.state), c.enabled) << c.what;
}

TEST(ObjectMenuRules, NewNamesTakeTheFirstFreeNumber)
{
    shell::ObjectKindList objects;
    EXPECT_EQ(shell::GetNewName(objects, "Report"), "Report1");
    objects.Add("Report1", shell::ObjectKind::Report);
    // Names are compared without regard to case: report2 takes number 2, so the next report is
    // Report3.
    objects.Add("report2", shell::ObjectKind::Report);
    objects.Add("View1", shell::ObjectKind::View);
    EXPECT_EQ(shell::GetNewName(objects, "Report"), "Report3");
    // The whole name counts, not its ending: View1 does not stop CustomView1 from being free,
    // though it does push the next view to View2.
    EXPECT_EQ(shell::GetNewName(objects, "CustomView"), "CustomView1");
    EXPECT_EQ(shell::GetNewName(objects, "View"), "View2");
}

TEST_F(ObjectMenuTest, BothMenusCarryTheSameCommandsInOrder)
{
    TMainForm& form = Start();
    // The list leaves out Add Linked Tables, which is put in separately below.
    const QStringList expected = {"dxBarBtnSyncTable",
                                  "-",
                                  "dxBarBtnAddCustomField",
                                  "dxBarBtnDeleteCustomField",
                                  "dxBarBtnEditCustomField",
                                  "-",
                                  "dxBarBtnDeleteLinkTable",
                                  "-",
                                  "dxBarBtnAddView",
                                  "dxBarBtnAlterView",
                                  "dxBarBtnDeleteView",
                                  "-",
                                  "dxBarBtnAddCustomView",
                                  "dxBarBtnDeleteCustomView",
                                  "dxBarBtnEditCustomView",
                                  "dxBarBtnConvertCustomView",
                                  "-",
                                  "dxBarBtnAddReport",
                                  "dxBarBtnDeleteReport",
                                  "dxBarBtnEditReport",
                                  "-",
                                  "dxBarBtnAddFile",
                                  "dxBarBtnDeleteFile",
                                  "dxBarBtnEditFile",
                                  "-",
                                  "dxBarBtnProperties",
                                  "dxBarBtnDeleteInvalidObjects"};
    QMenu* popup = form.Chrome().Menu("TreeViewPopupMenu");
    QMenu* edit = form.Chrome().Menu("EditMenu");
    // Add Linked Tables (its feature registers it) takes its place once a menu opens.
    Popup(form, "EditMenu");
    QStringList withLink = expected;
    // DeleteLinkTable stands at index 6, so the new name goes in at 6 and pushes it to 7, inside
    // the same group.
    withLink.insert(withLink.indexOf("dxBarBtnDeleteLinkTable"), "dxBarBtnAddLinkTable");
    // The lists hold pointers, so equality means that the menus share the actions themselves and
    // not just their names.
    EXPECT_EQ(Commands(popup), Commands(edit)) << "one set of QActions";
    EXPECT_EQ(edit->title(), "&Edit");
    EXPECT_EQ(form.Action("dxBarBtnConvertCustomView")->text(), "Co&nvert Custom View to View");
    // The ampersand marks the menu's shortcut letter and must not show up in the tool tip.
    EXPECT_EQ(form.Action("dxBarBtnConvertCustomView")->toolTip(), "Convert Custom View to View");
    EXPECT_EQ(MenuNames(edit), withLink);
    // Only the Edit menu was opened, yet the context menu must have received the command as well.
    EXPECT_EQ(MenuNames(popup), withLink);
    // Opening the second menu runs the placing step again, which must not insert the command
    // twice.
    Popup(form, "TreeViewPopupMenu");
    EXPECT_EQ(MenuNames(popup), withLink) << "placed once";
    EXPECT_FALSE(IsEnabled(form, "dxBarBtnAddLinkTable")) << "no database";
}

TEST_F(ObjectMenuTest, EitherMenuEnablesTheLiveCommandsForTheSelection)
{
    TMainForm& form = Open();
    QTreeWidgetItem* orders = form.ObjectTree().FindTableNode("orders");
    ASSERT_NE(orders, nullptr);
    form.TreeView1()->setCurrentItem(orders);
    Popup(form, "EditMenu");
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnSyncTable"));
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnAddLinkTable"));
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnAddView"));
    // orders is a table, so the view commands stay off although an object is selected.
    EXPECT_FALSE(IsEnabled(form, "dxBarBtnAlterView")) << "not a view";
    // Add Report and Add Custom Field follow their rules (connected; an object node selected).
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnAddReport"));
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnAddCustomField"));

    form.TreeView1()->setCurrentItem(form.ObjectTree().CategoryNode("Tables"));
    Popup(form, "TreeViewPopupMenu");
    // On a category there is no object to synchronise, while the add commands need nothing but the
    // connection.
    EXPECT_FALSE(IsEnabled(form, "dxBarBtnSyncTable"));
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnAddReport"));
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnAddView"));

    // A node drawn disabled anywhere enables Delete Invalid Objects.
    form.ObjectMenu().SetLive("dxBarBtnDeleteInvalidObjects");
    Popup(form, "EditMenu");
    // The starting state: with no node marked, the command is off, so the later change must come
    // from the mark.
    EXPECT_FALSE(IsEnabled(form, "dxBarBtnDeleteInvalidObjects"));
    // The mark is set on the node by hand, without breaking the object. Enabling is worked out
    // when a menu opens, hence the second Popup.
    form.ObjectTree().FindTableNode("notes")->setData(0, shell::tree_role::Disabled, true);
    Popup(form, "EditMenu");
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnDeleteInvalidObjects"));
}

TEST_F(ObjectMenuTest, TheContextMenuOpensAfterItsTimer)
{
    TMainForm& form = Open();
    // The window has to be visible for the item rectangles and for the popup's visibility to mean
    // anything.
    form.show();
    QTreeWidget* tree = form.TreeView1();
    QTreeWidgetItem* notes = form.ObjectTree().FindTableNode("notes");
    ASSERT_NE(notes, nullptr);
    // The request carries only a position, so the node must be scrolled into view for its
    // rectangle to lead back to it.
    tree->scrollToItem(notes);
    QTimer* timer = form.ObjectMenu().Timer2();
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 50);
    emit tree->customContextMenuRequested(tree->visualItemRect(notes).center());
    // The request selects the node under the pointer at once; only the opening of the menu waits
    // for the timer.
    EXPECT_EQ(tree->currentItem(), notes);
    ASSERT_TRUE(timer->isActive());
    QMenu* popup = form.Chrome().Menu("TreeViewPopupMenu");
    EXPECT_FALSE(popup->isVisible());
    // Calling the handler directly avoids waiting for the 50 ms. It must stop the timer itself, or
    // the menu would open a second time.
    form.ObjectMenu().Timer2Timer();
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(IsEnabled(form, "dxBarBtnSyncTable"));
    popup->hide();

    // A node whose object the engine no longer has shows no menu.
    form.Engine()->Project()->Database()->Tables()->Remove("notes");
    // The node is still in the tree, but its object is gone from the engine, so the timer must not
    // even start.
    emit tree->customContextMenuRequested(tree->visualItemRect(notes).center());
    EXPECT_FALSE(timer->isActive());
}

TEST_F(ObjectMenuTest, AnAddedObjectEntersTreeGridAndListAndIsSelected)
{
    TMainForm& form = Open();
    // The object is added to the engine alone; tree, grid and list learn of it only through
    // AfterAdd.
    BVPTablePtr view = form.Engine()->Project()->Database()->Tables()->Add(
        form.ObjectMenu().GetNewName("CustomView"), "CUSTOMVIEW");
    ASSERT_EQ(view->TblName(), "CustomView1");
    int saved = 0;
    // The hook is replaced by a counter, which shows that the order is saved exactly once for an
    // added object.
    form.ObjectMenu().saveTableOrder = [&saved] { ++saved; };
    configuration::TablesPage& tables = form.TablesPage();
    configuration::TableGridRow* row = tables.CategoryRow("Custom Views");
    ASSERT_NE(row, nullptr);
    // Collapsed on purpose, so that finding the row expanded later proves AfterAdd opened it.
    tables.TableGrid()->collapse(tables.IndexOf(row));
    EXPECT_TRUE(form.ObjectMenu().AfterAdd("Custom Views", "CustomView1"));
    EXPECT_EQ(saved, 1);
    QTreeWidgetItem* node = form.TreeView1()->currentItem();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), "CustomView1");
    EXPECT_EQ(node->parent()->text(0), "Custom Views");
    // The lookup ignores case, as the lower-case name shows.
    EXPECT_EQ(form.ObjectKinds().KindOf("customview1"), shell::ObjectKind::CustomView);
    EXPECT_TRUE(tables.TableGrid()->isExpanded(tables.IndexOf(row)));
    EXPECT_NE(tables.ObjectRow("Custom Views", "CustomView1"), nullptr);
    // CustomView1 is now in the object list, so the next free number is 2.
    EXPECT_EQ(form.ObjectMenu().GetNewName("CustomView"), "CustomView2");
    // A name the project does not hold is reported as false.
    EXPECT_FALSE(form.ObjectMenu().AfterAdd("Custom Views", "Missing"));
}

// The window is made before the custom-view dialog: the command still finds the dialog.
TEST_F(ObjectMenuTest, AddCustomViewOpensTheDialogMadeAfterTheWindow)
{
    TMainForm& form = Open();
    ASSERT_NE(m_app->frmQueryBuilder(), nullptr);
    form.TreeView1()->setCurrentItem(form.ObjectTree().CategoryNode("Custom Views"));
    Popup(form, "EditMenu");
    ASSERT_TRUE(IsEnabled(form, "dxBarBtnAddCustomView"));
    QString shown;
    QTimer poll;
    // The trigger below does not return while a dialog is open, but the dialog's own event loop
    // keeps timers running, so this poll can close what appears.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->reject(); // the recommendation to use a database view: No
                // The message box comes before the dialog; leaving here lets a later tick meet the
                // dialog itself.
                return;
            }
            // The name is noted before the reject, while the dialog is still the active modal
            // widget.
            shown = modal->objectName();
            static_cast<QDialog*>(modal)->reject();
        }
    });
    // Must start before the trigger, otherwise nothing would close the dialogs and the test would
    // hang.
    poll.start(20);
    form.Action("dxBarBtnAddCustomView")->trigger();
    poll.stop();
    EXPECT_EQ(shown, m_app->frmQueryBuilder()->objectName());
    // Without this, two empty names would compare equal and the test would pass with no dialog
    // shown.
    EXPECT_FALSE(shown.isEmpty());
}
