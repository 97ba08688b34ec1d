/*
 * Times two pairs of work: the lookup settings on one side and the engine alone on the other, on
 * the same generated projects. ProjectFixture and WideFixture each build a project once and save
 * it in a temporary folder. The engine benchmarks open that file with a bare BVP. The others go
 * through Window, which starts the application on the fixture's folder and opens the file in its
 * main form, and they point the form's LookupTablePanel at a field with RefreshLookupPanel before
 * the loop starts. A failure while building a fixture or a window ends the process through qFatal;
 * an engine error inside a benchmark goes to SkipWithError.
 */
#include "BenchSupport.h"

#include "configuration/ChildFieldsDialog.h"
#include "configuration/FieldsPage.h"
#include "configuration/LookupTablePanel.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/TableEditors.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <memory>

// The lookup settings side by side with the engine's own work:
// - focusing "Table name" on a project of 1,000 objects with 30 fields each (its list: the
//   loaded objects that are not reports) should take at most a tenth of the engine opening
//   that project (BM_LookupTableNameFocus against BM_LookupEngineOpen);
// - opening the child lookup fields of a 300-field SQLite table and confirming them should
//   take at most the engine's LoadTable of that table (BM_ChildFieldsOpenConfirm against
//   BM_ChildFieldsLoadTable).

namespace
{

using brimvale::bench::BaseTableCount;
using brimvale::platform::PropertyGrid;

constexpr int FieldCount = 30;

using brimvale::bench::WideFieldCount;

// The engine that makes the project lives only inside the constructor, so the benchmarks get
// everything from the saved file. The folder has to outlive them: Window also keeps its settings
// file and its base folder there.
struct ProjectFixture {
    QTemporaryDir dir;
    QString file;

    ProjectFixture()
    {
        file = dir.filePath(QStringLiteral("lookup.bvp"));
        BVP engine;
        engine.NewProject(QStringLiteral("lookup"));
        BVPProject& project = *engine.Project();
        project.setHasDatabase(true);
        BVPDatabase& db = *project.Database();
        db.SetDatabaseType(QStringLiteral("SQLITE"));
        // Nothing here creates missing.db; the project's tables are just the ones added below.
        db.SetPhysicalPath(dir.filePath(QStringLiteral("missing.db")));
        for (int t = 0, n = BaseTableCount(); t < n; ++t) {
            // Reports fall on t = 19, 39, ... 999, which makes 50 of 1,000 objects and leaves 950
            // for the table list. The 20 objects of smoke mode still contain one report, table_19.
            const bool report = t % 20 == 19;
            const BVPTablePtr table =
                db.Tables()->Add(QStringLiteral("table_%1").arg(t),
                                 report ? QStringLiteral("REPORT") : QStringLiteral("TABLE"));
            // Set by hand because no schema is read here; the table list takes loaded objects
            // only.
            table->SetTblLoaded(true);
            for (int f = 0; f < FieldCount; ++f) {
                const BVPFieldPtr field = table->Fields()->Add(
                    f == 0 ? QStringLiteral("id") : QStringLiteral("field_%1").arg(f));
                field->SetFldType(f == 0 ? 3 : 202);
                field->SetFldSupported(true);
                if (f == 1) {
                    field->SetFldEditTag(QStringLiteral("SELECT"));
                    field->SetFldLookupType(QStringLiteral("Table"));
                    // The links form a ring: with n = 1,000, table_0 points to table_1 and
                    // table_999 wraps round to table_0, so each link names an object that exists.
                    field->SetFldLinkTableName(QStringLiteral("table_%1").arg((t + 1) % n));
                    field->SetFldLinkFld(QStringLiteral("id"));
                }
            }
        }
        engine.SetMaxBackupCount(0);
        if (!engine.SaveProject(file))
            qFatal("cannot save the generated project: %s", qPrintable(engine.LastError()));
    }
    // Built on the first call and kept until the process ends. The benchmarks call it ahead of
    // their loops, so generating the project is not timed.
    static ProjectFixture& instance()
    {
        static ProjectFixture fixture;
        return fixture;
    }
};

// A complete application window on one project. The order of the members matters: scoped refers to
// messages, and app, declared after both, is destroyed while the recording message service is
// still there. form is a plain pointer to the window that CreateWindows returned, so it is valid
// only as long as app is.
struct Window {
    RecordingMessageService messages;
    ScopedMessageService scoped{messages};
    std::unique_ptr<brimvale::shell::TBrimvaleApp> app;
    brimvale::shell::TMainForm* form = nullptr;

