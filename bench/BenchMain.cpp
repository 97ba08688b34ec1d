#include "BenchSupport.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

// The application object lives in main() and goes after the fixtures and before the
// program's static objects, so the program ends cleanly after printing its figures.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        int qtArgc = 1;
        auto app = std::make_unique<QApplication>(qtArgc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        brimvale::bench::ReleaseFixtures();
    }
    return 0;
}
