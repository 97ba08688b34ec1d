/*
 * Times the grid and object tree of the main window side by side with bare engine calls doing
 * comparable work on the same generated data. One project file is written on first use and shared:
 * the engine benchmark opens it directly, while the others each build a Window, which starts a
 * complete application and opens the file in it. That construction, the first grid fill and the
 * row lookups stay ahead of the measured loops. Where a pass needs its own preparation or
 * teardown, the timer is paused around it, so only the operation named by the benchmark counts.
 */
#include "BenchSupport.h"

#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/ObjectTreePanel.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

// The Tables tab on a project of 1,000 objects (20 in smoke mode) with 30 fields each, side by
// side with the
// engine opening that project: filling the grid (cells, category cells, best fit) should
// take at most twice the open, a Generate click on the "Tables" category row at most the open.

namespace
{

using brimvale::bench::BaseTableCount;
using brimvale::bench::IsGeneratedView;

// The count includes the key: with 30, a table gets id and field_1 to field_29.
constexpr int FieldCount = 30;

// Creates the QApplication on the first call and does nothing when one already exists, so every
// Window can call it.
void EnsureApplication()
{
    // QApplication takes argc by reference and keeps using argv, so both must live as long as the
    // application object; hence the statics.
    static int argc = 1;
    static char name[] = "brimvale_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app;
    if (!QApplication::instance()) {
        // Qt picks its platform plugin while the application is constructed, so the variable has
        // to be set first. It replaces any value from the environment.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
}

// Builds the project in memory, saves it and keeps only the path. The temporary directory is
// deleted with this object, so the object must outlive every benchmark that opens the file or puts
// settings beside it.
struct TablesFixture {
    QTemporaryDir dir;
    QString file;

    TablesFixture()
    {
        file = dir.filePath(QStringLiteral("tables.bvp"));
        BVP engine;
        engine.NewProject(QStringLiteral("tables"));
        BVPProject& project = *engine.Project();
        project.setHasDatabase(true);
        BVPDatabase& db = *project.Database();
        db.SetDatabaseType(QStringLiteral("SQLITE"));
        // The fixture creates no database at this path; the tables and fields are added by hand
        // below instead of being read from a schema.
        db.SetPhysicalPath(dir.filePath(QStringLiteral("missing.db")));
        for (int t = 0, n = BaseTableCount(); t < n; ++t) {
            const BVPTablePtr table = db.Tables()->Add(
                QStringLiteral("table_%1").arg(t),
                IsGeneratedView(t) ? QStringLiteral("VIEW") : QStringLiteral("TABLE"));
            table->SetTblCaption(QStringLiteral("Table %1").arg(t));
            // Even numbers are switched on, so table_0 is generated and table_1 is not, and the
            // Generate column starts out mixed.
            table->SetTblGen(t % 2 == 0);
            table->SetTblAdd(true);
            table->SetTblLoaded(true);
            for (int f = 0; f < FieldCount; ++f) {
                const BVPFieldPtr field = table->Fields()->Add(
                    f == 0 ? QStringLiteral("id") : QStringLiteral("field_%1").arg(f));
                field->SetFldType(f == 0 ? 3 : 202);
                field->SetFldSupported(true);
                // Only field_1 gets a sort position; all others stay at 0.
                field->SetFldSortOrder(f == 1 ? 1 : 0);
                field->SetFldSortType(QStringLiteral("ASC"));
            }
        }
        engine.SetMaxBackupCount(0);
        // Without the file no benchmark here can run, so a failed save ends the process.
        if (!engine.SaveProject(file))
            qFatal("cannot save the generated project: %s", qPrintable(engine.LastError()));
    }
    // The local static is built on the first call and destroyed at program exit, which keeps the
    // directory available to all benchmarks.
    static TablesFixture& instance()
    {
        static TablesFixture fixture;
        return fixture;
    }
};

// Member order matters: scoped refers to messages, and both must exist before app starts and
// outlast it. Destruction runs in reverse, so app goes first. The form pointer is borrowed from
// app and must not be deleted.
struct Window {
    RecordingMessageService messages;
    ScopedMessageService scoped{messages};
    std::unique_ptr<brimvale::shell::TBrimvaleApp> app;
    brimvale::shell::TMainForm* form = nullptr;

    explicit Window(const TablesFixture& fx)
    {
        // Qt requires an application object before any widget is created.
        EnsureApplication();
        QDir(fx.dir.path()).mkpath(QStringLiteral("base"));
        app = std::make_unique<brimvale::shell::TBrimvaleApp>(fx.dir.filePath("15.0.ini"));
        // The settings and the program folder are put in place before CreateWindows, so the
        // windows are built with them already set.
        app->Settings().WriteString("Settings\\General", "GitPath", fx.dir.filePath("base/"));
        app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        app->SetProgramFolder(fx.dir.path());
        form = &app->CreateWindows();
        form->resize(1200, 800);
        form->show();
        if (!form->OpenProjFile(fx.file, false))
            qFatal("cannot open the generated project");
    }
};

void BM_TablesEngineOpen(benchmark::State& state)
{
    const TablesFixture& fx = TablesFixture::instance();
    for (auto _ : state) {
        auto engine = std::make_unique<BVP>();
        if (!engine->OpenProject(fx.file, false))
            state.SkipWithError(qPrintable(engine->LastError()));
        benchmark::DoNotOptimize(engine->Project());
        state.PauseTiming();
        // Destroying the engine here keeps its cost out of the figure; left to the end of the
        // scope, it would run with the timer on.
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TablesEngineOpen)->Unit(benchmark::kMillisecond);

void BM_ShowTableGrid(benchmark::State& state)
{
    Window window(TablesFixture::instance());
    brimvale::configuration::TablesPage& page = window.form->TablesPage();
    for (auto _ : state)
        page.ShowTableGrid();
    // The object rows the grid holds (the category rows not counted).
    int rows = 0;
    // Top-level rows are categories, so the sum of their children gives the number of objects.
    for (int i = 0; i < page.TopLevelRowCount(); ++i)
        rows += page.TopLevelRow(i)->childCount();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ShowTableGrid)->Unit(benchmark::kMillisecond);

void BM_GenerateClickOnTablesGroup(benchmark::State& state)
{
    Window window(TablesFixture::instance());
    brimvale::configuration::TablesPage& page = window.form->TablesPage();
    // The category row is looked up in the grid, so the grid has to be filled first.
    page.ShowTableGrid();
    brimvale::configuration::TableGridRow* tables =
        page.FindTreeListNode(QStringLiteral("Tables"), nullptr);
    const int column = page.Columns().Column(QStringLiteral("TableGenerateColumn"));
    for (auto _ : state)
        page.ToggleCell(tables, column);
    state.counters["objects"] = tables ? tables->childCount() : 0;
}
BENCHMARK(BM_GenerateClickOnTablesGroup)->Unit(benchmark::kMillisecond);

// A keystroke in the Caption cell of a table-grid row (near the last table), beside the
// engine's own name lookup and property write: at most three times that.
void BM_EngineLookupAndWrite(benchmark::State& state)
{
    Window window(TablesFixture::instance());
    const BVPDatabasePtr db = window.form->Engine()->Project()->Database();
    // Picks the last name but one: table_998 of 1,000 objects, table_18 of 20.
    const QString name = QStringLiteral("table_%1").arg(BaseTableCount() - 2);
    int i = 0;
    // The caption alternates between "ab" (i = 0) and "a" (i = 1), so no write repeats the value
    // before it.
    for (auto _ : state)
        db->Table(name)->SetTblCaption(i++ % 2 ? QStringLiteral("a") : QStringLiteral("ab"));
}
BENCHMARK(BM_EngineLookupAndWrite)->Unit(benchmark::kMicrosecond);

void BM_TableGridKeystroke(benchmark::State& state)
{
    Window window(TablesFixture::instance());
    brimvale::configuration::TablesPage& page = window.form->TablesPage();
    page.ShowTableGrid();
    // Finds the category first, then the object beneath it. The row and the two captions match
    // those of BM_EngineLookupAndWrite, which keeps the two figures comparable.
    brimvale::configuration::TableGridRow* row =
        page.FindTreeListNode(QStringLiteral("table_%1").arg(BaseTableCount() - 2),
                              page.FindTreeListNode(QStringLiteral("Tables"), nullptr));
    const int column = page.Columns().Column(QStringLiteral("TableCaptionColumn"));
    int i = 0;
    for (auto _ : state)
        page.TableGridEditChange(row, column, i++ % 2 ? QStringLiteral("a") : QStringLiteral("ab"),
                                 false);
}
BENCHMARK(BM_TableGridKeystroke)->Unit(benchmark::kMicrosecond);

// Object order on the project of 1,000 objects: BrowseData building the tree and the grid's rows,
// beside writing the order after a drag (the last table dropped before the first) and putting
// the "Tables" nodes in the engine's order; each of the two at most the rebuild.
void BM_OrderBrowseData(benchmark::State& state)
{
    Window window(TablesFixture::instance());
    for (auto _ : state)
        window.form->BrowseData();
}
BENCHMARK(BM_OrderBrowseData)->Unit(benchmark::kMillisecond);

void BM_SaveTableOrderAfterDrag(benchmark::State& state)
{
    Window window(TablesFixture::instance());
    brimvale::configuration::TablesPage& page = window.form->TablesPage();
    page.ShowTableGrid();
    brimvale::configuration::TableGridRow* tables =
        page.FindTreeListNode(QStringLiteral("Tables"), nullptr);
    page.SetCurrentRow(tables->child(0));
    for (auto _ : state) {
        state.PauseTiming();
        window.form->Engine()->Project()->Database()->Tables()->Select(tables->child(0)->Name());
        // The last row goes to the front on every pass: A B C D becomes D A B C, then C D A B.
        // Each timed save therefore meets an order different from the one just saved.
        page.Model()->MoveRow(tables->child(tables->childCount() - 1), tables->child(0));
        state.ResumeTiming();
        page.SaveTableOrder();
    }
}
BENCHMARK(BM_SaveTableOrderAfterDrag)->Unit(benchmark::kMillisecond);

void BM_UpdateTreeViewOrderTables(benchmark::State& state)
{
    Window window(TablesFixture::instance());
    const BVPTablesPtr tables = window.form->Engine()->Project()->Database()->Tables();
    brimvale::shell::ObjectTreePanel& tree = window.form->ObjectTree();
    // Opens the first five table nodes, so the reordering also has to deal with expanded nodes.
    // The category needs at least five children.
    for (int i = 0; i < 5; ++i)
        tree.CategoryNode(QStringLiteral("Tables"))->child(i)->setExpanded(true);
    for (auto _ : state) {
        // The list is copied, reversed and handed back untimed. Two passes restore the original
        // order, but each pass leaves the tree opposite to the engine, so there are always nodes
        // to move.
        state.PauseTiming();
        // The engine's order turned round, as a drag or a sort leaves it to follow.
        std::vector<BVPTablePtr> items = tables->items();
        std::reverse(items.begin(), items.end());
        tables->setItems(std::move(items));
        state.ResumeTiming();
        tree.UpdateTreeViewOrder(QStringLiteral("Tables"));
    }
}
BENCHMARK(BM_UpdateTreeViewOrderTables)->Unit(benchmark::kMillisecond);

} // namespace