    Window(const QTemporaryDir& dir, const QString& file)
    {
        // Qt needs its application object before the first widget is made.
        brimvale::bench::Application();
        QDir(dir.path()).mkpath(QStringLiteral("base"));
        app = std::make_unique<brimvale::shell::TBrimvaleApp>(dir.filePath("15.0.ini"));
        // The settings are written before CreateWindows so that they are already in place when the
        // windows are made.
        app->Settings().WriteString("Settings\\General", "GitPath", dir.filePath("base/"));
        app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        app->SetProgramFolder(dir.path());
        form = &app->CreateWindows();
        form->resize(1200, 800);
        form->show();
        if (!form->OpenProjFile(file, false))
            qFatal("cannot open the generated project");
    }
};

void BM_LookupEngineOpen(benchmark::State& state)
{
    const ProjectFixture& fx = ProjectFixture::instance();
    for (auto _ : state) {
        auto engine = std::make_unique<BVP>();
        if (!engine->OpenProject(fx.file, false))
            state.SkipWithError(qPrintable(engine->LastError()));
        benchmark::DoNotOptimize(engine->Project());
        state.PauseTiming();
        // Frees the project while the clock is stopped. Without this reset the destructor would
        // run at the end of the iteration, inside the measured time.
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LookupEngineOpen)->Unit(benchmark::kMillisecond);

void BM_LookupTableNameFocus(benchmark::State& state)
{
    const ProjectFixture& fx = ProjectFixture::instance();
    Window window(fx.dir, fx.file);
    const BVPPtr engine = window.form->Engine();
    const BVPTablePtr table = engine->Project()->Database()->Tables()->Find("table_0");
    brimvale::configuration::LookupTablePanel& panel = window.form->FieldsPage().LookupTable();
    panel.RefreshLookupPanel(table, table->Fields()->Item(1));
    PropertyGrid& grid = *panel.vgLookupTable();
    brimvale::platform::PropertyGridRow* row = grid.Row(QStringLiteral("vgrLinkTableName"));
    for (auto _ : state) {
        state.PauseTiming();
        // Leaves the grid with no current row, so that each timed SetFocusedRow moves the focus to
        // the row anew instead of finding it there from the iteration before.
        grid.Tree()->setCurrentItem(nullptr);
        state.ResumeTiming();
        grid.SetFocusedRow(row);
    }
    state.counters["entries"] = double(row->Items().size());
}
BENCHMARK(BM_LookupTableNameFocus)->Unit(benchmark::kMillisecond);

// A real SQLite file with one wide table, and the project made by connecting to it. Both stay in
// the folder, as the saved project refers to the database by its path.
struct WideFixture {
    QTemporaryDir dir;
    QString database;
    QString file;

    WideFixture()
    {
        database = dir.filePath(QStringLiteral("wide.db"));
        {
            // The connection has a block of its own because Qt requires that no QSqlDatabase or
            // query still uses a connection when removeDatabase drops it.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wide"));
            db.setDatabaseName(database);
            if (!db.open())
                qFatal("cannot create the wide table");
            QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY")};
            // Starts at 1 because id is already the first column, so the table has
            // WideFieldCount() columns in all. Multiples of three are integers: c1 and c2 are
            // VARCHAR(40), c3 is INTEGER.
            for (int f = 1; f < WideFieldCount(); ++f)
                columns << QStringLiteral("c%1 %2").arg(f).arg(f % 3 ? "VARCHAR(40)" : "INTEGER");
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE wide (%1)").arg(columns.join(", ")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("wide"));
        file = dir.filePath(QStringLiteral("wide.bvp"));
        BVP engine;
        engine.NewProject(QStringLiteral("wide"));
        // Connecting has to come after the table is created and before the lookups by name below,
        // which rely on the project knowing wide and its columns.
        if (!engine.ConnectDatabase(QString(), QStringLiteral("SQLITE"), QString(), database, false,
                                    QString(), QString(), QString(), QString(), QString(),
                                    QString(), QString(), QString(), QString(), QString()))
            qFatal("cannot connect: %s", qPrintable(engine.LastError()));
        // A third of the fields already depend on c1.
        const BVPTablePtr wide = engine.Project()->Database()->Tables()->Find("wide");
        // The parent looks up its own table, with id as the link field and c2 as the display
        // field, so one table is enough for the whole set-up.
        const BVPFieldPtr parent = wide->Fields()->Item("c1");
        parent->SetFldEditTag(QStringLiteral("SELECT"));
        parent->SetFldLookupType(QStringLiteral("Table"));
        parent->SetFldLinkTableName(QStringLiteral("wide"));
        parent->SetFldLinkFld(QStringLiteral("id"));
        parent->SetFldLinkDispFld1(QStringLiteral("c2"));
        // With 300 fields f takes the values 3, 6, ... 297, which gives 99 dependent fields.
        for (int f = 3; f < WideFieldCount(); f += 3)
            wide->Fields()->Item(f)->SetFldParentFld1(QStringLiteral("c1"));
        engine.SetMaxBackupCount(0);
        if (!engine.SaveProject(file))
            qFatal("cannot save: %s", qPrintable(engine.LastError()));
    }
    static WideFixture& instance()
    {
        static WideFixture fixture;
        return fixture;
    }
};

void BM_ChildFieldsLoadTable(benchmark::State& state)
{
    const WideFixture& fx = WideFixture::instance();
    BVP engine;
    // The project is opened once, outside the loop; the iterations load the table again and again
    // into this one engine, so opening adds nothing to the figure.
    if (!engine.OpenProject(fx.file, false))
        state.SkipWithError(qPrintable(engine.LastError()));
    for (auto _ : state) {
        if (!engine.LoadTable(QStringLiteral("wide")))
            state.SkipWithError(qPrintable(engine.LastError()));
    }
    state.counters["fields"] =
        engine.Project()->Database()->Tables()->Find(QStringLiteral("wide"))->Fields()->Count();
}
BENCHMARK(BM_ChildFieldsLoadTable)->Unit(benchmark::kMillisecond);

// Argument 0: the dialog is filled and confirmed without being painted; 1: it is also shown
// and painted once before OK.
void BM_ChildFieldsOpenConfirm(benchmark::State& state)
{
    const bool paint = state.range(0) != 0;
    const WideFixture& fx = WideFixture::instance();
    Window window(fx.dir, fx.file);
    const BVPTablePtr wide = window.form->Engine()->Project()->Database()->Tables()->Find("wide");
    brimvale::configuration::LookupTablePanel& panel = window.form->FieldsPage().LookupTable();
    brimvale::configuration::LookupPanelContext context;
    context.tables = window.form->TableEditors().Context();
    // Stands in for the modal run of the dialog: it returns Accepted at once, where a real one
    // would wait for a click. The panel then carries on as after OK. Showing the dialog is not
    // enough for a paint, so the events are processed before it returns.
    context.tables.execDialog = [paint](QDialog& dialog) {
        if (paint) {
            dialog.show();
            QCoreApplication::processEvents();
        }
        return int(QDialog::Accepted);
    };
    context.fieldGrid = window.form->FieldsPage().FieldGrid();
    context.fieldColumns = &window.form->FieldsPage().Columns();
    panel.SetContext(context);
    // c1 is the field that the fixture made the parent of the others, so the dialog opens with
    // dependent fields already present.
    panel.RefreshLookupPanel(wide, wide->Fields()->Item("c1"));
    for (auto _ : state)
        panel.dxBarBtnLookupAdvancedClick();
    // The fields the dialog offered: those of the table.
    state.counters["fields"] = wide->Fields()->Count();
}
BENCHMARK(BM_ChildFieldsOpenConfirm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
