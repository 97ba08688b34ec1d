// Growth from 1,000 to 5,000 tables on projects made by connecting a real SQLite database
// (30 columns of varied types per table): opening against pugixml's parse of the same file,
// peak memory of both, saving, synchronising with and without dynamic loading, and filling and
// expanding the object tree. The targets: each figure grows at most 5.5 times from 1,000 to
// 5,000 tables; open / parse <= 3; peak memory of opening <= 1.3 times pugixml's; tree fill
// plus expand-all / open <= 2 (expanding one by one, also with the event loop running between
// expansions, and with the tree's own expand-all); synchronising 10 changed tables with dynamic
// loading / one schema read (fresh connection) <= 2.

#include "BenchSupport.h"

#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "engine/DbConnection.h"
#include "engine/SchemaReader.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <pugixml.hpp>

#include <chrono>
#include <memory>

using namespace brimvale;
using namespace brimvale::bench;

namespace
{

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A real database of n tables and the project made by connecting it.
struct RealProject {
    QTemporaryDir dir;
    QString database;
    QString file;
    qint64 bytes = 0;
    int tables = 0;
};

RealProject& Project(int n)
{
    return Fixture<RealProject>("real-project-" + std::to_string(n), [n] {
        auto p = std::make_unique<RealProject>();
        p->database = p->dir.filePath(QStringLiteral("shop.db"));
        p->file = p->dir.filePath(QStringLiteral("shop.bvp"));
        MakeRealDatabase(p->database, n);
        MakeConnectedProject(p->database, p->file);
        p->bytes = QFile(p->file).size();
        BVP check;
        check.OpenProject(p->file, false);
        p->tables = check.Project()->Database()->Tables()->Count();
        return p;
    });
}

std::unique_ptr<pugi::xml_document> Parse(const QString& file)
{
    auto doc = std::make_unique<pugi::xml_document>();
    // Reading the file is part of it, as it is of opening; the engine's parse flags.
    doc->load_file(QFile::encodeName(file).constData(), pugi::parse_escapes);
    return doc;
}

std::unique_ptr<BVP> Open(benchmark::State& state, const QString& file)
{
    auto engine = std::make_unique<BVP>();
    if (!engine->OpenProject(file, false))
        state.SkipWithError(qPrintable(engine->LastError()));
    return engine;
}

void BM_Scale_Parse(benchmark::State& state)
{
    const RealProject& p = Project(int(state.range(0)));
    for (auto _ : state) {
        auto doc = Parse(p.file);
        benchmark::DoNotOptimize(doc.get());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = double(p.bytes) / 1e6;
    state.counters["tables"] = p.tables;
}
BENCHMARK(BM_Scale_Parse)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond);

void BM_Scale_Open(benchmark::State& state)
{
    const RealProject& p = Project(int(state.range(0)));
    for (auto _ : state) {
        auto engine = Open(state, p.file);
        benchmark::DoNotOptimize(engine->Project());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["tables"] = p.tables;
}
BENCHMARK(BM_Scale_Open)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond);

// Open and parse in the same loop, so the ratio holds under the same machine load.
void BM_Scale_OpenRatio(benchmark::State& state)
{
    const RealProject& p = Project(int(state.range(0)));
    double parse = 0, open = 0;
    // Which of the two runs first alternates: the second one finds the memory the first one
    // just gave back (pages already mapped), so a fixed order would favour one of them.
    bool parseFirst = true;
    for (auto _ : state) {
        double parsed = 0, opened = 0;
        for (int step = 0; step < 2; ++step) {
            if ((step == 0) == parseFirst) {
                const auto t0 = Clock::now();
                auto doc = Parse(p.file);
                parsed = Seconds(t0, Clock::now());
                benchmark::DoNotOptimize(doc.get());
            } else {
                const auto t0 = Clock::now();
                auto engine = Open(state, p.file);
                opened = Seconds(t0, Clock::now());
                benchmark::DoNotOptimize(engine.get());
            }
        }
        parseFirst = !parseFirst;
        parse += parsed;
        open += opened;
        state.SetIterationTime(opened);
    }
    const double n = double(state.iterations());
    state.counters["parse_ms"] = parse * 1000 / n;
    state.counters["open_ms"] = open * 1000 / n;
    state.counters["ratio"] = parse > 0 ? open / parse : 0;
}
BENCHMARK(BM_Scale_OpenRatio)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseManualTime();

// Peak memory while opening, against pugixml's while parsing the same file.
void BM_Scale_OpenPeakMemory(benchmark::State& state)
{
    const RealProject& p = Project(int(state.range(0)));
    double engineMb = 0, parseMb = 0;
    for (auto _ : state) {
        std::unique_ptr<pugi::xml_document> doc;
        parseMb = PeakMegabytes([&] { doc = Parse(p.file); });
        doc.reset();
        std::unique_ptr<BVP> engine;
        engineMb = PeakMegabytes([&] { engine = Open(state, p.file); });
        engine.reset();
    }
    state.counters["open_MB"] = engineMb;
    state.counters["pugixml_MB"] = parseMb;
    state.counters["ratio"] = parseMb > 0 ? engineMb / parseMb : 0;
}
BENCHMARK(BM_Scale_OpenPeakMemory)->Apply(ScaleArgs)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Scale_Save(benchmark::State& state)
{
    const RealProject& p = Project(int(state.range(0)));
    auto engine = Open(state, p.file);
    engine->SetMaxBackupCount(0);
    const QString target = QDir(p.dir.path()).filePath(QStringLiteral("saved.bvp"));
    for (auto _ : state) {
        engine->Project()->SetHtmlTitle(QStringLiteral("title %1").arg(state.iterations()));
        if (!engine->SaveProject(target))
            state.SkipWithError(qPrintable(engine->LastError()));
    }
}
BENCHMARK(BM_Scale_Save)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond);

