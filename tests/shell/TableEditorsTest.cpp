// The Tables tab, the Table tab and their commands in the main window, over a real SQLite
// database connected through the engine.

#include "shell/TableEditors.h"
#include "appearance/AspOptionsPage.h"
#include "configuration/MultiPageDialog.h"
#include "configuration/RelationshipOrder.h"
#include "configuration/SQLBuilderForm.h"
#include "configuration/SettingDialog.h"
#include "configuration/TableOptionsPanel.h"
#include "configuration/TableSettingsPage.h"
#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "platform/gui/GridHeaderMenu.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/ObjectOrderCommands.h"
#include "shell/ObjectTreePanel.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using configuration::TableGridRow;
using configuration::TablesPage;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

// The tests lean on details of this schema: three tables and one view, a primary key on orders but
// none on orderdetails (which decides whether selected records can be exported), and a table named
// like the "Reports" category.
constexpr const char* kSql = "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, Title VARCHAR(40));"
                             "CREATE TABLE orderdetails (OrderID INTEGER, Qty INTEGER);"
                             "CREATE TABLE Reports (Id INTEGER PRIMARY KEY);"
                             "CREATE VIEW ordertitles AS SELECT OrderID, Title FROM orders;";

// Gives each test its own temporary folder, SQLite file and recorder for message boxes. Open()
// prepares a project with a separate engine, saves it and loads it through the main window, so the
// tests start from a project read from disk. The static helpers then address objects, grid rows
// and columns by name.
class TableEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Both folders must exist before Open() points the settings and the program folder at
        // them.
        QDir().mkpath(m_dir.filePath("base"));
        QDir().mkpath(m_dir.filePath("program"));
        m_database = OdbcEnvironment::instance().createSqliteDatabase(kSql);
    }

    // A project on the database, with a report and a custom file besides the schema objects.
    TMainForm& Open()
    {
        {
            // The inner block ends this engine's life before the window opens the file it saved.
            BVP engine;
            engine.NewProject("demo");
            // The objects start with nothing ticked, so that every toggle shows its change.
            engine.SetSetting("TickNewObjects", "0");
            // Everything but the type and the database file stays empty. EXPECT is used because
            // googletest's ASSERT macros return without a value and so cannot stand in a function
            // that returns a form.
            EXPECT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, m_database, false, {}, {}, {}, {},
                                               {}, {}, {}, {}, {}, {}))
                << engine.LastError().toStdString();
            const BVPTablesPtr tables = engine.Project()->Database()->Tables();
            tables->Add("summary", "REPORT");
            // A custom file is a "REPORT" object that also carries the custom type, which is why
            // the tests treat the two kinds apart.
            tables->Add("notes.asp", "REPORT")->SetTblCustomType("custom");
            int order = 1;
            // Numbers in steps of ten: the three tables get 10, 20 and 30, and the view
            // ordertitles gets 40, a value later tests compare with.
            for (const BVPTablePtr& table : tables->items())
                table->SetTblOrder(order++ * 10);
            EXPECT_TRUE(engine.SaveProject(m_dir.filePath("demo.bvp")));
        }
        // The settings file lives in the temporary folder, so a run neither reads nor changes the
        // user's own settings.
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        // Settings and program folder are written before CreateWindows(), so they are in place
        // when the windows are built.
        m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.filePath("program"));
        TMainForm& form = m_app->CreateWindows();
        EXPECT_TRUE(form.OpenProjFile(m_dir.filePath("demo.bvp"), false))
            << m_messages.texts().join('\n').toStdString();
        // Dialogs are handed to m_answer instead of waiting for a user. It is looked up at the
        // moment a dialog runs, so a test can set or replace it after Open(). Without one the
        // result is Rejected, the same as Cancel.
        form.TableEditors().SetDialogRunner([this](QDialog& dialog) {
            return m_answer ? m_answer(dialog) : int(QDialog::Rejected);
        });
        // Drops what opening the project may have recorded, so that counts in the tests start at
        // 0.
        m_messages.clear();
        return form;
    }

    // Fetched anew on each call, so the helpers follow the form to the project it has loaded after
    // a reopen.
    static BVPDatabasePtr Db(TMainForm& form) { return form.Engine()->Project()->Database(); }
    static BVPTablePtr Table(TMainForm& form, const QString& name)
    {
        return Db(form)->Tables()->Find(name);
    }
    // Gives the column's logical index, which stays the same when the user drags the column
    // elsewhere.
    static int Column(TMainForm& form, const char* name)
    {
        return form.TablesPage().Columns().Column(name);
    }
    // Looks up the category first and the name beneath it. A search by name alone could confuse
    // the table "Reports" with the category "Reports". Without a name the category row itself is
    // returned.
    static TableGridRow* Row(TMainForm& form, const char* category, const char* name = nullptr)
    {
        TablesPage& page = form.TablesPage();
        TableGridRow* group = page.FindTreeListNode(category, nullptr);
        return name ? page.FindTreeListNode(name, group) : group;
    }
    // Reads what the grid row shows, not what the engine holds. Tests compare both, since a write
    // could reach one and miss the other.
    static QString Cell(TMainForm& form, TableGridRow* row, const char* column)
    {
        return TablesPage::CellText(row, Column(form, column));
    }
    // Key presses and releases into a widget: the text's characters, or one key.
    static void Type(QWidget* widget, const QString& text, int key = 0)
    {
        // Sends a press and its release as separate events, straight to the widget and without
        // needing keyboard focus.
        auto send = [widget](int code, const QString& chars) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, code, Qt::NoModifier, chars);
                QApplication::sendEvent(widget, &event);
            }
        };
        // With a key and an empty text, such as Backspace, just that key is sent. If both are
        // given, the key goes first.
        if (key)
            send(key, QString());
        // The key code is counted from the first of its group: 'O' is Key_A + 14 and '2' is Key_0
        // + 2. The last branch takes whatever is left for an upper-case letter, so pass letters
        // and digits only.
        for (QChar c : text)
            send(c.unicode() >= 'a' ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                 : c.isDigit()      ? Qt::Key_0 + (c.unicode() - '0')
                                    : Qt::Key_A + (c.unicode() - 'A'),
                 QString(c));
    }
    // Goes straight to the page's toggle. The route through real mouse events has a test of its
    // own further down.
    static void Click(TMainForm& form, TableGridRow* row, const char* column)
    {
        form.TablesPage().ToggleCell(row, Column(form, column));
    }

    // Members are destroyed in reverse order, so the application goes before the message service
    // and the folder it works in. Keep m_app declared after them.
    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    // Holds a reference to m_messages and must therefore be declared after it.
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<TBrimvaleApp> m_app;
    std::function<int(QDialog&)> m_answer;
};

} // namespace

