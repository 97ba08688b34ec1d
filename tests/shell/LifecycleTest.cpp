/*
 * Drives the main window's project commands and checks what they leave in three places: the
 * messages recorded, the state of the window and its lifecycle object, and the project file as a
 * separate engine reads it back. A command runs to its end inside the trigger, with its dialogs
 * and questions, so a test queues file choices, message answers and the check-list row before it
 * triggers. Queued answers are used up in order, so their order must match the order in which the
 * command asks. Files that must exist beforehand are mostly written by engines of their own, which
 * keeps the window's engine out of the setup.
 */
#include "LifecycleFixture.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"
#include "support/SmallFileSystem.h"

#include <QFile>
#include <QMenu>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

using namespace brimvale;
using brimvale::test::ShellWindowTest;

namespace
{

using LifecycleTest = ShellWindowTest;

// A file that cannot be opened reads as an empty array, the same as a file that is empty.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only upper-case hex digits pass, in braces and in groups of 8-4-4-4-12; the anchors reject text
// around the id.
const QRegularExpression
    BracedGuid("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");

// Only files in the projects folder count as taken. With project1 and project2 there, the next
// name is project3, although a project3.bvp exists in another folder.
TEST_F(LifecycleTest, NewTakesTheFirstFreeNameOfTheProjectsFolder)
{
    WriteProject(Projects() + "project1.bvp", "project1");
    WriteProject(Projects() + "project2.bvp", "project2");
    WriteProject(Path("elsewhere/project3.bvp"), "project3");
    shell::TMainForm& form = Start();

    Trigger("FileNewItem");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(Lifecycle().ProjectName(), "project3");
    // New gives the project a name but no file, so the window title has no bracketed file part
    // until the first save.
    EXPECT_TRUE(Lifecycle().ProjectFile().isEmpty());
    ASSERT_NE(form.Project(), nullptr);
    EXPECT_EQ(form.Project()->ProjectName(), "project3");
    EXPECT_EQ(form.windowTitle(), "Brimvale 2018 - project3");
    EXPECT_TRUE(form.Action("FileSaveItem")->isEnabled());
    EXPECT_TRUE(m_dialogs.empty());
}

TEST_F(LifecycleTest, SaveAsNamesTheProjectByTheFileAndGivesANewIdUnlessOnlyTheCaseDiffers)
{
    shell::TMainForm& form = Start();
    Trigger("FileNewItem");
    // Kept for comparison: Save As must replace this id, because the project is renamed from
    // project1 to Sales.
    const QString firstId = form.Project()->ProjectId();

    m_choices.push_back(Path("out/Sales.Data"));
    QDir().mkpath(Path("out"));
    // ".Data" is no project extension, so ".bvp" is added and the file becomes Sales.Data.bvp. The
    // project name ends at the first dot, which gives Sales.
    Trigger("FileSaveAsItem");
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].mode, shell::FileDialogRequest::Save);
    EXPECT_EQ(m_dialogs[0].title, "Save As");
    EXPECT_EQ(m_dialogs[0].folder, Projects());
    EXPECT_EQ(m_dialogs[0].fileName, "project1");
    EXPECT_EQ(m_dialogs[0].filters, shell::ProjectSaveFilters());
    // The test never creates this folder itself; it has to exist once the dialog has been offered
    // it as the starting place.
    EXPECT_TRUE(QFileInfo(Projects()).isDir());

    const QString file = Path("out/Sales.Data.bvp");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(Lifecycle().ProjectName(), "Sales");
    EXPECT_EQ(Lifecycle().ProjectFile(), file);
    EXPECT_EQ(form.windowTitle(), "Brimvale 2018 - Sales [Sales.Data.bvp]");
    const QString salesId = form.Project()->ProjectId();
    EXPECT_NE(salesId, firstId);
    EXPECT_TRUE(BracedGuid.match(salesId).hasMatch()) << salesId.toStdString();
    EXPECT_EQ(ReadProject(file).name, "Sales");
    EXPECT_EQ(ReadProject(file).id, salesId);
    EXPECT_EQ(Lifecycle().RecentProjects().value(0), file);

    // The same name in other letter case keeps name and id; ".BVP" is a project extension.
    m_choices.push_back(Path("out/SALES.BVP"));
    // SALES and Sales are equal when letter case is ignored, so the project counts as not renamed:
    // the file changes, the name and id do not.
    Trigger("FileSaveAsItem");
    EXPECT_EQ(Lifecycle().ProjectName(), "Sales");
    EXPECT_EQ(form.Project()->ProjectId(), salesId);
    EXPECT_EQ(Lifecycle().ProjectFile(), Path("out/SALES.BVP"));
    EXPECT_EQ(ReadProject(Path("out/SALES.BVP")).id, salesId);
}

