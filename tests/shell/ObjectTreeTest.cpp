// The object tree and the table grid's object rows in the main window, over a real SQLite
// database connected through the engine.

#include "configuration/TableSettingsPage.h"
#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/MainChrome.h"
#include "shell/ObjectTreePanel.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using shell::ObjectTreePanel;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

// The statement order fixes the tree positions the tests use: Orders is child 0 and Customers
// child 1 under Tables, and OrderTitles is child 0 under Views. The column order fixes the field
// positions in the same way, so Title, the last field of the view, is child 1 there.
constexpr const char* kDemoSql =
    "CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Title VARCHAR(40), Amount NUMERIC(10,2));"
    "CREATE TABLE Customers (CustomerId INTEGER PRIMARY KEY, Name VARCHAR(50));"
    "CREATE VIEW OrderTitles AS SELECT Id, Title FROM Orders;";

// Lists the direct children only, in tree order. The loop tests the item before its child count,
// so a null item gives an empty list.
QStringList Children(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Gives each test its own folder, database and application. SaveProject connects a separate engine
// and writes a project file, and Open starts the application and loads that file, so the window
// under test knows only what was saved. Tests that need no saved project call Start alone.
class ObjectTreeTest : public ::testing::Test
{
protected:
    // The two folders exist before Start points the application at them. A failed assertion here
    // keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(m_dir.filePath("base"));
        QDir().mkpath(m_dir.filePath("program"));
        m_database = OdbcEnvironment::instance().createSqliteDatabase(kDemoSql);
    }

    // The settings, the program folder and the factory are handed over before CreateWindows, so
    // they are in place when the windows are built. The form returned belongs to m_app and is gone
    // once m_app is reset or replaced.
    TMainForm& Start(shell::EngineFactory factory = {})
    {
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.filePath("program"));
        // An empty factory is not passed on, so the application keeps the one it has.
        if (factory)
            m_app->SetEngineFactory(std::move(factory));
        return m_app->CreateWindows();
    }

    // A project file connected to the demo database, written by the engine itself.
    QString SaveProject(bool dynamic, const QString& type = "SQLITE", const QString& connStr = {})
    {
        // This engine lives only until the file is written; the window gets its own and reads the
        // project from disk.
        BVP engine;
        engine.NewProject("demo");
        // The objects start with nothing ticked, so that the check boxes show each change.
        engine.SetSetting("TickNewObjects", "0");
        // Set before connecting, because with the flag off the fields are read on connect, and
        // with it on they wait until an object is selected or expanded.
        engine.Project()->SetLoadTablesDynamically(dynamic);
        // Only the SQLITE type takes the file path. For another type the path stays empty and the
        // database is named by connStr.
        const QString path = type == "SQLITE" ? m_database : QString();
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
        // failure the helper goes on and still returns a file name, so later failures in the same
        // test may only follow from this one.
        EXPECT_TRUE(engine.ConnectDatabase({}, type, {}, path, false, connStr, {}, {}, {}, {}, {},
                                           {}, {}, {}, {}))
            << engine.LastError().toStdString();
        const QString file = m_dir.filePath("demo.bvp");
        EXPECT_TRUE(engine.SaveProject(file)) << engine.LastError().toStdString();
        return file;
    }

    // The reference returned is usable even when opening failed, but the tree may then be empty,
    // so a test that cannot rely on the load checks Root for null first.
    TMainForm& Open(const QString& file)
    {
        TMainForm& form = Start();
        EXPECT_TRUE(form.OpenProjFile(file, false)) << m_messages.texts().join('\n').toStdString();
        return form;
    }

    // Null while the tree has no items.
    static QTreeWidgetItem* Root(TMainForm& form) { return form.TreeView1()->topLevelItem(0); }
    static BVPTablesPtr Tables(TMainForm& form)
    {
        return form.Engine()->Project()->Database()->Tables();
    }
    // Reads the text the grid shows, not the engine's value: a flag comes back as "True" or
    // "False", and a category whose objects differ comes back as "".
    static QString GridCell(TMainForm& form, configuration::TableGridRow* row, const char* column)
    {
        configuration::TablesPage& page = form.TablesPage();
        return page.CellText(row, page.Columns().Column(column));
    }

    // A left click at the middle of the object node's check box.
    static void ClickCheckBox(TMainForm& form, QTreeWidgetItem* node)
    {
        QTreeWidget* tree = form.TreeView1();
        // The item has to be scrolled into view first, or its rectangle could lie outside the
        // viewport and the click would miss it.
        tree->scrollToItem(node);
        QStyleOptionViewItem option;
        // initFrom sets the rectangle to that of the whole widget, so the item's own rectangle
        // must be assigned after it.
        option.initFrom(tree);
        option.rect = tree->visualItemRect(node);
        // The style places check box, icon and text together. All three are declared here so that
        // it works out the same positions as for the painted row; without HasCheckIndicator there
        // would be no check box to find.
        option.features = QStyleOptionViewItem::HasCheckIndicator |
                          QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        option.text = node->text(0);
        option.icon = node->icon(0);
        option.decorationSize = tree->iconSize();
        option.widget = tree;
        // visualItemRect gives viewport coordinates, so this point is in them too. That is why the
        // events below go to the viewport and not to the tree.
        const QPoint at = tree->style()
                              ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree)
                              .center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The second button argument is the state after the event: the left button is held on
            // the press and no longer on the release.
            QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &event);
        }
    }

    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    // Stands after m_messages because it is built from it, and so lets go of it before the
    // recorder is destroyed.
    ScopedMessageService m_scoped{m_messages};
    // Declared last, so destroyed first: the windows close while the message recorder and the
    // temporary folder still exist.
    std::unique_ptr<TBrimvaleApp> m_app;
};

} // namespace