// ---- Synchronisation ------------------------------------------------------------------------

// Two states of a real database (the second with 10 tables altered) and a project connected
// to the first, every table read; with dynamic loading on, every table counts as loaded, so
// each one's fields are compared. Every synchronisation opens a fresh connection (the engine
// reconnects so that a database gone since is noticed), as the user's does.
struct SyncFixture {
    QTemporaryDir dir;
    QString before;
    QString after;
    BVP engine;
};

SyncFixture& Sync(int n, bool dynamic)
{
    const std::string key = "sync-" + std::to_string(n) + (dynamic ? "-dynamic" : "");
    return Fixture<SyncFixture>(key, [n, dynamic] {
        auto f = std::make_unique<SyncFixture>();
        f->before = f->dir.filePath(QStringLiteral("before.db"));
        f->after = f->dir.filePath(QStringLiteral("after.db"));
        MakeRealDatabase(f->before, n);
        MakeRealDatabase(f->after, n, ChangedTableCount());
        f->engine.NewProject(QStringLiteral("bench"));
        if (!f->engine.ConnectDatabase(QString(), QStringLiteral("SQLITE"), QString(), f->before,
                                       false, QString(), QString(), QString(), QString(), QString(),
                                       QString(), QString(), QString(), QString(), QString()))
            qFatal("cannot connect: %s", qPrintable(f->engine.LastError()));
        f->engine.Project()->SetLoadTablesDynamically(dynamic);
        return f;
    });
}

void BM_Scale_SyncCount(benchmark::State& state)
{
    SyncFixture& f = Sync(int(state.range(0)), state.range(1) != 0);
    f.engine.Project()->Database()->SetPhysicalPath(f.after);
    int changes = 0;
    for (auto _ : state) {
        changes = f.engine.Synchronize();
        if (changes != ChangedTableCount())
            state.SkipWithError("unexpected number of changes");
    }
    f.engine.Project()->Database()->SetPhysicalPath(f.before);
    state.counters["changes"] = changes;
}
BENCHMARK(BM_Scale_SyncCount)->Apply(ScaleArgsDynamic)->Unit(benchmark::kMillisecond);

