// Synchronising a project with a PostgreSQL database after a column was added, a table
// dropped and a view changed: exactly those three are reported and applied.

#include "SchemaServerSupport.h"
#include "SyncSupport.h"

#include "engine/BVP.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>

using namespace brimvale::test;

namespace
{

// A database of its own: the server is shared with tests running in other processes.
const QString kDatabase = UniqueName("bv_sync_");

QString readAll(const QString& path)
{
    // A file that cannot be opened gives an empty string, so an absent report makes the text
    // checks fail with no separate error path.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Connects a project, gives its objects captions and flags, changes the database behind its back,
// then synchronises. The checks cover the report, the updated objects and the settings that must
// survive.
TEST(EngineSyncPostgres, ReportsExactlyTheChangesAndKeepsEveryOtherSetting)
{
    PostgresServer& server = PostgresServer::shared();
    REQUIRE_SERVER(server);
    // Issued from the server's default database, because PostgreSQL cannot drop the database a
    // session is connected to. The tables need a second connection, made to the new database.
    RunStatements(QStringLiteral("QPSQL"), server, server.database(),
                  {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(kDatabase),
                   QStringLiteral("CREATE DATABASE %1").arg(kDatabase)});
    RunStatements(QStringLiteral("QPSQL"), server, kDatabase,
                  {QStringLiteral("CREATE TABLE customers (id serial PRIMARY KEY, "
                                  "name varchar(40) NOT NULL)"),
                   QStringLiteral("CREATE TABLE orders (id serial PRIMARY KEY, "
                                  "customer int, total numeric(10,2))"),
                   QStringLiteral("CREATE TABLE audit (id int)"),
                   QStringLiteral("CREATE VIEW big_orders AS SELECT id, total FROM orders "
                                  "WHERE total > 100")});

    BVP engine;
    engine.NewProject(QStringLiteral("shop"));
    ASSERT_TRUE(engine.ConnectDatabase(
        kDatabase, QStringLiteral("PostgreSQL"), QString(), QString(), false, QString(), QString(),
        server.host(), QString::number(server.port()), server.user(), server.password(), QString(),
        QString(), QString(), QString()))
        << engine.LastError().toStdString();
    BVPTablesPtr tables = engine.Project()->Database()->Tables();
    // Three tables and one view: views are held in the same collection.
    ASSERT_EQ(tables->Count(), 4);
    tables->Find(QStringLiteral("orders"))->SetTblCaption(QStringLiteral("Orders"));
    tables->Find(QStringLiteral("orders"))->Fields()->Item("total")->SetFldCaption("Total");
    tables->Find(QStringLiteral("customers"))->SetTblGen(true);
    tables->Find(QStringLiteral("customers"))->Fields()->Item("name")->SetFldCaption("Name");
    tables->Find(QStringLiteral("big_orders"))->SetTblCaption(QStringLiteral("Big orders"));
    // Connecting and setting captions may mark the project as modified, so the flag is cleared
    // here. Modified being true at the end then comes from the synchronisation.
    engine.Project()->state()->modified = false;

    // PostgreSQL lets CREATE OR REPLACE VIEW add columns only after the existing ones, which is
    // why customer comes last. The orders table is left alone as the control.
    RunStatements(QStringLiteral("QPSQL"), server, kDatabase,
                  {QStringLiteral("ALTER TABLE customers ADD COLUMN city varchar(30)"),
                   QStringLiteral("DROP TABLE audit"),
                   QStringLiteral("CREATE OR REPLACE VIEW big_orders AS SELECT id, total, "
                                  "customer FROM orders WHERE total > 100")});

    // The result is the number of objects that differ: customers, audit and big_orders. This call
    // does not apply them, since the next one still finds all three to report.
    EXPECT_EQ(engine.Synchronize(), 3) << engine.LastError().toStdString();
    ASSERT_TRUE(engine.SynchronizeDatabase(true)) << engine.LastError().toStdString();
    const QString report = readAll(engine.Project()->SyncReport());
    // Skips the three heading lines and drops blank ones. What remains is 7 lines: two for
    // customers, one for audit, three for big_orders and the closing total.
    QStringList body = report.split(QLatin1Char('\n')).mid(3);
    body.removeAll(QString());
    // Objects come in the project's order; each with its field lines below it.
    const QString text = body.join(QLatin1Char('\n'));
    EXPECT_EQ(body.size(), 7) << report.toStdString();
    // Matching across the line break proves that the field line stands directly under its own
    // table, not merely somewhere in the report.
    EXPECT_TRUE(text.contains("Table changed: customers\n"
                              "    field added: city (adVarWChar, size 30)"));
    EXPECT_TRUE(text.contains("Table removed: audit"));
    EXPECT_TRUE(text.contains("View changed: big_orders\n    statement changed\n"
                              "    field added: customer (adInteger, size 4)"));
    EXPECT_TRUE(text.endsWith("3 object(s) changed.")) << report.toStdString();

    // The pointer was taken before the synchronisation and already shows its result, so the
    // collection is updated in place.
    EXPECT_EQ(tables->Count(), 3);
    EXPECT_EQ(tables->Find(QStringLiteral("audit")), nullptr);
    // The customers table gained a field, yet its own flag and the caption on name are kept: a
    // changed object is merged, not rebuilt with default settings.
    EXPECT_TRUE(tables->Find(QStringLiteral("customers"))->TblGen());
    EXPECT_EQ(tables->Find(QStringLiteral("customers"))->Fields()->Item("name")->FldCaption(),
              "Name");
    EXPECT_TRUE(tables->Find(QStringLiteral("customers"))->Fields()->Exists("city"));
    EXPECT_EQ(tables->Find(QStringLiteral("orders"))->TblCaption(), "Orders");
    EXPECT_EQ(tables->Find(QStringLiteral("orders"))->Fields()->Item("total")->FldCaption(),
              "Total");
    EXPECT_EQ(tables->Find(QStringLiteral("big_orders"))->TblCaption(), "Big orders");
    EXPECT_TRUE(tables->Find(QStringLiteral("big_orders"))->Fields()->Exists("customer"));
    EXPECT_TRUE(engine.Modified());
    // Once applied, the project matches the database, so a second comparison finds nothing.
    EXPECT_EQ(engine.Synchronize(), 0);
    QFile::remove(engine.Project()->SyncReport());
}

// A PostgreSQL server that stops while a synchronisation reads its catalog through the ODBC
// driver, at several moments of the read: the read fails and says why, or (the stop came after
// it) finds nothing; no table loses its key or any field. The server is one of the test's own.
TEST(EngineSyncPostgres, AServerThatStopsWhileItIsReadChangesNothing)
{
    if (!QFileInfo::exists(OdbcDriverPath("psqlodbcw.so")))
        BRIMVALE_MISSING_TOOL("PostgreSQL ODBC driver not installed");
    PostgresServer server(QDir::tempPath());
    REQUIRE_SERVER(server);
    // A large catalog makes the read last longer, which gives the timed stops room to fall inside
    // it.
    constexpr int kTables = 300;
    QString sql;
    for (int i = 0; i < kTables; ++i)
        // (a serial key, and one the driver is asked about column by column)
        sql += QStringLiteral("CREATE TABLE t%1 (id %2 PRIMARY KEY, name varchar(40) NOT NULL, "
                              "amount numeric(10,2), day date);")
                   .arg(i, 3, 10, QLatin1Char('0'))
                   .arg(i % 2 ? QStringLiteral("int") : QStringLiteral("serial"));
    RunStatements(QStringLiteral("QPSQL"), server, server.database(), {sql});

    BVP engine;
    engine.NewProject(QStringLiteral("shop"));
    TConnectionInfo values;
    values.dbType = QStringLiteral("CONNECTIONSTRING");
    // Each arg call fills the lowest markers left: driver and server take %1 and %2, the port %3,
    // and the last call %4 to %6. Reordering the calls would put values in the wrong places.
    values.dbConnStr = QStringLiteral("Driver=%1;Server=%2;Port=%3;Database=%4;UID=%5;PWD=%6")
                           .arg(OdbcDriverPath("psqlodbcw.so"), server.host())
                           .arg(server.port())
                           .arg(server.database(), server.user(), server.password());
    ASSERT_TRUE(engine.ConnectDatabase(values)) << engine.LastError().toStdString();
    engine.Project()->state()->modified = false;
    // The schema before any stop, against which the project is compared after each round. It has
    // four entries per table, 1200 in all, for the four columns.
    const QStringList schema = ProjectSchema(engine);
    ASSERT_EQ(schema.size(), kTables * 4);
    ASSERT_EQ(KeyCount(schema), kTables) << "one key each";

    // How long one read takes here: the server stops at moments across it.
    QElapsedTimer timer;
    timer.start();
    // This run is both the time measurement and a check that an unchanged database shows no
    // differences through this driver.
    ASSERT_EQ(engine.Synchronize(), 0) << engine.LastError().toStdString();
    // The floor of 10 ms keeps the delays above zero after truncation: the shortest is then 2 ms.
    const qint64 readMs = std::max<qint64>(timer.elapsed(), 10);
    int failed = 0;
    for (const double moment : {0.2, 0.4, 0.6, 0.8}) {
        // The stops at 0.2 and 0.4 hit a plain comparison; those at 0.6 and 0.8 hit a run that
        // would apply what it finds.
        const bool apply = moment > 0.5;
        SCOPED_TRACE("stopped at " + std::to_string(moment) + (apply ? ", applying" : ""));
        // The lambda holds references to the server and to the loop variable, so the thread must
        // be joined within the same round. Nothing may return between here and the join, because
        // destroying a joinable std::thread ends the process.
        std::thread stopper([&] {
            // With a read of 400 ms, the stops come after 80, 160, 240 and 320 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(qint64(double(readMs) * moment)));
            server.stopNow();
        });
        // A comparison passes only with exactly 0. Any other result counts as a failed read and
        // must come with an error text, so tables missing from a broken read cannot pass as
        // removals.
        const bool ok = apply ? engine.SynchronizeDatabase(true) : engine.Synchronize() == 0;
        // Waits until the stop has finished even when the read ended first; otherwise the restart
        // below could overlap it.
        stopper.join();
        if (!ok) {
            ++failed;
            EXPECT_FALSE(engine.LastError().trimmed().isEmpty());
            EXPECT_TRUE(engine.Project()->SyncReport().isEmpty()) << "nothing to report";
        }
        // These two checks hold for both outcomes, whether the read failed or had ended before the
        // stop.
        EXPECT_FALSE(engine.Modified());
        EXPECT_EQ(SchemaDifference(ProjectSchema(engine), schema), "");
        ASSERT_TRUE(server.restart()) << server.error().toStdString();
    }
    // If no read was interrupted, the checks in the failure branch never ran and the test would
    // have shown nothing.
    EXPECT_GT(failed, 0) << "no stop fell inside a read of " << readMs << " ms";
    // The same engine can read again after the last restart, and it still finds nothing to change.
    EXPECT_EQ(engine.Synchronize(), 0) << engine.LastError().toStdString();
}

// A value added to an enum type changes the field: the project takes the new values, which the
// site's forms offer.
TEST(EngineSyncPostgres, AValueAddedToAnEnumTypeIsTaken)
{
    PostgresServer& server = PostgresServer::shared();
    REQUIRE_SERVER(server);
    const QString database = UniqueName("bv_sync_enum_");
    RunStatements(QStringLiteral("QPSQL"), server, server.database(),
                  {QStringLiteral("CREATE DATABASE %1").arg(database)});
    // The type has to exist before the table that uses it, so the order of the statements matters.
    RunStatements(QStringLiteral("QPSQL"), server, database,
                  {QStringLiteral("CREATE TYPE size_enum AS ENUM ('S', 'M')"),
                   QStringLiteral("CREATE TABLE shirts (id int PRIMARY KEY, size size_enum)")});
    BVP engine;
    engine.NewProject(QStringLiteral("shop"));
    ASSERT_TRUE(engine.ConnectDatabase(
        database, QStringLiteral("PostgreSQL"), QString(), QString(), false, QString(), QString(),
        server.host(), QString::number(server.port()), server.user(), server.password(), QString(),
        QString(), QString(), QString()))
        << engine.LastError().toStdString();
    // Looks the field up afresh at each call, so the checks see what the project holds now and do
    // not depend on the field object surviving the synchronisation.
    const auto size = [&] {
        return engine.Project()
            ->Database()
            ->Tables()
            ->Find(QStringLiteral("shirts"))
            ->Fields()
            ->Item("size");
    };
    EXPECT_EQ(size()->FldEnumValues(), QStringLiteral("S,M"));
    // Without BEFORE or AFTER, PostgreSQL puts the new value last, which gives S,M,L below.
    RunStatements(QStringLiteral("QPSQL"), server, database,
                  {QStringLiteral("ALTER TYPE size_enum ADD VALUE 'L'")});
    // No column of shirts was added or altered, yet the table counts as one changed object because
    // the values of its type differ.
    EXPECT_EQ(engine.Synchronize(), 1) << engine.LastError().toStdString();
    ASSERT_TRUE(engine.SynchronizeDatabase(true)) << engine.LastError().toStdString();
    EXPECT_TRUE(readAll(engine.Project()->SyncReport()).contains("values (S,M) -> (S,M,L)"));
    EXPECT_EQ(size()->FldEnumValues(), QStringLiteral("S,M,L"));
    QFile::remove(engine.Project()->SyncReport());
    // The engine lets go of the database before it is dropped from another one. FORCE ends
    // sessions that are still connected, which would otherwise make the drop fail.
    engine.CloseDatabase();
    RunStatements(QStringLiteral("QPSQL"), server, server.database(),
                  {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database)});
}
