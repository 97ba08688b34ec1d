#include "generation/NodeRun.h"

#include "generation/ExecuteThread.h"
#include "generation/NodeTools.h"
#include "generation/ProgressConsole.h"

namespace brimvale::generation
{

NodeRunOutcome RunNodeScript(TProgressForm& console, ExecuteThread& worker,
                             const QString& nodeFolder, const QVariant& maxOldSpaceSize,
                             const QVariant& garbageCollection, const QString& scriptPath,
                             bool announce)
{
    if (announce)
        console.AddMessageToConsole(QStringLiteral("Starting generation..."), TFontType::ftNormal);
    const QString node = NodeProgram(nodeFolder);
    if (node.isEmpty()) {
        console.AddMessageToConsole(NodeNotFoundText(nodeFolder), TFontType::ftError);
        return NodeRunOutcome::Failed;
    }
    console.SetWorker(&worker);
    if (worker.Start(node, NodeArguments(maxOldSpaceSize, garbageCollection, scriptPath),
                     nodeFolder))
        worker.WaitFor();
    const ExecuteResult& result = worker.LastResult();
    if (console.Aborted() || result.killed)
        return NodeRunOutcome::Aborted;
    const QString failure = ExecuteFailureText(result, QStringLiteral("node"));
    if (!failure.isEmpty()) {
        console.AddMessageToConsole(failure, TFontType::ftError);
        return NodeRunOutcome::Failed;
    }
    return NodeRunOutcome::Succeeded;
}

void FinishFailedRun(TProgressForm& console)
{
    console.SetCloseButton();
    console.SetProgress(100); // also clears the task-bar progress
}

} // namespace brimvale::generation
