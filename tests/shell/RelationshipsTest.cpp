// The Master/Detail panel of the Table tab and its diagram editor, in the main window over a
// real SQLite database: the relationships of the current object, "Modify..." and its
// write-back to the engine.

#include "configuration/TableSettingsPage.h"
#include "configuration/TablesPage.h"
#include "database/RelationshipScene.h"
#include "database/RelationshipsPanel.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/MessageService.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/MainChrome.h"
#include "shell/ObjectTreePanel.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QMimeData>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using database::ItemType;
using database::RelationshipsPanel;
using database::TfrmRelationships;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

// The tables form a chain: customers to orders by CustomerID, orders to orderdetails by OrderID,
// products to orderdetails by ProductID. orders thus sits in the middle and can be detail of one
// table and master of another, which lets one selected object show both sides.
constexpr const char* kShopSql =
    "CREATE TABLE customers (CustomerID INTEGER PRIMARY KEY, Name VARCHAR(50));"
    "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, CustomerID INTEGER, Note VARCHAR(20));"
    "CREATE TABLE orderdetails (OrderID INTEGER, ProductID INTEGER, Quantity INTEGER);"
    "CREATE TABLE products (ProductID INTEGER PRIMARY KEY, Title VARCHAR(40));";

struct Pair {
    QString master;
    QString detail;
};

// A test goes from SaveProject, which writes a project file with an engine of its own, to Open,
// which loads that file in the window, then to Select and Modify. The window therefore knows the
// saved relationships only from the file, and the results are read back from the window's engine.
class RelationshipsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_database = OdbcEnvironment::instance().createSqliteDatabase(kShopSql);
    }

    // A project on the shop database with the relationships given as master, detail, fields.
    QString SaveProject(std::initializer_list<std::tuple<QString, QString, QString>> relationships)
    {
        BVP engine;
        engine.NewProject("shop");
        EXPECT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, m_database, false, {}, {}, {}, {}, {},
                                           {}, {}, {}, {}, {}))
            << engine.LastError().toStdString();
        // Each tuple becomes one relationship. It is added empty, then looked up by its two
        // tables, because the fields are set on the object that the project holds.
        for (const auto& [master, detail, fields] : relationships) {
            EXPECT_TRUE(engine.Project()->AddRelationship(master, detail));
            const BVPRelationshipPtr r = engine.Project()->FindRelationship(master, detail);
            // Field pairs are separated by commas and split at "=": "OrderID=CustomerID" gives
            // OrderID for the master and CustomerID for the detail. A pair without "=" would yield
            // one name and leave names[1] out of range.
            for (const QString& pair : fields.split(',')) {
                const QStringList names = pair.split('=');
                r->SetFields(names[0], names[1]);
            }
        }
        const QString file = m_dir.filePath("shop.bvp");
        EXPECT_TRUE(engine.SaveProject(file)) << engine.LastError().toStdString();
        return file;
    }

    // The first call builds the application and its window; a later one finds m_app set and only
    // loads the file, so a test can close and reopen a project in the same window. The returned
    // reference is the same across calls.
    TMainForm& Open(const QString& file)
    {
        if (!m_app) {
            m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
            m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
            m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
            m_app->SetProgramFolder(m_dir.filePath("program"));
            m_form = &m_app->CreateWindows();
        }
        EXPECT_TRUE(m_form->OpenProjFile(file, false))
            << m_messages.texts().join('\n').toStdString();
        return *m_form;
    }

    // Selects an object in the tree, which fills the Table tab and tblRelationship.
    static void Select(TMainForm& form, const QString& name)
    {
        QTreeWidgetItem* node = form.ObjectTree().FindTableNode(name);
        ASSERT_NE(node, nullptr) << name.toStdString();
        form.TreeView1()->setCurrentItem(node);
    }

    static BVPProjectPtr Project(TMainForm& form) { return form.Engine()->Project(); }

    // Relationships are numbered from 1 in the project, unlike the rows of the grid, which start
    // at 0. The pairs come out in the project's order.
    static QList<QPair<QString, QString>> Relationships(TMainForm& form)
    {
        QList<QPair<QString, QString>> pairs;
        const BVPProjectPtr project = Project(form);
        for (int i = 1; i <= project->RelationshipCount(); ++i)
            pairs << qMakePair(project->Relationship(i)->MasterTable(),
                               project->Relationship(i)->DetailTable());
        return pairs;
    }

    // A null relationship gives an empty list, since the loop condition tests r first; a missing
    // one then shows up as a failed comparison instead of a crash.
    static QStringList Fields(const BVPRelationshipPtr& r)
    {
        QStringList pairs;
        for (int j = 1; r && j <= r->FieldCount(); ++j)
            pairs << r->MasterField(j) + '=' + r->DetailField(j);
        return pairs;
    }

    // The line of a field in a diagram item.
    static int Line(TfrmRelationships& editor, int item, const QString& field)
    {
        // The item number has to come from FindTable, which answers 0 for a table that is not in
        // the diagram. A field that is not listed gives -1.
        return int(editor.Diagram().Item(item)->lines.indexOf(field));
    }

    // Runs "Modify..." with the editor answered by the step.
    static void Modify(TMainForm& form, std::function<bool(TfrmRelationships&)> step)
    {
        RelationshipsPanel& panel = form.RelationshipsPanel();
        // The step stands in for the user: it gets the filled editor, and its result says whether
        // to write the diagram back (true) or drop the changes (false).
        panel.runEditor = std::move(step);
        panel.dxBarBtnEditRelationships()->trigger();
        // Steps capture locals of the test by reference, so none may stay in the panel after the
        // call.
        panel.runEditor = nullptr;
    }

    // Declared first and so destroyed last: the directory with the settings and project files
    // outlives the application that uses them.
    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    // Needs m_messages built before it, and outlives m_app, so the recorder is still in place
    // while the application shuts down.
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<TBrimvaleApp> m_app;
    TMainForm* m_form = nullptr;
};

} // namespace

