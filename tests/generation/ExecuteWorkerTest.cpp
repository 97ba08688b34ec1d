/*
 * Runs real Node child processes through ExecuteThread and checks what comes back: the lines, the
 * end state and what a console window makes of them. The worker tests read LastResult once WaitFor
 * has returned. The console tests either attach a worker to a TProgressForm with SetWorker before
 * Start or feed the form directly without a child. Later tests cover the outcomes of
 * RunNodeScript, the window placement kept in a settings store, and an engine that reports into
 * the same console. Tests that start Node begin with BRIMVALE_REQUIRE_NODE.
 */
#include "GenerationTestSupport.h"

#include "engine/BVP.h"
#include "generation/ExecuteThread.h"
#include "generation/ProgressConsole.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdlib>

using namespace brimvale::generation;
using brimvale::generation::test::Node;

namespace
{

// Holds what a run leaves behind, copied out of the worker so that a test can look at it after
// RunNode has destroyed the worker.
struct Collected {
    QStringList lines;
    ExecuteResult result;
};

// Runs the script with node -e and blocks until the child has ended. If Start fails, WaitFor is
// skipped and the result is still taken, so a test can tell the failure from result.started.
Collected RunNode(const QString& script, const QString& folder = QString())
{
    Collected collected;
    ExecuteThread worker;
    // The lambda keeps a reference to collected, which is declared before the worker and so
    // outlives it and this connection.
    QObject::connect(&worker, &ExecuteThread::LinesRead, &worker,
                     [&collected](const QStringList& lines) { collected.lines += lines; });
    // No event loop runs here, so the tests rely on WaitFor having delivered every line by the
    // time it returns.
    if (worker.Start(Node(), {QStringLiteral("-e"), script}, folder))
        worker.WaitFor();
    collected.result = worker.LastResult();
    return collected;
}

// True while a process with this id exists and is not a zombie.
bool ProcessAlive(qint64 pid)
{
    // An empty read counts as no such process.
    const QByteArray stat =
        brimvale::generation::test::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return false;
    // The command name stands in parentheses before the state and may itself contain spaces or a
    // closing parenthesis, so the search runs from the end. In "12 (a) b) Z 1" the last one is
    // followed by a space and then the state Z.
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat.at(close + 2) != 'Z';
}

} // namespace

// The bytes 0xc3 and 0xa9 of the é are written 30 ms apart, and so are the CR and LF after it.
// Decoding or splitting each piece by itself would give a broken character or an extra empty line.
TEST(ExecuteWorkerTest, LinesOfARealChildSplitAcrossWrites)
{
    BRIMVALE_REQUIRE_NODE();
    // A UTF-8 character and a CR LF pair written in two pieces, a lone CR, no final break.
    const Collected run =
        RunNode("const w = b => process.stdout.write(Buffer.from(b));"
                "w([0x63,0x61,0x66,0xc3]);"
                "setTimeout(() => { w([0xa9,0x0d]); setTimeout(() => {"
                "  w('\\nsecond\\rthird\\n'); process.stderr.write('from stderr\\n');"
                "  setTimeout(() => w('last'), 30); }, 30); }, 30);");
    EXPECT_TRUE(run.result.started);
    EXPECT_EQ(run.result.exitCode, 0);
    // The bare CR parts second from third, and last is delivered though nothing ends it. The
    // stderr line comes before last because the script waits another 30 ms before that write.
    EXPECT_EQ(run.lines,
              (QStringList{QString::fromUtf8("café"), "second", "third", "from stderr", "last"}));
    EXPECT_TRUE(ExecuteFailureText(run.result, "node").isEmpty());
}

TEST(ExecuteWorkerTest, ExitCodeStartFailureAndWorkingFolder)
{
    BRIMVALE_REQUIRE_NODE();
    const Collected failed = RunNode("console.log('x'); process.exit(3)");
    EXPECT_EQ(failed.result.exitCode, 3);
    EXPECT_EQ(ExecuteFailureText(failed.result, "node"), "node ended with exit code 3.");

    // The child sends the signal to itself, so it ends without choosing an exit code; this must be
    // told apart from the nonzero exit above.
    const Collected crashed = RunNode("process.kill(process.pid, 'SIGSEGV')");
    EXPECT_TRUE(crashed.result.crashed);
    EXPECT_EQ(ExecuteFailureText(crashed.result, "node"), "node ended abnormally.");

    QTemporaryDir folder;
    const Collected here = RunNode("console.log(process.cwd())", folder.path());
    // process.cwd() gives the resolved path, so a temporary folder reached through a symbolic link
    // would not match without canonicalFilePath.
    EXPECT_EQ(here.lines, QStringList{QFileInfo(folder.path()).canonicalFilePath()});

    ExecuteThread worker;
    // Start itself reports the failure, and the result can be read without WaitFor. Just the
    // prefix of the text is compared, as the reason after it is left open.
    EXPECT_FALSE(worker.Start(folder.filePath("missing-program"), {}, QString()));
    EXPECT_FALSE(worker.LastResult().started);
    EXPECT_FALSE(worker.Running());
    EXPECT_TRUE(
        ExecuteFailureText(worker.LastResult(), "node").startsWith("node could not be started: "));
}