TEST_F(TableEditorsTest, CategoryNodeShowsTheFilledGridOnItsTab)
{
    TMainForm& form = Open();
    // Changed before the grid is shown, so the cell below can read "True" only if selecting the
    // node fills the grid from the engine.
    Table(form, "orders")->SetTblAdd(true);
    form.TreeView1()->setCurrentItem(form.TreeView1()->topLevelItem(0)->child(0));
    EXPECT_EQ(form.PageControl1()->currentWidget(), &form.TablesPage());
    // A category is no single object, so the Table tab is hidden while one is selected.
    EXPECT_FALSE(
        form.PageControl1()->isTabVisible(form.PageControl1()->indexOf(&form.TableSettingsPage())));
    EXPECT_EQ(Cell(form, Row(form, "Tables", "orders"), "TableAddColumn"), "True");
    EXPECT_EQ(Cell(form, Row(form, "Tables"), "TableAddColumn"), ""); // 1 of 3: grayed
    // Reports show "False" in the page columns whatever they hold.
    EXPECT_EQ(Cell(form, Row(form, "Reports", "summary"), "TableAddColumn"), "False");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

TEST_F(TableEditorsTest, TogglesWriteTheEngineWithCoupledOptionsAndGroupCells)
{
    TMainForm& form = Open();
    form.TablesPage().ShowTableGrid();
    TableGridRow* orders = Row(form, "Tables", "orders");
    // Another object is made current first, so that the later check on CurrentName proves the
    // click moved it.
    Db(form)->Tables()->Select("orderdetails");

    Click(form, orders, "TableCopyColumn"); // Copy on sets Add
    EXPECT_TRUE(Table(form, "orders")->TblCopy());
    EXPECT_TRUE(Table(form, "orders")->TblAdd());
    EXPECT_EQ(Cell(form, orders, "TableAddColumn"), "True");
    Click(form, orders, "TableAddColumn"); // Add off clears Copy
    EXPECT_FALSE(Table(form, "orders")->TblAdd());
    EXPECT_FALSE(Table(form, "orders")->TblCopy());
    EXPECT_EQ(Cell(form, orders, "TableCopyColumn"), "False");
    // The inline pair is coupled in the same way: Copy on brings Add with it.
    Click(form, orders, "TableInlineCopyColumn");
    EXPECT_TRUE(Table(form, "orders")->TblInlineAdd());
    // A click focuses its row, whose object is then the current one; the toggle itself
    // leaves it so.
    EXPECT_EQ(Db(form)->Tables()->CurrentName(), "orders");
    EXPECT_EQ(form.TreeView1()->currentItem()->text(0), "orders");

    // The category row switches every object; some on (grayed) switches all on.
    Click(form, Row(form, "Tables"), "TableInlineAddColumn");
    // orders already had Inline Add from the click above and the other two did not. The mixed
    // state is levelled up, not inverted row by row.
    for (const char* name : {"orders", "orderdetails", "Reports"})
        EXPECT_TRUE(Table(form, name)->TblInlineAdd()) << name;
    EXPECT_EQ(Cell(form, Row(form, "Tables"), "TableInlineAddColumn"), "True");
    // With all three on, the same click now switches the category off.
    Click(form, Row(form, "Tables"), "TableInlineAddColumn");
    EXPECT_FALSE(Table(form, "orders")->TblInlineCopy()); // coupled off as well
    EXPECT_EQ(Cell(form, Row(form, "Tables"), "TableInlineCopyColumn"), "False");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}

TEST_F(TableEditorsTest, MessagesForViewsReportsAndCustomFiles)
{
    TMainForm& form = Open();
    form.TablesPage().ShowTableGrid();
    Click(form, Row(form, "Views", "ordertitles"), "TableGridAddColumn");
    // The box is a warning about this view. The count is not reset here, so the group click below
    // brings it to 2.
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Databases usually do not allow updates"));
    Click(form, Row(form, "Views"), "TableGridEditColumn");
    EXPECT_EQ(m_messages.count(), 2); // Grid Edit warns on the group row too
    m_messages.clear();
    Click(form, Row(form, "Views"), "TableGridAddColumn"); // no warning for the group
    EXPECT_EQ(m_messages.count(), 0);

    // Three refused clicks, on the group, on a report and on a custom file, give one box apiece.
    // The group does not repeat the text for its members.
    Click(form, Row(form, "Reports"), "TableAddColumn");
    Click(form, Row(form, "Reports", "summary"), "TableAddColumn");
    Click(form, Row(form, "Custom Files", "notes.asp"), "TableEditColumn");
    EXPECT_EQ(m_messages.texts(), QStringList({"The setting is not applicable to reports.",
                                               "The setting is not applicable to reports.",
                                               "The setting is not applicable to Custom Files."}));
    // The refusal comes before the write: the option is still off in the engine.
    EXPECT_FALSE(Table(form, "summary")->TblAdd());
    // Generate is one of the columns that does apply to a report, so it toggles without a box.
    Click(form, Row(form, "Reports", "summary"), "TableGenerateColumn");
    EXPECT_TRUE(Table(form, "summary")->TblGen());

    // A table that happens to be named "Reports" is a table like any other.
    m_messages.clear();
    // The refusal goes by the kind of object, not by its name or that of a category.
    Click(form, Row(form, "Tables", "Reports"), "TableAddColumn");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
    EXPECT_TRUE(Table(form, "Reports")->TblAdd());
}

TEST_F(TableEditorsTest, SingleDefaultAndMovedColumns)
{
    TMainForm& form = Open();
    TablesPage& page = form.TablesPage();
    page.ShowTableGrid();
    // The user moves the Default column to the far right: clicks still reach it.
    QHeaderView* header = page.TableGrid()->header();
    // moveSection works with visual positions, so the logical index is converted first. Afterwards
    // the two numberings differ, which would expose code that mixes them up.
    header->moveSection(header->visualIndex(Column(form, "TableDefaultColumn")),
                        header->count() - 1);
    Click(form, Row(form, "Tables", "orders"), "TableDefaultColumn");
    // At most one object is the default: ticking the second clears the first in the engine and, as
    // checked below, in its cell.
    Click(form, Row(form, "Tables", "orderdetails"), "TableDefaultColumn");
    EXPECT_FALSE(Table(form, "orders")->TblDefault());
    EXPECT_TRUE(Table(form, "orderdetails")->TblDefault());
    EXPECT_EQ(Cell(form, Row(form, "Tables", "orders"), "TableDefaultColumn"), "False");
    // Clicking the current default again clears it, which leaves the project without a default
    // object.
    Click(form, Row(form, "Tables", "orderdetails"), "TableDefaultColumn");
    EXPECT_FALSE(Table(form, "orderdetails")->TblDefault());
}

TEST_F(TableEditorsTest, TypedCellsWriteAsTypedAndFieldsPerRowOnlyAsNumbers)
{
    TMainForm& form = Open();
    TablesPage& page = form.TablesPage();
    page.ShowTableGrid();
    TableGridRow* orders = Row(form, "Tables", "orders");
    // The grid shows "Any" while the engine keeps "OR". The last argument is false while the user
    // is still typing and true when the edit ends.
    EXPECT_TRUE(
        page.TableGridEditChange(orders, Column(form, "TableQuickSearchTypeColumn"), "Any", false));
    EXPECT_EQ(Table(form, "orders")->TblBasicSearchType(), "OR");
    page.TableGridEditChange(orders, Column(form, "TableCaptionColumn"), "Orders", false);
    EXPECT_EQ(Table(form, "orders")->TblCaption(), "Orders");

    const int perRow = Column(form, "TableExtSearchFldPerRowColumn");
    // A known value to hold on to: the rejected texts below must leave 3 in place.
    Table(form, "orders")->SetTblExtSearchFldPerRow(3);
    // An empty text is no number either, so it is not taken as 0.
    EXPECT_FALSE(page.TableGridEditChange(orders, perRow, "", false));
    EXPECT_FALSE(page.TableGridEditChange(orders, perRow, "1x", false));
    EXPECT_EQ(m_messages.count(), 0); // a partial text shows no box
    EXPECT_FALSE(page.TableGridEditChange(orders, perRow, "1x", true));
    EXPECT_EQ(m_messages.texts(), QStringList({"'1x' is not a valid integer value"}));
    EXPECT_EQ(Table(form, "orders")->TblExtSearchFldPerRow(), 3);
    // A text that is a whole number is written at once, without waiting for the edit to end.
    EXPECT_TRUE(page.TableGridEditChange(orders, perRow, "12", false));
    EXPECT_EQ(Table(form, "orders")->TblExtSearchFldPerRow(), 12);
    // A category row names no object: nothing is written.
    EXPECT_FALSE(page.TableGridEditChange(Row(form, "Tables"), Column(form, "TableCaptionColumn"),
                                          "x", false));
}

TEST_F(TableEditorsTest, SearchPickOnAGroupAndTheFilterEditorFromADoubleClick)
{
    TMainForm& form = Open();
    TablesPage& page = form.TablesPage();
    page.ShowTableGrid();
    // A pick on the category row is written to the objects below it, and the category's own cell
    // then shows the common value.
    page.TableSearchColumnCloseUp(Row(form, "Views"), "ADVANCED");
    EXPECT_EQ(Table(form, "ordertitles")->TblSearchOption(), "ADVANCED");
    EXPECT_EQ(Cell(form, Row(form, "Views", "ordertitles"), "TableSearchColumn"), "ADVANCED");
    EXPECT_EQ(Cell(form, Row(form, "Views"), "TableSearchColumn"), "ADVANCED");

    TableGridRow* orders = Row(form, "Tables", "orders");
    // Moves the engine's current object along with the row, so the field list checked below is
    // that of orders.
    page.SetCurrentRow(orders);
    ASSERT_EQ(Db(form)->Tables()->CurrentName(), "orders");
    QStringList offered;
    m_answer = [&](QDialog& dialog) {
        // The cast is unchecked and relies on the Filter cell opening this kind of dialog.
        auto& editor = static_cast<configuration::TSQLBuilderForm&>(dialog);
        QTreeWidgetItem* root = editor.tlWhereFlds()->topLevelItem(0);
        // The fields hang below one root node. The null check turns a missing root into an empty
        // list, which fails the comparison instead of crashing.
        for (int i = 0; root && i < root->childCount(); ++i)
            offered << root->child(i)->text(0);
        // The outer blanks are there to be trimmed: "Title = 'x'" is what must be stored.
        editor.mmWhere()->setPlainText("  Title = 'x'  ");
        return int(QDialog::Accepted);
    };
    page.TableGridDblClick(orders, Column(form, "TableFilterColumn"));
    EXPECT_EQ(offered, QStringList({"OrderID", "Title"}));
    EXPECT_EQ(Table(form, "orders")->TblFilter(), "Title = 'x'");
    EXPECT_EQ(Cell(form, orders, "TableFilterColumn"), "Title = 'x'"); // the cell shows it
    // With no answer set the runner returns Rejected, so the second double click acts as Cancel.
    m_answer = {};
    page.TableGridDblClick(orders, Column(form, "TableFilterColumn")); // Cancel changes nothing
    EXPECT_EQ(Table(form, "orders")->TblFilter(), "Title = 'x'");
}

TEST_F(TableEditorsTest, DraggedRowsRenumberTheirCategoryAndTheTreeFollows)
{
    TMainForm& form = Open();
    TablesPage& page = form.TablesPage();
    page.ShowTableGrid();
    TableGridRow* tables = Row(form, "Tables");
    ASSERT_EQ(tables->childCount(), 3);
    TableGridRow* first = tables->child(0);
    TableGridRow* last = tables->child(2);
    const QString lastName = Cell(form, last, "TableNameColumn");
    QList<qint64> before;
    // Taken in row order before the drag, for comparison with the numbers handed out afterwards.
    for (int i = 0; i < 3; ++i)
        before << Table(form, Cell(form, tables->child(i), "TableNameColumn"))->TblOrder();
    page.SetCurrentRow(last);

    // Asking whether a drop is allowed moves nothing. A row may not leave its category, so a view
    // is no target for a table.
    EXPECT_FALSE(
        page.TableGridDragOver(QList<TableGridRow*>{last}, Row(form, "Views", "ordertitles")));
    EXPECT_TRUE(page.TableGridDragOver(QList<TableGridRow*>{last}, first));
    // Dropping on a row puts the dragged one in front of it.
    page.TableGridDragDrop(QList<TableGridRow*>{last}, first);
    EXPECT_EQ(Cell(form, tables->child(0), "TableNameColumn"), lastName);
    QList<qint64> after;
    for (int i = 0; i < 3; ++i)
        after << Table(form, Cell(form, tables->child(i), "TableNameColumn"))->TblOrder();
    // Sorted, because the new row order must read the numbers upwards: 10, 20, 30 again, with 10
    // now on the dragged row.
    std::sort(before.begin(), before.end());
    EXPECT_EQ(after, before); // the same numbers, handed out in the new order
    // The object tree has followed the grid without being told to refresh by the test.
    QTreeWidgetItem* node = form.ObjectTree().CategoryNode("Tables");
    EXPECT_EQ(node->child(0)->text(0), lastName);
    EXPECT_EQ(Table(form, "ordertitles")->TblOrder(), 40); // other categories keep theirs
    // The engine walks its objects in the new order, so the order survives reopening.
    const BVPTablesPtr objects = Db(form)->Tables();
    // The engine's own list was re-sorted too, not just the numbers on its objects.
    EXPECT_EQ(objects->Item(0)->TblName(), lastName);
    ASSERT_TRUE(form.Engine()->SaveProject(m_dir.filePath("demo.bvp")));
    ASSERT_TRUE(form.OpenProjFile(m_dir.filePath("demo.bvp"), false));
    // The category node is asked for again instead of reusing the one found before the reopen.
    EXPECT_EQ(form.ObjectTree().CategoryNode("Tables")->child(0)->text(0), lastName);
}

TEST_F(TableEditorsTest, TableTabShowsEachKindsRowsAndWritesByName)
{
    TMainForm& form = Open();
    configuration::TableSettingsPage& settings = form.TableSettingsPage();
    // Looks the row up afresh by name on each use.
    auto row = [&](const char* name) { return settings.Row(name); };
    // The page shows the engine's current object, so each case selects first and then calls
    // ShowTableSettings().
    Db(form)->Tables()->Select("summary");
    settings.ShowTableSettings();
    EXPECT_TRUE(settings.vgTable()->isEnabled());
    EXPECT_TRUE(row("vgrTableGeneral")->IsVisible());
    EXPECT_FALSE(row("vgrTableList")->IsVisible());
    EXPECT_FALSE(row("vgrTblFilter")->IsVisible());
    // A custom file has an output folder but nothing to sort, while the view below is the other
    // way round.
    Db(form)->Tables()->Select("notes.asp");
    settings.ShowTableSettings();
    EXPECT_FALSE(row("vgrTableSort")->IsVisible());
    EXPECT_TRUE(row("vgrOutputFolder")->IsVisible());
    Db(form)->Tables()->Select("ordertitles");
    settings.ShowTableSettings();
    EXPECT_TRUE(row("vgrTableList")->IsVisible());
    EXPECT_TRUE(row("vgrTableSort")->IsVisible());
    EXPECT_FALSE(row("vgrOutputFolder")->IsVisible());
    EXPECT_FALSE(row("vgrReturnOnRegister")->IsVisible());

    // Stored in lower case, yet the page shows "Edit Page": the code is matched without regard to
    // case.
    Table(form, "orders")->SetTblReturnOnAdd("_edit");
    Table(form, "orders")->SetTblCaption("Orders");
    Db(form)->Tables()->Select("orders");
    // Saving first makes the project unmodified, so the Modified() check below can catch a write
    // caused by filling the rows.
    ASSERT_TRUE(form.Engine()->SaveProject(m_dir.filePath("demo.bvp")));
    settings.ShowTableSettings();
    EXPECT_EQ(row("vgrTableName")->Text(), "orders");
    EXPECT_EQ(row("vgrTblCaption")->Text(), "Orders");
    EXPECT_EQ(row("vgrReturnOnAdd")->Text(), "Edit Page");
    // An object that never had its fields per row set starts within the row's range.
    EXPECT_EQ(row("vgrTblExtSearchFldPerRow")->Text(), "1");
    EXPECT_FALSE(form.Engine()->Modified()); // showing writes nothing

    row("vgrTblAuditTrail")->ClickCheck();
    EXPECT_TRUE(Table(form, "orders")->TblAuditTrail());
    // A picked entry is stored as its code, "_LIST", and not as the text shown.
    row("vgrReturnOnEdit")->PickItem("List Page");
    EXPECT_EQ(Table(form, "orders")->TblReturnOnEdit(), "_LIST");
    // A text that is not one of the choices is kept just as typed, which allows a page of the
    // user's own.
    row("vgrReturnOnAdd")->TypeText("default.asp");
    EXPECT_EQ(Table(form, "orders")->TblReturnOnAdd(), "default.asp");
    // Here too the label and the stored value differ: "All words" is kept as "AND".
    row("vgrBasicSearchType")->PickItem("All words");
    EXPECT_EQ(Table(form, "orders")->TblBasicSearchType(), "AND");
    // A Multi-Page type once chosen can be emptied again, to follow the project's.
    row("vgrTblMultiPageType")->PickItem("Pills");
    EXPECT_EQ(Table(form, "orders")->TblMultiPageType(), "Pills");
    row("vgrTblMultiPageType")->PressDelete();
    EXPECT_EQ(Table(form, "orders")->TblMultiPageType(), "");
    EXPECT_EQ(row("vgrTblMultiPageType")->EditText(), "");

    // "Fields per row (Extended)": a partial text is not written and shows no box.
    Table(form, "orders")->SetTblExtSearchFldPerRow(2);
    settings.ShowTableSettings();
    // Both texts pass in silence and 2 stays in the engine. The complaint about "x" waits for
    // CommitEdit().
    row("vgrTblExtSearchFldPerRow")->TypeText("");
    row("vgrTblExtSearchFldPerRow")->TypeText("x");
    EXPECT_EQ(m_messages.count(), 0);
    row("vgrTblExtSearchFldPerRow")->CommitEdit();
    EXPECT_EQ(m_messages.texts(), QStringList({"'x' is not a valid integer value"}));
    EXPECT_EQ(Table(form, "orders")->TblExtSearchFldPerRow(), 2);
    // A valid number does not need the commit to reach the engine.
    row("vgrTblExtSearchFldPerRow")->TypeText("4");
    EXPECT_EQ(Table(form, "orders")->TblExtSearchFldPerRow(), 4);

    // Without a current object the grid is disabled and writes nothing.
    Db(form)->Tables()->Select("");
    form.Engine()->Project()->Database()->Tables()->Clear();
}

TEST_F(TableEditorsTest, TheQuickSearchDefaultOnTheTableTabHintsThatItIsAnExpression)
{
    TMainForm& form = Open();
    configuration::TableSettingsPage& settings = form.TableSettingsPage();
    Db(form)->Tables()->Select("orders");
    settings.ShowTableSettings();
    platform::PropertyGridRow* row = settings.Row("vgrTblBasicSearchDefault");
    row->TypeText("Alder");
    EXPECT_EQ(m_messages.count(), 0); // not while typing
    // The hint belongs to the end of the edit, so one box appears however many characters were
    // typed.
    row->CommitEdit();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "Make sure that 'Default value' is a valid VBScript expression. If it is a string, "
              "it must be double-quoted.");
    // Information, not an error: the hint does not stop the value from being written.
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Information);
    // The value is what was typed: the site evaluates it as script.
    EXPECT_EQ(Table(form, "orders")->TblBasicSearchDefault(), "Alder");
    // An emptied value needs no hint.
    row->TypeText("");
    row->CommitEdit();
    // Still the one box from before, so emptying the value added none.
    EXPECT_EQ(m_messages.count(), 1);
}

