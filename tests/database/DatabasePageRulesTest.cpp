// The Database page's rules without a window: the checks before connecting, the connection
// record, the texts, the lookups and the installed-client detection.

#include "database/ConnectionInfo.h"
#include "database/DataModule.h"
#include "database/DatabaseLookups.h"
#include "database/InstalledClients.h"

#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale::database;

namespace
{

// Sets only the type, so a case spells out just the fields that matter to it and the rest keep
// their defaults.
ConnectionFields Typed(const QString& type)
{
    ConnectionFields f;
    f.dbType = type;
    return f;
}

// One row of the table: the input to CheckConnectionInfo and the result expected of it. The focus
// and type are compared only when a check fails, so rows that pass just fill them with "" and
// info.
struct CheckCase {
    const char* name;
    ConnectionFields fields;
    // When false the database name is not demanded: the same MySQL fields without a database fail
    // with true and pass with false.
    bool checkDb;
    CheckContext context;
    const char* message; // "" when every check passes
    const char* focus;
    MsgDlgType type;
};

} // namespace

TEST(DatabasePageChecks, EveryCheckInOrderWithItsMessageAndFocus)
{
    // Takes the fields by value and hands the copy to change by reference, so a shared base such
    // as mySql stays untouched from row to row.
    auto with = [](ConnectionFields f, auto change) {
        change(f);
        return f;
    };
    // Base for the MySQL rows. Each of them spoils one field, so the message it gets can be traced
    // to that field.
    const ConnectionFields mySql = with(Typed("MySQL"), [](ConnectionFields& f) {
        f.server = "db";
        f.database = "shop";
    });
    // Has no server on purpose: the base passes as it stands, and only setting oracleDirect makes
    // the server compulsory.
    const ConnectionFields oracle = with(Typed("Oracle"), [](ConnectionFields& f) {
        f.oracleServiceName = "orcl";
        f.schema = "SHOP";
    });
    // The caption becomes part of the message, so "TNS name" here gives "Please enter TNS name."
    CheckContext tns;
    tns.serviceNameCaption = "TNS name";
    CheckContext mssqlConnected;
    mssqlConnected.isMSSQL = true;
    // Whether the file exists is handed in through the context, so the row with /x/shop.mdb passes
    // without such a file on disk.
    CheckContext fileExists;
    fileExists.accessFileExists = true;
    // A missing entry is reported as Information. Error is for an entry that is there but
    // unusable: a malformed port or an Access file that does not exist.
    const auto info = MsgDlgType::Information;
    const auto error = MsgDlgType::Error;

    // Entries made of blanks count as empty, as the DSN "  " and the server " " show. A blank
    // inside a port is different: "33 06" is reported as not being an integer.
    const std::vector<CheckCase> cases = {
        {"no type", Typed(""), true, {}, "Please select a database type first.", "cbDbType", info},
        {"access without file",
         Typed("Microsoft Access"),
         true,
         {},
         "Please select a database first.",
         "FileOpenEdit",
         info},
        {"odbc without dsn",
         with(Typed("ODBC"), [](ConnectionFields& f) { f.dsn = "  "; }),
         true,
         {},
         "Please select a database first.",
         "edDSN",
         info},
        {"raw string empty",
         Typed("Connection String"),
         true,
         {},
         "Please select a database first.",
         "edConnStr",
         info},
        {"oracle without service", Typed("Oracle"), true, tns, "Please enter TNS name.",
         "edOracleServiceName", info},
        {"mysql without server",
         with(mySql, [](ConnectionFields& f) { f.server = " "; }),
         true,
         {},
         "Please enter server name or IP.",
         "cbDbServer",
         info},
        {"oracle direct without server",
         with(oracle, [](ConnectionFields& f) { f.oracleDirect = true; }),
         true,
         {},
         "Please enter server name or IP.",
         "cbDbServer",
         info},
        {"oracle by tns needs no server", oracle, true, {}, "", "", info},
        // A connected SQL Server database counts although the page shows ODBC.
        {"connected sql server, page on odbc",
         with(Typed("ODBC"), [](ConnectionFields& f) { f.dsn = "Shop"; }), true, mssqlConnected,
         "Please enter server name or IP.", "cbDbServer", info},
        {"port with a blank",
         with(mySql, [](ConnectionFields& f) { f.port = "33 06"; }),
         true,
         {},
         "Port number is not a valid integer",
         "edDbPort",
         error},
        {"mysql without database",
         with(mySql, [](ConnectionFields& f) { f.database = ""; }),
         true,
         {},
         "Please enter database name.",
         "cbDbName",
         info},
        {"lists need no database",
         with(mySql, [](ConnectionFields& f) { f.database = ""; }),
         false,
         {},
         "",
         "",
         info},
        {"oracle without schema",
         with(oracle, [](ConnectionFields& f) { f.schema = ""; }),
         true,
         {},
         "Please enter schema name.",
         "cbSchema",
         info},
        {"access file missing",
         with(Typed("Microsoft Access"), [](ConnectionFields& f) { f.file = "/no/such.mdb"; }),
         true,
         {},
         "Access database does not exist.",
         "FileOpenEdit",
         error},
        {"access file present",
         with(Typed("Microsoft Access"), [](ConnectionFields& f) { f.file = "/x/shop.mdb"; }), true,
         fileExists, "", "", info},
    };
    for (const CheckCase& c : cases) {
        // Adds the row's name to a failure message, since all rows share the same expectations
        // below.
        SCOPED_TRACE(c.name);
        const ConnectionCheck check = CheckConnectionInfo(c.fields, c.checkDb, c.context);
        EXPECT_EQ(check.message, QString::fromUtf8(c.message));
        if (!check.ok()) {
            EXPECT_EQ(check.focus, QString::fromUtf8(c.focus));
            EXPECT_EQ(check.type, c.type);
        }
    }
    // The missing Access file is selected whole so it can be retyped.
    ConnectionFields missing = Typed("Microsoft Access");
    missing.file = "/no/such.mdb";
    EXPECT_TRUE(CheckConnectionInfo(missing, true, {}).selectAll);
}

