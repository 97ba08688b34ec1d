#include "BenchSupport.h"

#include "engine/BVP.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

// Generating the list pages of a project of 1,000 tables (20 in smoke mode) with 30 fields
// each: the engine's share (output files, project data and script), the node run of the
// generator, and a baseline node script that writes the same bytes to the same files (the
// goal: the generator's run at most 2 times the baseline's). Both are timed from the start of
// their node process to its end, so both pay node's start-up and the reading of their input
// (counter startup_paid = 1 on each); SiteScaleBench measures the ratio net of the start-up.
// Compare BM_GeneratorRunChanged with BM_BaselineWrite (every list page replaced) and
// BM_GeneratorRunFresh with BM_BaselineWriteFresh (an empty destination). BM_GeneratorRun runs
// over a site that already holds its bytes, whose files the generator leaves as they are, so it
// has no writer to compare with. BM_GenerationVsWriter times the generator and the writer into
// an empty destination in interleaved pairs, at 100, 1,000 and 5,000 tables (20 in smoke mode),
// with the median ratio of their wall times as its counter vs_writer and of their CPU (every
// thread of the process) as vs_writer_cpu. BM_GenerationVsTemplateEngine times the generator
// in the same way against an ordinary template engine (Mustache, a package of the benchmarks'
// own node folder) that renders the same list pages from the same project data, and writes the
// site's other files as the writer does: both leave the same files, byte for byte (checked
// first); its counters are vs_engine_cpu and vs_engine.

namespace
{

constexpr int FieldCount = 30;

struct Setup {
    QTemporaryDir dir;
    BVP engine;
    QString script;
    QString baseline;
    bool ok = false;
};

void fill(BVP& engine, const QString& folder, int tables = brimvale::bench::BaseTableCount())
{
    engine.NewProject(QStringLiteral("bench"));
    BVPProject& project = *engine.Project();
    project.setHasDatabase(true);
    project.SetHtmlTitle(QStringLiteral("Generated shop"));
    project.SetTemplateFile(QStringLiteral(BRIMVALE_PROGRAM_DIR "/templates/brmv20180.zip"));
    project.SetDestinationFolder(folder + "/site/");
    BVPDatabase& db = *project.Database();
    db.SetDatabaseType(QStringLiteral("SQLITE"));
    db.SetPhysicalPath(QStringLiteral("shop.db"));
    db.SetQuoteStart(QStringLiteral("\""));
    db.SetQuoteEnd(QStringLiteral("\""));
    static const int types[] = {3, 202, 200, 135, 5, 11, 131, 201};
    for (int t = 0; t < tables; ++t) {
        const BVPTablePtr table =
            db.Tables()->Add(QStringLiteral("table_%1").arg(t), QStringLiteral("TABLE"));
        table->SetTblCaption(QStringLiteral("Table %1").arg(t));
        table->SetTblGen(true);
        table->SetTblKeyFields(QStringLiteral("id"));
        for (int f = 0; f < FieldCount; ++f) {
            const BVPFieldPtr field = table->Fields()->Add(
                f == 0 ? QStringLiteral("id") : QStringLiteral("field_%1").arg(f));
            field->SetFldType(types[f % 8]);
            field->SetFldSize(40);
            field->SetFldCaption(QStringLiteral("Field %1").arg(f));
            field->SetFldList(f % 3 != 2);
            field->SetFldPrimaryKey(f == 0);
        }
    }
}

int runNode(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStandardPaths::findExecutable(QStringLiteral("node")), arguments);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Runs the baseline script. It reads its input, says "ready" and waits for a line before it
// writes; with a state, the whole process is timed, from its start to its end, as the
// generator's is.
int runBaseline(const QString& script, benchmark::State* state)
{
    QProcess p;
    if (state)
        state->ResumeTiming();
    p.start(QStandardPaths::findExecutable(QStringLiteral("node")), {script});
    QByteArray said;
    while (!said.contains("ready\n") && p.waitForReadyRead(-1))
        said += p.readAllStandardOutput();
    if (!said.contains("ready\n")) {
        p.waitForFinished(-1);
        return -1;
    }
    p.write("go\n");
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (state)
        state->PauseTiming();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Every file under `folder` (hidden ones too) with its bytes.
QMap<QString, QByteArray> readTree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            tree.insert(f.fileName(), f.readAll());
    }
    return tree;
}

