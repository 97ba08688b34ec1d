#include "engine/BVP.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The bundled demo: its project names the database file relative to the project's folder, so
// the pair can be copied anywhere and still opens and loads.

namespace
{

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(EngineDemoProject, OpensAnywhereWithItsDatabaseBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString demo = QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo");
    REQUIRE_SQLITE_DRIVER();
    ASSERT_TRUE(QFile::copy(demo + "/demo.bvp", dir.filePath("demo.bvp")));
    brimvale::test::OdbcEnvironment::runSql(dir.filePath("demo.db"), readText(demo + "/demo.sql"));

    auto engine = std::make_shared<BVP>();
    engine->NewProject(QString());
    ASSERT_TRUE(engine->OpenProject(dir.filePath("demo.bvp"), false))
        << engine->LastError().toStdString();
    const BVPDatabasePtr db = engine->Project()->Database();
    EXPECT_EQ(engine->DatabaseCount(), 1);
    // A type the Database page offers: a connection string through the SQLite ODBC driver.
    EXPECT_EQ(db->DatabaseType(), QStringLiteral("CONNECTIONSTRING"));
    EXPECT_EQ(db->ConnectionString(), QStringLiteral("Driver={SQLite3};Database=demo.db"));
    for (const char* name : {"customers", "products", "employees", "orders", "orderdetails",
                             "orderlist", "productsales"})
        EXPECT_TRUE(db->Tables()->Find(QString::fromLatin1(name))) << name;

    // Loading goes back to the database named relative to the project.
    ASSERT_TRUE(engine->LoadTable(QStringLiteral("employees")))
        << engine->LastError().toStdString();
    const BVPTablePtr employees = db->Table(QStringLiteral("employees"));
    ASSERT_TRUE(employees);
    EXPECT_TRUE(employees->Fields()->Exists(QStringLiteral("LoginName")));
    EXPECT_TRUE(employees->Fields()->Exists(QStringLiteral("Password")));
}

// Saved into another folder, the project names its database relative to the new folder, so the
// copy opens it too; a save into the same folder leaves the name as it was.
TEST(EngineDemoProject, ACopyInAnotherFolderStillOpensItsDatabase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    REQUIRE_SQLITE_DRIVER();
    const QString demo = QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo");
    ASSERT_TRUE(QFile::copy(demo + "/demo.bvp", dir.filePath("demo.bvp")));
    brimvale::test::OdbcEnvironment::runSql(dir.filePath("demo.db"), readText(demo + "/demo.sql"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("copies/deeper"));

    auto engine = std::make_shared<BVP>();
    engine->NewProject(QString());
    ASSERT_TRUE(engine->OpenProject(dir.filePath("demo.bvp"), false));
    ASSERT_TRUE(engine->SaveProject(dir.filePath("demo.bvp")));
    EXPECT_EQ(engine->Project()->Database()->ConnectionString(),
              QStringLiteral("Driver={SQLite3};Database=demo.db"));
    const QString copy = dir.filePath("copies/deeper/copy.bvp");
    ASSERT_TRUE(engine->SaveProject(copy)) << engine->LastError().toStdString();
    EXPECT_EQ(engine->Project()->Database()->ConnectionString(),
              QStringLiteral("Driver={SQLite3};Database=../../demo.db"));

    BVP other;
    ASSERT_TRUE(other.OpenProject(copy, false)) << other.LastError().toStdString();
    EXPECT_EQ(other.Project()->Database()->ConnectionString(),
              QStringLiteral("Driver={SQLite3};Database=../../demo.db"));
    ASSERT_TRUE(other.LoadTable(QStringLiteral("employees"))) << other.LastError().toStdString();
    // A file named by the engine's own SQLite type moves the same way.
    other.Project()->Database()->SetDatabaseType(QStringLiteral("SQLITE"));
    other.Project()->Database()->SetPhysicalPath(QStringLiteral("../../demo.db"));
    ASSERT_TRUE(other.SaveProject(dir.filePath("copies/moved.bvp")));
    EXPECT_EQ(other.Project()->Database()->PhysicalPath(), QStringLiteral("../demo.db"));
    other.Project()->Database()->SetPhysicalPath(QStringLiteral("/srv/data/fixed.db"));
    ASSERT_TRUE(other.SaveProject(dir.filePath("again.bvp")));
    EXPECT_EQ(other.Project()->Database()->PhysicalPath(), QStringLiteral("/srv/data/fixed.db"));
}

// The bundled project matches the database its script makes: a first synchronisation finds
// nothing to change.
TEST(EngineDemoProject, MatchesTheDatabaseItShipsWith)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    REQUIRE_SQLITE_DRIVER();
    const QString demo = QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo");
    ASSERT_TRUE(QFile::copy(demo + "/demo.bvp", dir.filePath("demo.bvp")));
    brimvale::test::OdbcEnvironment::runSql(dir.filePath("demo.db"), readText(demo + "/demo.sql"));

    auto engine = std::make_shared<BVP>();
    engine->NewProject(QString());
    ASSERT_TRUE(engine->OpenProject(dir.filePath("demo.bvp"), false))
        << engine->LastError().toStdString();
    EXPECT_EQ(engine->Synchronize(), 0) << readText(engine->Project()->SyncReport()).toStdString();
    // Fields per row of the extended search are within their range on every object.
    for (const BVPTablePtr& table : engine->Project()->Database()->Tables()->items())
        EXPECT_GE(table->TblExtSearchFldPerRow(), 1) << table->TblName().toStdString();
}
