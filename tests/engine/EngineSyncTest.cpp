/*
 * Drives the engine's comparison of a project with a real SQLite file, and the applying of what it
 * finds. The EngineSync fixture saves a connected project that carries settings of its own; its
 * tests alter the database outside the engine, count the differences with Synchronize or
 * SynchronizeTable (-1 stands for failure), apply them with SynchronizeDatabase, and then look at
 * the report file and the tables. The EngineSyncFaults tests build their own folder and engine,
 * and damage, lock or replace the file to check that a refused or failed synchronisation leaves
 * the project's objects alone. A report is a file whose path the project holds, so cleaning up
 * means asking the current project for that path.
 */
#include "SyncSupport.h"
#include "engine/BVP.h"
#include "engine/Waits.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

using brimvale::test::OdbcEnvironment;

// Synchronising a project with its SQLite database: what is reported, what is applied and
// what is kept.

namespace
{

// Gives three tables and a view. SetUp adds a custom view to these, which makes the five objects
// that the failure test counts.
const char* const kShopSql = R"sql(
CREATE TABLE customers (CustomerID INTEGER PRIMARY KEY, CompanyName VARCHAR(40) NOT NULL);
CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, Amount INTEGER, Note VARCHAR(20));
CREATE TABLE legacy (id INTEGER);
CREATE VIEW customer_names AS SELECT CustomerID, CompanyName FROM customers;
)sql";

// A file that cannot be opened gives an empty string, so a check that some text is present fails
// on a missing report. A check that text is absent would pass on it, so pair such a check with one
// for text that must be there.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class EngineSync : public ::testing::Test
{
protected:
    // A failed ASSERT here ends SetUp, and googletest then skips the test body but still runs
    // TearDown.
    void SetUp() override
    {
        m_file = OdbcEnvironment::instance().createSqliteDatabase(QString::fromUtf8(kShopSql));
        m_engine.NewProject(QStringLiteral("shop"));
        ASSERT_TRUE(m_engine.ConnectDatabase(QString(), QStringLiteral("SQLITE"),
                                             QStringLiteral("db"), m_file, false, QString(),
                                             QString(), QString(), QString(), QString(), QString(),
                                             QString(), QString(), QString(), QString()))
            << m_engine.LastError().toStdString();
        BVPTablesPtr tables = db()->Tables();
        // From here on the project gets settings that the database does not hold: captions, a
        // generation flag, a custom field and a custom view. The tests look for these after a
        // synchronisation to see that it merged the changes instead of rebuilding the tables.
        tables->Find(QStringLiteral("customers"))->SetTblCaption(QStringLiteral("Clients"));
        tables->Find(QStringLiteral("orders"))->SetTblGen(true);
        tables->Find(QStringLiteral("orders"))
            ->Fields()
            ->Item(QStringLiteral("Note"))
            ->SetFldCaption(QStringLiteral("Remark"));
        // No column of orders is called Doubled, so a comparison that went by column names alone
        // would take this field for one removed from the database.
        BVPFieldPtr custom = tables->Find(QStringLiteral("orders"))->Fields()->Add("Doubled");
        custom->SetFldSQL(QStringLiteral("Amount * 2"));
        // The custom view gets no statement. Synchronize does not count it as a difference,
        // whereas SynchronizeTable, asked for it by name, returns 1.
        tables->Add(QStringLiteral("big orders"), QStringLiteral("CUSTOMVIEW"));
        // Saving clears the modified state, so what a test later reads from Modified() comes from
        // its own steps and not from this setup.
        ASSERT_TRUE(m_engine.SaveProject(m_dir.filePath(QStringLiteral("shop.bvp"))));
        ASSERT_FALSE(m_engine.Modified());
    }
    // The project is checked first because this also runs after a SetUp that stopped early. An
    // empty path means that there is no report to delete.
    void TearDown() override
    {
        if (m_engine.Project() && !m_engine.Project()->SyncReport().isEmpty())
            QFile::remove(m_engine.Project()->SyncReport());
    }
    // Asks the engine again on each call, so after NewProject or OpenProject a test gets the
    // database of the project that is open now.
    BVPDatabasePtr db() const { return m_engine.Project()->Database(); }
    // Changes the file without going through the engine, which can learn of the change only by
    // reading the schema again.
    void alter(const QString& sql) { OdbcEnvironment::instance().runSql(m_file, sql); }

    // Declared before the engine and therefore destroyed after it: the folder with the saved
    // project outlives the engine that uses it.
    QTemporaryDir m_dir;
    QString m_file;
    BVP m_engine;
};

} // namespace

// With nothing to do, applying still counts as success: it returns true, but writes no report and
// leaves the project unmodified.
TEST_F(EngineSync, NoChangeReportsNothingAndLeavesTheProjectUnmodified)
{
    EXPECT_EQ(m_engine.Synchronize(), 0);
    EXPECT_TRUE(m_engine.LastError().isEmpty());
    EXPECT_TRUE(m_engine.SynchronizeDatabase(true)) << m_engine.LastError().toStdString();
    EXPECT_TRUE(m_engine.Project()->SyncReport().isEmpty());
    EXPECT_FALSE(m_engine.Modified());
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("customers")), 0);
}