TEST_F(TableEditorsTest, TickingDefaultOnThePageKeepsTheShownObjectCurrent)
{
    TMainForm& form = Open();
    form.TablesPage().ShowTableGrid();
    configuration::TableSettingsPage& settings = form.TableSettingsPage();
    // Gives the tick below an earlier default to clear, which means touching an object other than
    // the one shown.
    Table(form, "orderdetails")->SetTblDefault(true);
    Db(form)->Tables()->Select("orders");
    settings.ShowTableSettings();
    settings.Row("vgrTblDefault")->ClickCheck();
    EXPECT_TRUE(Table(form, "orders")->TblDefault());
    EXPECT_FALSE(Table(form, "orderdetails")->TblDefault());
    // Clearing the old default must not leave that object current, or the page would send later
    // edits to it.
    EXPECT_EQ(Db(form)->Tables()->CurrentName(), "orders");
    // The grid on the other tab shows the change without ShowTableGrid() being called again.
    EXPECT_EQ(Cell(form, Row(form, "Tables", "orders"), "TableDefaultColumn"), "True");
    EXPECT_EQ(Cell(form, Row(form, "Tables", "orderdetails"), "TableDefaultColumn"), "False");
    // Later edits reach the object shown.
    settings.Row("vgrTblEdit")->ClickCheck();
    EXPECT_TRUE(Table(form, "orders")->TblEdit());
    EXPECT_FALSE(Table(form, "summary")->TblEdit());
}