TEST(DatabasePageChecks, AnEmptyDatabaseNameSaysWhatIsMissing)
{
    ConnectionFields raw = Typed("Connection String");
    // The key is present but has no value. For a raw string the database name is read out of the
    // string itself, so the focus goes to the string's edit field.
    raw.connStr = "Driver=SQLite3;Database=";
    const ConnectionCheck check = CheckDatabaseName(raw);
    EXPECT_EQ(check.message, "Please enter database name.");
    EXPECT_EQ(check.focus, "edConnStr");

    raw.connStr = "Driver=SQLite3;Database=/tmp/a.db";
    EXPECT_TRUE(CheckDatabaseName(raw).ok());
    ConnectionFields access = Typed("Microsoft Access");
    access.file = "/data/"; // a folder: no file name part
    EXPECT_EQ(CheckDatabaseName(access).focus, "FileOpenEdit");
}

TEST(DatabasePageConnectionInfo, FilledFromThePageByType)
{
    ConnectionFields f = Typed("MySQL");
    // The blanks around the server and the port must be gone from the record, while the trailing
    // one in the user name below must survive.
    f.server = " db.local ";
    f.port = " 3307 ";
    f.database = "shop";
    f.uid = "web ";
    f.pwd = "p;w";
    f.schema = "s";
    // The string is passed in wrapped in double quotes, and dbConnStr must come back without them.
    // The braces around p;w belong to the string and stay, whereas dbPWD holds the bare password.
    const TConnectionInfo info =
        ReadConnectionInfo(f, "\"Driver={MySQL};Server=db.local;Pwd={p;w}\"");
    EXPECT_EQ(info.dbName, "shop");
    EXPECT_EQ(info.dbType, "MySQL");
    EXPECT_EQ(info.dbHost, "db.local");
    EXPECT_EQ(info.dbPort, "3307");
    EXPECT_EQ(info.dbUID, "web "); // as typed
    EXPECT_EQ(info.dbPWD, "p;w");
    EXPECT_EQ(info.dbConnStr, "Driver={MySQL};Server=db.local;Pwd={p;w}");
    EXPECT_FALSE(info.dbUseServerMappath);
    EXPECT_TRUE(info.dbSID.isEmpty() && info.URL.isEmpty() && info.dbConnectMethod.isEmpty());

    // Oracle fills the record differently: the trimmed service name takes the place of the host,
    // the schema becomes the database name, and the port is left empty although 1521 was entered.
    ConnectionFields oracle = Typed("Oracle");
    oracle.oracleServiceName = " orcl ";
    oracle.port = "1521";
    oracle.schema = "SHOP";
    const TConnectionInfo o = ReadConnectionInfo(oracle, QString());
    EXPECT_EQ(o.dbHost, "orcl");
    EXPECT_EQ(o.dbPort, "");
    EXPECT_EQ(o.dbName, "SHOP");

    // Pairs the name shown in the type list with the one stored. Access and the raw string have
    // their own stored form, three names are kept as they are, and an unknown one gives an empty
    // string.
    const struct {
        const char* list;
        const char* stored;
    } types[] = {{"Microsoft Access", "ACCESS"},
                 {"Microsoft SQL Server", "Microsoft SQL Server"},
                 {"Oracle", "Oracle"},
                 {"ODBC", "ODBC"},
                 {"Connection String", "CONNECTIONSTRING"},
                 {"Other", ""}};
    for (const auto& t : types)
        EXPECT_EQ(StoredDatabaseType(t.list), t.stored) << t.list;
}

