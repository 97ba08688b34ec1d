#include "BenchSupport.h"

#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <memory>

// Filling the object tree and the table grid's object rows for a project of 1,000 tables with
// 30 fields each (20 tables in smoke mode), against the engine opening that project (the goal: the
// fill takes at most as long as the open).

namespace
{

constexpr int FieldCount = 30;

struct TreeFixture {
    QTemporaryDir dir;
    QString file;

    TreeFixture()
    {
        file = dir.filePath(QStringLiteral("tree.bvp"));
        BVP engine;
        engine.NewProject(QStringLiteral("tree"));
        BVPProject& project = *engine.Project();
        project.setHasDatabase(true);
        BVPDatabase& db = *project.Database();
        db.SetDatabaseType(QStringLiteral("SQLITE"));
        db.SetPhysicalPath(QStringLiteral("/srv/data/shop.db"));
        for (int t = 0, n = brimvale::bench::BaseTableCount(); t < n; ++t) {
            const BVPTablePtr table =
                db.Tables()->Add(QStringLiteral("table_%1").arg(t),
                                 t % 10 == 9 ? QStringLiteral("VIEW") : QStringLiteral("TABLE"));
            table->SetTblCaption(QStringLiteral("Table %1").arg(t));
            table->SetTblGen(t % 2 == 0);
            table->SetTblAdd(true);
            table->SetTblEdit(true);
            table->SetTblLoaded(true);
            for (int f = 0; f < FieldCount; ++f) {
                const BVPFieldPtr field = table->Fields()->Add(
                    f == 0 ? QStringLiteral("id") : QStringLiteral("field_%1").arg(f));
                field->SetFldType(f == 0 ? 3 : 202);
                field->SetFldPrimaryKey(f == 0);
                field->SetFldSupported(true);
                field->SetFldSortOrder(f == 1 ? 1 : 0);
                field->SetFldSortType(QStringLiteral("ASC"));
                field->SetFldCaption(QStringLiteral("Field %1").arg(f));
            }
        }
        engine.SetMaxBackupCount(0);
        if (!engine.SaveProject(file))
            qFatal("cannot save the generated project: %s", qPrintable(engine.LastError()));
    }
    static TreeFixture& instance()
    {
        return brimvale::bench::Fixture<TreeFixture>(
            "tree-generated", [] { return std::make_unique<TreeFixture>(); });
    }
};

void BM_TreeEngineOpen(benchmark::State& state)
{
    const TreeFixture& fx = TreeFixture::instance();
    for (auto _ : state) {
        auto engine = std::make_unique<BVP>();
        if (!engine->OpenProject(fx.file, false))
            state.SkipWithError(qPrintable(engine->LastError()));
        benchmark::DoNotOptimize(engine->Project());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeEngineOpen)->Unit(benchmark::kMillisecond);

// Arg 0: a fill into an empty tree and grid; 1: a rebuild that first removes the previous one;
// 2: a fill followed by the first paint of both widgets.
void BM_TreeBrowseData(benchmark::State& state)
{
    brimvale::bench::Application();
    const TreeFixture& fx = TreeFixture::instance();
    const auto engine = std::make_shared<BVP>();
    if (!engine->OpenProject(fx.file, false)) {
        state.SkipWithError(qPrintable(engine->LastError()));
        return;
    }
    brimvale::shell::ObjectKindList objects;
    brimvale::configuration::TablesPage tables;
    brimvale::shell::ObjectTreePanel panel;
    brimvale::shell::ObjectTreeContext context;
    context.engine = [engine] { return engine; };
    context.objects = &objects;
    context.tables = &tables;
    panel.Attach(std::move(context));
    panel.resize(300, 800);
    tables.resize(1000, 800);
    panel.show();
    tables.show();
    const bool rebuild = state.range(0) == 1;
    const bool paint = state.range(0) == 2;
    panel.BrowseData();
    for (auto _ : state) {
        if (!rebuild) {
            state.PauseTiming();
            panel.ClearTree();
            tables.Model()->Clear();
            state.ResumeTiming();
        }
        panel.BrowseData();
        if (paint) {
            panel.repaint();
            tables.repaint();
        }
    }
    // What the fill built: the field nodes of an object follow on its first expansion.
    int nodes = 0;
    for (QTreeWidgetItemIterator it(panel.TreeView1()); *it; ++it)
        ++nodes;
    state.counters["nodes"] = nodes;
    state.counters["objects"] = objects.Count();
}
BENCHMARK(BM_TreeBrowseData)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The object-kind list's part of a fill: 1,000 names appended one by one.
void BM_TreeObjectKindList(benchmark::State& state)
{
    QStringList names;
    for (int t = 0, n = brimvale::bench::BaseTableCount(); t < n; ++t)
        names << QStringLiteral("table_%1").arg(t);
    for (auto _ : state) {
        brimvale::shell::ObjectKindList list;
        for (const QString& name : names)
            list.Add(name, brimvale::shell::ObjectKind::Table);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_TreeObjectKindList)->Unit(benchmark::kMillisecond);

} // namespace
