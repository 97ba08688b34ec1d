#include "BenchSupport.h"

#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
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
                                 brimvale::bench::IsGeneratedView(t) ? QStringLiteral("VIEW")
                                                                     : QStringLiteral("TABLE"));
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

// The main window over a project made by connecting a real SQLite database: opening it, opening
// the whole tree from the keyboard ("*" on the root) and synchronising with the unchanged
// database after selecting a table, each with the events it leaves behind, as a user goes
// through them. Run it on a
// display (QT_QPA_PLATFORM=xcb) to include the window system. The figures per step are
// counters; the iteration time is their sum.
struct WindowProject {
    QTemporaryDir dir;
    QString database;
    QString file;
};

WindowProject& WindowFixture(int tables)
{
    return brimvale::bench::Fixture<WindowProject>(
        "window-project-" + std::to_string(tables), [tables] {
            auto p = std::make_unique<WindowProject>();
            p->database = p->dir.filePath(QStringLiteral("shop.db"));
            p->file = p->dir.filePath(QStringLiteral("shop.bvp"));
            brimvale::bench::MakeRealDatabase(p->database, tables);
            brimvale::bench::MakeConnectedProject(p->database, p->file);
            QDir(p->dir.path()).mkpath(QStringLiteral("base"));
            return p;
        });
}

double Lap(QElapsedTimer& clock)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    return ms;
}

void BM_TreeWindowOpenExpandSync(benchmark::State& state)
{
    brimvale::bench::Application();
    const WindowProject& fx = WindowFixture(int(state.range(0)));
    RecordingMessageService messages;
    const ScopedMessageService scoped(messages);
    double open = 0, expand = 0, sync = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<brimvale::shell::TBrimvaleApp>(fx.dir.filePath("15.0.ini"));
        app->Settings().WriteString("Settings\\General", "GitPath", fx.dir.filePath("base/"));
        app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        app->SetProgramFolder(fx.dir.path());
        brimvale::shell::TMainForm& form = app->CreateWindows();
        form.resize(1400, 900);
        form.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        if (!form.OpenProjFile(fx.file, false))
            state.SkipWithError("the project did not open");
        const double opened = Lap(clock);
        QTreeWidget* tree = form.TreeView1();
        tree->setFocus();
        tree->setCurrentItem(tree->topLevelItem(0));
        QCoreApplication::processEvents();
        clock.restart();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
        QCoreApplication::sendEvent(tree, &key);
        const double expanded = Lap(clock);
        state.PauseTiming();
        rows = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++rows;
        // A user looks at a table before synchronising: the selection handler runs.
        if (QTreeWidgetItem* tables = tree->topLevelItem(0)->child(0); tables->childCount() > 0)
            tree->setCurrentItem(tables->child(0));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        clock.restart();
        if (!form.SynchronizeDB(false))
            state.SkipWithError("the synchronisation failed");
        const double synchronised = Lap(clock);
        state.SetIterationTime((opened + expanded + synchronised) / 1000);
        open += opened;
        expand += expanded;
        sync += synchronised;

        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = open / n;
    state.counters["expand_ms"] = expand / n;
    state.counters["sync_ms"] = sync / n;
    state.counters["expanded_nodes"] = rows;
}
BENCHMARK(BM_TreeWindowOpenExpandSync)
    ->Apply(brimvale::bench::ScaleArgs)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