// Save As renames the project before it asks about overwriting. A cancelled question therefore
// leaves a renamed, still modified project without a file, and the file on disk untouched.
TEST_F(LifecycleTest, OverwriteQuestionOfSaveAs)
{
    const QString other = WriteProject(Projects() + "Other.bvp", "Kept");
    shell::TMainForm& form = Start();
    Trigger("FileNewItem");
    const QString firstId = form.Project()->ProjectId();

    // Cancel: the new name and id stay, nothing is written.
    m_choices.push_back(Projects() + "Other");
    // The choice was given without an extension, yet the question names Other.bvp: the extension
    // is added before the check for an existing file.
    m_messages.answer(mrCancel);
    EXPECT_FALSE(Lifecycle().SaveProjectAs());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, other + " already exists. Do you want to overwrite it?");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);
    EXPECT_EQ(m_messages.last().buttons, mbOKCancel);
    EXPECT_EQ(Lifecycle().ProjectName(), "Other");
    EXPECT_NE(form.Project()->ProjectId(), firstId);
    EXPECT_TRUE(Lifecycle().ProjectFile().isEmpty());
    EXPECT_TRUE(form.Engine()->Modified());
    // The file was written with the project name Kept, which differs from its file name, so
    // reading Kept here shows that the old content survived.
    EXPECT_EQ(ReadProject(other).name, "Kept");

    // OK overwrites.
    m_choices.push_back(Projects() + "Other.bvp");
    m_messages.answer(mrOk);
    EXPECT_TRUE(Lifecycle().SaveProjectAs());
    EXPECT_EQ(ReadProject(other).name, "Other");
    EXPECT_EQ(Lifecycle().ProjectFile(), other);
}

// A copy keeps the project's name and id, unlike Save As to a new name, but the window's project
// file moves to the copy.
TEST_F(LifecycleTest, SaveACopyBecomesTheProjectFileSoSaveWritesTheCopy)
{
    shell::TMainForm& form = Start();
    Trigger("FileNewItem");
    m_choices.push_back(Projects() + "Main.bvp");
    Trigger("FileSaveAsItem");
    const QString id = form.Project()->ProjectId();

    m_choices.push_back(Projects() + "Copy");
    Trigger("dxBarBtnSaveCopy");
    ASSERT_EQ(m_dialogs.size(), 2u);
    EXPECT_EQ(m_dialogs[1].title, "Save a Copy");
    EXPECT_EQ(m_dialogs[1].fileName, "Main");
    const QString copy = Projects() + "Copy.bvp";
    EXPECT_EQ(Lifecycle().ProjectName(), "Main");
    EXPECT_EQ(form.Project()->ProjectId(), id);
    EXPECT_EQ(Lifecycle().ProjectFile(), copy);
    EXPECT_EQ(Lifecycle().RecentProjects(), (QStringList{copy, Projects() + "Main.bvp"}));

    // The template file serves as a marker: after Save it is found in whichever file was written,
    // so Copy.bvp has it and Main.bvp still has none.
    form.Project()->SetTemplateFile("changed.zip");
    Trigger("FileSaveItem");
    EXPECT_EQ(ReadProject(copy).templateFile, "changed.zip");
    EXPECT_EQ(ReadProject(Projects() + "Main.bvp").templateFile, "");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
}