// The project of `tables` list pages generated once, and the baseline that writes its files (a
// setup of its own for each size).
Setup& setup(int tables = brimvale::bench::BaseTableCount())
{
    static std::map<int, std::unique_ptr<Setup>> setups;
    std::unique_ptr<Setup>& slot = setups[tables];
    if (slot)
        return *slot;
    slot = std::make_unique<Setup>();
    Setup& s = *slot;
    if (!s.dir.isValid() || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return s;
    brimvale::bench::KeepFolder(s.dir, "generation folder");
    s.engine.SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
    s.engine.SetUserFolder(s.dir.filePath("user"));
    fill(s.engine, s.dir.path(), tables);
    if (!s.engine.UpdateOutputFiles())
        return s;
    s.script = s.engine.CreateScript();
    if (s.script.isEmpty() || runNode({s.script}) != 0)
        return s;
    brimvale::bench::KeepScript(s.script, s.dir.path());
    s.baseline = brimvale::bench::WriteBaseline(s.dir.path(), s.dir.filePath("site"), true);
    if (s.baseline.isEmpty())
        return s;
    // The comparison is fair only when the baseline leaves exactly the generator's files.
    const QMap<QString, QByteArray> generated = readTree(s.dir.filePath("site"));
    QDir(s.dir.filePath("site")).removeRecursively();
    if (runBaseline(s.baseline, nullptr) != 0 || readTree(s.dir.filePath("site")) != generated) {
        qWarning("the baseline does not write the generator's files");
        return s;
    }
    s.ok = true;
    return s;
}

void BM_GenerationScript(benchmark::State& state)
{
    BVP engine;
    QTemporaryDir dir;
    engine.SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
    fill(engine, dir.path());
    for (auto _ : state) {
        if (!engine.UpdateOutputFiles() || engine.CreateScript().isEmpty()) {
            state.SkipWithError("CreateScript failed");
            return;
        }
    }
}

// The two parts of BM_GenerationScript.
void BM_UpdateOutputFiles(benchmark::State& state)
{
    BVP engine;
    QTemporaryDir dir;
    fill(engine, dir.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.UpdateOutputFiles());
}

void BM_GenerationData(benchmark::State& state)
{
    BVP engine;
    QTemporaryDir dir;
    fill(engine, dir.path());
    engine.UpdateOutputFiles();
    for (auto _ : state)
        state.counters["bytes"] = double(engine.GenerationData().size());
}

void BM_GeneratorRun(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("node or the generator is missing");
        return;
    }
    for (auto _ : state)
        if (runNode({s.script}) != 0)
            state.SkipWithError("the generator failed");
    state.counters["startup_paid"] = 1;
}

// Every list page changes between runs (a caption of each table alternates), so each run
// replaces every page.
void BM_GeneratorRunChanged(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("node or the generator is missing");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString caption = QStringLiteral("Field 1 (%1)").arg(++round % 2);
        for (const BVPTablePtr& t : s.engine.Project()->Database()->Tables()->items())
            t->Fields()->Item(1)->SetFldCaption(caption);
        s.engine.UpdateOutputFiles();
        const QString script = s.engine.CreateScript();
        state.ResumeTiming();
        if (runNode({script}) != 0)
            state.SkipWithError("the generator failed");
    }
    // The captions back as they were, so the later runs write the baseline's bytes again.
    for (const BVPTablePtr& t : s.engine.Project()->Database()->Tables()->items())
        t->Fields()->Item(1)->SetFldCaption(QStringLiteral("Field 1"));
    s.engine.UpdateOutputFiles();
    s.script = s.engine.CreateScript();
    state.counters["startup_paid"] = 1;
}

// Into an empty destination.
void BM_GeneratorRunFresh(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("node or the generator is missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QDir(s.dir.filePath("site")).removeRecursively();
        state.ResumeTiming();
        if (runNode({s.script}) != 0)
            state.SkipWithError("the generator failed");
    }
    state.counters["startup_paid"] = 1;
}

void BM_BaselineWriteFresh(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("node or the generator is missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QDir(s.dir.filePath("site")).removeRecursively();
        if (runBaseline(s.baseline, &state) != 0)
            state.SkipWithError("the baseline failed");
        state.ResumeTiming();
    }
    state.counters["startup_paid"] = 1;
}

