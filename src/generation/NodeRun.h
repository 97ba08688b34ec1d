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

// After a run that was cancelled (its process killed): the generator, run again on the same
// script with "--clean-up", removes what the stopped run left in the destination (the copies of
// its pages, its staging folder, the renames it had begun) and writes nothing. Waited for while
// the UI keeps running; its output is not shown.
void CleanUpStoppedRun(const QString& nodeFolder, const QString& scriptPath);

// The end of a run that failed or was cancelled: the console's button becomes "Close" and the
// task-bar progress is cleared; the console stays open with its lines.
void FinishFailedRun(TProgressForm& console);

} // namespace brimvale::generation
