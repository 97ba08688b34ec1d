/*
 * Times work on table fields twice, once through the application's main window and once through a
 * bare engine, so that the cost the interface adds can be read from the two figures. A generated
 * SQLite table and a saved project are the common input, reached through Fields(). The engine
 * benchmarks open the project in a BVP of their own, the others through a Window, so no in-memory
 * project passes from one benchmark to the next. Opening, showing and focusing come before the
 * timing loop. No ratio is computed here: the limits are checked by comparing the reported times.
 */
#include "BenchSupport.h"

#include "configuration/FieldGridModel.h"
#include "configuration/FieldsPage.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>

// The Fields tab side by side with the engine:
// - ShowFieldGrid of a 300-column SQLite table with the focus change that follows, against the
//   engine's LoadTable of that table (at most 3 times);
// - a "Page No." sort of those rows with SaveFieldOrder (at most 1 time LoadTable);
// - Select all on a column of a 1,000-field object, against writing the same property on those
//   fields straight through the engine (at most 3 times).

namespace
{

using brimvale::bench::ManyFieldCount;
using brimvale::bench::WideFieldCount;

// Both strings are paths inside dir, and QTemporaryDir deletes its folder when destroyed, so the
// fixture must outlive any engine or window that opened them.
struct FieldsFixture {
    QTemporaryDir dir;
    QString database;
    QString project;

    // Works in two stages, first the database and then the project that refers to it. A failure at
    // either stage ends the process through qFatal, so the benchmarks never see a half-built
    // fixture.
    FieldsFixture()
    {
        database = dir.filePath(QStringLiteral("wide.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("fields-bench"));
            db.setDatabaseName(database);
            if (!db.open())
                qFatal("cannot create %s", qPrintable(database));
            // The index c % 9 must stay in step with the nine entries: col_1 is INTEGER, col_8 is
            // DATETIME and col_9 starts again at VARCHAR(40).
            static const char* const types[] = {"VARCHAR(40)", "INTEGER", "DECIMAL(10,2)",
                                                "DATE",        "BOOLEAN", "TEXT",
                                                "BLOB",        "DOUBLE",  "DATETIME"};
            QString sql = QStringLiteral("CREATE TABLE wide (id INTEGER PRIMARY KEY");
            // Starts at 1 because id already counts as a column: a count of 300 gives id and col_1
            // to col_299.
            for (int c = 1; c < WideFieldCount(); ++c)
                sql += QStringLiteral(", col_%1 %2").arg(c).arg(QLatin1String(types[c % 9]));
            sql += u')';
            QSqlQuery query(db);
            if (!query.exec(sql))
                qFatal("cannot create the table: %s", qPrintable(query.lastError().text()));
            db.close();
        }
        // The inner block has destroyed the query and the connection handle by now. Qt requires
        // that before a connection is removed, otherwise it warns that the connection is still in
        // use.
        QSqlDatabase::removeDatabase(QStringLiteral("fields-bench"));
        project = dir.filePath(QStringLiteral("wide.bvp"));
        BVP engine;
        engine.NewProject(QStringLiteral("wide"));
        if (!engine.ConnectDatabase(QString(), QStringLiteral("SQLITE"), QString(), database, false,
                                    QString(), QString(), QString(), QString(), QString(),
                                    QString(), QString(), QString(), QString(), QString()))
            qFatal("cannot connect: %s", qPrintable(engine.LastError()));
        // A second object with many fields, kept in the project only.
        const BVPTablePtr many =
            engine.Project()->Database()->Tables()->Add(QStringLiteral("many"), "TABLE");
        // The SQLite file has no table of this name to read fields from, so the flag is set by
        // hand and the loop below supplies them.
        many->SetTblLoaded(true);
        for (int f = 0; f < ManyFieldCount(); ++f) {
            const BVPFieldPtr field = many->Fields()->Add(QStringLiteral("field_%1").arg(f));
            // Fields 0, 7, 14 and so on get type 128, the others 202. With 1,000 fields that makes
            // 143 of the first kind; field_1, which the grid benchmark focuses, is of the second.
            field->SetFldType(f % 7 == 0 ? 128 : 202);
            field->SetFldAttributes(4);
            field->SetFldSupported(true);
        }
        engine.SetMaxBackupCount(0);
        if (!engine.SaveProject(project))
            qFatal("cannot save: %s", qPrintable(engine.LastError()));
    }
};

FieldsFixture& Fields()
{
    return brimvale::bench::Fixture<FieldsFixture>(
        "fields", [] { return std::make_unique<FieldsFixture>(); });
}

// Member order matters, as destruction runs backwards: the application goes first, while scoped is
// still alive, then scoped, and last the messages object it was built on. The form pointer is
// never deleted here.
struct Window {
    RecordingMessageService messages;
    ScopedMessageService scoped{messages};
    std::unique_ptr<brimvale::shell::TBrimvaleApp> app;
    brimvale::shell::TMainForm* form = nullptr;