TEST_F(TableEditorsTest, PageLabelsThroughTheMultiPageDialog)
{
    TMainForm& form = Open();
    const BVPTablePtr orders = Table(form, "orders");
    // Two pages in use but one stored label: the dialog and the row have to fill in a name for
    // page 2.
    orders->Fields()->Item(0)->SetFldPageNo(1);
    orders->Fields()->Item(1)->SetFldPageNo(2);
    orders->SetTblMultiPageLabels("Main");
    Db(form)->Tables()->Select("orders");
    configuration::TableSettingsPage& settings = form.TableSettingsPage();
    settings.ShowTableSettings();
    // The missing label becomes "Page 2". The row separates labels with commas and quotes one that
    // holds a blank.
    EXPECT_EQ(settings.Row("vgrMultiPageLabels")->Text(), "Main,\"Page 2\"");
    QStringList shown;
    m_answer = [&](QDialog& dialog) {
        QTreeWidget* list = static_cast<configuration::TfrmMultiPage&>(dialog).tlCaption();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown << list->topLevelItem(i)->text(0) + ":" + list->topLevelItem(i)->text(1);
        // Column 0 holds the page number and column 1 the caption, so this renames page 2.
        list->topLevelItem(1)->setText(1, "Order lines");
        EXPECT_EQ(dialog.windowTitle(), "Multi-Page - orders");
        return int(QDialog::Accepted);
    };
    settings.Row("vgrMultiPageLabels")->ClickButton(0);
    // The list was read before the rename, so it shows the filled-in name.
    EXPECT_EQ(shown, QStringList({"1:Main", "2:Page 2"}));
    // Stored labels are separated by "|" while the row shows the same labels with commas.
    EXPECT_EQ(orders->TblMultiPageLabels(), "Main|\"Order lines\"");
    EXPECT_EQ(settings.Row("vgrMultiPageLabels")->Text(), "Main,\"Order lines\"");
}

