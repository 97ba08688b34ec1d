/*
 * Drives a GenerateCommand through a GenerateHost whose callbacks do no real work: they append a
 * word to m_steps, so a test can compare the exact order of a run. Console output lands in m_lines
 * and message boxes in a recording service, and flags on the fixture make one stage warn, fail,
 * throw or cancel. A test sets the page values and flags, builds the command with Command(),
 * clicks, then reads these records. The last tests work on DestinationLock, with real processes
 * and lock files in temporary folders, to tell a held lock from a stale one.
 */
#include "QtPrinters.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "generation/DestinationLock.h"
#include "generation/GenerateCommand.h"
#include "platform/gui/MessageService.h"
#include "shell/MessageBox.h"
#include "shell/ShowAgainMessages.h"
#include "support/MissingTool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brimvale::generation;

namespace
{

// A lock file that cannot be opened reads as empty, so a test that looks for a process id in it
// fails on its expectation instead of needing a separate existence check.
QByteArray readLock(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A console that keeps what the run did to it.
class TestConsole : public GenerationConsole
{
public:
    // Lines and close count are references to the fixture's members, so they stay readable after
    // the command has closed and dropped its console, and they add up over several runs in one
    // test.
    explicit TestConsole(QStringList& lines, int& closeButtons)
        : m_lines(lines), m_close(closeButtons)
    {
    }
    QObject* Window() override { return &m_window; }
    void SetCaption(const QString& caption) override { m_caption = caption; }
    void Show() override {}
    void AddLine(const QString& text, bool error) override
    {
        // The error flag is turned into an "Error: " prefix, so a test can compare plain strings
        // and still tell an error line from an ordinary one.
        m_lines << (error ? "Error: " + text : text);
        m_hasError = m_hasError || error;
        // A warning is recognised by its text alone: "Warning: a.asp ..." sets the flag, "Starting
        // generation..." does not. Like the error flag it is never reset, so one such line marks
        // the console for the rest of its life.
        m_hasWarning = m_hasWarning || text.startsWith("Warning: ");
    }
    bool HasError() const override { return m_hasError; }
    bool HasWarning() const override { return m_hasWarning; }
    bool Aborted() const override { return aborted; }
    // Only counted. The tests expect 0 when the console closes by itself and 1 when it is left
    // open to be read.
    void SetCloseButton() override { ++m_close; }
    void ClearProgress() override { progressCleared = true; }
    // Counting the calls separates a cancel made through the console from a test that sets aborted
    // directly, as m_cancelInNode does; there cancels stays 0.
    void Cancel() override
    {
        aborted = true;
        ++cancels;
    }

    bool aborted = false;
    int cancels = 0;
    bool progressCleared = false;
    QString m_caption;

private:
    QObject m_window;
    QStringList& m_lines;
    int& m_close;
    bool m_hasError = false;
    bool m_hasWarning = false;
};

// Holds a project with one table, page values that pass every check, and a host that records. A
// test spoils just the one value or flag it is about, so whatever stops the run can be put down to
// that change.
class GenerateCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = std::make_shared<BVP>();
        m_engine->NewProject("Shop");
        m_engine->Project()->setHasDatabase(true);
        BVPTablePtr customers =
            m_engine->Project()->Database()->Tables()->Add("Customers", "TABLE");
        // The upload folder test later finds this table by name and adds a FILE field to it.
        customers->SetTblGen(true);
        m_template = m_dir.filePath("brmv20180.zip");
        QFile file(m_template);
        // Opening the file for writing is enough to create it. It stays empty, because the run
        // checks that the template exists and nothing in these tests reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        m_script = m_dir.filePath("script/gen.js");
        QDir().mkpath(m_dir.filePath("script"));
        QFile script(m_script);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));

        m_page.templateFile = m_template;
        // Root and destination are the same folder and neither exists yet, so the question about a
        // destination outside the root does not come up by default and the run has to create the
        // folder.
        m_page.applicationRoot = m_dir.filePath("site");
        m_page.destinationFolder = m_dir.filePath("site");
        m_page.browse = true;

        // The page is read through the fixture at each click, so a test may change m_page after
        // the command was built.
        m_host.pageValues = [this] { return m_page; };
        m_host.generateButton = &m_button;
        // Both show-again callbacks go to the fixture's m_flags, not to anything owned by a
        // command. A box silenced in one command therefore stays silenced in the next one that
        // Command() builds.
        m_host.showAgainFlag = [this](int id) { return m_flags.flag(id); };
        m_host.askShowAgain = [this](int id, MsgDlgType type, const QString& text,
                                     MsgDlgButtons buttons) {
            return m_flags.AskShowAgain(id, type, text, buttons);
        };
        m_host.focusUploadFolder = [this] { m_steps << "focus upload"; };
        m_host.focusSecurity = [this](const QString& control) { m_steps << "focus " + control; };
        m_host.selectFiles = [this] {
            m_steps << "select files";
            return m_confirmFiles;
        };
        // A non-empty return is the error text that the run must show before it stops; empty means
        // the folders are ready.
        m_host.prepareFolders = [this](const QString&) {
            m_steps << "folders";
            return m_folderError;
        };
        m_host.updateOutputFiles = [this] { m_steps << "output files"; };
        m_host.createScript = [this] {
            m_steps << "script";
            // GenAll is sampled here, in the middle of the run, since it is expected to be false
            // again by the time the click returns.
            m_genAllDuringRun = m_engine->GetSetting("GenAll").toBool();
            if (m_scriptThrows)
                throw std::runtime_error("script failed");
            // An empty path stands for a script that could not be created; a path without a file
            // behind it tests the "not found" line.
            return m_scriptPath;
        };
        m_host.createConsole = [this] {
            m_steps << "console";
            auto console = std::make_unique<TestConsole>(m_lines, m_closeButtons);
            // Ownership passes to the command with the return, so this raw pointer is good only
            // while the command keeps the console. Tests read it after cancelled runs, or from
            // within a run.
            m_testConsole = console.get();
            return console;
        };
        m_host.runNode = [this](GenerationConsole& console, const QString& script) {
            m_steps << "node " + QFileInfo(script).fileName();
            m_buttonEnabledDuringRun = m_button.isEnabled();
            if (m_nodeError)
                console.AddLine("node failed", true);
            if (m_nodeWarning)
                console.AddLine("Warning: a.asp (the list page of a) shows no field: ...", false);
            // Sets the flag on the console and leaves the engine alone, as opposed to
            // m_abortInPostSteps, which sets the engine's flag and leaves the console alone.
            if (m_cancelInNode)
                m_testConsole->aborted = true;
            // Asks for a run from inside a run. The refusal is also what ends this: an accepted
            // second run would get here again and ask for a third.
            if (m_secondRequest)
                m_command->BtnGenerateClick();
        };
        m_host.runPostSteps = [this](GenerationConsole&,
                                     const std::function<void()>& checkAborted) {
            m_steps << "post-steps";
            if (m_abortInPostSteps)
                m_engine->SetAborted(true);
            // With the engine aborted this call must not return normally, which is why "post-steps
            // done" is recorded after it: the word is missing exactly when the abort cut the steps
            // short.
            checkAborted();
            m_steps << "post-steps done";
        };
        m_host.browse = [this](const BrowseRequest& request) {
            m_steps << "browse " + request.destinationFolder;
        };
        // Without a delay the console of a run that went well is already gone when the click
        // returns, so ProgressForm() can be checked on the next line.
        m_host.closeDelayMilliseconds = 0;
        m_scriptPath = m_script;
    }

    // Builds a fresh command and destroys the previous one along with its console. A test that
    // replaces a callback in m_host does so before calling this. The command is stored in
    // m_command first because the runNode callbacks call back into it during the run.
    GenerateCommand& Command()
    {
        m_command = std::make_unique<GenerateCommand>(m_engine, m_host);
        return *m_command;
    }

    QTemporaryDir m_dir;
    BVPPtr m_engine;
    GeneratePageValues m_page;
    GenerateHost m_host;
    QPushButton m_button;
    QString m_template, m_script, m_scriptPath, m_folderError;
    QStringList m_steps, m_lines;
    int m_closeButtons = 0;
    bool m_confirmFiles = true, m_nodeError = false, m_nodeWarning = false, m_cancelInNode = false,
         m_abortInPostSteps = false, m_scriptThrows = false, m_secondRequest = false;
    bool m_genAllDuringRun = false, m_buttonEnabledDuringRun = true;
    TestConsole* m_testConsole = nullptr;
    std::unique_ptr<GenerateCommand> m_command;
    RecordingMessageService m_messages;
    // Built from m_messages, so it must be declared after it. Members are destroyed in reverse
    // order, which ends the scope before the recorder goes away.
    ScopedMessageService m_scope{m_messages};
    ThvMessageBoxDlg m_box;
    // Built from m_box, hence the order of these two.
    ShowAgainFlags m_flags{m_box};
};

} // namespace