    explicit Window(const FieldsFixture& fx)
    {
        // Qt needs its application object before any widget is constructed, so this precedes
        // CreateWindows.
        brimvale::bench::Application();
        QDir(fx.dir.path()).mkpath(QStringLiteral("base"));
        app = std::make_unique<brimvale::shell::TBrimvaleApp>(fx.dir.filePath("15.0.ini"));
        // Both settings are written before the windows are created, so they are in place for any
        // code that reads them during construction. Windows on the same fixture name the same ini
        // path.
        app->Settings().WriteString("Settings\\General", "GitPath", fx.dir.filePath("base/"));
        app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        app->SetProgramFolder(fx.dir.path());
        form = &app->CreateWindows();
        form->resize(1200, 800);
        form->show();
        if (!form->OpenProjFile(fx.project, false))
            qFatal("cannot open the generated project");
    }
};

// The same open project is loaded into again on each pass, so passes after the first meet a table
// that already has its fields. The counter is read after the last one.
void BM_FieldsEngineLoadTable(benchmark::State& state)
{
    const FieldsFixture& fx = Fields();
    BVP engine;
    if (!engine.OpenProject(fx.project, false))
        qFatal("cannot open: %s", qPrintable(engine.LastError()));
    for (auto _ : state) {
        if (!engine.LoadTable(QStringLiteral("wide")))
            state.SkipWithError(qPrintable(engine.LastError()));
    }
    state.counters["fields"] =
        engine.Project()->Database()->Tables()->Find(QStringLiteral("wide"))->Fields()->Count();
}
BENCHMARK(BM_FieldsEngineLoadTable)->Unit(benchmark::kMillisecond);

void BM_ShowFieldGrid(benchmark::State& state)
{
    Window window(Fields());
    brimvale::configuration::FieldsPage& page = window.form->FieldsPage();
    for (auto _ : state) {
        page.ShowFieldGrid(QStringLiteral("wide"), true);
        page.FocusField(QStringLiteral("col_1")); // the focus change that follows
        // Qt queues paint requests as events. Without handling them inside the loop, the drawing
        // would fall outside the measured time.
        QApplication::processEvents();            // and the repaint
    }
    state.counters["rows"] = page.FieldModel()->rowCount();
}
BENCHMARK(BM_ShowFieldGrid)->Unit(benchmark::kMillisecond);

void BM_PageNoSortWithSaveFieldOrder(benchmark::State& state)
{
    Window window(Fields());
    brimvale::configuration::FieldsPage& page = window.form->FieldsPage();
    page.ShowFieldGrid(QStringLiteral("wide"), true);
    const BVPTablePtr table =
        window.form->Engine()->Project()->Database()->Tables()->Find(QStringLiteral("wide"));
    int i = 0;
    // Gives page numbers 1, 3, 5, 2, 4 and then repeats: for i = 1, 7 % 5 is 2, plus 1 is 3.
    // Neighbours differ, so there is work to sort, and 300 fields share five values, 60 to each,
    // so ties are common.
    for (const BVPFieldPtr& field : table->Fields()->items())
        field->SetFldPageNo(1 + (i++ * 7) % 5);
    const int column = page.Columns().Column(QStringLiteral("PageColumn"));
    std::vector<int> reversed(size_t(page.FieldModel()->rowCount()));
    // Filling through reverse iterators puts 0 in the last place: four rows give 3, 2, 1, 0.
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    for (auto _ : state) {
        state.PauseTiming();
        page.FieldModel()->Reorder(reversed); // a fresh order to sort each time
        // This save belongs to the untimed preparation. The measured part is the column click
        // alone, with whatever saving it sets off.
        page.SaveFieldOrder();
        state.ResumeTiming();
        page.FieldGridColumnClick(column);
    }
    state.counters["rows"] = page.FieldModel()->rowCount();
}
BENCHMARK(BM_PageNoSortWithSaveFieldOrder)->Unit(benchmark::kMillisecond);

void BM_SelectAllEngineDirect(benchmark::State& state)
{
    const FieldsFixture& fx = Fields();
    BVP engine;
    if (!engine.OpenProject(fx.project, false))
        qFatal("cannot open: %s", qPrintable(engine.LastError()));
    const BVPTablePtr table = engine.Project()->Database()->Tables()->Find(QStringLiteral("many"));
    // Flipping the value after each pass makes every later pass write something different from
    // what is stored. The grid benchmark flips in the same way, so the two do like work.
    bool value = true;
    for (auto _ : state) {
        for (const BVPFieldPtr& field : table->Fields()->items())
            field->SetFldList(value);
        value = !value;
    }
    state.counters["fields"] = table->Fields()->Count();
}
BENCHMARK(BM_SelectAllEngineDirect)->Unit(benchmark::kMicrosecond);

void BM_SelectAllOnFieldGrid(benchmark::State& state)
{
    Window window(Fields());
    brimvale::configuration::FieldsPage& page = window.form->FieldsPage();
    page.ShowFieldGrid(QStringLiteral("many"), true);
    page.FocusField(QStringLiteral("field_1"));
    // FieldGridSetAll takes a value but no column, so the column has to be chosen beforehand
    // through the current cell. FocusedRow() is read here, so FocusField must come first.
    page.FieldGrid()->setCurrentIndex(page.FieldModel()->index(
        page.FocusedRow(), page.Columns().Column(QStringLiteral("ListColumn"))));
    // Called once before the loop, so the cost of preparing the menu stays out of the figure.
    page.FieldGridPopupMenuPopup(1);
    bool value = true;
    for (auto _ : state) {
        page.FieldGridSetAll(value);
        value = !value;
    }
    state.counters["fields"] = page.FieldModel()->rowCount();
}
BENCHMARK(BM_SelectAllOnFieldGrid)->Unit(benchmark::kMicrosecond);

} // namespace