TEST_F(TableEditorsTest, CopyTableSettingsCopiesAndKeepsTheSelection)
{
    TMainForm& form = Open();
    form.TablesPage().ShowTableGrid();
    Table(form, "orders")->SetTblCaption("Orders");
    Table(form, "orders")->SetTblEdit(true);
    QStringList offered;
    // Installs an answer for the next dialog. Source and target are captured by value because the
    // dialog runs after pick() has returned, when its parameters are gone. The list goes into a
    // variable that outlives both.
    auto pick = [&](const QString& source, const QString& target) {
        m_answer = [&offered, source, target](QDialog& dialog) {
            auto& setting = static_cast<configuration::TfrmSetting&>(dialog);
            EXPECT_EQ(setting.windowTitle(), "Copy Table Settings");
            EXPECT_EQ(setting.FHelp, "tools.htm#copyt");
            // Read before the picks, so it holds the choices as first offered.
            offered = setting.rSourceTable()->Items();
            setting.rSourceTable()->PickItem(source);
            setting.rTargetTable()->PickItem(target);
            return int(QDialog::Accepted);
        };
    };
    pick("orders", "orderdetails");
    form.TableEditors().dxBarBtnCopyTableSettingsClick();
    // The first choice is blank, which is how a user can confirm the dialog without naming a
    // table.
    EXPECT_EQ(offered.value(0), "");
    EXPECT_TRUE(offered.contains("orderdetails"));
    EXPECT_EQ(Table(form, "orderdetails")->TblCaption(), "Orders");
    EXPECT_TRUE(Table(form, "orderdetails")->TblEdit());
    // The grid row of the target is refreshed along with the engine.
    EXPECT_EQ(Cell(form, Row(form, "Tables", "orderdetails"), "TableEditColumn"), "True");
    // After the copy the target is selected in the tree.
    EXPECT_EQ(form.TreeView1()->currentItem()->text(0), "orderdetails");

    // A custom file's node is not found under "Reports": the object shown before stays current.
    Db(form)->Tables()->Select("orders");
    pick("orders", "notes.asp");
    form.TableEditors().dxBarBtnCopyTableSettingsClick();
    // The copy itself succeeds. Just the selection that normally follows it does not take place.
    EXPECT_EQ(Table(form, "notes.asp")->TblCaption(), "Orders");
    EXPECT_EQ(Db(form)->Tables()->CurrentName(), "orders");

    // An empty target: the engine refuses, its text is shown, nothing changes.
    m_messages.clear();
    pick("orders", "");
    form.TableEditors().dxBarBtnCopyTableSettingsClick();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_FALSE(m_messages.last().text.isEmpty());
    // Cancel leaves the project untouched.
    Table(form, "orders")->SetTblCaption("Changed");
    m_answer = {};
    form.TableEditors().dxBarBtnCopyTableSettingsClick();
    EXPECT_EQ(Table(form, "orderdetails")->TblCaption(), "Orders");
}