// The full path of a run in which nothing goes wrong. The list of steps is compared as a whole, so
// a step that is added, dropped or moved fails here first.
TEST_F(GenerateCommandTest, CleanRunFromTheButton)
{
    m_page.destinationFolder = m_dir.filePath("site/admin");
    Command().BtnGenerateClick();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("|").toStdString();
    EXPECT_EQ(m_steps, (QStringList{"folders", "output files", "select files", "console", "script",
                                    "node gen.js", "post-steps", "post-steps done",
                                    "browse " + m_dir.filePath("site/admin") + "/"}));
    EXPECT_EQ(m_lines, QStringList{"Starting generation..."});
    EXPECT_EQ(m_closeButtons, 0);
    EXPECT_EQ(m_command->ProgressForm(), nullptr); // closed itself
    // The button is disabled while node runs and enabled again at the end; the value was taken
    // inside runNode.
    EXPECT_FALSE(m_buttonEnabledDuringRun);
    EXPECT_TRUE(m_button.isEnabled());
    const BVPProject& p = *m_engine->Project();
    EXPECT_EQ(p.TemplateFile(), m_template);
    // The page held both folders without a final slash; the project gets them with one, and the
    // browse request carries the same form.
    EXPECT_EQ(p.ApplicationRoot(), m_dir.filePath("site") + "/");
    EXPECT_EQ(p.DestinationFolder(), m_dir.filePath("site/admin") + "/");
    // The way from the destination back to the root: from site/admin to site is one folder up.
    EXPECT_EQ(p.RootRelativePath(), "..");
    // The prepareFolders callback only records its name, so it was the command itself that created
    // this folder.
    EXPECT_TRUE(QFileInfo(m_dir.filePath("site/admin")).isDir());
}

