#include "platform/Utils.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>

namespace brimvale::platform
{

namespace
{

// Shows the wait cursor for its lifetime when a GUI application exists.
class WaitCursorScope
{
public:
    WaitCursorScope()
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursorScope()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    bool m_active;
};

} // namespace

CaptureResult RunAndCapture(const QString& program, const QStringList& arguments,
                            const QString& workingFolder, int timeoutMs)
{
    const WaitCursorScope waitCursor;
    CaptureResult result;
    if (program.isEmpty())
        return result;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs < 0 ? -1 : std::max(timeoutMs, 1000)))
        return result;
    result.started = true;
    process.closeWriteChannel();

    // Output arrives in blocks that may split a multi-byte character; the decoder keeps the
    // state between them.
    QStringDecoder decoder(QStringConverter::Utf8);
    while (process.state() != QProcess::NotRunning) {
        int wait = 100;
        if (timeoutMs >= 0) {
            const qint64 left = qint64(timeoutMs) - clock.elapsed();
            if (left <= 0) {
                result.timedOut = true;
                process.kill();
                process.waitForFinished(5000);
                break;
            }
            wait = int(std::min<qint64>(left, wait));
        }
        process.waitForReadyRead(wait);
        result.output += decoder(process.readAll());
    }
    result.output += decoder(process.readAll());
    if (!result.timedOut && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QString ExecuteAndCapture(const QString& program, const QStringList& arguments,
                          const QString& workingFolder, int timeoutMs)
{
    return RunAndCapture(program, arguments, workingFolder, timeoutMs).output;
}

} // namespace brimvale::platform
