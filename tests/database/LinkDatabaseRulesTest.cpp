// The rules of the linked-database dialogs: names, connection strings, checks, filling the
// dialog from a stored linked database, quotes, proposals and the close checks.

#include "database/LinkDatabaseRules.h"

#include <gtest/gtest.h>

using namespace brimvale::database;

namespace
{

// The MySQL driver and the SQL Server provider. Both go into the built strings as given, so the
// expected texts below repeat them.
const ClientNames kClients{"MySQL ODBC 5.3 Unicode Driver", "SQLNCLI11"};
// The order matters: LinkFillFrom falls back to the first entry when a stored kind isn't in the
// list it is given.
const QStringList kAllKinds{"Microsoft Access", "Microsoft SQL Server", "MySQL", "Oracle", "ODBC",
                            "Connection String"};

ConnectionFields Fields(const QString& type)
{
    ConnectionFields f;
    f.dbType = type;
    return f;
}

// The blanks around "srv" are deliberate. They show where a value is trimmed (the SQL Server
// string, the engine's values, the history entry) and where it is kept, as in the MySQL string's
// {" srv "} without the quotes.
ConnectionFields Server(const QString& type, const QString& port, const QString& uid,
                        const QString& pwd)
{
    ConnectionFields f = Fields(type);
    f.server = " srv ";
    f.port = port;
    f.database = "shop";
    f.uid = uid;
    f.pwd = pwd;
    return f;
}

// Sets just the type and the string. Host, port, account and path stay empty, so a test sees what
// is read from the string until it fills them in.
StoredLink Stored(const QString& type, const QString& connStr)
{
    StoredLink s;
    s.databaseType = type;
    s.connectionString = connStr;
    return s;
}

} // namespace

