// The export of every record of a large table, run on each database kind: the page reads them
// all through the harness's record sets and sends each as a line of its own.

#include "site/PageRunner.h"
#include "support/KindSite.h"

using namespace brimvale;
using namespace brimvale::test;
using site::PageResponse;

namespace
{

constexpr int Records = 10000;

class LargeExport : public KindSiteTest
{
};

} // namespace

TEST_P(LargeExport, EveryRecordOfALargeTableIsExportedWholeInOrder)
{
    createDatabase(Records);
    if (IsSkipped() || HasFatalFailure())
        return;
    QString connectError;
    ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
    TickEverything(m_engine, m_dir.path());
    auto albums = m_engine.Project()->Database()->Tables()->Find(QStringLiteral("albums"));
    ASSERT_TRUE(albums);
    albums->SetProperty(QStringLiteral("TblListPageExport"), true);
    albums->SetProperty(QStringLiteral("TblExportCSV"), true);
    albums->SetProperty(QStringLiteral("TblExportType"), QStringLiteral("ALL"));
    start();
    if (HasFatalFailure())
        return;
    // (the run reads each record's every cell; a loaded machine takes minutes)
    m_runner->setPageBound(900);
    const PageResponse csv = get(QStringLiteral("albumslist.asp"), {{"export", "csv"}});
    EXPECT_PAGE_RAN(csv);
    int read = 0;
    for (const auto& [sql, rows] : csv.queries)
        if (sql.contains(QLatin1String("albums")))
            read = std::max(read, rows);
    EXPECT_EQ(read, Records);
    // a header, then a line a record in the list's order, each whole
    const QStringList lines = csv.body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), Records + 1) << lines.value(0).toStdString();
    for (const int id : {1, 2, Records / 2 + 7, Records - 1, Records}) {
        const QString& line = lines.value(id);
        EXPECT_EQ(line, QStringLiteral("\"%1\",\"Album %1\",\"%2\",\"1/1/2001\",\"note\",\"\"")
                            .arg(id)
                            .arg(id * 3 + 0.5, 0, 'f', 1))
            << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LargeExport,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