TEST_F(LifecycleTest, ClosingANeverSavedProjectWithYesRunsSaveAs)
{
    shell::TMainForm& form = Start();
    // The window has to be visible first, or the check that it stays visible after the refused
    // close would show nothing.
    form.show();
    Trigger("FileNewItem");
    form.Project()->SetTemplateFile("x.zip");
    ASSERT_TRUE(form.Engine()->Modified());

    // Save As cancelled: the project and the window stay.
    m_messages.answer(mrYes);
    // No file choice is queued, so the chooser returns an empty string, which Save As takes as
    // Cancel. That cancel travels back through the save question and makes close() return false.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(Lifecycle().HasProject());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Do you want to save the current project project1?");
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].title, "Save As");

    // Save As to a file: saved, then closed.
    m_messages.answer(mrYes);
    m_choices.push_back(Projects() + "Kept.bvp");
    // This closes the project only. The same Yes now finds a queued file, so the edit is written
    // before the project goes and the title loses its project part.
    Trigger("Close1");
    EXPECT_FALSE(Lifecycle().HasProject());
    EXPECT_EQ(ReadProject(Projects() + "Kept.bvp").templateFile, "x.zip");
    EXPECT_EQ(form.windowTitle(), "Brimvale 2018");
}

TEST_F(LifecycleTest, RecentListOpensEntriesAndRefusesAMissingFile)
{
    const QString shop = WriteProject(Path("shop.bvp"), "Shop");
    const QString orders = WriteProject(Path("orders.bvp"), "Orders");
    const QString missing = Path("gone.bvp");
    shell::TMainForm& form = Start();
    // Each added path goes to the front, so adding in the order missing, orders, shop gives the
    // list shop, orders, missing. Opening shop, already first, leaves that order alone.
    Lifecycle().AddToMRU(missing);
    Lifecycle().AddToMRU(orders);
    Lifecycle().AddToMRU(shop);
    ASSERT_TRUE(form.OpenProjFile(shop, false));

    // The recent menu is read after this call, and each of its actions carries the full path as
    // data, which is how the test recognises the entries.
    form.FileMenuPopup();
    QMenu* recent = form.findChild<QMenu*>("MRUList");
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 3);
    EXPECT_EQ(recent->actions().at(2)->data().toString(), missing);

    // A missing file is refused before the open project is touched: Shop stays open, and the entry
    // stays in the list at its old place.
    recent->actions().at(2)->trigger();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Project file " + missing + " does not exist.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_EQ(Lifecycle().ProjectName(), "Shop");
    EXPECT_EQ(Lifecycle().RecentProjects(), (QStringList{shop, orders, missing}));

    // The refused open did not reorder the list, so index 1 is still orders; opening it moves it
    // to the front.
    recent->actions().at(1)->trigger();
    EXPECT_EQ(m_messages.count(), 1);
    EXPECT_EQ(Lifecycle().ProjectName(), "Orders");
    EXPECT_EQ(Lifecycle().RecentProjects(), (QStringList{orders, shop, missing}));

    // An entry equal ignoring letter case moves instead of doubling; the list keeps 10.
    Lifecycle().AddToMRU(shop.toUpper());
    // The spelling added last replaces the old one, so the entry now reads in upper case.
    EXPECT_EQ(Lifecycle().RecentProjects(), (QStringList{shop.toUpper(), orders, missing}));
    // Twelve further paths are more than the ten places can hold, so the list must drop entries.
    // The last one added, p11, ends up first and is stored under H0.
    for (int i = 0; i < 12; ++i)
        Lifecycle().AddToMRU(Path(QString("p%1.bvp").arg(i)));
    EXPECT_EQ(Lifecycle().RecentProjects().size(), 10);
    // The list is in the settings store for the next run.
    EXPECT_EQ(platform::SettingsStore(SettingsFile()).ReadString("ProjectMRUList", "H0"),
              Path("p11.bvp"));
}