TEST_F(GenerateCommandTest, ARunThatWarnedFinishesAndKeepsTheConsoleOpen)
{
    // A warning is no failure: post-steps and browsing still take place. It only keeps the console
    // from closing itself, so that the line can be read.
    m_nodeWarning = true;
    Command().BtnGenerateClick();
    EXPECT_EQ(m_steps, (QStringList{"folders", "output files", "select files", "console", "script",
                                    "node gen.js", "post-steps", "post-steps done",
                                    "browse " + m_dir.filePath("site") + "/"}));
    EXPECT_EQ(m_closeButtons, 1);
    EXPECT_NE(m_command->ProgressForm(), nullptr); // open, to be read
    EXPECT_TRUE(m_button.isEnabled());
}

TEST_F(GenerateCommandTest, ChecksBeforeTheConsoleStopWithTheirMessage)
{
    struct Case {
        const char* what;
        std::function<void(GeneratePageValues&)> change;
        QString message;
    };
    // Never created, so the path is well formed but leads to no file.
    const QString missing = m_dir.filePath("none.zip");
    const Case cases[] = {
        {"no template", [](GeneratePageValues& v) { v.templateFile.clear(); },
         "Please specify template file."},
        {"missing template", [&](GeneratePageValues& v) { v.templateFile = missing; },
         missing + " does not exist."},
        {"blank root", [](GeneratePageValues& v) { v.applicationRoot = "   "; },
         "Please specify application root."},
        {"blank destination", [](GeneratePageValues& v) { v.destinationFolder = " "; },
         "Please specify destination folder."},
        {"unwritable root", [](GeneratePageValues& v) { v.applicationRoot = "/proc/brimvale-x"; },
         "Failed to create /proc/brimvale-x/"},
    };
    // Each case spoils one value and expects exactly one message. The last case also fixes an
    // order: its root does not contain the destination, yet the creation error appears and not the
    // question about that, so the root is created before the two are compared.
    for (const Case& c : cases) {
        const GeneratePageValues saved = m_page;
        c.change(m_page);
        // Messages and steps belong to the fixture and would otherwise carry over from the case
        // before.
        m_messages.clear();
        m_steps.clear();
        Command().BtnGenerateClick();
        // An assertion and not an expectation, because last() below needs a recorded message.
        ASSERT_EQ(m_messages.count(), 1) << c.what;
        EXPECT_EQ(m_messages.last().text, c.message) << c.what;
        EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
        EXPECT_FALSE(m_steps.contains("console")) << c.what;
        m_page = saved;
    }
    // The error now comes from the host callback. It must be shown word for word, and "folders"
    // must be the only step, so the output files are not touched.
    m_folderError = "Failed to create " + m_dir.filePath("site/db/");
    m_messages.clear();
    m_steps.clear();
    Command().BtnGenerateClick();
    EXPECT_EQ(m_messages.texts(), QStringList{m_folderError});
    EXPECT_EQ(m_steps, QStringList{"folders"});
}

