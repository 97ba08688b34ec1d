// Schema reading of a large SQLite database (1,000 tables of 30 columns, a few views; 20 tables
// in smoke mode) through QSQLITE and through QODBC with the SQLite ODBC driver, against the
// bare catalog queries of the same driver. The *Ratio benchmarks time both in the same loop and
// report full / bare. The reading benchmarks run on one connection (argument 0) and on a fresh
// connection per run (argument 1), which is what a user's read pays: the driver reads the
// schema anew for each connection.

#include "BenchSupport.h"

#include "engine/DbConnection.h"
#include "engine/SchemaReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <memory>

using namespace brimvale::engine;

namespace
{

// Counts the id column too: benchDatabase() adds c1 to c29 after it, which makes 30.
constexpr int kColumns = 30;
// Each view vN selects from tN, so BaseTableCount() must not fall below this number.
constexpr int kViews = 10;
const char* const kOdbcDriverLibrary = brimvale::bench::OdbcDriverLibrary;

// Picked by column number modulo 10: c1 is INTEGER, c9 is NVARCHAR(100), and the first entry is
// not used until c10.
const char* const kColumnTypes[] = {"VARCHAR(50)", "INTEGER",  "TEXT",    "REAL", "NUMERIC(10,2)",
                                    "DATE",        "DATETIME", "BOOLEAN", "BLOB", "NVARCHAR(100)"};

// The database file, made once per process.
const QString& benchDatabase()
{
    // Static, so the folder lives until the process ends; QTemporaryDir deletes it with the
    // database when destroyed.
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    // A non-empty path doubles as the "already made" flag, so later callers get the same file at
    // no cost.
    if (!path.isEmpty())
        return path;
    dir = std::make_unique<QTemporaryDir>();
    path = dir->filePath(QStringLiteral("schema-bench.db"));
    {
        // The inner block ends the lives of db and q before removeDatabase() below, which would
        // otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench-create");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // One transaction around all the CREATE statements; without it SQLite would commit, and
        // sync to disk, once per table.
        db.transaction();
        for (int t = 0, n = brimvale::bench::BaseTableCount(); t < n; ++t) {
            QString sql = QStringLiteral("CREATE TABLE t%1 (id INTEGER PRIMARY KEY").arg(t);
            for (int c = 1; c < kColumns; ++c) {
                sql += QStringLiteral(", c%1 %2")
                           .arg(c)
                           .arg(QLatin1String(kColumnTypes[c % std::size(kColumnTypes)]));
                // Hits c7, c14, c21 and c28, so the reader also meets NOT NULL flags and default
                // values on four different types.
                if (c % 7 == 0)
                    sql += QStringLiteral(" NOT NULL DEFAULT 0");
            }
            sql += u')';
            // A database with missing tables would give meaningless timings, so the whole process
            // stops here.
            if (!q.exec(sql))
                qFatal("%s", qPrintable(q.lastError().text()));
        }
        // arg() replaces both %1 marks with the same number: v3 reads t3.
        for (int v = 0; v < kViews; ++v)
            q.exec(QStringLiteral("CREATE VIEW v%1 AS SELECT id, c1, c2 FROM t%1").arg(v));
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-create"));
    return path;
}

// The first call builds the database through benchDatabase(). The benchmarks evaluate this before
// their timed loops, so that cost stays out of the results.
TConnectionInfo sqliteValues()
{
    TConnectionInfo v;
    v.dbType = QStringLiteral("SQLITE");
    v.dbPhyPath = benchDatabase();
    return v;
}

TConnectionInfo odbcValues()
{
    TConnectionInfo v;
    v.dbType = QStringLiteral("CONNECTIONSTRING");
    // The driver library by path: no odbcinst.ini needed.
    v.dbConnStr = QStringLiteral("Driver=%1;Database=%2")
                      .arg(QLatin1String(kOdbcDriverLibrary), benchDatabase());
    return v;
}

// On failure the benchmark is already marked as skipped with the driver's message; the caller must
// then leave its function or loop without doing any work.
bool openOrSkip(benchmark::State& state, DbConnection& c, const TConnectionInfo& v)
{
    if (!c.open(v)) {
        state.SkipWithError(qPrintable(c.errorText()));
        return false;
    }
    return true;
}

// The catalog statements the QSQLITE reader runs, rows fetched and nothing else done.
size_t bareSqliteCatalog(const QSqlDatabase& db)
{
    // Both result sets are counted. In smoke mode, 20 tables and 10 views give 30 object rows,
    // then 20 * 30 + 10 * 3 = 630 column rows, 660 in total.
    size_t rows = 0;
    QSqlQuery q(db);
    // Forward-only keeps the driver from caching rows that are never visited again, which would
    // add to the bare time.
    q.setForwardOnly(true);
    // The ESCAPE clause makes the underscore literal. Unescaped, it matches any one character, and
    // a user table named "sqlitex" would be left out too.
    q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN "
                          "('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (q.next())
        ++rows;
    q.exec(QStringLiteral(
        "SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, p.hidden "
        "FROM sqlite_master AS m JOIN pragma_table_xinfo(m.name) AS p "
        "WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (q.next())
        ++rows;
    return rows;
}

// The naive way: the object list, then PRAGMA table_info per object.
size_t naiveSqliteCatalog(const QSqlDatabase& db)
{
    size_t rows = 0;
    QStringList names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
    while (q.next())
        names << q.value(0).toString();
    for (const QString& name : names) {
        QString quoted = name;
        // Doubling embedded quotes keeps a name containing one valid inside the quoted identifier.
        quoted.replace(u'"', QLatin1String("\"\""));
        q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
        while (q.next())
            ++rows;
    }
    return rows;
}

// Needs an open QODBC connection. The variant holds the handle itself, so constData() points at
// the handle and has to be dereferenced while h is still alive.
SQLHDBC odbcHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    return *static_cast<SQLHANDLE const*>(h.constData());
}

// The catalog calls an ODBC reader cannot do without: SQLTables, SQLColumns over all tables
// and SQLPrimaryKeys per table, rows fetched and nothing else done.
size_t bareOdbcCatalog(const QSqlDatabase& db)
{
    const SQLHDBC dbc = odbcHandle(db);
    // One statement handle serves all the catalog calls. Each result set must be closed with
    // SQL_CLOSE before the next call, or the driver manager reports an invalid cursor state.
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    size_t rows = 0;
    std::vector<std::u16string> tables;
    SQLTablesW(st, nullptr, 0, nullptr, 0, (SQLWCHAR*)u"%", SQL_NTS, (SQLWCHAR*)u"TABLE,VIEW",
               SQL_NTS);
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        // SQLGetData takes the buffer size in bytes, hence sizeof and not 256. A longer name would
        // arrive cut off but still terminated.
        SQLWCHAR name[256];
        SQLLEN ind = 0;
        SQLGetData(st, 3, SQL_C_WCHAR, name, sizeof(name), &ind);
        // Copied into a string because the buffer is gone by the next row. The cast requires
        // SQLWCHAR to be 16 bits wide.
        tables.emplace_back(reinterpret_cast<const char16_t*>(name));
        ++rows;
    }
    SQLFreeStmt(st, SQL_CLOSE);
    SQLColumnsW(st, nullptr, 0, nullptr, 0, (SQLWCHAR*)u"%", SQL_NTS, (SQLWCHAR*)u"%", SQL_NTS);
    while (SQL_SUCCEEDED(SQLFetch(st)))
        ++rows;
    SQLFreeStmt(st, SQL_CLOSE);
    // SQLPrimaryKeys accepts no search pattern for the table name, so it takes one call per name.
    // Views are in the list too: 30 calls in smoke mode.
    for (const auto& t : tables) {
        SQLPrimaryKeysW(st, nullptr, 0, nullptr, 0, (SQLWCHAR*)t.c_str(), SQL_NTS);
        while (SQL_SUCCEEDED(SQLFetch(st)))
            ++rows;
        SQLFreeStmt(st, SQL_CLOSE);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rows;
}

// Runs `work` on one connection for every run (argument 0) or on a fresh one per run (1).
template <typename Work>
void readLoop(benchmark::State& state, const TConnectionInfo& values, Work work)
{
    const bool fresh = state.range(0) != 0;
    DbConnection shared;
    // The shared connection is opened before the loop, so connecting is not timed in this mode.
    if (!fresh && !openOrSkip(state, shared, values))
        return;
    for (auto _ : state) {
        if (!fresh) {
            work(shared);
            continue;
        }
        // Declared inside the loop body, so opening and closing the connection are both part of
        // each timed run.
        DbConnection c;
        if (!openOrSkip(state, c, values))
            break;
        work(c);
    }
}

// A table away from both ends of the numbering: t500 of 1,000, t10 of 20 in smoke mode.
QString middleTable()
{
    return QStringLiteral("t%1").arg(brimvale::bench::BaseTableCount() / 2);
}

// Returns the number of fields over all tables read, which gives DoNotOptimize a result that
// depends on the whole read; 0 if the read fails.
size_t fullRead(const DbConnection& c)
{
    SchemaReader reader(c);
    std::vector<SchemaTable> tables;
    if (!reader.readAllTables(tables))
        return 0;
    size_t fields = 0;
    for (const auto& t : tables)
        fields += t.fields.size();
    return fields;
}

void BM_SchemaRead_Sqlite(benchmark::State& state)
{
    readLoop(state, sqliteValues(),
             [](const DbConnection& c) { benchmark::DoNotOptimize(fullRead(c)); });
}

void BM_CatalogBare_Sqlite(benchmark::State& state)
{
    DbConnection c;
    if (!openOrSkip(state, c, sqliteValues()))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(bareSqliteCatalog(c.database()));
}

void BM_CatalogNaive_Sqlite(benchmark::State& state)
{
    DbConnection c;
    if (!openOrSkip(state, c, sqliteValues()))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(naiveSqliteCatalog(c.database()));
}

// The driver file is checked first, so a machine without it skips before odbcValues() builds the
// database.
void BM_SchemaRead_Odbc(benchmark::State& state)
{
    if (!QFileInfo::exists(QLatin1String(kOdbcDriverLibrary))) {
        state.SkipWithError("SQLite ODBC driver not installed");
        return;
    }
    readLoop(state, odbcValues(),
             [](const DbConnection& c) { benchmark::DoNotOptimize(fullRead(c)); });
}

void BM_CatalogBare_Odbc(benchmark::State& state)
{
    if (!QFileInfo::exists(QLatin1String(kOdbcDriverLibrary))) {
        state.SkipWithError("SQLite ODBC driver not installed");
        return;
    }
    DbConnection c;
    if (!openOrSkip(state, c, odbcValues()))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(bareOdbcCatalog(c.database()));
}

// Full read and bare catalog in the same loop; manual time is the full read's.
template <typename Bare>
void ratioLoop(benchmark::State& state, const TConnectionInfo& values, Bare bare)
{
    DbConnection c;
    if (!openOrSkip(state, c, values))
        return;
    double fullSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        // Three clock readings split the iteration: t0 to t1 is the bare catalog, t1 to t2 the
        // full read on the same connection.
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare(c.database()));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fullRead(c));
        const auto t2 = std::chrono::steady_clock::now();
        const double b = std::chrono::duration<double>(t1 - t0).count();
        const double f = std::chrono::duration<double>(t2 - t1).count();
        bareSeconds += b;
        fullSeconds += f;
        // Takes effect through UseManualTime() at registration; the bare time shows up only in the
        // counters.
        state.SetIterationTime(f);
    }
    // Seconds summed over the loop, turned into mean milliseconds per iteration.
    state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1000 / double(state.iterations()));
    state.counters["full_ms"] = benchmark::Counter(fullSeconds * 1000 / double(state.iterations()));
    // A ratio of totals, not a mean of ratios: bare runs of 1 and 3 with full runs of 4 and 6 give
    // 10 / 4 = 2.5, not 3. A zero bare time yields 0 instead of a division by zero.
    state.counters["ratio"] = benchmark::Counter(bareSeconds > 0 ? fullSeconds / bareSeconds : 0);
}

