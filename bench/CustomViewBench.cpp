// Showing the custom-view dialog on a large project: its metadata is rebuilt from the engine on
// every show. Compare BM_ShowCustomViewDialog with BM_OpenConnectedProject (the engine's own
// open of the same project).
#include "BenchSupport.h"

#include "database/QueryBuilder.h"
#include "engine/BVP.h"

#include <QTemporaryDir>

using namespace brimvale;

namespace
{

// The database and the project connected to it, made once and shared by both benchmarks. The
// folder is the first member, so it exists before the files are written into it and is removed
// with them when the fixture is released.
struct Project {
    QTemporaryDir dir;
    QString file;
    Project()
    {
        const QString db = dir.filePath(QStringLiteral("views.db"));
        bench::MakeRealDatabase(db, bench::BaseTableCount());
        file = dir.filePath(QStringLiteral("views.bvp"));
        bench::MakeConnectedProject(db, file);
    }
    static Project& instance()
    {
        return bench::Fixture<Project>("custom-view-project",
                                       [] { return std::make_unique<Project>(); });
    }
};

void BM_OpenConnectedProject(benchmark::State& state)
{
    const Project& fx = Project::instance();
    for (auto _ : state) {
        auto engine = std::make_unique<BVP>();
        if (!engine->OpenProject(fx.file, false))
            state.SkipWithError(qPrintable(engine->LastError()));
        benchmark::DoNotOptimize(engine->Project());
        // Closing the project is kept out of the time, so the figure covers making an engine and
        // opening the file.
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenConnectedProject)->Unit(benchmark::kMillisecond);

void BM_ShowCustomViewDialog(benchmark::State& state)
{
    // Widgets need the application object, so this comes before the dialog is made.
    bench::Application();
    const Project& fx = Project::instance();
    auto engine = std::make_shared<BVP>();
    if (!engine->OpenProject(fx.file, false)) {
        state.SkipWithError(qPrintable(engine->LastError()));
        return;
    }
    database::TfrmQueryBuilder dialog;
    database::QueryBuilderHost host;
    // The function holds its own share of the engine, which therefore lives as long as any copy of
    // the host.
    host.engine = [engine] { return engine; };
    dialog.SetHost(host);
    dialog.SetQBMode(database::qbCustomView);
    dialog.SetSQL(QString());
    for (auto _ : state) {
        // Opening and setting up happen once above; only the repeated show is timed.
        dialog.FormShow();
        benchmark::DoNotOptimize(dialog.Metadata().objects.size());
    }
    state.counters["objects"] = double(dialog.Metadata().objects.size());
}
BENCHMARK(BM_ShowCustomViewDialog)->Unit(benchmark::kMillisecond);

} // namespace