TEST(DatabasePageTexts, QuestionsSecurityTypeAndHistory)
{
    EXPECT_EQ(ReplaceDatabaseQuestion("SHOP", "SALES"),
              "Are you sure you want to remove the current database 'SHOP' and connect to "
              "'SALES'?\n\nWARNING: If you continue, all current settings (except project level "
              "settings) will be lost.");
    // The same name on both sides switches to the wording for connecting again, with its hint
    // about synchronizing.
    EXPECT_EQ(ReplaceDatabaseQuestion("SHOP", "SHOP"),
              "Are you sure you want to connect to the database 'SHOP' again?\n\nWARNING: If you "
              "continue, all current settings (except project level settings) will be lost. If "
              "you have altered the database and just want to update the project, you should "
              "click Tools -> Synchronize.");
    // A raw connection string used as the name never shows its password.
    const QString q = ReplaceDatabaseQuestion("Driver=X;Pwd=secret", "Driver=X;Pwd=secret");
    // Only the absence of the password is checked, so the way it is masked may change freely.
    EXPECT_FALSE(q.contains("secret")) << q.toStdString();

    // With the first flag set, the second chooses between "None" and "Hard Code". With the first
    // one clear the result is empty even if the second is set.
    EXPECT_EQ(SecurityTypeFor(true, false), "None");
    EXPECT_EQ(SecurityTypeFor(true, true), "Hard Code");
    EXPECT_EQ(SecurityTypeFor(false, true), "");

    // Access remembers the file and SQL Server the server, both trimmed and each under its own
    // section. ODBC gets an empty section.
    ConnectionFields access = Typed("Microsoft Access");
    access.file = " /d/shop.mdb ";
    EXPECT_EQ(ConnectHistoryEntry(access).section, "DbMRUList");
    EXPECT_EQ(ConnectHistoryEntry(access).value, "/d/shop.mdb");
    ConnectionFields sql = Typed("Microsoft SQL Server");
    sql.server = " srv ";
    EXPECT_EQ(ConnectHistoryEntry(sql).section, "ServerMRUList");
    EXPECT_EQ(ConnectHistoryEntry(sql).value, "srv");
    EXPECT_EQ(ConnectHistoryEntry(Typed("ODBC")).section, "");
}