TEST_F(EngineSync, ReportsAndAppliesExactlyTheChangesAndKeepsEveryOtherSetting)
{
    // SQLite has no statement that changes a column's type in place, so orders is dropped and
    // created again with Amount as REAL. To the engine this must look like one changed field, not
    // like a table removed and another added.
    alter(QStringLiteral("ALTER TABLE customers ADD COLUMN City VARCHAR(30);"
                         "DROP TABLE legacy;"
                         "CREATE TABLE notes (id INTEGER);"
                         "DROP TABLE orders;"
                         "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, Amount REAL,"
                         " Note VARCHAR(20));"));
    // The unit here is the object, not the field: 2 changed + 1 removed + 1 added = 4.
    // SynchronizeTable counts the fields of its one table instead.
    EXPECT_EQ(m_engine.Synchronize(), 4); // customers, orders changed; legacy gone; notes new
    EXPECT_FALSE(m_engine.Modified()) << "counting changes nothing";
    ASSERT_NE(db()->Tables()->Find(QStringLiteral("legacy")), nullptr);

    // The first argument says whether linked tables are synchronised too; the test of linked
    // tables shows the difference. This project has none, so it makes no difference here.
    ASSERT_TRUE(m_engine.SynchronizeDatabase(true)) << m_engine.LastError().toStdString();
    EXPECT_TRUE(m_engine.Modified());
    const QString report = readAll(m_engine.Project()->SyncReport());
    // The text spans two lines to prove that the field is listed directly under its own table, not
    // just somewhere in the report.
    EXPECT_TRUE(report.contains("Table changed: customers\n    field added: City"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Table removed: legacy")) << report.toStdString();
    EXPECT_TRUE(report.contains("Table added: notes")) << report.toStdString();
    EXPECT_TRUE(report.contains(
        "Table changed: orders\n    field changed: Amount: type adInteger -> adDouble"))
        << report.toStdString();
    // The search is case-sensitive, which matters here: the report does hold "Table added: notes",
    // and only the capital N keeps that line from matching.
    EXPECT_FALSE(report.contains("Note")) << "unchanged fields are not reported";
    // The view names its two columns, so the new City column of customers does not reach it and it
    // stays unchanged.
    EXPECT_FALSE(report.contains("customer_names")) << report.toStdString();
    EXPECT_FALSE(report.contains("Doubled")) << "custom fields are the project's";

    BVPTablesPtr tables = db()->Tables();
    EXPECT_EQ(tables->Find(QStringLiteral("legacy")), nullptr);
    ASSERT_NE(tables->Find(QStringLiteral("notes")), nullptr);
    EXPECT_EQ(tables->Find(QStringLiteral("customers"))->TblCaption(), "Clients");
    EXPECT_TRUE(tables->Find(QStringLiteral("customers"))->Fields()->Exists("City"));
    // The table was dropped and created again in the database, yet its flag, the caption of Note
    // and the custom field must all survive, so objects and fields are matched by name.
    BVPTablePtr orders = tables->Find(QStringLiteral("orders"));
    EXPECT_TRUE(orders->TblGen());
    EXPECT_EQ(orders->Fields()->Item(QStringLiteral("Note"))->FldCaption(), "Remark");
    EXPECT_TRUE(orders->Fields()->Exists(QStringLiteral("Doubled")));
    EXPECT_NE(tables->Find(QStringLiteral("big orders")), nullptr);

    EXPECT_EQ(m_engine.Synchronize(), 0) << "the project now matches the database";
}

TEST_F(EngineSync, AFieldGoneFromTheDatabaseIsReportedAndRemoved)
{
    // The view selects CompanyName, so it is dropped and created again without that column; left
    // as it was, it would refer to a column that is gone.
    alter(QStringLiteral("DROP VIEW customer_names; DROP TABLE customers;"
                         "CREATE TABLE customers (CustomerID INTEGER PRIMARY KEY);"
                         "CREATE VIEW customer_names AS SELECT CustomerID FROM customers;"));
    ASSERT_TRUE(m_engine.SynchronizeDatabase(true)) << m_engine.LastError().toStdString();
    const QString report = readAll(m_engine.Project()->SyncReport());
    EXPECT_TRUE(report.contains("Table changed: customers\n    field removed: CompanyName"))
        << report.toStdString();
    const BVPTablePtr customers = db()->Tables()->Find(QStringLiteral("customers"));
    EXPECT_FALSE(customers->Fields()->Exists(QStringLiteral("CompanyName")));
    // Losing a field must not cost the table its own settings.
    EXPECT_EQ(customers->TblCaption(), "Clients");
}

// With dynamic loading the objects already loaded are compared and refreshed, read together;
// the others only follow the object list.
TEST_F(EngineSync, WithDynamicLoadingTheLoadedObjectsAreComparedAndKeepTheirSettings)
{
    m_engine.Project()->SetLoadTablesDynamically(true);
    // Marks legacy as not loaded while the other tables stay loaded, so both cases meet in one
    // synchronisation.
    db()->Tables()->Find(QStringLiteral("legacy"))->SetTblLoaded(false);
    alter(QStringLiteral("ALTER TABLE customers ADD COLUMN City VARCHAR(30);"
                         "ALTER TABLE legacy ADD COLUMN unseen INTEGER;"
                         "CREATE TABLE notes (id INTEGER);"));
    // The column added to legacy would make this 3 if objects that are not loaded were compared
    // field by field.
    EXPECT_EQ(m_engine.Synchronize(), 2); // customers changed, notes new; legacy not loaded

    ASSERT_TRUE(m_engine.SynchronizeDatabase(false)) << m_engine.LastError().toStdString();
    const QString report = readAll(m_engine.Project()->SyncReport());
    EXPECT_TRUE(report.contains("Table changed: customers\n    field added: City"))
        << report.toStdString();
    EXPECT_FALSE(report.contains("legacy")) << report.toStdString();
    BVPTablesPtr tables = db()->Tables();
    const BVPTablePtr customers = tables->Find(QStringLiteral("customers"));
    EXPECT_TRUE(customers->TblLoaded());
    EXPECT_TRUE(customers->Fields()->Exists(QStringLiteral("City")));
    EXPECT_EQ(customers->TblCaption(), "Clients");
    const BVPTablePtr orders = tables->Find(QStringLiteral("orders"));
    EXPECT_TRUE(orders->TblLoaded());
    EXPECT_EQ(orders->Fields()->Item(QStringLiteral("Note"))->FldCaption(), "Remark");
    EXPECT_TRUE(orders->Fields()->Exists(QStringLiteral("Doubled")));
    // After applying, legacy is still not loaded and its new column has not slipped in: a
    // synchronisation must not load a table as a side effect.
    EXPECT_FALSE(tables->Find(QStringLiteral("legacy"))->TblLoaded());
    EXPECT_FALSE(tables->Find(QStringLiteral("legacy"))->Fields()->Exists("unseen"));
    EXPECT_NE(tables->Find(QStringLiteral("notes")), nullptr);
    // The difference in legacy still exists in the database but stays out of the count, so the
    // result is 0 and not 1.
    EXPECT_EQ(m_engine.Synchronize(), 0);
}

TEST_F(EngineSync, OneObjectAtATime)
{
    alter(QStringLiteral("ALTER TABLE customers ADD COLUMN City VARCHAR(30);"
                         "ALTER TABLE customers ADD COLUMN Zip VARCHAR(10); DROP TABLE legacy;"));
    // For a table that still exists the result counts fields, here City and Zip. A table that is
    // gone counts as 1, however many fields it had.
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("customers")), 2);
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("legacy")), 1);
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("orders")), 0);
    // A custom view without a statement cannot work: found broken once.
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("big orders")), 1);
    // The project has no object of this name, which is an error with a message. That differs from
    // legacy above, which the project holds and the database has lost: a difference, so 1.
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("nowhere")), -1);
    EXPECT_FALSE(m_engine.LastError().isEmpty());

    // SynchronizeTable has only counted so far, so the new fields arrive with this reload. It
    // keeps the caption, and the count after it falls to 0.
    ASSERT_TRUE(m_engine.ReloadTable(QStringLiteral("customers")));
    EXPECT_TRUE(db()->Tables()->Find("customers")->Fields()->Exists(QStringLiteral("Zip")));
    EXPECT_EQ(db()->Tables()->Find("customers")->TblCaption(), "Clients");
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("customers")), 0);
}

