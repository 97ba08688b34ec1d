// The pages of a table that looks up a large one, against the same pages without the lookup:
// reviews of the music store's albums (1,000 or 300,000 of them), each choosing its album in a
// list, or in a dialog ("Use modal dialog for lookup"). A page reads only the albums it shows or
// is asked for, so its statements and the album rows they read stay the same from the small
// table to the large, and its time stays near the page without the lookup. Run through the
// harness's page runner on SQLite and on the PostgreSQL and MariaDB servers.

#include "BenchSupport.h"
#include "SiteBench.h"

#include "site/PageRunner.h"
#include "support/KindDatabases.h"

#include <QSqlQuery>
#include <QTemporaryDir>

namespace
{

using namespace brimvale;
using test::DbKind;

// The site of `albums` albums and three reviews; `lookup` 0 shows the review's album as its
// key, 1 as the album's title chosen from a list, 2 from a dialog.
struct LookupSite {
    QTemporaryDir dir;
    std::unique_ptr<test::KindDatabase> db;
    BVP engine;
    QString error;

    LookupSite(DbKind kind, int albums, int lookup)
    {
        db = std::make_unique<test::KindDatabase>(kind, dir.path(), albums);
        error = db->unavailable();
        if (error.isEmpty())
            error = db->create();
        if (!error.isEmpty())
            return;
        QSqlQuery q(db->native());
        const QString engineText = kind == DbKind::MariaDb ? QStringLiteral(" ENGINE=InnoDB") : "";
        if (!q.exec(QStringLiteral("CREATE TABLE reviews (review_id INT NOT NULL PRIMARY KEY, "
                                   "album_id INT NULL, stars INT NULL)") +
                    engineText) ||
            !q.exec(QStringLiteral("INSERT INTO reviews (review_id, album_id, stars) VALUES (1, "
                                   "1, 3), (2, %1, 4), (3, %2, 5)")
                        .arg(albums / 2)
                        .arg(albums - 1))) {
            error = QStringLiteral("the reviews could not be made");
            return;
        }
        if (!db->connect(engine, &error))
            return;
        test::TickEverything(engine, dir.path());
        auto reviews = engine.Project()->Database()->Tables()->Find(QStringLiteral("reviews"));
        reviews->SetProperty(QStringLiteral("TblExtendedBasicSearch"), true);
        const auto album = reviews->Fields()->Item(QStringLiteral("album_id"));
        album->SetProperty(QStringLiteral("FldExtSearch"), true);
        if (lookup > 0) {
            for (const auto& [name, value] :
                 {std::pair{"FldEditTag", "SELECT"}, std::pair{"FldLookupType", "Table"},
                  std::pair{"FldLinkTableName", "albums"}, std::pair{"FldLinkFld", "album_id"},
                  std::pair{"FldLinkDispFld1", "title"}, std::pair{"FldLinkOrderFld", "title"}})
                album->SetProperty(QLatin1String(name), QLatin1String(value));
            album->SetProperty(QStringLiteral("FldModalLookup"), lookup == 2);
        }
        error = test::GenerateSite(engine);
    }
    QString webRoot() const { return dir.filePath(QStringLiteral("site")); }
};

const char* const kPages[] = {"reviewslist.asp", "reviewsview.asp", "reviewsadd.asp",
                              "reviewsedit.asp", "reviewssearch.asp"};

int LargeLookup()
{
    return bench::SmokeMode() ? 3000 : 300000;
}

// Arguments: the kind (0 SQLite, 1 PostgreSQL, 2 MariaDB), the albums, the lookup (0 none,
// 1 a list, 2 a dialog), the page (of kPages).
void BM_SiteLookupPages(benchmark::State& state)
{
    const DbKind kind = state.range(0) == 0   ? DbKind::Sqlite
                        : state.range(0) == 1 ? DbKind::Postgres
                                              : DbKind::MariaDb;
    const int albums = int(state.range(1));
    const int lookup = int(state.range(2));
    const QString page = QString::fromLatin1(kPages[state.range(3)]);
    LookupSite& site = bench::Fixture<LookupSite>(
        "site-lookup-" + std::to_string(state.range(0)) + "-" + std::to_string(albums) + "-" +
            std::to_string(lookup),
        [&] { return std::make_unique<LookupSite>(kind, albums, lookup); });
    if (!bench::SiteRunnable(state, site.error))
        return;
    site::PageRunner runner(site.webRoot(), site.db->odbcConnection());
    const site::NameValues query =
        page.contains(QLatin1String("view")) || page.contains(QLatin1String("edit"))
            ? site::NameValues{{"k0", "3"}}
            : site::NameValues{};
    int statements = 0;
    int rows = 0;
    for (auto _ : state) {
        const site::PageResponse r = runner.get(QStringLiteral("music/") + page, query);
        if (!r.ok()) {
            state.SkipWithError(r.problemText().left(2000).toUtf8().constData());
            return;
        }
        statements = int(r.queries.size());
        rows = 0;
        for (const auto& [sql, n] : r.queries)
            if (sql.contains(QLatin1String("albums")) && n > 0)
                rows += n;
    }
    // What the page read: flat whatever the albums.
    state.counters["statements"] = statements;
    state.counters["album_rows_read"] = rows;
    state.counters["album_records"] = albums;
}

void LookupArgs(benchmark::internal::Benchmark* b)
{
    for (int kind : {0, 1, 2}) {
        if (kind > 0 && bench::SmokeMode())
            continue; // (the smoke run starts no server)
        for (int albums : {1000, LargeLookup()})
            for (int lookup : {0, 1, 2})
                for (int page = 0; page < int(std::size(kPages)); ++page) {
                    if (bench::SmokeMode() && page > 0 && page != 3)
                        continue; // (the list and the form, once)
                    b->Args({kind, albums, lookup, page});
                }
    }
}

} // namespace

BENCHMARK(BM_SiteLookupPages)
    ->Apply(LookupArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench::SmokeMode() ? 1 : 5);