// The name comes from the file, schema, DSN or database field, depending on the kind. For a raw
// string it is searched for in the string's keys.
TEST(LinkDatabaseRules, DisplayNameByKindNeverShowsAPassword)
{
    struct Case {
        ConnectionFields fields;
        QString name;
    };
    ConnectionFields access = Fields("Microsoft Access");
    // Backslashes must count as separators on a platform that doesn't use them too, or the whole
    // path would become the name.
    access.file = "C:\\data\\Shop.accdb";
    ConnectionFields oracle = Fields("Oracle");
    oracle.schema = "HR";
    ConnectionFields odbc = Fields("ODBC");
    // A DSN is upper-cased for the name, whereas file, schema and database names keep their case.
    odbc.dsn = "shop_dsn";
    ConnectionFields sql = Server("Microsoft SQL Server", "", "sa", "pw");
    auto raw = [](const QString& s) {
        ConnectionFields f = Fields("Connection String");
        f.connStr = s;
        return f;
    };
    // The raw strings cover three keys that can name the database: Data Source, Database and
    // Initial Catalog. Server isn't taken for one, so "Server=x;Initial Catalog=crm" gives "crm".
    const Case cases[] = {
        {access, "Shop.accdb"},
        {oracle, "HR"},
        {odbc, "SHOP_DSN"},
        {sql, "shop"},
        {raw("Provider=SQLite;Data Source=/srv/shop.db"), "/srv/shop.db"},
        {raw("Driver={SQLite3};Database=/srv/rates.db"), "/srv/rates.db"},
        {raw("Server=x;Initial Catalog=crm;Pwd=s3cret"), "crm"},
        // No database key: the string itself, without its password.
        {raw("DSN=remote;UID=web;PWD=s3cret"), "DSN=remote;UID=web"},
        // The first key's value is empty: no name, so nothing is registered.
        {raw("Data Source=;Database=x"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkDatabaseName(c.fields), c.name) << c.fields.connStr.toStdString();
}

TEST(LinkDatabaseRules, ConnectionStringsPerKindQuoteTheirValues)
{
    ConnectionFields access = Fields("Microsoft Access");
    // The extension picks the provider whatever its case: .ACCDB leads to ACE 12.0, and the .mdb
    // file further down to Jet 4.0.
    access.file = "C:\\db\\Shop.ACCDB";
    // The outer blanks belong to the password. The builder has to quote the value, because blanks
    // at the ends of an unquoted value are lost.
    access.pwd = " pw ";
    EXPECT_EQ(LinkConnectionString(access, kClients),
              "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\db\\Shop.ACCDB;"
              "Jet OLEDB:Database Password=\" pw \"");
    access.file = "old.mdb";
    // With an empty password the whole key is left out, rather than written with an empty value.
    access.pwd.clear();
    EXPECT_EQ(LinkConnectionString(access, kClients),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=old.mdb");

    // SQL Server takes the port after a comma in the data source: " srv " and " 1444 " are trimmed
    // and joined to "srv,1444".
    EXPECT_EQ(LinkConnectionString(Server("Microsoft SQL Server", " 1444 ", "sa", "pw"), kClients),
              "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv,1444;"
              "Initial Catalog=shop;User Id=sa;Password=pw");
    // No user: the trusted login; a port that is not a number is left out.
    EXPECT_EQ(LinkConnectionString(Server("Microsoft SQL Server", "", "", ""), kClients),
              "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv;"
              "Initial Catalog=shop;Trusted_Connection=Yes");
    // Values with a semicolon or outer blanks go into braces, here {a;b} and { srv }, while plain
    // ones such as web stay bare. Unlike the SQL Server string, the host isn't trimmed.
    EXPECT_EQ(LinkConnectionString(Server("MySQL", "3307", "web", "a;b"), kClients),
              "Driver={MySQL ODBC 5.3 Unicode Driver};Server={ srv };Port=3307;Option=16419;"
              "Stmt=;Database=shop;Uid=web;Pwd={a;b}");

    ConnectionFields oracle = Fields("Oracle");
    // Oracle has no host field of its own: the service name becomes the Data Source here and the
    // host in LinkConnectionInfo.
    oracle.oracleServiceName = "XE";
    oracle.uid = "scott";
    oracle.pwd = "tiger";
    EXPECT_EQ(LinkConnectionString(oracle, kClients),
              "Provider=OraOLEDB.Oracle;ChunkSize=65535;Data Source=XE;User Id=scott;"
              "Password=tiger");
    ConnectionFields odbc = Fields("ODBC");
    odbc.dsn = "shop";
    odbc.uid = "web";
    // Without the braces the driver would read the text after the semicolon as a second DSN key;
    // with them it stays part of the password.
    odbc.pwd = "x;DSN=other";
    EXPECT_EQ(LinkConnectionString(odbc, kClients), "DSN=shop;UID=web;PWD={x;DSN=other}");

    // The values handed to the engine.
    const TConnectionInfo info =
        LinkConnectionInfo(Server("MySQL", " 3307 ", "web", "pw"), kClients);
    EXPECT_EQ(info.dbType, "MySQL");
    EXPECT_EQ(info.dbName, "shop");
    // Host and port reach the engine trimmed, although the MySQL connection string built from the
    // same fields keeps the host's blanks.
    EXPECT_EQ(info.dbHost, "srv");
    EXPECT_EQ(info.dbPort, "3307");
    EXPECT_EQ(info.dbUID, "web");
    EXPECT_EQ(info.dbPWD, "pw");
    // Input from the dialog fields alone carries no id of a linked database.
    EXPECT_TRUE(info.dbID.isEmpty());
    EXPECT_EQ(LinkConnectionInfo(odbc, kClients).dbType, "ODBC");
    // The dialog's "Connection String" becomes CONNECTIONSTRING, the type under which stored links
    // carry a raw string.
    EXPECT_EQ(LinkConnectionInfo(Fields("Connection String"), kClients).dbType, "CONNECTIONSTRING");
    EXPECT_EQ(LinkConnectionInfo(oracle, kClients).dbHost, "XE");
}

// CheckLinkInput reports just the first problem it meets: the type, then the file, DSN, string,
// service name or server, then the database or schema name, and a missing Access file. An empty
// message means that the input passes.
TEST(LinkDatabaseRules, InputChecksInTheirOrder)
{
    // Whether the file exists is passed in, so the rule can be tested without files. With
    // checkDatabase false, the database and schema names may be empty.
    struct Case {
        ConnectionFields fields;
        bool checkDatabase;
        bool fileExists;
        QString message;
        QString focus;
    };
    ConnectionFields access = Fields("Microsoft Access");
    ConnectionFields accessFile = access;
    accessFile.file = "gone.mdb";
    ConnectionFields oracle = Fields("Oracle");
    ConnectionFields oracleService = oracle;
    oracleService.oracleServiceName = "XE";
    // MySQL needs a server even when the database isn't checked. With the server given, the result
    // depends on checkDatabase: true asks for the database name, false lets the same fields pass.
    ConnectionFields mysql = Fields("MySQL");
    ConnectionFields mysqlServer = mysql;
    mysqlServer.server = "db";
    const Case cases[] = {
        {Fields(""), true, false, "Please select a database type first.", "cbDbType"},
        {access, true, false, "Please select a database first.", "FileOpenEdit"},
        {Fields("ODBC"), true, false, "Please select a database first.", "edDSN"},
        {Fields("Connection String"), true, false, "Please select a database first.", "edConnStr"},
        {oracle, true, false, "Please enter service name.", "edOracleServiceName"},
        {mysql, false, false, "Please enter server name or IP.", "cbDbServer"},
        {mysqlServer, true, false, "Please enter database name.", "cbDbName"},
        {mysqlServer, false, false, "", ""},
        {oracleService, true, false, "Please enter schema name.", "cbSchema"},
        {oracleService, false, false, "", ""},
        {accessFile, true, false, "Access database does not exist.", "FileOpenEdit"},
        {accessFile, true, true, "", ""},
    };
    // The focus is the name of a dialog control, so a renamed control has to be renamed in the
    // rule as well.
    for (const Case& c : cases) {
        const ConnectionCheck check = CheckLinkInput(c.fields, c.checkDatabase, c.fileExists);
        EXPECT_EQ(check.message, c.message) << c.fields.dbType.toStdString();
        EXPECT_EQ(check.focus, c.focus) << c.fields.dbType.toStdString();
    }
    // A missing file is an error, and its path is selected as a whole so that typing replaces it.
    EXPECT_EQ(CheckLinkInput(accessFile, true, false).type, MsgDlgType::Error);
    EXPECT_TRUE(CheckLinkInput(accessFile, true, false).selectAll);
}

// A history entry is the settings section of a recently used list and the trimmed value to put
// there. An empty section means that nothing is remembered, as for ODBC and Oracle.
TEST(LinkDatabaseRules, HistoryEntriesPerKind)
{
    ConnectionFields access = Fields("Microsoft Access");
    access.file = " shop.mdb ";
    EXPECT_EQ(LinkHistoryEntry(access).section, "frmDatabase.MRUList3");
    EXPECT_EQ(LinkHistoryEntry(access).value, "shop.mdb");
    ConnectionFields raw = Fields("Connection String");
    raw.connStr = "DSN=x";
    EXPECT_EQ(LinkHistoryEntry(raw).section, "frmDatabase.MRUList4");
    EXPECT_EQ(LinkHistoryEntry(Server("MySQL", "", "", "")).section, "ServerMRUList");
    EXPECT_EQ(LinkHistoryEntry(Server("MySQL", "", "", "")).value, "srv");
    EXPECT_TRUE(LinkHistoryEntry(Fields("ODBC")).section.isEmpty());
    EXPECT_TRUE(LinkHistoryEntry(Fields("Oracle")).section.isEmpty());
}

// LinkFillFrom goes the other way from LinkConnectionString: it picks the dialog's kind for a
// stored link and returns the text for each field by control name. It may pick another kind than
// the stored one, depending on the string and on the kinds offered.
TEST(LinkDatabaseRules, FillingFromAStoredLinkedDatabase)
{
    // SQL Server: the data source split at its comma.
    LinkFill fill = LinkFillFrom(Stored("Microsoft SQL Server",
                                        "Provider=SQLNCLI11;Data Source=srv,1444;Initial "
                                        "Catalog=crm;User Id=sa;Password=pw"),
                                 kAllKinds, kClients);
    EXPECT_EQ(fill.kind, "Microsoft SQL Server");
    EXPECT_EQ(fill.field("cbDbServer"), "srv");
    EXPECT_EQ(fill.field("edDbPort"), "1444");
    EXPECT_EQ(fill.field("edUID"), "sa");
    EXPECT_EQ(fill.field("edPWD"), "pw");
    EXPECT_EQ(fill.field("cbDbName"), "crm");
    // The type matches in any case and with a year after it. Without a comma in the data source,
    // the whole value is the server and the port stays empty.
    fill =
        LinkFillFrom(Stored("microsoft sql server 2019", "Data Source=srv"), kAllKinds, kClients);
    EXPECT_EQ(fill.field("cbDbServer"), "srv");
    EXPECT_EQ(fill.field("edDbPort"), "");

    // A raw string with a setting the fields cannot carry stays a raw string.
    const QString encrypt = "Provider=SQLNCLI11;Data Source=srv;Encrypt=yes";
    fill = LinkFillFrom(Stored("CONNECTIONSTRING", encrypt), kAllKinds, kClients);
    EXPECT_EQ(fill.kind, "Connection String");
    EXPECT_EQ(fill.field("edConnStr"), encrypt);
    // Provider and Data Source both have a field in the dialog, so this raw string opens as SQL
    // Server with the port split off. Encrypt=yes above has no field and would be lost that way.
    fill = LinkFillFrom(Stored("CONNECTIONSTRING", "Provider=SQLNCLI11;Data Source=srv,1500"),
                        kAllKinds, kClients);
    EXPECT_EQ(fill.kind, "Microsoft SQL Server");
    EXPECT_EQ(fill.field("edDbPort"), "1500");

    // MySQL from the stored values, or from the string when the host is empty.
    StoredLink mysql = Stored("mysql", "Driver={MySQL ODBC 5.3 Unicode Driver};Server=a;Port=1;"
                                       "Uid=u;Pwd=p;Database=d");
    // The stored host is empty, so server a and database d come from the string.
    fill = LinkFillFrom(mysql, kAllKinds, kClients);
    EXPECT_EQ(fill.kind, "MySQL");
    EXPECT_EQ(fill.field("cbDbServer"), "a");
    EXPECT_EQ(fill.field("cbDbName"), "d");
    // Once a host is stored, the stored values win over the string: b and e replace a and d.
    mysql.host = "b";
    mysql.databaseName = "e";
    fill = LinkFillFrom(mysql, kAllKinds, kClients);
    EXPECT_EQ(fill.field("cbDbServer"), "b");
    EXPECT_EQ(fill.field("cbDbName"), "e");
    // A kind the list does not hold opens with the first entry.
    const QStringList noMySql{"Microsoft Access", "ODBC", "Connection String"};
    EXPECT_EQ(LinkFillFrom(mysql, noMySql, kClients).kind, "Microsoft Access");
    mysql.databaseType = "CONNECTIONSTRING";
    // The driver in the raw string identifies MySQL. Where the list doesn't offer MySQL, the
    // fallback is "Connection String" and not the first entry, because the raw string can still be
    // shown whole.
    EXPECT_EQ(LinkFillFrom(mysql, kAllKinds, kClients).kind, "MySQL");
    EXPECT_EQ(LinkFillFrom(mysql, noMySql, kClients).kind, "Connection String");

    StoredLink odbc = Stored("ODBC", "DSN=shop;UID=web;PWD=pw");
    // The stored name wins over the DSN in the string, so the field shows SHOP and not shop.
    odbc.databaseName = "SHOP";
    odbc.userId = "web";
    fill = LinkFillFrom(odbc, kAllKinds, kClients);
    EXPECT_EQ(fill.kind, "ODBC");
    EXPECT_EQ(fill.field("edDSN"), "SHOP");
    EXPECT_EQ(fill.field("edUID"), "web");

    StoredLink oracle = Stored("Oracle", "Provider=OraOLEDB.Oracle;Data Source=XE;User Id=hr;"
                                         "Password=pw");
    // The connection string has no key for the schema, so it can come only from the stored value.
    oracle.schema = "HR";
    fill = LinkFillFrom(oracle, kAllKinds, kClients);
    EXPECT_EQ(fill.kind, "Oracle");
    EXPECT_EQ(fill.field("edOracleServiceName"), "XE");
    EXPECT_EQ(fill.field("cbSchema"), "HR");

    // ACCESS is the stored spelling and "Microsoft Access" the listed one. The file field takes
    // the physical path, while edMappath takes the separate database path.
    StoredLink access = Stored("ACCESS", "");
    access.physicalPath = "/srv/shop.mdb";
    access.databasePath = "db/";
    fill = LinkFillFrom(access, kAllKinds, kClients);
    EXPECT_EQ(fill.kind, "Microsoft Access");
    EXPECT_EQ(fill.field("FileOpenEdit"), "/srv/shop.mdb");
    EXPECT_EQ(fill.field("edMappath"), "db/");
}

// Covers the text of a list entry, the kind behind a link and the quotes that belong to that kind.
// For a raw string the entry's name is the string itself, so its password is shown as ****.
TEST(LinkDatabaseRules, EntriesKindsAndQuotes)
{
    EXPECT_EQ(LinkDatabaseEntry("shop.mdb", "DB1", "access"),
              "shop.mdb (var: DB1, type: Microsoft Access)");
    EXPECT_EQ(LinkDatabaseEntry("DSN=x;PWD=s3cret", "DB2", "CONNECTIONSTRING"),
              "DSN=x;PWD=**** (var: DB2, type: Connection String)");
    EXPECT_EQ(LinkDatabaseEntry("crm", "DB3", "MySQL"), "crm (var: DB3, type: MySQL)");

    struct Case {
        QString version, type;
        TdbType kind;
        QString start, end;
    };
    // The version text decides before the type, so a MariaDB server behind ODBC counts as MySQL.
    // With no version the type decides. For a product without a kind of its own, ODBC stays dbODBC
    // and a raw string becomes dbOther; both have empty quotes.
    const Case cases[] = {
        {"MySQL 10.11.6-MariaDB", "ODBC", dbMySQL, "`", "`"},
        {"PostgreSQL 15.18", "ODBC", dbPostgreSQL, "\"", "\""},
        {"", "ACCESS", dbAccess, "[", "]"},
        {"Microsoft SQL Server 16.0", "CONNECTIONSTRING", dbMSSQL, "[", "]"},
        {"", "Oracle", dbOracle, "\"", "\""},
        {"SQLite 3.40.1", "ODBC", dbODBC, "", ""},
        {"SQLite 3.40.1", "CONNECTIONSTRING", dbOther, "", ""},
    };
    for (const Case& c : cases) {
        const TdbType kind = LinkDatabaseKind(c.version, c.type);
        EXPECT_EQ(kind, c.kind) << c.version.toStdString();
        QString start, end;
        LinkQuoteChars(kind, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    EXPECT_EQ(UnquoteListedName("[Order Details]", "[", "]"), "Order Details");
    // Inside the quotes a doubled closing character stands for one: without its outer brackets
    // [a]]b] is a]]b, which becomes a]b.
    EXPECT_EQ(UnquoteListedName("[a]]b]", "[", "]"), "a]b");
    EXPECT_EQ(UnquoteListedName("\"x\"\"y\"", "\"", "\""), "x\"y");
    // The quotes are removed only as a pair, so a name with just the opening one stays as it is.
    EXPECT_EQ(UnquoteListedName("[half", "[", "]"), "[half");
    // Kinds without quote characters leave the name untouched, brackets included.
    EXPECT_EQ(UnquoteListedName("[plain]", "", ""), "[plain]");
}

// LinkListingConnectionString rebuilds a string from the stored values and uses the stored string
// for what they lack. It returns an empty string for MySQL, so a caller must not take the result
// as always usable.
TEST(LinkDatabaseRules, ListingStringsOfTheStringListedKinds)
{
    // No host is stored, so the server "far" comes from the string, while the port comes from the
    // stored value: "far,1444". Without a user the login is Trusted_Connection.
    StoredLink sql = Stored("Microsoft SQL Server", "Provider=SQLNCLI11;Server=far;Initial "
                                                    "Catalog=crm");
    sql.databaseName = " crm ";
    sql.port = "1444";
    EXPECT_EQ(LinkListingConnectionString(sql, "SQLNCLI11"),
              "Provider=SQLNCLI11;Persist Security Info=False;Data Source=far,1444;"
              "Initial Catalog=crm;Trusted_Connection=Yes");
    sql.host = "near";
    sql.userId = "sa";
    sql.password = "pw";
    // A port that isn't a number is dropped together with its comma, leaving just the host "near".
    sql.port = "x";
    EXPECT_EQ(LinkListingConnectionString(sql, "SQLNCLI11"),
              "Provider=SQLNCLI11;Persist Security Info=False;Data Source=near;"
              "Initial Catalog=crm;User Id=sa;Password=pw");
    StoredLink odbc = Stored("ODBC", "");
    odbc.databaseName = "SHOP";
    odbc.userId = "web";
    odbc.password = "p;w";
    EXPECT_EQ(LinkListingConnectionString(odbc, ""), "DSN=SHOP;UID=web;PWD={p;w}");
    StoredLink access = Stored("Access", "");
    access.physicalPath = "/d/x.accdb";
    EXPECT_EQ(LinkListingConnectionString(access, ""),
              "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/x.accdb");
    // A raw string is passed on unchanged, down to its last semicolon.
    EXPECT_EQ(LinkListingConnectionString(Stored("CONNECTIONSTRING", "Driver={SQLite3};"), ""),
              "Driver={SQLite3};");
    EXPECT_EQ(LinkListingConnectionString(Stored("MySQL", "x"), ""), "");
}

TEST(LinkDatabaseRules, ProposalsAndCloseChecksIgnoreCase)
{
    // The mixed case is deliberate: "Orders2" is taken by "orders2", so the proposal for Orders
    // goes on to Orders3, whereas the free name "rates" needs no number.
    const QStringList project{"Orders", "orders2", "Customers"};
    const NameTaken taken = [&](const QString& n) {
        return project.contains(n, Qt::CaseInsensitive);
    };
    EXPECT_EQ(ProposeLinkTableName("Orders", taken), "Orders3");
    EXPECT_EQ(ProposeLinkTableName("rates", taken), "rates");

    QString message;
    // Each pair is a source name and its linked name. The result is the index of the first row
    // that can't be used, or -1 with an empty message.
    EXPECT_EQ(CheckTickedRows({{"a", "A"}, {"b", "B"}}, taken, message), -1);
    EXPECT_TRUE(message.isEmpty());
    // A name of blanks counts as empty, and the message names the source table because there is no
    // linked name to show.
    EXPECT_EQ(CheckTickedRows({{"a", "A"}, {"b", "  "}}, taken, message), 1);
    EXPECT_EQ(message, "Please enter Linked Table Name for 'b'");
    EXPECT_EQ(CheckTickedRows({{"orders", "CUSTOMERS"}}, taken, message), 0);
    EXPECT_EQ(message, "The table name 'CUSTOMERS' already exists in the project.");
    // Two ticked rows of one name would give the engine two objects of that name.
    EXPECT_EQ(CheckTickedRows({{"a", "Rates"}, {"b", "x"}, {"c", "rates"}}, taken, message), 2);
    // The later of the two equal names is reported, row 2 and not row 0, with the spelling it has
    // there.
    EXPECT_EQ(message, "The table name 'rates' is given to another ticked table.");

    // One table gets the singular sentence without a count; from two on, the count and a
    // comma-separated list appear.
    EXPECT_EQ(RemoveBlockedMessage({"fx"}),
              "The database cannot be removed since the following table is linked to it: fx");
    EXPECT_EQ(RemoveBlockedMessage({"fx", "rates"}),
              "The database cannot be removed since the following 2 tables are linked to it: "
              "fx, rates");
}