TEST_F(ObjectTreeTest, OpeningShowsCategoriesObjectsFieldsAndGridRows)
{
    TMainForm& form = Open(SaveProject(false));
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();

    QTreeWidgetItem* root = Root(form);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QFileInfo(m_database).fileName());
    EXPECT_EQ(form.TreeView1()->currentItem(), root);
    // All six categories are shown although this database fills only the first two.
    EXPECT_EQ(Children(root), QStringList({"Tables", "Views", "Custom Views", "Reports",
                                           "Custom Files", "Linked Tables"}));
    EXPECT_TRUE(root->isExpanded());
    QTreeWidgetItem* tables = root->child(0);
    EXPECT_EQ(Children(tables), QStringList({"Orders", "Customers"}));
    EXPECT_EQ(Children(root->child(1)), QStringList({"OrderTitles"}));
    QTreeWidgetItem* orders = tables->child(0);
    // Field nodes are made when an object is first expanded.
    EXPECT_EQ(orders->childCount(), 0);
    // With no child nodes yet, Qt would draw no expander by default. This policy shows one, so the
    // user can open the object and cause its fields to be made.
    EXPECT_EQ(orders->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    orders->setExpanded(true);
    EXPECT_EQ(Children(orders), QStringList({"Id", "Title", "Amount"}));
    EXPECT_EQ(orders->data(0, shell::tree_role::Image).toInt(), 20);
    EXPECT_EQ(root->child(1)->child(0)->data(0, shell::tree_role::Image).toInt(), 27);
    // Id, the primary key, is expected to have a different image from the plain column Title below
    // it.
    EXPECT_EQ(orders->child(0)->data(0, shell::tree_role::Image).toInt(), 38);
    EXPECT_EQ(orders->child(1)->data(0, shell::tree_role::Image).toInt(), 8);
    // The state role goes with the check box: 2 while it is unticked, 1 once it is ticked, as the
    // check box test further down expects.
    EXPECT_EQ(orders->data(0, shell::tree_role::State).toInt(), 2);
    EXPECT_EQ(orders->checkState(0), Qt::Unchecked);

    EXPECT_EQ(form.ObjectKinds().Names(), QStringList({"Orders", "Customers", "OrderTitles"}));
    // The name is given in lower case on purpose: the lookup ignores case.
    EXPECT_EQ(form.ObjectKinds().KindOf("ordertitles"), shell::ObjectKind::View);

    configuration::TablesPage& grid = form.TablesPage();
    ASSERT_EQ(grid.TopLevelRowCount(), 6);
    configuration::TableGridRow* tableRows = grid.TopLevelRow(0);
    EXPECT_EQ(GridCell(form, tableRows, "TableNameColumn"), "Tables");
    ASSERT_EQ(tableRows->childCount(), 2);
    EXPECT_EQ(GridCell(form, tableRows->child(1), "TableNameColumn"), "Customers");
    EXPECT_EQ(GridCell(form, tableRows->child(1), "TableGenerateColumn"), "False");
    // The category row sums up its objects: both are off, so it reads "False". A category with no
    // objects, such as row 3 here, reads "False" as well and not the empty text of a mixed one.
    EXPECT_EQ(GridCell(form, tableRows, "TableGenerateColumn"), "False");
    EXPECT_EQ(GridCell(form, grid.TopLevelRow(3), "TableAddColumn"), "False");
    EXPECT_EQ(form.DatabaseLabel(), root->text(0));
}

