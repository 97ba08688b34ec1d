// A statement slower than its page may run, on each database kind: a view that counts a
// billion combinations, listed by a page whose time limit is two seconds, and an edit whose
// record another connection holds locked. The database cancels the statement at the limit,
// and the page says that it gave up.

#include "site/PageRunner.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"
#include "support/MissingTool.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

using namespace brimvale;
using namespace brimvale::test;
using site::PageResponse;

namespace
{

class StatementLimit : public KindSiteTest
{
protected:
    void SetUp() override
    {
        createDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        execAll(
            {"CREATE TABLE digits (d INT NOT NULL PRIMARY KEY, label VARCHAR(20))",
             "CREATE VIEW slow_count AS SELECT COUNT(*) AS n FROM digits a, digits b, digits c"});
        if (HasFatalFailure())
            return;
        QSqlQuery q(m_db->native());
        m_db->native().transaction();
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO digits VALUES (%1, 'digit %1')").arg(i)))
                << q.lastError().text().toStdString();
        m_db->native().commit();
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());
        auto project = m_engine.Project();
        // (the view's one record by its count: a record page of it)
        project->Database()->Tables()->Find(QStringLiteral("slow_count"))->SetTblKeyFields("n");
        // (the page's own time limit, as a developer sets it in the page's event)
        for (const char* object : {"slow_count", "digits"}) {
            ASSERT_TRUE(project->AddCode("Server", "Table", "Page_Load", "common", object, ""));
            project->Code("Server", "Table", "Page_Load", "common", object, "")
                ->SetCode(QStringLiteral("Server.ScriptTimeout = 2"));
        }
        start();
    }
    void TearDown() override
    {
        m_runner.reset();
        m_db.reset();
    }

    // The statements on the server that still read the view, other than the test's own: 0 once
    // the server has ended them (waited for; a statement left running counts for minutes).
    int runningOnServer()
    {
        const QString sql =
            GetParam() == DbKind::Postgres
                ? QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' "
                                 "AND query LIKE '%slow_count%' AND pid <> pg_backend_pid()")
                : QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                 "INFO LIKE '%slow_count%' AND ID <> CONNECTION_ID()");
        int running = 0;
        for (QDeadlineTimer wait(30000); !wait.hasExpired(); QThread::msleep(200))
            if ((running = text(sql).toInt()) == 0)
                break;
        return running;
    }
};

} // namespace

TEST_P(StatementLimit, ASlowStatementIsCancelledAndThePageSaysSo)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const struct {
        const char* name;
        const char* page;
        site::NameValues query;
    } slow[] = {
        {"a list whose statement runs past the page's limit", "slow_countlist.asp", {}},
        {"a record page whose statement runs past it", "slow_countview.asp", {{"k0", "1"}}},
    };
    for (const auto& c : slow) {
        SCOPED_TRACE(c.name);
        const PageResponse r = get(QLatin1String(c.page), c.query);
        EXPECT_EQ(r.status, 503) << r.body.toStdString() << r.problemText().toStdString();
        EXPECT_TRUE(r.body.contains(
            QLatin1String("did not answer within the page's time limit (2 seconds), so the page "
                          "gave up")))
            << r.body.toStdString();
        if (GetParam() != DbKind::Sqlite)
            EXPECT_EQ(runningOnServer(), 0);
    }
    {
        SCOPED_TRACE("a page whose statements end in time runs as ever");
        const PageResponse r = get(QStringLiteral("digitslist.asp"));
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("digit 1"))) << r.body.toStdString();
    }
    if (GetParam() == DbKind::Sqlite)
        return;
    {
        SCOPED_TRACE("an edit of a record another connection holds locked");
        QSqlQuery lock(m_db->native());
        ASSERT_TRUE(m_db->native().transaction());
        ASSERT_TRUE(lock.exec(QStringLiteral("UPDATE digits SET label = 'held' WHERE d = 7")))
            << lock.lastError().text().toStdString();
        const PageResponse r = post(QStringLiteral("digitsedit.asp"),
                                    {{"k0", "7"}, {"x0", "7"}, {"x1", "seven"}}, {{"k0", "7"}});
        m_db->native().rollback();
        EXPECT_TRUE(r.body.contains(
            QLatin1String("did not answer within the page's time limit (2 seconds), and nothing "
                          "of the change was saved")))
            << r.status << " " << r.location.toStdString() << r.body.toStdString()
            << r.problemText().toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT label FROM digits WHERE d = 7")), "digit 7");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatementLimit,
                         ::testing::Values(DbKind::Sqlite, DbKind::Postgres, DbKind::MariaDb),
                         KindLabel);
