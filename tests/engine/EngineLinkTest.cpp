// Linked databases and linked tables in the engine: registering through a real connection,
// adding linked tables with their fields, changing and removing linked databases.

#include "engine/BVP.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brimvale::engine::TConnectionInfo;
using brimvale::test::OdbcEnvironment;

namespace
{

// The script covers three shapes of source: a table with a one-column key, a table with a blank in
// its name and a two-column key, and a view.
const char* const kRatesSql = R"sql(
CREATE TABLE rates (code VARCHAR(3) PRIMARY KEY, rate REAL, since DATE);
CREATE TABLE "Order Details" (OrderID INTEGER, ProductID INTEGER, PRIMARY KEY (OrderID, ProductID));
CREATE VIEW cheap AS SELECT code FROM rates WHERE rate < 1;
)sql";

// Only the display name is put in upper case; the connection string keeps the data source name as
// given. The password goes both into its own member and into the string.
TConnectionInfo OdbcLink(const QString& dsn, const QString& password = QString())
{
    TConnectionInfo info;
    info.dbName = dsn.toUpper();
    info.dbType = QStringLiteral("ODBC");
    info.dbPWD = password;
    info.dbConnStr = QStringLiteral("DSN=%1;UID=;PWD=%2").arg(dsn, password);
    return info;
}

// The connection string carries everything here, and dbPWD stays empty. A password can only sit
// inside the string itself.
TConnectionInfo RawLink(const QString& connStr, const QString& name)
{
    TConnectionInfo info;
    info.dbName = name;
    info.dbType = QStringLiteral("CONNECTIONSTRING");
    info.dbConnStr = connStr;
    return info;
}

class EngineLink : public ::testing::Test
{
protected:
    // Each test starts with a project connected to m_own, which holds the table "orders". The
    // tables to link are in a second file, m_rates, reached through its own data source name.
    void SetUp() override
    {
        OdbcEnvironment& env = OdbcEnvironment::instance();
        REQUIRE_SQLITE_DRIVER();
        m_own = env.createSqliteDatabase(QStringLiteral("CREATE TABLE orders (id INTEGER);"));
        m_rates = env.createSqliteDatabase(QString::fromUtf8(kRatesSql));
        // Counter and process id together keep the name apart from those of other tests and of
        // test processes running at the same time: counter 3 in process 4711 gives
        // "bv_link_34711".
        m_dsn = QStringLiteral("bv_link_%1").arg(++s_count) +
                QString::number(QCoreApplication::applicationPid());
        env.addDataSource(m_dsn, m_rates);
        m_engine.NewProject(QStringLiteral("shop"));
        ASSERT_TRUE(m_engine.ConnectDatabase(
            QString(), QStringLiteral("SQLITE"), QString(), m_own, false, QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString()))
            << m_engine.LastError().toStdString();
    }
    BVPProjectPtr project() const { return m_engine.Project(); }
    BVPTablesPtr tables() const { return project()->Database()->Tables(); }

    // It is static because the test framework builds a new fixture object for each test; an
    // ordinary member would start from zero every time.
    static inline int s_count = 0;
    QTemporaryDir m_dir;
    QString m_own;
    QString m_rates;
    QString m_dsn;
    BVP m_engine;
};

} // namespace