// Read, compare, merge and report, switching between the two databases so that every run has
// the changes to apply.
void BM_Scale_SyncApply(benchmark::State& state)
{
    SyncFixture& f = Sync(int(state.range(0)), state.range(1) != 0);
    bool toAfter = true;
    for (auto _ : state) {
        f.engine.Project()->Database()->SetPhysicalPath(toAfter ? f.after : f.before);
        if (!f.engine.SynchronizeDatabase(false) || f.engine.Project()->SyncReport().isEmpty())
            state.SkipWithError("synchronisation failed or found nothing");
        toAfter = !toAfter;
    }
    QFile::remove(f.engine.Project()->SyncReport());
    f.engine.Project()->Database()->SetPhysicalPath(f.before);
    if (!toAfter)
        f.engine.SynchronizeDatabase(false);
    QFile::remove(f.engine.Project()->SyncReport());
}
BENCHMARK(BM_Scale_SyncApply)->Apply(ScaleArgsDynamic)->Unit(benchmark::kMillisecond);

size_t ReadSchemaFresh(const QString& file)
{
    engine::TConnectionInfo v;
    v.dbType = QStringLiteral("SQLITE");
    v.dbPhyPath = file;
    engine::DbConnection connection;
    connection.open(v);
    std::vector<engine::SchemaTable> tables;
    engine::SchemaReader(connection).readAllTables(tables);
    return tables.size();
}

// Synchronising (applying) 10 changed tables with dynamic loading against one schema read on a
// fresh connection, in the same loop.
void BM_Scale_SyncRatio(benchmark::State& state)
{
    SyncFixture& f = Sync(int(state.range(0)), true);
    double read = 0, sync = 0;
    bool toAfter = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadSchemaFresh(toAfter ? f.after : f.before));
        const auto t1 = Clock::now();
        f.engine.Project()->Database()->SetPhysicalPath(toAfter ? f.after : f.before);
        if (!f.engine.SynchronizeDatabase(false) || f.engine.Project()->SyncReport().isEmpty())
            state.SkipWithError("synchronisation failed or found nothing");
        const auto t2 = Clock::now();
        toAfter = !toAfter;
        read += Seconds(t0, t1);
        sync += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t1, t2));
    }
    QFile::remove(f.engine.Project()->SyncReport());
    f.engine.Project()->Database()->SetPhysicalPath(f.before);
    if (!toAfter)
        f.engine.SynchronizeDatabase(false);
    QFile::remove(f.engine.Project()->SyncReport());
    const double n = double(state.iterations());
    state.counters["read_ms"] = read * 1000 / n;
    state.counters["sync_ms"] = sync * 1000 / n;
    state.counters["ratio"] = read > 0 ? sync / read : 0;
}
BENCHMARK(BM_Scale_SyncRatio)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- Object tree ----------------------------------------------------------------------------

// The tree panel and the table grid over an opened project.
struct TreeBench {
    std::shared_ptr<BVP> engine = std::make_shared<BVP>();
    shell::ObjectKindList objects;
    configuration::TablesPage tables;
    shell::ObjectTreePanel panel;

    explicit TreeBench(const QString& file)
    {
        engine->OpenProject(file, false);
        shell::ObjectTreeContext context;
        context.engine = [e = engine] { return e; };
        context.objects = &objects;
        context.tables = &tables;
        panel.Attach(std::move(context));
        panel.resize(300, 800);
        tables.resize(1000, 800);
        panel.show();
        tables.show();
    }
};

int CountNodes(QTreeWidget* tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++n;
    return n;
}

// Expands every object node one by one, the view laid out after each; with the event loop,
// what an expansion leaves for it (geometry, paint) runs before the next one, as between a
// user's clicks.
void ExpandAll(QTreeWidget* tree, bool eventLoop)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int c = 0; root && c < root->childCount(); ++c) {
        QTreeWidgetItem* category = root->child(c);
        for (int i = 0; i < category->childCount(); ++i) {
            QTreeWidgetItem* node = category->child(i);
            node->setExpanded(true);
            // What painting the next frame needs: the rows laid out up to the node.
            benchmark::DoNotOptimize(tree->visualItemRect(node));
            if (eventLoop)
                QCoreApplication::processEvents();
        }
    }
}

