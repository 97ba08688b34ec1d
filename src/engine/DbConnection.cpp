#include "engine/DbConnection.h"

#include "platform/OdbcInventory.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace brimvale::engine
{

namespace
{

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("brimvale-db-%1").arg(++counter);
}

// Characters that end a key or a value, or start a braced value, in an ODBC connection string.
bool needsBraces(const QString& value)
{
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    for (QChar c : value) {
        switch (c.unicode()) {
        case ';':
        case '=':
        case '{':
        case '[':
        case ']':
        case '(':
        case ')':
        case ',':
        case '?':
        case '*':
        case '!':
        case '@':
            return true;
        default:
            break;
        }
    }
    return false;
}

// What QODBC sends for a database name: it prefixes "FILEDSN=" when the text contains ".dsn",
// keeps it when it contains "DRIVER=" or "SERVER=", and prefixes "DSN=" otherwise.
QString qodbcSends(const QString& databaseName)
{
    if (databaseName.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("FILEDSN=") + databaseName;
    if (databaseName.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        databaseName.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return databaseName;
    return QStringLiteral("DSN=") + databaseName;
}

// The database name to give QODBC so that the connection string it sends is exactly
// `connStr`. Empty (with `error` set) when no such name exists.
QString qodbcDatabaseName(const QString& connStr, QString& error)
{
    if (qodbcSends(connStr) == connStr)
        return connStr;
    // QODBC will add a "DSN=" or "FILEDSN=" prefix: let the string start with that key and
    // hand over the rest.
    const QString prefixKey = connStr.contains(QLatin1String(".dsn"), Qt::CaseInsensitive)
                                  ? QStringLiteral("FILEDSN")
                                  : QStringLiteral("DSN");
    const QList<ConnStrPair> pairs = parseConnectionString(connStr);
    QStringList rest;
    QString prefixValue;
    bool found = false;
    for (const ConnStrPair& p : pairs) {
        if (!found && p.key.compare(prefixKey, Qt::CaseInsensitive) == 0) {
            prefixValue = p.raw.mid(p.raw.indexOf(u'=') + 1);
            found = true;
        } else {
            rest << p.raw;
        }
    }
    if (found) {
        QString name = prefixValue;
        for (const QString& r : rest)
            name += u';' + r;
        if (qodbcSends(name) == prefixKey + u'=' + name)
            return name;
    }
    if (prefixKey == QLatin1String("FILEDSN"))
        error = QStringLiteral("The connection string contains \".dsn\" but no FILEDSN key; "
                               "the ODBC layer cannot pass it.");
    else
        error = QStringLiteral("The connection string names neither a DSN nor a Driver.");
    return QString();
}

bool isSqliteProvider(const QString& connStr)
{
    return connectionStringValue(connStr, QStringLiteral("Provider"))
               .trimmed()
               .compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

void addSecret(QStringList& secrets, const QString& secret)
{
    if (!secret.isEmpty() && !secrets.contains(secret))
        secrets << secret;
}

// Passwords written into a connection string, under the keys drivers use for them.
void addConnStrSecrets(QStringList& secrets, const QString& connStr)
{
    for (const ConnStrPair& p : parseConnectionString(connStr)) {
        if (p.key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
            p.key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
            p.key.contains(QLatin1String("Password"), Qt::CaseInsensitive)) {
            addSecret(secrets, p.value);
            addSecret(secrets, p.raw.mid(p.raw.indexOf(u'=') + 1).trimmed());
        }
    }
}

constexpr int kConnectTimeoutSeconds = 10;

bool isType(const QString& type, const char* name)
{
    return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool containsWord(const QString& text, const char* word)
{
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
}

// A port text: empty gives `defaultPort`; otherwise a whole number from 1 to 65535.
bool parsePort(const QString& text, int defaultPort, int& port, QString& error)
{
    const QString p = text.trimmed();
    if (p.isEmpty()) {
        port = defaultPort;
        return true;
    }
    bool digitsOnly = true;
    for (QChar c : p)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    bool ok = false;
    const qlonglong value = digitsOnly ? p.toLongLong(&ok) : 0;
    if (!digitsOnly || !ok) {
        error = QStringLiteral("Port number is not a valid integer: \"%1\".").arg(p);
        return false;
    }
    if (value < 1 || value > 65535) {
        error = QStringLiteral("Port number must be from 1 to 65535: \"%1\".").arg(p);
        return false;
    }
    port = int(value);
    return true;
}

// The field value, or else the value of the first of `keys` that dbConnStr has.
QString fieldOrKey(const QString& field, const QString& connStr,
                   std::initializer_list<const char*> keys)
{
    if (!field.trimmed().isEmpty())
        return field;
    for (const char* key : keys) {
        const QString v = connectionStringValue(connStr, QLatin1String(key));
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

// The first installed ODBC driver whose name contains one of `words`.
QString findOdbcDriver(const QStringList& drivers, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        for (const QString& d : drivers) {
            if (containsWord(d, word))
                return d;
        }
    }
    return QString();
}

// "Driver={name};k1=v1;..." with every value quoted by odbcKeyValue; pairs with an empty value
// are left out. False (with `error`) when a value cannot be passed.
bool odbcDriverString(const QString& driver, const QList<QPair<QString, QString>>& pairs,
                      QString& out, QString& error)
{
    if (driver.contains(u'}')) {
        error = QStringLiteral("The ODBC driver name contains \"}\".");
        return false;
    }
    out = QStringLiteral("Driver={") + driver + u'}';
    for (const auto& [key, value] : pairs) {
        if (value.isEmpty())
            continue;
        QString part;
        if (!odbcKeyValue(key, value, part)) {
            error = QStringLiteral("The value of %1 contains \"}\", which cannot be passed in an "
                                   "ODBC connection string.")
                        .arg(key == QLatin1String("PWD") ? QStringLiteral("the password") : key);
            out.clear();
            return false;
        }
        out += u';' + part;
    }
    return true;
}

// The kinds reached through an ODBC driver of their own.
enum class OdbcKind { SqlServer, Oracle, Access };

QString odbcKindName(OdbcKind kind)
{
    switch (kind) {
    case OdbcKind::SqlServer:
        return QStringLiteral("Microsoft SQL Server");
    case OdbcKind::Oracle:
        return QStringLiteral("Oracle");
    case OdbcKind::Access:
        return QStringLiteral("Microsoft Access");
    }
    return QString();
}

// What a server kind needs, however the values name it.
struct ServerTarget {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
};

void planOdbcKind(OdbcKind kind, const ServerTarget& t, const QStringList& drivers,
                  ConnectionPlan& plan)
{
    plan.driver = DbDriver::Odbc;
    plan.qtDriverName = QStringLiteral("QODBC");
    plan.kindName = odbcKindName(kind);
    addSecret(plan.secrets, t.password);
    QString driver;
    switch (kind) {
    case OdbcKind::SqlServer:
        driver = findOdbcDriver(drivers, {"FreeTDS", "SQL Server"});
        break;
    case OdbcKind::Oracle:
        driver = findOdbcDriver(drivers, {"Oracle"});
        break;
    case OdbcKind::Access:
        driver = findOdbcDriver(drivers, {"MDBTools", "Access"});
        break;
    }
    if (driver.isEmpty()) {
        plan.error = QStringLiteral("No driver for %1 is installed.").arg(plan.kindName);
        return;
    }
    QList<QPair<QString, QString>> pairs;
    switch (kind) {
    case OdbcKind::SqlServer: {
        if (t.host.trimmed().isEmpty()) {
            plan.error = QStringLiteral("No server name is given.");
            return;
        }
        int port = 0;
        if (!parsePort(t.port, 1433, port, plan.error))
            return;
        if (containsWord(driver, "FreeTDS")) {
            pairs = {{QStringLiteral("Server"), t.host.trimmed()},
                     {QStringLiteral("Port"), QString::number(port)},
                     {QStringLiteral("ClientCharset"), QStringLiteral("UTF-8")}};
        } else {
            pairs = {{QStringLiteral("Server"), t.host.trimmed() + u',' + QString::number(port)}};
        }
        pairs.append({QStringLiteral("Database"), t.database.trimmed()});
        if (t.user.trimmed().isEmpty()) {
            pairs.append({QStringLiteral("Trusted_Connection"), QStringLiteral("Yes")});
        } else {
            pairs.append({QStringLiteral("UID"), t.user.trimmed()});
            pairs.append({QStringLiteral("PWD"), t.password});
        }
        break;
    }
    case OdbcKind::Oracle:
        if (t.host.trimmed().isEmpty()) {
            plan.error = QStringLiteral("No Oracle service name is given.");
            return;
        }
        pairs = {{QStringLiteral("DBQ"), t.host.trimmed()},
                 {QStringLiteral("UID"), t.user.trimmed()},
                 {QStringLiteral("PWD"), t.password}};
        break;
    case OdbcKind::Access:
        if (t.database.trimmed().isEmpty()) {
            plan.error = QStringLiteral("No Access database file is given.");
            return;
        }
        pairs = {{QStringLiteral("DBQ"), t.database.trimmed()},
                 {QStringLiteral("PWD"), t.password}};
        break;
    }
    odbcDriverString(driver, pairs, plan.databaseName, plan.error);
    plan.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
}

// QPSQL or QMYSQL. `requireDatabase` is false when only the server is wanted.
void planNative(DbDriver driver, const ServerTarget& t, bool requireDatabase, ConnectionPlan& plan)
{
    const bool pg = driver == DbDriver::Postgres;
    plan.driver = driver;
    plan.qtDriverName = pg ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL");
    plan.kindName = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL");
    addSecret(plan.secrets, t.password);
    plan.hostName = t.host.trimmed();
    if (plan.hostName.isEmpty()) {
        plan.error = QStringLiteral("No server name is given.");
        return;
    }
    if (!parsePort(t.port, pg ? 5432 : 3306, plan.port, plan.error))
        return;
    plan.databaseName = t.database.trimmed();
    if (requireDatabase && plan.databaseName.isEmpty()) {
        plan.error = QStringLiteral("No database name is given.");
        return;
    }
    plan.userName = t.user.trimmed();
    plan.password = t.password;
    plan.connectOptions =
        pg ? QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds)
           : QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
}

ServerTarget serverTarget(const ConnectionValues& v)
{
    ServerTarget t;
    t.host = fieldOrKey(v.dbHost, v.dbConnStr, {"Server", "Host", "Servername"});
    t.port = fieldOrKey(v.dbPort, v.dbConnStr, {"Port"});
    t.database = fieldOrKey(v.dbName, v.dbConnStr, {"Database", "Dbname"});
    t.user = fieldOrKey(v.dbUID, v.dbConnStr, {"Uid", "User", "Username", "User Id"});
    t.password = fieldOrKey(v.dbPWD, v.dbConnStr, {"Pwd", "Password"});
    return t;
}

// An OLE DB provider string ("Provider=SQLOLEDB;Data Source=srv,1433;...") as a server target.
ServerTarget providerTarget(const QString& connStr)
{
    ServerTarget t;
    const QString source = connectionStringValue(connStr, QStringLiteral("Data Source"));
    t.host = source;
    t.user = connectionStringValue(connStr, QStringLiteral("User Id"));
    t.password = connectionStringValue(connStr, QStringLiteral("Password"));
    if (t.password.isEmpty())
        t.password = connectionStringValue(connStr, QStringLiteral("Jet OLEDB:Database Password"));
    t.database = connectionStringValue(connStr, QStringLiteral("Initial Catalog"));
    return t;
}

// The kind an OLE DB provider name stands for; false for a provider without one.
bool providerKind(const QString& provider, OdbcKind& kind)
{
    if (containsWord(provider, "SQLOLEDB") || containsWord(provider, "SQLNCLI") ||
        containsWord(provider, "MSOLEDBSQL")) {
        kind = OdbcKind::SqlServer;
        return true;
    }
    if (containsWord(provider, "OraOLEDB") || containsWord(provider, "MSDAORA")) {
        kind = OdbcKind::Oracle;
        return true;
    }
    if (containsWord(provider, "Microsoft.Jet") || containsWord(provider, "Microsoft.ACE")) {
        kind = OdbcKind::Access;
        return true;
    }
    return false;
}

// The connection string without its Provider pair (the ODBC provider "MSDASQL" wraps an ODBC
// connection string).
QString withoutProvider(const QString& connStr)
{
    QStringList rest;
    for (const ConnStrPair& p : parseConnectionString(connStr)) {
        if (p.key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) != 0)
            rest << p.raw;
    }
    return rest.join(u';');
}

ConnectionPlan planFor(const ConnectionValues& values, const QStringList* odbcDrivers,
                       bool requireDatabase);

} // namespace

QList<ConnStrPair> parseConnectionString(const QString& connStr)
{
    QList<ConnStrPair> pairs;
    const qsizetype n = connStr.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        const qsizetype eq = connStr.indexOf(u'=', i);
        const qsizetype semi = connStr.indexOf(u';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A segment without "=": skip it.
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        ConnStrPair pair;
        pair.key = connStr.mid(start, eq - start).trimmed();
        qsizetype v = eq + 1;
        while (v < n && connStr.at(v) == u' ')
            ++v;
        qsizetype end;
        if (v < n && connStr.at(v) == u'{') {
            QString value;
            qsizetype k = v + 1;
            while (k < n) {
                if (connStr.at(k) == u'}') {
                    if (k + 1 < n && connStr.at(k + 1) == u'}') {
                        value += u'}';
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += connStr.at(k);
                ++k;
            }
            pair.value = value;
            end = connStr.indexOf(u';', qMin(k, n));
            if (end < 0)
                end = n;
        } else {
            end = connStr.indexOf(u';', v);
            if (end < 0)
                end = n;
            pair.value = connStr.mid(v, end - v).trimmed();
        }
        pair.raw = connStr.mid(start, end - start).trimmed();
        if (!pair.key.isEmpty())
            pairs << pair;
        i = end + 1;
    }
    return pairs;
}

QString connectionStringValue(const QString& connStr, const QString& key)
{
    for (const ConnStrPair& p : parseConnectionString(connStr)) {
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return QString();
}

bool odbcKeyValue(const QString& key, const QString& value, QString& out)
{
    out.clear();
    if (value.contains(u'}') || value.contains(QChar(0)))
        return false;
    out = key + u'=' + (needsBraces(value) ? u'{' + value + u'}' : value);
    return true;
}

QString withoutSecrets(const QString& message, const QStringList& secrets, const QString& fallback)
{
    for (const QString& s : secrets) {
        if (!s.isEmpty() && message.contains(s))
            return fallback;
    }
    return message;
}

namespace
{

QStringList installedDrivers(const QStringList* given)
{
    return given ? *given : brimvale::platform::OdbcDriverNames();
}

ConnectionPlan planFor(const ConnectionValues& values, const QStringList* odbcDrivers,
                       bool requireDatabase)
{
    ConnectionPlan plan;
    addSecret(plan.secrets, values.dbPWD);
    addConnStrSecrets(plan.secrets, values.dbConnStr);
    const QString type = values.dbType.trimmed();

    auto sqliteFile = [&plan, &values](const QString& file) {
        plan.driver = DbDriver::Sqlite;
        plan.qtDriverName = QStringLiteral("QSQLITE");
        plan.kindName = QStringLiteral("SQLite");
        if (file.trimmed().isEmpty()) {
            plan.error = QStringLiteral("No SQLite database file is given.");
            return;
        }
        plan.databaseName = file.trimmed();
        if (QDir::isRelativePath(plan.databaseName) && !values.baseFolder.isEmpty())
            plan.databaseName = QDir(values.baseFolder).filePath(plan.databaseName);
    };

    if (isType(type, "SQLITE")) {
        sqliteFile(values.dbPhyPath);
        return plan;
    }
    if (isType(type, "PostgreSQL")) {
        planNative(DbDriver::Postgres, serverTarget(values), requireDatabase, plan);
        return plan;
    }
    if (isType(type, "MySQL")) {
        planNative(DbDriver::MySql, serverTarget(values), requireDatabase, plan);
        return plan;
    }
    if (containsWord(type, "SQL Server")) {
        planOdbcKind(OdbcKind::SqlServer, serverTarget(values), installedDrivers(odbcDrivers),
                     plan);
        return plan;
    }
    if (isType(type, "Oracle")) {
        ServerTarget t = serverTarget(values);
        if (values.dbHost.trimmed().isEmpty())
            t.host = connectionStringValue(values.dbConnStr, QStringLiteral("Data Source"));
        if (t.user.isEmpty())
            t.user = connectionStringValue(values.dbConnStr, QStringLiteral("User Id"));
        planOdbcKind(OdbcKind::Oracle, t, installedDrivers(odbcDrivers), plan);
        return plan;
    }
    if (isType(type, "ACCESS")) {
        ServerTarget t;
        t.database = values.dbPhyPath.trimmed().isEmpty()
                         ? connectionStringValue(values.dbConnStr, QStringLiteral("Data Source"))
                         : values.dbPhyPath;
        t.password = values.dbPWD;
        planOdbcKind(OdbcKind::Access, t, installedDrivers(odbcDrivers), plan);
        return plan;
    }
    if (isType(type, "CONNECTIONSTRING")) {
        if (values.dbConnStr.trimmed().isEmpty()) {
            plan.error = QStringLiteral("The connection string is empty.");
            return plan;
        }
        if (isSqliteProvider(values.dbConnStr)) {
            QString file = connectionStringValue(values.dbConnStr, QStringLiteral("Data Source"));
            if (file.isEmpty())
                file = connectionStringValue(values.dbConnStr, QStringLiteral("Database"));
            sqliteFile(file);
            return plan;
        }
        QString connStr = values.dbConnStr.trimmed();
        const QString provider = connectionStringValue(connStr, QStringLiteral("Provider"));
        if (!provider.trimmed().isEmpty()) {
            OdbcKind kind;
            if (providerKind(provider, kind)) {
                ServerTarget t = providerTarget(connStr);
                if (kind == OdbcKind::SqlServer) {
                    const qsizetype comma = t.host.indexOf(u',');
                    if (comma >= 0) {
                        t.port = t.host.mid(comma + 1);
                        t.host = t.host.left(comma);
                    }
                } else if (kind == OdbcKind::Access) {
                    t.database = t.host;
                }
                planOdbcKind(kind, t, installedDrivers(odbcDrivers), plan);
                return plan;
            }
            if (!containsWord(provider, "MSDASQL")) {
                plan.error = QStringLiteral("The OLE DB provider '%1' is not supported.")
                                 .arg(provider.trimmed());
                return plan;
            }
            connStr = withoutProvider(connStr);
        }
        plan.driver = DbDriver::Odbc;
        plan.qtDriverName = QStringLiteral("QODBC");
        plan.kindName = QStringLiteral("ODBC");
        plan.databaseName = qodbcDatabaseName(connStr, plan.error);
        plan.connectOptions =
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
        return plan;
    }
    if (isType(type, "ODBC")) {
        plan.driver = DbDriver::Odbc;
        plan.qtDriverName = QStringLiteral("QODBC");
        plan.kindName = QStringLiteral("ODBC");
        const QString dsn = values.dbName.trimmed();
        if (dsn.isEmpty()) {
            plan.error = QStringLiteral("No ODBC data source name is given.");
            return plan;
        }
        QString dsnPart, uidPart, pwdPart;
        if (!odbcKeyValue(QStringLiteral("DSN"), dsn, dsnPart)) {
            plan.error = QStringLiteral("The data source name contains \"}\", which cannot be "
                                        "passed in an ODBC connection string.");
            return plan;
        }
        if (!odbcKeyValue(QStringLiteral("UID"), values.dbUID, uidPart) ||
            !odbcKeyValue(QStringLiteral("PWD"), values.dbPWD, pwdPart)) {
            plan.error = QStringLiteral("The user name or password contains \"}\", which cannot "
                                        "be passed in an ODBC connection string.");
            return plan;
        }
        QString connStr = dsnPart;
        if (!values.dbUID.isEmpty())
            connStr += u';' + uidPart;
        if (!values.dbPWD.isEmpty())
            connStr += u';' + pwdPart;
        plan.databaseName = qodbcDatabaseName(connStr, plan.error);
        plan.connectOptions =
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
        return plan;
    }
    plan.error = QStringLiteral("Database type '%1' is not supported yet.").arg(type);
    return plan;
}

} // namespace

ConnectionPlan planConnection(const ConnectionValues& values)
{
    return planFor(values, nullptr, true);
}

ConnectionPlan planConnection(const ConnectionValues& values, const QStringList& odbcDrivers)
{
    return planFor(values, &odbcDrivers, true);
}

DbConnection::~DbConnection()
{
    close();
}

DbConnection::DbConnection(DbConnection&& other) noexcept
    : m_name(std::move(other.m_name)), m_driver(other.m_driver),
      m_values(std::move(other.m_values)), m_error(std::move(other.m_error))
{
    other.m_name.clear();
    other.m_driver = DbDriver::None;
}

DbConnection& DbConnection::operator=(DbConnection&& other) noexcept
{
    if (this != &other) {
        close();
        m_name = std::move(other.m_name);
        m_driver = other.m_driver;
        m_values = std::move(other.m_values);
        m_error = std::move(other.m_error);
        other.m_name.clear();
        other.m_driver = DbDriver::None;
    }
    return *this;
}

bool DbConnection::open(const ConnectionValues& values)
{
    close();
    m_error.clear();
    const ConnectionPlan plan = planConnection(values);
    if (!plan.error.isEmpty()) {
        m_error = plan.error;
        return false;
    }
    return openPlan(plan, values);
}

bool DbConnection::openPlan(const ConnectionPlan& plan, const ConnectionValues& values)
{
    if (!QSqlDatabase::isDriverAvailable(plan.qtDriverName)) {
        m_error = QStringLiteral("The database driver %1 is not installed.").arg(plan.qtDriverName);
        return false;
    }
    if (plan.driver == DbDriver::Sqlite) {
        // QSQLITE creates a missing file on open; opening a project's database must not.
        const QString& file = plan.databaseName;
        if (!QFileInfo::exists(file)) {
            m_error = QStringLiteral("The SQLite database file '%1' does not exist.").arg(file);
            return false;
        }
    }
    if (plan.kindName == QLatin1String("Microsoft Access")) {
        const QString file = connectionStringValue(plan.databaseName, QStringLiteral("DBQ"));
        if (!QFileInfo::exists(file)) {
            m_error = QStringLiteral("The Access database file '%1' does not exist.").arg(file);
            return false;
        }
    }

    const QString name = nextConnectionName();
    bool ok = false;
    QString driverMessage;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(plan.qtDriverName, name);
        db.setDatabaseName(plan.databaseName);
        if (plan.driver == DbDriver::Postgres || plan.driver == DbDriver::MySql) {
            db.setHostName(plan.hostName);
            db.setPort(plan.port);
            db.setUserName(plan.userName);
            db.setPassword(plan.password);
        }
        if (!plan.connectOptions.isEmpty())
            db.setConnectOptions(plan.connectOptions);
        ok = db.open();
        if (!ok)
            driverMessage = db.lastError().text().trimmed();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        QString what;
        switch (plan.driver) {
        case DbDriver::Sqlite:
            what = QStringLiteral("Cannot open the SQLite database.");
            break;
        case DbDriver::Postgres:
        case DbDriver::MySql:
            what = QStringLiteral("Cannot connect to the %1 server %2:%3.")
                       .arg(plan.kindName, plan.hostName)
                       .arg(plan.port);
            break;
        default:
            what = plan.kindName == QLatin1String("ODBC")
                       ? QStringLiteral("Cannot connect to the ODBC data source.")
                       : QStringLiteral("Cannot connect to the %1 database.").arg(plan.kindName);
            break;
        }
        const QString detail = withoutSecrets(driverMessage, plan.secrets, QString());
        m_error = detail.isEmpty() ? what : what + u' ' + detail;
        return false;
    }
    m_name = name;
    m_driver = plan.driver;
    m_values = values;
    return true;
}

QStringList listDatabaseNames(const ConnectionValues& values, QString& error)
{
    error.clear();
    ConnectionValues v = values;
    const QString type = v.dbType.trimmed();
    const bool pg = isType(type, "PostgreSQL");
    const bool my = isType(type, "MySQL");
    const bool ms = containsWord(type, "SQL Server");
    if (!pg && !my && !ms) {
        error =
            QStringLiteral("Listing the databases of a '%1' server is not supported.").arg(type);
        return {};
    }
    if (ms)
        v.dbType = QStringLiteral("Microsoft SQL Server");
    // Only the server is wanted: no database name unless PostgreSQL needs one to connect.
    v.dbConnStr.clear();
    if (pg && v.dbName.trimmed().isEmpty())
        v.dbName = QStringLiteral("postgres");
    if (my)
        v.dbName.clear();
    const ConnectionPlan plan = planFor(v, nullptr, false);
    if (!plan.error.isEmpty()) {
        error = plan.error;
        return {};
    }
    DbConnection connection;
    if (!connection.openPlan(plan, v)) {
        error = connection.errorText();
        return {};
    }
    QStringList names;
    {
        QSqlQuery q(connection.database());
        q.setForwardOnly(true);
        QString sql;
        if (pg)
            sql = QStringLiteral("SELECT datname FROM pg_catalog.pg_database "
                                 "WHERE NOT datistemplate AND datallowconn ORDER BY datname");
        else if (my)
            sql = QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                 "WHERE SCHEMA_NAME NOT IN ('information_schema', 'mysql', "
                                 "'performance_schema', 'sys') ORDER BY SCHEMA_NAME");
        else
            sql = QStringLiteral("SELECT name FROM sys.databases WHERE database_id > 4 "
                                 "ORDER BY name");
        if (!q.exec(sql)) {
            error = withoutSecrets(q.lastError().text().trimmed(), plan.secrets,
                                   QStringLiteral("The list of databases cannot be read."));
            if (error.isEmpty())
                error = QStringLiteral("The list of databases cannot be read.");
            return {};
        }
        while (q.next())
            names << q.value(0).toString();
    }
    return names;
}

void DbConnection::close()
{
    if (m_name.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_driver = DbDriver::None;
}

bool DbConnection::isOpen() const
{
    if (m_name.isEmpty())
        return false;
    return QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase DbConnection::database() const
{
    if (m_name.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(m_name, false);
}

} // namespace brimvale::engine
