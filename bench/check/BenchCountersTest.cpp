#include "BenchSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The counters of the benchmark program's smoke run (bench_smoke writes them to a file) against
// what each benchmark built at the smoke sizes of BenchSupport.h: a counter that names a count
// must say how many things the run made or went through.

using namespace brimvale::bench;

namespace
{

// One benchmark's figures: its name, the numeric arguments of its run, its counters.
struct BenchRun {
    QString family;
    std::vector<int> args;
    QJsonObject figures;
};

std::vector<BenchRun> SmokeRuns()
{
    QFile file(QStringLiteral(BRIMVALE_BENCH_SMOKE_JSON));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<BenchRun> runs;
    for (const QJsonValue& value :
         QJsonDocument::fromJson(file.readAll())["benchmarks"].toArray()) {
        const QJsonObject figures = value.toObject();
        if (figures["error_occurred"].toBool())
            continue; // a skipped benchmark (no node, no server) counted nothing
        const QStringList parts = figures["name"].toString().split(u'/');
        BenchRun run{parts.first(), {}, figures};
        for (const QString& part : parts.mid(1)) {
            bool number = false;
            const int arg = part.toInt(&number);
            if (number)
                run.args.push_back(arg);
        }
        runs.push_back(run);
    }
    return runs;
}

// The counters that name a count.
const QSet<QString>& CountNames()
{
    // ("pages" counts the demo site's pages, whose number the smoke sizes do not set.)
    static const QSet<QString> names{"rows",    "objects", "fields", "tables",  "nodes",
                                     "changes", "items",   "listed", "entries", "expanded_nodes"};
    return names;
}

int NonViews(int objects)
{
    int n = 0;
    for (int t = 0; t < objects; ++t)
        n += IsGeneratedView(t) ? 0 : 1;
    return n;
}

// The objects of a project made by connecting a real database of n tables.
int RealObjects(int n)
{
    return n + RealViewCount(n);
}

// The object tree: its root, one node for each object category, a node for each object and,
// once the objects are expanded, one for each of their fields.
constexpr int kTreeCategories = 6;
int TreeNodes(int objects)
{
    return 1 + kTreeCategories + objects;
}
int ExpandedTreeNodes(int objects, int fieldsEach)
{
    return TreeNodes(objects) + objects * fieldsEach;
}

// The reports benchmark's project: 30 fields in each table and in each of its reports (one
// for every ten tables).
int ReportFields(int tables)
{
    return (tables + tables / 10) * 30;
}

// The server schema benchmark's database: tables of ten columns and ten views of three.
int ServerSchemaFields(int tables)
{
    return tables * 10 + 10 * 3;
}

struct Expected {
    const char* family;
    const char* counter;
    std::function<int(const std::vector<int>& args)> value;
};

const std::vector<Expected>& ExpectedCounts()
{
    using Args = const std::vector<int>&;
    static const std::vector<Expected> expected{
        {"BM_ShowTableGrid", "rows", [](Args) { return BaseTableCount(); }},
        {"BM_GenerateClickOnTablesGroup", "objects",
         [](Args) { return NonViews(BaseTableCount()); }},
        {"BM_TreeBrowseData", "objects", [](Args) { return BaseTableCount(); }},
        {"BM_FieldsEngineLoadTable", "fields", [](Args) { return WideFieldCount(); }},
        {"BM_ShowFieldGrid", "rows", [](Args) { return WideFieldCount(); }},
        {"BM_PageNoSortWithSaveFieldOrder", "rows", [](Args) { return WideFieldCount(); }},
        {"BM_SelectAllEngineDirect", "fields", [](Args) { return ManyFieldCount(); }},
        {"BM_SelectAllOnFieldGrid", "fields", [](Args) { return ManyFieldCount(); }},
        {"BM_SetFieldPropertiesCommand", "fields", [](Args) { return SelectedFieldCount(); }},
        {"BM_SetFieldPropertiesEngineWrites", "fields", [](Args) { return SelectedFieldCount(); }},
        {"BM_ChildFieldsLoadTable", "fields", [](Args) { return WideFieldCount(); }},
        {"BM_ChildFieldsOpenConfirm", "fields", [](Args) { return WideFieldCount(); }},
        {"BM_Scale_Parse", "tables", [](Args a) { return RealObjects(a[0]); }},
        {"BM_Scale_Open", "tables", [](Args a) { return RealObjects(a[0]); }},
        {"BM_Scale_SyncCount", "changes", [](Args) { return ChangedTableCount(); }},
        {"BM_Scale_TreeFill", "objects", [](Args a) { return RealObjects(a[0]); }},
        {"BM_Scale_TreeFillExpandAll", "objects", [](Args a) { return RealObjects(a[0]); }},
        {"BM_Scale_TreeFillExpandAllEventLoop", "objects",
         [](Args a) { return RealObjects(a[0]); }},
        {"BM_Scale_TreeFillExpandAllKey", "objects", [](Args a) { return RealObjects(a[0]); }},
        {"BM_Scale_TreeFill", "nodes", [](Args a) { return TreeNodes(RealObjects(a[0])); }},
        {"BM_Scale_TreeFillExpandAll", "nodes",
         [](Args a) { return ExpandedTreeNodes(RealObjects(a[0]), RealColumnCount); }},
        {"BM_Scale_TreeFillExpandAllEventLoop", "nodes",
         [](Args a) { return ExpandedTreeNodes(RealObjects(a[0]), RealColumnCount); }},
        {"BM_Scale_TreeFillExpandAllKey", "nodes",
         [](Args a) { return ExpandedTreeNodes(RealObjects(a[0]), RealColumnCount); }},
        {"BM_Scale_TreeRatio", "nodes",
         [](Args a) { return ExpandedTreeNodes(RealObjects(a[0]), RealColumnCount); }},
        {"BM_TreeBrowseData", "nodes", [](Args) { return TreeNodes(BaseTableCount()); }},
        {"BM_TreeWindowOpenExpandSync", "expanded_nodes",
         [](Args a) { return ExpandedTreeNodes(RealObjects(a[0]), RealColumnCount); }},
        {"BM_ShowCustomViewDialog", "objects", [](Args) { return RealObjects(BaseTableCount()); }},
        {"BM_LinkListing_Postgres", "tables", [](Args) { return BaseTableCount(); }},
        {"BM_LinkCatalogBare_Postgres", "tables", [](Args) { return BaseTableCount(); }},
        {"BM_SchemaRead_Postgres", "fields",
         [](Args) { return ServerSchemaFields(BaseTableCount()); }},
        {"BM_LookupTableNameFocus", "entries", [](Args) { return BaseTableCount(); }},
        // The current table of the chain of relationships and its two neighbours.
        {"BM_RelationshipEditorOpen", "items", [](Args) { return 3; }},
        {"BM_RelationshipEditorOpen", "listed", [](Args) { return BaseTableCount(); }},
        {"BM_RelationshipBrowseData", "objects", [](Args) { return BaseTableCount(); }},
        {"BM_ReportsBareLoop", "fields", [](Args) { return ReportFields(BaseTableCount()); }},
        {"BM_SiteScale_CompiledBytes", "tables", [](Args a) { return a[0]; }},
        {"BM_SiteScale_CompiledBytesTwoLanguages", "tables", [](Args a) { return a[0]; }},
        {"BM_SiteScale_GenerationCpuAddOption", "tables", [](Args a) { return a[0]; }},
        {"BM_SiteScale_GenerationVsWriter", "tables", [](Args a) { return a[0]; }},
        {"BM_GenerationVsWriter", "tables", [](Args a) { return a[0]; }},
        {"BM_GenerationVsTemplateEngine", "tables", [](Args a) { return a[0]; }},
    };
    return expected;
}

const Expected* Find(const QString& family, const QString& counter)
{
    for (const Expected& e : ExpectedCounts())
        if (family == QLatin1String(e.family) && counter == QLatin1String(e.counter))
            return &e;
    return nullptr;
}

} // namespace

TEST(BenchCounters, EveryCountIsWhatTheRunBuilt)
{
    ASSERT_TRUE(SmokeMode()) << "the check reads the smoke sizes";
    const std::vector<BenchRun> runs = SmokeRuns();
    ASSERT_FALSE(runs.empty()) << "no figures in " << BRIMVALE_BENCH_SMOKE_JSON;
    int checked = 0;
    for (const BenchRun& run : runs) {
        for (auto it = run.figures.begin(); it != run.figures.end(); ++it) {
            if (!CountNames().contains(it.key()))
                continue;
            const std::string where =
                run.figures["name"].toString().toStdString() + " " + it.key().toStdString();
            const Expected* expected = Find(run.family, it.key());
            if (!expected) {
                ADD_FAILURE() << where << " = " << it.value().toDouble()
                              << ": a count the check does not know";
                continue;
            }
            EXPECT_EQ(it.value().toDouble(), expected->value(run.args)) << where;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}