TEST_F(LifecycleTest, OpenCommandsUseTheDialogAndTheSyncChoice)
{
    const QString shop = WriteProject(Path("shop.bvp"), "Shop");
    Start();
    m_choices.push_back(shop);
    Trigger("FileOpenItem2");
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].mode, shell::FileDialogRequest::Open);
    EXPECT_EQ(m_dialogs[0].folder, Projects());
    EXPECT_EQ(m_dialogs[0].filters, shell::ProjectOpenFilters());
    EXPECT_EQ(m_dialogs[0].filters.value(3), "All Project Files (*.krp *.bvp *.bvx)");
    EXPECT_EQ(Lifecycle().ProjectName(), "Shop");
    EXPECT_EQ(Lifecycle().RecentProjects().value(0), shop);

    // A file the engine cannot read: its error, no project, yet the file enters the list.
    const QString broken = Path("broken.bvp");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    // Closed before the open command so that the text has reached the disk when the engine reads
    // it.
    file.close();
    m_choices.push_back(broken);
    Trigger("FileOpenItem");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    // Shop was open until now. It is closed before the new file is read, so a failed read leaves
    // no project rather than the former one.
    EXPECT_FALSE(Lifecycle().HasProject());
    EXPECT_EQ(Lifecycle().RecentProjects().value(0), broken);
}

// An empty name in the file is filled from the file name, while the id in the file is kept. The
// inner block closes the file before the window opens it.
TEST_F(LifecycleTest, AFileThatNamesNoProjectOpensUnderItsFileNameAndSaves)
{
    // Written by hand, as another program or an edit might leave it: the name empty, an id.
    const QString file = Path("Nameless Shop.v2.bvp");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<BrimvaleProject version=\"1\"><Project ProjectName=\"\" "
                  "ProjectId=\"{11111111-2222-3333-4444-555555555555}\" HtmlTitle=\"t\"/>"
                  "</BrimvaleProject>");
    }
    shell::TMainForm& form = Start();
    m_choices.push_back(file);
    Trigger("FileOpenItem");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    // Only the last extension is dropped here, so ".v2" stays in the name; Save As, by contrast,
    // cuts the name at the first dot.
    EXPECT_EQ(Lifecycle().ProjectName(), "Nameless Shop.v2");
    EXPECT_EQ(form.windowTitle(), "Brimvale 2018 - Nameless Shop.v2 [Nameless Shop.v2.bvp]");
    EXPECT_EQ(form.Project()->ProjectId(), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_TRUE(form.Action("FileSaveItem")->isEnabled());

    // An edit is saved under that name and the id the file had; closing asks first.
    form.Project()->SetHtmlTitle("changed");
    // The first save also stores the name taken from the file name, so the file no longer has an
    // empty one.
    Trigger("FileSaveItem");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(ReadProject(file).name, "Nameless Shop.v2");
    EXPECT_EQ(ReadProject(file).id, "{11111111-2222-3333-4444-555555555555}");
    form.Project()->SetHtmlTitle("again");
    m_messages.answer(mrCancel);
    Trigger("Close1");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Do you want to save the current project Nameless Shop.v2?");
    EXPECT_TRUE(Lifecycle().HasProject());
}

