// Deleting project objects from the object menu, and the custom-field delete, in the main
// window over a SQLite database.

#include "LifecycleFixture.h"

#include "configuration/SettingDialog.h"
#include "configuration/TablesPage.h"
#include "database/DatabasePage.h"
#include "database/ObjectPropertiesDialog.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/CustomObjectCommands.h"
#include "shell/ObjectDeleteCommands.h"
#include "shell/ObjectTreePanel.h"
#include "support/OdbcEnvironment.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using brimvale::test::SqliteWindowTest;

namespace
{

// Each test triggers the main window's own actions, with the answers to its questions queued in
// m_messages, then compares project, tree, grid and database file. SetUp leaves table a, view v, a
// broken custom view cv, a report R built on cv, a broken custom file f, and relationships between
// cv and a.
class ObjectDeleteCommandsTest : public SqliteWindowTest
{
protected:
    // Every test starts with the window connected to a new SQLite file through the page.
    void SetUp() override
    {
        SqliteWindowTest::SetUp();
        // A fatal assertion or a skip in the base SetUp only returns from that function, so it has
        // to be checked here before the window is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        shell::TMainForm& form = Start();
        m_file = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE a (id INTEGER PRIMARY KEY, n TEXT); CREATE VIEW v AS SELECT id FROM a;");
        database::DatabasePage& page = form.DatabasePage();
        page.cbDbType()->setCurrentText("Connection String");
        page.SetFieldText("edConnStr", "Driver=SQLite3;Database=" + m_file);
        // Connecting through the page's controls runs the window's own connect code instead of
        // handing the engine a ready connection.
        page.BtnConnectClick();
        // The recorded messages are printed on failure, so a refused connection shows what the
        // window reported.
        ASSERT_EQ(form.Engine()->DatabaseCount(), 1) << m_messages.texts().join('\n').toStdString();
        // A broken custom view, a report on it and a broken custom file.
        const BVPTablesPtr tables = form.Project()->Database()->Tables();
        // The error text is what makes an object invalid: cv and f carry one and are offered for
        // deletion, while R with an empty text is not.
        tables->Add("cv", "CUSTOMVIEW")->SetTblError("no such column: x");
        ASSERT_TRUE(form.Engine()->AddTable("R", "cv"));
        // R must start out valid, so that the error the first test finds on it can only come from
        // losing cv.
        tables->Find("R")->SetTblError(QString());
        ASSERT_TRUE(form.Engine()->AddTable("f", QString()));
        tables->Find("f")->SetTblCustomType("custom");
        tables->Find("f")->SetTblError("broken");
        // One relationship in each direction, so deleting cv has to clear those that start at it
        // as well as those that end at it.
        form.Project()->AddRelationship("cv", "a");
        form.Project()->AddRelationship("a", "cv");
        // The objects above went straight into the engine; the tests expect their tree nodes to
        // exist after this call.
        form.BrowseData();
    }
    // Looks in the SQLite file over a separate connection named "check", so the answer does not
    // depend on what the window believes. A failed open or query also gives false.
    bool ViewInDatabase() const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(m_file);
        db.open();
        QSqlQuery q(db);
        q.exec("SELECT count(*) FROM sqlite_master WHERE type='view' AND name='v'");
        const bool found = q.next() && q.value(0).toInt() == 1;
        // Query and database handle must both let go of the connection before removeDatabase, or
        // Qt warns that it is still in use. That fixes the order: query, close, handle, remove.
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("check");
        return found;
    }
    QString m_file;
};

} // namespace

TEST_F(ObjectDeleteCommandsTest, DeleteInvalidObjectsAsksForEachAndRemovesNodesAndRows)
{
    shell::TMainForm& form = Form();
    shell::ObjectTreePanel& tree = form.ObjectTree();
    ASSERT_NE(tree.FindTableNode("cv"), nullptr);
    ASSERT_NE(tree.FindTableNode("f"), nullptr);

    m_messages.clear();
    // Answers are queued before the trigger because the questions come up while it runs; one Yes
    // is used for each of the two objects.
    m_messages.answer(mrYes);
    m_messages.answer(mrYes);
    form.Action("dxBarBtnDeleteInvalidObjects")->trigger();
    // R turns invalid during this run, yet only the two objects that were broken at its start are
    // asked about.
    EXPECT_EQ(m_messages.texts(), (QStringList{"Are you sure you want to delete 'cv'?",
                                               "Are you sure you want to delete 'f'?"}));
    const BVPTablesPtr tables = form.Project()->Database()->Tables();
    EXPECT_EQ(tables->Find("cv"), nullptr);
    EXPECT_EQ(tables->Find("f"), nullptr);
    EXPECT_EQ(tree.FindTableNode("cv"), nullptr);
    EXPECT_EQ(tree.FindTableNode("f"), nullptr); // under "Custom Files"
    EXPECT_EQ(form.TablesPage().ObjectRow("Custom Views", "cv"), nullptr);
    EXPECT_EQ(form.TablesPage().ObjectRow("Custom Files", "f"), nullptr);
    EXPECT_FALSE(form.ObjectKinds().Contains("cv"));
    EXPECT_EQ(form.Project()->RelationshipCount(), 0);
    // The report lost its source: it shows the error image.
    EXPECT_FALSE(tables->Find("R")->TblError().isEmpty());
    // 78 is the image of a report with an error; a valid report has 69.
    EXPECT_EQ(tree.FindTableNode("R")->data(0, shell::tree_role::Image).toInt(), 78);
    EXPECT_TRUE(ViewInDatabase()); // nothing is dropped in the database

    // The report is invalid now; answering No keeps it.
    m_messages.clear();
    m_messages.answer(mrNo);
    form.Action("dxBarBtnDeleteInvalidObjects")->trigger();
    EXPECT_EQ(m_messages.texts(), QStringList{"Are you sure you want to delete 'R'?"});
    EXPECT_NE(tables->Find("R"), nullptr);
    EXPECT_NE(tree.FindTableNode("R"), nullptr);
}