void BM_BaselineWrite(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ok) {
        state.SkipWithError("node or the generator is missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (runBaseline(s.baseline, &state) != 0)
            state.SkipWithError("the baseline failed");
        state.ResumeTiming();
    }
    state.counters["startup_paid"] = 1;
}

// The CPU seconds of the children this process has waited for (every thread of each).
double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Timed {
    double wall = -1; // seconds; negative on failure
    double cpu = 0;
};

// A node process from its start to its end: its wall time and the CPU of all its threads.
Timed timedNode(const QStringList& arguments)
{
    const double cpuBefore = childCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStandardPaths::findExecutable(QStringLiteral("node")), arguments);
    p.waitForFinished(-1);
    Timed t;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return t;
    t.wall = double(clock.nsecsElapsed()) / 1e9;
    t.cpu = childCpuSeconds() - cpuBefore;
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The generator into an empty destination against another node script that leaves the same
// files there, both a fresh node process, in pairs: each iteration runs both, the one first in
// one pair second in the next, so that a change of the machine's load falls on both alike. The
// counters `<name>` and `<name>_cpu` are the medians of the pairs' ratios of wall time and of
// CPU; the medians of each side and the load average of the last minute at the end are beside
// them.
void timePairs(benchmark::State& state, Setup& s, const QStringList& other, const char* name)
{
    const QString site = s.dir.filePath("site");
    std::vector<double> gens, others, ratios, gensCpu, othersCpu, cpuRatios;
    for (auto _ : state) {
        Timed g, w;
        for (int side = 0; side < 2; ++side) {
            QDir(site).removeRecursively();
            if ((side == 0) == (gens.size() % 2 == 0))
                g = timedNode({s.script});
            else
                w = timedNode(other);
        }
        if (g.wall <= 0 || w.wall <= 0 || g.cpu <= 0 || w.cpu <= 0) {
            state.SkipWithError("a node run failed");
            return;
        }
        gens.push_back(g.wall);
        others.push_back(w.wall);
        ratios.push_back(g.wall / w.wall);
        gensCpu.push_back(g.cpu);
        othersCpu.push_back(w.cpu);
        cpuRatios.push_back(g.cpu / w.cpu);
        state.SetIterationTime(g.wall);
    }
    // (the site as the other benchmarks expect it: every page in place)
    QDir(site).removeRecursively();
    timedNode({s.script});
    const std::string n = name;
    state.counters[n] = median(ratios);
    state.counters[n + "_cpu"] = median(cpuRatios);
    state.counters["generator_ms"] = median(gens) * 1000;
    state.counters["generator_cpu_ms"] = median(gensCpu) * 1000;
    state.counters[n.substr(3) + "_ms"] = median(others) * 1000;
    state.counters[n.substr(3) + "_cpu_ms"] = median(othersCpu) * 1000;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
    state.counters["startup_paid"] = 1;
    state.counters["tables"] = double(state.range(0));
}

// The list pages generated against the plain writer of the same bytes to the same files
// (vs_writer, vs_writer_cpu).
void BM_GenerationVsWriter(benchmark::State& state)
{
    Setup& s = setup(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("node or the generator is missing");
        return;
    }
    // (the baseline that writes at once, without waiting for a line)
    const QString writer =
        brimvale::bench::WriteBaseline(s.dir.path(), s.dir.filePath("site"), false);
    if (writer.isEmpty()) {
        state.SkipWithError("the baseline could not be written");
        return;
    }
    timePairs(state, s, {writer}, "vs_writer");
}

// The template engine's script: reads the project data the generator reads, renders each list
// page from its object (its name and caption) through one template, and writes the site's other
// files from the blob its index names, as the writer does. Its arguments: the data, the
// template, the index of the other files and their blob.
const char* const EngineScript = R"js('use strict';
const fs = require('fs');
const path = require('path');
const Mustache = require(process.env.BRIMVALE_BENCH_MUSTACHE);
const [dataFile, templateFile, indexFile, blobFile] = process.argv.slice(2);
const data = JSON.parse(fs.readFileSync(dataFile, 'utf8'));
const template = fs.readFileSync(templateFile, 'utf8');
const site = data.paths.destination;
const folders = new Set();
const write = (file, bytes) => {
  const folder = path.dirname(file);
  if (!folders.has(folder)) {
    fs.mkdirSync(folder, { recursive: true });
    folders.add(folder);
  }
  fs.writeFileSync(file, bytes);
};
const blob = fs.readFileSync(blobFile);
let at = 0;
for (const [file, length] of JSON.parse(fs.readFileSync(indexFile, 'utf8'))) {
  write(file, blob.subarray(at, at + length));
  at += length;
}
for (const obj of data.objects) {
  const list = obj.files.find((f) => f.page === 'list' && f.generate);
  if (list) write(path.join(site, list.outputName), Mustache.render(template, { name: obj.name, caption: obj.caption }));
}
)js";