TEST_F(RelationshipsTest, ThePanelSitsInTheTableTabAndShowsTheObjectsRelationships)
{
    TMainForm& form = Open(SaveProject({{"customers", "orders", "CustomerID=CustomerID"},
                                        {"products", "orderdetails", "ProductID=ProductID"},
                                        {"orders", "orderdetails", "OrderID=OrderID"}}));
    QDockWidget* dock = form.dpRelationships();
    EXPECT_EQ(dock->windowTitle(), "Master/Detail");
    EXPECT_TRUE(form.TableSettingsPage().isAncestorOf(dock));
    auto* grid = form.findChild<QTableView*>("dgRelationship");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(dock->isAncestorOf(grid));

    Select(form, "orders");
    // Of the three relationships the one between products and orderdetails does not name orders,
    // which leaves two rows: row 0 with orders as detail, row 1 with orders as master.
    configuration::RelationshipTable& rows = form.TableSettingsPage().tblRelationship();
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.RowAt(0).masterTable, "customers");
    EXPECT_EQ(rows.RowAt(1).detailTable, "orderdetails");
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(grid->isColumnHidden(configuration::RelationshipTable::MasterFields));
    EXPECT_FALSE(grid->isColumnHidden(configuration::RelationshipTable::Preview));
    EXPECT_TRUE(grid->model()
                    ->index(1, configuration::RelationshipTable::Preview)
                    .data()
                    .toString()
                    .contains("OrderID"));

    // Ticking "Referential Integrity" in the grid writes that relationship at once.
    grid->model()->setData(grid->model()->index(1, configuration::RelationshipTable::Integrity),
                           Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(Project(form)->FindRelationship("orders", "orderdetails")->Integrity());
    EXPECT_FALSE(Project(form)->FindRelationship("customers", "orders")->Integrity());
}

