#pragma once

#include "platform/ProcessCapture.h"

namespace brimvale::platform
{

// RunAndCapture under the wait cursor; the collected output, empty text when the program
// could not be started.
QString ExecuteAndCapture(const QString& program, const QStringList& arguments,
                          const QString& workingFolder = QString(),
                          int timeoutMs = DefaultCaptureTimeoutMs);

} // namespace brimvale::platform
