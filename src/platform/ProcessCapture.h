#pragma once

#include <QString>
#include <QStringList>

namespace brimvale::platform
{

struct CaptureResult {
    bool started = false;
    bool timedOut = false; // the process was killed after the time-out
    int exitCode = -1;     // -1 when it did not start, crashed or was killed
    QString output;        // standard output and standard error merged, decoded as UTF-8
};

inline constexpr int DefaultCaptureTimeoutMs = 120000;

// Runs program with its arguments (never through a shell) in workingFolder (the current
// folder when empty), standard input closed. A program still running after timeoutMs
// (negative: no limit) is killed. Shows no cursor: the window's callers use ExecuteAndCapture
// (platform/gui), which shows the wait cursor while the program runs.
CaptureResult RunAndCapture(const QString& program, const QStringList& arguments,
                            const QString& workingFolder = QString(),
                            int timeoutMs = DefaultCaptureTimeoutMs);

} // namespace brimvale::platform
