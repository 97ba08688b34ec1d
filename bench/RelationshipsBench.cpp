/*
 * Times the opening of TfrmRelationships against ObjectTreePanel::BrowseData on one generated
 * project. RelationshipFixture writes the project file, and Workbench opens it, builds the tree
 * and wires the callbacks through which the editor asks for the engine, the object kinds and the
 * icons. Both benchmarks make one Workbench before their loop, after the Qt application exists,
 * because it holds widgets. The editor benchmark then makes a new editor in each iteration, while
 * the yardstick empties and refills the same tree and grid.
 */
#include "BenchSupport.h"

#include "configuration/RelationshipTable.h"
#include "configuration/TablesPage.h"
#include "database/RelationshipEditor.h"
#include "engine/BVP.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/ObjectTreePanel.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <memory>

// Opening the relationship editor on a project of 1,000 tables with 30 fields each (20 in
// smoke mode), each related to the next, against BrowseData building the tree and the table
// grid of that project (the goal: opening takes at most as long as the fill).

namespace
{

using brimvale::database::RelationshipsHost;
using brimvale::database::TfrmRelationships;
using brimvale::database::TRelationship;

constexpr int FieldCount = 30;

// The project is built in memory without reading any database, then saved; Workbench opens the
// file, not this engine.
struct RelationshipFixture {
    QTemporaryDir dir;
    QString file;

    RelationshipFixture()
    {
        file = dir.filePath(QStringLiteral("relationships.bvp"));
        BVP engine;
        engine.NewProject(QStringLiteral("relationships"));
        BVPProject& project = *engine.Project();
        project.setHasDatabase(true);
        BVPDatabase& db = *project.Database();
        db.SetDatabaseType(QStringLiteral("SQLITE"));
        db.SetPhysicalPath(QStringLiteral("/srv/data/shop.db"));
        const int n = brimvale::bench::BaseTableCount();
        for (int t = 0; t < n; ++t) {
            const BVPTablePtr table =
                db.Tables()->Add(QStringLiteral("table_%1").arg(t), QStringLiteral("TABLE"));
            table->SetTblLoaded(true);
            for (int f = 0; f < FieldCount; ++f) {
                const BVPFieldPtr field = table->Fields()->Add(
                    f == 0 ? QStringLiteral("id") : QStringLiteral("field_%1").arg(f));
                field->SetFldType(f == 0 ? 3 : 202);
                field->SetFldPrimaryKey(f == 0);
                field->SetFldSupported(true);
            }
        }
        // Stops one short of the end because each step needs a following table: 1,000 tables give
        // 999 relationships, 20 give 19, and a single table gives none.
        for (int t = 0; t + 1 < n; ++t) {
            const QString master = QStringLiteral("table_%1").arg(t);
            const QString detail = QStringLiteral("table_%1").arg(t + 1);
            project.AddRelationship(master, detail);
            // The result is used without a check, so the relationship has to be added first, under
            // the same two names.
            project.FindRelationship(master, detail)
                ->SetFields(QStringLiteral("id"), QStringLiteral("field_1"));
        }
        engine.SetMaxBackupCount(0);
        if (!engine.SaveProject(file))
            qFatal("cannot save the generated project: %s", qPrintable(engine.LastError()));
    }
    static RelationshipFixture& instance()
    {
        return brimvale::bench::Fixture<RelationshipFixture>(
            "relationships-generated", [] { return std::make_unique<RelationshipFixture>(); });
    }
};

// The opened project with its tree built, as the window has it when "Modify..." is pressed.
struct Workbench {
    std::shared_ptr<BVP> engine = std::make_shared<BVP>();
    brimvale::shell::ObjectKindList objects;
    brimvale::configuration::TablesPage tables;
    brimvale::shell::ObjectTreePanel panel;
    brimvale::configuration::RelationshipTable rows;
    RelationshipsHost host;
    QString current;

