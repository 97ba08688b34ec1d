/*
 * Checks the synchronisation of a project with its database as the user meets it: which boxes
 * appear, what each answer leads to, and what the project holds afterwards. The fixture connects
 * an engine to a small SQLite file; a test then alters that file behind the engine, queues its
 * answers and runs the command. Recorders stand in for message boxes, the report opener and the
 * rebuild callback, so a run needs no user. Answers must be queued before the run, in the order
 * the questions come.
 */
#include "database/Synchronize.h"
#include "engine/BVP.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/MessageService.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brimvale::database;
using brimvale::test::OdbcEnvironment;

TEST(SynchronizeTypeGuard, AllowsOnlyTheSameKindOfDatabase)
{
    struct Case {
        // page is the kind of database asked for and stored the type already held. With
        // CONNECTIONSTRING as the stored type the kind comes from connStr: "Provider=SQLOLEDB"
        // fits Microsoft SQL Server, "Driver=SQLite3" does not. Otherwise letter case and a
        // trailing version may differ, as in "mysql" and "Microsoft SQL Server 2019".
        const char* page;
        const char* stored;
        const char* connStr;
        bool allowed;
    };
    const Case cases[] = {
        {"MySQL", "mysql", "", true},
        {"MySQL", "ACCESS", "", false},
        {"Microsoft Access", "ACCESS", "", true},
        {"Microsoft SQL Server", "CONNECTIONSTRING", "Provider=SQLOLEDB;Data Source=x", true},
        {"Microsoft SQL Server", "CONNECTIONSTRING", "Provider=sqlncli11;Server=x", true},
        {"Microsoft SQL Server", "CONNECTIONSTRING", "Driver=SQLite3", false},
        {"MySQL", "CONNECTIONSTRING", "Driver={MySQL ODBC 8.0 Driver}", true},
        {"Oracle", "CONNECTIONSTRING", "Provider=OraOLEDB.Oracle", true},
        {"Connection String", "CONNECTIONSTRING", "", true},
        {"Microsoft SQL Server", "Microsoft SQL Server 2019", "", true},
        {"Microsoft SQL Server", "SQL Server", "", true},
        {"PostgreSQL", "Microsoft SQL Server 2019", "", false},
        {"Microsoft SQL Server", "PostgreSQL", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseTypeChangeAllowed(c.page, c.stored, c.connStr), c.allowed)
            << c.page << " / " << c.stored << " / " << c.connStr;
}

TEST(SynchronizeQueries, HasTableGenAndTheReportImage)
{
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    BVPTablesPtr tables = engine.Project()->Database()->Tables();
    tables->Add(QStringLiteral("a"), QStringLiteral("TABLE"));
    tables->Add(QStringLiteral("b"), QStringLiteral("TABLE"));
    BVPTablePtr report = tables->Add(QStringLiteral("r"), QStringLiteral("REPORT"));
    ASSERT_TRUE(tables->Select(QStringLiteral("a")));
    EXPECT_FALSE(HasTableGen(engine));
    // Asking must not move the selection: the current table is still "a" afterwards, whether the
    // answer was false or, further down, true.
    EXPECT_EQ(tables->CurrentName(), "a");
    report->SetTblGen(true);
    EXPECT_TRUE(HasTableGen(engine));
    EXPECT_EQ(tables->CurrentName(), "a");

    EXPECT_EQ(GetReportImageIndex(*report), 69);
    // An error on the report changes the picture from 69 to 78, though TblGen is still set from
    // above.
    report->SetTblError(QStringLiteral("source table missing"));
    EXPECT_EQ(GetReportImageIndex(*report), 78);
}

namespace
{

class SynchronizeCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file = OdbcEnvironment::instance().createSqliteDatabase(
            QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY); CREATE TABLE b (x TEXT);"));
        m_engine.NewProject(QStringLiteral("p"));
        ASSERT_TRUE(m_engine.ConnectDatabase(QString(), QStringLiteral("SQLITE"), QString(), m_file,
                                             false, QString(), QString(), QString(), QString(),
                                             QString(), QString(), QString(), QString(), QString(),
                                             QString()));
        // Cleared after connecting, so that Modified() later tells whether the synchronisation
        // itself changed something.
        m_engine.Project()->state()->modified = false;
        SetReportOpener([this](const QString& path) { m_opened << path; });
    }
    void TearDown() override
    {
        // The opener holds this fixture's pointer, so it is taken out before the fixture is
        // destroyed.
        SetReportOpener({});
        // A run that applied changes leaves its report as a file on disk, at the path SyncReport
        // gives.
        if (m_engine.Project() && !m_engine.Project()->SyncReport().isEmpty())
            QFile::remove(m_engine.Project()->SyncReport());
    }
    void run()
    {
        RunSynchronizeCommand(m_engine, [this] { ++m_rebuilt; });
    }

    // Order matters: m_scope is built from m_messages and must follow it, and as members are
    // destroyed in reverse, it also goes first.
    RecordingMessageService m_messages;
    ScopedMessageService m_scope{m_messages};
    QString m_file;
    BVP m_engine;
    QStringList m_opened;
    int m_rebuilt = 0;
};

} // namespace