// The Mustache template of the list pages: the first table's page with its name and caption
// as the template's values. Empty when the page holds what the template language would read.
QByteArray listTemplate(const QByteArray& firstPage)
{
    if (firstPage.contains("{{") || firstPage.contains("}}"))
        return {};
    QByteArray t = firstPage;
    t.replace("table_0", "{{name}}");
    t.replace("Table 0", "{{caption}}");
    return t;
}

// The list pages generated against the template engine rendering them (vs_engine,
// vs_engine_cpu).
void BM_GenerationVsTemplateEngine(benchmark::State& state)
{
    const QString mustache = QStringLiteral(BRIMVALE_BENCH_NODE_FOLDER "/node_modules/mustache");
    if (!QFileInfo::exists(mustache + "/package.json")) {
        state.SkipWithError("the benchmarks' node folder has no mustache package");
        return;
    }
    Setup& s = setup(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("node or the generator is missing");
        return;
    }
    const QString site = s.dir.filePath("site");
    QDir(site).removeRecursively();
    if (runNode({s.script}) != 0) {
        state.SkipWithError("the generator failed");
        return;
    }
    const QMap<QString, QByteArray> generated = readTree(site);
    // The template, and the blob of the files that are not list pages.
    QByteArray firstPage;
    QFile blob(s.dir.filePath("engine.bin"));
    QJsonArray index;
    if (!blob.open(QIODevice::WriteOnly)) {
        state.SkipWithError("the engine's files could not be written");
        return;
    }
    for (auto it = generated.cbegin(); it != generated.cend(); ++it) {
        const QString name = QFileInfo(it.key()).fileName();
        if (name == QStringLiteral("table_0list.asp"))
            firstPage = it.value();
        if (name.startsWith(QStringLiteral("table_")) && name.endsWith(QStringLiteral("list.asp")))
            continue;
        blob.write(it.value());
        index.append(QJsonArray{it.key(), double(it.value().size())});
    }
    blob.close();
    const QByteArray templateText = listTemplate(firstPage);
    const QString script = s.dir.filePath("engine.js");
    const QString templateFile = s.dir.filePath("list.mustache");
    const QString indexFile = s.dir.filePath("engine.json");
    bool written = !templateText.isEmpty();
    for (const auto& [file, bytes] :
         {std::pair{script, QByteArray(EngineScript)}, std::pair{templateFile, templateText},
          std::pair{indexFile, QJsonDocument(index).toJson(QJsonDocument::Compact)}}) {
        QFile f(file);
        written = written && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    if (!written) {
        state.SkipWithError("the engine's files could not be written");
        return;
    }
    qputenv("BRIMVALE_BENCH_MUSTACHE", mustache.toUtf8());
    const QString data = QFileInfo(s.script).absolutePath() + QStringLiteral("/project.json");
    const QStringList engine{script, data, templateFile, indexFile, blob.fileName()};
    // The comparison is fair only when the engine leaves exactly the generator's files.
    QDir(site).removeRecursively();
    if (timedNode(engine).wall < 0 || readTree(site) != generated) {
        state.SkipWithError("the template engine does not write the generator's files");
        return;
    }
    timePairs(state, s, engine, "vs_engine");
}

void PairSizes(benchmark::internal::Benchmark* b)
{
    for (int n :
         brimvale::bench::SmokeMode() ? std::vector<int>{20} : std::vector<int>{100, 1000, 5000})
        b->Arg(n);
}

} // namespace

BENCHMARK(BM_GenerationScript)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UpdateOutputFiles)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GenerationData)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GeneratorRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GeneratorRunChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BaselineWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GeneratorRunFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BaselineWriteFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GenerationVsWriter)
    ->Apply(PairSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK(BM_GenerationVsTemplateEngine)
    ->Arg(brimvale::bench::BaseTableCount())
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