TEST_F(LifecycleTest, HistoryReportsAMissingFileAndMissingVersionsWithoutTheDialog)
{
    const QString shop = WriteProject(Path("shop.bvp"), "Shop");
    Start();

    // No project open: the file comes from the open dialog.
    m_choices.push_back(Path("none.bvp"));
    // The chosen path does not exist, and the command reports that itself instead of looking for
    // versions.
    Trigger("dxBarBtnHistory");
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].filters, shell::ProjectSaveFilters());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, Path("none.bvp") + " does not exist.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);

    ASSERT_TRUE(Form().OpenProjFile(shop, false));
    // A guard: were the history dialog to appear after all, the timer would close it and record
    // its caption. The empty caption below therefore proves that it never opened, and a wrong
    // result cannot leave the test waiting in a modal dialog.
    AnswerCheckList(0);
    Trigger("dxBarBtnHistory");
    ASSERT_EQ(m_messages.count(), 2);
    EXPECT_EQ(m_messages.last().text, "History of " + shop + " not found.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Information);
    EXPECT_TRUE(m_checkListCaption.isEmpty());
    EXPECT_EQ(Lifecycle().ProjectName(), "Shop");
}

// The command asks twice, first whether to revert and then whether to save the open edits, and
// restores only after both answers.
TEST_F(LifecycleTest, RevertAsksTheSaveQuestionFirstAndOpensTheRestoredVersion)
{
    const QString file = WriteProject(Path("shop.bvp"), "Shop", "v1.zip");
    shell::TMainForm& form = Start();
    ASSERT_TRUE(form.OpenProjFile(file, false));
    // Each save keeps the file it replaces as a version: saving v2 stores v1 as version 1, and
    // saving v3 stores v2 as version 2. The file itself then holds v3.
    for (const char* version : {"v2.zip", "v3.zip"}) {
        form.Project()->SetTemplateFile(version);
        ASSERT_TRUE(Lifecycle().SaveToFile(file));
    }
    form.Project()->SetTemplateFile("v4.zip"); // unsaved

    // Versions newest first: 2 holds v2, 1 holds v1. Revert to 1, and save the open project.
    AnswerCheckList(1);
    // OK answers the revert question and Yes the save question; swapped, each would reach the
    // wrong question.
    m_messages.answer(mrOk);
    m_messages.answer(mrYes);
    Trigger("dxBarBtnHistory");
    EXPECT_EQ(m_checkListCaption, "Project History (Select one to revert to)");
    EXPECT_TRUE(m_checkListOnListPage);
    ASSERT_EQ(m_checkListEntries.size(), 2);
    EXPECT_TRUE(m_checkListEntries[0].startsWith("2 (")) << m_checkListEntries[0].toStdString();
    EXPECT_TRUE(m_checkListEntries[1].startsWith("1 (")) << m_checkListEntries[1].toStdString();

    ASSERT_EQ(m_messages.count(), 2) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(m_messages.requests()[0].text,
              "Revert project to version " + m_checkListEntries[1] + "?");
    EXPECT_EQ(m_messages.requests()[0].buttons, mbOKCancel);
    EXPECT_EQ(m_messages.requests()[1].text, "Do you want to save the current project Shop?");

    // The restored version is what is open and what the file holds.
    ASSERT_TRUE(Lifecycle().HasProject());
    EXPECT_EQ(form.Project()->TemplateFile(), "v1.zip");
    EXPECT_EQ(ReadProject(file).templateFile, "v1.zip");
    // The count checked next is 4: v1 and v2 from the loop, v3 when the save question wrote v4,
    // and v4 when the restored v1 replaced it.
    EXPECT_FALSE(form.Engine()->Modified());
    // The saved v4 became a version of its own.
    EXPECT_EQ(form.Engine()->LoadHistory(file, 50), 4);
}