// One link is followed through registering, adding tables, synchronising, saving and reopening.
// The table "rates" is added under the name "fx", so that a mix-up of source name and project name
// shows.
TEST_F(EngineLink, RegistersThroughADataSourceAndAddsLinkedTablesWithTheirFields)
{
    // The data source name is stored in upper case, as the dialog gives it.
    const QString id = m_engine.NewLinkDatabase(OdbcLink(m_dsn));
    ASSERT_FALSE(id.isEmpty()) << m_engine.LastError().toStdString();
    EXPECT_TRUE(m_engine.LastError().isEmpty());
    const BVPLinkDatabasePtr link = project()->LinkDatabases()->ItemById(id);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->VarName(), "DB" + id);
    EXPECT_EQ(link->DatabaseType(), "ODBC");
    EXPECT_EQ(link->DatabaseName(), m_dsn.toUpper());
    EXPECT_TRUE(link->DatabaseVersion().startsWith("SQLite"))
        << link->DatabaseVersion().toStdString();
    EXPECT_TRUE(m_engine.Modified());

    ASSERT_TRUE(m_engine.AddLinkTable(id, QStringLiteral("rates"), QStringLiteral("fx")))
        << m_engine.LastError().toStdString();
    ASSERT_TRUE(
        m_engine.AddLinkTable(id, QStringLiteral("Order Details"), QStringLiteral("Order Details")))
        << m_engine.LastError().toStdString();
    ASSERT_TRUE(m_engine.AddLinkTable(id, QStringLiteral("cheap"), QStringLiteral("cheap")));
    const BVPTablePtr fx = tables()->Find(QStringLiteral("fx"));
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->TblType(), "LINKTABLE");
    EXPECT_EQ(fx->TblSrcTable(), "rates");
    EXPECT_EQ(fx->TblLinkDatabase(), id);
    EXPECT_EQ(fx->Fields()->Count(), 3);
    EXPECT_TRUE(fx->Fields()->Exists(QStringLiteral("since")));
    EXPECT_EQ(fx->TblKeyFields(), "code");
    // A key of several columns is one text, with the names joined by a comma and no blank.
    EXPECT_EQ(tables()->Find(QStringLiteral("Order Details"))->TblKeyFields(), "OrderID,ProductID");
    EXPECT_TRUE(fx->TblError().isEmpty());

    // Synchronisation finds the source through TblSrcTable.
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("fx")), 0);
    // The column is added behind the engine's back. The next synchronisation has to find exactly
    // this one change, after the previous call found none.
    OdbcEnvironment::runSql(m_rates, QStringLiteral("ALTER TABLE rates ADD COLUMN note TEXT;"));
    EXPECT_EQ(m_engine.SynchronizeTable(QStringLiteral("fx")), 1);

    // The project file keeps both.
    const QString file = m_dir.filePath(QStringLiteral("shop.bvp"));
    ASSERT_TRUE(m_engine.SaveProject(file));
    // The empty project replaces the one in memory, so the link and the table checked below can
    // only come from the file.
    m_engine.NewProject(QString());
    ASSERT_TRUE(m_engine.OpenProject(file, false)) << m_engine.LastError().toStdString();
    ASSERT_EQ(project()->LinkDatabases()->Count(), 1);
    EXPECT_EQ(project()->LinkDatabases()->Item(0)->VarName(), "DB" + id);
    EXPECT_EQ(tables()->Find(QStringLiteral("fx"))->TblSrcTable(), "rates");
}

// Each refused call must set an error, and the table count must be the same after all of them.
TEST_F(EngineLink, AddingRefusesBadInputAndAddsNothing)
{
    const QString id = m_engine.NewLinkDatabase(
        RawLink(QStringLiteral("Driver={SQLite3};Database=") + m_rates, m_rates));
    ASSERT_FALSE(id.isEmpty()) << m_engine.LastError().toStdString();
    const int before = tables()->Count();
    struct Case {
        QString db, source, name;
    };
    // In order: an unknown link id, a name of blanks only, a name already taken in other letter
    // case, a source the database does not have, and an empty source.
    const Case cases[] = {
        {QStringLiteral("99"), QStringLiteral("rates"), QStringLiteral("fx")},
        {id, QStringLiteral("rates"), QStringLiteral("  ")},
        {id, QStringLiteral("rates"), QStringLiteral("ORDERS")}, // a project object's name
        {id, QStringLiteral("missing"), QStringLiteral("gone")},
        {id, QString(), QStringLiteral("nothing")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(m_engine.AddLinkTable(c.db, c.source, c.name)) << c.name.toStdString();
        EXPECT_FALSE(m_engine.LastError().isEmpty()) << c.name.toStdString();
    }
    EXPECT_EQ(tables()->Count(), before);
    // Blanks around the name are cut off, so " fx " is stored as "fx". The later try with "FX"
    // then fails as a duplicate, because names are compared without regard to case.
    EXPECT_TRUE(m_engine.AddLinkTable(id, QStringLiteral("rates"), QStringLiteral(" fx ")));
    EXPECT_TRUE(tables()->Find(QStringLiteral("fx")));
    EXPECT_FALSE(m_engine.AddLinkTable(id, QStringLiteral("rates"), QStringLiteral("FX")));
}

TEST_F(EngineLink, AnUnreachableDatabaseRegistersNothingAndKeepsThePasswordOut)
{
    struct Case {
        TConnectionInfo info;
    };
    // The password appears once as a member and twice only inside the connection string, under the
    // keys "PWD" and "Pwd". Hiding it must therefore not depend on dbPWD being set or on the
    // letter case of the key.
    const Case cases[] = {
        {OdbcLink(QStringLiteral("no_such_dsn"), QStringLiteral("Secr3tPw"))},
        {RawLink(QStringLiteral("Driver={No Such Driver};Database=x;PWD=Secr3tPw"), "x")},
        {RawLink(QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;"
                                "Database=x;Uid=u;Pwd=Secr3tPw"),
                 "x")},
        {RawLink(QStringLiteral("DSN=x"), QString())}, // no name: nothing to register
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(m_engine.NewLinkDatabase(c.info).isEmpty());
        EXPECT_FALSE(m_engine.LastError().isEmpty()) << c.info.dbConnStr.toStdString();
        EXPECT_FALSE(m_engine.LastError().contains("Secr3tPw"))
            << m_engine.LastError().toStdString();
    }
    EXPECT_EQ(project()->LinkDatabases()->Count(), 0);
}

