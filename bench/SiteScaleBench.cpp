// The generated site's cost as the project grows, at 10, 1,000 and 5,000 tables (10 and 20 in
// smoke mode), 30 fields each:
// - the bytes the list page compiles per request (the page with its includes: flat), and
//   the whole site's (linear), with the list page compiled and run under the real engine;
// - the same list page's bytes on a site of two languages whose every table and field has a
//   translated caption (10 and 1,000 tables; flat: the texts are in the languages' files);
// - the generator's CPU with add-option on for every table (each table's first text field
//   a lookup of the next table with "Allow add"; linear), and the bytes that site's add page
//   compiles per request;
// - the generator against a plain node writer of the same bytes to the same files, both
//   started afresh, so both pay node's start-up (wall: <= 2); and the same net of node's
//   start-up, measured in the same loop (net: <= 5);
// - an export of all records (100,000; 1,000 in smoke mode) of one table under the harness,
//   with the peak memory of the engine's process.

#include "BenchSupport.h"
#include "SiteBench.h"

#include "engine/BVP.h"
#include "engine/BVPLanguage.h"
#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "site/WineEngine.h"
#include "support/OdbcEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using namespace brimvale;

constexpr int FieldCount = 30;

void SiteSizes(benchmark::internal::Benchmark* b)
{
    for (int n : bench::SmokeMode() ? std::vector<int>{10, 20} : std::vector<int>{10, 1000, 5000})
        b->Arg(n);
}

QString NodeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

// A project of n tables; with `addOption`, every table offers added options and its first
// text field is a lookup of the next table that allows adding; with `twoLanguages`, the site
// speaks English and German, with a German caption for every table and field.
void fill(BVP& engine, const QString& folder, int n, bool addOption, bool twoLanguages)
{
    engine.NewProject(QStringLiteral("bench"));
    BVPProject& project = *engine.Project();
    project.setHasDatabase(true);
    project.SetHtmlTitle(QStringLiteral("Generated shop"));
    project.SetTemplateFile(QStringLiteral(BRIMVALE_PROGRAM_DIR "/templates/brmv20180.zip"));
    project.SetApplicationRoot(folder + "/site");
    project.SetDestinationFolder(folder + "/site/shop/");
    BVPDatabase& db = *project.Database();
    db.SetDatabaseType(QStringLiteral("SQLITE"));
    db.SetPhysicalPath(QStringLiteral("shop.db"));
    db.SetQuoteStart(QStringLiteral("\""));
    db.SetQuoteEnd(QStringLiteral("\""));
    if (twoLanguages) {
        project.SetLanguageFiles(QStringLiteral("english.xml,german.xml"));
        project.SetDefaultLanguage(QStringLiteral("english.xml"));
        project.SetMultiLanguage(true);
    }
    static const int types[] = {3, 202, 200, 135, 5, 11, 131, 201};
    for (int t = 0; t < n; ++t) {
        const BVPTablePtr table =
            db.Tables()->Add(QStringLiteral("table_%1").arg(t), QStringLiteral("TABLE"));
        table->SetTblCaption(QStringLiteral("Table %1").arg(t));
        table->SetTblGen(true);
        table->SetTblKeyFields(QStringLiteral("id"));
        if (twoLanguages)
            project.Language()->SetTablePhrase(QStringLiteral("de"), table->TblName(),
                                               QStringLiteral("TblCaption"),
                                               QStringLiteral("Tabelle %1").arg(t));
        if (addOption) {
            // The add-option page stands beside the table's add page.
            table->SetProperty(QStringLiteral("TblAdd"), true);
            table->SetProperty(QStringLiteral("TblAddOption"), true);
        }
        for (int f = 0; f < FieldCount; ++f) {
            const BVPFieldPtr field = table->Fields()->Add(
                f == 0 ? QStringLiteral("id") : QStringLiteral("field_%1").arg(f));
            field->SetFldType(types[f % 8]);
            field->SetFldSize(40);
            field->SetFldCaption(QStringLiteral("Field %1").arg(f));
            field->SetFldList(f % 3 != 2);
            field->SetFldPrimaryKey(f == 0);
            if (twoLanguages)
                project.Language()->SetFieldPhrase(QStringLiteral("de"), table->TblName(),
                                                   field->FldName(), QStringLiteral("FldCaption"),
                                                   QStringLiteral("Feld %1").arg(f));
            if (addOption && f == 2)
                field->SetProperty(QStringLiteral("FldAddOption"), true);
            if (addOption && f == 1) {
                field->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("SELECT"));
                field->SetProperty(QStringLiteral("FldLookupType"), QStringLiteral("Table"));
                field->SetProperty(QStringLiteral("FldLinkTableName"),
                                   QStringLiteral("table_%1").arg((t + 1) % n));
                field->SetProperty(QStringLiteral("FldLinkFld"), QStringLiteral("id"));
                field->SetProperty(QStringLiteral("FldLinkDispFld1"), QStringLiteral("field_2"));
                field->SetProperty(QStringLiteral("FldAllowAdd"), true);
            }
        }
    }
}

double ChildCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs node on the arguments; the wall time in seconds, negative on failure.
double RunNode(const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(NodeProgram(), arguments);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// One project generated, with what its generation cost.
struct ScaleSite {
    QTemporaryDir dir;
    BVP engine;
    QString script;
    QString webRoot;
    QString error;
    double cpuSeconds = 0;
    double wallSeconds = 0;

    ScaleSite(int n, bool addOption, bool twoLanguages = false)
    {
        if (NodeProgram().isEmpty()) {
            error = QStringLiteral("node is missing");
            return;
        }
        bench::KeepFolder(dir, "scale site");
        engine.SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
        engine.SetUserFolder(dir.filePath("user"));
        fill(engine, dir.path(), n, addOption, twoLanguages);
        if (!engine.UpdateOutputFiles()) {
            error = QStringLiteral("UpdateOutputFiles failed");
            return;
        }
        script = engine.CreateScript();
        webRoot = dir.filePath("site");
        const double cpu = ChildCpuSeconds();
        wallSeconds = RunNode({script});
        cpuSeconds = ChildCpuSeconds() - cpu;
        if (script.isEmpty() || wallSeconds < 0)
            error = QStringLiteral("the generator failed");
        bench::KeepScript(script, dir.path());
    }
};

ScaleSite* scaleSite(benchmark::State& state, bool addOption, bool twoLanguages = false)
{
    const int n = int(state.range(0));
    const std::string key =
        "site-scale-" + std::to_string(n) + (addOption ? "-ao" : "") + (twoLanguages ? "-2l" : "");
    ScaleSite& site = bench::Fixture<ScaleSite>(key, [n, addOption, twoLanguages] {
        return std::make_unique<ScaleSite>(n, addOption, twoLanguages);
    });
    if (!site.error.isEmpty()) {
        state.SkipWithError(site.error.toUtf8().constData());
        return nullptr;
    }
    return &site;
}

void TwoLanguageSizes(benchmark::internal::Benchmark* b)
{
    for (int n : bench::SmokeMode() ? std::vector<int>{10, 20} : std::vector<int>{10, 1000})
        b->Arg(n);
}

// The bytes compiled per request of the first table's list page, and of the whole site; with
// two languages the page runs in the second one.
void CompiledBytes(benchmark::State& state, bool twoLanguages)
{
    ScaleSite* site = scaleSite(state, false, twoLanguages);
    if (!site)
        return;
    const QString page = QStringLiteral("shop/table_0list.asp");
    qsizetype listBytes = 0;
    for (auto _ : state)
        listBytes = site::ReadAspPage(site->webRoot, page).code.size();
    qsizetype siteBytes = 0;
    const QStringList pages = site::SitePages(site->webRoot);
    for (const QString& p : pages)
        siteBytes += site::ReadAspPage(site->webRoot, p).code.size();
    state.counters["tables"] = double(state.range(0));
    state.counters["list_page_bytes"] = double(listBytes);
    state.counters["site_bytes"] = double(siteBytes);
    state.counters["site_bytes_per_table"] = double(siteBytes) / double(state.range(0));
    state.counters["site_pages"] = double(pages.size());
    // The list page compiles and runs (its menu holds every table) under the real engine.
    if (!site::WineEngine::shared().ready())
        return;
    const site::CompileReport report =
        site::CompilePrograms({site::ReadAspPage(site->webRoot, page)});
    if (!report.passed()) {
        state.SkipWithError(report.text().toUtf8().constData());
        return;
    }
    QTemporaryDir dbDir;
    const QString db = dbDir.filePath("shop.db");
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY")};
    for (int f = 1; f < FieldCount; ++f)
        columns << QStringLiteral("field_%1 TEXT").arg(f);
    test::OdbcEnvironment::runSql(
        db, QStringLiteral("CREATE TABLE table_0 (%1);").arg(columns.join(QStringLiteral(", "))));
    site::PageRunner runner(site->webRoot, test::OdbcEnvironment::connectionString(db));
    const site::PageResponse r =
        twoLanguages ? runner.get(page, {{QStringLiteral("lang"), QStringLiteral("de")}})
                     : runner.get(page);
    if (!r.ok()) {
        state.SkipWithError(r.problemText().toUtf8().constData());
        return;
    }
    if (twoLanguages && !r.body.contains(QLatin1String("<h1>Tabelle 0</h1>"))) {
        state.SkipWithError("the list page does not show its German caption");
        return;
    }
    state.counters["menu_items"] = double(r.body.count(QLatin1String("class=\"hv-menu-item")));
}

void BM_SiteScale_CompiledBytes(benchmark::State& state)
{
    CompiledBytes(state, false);
}

void BM_SiteScale_CompiledBytesTwoLanguages(benchmark::State& state)
{
    CompiledBytes(state, true);
}

// The generator's CPU with add-option on for every table.
void BM_SiteScale_GenerationCpuAddOption(benchmark::State& state)
{
    ScaleSite* site = scaleSite(state, true);
    if (!site)
        return;
    double cpu = 0;
    for (auto _ : state) {
        const double before = ChildCpuSeconds();
        if (RunNode({site->script}) < 0) {
            state.SkipWithError("the generator failed");
            return;
        }
        cpu = ChildCpuSeconds() - before;
    }
    state.counters["tables"] = double(state.range(0));
    state.counters["cpu_s"] = cpu;
    // The bytes the first table's add page compiles per request (the page with its includes).
    state.counters["add_page_bytes"] =
        double(site::ReadAspPage(site->webRoot, QStringLiteral("shop/table_0add.asp")).code.size());
    state.counters["cpu_ms_per_table"] = cpu * 1000.0 / double(state.range(0));
}

// Generator, writer and node's bare start-up in one loop, each a fresh node process into an
// emptied destination: the writer pays the start-up the generator pays (startup_paid = 1), and
// the net ratio takes it off both.
void BM_SiteScale_GenerationVsWriter(benchmark::State& state)
{
    ScaleSite* site = scaleSite(state, false);
    if (!site)
        return;
    const QString baseline = bench::WriteBaseline(site->dir.path(), site->webRoot, false);
    if (baseline.isEmpty()) {
        state.SkipWithError("the baseline could not be written");
        return;
    }
    const QString empty = site->dir.filePath("empty.js");
    {
        QFile f(empty);
        f.open(QIODevice::WriteOnly);
        f.write("'use strict';\n");
    }
    double gen = 0, writer = 0, startup = 0;
    int rounds = 0;
    for (auto _ : state) {
        QDir(site->webRoot).removeRecursively();
        const double g = RunNode({site->script});
        QDir(site->webRoot).removeRecursively();
        const double w = RunNode({baseline});
        const double s = RunNode({empty});
        if (g < 0 || w < 0 || s < 0) {
            state.SkipWithError("a node run failed");
            return;
        }
        gen += g;
        writer += w;
        startup += s;
        ++rounds;
        state.SetIterationTime(g);
    }
    gen /= rounds;
    writer /= rounds;
    startup /= rounds;
    state.counters["tables"] = double(state.range(0));
    state.counters["startup_paid"] = 1;
    state.counters["generator_ms"] = gen * 1000;
    state.counters["writer_ms"] = writer * 1000;
    state.counters["node_startup_ms"] = startup * 1000;
    state.counters["ratio_wall"] = gen / writer;
    state.counters["ratio_net"] = (gen - startup) / std::max(writer - startup, 1e-3);
}

// ---- Export ---------------------------------------------------------------------------------

// (BRIMVALE_BENCH_EXPORT_RECORDS sets another number, to see how the export grows.)
int ExportRecords()
{
    const int asked = qEnvironmentVariableIntValue("BRIMVALE_BENCH_EXPORT_RECORDS");
    return asked > 0 ? asked : bench::SmokeMode() ? 1000 : 100000;
}

// The demo with its customers' list exporting all records, over a database whose customers
// table holds ExportRecords() records.
struct ExportSite {
    QTemporaryDir dir;
    QString webRoot;
    QString database;
    QString error;

    ExportSite()
    {
        QFile::copy(QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo/demo.bvp"),
                    dir.filePath("demo.bvp"));
        QFile sql(QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo/demo.sql"));
        sql.open(QIODevice::ReadOnly);
        database = dir.filePath("demo.db");
        test::OdbcEnvironment::runSql(database, QString::fromUtf8(sql.readAll()));
        test::OdbcEnvironment::runSql(
            database,
            QStringLiteral(
                "DELETE FROM orderdetails; DELETE FROM orders; DELETE FROM customers;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO customers (CustomerID, CompanyName, ContactName, City, Country) "
                "SELECT i, 'Company ' || i, 'Contact ' || i, 'City ' || (i % 97), 'Land' "
                "FROM n;")
                .arg(ExportRecords()));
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
        const BVPTablePtr customers = p->Database()->Tables()->Find(QStringLiteral("customers"));
        if (!customers) {
            error = QStringLiteral("the demo has no customers table");
            return;
        }
        customers->SetProperty(QStringLiteral("TblListPageExport"), true);
        customers->SetProperty(QStringLiteral("TblExportCSV"), true);
        customers->SetProperty(QStringLiteral("TblExportType"), QStringLiteral("ALL"));
        engine.UpdateOutputFiles();
        if (RunNode({engine.CreateScript()}) < 0)
            error = QStringLiteral("the generator failed");
    }
};

// The largest resident size of the script engine's processes that run this program's pages
// (their command line names this tree's page host) while `work` runs, in megabytes.
double EnginePeakMegabytes(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::atomic<long> peak{0};
    const QByteArray host =
        site::WineEngine::windowsPath(site::WineEngine::hostFolder() + QStringLiteral("/run.js"))
            .toUtf8();
    std::thread watcher([&] {
        while (!done) {
            for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
                if (!cmd.open(QIODevice::ReadOnly) || !cmd.readAll().contains(host))
                    continue;
                QFile status(QStringLiteral("/proc/%1/status").arg(pid));
                if (!status.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray text = status.readAll();
                const qsizetype at = text.indexOf("VmRSS:");
                if (at < 0)
                    continue;
                const long kb = text.mid(at + 6).trimmed().split(' ')[0].toLong();
                if (kb > peak)
                    peak = kb;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    work();
    done = true;
    watcher.join();
    return double(peak) / 1024.0;
}

void BM_SiteExportAllRecords(benchmark::State& state)
{
    ExportSite& site =
        bench::Fixture<ExportSite>("site-export", [] { return std::make_unique<ExportSite>(); });
    if (!bench::SiteRunnable(state, site.error))
        return;
    // An export of 100,000 records takes minutes under the harness, past a page's usual minute.
    if (!qEnvironmentVariableIsSet("BRIMVALE_PAGE_TIMEOUT_S"))
        qputenv("BRIMVALE_PAGE_TIMEOUT_S", "1800");
    site::PageRunner runner(site.webRoot, test::OdbcEnvironment::connectionString(site.database));
    qsizetype lines = 0, bytes = 0;
    double engineMb = 0, ownMb = 0;
    for (auto _ : state) {
        site::PageResponse r;
        ownMb = bench::PeakMegabytes([&] {
            engineMb = EnginePeakMegabytes([&] {
                r = runner.get(QStringLiteral("demo/customerslist.asp"),
                               {{QStringLiteral("export"), QStringLiteral("csv")}});
            });
        });
        if (!r.ok()) {
            state.SkipWithError(r.problemText().toUtf8().constData());
            return;
        }
        lines = r.body.count(QLatin1Char('\n'));
        bytes = r.body.size();
    }
    state.counters["records"] = ExportRecords();
    state.counters["exported_lines"] = double(lines);
    state.counters["body_bytes"] = double(bytes);
    state.counters["engine_peak_mb"] = engineMb;
    state.counters["harness_peak_mb"] = ownMb;
}

} // namespace

BENCHMARK(BM_SiteScale_CompiledBytes)
    ->Apply(SiteSizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SiteScale_CompiledBytesTwoLanguages)
    ->Apply(TwoLanguageSizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SiteScale_GenerationCpuAddOption)
    ->Apply(SiteSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_SiteScale_GenerationVsWriter)
    ->Apply(SiteSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_SiteExportAllRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
