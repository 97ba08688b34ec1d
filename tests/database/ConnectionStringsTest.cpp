/*
 * Checks how connection fields become strings and how strings become fields again. Small builders
 * fill a ConnectionFields per database type, and tables of cases compare the site string, which is
 * VBScript source with its quotes, and the workbench string, which is plain text. Further tests
 * parse those strings back, with hostile passwords and malformed input, and map stored connections
 * onto page fields. The last ones translate a string into Qt SQL parameters. The tests share
 * constants and builders but no changing state, so they can run in any order.
 */
#include "database/ConnectionStrings.h"
#include "database/DbKinds.h"

#include <gtest/gtest.h>

using namespace brimvale::database;

namespace
{

// These names appear word for word in the expected strings: the first inside Driver={...} for
// MySQL, the second as Provider= for SQL Server. Changing one here means changing the expected
// strings too.
const ClientNames kClients{"MySQL ODBC 5.3 Unicode Driver", "SQLNCLI11"};

// The password defaults to empty, which leaves the Jet password part out of the string. A password
// of blanks counts as empty for the site string, as one of its cases shows.
ConnectionFields Access(const QString& file, const QString& folder, const QString& pwd = {})
{
    ConnectionFields f;
    f.dbType = "Microsoft Access";
    f.file = file;
    f.mapPath = folder;
    f.pwd = pwd;
    return f;
}

// The defaults give a complete login, so a test names just the part it varies. A blank uid is a
// case of its own: SQL Server then gets Trusted_Connection=Yes instead of User Id and Password.
ConnectionFields Server(const QString& type, const QString& port = {}, const QString& uid = "sa",
                        const QString& pwd = "pw")
{
    ConnectionFields f;
    f.dbType = type;
    f.server = "srv";
    f.port = port;
    f.database = "shop";
    f.uid = uid;
    f.pwd = pwd;
    return f;
}

// The server name is padded with blanks on purpose: the direct descriptor must hold HOST=orahost
// without them. With direct false neither server nor port is used, and Data Source is just the
// service name XE.
ConnectionFields Oracle(bool direct, const QString& port = {})
{
    ConnectionFields f;
    f.dbType = "Oracle";
    f.server = " orahost ";
    f.port = port;
    f.oracleServiceName = "XE";
    f.oracleDirect = direct;
    f.uid = "scott";
    f.pwd = "tiger";
    return f;
}

ConnectionFields Odbc(const QString& dsn, const QString& uid, const QString& pwd)
{
    ConnectionFields f;
    f.dbType = "ODBC";
    f.dsn = dsn;
    f.uid = uid;
    f.pwd = pwd;
    return f;
}

// The text goes into connStr alone. The site string only wraps it as a VBScript literal, doubling
// the quotes inside, while blank text gives an empty result rather than a pair of quotes.
ConnectionFields Raw(const QString& connStr)
{
    ConnectionFields f;
    f.dbType = "Connection String";
    f.connStr = connStr;
    return f;
}

// One row of a table: the name is printed when the row fails, and site is the expected text. The
// workbench test uses the same type, so there site holds the unquoted string.
struct SiteCase {
    const char* name;
    ConnectionFields fields;
    QString site;
};

TEST(ConnectionStrings, SiteStringPerKind)
{
    // The leading quote is part of the expected text, since it opens the VBScript literal. Each
    // Access row has to close it itself, either before an & expression or at the very end.
    const QString jet = "\"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
    const QString ace = "\"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=";
    // The folder decides how an Access path is written, and only the file's last part is kept. For
    // C:\data\shop.mdb, no folder gives Server.MapPath("shop.mdb"), "..\db" goes through
    // hv_ServerMapPath with forward slashes, "db" is appended to hv_AppRoot(), and "C:\site\db"
    // stays a literal path with backslashes. The extension, in either letter case, picks the Jet
    // or the ACE provider. For SQL Server, port " 1433 " is trimmed and "abc" is dropped.
    const SiteCase cases[] = {
        {"access, no folder", Access(" C:\\data\\shop.mdb ", ""),
         jet + "\" & Server.MapPath(\"shop.mdb\")"},
        {"access, dotted folder", Access("C:\\data\\shop.mdb", "..\\db"),
         jet + "\" & hv_ServerMapPath(\"../db/shop.mdb\")"},
        {"access, relative folder", Access("C:\\data\\shop.mdb", "db"),
         jet + "\" & hv_AppRoot() & \"db/shop.mdb\""},
        {"access, absolute folder", Access("C:\\data\\shop.mdb", "C:\\site\\db"),
         jet + "C:\\site\\db\\shop.mdb\""},
        {"accdb without password", Access("/data/shop.ACCDB", "db"),
         ace + "\" & hv_AppRoot() & \"db/shop.ACCDB;Persist Security Info=False;\""},
        {"accdb, no folder", Access("shop.accdb", ""),
         ace + "\" & Server.MapPath(\"shop.accdb\") & \";Persist Security Info=False;\""},
        {"access password with a quote", Access("C:\\data\\shop.mdb", "", "a\"b"),
         jet + "\" & Server.MapPath(\"shop.mdb\") & \";Jet OLEDB:Database Password=a\"\"b\""},
        {"access password of blanks", Access("shop.mdb", "db", "  "),
         jet + "\" & hv_AppRoot() & \"db/shop.mdb\""},
        {"sql server", Server("Microsoft SQL Server", " 1433 "),
         "\"Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv,1433;"
         "Initial Catalog=shop;User Id=sa;Password=pw\""},
        {"sql server, bad port, no user", Server("Microsoft SQL Server", "abc", " "),
         "\"Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv;"
         "Initial Catalog=shop;Trusted_Connection=Yes\""},
        {"mysql", Server("MySQL", "3307", "u", "p"),
         "\"Driver={MySQL ODBC 5.3 Unicode Driver};Server=srv;Port=3307;Option=16419;Stmt=;"
         "Database=shop;Uid=u;Pwd=p\""},
        {"oracle direct, default port", Oracle(true),
         "\"Provider=OraOLEDB.Oracle;Data Source=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)"
         "(HOST=orahost)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=XE)));User Id=scott;"
         "Password=tiger\""},
        {"oracle direct, port", Oracle(true, "1600"),
         "\"Provider=OraOLEDB.Oracle;Data Source=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)"
         "(HOST=orahost)(PORT=1600))(CONNECT_DATA=(SERVICE_NAME=XE)));User Id=scott;"
         "Password=tiger\""},
        {"oracle by service name", Oracle(false),
         "\"Provider=OraOLEDB.Oracle;Data Source=XE;User Id=scott;Password=tiger\""},
        {"odbc", Odbc("shop", "u", "p"), "\"DSN=shop;UID=u;PWD=p\""},
        {"raw string", Raw("Driver={SQLite3};Database=a \"b\".db"),
         "\"Driver={SQLite3};Database=a \"\"b\"\".db\""},
        {"blank raw string", Raw("   "), ""},
        {"other type", Server("PostgreSQL"), ""},
    };
    for (const SiteCase& c : cases)
        EXPECT_EQ(SiteConnectionString(c.fields, kClients), c.site) << c.name;
}

TEST(ConnectionStrings, WorkbenchStringPerKind)
{
    // Here the Access file is used with the path as typed and the folder "db" has no effect. A
    // quote in the password is not doubled, since the result is not VBScript. A bad port "x"
    // leaves the Port key out for MySQL, and a direct Oracle connection still uses the service
    // name.
    const SiteCase cases[] = {
        {"access keeps the file and password as typed", Access("C:\\data\\shop.mdb", "db", "a\"b"),
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\shop.mdb;"
         "Jet OLEDB:Database Password=a\"b"},
        {"accdb", Access("x.accdb", ""), "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=x.accdb"},
        {"sql server", Server("Microsoft SQL Server", "1433"),
         "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv,1433;"
         "Initial Catalog=shop;User Id=sa;Password=pw"},
        {"mysql", Server("MySQL", "x", "u", "p"),
         "Driver={MySQL ODBC 5.3 Unicode Driver};Server=srv;Option=16419;Stmt=;Database=shop;"
         "Uid=u;Pwd=p"},
        {"oracle uses the service name, never the descriptor", Oracle(true),
         "Provider=OraOLEDB.Oracle;ChunkSize=65535;Data Source=XE;User Id=scott;Password=tiger"},
        {"odbc is the site string unquoted", Odbc("shop", "u", "p"), "DSN=shop;UID=u;PWD=p"},
        {"raw string unquoted", Raw("Driver={SQLite3};Database=a \"b\".db"),
         "Driver={SQLite3};Database=a \"b\".db"},
        {"access site string unquoted is its first string", Access("shop.mdb", ""), ""},
    };
    for (const SiteCase& c : cases) {
        if (c.site.isEmpty())
            continue;
        EXPECT_EQ(WorkbenchConnectionString(c.fields, kClients, true), c.site) << c.name;
    }

    // Without the database, SQL Server and MySQL leave the name out; with it, even when empty.
    ConnectionFields sql = Server("Microsoft SQL Server", "", "");
    // The user was passed as empty, so the string ends in Trusted_Connection=Yes although the
    // password field still holds "pw". With false as the last argument, the database "shop" must
    // not appear either.
    EXPECT_EQ(WorkbenchConnectionString(sql, kClients, false),
              "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv;"
              "Trusted_Connection=Yes");
    sql.database.clear();
    // The semicolons on both sides make sure that the key is written with an empty value, and not
    // merely that the name occurs somewhere in the string.
    EXPECT_TRUE(WorkbenchConnectionString(sql, kClients, true).contains(";Initial Catalog=;"));
    ConnectionFields my = Server("MySQL", "", "u", "p");
    EXPECT_FALSE(WorkbenchConnectionString(my, kClients, false).contains("Database="));
    my.database.clear();
    EXPECT_TRUE(WorkbenchConnectionString(my, kClients, true).contains(";Database=;"));
    // An unknown type has no string; an ODBC type reads what the site string holds.
    EXPECT_EQ(WorkbenchConnectionString(Server("PostgreSQL"), kClients, true), "");
    // The password c"d is doubled to c""d in the site string. Reading the ODBC string from there
    // must undo that doubling as well as the outer quotes.
    EXPECT_EQ(WorkbenchConnectionString(Odbc("a", "b", "c\"d"), kClients, true),
              "DSN=a;UID=b;PWD=c\"d");
}

// Values holding the syntax's separators are quoted, so what the user types is read back as
// the value it is and never as another key.
TEST(ConnectionStrings, ValuesCannotAddKeys)
{
    // Each value aims at a different quoting rule. The first has a separator, the second closes a
    // brace early and tries to add Uid=root, and the third mixes both kinds of quote with a
    // separator. If one were written unquoted, the parser would find an extra key with the value
    // "other" or "root".
    const QString evil = "x;Database=other";
    const QString evilBrace = "a}b;Uid=root;{";
    const QString evilQuote = "\"q';Initial Catalog=other";
    // The password key differs by syntax (Pwd, PWD, Password, Jet OLEDB:Database Password), so
    // each row names the key under which its value must be found again.
    struct Case {
        const char* name;
        ConnectionFields fields;
        const char* pwdKey;
        QString pwd;
    };
    // The fields are taken by value, so the row gets a changed copy and the builder's result can
    // be passed in directly.
    auto withPwd = [](ConnectionFields f, const QString& pwd) {
        f.pwd = pwd;
        return f;
    };
    const Case cases[] = {
        {"mysql", withPwd(Server("MySQL", "", "u"), evil), "Pwd", evil},
        {"mysql brace", withPwd(Server("MySQL", "", "u"), evilBrace), "Pwd", evilBrace},
        {"odbc", Odbc("shop", "u", evil), "PWD", evil},
        {"odbc brace", Odbc("shop", "u", evilBrace), "PWD", evilBrace},
        {"sql server", withPwd(Server("Microsoft SQL Server"), evil), "Password", evil},
        {"sql server quotes", withPwd(Server("Microsoft SQL Server"), evilQuote), "Password",
         evilQuote},
        {"oracle", withPwd(Oracle(false), evilQuote), "Password", evilQuote},
        {"access", Access("shop.mdb", "", evil), "Jet OLEDB:Database Password", evil},
    };
    for (const Case& c : cases) {
        for (bool site : {false, true}) {
            if (site && c.fields.dbType == "Microsoft Access")
                continue; // a joined VBScript expression, not one string
            // The site string is first turned from a VBScript literal back into plain text, so
            // both kinds can go through the same parser. In the row with quotes, removing the
            // outer pair is not enough: the doubled ones inside must be reduced too, or the
            // password would not compare equal.
            const QString cs =
                site ? RemoveEnclosingQuotes(SiteConnectionString(c.fields, kClients), u'"')
                     : WorkbenchConnectionString(c.fields, kClients, true);
            EXPECT_EQ(ConnStrValue(cs, c.pwdKey), c.pwd) << c.name << ": " << cs.toStdString();
            // The database can be named by either key, so both count towards one total. Zero is
            // allowed because the ODBC, Oracle and Access strings have no such key; two would mean
            // that the password had added one.
            int databaseKeys = 0;
            for (const ConnStrPair& p : ParseConnectionString(cs)) {
                const QString key = p.key.toLower();
                // The comparison yields a bool, which adds 1 for a matching key and 0 otherwise.
                // The key is lowered first, so a different letter case cannot hide an added key.
                databaseKeys += key == "database" || key == "initial catalog";
                EXPECT_NE(p.value, "other") << c.name << ": " << cs.toStdString();
                EXPECT_NE(p.value, "root") << c.name << ": " << cs.toStdString();
            }
            EXPECT_LE(databaseKeys, 1) << c.name;
        }
    }
    // The user, server and DSN fields are quoted the same way.
    ConnectionFields f = Server("MySQL", "", "u;Pwd=stolen", "p");
    // The leading blank is kept on purpose. The server must read back with it, which shows that
    // quoting protects outer blanks as well as the separator.
    f.server = " srv;Database=other";
    const QString cs = WorkbenchConnectionString(f, kClients, true);
    EXPECT_EQ(ConnStrValue(cs, "Uid"), "u;Pwd=stolen");
    EXPECT_EQ(ConnStrValue(cs, "Server"), " srv;Database=other");
    EXPECT_EQ(ConnStrValue(cs, "Pwd"), "p");
    EXPECT_EQ(ConnStrValue(cs, "Database"), "shop");
}

TEST(ConnectionStrings, QuotingFollowsEachSyntax)
{
    // The two syntaxes differ in what needs quoting. In the ADO form an equals sign or an inner
    // quote stays as it is, while a semicolon, a leading blank or a leading quote needs quotes
    // around the value. In the ODBC form an equals sign or an outer blank already calls for
    // braces.
    EXPECT_EQ(QuoteAdoValue("plain"), "plain");
    EXPECT_EQ(QuoteAdoValue("a=b\"c"), "a=b\"c"); // literal in the OLE DB syntax
    EXPECT_EQ(QuoteAdoValue("a;b"), "\"a;b\"");
    // A value holding a double quote is wrapped in single quotes, which avoids doubling anything.
    EXPECT_EQ(QuoteAdoValue("a;\"b"), "'a;\"b'");
    // With both kinds of quote present, double quotes are used and the inner one is doubled. The
    // three characters 'a" become an opening quote, 'a, two quotes and a closing quote.
    EXPECT_EQ(QuoteAdoValue("'a\""), "\"'a\"\"\"");
    EXPECT_EQ(QuoteAdoValue(" a"), "\" a\"");
    EXPECT_EQ(QuoteOdbcValue("plain text"), "plain text");
    EXPECT_EQ(QuoteOdbcValue("a=b"), "{a=b}");
    // Only the closing brace is doubled inside braces, since it alone could end the value: a}b
    // becomes {a}}b}.
    EXPECT_EQ(QuoteOdbcValue("a}b"), "{a}}b}");
    EXPECT_EQ(QuoteOdbcValue("a "), "{a }");
    EXPECT_EQ(QuoteOdbcValue(""), "");
    EXPECT_EQ(DoubleQuotes("say \"hi\""), "say \"\"hi\"\"");
}

TEST(ConnectionStrings, ConnStrValueFindsTheFirstKeyWrittenWithoutBlanks)
{
    // Key lookup ignores letter case and the first match wins, so "UID" finds " a B " and not
    // "second". Blanks around an unquoted value are kept here, while braces are removed, so {p;w}
    // reads as p;w.
    const QString cs = "Provider=SQLOLEDB;Data Source=srv;Uid= a B ;uid=second;Pwd={p;w}";
    EXPECT_EQ(ConnStrValue(cs, "data source"), "srv");
    EXPECT_EQ(ConnStrValue(cs, "UID"), " a B ");
    EXPECT_EQ(ConnStrValue(cs, "Pwd"), "p;w");
    EXPECT_EQ(ConnStrValue(cs, "Missing"), "");
    // A blank before the key makes it a different key for this lookup: " Data Source" does not
    // match "Data Source", and the result is empty as for a missing key.
    EXPECT_EQ(ConnStrValue("Provider=x; Data Source=srv", "Data Source"), "");
    EXPECT_EQ(ConnStrValue("", "Data Source"), "");
}

TEST(ConnectionStrings, MalformedStringsGiveWhatCanBeRead)
{
    // A part without an equals sign, or with an empty key, is skipped and reading goes on behind
    // the next semicolon. An unclosed brace takes the rest, so {abc;Uid=x becomes the single value
    // abc;Uid=x. Text between a closing quote and the semicolon is dropped. A doubled closer
    // stands for one character, so {a}}b} reads as a}b, and a blank before an opening brace is
    // ignored.
    const struct {
        const char* text;
        const char* pairs; // key=value|key=value
    } cases[] = {
        {"", ""},
        {";;;", ""},
        {"novalue", ""},
        {"=x;a=b", "a=b"},
        {"a=b;garbage;c=d", "a=b|c=d"},
        {"a=;b", "a="},
        {"a==b", "a==b"},
        {"Pwd={abc;Uid=x", "Pwd=abc;Uid=x"},
        {"Pwd=\"abc\"junk;Uid=u", "Pwd=abc|Uid=u"},
        {"Pwd='it''s';Uid=u", "Pwd=it's|Uid=u"},
        {"k={a}}b};l= {x}", "k=a}b|l=x"},
        {"Pwd=\"", "Pwd="},
        {"{=}", "{=}"},
    };
    for (const auto& c : cases) {
        QStringList got;
        for (const ConnStrPair& p : ParseConnectionString(c.text))
            got << p.key + "=" + p.value;
        // Joining the pairs compares their number and order in one go. A wrongly split value shows
        // up as an additional | in the text.
        EXPECT_EQ(got.join("|"), QString(c.pairs)) << c.text;
    }
}

TEST(ConnectionStrings, ExtraOptionsAreThoseThePageCannotShow)
{
    // Integrated Security, charset and Network Library have no field on the page, so a string with
    // one of them would lose it when split into fields. The reverse mapping test relies on this:
    // such a string stays a raw connection string.
    EXPECT_TRUE(HasExtraConnOptions("Provider=SQLOLEDB;Integrated Security=SSPI"));
    EXPECT_TRUE(HasExtraConnOptions("Driver={x};charset=utf8"));
    EXPECT_TRUE(HasExtraConnOptions("a=b;Network Library=DBMSSOCN"));
    // An extra key with an empty value does not count, since nothing would be lost by leaving it
    // out.
    EXPECT_FALSE(HasExtraConnOptions("Provider=SQLOLEDB;Encrypt=;Data Source=s"));
    EXPECT_FALSE(HasExtraConnOptions("Provider=SQLOLEDB;Data Source=s;User Id=u"));
}

TEST(ConnectionStrings, DatabaseNameFollowsTheType)
{
    // File and DSN names come back in upper case, but a schema or database name keeps its letters.
    // Access uses the file name without its path.
    EXPECT_EQ(GetDatabaseName(Access("C:\\data\\Shop.mdb", "")), "SHOP.MDB");
    EXPECT_EQ(GetDatabaseName(Odbc("myDsn", "", "")), "MYDSN");
    ConnectionFields o = Oracle(false);
    o.schema = "HR";
    EXPECT_EQ(GetDatabaseName(o), "HR");
    EXPECT_EQ(GetDatabaseName(Server("MySQL")), "shop");
    EXPECT_EQ(GetDatabaseName(Raw("Provider=x;Initial Catalog=north;User Id=u")), "north");
    EXPECT_EQ(GetDatabaseName(Raw("Driver={x};Database=south")), "south");
    // The key of a raw string must be written exactly as Database here. With "database" nothing is
    // found, and the whole string is returned instead.
    EXPECT_EQ(GetDatabaseName(Raw("Driver={x};database=south")), "Driver={x};database=south");
}

TEST(ConnectionStrings, PortErrors)
{
    // An empty or blank port is accepted because it means that no port was given. Blanks around a
    // number are ignored too, and 1 and 65535 are the ends of the valid range.
    for (const char* good : {"", "  ", "1", " 3306 ", "65535"})
        EXPECT_EQ(PortError(good), "") << good;
    // The rows step just outside the range on both sides, then try a blank between digits, a
    // hexadecimal form and a number too long for an integer.
    for (const char* bad : {"0", "-1", "65536", "abc", "33 06", "$FF", "99999999999999999999"})
        EXPECT_FALSE(PortError(bad).isEmpty()) << bad;
    EXPECT_EQ(PortError("x1"), "Port number is not a valid integer");
}

TEST(ConnectionStrings, MaskedSiteStringHidesEveryPassword)
{
    // The secret holds a semicolon, a quote and a closing brace, so each syntax has to quote it.
    // The mask must cover the quoted form, not just the text up to the first separator.
    const QString secret = "s3cr;et\"}";
    auto withPwd = [&](ConnectionFields f) {
        f.pwd = secret;
        return f;
    };
    const ConnectionFields cases[] = {
        withPwd(Access("shop.mdb", "")),
        withPwd(Server("Microsoft SQL Server")),
        withPwd(Server("MySQL")),
        withPwd(Oracle(true)),
        Odbc("shop", "u", secret),
        Raw("Driver={SQLite3};PWD={s3cr;et\"}}};Database=x"),
        Raw("Provider=SQLOLEDB;Password=\"s3cr;et\";User Id=u"),
    };
    for (const ConnectionFields& f : cases) {
        const QString shown = MaskedSiteConnectionString(f, kClients);
        EXPECT_FALSE(shown.contains("s3cr")) << shown.toStdString();
        // This is the tail of the secret. A mask that stopped at the semicolon would hide s3cr but
        // leave this part visible.
        EXPECT_FALSE(shown.contains("et\"")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("****")) << shown.toStdString();
    }
    // Only the password changes.
    ConnectionFields my = withPwd(Server("MySQL"));
    // Masking must give the same string as a connection whose password really is four asterisks,
    // so driver, server, user and database are all compared at once.
    ConnectionFields masked = my;
    masked.pwd = "****";
    EXPECT_EQ(MaskedSiteConnectionString(my, kClients), SiteConnectionString(masked, kClients));
}

// The types the page offers, in the spelling it selects them by. Some cases pass a shorter list to
// see what happens when the stored type is not offered.
const QStringList kTypes = {"Microsoft Access", "Microsoft SQL Server", "MySQL", "Oracle", "ODBC",
                            "Connection String"};

// The arguments follow the member order of StoredConnection, because the result is an aggregate
// filled by position. Reordering that struct would silently shift the values.
StoredConnection S(const QString& type, const QString& cs, const QString& name = {},
                   const QString& uid = {}, const QString& pwd = {}, const QString& path = {},
                   const QString& physical = {}, const QString& schema = {},
                   const QString& direct = {})
{
    return {type, cs, name, uid, pwd, path, physical, schema, direct};
}

// Flattens a fill into one text: the selected type, then name=value in the order the mapping
// produced. The expected strings therefore fix the order of the fields too.
QString Fill(const PageFill& fill)
{
    QStringList parts{fill.selectType};
    for (const auto& [name, value] : fill.fields)
        parts << name + "=" + value;
    // The flag is optional, and its absence differs from false: direct=0 appears for a stored
    // Oracle type with an unreadable flag, and nothing for a type that never sets it.
    if (fill.oracleDirect)
        parts << QString("direct=%1").arg(int(*fill.oracleDirect));
    return parts.join("|");
}

TEST(ConnectionStrings, ReverseMappingFillsThePageFromTheProject)
{
    const QString sqlCs = "Provider=SQLNCLI11;Data Source=srv,1433;Initial Catalog=shop;"
                          "User Id=sa;Password={p;w}";
    const QString myCs = "Driver={MySQL ODBC 5.3 Unicode Driver};Server=db1;Port=3307;"
                         "Database=shop;Uid=u;Pwd=p";
    // Stored type names match in any letter case. Two SQL Server rows show that cbSchema is left
    // out when the string names no database. PostgreSQL is not offered, so the type stays empty
    // while the fields are still filled, and Firebird fills nothing. A raw string is recognised by
    // its provider or driver and split into fields, unless it holds an option such as Integrated
    // Security or its type is not in the list; then it stays raw in edConnStr.
    const struct {
        StoredConnection stored;
        QStringList types;
        QString expected;
    } cases[] = {
        {S("ACCESS", "", "", "", "pw", "db", "C:\\x.mdb"), kTypes,
         "Microsoft Access|edMappath=db|FileOpenEdit=C:\\x.mdb|edPWD=pw"},
        {S("microsoft sql server", sqlCs, "", "", "", "", "", "dbo"), kTypes,
         "Microsoft SQL Server|cbDbServer=srv|edDbPort=1433|edUID=sa|edPWD=p;w|cbDbName=shop|"
         "cbSchema=dbo"},
        {S("Microsoft SQL Server 2008", "Data Source=srv", "", "", "", "", "", "dbo"), kTypes,
         "Microsoft SQL Server|cbDbServer=srv|edDbPort=|edUID=|edPWD=|cbDbName="},
        {S("mysql", myCs), kTypes,
         "MySQL|cbDbServer=db1|edDbPort=3307|edUID=u|edPWD=p|cbDbName=shop"},
        {S("PostgreSQL", myCs, "", "", "", "", "", "public"), kTypes,
         "|cbDbServer=db1|edDbPort=3307|edUID=u|edPWD=p|cbDbName=shop|cbSchema=public"},
        {S("ODBC", "DSN=x", "shop", "u", "p"), kTypes, "ODBC|edDSN=shop|edUID=u|edPWD=p"},
        {S("Oracle", "Provider=OraOLEDB.Oracle;Data Source=XE;User Id=s;Password=t", "", "", "", "",
           "", "HR", "True"),
         kTypes, "Oracle|edOracleServiceName=XE|edUID=s|edPWD=t|cbSchema=HR|direct=1"},
        {S("Oracle", "Data Source=XE", "", "", "", "", "", "", "maybe"), kTypes,
         "Oracle|edOracleServiceName=XE|edUID=|edPWD=|cbSchema=|direct=0"},
        {S("CONNECTIONSTRING", "Provider=SQLOLEDB.1;Data Source=srv;User Id=sa;Password=pw"),
         kTypes, "Microsoft SQL Server|cbDbServer=srv|edDbPort=|edUID=sa|edPWD=pw|cbDbName="},
        {S("CONNECTIONSTRING", "Provider=SQLOLEDB;Data Source=srv;Integrated Security=SSPI"),
         kTypes,
         "Connection String|edConnStr=Provider=SQLOLEDB;Data Source=srv;"
         "Integrated Security=SSPI"},
        {S("CONNECTIONSTRING", myCs), kTypes,
         "MySQL|cbDbServer=db1|edDbPort=3307|edUID=u|edPWD=p|cbDbName=shop"},
        {S("CONNECTIONSTRING", myCs),
         {"Microsoft Access", "Connection String"},
         "Connection String|edConnStr=" + myCs},
        {S("CONNECTIONSTRING", "Provider=OraOLEDB.Oracle;Data Source=XE;User Id=s;Password=t", "",
           "", "", "", "", "HR"),
         kTypes, "Oracle|edOracleServiceName=XE|edUID=s|edPWD=t|cbSchema=HR"},
        {S("CONNECTIONSTRING", "Driver={SQLite3};Database=x.db"),
         {"Microsoft Access"},
         "|edConnStr=Driver={SQLite3};Database=x.db"},
        {S("Firebird", myCs), kTypes, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fill(ReverseMapConnection(c.stored, c.types, kClients)), c.expected)
            << c.stored.databaseType.toStdString();
}

// What the page writes, read back by the page, gives the values that were typed, however
// they are quoted.
TEST(ConnectionStrings, StoredStringsReadBackAsTyped)
{
    ConnectionFields my = Server("MySQL", "3307", "us;er", "x;Database=other}");
    StoredConnection stored;
    stored.databaseType = "MySQL";
    // A stored connection string is plain text, so the VBScript quotes are removed first. The user
    // becomes {us;er} and the password {x;Database=other}}}, and the mapping must return both as
    // typed with cbDbName still shop.
    stored.connectionString = RemoveEnclosingQuotes(SiteConnectionString(my, kClients), u'"');
    const PageFill fill = ReverseMapConnection(stored, kTypes, kClients);
    EXPECT_EQ(Fill(fill), "MySQL|cbDbServer=srv|edDbPort=3307|edUID=us;er|"
                          "edPWD=x;Database=other}|cbDbName=shop");

    // This password starts with a double quote and also holds a single quote and a semicolon, so
    // neither kind of quote can wrap it without doubling. The same stored object is reused, so
    // both the type and the string are set again.
    ConnectionFields sql = Server("Microsoft SQL Server", "1433", "sa", "\"a;b'");
    stored.databaseType = "Microsoft SQL Server";
    stored.connectionString = RemoveEnclosingQuotes(SiteConnectionString(sql, kClients), u'"');
    EXPECT_EQ(Fill(ReverseMapConnection(stored, kTypes, kClients)),
              "Microsoft SQL Server|cbDbServer=srv|edDbPort=1433|edUID=sa|edPWD=\"a;b'|"
              "cbDbName=shop|cbSchema=");
}

TEST(ConnectionStrings, TranslatesToQtSqlConnections)
{
    struct Case {
        const char* cs;
        QtSqlConnectionParams expected;
    };
    // The driver name selects the Qt driver, and a missing port becomes -1. What has no Qt driver
    // of its own goes to QODBC with the whole string as the database name, values braced again
    // where needed (PWD=a=b becomes PWD={a=b}). A DSN string starts with the bare DSN name. In the
    // last row the password is not quoted, so p;w ends at the semicolon and only p is passed on.
    const Case cases[] = {
        {"Driver={MariaDB Unicode};Server= db1 ;Port=3307;Option=16419;Stmt=;Database=shop;"
         "Uid=u;Pwd={p;w}",
         {"QMYSQL", "db1", 3307, "shop", "u", "p;w", "MYSQL_OPT_CONNECT_TIMEOUT=10"}},
        {"Driver={MySQL ODBC 5.3 Unicode Driver};Server=db1;Database=shop;Uid=u;Pwd=p",
         {"QMYSQL", "db1", -1, "shop", "u", "p", "MYSQL_OPT_CONNECT_TIMEOUT=10"}},
        {"Driver={PostgreSQL Unicode};Servername=pg;Port=5433;Database=d;Uid=u;Pwd='a''b'",
         {"QPSQL", "pg", 5433, "d", "u", "a'b", "connect_timeout=10"}},
        {"Driver=SQLite3;Database=/tmp/x.db", {"QSQLITE", "", -1, "/tmp/x.db", "", "", ""}},
        {"DSN=shop;UID=u;PWD={p;w}",
         {"QODBC", "", -1, "shop;UID=u;PWD={p;w}", "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"}},
        {" DSN =my dsn;PWD=x",
         {"QODBC", "", -1, "my dsn;PWD=x", "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"}},
        {"Driver=Other Driver;Host=h;PWD=a=b",
         {"QODBC", "", -1, "Driver={Other Driver};Host=h;PWD={a=b}", "", "",
          "SQL_ATTR_LOGIN_TIMEOUT=10"}},
        {"Provider=MSDASQL;DSN=shop",
         {"QODBC", "", -1, "shop", "", "", "SQL_ATTR_LOGIN_TIMEOUT=10"}},
        {"Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv,1433;"
         "Initial Catalog=shop;User Id=sa;Password=p;w",
         {"QODBC", "", -1,
          "Driver={ODBC Driver 18 for SQL Server};Server={srv,1433};Database=shop;UID=sa;PWD=p", "",
          "", "SQL_ATTR_LOGIN_TIMEOUT=10"}},
    };
    for (const Case& c : cases) {
        QtSqlConnectionParams p;
        QString error;
        // Stops at a failed translation, as the comparisons below would then look at parameters
        // that were not filled.
        ASSERT_TRUE(ToQtSqlConnection(c.cs, p, error)) << c.cs << ": " << error.toStdString();
        EXPECT_EQ(error, "");
        EXPECT_EQ(p.driver, c.expected.driver) << c.cs;
        EXPECT_EQ(p.host, c.expected.host) << c.cs;
        EXPECT_EQ(p.port, c.expected.port) << c.cs;
        EXPECT_EQ(p.database, c.expected.database) << c.cs;
        EXPECT_EQ(p.user, c.expected.user) << c.cs;
        EXPECT_EQ(p.password, c.expected.password) << c.cs;
        EXPECT_EQ(p.options, c.expected.options) << c.cs;
    }
}

TEST(ConnectionStrings, BadPortsAndUnusableStringsAreErrorsWithoutThePassword)
{
    // Ports fail for being too large, zero, negative or not a number, also when they follow the
    // comma in Data Source. The other rows have an unknown provider, no driver at all, an unclosed
    // brace or a file DSN as database.
    const char* cases[] = {
        "Driver={MariaDB Unicode};Server=h;Port=70000;Uid=u;Pwd=Secret1",
        "Driver={PostgreSQL Unicode};Server=h;Port=abc;Uid=u;Pwd=Secret1",
        "Driver={PostgreSQL Unicode};Server=h;Port=0;Uid=u;Pwd=Secret1",
        "DSN=x;Port=-5;PWD=Secret1",
        "Provider=SQLOLEDB;Data Source=srv,14x33;User Id=u;Password=Secret1",
        "Provider=Unknown.Provider;Password=Secret1",
        "Uid=u;Pwd=Secret1",
        "",
        "Pwd={Secret1",
        "Driver={x};Database=a.dsn;Pwd=Secret1",
    };
    for (const char* cs : cases) {
        QtSqlConnectionParams p;
        QString error;
        EXPECT_FALSE(ToQtSqlConnection(cs, p, error)) << cs;
        EXPECT_FALSE(error.isEmpty()) << cs;
        // The error text may be shown to the user, so it must not repeat the connection string,
        // whose password each non-empty row carries.
        EXPECT_FALSE(error.contains("Secret1")) << error.toStdString();
    }
    QtSqlConnectionParams p;
    QString error;
    // The result is not needed here, as the table above covers a port of 70000. This call pins the
    // wording, which quotes the rejected value.
    ToQtSqlConnection("Driver={MariaDB Unicode};Server=h;Port=70000", p, error);
    EXPECT_EQ(error, "Port number must be from 1 to 65535: \"70000\".");
}

} // namespace