// The database check comes before the page values are stored. The page holds a template and a
// root, yet the project's template stays empty and its root stays "/kept/".
TEST_F(GenerateCommandTest, NoDatabaseShowsOnlyItsMessageAndChangesNothing)
{
    m_engine->Project()->setHasDatabase(false);
    m_engine->Project()->SetApplicationRoot("/kept/");
    Command().BtnGenerateClick();
    EXPECT_EQ(m_messages.texts(), QStringList{"Please select a database first."});
    EXPECT_TRUE(m_steps.isEmpty());
    EXPECT_EQ(m_engine->Project()->TemplateFile(), "");
    EXPECT_EQ(m_engine->Project()->ApplicationRoot(), "/kept/");
}

TEST_F(GenerateCommandTest, UploadFolderAndSecurityChecks)
{
    BVPTablePtr t = m_engine->Project()->Database()->Tables()->Find("Customers");
    BVPFieldPtr f = t->Fields()->Add("Photo");
    f->SetFldEditTag("FILE");
    f->SetFldAdd(true);
    // The answer silences the box for later, but this click still stops and moves the focus to the
    // upload folder.
    m_messages.answer(mrOk, true); // "Don't show again" ticked
    Command().BtnGenerateClick();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "Upload folder is unspecified. If you use file upload, please "
              "specify an upload folder and setup write permission.");
    EXPECT_TRUE(m_messages.last().showAgainBox);
    EXPECT_EQ(m_steps, QStringList{"focus upload"});
    // Silenced for the rest of the run: the check passes.
    m_steps.clear();
    m_engine->Project()->SetSecurityType("Hard Code");
    // A login name without a password. The upload check would have stopped the run first had it
    // not been silenced, so reaching this message proves both; the focus goes to EditSecuPwd, the
    // half still blank.
    m_engine->Project()->SetAdminUserName("admin");
    Command().BtnGenerateClick();
    EXPECT_EQ(m_messages.last().text, "Administrator login name and password cannot be blank.");
    EXPECT_EQ(m_steps, QStringList{"focus EditSecuPwd"});
}

TEST_F(GenerateCommandTest, DestinationOutsideTheRootIsQuestionedAndOnlyNoStops)
{
    // A sibling of the root, so neither folder contains the other.
    m_page.destinationFolder = m_dir.filePath("elsewhere");
    m_messages.answer(mrNo);
    Command().BtnGenerateClick();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "Destination folder is not under application root. Do you want to continue?");
    EXPECT_EQ(m_messages.last().buttons, mbYesNo);
    // The question is asked before the folders are prepared, so No leaves no trace of a run in the
    // steps.
    EXPECT_FALSE(m_steps.contains("folders"));

    // Closed without an answer: it goes on.
    m_messages.answer(mrCancel);
    Command().BtnGenerateClick();
    EXPECT_TRUE(m_steps.contains("console"));
    // From elsewhere one folder up and then down into site. The path is joined with a backslash,
    // whatever separator the page used.
    EXPECT_EQ(m_engine->Project()->RootRelativePath(), "..\\site");

    // Yes with "Don't show again": not asked again in this run.
    m_messages.clear();
    m_messages.answer(mrYes, true);
    Command().BtnGenerateClick();
    // A new command, yet the question is not repeated, because the ticked flag lives in the
    // fixture's m_flags.
    Command().BtnGenerateClick();
    EXPECT_EQ(m_messages.count(), 1);
}

