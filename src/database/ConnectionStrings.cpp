#include "database/ConnectionStrings.h"

#include "database/DbKinds.h"
#include "platform/ConnectionStringSecrets.h"
#include "platform/Numbers.h"

#include <QRegularExpression>
#include <QSqlDatabase>

#include <algorithm>

namespace brimvale::database
{

namespace
{

const QChar kQuote = u'"';
const QString kMask = QStringLiteral("****"); // as platform::MaskConnectionStringPassword
const QString kAccessType = QStringLiteral("Microsoft Access");
const QString kSqlServerType = QStringLiteral("Microsoft SQL Server");
const QString kMySqlType = QStringLiteral("MySQL");
const QString kOracleType = QStringLiteral("Oracle");
const QString kOdbcType = QStringLiteral("ODBC");
const QString kConnStrType = QStringLiteral("Connection String");
const QString kJetProvider = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
const QString kAceProvider = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=");

// ODBC driver names used when a Windows provider string is opened through unixODBC.
const QString kSqlServerOdbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
const QString kAccessOdbcDriver = QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)");
const QString kOracleOdbcDriver = QStringLiteral("Oracle");
const int kConnectTimeoutSeconds = 10;

bool IsSqlServerType(const QString& type)
{
    return type.contains(kSqlServerType, Qt::CaseInsensitive);
}

// The file-name part of a path written with "/" or "\".
QString FileNamePart(const QString& path)
{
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
    const QString p = port.trimmed();
    return platform::IsInteger(p) ? p : QString();
}

bool HasEdgeBlanks(const QString& value)
{
    return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
}

QString Enclose(const QString& text)
{
    return kQuote + DoubleQuotes(text) + kQuote;
}

// The ODBC form of a driver name, always in braces.
QString OdbcDriver(const QString& name)
{
    QString inner = name;
    inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

QString AccessSiteString(const ConnectionFields& f)
{
    const QString file = f.file.trimmed();
    const QString name = DoubleQuotes(FileNamePart(file));
    const bool ace = IsAccdb(file);
    const QString folder = CleanPath(f.mapPath, QStringLiteral("/"));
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
    if (!f.pwd.trimmed().isEmpty())
        s += QStringLiteral(";Jet OLEDB:Database Password=") + DoubleQuotes(QuoteAdoValue(f.pwd));
    else if (ace)
        s += QStringLiteral(";Persist Security Info=False;");
    s += kQuote;
    // An empty string joined at the end says nothing. Only the end is cleaned: the same
    // characters inside come from the user's values and must stay.
    const QString emptyTail = QStringLiteral(" & \"\"");
    if (s.endsWith(emptyTail, Qt::CaseInsensitive))
        s.chop(emptyTail.size());
    return s;
}

QString SqlServerString(const ConnectionFields& f, const ClientNames& c, bool workbench,
                        bool withDatabase)
{
    QString dataSource = f.server.trimmed();
    const QString port = UsablePort(f.port);
    if (!port.isEmpty())
        dataSource += u',' + port;
    QString s = QStringLiteral("Provider=") + c.sqlServerProvider +
                QStringLiteral(";Persist Security Info=False;Data Source=") +
                QuoteAdoValue(dataSource);
    const QString database = f.database.trimmed();
    if (workbench ? withDatabase : !database.isEmpty())
        s += QStringLiteral(";Initial Catalog=") + QuoteAdoValue(database);
    const QString user = f.uid.trimmed();
    if (!user.isEmpty()) {
        s += QStringLiteral(";User Id=") + QuoteAdoValue(user) + QStringLiteral(";Password=") +
             QuoteAdoValue(f.pwd.trimmed());
    } else {
        s += QStringLiteral(";Trusted_Connection=Yes");
    }
    return s;
}

QString MySqlString(const ConnectionFields& f, const ClientNames& c, bool workbench,
                    bool withDatabase)
{
    QString s = QStringLiteral("Driver=") + OdbcDriver(c.mySqlDriverName) +
                QStringLiteral(";Server=") + QuoteOdbcValue(f.server);
    const QString port = UsablePort(f.port);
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
    if (f.oracleDirect) {
        QString port = f.port.trimmed();
        if (port.isEmpty())
            port = QStringLiteral("1521");
        dataSource = QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=") +
                     f.server.trimmed() + QStringLiteral(")(PORT=") + port +
                     QStringLiteral("))(CONNECT_DATA=(SERVICE_NAME=") + service +
                     QStringLiteral(")))");
    }
    return QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=") + QuoteAdoValue(dataSource) +
           QStringLiteral(";User Id=") + QuoteAdoValue(f.uid) + QStringLiteral(";Password=") +
           QuoteAdoValue(f.pwd);
}

// ---- Parsing -------------------------------------------------------------------------------

QList<ConnStrPair> Pieces(const QString& text)
{
    QList<ConnStrPair> pieces;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype semi = text.indexOf(u';', i);
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break; // nothing more that reads as a pair
        if (semi >= 0 && semi < eq) {
            i = semi + 1; // a piece without "=" is skipped
            continue;
        }
        ConnStrPair piece;
        piece.key = text.mid(i, eq - i);
        qsizetype k = eq + 1;
        while (k < n && text[k] == u' ')
            ++k;
        const QChar open = k < n ? text[k] : QChar();
        if (open == u'{' || open == u'"' || open == u'\'') {
            const QChar close = open == u'{' ? QChar(u'}') : open;
            QString value;
            qsizetype j = k + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == close) {
                    if (j + 1 < n && text[j + 1] == close) {
                        value += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += text[j++];
            }
            piece.value = value;
            if (!closed) {
                i = n; // an unclosed quote runs to the end
            } else {
                // Anything between the closing quote and the next ";" cannot be read.
                const qsizetype next = text.indexOf(u';', j);
                i = next < 0 ? n : next + 1;
            }
        } else {
            const qsizetype next = text.indexOf(u';', eq + 1);
            const qsizetype end = next < 0 ? n : next;
            piece.value = text.mid(eq + 1, end - eq - 1);
            i = end + 1;
        }
        if (!piece.key.trimmed().isEmpty())
            pieces.append(piece);
    }
    return pieces;
}

// The value of the first pair whose key, trimmed, equals one of keys (ignoring case).
QString Lookup(const QList<ConnStrPair>& pairs, std::initializer_list<const char*> keys)
{
    for (const ConnStrPair& p : pairs) {
        const QString k = p.key.trimmed();
        for (const char* key : keys) {
            if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return p.value;
        }
    }
    return QString();
}

bool HasKey(const QList<ConnStrPair>& pairs, const char* key)
{
    for (const ConnStrPair& p : pairs) {
        if (p.key.trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The port of a connection: -1 for an empty text, else a whole number from 1 to 65535.
bool ReadPort(const QString& text, int& port, QString& error)
{
    error = PortError(text);
    if (!error.isEmpty())
        return false;
    port = text.trimmed().isEmpty() ? -1 : text.trimmed().toInt();
    return true;
}

// The pairs written back as an ODBC string, keys trimmed, values quoted where needed.
QString OdbcString(const QList<ConnStrPair>& pairs)
{
    QStringList parts;
    for (const ConnStrPair& p : pairs) {
        const QString key = p.key.trimmed();
        const bool isDriver = key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0;
        parts << key + u'=' + (isDriver ? OdbcDriver(p.value) : QuoteOdbcValue(p.value));
    }
    return parts.join(u';');
}

bool OdbcParams(const QList<ConnStrPair>& pairs, QtSqlConnectionParams& params, QString& error)
{
    int port = -1;
    if (!ReadPort(Lookup(pairs, {"Port"}), port, error))
        return false;
    // Qt's ODBC driver uses a text holding "DRIVER=" or "SERVER=" as the whole connection
    // string and puts "DSN=" before any other; user and password stay out of its hands,
    // because it would append them unquoted.
    const QString full = OdbcString(pairs);
    if (full.contains(QLatin1String(".dsn"), Qt::CaseInsensitive)) {
        error = QStringLiteral("An ODBC connection string holding \".dsn\" cannot be opened.");
        return false;
    }
    params = QtSqlConnectionParams();
    params.driver = QStringLiteral("QODBC");
    params.options = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
    if (full.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        full.contains(QLatin1String("SERVER="), Qt::CaseInsensitive)) {
        params.database = full;
        return true;
    }
    QList<ConnStrPair> rest;
    QString dsn;
    bool dsnSeen = false;
    for (const ConnStrPair& p : pairs) {
        if (!dsnSeen && p.key.trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) {
            dsn = p.value;
            dsnSeen = true;
        } else {
            rest << p;
        }
    }
    if (!dsnSeen) {
        error = QStringLiteral("The connection string names no provider, driver or data source.");
        return false;
    }
    params.database = QuoteOdbcValue(dsn);
    if (!rest.isEmpty())
        params.database += u';' + OdbcString(rest);
    return true;
}

bool NativeParams(const QList<ConnStrPair>& pairs, const QString& driver,
                  QtSqlConnectionParams& params, QString& error)
{
    int port = -1;
    if (!ReadPort(Lookup(pairs, {"Port"}), port, error))
        return false;
    params = QtSqlConnectionParams();
    params.driver = driver;
    params.host = Lookup(pairs, {"Server", "Servername", "Host"}).trimmed();
    params.port = port;
    params.database = Lookup(pairs, {"Database", "Dbname"});
    params.user = Lookup(pairs, {"Uid", "User", "Username", "User Id"});
    params.password = Lookup(pairs, {"Pwd", "Password"});
    if (driver == QLatin1String("QPSQL"))
        params.options = QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
    else
        params.options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
    return true;
}

// A Windows OLE DB provider string, opened through the matching ODBC driver.
bool ProviderParams(const QList<ConnStrPair>& pairs, const QString& provider,
                    QtSqlConnectionParams& params, QString& error)
{
    auto has = [&](const char* word) {
        return provider.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    const QString dataSource = Lookup(pairs, {"Data Source"});
    QList<ConnStrPair> odbc;
    if (has("MSDASQL")) {
        for (const ConnStrPair& p : pairs) {
            if (p.key.trimmed().compare(QLatin1String("Provider"), Qt::CaseInsensitive) != 0)
                odbc << p;
        }
        return OdbcParams(odbc, params, error);
    }
    if (has("Microsoft.Jet.OLEDB") || has("Microsoft.ACE.OLEDB")) {
        odbc << ConnStrPair{QStringLiteral("Driver"), kAccessOdbcDriver}
             << ConnStrPair{QStringLiteral("DBQ"), dataSource};
        const QString password = Lookup(pairs, {"Jet OLEDB:Database Password"});
        if (!password.isEmpty())
            odbc << ConnStrPair{QStringLiteral("PWD"), password};
        return OdbcParams(odbc, params, error);
    }
    if (has("SQLOLEDB") || has("SQLNCLI") || has("MSOLEDBSQL")) {
        const qsizetype comma = dataSource.indexOf(u',');
        QString server = dataSource;
        if (comma >= 0) {
            int port = -1;
            if (!ReadPort(dataSource.mid(comma + 1), port, error))
                return false;
            server = dataSource.left(comma).trimmed() +
                     (port > 0 ? u',' + QString::number(port) : QString());
        }
        odbc << ConnStrPair{QStringLiteral("Driver"), kSqlServerOdbcDriver}
             << ConnStrPair{QStringLiteral("Server"), server};
        const QString database = Lookup(pairs, {"Initial Catalog", "Database"});
        if (!database.isEmpty())
            odbc << ConnStrPair{QStringLiteral("Database"), database};
        const QString user = Lookup(pairs, {"User Id", "Uid"});
        if (!user.isEmpty()) {
            odbc << ConnStrPair{QStringLiteral("UID"), user}
                 << ConnStrPair{QStringLiteral("PWD"), Lookup(pairs, {"Password", "Pwd"})};
        } else {
            odbc << ConnStrPair{QStringLiteral("Trusted_Connection"), QStringLiteral("Yes")};
        }
        return OdbcParams(odbc, params, error);
    }
    if (has("OraOLEDB") || has("MSDAORA")) {
        odbc << ConnStrPair{QStringLiteral("Driver"), kOracleOdbcDriver}
             << ConnStrPair{QStringLiteral("DBQ"), dataSource}
             << ConnStrPair{QStringLiteral("UID"), Lookup(pairs, {"User Id", "Uid"})}
             << ConnStrPair{QStringLiteral("PWD"), Lookup(pairs, {"Password", "Pwd"})};
        return OdbcParams(odbc, params, error);
    }
    error = QStringLiteral("The provider \"%1\" cannot be opened.").arg(provider);
    return false;
}

} // namespace

// ---- Building ------------------------------------------------------------------------------

QString DoubleQuotes(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return s;
}

QString QuoteAdoValue(const QString& value)
{
    const bool needs = value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'') ||
                       HasEdgeBlanks(value);
    if (!needs)
        return value;
    if (!value.contains(u'"'))
        return kQuote + value + kQuote;
    if (!value.contains(u'\''))
        return u'\'' + value + u'\'';
    return kQuote + DoubleQuotes(value) + kQuote;
}

QString QuoteOdbcValue(const QString& value)
{
    const bool needs = value.contains(u';') || value.contains(u'=') || value.contains(u'{') ||
                       value.contains(u'}') || HasEdgeBlanks(value);
    if (!needs)
        return value;
    QString inner = value;
    inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

QString SiteConnectionString(const ConnectionFields& fields, const ClientNames& clients)
{
    const QString& type = fields.dbType;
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
    if (type == kConnStrType)
        return fields.connStr.trimmed().isEmpty() ? QString() : Enclose(fields.connStr);
    return QString();
}

QString MaskedSiteConnectionString(const ConnectionFields& fields, const ClientNames& clients)
{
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
    return RemoveEnclosingQuotes(SiteConnectionString(fields, clients), kQuote);
}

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
        static const QRegularExpression re(QStringLiteral("(Initial Catalog|Database)=([^;]*)"));
        const QRegularExpressionMatch m = re.match(fields.connStr);
        return m.hasMatch() ? m.captured(2) : fields.connStr;
    }
    return fields.database;
}

QString PortError(const QString& portText)
{
    const QString p = portText.trimmed();
    if (p.isEmpty())
        return QString();
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(p).hasMatch())
        return QStringLiteral("Port number is not a valid integer");
    bool ok = false;
    const qlonglong value = p.toLongLong(&ok);
    if (!ok || value < 1 || value > 65535)
        return QStringLiteral("Port number must be from 1 to 65535");
    return QString();
}

// ---- Reading -------------------------------------------------------------------------------

QList<ConnStrPair> ParseConnectionString(const QString& connStr)
{
    return Pieces(connStr);
}

QString ConnStrValue(const QString& connStr, const QString& key)
{
    for (const ConnStrPair& piece : Pieces(connStr)) {
        if (piece.key.compare(key, Qt::CaseInsensitive) == 0)
            return piece.value;
    }
    return QString();
}

bool HasExtraConnOptions(const QString& connStr)
{
    static const char* const keys[] = {
        "charset", "OSAuthent",        "Integrated Security", "Packet Size",    "MarsConn",
        "Encrypt", "AttachDbFilename", "Failover Partner",    "Network Library"};
    for (const char* key : keys) {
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
    auto entry = [&](const QString& text) {
        for (const QString& item : typeList) {
            if (item.compare(text, Qt::CaseInsensitive) == 0)
                return item;
        }
        return QString();
    };
    auto set = [&](const char* objectName, const QString& value) {
        fill.fields.append({QLatin1String(objectName), value});
    };
    auto serverAndPort = [&]() {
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
        if (t.compare(kSqlServerType, Qt::CaseInsensitive) == 0)
            set("cbSchema", stored.schema);
    } else if (t.compare(kMySqlType, Qt::CaseInsensitive) == 0 ||
               t.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        fill.selectType = entry(t);
        mySqlFields();
        if (t.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
            set("cbSchema", stored.schema);
    } else if (t == kOdbcType) {
        fill.selectType = entry(kOdbcType);
        set("edDSN", stored.databaseName);
        set("edUID", stored.userId);
        set("edPWD", stored.password);
    } else if (t == kOracleType) {
        fill.selectType = entry(kOracleType);
        oracleFields();
        fill.oracleDirect = platform::TextToBool(stored.oracleDirect);
    } else if (t == QLatin1String("CONNECTIONSTRING")) {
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
            fill.selectType = entry(kConnStrType);
            set("edConnStr", cs);
        }
    }
    return fill;
}

// ---- The workbench's own connections -------------------------------------------------------

bool ToQtSqlConnection(const QString& connStr, QtSqlConnectionParams& params, QString& error)
{
    error.clear();
    const QList<ConnStrPair> pairs = ParseConnectionString(connStr);
    const QString provider = Lookup(pairs, {"Provider"}).trimmed();
    if (!provider.isEmpty())
        return ProviderParams(pairs, provider, params, error);
    const QString driver = Lookup(pairs, {"Driver"});
    if (!driver.isEmpty()) {
        auto has = [&](const char* word) {
            return driver.contains(QLatin1String(word), Qt::CaseInsensitive);
        };
        if (has("PostgreSQL") || has("psqlODBC"))
            return NativeParams(pairs, QStringLiteral("QPSQL"), params, error);
        if (has("MySQL") || has("MariaDB"))
            return NativeParams(pairs, QStringLiteral("QMYSQL"), params, error);
        if (has("SQLite")) {
            params = QtSqlConnectionParams();
            params.driver = QStringLiteral("QSQLITE");
            params.database = Lookup(pairs, {"Database"});
            return true;
        }
        return OdbcParams(pairs, params, error);
    }
    if (HasKey(pairs, "DSN"))
        return OdbcParams(pairs, params, error);
    error = QStringLiteral("The connection string names no provider, driver or data source.");
    return false;
}

QSqlDatabase AddQtSqlDatabase(const QtSqlConnectionParams& params, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, connectionName);
    if (!params.host.isEmpty())
        db.setHostName(params.host);
    if (params.port > 0)
        db.setPort(params.port);
    db.setDatabaseName(params.database);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setConnectOptions(params.options);
    return db;
}

} // namespace brimvale::database
