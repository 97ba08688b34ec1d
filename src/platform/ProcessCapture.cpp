/*
 * Runs one child process to its end or its time limit, polling in short slices and gathering the
 * decoded output as it arrives.
 */
#include "platform/ProcessCapture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>

namespace brimvale::platform
{

CaptureResult RunAndCapture(const QString& program, const QStringList& arguments,
                            const QString& workingFolder, int timeoutMs)
{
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
    // The clock already runs, so start-up counts against the limit, but the start itself gets at
    // least a second: with 200 ms the wait here is still up to 1000.
    if (!process.waitForStarted(timeoutMs < 0 ? -1 : std::max(timeoutMs, 1000)))
        return result;
    result.started = true;
    // A program that reads standard input now meets its end instead of waiting for text.
    process.closeWriteChannel();

    // Output arrives in blocks that may split a multi-byte character; the decoder keeps the
    // state between them.
    QStringDecoder decoder(QStringConverter::Utf8);
    while (process.state() != QProcess::NotRunning) {
        // Slices of at most 100 ms let the loop notice the limit even when the program prints
        // nothing.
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
    // Picks up what arrived between the last read and the end, also after a kill.
    result.output += decoder(process.readAll());
    if (!result.timedOut && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

} // namespace brimvale::platform
