// Connection plans for the kinds the engine reaches through an ODBC driver of their own (SQL
// Server, Oracle, Access) and the server kinds' port and value rules, checked as text: no
// such server runs here.

#include "engine/DbConnection.h"

#include <gtest/gtest.h>

using namespace brimvale::engine;

namespace
{

// Sets dbType alone and leaves the other fields as constructed, so each case spells out just the
// values its plan depends on.
TConnectionInfo Values(const QString& type)
{
    TConnectionInfo v;
    v.dbType = type;
    return v;
}

// Passed to planConnection as the list of installed drivers, so the plans don't depend on the
// machine. SQLite3 comes first and fits no kind tested here, so a plan that simply took the first
// entry would fail.
const QStringList kAllDrivers = {"SQLite3", "FreeTDS", "Oracle 19 ODBC driver", "MDBTools"};

TEST(SchemaServerKindsTest, BuildsTheDriverStringForEachKind)
{
    struct Case {
        const char* what;
        TConnectionInfo values;
        QStringList drivers;
        QString databaseName;
    };
    TConnectionInfo ms = Values("Microsoft SQL Server");
    // The blanks must be trimmed: the expected string has Server=sql1.
    ms.dbHost = " sql1 ";
    ms.dbName = "shop";
    ms.dbUID = "web";
    // A semicolon would end the value in an ODBC string, so the plan has to put the password in
    // braces: PWD={p;w=1}.
    ms.dbPWD = "p;w=1";
    TConnectionInfo msTrusted = ms;
    // An empty user alone switches the plan to Trusted_Connection=Yes. The copy still holds the
    // password of ms, which must then stay out of the string.
    msTrusted.dbUID.clear();
    msTrusted.dbPort = "1500";
    TConnectionInfo ora = Values("Oracle");
    ora.dbHost = "ORCL";
    ora.dbUID = "scott";
    ora.dbPWD = "tiger";
    TConnectionInfo mdb = Values("ACCESS");
    mdb.dbPhyPath = "/data/My Shop.mdb";
    TConnectionInfo oleDb = Values("CONNECTIONSTRING");
    // One Data Source holds server and port: sql2,1444 has to come out as Server=sql2 and
    // Port=1444 for FreeTDS. Initial Catalog turns into Database and User Id into UID.
    oleDb.dbConnStr = "Provider=SQLNCLI11;Persist Security Info=False;Data Source=sql2,1444;"
                      "Initial Catalog=crm;User Id=sa;Password=x";
    TConnectionInfo jet = Values("CONNECTIONSTRING");
    jet.dbConnStr = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/a.mdb";
    TConnectionInfo msdasql = Values("CONNECTIONSTRING");
    // MSDASQL is the OLE DB provider that goes through ODBC, so what follows it is already an ODBC
    // string. The plan keeps the DSN's name and the rest, Shop;UID=web, and names no driver from
    // the list.
    msdasql.dbConnStr = "Provider=MSDASQL;DSN=Shop;UID=web";
    // The driver decides how the port is written. FreeTDS gets its own Port key, 1433 when dbPort
    // is empty, while the other SQL Server driver gets host and port as one braced value,
    // {sql1,1500}.
    const Case cases[] = {
        {"SQL Server, FreeTDS", ms, kAllDrivers,
         "Driver={FreeTDS};Server=sql1;Port=1433;ClientCharset=UTF-8;Database=shop;UID=web;"
         "PWD={p;w=1}"},
        {"SQL Server, another driver",
         msTrusted,
         {"ODBC Driver 18 for SQL Server"},
         "Driver={ODBC Driver 18 for SQL Server};Server={sql1,1500};Database=shop;"
         "Trusted_Connection=Yes"},
        {"Oracle", ora, kAllDrivers, "Driver={Oracle 19 ODBC driver};DBQ=ORCL;UID=scott;PWD=tiger"},
        {"Access", mdb, kAllDrivers, "Driver={MDBTools};DBQ=/data/My Shop.mdb"},
        {"OLE DB string for SQL Server", oleDb, kAllDrivers,
         "Driver={FreeTDS};Server=sql2;Port=1444;ClientCharset=UTF-8;Database=crm;UID=sa;PWD=x"},
        {"OLE DB string for Access", jet, kAllDrivers, "Driver={MDBTools};DBQ=/data/a.mdb"},
        {"the ODBC provider", msdasql, kAllDrivers, "Shop;UID=web"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConnectionPlan plan = planConnection(c.values, c.drivers);
        EXPECT_EQ(plan.error.toStdString(), "");
        EXPECT_EQ(plan.driver, DbDriver::Odbc);
        EXPECT_EQ(plan.params.database.toStdString(), c.databaseName.toStdString());
    }
}

TEST(SchemaServerKindsTest, RefusesWhatCannotBeOpened)
{
    struct Case {
        const char* what;
        TConnectionInfo values;
        QString error;
    };
    TConnectionInfo ms = Values("Microsoft SQL Server 2008");
    ms.dbHost = "sql1";
    TConnectionInfo msBadPort = ms;
    msBadPort.dbPort = "14x3";
    TConnectionInfo ora = Values("Oracle");
    ora.dbHost = "ORCL";
    TConnectionInfo mdb = Values("ACCESS");
    mdb.dbPhyPath = "/data/a.mdb";
    TConnectionInfo pg = Values("PostgreSQL");
    pg.dbHost = "db1";
    pg.dbName = "shop";
    // pg itself is complete and is not a case. Each copy spoils one value, so the error can come
    // from that value alone.
    TConnectionInfo pgZero = pg;
    pgZero.dbPort = "0";
    TConnectionInfo pgNegative = pg;
    // The sign makes the text fail as a number, while "0" is read as a number and then fails the
    // range. The two cases expect different messages for that reason.
    pgNegative.dbPort = "-5432";
    TConnectionInfo pgNoHost = pg;
    pgNoHost.dbHost = " ";
    TConnectionInfo my = Values("MySQL");
    my.dbHost = "db1";
    // The provider's name picks the kind: OraOLEDB.Oracle leads to the same driver search, and the
    // same error, as dbType Oracle.
    TConnectionInfo oracleProvider = Values("CONNECTIONSTRING");
    oracleProvider.dbConnStr = "Provider=OraOLEDB.Oracle;Data Source=ORCL;User Id=a;Password=b";
    TConnectionInfo otherProvider = Values("CONNECTIONSTRING");
    otherProvider.dbConnStr = "Provider=Foo.Bar;Data Source=x";
    const Case cases[] = {
        {"no SQL Server driver", ms, "No driver for Microsoft SQL Server is installed."},
        {"no Oracle driver", ora, "No driver for Oracle is installed."},
        {"no Access driver", mdb, "No driver for Microsoft Access is installed."},
        {"no Oracle driver for the provider", oracleProvider, "No driver for Oracle is installed."},
        {"unknown provider", otherProvider, "The OLE DB provider 'Foo.Bar' is not supported."},
        {"port 0", pgZero, "Port number must be from 1 to 65535: \"0\"."},
        {"negative port", pgNegative, "Port number is not a valid integer: \"-5432\"."},
        {"no server", pgNoHost, "No server name is given."},
        {"no database", my, "No database name is given."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With SQLite3 as the one driver, SQL Server, Oracle and Access fail at the driver search.
        // PostgreSQL and MySQL get past it and fail on their own values.
        EXPECT_EQ(planConnection(c.values, {"SQLite3"}).error.toStdString(), c.error.toStdString());
    }
    // A bad port is an error for SQL Server too, once its driver is there.
    EXPECT_EQ(planConnection(msBadPort, kAllDrivers).error.toStdString(),
              "Port number is not a valid integer: \"14x3\".");
}

// The port is always set: an empty one is the kind's usual port, never the driver's default.
TEST(SchemaServerKindsTest, SetsThePortOfEachServerKind)
{
    // Written in lower case here and as PostgreSQL in the test above: the kind is found either
    // way.
    TConnectionInfo pg = Values("postgresql");
    pg.dbHost = "db1";
    pg.dbName = "shop";
    pg.dbUID = "web";
    pg.dbPWD = "secret";
    // The empty driver list must not matter, since QPSQL and QMYSQL are Qt's own SQL drivers and
    // not ODBC ones.
    ConnectionPlan plan = planConnection(pg, {});
    EXPECT_EQ(plan.error.toStdString(), "");
    EXPECT_EQ(plan.params.driver, "QPSQL");
    EXPECT_EQ(plan.params.port, 5432);
    EXPECT_EQ(plan.params.host, "db1");
    EXPECT_EQ(plan.params.user, "web");
    EXPECT_TRUE(plan.secrets.contains("secret"));

    TConnectionInfo my = Values("MySQL");
    my.dbHost = "db1";
    my.dbName = "shop";
    my.dbPort = " 3307 ";
    plan = planConnection(my, {});
    EXPECT_EQ(plan.params.driver, "QMYSQL");
    EXPECT_EQ(plan.params.port, 3307);
    my.dbPort.clear();
    EXPECT_EQ(planConnection(my, {}).params.port, 3306);
}

TEST(SchemaServerKindsTest, ListingDatabasesNeedsAServerKind)
{
    QString error;
    EXPECT_TRUE(listDatabaseNames(Values("ODBC"), error).isEmpty());
    EXPECT_EQ(error.toStdString(), "Listing the databases of a 'ODBC' server is not supported.");
    TConnectionInfo ms = Values("SQL Server");
    // listDatabaseNames takes no driver list, unlike planConnection, so the error expected below
    // holds on a machine that has no ODBC driver for SQL Server.
    ms.dbHost = "sql1";
    ms.dbPort = "1433";
    EXPECT_TRUE(listDatabaseNames(ms, error).isEmpty());
    EXPECT_EQ(error.toStdString(), "No driver for Microsoft SQL Server is installed.");
}

} // namespace