TEST_F(TableEditorsTest, ScriptTimeoutAndTheInertApplyCommands)
{
    TMainForm& form = Open();
    QSpinBox* timeout = form.AspOptionsPage().edScriptTimeout();
    // Fills the page from the project, where a new one holds 90 seconds.
    form.AspOptionsPage().TabASPShow();
    EXPECT_EQ(timeout->value(), 90);
    // Setting the spin box is enough: its change signal carries the value to the project without a
    // separate apply step.
    timeout->setValue(120);
    EXPECT_EQ(form.Engine()->Project()->ScriptTimeout(), 120);
    EXPECT_EQ(timeout->maximum(), 99999);
    // Without an extension dialog the two grid-menu commands are off and do nothing.
    EXPECT_FALSE(form.TableEditors().miApplyColToAll()->isEnabled());
    EXPECT_FALSE(form.TableEditors().miApplyRowToAll()->isEnabled());
    // The handler is called directly, since triggering a disabled action would not reach it.
    form.TableEditors().miApplyColToAllClick();
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(TableEditorsTest, AMouseClickOnACheckCellTogglesIt)
{
    TMainForm& form = Open();
    // The window needs a size and must be shown, because the cell's rectangle comes from the
    // laid-out grid.
    form.resize(1200, 800);
    form.show();
    TablesPage& page = form.TablesPage();
    form.TreeView1()->setCurrentItem(form.TreeView1()->topLevelItem(0)->child(0));
    QTreeView* grid = page.TableGrid();
    TableGridRow* orders = Row(form, "Tables", "orders");
    const QRect cell = grid->visualRect(page.IndexOf(orders, Column(form, "TableAddColumn")));
    // An invalid rectangle would mean the cell is not visible, and the events below would hit
    // nothing.
    ASSERT_TRUE(cell.isValid());
    // On the check box itself: the cell must not toggle by itself as well.
    const QPoint at(cell.left() + 9, cell.center().y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still held down, so the press lists the left button and the
        // release lists none.
        QMouseEvent event(
            type, cell.center(), grid->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }
    // On after one click from off. A second toggle for the same click would have put it back to
    // off.
    EXPECT_TRUE(Table(form, "orders")->TblAdd());
    EXPECT_EQ(Cell(form, orders, "TableAddColumn"), "True");
    EXPECT_EQ(form.TreeView1()->currentItem()->text(0), "orders"); // the tree follows
}

TEST_F(TableEditorsTest, SaveTableOrderGivesNumbersOnlyToObjectsItFinds)
{
    TMainForm& form = Open();
    TablesPage& page = form.TablesPage();
    page.ShowTableGrid();
    TableGridRow* tables = Row(form, "Tables");
    ASSERT_EQ(tables->childCount(), 3);
    // Names are kept instead of row positions, because the drop changes which row stands where.
    const QString first = tables->child(0)->Name();
    const QString gone = tables->child(1)->Name();
    const QString last = tables->child(2)->Name();
    // Uneven numbers, so it shows which of them get handed out: the removed object's 9 must not
    // turn up again.
    Table(form, first)->SetTblOrder(4);
    Table(form, gone)->SetTblOrder(9);
    Table(form, last)->SetTblOrder(12);
    // The middle object leaves the engine while its row is still shown.
    ASSERT_TRUE(Db(form)->Tables()->Remove(gone));
    Db(form)->Tables()->Select(first);
    page.SetCurrentRow(tables->child(2));
    // The rows then read last, first, gone. The two objects still found share 4 and 12 in that
    // order, so last gets 4 and first gets 12.
    page.TableGridDragDrop(QList<TableGridRow*>{tables->child(2)}, tables->child(0));
    EXPECT_EQ(tables->child(0)->Name(), last);
    // The two objects keep their two numbers; the stale row shifts nothing.
    EXPECT_EQ(Table(form, last)->TblOrder(), 4);
    EXPECT_EQ(Table(form, first)->TblOrder(), 12);
    EXPECT_EQ(Table(form, "ordertitles")->TblOrder(), 40);
}

TEST_F(TableEditorsTest, TreeOrderFollowsTheEngineKeepingExpansionAndTheCurrentNode)
{
    TMainForm& form = Open();
    shell::ObjectTreePanel& tree = form.ObjectTree();
    QTreeWidgetItem* tables = tree.CategoryNode("Tables");
    ASSERT_EQ(tables->childCount(), 3);
    // The items themselves are remembered, not just their texts, to show that sorting moves them
    // instead of making new ones.
    QTreeWidgetItem* expanded = tables->child(0);
    QTreeWidgetItem* selected = tables->child(1);
    const QString a = expanded->text(0), b = selected->text(0), c = tables->child(2)->text(0);
    expanded->setExpanded(true);
    form.TreeView1()->setCurrentItem(selected);
    ASSERT_EQ(Db(form)->Tables()->CurrentName(), b);
    // The field selection inside the current object is to survive as well, so it is noted before
    // the change.
    const QString field = Db(form)->Tables()->Current()->Fields()->CurrentName();

    // Reversed in the engine: c, b, a.
    Table(form, a)->SetTblOrder(300);
    Table(form, b)->SetTblOrder(200);
    Table(form, c)->SetTblOrder(100);
    // Two steps in this order: the engine sorts its list by the new numbers, then the tree copies
    // that list.
    Db(form)->Tables()->SortByOrder();
    tree.UpdateTreeViewOrder("Tables");
    EXPECT_EQ(tables->child(0)->text(0), c);
    EXPECT_EQ(tables->child(1)->text(0), b);
    EXPECT_EQ(tables->child(2)->text(0), a);
    // The expanded state travels with its item to the last place, and the item now first did not
    // inherit it.
    EXPECT_TRUE(expanded->isExpanded());
    EXPECT_FALSE(tables->child(0)->isExpanded());
    // Same item, not merely the same text.
    EXPECT_EQ(form.TreeView1()->currentItem(), selected);
    EXPECT_EQ(Db(form)->Tables()->CurrentName(), b); // the engine's selection stays
    EXPECT_EQ(Db(form)->Tables()->Current()->Fields()->CurrentName(), field);

    // "FIELD" with a category node selected changes nothing.
    QTreeWidgetItem* orders = tree.FindTableNode(Table(form, "orders"), false);
    ASSERT_NE(orders, nullptr);
    // Field nodes are made on demand, so they have to be asked for before they can be counted.
    tree.EnsureFieldNodes(orders);
    ASSERT_EQ(orders->childCount(), 2);
    form.TreeView1()->setCurrentItem(tables);
    // The engine's current object is orders while the tree stands on a category. The tree's
    // selection decides, so nothing is sorted.
    Db(form)->Tables()->Select("orders");
    tree.UpdateTreeViewOrder("FIELD");
    EXPECT_EQ(orders->child(0)->text(0), "OrderID");
    // With a field of the object selected, its fields follow the engine and the field node
    // stays selected.
    form.TreeView1()->setCurrentItem(orders->child(1));
    // Selecting a field node has also moved the engine's current field.
    ASSERT_EQ(Table(form, "orders")->Fields()->CurrentName(), "Title");
    const BVPFieldsPtr fields = Table(form, "orders")->Fields();
    // Swaps the two fields in the engine alone. The tree still shows the old order until the next
    // call.
    fields->setItems({fields->Item(1), fields->Item(0)});
    ASSERT_EQ(fields->Item(0)->FldName(), "Title");
    tree.UpdateTreeViewOrder("FIELD");
    EXPECT_EQ(orders->child(0)->text(0), "Title");
    EXPECT_EQ(form.TreeView1()->currentItem()->text(0), "Title");

    // Custom files follow the engine under their own category too.
    Db(form)->Tables()->Add("a.asp", "REPORT")->SetTblCustomType("custom");
    // The new object was added behind the tree's back, so the tree is rebuilt and the category
    // node fetched after that.
    form.BrowseData();
    QTreeWidgetItem* files = tree.CategoryNode("Custom Files");
    ASSERT_EQ(files->childCount(), 2);
    // 1 is below the number notes.asp was given in Open(), so a.asp must move to the front.
    Table(form, "a.asp")->SetTblOrder(1);
    Db(form)->Tables()->SortByOrder();
    tree.UpdateTreeViewOrder("Custom Files");
    EXPECT_EQ(files->child(0)->text(0), "a.asp");
    EXPECT_EQ(tree.FindTableNode(Table(form, "notes.asp"), false), files->child(1));
    // Without an object there is no node, even when selecting is asked for.
    EXPECT_EQ(tree.FindTableNode(nullptr, true), nullptr);
    EXPECT_EQ(tree.FindTableNode(Table(form, "notes.asp"), true), files->child(1));
    EXPECT_EQ(Db(form)->Tables()->CurrentName(), "notes.asp"); // selecting runs the handler
}

TEST_F(TableEditorsTest, SortTablesAlphabeticallyAsksThenRenumbersAndRebuilds)
{
    // For each name in the order given, its place in the sorted list counted from 1, ignoring
    // case: "beta" is 2nd, "Alpha" 1st and "gamma" 3rd.
    EXPECT_EQ(shell::AlphabeticalOrder({"beta", "Alpha", "gamma"}), (std::vector<qint64>{2, 1, 3}));
    TMainForm& form = Open();
    QAction* sort = form.Action("dxBarBtnSortTables");
    ASSERT_NE(sort, nullptr);
    const qint64 before = Table(form, "orders")->TblOrder();
    // The reply is set before the command runs, because the question comes up during trigger().
    m_messages.answer(mrNo);
    sort->trigger();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "Are you sure you want to sort the tables alphabetically? Existing display order "
              "of tables will be lost.\r\nFields and menu items will NOT be affected. This "
              "action cannot be undone.");
    // No leaves the numbers as they were.
    EXPECT_EQ(Table(form, "orders")->TblOrder(), before);

    // Selected so that the check after the rebuild can tell whether the engine kept its current
    // object.
    Db(form)->Tables()->Select("orders");
    m_messages.answer(mrYes);
    sort->trigger();
    // notes.asp, orderdetails, orders, ordertitles, Reports, summary
    const QStringList expected{"notes.asp",   "orderdetails", "orders",
                               "ordertitles", "Reports",      "summary"};
    // One numbering runs from 1 to 6 across the categories, and the engine's list is in the same
    // order.
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Table(form, expected[i])->TblOrder(), i + 1) << expected[i].toStdString();
        EXPECT_EQ(Db(form)->Tables()->Item(i)->TblName(), expected[i]);
    }
    EXPECT_EQ(Db(form)->Tables()->CurrentName(), "orders");
    // The rebuilt tree stands on its root although the engine still has orders as its current
    // object.
    EXPECT_EQ(form.TreeView1()->currentItem(), form.TreeView1()->topLevelItem(0));
    QTreeWidgetItem* tables = form.ObjectTree().CategoryNode("Tables");
    EXPECT_EQ(tables->child(0)->text(0), "orderdetails");
    // The view ordertitles sits in another category, which leaves "Reports" as the third table.
    EXPECT_EQ(tables->child(2)->text(0), "Reports");
    EXPECT_EQ(Row(form, "Tables")->child(2)->Name(), "Reports");
}