TEST_F(LifecycleTest, RevertAsksAboutANeverSavedModifiedProjectAndCancelKeepsIt)
{
    const QString file = WriteProject(Path("shop.bvp"), "Shop", "v1.zip");
    {
        // A second save by a separate engine gives the file its one version, version 1 with
        // v1.zip, while the file itself holds v2.zip.
        BVP engine;
        ASSERT_TRUE(engine.OpenProject(file, false));
        engine.Project()->SetTemplateFile("v2.zip");
        ASSERT_TRUE(engine.SaveProject(file));
    }
    shell::TMainForm& form = Start();
    Trigger("FileNewItem");
    form.Project()->SetTemplateFile("draft.zip");

    m_choices.push_back(file);
    // The project in the window has no file, so the history file comes from the queued choice; row
    // 0 is its only version.
    AnswerCheckList(0);
    m_messages.answer(mrOk);
    m_messages.answer(mrCancel);
    Trigger("dxBarBtnHistory");
    ASSERT_EQ(m_messages.count(), 2) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(m_messages.last().text, "Do you want to save the current project project1?");
    EXPECT_EQ(Lifecycle().ProjectName(), "project1");
    EXPECT_EQ(form.Project()->TemplateFile(), "draft.zip");
    // Still v2: Cancel at the save question stops the command before the file is restored,
    // although the revert itself was confirmed.
    EXPECT_EQ(ReadProject(file).templateFile, "v2.zip");

    // No: the draft goes, the version is restored and opened.
    m_choices.push_back(file);
    // The first run used up its file choice, row and answers, so the second needs a full set
    // again.
    AnswerCheckList(0);
    m_messages.answer(mrOk);
    m_messages.answer(mrNo);
    Trigger("dxBarBtnHistory");
    EXPECT_EQ(Lifecycle().ProjectName(), "Shop");
    EXPECT_EQ(Lifecycle().ProjectFile(), file);
    EXPECT_EQ(form.Project()->TemplateFile(), "v1.zip");
}

TEST_F(LifecycleTest, WithoutEngineEveryCommandReportsInsteadOfActing)
{
    // Stored before the window starts, so that the recent list has an entry to try without an
    // engine.
    platform::SettingsStore(SettingsFile()).WriteString("ProjectMRUList", "H0", Path("a.bvp"));
    // The factory throws in place of returning an engine; the window must still come up, with its
    // commands answering by message.
    shell::TMainForm& form = Start([]() -> BVPPtr { throw EngineError("Class not registered"); });
    m_messages.clear();

    const char* commands[] = {"FileNewItem",  "FileOpenItem",   "FileOpenItem2",
                              "FileSaveItem", "FileSaveAsItem", "dxBarBtnSaveCopy",
                              "Close1",       "dxBarBtnHistory"};
    for (const char* name : commands) {
        m_messages.clear();
        // A disabled action ignores trigger(), so each one is enabled by force to reach the
        // command's own check for an engine.
        form.Action(name)->setEnabled(true);
        form.Action(name)->trigger();
        ASSERT_EQ(m_messages.count(), 1) << name;
        EXPECT_EQ(m_messages.last().text, shell::NoEngineText()) << name;
        EXPECT_EQ(m_messages.last().type, MsgDlgType::Error) << name;
    }
    form.FileMenuPopup();
    QMenu* recent = form.findChild<QMenu*>("MRUList");
    ASSERT_EQ(recent->actions().size(), 1);
    m_messages.clear();
    recent->actions().at(0)->trigger();
    EXPECT_EQ(m_messages.texts(), QStringList{shell::NoEngineText()});
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_FALSE(Lifecycle().HasProject());
    // With no engine there is nothing to save, so closing is allowed.
    EXPECT_TRUE(form.FormClose());
}

} // namespace