TEST_F(ObjectDeleteCommandsTest, DropViewAsksFirstAndDropsOnlyOnYes)
{
    shell::TMainForm& form = Form();
    QTreeWidgetItem* view = form.ObjectTree().FindTableNode("v");
    ASSERT_NE(view, nullptr);
    // The command acts on the tree's current item, which stays the same for both triggers below.
    form.TreeView1()->setCurrentItem(view);

    m_messages.clear();
    m_messages.answer(mrNo);
    form.Action("dxBarBtnDeleteView")->trigger();
    // After No, both the view in the file and its project entry must still be there.
    EXPECT_TRUE(ViewInDatabase());
    EXPECT_NE(form.Project()->Database()->Tables()->Find("v"), nullptr);

    m_messages.clear();
    m_messages.answer(mrYes);
    form.Action("dxBarBtnDeleteView")->trigger();
    EXPECT_EQ(m_messages.texts().value(0), QStringLiteral("Are you sure you want to delete 'v'?"));
    // Unlike Delete Invalid Objects, this command also drops the view in the database itself.
    EXPECT_FALSE(ViewInDatabase());
    EXPECT_EQ(form.Project()->Database()->Tables()->Find("v"), nullptr);
    EXPECT_EQ(form.ObjectTree().FindTableNode("v"), nullptr);
    EXPECT_EQ(form.TablesPage().ObjectRow("Views", "v"), nullptr);
}

TEST_F(ObjectDeleteCommandsTest, DeleteCustomFieldRefusesAFieldOfTheDatabase)
{
    shell::TMainForm& form = Form();
    // The custom field puts both kinds of field in one table, so the refusal has to tell them
    // apart.
    ASSERT_TRUE(form.Engine()->AddCustomField("a", "twice", "id * 2"));
    QTreeWidgetItem* a = form.ObjectTree().FindTableNode("a");
    // The field nodes are made on request; without this the table node might have no children to
    // select.
    form.ObjectTree().EnsureFieldNodes(a);
    ASSERT_GT(a->childCount(), 0);
    form.TreeView1()->setCurrentItem(a->child(0)); // "id"
    m_messages.clear();
    form.Action("dxBarBtnDeleteCustomField")->trigger();
    // No answer is queued, since a single message and an untouched field are expected, not a
    // question.
    EXPECT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(form.Project()->Database()->Tables()->Find("a")->Fields()->Exists("id"));
}

TEST_F(ObjectDeleteCommandsTest, ObjectPropertiesShowsWhatAViewAndABrokenCustomViewHold)
{
    shell::TMainForm& form = Form();
    auto* commands = form.findChild<shell::ObjectDeleteCommands*>("ObjectDeleteCommands");
    ASSERT_NE(commands, nullptr);
    QStringList seen;
    // The hook runs in place of the modal dialog, so the test can inspect the dialog and choose
    // its result without blocking.
    commands->execDialog = [&seen](QDialog& dialog) {
        auto& properties = static_cast<database::TfrmProperties&>(dialog);
        QTabWidget* pages = properties.PageControl();
        // Page 0 holds the SQL and page 1 the error. The flags print as 0 or 1, so a valid view
        // gives "sql=1 error=0".
        seen << QStringLiteral("%1 sql=%2 error=%3 active=%4")
                    .arg(properties.windowTitle())
                    .arg(pages->isTabVisible(0))
                    .arg(pages->isTabVisible(1))
                    .arg(pages->currentIndex());
        // The definition is readable: the editor's styles take a size in points.
        EXPECT_GE(properties.mmSQL()->lexer()->font(0).pointSizeF(), 9.0);
        return int(QDialog::Rejected);
    };
    // With a definition as well as an error, cv is expected to show both pages and still open on
    // the SQL.
    form.Project()->Database()->Tables()->Find("cv")->SetTblCustomSQL("SELECT x FROM a");
    for (const char* name : {"v", "cv"}) {
        form.TreeView1()->setCurrentItem(form.ObjectTree().FindTableNode(name));
        form.Action("dxBarBtnProperties")->trigger();
    }
    EXPECT_EQ(seen, (QStringList{"Properties - v sql=1 error=0 active=0",
                                 "Properties - cv sql=1 error=1 active=0"}));
}