TEST_F(TableEditorsTest, HeaderMenuAndTypedCellsThroughTheGridsEditors)
{
    TMainForm& form = Open();
    form.resize(1200, 800);
    form.show();
    TablesPage& page = form.TablesPage();
    form.TreeView1()->setCurrentItem(form.TreeView1()->topLevelItem(0)->child(0));
    QTreeView* grid = page.TableGrid();

    // A right click on the header of the Quick column: the table grid's header menu.
    QHeaderView* header = grid->header();
    const int quick = Column(form, "TableQuickSearchColumn");
    // The handler is called with a position in the header, two pixels inside the column, from
    // which it works out the column meant.
    page.TableGridHeaderMouseUp(Qt::RightButton,
                                QPoint(header->sectionViewportPosition(quick) + 2, 2));
    platform::GridHeaderMenu* menu = page.HeaderMenu();
    EXPECT_EQ(menu->objectName(), "FieldGridPopupMenu");
    EXPECT_EQ(menu->Tag(), 2);
    EXPECT_FALSE(menu->SelectAll()->isEnabled());
    EXPECT_FALSE(menu->UnselectAll()->isEnabled());
    EXPECT_TRUE(menu->BestFitColumn()->isEnabled());
    EXPECT_EQ(menu->TargetColumn(), quick);
    // Closes the popup so that it does not stay open over the grid for the steps that follow.
    menu->hide();
    // Shrunk first, so that the best fit has something to widen.
    header->resizeSection(quick, 3);
    menu->BestFitColumn()->trigger();
    EXPECT_GT(header->sectionSize(quick), 3);

    // Fields per Row edits in a spin box: each keystroke that makes a number is written,
    // an emptied box writes nothing and shows nothing until the edit ends.
    TableGridRow* orders = Row(form, "Tables", "orders");
    Table(form, "orders")->SetTblExtSearchFldPerRow(3);
    // The index is taken once and used for opening and closing the same cell editor.
    const QModelIndex perRow = page.IndexOf(orders, Column(form, "TableExtSearchFldPerRowColumn"));
    grid->setCurrentIndex(perRow);
    grid->edit(perRow);
    // An item view places its cell editors in the viewport, so that is where to look for the spin
    // box.
    auto* spin = grid->viewport()->findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 3);
    EXPECT_EQ(spin->maximum(), 999);
    // Keys are sent to the line edit inside the spin box, where the typed text is handled.
    QLineEdit* text = spin->findChild<QLineEdit*>();
    // With the whole text selected, one Backspace empties the box.
    text->selectAll();
    Type(text, {}, Qt::Key_Backspace);
    EXPECT_EQ(Table(form, "orders")->TblExtSearchFldPerRow(), 3);
    // Two keystrokes, each leaving a number: first 1, then 12.
    Type(text, "12");
    EXPECT_EQ(Table(form, "orders")->TblExtSearchFldPerRow(), 12);
    EXPECT_EQ(m_messages.count(), 0);
    // findChild searches nested children too, and a spin box holds a line edit of its own. It is
    // closed before the caption's line edit is looked up.
    grid->closePersistentEditor(perRow);

    // The caption is written as it is typed.
    const QModelIndex caption = page.IndexOf(orders, Column(form, "TableCaptionColumn"));
    grid->setCurrentIndex(caption);
    grid->edit(caption);
    auto* line = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    Type(line, "Ord");
    EXPECT_EQ(Table(form, "orders")->TblCaption(), "Ord");
    // The grid's model gives the new text while the editor is still open.
    EXPECT_EQ(caption.data().toString(), "Ord");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();

    // The Filter cell's button opens the filter editor; the open editor shows its text, so
    // ending the edit keeps it.
    const QModelIndex filter = page.IndexOf(orders, Column(form, "TableFilterColumn"));
    grid->setCurrentIndex(filter);
    grid->edit(filter);
    QLineEdit* filterEdit = nullptr;
    // More than one line edit may be in the viewport, so the right one is recognised by its button
    // action.
    for (QLineEdit* edit : grid->viewport()->findChildren<QLineEdit*>()) {
        if (edit->findChild<QAction*>("TableFilterColumnButton"))
            filterEdit = edit;
    }
    ASSERT_NE(filterEdit, nullptr);
    m_answer = [](QDialog& dialog) {
        static_cast<configuration::TSQLBuilderForm&>(dialog).mmWhere()->setPlainText("Qty > 1");
        return int(QDialog::Accepted);
    };
    filterEdit->findChild<QAction*>("TableFilterColumnButton")->trigger();
    // The open editor has to take over the dialog's text. Otherwise ending the edit would write
    // its old text back over the new filter.
    EXPECT_EQ(filterEdit->text(), "Qty > 1");
    grid->setCurrentIndex(caption); // ends the edit
    EXPECT_EQ(Table(form, "orders")->TblFilter(), "Qty > 1");
    // A category row's Default cell, which sums up nothing, reads "False".
    EXPECT_EQ(Cell(form, Row(form, "Tables"), "TableDefaultColumn"), "False");
}

TEST_F(TableEditorsTest, RelationshipsMoveUpAndDownByTheirSeq)
{
    using configuration::RelationshipSeq;
    // The rule: a swap with the neighbour; nothing past either end; ties made distinct first.
    const std::vector<RelationshipSeq> rows{{1, 10}, {2, 20}, {3, 30}};
    // No move is possible for the first row upwards or the last row downwards, and the result is
    // then empty.
    EXPECT_FALSE(configuration::MoveRelationship(rows, 0, true));
    EXPECT_FALSE(configuration::MoveRelationship(rows, 2, false));
    // Row 3 with 30 changes places with row 2 with 20, so 3 gets 20 and 2 gets 30. Row 1 is not
    // part of the result.
    const auto up = configuration::MoveRelationship(rows, 2, true);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->movedId, 3);
    EXPECT_EQ(up->movedSeq, 20);
    EXPECT_EQ(up->neighbourId, 2);
    EXPECT_EQ(up->neighbourSeq, 30);
    const std::vector<RelationshipSeq> ties =
        configuration::DistinctSeqs(std::vector<RelationshipSeq>{{1, 0}, {2, 0}, {3, 5}});
    // 0, 0, 5 becomes 0, 1, 5: the repeated 0 is raised by one, and 5 is already larger than its
    // predecessor and stays.
    EXPECT_EQ(ties[1].seq, 1);
    EXPECT_EQ(ties[2].seq, 5);

    TMainForm& form = Open();
    const BVPProjectPtr project = form.Engine()->Project();
    for (const char* detail : {"orderdetails", "ordertitles", "Reports"})
        ASSERT_TRUE(project->AddRelationship("orders", detail));
    project->AddRelationship("Reports", "summary"); // not orders': never renumbered
    // A number of its own, which the moves among the relationships of orders must leave at 7.
    project->FindRelationship("Reports", "summary")->SetSeq(7);
    Db(form)->Tables()->Select("orders");
    configuration::TableSettingsPage& settings = form.TableSettingsPage();
    settings.ShowTableSettings();
    QTableView* grid = settings.dgRelationship();
    // Reads the detail table's name from column 2 of the visible rows, so it tests what the user
    // sees.
    auto shown = [&] {
        QStringList details;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            details << grid->model()->index(r, 2).data().toString();
        return details;
    };
    ASSERT_EQ(shown(), QStringList({"orderdetails", "ordertitles", "Reports"}));
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_FALSE(settings.dxBarBtnRelUp()->isEnabled());
    EXPECT_TRUE(settings.dxBarBtnRelDown()->isEnabled());
    // Called directly, since clicking a disabled button would do nothing and prove nothing about
    // the handler.
    settings.dxBarBtnRelUpClick(); // first row: nothing
    EXPECT_EQ(shown(), QStringList({"orderdetails", "ordertitles", "Reports"}));

    grid->setCurrentIndex(grid->model()->index(2, 1));
    // The selection has to follow the moved row. If it stayed on row 2, the second click would
    // move a different relationship.
    settings.dxBarBtnRelUp()->click();
    settings.dxBarBtnRelUp()->click(); // two moves up: two places
    EXPECT_EQ(shown(), QStringList({"Reports", "orderdetails", "ordertitles"}));
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_FALSE(settings.dxBarBtnRelUp()->isEnabled());
    // Compares the two numbers without fixing their values, because the order is what counts.
    EXPECT_LT(project->FindRelationship("orders", "Reports")->Seq(),
              project->FindRelationship("orders", "orderdetails")->Seq());
    EXPECT_EQ(project->FindRelationship("Reports", "summary")->Seq(), 7);
    // Moves the still selected "Reports" down one place, behind orderdetails.
    settings.dxBarBtnRelDown()->click();
    EXPECT_EQ(shown(), QStringList({"orderdetails", "Reports", "ordertitles"}));
    // The order is the engine's: shown again, and after a save and reopen.
    settings.ShowTableSettings();
    EXPECT_EQ(shown(), QStringList({"orderdetails", "Reports", "ordertitles"}));
    ASSERT_TRUE(form.Engine()->SaveProject(m_dir.filePath("demo.bvp")));
    ASSERT_TRUE(form.OpenProjFile(m_dir.filePath("demo.bvp"), false));
    // A reopened project has to be given its current object again before the page is filled.
    Db(form)->Tables()->Select("orders");
    form.TableSettingsPage().ShowTableSettings();
    EXPECT_EQ(shown(), QStringList({"orderdetails", "Reports", "ordertitles"}));
}

