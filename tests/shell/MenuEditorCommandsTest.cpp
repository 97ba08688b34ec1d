// Tools "&Menu Editor" of the main window over a real SQLite database: the editor opens on the
// project's menu, stores on OK, and its Multi-Language command reaches the property editor.

#include "shell/MenuEditorCommands.h"
#include "appearance/MenuEditorDialog.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/UserFolders.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;

namespace
{

// Every test gets its own temporary directory, database, saved project and application. SetUp does
// not open the project: a test calls OpenProjFile on demo.bvp itself, so the state without a
// project can be tested too. The dialog is answered by m_answer and messages go to a recorder, so
// no user is needed.
class MenuEditorCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(m_dir.filePath("base"));
        QDir().mkpath(m_dir.filePath("program"));
        m_database = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, Title VARCHAR(40));");
        {
            // A separate engine writes demo.bvp and is destroyed at the closing brace, before the
            // application exists. The two have just the saved file and the database in common.
            BVP engine;
            engine.NewProject("demo");
            EXPECT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, m_database, false, {}, {}, {}, {},
                                               {}, {}, {}, {}, {}, {}));
            engine.Project()->AddMenu(7, "Orders", -1, false, {}, {}, 8, {}, "orders", false, 0,
                                      true, 100, {});
            EXPECT_TRUE(engine.SaveProject(m_dir.filePath("demo.bvp")));
        }
        m_app = std::make_unique<shell::TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        // The settings and the program folder are set before CreateWindows, so what the windows
        // read while they are built already points into the temporary directory.
        m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.filePath("program"));
        m_form = &m_app->CreateWindows();
        m_commands = m_form->findChild<shell::MenuEditorCommands*>();
        ASSERT_TRUE(m_commands);
        // Takes the place of the modal loop: the returned int is what the command sees as the
        // dialog's result. m_answer is looked up at call time, so a test may assign it after
        // SetUp. The cast is unchecked and holds only while the dialogs passed here are
        // TfrmDbTree.
        m_commands->SetDialogRunner([this](QDialog& dialog) {
            ++m_runs;
            return m_answer(static_cast<appearance::TfrmDbTree&>(dialog));
        });
    }
    // Asks the engine again on each call, so it follows whatever project the form has open at that
    // moment.
    BVPProjectPtr Project() const { return m_form->Engine()->Project(); }

    // Members are destroyed in reverse order, so the order here matters: m_app goes first, while
    // the message service and the directory with its ini file still exist. m_scoped refers to
    // m_messages and has to follow it.
    QTemporaryDir m_dir;
    QString m_database;
    RecordingMessageService m_messages;
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<shell::TBrimvaleApp> m_app;
    shell::TMainForm* m_form = nullptr;
    shell::MenuEditorCommands* m_commands = nullptr;
    int m_runs = 0;
    // Cancels by default, so a test that sets no answer stores nothing through the editor.
    std::function<int(appearance::TfrmDbTree&)> m_answer = [](appearance::TfrmDbTree&) {
        return int(QDialog::Rejected);
    };
};

} // namespace

TEST_F(MenuEditorCommandsTest, TheCommandEditsTheProjectsMenuAndStoresOnOk)
{
    // Without a project and its database nothing opens.
    m_form->Action("dxBarBtnMenuEditor")->trigger();
    EXPECT_EQ(m_runs, 0);

    ASSERT_TRUE(m_form->OpenProjFile(m_dir.filePath("demo.bvp"), false));
    // The table denies the anonymous user its list: the item opens unchecked.
    Project()->Database()->Tables()->Find("orders")->SetTblAnonymousPermission(0);
    // The checks run inside the command, while the dialog and its table are alive. The edits are
    // made on the tree, and the values read back after the trigger show that OK carried them into
    // the project.
    m_answer = [this](appearance::TfrmDbTree& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Menu Editor");
        EXPECT_TRUE(m_commands->tblMenu());
        EXPECT_EQ(dialog.ItemOf(7)->checkState(appearance::TfrmDbTree::ColAnonymous),
                  Qt::Unchecked);
        // The focus is set before miAdd because the command works from the current item. With 7 as
        // the highest id in use, the new item is 8.
        dialog.FocusItem(7);
        dialog.Command("miAdd")->trigger();
        dialog.ItemOf(8)->setText(appearance::TfrmDbTree::ColUrl, "about.asp");
        // Multi-Language goes to the property editor, which wants the switch on first.
        dialog.Command("miMultiLanguage")->trigger();
        return int(QDialog::Accepted);
    };
    m_form->Action("dxBarBtnMenuEditor")->trigger();
    EXPECT_EQ(m_runs, 1);
    // Inside the runner the same call gave a table, so this shows it was released when the command
    // ended.
    EXPECT_FALSE(m_commands->tblMenu()); // the table lives for one run
    ASSERT_EQ(Project()->MenuCount(), 2);
    // Menu counts from 1, so with two items index 2 is the last one, here the added item.
    const BVPMenuPtr added = Project()->Menu(2);
    EXPECT_EQ(added->Id(), 8);
    EXPECT_EQ(added->Text(), "New Menu Item");
    EXPECT_EQ(added->Url(), "about.asp");
    EXPECT_EQ(added->DisplayOrder(), 200);
    // Storing must not grant the anonymous user the list that the table denied before the editor
    // opened.
    EXPECT_EQ(Project()->Database()->Tables()->Find("orders")->TblAnonymousPermission(), 0);
    // Fatal on purpose, because first() on an empty list is undefined.
    ASSERT_GE(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.texts().first().startsWith("Multi-Language is not enabled."));
}

