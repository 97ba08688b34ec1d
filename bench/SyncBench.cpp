#include "BenchSupport.h"

#include "engine/BVP.h"
#include "engine/DbConnection.h"
#include "engine/SchemaReader.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

// Synchronising a project of 1,000 tables (12 fields each; 20 tables in smoke mode) with an SQLite
// database in which 10 tables changed (a column added), against one read of the whole schema (the
// goal: synchronising costs at most 2 such reads). BM_Sync_Count is BVP::Synchronize (read and
// compare); BM_Sync_Apply is BVP::SynchronizeDatabase (read, compare, merge and report),
// switching the project between the two databases so every run has 10 changes to apply.
// Each run opens a fresh connection: the engine reconnects for every synchronisation, and the
// schema read opens its own.

using namespace brimvale::engine;

namespace
{

struct Fixture {
    QTemporaryDir dir;
    QString before;
    QString after;
    BVP engine;
};

void makeDatabase(const QString& path, bool changed)
{
    const QString name = QStringLiteral("sync-bench-make");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        const int tableCount = brimvale::bench::BaseTableCount();
        const int changedCount = brimvale::bench::ChangedTableCount();
        for (int t = 0; t < tableCount; ++t) {
            QString sql = QStringLiteral("CREATE TABLE t%1 (id INTEGER PRIMARY KEY").arg(t);
            for (int f = 1; f < 12; ++f)
                sql += QStringLiteral(", c%1 %2").arg(f).arg(f % 2 ? "VARCHAR(40)" : "INTEGER");
            if (changed && t % (tableCount / changedCount) == 0)
                sql += QStringLiteral(", added TEXT");
            q.exec(sql + QLatin1Char(')'));
        }
        q.exec(QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(name);
}

Fixture& fixture()
{
    return brimvale::bench::Fixture<Fixture>("sync-generated", [] {
        auto x = std::make_unique<Fixture>();
        x->before = x->dir.filePath(QStringLiteral("before.sqlite"));
        x->after = x->dir.filePath(QStringLiteral("after.sqlite"));
        makeDatabase(x->before, false);
        makeDatabase(x->after, true);
        x->engine.NewProject(QStringLiteral("bench"));
        x->engine.ConnectDatabase(QString(), QStringLiteral("SQLITE"), QString(), x->before, false,
                                  QString(), QString(), QString(), QString(), QString(), QString(),
                                  QString(), QString(), QString(), QString());
        return x;
    });
}

void BM_Sync_ReadSchemaOnce(benchmark::State& state)
{
    Fixture& f = fixture();
    TConnectionInfo v;
    v.dbType = QStringLiteral("SQLITE");
    v.dbPhyPath = f.after;
    for (auto _ : state) {
        DbConnection connection;
        connection.open(v);
        std::vector<SchemaTable> tables;
        SchemaReader(connection).readAllTables(tables);
        benchmark::DoNotOptimize(tables.size());
    }
}

void BM_Sync_Count(benchmark::State& state)
{
    Fixture& f = fixture();
    f.engine.Project()->Database()->SetPhysicalPath(f.after);
    for (auto _ : state) {
        const int n = f.engine.Synchronize();
        if (n != brimvale::bench::ChangedTableCount())
            state.SkipWithError("unexpected number of changes");
    }
    f.engine.Project()->Database()->SetPhysicalPath(f.before);
}

void BM_Sync_Apply(benchmark::State& state)
{
    Fixture& f = fixture();
    bool toAfter = true;
    for (auto _ : state) {
        f.engine.Project()->Database()->SetPhysicalPath(toAfter ? f.after : f.before);
        if (!f.engine.SynchronizeDatabase(false) || f.engine.Project()->SyncReport().isEmpty())
            state.SkipWithError("synchronisation failed or found nothing");
        QFile::remove(f.engine.Project()->SyncReport());
        toAfter = !toAfter;
    }
    f.engine.Project()->Database()->SetPhysicalPath(f.before);
    if (!toAfter)
        f.engine.SynchronizeDatabase(false);
}

} // namespace

BENCHMARK(BM_Sync_ReadSchemaOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sync_Count)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sync_Apply)->Unit(benchmark::kMillisecond);
