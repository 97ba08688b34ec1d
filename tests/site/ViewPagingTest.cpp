// Paging through an object without a key, on each database kind: a view of a staff table whose
// department repeats, listed ten records a page, unsorted and sorted by the department. The
// servers' bounded sorts order equal values differently for different page ends, so only a
// total order keeps each record on one page.

#include "site/PageRunner.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"
#include "support/MissingTool.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

using namespace brimvale;
using namespace brimvale::test;
using site::NameValues;
using site::PageResponse;

namespace
{

// At ten records a page, 95 records fill nine pages and leave five on a tenth, so the walk also
// covers a short last page.
constexpr int kStaff = 95;

// SetUp fills the table, connects the engine, adjusts the view's settings and only then calls
// start; walk then collects the names that the list pages show.
class ViewPaging : public KindSiteTest
{
protected:
    void SetUp() override
    {
        createDatabase();
        // A skip or fatal failure inside a helper returns from that helper only, so SetUp has to
        // look for it before it uses m_db.
        if (IsSkipped() || HasFatalFailure())
            return;
        execAll(
            {"CREATE TABLE staff (staff_id INT NOT NULL PRIMARY KEY, dept VARCHAR(10) NOT NULL, "
             "name VARCHAR(40) NOT NULL)",
             "CREATE VIEW staff_names AS SELECT dept, name FROM staff"});
        if (HasFatalFailure())
            return;
        QSqlQuery q(m_db->native());
        m_db->native().transaction();
        // (the names in another order than the keys, the departments repeating)
        for (int i = 1; i <= kStaff; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO staff VALUES (%1, 'D%2', 'N%3')")
                                   .arg(i)
                                   .arg(i % 3)
                                   .arg((i * 37) % 1000, 3, 10, QLatin1Char('0'))))
                << q.lastError().text().toStdString();
        m_db->native().commit();
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
        auto view = m_engine.Project()->Database()->Tables()->Find(QStringLiteral("staff_names"));
        ASSERT_TRUE(view);
        view->SetProperty(QStringLiteral("TblRecPerPage"), 10);
        view->SetProperty(QStringLiteral("TblPagerStyle"), 2);
        view->SetProperty(QStringLiteral("TblSortType"), 1);
        view->Fields()->Item(QStringLiteral("dept"))->SetProperty(QStringLiteral("FldSort"), true);
        start();
    }
    void TearDown() override
    {
        // The runner goes before the database that its pages read.
        m_runner.reset();
        m_db.reset();
    }

    // The names on every page of the list, following the pager's Next link.
    QStringList walk(NameValues query)
    {
        QStringList shown;
        // The name must fill the whole text between two tags, so N037 inside an attribute or a
        // longer text is not counted.
        static const QRegularExpression name(QStringLiteral(R"(>(N\d\d\d)<)"));
        static const QRegularExpression next(
            QStringLiteral("href=\"\\?start=(\\d+)([^\"]*)\">Next<"));
        // Ten pages are expected; the limit of 20 ends a walk whose Next links never run out, and
        // the surplus names then fail the count.
        for (int page = 0; page < 20; ++page) {
            const PageResponse r = get(QStringLiteral("staff_nameslist.asp"), query);
            EXPECT_PAGE_RAN(r);
            if (!r.ok())
                break;
            for (auto it = name.globalMatch(r.body); it.hasNext();)
                shown << it.next().captured(1);
            const QRegularExpressionMatch m = next.match(r.body);
            if (!m.hasMatch())
                break;
            // The first request's query is dropped here: the next page gets only what the link
            // carries, as a visitor's click would send it.
            query = {{"start", m.captured(1)}};
            for (const QString& part : m.captured(2).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
                const QStringList kv = part.split(QLatin1Char('='));
                if (kv.size() == 2)
                    query.append({kv[0], QUrl::fromPercentEncoding(kv[1].toLatin1())});
            }
        }
        return shown;
    }
};

} // namespace

TEST_P(ViewPaging, EveryRecordOfAViewIsOnExactlyOnePage)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QStringList all;
    // 37 and 1000 share no factor, so the 95 names are all different: record 1 is N037, record 28
    // is N036 (1036 % 1000).
    for (int i = 1; i <= kStaff; ++i)
        all << QStringLiteral("N%1").arg((i * 37) % 1000, 3, 10, QLatin1Char('0'));
    all.sort();
    const struct {
        const char* name;
        NameValues query;
    } cases[] = {
        {"the view's own order", {}},
        {"sorted by a column of equal values", {{"order", "0"}, {"dir", "ASC"}}},
        {"the same, descending", {{"order", "0"}, {"dir", "DESC"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown = walk(c.query);
        EXPECT_EQ(shown.size(), kStaff);
        // The order of the names is not tested, only which ones appear. One name shown twice and
        // another missing still count 95, and only this comparison finds that.
        shown.sort();
        EXPECT_EQ(shown.join(u' ').toStdString(), all.join(u' ').toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ViewPaging,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