TEST_F(RelationshipsTest, SwitchedOnFromTheTablesTabThePanelShowsThereAndOnEveryTableTab)
{
    TMainForm& form = Open(SaveProject({{"customers", "orders", "CustomerID=CustomerID"},
                                        {"orders", "orderdetails", "OrderID=OrderID"}}));
    // isVisible() is true only when every ancestor is visible too, so the dock checks need the
    // window shown.
    form.show();
    QDockWidget* dock = form.dpRelationships();
    QAction* button = form.Action("dxBarBtnRelationships");
    configuration::RelationshipTable& rows = form.TableSettingsPage().tblRelationship();
    // The Tables tab: the button works there; off, then on again.
    form.TreeView1()->setCurrentItem(form.ObjectTree().CategoryNode("Tables"));
    ASSERT_EQ(form.PageControl1()->currentWidget(), &form.TablesPage());
    ASSERT_TRUE(button->isEnabled());
    // Triggering toggles the button, so it is triggered only when its state differs. Starting
    // switched off, the first pass does nothing and the second switches on; starting switched on,
    // both passes trigger.
    for (const bool down : {false, true}) {
        if (button->isChecked() != down)
            button->trigger();
        EXPECT_EQ(dock->isVisible(), down);
    }
    EXPECT_TRUE(form.TablesPage().isAncestorOf(dock));
    // The focused row's object's relationships.
    configuration::TablesPage& tables = form.TablesPage();
    tables.SetCurrentRow(
        tables.FindTreeListNode("customers", tables.FindTreeListNode("Tables", nullptr)));
    // customers takes part in one of the two relationships, orders in both, hence 1 here and 2
    // after the next focus change.
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.RowAt(0).detailTable, "orders");
    tables.SetCurrentRow(
        tables.FindTreeListNode("orders", tables.FindTreeListNode("Tables", nullptr)));
    EXPECT_EQ(rows.Count(), 2);
    // "Modify..." there edits the focused row's object under its name; on the folder's row,
    // which is no object, it opens no editor for the object shown last.
    QStringList titles;
    // Returns false, so each run is a cancel and the project keeps its two relationships; the
    // titles collected show which runs opened an editor.
    const auto title = [&titles](TfrmRelationships& editor) {
        titles << editor.windowTitle();
        return false;
    };
    Modify(form, title);
    tables.SetCurrentRow(tables.FindTreeListNode("Tables", nullptr));
    Modify(form, title);
    EXPECT_EQ(titles, QStringList{"Master/Detail - orders"});
    EXPECT_EQ(Project(form)->RelationshipCount(), 2);

    // Every object's Table tab shows it too, with that object's relationships.
    for (const char* object : {"orderdetails", "products"}) {
        SCOPED_TRACE(object);
        Select(form, object);
        form.PageControl1()->setCurrentWidget(&form.TableSettingsPage());
        EXPECT_TRUE(form.TableSettingsPage().isAncestorOf(dock));
        EXPECT_TRUE(dock->isVisible());
        // orderdetails is the detail of orders and has one row; products is in no relationship of
        // this project and has none.
        EXPECT_EQ(rows.Count(), QString(object) == "products" ? 0 : 1);
    }
    // Closed, it stays closed on either tab.
    dock->close();
    EXPECT_FALSE(button->isChecked());
    form.TreeView1()->setCurrentItem(form.ObjectTree().CategoryNode("Tables"));
    EXPECT_FALSE(dock->isVisible());
}