TEST_F(MenuEditorCommandsTest, AGeneratedTableWithoutAnItemIsListedWithOneOfItsOwn)
{
    ASSERT_TRUE(m_form->OpenProjFile(m_dir.filePath("demo.bvp"), false));
    // Removing item 7 leaves "orders" with no menu item, which is the condition for the editor to
    // offer one of its own.
    Project()->DeleteMenu(7);
    ASSERT_EQ(Project()->MenuCount(), 0);
    const BVPTablePtr orders = Project()->Database()->Tables()->Find("orders");
    orders->SetTblGen(true);
    orders->SetTblCaption("All orders");
    m_answer = [](appearance::TfrmDbTree& dialog) {
        // The table's item: its caption and name, a link that is not the developer's own.
        QTreeWidgetItem* item = dialog.tlMain()->topLevelItem(0);
        EXPECT_EQ(dialog.tlMain()->topLevelItemCount(), 1);
        // The expectation above does not end the lambda, and ASSERT macros cannot be used in one
        // that returns int. This return keeps a missing item from being dereferenced.
        if (!item)
            return int(QDialog::Rejected);
        EXPECT_EQ(item->text(appearance::TfrmDbTree::ColText), "All orders");
        EXPECT_EQ(item->text(appearance::TfrmDbTree::ColUrl), "orders");
        dialog.tlMain()->setCurrentItem(item);
        // Refreshes the buttons for the item just made current, so that the state of miDelete read
        // next belongs to it.
        dialog.UpdateMenuEditorButtons();
        EXPECT_FALSE(dialog.Command("miDelete")->isEnabled());
        return int(QDialog::Accepted);
    };
    m_form->Action("dxBarBtnMenuEditor")->trigger();
    EXPECT_EQ(m_runs, 1);
    // The project had no items before the run, so this one was stored from the generated entry on
    // OK.
    ASSERT_EQ(Project()->MenuCount(), 1);
    EXPECT_EQ(Project()->Menu(1)->Url(), "orders");
    EXPECT_FALSE(Project()->Menu(1)->CustomUrl());
}

// The import's file dialog starts where the developer can pick a file: on the related project
// itself after "No", and in the nearest folder that exists when the report product's project
// folder is missing, with no file name typed for it.
TEST_F(MenuEditorCommandsTest, TheImportsFileDialogStartsOnAFolderThatExists)
{
    shell::SetDocumentsFolder(m_dir.filePath("docs"));
    QDir().mkpath(m_dir.filePath("docs"));
    // The documents folder outlives the fixture. The guard resets it even when an ASSERT leaves
    // the test early, so later tests do not inherit a deleted directory.
    const auto reset = qScopeGuard([] { shell::SetDocumentsFolder(QString()); });
    std::vector<shell::FileDialogRequest> requests;
    m_commands->SetFileChooser([&requests](const shell::FileDialogRequest& request) {
        requests.push_back(request);
        return QString(); // cancelled
    });
    ASSERT_TRUE(m_form->OpenProjFile(m_dir.filePath("demo.bvp"), false));
    m_answer = [](appearance::TfrmDbTree& dialog) {
        dialog.Command("miImport")->trigger();
        return int(QDialog::Rejected);
    };

    m_form->Action("dxBarBtnMenuEditor")->trigger();
    ASSERT_EQ(requests.size(), 1u);
    // Only docs itself was created, with no project folder below it, so the request falls back to
    // docs.
    EXPECT_EQ(requests[0].folder, m_dir.filePath("docs"));
    EXPECT_TRUE(requests[0].fileName.isEmpty()) << requests[0].fileName.toStdString();

    const QString related = m_dir.filePath("reports/sales.tqv");
    QDir().mkpath(m_dir.filePath("reports"));
    QFile file(related);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Project Version=\"10.0.0\"/>");
    file.close();
    Project()->SetRelatedProject(related);
    // Queued before the trigger, because the question is asked while the command runs. No turns
    // down the direct import, and the file dialog then opens with the folder and name taken from
    // the related path.
    m_messages.answer(mrNo); // "Import from …?"
    m_form->Action("dxBarBtnMenuEditor")->trigger();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].folder, m_dir.filePath("reports"));
    EXPECT_EQ(requests[1].fileName, "sales.tqv");
    EXPECT_EQ(requests[1].filters, QStringList{"Tarnwick Project (*.tqv *.TQV)"});
}