// Linked tables refer to a link by its id, so a changed connection has to keep the id and the
// variable name made from it.
TEST_F(EngineLink, ChangingTheConnectionKeepsIdAndVariableAndFailsWithoutChange)
{
    const QString id = m_engine.NewLinkDatabase(OdbcLink(m_dsn));
    ASSERT_FALSE(id.isEmpty()) << m_engine.LastError().toStdString();
    const BVPLinkDatabasePtr link = project()->LinkDatabases()->ItemById(id);

    // The new connection is refused, and the link must still describe the old one.
    EXPECT_FALSE(m_engine.UpdateLinkDatabase(id, OdbcLink(QStringLiteral("gone_dsn"))));
    EXPECT_FALSE(m_engine.LastError().isEmpty());
    EXPECT_EQ(link->DatabaseName(), m_dsn.toUpper());
    EXPECT_FALSE(m_engine.UpdateLinkDatabase(QStringLiteral("42"), OdbcLink(m_dsn)));

    // The copy is a second reachable database, so type and name can really change while the id
    // stays.
    const QString copy = m_dir.filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(QFile::copy(m_rates, copy));
    ASSERT_TRUE(m_engine.UpdateLinkDatabase(
        id, RawLink(QStringLiteral("Driver={SQLite3};Database=") + copy, copy)))
        << m_engine.LastError().toStdString();
    EXPECT_EQ(link->Id(), id);
    EXPECT_EQ(link->VarName(), "DB" + id);
    EXPECT_EQ(link->DatabaseType(), "CONNECTIONSTRING");
    EXPECT_EQ(link->DatabaseName(), copy);
    EXPECT_TRUE(link->Password().isEmpty());
}

// A link can be removed only when no table refers to it. The same data source is registered twice,
// giving one link in use and one free.
TEST_F(EngineLink, ALinkedDatabaseInUseIsNotRemoved)
{
    const QString first = m_engine.NewLinkDatabase(OdbcLink(m_dsn));
    const QString second = m_engine.NewLinkDatabase(OdbcLink(m_dsn));
    ASSERT_FALSE(first.isEmpty());
    // Ids are consecutive numbers kept as text: after "1" comes "2", even for the same data
    // source.
    ASSERT_EQ(second, QString::number(first.toInt() + 1));
    ASSERT_TRUE(m_engine.AddLinkTable(first, QStringLiteral("rates"), QStringLiteral("fx")));

    EXPECT_FALSE(m_engine.RemoveLinkDatabase(first));
    // The message has to name the table that holds the link, so the user knows what to remove
    // first.
    EXPECT_TRUE(m_engine.LastError().contains("fx"));
    EXPECT_TRUE(m_engine.RemoveLinkDatabase(second));
    EXPECT_FALSE(m_engine.RemoveLinkDatabase(second));
    // Once the only table using it is gone, the first link can be removed as well.
    ASSERT_TRUE(tables()->Remove(QStringLiteral("fx")));
    EXPECT_TRUE(m_engine.RemoveLinkDatabase(first));
    EXPECT_EQ(project()->LinkDatabases()->Count(), 0);
    // A new one takes the next free id.
    EXPECT_EQ(m_engine.NewLinkDatabase(OdbcLink(m_dsn)), "1");
}
