#include "engine/BVP.h"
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
    ASSERT_TRUE(QFile::copy(demo + "/demo.bvp", dir.filePath("demo.bvp")));
    brimvale::test::OdbcEnvironment::runSql(dir.filePath("demo.db"), readText(demo + "/demo.sql"));

    auto engine = std::make_shared<BVP>();
    engine->NewProject(QString());
    ASSERT_TRUE(engine->OpenProject(dir.filePath("demo.bvp"), false))
        << engine->LastError().toStdString();
    const BVPDatabasePtr db = engine->Project()->Database();
    EXPECT_EQ(engine->DatabaseCount(), 1);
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
