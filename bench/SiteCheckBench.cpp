// The compile check and a page run of the demo's generated site under the real script engine,
// with the engine's server kept running (as in a test run).

#include "BenchSupport.h"
#include "SiteBench.h"

#include "engine/BVP.h"
#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "support/OdbcEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace
{

using namespace brimvale;

// The demo project generated once into a temporary web root, over its own database.
struct DemoSite {
    QTemporaryDir dir;
    QString webRoot;
    QString database;
    QString error;

    DemoSite()
    {
        QFile::copy(QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo/demo.bvp"),
                    dir.filePath("demo.bvp"));
        QFile sql(QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo/demo.sql"));
        sql.open(QIODevice::ReadOnly);
        database = dir.filePath("demo.db");
        test::OdbcEnvironment::runSql(database, QString::fromUtf8(sql.readAll()));
        BVP engine;
        engine.NewProject(QString());
        if (!engine.OpenProject(dir.filePath("demo.bvp"), false)) {
            error = engine.LastError();
            return;
        }
        engine.SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
        engine.SetUserFolder(dir.filePath("user"));
        auto p = engine.Project();
        p->SetTemplateFile(QStringLiteral(BRIMVALE_PROGRAM_DIR "/templates/brmv20180.zip"));
        webRoot = dir.filePath("site");
        p->SetApplicationRoot(webRoot);
        p->SetDestinationFolder(webRoot + QStringLiteral("/demo/"));
        engine.UpdateOutputFiles();
        const QString script = engine.CreateScript();
        QProcess node;
        node.setStandardOutputFile(QProcess::nullDevice());
        node.start(QStandardPaths::findExecutable(QStringLiteral("node")), {script});
        node.waitForFinished(-1);
        if (node.exitCode() != 0)
            error = QStringLiteral("the generator failed");
    }
};

// The demo's site, or null with the benchmark skipped and the reason given.
DemoSite* demoSite(benchmark::State& state)
{
    DemoSite& site =
        bench::Fixture<DemoSite>("site-check-demo", [] { return std::make_unique<DemoSite>(); });
    if (!bench::SiteRunnable(state, site.error))
        return nullptr;
    return &site;
}

// Every page of the demo's site compiled, in one engine run.
void BM_SiteCompileCheck(benchmark::State& state)
{
    DemoSite* site = demoSite(state);
    if (!site)
        return;
    int pages = 0;
    for (auto _ : state) {
        const site::CompileReport report = site::CompileSite(site->webRoot);
        if (!report.passed()) {
            state.SkipWithError(report.text().toUtf8().constData());
            return;
        }
        pages = int(report.pages.size());
    }
    state.counters["pages"] = pages;
}

// One run of the customers' list page, with its statement on the database.
void BM_SiteListPageRun(benchmark::State& state)
{
    DemoSite* site = demoSite(state);
    if (!site)
        return;
    site::PageRunner runner(site->webRoot, test::OdbcEnvironment::connectionString(site->database));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const site::PageResponse r = runner.get(QStringLiteral("demo/customerslist.asp"));
        if (!r.ok()) {
            state.SkipWithError(r.problemText().toUtf8().constData());
            return;
        }
        bytes = r.body.size();
    }
    state.counters["page_chars"] = double(bytes);
    // The bytes the page compiles per request (the page with its includes).
    state.counters["compiled_bytes"] = double(
        site::ReadAspPage(site->webRoot, QStringLiteral("demo/customerslist.asp")).code.size());
}

} // namespace

BENCHMARK(BM_SiteCompileCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SiteListPageRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
