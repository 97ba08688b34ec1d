#include "generation/ExecuteThread.h"

#include <QEventLoop>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace brimvale::generation
{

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

ExecuteThread::ExecuteThread(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ExecuteThread"));
}

ExecuteThread::~ExecuteThread()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        KillProcess();
        m_process->waitForFinished(5000);
    }
}

bool ExecuteThread::Start(const QString& program, const QStringList& arguments,
                          const QString& folder)
{
    if (m_running)
        return false;
    m_result = {};
    m_splitter = LineSplitter();
    m_terminated = false;
    m_killRequested = false;
    m_hasRun = true;
    m_pid = 0;

    if (m_process) {
        m_process->disconnect(this);
        m_process.release()->deleteLater(); // may be inside one of its own signals
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!folder.isEmpty())
        m_process->setWorkingDirectory(folder);
    // A group of its own, so that a cancel reaches the processes the child starts.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    QProcess* process = m_process.get();
    connect(process, &QProcess::readyRead, this, [this] { ReadOutput(); });
    connect(process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { OnFinished(code, status); });
    connect(process, &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) { OnError(error); });

    m_running = true;
    process->start(program, arguments);
    if (!process->waitForStarted(-1)) {
        // errorOccurred has already ended the run.
        m_running = false;
        if (m_result.startError.isEmpty())
            m_result.startError = process->errorString();
        return false;
    }
    m_result.started = true;
    m_pid = process->processId();
    return true;
}

void ExecuteThread::WaitFor()
{
    if (!m_running)
        return;
    QEventLoop loop;
    connect(this, &ExecuteThread::Finished, &loop, &QEventLoop::quit);
    if (m_running)
        loop.exec();
}

bool ExecuteThread::KillProcess()
{
    if (!m_process || m_process->state() == QProcess::NotRunning || m_pid <= 0)
        return false;
    m_killRequested = true;
    if (::kill(-pid_t(m_pid), SIGKILL) == 0)
        return true;
    return ::kill(pid_t(m_pid), SIGKILL) == 0;
}

qint64 ExecuteThread::ProcessId() const
{
    return m_pid;
}

void ExecuteThread::Emit(QStringList lines)
{
    if (lines.isEmpty() || m_terminated)
        return;
    emit LinesRead(lines);
}

void ExecuteThread::ReadOutput()
{
    if (!m_process)
        return;
    const QByteArray block = m_process->readAll();
    if (!block.isEmpty())
        Emit(m_splitter.Feed(block));
}

void ExecuteThread::OnFinished(int exitCode, QProcess::ExitStatus status)
{
    ReadOutput();
    if (!m_terminated) {
        const QString rest = m_splitter.Finish();
        if (!rest.isEmpty())
            Emit({rest});
    }
    if (m_killRequested) {
        m_result.killed = true;
    } else if (status == QProcess::CrashExit) {
        m_result.crashed = true;
    } else {
        m_result.exitCode = exitCode;
    }
    if (m_running) {
        m_running = false;
        emit Finished();
    }
}

void ExecuteThread::OnError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    m_result.startError = m_process ? m_process->errorString() : QString();
    if (m_running) {
        m_running = false;
        emit Finished();
    }
}

} // namespace brimvale::generation
