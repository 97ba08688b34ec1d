// Renaming an object (every reference rewritten) and deleting one (relationships, reports
// that lose their source), against a bare loop over the same objects and fields.

#include "BenchSupport.h"

#include "engine/BVP.h"

#include <QSet>

using namespace brimvale;

namespace
{

struct ReportsProject {
    BVP engine;
    int fields = 0;
    ReportsProject()
    {
        engine.NewProject(QStringLiteral("bench"));
        const BVPTablesPtr tables = engine.Project()->Database()->Tables();
        const int count = bench::BaseTableCount();
        for (int t = 0; t < count; ++t) {
            const BVPTablePtr table = tables->Add(QStringLiteral("T%1").arg(t), "TABLE");
            for (int f = 0; f < 30; ++f) {
                const BVPFieldPtr field = table->Fields()->Add(QStringLiteral("F%1").arg(f));
                if (f == 1)
                    field->SetFldLinkTableName(QStringLiteral("T%1").arg((t + 1) % count));
            }
            if (t > 0)
                engine.Project()->AddRelationship(QStringLiteral("T%1").arg(t - 1),
                                                  table->TblName());
        }
        for (int r = 0; r < count / 10; ++r)
            engine.AddTable(QStringLiteral("R%1").arg(r), QStringLiteral("T%1").arg(r * 10));
        for (const BVPTablePtr& table : tables->items())
            fields += table->Fields()->Count();
    }
};

ReportsProject& Project()
{
    return bench::Fixture<ReportsProject>("reports.project",
                                          [] { return std::make_unique<ReportsProject>(); });
}

// What any operation over the project's references costs at least: one visit of every object
// and field, reading a name and comparing it.
int BareLoop(BVP& engine, const QString& name)
{
    int hits = 0;
    for (const BVPTablePtr& table : engine.Project()->Database()->Tables()->items()) {
        hits += table->TblSrcTable() == name;
        for (const BVPFieldPtr& field : table->Fields()->items())
            hits += field->FldLinkTableName() == name;
    }
    return hits;
}

void BM_ReportsBareLoop(benchmark::State& state)
{
    ReportsProject& p = Project();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareLoop(p.engine, QStringLiteral("T5")));
    state.counters["fields"] = p.fields;
}
BENCHMARK(BM_ReportsBareLoop)->Unit(benchmark::kMillisecond);

void BM_ReportsRenameObject(benchmark::State& state)
{
    ReportsProject& p = Project();
    bool there =
        p.engine.Project()->Database()->Tables()->Find(QStringLiteral("Renamed")) != nullptr;
    for (auto _ : state) {
        const QString from = there ? QStringLiteral("Renamed") : QStringLiteral("T5");
        const QString to = there ? QStringLiteral("T5") : QStringLiteral("Renamed");
        if (!p.engine.RenameObject(from, to))
            state.SkipWithError("rename failed");
        there = !there;
    }
}
BENCHMARK(BM_ReportsRenameObject)->Unit(benchmark::kMillisecond);

// The engine's part of a delete: the object, its relationships (last first), and the reports
// whose source is no longer there are reloaded.
void BM_ReportsDelete(benchmark::State& state)
{
    ReportsProject& p = Project();
    BVP& engine = p.engine;
    const BVPTablesPtr tables = engine.Project()->Database()->Tables();
    // The window's object-kind list: kept in step by every command, not rebuilt by a delete.
    QSet<QString> names;
    for (const BVPTablePtr& table : tables->items())
        names.insert(table->TblName().toCaseFolded());
    for (auto _ : state) {
        state.PauseTiming();
        const BVPTablePtr victim = tables->Find(QStringLiteral("T0"));
        state.ResumeTiming();
        names.remove(QStringLiteral("t0"));
        tables->Remove(QStringLiteral("T0"));
        const BVPProjectPtr project = engine.Project();
        for (int i = project->RelationshipCount(); i >= 1; --i) {
            const BVPRelationshipPtr r = project->Relationship(i);
            if (r->MasterTable() == QLatin1String("T0") || r->DetailTable() == QLatin1String("T0"))
                engine.RemoveRelationship(r->MasterTable(), r->DetailTable());
        }
        for (const BVPTablePtr& table : tables->items())
            if (table->TblType() == QLatin1String("REPORT") &&
                !names.contains(table->TblSrcTable().toCaseFolded()))
                engine.ReloadReport(table->TblName());
        state.PauseTiming();
        tables->append(victim);
        project->AddRelationship(QStringLiteral("T0"), QStringLiteral("T1"));
        names.insert(QStringLiteral("t0"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportsDelete)->Unit(benchmark::kMillisecond);

} // namespace