TEST_F(RelationshipsTest, ModifyKeepsTheRelationshipsOfOtherObjects)
{
    TMainForm& form = Open(SaveProject({{"customers", "orders", "CustomerID=CustomerID"},
                                        {"products", "orderdetails", "ProductID=ProductID"},
                                        {"orders", "orderdetails", "OrderID=OrderID"}}));
    // Set before the editor runs, so the check after an unchanged OK tells whether the write-back
    // keeps flags as well as fields.
    Project(form)->FindRelationship("orders", "orderdetails")->SetCascadeDelete(true);
    Select(form, "orders");
    // Without this flag the expectations inside the step would be skipped unnoticed if the editor
    // did not open.
    bool ran = false;
    Modify(form, [&](TfrmRelationships& editor) {
        ran = true;
        EXPECT_EQ(editor.windowTitle(), "Master/Detail - orders");
        // orders and its two partners, customers and orderdetails, joined by two links. products
        // is left out because its only relationship does not involve orders.
        EXPECT_EQ(editor.Diagram().Items().size(), 3u);
        EXPECT_EQ(editor.Diagram().Links().size(), 2u);
        return true;
    });
    ASSERT_TRUE(ran);
    const BVPProjectPtr project = Project(form);
    ASSERT_EQ(project->RelationshipCount(), 3);
    EXPECT_EQ(Fields(project->FindRelationship("products", "orderdetails")),
              QStringList{"ProductID=ProductID"});
    EXPECT_EQ(Fields(project->FindRelationship("orders", "orderdetails")),
              QStringList{"OrderID=OrderID"});
    EXPECT_TRUE(project->FindRelationship("orders", "orderdetails")->CascadeDelete());
    EXPECT_EQ(form.TableSettingsPage().tblRelationship().Count(), 2);

    // Cancel leaves everything as it was.
    Modify(form, [](TfrmRelationships& editor) {
        editor.actClearExecute();
        return false;
    });
    EXPECT_EQ(project->RelationshipCount(), 3);

    // An empty diagram removes the object's relationships and only those.
    Modify(form, [](TfrmRelationships& editor) {
        EXPECT_TRUE(editor.actClear()->isEnabled());
        editor.actClearExecute();
        EXPECT_FALSE(editor.actClear()->isEnabled());
        return true;
    });
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // template arguments and braces. Both relationships that name orders are gone; the one between
    // two other tables stays.
    EXPECT_EQ(Relationships(form), (QList<QPair<QString, QString>>{{"products", "orderdetails"}}));
    EXPECT_EQ(form.TableSettingsPage().tblRelationship().Count(), 0);
}

TEST_F(RelationshipsTest, ALinkDrawnInTheEditorBecomesARelationshipThatSurvivesSaving)
{
    // orders has no relationship in this project, so its editor opens with that single table and
    // the link comes from the step alone.
    const QString file = SaveProject({{"products", "orderdetails", "ProductID=ProductID"}});
    TMainForm& form = Open(file);
    Select(form, "orders");
    Modify(form, [&](TfrmRelationships& editor) {
        // Only the current table is placed; the list offers every loaded object, sorted.
        EXPECT_EQ(editor.Diagram().Items().size(), 1u);
        QStringList listed;
        for (int i = 0; i < editor.tvTables()->topLevelItemCount(); ++i)
            listed << editor.tvTables()->topLevelItem(i)->text(0);
        EXPECT_EQ(listed, QStringList({"customers", "orderdetails", "orders", "products"}));
        EXPECT_TRUE(form.ObjectKinds().Sorted());

        EXPECT_TRUE(editor.DropTable("orderdetails", QPointF(400, 40)));
        EXPECT_FALSE(editor.DropTable("orderdetails", QPointF(400, 300))) << "once only";
        const int orders = editor.FindTable("orders", ItemType::itOriginal);
        const int details = editor.FindTable("orderdetails", ItemType::itOriginal);
        // The item dragged from becomes the master and the one dropped on the detail, as the
        // lookup of orders, orderdetails after the run shows. Lines are found by field name, so
        // their order in the item does not matter.
        EXPECT_TRUE(editor.DropField(orders, Line(editor, orders, "OrderID"), details,
                                     Line(editor, details, "OrderID")));
        EXPECT_NE(editor.LinkView(editor.Diagram().Links().front().id), nullptr);
        return true;
    });
    const BVPProjectPtr project = Project(form);
    const BVPRelationshipPtr drawn = project->FindRelationship("orders", "orderdetails");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(Fields(drawn), QStringList{"OrderID=OrderID"});
    configuration::RelationshipTable& rows = form.TableSettingsPage().tblRelationship();
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.RowAt(0).seq, drawn->Seq());
    EXPECT_GT(drawn->Seq(), project->FindRelationship("products", "orderdetails")->Seq());
    EXPECT_TRUE(rows.PreviewText(0).contains("orders"));
    EXPECT_TRUE(rows.PreviewText(0).contains("orderdetails"));

    rows.setData(rows.index(0, configuration::RelationshipTable::Integrity), Qt::Checked,
                 Qt::CheckStateRole);
    EXPECT_TRUE(drawn->Integrity());
    ASSERT_TRUE(form.Engine()->SaveProject(file)) << form.Engine()->LastError().toStdString();

    // project and drawn belong to the closed project from here on, so the checks below fetch
    // everything again from the reopened one.
    ASSERT_TRUE(form.CloseProj(false));
    Open(file);
    const BVPProjectPtr reopened = Project(form);
    ASSERT_EQ(reopened->RelationshipCount(), 2);
    EXPECT_TRUE(reopened->FindRelationship("orders", "orderdetails")->Integrity());
    EXPECT_EQ(Fields(reopened->FindRelationship("orders", "orderdetails")),
              QStringList{"OrderID=OrderID"});
    EXPECT_EQ(Fields(reopened->FindRelationship("products", "orderdetails")),
              QStringList{"ProductID=ProductID"});
}

