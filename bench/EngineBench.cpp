#include "BenchSupport.h"

#include "engine/BVP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Opening and saving a generated project of 1,000 tables (20 in smoke mode) with 30 fields each,
// against parsing the same file with pugixml alone (the goal: opening costs at most 3 times the
// parse).
//
// Each of the two is measured warm (argument 0: the memory freed by the previous run is
// reused, also a block as large as the file, so the time is the work itself) and cold
// (argument 1: freed memory is given back to the system between runs, so every run pays for
// touching fresh pages, as the first open after start does). Compare BM_OpenProject/n with
// BM_PugixmlParseOnly/n.

namespace
{

constexpr int FieldCount = 30;

// Fills a project the way a connected, configured one looks: every object with its schema
// values and a dozen page and tag settings.
void generate(BVP& engine)
{
    engine.NewProject(QStringLiteral("bench"));
    BVPProject& project = *engine.Project();
    project.setHasDatabase(true);
    project.SetHtmlTitle(QStringLiteral("Generated shop"));
    project.SetTemplateFile(QStringLiteral("/opt/templates/site.zip"));
    BVPDatabase& db = *project.Database();
    db.SetDatabaseType(QStringLiteral("SQLITE"));
    db.SetPhysicalPath(QStringLiteral("/srv/data/shop.db"));
    db.SetDatabaseVersion(QStringLiteral("SQLite 3.40.1"));
    db.SetQuoteStart(QStringLiteral("\""));
    db.SetQuoteEnd(QStringLiteral("\""));
    static const int types[] = {3, 202, 200, 135, 5, 11, 131, 201};
    for (int t = 0, n = brimvale::bench::BaseTableCount(); t < n; ++t) {
        const QString name = QStringLiteral("table_%1").arg(t);
        const BVPTablePtr table = db.Tables()->Add(name, QStringLiteral("TABLE"));
        table->SetTblCaption(QStringLiteral("Table %1").arg(t));
        table->SetTblGen(true);
        table->SetTblAdd(true);
        table->SetTblEdit(true);
        table->SetTblView(true);
        table->SetTblDelete(true);
        table->SetTblLoaded(true);
        table->SetTblKeyFields(QStringLiteral("id"));
        table->SetTblRecPerPage(20);
        for (int f = 0; f < FieldCount; ++f) {
            const BVPFieldPtr field = table->Fields()->Add(
                f == 0 ? QStringLiteral("id") : QStringLiteral("field_%1").arg(f));
            const int type = types[f % 8];
            field->SetFldType(type);
            field->SetFldTypeName(type == 3 ? QStringLiteral("INTEGER")
                                            : QStringLiteral("VARCHAR(50)"));
            field->SetFldSize(type == 3 ? 4 : 50);
            field->SetFldAttributes(f == 0 ? 0x8010 : 0x64);
            field->SetFldPrimaryKey(f == 0);
            field->SetFldSupported(true);
            field->SetFldCaption(QStringLiteral("Field %1 of table %2").arg(f).arg(t));
            field->SetFldList(true);
            field->SetFldView(true);
            field->SetFldEdit(f != 0);
            field->SetFldAdd(f != 0);
            field->SetFldEditTag(QStringLiteral("TEXT"));
            field->SetFldInputTagSize(30);
        }
    }
}

struct Fixture {
    QTemporaryDir dir;
    QString file;
    QByteArray bytes;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("bench.bvp"));
        BVP engine;
        generate(engine);
        engine.SetMaxBackupCount(0);
        if (!engine.SaveProject(file))
            qFatal("cannot save the generated project: %s", qPrintable(engine.LastError()));
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    static Fixture& instance()
    {
        return brimvale::bench::Fixture<Fixture>("engine-generated",
                                                 [] { return std::make_unique<Fixture>(); });
    }
};

// Gives freed memory back to the system (outside the timed part) for the cold runs.
void releaseMemory(benchmark::State& state)
{
    if (state.range(0) == 0)
        return;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// For the warm runs, freed memory stays in the process for the next run: left to itself glibc
// serves a block of some megabytes (pugixml's copy of the file) from a mapping of its own, given
// back when freed, so every run of the parse would pay for fresh pages; the open, whose blocks
// are small, would not. The thresholds go back to glibc's first values when the run is over.
class WarmMemory
{
public:
    explicit WarmMemory(const benchmark::State& state) : m_on(state.range(0) == 0)
    {
#ifdef __GLIBC__
        if (m_on) {
            mallopt(M_MMAP_THRESHOLD, 512 << 20);
            mallopt(M_TRIM_THRESHOLD, 1024 << 20);
        }
#endif
    }
    ~WarmMemory()
    {
#ifdef __GLIBC__
        if (m_on) {
            mallopt(M_MMAP_THRESHOLD, 128 << 10);
            mallopt(M_TRIM_THRESHOLD, 128 << 10);
        }
#endif
    }
    WarmMemory(const WarmMemory&) = delete;
    WarmMemory& operator=(const WarmMemory&) = delete;

private:
    bool m_on;
};

void BM_PugixmlParseOnly(benchmark::State& state)
{
    const Fixture& fx = Fixture::instance();
    const QByteArray path = QFile::encodeName(fx.file);
    const WarmMemory warm(state);
    for (auto _ : state) {
        // Reading the file is part of it, as it is of opening a project; the flags are those
        // the engine parses with.
        auto doc = std::make_unique<pugi::xml_document>();
        const auto result = doc->load_file(path.constData(), pugi::parse_escapes);
        benchmark::DoNotOptimize(result.status);
        state.PauseTiming();
        doc.reset();
        releaseMemory(state);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(fx.bytes.size()) / 1e6;
}
BENCHMARK(BM_PugixmlParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state)
{
    const Fixture& fx = Fixture::instance();
    const WarmMemory warm(state);
    for (auto _ : state) {
        auto engine = std::make_unique<BVP>();
        if (!engine->OpenProject(fx.file, false))
            state.SkipWithError(qPrintable(engine->LastError()));
        benchmark::DoNotOptimize(engine->Project());
        // Closing the project is not part of opening it.
        state.PauseTiming();
        engine.reset();
        releaseMemory(state);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state)
{
    const Fixture& fx = Fixture::instance();
    BVP engine;
    engine.OpenProject(fx.file, false);
    engine.SetMaxBackupCount(int(state.range(0)));
    const QString target = QDir(fx.dir.path()).filePath(QStringLiteral("saved.bvp"));
    for (auto _ : state) {
        engine.Project()->SetHtmlTitle(QStringLiteral("title %1").arg(state.iterations()));
        if (!engine.SaveProject(target))
            state.SkipWithError(qPrintable(engine.LastError()));
    }
}
// 0: no saved versions kept; 50: the default, each save also copies the replaced file.
BENCHMARK(BM_SaveProject)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