namespace
{

// The editor may be a line edit itself or a widget holding one. The result is null when the row
// has no editor or the editor contains no line edit.
QLineEdit* LineEditOf(const platform::PropertyGridRow* row)
{
    if (auto* edit = qobject_cast<QLineEdit*>(row->Editor()))
        return edit;
    return row->Editor() ? row->Editor()->findChild<QLineEdit*>() : nullptr;
}

// sendEvent delivers straight to the widget and returns when it is handled, so the events can live
// on the stack and keyboard focus plays no part.
void PressKey(QWidget* widget, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

void TypeKeys(QWidget* widget, const QString& text)
{
    // For "w" the key is 'W' (0x57, Qt::Key_W) while the text stays "w"; space and * have no other
    // case and pass unchanged.
    for (const QChar c : text)
        PressKey(widget, int(c.toUpper().unicode()), QString(c)); // Latin-1 keys are their codes
}

} // namespace

// The custom-field dialog: a wide caption column, typing into a selected row, Enter for OK; when
// editing, the name is shown greyed and cannot be typed over.
TEST_F(ObjectDeleteCommandsTest, CustomFieldDialogTakesTypingAndConfirmsOnEnter)
{
    shell::TMainForm& form = Form();
    auto* commands = form.findChild<shell::CustomObjectCommands*>("CustomObjectCommands");
    ASSERT_NE(commands, nullptr);
    form.TreeView1()->setCurrentItem(form.ObjectTree().FindTableNode("a"));
    commands->execDialog = [](QDialog& dialog) {
        auto& setting = static_cast<configuration::TfrmSetting&>(dialog);
        platform::PropertyGrid* grid = setting.vgSetting();
        EXPECT_EQ(grid->Tree()->columnWidth(0), 250);
        // Shown without exec, the dialog leaves control with this function, which can then send
        // keys and see whether Enter closes it.
        dialog.show();
        grid->Tree()->setFocus();
        grid->SetFocusedRow(grid->Row("FldName"));
        // The first letter goes to the grid, which must open the row's editor and keep the letter;
        // the rest goes to the editor, so "t" and "wice" make "twice".
        PressKey(grid->Tree(), Qt::Key_T, "t");
        TypeKeys(LineEditOf(grid->Row("FldName")), "wice");
        grid->SetFocusedRow(grid->Row("FldSQL"));
        PressKey(grid->Tree(), Qt::Key_I, "i");
        TypeKeys(LineEditOf(grid->Row("FldSQL")), "d * 2");
        EXPECT_EQ(grid->Row("FldName")->Text(), "twice");
        EXPECT_EQ(grid->Row("FldSQL")->Text(), "id * 2");
        PressKey(LineEditOf(grid->Row("FldSQL")), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible()) << "Enter pressed OK";
        // Returning the dialog's own result lets the command go on as if exec had returned it, and
        // so add the field.
        return dialog.result();
    };
    form.Action("dxBarBtnAddCustomField")->trigger();
    const BVPFieldPtr twice =
        form.Project()->Database()->Tables()->Find("a")->Fields()->Item("twice");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->FldSQL(), "id * 2");

    // The edit command is given its field through the table's selection, not through the tree.
    form.Project()->Database()->Tables()->Find("a")->Fields()->Select("twice");
    commands->execDialog = [](QDialog& dialog) {
        auto& setting = static_cast<configuration::TfrmSetting&>(dialog);
        platform::PropertyGrid* grid = setting.vgSetting();
        platform::PropertyGridRow* name = grid->Row("FldName");
        EXPECT_TRUE(name->IsDimmed());
        QLineEdit* edit = LineEditOf(name);
        // Greyed means that the normal text colour equals the palette's disabled one; the SQL row
        // is compared next to show that it is not greyed too.
        EXPECT_EQ(edit->palette().color(QPalette::Text),
                  edit->palette().color(QPalette::Disabled, QPalette::Text));
        EXPECT_NE(edit->palette().color(QPalette::Text),
                  LineEditOf(grid->Row("FldSQL"))->palette().color(QPalette::Text));
        grid->SetFocusedRow(name);
        // The same kind of key that opened the editor when adding must leave the name alone here.
        PressKey(grid->Tree(), Qt::Key_X, "x");
        EXPECT_EQ(name->Text(), "twice") << "the name cannot be typed over";
        return int(QDialog::Rejected);
    };
    // Calling the handler directly makes the test independent of whether the menu action is
    // enabled.
    commands->dxBarBtnEditCustomFieldClick();
}