TEST(DatabasePageLookups, ServerHistoryDatabaseListAndOracleServer)
{
    // localhost is appended when the history lacks it. The comparison ignores case, so LOCALHOST
    // does not gain a second entry.
    EXPECT_EQ(ServerHistoryItems({"db1"}), (QStringList{"db1", "localhost"}));
    EXPECT_EQ(ServerHistoryItems({"LOCALHOST"}), (QStringList{"LOCALHOST"}));

    // Both are output arguments. A blank port, empty or just spaces, is filled with the default of
    // the server kind, and a type without a database list returns false.
    QString kind, port;
    ASSERT_TRUE(DatabaseListKind("Microsoft SQL Server", " ", kind, port));
    EXPECT_EQ(kind, "SQL Server");
    EXPECT_EQ(port, "1433");
    ASSERT_TRUE(DatabaseListKind("MySQL", "", kind, port));
    EXPECT_EQ(kind, "MySQL");
    EXPECT_EQ(port, "3306");
    EXPECT_FALSE(DatabaseListKind("ODBC", "", kind, port));

    // With the last flag false the trimmed service name alone is the argument. With it true the
    // form is host:port:service, where an empty port becomes 1521 and a bare name gets "sn="; a
    // name that already starts with "sid=" or "sn=" is kept.
    EXPECT_EQ(OracleServerArgument("db", "", " orcl ", false), "orcl");
    EXPECT_EQ(OracleServerArgument("db", "", "orcl", true), "db:1521:sn=orcl");
    EXPECT_EQ(OracleServerArgument("db", "1522", "sid=X", true), "db:1522:sid=X");
    EXPECT_EQ(OracleServerArgument("db", "1522", "sn=X", true), "db:1522:sn=X");
}

// ---- Installed clients ---------------------------------------------------------------------

namespace
{

// Registry values in their key form, as unixODBC's files would give them.
LocalMachineReader Registry(const QMap<QString, QString>& values)
{
    // The map is captured by value because the reader outlives the temporary that callers pass in.
    // An entry that is not in the map reads as an empty string, which stands for "not registered".
    return [values](const QString& key, const QString& name) {
        return values.value(key + u'|' + name);
    };
}

// Ends with the "|" that Registry puts between key and value name, so a driver's name can follow
// directly. kInst ends inside the key instead and needs "name|Driver" after it.
const QString kDrivers = "SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers|";
const QString kInst = "SOFTWARE\\ODBC\\ODBCINST.INI\\";

} // namespace

TEST(InstalledClients, TypeListFollowsTheClientsFound)
{
    QTemporaryDir dir;
    const QString lib = dir.filePath("libdriver.so");
    // An empty file is enough to stand for an installed library, because detection asks whether
    // the registered path exists and does not load it.
    QFile f(lib);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QStringList qt = {"QODBC", "QMYSQL", "QPSQL", "QSQLITE"};

    // Native client 10.0 only: SQL Server offered with its provider.
    InstalledClients c = DetectInstalledClients(
        qt, Registry({{kInst + "SQL Server Native Client 10.0|Driver", lib}}));
    EXPECT_TRUE(c.sqlServer);
    EXPECT_EQ(c.sqlServerProvider, "SQLNCLI10");
    // MySQL is missing from the list although Qt's QMYSQL is present, as no MySQL ODBC driver is
    // registered here.
    EXPECT_EQ(DatabaseTypeList(c), (QStringList{"Microsoft Access", "Microsoft SQL Server", "ODBC",
                                                "Connection String"}));

    // A MySQL 5.1 driver registered whose file is gone: not offered, older ones not tried.
    c = DetectInstalledClients(
        qt, Registry({{kDrivers + "MySQL ODBC 5.1 Driver", "Installed"},
                      {kInst + "MySQL ODBC 5.1 Driver|Driver", dir.filePath("gone.so")},
                      {kDrivers + "MySQL ODBC 3.51 Driver", "Installed"},
                      {kInst + "MySQL ODBC 3.51 Driver|Driver", lib}}));
    EXPECT_FALSE(c.mySql);
    // The search ends at the first registered name, and that name is kept even though its missing
    // file means MySQL is not offered.
    EXPECT_EQ(c.mySqlDriverName, "MySQL ODBC 5.1 Driver");
    EXPECT_EQ(DatabaseTypeList(c), (QStringList{"Microsoft Access", "ODBC", "Connection String"}));

    // The MariaDB connector serves MySQL too; without Qt's MySQL driver nothing is offered.
    const auto mariaDb = Registry(
        {{kDrivers + "MariaDB Unicode", "Installed"}, {kInst + "MariaDB Unicode|Driver", lib}});
    c = DetectInstalledClients(qt, mariaDb);
    EXPECT_TRUE(c.mySql);
    EXPECT_EQ(c.mySqlDriverName, "MariaDB Unicode");
    // Same registry as above with only Qt's driver list changed, so the difference comes from
    // QMYSQL alone.
    EXPECT_FALSE(DetectInstalledClients({"QODBC"}, mariaDb).mySql);

    // Nothing registered: the last MySQL name tried is kept for the templates.
    c = DetectInstalledClients(qt, Registry({}));
    EXPECT_FALSE(c.sqlServer || c.mySql);
    EXPECT_EQ(c.mySqlDriverName, "MySQL ODBC 3.51 Driver");
}

