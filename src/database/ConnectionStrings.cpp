/*
 * Builds connection strings from the Database page's fields and turns a stored connection back
 * into page fields. SiteConnectionString and WorkbenchConnectionString pick a builder by the type
 * text; the SQL Server and MySQL builders serve both, with a flag that changes how the database
 * name is added. Site results are VBScript expressions with their quotes, workbench results are
 * bare strings. ReverseMapConnection goes the other way: it reads single keys with ConnStrValue
 * and returns a list of field texts without touching the page. The functions change no shared
 * state, so they can be called in any order.
 */
#include "database/ConnectionStrings.h"

#include "database/DbKinds.h"
#include "platform/ConnectionString.h"
#include "platform/Numbers.h"

#include <QRegularExpression>

#include <algorithm>

namespace brimvale::database
{

namespace
{

const QChar kQuote = u'"';
const QString kMask = QStringLiteral("****"); // as platform::MaskConnectionStringPassword
const QString& kAccessType = dbtype::ListAccess;
const QString& kSqlServerType = dbtype::ListSqlServer;
const QString& kMySqlType = dbtype::ListMySql;
const QString& kOracleType = dbtype::ListOracle;
const QString& kOdbcType = dbtype::ListOdbc;
const QString& kConnStrType = dbtype::ListConnStr;
const QString kJetProvider = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
const QString kAceProvider = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=");

// The file-name part of a path written with "/" or "\".
QString FileNamePart(const QString& path)
{
    // Without a separator both searches give -1, so mid(0) returns the whole path. A path that
    // ends in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

bool IsAccdb(const QString& file)
{
    return file.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive);
}

// The trimmed port when it is an integer, else empty (the port is then left out).
QString UsablePort(const QString& port)
{
    // " 1433 " gives "1433", while "abc" gives an empty text and the callers then add no port at
    // all.
    const QString p = port.trimmed();
    return platform::IsInteger(p) ? p : QString();
}

QString Enclose(const QString& text)
{
    // The inner quotes are doubled before the outer ones are added; in the other order the
    // enclosing quotes would be doubled too.
    return kQuote + DoubleQuotes(text) + kQuote;
}

// Builds the expression itself instead of going through Enclose, because parts of it are function
// calls that must stand outside the string literals.
QString AccessSiteString(const ConnectionFields& f)
{
    const QString file = f.file.trimmed();
    const QString name = DoubleQuotes(FileNamePart(file));
    const bool ace = IsAccdb(file);
    const QString folder = CleanPath(f.mapPath, QStringLiteral("/"));
    // From here on s ends inside an open VBScript literal. A branch that needs a call closes the
    // literal, joins the call and opens a new literal, so the code after the branches can go on
    // appending plain text.
    QString s = kQuote + (ace ? kAceProvider : kJetProvider);
    if (folder.isEmpty()) {
        s += QStringLiteral("\" & Server.MapPath(\"") + name + QStringLiteral("\") & \"");
    } else if (folder.startsWith(u'.')) {
        s += QStringLiteral("\" & hv_ServerMapPath(\"") + DoubleQuotes(folder) + name +
             QStringLiteral("\") & \"");
    } else if (IsAbsolutePath(folder)) {
        s += DoubleQuotes(folder) + name;
    } else {
        s += QStringLiteral("\" & hv_AppRoot() & \"") + DoubleQuotes(folder) + name;
    }
    // Trimming only decides whether there is a password; the value itself is added untrimmed.
    // QuoteAdoValue comes first and DoubleQuotes second, because quotes that belong to the ADO
    // value must themselves be doubled inside the VBScript literal.
    if (!f.pwd.trimmed().isEmpty())
        s += QStringLiteral(";Jet OLEDB:Database Password=") + DoubleQuotes(QuoteAdoValue(f.pwd));
    else if (ace)
        s += QStringLiteral(";Persist Security Info=False;");
    s += kQuote;
    // An empty string joined at the end says nothing. Only the end is cleaned: the same
    // characters inside come from the user's values and must stay.
    const QString emptyTail = QStringLiteral(" & \"\"");
    // With an empty folder, shop.mdb and no password, the text ends in Server.MapPath("shop.mdb")
    // & "" at this point, and the chop leaves it ending in Server.MapPath("shop.mdb").
    if (s.endsWith(emptyTail, Qt::CaseInsensitive))
        s.chop(emptyTail.size());
    return s;
}

// For the workbench, withDatabase alone decides whether Initial Catalog is written, even with an
// empty name. For the site, withDatabase is ignored and the key appears only when a name is filled
// in.
QString SqlServerString(const ConnectionFields& f, const ClientNames& c, bool workbench,
                        bool withDatabase)
{
    QString dataSource = f.server.trimmed();
    const QString port = UsablePort(f.port);
    // The port is part of the data source, joined by a comma: server db1 and port 1433 give
    // "db1,1433". ReverseMapConnection splits it at the same comma.
    if (!port.isEmpty())
        dataSource += u',' + port;
    QString s = QStringLiteral("Provider=") + c.sqlServerProvider +
                QStringLiteral(";Persist Security Info=False;Data Source=") +
                QuoteAdoValue(dataSource);
    const QString database = f.database.trimmed();
    if (workbench ? withDatabase : !database.isEmpty())
        s += QStringLiteral(";Initial Catalog=") + QuoteAdoValue(database);
    const QString user = f.uid.trimmed();
    // An empty user name selects Windows authentication, and a password left in the field is then
    // not written.
    if (!user.isEmpty()) {
        s += QStringLiteral(";User Id=") + QuoteAdoValue(user) + QStringLiteral(";Password=") +
             QuoteAdoValue(f.pwd.trimmed());
    } else {
        s += QStringLiteral(";Trusted_Connection=Yes");
    }
    return s;
}

// The database name follows the same rule as in SqlServerString: withDatabase for the workbench, a
// filled-in name for the site. Server, database, user and password go in untrimmed; only the port
// is trimmed.
QString MySqlString(const ConnectionFields& f, const ClientNames& c, bool workbench,
                    bool withDatabase)
{
    QString s = QStringLiteral("Driver=") + platform::OdbcDriverValue(c.mySqlDriverName) +
                QStringLiteral(";Server=") + QuoteOdbcValue(f.server);
    const QString port = UsablePort(f.port);
    // MySQL takes the port as a key of its own, unlike SQL Server, where it belongs to the data
    // source.
    if (!port.isEmpty())
        s += QStringLiteral(";Port=") + port;
    s += QStringLiteral(";Option=16419;Stmt=");
    if (workbench ? withDatabase : !f.database.isEmpty())
        s += QStringLiteral(";Database=") + QuoteOdbcValue(f.database);
    s += QStringLiteral(";Uid=") + QuoteOdbcValue(f.uid) + QStringLiteral(";Pwd=") +
         QuoteOdbcValue(f.pwd);
    return s;
}

QString OracleSiteString(const ConnectionFields& f)
{
    const QString service = f.oracleServiceName.trimmed();
    QString dataSource = service;
    // A direct connection spells out host, port and service in a descriptor, so no TNS entry is
    // needed on the client; otherwise the service name itself is the data source. A blank port
    // becomes 1521.
    if (f.oracleDirect) {
        QString port = f.port.trimmed();
        if (port.isEmpty())
            port = QStringLiteral("1521");
        dataSource = QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=") +
                     f.server.trimmed() + QStringLiteral(")(PORT=") + port +
                     QStringLiteral("))(CONNECT_DATA=(SERVICE_NAME=") + service +
                     QStringLiteral(")))");
    }
    // The descriptor is full of equals signs and parentheses, so it is quoted as one value after
    // it is complete.
    return QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=") + QuoteAdoValue(dataSource) +
           QStringLiteral(";User Id=") + QuoteAdoValue(f.uid) + QStringLiteral(";Password=") +
           QuoteAdoValue(f.pwd);
}

} // namespace

// ---- Building ------------------------------------------------------------------------------

QString DoubleQuotes(const QString& text)
{
    // The text a"b becomes a""b, which VBScript reads back as a"b inside a literal.
    QString s = text;
    s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return s;
}

QString SiteConnectionString(const ConnectionFields& fields, const ClientNames& clients)
{
    const QString& type = fields.dbType;
    // The Access builder returns a finished expression, so it must not be enclosed again; the
    // other builders return bare strings.
    if (type == kAccessType)
        return AccessSiteString(fields);
    if (IsSqlServerType(type))
        return Enclose(SqlServerString(fields, clients, false, false));
    if (type == kMySqlType)
        return Enclose(MySqlString(fields, clients, false, false));
    if (type == kOracleType)
        return Enclose(OracleSiteString(fields));
    if (type == kOdbcType) {
        return Enclose(QStringLiteral("DSN=") + QuoteOdbcValue(fields.dsn) +
                       QStringLiteral(";UID=") + QuoteOdbcValue(fields.uid) +
                       QStringLiteral(";PWD=") + QuoteOdbcValue(fields.pwd));
    }
    // A blank raw string gives an empty result rather than a pair of quotes. Any other text is
    // enclosed untrimmed.
    if (type == kConnStrType)
        return fields.connStr.trimmed().isEmpty() ? QString() : Enclose(fields.connStr);
    return QString();
}

QString MaskedSiteConnectionString(const ConnectionFields& fields, const ClientNames& clients)
{
    // The masking is done on a copy of the fields before the string is built, so the shown text
    // passes through the same branches and quoting as the real one. An empty password stays empty
    // and does not show up as a mask.
    ConnectionFields masked = fields;
    if (!masked.pwd.isEmpty())
        masked.pwd = kMask;
    masked.connStr = platform::MaskConnectionStringPassword(masked.connStr);
    return SiteConnectionString(masked, clients);
}

QString WorkbenchConnectionString(const ConnectionFields& fields, const ClientNames& clients,
                                  bool withDatabase)
{
    const QString& type = fields.dbType;
    if (type == kAccessType) {
        // The workbench opens the file by the path in the field; mapPath, which describes the
        // site's folder, plays no part here.
        QString s =
            (IsAccdb(fields.file) ? kAceProvider : kJetProvider) + QuoteAdoValue(fields.file);
        if (!fields.pwd.trimmed().isEmpty())
            s += QStringLiteral(";Jet OLEDB:Database Password=") + QuoteAdoValue(fields.pwd);
        return s;
    }
    if (IsSqlServerType(type))
        return SqlServerString(fields, clients, true, withDatabase);
    if (type == kOracleType) {
        return QStringLiteral("Provider=OraOLEDB.Oracle;ChunkSize=65535;Data Source=") +
               QuoteAdoValue(fields.oracleServiceName) + QStringLiteral(";User Id=") +
               QuoteAdoValue(fields.uid) + QStringLiteral(";Password=") + QuoteAdoValue(fields.pwd);
    }
    if (type == kMySqlType)
        return MySqlString(fields, clients, true, withDatabase);
    // ODBC and raw connection strings have no workbench form of their own, so the site string is
    // used without its enclosing quotes. An unknown type stays empty.
    return RemoveEnclosingQuotes(SiteConnectionString(fields, clients), kQuote);
}

// Access and ODBC names are returned in upper case, the other types' names as typed. For Oracle
// the schema stands for the database.
QString GetDatabaseName(const ConnectionFields& fields)
{
    const QString& type = fields.dbType;
    if (type == kAccessType)
        return FileNamePart(fields.file).toUpper();
    if (type == kOracleType)
        return fields.schema;
    if (type == kOdbcType)
        return fields.dsn.toUpper();
    if (type == kConnStrType) {
        // Takes the text after the first match up to the next semicolon:
        // "Server=s;Database=shop;Uid=u" gives "shop". The keys are matched with their case.
        // Without a match the whole connection string is returned, password included, so mask it
        // before showing it.
        static const QRegularExpression re(QStringLiteral("(Initial Catalog|Database)=([^;]*)"));
        const QRegularExpressionMatch m = re.match(fields.connStr);
        return m.hasMatch() ? m.captured(2) : fields.connStr;
    }
    return fields.database;
}

// ---- Reading -------------------------------------------------------------------------------

QString ConnStrValue(const QString& connStr, const QString& key)
{
    for (const ConnStrPair& piece : ParseConnectionString(connStr)) {
        if (piece.key.compare(key, Qt::CaseInsensitive) == 0)
            return piece.value;
    }
    // Callers cannot tell a missing key from one with an empty value; both come back as an empty
    // text.
    return QString();
}

bool HasExtraConnOptions(const QString& connStr)
{
    static const char* const keys[] = {
        "charset", "OSAuthent",        "Integrated Security", "Packet Size",    "MarsConn",
        "Encrypt", "AttachDbFilename", "Failover Partner",    "Network Library"};
    for (const char* key : keys) {
        // An option that is present but empty does not count.
        if (!ConnStrValue(connStr, QLatin1String(key)).isEmpty())
            return true;
    }
    return false;
}

PageFill ReverseMapConnection(const StoredConnection& stored, const QStringList& typeList,
                              const ClientNames& clients)
{
    PageFill fill;
    const QString& t = stored.databaseType;
    const QString& cs = stored.connectionString;
    // Returns the list's own spelling, so that the page can select the entry by its text. The
    // empty result for a type that is not in the list is also what offered tests below.
    auto entry = [&](const QString& text) {
        for (const QString& item : typeList) {
            if (item.compare(text, Qt::CaseInsensitive) == 0)
                return item;
        }
        return QString();
    };
    // Each call adds an entry even for an empty value, which clears that field on the page. Fields
    // for which set is not called keep their text.
    auto set = [&](const char* objectName, const QString& value) {
        fill.fields.append({QLatin1String(objectName), value});
    };
    auto serverAndPort = [&]() {
        // "db1,1433" fills the server with db1 and the port with 1433. Without a comma the port
        // field is cleared.
        const QString dataSource = ConnStrValue(cs, QStringLiteral("Data Source"));
        const qsizetype comma = dataSource.indexOf(u',');
        set("cbDbServer", comma < 0 ? dataSource : dataSource.left(comma));
        set("edDbPort", comma < 0 ? QString() : dataSource.mid(comma + 1));
    };
    auto value = [&](const char* key) { return ConnStrValue(cs, QLatin1String(key)); };
    auto sqlServerFields = [&]() {
        serverAndPort();
        set("edUID", value("User Id"));
        set("edPWD", value("Password"));
        set("cbDbName", value("Initial Catalog"));
    };
    auto mySqlFields = [&]() {
        set("cbDbServer", value("Server"));
        set("edDbPort", value("Port"));
        set("edUID", value("Uid"));
        set("edPWD", value("Pwd"));
        set("cbDbName", value("Database"));
    };
    auto oracleFields = [&]() {
        set("edOracleServiceName", value("Data Source"));
        set("edUID", value("User Id"));
        set("edPWD", value("Password"));
        set("cbSchema", stored.schema);
    };

    if (t == QLatin1String("ACCESS")) {
        fill.selectType = entry(kAccessType);
        set("edMappath", stored.databasePath);
        set("FileOpenEdit", stored.physicalPath);
        set("edPWD", stored.password);
    } else if (IsSqlServerType(t)) {
        fill.selectType = entry(kSqlServerType);
        sqlServerFields();
        // The schema is filled only when the stored type is the list's SQL Server text; for other
        // types that IsSqlServerType accepts, cbSchema keeps its text.
        if (t.compare(kSqlServerType, Qt::CaseInsensitive) == 0)
            set("cbSchema", stored.schema);
    } else if (t.compare(kMySqlType, Qt::CaseInsensitive) == 0 ||
               t.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        // Both types share the field layout but select their own entry, hence entry(t) and not a
        // fixed type.
        fill.selectType = entry(t);
        mySqlFields();
        if (t.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
            set("cbSchema", stored.schema);
    } else if (t == kOdbcType) {
        // ODBC is filled from the separately stored values, not from the connection string.
        fill.selectType = entry(kOdbcType);
        set("edDSN", stored.databaseName);
        set("edUID", stored.userId);
        set("edPWD", stored.password);
    } else if (t == kOracleType) {
        fill.selectType = entry(kOracleType);
        oracleFields();
        fill.oracleDirect = platform::TextToBool(stored.oracleDirect);
    } else if (t == QLatin1String("CONNECTIONSTRING")) {
        // Extra options would be lost if the string were split into fields, so such a string goes
        // whole to edConnStr. "Provider=SQLNCLI11;Data Source=db1" is shown as SQL Server if the
        // list offers it; with ";Encrypt=yes" added it stays a raw string.
        const bool plain = !HasExtraConnOptions(cs);
        const QString provider = value("Provider");
        const QString driver = value("Driver");
        auto offered = [&](const QString& text) { return !entry(text).isEmpty(); };
        if (plain && offered(kSqlServerType) &&
            (provider.contains(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) ||
             provider.contains(QLatin1String("SQLNCLI"), Qt::CaseInsensitive))) {
            fill.selectType = entry(kSqlServerType);
            sqlServerFields();
        } else if (plain && offered(kMySqlType) && !clients.mySqlDriverName.isEmpty() &&
                   driver.contains(clients.mySqlDriverName, Qt::CaseInsensitive)) {
            fill.selectType = entry(kMySqlType);
            mySqlFields();
        } else if (plain && offered(kOracleType) &&
                   provider.contains(QLatin1String("OraOLEDB"), Qt::CaseInsensitive)) {
            fill.selectType = entry(kOracleType);
            oracleFields();
        } else {
            // Also reached when the provider is recognised but its type is not in the page's list.
            fill.selectType = entry(kConnStrType);
            set("edConnStr", cs);
        }
    }
    // A stored type that matches no branch returns an empty fill: nothing is selected and no field
    // changes.
    return fill;
}

} // namespace brimvale::database
