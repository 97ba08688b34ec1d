/*
 * Times a node child that prints a fixed number of lines, first with its output merely counted,
 * then with the output going through the execute worker into a progress console. Both runs use the
 * same program and arguments, so the difference between them is the cost of the worker and the
 * console. Without node in the configured folder both are skipped with an error.
 */
#include "generation/ExecuteThread.h"
#include "generation/NodeTools.h"
#include "generation/ProgressConsole.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>

// A child printing 100,000 lines: the child on its own (its output read and dropped) against
// the same child feeding the progress console through the execute worker (the goal: at most
// 1.5 times the child's own time).

#ifndef BRIMVALE_NODE_FOLDER
#define BRIMVALE_NODE_FOLDER ""
#endif

namespace
{

constexpr int LineCount = 100000;

QApplication& ConsoleApplication()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "brimvale_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        // Has to be set before the application object is made, which is when Qt picks its
        // platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives until the process ends
    }
    return *static_cast<QApplication*>(QApplication::instance());
}

QStringList ChildArguments()
{
    return {QStringLiteral("-e"),
            QStringLiteral("const n = ") + QString::number(LineCount) +
                QStringLiteral("; let out = [];"
                               "for (let i = 1; i <= n; ++i) {"
                               "  out.push(i % 1000 ? 'Generating page' + i + '.asp...' :"
                               "    '\\x1b[32m' + (i * 100 / n) + '%\\x1b[0m Generating ' + i);"
                               "  if (out.length === 1000) {"
                               "    process.stdout.write(out.join('\\n') + '\\n'); out = []; } }")};
}

void BM_ChildAlone(benchmark::State& state)
{
    ConsoleApplication();
    const QString node = brimvale::generation::NodeProgram(QStringLiteral(BRIMVALE_NODE_FOLDER));
    if (node.isEmpty()) {
        state.SkipWithError("node is not in the node folder");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        qint64 bytes = 0;
        QObject::connect(&process, &QProcess::readyRead, &process,
                         [&] { bytes += process.readAll().size(); });
        process.start(node, ChildArguments());
        process.waitForFinished(-1);
        // Takes what arrived after the last readyRead.
        bytes += process.readAll().size();
        benchmark::DoNotOptimize(bytes);
    }
}
// Real time, because the work is done largely in another process, whose processor time is not
// counted here.
BENCHMARK(BM_ChildAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ChildThroughConsole(benchmark::State& state)
{
    ConsoleApplication();
    const QString node = brimvale::generation::NodeProgram(QStringLiteral(BRIMVALE_NODE_FOLDER));
    if (node.isEmpty()) {
        state.SkipWithError("node is not in the node folder");
        return;
    }
    for (auto _ : state) {
        // A new console for each run, so its line count starts from nothing.
        brimvale::generation::TProgressForm console;
        console.show();
        brimvale::generation::ExecuteThread worker;
        console.SetWorker(&worker);
        worker.Start(node, ChildArguments(), QString());
        worker.WaitFor();
        QCoreApplication::processEvents();
        // Pending events are handled first. The comparison is exact, so a split line fails as well
        // as a lost one.
        if (console.Memo1()->LineCount() != LineCount)
            state.SkipWithError("lines were lost");
    }
}
BENCHMARK(BM_ChildThroughConsole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
