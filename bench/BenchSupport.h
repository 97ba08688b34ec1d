#pragma once

#include <QString>
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QTemporaryDir;

// What the benchmarks share: the sizes they run at, the fixtures kept for the run (released
// before the application object goes), the databases and projects they work on, and peak
// memory measured around a piece of work.
namespace brimvale::bench
{

// Smoke mode (environment BRIMVALE_BENCH_SMOKE=1, as CI runs it): small sizes, so a run only
// proves that every benchmark still works.
bool SmokeMode();
// The size of the fixed-size benchmarks: 1,000 tables (20 in smoke mode).
int BaseTableCount();
// The sizes of the growth benchmarks: 1,000 and 5,000 tables (20 and 100 in smoke mode).
std::vector<int> ScaleSizes();
// Those sizes as the benchmark's argument.
void ScaleArgs(benchmark::internal::Benchmark* b);
// Each of those sizes with a second argument 0 and 1 (dynamic loading off and on).
void ScaleArgsDynamic(benchmark::internal::Benchmark* b);
// The 10 tables a synchronisation finds changed (2 in smoke mode).
int ChangedTableCount();
// The fields of the wide table of the field benchmarks: 300 (30 in smoke mode).
int WideFieldCount();
// The fields of the field benchmarks' table of many fields: 1,000 (50 in smoke mode).
int ManyFieldCount();
// The fields a field-properties command changes at once: 1,000 (20 in smoke mode).
int SelectedFieldCount();
// Whether object t of a generated project (not made from a database) is a view: every tenth.
inline bool IsGeneratedView(int t)
{
    return t % 10 == 9;
}

// The application object main() made (the tree benchmarks need one).
QApplication& Application();

// Fixtures live until ReleaseFixtures(), which main() calls before the application goes.
std::shared_ptr<void>& FixtureSlot(const std::string& key);
void ReleaseFixtures();

template <typename T>
T& Fixture(const std::string& key, const std::function<std::unique_ptr<T>()>& make)
{
    std::shared_ptr<void>& slot = FixtureSlot(key);
    if (!slot)
        slot = std::shared_ptr<T>(make());
    return *static_cast<T*>(slot.get());
}

// A SQLite database the way real ones look: `tables` tables of 30 columns whose types,
// lengths, nullability, defaults and keys vary from column to column and table to table
// (integer and text keys, composite keys, tables without rowid, numeric, date, Boolean,
// binary and memo columns), and a view for every 50 tables (RealViewCount). With `changed` above
// 0, that many tables (spread evenly) have one column more, as after a schema change.
void MakeRealDatabase(const QString& path, int tables, int changed = 0);
// The columns of each table MakeRealDatabase makes (and of its views).
inline constexpr int RealColumnCount = 30;
// The views MakeRealDatabase adds to `tables` tables: one on table 0, 50, 100, ... but the last.
int RealViewCount(int tables);

// A project made the way a user makes one: a new project connected to the SQLite file (every
// table read), a few settings changed, saved to `projectFile`. Fails the process on error.
void MakeConnectedProject(const QString& databaseFile, const QString& projectFile);
// A node script (returned: its path) that writes the files under `site` back to the same
// places from one blob and its index, making the folders it needs as it goes, as the generator
// does: the baseline of the generation benchmarks. With `waitsForStart` it says "ready" once
// loaded and writes only after a line on its input, so that a run can time the writing alone.
QString WriteBaseline(const QString& folder, const QString& site, bool waitsForStart);

// To profile the generator on its own (environment BRIMVALE_BENCH_KEEP set): KeepFolder keeps
// `dir` after the run and prints its path after `what`; KeepScript then copies the generation
// script's files (its script and data, whose folder goes with the engine) into `folder`.
void KeepFolder(QTemporaryDir& dir, const char* what);
void KeepScript(const QString& script, const QString& folder);

// The peak of the process's resident memory above what it held before, in megabytes, while
// `work` runs (freed memory is handed back first, so earlier runs do not hide the cost);
// negative when the system cannot tell.
double PeakMegabytes(const std::function<void()>& work);

// The SQLite ODBC driver library, named by path so no odbcinst.ini is needed.
extern const char* const OdbcDriverLibrary;

} // namespace brimvale::bench