TEST_F(GenerateCommandTest, DestinationUnderTheRootInOtherLetterCaseIsNotQuestioned)
{
    // The same rule as the Generate page's: the root is compared without regard to case.
    m_page.destinationFolder = m_dir.filePath("SITE/admin");
    // SITE/admin and site may be two separate folders on a file system that respects case; the
    // command still takes the first to lie under the second and asks nothing.
    Command().BtnGenerateClick();
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_TRUE(m_steps.contains("console"));
}

TEST_F(GenerateCommandTest, CancelledFileSelectionStopsBeforeTheConsole)
{
    m_confirmFiles = false;
    Command().BtnGenerateClick();
    // Being the last step shows that the folders and output files were handled before the dialog,
    // and that nothing followed its refusal. The button must be usable again although no console
    // was ever made.
    EXPECT_EQ(m_steps.last(), "select files");
    EXPECT_TRUE(m_button.isEnabled());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(GenerateCommandTest, ScriptProblemsAreConsoleLinesAndNoNodeRuns)
{
    m_scriptPath.clear();
    Command().BtnGenerateClick();
    // The error is the only line: "Starting generation..." is written only once there is a script
    // to run. No message box appears either, since the console is already open to show the
    // problem.
    EXPECT_EQ(m_lines, QStringList{"Error: Failed to create generation script."});
    EXPECT_EQ(m_closeButtons, 1);
    EXPECT_NE(m_command->ProgressForm(), nullptr); // stays open
    EXPECT_FALSE(m_steps.contains("post-steps"));
    EXPECT_FALSE(m_steps.filter("node").size());

    m_lines.clear();
    // A path is returned this time but no such file was written, so the run gets past the empty
    // check and stops at the existence check.
    m_scriptPath = m_dir.filePath("gone.js");
    Command().BtnGenerateClick();
    EXPECT_EQ(m_lines, QStringList{"Error: " + m_scriptPath + " not found."});
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(GenerateCommandTest, FailedOrCancelledRunsKeepTheConsoleAndDoNotBrowse)
{
    // Three ways to end badly, one after the other: node reports an error, the user cancels during
    // node, and the abort comes during the post-steps. Each flag is cleared before the next run so
    // that only one cause is active.
    m_nodeError = true;
    Command().BtnGenerateClick();
    EXPECT_EQ(m_closeButtons, 1);
    // No stylesheet or bundle is built over pages the node run did not write.
    EXPECT_TRUE(m_steps.contains("node " + QFileInfo(m_scriptPath).fileName()));
    EXPECT_FALSE(m_steps.contains("post-steps"));
    EXPECT_TRUE(m_steps.filter("browse").isEmpty());
    EXPECT_NE(m_command->ProgressForm(), nullptr);

    m_nodeError = false;
    m_cancelInNode = true;
    m_steps.clear();
    Command().BtnGenerateClick();
    // Read from the latest console, which a cancelled run leaves open.
    EXPECT_TRUE(m_testConsole->progressCleared);
    EXPECT_FALSE(m_steps.contains("post-steps"));

    m_cancelInNode = false;
    m_abortInPostSteps = true;
    m_steps.clear();
    m_lines.clear();
    Command().BtnGenerateClick();
    EXPECT_EQ(m_lines.last(), "Error: Generation aborted by user.");
    // The post-steps had begun, but checkAborted() broke out of them before their last word, and
    // the abort turned into a console line.
    EXPECT_FALSE(m_steps.contains("post-steps done"));
    EXPECT_TRUE(m_steps.filter("browse").isEmpty());
    EXPECT_EQ(m_messages.count(), 0); // the abort is silent
}

TEST_F(GenerateCommandTest, GenerateAllAndLastSkipTheDialogAndGenAllIsResetWhateverHappens)
{
    // One command serves the whole test, to show that it can run again after a failure. Calling
    // Command() again would destroy it and leave this reference dangling.
    GenerateCommand& command = Command();
    command.dxBarBtnGenerateAllClick();
    EXPECT_FALSE(m_steps.contains("select files"));
    EXPECT_TRUE(m_steps.contains("post-steps done"));
    // True while the script was made and false after the click: the setting holds only for the
    // length of this run.
    EXPECT_TRUE(m_genAllDuringRun);
    EXPECT_FALSE(m_engine->GetSetting("GenAll").toBool());

    // An exception leaves the run halfway, and GenAll and the button must be restored on that path
    // too.
    m_scriptThrows = true;
    m_steps.clear();
    command.dxBarBtnGenerateAllClick();
    EXPECT_TRUE(m_steps.contains("script"));
    EXPECT_FALSE(m_engine->GetSetting("GenAll").toBool());
    EXPECT_EQ(m_messages.count(), 0); // silent
    EXPECT_TRUE(m_button.isEnabled());
    // Counts both runs so far: the first closed its own console, the one that threw adds the 1.
    EXPECT_EQ(m_closeButtons, 1);

    m_scriptThrows = false;
    m_steps.clear();
    command.dxBarBtnGenerateLastClick();
    EXPECT_FALSE(m_steps.contains("select files"));
    // The sample was true after the two runs above, so false shows that this run made its script
    // with GenAll off.
    EXPECT_FALSE(m_genAllDuringRun);
    EXPECT_TRUE(m_steps.contains("post-steps done"));

    // Under the button the same failure reaches the error box.
    m_scriptThrows = true;
    command.BtnGenerateClick();
    EXPECT_EQ(m_messages.texts(), QStringList{"script failed"});
}

TEST_F(GenerateCommandTest, ASecondRequestDuringARunIsRefused)
{
    m_secondRequest = true;
    Command().BtnGenerateClick();
    // The nested click is made while node runs. One console and one node step mean that it was
    // turned away before it could open anything.
    EXPECT_EQ(m_steps.filter("console").size(), 1);
    EXPECT_EQ(m_steps.filter("node").size(), 1);
    EXPECT_FALSE(m_command->Running());
}

// One generation writes a destination at a time: the road holds the destination's lock from the
// pages to the last post-step, and waits while another live process holds it.
TEST_F(GenerateCommandTest, ARunWaitsWhileAnotherWritesTheDestination)
{
    m_page.destinationFolder = m_dir.filePath("site/admin");
    // The folder must exist first: canonicalPath() below returns an empty string for a folder that
    // is not there.
    QDir().mkpath(m_page.destinationFolder);
    const QString lock = DestinationLock::LockFile(m_page.destinationFolder);
    // The lock lies beside the destination, not in it: site/admin is locked by
    // site/.admin.brimvale.lock. The canonical path is expected because the temporary folder may
    // be reached through a link.
    EXPECT_EQ(lock, QDir(m_dir.filePath("site")).canonicalPath() + "/.admin.brimvale.lock");
    QProcess other;
    // A live process that is no generation, which gives the lock files below a process id that is
    // really in use.
    other.start("sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted());
    const qint64 pid = other.processId();
    // The assertion inside returns from this lambda only, so the test goes on to its own
    // expectations if the file cannot be written.
    const auto writeLock = [&](const QByteArray& text) {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // A lock whose process id the system has since given to another program, or one without a
    // start naming a program that is no generation, holds nothing: the run takes it over at once.
    for (const QByteArray& stale :
         {QByteArray("{\"pid\":" + QByteArray::number(pid) + ",\"start\":\"1\"}"),
          QByteArray("{\"pid\":" + QByteArray::number(pid) + "}")}) {
        writeLock(stale);
        m_lines.clear();
        Command().dxBarBtnGenerateAllClick();
        // A run that had to wait would have put a waiting line before this one.
        EXPECT_EQ(m_lines, QStringList{"Starting generation..."}) << stale.toStdString();
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
    m_lines.clear();
    m_steps.clear();
    // The same process id as in the stale locks, but with the text LockText() makes for it, so now
    // the lock does count as held.
    writeLock(DestinationLock::LockText(pid));
    bool lockedDuringSteps = false;
    // Replaced before Command() is called. It looks at the lock file from within the post-steps,
    // where it must name this very process.
    m_host.runPostSteps = [&](GenerationConsole&, const std::function<void()>&) {
        m_steps << "post-steps";
        lockedDuringSteps =
            readLock(lock).contains(QByteArray::number(QCoreApplication::applicationPid()));
    };
    // The timer fires on this thread, so the waiting run has to keep handling events or the wait
    // would never end. Waiting for the killed process to finish makes sure its id no longer names
    // a process.
    QTimer::singleShot(600, &other, [&] {
        other.kill();
        other.waitForFinished();
    });
    Command().dxBarBtnGenerateAllClick();
    const QString waiting = "Waiting for the generation of process " + QString::number(pid) +
                            ", which is writing " + m_dir.filePath("site/admin") + "/ (lock file " +
                            lock + ")...";
    // The waiting line appears once, however often the lock was tried during the 600 milliseconds.
    EXPECT_EQ(m_lines, (QStringList{waiting, "Starting generation..."}));
    EXPECT_TRUE(m_steps.contains("node gen.js"));
    EXPECT_TRUE(lockedDuringSteps);
    EXPECT_FALSE(QFileInfo::exists(lock));
}

// Closing the main window while a run lasts asks first. No keeps the window and lets the run go
// on to its end; Yes cancels it as the console's Cancel does (no post-step runs over the stopped
// pages), and the window closes once the road has ended and released the destination's lock.
TEST_F(GenerateCommandTest, ClosingTheWindowDuringARunAsksAndClosesOnlyOnceItHasStopped)
{
    // With no run going on the window may close at once: the answer is true, nothing is asked, and
    // the callback must not be called.
    EXPECT_TRUE(Command().CanClose([] { ADD_FAILURE() << "no run to wait for"; }));
    EXPECT_EQ(m_messages.count(), 0);
    const QString lock = DestinationLock::LockFile(m_page.destinationFolder);
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        m_steps.clear();
        m_messages.clear();
        m_messages.answer(answer);
        // Stays unset if node is never reached, so the comparison with false below also fails when
        // CanClose() was not called at all.
        std::optional<bool> closes;
        bool lockedAtTheClose = false;
        // Refers to variables of this pass of the loop, which is why each pass sets it anew and
        // then builds a new command.
        m_host.runNode = [&](GenerationConsole&, const QString&) {
            m_steps << "node";
            lockedAtTheClose = QFileInfo::exists(lock);
            // Returns false for both answers, since the run is still on the stack here. After Yes
            // the window closes later, through the callback.
            closes = m_command->CanClose([this] { m_steps << "closed"; });
        };
        Command().dxBarBtnGenerateAllClick();
        // Handles whatever is still queued, so a late "closed" is in the steps before they are
        // compared: required after Yes, an error after No.
        QCoreApplication::processEvents();
        EXPECT_EQ(closes, false);
        EXPECT_TRUE(lockedAtTheClose);
        ASSERT_EQ(m_messages.count(), 1);
        EXPECT_EQ(m_messages.last().text, GenerateCommand::CloseDuringRunQuestion());
        EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);
        EXPECT_EQ(m_messages.last().defaultButton, 1) << "No";
        if (answer == mrNo) {
            // No "select files" here, because Generate All skips that dialog.
            EXPECT_EQ(m_steps, (QStringList{"folders", "output files", "console", "script", "node",
                                            "post-steps", "post-steps done",
                                            "browse " + m_page.destinationFolder + "/"}));
            EXPECT_EQ(m_command->ProgressForm(), nullptr) << "closed itself";
        } else {
            EXPECT_EQ(m_steps, (QStringList{"folders", "output files", "console", "script", "node",
                                            "closed"}));
            // Exactly one cancel, made through the console itself, and the engine is marked as
            // aborted as well.
            EXPECT_EQ(m_testConsole->cancels, 1);
            EXPECT_TRUE(m_engine->Aborted());
        }
        EXPECT_FALSE(m_command->Running());
        EXPECT_FALSE(QFileInfo::exists(lock));
        // The engine is shared by both passes and still reads as aborted after Yes, so the flag is
        // cleared to keep the passes independent of their order.
        m_engine->SetAborted(false);
    }
}

// A lock that names no process yet (its owner is between creating and writing it) is held
// while it is new, and stale once it is a minute old; one whose process has ended is stale.
TEST(DestinationLockTest, AnEmptyLockIsHeldWhileNewAndStaleWhenOld)
{
    QTemporaryDir dir;
    const QString destination = dir.filePath("site");
    QDir().mkpath(destination);
    const QString file = DestinationLock::LockFile(destination);
    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted());
    // Read while the process object still has it: processId() gives 0 once the process has
    // finished.
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    // The age in seconds is applied to the file's modification time; taken is what TryLock() must
    // return. The cut-off text stands for a lock read while its owner is still writing it, and
    // counts as held just like an empty one.
    const struct {
        const char* name;
        QByteArray text;
        int ageSeconds;
        bool taken;
    } cases[] = {
        {"empty, just made", "", 0, false},
        {"unreadable, just made", "{\"pi", 0, false},
        {"empty, a minute old", "", 60, true},
        {"its process ended", "{\"pid\":" + QByteArray::number(endedPid) + "}", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.text);
            // Written out before the time is set, since a write made later, on closing, would move
            // the modification time back to now.
            f.flush();
            if (c.ageSeconds)
                ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-c.ageSeconds),
                                          QFileDevice::FileModificationTime));
        }
        DestinationLock lock;
        // Starts at -1 so that the 0 expected below must come from TryLock(): the lock is held,
        // but no process can be named.
        qint64 owner = -1;
        EXPECT_EQ(lock.TryLock(destination, &owner), c.taken);
        if (!c.taken) {
            EXPECT_EQ(owner, 0);
            EXPECT_TRUE(QFileInfo::exists(file));
        }
        lock.Unlock();
        // A refused lock leaves the file where it was, so it is removed here for the next case.
        QFile::remove(file);
    }
}