TEST(InstalledClients, ReadsUnixOdbcsDriverList)
{
    ASSERT_FALSE(brimvale::test::OdbcTestConfig().isEmpty());
    if (!brimvale::test::OdbcDriverInstalled("libmaodbc.so"))
        BRIMVALE_MISSING_TOOL("MariaDB ODBC driver not installed");
    QString name;
    // No reader is passed here, so unlike the tests above this goes through the ODBC configuration
    // set up at the start of the test.
    EXPECT_TRUE(FindMySQLDriver(name));
    EXPECT_EQ(name, "MariaDB Unicode");
    QString provider;
    EXPECT_FALSE(FindSQLNativeClient(provider));
    REQUIRE_SQLITE_DRIVER();
    EXPECT_FALSE(ExistingDriverLibrary("SQLite3").isEmpty());
    EXPECT_TRUE(ExistingDriverLibrary("No Such Driver").isEmpty());
}

// ---- The data module's plan ----------------------------------------------------------------

TEST(DataModulePlan, PortsSchemasAndLogins)
{
    // The password comes before the user name in the argument list, and the port is last. An empty
    // port gives 5432 and an empty schema gives "public".
    DataModulePlan p = TdmUniDac::PlanOpen("PostgreSQL", "db", "", "shop", "pw", "u", "");
    ASSERT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    EXPECT_EQ(p.params.driver, "QPSQL");
    EXPECT_EQ(p.params.port, 5432);
    EXPECT_EQ(p.sessionSql, QStringList{"SET search_path TO \"public\""});

    p = TdmUniDac::PlanOpen("PostgreSQL", "db", "sales, \"x", "shop", "pw", "u", "5433");
    EXPECT_EQ(p.params.port, 5433);
    // The schema text is split at the comma, trimmed, and each part quoted with inner quotes
    // doubled: the part "x with its stray quote becomes """x".
    EXPECT_EQ(p.sessionSql, QStringList{"SET search_path TO \"sales\", \"\"\"x\""});

    p = TdmUniDac::PlanOpen("MySQL", "db", "", "shop", "pw", "u", " ");
    EXPECT_EQ(p.params.driver, "QMYSQL");
    EXPECT_EQ(p.params.port, 3306);

    // A password holding ";" and "=" stays the password; no key is added.
    p = TdmUniDac::PlanOpen("MySQL", "db", "", "shop", "x;Database=other", "u", "");
    EXPECT_EQ(p.params.password, "x;Database=other");
    EXPECT_EQ(p.params.database, "shop");

    p = TdmUniDac::PlanOpen("SQL Server", "srv", "", "shop", "", "", "");
    EXPECT_EQ(p.params.driver, "QODBC");
    // Neither user nor password was given, so the login falls back to Windows authentication. For
    // QODBC the database parameter holds a whole connection string, which is why the server and
    // port are looked for in it.
    EXPECT_TRUE(p.params.database.contains("Trusted_Connection=Yes"));
    EXPECT_TRUE(p.params.database.contains("srv,1433"));

    // A letter, a number above 65535 and an inner blank must each give an error instead of falling
    // back to the default port.
    for (const char* bad : {"12a", "70000", "1 2"}) {
        p = TdmUniDac::PlanOpen("MySQL", "db", "", "shop", "pw", "u", bad);
        EXPECT_FALSE(p.error.isEmpty()) << bad;
    }
    EXPECT_FALSE(TdmUniDac::PlanOpen("Access", "", "", "", "", "", "").error.isEmpty());
    // Only the closing quote character is doubled inside the name, so the name cannot end early:
    // a]b becomes [a]]b].
    EXPECT_EQ(TdmUniDac::QuoteIdentifier("SQL Server", "a]b"), "[a]]b]");
    EXPECT_EQ(TdmUniDac::QuoteIdentifier("MySQL", "a`b"), "`a``b`");
    EXPECT_EQ(TdmUniDac::QuoteIdentifier("PostgreSQL", "a\"b"), "\"a\"\"b\"");
}