// Opening with automatic synchronisation: a clean run offers the report, a failed run says it
// failed and why instead of claiming success.
TEST_F(LifecycleTest, OpeningWithAutoSyncReportsSuccessOrTheFailure)
{
    const QString dbFile = Path("sync.db");
    brimvale::test::OdbcEnvironment::runSql(dbFile, "CREATE TABLE items (id INTEGER PRIMARY KEY);");
    const QString file = Path("sync.bvp");
    {
        BVP engine;
        engine.NewProject("sync");
        ASSERT_TRUE(engine.ConnectDatabase("sync.db", "SQLITE", "", dbFile, false, "", "", "", "",
                                           "", "", "", "", "", ""));
        // Stored in the project file, so the later open with synchronisation finds the setting
        // there.
        engine.Project()->SetAutoSynchronize(true);
        ASSERT_TRUE(engine.SaveProject(file));
    }
    // Added after the project was saved, so the database differs from the project and the
    // synchronisation has something to take in.
    brimvale::test::OdbcEnvironment::runSql(dbFile, "CREATE TABLE more_items (id INTEGER);");

    Start();
    // Declines the report that is offered after a successful run.
    m_messages.answer(mrNo);
    ASSERT_TRUE(Form().OpenProjFile(file, true));
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_TRUE(m_messages.last().text.startsWith("Project has been successfully synchronized"));
    ASSERT_TRUE(Form().CloseProj(false));

    // With the database gone the synchronisation fails, but the open still returns true: the
    // project is usable and only a warning is shown.
    QFile::remove(dbFile);
    m_messages.clear();
    m_messages.answer(mrNo);
    ASSERT_TRUE(Form().OpenProjFile(file, true));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Project could not be synchronized"))
        << m_messages.last().text.toStdString();
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);
}

// Two windows on one project: a save over a file another program changed since it was opened
// or saved here asks first, and No keeps the edits unsaved.
TEST_F(LifecycleTest, SavingOverAFileChangedElsewhereAsksFirst)
{
    const QString file = WriteProject(Projects() + "Shared.bvp", "Shared");
    shell::TMainForm& form = Start();
    ASSERT_TRUE(Form().OpenProjFile(file, false));
    {
        // Stands for the other program: it saves the file after the window opened it, so the file
        // no longer matches what the window last saw.
        BVP other;
        ASSERT_TRUE(other.OpenProject(file, false));
        other.Project()->SetTemplateFile("theirs.zip");
        ASSERT_TRUE(other.SaveProject(file));
    }
    form.Project()->SetTemplateFile("mine.zip");

    m_messages.answer(mrNo);
    Trigger("FileSaveItem");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, shell::lifecycle_text::ChangedOnDiskQuestion(file));
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);
    EXPECT_EQ(m_messages.last().defaultButton, 1) << "No is the default";
    EXPECT_EQ(ReadProject(file).templateFile, "theirs.zip");
    EXPECT_TRUE(form.Engine()->Modified());

    // Closing: the save question, then this one; No to it keeps the project open.
    m_messages.answer(mrYes);
    // Yes goes to the save question and No to the one about the changed file. The refused save
    // makes the close fail, so the edits are not lost.
    m_messages.answer(mrNo);
    EXPECT_FALSE(Form().CloseProj(false));
    EXPECT_TRUE(Lifecycle().HasProject());
    EXPECT_EQ(ReadProject(file).templateFile, "theirs.zip");

    m_messages.clear();
    m_messages.answer(mrYes);
    // Yes overwrites the other program's content: theirs.zip is replaced by mine.zip.
    Trigger("FileSaveItem");
    EXPECT_EQ(m_messages.count(), 1);
    EXPECT_EQ(ReadProject(file).templateFile, "mine.zip");
    EXPECT_FALSE(form.Engine()->Modified());
    // Its own file again: the next save asks nothing.
    form.Project()->SetTemplateFile("mine2.zip");
    // The count stays at 1 because the window's own save becomes the new state to compare with.
    Trigger("FileSaveItem");
    EXPECT_EQ(m_messages.count(), 1) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(ReadProject(file).templateFile, "mine2.zip");
}