// A lock that names no start (the system that wrote it did not say when its process started)
// is held only by a running generation, a node whose command line names the generator's run,
// that had started when the lock was written: not by another node program that happens to have
// the id, nor by a generation started since.
TEST(DestinationLockTest, ALockWithoutAStartIsHeldOnlyByTheGenerationThatCanHaveWrittenIt)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        BRIMVALE_MISSING_TOOL("node is not installed");
    QTemporaryDir dir;
    const QString destination = dir.filePath("site");
    QDir().mkpath(destination);
    const QString file = DestinationLock::LockFile(destination);
    // The file name matters: the generator's run is recognised by the command line of the node
    // process.
    const QString script = dir.filePath("generate.js");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("setTimeout(() => {}, 60000);\n");
    }
    QProcess generation;
    generation.start(node, {script});
    QProcess other;
    // Runs the same sixty-second timer as the script, so the command line is what sets the two
    // node processes apart.
    other.start(node, {"-e", "setTimeout(() => {}, 60000)"});
    ASSERT_TRUE(generation.waitForStarted() && other.waitForStarted());
    // The last two cases use the same process. With a fresh lock it can be the writer and holds
    // it; with the file dated 60 seconds back the process is younger than the lock, cannot have
    // written it, and the lock is taken.
    const struct {
        const char* name;
        qint64 pid;
        int ageSeconds;
        bool taken;
    } cases[] = {
        {"another node program", other.processId(), 0, true},
        {"a generation", generation.processId(), 0, false},
        {"a generation started after the lock was written", generation.processId(), 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{\"pid\":" + QByteArray::number(c.pid) + "}");
            f.flush();
            if (c.ageSeconds)
                ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-c.ageSeconds),
                                          QFileDevice::FileModificationTime));
        }
        DestinationLock lock;
        qint64 owner = -1;
        EXPECT_EQ(lock.TryLock(destination, &owner), c.taken);
        // The lock text is readable here, so the owner is reported by its process id and not as 0.
        if (!c.taken)
            EXPECT_EQ(owner, c.pid);
        lock.Unlock();
        QFile::remove(file);
    }
    // Both are killed before either wait, as their timers would keep them alive for a minute.
    generation.kill();
    other.kill();
    generation.waitForFinished();
    other.waitForFinished();
}
