/*
 * Runs a child process and carries its output to the owner's thread through two worker threads.
 * The reader owns the QProcess and emits raw blocks, the splitter turns them into lines or parsed
 * console entries, and ExecuteThread re-emits those to its listeners. The end of a started run
 * travels the same chain behind the output, so Finished follows the last lines. Messages carry a
 * run number, and the later stages drop those of another run. Start, WaitFor and KillProcess
 * belong on the thread of the ExecuteThread object, whose state is mostly unlocked.
 */
#include "generation/ExecuteThread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace brimvale::generation
{

// The order of the tests matters: exitCode is also -1 after a failed start, a kill or a crash, so
// testing it first would report a code that the child never returned. For the name "node" and exit
// code 3 the text is "node ended with exit code 3."
QString ExecuteFailureText(const ExecuteResult& result, const QString& name)
{
    if (!result.started)
        return name + QStringLiteral(" could not be started: ") + result.startError;
    if (result.killed)
        return {};
    if (result.crashed)
        return name + QStringLiteral(" ended abnormally.");
    if (result.exitCode != 0)
        return name + QStringLiteral(" ended with exit code ") + QString::number(result.exitCode) +
               '.';
    return {};
}

// The reading side of the worker; every member runs on the worker's reading thread. It only
// drains the pipe, so the child never waits while lines are cut and shown.
class ExecuteReader : public QObject
{
    Q_OBJECT

public:
    // Starts the run; the result's `started` and `startError` tell how it went.
    ExecuteResult Start(quint64 run, const QString& program, const QStringList& arguments,
                        const QString& folder, std::shared_ptr<std::atomic<bool>> killRequested,
                        qint64* pid)
    {
        m_run = run;
        m_killRequested = std::move(killRequested);
        if (m_process) {
            // m_run already holds the new number, so a late signal of the old process would be
            // passed on as output of the new run; disconnecting comes first for that reason.
            m_process->disconnect(this);
            m_process.release()->deleteLater();
        }
        m_process = std::make_unique<QProcess>();
        QProcess* process = m_process.get();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardInputFile(QProcess::nullDevice()); // nothing waits for input
        if (!folder.isEmpty())
            process->setWorkingDirectory(folder);
        // A group of its own, so that a cancel reaches the processes the child starts.
        // A roomy pipe, so a child that prints fast rarely waits for the reading side.
        process->setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
        });
        connect(process, &QProcess::readyRead, this, [this] { Read(); });
        connect(process, &QProcess::finished, this,
                [this](int code, QProcess::ExitStatus status) { OnFinished(code, status); });
        ExecuteResult result;
        process->start(program, arguments);
        // Blocks only the reading thread itself, without a time limit; ExecuteThread::Start waits
        // for this call in turn and so learns the outcome before it returns.
        if (!process->waitForStarted(-1)) {
            result.startError = process->errorString();
            process->disconnect(this);
            return result;
        }
        result.started = true;
        *pid = process->processId();
        return result;
    }

signals:
    void Block(quint64 run, const QByteArray& bytes);
    void Ended(quint64 run, const brimvale::generation::ExecuteResult& result);

private:
    void Read()
    {
        // A block is whatever has arrived so far and may end in the middle of a line or of a UTF-8
        // character; the splitter joins the pieces.
        const QByteArray block = m_process->readAll();
        if (!block.isEmpty())
            emit Block(m_run, block);
    }

    void OnFinished(int exitCode, QProcess::ExitStatus status)
    {
        // Output still in the pipe has to go out before Ended, because the splitter flushes its
        // last line when Ended arrives.
        Read();
        ExecuteResult result;
        result.started = true;
        // The kill flag is tested before the exit status, since SIGKILL also shows up as CrashExit
        // and a cancel would otherwise be reported as a crash. In both of these cases exitCode
        // keeps its -1.
        if (m_killRequested && m_killRequested->load())
            result.killed = true;
        else if (status == QProcess::CrashExit)
            result.crashed = true;
        else
            result.exitCode = exitCode;
        emit Ended(m_run, result);
    }

    std::unique_ptr<QProcess> m_process;
    std::shared_ptr<std::atomic<bool>> m_killRequested;
    quint64 m_run = 0;
};

