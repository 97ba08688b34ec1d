#include "BenchSupport.h"

#include "engine/BVP.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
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
// an empty destination in interleaved pairs, with the median ratio as its counter vs_writer.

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

void fill(BVP& engine, const QString& folder)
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
    for (int t = 0, n = brimvale::bench::BaseTableCount(); t < n; ++t) {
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

Setup& setup()
{
    static Setup s;
    static bool done = false;
    if (done)
        return s;
    done = true;
    if (!s.dir.isValid() || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return s;
    brimvale::bench::KeepFolder(s.dir, "generation folder");
    s.engine.SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
    s.engine.SetUserFolder(s.dir.filePath("user"));
    fill(s.engine, s.dir.path());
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

// The wall time of a node process from its start to its end, in seconds; negative on failure.
double timedNode(const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStandardPaths::findExecutable(QStringLiteral("node")), arguments);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The list pages generated into an empty destination against the plain writer of the same bytes
// to the same files, both a fresh node process, in pairs: each iteration runs both, the one first
// in one pair second in the next, so that a change of the machine's load falls on both alike.
// vs_writer is the median of the pairs' ratios (the goal: at most 2); the medians of each side
// and the load average of the last minute at the end are beside it.
void BM_GenerationVsWriter(benchmark::State& state)
{
    Setup& s = setup();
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
    const QString site = s.dir.filePath("site");
    std::vector<double> gens, writes, ratios;
    for (auto _ : state) {
        double g = 0, w = 0;
        for (int side = 0; side < 2; ++side) {
            QDir(site).removeRecursively();
            if ((side == 0) == (gens.size() % 2 == 0))
                g = timedNode({s.script});
            else
                w = timedNode({writer});
        }
        if (g <= 0 || w <= 0) {
            state.SkipWithError("a node run failed");
            return;
        }
        gens.push_back(g);
        writes.push_back(w);
        ratios.push_back(g / w);
        state.SetIterationTime(g);
    }
    // (the site as the other benchmarks expect it: every page in place)
    QDir(site).removeRecursively();
    timedNode({s.script});
    state.counters["vs_writer"] = median(ratios);
    state.counters["generator_ms"] = median(gens) * 1000;
    state.counters["writer_ms"] = median(writes) * 1000;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
    state.counters["startup_paid"] = 1;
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
BENCHMARK(BM_GenerationVsWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
