#pragma once

#include "generation/ConsoleText.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

namespace brimvale::generation
{

// How one run of the execute worker ended.
struct ExecuteResult {
    bool started = false;
    bool killed = false;  // ended by KillProcess
    bool crashed = false; // ended by a signal it was not sent by us
    int exitCode = -1;    // the exit code of a normal end; -1 otherwise
    QString startError;   // why it could not be started
};

// The error line of a run that failed, for the program named `name` (e.g. "node"); empty when
// the run succeeded (started, ended by itself with exit code 0) or was killed by a cancel.
QString ExecuteFailureText(const ExecuteResult& result, const QString& name);

class ExecuteReader;
class ExecuteSplitter;

// The execute worker: runs one child process at a time with its standard output and standard
// error merged, never through a shell. A thread of its own ("Execute") only reads the output as
// it comes, so the child never waits for the window; a second one ("ExecuteLines") decodes it
// as UTF-8 across block boundaries and cuts it into lines, which arrive at LinesRead (or,
// parsed, at ConsoleLinesRead) on the thread of this object, in order.
// The child runs in a process group of its own, so a cancel stops it together with whatever it
// started.
class ExecuteThread : public QObject
{
    Q_OBJECT

public:
    explicit ExecuteThread(QObject* parent = nullptr);
    ~ExecuteThread() override;

    // Starts `program` with `arguments` in `folder`. False, doing nothing, while a run is
    // active; false with LastResult().startError when it could not be started.
    bool Start(const QString& program, const QStringList& arguments, const QString& folder);
    // True from a successful Start until the child has ended and its output was passed on.
    bool Running() const { return m_running; }
    // True after Stop (reset by the next Start): lines are no longer passed on.
    bool Terminated() const { return m_terminated; }
    // Whether a run was started at all since the worker was made.
    bool HasRun() const { return m_hasRun; }
    void Stop() { m_terminated = true; }
    // Waits for the run to end while the event loop keeps running (repaints, Cancel).
    void WaitFor();
    // Stops the child and every process of its group; true when the signal was delivered.
    bool KillProcess();
    qint64 ProcessId() const { return m_pid; }
    // With true, the reading thread also parses the lines for the console (ParseConsoleLine as
    // normal lines) and hands them to ConsoleLinesRead in place of LinesRead.
    void SetConsoleLines(bool on) { m_consoleLines = on; }
    const ExecuteResult& LastResult() const { return m_result; }

signals:
    // The complete lines of one block of output, in order.
    void LinesRead(const QStringList& lines);
    // The parsed lines of one block of output (SetConsoleLines), in order.
    void ConsoleLinesRead(const QList<brimvale::generation::ConsoleLine>& lines);
    // The run has ended (also after a failed start).
    void Finished();

private:
    void OnLines(quint64 run, const QStringList& lines);
    void OnConsoleLines(quint64 run, const QList<ConsoleLine>& lines);
    void OnEnded(quint64 run, const ExecuteResult& result);

    QThread* m_thread;
    QThread* m_splitThread;
    ExecuteReader* m_reader;     // lives in m_thread
    ExecuteSplitter* m_splitter; // lives in m_splitThread
    ExecuteResult m_result;
    quint64 m_run = 0;
    std::atomic<qint64> m_pid{0};
    std::shared_ptr<std::atomic<bool>> m_killRequested;
    bool m_running = false;
    bool m_terminated = false;
    bool m_hasRun = false;
    bool m_consoleLines = false;
};

} // namespace brimvale::generation