// Empties the tree and the grid, and lets the work that leaves for the event loop run.
void ClearTree(TreeBench& bench)
{
    bench.panel.ClearTree();
    bench.tables.Model()->Clear();
    QCoreApplication::sendPostedEvents();
}

// The tree's own expand-all: "*" on the root opens every node below it in one go.
void ExpandAllFromKeyboard(QTreeWidget* tree)
{
    tree->setCurrentItem(tree->topLevelItem(0));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    QCoreApplication::sendEvent(tree, &key);
    benchmark::DoNotOptimize(tree->visualItemRect(tree->topLevelItem(0)));
}

enum class Expand { None, OneByOne, OneByOneEventLoop, Keyboard };

// The fill and, when asked, expanding every object; what they leave for the event loop (the
// view's geometry, the paint) runs before the figure is taken, as it would before the user
// sees the result.
void FillAndExpand(TreeBench& bench, Expand expand)
{
    bench.panel.BrowseData();
    if (expand == Expand::OneByOne || expand == Expand::OneByOneEventLoop)
        ExpandAll(bench.panel.TreeView1(), expand == Expand::OneByOneEventLoop);
    else if (expand == Expand::Keyboard)
        ExpandAllFromKeyboard(bench.panel.TreeView1());
    QCoreApplication::sendPostedEvents();
}

// The fill (field nodes made on first expansion), or the fill and expanding every object.
void TreeFill(benchmark::State& state, Expand expand)
{
    Application();
    const RealProject& p = Project(int(state.range(0)));
    TreeBench bench(p.file);
    QTreeWidget* tree = bench.panel.TreeView1();
    int nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearTree(bench);
        state.ResumeTiming();
        FillAndExpand(bench, expand);
        state.PauseTiming();
        nodes = CountNodes(tree);
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
    state.counters["objects"] = bench.objects.Count();
}

void BM_Scale_TreeFill(benchmark::State& state)
{
    TreeFill(state, Expand::None);
}
BENCHMARK(BM_Scale_TreeFill)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond);

void BM_Scale_TreeFillExpandAll(benchmark::State& state)
{
    TreeFill(state, Expand::OneByOne);
}
BENCHMARK(BM_Scale_TreeFillExpandAll)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond);

// Expanding one by one with the event loop running between expansions, as a user's clicks do.
void BM_Scale_TreeFillExpandAllEventLoop(benchmark::State& state)
{
    TreeFill(state, Expand::OneByOneEventLoop);
}
BENCHMARK(BM_Scale_TreeFillExpandAllEventLoop)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond);

void BM_Scale_TreeFillExpandAllKey(benchmark::State& state)
{
    TreeFill(state, Expand::Keyboard);
}
BENCHMARK(BM_Scale_TreeFillExpandAllKey)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond);

// The fill and expanding every object (one by one, and with the tree's expand-all) against the
// engine opening the same project, in the same loop, so the ratios hold under the same machine
// load. The iteration time is the one-by-one figure.
void BM_Scale_TreeRatio(benchmark::State& state)
{
    Application();
    const RealProject& p = Project(int(state.range(0)));
    TreeBench bench(p.file);
    double open = 0, tree = 0, key = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto engine = Open(state, p.file);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(engine.get());
        engine.reset();
        ClearTree(bench);
        const auto t2 = Clock::now();
        FillAndExpand(bench, Expand::OneByOne);
        const auto t3 = Clock::now();
        ClearTree(bench);
        const auto t4 = Clock::now();
        FillAndExpand(bench, Expand::Keyboard);
        const auto t5 = Clock::now();
        open += Seconds(t0, t1);
        tree += Seconds(t2, t3);
        key += Seconds(t4, t5);
        state.SetIterationTime(Seconds(t2, t3));
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = open * 1000 / n;
    state.counters["tree_ms"] = tree * 1000 / n;
    state.counters["key_ms"] = key * 1000 / n;
    state.counters["ratio"] = open > 0 ? tree / open : 0;
    state.counters["key_ratio"] = open > 0 ? key / open : 0;
    state.counters["nodes"] = CountNodes(bench.panel.TreeView1());
}
BENCHMARK(BM_Scale_TreeRatio)->Apply(ScaleArgs)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