// Under a file-size limit (ulimit -f) a write past it raises SIGXFSZ, which ends a program
// that does not ignore it. The program ignores it from its start: the save fails with its
// reason, as on a full disk, and the edits stay open. Run in a child process, which reports
// what it saw on its error output.
TEST_F(LifecycleTest, ASavePastTheFileSizeLimitSaysWhyAndKeepsTheEdits)
{
    // In this style the child runs the test program afresh up to the statement under test, so it
    // has a temporary folder of its own. The expected text below therefore matches the folder with
    // a pattern instead of the parent's path.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString file = Projects() + "Large.bvp";
    const auto saveUnderTheLimit = [&] {
        // Set before Start(), so the signal can only be ignored afterwards if start-up arranges
        // it.
        std::signal(SIGXFSZ, SIG_DFL); // as a program starts
        shell::TMainForm& form = Start();
        Trigger("FileNewItem");
        m_choices.push_back(file);
        Trigger("FileSaveAsItem");
        // Taken after the first, small save and before the limit, as the content that the failed
        // save must leave in place.
        const QByteArray before = ReadBytes(file);
        form.Project()->setHasDatabase(true);
        for (int i = 0; i < 400; ++i)
            form.Project()->Database()->Tables()->Add(QStringLiteral("table_%1").arg(i),
                                                      QStringLiteral("TABLE"));
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered, to 8192 bytes; the 400 tables are there to make the
        // project larger than that.
        limit.rlim_cur = 8192;
        setrlimit(RLIMIT_FSIZE, &limit);
        Trigger("FileSaveItem");
        std::fprintf(stderr, "[%s] modified=%d old file kept=%d\n",
                     qPrintable(m_messages.texts().join(" | ")), int(form.Engine()->Modified()),
                     int(ReadBytes(file) == before));
        // Ends the child at once, without destructors or exit handlers, so that its exit code is
        // the 0 expected below.
        std::_Exit(0);
    };
    // The system's wording for a file that is too large is asked for at run time, since it can
    // differ between systems.
    const std::string reason = std::strerror(EFBIG);
    EXPECT_EXIT(saveUnderTheLimit(), ::testing::ExitedWithCode(0),
                "\\[Cannot save the project to \"[^\"]*Large.bvp\": " + reason +
                    "\\] modified=1 old file kept=1");
}

// A save on a nearly full disk that has room for the project but not for the version of the
// file it replaces saves, and says that the history keeps no version of that file.
TEST_F(LifecycleTest, ASaveThatKeepsNoVersionSaysSo)
{
    test::SmallFileSystem disk(256 * 1024);
    // Without the small file system the disk cannot be filled to a known level, so the test ends
    // here as for a missing tool.
    if (!disk.mounted())
        BRIMVALE_MISSING_TOOL(disk.error().toStdString());
    const QString file = disk.filePath(QStringLiteral("Shop.bvp"));
    shell::TMainForm& form = Start();
    Trigger("FileNewItem");
    form.Project()->setHasDatabase(true);
    for (int i = 0; i < 170; ++i)
        form.Project()->Database()->Tables()->Add(QStringLiteral("table_%1").arg(i),
                                                  QStringLiteral("TABLE"));
    m_choices.push_back(file);
    // The first save replaces no file, so there is no version to keep and no message is expected.
    Trigger("FileSaveAsItem");
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    form.Project()->SetHtmlTitle(QStringLiteral("second"));
    // 16 KiB has to be enough for the new project file but not for the stored version as well; the
    // 170 tables set that size, so the two numbers belong together.
    ASSERT_TRUE(disk.leaveFree(16 * 1024));

    Trigger("FileSaveItem");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);
    EXPECT_TRUE(m_messages.last().text.startsWith(
        "The project has been saved, but no version of the file it replaced could be kept in "
        "its history: "))
        << m_messages.last().text.toStdString();
    // The project counts as saved although its history stays empty: a lost version is a warning
    // and does not undo the save.
    EXPECT_FALSE(form.Engine()->Modified());
    EXPECT_EQ(form.Engine()->LoadHistory(file, 50), 0);
}
