/*
 * Runs the generation script with node and reduces the result to aborted, failed or succeeded,
 * writing failures to the progress window. RunNodeScript blocks until its worker is done; after an
 * aborted run, CleanUpStoppedRun can start the same script again in a process of its own, without
 * console output.
 */
#include "generation/NodeRun.h"

#include "generation/ExecuteThread.h"
#include "generation/NodeTools.h"
#include "generation/ProgressConsole.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <chrono>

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
    // Set before Start, so the window already knows the worker when node begins.
    console.SetWorker(&worker);
    if (worker.Start(node, NodeArguments(maxOldSpaceSize, garbageCollection, scriptPath),
                     nodeFolder))
        worker.WaitFor();
    const ExecuteResult& result = worker.LastResult();
    // Tested before the failure text, so a run the user stopped is not also reported as an error.
    if (console.Aborted() || result.killed)
        return NodeRunOutcome::Aborted;
    const QString failure = ExecuteFailureText(result, QStringLiteral("node"));
    if (!failure.isEmpty()) {
        console.AddMessageToConsole(failure, TFontType::ftError);
        return NodeRunOutcome::Failed;
    }
    return NodeRunOutcome::Succeeded;
}

void CleanUpStoppedRun(const QString& nodeFolder, const QString& scriptPath)
{
    const QString node = NodeProgram(nodeFolder);
    if (node.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setWorkingDirectory(nodeFolder);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start never emits finished, so this has to end the loop. Errors
    // during a run that goes on are ignored.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop, &process] {
        if (process.state() == QProcess::NotRunning)
            loop.quit();
    });
    // (a clean-up that does not end within minutes is stopped: the next run does it anyway)
    QTimer::singleShot(std::chrono::minutes(5), &loop, &QEventLoop::quit);
    process.start(node, {scriptPath, QStringLiteral("--clean-up")});
    // A failed start may already have called quit(), which has no effect before exec(); entering
    // the loop then would wait for the timer.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Still running means the time limit ended the loop. Waiting after the kill keeps the QProcess
    // from being destroyed with a live child.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

void FinishFailedRun(TProgressForm& console)
{
    console.SetCloseButton();
    console.SetProgress(100); // also clears the task-bar progress
}

} // namespace brimvale::generation