    Workbench()
    {
        if (!engine->OpenProject(RelationshipFixture::instance().file, false))
            qFatal("cannot open: %s", qPrintable(engine->LastError()));
        brimvale::shell::ObjectTreeContext context;
        context.engine = [e = engine] { return e; };
        // The panel gets plain pointers to objects and tables. Both are declared before panel, so
        // they are destroyed after it.
        context.objects = &objects;
        context.tables = &tables;
        panel.Attach(std::move(context));
        // Has to run before an editor is made: objects is filled through the panel's context, and
        // the host callbacks below read it.
        panel.BrowseData();
        // A table from the middle has two relationships: of 1,000, table_500 is the detail of
        // table_499 and the master of table_501. The first or last table would have only one.
        current = QStringLiteral("table_%1").arg(brimvale::bench::BaseTableCount() / 2);
        rows.SetEngine([e = engine] { return e; });
        rows.Fill(*engine->Project(), current);
        host.editors.engine = [e = engine] { return e; };
        // This callback and those below that capture this hold the address of the Workbench, so it
        // must not be copied or moved once they are set.
        host.editors.objectKind = [this](const QString& name) { return int(objects.KindOf(name)); };
        // Each name ends with a line break, the last one too: a and b give "a\r\nb\r\n". An empty
        // list still gives one line break.
        host.editors.loadedTables = [this] { return objects.Names().join("\r\n") + "\r\n"; };
        host.sortObjectKinds = [this] { objects.Sort(); };
        // Returns a copy in the order objects has at the time of the call, so a caller that wants
        // sorted names calls sortObjectKinds first.
        host.objectKinds = [this] {
            std::vector<std::pair<QString, int>> list;
            for (int i = 0; i < objects.Count(); ++i)
                list.emplace_back(objects.NameAt(i), int(objects.KindAt(i)));
            return list;
        };
        host.icon = [](int image) { return brimvale::shell::ObjectTreeIcon(image); };
    }
};

// The editor made, its list filled, the current table's relationships placed; with arg 1 it
// is also shown and painted once.
void BM_RelationshipEditorOpen(benchmark::State& state)
{
    brimvale::bench::Application();
    Workbench bench;
    const bool show = state.range(0) == 1;
    size_t items = 0;
    for (auto _ : state) {
        TfrmRelationships editor(bench.host);
        editor.SetCaption(bench.current);
        for (int row = 0; row < bench.rows.Count(); ++row) {
            const auto& values = bench.rows.RowAt(row);
            // A new object for each link and iteration, since the editor receives a shared
            // pointer; no editor starts with one that an earlier editor has held.
            auto relationship = std::make_shared<TRelationship>();
            relationship->MasterTbl = values.masterTable;
            relationship->DetailTbl = values.detailTable;
            relationship->MasterFlds = values.masterFields;
            relationship->DetailFlds = values.detailFields;
            editor.AddLink(relationship);
        }
        if (show) {
            editor.show();
            // repaint paints at once, where update would leave the work to an event loop that does
            // not run here. The diagram is a graphics view, which draws on its viewport, so that
            // is repainted as well.
            editor.repaint();
            editor.Diagram1()->viewport()->repaint();
        }
        items = editor.Diagram().Items().size();
        state.PauseTiming();
        editor.hide();
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
    state.counters["listed"] = bench.objects.Count();
}
BENCHMARK(BM_RelationshipEditorOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The yardstick: BrowseData of the same project into an empty tree and grid.
void BM_RelationshipBrowseData(benchmark::State& state)
{
    brimvale::bench::Application();
    Workbench bench;
    for (auto _ : state) {
        state.PauseTiming();
        // The Workbench constructor has already filled the tree once, and each iteration fills it
        // again. Clearing both the tree and the grid's model, with the clock stopped, makes each
        // timed BrowseData start from empty.
        bench.panel.ClearTree();
        bench.tables.Model()->Clear();
        state.ResumeTiming();
        bench.panel.BrowseData();
    }
    state.counters["objects"] = bench.objects.Count();
}
BENCHMARK(BM_RelationshipBrowseData)->Unit(benchmark::kMillisecond);

} // namespace