TEST_F(RelationshipsTest, ALinkBetweenTwoOtherTablesNeverRewritesTheirRelationship)
{
    TMainForm& form = Open(SaveProject({{"products", "orderdetails", "ProductID=ProductID"}}));
    const BVPProjectPtr project = Project(form);
    const BVPRelationshipPtr existing = project->FindRelationship("products", "orderdetails");
    // Integrity and sequence number are set to values of the test's own, so that a rewritten or
    // recreated relationship would show.
    existing->SetIntegrity(true);
    existing->SetSeq(40);
    Select(form, "orders");
    Modify(form, [&](TfrmRelationships& editor) {
        for (const char* name : {"products", "orderdetails", "customers"})
            EXPECT_TRUE(editor.DropTable(name, QPointF(300, 300)));
        const int products = editor.FindTable("products", ItemType::itOriginal);
        const int details = editor.FindTable("orderdetails", ItemType::itOriginal);
        const int customers = editor.FindTable("customers", ItemType::itOriginal);
        // These two tables are already related by ProductID; the link drawn here joins ProductID
        // to Quantity instead and must leave the project's relationship alone.
        EXPECT_TRUE(editor.DropField(products, Line(editor, products, "ProductID"), details,
                                     Line(editor, details, "Quantity")));
        EXPECT_TRUE(editor.DropField(customers, Line(editor, customers, "Name"), products,
                                     Line(editor, products, "Title")));
        return true;
    });
    // Compares pointers: the project has to hold the same object, not a new one with equal values.
    EXPECT_EQ(project->FindRelationship("products", "orderdetails"), existing);
    EXPECT_TRUE(existing->Integrity());
    EXPECT_EQ(existing->Seq(), 40);
    EXPECT_EQ(Fields(existing), QStringList{"ProductID=ProductID"});
    // A new pair of other tables is added; the grid holds what was written.
    EXPECT_EQ(Fields(project->FindRelationship("customers", "products")),
              QStringList{"Name=Title"});
    configuration::RelationshipTable& rows = form.TableSettingsPage().tblRelationship();
    // Though orders is selected, the grid shows the pair the editor has just added, and not the
    // existing one it left alone.
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.RowAt(0).masterTable, "customers");
}