TEST_F(EngineSync, AFailedSynchronisationAlwaysSaysWhy)
{
    // The project still points to this path, so each call below has to cope with a file that is
    // not there.
    ASSERT_TRUE(QFile::remove(m_file));
    // Failure must stay distinct from 0, which would tell the caller that project and database
    // match.
    EXPECT_EQ(m_engine.Synchronize(), -1);
    EXPECT_FALSE(m_engine.LastError().trimmed().isEmpty());
    EXPECT_FALSE(m_engine.Project()->LastError().trimmed().isEmpty());
    EXPECT_TRUE(m_engine.Project()->SyncReport().isEmpty())
        << "the failure is all there is to tell";

    EXPECT_FALSE(m_engine.SynchronizeDatabase(true));
    EXPECT_FALSE(m_engine.LastError().trimmed().isEmpty());
    // Names the database at which the synchronisation failed, here the project's main one. With
    // linked databases it can be another, as the test of linked tables shows.
    EXPECT_EQ(m_engine.SyncDatabaseName(), db()->VarName());
    // 3 tables + 1 view + 1 custom view = 5. A schema that cannot be read must not be taken for an
    // empty one, or every table would count as removed.
    EXPECT_EQ(db()->Tables()->Count(), 5) << "nothing was removed";
    EXPECT_FALSE(m_engine.Modified());
}

TEST_F(EngineSync, OpeningWithAutoSynchronizeWritesTheReport)
{
    const QString project = m_dir.filePath(QStringLiteral("shop.bvp"));
    // The setting is read back from the project file, so it has to be saved before the project is
    // opened again.
    m_engine.Project()->SetAutoSynchronize(true);
    ASSERT_TRUE(m_engine.SaveProject(project));
    alter(QStringLiteral("DROP TABLE legacy;"));

    m_engine.NewProject(QString());
    // The second argument decides whether the project's own setting is acted on. With false the
    // project opens as it was saved, and legacy is still there although the database has dropped
    // it.
    ASSERT_TRUE(m_engine.OpenProject(project, false));
    EXPECT_TRUE(m_engine.Project()->SyncReport().isEmpty());
    EXPECT_NE(db()->Tables()->Find(QStringLiteral("legacy")), nullptr);

    m_engine.NewProject(QString());
    ASSERT_TRUE(m_engine.OpenProject(project, true)) << m_engine.LastError().toStdString();
    EXPECT_TRUE(m_engine.LastError().isEmpty());
    EXPECT_TRUE(readAll(m_engine.Project()->SyncReport()).contains("Table removed: legacy"));
    EXPECT_EQ(db()->Tables()->Find(QStringLiteral("legacy")), nullptr);
    // The removal exists in memory only, so the project counts as modified right after opening.
    // The file on disk still lists legacy, and the next open starts from there again.
    EXPECT_TRUE(m_engine.Modified());

    // A database that is gone does not fail the open; the report says why.
    ASSERT_TRUE(QFile::remove(m_file));
    m_engine.NewProject(QString());
    ASSERT_TRUE(m_engine.OpenProject(project, true));
    // An open reports a failed synchronisation through the report file and keeps LastError empty.
    // A direct SynchronizeDatabase does the reverse: an error and no report.
    EXPECT_TRUE(m_engine.LastError().isEmpty());
    EXPECT_TRUE(readAll(m_engine.Project()->SyncReport()).contains("Synchronization failed: "));
}

