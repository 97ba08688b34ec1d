#include "engine/DbConnection.h"

#include <QFileInfo>
#include <QSqlError>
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

ConnectionPlan planConnection(const ConnectionValues& values)
{
    ConnectionPlan plan;
    addSecret(plan.secrets, values.dbPWD);
    addConnStrSecrets(plan.secrets, values.dbConnStr);
    const QString type = values.dbType.trimmed();

    auto sqliteFile = [&plan](const QString& file) {
        plan.driver = DbDriver::Sqlite;
        plan.qtDriverName = QStringLiteral("QSQLITE");
        if (file.trimmed().isEmpty()) {
            plan.error = QStringLiteral("No SQLite database file is given.");
            return;
        }
        plan.databaseName = file.trimmed();
    };

    if (type.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0) {
        sqliteFile(values.dbPhyPath);
        return plan;
    }
    if (type.compare(QLatin1String("CONNECTIONSTRING"), Qt::CaseInsensitive) == 0) {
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
        plan.driver = DbDriver::Odbc;
        plan.qtDriverName = QStringLiteral("QODBC");
        plan.databaseName = qodbcDatabaseName(values.dbConnStr.trimmed(), plan.error);
        return plan;
    }
    if (type.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0) {
        plan.driver = DbDriver::Odbc;
        plan.qtDriverName = QStringLiteral("QODBC");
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
        return plan;
    }
    plan.error = QStringLiteral("Database type '%1' is not supported yet.").arg(type);
    return plan;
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

    const QString name = nextConnectionName();
    bool ok = false;
    QString driverMessage;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(plan.qtDriverName, name);
        db.setDatabaseName(plan.databaseName);
        if (!plan.connectOptions.isEmpty())
            db.setConnectOptions(plan.connectOptions);
        ok = db.open();
        if (!ok)
            driverMessage = db.lastError().text().trimmed();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        const QString what = plan.driver == DbDriver::Sqlite
                                 ? QStringLiteral("Cannot open the SQLite database.")
                                 : QStringLiteral("Cannot connect to the ODBC data source.");
        const QString detail = withoutSecrets(driverMessage, plan.secrets, QString());
        m_error = detail.isEmpty() ? what : what + u' ' + detail;
        return false;
    }
    m_name = name;
    m_driver = plan.driver;
    m_values = values;
    return true;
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
