// The Fields tab in the main window over a real SQLite database connected through the engine:
// the fill, the focus, the click rules, typed edits, Select all and the field order.

#include "configuration/FieldGridModel.h"
#include "configuration/FieldsPage.h"
#include "configuration/UnsupportedFieldsPage.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "shell/BrimvaleApp.h"
#include "shell/FieldEditors.h"
#include "shell/Main.h"
#include "shell/ObjectTreePanel.h"
#include "shell/SettingCommands.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <QFocusEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using configuration::FieldGridModel;
using configuration::FieldsPage;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

// Every test uses this schema, and several depend on its column order. In products, ProductID is
// column 1 and Active column 7, so the tree's child 0 is ProductID and child 1 is Name. Name is
// the NOT NULL text, Notes the memo and Picture the blob that the click rules treat differently.
// The pairs table has a two-column key, and cheap is a view.
constexpr const char* kSql =
    "CREATE TABLE products (ProductID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(40) NOT "
    "NULL, Notes TEXT, Picture BLOB, Price DECIMAL(10,2), Added DATE, Active BOOLEAN);"
    "CREATE TABLE pairs (A INTEGER, B INTEGER, C VARCHAR(10), PRIMARY KEY (A, B));"
    "CREATE VIEW cheap AS SELECT ProductID, Name, Price FROM products;";

// Gives each test its own folder, database and main window. A test calls Open once to build, save
// and load a project, then Show to fill the grid through the tree. It then drives the page by
// field and column names and compares three views of the same data: the engine's fields, the
// grid's cells and the tree's nodes.
class FieldGridTest : public ::testing::Test
{
protected:
    // A failed ASSERT here is fatal, so GoogleTest skips the test body instead of running it
    // without a folder or database. The two folders are the ones Open later hands to the app.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(m_dir.filePath("base"));
        QDir().mkpath(m_dir.filePath("program"));
        m_database = OdbcEnvironment::instance().createSqliteDatabase(kSql);
    }

    // `prepare` changes the project before it is saved and opened.
    TMainForm& Open(const std::function<void(BVP&)>& prepare = {})
    {
        {
            // This engine lives only inside the block. It is gone before the window opens the
            // file, so whatever the tests see has passed through saving and loading, including the
            // changes made by `prepare`.
            BVP engine;
            engine.NewProject("demo");
            EXPECT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, m_database, false, {}, {}, {}, {},
                                               {}, {}, {}, {}, {}, {}))
                << engine.LastError().toStdString();
            // Runs after the connection, because the callbacks look up tables and fields that must
            // already exist, and before the save, so that their changes reach the file. An empty
            // function tests false and is skipped.
            if (prepare)
                prepare(engine);
            EXPECT_TRUE(engine.SaveProject(m_dir.filePath("demo.bvp")));
        }
        // The settings and the program folder are in place before CreateWindows, so the windows
        // are not built with other values first. Both paths lie in the test's own folder.
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.filePath("program"));
        TMainForm& form = m_app->CreateWindows();
        // When opening fails, the recorded messages are printed with the failure, since no message
        // box appears to show them.
        EXPECT_TRUE(form.OpenProjFile(m_dir.filePath("demo.bvp"), false))
            << m_messages.texts().join('\n').toStdString();
        // Drops what opening the project may have reported, so the message counts in a test start
        // at zero and cover only its own actions.
        m_messages.clear();
        return form;
    }

    // Goes through the form's own engine, so the returned table is the one the grid reads and
    // writes. A test can change it and look at the grid, or the other way round.
    static BVPTablePtr Table(TMainForm& form, const QString& name)
    {
        return form.Engine()->Project()->Database()->Tables()->Find(name);
    }
    // The result can be null for an unknown name: TreeFieldNames checks for that, while Show
    // passes it straight on.
    static QTreeWidgetItem* ObjectNode(TMainForm& form, const QString& name)
    {
        return form.ObjectTree().FindTableNode(name);
    }
    // Selects the object's node in the tree (the grid fills) and returns the page.
    static FieldsPage& Show(TMainForm& form, const QString& name)
    {
        // The fill is started by the change of the tree's current item, as it is for a user. No
        // test has to call ShowFieldGrid just to fill the page.
        form.TreeView1()->setCurrentItem(ObjectNode(form, name));
        return form.FieldsPage();
    }
    static int Column(FieldsPage& page, const char* name) { return page.Columns().Column(name); }
    // Looked up again at each use, because a drag or a sort moves the fields to other rows. A row
    // number kept across such a step would point at another field.
    static int Row(FieldsPage& page, const char* field)
    {
        return page.FieldModel()->FindRow(field);
    }
    // Returns the text of a check cell as "True", "False" or empty. Empty stands for a cell where
    // the check does not apply, so comparing with "" and with "False" are different checks.
    static QString Cell(FieldsPage& page, const char* field, const char* column)
    {
        return page.FieldModel()->CellText(Row(page, field), Column(page, column));
    }
    // Calls the toggle directly, after focusing the row as a real click would. No window has to be
    // visible and no cell position matters; the tests that send mouse events cover that path.
    static void Click(FieldsPage& page, const char* field, const char* column)
    {
        page.FocusField(field);
        page.ToggleCell(Row(page, field), Column(page, column));
    }
    // Takes the model and not the page, so it lists either grid: the supported fields or the
    // unsupported ones, from top to bottom.
    static QStringList GridNames(FieldGridModel* model)
    {
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->FieldName(r);
        return names;
    }
    // A missing node gives an empty list, which then fails the comparison with the expected names
    // instead of crashing.
    static QStringList TreeFieldNames(TMainForm& form, const QString& object)
    {
        QStringList names;
        QTreeWidgetItem* node = ObjectNode(form, object);
        for (int i = 0; node && i < node->childCount(); ++i)
            names << node->child(i)->text(0);
        return names;
    }

    // Members are destroyed in reverse order, so this folder goes last, after the app that keeps
    // its settings and project in it.
    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    // Must stay below m_messages, which it is constructed from, and above m_app, so that the app
    // is destroyed while messages can still be recorded.
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<TBrimvaleApp> m_app;
};

} // namespace