TEST_F(EngineSync, LinkedTablesFollowTheirLinkedDatabase)
{
    const QString other = OdbcEnvironment::instance().createSqliteDatabase(
        QStringLiteral("CREATE TABLE rates (code VARCHAR(3) PRIMARY KEY, rate REAL);"));
    BVPLinkDatabasePtr link = m_engine.Project()->LinkDatabases()->Add();
    link->SetVarName(QStringLiteral("ratesDb"));
    link->SetDatabaseType(QStringLiteral("SQLITE"));
    link->SetPhysicalPath(other);
    // The table has one name in the project, fx, and another in its source, rates. It finds the
    // source through the link's id and the source table's name.
    BVPTablePtr linked = db()->Tables()->Add(QStringLiteral("fx"), QStringLiteral("LINKTABLE"));
    linked->SetTblLinkDatabase(link->Id());
    linked->SetTblSrcTable(QStringLiteral("rates"));
    ASSERT_TRUE(m_engine.ReloadLinkTable(QStringLiteral("fx")))
        << m_engine.LastError().toStdString();
    EXPECT_EQ(linked->TblName(), "fx");
    ASSERT_TRUE(linked->Fields()->Exists(QStringLiteral("rate")));
    // The caption can be set only after the reload above, which is what brings the field into the
    // table.
    linked->Fields()->Item(QStringLiteral("rate"))->SetFldCaption(QStringLiteral("Rate"));
    // The main database has no table called fx or rates. A result of 0 shows that a linked table
    // is compared with its own database and not taken for removed.
    EXPECT_EQ(m_engine.Synchronize(), 0);

    OdbcEnvironment::runSql(other, QStringLiteral("ALTER TABLE rates ADD COLUMN since DATE;"));
    // Both results are 1 but count different things: here one added field, in the next line one
    // changed object.
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("fx")), 1);
    EXPECT_EQ(m_engine.Synchronize(), 1);
    // Leaving linked tables out is a success with nothing to do, so no report appears although a
    // difference exists.
    ASSERT_TRUE(m_engine.SynchronizeDatabase(false));
    EXPECT_TRUE(m_engine.Project()->SyncReport().isEmpty()) << "linked tables left alone";
    ASSERT_TRUE(m_engine.SynchronizeDatabase(true));
    EXPECT_TRUE(readAll(m_engine.Project()->SyncReport())
                    .contains("Linked table changed: fx\n    field added: since"));
    // The pointer taken before the synchronisation already shows the new field, so the table
    // object is updated in place and not swapped for a new one.
    EXPECT_TRUE(linked->Fields()->Exists(QStringLiteral("since")));
    EXPECT_EQ(linked->Fields()->Item(QStringLiteral("rate"))->FldCaption(), "Rate");

    // A linked database that is gone: one object's check gives its load error, the whole
    // synchronisation fails naming the linked database.
    ASSERT_TRUE(QFile::remove(other));
    // Here 0 does not mean that the table matches. A caller has to read TblError as well to tell
    // an unreachable linked database from an unchanged table.
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("fx")), 0);
    EXPECT_FALSE(linked->TblError().isEmpty());
    EXPECT_FALSE(m_engine.SynchronizeDatabase(true));
    EXPECT_FALSE(m_engine.LastError().isEmpty());
    EXPECT_EQ(m_engine.SyncDatabaseName(), "ratesDb");
}

TEST_F(EngineSync, EachReportReplacesThePreviousOneInTheTemporaryFolder)
{
    const QString project = m_dir.filePath(QStringLiteral("shop.bvp"));
    // The project is saved before any change is applied and is not saved again in this test. Each
    // later open therefore starts from the old state, finds differences again and writes a report.
    m_engine.Project()->SetAutoSynchronize(true);
    ASSERT_TRUE(m_engine.SaveProject(project));
    alter(QStringLiteral("DROP TABLE legacy;"));

    // Two synchronisations: the second report takes the first one's place.
    ASSERT_TRUE(m_engine.SynchronizeDatabase(true));
    const QString first = m_engine.Project()->SyncReport();
    ASSERT_TRUE(QFile::exists(first));
    alter(QStringLiteral("ALTER TABLE customers ADD COLUMN City VARCHAR(30);"));
    ASSERT_TRUE(m_engine.SynchronizeDatabase(true));
    const QString applied = m_engine.Project()->SyncReport();
    EXPECT_TRUE(QFile::exists(applied));
    // The second report may use the same path or a new one. With the same path the file now holds
    // the new report; with a different path the first file must be gone.
    EXPECT_FALSE(first != applied && QFile::exists(first));

    // Opening the project again (its automatic synchronisation writes a report), creating a
    // new one, clearing it and the engine's end each leave no older report behind.
    alter(QStringLiteral("CREATE TABLE notes (id INTEGER);"));
    ASSERT_TRUE(m_engine.OpenProject(project, true));
    const QString reopened = m_engine.Project()->SyncReport();
    ASSERT_TRUE(QFile::exists(reopened));
    // The new report exists by now, so this can hold only if it has another path than the old one
    // and the old file was deleted.
    EXPECT_FALSE(QFile::exists(applied));
    m_engine.NewProject(QStringLiteral("other"));
    EXPECT_FALSE(QFile::exists(reopened));

    ASSERT_TRUE(m_engine.OpenProject(project, true));
    const QString beforeClear = m_engine.Project()->SyncReport();
    ASSERT_TRUE(QFile::exists(beforeClear));
    m_engine.ClearProject();
    EXPECT_FALSE(QFile::exists(beforeClear));

    // Declared outside the block because the path is needed after the engine in it has been
    // destroyed.
    QString last;
    {
        // A second engine whose lifetime ends with the block, so that its destructor is what has
        // to delete the report.
        BVP engine;
        ASSERT_TRUE(engine.OpenProject(project, true));
        last = engine.Project()->SyncReport();
        ASSERT_TRUE(QFile::exists(last));
    }
    EXPECT_FALSE(QFile::exists(last));
}