// Cuts the blocks of the reader into lines (and parses them for the console) on a thread of
// its own; it passes the end of a run on after the run's last lines.
class ExecuteSplitter : public QObject
{
    Q_OBJECT

public:
    // Has to run before the reader starts the child: blocks with a number other than m_run are
    // dropped, and a fresh LineSplitter keeps a partial line of the previous run out of this one.
    void Reset(quint64 run, bool consoleLines)
    {
        m_run = run;
        m_consoleLines = consoleLines;
        m_splitter = LineSplitter();
    }
    void OnBlock(quint64 run, const QByteArray& bytes)
    {
        if (run == m_run)
            Pass(m_splitter.Feed(bytes));
    }
    void OnEnded(quint64 run, const ExecuteResult& result)
    {
        if (run != m_run)
            return;
        // Output that does not end with a line break leaves a rest in the splitter, which becomes
        // the last line here, ahead of Ended.
        const QString rest = m_splitter.Finish();
        if (!rest.isEmpty())
            Pass({rest});
        emit Ended(run, result);
    }

signals:
    void Lines(quint64 run, const QStringList& lines);
    void ConsoleLines(quint64 run, const QList<brimvale::generation::ConsoleLine>& lines);
    void Ended(quint64 run, const brimvale::generation::ExecuteResult& result);

private:
    void Pass(const QStringList& lines)
    {
        if (lines.isEmpty())
            return;
        if (!m_consoleLines) {
            emit Lines(m_run, lines);
            return;
        }
        QList<ConsoleLine> parsed;
        parsed.reserve(lines.size());
        for (const QString& line : lines) {
            ConsoleLine entry = ParseConsoleLine(line, TFontType::ftNormal);
            // An entry without text is kept only when it carries progress, and 0 counts as
            // progress. Blank lines therefore vanish in console mode, while the Lines signal
            // passes them on.
            if (entry.progress >= 0 || !entry.text.isEmpty())
                parsed.append(std::move(entry));
        }
        if (!parsed.isEmpty())
            emit ConsoleLines(m_run, parsed);
    }

    LineSplitter m_splitter;
    quint64 m_run = 0;
    bool m_consoleLines = false;
};

ExecuteThread::ExecuteThread(QObject* parent)
    : QObject(parent), m_thread(new QThread), m_splitThread(new QThread),
      m_reader(new ExecuteReader), m_splitter(new ExecuteSplitter)
{
    setObjectName(QStringLiteral("ExecuteThread"));
    // Signals that cross threads are queued with copies of their arguments, so Qt's meta-type
    // system has to know both types.
    qRegisterMetaType<ExecuteResult>("brimvale::generation::ExecuteResult");
    qRegisterMetaType<QList<ConsoleLine>>("QList<brimvale::generation::ConsoleLine>");
    m_thread->setObjectName(QStringLiteral("Execute"));
    m_splitThread->setObjectName(QStringLiteral("ExecuteLines"));
    m_reader->moveToThread(m_thread);
    m_splitter->moveToThread(m_splitThread);
    // Sender and receiver live in different threads, so these connections are queued: each stage
    // handles messages in the order sent, on its own thread.
    connect(m_reader, &ExecuteReader::Block, m_splitter, &ExecuteSplitter::OnBlock);
    connect(m_reader, &ExecuteReader::Ended, m_splitter, &ExecuteSplitter::OnEnded);
    connect(m_splitter, &ExecuteSplitter::Lines, this,
            [this](quint64 run, const QStringList& lines) { OnLines(run, lines); });
    connect(m_splitter, &ExecuteSplitter::ConsoleLines, this,
            [this](quint64 run, const QList<ConsoleLine>& lines) { OnConsoleLines(run, lines); });
    connect(m_splitter, &ExecuteSplitter::Ended, this,
            [this](quint64 run, const ExecuteResult& result) { OnEnded(run, result); });
    m_thread->start();
    m_splitThread->start();
}