// Follows the focus in both directions: an object node leaves no row current, a field node selects
// its row, and focusing a row moves the engine's current field and the tree.
TEST_F(FieldGridTest, SelectingAnObjectFillsBothGridsAndAFieldNodeFocusesItsRow)
{
    TMainForm& form = Open([](BVP& engine) {
        // A field whose type the engine does not support goes to the other grid.
        engine.Project()
            ->Database()
            ->Tables()
            ->Find("products")
            ->Fields()
            ->Item("Notes")
            ->SetFldSupported(false);
    });
    FieldsPage& page = Show(form, "products");
    EXPECT_EQ(page.FieldGrid()->objectName(), "FieldGrid");
    EXPECT_EQ(GridNames(page.FieldModel()),
              QStringList({"ProductID", "Name", "Picture", "Price", "Added", "Active"}));
    // Together the two grids hold all seven columns, so the unsupported field is moved and neither
    // lost nor shown twice.
    EXPECT_EQ(GridNames(page.UnsupportedModel()), QStringList({"Notes"}));
    auto* unsupported = form.PageControl1()->findChild<configuration::UnsupportedFieldsPage*>();
    EXPECT_TRUE(form.PageControl1()->isTabVisible(form.PageControl1()->indexOf(unsupported)));
    EXPECT_EQ(page.FocusedRow(), -1); // the object node focuses no row
    // Taking the focus (a click on the header, the window coming to the front) makes no row
    // current either, so the first right-click on the header opens its menu over rows that
    // stay where they are.
    for (Qt::FocusReason reason :
         {Qt::MouseFocusReason, Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
        // sendEvent delivers the event at once, so the page has reacted before the checks below.
        // It also needs no real window focus, which a test run may not get.
        QFocusEvent focus(QEvent::FocusIn, reason);
        QApplication::sendEvent(page.FieldGrid(), &focus);
    }
    EXPECT_EQ(page.FocusedRow(), -1);
    // The engine has to agree with the grid: no focused row means no current field.
    EXPECT_EQ(Table(form, "products")->Fields()->Current(), nullptr);
    QHeaderView* header = page.FieldGrid()->header();
    // Raises the signal that a right-click on the header causes. The section's position plus 2
    // pixels puts the point just inside the wanted column.
    emit header->customContextMenuRequested(
        QPoint(header->sectionViewportPosition(Column(page, "ListColumn")) + 2, 2));
    // The signal returns with the menu still open, so the menu must not block. It is hidden again
    // before the test goes on.
    EXPECT_TRUE(page.FieldGridPopupMenu()->isVisible());
    page.FieldGridPopupMenu()->hide();
    EXPECT_EQ(page.FocusedRow(), -1);

    EXPECT_EQ(Cell(page, "ProductID", "PrimaryKeyColumn"), "True");
    // 38 is the image of a key field and 8 that of another field. The click rules test sees the
    // same pair change when the key is switched off and on.
    EXPECT_EQ(page.FieldModel()->Image(Row(page, "ProductID")), 38);
    EXPECT_EQ(page.FieldModel()->Image(Row(page, "Name")), 8);
    // Either the wide or the narrow character type passes, so the result does not depend on which
    // of the two is reported for VARCHAR.
    EXPECT_TRUE(Cell(page, "Name", "DataTypeColumn").endsWith("(adVarWChar)") ||
                Cell(page, "Name", "DataTypeColumn").endsWith("(adVarChar)"))
        << Cell(page, "Name", "DataTypeColumn").toStdString();
    EXPECT_EQ(Cell(page, "Name", "ChrMaxLenColumn"), "40");
    // Empty and not "False": a blob offers neither a search nor a key check.
    EXPECT_EQ(Cell(page, "Picture", "SearchColumn"), "");
    EXPECT_EQ(Cell(page, "Picture", "PrimaryKeyColumn"), "");

    // The grid reads the engine when a cell is shown.
    Table(form, "products")->Fields()->Item("Name")->SetFldCaption("Product name");
    EXPECT_EQ(Cell(page, "Name", "DisplayAsColumn"), "Product name");

    // A field node: the row takes the focus, the field is current, the search lists follow.
    QTreeWidgetItem* object = ObjectNode(form, "products");
    // Child 1 is Name, because the nodes follow the column order and ProductID is child 0.
    form.TreeView1()->setCurrentItem(object->child(1));
    EXPECT_EQ(page.FocusedRow(), Row(page, "Name"));
    EXPECT_EQ(Table(form, "products")->Fields()->CurrentName(), "Name");
    EXPECT_TRUE(page.SearchOperatorItems().contains("STARTS WITH"));
    EXPECT_FALSE(page.SearchOperatorItems().contains("IS NULL")); // NOT NULL
    EXPECT_EQ(form.Chrome().StatusPanel(2)->text(), "Name");

    // Focusing another row makes its field current and moves the tree along.
    page.FieldGrid()->setCurrentIndex(
        page.FieldModel()->index(Row(page, "Price"), Column(page, "ListColumn")));
    EXPECT_EQ(Table(form, "products")->Fields()->CurrentName(), "Price");
    EXPECT_EQ(form.TreeView1()->currentItem()->text(0), "Price");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

// Each rule is checked on the engine's field and on the message shown, since some clicks are
// refused with a reason, some silently, and some take effect with a warning.
TEST_F(FieldGridTest, ClickRulesWriteTheEngineOrExplain)
{
    TMainForm& form = Open();
    FieldsPage& page = Show(form, "products");
    const BVPFieldsPtr fields = Table(form, "products")->Fields();

    // The starting value is read and not assumed, so the test only requires that the click inverts
    // it.
    const bool list = fields->Item("Name")->FldList();
    Click(page, "Name", "ListColumn");
    EXPECT_EQ(fields->Item("Name")->FldList(), !list);
    EXPECT_EQ(Cell(page, "Name", "ListColumn"), list ? "False" : "True");

    // The next clicks test the auto-increment rules. Without this property they would test the
    // ordinary ones, so the test stops here if it is not set.
    ASSERT_TRUE(fields->Item("ProductID")->FldAutoIncrement());
    Click(page, "ProductID", "AddColumn");
    EXPECT_EQ(m_messages.texts(), QStringList({"This field is not updatable."}));
    const bool edit = fields->Item("ProductID")->FldEdit();
    Click(page, "ProductID", "EditColumn"); // an auto-increment field's Edit toggles
    EXPECT_EQ(fields->Item("ProductID")->FldEdit(), !edit);

    // Cleared once for two clicks. The exact list below holds just the memo's message, which also
    // proves that the click on Picture added none.
    m_messages.clear();
    Click(page, "Picture", "SearchColumn"); // silently nothing
    EXPECT_FALSE(fields->Item("Picture")->FldSearch());
    Click(page, "Notes", "PrimaryKeyColumn"); // a memo is no key
    EXPECT_EQ(m_messages.texts(), QStringList({"This field should not be used as primary key."}));
    EXPECT_FALSE(fields->Item("Notes")->FldPrimaryKey());

    // Unchecking the only key warns; the row and the tree node lose the key image.
    m_messages.clear();
    // The warning does not hold the change back: afterwards the flag, the table's key list, the
    // grid image and the tree image all show a field that is no key.
    Click(page, "ProductID", "PrimaryKeyColumn");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("If no primary key is defined"));
    EXPECT_FALSE(fields->Item("ProductID")->FldPrimaryKey());
    EXPECT_EQ(page.FieldModel()->Image(Row(page, "ProductID")), 8);
    EXPECT_EQ(ObjectNode(form, "products")->child(0)->data(0, shell::tree_role::Image).toInt(), 8);
    EXPECT_FALSE(Table(form, "products")->TblKeyFields().contains("ProductID"));
    m_messages.clear();
    // Checking the key again brings another message and restores the key list and image 38, so the
    // two clicks undo each other.
    Click(page, "ProductID", "PrimaryKeyColumn");
    EXPECT_EQ(m_messages.texts(), QStringList({"Please make sure the primary key is unique."}));
    EXPECT_TRUE(Table(form, "products")->TblKeyFields().contains("ProductID"));
    EXPECT_EQ(ObjectNode(form, "products")->child(0)->data(0, shell::tree_role::Image).toInt(), 38);
}

// The memo is made a key through the engine, which a click would refuse. ProductID remains a key
// as well, so unchecking the memo leaves one key and must stay silent.
TEST_F(FieldGridTest, AKeyOfAnotherTypeCanBeUncheckedAndTwoKeysDoNotWarn)
{
    TMainForm& form = Open([](BVP& engine) {
        engine.Project()
            ->Database()
            ->Tables()
            ->Find("products")
            ->Fields()
            ->Item("Notes")
            ->SetFldPrimaryKey(true);
    });
    FieldsPage& page = Show(form, "products");
    ASSERT_EQ(Cell(page, "Notes", "PrimaryKeyColumn"), "True");
    Click(page, "Notes", "PrimaryKeyColumn");
    EXPECT_FALSE(Table(form, "products")->Fields()->Item("Notes")->FldPrimaryKey());
    // Once unchecked, the cell is empty and not "False", as for a memo that never was a key. It
    // could not be checked again by clicking.
    EXPECT_EQ(Cell(page, "Notes", "PrimaryKeyColumn"), "");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();

    FieldsPage& pairs = Show(form, "pairs");
    Click(pairs, "A", "PrimaryKeyColumn"); // B stays a key: no warning
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

// Edit starts switched off for the view's fields, so the first click turns it on and warns, and
// the second turns it off without a message.
TEST_F(FieldGridTest, ViewsWarnWhenAPageOptionIsSwitchedOn)
{
    TMainForm& form = Open([](BVP& engine) {
        for (const BVPFieldPtr& field :
             engine.Project()->Database()->Tables()->Find("cheap")->Fields()->items()) {
            field->SetFldAttributes(4);
            field->SetFldAutoIncrement(false);
            field->SetFldEdit(false);
        }
    });
    FieldsPage& page = Show(form, "cheap");
    Click(page, "Name", "EditColumn");
    // Fatal on purpose: last() on the next line needs a recorded message.
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Databases usually do not allow updates"));
    m_messages.clear();
    Click(page, "Name", "EditColumn"); // switched off: no hint
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(FieldGridTest, AClickInTheUnsupportedGridNeverTogglesTheFieldGrid)
{
    TMainForm& form = Open([](BVP& engine) {
        engine.Project()
            ->Database()
            ->Tables()
            ->Find("products")
            ->Fields()
            ->Item("Notes")
            ->SetFldSupported(false);
    });
    // The window is sized and shown because the cell's rectangle comes from the real layout of the
    // grid.
    form.resize(1200, 800);
    form.show();
    FieldsPage& page = Show(form, "products");
    page.FocusField("Name");
    // The field grid's focused column is a check column.
    page.FieldGrid()->setCurrentIndex(
        page.FieldModel()->index(Row(page, "Name"), Column(page, "ListColumn")));
    // Read after the focus is on Name's check cell. A click that wrongly reached the field grid
    // would flip exactly this value.
    const bool list = Table(form, "products")->Fields()->Item("Name")->FldList();
    auto* unsupported = form.PageControl1()->findChild<configuration::UnsupportedFieldsPage*>();
    form.PageControl1()->setCurrentWidget(unsupported);
    QTreeView* grid = unsupported->UnSupFieldGrid();
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    // With an invalid rectangle the click would hit no cell, and the final check would pass
    // without having tested anything.
    ASSERT_TRUE(cell.isValid());
    // Item views receive mouse events on their viewport, so both events go there in viewport
    // coordinates. The release reports no button held down, as a real one does.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(
            type, cell.center(), grid->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
    EXPECT_EQ(Table(form, "products")->Fields()->Item("Name")->FldList(), list);
}

// Select all must pass over cells where the check does not apply, even though a direct click can
// still change some of them, such as Edit on an auto-increment field.
TEST_F(FieldGridTest, SelectAllSkipsFieldsItDoesNotApplyTo)
{
    TMainForm& form = Open();
    FieldsPage& page = Show(form, "products");
    const BVPFieldsPtr fields = Table(form, "products")->Fields();
    page.FocusField("Name");
    // Kept because the cell is empty whatever the engine holds, so only this value can show that
    // the field was left alone.
    const bool keyEdit = fields->Item("ProductID")->FldEdit();
    for (const char* column : {"AddColumn", "EditColumn"}) {
        // The menu works on the column of the current cell, so the cell is set before the menu's
        // popup handler runs.
        page.FieldGrid()->setCurrentIndex(
            page.FieldModel()->index(Row(page, "Name"), Column(page, column)));
        // The argument tells which grid opened the menu: 1 is the field grid and 2, used at the
        // end, the table grid.
        page.FieldGridPopupMenuPopup(1);
        EXPECT_TRUE(page.FieldGridPopupMenu()->actions().at(0)->isEnabled());
        page.FieldGridSelectallClick();
        EXPECT_EQ(Cell(page, "ProductID", column), "") << column; // inactive, engine untouched
        EXPECT_EQ(Cell(page, "Name", column), "True") << column;
    }
    EXPECT_EQ(fields->Item("ProductID")->FldEdit(), keyEdit);
    EXPECT_TRUE(fields->Item("Name")->FldAdd());
    // Setting a whole column touches many fields but has to leave the focused row and the current
    // field as they were.
    EXPECT_EQ(page.FocusedRow(), Row(page, "Name"));
    EXPECT_EQ(fields->CurrentName(), "Name");

    page.FieldGrid()->setCurrentIndex(
        page.FieldModel()->index(Row(page, "Name"), Column(page, "SearchColumn")));
    page.FieldGridPopupMenuPopup(1);
    page.FieldGridUnselectallClick();
    for (const BVPFieldPtr& field : fields->items())
        EXPECT_FALSE(field->FldSearch()) << field->FldName().toStdString();
    // The blob was passed over too: its cell stays empty where a field that was cleared shows
    // "False".
    EXPECT_EQ(Cell(page, "Picture", "SearchColumn"), "");

    // Not for a column without a check box, nor when the table grid opened the menu.
    page.FieldGrid()->setCurrentIndex(
        page.FieldModel()->index(Row(page, "Name"), Column(page, "DisplayAsColumn")));
    page.FieldGridPopupMenuPopup(1);
    EXPECT_FALSE(page.FieldGridPopupMenu()->actions().at(0)->isEnabled());
    page.FieldGridPopupMenuPopup(2);
    page.FieldGridSelectallClick();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

TEST_F(FieldGridTest, TheHeaderMenuWorksOnItsColumnRightAfterChoosingATable)
{
    TMainForm& form = Open();
    form.show();
    FieldsPage& page = Show(form, "products");
    // With no current row there is no current cell to take the column from, so the menu can only
    // learn it from the position of the click on the header.
    ASSERT_EQ(page.FocusedRow(), -1);
    const BVPFieldsPtr fields = Table(form, "products")->Fields();
    QHeaderView* header = page.FieldGrid()->header();
    const auto openMenuOn = [&](const char* column) {
        emit header->customContextMenuRequested(
            QPoint(header->sectionViewportPosition(Column(page, column)) + 2, 2));
        EXPECT_TRUE(page.FieldGridPopupMenu()->isVisible()) << column;
    };
    struct Case {
        const char* column;
        const char* action;
        bool value;
    };
    // One case switches a column on and the other switches a different one off, so both commands
    // are tried. The second opening must also replace the column remembered from the first.
    for (const Case& c : {Case{"ExportColumn", "FieldGridSelectall", true},
                          Case{"ViewColumn", "FieldGridUnselectall", false}}) {
        SCOPED_TRACE(c.column);
        openMenuOn(c.column);
        QAction* action = page.FieldGridPopupMenu()->findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        // The menu is closed before its action runs, so the chosen column has to outlast the menu.
        page.FieldGridPopupMenu()->hide();
        action->trigger();
        // Maps the grid column to the engine's property name. Comparing with QLatin1String
        // compares the text; two plain char pointers would compare addresses.
        const QString property =
            c.column == QLatin1String("ExportColumn") ? "FldExport" : "FldView";
        for (const BVPFieldPtr& field : fields->items())
            EXPECT_EQ(field->GetProperty(property).toBool(), c.value)
                << field->FldName().toStdString();
        // Picture takes part here, unlike in the search column: export and view apply to a blob as
        // well.
        EXPECT_EQ(Cell(page, "Picture", c.column), c.value ? "True" : "False");
        EXPECT_EQ(page.FocusedRow(), -1); // no row was made current, no cell toggled
    }
    // A column without check boxes offers neither.
    openMenuOn("DisplayAsColumn");
    EXPECT_FALSE(page.FieldGridPopupMenu()->findChild<QAction*>("FieldGridSelectall")->isEnabled());
    page.FieldGridPopupMenu()->hide();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

// The last argument of FieldGridEditChange separates typing (false) from committing (true), and
// the result tells whether the text was written to the field.
TEST_F(FieldGridTest, TypedTextIsWrittenPerKeystrokeAndPageNumbersOnlyWhole)
{
    TMainForm& form = Open();
    FieldsPage& page = Show(form, "products");
    const BVPFieldPtr name = Table(form, "products")->Fields()->Item("Name");
    page.FocusField("Name");
    const int row = Row(page, "Name");
    EXPECT_TRUE(page.FieldGridEditChange(row, Column(page, "DisplayAsColumn"), "Pr", false));
    EXPECT_EQ(name->FldCaption(), "Pr");
    name->SetFldEdit(false); // only a field off the Edit page may have no edit tag
    EXPECT_TRUE(page.FieldGridEditChange(row, Column(page, "TagColumn"), "", false));
    // The empty tag is stored as "NO" but shown as an empty cell, so the stored word does not
    // appear in the grid.
    EXPECT_EQ(name->FldEditTag(), "NO");
    EXPECT_EQ(Cell(page, "Name", "TagColumn"), "");

    const int pageNo = Column(page, "PageColumn");
    // 3 is written at once. The empty text and the "-" that follow are unfinished numbers: they
    // are refused without a message and the field keeps 3.
    EXPECT_TRUE(page.FieldGridEditChange(row, pageNo, "3", false));
    EXPECT_FALSE(page.FieldGridEditChange(row, pageNo, "", false)); // while typing: no box
    EXPECT_FALSE(page.FieldGridEditChange(row, pageNo, "-", false));
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_EQ(name->FldPageNo(), 3);
    // The same kind of bad text gets a message once it is committed, and the 3 typed earlier is
    // still kept.
    EXPECT_FALSE(page.FieldGridEditChange(row, pageNo, "x", true)); // on commit: the message
    EXPECT_EQ(m_messages.texts(), QStringList({"'x' is not a valid integer value"}));
    EXPECT_EQ(name->FldPageNo(), 3);

    // The expression hint after a default value, only for a text.
    m_messages.clear();
    page.FieldGridEdited(Column(page, "DefaultValueColumn"), "");
    EXPECT_EQ(m_messages.count(), 0);
    page.FieldGridEdited(Column(page, "DefaultValueColumn"), "Now()");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.contains("Default value"));

    // Aggregates: a text field takes COUNT, not TOTAL.
    bool accept = true;
    // Works on the focused field and answers through `accept`. It starts true and must become
    // false for TOTAL; the call for COUNT then has to set it back to true itself.
    page.AggregateColumnCloseUp("TOTAL", accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(name->FldAggregate(), "");
    page.AggregateColumnCloseUp("COUNT", accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(name->FldAggregate(), "COUNT");
    page.SrchOpr2ColumnCloseUp("LIKE");
    EXPECT_EQ(name->FldSrchOpr2(), "LIKE");
}

TEST_F(FieldGridTest, DraggedRowsAndThePageSortBecomeTheStoredOrder)
{
    TMainForm& form = Open();
    FieldsPage& page = Show(form, "products");
    FieldGridModel* model = page.FieldModel();
    page.FocusField("Name");
    using Place = FieldsPage::DropPlace;

    // An empty selection must not even renumber: Active, the last of seven columns, still has
    // order 7.
    page.FieldGridDragDrop({}, Place::OnRow, 0); // nothing selected: nothing at all
    EXPECT_EQ(Table(form, "products")->Fields()->Item("Active")->FldOrder(), 7);

    // The three rows stand at 4, 5 and 6 and land in front of row 0 in their own order. ProductID,
    // the old row 0, becomes row 3.
    page.FieldGridDragDrop({Row(page, "Price"), Row(page, "Added"), Row(page, "Active")},
                           Place::OnRow, 0);
    const QStringList moved{"Price", "Added", "Active", "ProductID", "Name", "Notes", "Picture"};
    EXPECT_EQ(GridNames(model), moved);
    const BVPFieldsPtr fields = Table(form, "products")->Fields();
    for (int i = 0; i < moved.size(); ++i) {
        // Orders count from 1 while rows count from 0, so the field in row 0 has order 1 and
        // ItemAt(1) returns it.
        EXPECT_EQ(fields->Item(moved[i])->FldOrder(), i + 1);
        EXPECT_EQ(fields->ItemAt(i + 1)->FldName(), moved[i]);
    }
    EXPECT_EQ(TreeFieldNames(form, "products"), moved);

    // On the header: nothing moves, the order is stored again.
    fields->Item("Price")->SetFldOrder(99);
    // Price was given order 99 behind the grid's back. The drop moves no row but numbers the
    // fields again from the grid, so Price, in row 0, gets 1 again.
    page.FieldGridDragDrop({Row(page, "Name")}, Place::Elsewhere, -1);
    EXPECT_EQ(GridNames(model), moved);
    EXPECT_EQ(fields->Item("Price")->FldOrder(), 1);

    // Appends the row at the end. The order is now Added, Active, ProductID, Name, Notes, Picture,
    // Price, and the sort below starts from it.
    page.FieldGridDragDrop({Row(page, "Price")}, Place::BelowRows, -1);
    EXPECT_EQ(GridNames(model).last(), "Price");

    // "Page No.": by page, then by the stored order; every click sorts again.
    fields->Item("Name")->SetFldPageNo(1);
    fields->Item("Price")->SetFldPageNo(1);
    for (const BVPFieldPtr& field : fields->items())
        if (field->FldName() != "Name" && field->FldName() != "Price")
            field->SetFldPageNo(2);
    // Page 1 comes first, with Name (4th) before Price (7th). The five fields of page 2 follow in
    // their earlier order: Added, Active, ProductID, Notes, Picture.
    page.FieldGridColumnClick(Column(page, "PageColumn"));
    const QStringList sorted{"Name", "Price", "Added", "Active", "ProductID", "Notes", "Picture"};
    EXPECT_EQ(GridNames(model), sorted);
    EXPECT_EQ(TreeFieldNames(form, "products"), sorted);
    // A second click must give the same order, not the reverse that many sortable headers switch
    // to.
    page.FieldGridColumnClick(Column(page, "PageColumn"));
    EXPECT_EQ(GridNames(model), sorted);
    page.FieldGridColumnClick(Column(page, "ListColumn")); // other columns do not sort
    EXPECT_EQ(GridNames(model), sorted);
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();

    // The order survives saving and reopening.
    ASSERT_TRUE(form.Engine()->SaveProject(m_dir.filePath("demo.bvp")));
    ASSERT_TRUE(form.OpenProjFile(m_dir.filePath("demo.bvp"), false));
    // Shown again after the reopening, so the grid is filled from the loaded file and not from the
    // rows left by the sort.
    FieldsPage& reopened = Show(form, "products");
    EXPECT_EQ(GridNames(reopened.FieldModel()), sorted);
}

TEST_F(FieldGridTest, FillsAreNotNestedAndAnInPlaceRefreshAddsMissingRows)
{
    TMainForm& form = Open();
    FieldsPage& page = Show(form, "products");
    // An interval of 0 lets the fill handle waiting events while it runs, which gives the timer
    // below its chance to fire in the middle of it.
    page.SetYieldInterval(0);
    bool nested = true;
    // The zero timer fires only when events are handled. `nested` starts true, so finding it false
    // proves that the second fill was tried during the first and refused. Had the timer not fired
    // yet, it would still be true.
    QTimer::singleShot(0, &page, [&] { nested = page.ShowFieldGrid("pairs", true); });
    EXPECT_TRUE(page.ShowFieldGrid("products", true));
    EXPECT_FALSE(nested);
    // Seven rows belong to products. The three columns of pairs would show here if the refused
    // fill had got through.
    EXPECT_EQ(page.FieldModel()->rowCount(), 7);

    // Marked as supported so that it belongs in this grid and not in the one for unsupported
    // fields.
    Table(form, "products")->Fields()->Add("Extra")->SetFldSupported(true);
    // With false the rows are refreshed in place, and the field that has no row yet is added at
    // the end.
    EXPECT_TRUE(page.ShowFieldGrid("products", false));
    EXPECT_EQ(GridNames(page.FieldModel()).last(), "Extra");
}

TEST_F(FieldGridTest, MultiSelectMenuAndTheSelectedNames)
{
    TMainForm& form = Open([](BVP& engine) {
        const BVPFieldsPtr fields =
            engine.Project()->Database()->Tables()->Find("products")->Fields();
        // Total is added before Half, so it also stands above it in the grid. Both are custom
        // fields with an SQL expression instead of a table column.
        for (const auto& [name, sql] : {std::pair{"Total", "Price * 2"}, {"Half", "Price / 2"}}) {
            const BVPFieldPtr field = fields->Add(name);
            field->SetFldSQL(sql);
            field->SetFldSupported(true);
        }
    });
    FieldsPage& page = Show(form, "products");
    QItemSelectionModel* selection = page.FieldGrid()->selectionModel();
    // Each call starts from an empty selection. Select adds to what is there, and Rows extends
    // each index to its whole row.
    auto select = [&](std::initializer_list<const char*> names) {
        selection->clearSelection();
        for (const char* name : names)
            selection->select(page.FieldModel()->index(Row(page, name), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select({"Half", "Total"});
    // The names come in row order, not in the order of selecting: Half was selected first but
    // Total is listed first.
    EXPECT_EQ(page.SelectedFieldNames(), QStringList({"Total", "Half"}));
    // One counter serves all three signals, so a single request below also shows that the action
    // did not raise either of the others.
    int requests = 0;
    QObject::connect(&page, &FieldsPage::SetFieldPropertiesRequested, &page, [&] { ++requests; });
    QObject::connect(&page, &FieldsPage::DeleteCustomFieldsRequested, &page, [&] { ++requests; });
    QObject::connect(&page, &FieldsPage::EditCustomFieldRequested, &page, [&] { ++requests; });
    auto enabled = [&](const char* name) {
        return page.FieldGridMultiSelectPopupMenu()->findChild<QAction*>(name)->isEnabled();
    };
    // The actions are enabled or disabled here from the selection at that moment, so this has to
    // run again after each change of selection.
    page.FieldGridMultiSelectPopupMenuPopup();
    EXPECT_TRUE(enabled("miSetFieldProperties"));
    EXPECT_TRUE(enabled("dxBarBtnDeleteCustomFields"));
    // Editing is for a single custom field, and two are selected. It becomes available below with
    // Total alone.
    EXPECT_FALSE(enabled("dxBarBtnEditACustomField"));
    select({"Total", "Name"});
    page.FieldGridMultiSelectPopupMenuPopup();
    EXPECT_TRUE(enabled("miSetFieldProperties"));
    // Name is a real column, and one such field in the selection is enough to switch deleting off.
    EXPECT_FALSE(enabled("dxBarBtnDeleteCustomFields"));
    select({"Total"});
    page.FieldGridMultiSelectPopupMenuPopup();
    EXPECT_TRUE(enabled("dxBarBtnEditACustomField"));
    // The window's command shows no dialog here (a test answers for it).
    form.SettingCommands().SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    page.FieldGridMultiSelectPopupMenu()->findChild<QAction*>("miSetFieldProperties")->trigger();
    EXPECT_EQ(requests, 1);

    // Delete Custom Field(s) asks, then deletes every selected custom field.
    select({"Half", "Total"});
    page.FieldGridMultiSelectPopupMenuPopup();
    page.FieldGridMultiSelectPopupMenu()
        ->findChild<QAction*>("dxBarBtnDeleteCustomFields")
        ->trigger();
    const BVPFieldsPtr fields =
        form.Engine()->Project()->Database()->Tables()->Find("products")->Fields();
    // Item gives null for a name that is gone, so these checks look for both deleted fields, and
    // the last one makes sure that a real column stayed.
    EXPECT_EQ(fields->Item("Half"), nullptr);
    EXPECT_EQ(fields->Item("Total"), nullptr);
    EXPECT_NE(fields->Item("Name"), nullptr);
}

TEST_F(FieldGridTest, SaveDefaultIsWhatANewProjectStartsWith)
{
    TMainForm& form = Open();
    const BVPPtr engine = form.Engine();
    // Set before the command runs, so the defaults are written into the test's folder. The
    // subfolder does not exist yet and has to be created by the save.
    engine->SetDefaultsFile(m_dir.filePath("defaults/Defaults.bvp"));
    engine->Project()->SetHtmlTitle("Shop");
    engine->SetSetting("GenAll", true);
    form.Action("dxBarBtnSaveDefault")->trigger();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(m_dir.filePath("defaults/Defaults.bvp")));

    // The name comes from the argument, while the title and the setting come from the defaults.
    // The project counts as unmodified even so, and the tables of the demo project are not carried
    // over.
    engine->NewProject("fresh");
    EXPECT_EQ(engine->Project()->ProjectName(), "fresh");
    EXPECT_EQ(engine->Project()->HtmlTitle(), "Shop");
    EXPECT_TRUE(engine->GetSetting("GenAll").toBool());
    EXPECT_FALSE(engine->Modified());
    EXPECT_TRUE(engine->Project()->Database()->Tables()->items().empty());

    // A damaged defaults file: the new project starts empty.
    QFile damaged(m_dir.filePath("defaults/Defaults.bvp"));
    // Opening for writing only truncates the file, so nothing of the good defaults remains behind
    // the damaged text.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<not");
    damaged.close();
    engine->NewProject("plain");
    // The title must come neither from the file nor from the project before, which still had
    // "Shop".
    EXPECT_EQ(engine->Project()->HtmlTitle(), "");
}

TEST_F(FieldGridTest, MouseClicksToggleCellsAndABusyGridKeepsTheTreesFieldSelection)
{
    TMainForm& form = Open();
    form.resize(1400, 900);
    form.show();
    FieldsPage& page = Show(form, "products");
    // The page has to be the visible tab, or its grid would have no usable cell positions for the
    // click.
    form.PageControl1()->setCurrentWidget(&page);
    page.FocusField("Name");
    QTreeView* grid = page.FieldGrid();
    const BVPFieldPtr name = Table(form, "products")->Fields()->Item("Name");
    const bool list = name->FldList();
    // The column may lie outside the visible part of the grid. Scrolling comes first, because
    // visualRect depends on the scroll position.
    grid->scrollTo(page.FieldModel()->index(Row(page, "Name"), Column(page, "ListColumn")));
    const QRect cell =
        grid->visualRect(page.FieldModel()->index(Row(page, "Name"), Column(page, "ListColumn")));
    ASSERT_TRUE(cell.isValid());
    // Sends a press and a release at the same point, as a full click. It serves both widgets, so
    // the grid and the tree get identical events.
    auto click = [](QWidget* target, const QPoint& at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    };
    click(grid->viewport(), cell.center());
    EXPECT_EQ(name->FldList(), !list);

    // While the grid is busy, a click on another field node leaves the tree where it is.
    QTreeWidget* tree = form.TreeView1();
    QTreeWidgetItem* object = ObjectNode(form, "products");
    // A node in a collapsed branch has no rectangle to click on, so the object is opened first.
    object->setExpanded(true);
    // The grid row can serve as the child's index because all seven fields are supported here and
    // both lists have the same order. The check below confirms it.
    QTreeWidgetItem* price = object->child(Row(page, "Price"));
    ASSERT_EQ(price->text(0), "Price");
    QTreeWidgetItem* before = tree->currentItem();
    page.SetFieldGridBusy(true);
    click(tree->viewport(), tree->visualItemRect(price).center());
    EXPECT_EQ(tree->currentItem(), before);
    // The same click at the same place now works. This shows that the busy grid held the first one
    // back and that it had not simply missed the node.
    page.SetFieldGridBusy(false);
    click(tree->viewport(), tree->visualItemRect(price).center());
    EXPECT_EQ(tree->currentItem(), price);
    EXPECT_EQ(page.FocusedRow(), Row(page, "Price"));
}