// Faults of the database under a synchronisation, whatever the connection form: a database file
// that is gone and a database another program keeps locked are errors that say so, and the
// project keeps its objects.
namespace
{

using brimvale::engine::TConnectionInfo;

const char* const kTwoTablesSql = "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
                                  "CREATE TABLE orders (id INTEGER PRIMARY KEY, total INTEGER);";

struct ConnectionForm {
    const char* name;
    // The values for the database file `file`, which lies in the project's folder.
    std::function<TConnectionInfo(const QString& file)> values;
};

// Fills in what all the forms share; a form passes either a path or a connection string and leaves
// the other empty.
TConnectionInfo sqliteValues(const QString& type, const QString& phyPath, const QString& connStr)
{
    TConnectionInfo v;
    v.dbName = QStringLiteral("db");
    v.dbType = type;
    v.dbPhyPath = phyPath;
    v.dbConnStr = connStr;
    return v;
}

// The order matters: some tests pick the first two entries by index, the direct file as 0 and the
// ODBC string as 1.
const ConnectionForm kForms[] = {
    {"QSQLITE file",
     [](const QString& file) { return sqliteValues(QStringLiteral("SQLITE"), file, {}); }},
    {"ODBC string, file beside the project",
     [](const QString& file) {
         // Gives the file name alone, "Database=shop.db", so the engine has to look for it in the
         // project's folder. That is why connectProject saves the project before it connects.
         return sqliteValues(QStringLiteral("CONNECTIONSTRING"), {},
                             QStringLiteral("Driver={SQLite3};Database=") +
                                 QFileInfo(file).fileName());
     }},
    {"OLE DB string",
     [](const QString& file) {
         return sqliteValues(QStringLiteral("CONNECTIONSTRING"), {},
                             QStringLiteral("Provider=SQLite;Data Source=") + file);
     }},
    {"ODBC data source",
     [](const QString& file) {
         // A data source name has at most 32 characters; each one is new to the process.
         static int count = 0;
         // The first call gives "sync_faults_1", the next "sync_faults_2". The counter is shared
         // by all tests of the process, so calling this twice for one file, as the test of refused
         // files does, registers two names.
         const QString dsn = QStringLiteral("sync_faults_%1").arg(++count);
         OdbcEnvironment::instance().addDataSource(dsn, file);
         TConnectionInfo v = sqliteValues(QStringLiteral("ODBC"), {}, {});
         // For this type the name of the data source goes where the other forms have "db"; neither
         // a path nor a connection string is set.
         v.dbName = dsn;
         return v;
     }},
};

// A saved project connected to a fresh database of two tables in `dir`.
void connectProject(BVP& engine, const QTemporaryDir& dir, const ConnectionForm& form,
                    QString& file)
{
    // Also hands the path back to the caller, which needs it to delete, lock or overwrite the
    // file.
    file = dir.filePath(QStringLiteral("shop.db"));
    OdbcEnvironment::runSql(file, QString::fromUtf8(kTwoTablesSql));
    engine.NewProject(QStringLiteral("shop"));
    ASSERT_TRUE(engine.SaveProject(dir.filePath(QStringLiteral("shop.bvp"))));
    ASSERT_TRUE(engine.ConnectDatabase(form.values(file))) << engine.LastError().toStdString();
    ASSERT_EQ(engine.Project()->Database()->Tables()->Count(), 2);
    // Connecting changed the project. Saving it again makes Modified() false, which the tests rely
    // on when they check that a failure changed nothing.
    ASSERT_TRUE(engine.SaveProject(dir.filePath(QStringLiteral("shop.bvp"))));
}

} // namespace