TEST_F(SynchronizeCommand, UnchangedDatabase)
{
    run();
    EXPECT_EQ(m_messages.texts(), QStringList{"The database has not been altered."});
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Information);
    EXPECT_FALSE(m_engine.Modified());
    EXPECT_EQ(m_rebuilt, 0);
}

TEST_F(SynchronizeCommand, NoToTheQuestionAppliesNothing)
{
    OdbcEnvironment::runSql(m_file, QStringLiteral("DROP TABLE b;"));
    // One answer is enough, as a No ends the command before a report is offered.
    m_messages.answer(mrNo);
    run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "The database has been altered. Do you want to synchronize this project with it?");
    EXPECT_NE(m_engine.Project()->Database()->Tables()->Find(QStringLiteral("b")), nullptr);
    EXPECT_FALSE(m_engine.Modified());
}

TEST_F(SynchronizeCommand, YesAppliesRebuildsAndOffersTheReport)
{
    OdbcEnvironment::runSql(m_file, QStringLiteral("DROP TABLE b;"));
    // The first Yes applies the changes, the second opens the report.
    m_messages.answer(mrYes);
    m_messages.answer(mrYes);
    run();
    ASSERT_EQ(m_messages.count(), 2);
    EXPECT_EQ(m_messages.last().text, "Project has been successfully synchronized with the "
                                      "database.\n\nDo you want to view the report of "
                                      "synchronization?");
    EXPECT_EQ(m_rebuilt, 1);
    EXPECT_EQ(m_opened, QStringList{m_engine.Project()->SyncReport()});
    EXPECT_EQ(m_engine.Project()->Database()->Tables()->Find(QStringLiteral("b")), nullptr);
}

// A failure that found no change has no report to offer: the box says why, and that is all.
TEST_F(SynchronizeCommand, AFailureShowsWhyWithNoReportToOffer)
{
    // With the file gone the command must report a failure, and not take it for a database whose
    // tables were dropped.
    ASSERT_TRUE(QFile::remove(m_file));
    run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_EQ(m_messages.last().text, m_engine.LastError().trimmed());
    EXPECT_EQ(m_messages.last().buttons, mbOK);
    EXPECT_TRUE(m_opened.isEmpty());
}

// Through the SQLite ODBC driver, as the demo connects: an emptied database file is refused
// with its reason, and a database that holds none of the project's tables and views is asked
// about on its own, No by default.
TEST_F(SynchronizeCommand, AnEmptyDatabaseNeverTakesEveryObjectUnasked)
{
    REQUIRE_SQLITE_DRIVER();
    // SetUp connected with the SQLITE type; this test needs the same file through ODBC, so that
    // connection is closed first.
    m_engine.CloseDatabase();
    ASSERT_TRUE(m_engine.ConnectDatabase(
        QStringLiteral("p"), QStringLiteral("CONNECTIONSTRING"), QString(), QString(), false,
        QStringLiteral("Driver={SQLite3};Database=") + m_file, QString(), QString(), QString(),
        QString(), QString(), QString(), QString(), QString(), QString()))
        << m_engine.LastError().toStdString();
    m_engine.Project()->state()->modified = false;
    const BVPTablesPtr tables = m_engine.Project()->Database()->Tables();
    ASSERT_EQ(tables->Count(), 2);

    // 0 bytes: the reason alone; no question to apply anything.
    const QByteArray database = [&] {
        // The bytes are kept so that the second part can bring the database back after the file
        // has been emptied.
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // The block closes the file before the run, so the command meets it with 0 bytes.
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_EQ(m_messages.last().text,
              "The database file '" + m_file + "' is empty: it holds no database.");
    EXPECT_EQ(tables->Count(), 2);
    EXPECT_EQ(m_rebuilt, 0);

    // A database without the project's objects: the question of its own, a warning whose
    // default is No; that default keeps everything.
    {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Leaving the block flushes and closes the file; the DROP statements below need the full
        // database on disk.
        f.write(database);
    }
    OdbcEnvironment::runSql(m_file, QStringLiteral("DROP TABLE a; DROP TABLE b;"));
    m_messages.clear();
    // No answer is queued this time, so the box falls back on its default button.
    run();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, RemoveEveryObjectQuestion());
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Warning);
    EXPECT_EQ(m_messages.last().buttons, mbYesNo);
    EXPECT_EQ(m_messages.last().defaultButton, 1) << "No";
    EXPECT_EQ(tables->Count(), 2);
    EXPECT_FALSE(m_engine.Modified());

    // Yes: they go, and the report is offered as for any synchronisation.
    m_messages.clear();
    m_messages.answer(mrYes);
    m_messages.answer(mrNo);
    run();
    ASSERT_EQ(m_messages.count(), 2);
    EXPECT_TRUE(m_messages.last().text.startsWith(
        "Project has been successfully synchronized with the database."));
    EXPECT_EQ(tables->Count(), 0);
    // Counted from the start of the test: the two earlier runs applied nothing and so added
    // nothing.
    EXPECT_EQ(m_rebuilt, 1);
}