TEST_F(ObjectTreeTest, SelectionMakesTheObjectAndFieldCurrentAndSwitchesPages)
{
    TMainForm& form = Open(SaveProject(false));
    QTreeWidgetItem* customers = Root(form)->child(0)->child(1);
    // Makes the field nodes; without it child(1) below would be null.
    customers->setExpanded(true);

    form.TreeView1()->setCurrentItem(Root(form)->child(1));
    EXPECT_EQ(form.pcMain()->currentWidget(), form.tsGrids());
    EXPECT_EQ(form.PageControl1()->currentWidget(), &form.TablesPage());

    // Selecting a field makes two things current, its object and the field itself, and moves from
    // the object list to another page of the same grids tab.
    form.TreeView1()->setCurrentItem(customers->child(1));
    EXPECT_EQ(Tables(form)->CurrentName(), "Customers");
    EXPECT_EQ(Tables(form)->Current()->Fields()->CurrentName(), "Name");
    EXPECT_TRUE(form.ObjectKinds().Sorted());
    EXPECT_EQ(form.pcMain()->currentWidget(), form.tsGrids());
    EXPECT_NE(form.PageControl1()->currentWidget(), &form.TablesPage());
    EXPECT_EQ(form.Chrome().StatusPanel(1)->text(), "Customers");
    EXPECT_EQ(form.Chrome().StatusPanel(2)->text(), "Name");
    EXPECT_FALSE(form.ObjectTree().IsViewSelected());

    form.TreeView1()->setCurrentItem(Root(form)->child(1)->child(0));
    EXPECT_EQ(Tables(form)->CurrentName(), "OrderTitles");
    EXPECT_TRUE(form.ObjectTree().IsViewSelected());

    // A click on the selected node brings its pages back.
    form.pcMain()->setCurrentWidget(form.tsSettings());
    // Making the same node current again would send no change signal, so the click handler is
    // called directly.
    form.ObjectTree().TreeView1Click(form.TreeView1()->currentItem());
    EXPECT_EQ(form.pcMain()->currentWidget(), form.tsGrids());

    form.TreeView1()->setCurrentItem(Root(form));
    EXPECT_EQ(form.pcMain()->currentWidget(), form.tsSettings());
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

TEST_F(ObjectTreeTest, GenerateCheckBoxWritesTblGenAndKeepsTheSelection)
{
    TMainForm& form = Open(SaveProject(false));
    QTreeWidgetItem* tables = Root(form)->child(0);
    form.TreeView1()->setCurrentItem(tables->child(0)); // Orders
    // The later checks that Orders stays current mean something only if it is current now.
    ASSERT_EQ(Tables(form)->CurrentName(), "Orders");

    QTreeWidgetItem* customers = tables->child(1);
    // The click lands on the check box of a node that is not selected. It must change that
    // object's flag and leave both the tree selection and the engine's current table alone.
    ClickCheckBox(form, customers);
    EXPECT_TRUE(Tables(form)->Find("Customers")->TblGen());
    EXPECT_FALSE(Tables(form)->Find("Orders")->TblGen());
    EXPECT_EQ(customers->checkState(0), Qt::Checked);
    EXPECT_EQ(customers->data(0, shell::tree_role::State).toInt(), 1);
    EXPECT_EQ(form.TreeView1()->currentItem(), tables->child(0));
    EXPECT_EQ(Tables(form)->CurrentName(), "Orders");
    // The Table page shows Orders and keeps its own "Generate".
    EXPECT_EQ(form.TableSettingsPage().Row("vgrTableName")->Value().toString(), "Orders");
    // Still false although Customers was just ticked: the page follows the object it shows, not
    // the one last clicked.
    EXPECT_EQ(form.TableSettingsPage().Row("vgrTblGen")->Value(), QVariant(false));
    form.TreeView1()->setCurrentItem(customers);
    // Customers is already ticked, so this click turns it off and the next one on again: true,
    // false, true.
    ClickCheckBox(form, customers);
    EXPECT_EQ(form.TableSettingsPage().Row("vgrTblGen")->Value(), QVariant(false));
    ClickCheckBox(form, customers);
    EXPECT_EQ(form.TableSettingsPage().Row("vgrTblGen")->Value(), QVariant(true));
    // Returns to Orders so that the toggle by call below again concerns an object that is not
    // selected.
    form.TreeView1()->setCurrentItem(tables->child(0));

    configuration::TableGridRow* rows = form.TablesPage().TopLevelRow(0);
    EXPECT_EQ(GridCell(form, rows->child(1), "TableGenerateColumn"), "True");
    // One of two objects is on, so the category has no single value: the text is empty and the
    // check state is partial.
    EXPECT_EQ(GridCell(form, rows, "TableGenerateColumn"), ""); // some, not all
    EXPECT_EQ(form.TablesPage()
                  .IndexOf(rows, form.TablesPage().Columns().Column("TableGenerateColumn"))
                  .data(Qt::CheckStateRole)
                  .toInt(),
              Qt::PartiallyChecked);

    // The same toggle without a mouse event. It turns Customers off, and with both objects off the
    // category goes from mixed back to "False".
    ASSERT_TRUE(form.ObjectTree().ToggleGenerate(customers));
    EXPECT_FALSE(Tables(form)->Find("Customers")->TblGen());
    EXPECT_EQ(GridCell(form, rows, "TableGenerateColumn"), "False");

    // A change made elsewhere reaches the check boxes through UpdateTreeChecks.
    Tables(form)->Find("Orders")->SetTblGen(true);
    form.ObjectTree().UpdateTreeChecks("Orders");
    EXPECT_EQ(tables->child(0)->checkState(0), Qt::Checked);
}

TEST_F(ObjectTreeTest, SpaceOnAnObjectTogglesItsGenerationAsTheMouseDoes)
{
    TMainForm& form = Open(SaveProject(false));
    form.show();
    QTreeWidget* tree = form.TreeView1();
    QTreeWidgetItem* tables = Root(form)->child(0);
    QTreeWidgetItem* customers = tables->child(1);
    tree->setCurrentItem(customers);
    // Sends press and release as a real keystroke does. If both toggled, the flag would end where
    // it began and the first pass would fail.
    const auto space = [tree] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(tree, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(tree, &release);
    };
    // Held through both toggles, so a toggle has to update the rows in place; rebuilding them
    // would leave this pointer dangling.
    configuration::TableGridRow* rows = form.TablesPage().TopLevelRow(0);
    // Starts from unticked, so the first pass expects true and the second false. Ending unticked
    // also lets the loop further down expect false for both objects.
    for (const bool generated : {true, false}) {
        SCOPED_TRACE(generated ? "ticked" : "unticked again");
        space();
        EXPECT_EQ(Tables(form)->Find("Customers")->TblGen(), generated);
        EXPECT_EQ(customers->checkState(0), generated ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(GridCell(form, rows->child(1), "TableGenerateColumn"),
                  generated ? "True" : "False");
        // The Table page, which shows the object, follows at once.
        EXPECT_EQ(form.TableSettingsPage().Row("vgrTblGen")->Value(), QVariant(generated));
        EXPECT_EQ(tree->currentItem(), customers);
    }

    // On a field or a category Space changes nothing.
    customers->setExpanded(true);
    for (QTreeWidgetItem* node : {customers->child(0), tables}) {
        tree->setCurrentItem(node);
        space();
        EXPECT_FALSE(Tables(form)->Find("Customers")->TblGen());
        EXPECT_FALSE(Tables(form)->Find("Orders")->TblGen());
    }
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

TEST_F(ObjectTreeTest, DynamicLoadingReadsFieldsWhenTheObjectIsSelected)
{
    TMainForm& form = Open(SaveProject(true));
    QTreeWidgetItem* orders = Root(form)->child(0)->child(0);
    ASSERT_EQ(orders->text(0), "Orders");
    EXPECT_EQ(orders->childCount(), 0);
    // An unexpanded object has no child nodes in either mode, so this flag is what shows that the
    // fields have not been read.
    EXPECT_FALSE(Tables(form)->Find("Orders")->TblLoaded());

    form.TreeView1()->setCurrentItem(orders);
    EXPECT_TRUE(Tables(form)->Find("Orders")->TblLoaded());
    EXPECT_EQ(Children(orders), QStringList({"Id", "Title", "Amount"}));
    EXPECT_EQ(Tables(form)->CurrentName(), "Orders");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();

    // Expanding an object that is not loaded yet loads it too, without selecting it.
    QTreeWidgetItem* customers = Root(form)->child(0)->child(1);
    customers->setExpanded(true);
    EXPECT_EQ(Children(customers), QStringList({"CustomerId", "Name"}));
    EXPECT_EQ(Tables(form)->CurrentName(), "Orders");

    // Show Loaded Tables Only hides the view that was never loaded, and brings it back.
    QAction* loadedOnly = form.Action("dxBarBtnShowLoadedTablesOnly");
    ASSERT_NE(loadedOnly, nullptr);
    // No menu is opened here, so its popup handler is run by hand before the state of the action
    // is read.
    form.ObjectTree().ViewMenuPopup();
    ASSERT_TRUE(loadedOnly->isEnabled());
    EXPECT_FALSE(loadedOnly->isChecked());
    // Orders was loaded by selecting it and Customers by expanding it, so only OrderTitles is left
    // to hide. The checks from here on look the nodes up again by position and text, so they hold
    // even if the toggle rebuilds the tree.
    loadedOnly->trigger();
    EXPECT_EQ(Children(Root(form)->child(0)), QStringList({"Orders", "Customers"}));
    EXPECT_EQ(Children(Root(form)->child(1)), QStringList());
    EXPECT_EQ(form.TablesPage().TopLevelRow(1)->childCount(), 0);
    EXPECT_EQ(form.TreeView1()->currentItem()->text(0), "Orders");
    loadedOnly->trigger();
    EXPECT_EQ(Children(Root(form)->child(1)), QStringList({"OrderTitles"}));
    EXPECT_EQ(form.TreeView1()->currentItem()->text(0), "Orders");
}

TEST_F(ObjectTreeTest, UnreachableDatabaseShowsWhatTheEngineHasAndReportsTheLoad)
{
    // Saved while the database still works, so the object names are in the project file and can be
    // listed later without it.
    const QString file = SaveProject(true);
    ASSERT_TRUE(QFile::remove(m_database));
    // SQLite normally creates a file that does not exist, but it cannot open a folder as a
    // database, so reading the fields has to fail.
    ASSERT_TRUE(QDir().mkpath(m_database)); // a folder where the database file was
    TMainForm& form = Open(file);
    // Drops whatever opening the project reported, so that the single message counted below comes
    // from selecting the object.
    m_messages.clear();

    EXPECT_EQ(Children(Root(form)->child(0)), QStringList({"Orders", "Customers"}));
    QTreeWidgetItem* orders = Root(form)->child(0)->child(0);
    form.TreeView1()->setCurrentItem(orders);
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_FALSE(m_messages.last().text.isEmpty());
    EXPECT_EQ(orders->childCount(), 0);
    EXPECT_FALSE(Tables(form)->Find("Orders")->TblLoaded());
}

TEST_F(ObjectTreeTest, RootLabelAndStatusBarMaskTheConnectionStringPassword)
{
    REQUIRE_SQLITE_DRIVER();
    // The password is put last so that the end of the masked label is known. It has six characters
    // and the mask four, so the mask does not give away its length.
    const QString connStr = OdbcEnvironment::connectionString(m_database) + ";PWD=s3cret";
    TMainForm& form = Open(SaveProject(false, "CONNECTIONSTRING", connStr));
    ASSERT_NE(Root(form), nullptr) << m_messages.texts().join('\n').toStdString();
    EXPECT_FALSE(Root(form)->text(0).contains("s3cret"));
    EXPECT_TRUE(Root(form)->text(0).endsWith("PWD=****")) << Root(form)->text(0).toStdString();
    EXPECT_FALSE(form.DatabaseLabel().contains("s3cret"));
    // Opening leaves the root current, so moving to another node is a real change of selection.
    form.TreeView1()->setCurrentItem(Root(form)->child(0));
    EXPECT_EQ(form.Chrome().StatusPanel(0)->text().trimmed(), Root(form)->text(0));
}

TEST_F(ObjectTreeTest, ProjectObjectsOfEveryKindAndEmptyStates)
{
    TMainForm& form = Start();
    form.BrowseData(); // no project
    EXPECT_EQ(form.TreeView1()->topLevelItemCount(), 0);

    const BVPPtr engine = form.Engine();
    const QString empty = OdbcEnvironment::instance().createSqliteDatabase("PRAGMA user_version=1");
    engine->NewProject("kinds");
    ASSERT_TRUE(engine->ConnectDatabase({}, "SQLITE", {}, empty, false, {}, {}, {}, {}, {}, {}, {},
                                        {}, {}, {}));
    form.BrowseData();
    ASSERT_NE(Root(form), nullptr);
    EXPECT_EQ(Root(form)->childCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Root(form)->child(i)->childCount(), 0);

    BVPTables& tables = *Tables(form);
    // Each object stands for one case. A report's custom type decides where it goes: none puts
    // Sales under Reports, "custom" puts Page under Custom Files, and "other" leaves Odd out of
    // the tree and the list. The two errors show up as an image and hint on the view and as a
    // disabled node for the linked table.
    tables.Add("BadView", "CUSTOMVIEW")->SetTblError("no such column: x");
    tables.Add("Sales", "REPORT")->SetTblAdd(true);
    tables.Add("Page", "REPORT")->SetTblCustomType("custom");
    tables.Add("Remote", "LINKTABLE")->SetTblError("gone");
    tables.Add("Odd", "REPORT")->SetTblCustomType("other");
    form.BrowseData();
    QTreeWidgetItem* badView = Root(form)->child(2)->child(0);
    EXPECT_EQ(badView->data(0, shell::tree_role::Image).toInt(), 79);
    EXPECT_EQ(form.ObjectTree().NodeHint(badView), "Error: no such column: x");
    EXPECT_EQ(Children(Root(form)->child(3)), QStringList({"Sales"}));
    EXPECT_EQ(Children(Root(form)->child(4)), QStringList({"Page"}));
    QTreeWidgetItem* remote = Root(form)->child(5)->child(0);
    EXPECT_TRUE(remote->data(0, shell::tree_role::Disabled).toBool());
    EXPECT_FALSE(form.ObjectKinds().Contains("Odd"));
    configuration::TableGridRow* salesRow = form.TablesPage().ObjectRow("Reports", "Sales");
    ASSERT_NE(salesRow, nullptr);
    // The engine's flag was set to true above, yet the cell of a report reads "False".
    EXPECT_EQ(GridCell(form, salesRow, "TableAddColumn"), "False");

    // A new object between rebuilds: tree node, grid row and list entry.
    ASSERT_NE(form.ObjectTree().AddTableNode(tables.Add("Sales2", "REPORT")), nullptr);
    EXPECT_EQ(Children(Root(form)->child(3)), QStringList({"Sales", "Sales2"}));
    EXPECT_NE(form.TablesPage().ObjectRow("Reports", "Sales2"), nullptr);
    EXPECT_TRUE(form.ObjectKinds().Contains("sales2"));

    form.ClearTree();
    EXPECT_EQ(form.TreeView1()->topLevelItemCount(), 0);
    EXPECT_TRUE(form.ObjectKinds().IsEmpty());
}

TEST_F(ObjectTreeTest, WithoutEngineNothingCrashes)
{
    // Creating the engine throws, and Start must still return a form, so the windows have to come
    // up without an engine.
    TMainForm& form = Start([]() -> BVPPtr { throw EngineError("Class not registered"); });
    m_messages.clear();
    form.BrowseData();
    form.ObjectTree().ViewMenuPopup();
    EXPECT_FALSE(form.Action("dxBarBtnShowLoadedTablesOnly")->isEnabled());
    // Called directly and not through the action, which is disabled here.
    form.ObjectTree().dxBarBtnShowLoadedTablesOnlyClick();
    // Null is what a tree passes as its current item when it has none.
    form.ObjectTree().TreeView1Change(nullptr);
    form.ObjectTree().UpdateTreeChecks();
    EXPECT_EQ(form.TreeView1()->topLevelItemCount(), 0);
    EXPECT_FALSE(form.ObjectTree().IsViewSelected());
}

namespace
{

TEST_F(ObjectTreeTest, TheDockShowsObjectNamesWholeAtTheDefaultSize)
{
    // Replaces the database from SetUp, and must come before SaveProject, which reads m_database.
    // The names are long so that a dock that is too narrow would cut them.
    m_database = OdbcEnvironment::instance().createSqliteDatabase(
        "CREATE TABLE customer_addresses (id INTEGER PRIMARY KEY, street VARCHAR(40));"
        "CREATE TABLE orderdetails (id INTEGER PRIMARY KEY);"
        "CREATE VIEW productsales_by_month AS SELECT id FROM orderdetails;");
    TMainForm& form = Open(SaveProject(false));
    form.show();
    // Lets the pending layout run, so that the widths measured below are those of the window as
    // shown.
    QCoreApplication::processEvents();
    QTreeWidget* tree = form.TreeView1();
    const QFontMetrics metrics(tree->font());
    int objects = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (ObjectTreePanel::LevelOf(node) != shell::TreeLevel::Object)
            continue;
        ++objects;
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = tree->visualItemRect(node);
        option.features = QStyleOptionViewItem::HasCheckIndicator |
                          QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        option.text = node->text(0);
        option.icon = node->icon(0);
        option.decorationSize = tree->iconSize();
        option.widget = tree;
        // The rectangle left for the text after the indentation, check box and icon, which is
        // narrower than the row.
        const QRect text =
            tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
        EXPECT_LE(metrics.horizontalAdvance(node->text(0)), text.width())
            << node->text(0).toStdString();
        // Needed besides the width check: a column wider than the dock would hold the whole name
        // and still push its end out of sight.
        EXPECT_LE(text.right(), tree->viewport()->width()) << node->text(0).toStdString();
    }
    // Two tables and one view. Without this count the loop could find no objects and pass.
    EXPECT_EQ(objects, 3);
}

} // namespace

// "*" opens the whole branch under the current node: every object shows its field nodes (read
// first when the engine reads fields on demand), fields stay leaves, the engine's current table
// is left alone, and the rows are laid out for what follows (scrolling to the last field).
TEST_F(ObjectTreeTest, StarOpensTheWholeBranchWithItsFieldNodes)
{
    for (const bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic ? "fields read on demand" : "fields read on connect");
        m_messages.clear();
        TMainForm& form = Open(SaveProject(dynamic));
        // So low a window cannot show all rows, which makes the scrolling at the end of the pass a
        // real test.
        form.resize(900, 260);
        form.show();
        QTreeWidget* tree = form.TreeView1();
        tree->setCurrentItem(Root(form));
        const QString current = Tables(form)->CurrentName();
        QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, "*");
        QApplication::sendEvent(tree, &star);

        QTreeWidgetItem* tables = Root(form)->child(0);
        QTreeWidgetItem* views = Root(form)->child(1);
        EXPECT_TRUE(Root(form)->isExpanded());
        EXPECT_EQ(Children(tables->child(0)), QStringList({"Id", "Title", "Amount"}));
        EXPECT_EQ(Children(tables->child(1)), QStringList({"CustomerId", "Name"}));
        EXPECT_EQ(Children(views->child(0)), QStringList({"Id", "Title"}));
        for (QTreeWidgetItem* object : {tables->child(0), tables->child(1), views->child(0)}) {
            EXPECT_TRUE(object->isExpanded()) << object->text(0).toStdString();
            EXPECT_FALSE(object->child(0)->isExpanded());
            EXPECT_TRUE(object->child(0)->flags() & Qt::ItemNeverHasChildren);
        }
        EXPECT_EQ(Tables(form)->CurrentName(), current);
        EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();

        // The view walks every node from the root in tree order.
        int rows = 0;
        // indexBelow steps only through rows that are laid out under expanded parents, while the
        // iterator below counts all items. The counts agree only if nothing stays closed: the
        // root, 6 categories, 3 objects and 3 + 2 + 2 fields make 17.
        for (QModelIndex index = tree->model()->index(0, 0); index.isValid();
             index = tree->indexBelow(index))
            ++rows;
        int nodes = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++nodes;
        EXPECT_EQ(rows, nodes);

        QTreeWidgetItem* last = views->child(0)->child(1);
        tree->scrollToItem(last);
        EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(last)));
        // Start builds the new application before the assignment destroys the old one, so without
        // this reset two would exist at once in the second pass. The form and all node pointers
        // are invalid from here on.
        m_app.reset();
    }
}