TEST(EngineSyncFaults, ADeletedDatabaseIsAnErrorWhateverTheConnectionForm)
{
    REQUIRE_SQLITE_DRIVER();
    for (const ConnectionForm& form : kForms) {
        SCOPED_TRACE(form.name);
        QTemporaryDir dir;
        BVP engine;
        QString file;
        connectProject(engine, dir, form, file);
        ASSERT_TRUE(QFile::remove(file));
        // The full path is expected for each form, also where the connection holds just a file
        // name or the name of a data source.
        const QString missing = "The database file '" + file + "' does not exist.";

        EXPECT_EQ(engine.Synchronize(), -1);
        EXPECT_EQ(engine.LastError(), missing);
        EXPECT_FALSE(engine.SynchronizeDatabase(true));
        EXPECT_EQ(engine.LastError(), missing);
        EXPECT_EQ(engine.SynchronizeTable(QStringLiteral("orders")), -1);
        // SQLite by default creates a missing file when it opens one. That would leave an empty
        // database behind, and the next comparison would find all tables gone.
        EXPECT_FALSE(QFileInfo::exists(file)) << "nothing is created";
        EXPECT_EQ(engine.Project()->Database()->Tables()->Count(), 2);
        EXPECT_FALSE(engine.Modified());
        if (engine.Project() && !engine.Project()->SyncReport().isEmpty())
            QFile::remove(engine.Project()->SyncReport());
    }
}