ExecuteThread::~ExecuteThread()
{
    // KillProcess signals the whole process group, whereas destroying the QProcess would end only
    // the child itself.
    if (m_running)
        KillProcess();
    // The reader and its process go with the thread's last events.
    QMetaObject::invokeMethod(m_reader, [reader = m_reader] { delete reader; });
    m_thread->quit();
    // Once the reading thread has been joined, no further block can be posted to the splitter,
    // whose deletion is requested next.
    m_thread->wait();
    delete m_thread;
    QMetaObject::invokeMethod(m_splitter, [splitter = m_splitter] { delete splitter; });
    m_splitThread->quit();
    m_splitThread->wait();
    delete m_splitThread;
}

bool ExecuteThread::Start(const QString& program, const QStringList& arguments,
                          const QString& folder)
{
    if (m_running)
        return false;
    m_result = {};
    m_terminated = false;
    m_hasRun = true;
    m_pid = 0;
    m_killRequested = std::make_shared<std::atomic<bool>>(false);
    const quint64 run = ++m_run;
    ExecuteResult started;
    qint64 pid = 0;
    const bool consoleLines = m_consoleLines;
    // The blocking calls keep the captured references to locals valid until the lambdas have run.
    // They would deadlock if Start were called from one of the two worker threads.
    QMetaObject::invokeMethod(
        m_splitter, [&] { m_splitter->Reset(run, consoleLines); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        m_reader,
        [&] { started = m_reader->Start(run, program, arguments, folder, m_killRequested, &pid); },
        Qt::BlockingQueuedConnection);
    m_result = started;
    if (!started.started) {
        // Emitted before Start returns false, so listeners can already read startError from
        // LastResult().
        emit Finished();
        return false;
    }
    m_pid = pid;
    // Even a child that ends at once cannot overtake this line: its Ended message is queued to
    // this thread and is handled only after Start has returned.
    m_running = true;
    return true;
}

void ExecuteThread::WaitFor()
{
    if (!m_running)
        return;
    // OnEnded arrives as an event of this thread, so a plain blocking wait would never see
    // m_running change; the nested loop delivers it.
    QEventLoop loop;
    connect(this, &ExecuteThread::Finished, &loop, &QEventLoop::quit);
    if (m_running)
        loop.exec();
}

bool ExecuteThread::KillProcess()
{
    const qint64 pid = m_pid;
    // A pid of 0 must not reach kill(), which would then signal the process group of this program.
    if (!m_running || pid <= 0)
        return false;
    // Set before the signal goes out, so that OnFinished on the reading thread finds the flag when
    // the child dies.
    m_killRequested->store(true);
    // A negative pid addresses a process group: for child 4321 the call is kill(-4321). If that
    // fails, the child alone is signalled. m_running stays true until OnEnded arrives.
    if (::kill(-pid_t(pid), SIGKILL) == 0)
        return true;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

void ExecuteThread::OnLines(quint64 run, const QStringList& lines)
{
    // After Stop, lines already queued are dropped here too. The child keeps running, and OnEnded
    // still reports its end because it does not test m_terminated.
    if (run != m_run || m_terminated)
        return;
    emit LinesRead(lines);
}

void ExecuteThread::OnConsoleLines(quint64 run, const QList<ConsoleLine>& lines)
{
    if (run != m_run || m_terminated)
        return;
    emit ConsoleLinesRead(lines);
}

void ExecuteThread::OnEnded(quint64 run, const ExecuteResult& result)
{
    if (run != m_run || !m_running)
        return;
    m_result = result;
    // Cleared before Finished is emitted, so a slot connected to it can call Start again at once.
    m_running = false;
    m_pid = 0;
    emit Finished();
}

} // namespace brimvale::generation

#include "ExecuteThread.moc"