// The child starts a second Node process and both idle on timers, so neither ends by itself within
// the test. KillProcess therefore has to reach the grandchild too, not just the process the worker
// started.
TEST(ExecuteWorkerTest, KillStopsTheChildAndWhatItStarted)
{
    BRIMVALE_REQUIRE_NODE();
    ExecuteThread worker;
    // Zero means that the line with the process id has not arrived yet.
    qint64 grandchild = 0;
    QObject::connect(&worker, &ExecuteThread::LinesRead, &worker, [&](const QStringList& lines) {
        // For "child 4711", mid(6) drops the six characters of the prefix and leaves 4711.
        for (const QString& line : lines)
            if (line.startsWith("child "))
                grandchild = line.mid(6).toLongLong();
    });
    ASSERT_TRUE(
        worker.Start(Node(),
                     {"-e", "const c = require('child_process').spawn(process.execPath, ['-e', "
                            "'setInterval(() => {}, 1000)'], {stdio: 'ignore'});"
                            "console.log('child ' + c.pid); setInterval(() => {}, 1000);"},
                     QString()));
    QElapsedTimer clock;
    clock.start();
    // Events are pumped in slices of up to 50 ms so that LinesRead can be delivered. The ten
    // second limit turns a line that never comes into a failed assertion instead of a hang.
    while (grandchild == 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(worker.Running());
    EXPECT_TRUE(worker.KillProcess());
    worker.WaitFor();
    EXPECT_TRUE(worker.LastResult().killed);
    EXPECT_FALSE(worker.Running());
    // A killed run gives no failure text, just like a clean exit, so an empty text alone does not
    // prove success.
    EXPECT_TRUE(ExecuteFailureText(worker.LastResult(), "node").isEmpty());
    clock.restart();
    // The grandchild is not a direct child of this process and cannot be waited for, so its end is
    // polled for up to five seconds.
    while (ProcessAlive(grandchild) && clock.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_FALSE(ProcessAlive(grandchild));
}

TEST(ProgressConsoleTest, RealChildFeedsTheConsole)
{
    BRIMVALE_REQUIRE_NODE();
    TProgressForm console;
    ExecuteThread worker;
    // Attached before Start, so the console is listening when the first line comes.
    console.SetWorker(&worker);
    ASSERT_TRUE(worker.Start(Node(),
                             {"-e", "console.log('\\x1b[32m45%\\x1b[0m');"
                                    "console.log('Building \\x1b[32m60%\\x1b[0m');"
                                    "console.log('');"
                                    "console.log('TypeError: boom');"
                                    "process.stdout.write('tail')"},
                             QString()));
    worker.WaitFor();
    // The first line holds nothing but 45% inside colour codes, so it moves the bar and adds no
    // row. The second moves the bar on to 60 and leaves "Building" without the codes or the space
    // before the number. The empty line adds no row either.
    EXPECT_EQ(console.ProgressBar1()->value(), 60);
    EXPECT_EQ(console.Memo1()->toPlainText(), "Building\nTypeError: boom\ntail");
    EXPECT_TRUE(console.HasError());

    // Row 1 is "TypeError: boom". It went to stdout like the others, so its kind comes from its
    // text and not from the stream.
    EXPECT_EQ(console.Memo1()->KindAt(1), TFontType::ftError);
    EXPECT_EQ(KindColour(TFontType::ftError), QColor(Qt::red));
    EXPECT_EQ(console.Memo1()->KindAt(0), TFontType::ftNormal);
}

TEST(ProgressConsoleTest, KindsPrefixesAndCopyData)
{
    TProgressForm console;
    console.AddMessageToConsole("Starting generation...", TFontType::ftNormal);
    EXPECT_FALSE(console.HasError());
    console.AddMessageToConsole("Done", TFontType::ftSuccess);
    // This only stores the text; the call without arguments adds it as a line and empties the
    // store.
    console.SetConsoleMessage("from the worker");
    console.AddMessageToConsole();
    EXPECT_TRUE(console.ConsoleMessage().isEmpty());
    const char16_t data[] = {u'o', u'u', u'c', u'h', u'\0', u'!'};
    // The size is in bytes, 12 for these six char16_t units. The text stops at the embedded null,
    // so the "!" is dropped, and the -1 makes it an error line with the prefix.
    console.AddMessage(data, sizeof data, -1);
    // A null pointer adds no line, even with a size that is not zero.
    console.AddMessage(nullptr, 8, -1);
    EXPECT_EQ(console.Memo1()->toPlainText(),
              "Starting generation...\nDone\nfrom the worker\nError: ouch");
    EXPECT_TRUE(console.HasError());
    // Values outside 0 to 100 are brought to the nearer end: 250 becomes 100 and -4 becomes 0.
    console.SetProgress(250);
    EXPECT_EQ(console.ProgressBar1()->value(), 100);
    console.SetProgress(-4);
    EXPECT_EQ(console.ProgressBar1()->value(), 0);
}

TEST(ProgressConsoleTest, CancelKillsTheRunAndSetsAborted)
{
    BRIMVALE_REQUIRE_NODE();
    auto engine = std::make_shared<BVP>();
    TProgressForm console;
    ExecuteThread worker;
    console.SetEngine(engine);
    console.SetWorker(&worker);
    console.show();
    ASSERT_TRUE(worker.Start(Node(), {"-e", "console.log('working'); setInterval(() => {}, 1000)"},
                             QString()));
    QElapsedTimer clock;
    clock.start();
    // Waiting for the first line makes sure the click meets a child that is already running its
    // script.
    while (console.Memo1()->toPlainText().isEmpty() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The handler runs inside click(), so the child must be gone and the button changed when it
    // returns, without the test pumping events.
    console.btnCancel()->click();
    EXPECT_TRUE(engine->Aborted());
    EXPECT_FALSE(worker.Running());
    EXPECT_TRUE(worker.LastResult().killed);
    EXPECT_TRUE(console.Aborted());
    EXPECT_EQ(console.btnCancel()->text(), "Close");
    EXPECT_TRUE(console.btnCancel()->isEnabled());
    EXPECT_TRUE(console.Memo1()->toPlainText().endsWith("Error: Generation aborted by user."));
    EXPECT_TRUE(console.isVisible());

    // The button now reads Close, and this second click hides the window instead of cancelling.
    console.btnCancel()->click();
    EXPECT_FALSE(console.isVisible());
}

TEST(ProgressConsoleTest, CancelBetweenStepsWaitsForTheAbortCheck)
{
    BRIMVALE_REQUIRE_NODE();
    auto engine = std::make_shared<BVP>();
    TProgressForm console;
    ExecuteThread worker;
    console.SetEngine(engine);
    console.SetWorker(&worker);
    console.show();
    ASSERT_TRUE(worker.Start(Node(), {"-e", "0"}, QString()));
    worker.WaitFor();

    // The child has already ended, so there is nothing to kill and the click just sets the abort
    // flags. Unlike in the test above, the button is left disabled and does not become a working
    // Close button.
    console.btnCancel()->click();
    EXPECT_TRUE(engine->Aborted());
    EXPECT_TRUE(console.Aborted());
    EXPECT_FALSE(console.btnCancel()->isEnabled());
    EXPECT_TRUE(console.isVisible());
}

// A close request (the window manager's, the title bar's) does nothing while a run goes, also
// between its steps when no child runs; once the run is over the console closes.
TEST(ProgressConsoleTest, CloseIsIgnoredUntilTheRunEnds)
{
    TProgressForm console;
    console.show();
    console.SetRunning(true);
    // QWidget::close() returns false when the close event was ignored.
    EXPECT_FALSE(console.close());
    EXPECT_TRUE(console.isVisible());
    console.SetCloseButton(); // the run ended with an error line or an abort
    EXPECT_FALSE(console.IsRunning());
    EXPECT_TRUE(console.close());
    EXPECT_FALSE(console.isVisible());
}

#include "generation/NodeRun.h"

TEST(NodeRunTest, OutcomesOfTheNodeRun)
{
    BRIMVALE_REQUIRE_NODE();
    QTemporaryDir temp;
    const QString script = temp.filePath("generate.js");
    // The script prints the Node options it was given and its folder, and exits with 0 only for
    // more than one option. The exit code thus shows whether both settings reached the command
    // line.
    brimvale::generation::test::WriteFile(
        script, "console.log(process.execArgv.join(' ') + ' in ' + process.cwd());"
                "process.exit(process.execArgv.length > 1 ? 0 : 2);");
    const QString folder = brimvale::generation::test::NodeFolder();
    {
        TProgressForm console;
        ExecuteThread worker;
        // From "64 --inspect" just the number is used, so the extra option never reaches Node; the
        // "1" adds --expose-gc. That makes two options and exit code 0.
        EXPECT_EQ(
            RunNodeScript(console, worker, folder, QVariant("64 --inspect"), QVariant("1"), script),
            NodeRunOutcome::Succeeded);
        EXPECT_EQ(console.Memo1()->toPlainText(),
                  "Starting generation...\n--max-old-space-size=64 --expose-gc in " +
                      QFileInfo(folder).canonicalFilePath());
        EXPECT_FALSE(console.HasError());
    }
    {
        TProgressForm console;
        ExecuteThread worker;
        // With both settings unset, fewer than two options are passed and the script exits with 2.
        EXPECT_EQ(RunNodeScript(console, worker, folder, QVariant(), QVariant(), script),
                  NodeRunOutcome::Failed);
        EXPECT_TRUE(
            console.Memo1()->toPlainText().endsWith("\nError: node ended with exit code 2."));
        EXPECT_TRUE(console.HasError());
        FinishFailedRun(console);
        EXPECT_EQ(console.btnCancel()->text(), "Close");
        EXPECT_TRUE(console.btnCancel()->isEnabled());
    }
    {
        TProgressForm console;
        ExecuteThread worker;
        // The temporary folder holds the script but no node, so the run fails before the script
        // can print its line.
        EXPECT_EQ(RunNodeScript(console, worker, temp.path(), QVariant(), QVariant(), script),
                  NodeRunOutcome::Failed);
        EXPECT_EQ(console.Memo1()->toPlainText(),
                  "Starting generation...\nError: node not found in " + temp.path() + ".");
    }
}

#include "platform/SettingsStore.h"

TEST(ProgressConsoleTest, PlacementIsKeptAndTheSizeHasAFloor)
{
    QTemporaryDir temp;
    brimvale::platform::SettingsStore store(temp.filePath("settings.ini"));
    {
        TProgressForm console;
        console.SetPlacementStore(&store);
        // Nothing stored yet: centred on the screen, and a title bar without buttons.
        const QRect screen = console.screen()->availableGeometry();
        // QRect::center() rounds to whole pixels, so a difference of one is allowed.
        EXPECT_LE(std::abs(console.frameGeometry().center().x() - screen.center().x()), 1);
        EXPECT_LE(std::abs(console.frameGeometry().center().y() - screen.center().y()), 1);
        const Qt::WindowFlags flags = console.windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        for (Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
            EXPECT_FALSE(flags.testFlag(button)) << button;
        console.show();
        console.resize(700, 500);
        console.move(40, 30);
        // Size and position must be in the store once this form is closed; the second form picks
        // them up in SetPlacementStore, before it is shown.
        console.close();
    }
    TProgressForm again;
    again.SetPlacementStore(&store);
    EXPECT_EQ(again.size(), QSize(700, 500));
    // The position is checked loosely. With x at 40 and a width of 700 the centre lies near 390,
    // left of the middle on any screen wider than about 780 pixels.
    EXPECT_LT(again.geometry().center().x(), again.screen()->availableGeometry().center().x());
    again.resize(300, 200);
    EXPECT_GE(again.width(), 620);
    EXPECT_GE(again.height(), 440);
}

TEST(ProgressConsoleTest, QueuedLinesKeepTheirOrderAndContinuationsSplit)
{
    TProgressForm console;
    // Three entries give three rows: the empty one is dropped, while the last splits at its CR LF
    // and loses its indentation.
    console.AddLines({"first", "", "second\r\n    indented"});
    // This direct message must land after the lines handed over before it and ahead of those that
    // follow.
    console.AddMessageToConsole("Compiling hv.css...", TFontType::ftNormal);
    console.AddLines({"Error: late"});
    EXPECT_EQ(console.Memo1()->toPlainText(),
              "first\nsecond\nindented\nCompiling hv.css...\nError: late");
    EXPECT_EQ(console.Memo1()->LineCount(), 5);
    EXPECT_EQ(console.Memo1()->KindAt(4), TFontType::ftError);
    EXPECT_TRUE(console.HasError());
}

TEST(ProgressConsoleTest, TheEngineReportsThroughItsProgressWindow)
{
    auto engine = std::make_shared<BVP>();
    engine->NewProject("Shop");
    TProgressForm console;
    engine->Project()->SetProgressWindow(&console);
    ASSERT_NE(engine->Project()->Progress(), nullptr);
    // The flag true marks an error, which puts the prefix before the text and sets HasError.
    engine->Project()->Progress()->AddProgressLine("template missing", true);
    engine->Project()->Progress()->SetProgressPercent(30);
    EXPECT_EQ(console.Memo1()->toPlainText(), "Error: template missing");
    EXPECT_TRUE(console.HasError());
    EXPECT_EQ(console.ProgressBar1()->value(), 30);
}