TEST(EngineSyncFaults, ALockedDatabaseFailsWithinSecondsAndSaysSo)
{
    REQUIRE_SQLITE_DRIVER();
    // The demo's form (synchronising, and comparing only) and the direct one (comparing).
    for (const ConnectionForm* formOf : {&kForms[1], &kForms[0]}) {
        const ConnectionForm& form = *formOf;
        SCOPED_TRACE(form.name);
        QTemporaryDir dir;
        BVP engine;
        QString file;
        connectProject(engine, dir, form, file);
        const QString holder = QStringLiteral("lock-holder");
        {
            // The connection and its query live in this block because Qt wants no object to use a
            // connection any more when removeDatabase is called on it.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
            other.setDatabaseName(file);
            ASSERT_TRUE(other.open());
            QSqlQuery lock(other);
            // An exclusive transaction keeps other connections from reading the file, so even a
            // comparison, which writes nothing, has to wait.
            ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

            // No wait handler is set yet, so there is nobody to ask: the engine gives up by itself
            // and reports the lock.
            EXPECT_EQ(engine.Synchronize(), -1);
            EXPECT_EQ(engine.LastError(), "The database is locked by another program.");
            if (&form == &kForms[1]) {
                EXPECT_FALSE(engine.SynchronizeDatabase(true));
                EXPECT_EQ(engine.LastError(), "The database is locked by another program.");
            }
            // Shown to the user, the wait says what it waits for, and ends as a wait ends: the
            // user cancels it, and the operation stops at once and says so.
            QStringList waits;
            bool release = false;
            // The engine calls the handler with the text to show, and with an empty text when the
            // wait is over. Returning true goes on waiting, false cancels.
            brimvale::engine::SetWaitHandler([&](const QString& what) {
                // The same text can come any number of times, depending on timing. Storing it once
                // per change makes the list comparable with the expected two entries.
                if (waits.isEmpty() || waits.last() != what)
                    waits << what;
                // With release set, the first call stores the waiting text, so the list has one
                // entry and the lock is given up. The closing call with the empty text makes it
                // two, and no further ROLLBACK is sent.
                if (release && waits.size() == 1)
                    lock.exec(QStringLiteral("ROLLBACK"));
                return release;
            });
            // The handler refers to local variables, so it must be taken out before they go. The
            // guard is declared after them and therefore runs first, also when an ASSERT leaves
            // the test early.
            const auto noHandler = qScopeGuard([] { brimvale::engine::SetWaitHandler({}); });
            const QStringList shown{"Waiting for the database \"" + file +
                                        "\", which another program keeps locked...",
                                    QString()};
            EXPECT_EQ(engine.Synchronize(), -1);
            EXPECT_EQ(engine.LastError(), "The wait for the database, which another program "
                                          "keeps locked, was cancelled.");
            EXPECT_TRUE(engine.Project()->SyncReport().isEmpty()) << "no report to offer";
            EXPECT_EQ(waits, shown);
            EXPECT_EQ(engine.Project()->Database()->Tables()->Count(), 2);
            // The other program ends its write while the user waits: the operation goes on.
            waits.clear();
            release = true;
            EXPECT_EQ(engine.Synchronize(), 0) << engine.LastError().toStdString();
            EXPECT_EQ(waits, shown);
            // Taking the lock again succeeds only if the engine's synchronisation has let go of
            // the file.
            ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            EXPECT_EQ(engine.Project()->Database()->Tables()->Count(), 2);

            ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        QSqlDatabase::removeDatabase(holder);
        // Once the lock is gone, the same engine works again without reconnecting, and finds no
        // difference.
        EXPECT_EQ(engine.Synchronize(), 0) << engine.LastError().toStdString();
        if (engine.Project() && !engine.Project()->SyncReport().isEmpty())
            QFile::remove(engine.Project()->SyncReport());
    }
}

// An empty database file (SQLite reads it as a database without tables) and a file that is no
// database are refused with their own reason before any schema is read, whatever the
// connection form: the project keeps every object, and connecting to such a file fails.
TEST(EngineSyncFaults, AnEmptyFileOrOneThatIsNoDatabaseIsRefusedWithItsReason)
{
    REQUIRE_SQLITE_DRIVER();
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason; // %1: the file
    } contents[] = {
        {"0 bytes", QByteArray(),
         QStringLiteral("The database file '%1' is empty: it holds no "
                        "database.")},
        {"text", QByteArray("id;name\n1;Alfreds\n"),
         QStringLiteral("The file '%1' is not a SQLite database.")},
    };
    for (const ConnectionForm& form : kForms) {
        for (const auto& content : contents) {
            SCOPED_TRACE(std::string(form.name) + ", " + content.name);
            QTemporaryDir dir;
            BVP engine;
            QString file;
            connectProject(engine, dir, form, file);
            {
                // The inner block closes the file, which writes out its buffer, before the engine
                // looks at it.
                QFile overwrite(file);
                ASSERT_TRUE(overwrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
                overwrite.write(content.bytes);
            }
            const QString reason = content.reason.arg(file);

            EXPECT_EQ(engine.Synchronize(), -1);
            EXPECT_EQ(engine.LastError(), reason);
            EXPECT_FALSE(engine.SynchronizeDatabase(true));
            EXPECT_EQ(engine.LastError(), reason);
            // The second argument says that the user agreed to lose every object. That consent
            // covers a readable database without them, not a file that is no database at all.
            EXPECT_FALSE(engine.SynchronizeDatabase(true, true)) << "asked or not";
            EXPECT_EQ(engine.SynchronizeTable(QStringLiteral("orders")), -1);
            EXPECT_EQ(engine.LastError(), reason);
            EXPECT_EQ(engine.Project()->Database()->Tables()->Count(), 2);
            EXPECT_FALSE(engine.Modified());
            EXPECT_EQ(QFileInfo(file).size(), content.bytes.size()) << "the file is untouched";

            // A new connection to the same file must be refused for the same reason as a
            // synchronisation over the existing one.
            EXPECT_FALSE(engine.ConnectDatabase(form.values(file)));
            EXPECT_EQ(engine.LastError(), reason);
            if (engine.Project() && !engine.Project()->SyncReport().isEmpty())
                QFile::remove(engine.Project()->SyncReport());
        }
    }
}

// A database that holds none of the project's tables and views (emptied, or another one) would
// take every object from the project: the engine applies that only when the caller says it
// asked, and the automatic synchronisation of an open never does. One object left is an
// ordinary change.
TEST(EngineSyncFaults, RemovingEveryTableAndViewHappensOnlyWhenAsked)
{
    REQUIRE_SQLITE_DRIVER();
    QTemporaryDir dir;
    BVP engine;
    QString file;
    connectProject(engine, dir, kForms[1], file);
    const QString project = dir.filePath(QStringLiteral("shop.bvp"));
    engine.Project()->SetAutoSynchronize(true);
    ASSERT_TRUE(engine.SaveProject(project));
    // Deletes the file and creates it again under the same path, so the connection stays valid
    // while the database behind it holds other tables.
    const auto replaceDatabase = [&](const char* sql) {
        ASSERT_TRUE(QFile::remove(file));
        OdbcEnvironment::runSql(file, QString::fromLatin1(sql));
    };
    const auto removeReport = [&] {
        if (engine.Project() && !engine.Project()->SyncReport().isEmpty())
            QFile::remove(engine.Project()->SyncReport());
    };

    replaceDatabase("CREATE TABLE unrelated (id INTEGER);");
    // customers gone, orders gone and unrelated added make 3. Counting is allowed; the refusal
    // comes when this is to be applied.
    EXPECT_EQ(engine.Synchronize(), 3);
    EXPECT_TRUE(engine.SyncRemovesEveryObject());
    EXPECT_FALSE(engine.SynchronizeDatabase(true));
    EXPECT_TRUE(engine.LastError().contains(
        QLatin1String("The database holds none of the project's tables and views.")))
        << engine.LastError().toStdString();
    EXPECT_EQ(engine.Project()->Database()->Tables()->Count(), 2);
    EXPECT_FALSE(engine.Modified());
    removeReport();

    // Opening with automatic synchronisation keeps them; the report says why.
    engine.NewProject(QString());
    ASSERT_TRUE(engine.OpenProject(project, true)) << engine.LastError().toStdString();
    EXPECT_EQ(engine.Project()->Database()->Tables()->Count(), 2);
    EXPECT_TRUE(readAll(engine.Project()->SyncReport())
                    .contains(QLatin1String("none of the project's tables and views")));
    removeReport();

    // Asked: applied.
    EXPECT_EQ(engine.Synchronize(), 3);
    // The second argument is the caller's statement that it asked; the same call without it was
    // refused above.
    EXPECT_TRUE(engine.SynchronizeDatabase(true, true)) << engine.LastError().toStdString();
    ASSERT_EQ(engine.Project()->Database()->Tables()->Count(), 1);
    EXPECT_NE(engine.Project()->Database()->Tables()->Find(QStringLiteral("unrelated")), nullptr);
    removeReport();

    // A database of one of the two: the other goes as any change does.
    replaceDatabase("CREATE TABLE unrelated (id INTEGER); CREATE TABLE orders (id INTEGER);");
    // The removal just applied was not saved, so opening the project file brings back customers
    // and orders.
    engine.NewProject(QString());
    ASSERT_TRUE(engine.OpenProject(project, false));
    // customers gone, orders changed (it lost total) and unrelated added make 3 again. The number
    // is the same as in the case that is refused, so a caller has to go by SyncRemovesEveryObject
    // and not by the count.
    EXPECT_EQ(engine.Synchronize(), 3);
    EXPECT_FALSE(engine.SyncRemovesEveryObject());
    EXPECT_TRUE(engine.SynchronizeDatabase(true)) << engine.LastError().toStdString();
    // What remains is orders, which was kept, and unrelated, which is new.
    EXPECT_EQ(engine.Project()->Database()->Tables()->Count(), 2);
    EXPECT_EQ(engine.Project()->Database()->Tables()->Find(QStringLiteral("customers")), nullptr);
    removeReport();
}

// A database file that another program empties or overwrites with another database while a
// synchronisation reads it, at several moments of the read: the read fails and says why, or
// (the change came after it) finds nothing; the project keeps every table, field and key.
namespace
{

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` over the file in place, as a program that rewrites it does.
void overwriteInPlace(const QString& path, const QByteArray& bytes)
{
    // Truncates the existing file instead of putting a new one in its place. A reader that already
    // has it open therefore sees the change; after a rename it would go on reading the old file
    // undisturbed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than it was given, so each round goes on from the count
        // written so far.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

} // namespace

TEST(EngineSyncFaults, ADatabaseEmptiedOrReplacedWhileItIsReadChangesNothing)
{
    REQUIRE_SQLITE_DRIVER();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    QString sql;
    // With this many tables a read lasts long enough for another thread to strike in the middle of
    // it. The names run from t000 to t299.
    constexpr int kTables = 300;
    for (int i = 0; i < kTables; ++i)
        sql += QStringLiteral("CREATE TABLE t%1 (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT "
                              "NULL, amount NUMERIC(10,2), day DATE, note TEXT, flag INTEGER);")
                   .arg(i, 3, 10, QLatin1Char('0'));
    OdbcEnvironment::runSql(file, sql);
    // Keeps the bytes of the intact database, from which each round below restores the file.
    const QByteArray whole = fileBytes(file);
    const QString otherFile = dir.filePath(QStringLiteral("other.db"));
    OdbcEnvironment::runSql(otherFile, QStringLiteral("CREATE TABLE unrelated (id INTEGER);"));
    const QByteArray other = fileBytes(otherFile);

    BVP engine;
    engine.NewProject(QStringLiteral("shop"));
    ASSERT_TRUE(engine.SaveProject(dir.filePath(QStringLiteral("shop.bvp"))));
    ASSERT_TRUE(engine.ConnectDatabase(kForms[1].values(file))) << engine.LastError().toStdString();
    ASSERT_TRUE(engine.SaveProject(dir.filePath(QStringLiteral("shop.bvp"))));
    const QStringList schema = brimvale::test::ProjectSchema(engine);
    // The list has one entry per field: 300 tables of 6 columns give 1800.
    ASSERT_EQ(schema.size(), kTables * 6);
    ASSERT_EQ(brimvale::test::KeyCount(schema), kTables) << "one key each";
    const auto removeReport = [&] {
        if (!engine.Project()->SyncReport().isEmpty())
            QFile::remove(engine.Project()->SyncReport());
    };

    // How long one read takes here: the other program acts at moments across it.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(engine.Synchronize(), 0) << engine.LastError().toStdString();
    // The lower bound of 10 ms keeps the moments apart on a fast machine: they then fall at 1, 3,
    // 5, 7 and 9 ms instead of all at 0.
    const qint64 readMs = std::max<qint64>(timer.elapsed(), 10);
    int caughtPartWay = 0;
    const struct {
        const char* name;
        QByteArray bytes;
    } contents[] = {{"emptied", {}}, {"replaced", other}};
    for (const auto& content : contents) {
        for (const double moment : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            // 2 contents, 5 moments and 2 modes make 20 rounds, each starting from the intact
            // file.
            for (const bool apply : {false, true}) {
                SCOPED_TRACE(std::string(content.name) + " at " + std::to_string(moment) +
                             (apply ? ", applying" : ", comparing"));
                // Has to come before the thread starts, or the restored bytes could overwrite the
                // change that the round is about.
                overwriteInPlace(file, whole);
                std::thread otherProgram([&] {
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(qint64(double(readMs) * moment)));
                    overwriteInPlace(file, content.bytes);
                });
                int count = 0;
                bool applied = false;
                if (apply)
                    applied = engine.SynchronizeDatabase(true);
                else
                    count = engine.Synchronize();
                // Joining before the round ends keeps a late overwrite from spoiling the file that
                // the next round restores, and the thread uses variables of this round by
                // reference.
                otherProgram.join();
                const QString error = engine.LastError();
                // The two calls signal failure differently: applying returns false, comparing
                // returns a negative count.
                if (apply ? !applied : count < 0) {
                    EXPECT_FALSE(error.trimmed().isEmpty());
                    // These two messages mean that the change was complete before the read, which
                    // saw an empty file or a whole other database. Any other error is counted as a
                    // read that was hit part way.
                    if (!error.contains(QLatin1String("is empty")) &&
                        !error.contains(QLatin1String("none of the project's")))
                        ++caughtPartWay;
                } else if (!apply && count > 0) {
                    // (the whole read came after: a database of none of the project's tables)
                    EXPECT_TRUE(engine.SyncRemovesEveryObject()) << count;
                } else {
                    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
                }
                // Holds for each outcome, also for a successful apply: that one finished before
                // the change, so it had nothing to alter.
                EXPECT_FALSE(engine.Modified());
                EXPECT_EQ(
                    brimvale::test::SchemaDifference(brimvale::test::ProjectSchema(engine), schema),
                    "");
                removeReport();
            }
        }
    }
    // Without this the test could pass on a machine where each change fell before or after the
    // read, and would then say nothing about reads that are interrupted.
    EXPECT_GT(caughtPartWay, 0) << "no moment fell inside a read of " << readMs << " ms";
}