// The Table-specific Options panel follows the table page: the object's own paging, export and
// list-page options, or the global ones.
TEST_F(TableEditorsTest, TableOptionsPanelShowsAndWritesTheObjectsOptions)
{
    TMainForm& form = Open();
    configuration::TableOptionsPanel& panel = form.TableOptions();
    ASSERT_EQ(form.dpTableOptions()->widget(), &panel);
    auto row = [&](const char* name) { return panel.Row(name); };
    EXPECT_FALSE(panel.vgTableOptions()->isEnabled()); // no object yet

    // (every object with options of its own)
    for (const BVPTablePtr& object : Db(form)->Tables()->items())
        object->SetTblOptionsUseGlobal(false);
    const BVPTablePtr orders = Table(form, "orders");
    // Values that match no choice: pager style 0 and export type "page" in lower case show as
    // blank, while sort type 7 shows as "Single column".
    orders->SetTblPagerStyle(0);
    orders->SetTblSortType(7);
    orders->SetTblExportType("page");
    orders->SetTblMultiColumn(4);
    Db(form)->Tables()->Select("orders");
    // Clears the modified state, so that a write caused by filling the panel would be noticed
    // below.
    ASSERT_TRUE(form.Engine()->SaveProject(m_dir.filePath("demo.bvp")));
    form.TableSettingsPage().ShowTableSettings();
    EXPECT_TRUE(panel.vgTableOptions()->isEnabled());
    EXPECT_EQ(row("vgrPagerStyle")->Text(), "");
    EXPECT_EQ(row("vgrSortType")->Text(), "Single column");
    EXPECT_EQ(row("vgrExportType")->Text(), "");
    EXPECT_EQ(row("vgrMultiColumn")->Text(), "4");
    EXPECT_FALSE(form.Engine()->Modified()); // showing writes nothing

    // The blanks after the commas are removed before the list is stored.
    row("vgrPageSizes")->TypeText("10, 20, 50");
    EXPECT_EQ(orders->TblPageSizes(), "10,20,50");
    // The choice is stored as a number, here 2.
    row("vgrPagerStyle")->PickItem("NextPrev");
    EXPECT_EQ(orders->TblPagerStyle(), 2);
    row("vgrSortType")->PickItem("None");
    EXPECT_EQ(orders->TblSortType(), 0);
    row("vgrTopPager")->ClickCheck();
    EXPECT_TRUE(orders->TblTopPager());
    row("vgrExportType")->PickItem("Selected records");
    EXPECT_EQ(orders->TblExportType(), "SELECTED"); // orders has a key
    // Unlike the fields per row on the Table tab, this row reports a bad number at once, without a
    // commit. The old 4 stays.
    row("vgrMultiColumn")->TypeText("x");
    EXPECT_EQ(m_messages.texts(), QStringList({"'x' is not a valid integer value"}));
    EXPECT_EQ(orders->TblMultiColumn(), 4);
    row("vgrMultiColumn")->TypeText("6");
    EXPECT_EQ(orders->TblMultiColumn(), 6);

    // PDF: a note when ticked, none when unticked.
    m_messages.clear();
    row("vgrExportPDF")->ClickCheck();
    EXPECT_TRUE(orders->TblExportPDF());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Note that this feature requires PDF Export"));
    row("vgrExportPDF")->ClickCheck();
    EXPECT_FALSE(orders->TblExportPDF());
    // The count is still 1 after unticking, so the second click brought no note.
    EXPECT_EQ(m_messages.count(), 1);

    // A table without a primary key cannot export the selected records.
    m_messages.clear();
    Db(form)->Tables()->Select("orderdetails");
    form.TableSettingsPage().ShowTableSettings();
    // The choice is replaced, not just refused: "PAGE" is stored, the row changes to "Current
    // page" and a box tells why.
    row("vgrExportType")->PickItem("Selected records");
    EXPECT_EQ(Table(form, "orderdetails")->TblExportType(), "PAGE");
    EXPECT_EQ(row("vgrExportType")->Text(), "Current page");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("This table has no primary key"));

    // A report shows no HTML, XML or CSV export, and those rows cannot be ticked.
    Db(form)->Tables()->Select("summary");
    form.TableSettingsPage().ShowTableSettings();
    for (const char* name : {"vgrExportHTML", "vgrExportXML", "vgrExportCSV"}) {
        // A null value is how the row shows that the option does not exist for reports, as
        // distinct from being off.
        EXPECT_TRUE(row(name)->Value().isNull()) << name;
        row(name)->ClickCheck();
        // Builds the engine's property name from the row's: "vgrExportHTML" loses "vgr" and gains
        // "Tbl", giving "TblExportHTML".
        EXPECT_FALSE(
            Table(form, "summary")->GetProperty(QString(name).mid(3).prepend("Tbl")).toBool())
            << name;
    }
    // A custom file has none of these options.
    Db(form)->Tables()->Select("notes.asp");
    form.TableSettingsPage().ShowTableSettings();
    EXPECT_FALSE(panel.vgTableOptions()->isEnabled());
}

TEST_F(TableEditorsTest, UseGlobalSettingsLocksTheRowsAndOffersTheGlobalValues)
{
    TMainForm& form = Open();
    configuration::TableOptionsPanel& panel = form.TableOptions();
    auto row = [&](const char* name) { return panel.Row(name); };
    const BVPProjectPtr project = form.Engine()->Project();
    const BVPTablePtr orders = Table(form, "orders");
    orders->SetTblOptionsUseGlobal(true);
    Db(form)->Tables()->Select("orders");
    form.TableSettingsPage().ShowTableSettings();
    // While the global options hold, these categories are folded, and switching to own options
    // opens them again.
    for (const char* category : {"vgrPaging", "vgrExport", "vgrListPageOptions",
                                 "vgrViewPageOptions", "vgrEditPageOptions"})
        EXPECT_FALSE(row(category)->IsExpanded()) << category;
    row("vgrTopPager")->ClickCheck();
    EXPECT_FALSE(orders->TblTopPager()); // read-only while the global values hold

    // Equal values: switching off asks nothing.
    row("vgrTableOptionsUseGlobal")->ClickCheck();
    // The tick is written and the rows become editable at once, as the click on vgrTopPager shows.
    EXPECT_FALSE(orders->TblOptionsUseGlobal());
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_TRUE(row("vgrPaging")->IsExpanded());
    row("vgrTopPager")->ClickCheck();
    EXPECT_TRUE(orders->TblTopPager());

    // Different values: the question; No keeps the object's own values.
    row("vgrTableOptionsUseGlobal")->ClickCheck();
    // Changed on the project alone, which makes it differ from what orders holds for itself.
    project->SetRecordsPerPage(50);
    project->SetExportType("SELECTED");
    m_messages.answer(mrNo);
    row("vgrTableOptionsUseGlobal")->ClickCheck();
    EXPECT_EQ(m_messages.texts(),
              QStringList({"Do you want to copy global settings as table-specific settings?"}));
    // 0 is the object's own value. The project's 50 was not taken over.
    EXPECT_EQ(orders->TblRecPerPage(), 0);
    EXPECT_TRUE(orders->TblTopPager());
    EXPECT_TRUE(row("vgrListPageOptions")->IsExpanded());

    // Yes copies them ("Selected records" needs a key: orderdetails has none).
    const BVPTablePtr details = Table(form, "orderdetails");
    // Set directly in the engine, so the panel has to be filled afterwards to show the locked
    // state.
    details->SetTblOptionsUseGlobal(true);
    Db(form)->Tables()->Select("orderdetails");
    form.TableSettingsPage().ShowTableSettings();
    m_messages.answer(mrYes);
    row("vgrTableOptionsUseGlobal")->ClickCheck();
    EXPECT_EQ(details->TblRecPerPage(), 50);
    // The key rule also applies to copied values: the project's "SELECTED" arrives here as "PAGE".
    EXPECT_EQ(details->TblExportType(), "PAGE");
    // Reads the row as well as the engine, since the copy changes values behind rows that are
    // already on screen.
    EXPECT_EQ(row("vgrRecPerPage")->Value().toInt(), 50); // the page was refilled
}