void BM_SchemaRatio_Sqlite(benchmark::State& state)
{
    ratioLoop(state, sqliteValues(), bareSqliteCatalog);
}

void BM_SchemaRatio_Odbc(benchmark::State& state)
{
    if (!QFileInfo::exists(QLatin1String(kOdbcDriverLibrary))) {
        state.SkipWithError("SQLite ODBC driver not installed");
        return;
    }
    ratioLoop(state, odbcValues(), bareOdbcCatalog);
}

// One table on demand (dynamic loading): the cost of readTable in a 1,000-table database.
void readOneTable(const DbConnection& c)
{
    // A new reader for each run, so nothing kept in the reader object carries over from one run to
    // the next.
    SchemaReader reader(c);
    SchemaTable t;
    benchmark::DoNotOptimize(reader.readTable(middleTable(), t));
}

void BM_SchemaReadOneTable_Sqlite(benchmark::State& state)
{
    readLoop(state, sqliteValues(), readOneTable);
}

void BM_SchemaReadOneTable_Odbc(benchmark::State& state)
{
    if (!QFileInfo::exists(QLatin1String(kOdbcDriverLibrary))) {
        state.SkipWithError("SQLite ODBC driver not installed");
        return;
    }
    readLoop(state, odbcValues(), readOneTable);
}

} // namespace

// The two Arg calls supply state.range(0) for readLoop(); every benchmark that goes through it
// must be registered with an argument.
BENCHMARK(BM_SchemaRead_Sqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogBare_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogNaive_Sqlite)->Unit(benchmark::kMillisecond);
// Without UseManualTime() the reported time would cover the bare catalog as well as the full read.
BENCHMARK(BM_SchemaRatio_Sqlite)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SchemaRead_Odbc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogBare_Odbc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchemaRatio_Odbc)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SchemaReadOneTable_Sqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SchemaReadOneTable_Odbc)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