TEST_F(SynchronizeCommand, OneTable)
{
    OdbcEnvironment::runSql(m_file, QStringLiteral("ALTER TABLE b ADD COLUMN y INTEGER;"));
    // The result tells whether the table needed something done: a was left alone, so false.
    EXPECT_FALSE(RunSynchronizeTableCommand(m_engine, QStringLiteral("a"), false));
    EXPECT_EQ(m_messages.last().text, "The table 'a' has not been altered.");
    EXPECT_TRUE(RunSynchronizeTableCommand(m_engine, QStringLiteral("b"), false));
    EXPECT_EQ(m_messages.last().text,
              "The table 'b' has been successfully synchronized with the database.");
    EXPECT_TRUE(m_engine.Project()->Database()->Tables()->Find("b")->Fields()->Exists("y"));

    // A custom view whose statement stopped working is reported as the failure it is.
    ASSERT_TRUE(
        m_engine.AddCustomView(QStringLiteral("cv"), QStringLiteral("SELECT y FROM b"), false));
    // The view selects y, so dropping the column breaks its statement while table b itself stays
    // readable.
    OdbcEnvironment::runSql(m_file, QStringLiteral("ALTER TABLE b DROP COLUMN y;"));
    // True comes back although the box shows an error, and the view now carries the reason in
    // TblError.
    EXPECT_TRUE(RunSynchronizeTableCommand(m_engine, QStringLiteral("cv"), false));
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_TRUE(m_messages.last().text.contains(QLatin1String("cv")))
        << m_messages.last().text.toStdString();
    EXPECT_FALSE(m_engine.Project()->Database()->Tables()->Find("cv")->TblError().isEmpty());
}

TEST_F(SynchronizeCommand, AReportThatNoProgramOpensSaysSoWithItsPath)
{
    // Without the fixture's recorder the report goes to the platform's URL opener, which is
    // replaced next by one that refuses.
    SetReportOpener({});
    QList<QUrl> asked;
    brimvale::platform::SetUrlOpener([&](const QUrl& url) {
        asked << url;
        return false;
    });
    OdbcEnvironment::runSql(m_file, QStringLiteral("DROP TABLE b;"));
    m_messages.answer(mrYes);
    m_messages.answer(mrYes);
    run();
    // The opener refers to the local list, so it is removed before the asserts, which may end the
    // test early.
    brimvale::platform::SetUrlOpener({});
    const QString report = m_engine.Project()->SyncReport();
    ASSERT_EQ(asked, QList<QUrl>{QUrl::fromLocalFile(report)});
    ASSERT_EQ(m_messages.count(), 3);
    EXPECT_EQ(m_messages.last().text, brimvale::platform::NoOpenerText(report));
    EXPECT_TRUE(m_messages.last().text.contains(report));
}

// The desktop's opener starts and then fails on the report (no program for its kind, say): the
// user is told, with the report's path, once the opener has ended.
TEST_F(SynchronizeCommand, AReportTheDesktopsOpenerFailsOnIsToldWithItsPath)
{
    SetReportOpener({});
    QTemporaryDir programs;
    {
        // The block closes the script before it is run; Linux refuses to execute a file that is
        // still open for writing.
        QFile opener(programs.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\n"
                     "exit 3\n");
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // Put in front, so this xdg-open is found before an installed one, while other programs are
    // still found on the old path.
    qputenv("PATH", QFile::encodeName(programs.path()) + ':' + path);
    // A guard, since a failed ASSERT below returns at once and later tests would inherit the
    // changed PATH.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    OdbcEnvironment::runSql(m_file, QStringLiteral("DROP TABLE b;"));
    m_messages.answer(mrYes);
    m_messages.answer(mrYes);
    run();
    const QString report = m_engine.Project()->SyncReport();
    ASSERT_FALSE(report.isEmpty());
    // The notice comes after run() has returned, once the opener's process has ended. qWaitFor
    // keeps events going so that its exit can be noticed, and gives up after 120000 ms, two
    // minutes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_messages.count() == 3; }, 120000))
        << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(m_messages.last().text, brimvale::platform::NoOpenerText(report));
}