// Objects opened one by one get their field nodes in place, and scrolling straight after the
// last one reaches its last field, before the event loop has run.
TEST_F(ObjectTreeTest, ExpandingObjectsOneByOneLaysOutTheirFields)
{
    TMainForm& form = Open(SaveProject(true));
    form.resize(900, 260);
    form.show();
    QTreeWidget* tree = form.TreeView1();
    QTreeWidgetItem* tables = Root(form)->child(0);
    QTreeWidgetItem* views = Root(form)->child(1);
    for (QTreeWidgetItem* object : {tables->child(0), tables->child(1), views->child(0)}) {
        object->setExpanded(true);
        EXPECT_TRUE(object->isExpanded());
        // The row right below an object must be its first field. If the new nodes had not been
        // laid out, the next object or category would come back instead.
        EXPECT_EQ(tree->indexBelow(tree->indexFromItem(object)),
                  tree->indexFromItem(object->child(0)))
            << object->text(0).toStdString();
    }
    QTreeWidgetItem* last = views->child(0)->child(1);
    ASSERT_EQ(last->text(0), "Title");
    tree->scrollToItem(last);
    // Shows that the view really had to scroll; otherwise the check below could pass on a window
    // that fits everything.
    EXPECT_GT(tree->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(last)));
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

// With the database gone, opening the whole tree reports the failed read once and opens what
// it has.
TEST_F(ObjectTreeTest, StarOnAnUnreachableDatabaseReportsOnce)
{
    const QString file = SaveProject(true);
    ASSERT_TRUE(QFile::remove(m_database));
    TMainForm& form = Open(file);
    m_messages.clear();
    QTreeWidget* tree = form.TreeView1();
    tree->setCurrentItem(Root(form));
    QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, "*");
    QApplication::sendEvent(tree, &star);
    // Three objects need their fields read, yet only one message may appear, not one for each.
    EXPECT_EQ(m_messages.count(), 1) << m_messages.texts().join('\n').toStdString();
    EXPECT_TRUE(Root(form)->child(0)->isExpanded());
    // The categories open all the same; only the objects whose fields could not be read stay
    // without children.
    EXPECT_EQ(Root(form)->child(0)->child(0)->childCount(), 0);
}
