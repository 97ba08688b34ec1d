/*
 * Wraps RunAndCapture for callers that need only the output text.
 */
#include "platform/gui/ExecuteAndCapture.h"

#include "platform/gui/HandlerGuard.h"

namespace brimvale::platform
{

QString ExecuteAndCapture(const QString& program, const QStringList& arguments,
                          const QString& workingFolder, int timeoutMs)
{
    // Named so that it lasts through the run; a temporary would end at once.
    const WaitCursor waitCursor;
    return RunAndCapture(program, arguments, workingFolder, timeoutMs).output;
}

} // namespace brimvale::platform