TEST_F(RelationshipsTest, TheEditorTakesDropsAndDeletesAfterItsTimer)
{
    TMainForm& form = Open(SaveProject({{"orders", "orderdetails", "OrderID=OrderID"},
                                        {"orders", "orders", "OrderID=CustomerID"}}));
    Select(form, "orders");
    Modify(form, [&](TfrmRelationships& editor) {
        // The table related to itself is shown twice; a third copy is refused.
        EXPECT_NE(editor.FindTable("orders", ItemType::itDuplicate), 0);
        EXPECT_FALSE(editor.DropTable("orders", QPointF(10, 10)));

        // A table dragged from the list and dropped on the diagram.
        editor.resize(784, 562);
        editor.show();
        QGraphicsView* view = editor.Diagram1();
        // The drag events hold only a pointer to this object, so it has to live until the drop has
        // been handled.
        QMimeData mime;
        mime.setData(database::TableMimeType, QByteArray("customers"));
        const QPoint at = view->mapFromScene(QPointF(600, 500));
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        EXPECT_NE(editor.FindTable("customers", ItemType::itOriginal), 0);

        // Delete: enabled by a selection, done when its timer fires.
        EXPECT_FALSE(editor.actDelete()->isEnabled());
        const int link = editor.Diagram().Links().front().id;
        editor.LinkView(link)->setSelected(true);
        EXPECT_TRUE(editor.actDelete()->isEnabled());
        editor.actDelete()->trigger();
        QTimer* timer = editor.findChild<QTimer*>("DeleteTimer");
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 200);
        EXPECT_NE(editor.Diagram().Link(link), nullptr);
        QElapsedTimer clock;
        clock.start();
        // The timer fires only while events are processed. The limit of 2000 ms, ten times its
        // interval, ends the loop if it does not fire.
        while (timer->isActive() && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(editor.Diagram().Link(link), nullptr);

        // Deleting a table takes its links with it.
        const int duplicate = editor.FindTable("orders", ItemType::itDuplicate);
        editor.ItemView(duplicate)->setSelected(true);
        editor.DeleteTimerTimer();
        EXPECT_EQ(editor.FindTable("orders", ItemType::itDuplicate), 0);
        // Of the two links at the start one went with the timer; the other ended at the duplicate
        // and goes with it.
        EXPECT_TRUE(editor.Diagram().Links().empty());
        editor.hide();
        return true;
    });
    // The step returned true with no link left, so both relationships of orders are removed from
    // the project.
    EXPECT_EQ(Project(form)->RelationshipCount(), 0);
}

TEST_F(RelationshipsTest, TheMovesSitInThePanelsToolbarAndFollowTheFocusedRow)
{
    TMainForm& form = Open(SaveProject({{"customers", "orders", "CustomerID=CustomerID"},
                                        {"orders", "orderdetails", "OrderID=OrderID"},
                                        {"orders", "orders", "OrderID=CustomerID"}}));
    RelationshipsPanel& panel = form.RelationshipsPanel();
    configuration::TableSettingsPage& page = form.TableSettingsPage();
    QToolBar* toolbar = panel.ToolBar();
    ASSERT_EQ(toolbar->actions().size(), 4);
    // The move buttons are the page's own, shown in the panel's toolbar, so page and panel work on
    // the same buttons and the same grid.
    EXPECT_EQ(toolbar->widgetForAction(toolbar->actions()[0]), page.dxBarBtnRelUp());
    EXPECT_EQ(toolbar->widgetForAction(toolbar->actions()[1]), page.dxBarBtnRelDown());
    EXPECT_TRUE(toolbar->actions()[2]->isSeparator());
    EXPECT_EQ(toolbar->actions()[3]->objectName(), "dxBarBtnEditRelationships");
    EXPECT_EQ(panel.dgRelationship(), page.dgRelationship());

    Select(form, "orders");
    QAbstractButton* up = page.dxBarBtnRelUp();
    QAbstractButton* down = page.dxBarBtnRelDown();
    // All three relationships name orders, so rows 0 and 2 are the ends: the first cannot go up,
    // the last cannot go down.
    panel.FocusRow(0);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    panel.FocusRow(2);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    EXPECT_EQ(panel.FocusedRow(), 2);
    // A move reorders the rows the panel shows; Modify... keeps that order.
    up->click();
    EXPECT_EQ(panel.FocusedRow(), 2) << "the moved row keeps the focus";
    // Row number and place are separate: row 2 keeps its number, and with it the focus, while its
    // position goes from 2 to 1.
    EXPECT_EQ(page.RelationshipRows()->Position(2), 1);
    Modify(form, [](TfrmRelationships&) { return true; });
    EXPECT_EQ(Project(form)->RelationshipCount(), 3);
}
