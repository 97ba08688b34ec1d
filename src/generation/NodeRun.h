#pragma once

#include <QString>
#include <QVariant>

namespace brimvale::generation
{

class ExecuteThread;
class TProgressForm;

enum class NodeRunOutcome { Succeeded, Failed, Aborted };

// The node run of a generation: writes "Starting generation...", runs the node executable of
// the node folder in that folder on the script (with the memory and garbage-collection options
// as NodeArguments builds them) and waits for it while the console stays live. A node that is
// missing, cannot start, or ends with an exit code other than 0 or by a signal is a failed run:
// one error line says why, and the caller runs no post-step. A run the console cancelled is
// Aborted. Without `announce` the caller has written the first line itself.
NodeRunOutcome RunNodeScript(TProgressForm& console, ExecuteThread& worker,
                             const QString& nodeFolder, const QVariant& maxOldSpaceSize,
                             const QVariant& garbageCollection, const QString& scriptPath,
                             bool announce = true);

// The end of a run that failed or was cancelled: the console's button becomes "Close" and the
// task-bar progress is cleared; the console stays open with its lines.
void FinishFailedRun(TProgressForm& console);

} // namespace brimvale::generation
