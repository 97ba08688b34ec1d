// A generated list page over a table of many records, against the same page over few: the page
// reads only its own records (LIMIT/OFFSET), so its first and its last page cost about the
// same whatever the table holds. Run through the harness's page runner on SQLite and on a
// PostgreSQL server.

#include "BenchSupport.h"
#include "SiteBench.h"

#include "site/PageRunner.h"
#include "support/KindDatabases.h"

#include <QTemporaryDir>

namespace
{

using namespace brimvale;
using test::DbKind;

// The music store with `albums` albums, its site generated with 20 albums a page and
// numbered pages (the total read by a count).
struct PagingSite {
    QTemporaryDir dir;
    std::unique_ptr<test::KindDatabase> db;
    BVP engine;
    QString error;

    PagingSite(DbKind kind, int albums)
    {
        db = std::make_unique<test::KindDatabase>(kind, dir.path(), albums);
        error = db->unavailable();
        if (error.isEmpty())
            error = db->create();
        if (error.isEmpty() && !db->connect(engine, &error))
            return;
        if (!error.isEmpty())
            return;
        test::TickEverything(engine, dir.path());
        auto albumsTable = engine.Project()->Database()->Tables()->Find(QStringLiteral("albums"));
        albumsTable->SetProperty(QStringLiteral("TblRecPerPage"), 20);
        albumsTable->SetProperty(QStringLiteral("TblPagerStyle"), 1);
        error = test::GenerateSite(engine);
    }
    QString webRoot() const { return dir.filePath(QStringLiteral("site")); }
};

// Table sizes: 100 and 100,000 records (100 and 1,000 in smoke mode).
int LargeTable()
{
    return bench::SmokeMode() ? 1000 : 100000;
}

// Arguments: the kind (0 SQLite, 1 PostgreSQL), the records, the page (0 first, 1 last).
void BM_SiteListPaging(benchmark::State& state)
{
    const DbKind kind = state.range(0) == 0 ? DbKind::Sqlite : DbKind::Postgres;
    const int albums = int(state.range(1));
    const bool last = state.range(2) == 1;
    PagingSite& site = bench::Fixture<PagingSite>(
        "site-paging-" + std::to_string(state.range(0)) + "-" + std::to_string(albums),
        [&] { return std::make_unique<PagingSite>(kind, albums); });
    if (!bench::SiteRunnable(state, site.error))
        return;
    site::PageRunner runner(site.webRoot(), site.db->odbcConnection());
    const int first = last ? (albums - 1) / 20 * 20 + 1 : 1;
    int read = 0;
    for (auto _ : state) {
        const site::PageResponse r =
            runner.get(QStringLiteral("music/albumslist.asp"), {{"start", QString::number(first)}});
        if (!r.ok()) {
            state.SkipWithError(r.problemText().left(2000).toUtf8().constData());
            return;
        }
        read = 0;
        for (const auto& [sql, rows] : r.queries)
            if (sql.contains(QLatin1String("albums")) && !sql.contains(QLatin1String("COUNT(")))
                read = std::max(read, rows);
    }
    // The records the page's statement returned: the page's 20.
    state.counters["page_rows_read"] = read;
    state.counters["table_records"] = albums;
}

void PagingArgs(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1})
        for (int albums : {100, LargeTable()}) {
            if (kind == 1 && bench::SmokeMode())
                continue; // (the smoke run starts no server)
            for (int page : {0, 1})
                b->Args({kind, albums, page});
        }
}

} // namespace

BENCHMARK(BM_SiteListPaging)
    ->Apply(PagingArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::SmokeMode() ? 1 : 5);
