/*
 * Turns connection values into a ConnectionPlan and opens a QtSql connection from it. planFor
 * picks the database kind and fills the driver parameters, the texts to mask and, for file
 * databases, the file; it opens no connection. openPlan then checks the driver and the file, waits
 * out a SQLite lock, and registers the connection under a new name that DbConnection owns until
 * close(). listDatabaseNames takes the same path with a temporary DbConnection. QtSql keeps
 * connections in a registry by name, so handles and queries must be gone before a name is removed,
 * which is why many of them sit in blocks of their own.
 */
#include "engine/DbConnection.h"

#include "engine/Waits.h"
#include "platform/DbKinds.h"
#include "platform/OdbcInventory.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>

namespace brimvale::engine
{

using platform::QtSqlConnectionParams;
using platform::QtSqlTranslation;

namespace
{

// The counter is shared by the whole process and atomic, so two threads cannot get the same name;
// the first one is "brimvale-db-1". A repeated name would make QtSql replace the connection that
// already has it.
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("brimvale-db-%1").arg(++counter);
}

// Leaves out empty texts and duplicates, so the same password found in dbPWD and in the connection
// string is listed once.
void addSecret(QStringList& secrets, const QString& secret)
{
    if (!secret.isEmpty() && !secrets.contains(secret))
        secrets << secret;
}

// Compares the whole text without trimming, so the caller trims first.
bool isType(const QString& type, const char* name)
{
    return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Finds the text anywhere, not only as a separate word: "SQLite" is found in "SQLite3".
bool containsWord(const QString& text, const char* word)
{
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
}

// The field value, or else the value of the first of `keys` that dbConnStr has.
QString fieldOrKey(const QString& field, const QString& connStr,
                   std::initializer_list<const char*> keys)
{
    // A field holding only blanks counts as not set. Any other field is returned with its blanks,
    // so planNative trims the host, database and user itself and leaves the password as typed.
    if (!field.trimmed().isEmpty())
        return field;
    // The order of the keys is their priority, and a key with an empty value is passed over like a
    // missing one.
    for (const char* key : keys) {
        const QString v = platform::ConnectionStringValue(connStr, QLatin1String(key));
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

// Each value is settled on its own, so fields and connection string can mix: with dbHost "db2", an
// empty dbPort and dbConnStr "Server=db1;Port=5433", the target is db2 with port 5433. The port
// stays a text here; planNative has it checked by ReadPort.
platform::ServerTarget serverTarget(const TConnectionInfo& v)
{
    platform::ServerTarget t;
    t.host = fieldOrKey(v.dbHost, v.dbConnStr, {"Server", "Host", "Servername"});
    t.port = fieldOrKey(v.dbPort, v.dbConnStr, {"Port"});
    t.database = fieldOrKey(v.dbName, v.dbConnStr, {"Database", "Dbname"});
    t.user = fieldOrKey(v.dbUID, v.dbConnStr, {"Uid", "User", "Username", "User Id"});
    t.password = fieldOrKey(v.dbPWD, v.dbConnStr, {"Pwd", "Password"});
    return t;
}

// QPSQL or QMYSQL. `requireDatabase` is false when only the server is wanted.
void planNative(DbDriver driver, const platform::ServerTarget& t, bool requireDatabase,
                ConnectionPlan& plan)
{
    const bool pg = driver == DbDriver::Postgres;
    plan.driver = driver;
    QtSqlConnectionParams& p = plan.params;
    p.driver = pg ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL");
    plan.kindName = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL");
    // Added again although planFor has listed dbPWD, because this password may come from the
    // connection string. It comes before the checks so that a plan with an error has it too.
    addSecret(plan.secrets, t.password);
    p.host = t.host.trimmed();
    if (p.host.isEmpty()) {
        plan.error = QStringLiteral("No server name is given.");
        return;
    }
    // An empty port becomes 5432 or 3306. On any other text that is no valid port, ReadPort fills
    // plan.error and the plan ends here.
    if (!platform::ReadPort(t.port, pg ? 5432 : 3306, p.port, plan.error))
        return;
    p.database = t.database.trimmed();
    // listDatabaseNames passes false, since a MySQL server can be reached without naming a
    // database.
    if (requireDatabase && p.database.isEmpty()) {
        plan.error = QStringLiteral("No database name is given.");
        return;
    }
    p.user = t.user.trimmed();
    p.password = t.password;
    p.options = platform::NativeConnectOptions(p.driver);
}

// The database file a plan opens when its kind keeps the database in one file: SQLite through
// QSQLITE or its ODBC driver (named in the connection string `source` or in its data source)
// and Access; empty for the server kinds.
QString databaseFileOf(const ConnectionPlan& plan, const QString& source)
{
    if (plan.driver == DbDriver::Sqlite)
        return plan.params.database;
    if (plan.driver != DbDriver::Odbc)
        return QString();
    // For QODBC the database name of the parameters is the whole ODBC connection string, so the
    // file has to be read out of its keys.
    const QString& odbc = plan.params.database;
    if (plan.kindName == platform::OdbcKindName(platform::OdbcKind::Access))
        return platform::ConnectionStringValue(odbc, QStringLiteral("DBQ"));
    // Read from the translated string, not from `source`, because the translation resolves a
    // relative file name against the project's folder.
    const QString file = platform::ConnectionStringValue(odbc, QStringLiteral("Database"));
    const QString driver = platform::ConnectionStringValue(source, QStringLiteral("Driver"));
    // "Driver={SQLite3};Database=demo.db" gives a file; "Driver={PostgreSQL
    // Unicode};Database=shop" gives an empty text, because there Database names a database on a
    // server.
    if (!driver.isEmpty())
        return containsWord(driver, "SQLite") ? file : QString();
    // A data source: its driver and file are in odbc.ini, unless the string names the file.
    const QString dsn = platform::ConnectionStringValue(source, QStringLiteral("DSN"));
    // Also the way out for the SQL Server and Oracle kinds, for which planOdbcKind passes an empty
    // `source`.
    if (dsn.isEmpty())
        return QString();
    const QString odbcIni = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\");
    // The list of data sources gives the driver for each name. Only a data source whose driver
    // name contains "SQLite" can lead to a file.
    if (!containsWord(
            platform::ReadLocalMachineString(odbcIni + QStringLiteral("ODBC Data Sources"), dsn),
            "SQLite"))
        return QString();
    // A Database key in the connection string wins over the file set in the data source.
    return file.isEmpty()
               ? platform::ReadLocalMachineString(odbcIni + dsn, QStringLiteral("Database"))
               : file;
}

// Plans a kind whose ODBC driver is chosen from the installed ones. The driver and kind name are
// set before databaseFileOf runs, because it tells Access from the server kinds by them; with the
// empty `source` only Access yields a file.
void planOdbcKind(platform::OdbcKind kind, const platform::ServerTarget& t,
                  const QtSqlTranslation& how, ConnectionPlan& plan)
{
    plan.driver = DbDriver::Odbc;
    plan.params.driver = QStringLiteral("QODBC");
    plan.kindName = platform::OdbcKindName(kind);
    addSecret(plan.secrets, t.password);
    platform::OdbcKindConnection(kind, t, how, plan.params, plan.error);
    plan.databaseFile = databaseFileOf(plan, QString());
}

// What the translation of a connection string gave, as a plan.
void planTranslated(const QString& connStr, const QtSqlTranslation& how, ConnectionPlan& plan)
{
    QtSqlConnectionParams params;
    QString error;
    const bool ok = platform::ToQtSqlConnection(connStr, params, error, how);
    // The parameters are taken over even when the translation failed, so callers must look at
    // plan.error before using them.
    plan.params = params;
    plan.error = ok ? QString() : error;
    if (params.driver == QLatin1String("QSQLITE")) {
        plan.driver = DbDriver::Sqlite;
        plan.kindName = QStringLiteral("SQLite");
        plan.databaseFile = params.database;
        return;
    }
    // Whatever is not QSQLITE is planned as ODBC, a failed translation too.
    plan.driver = DbDriver::Odbc;
    plan.params.driver = QStringLiteral("QODBC");
    // The provider decides the kind name. It is used in messages, and databaseFileOf below needs
    // it to look for an Access file under DBQ, so it has to be set first. A string without a known
    // provider stays plain "ODBC".
    const QString provider = platform::ConnectionStringValue(connStr, QStringLiteral("Provider"));
    if (containsWord(provider, "SQLOLEDB") || containsWord(provider, "SQLNCLI") ||
        containsWord(provider, "MSOLEDBSQL"))
        plan.kindName = platform::OdbcKindName(platform::OdbcKind::SqlServer);
    else if (containsWord(provider, "OraOLEDB") || containsWord(provider, "MSDAORA"))
        plan.kindName = platform::OdbcKindName(platform::OdbcKind::Oracle);
    else if (containsWord(provider, "Microsoft.Jet") || containsWord(provider, "Microsoft.ACE"))
        plan.kindName = platform::OdbcKindName(platform::OdbcKind::Access);
    else
        plan.kindName = QStringLiteral("ODBC");
    plan.databaseFile = databaseFileOf(plan, connStr);
}

// Tries the database types one after another, and the first match returns the plan. A null
// `odbcDrivers` means the installed drivers are looked up when a branch needs them; a given list
// is used instead, which makes the result independent of the machine's driver list.
ConnectionPlan planFor(const TConnectionInfo& values, const QStringList* odbcDrivers,
                       bool requireDatabase)
{
    ConnectionPlan plan;
    // Collected before the type is looked at, so each plan, even one for an unsupported type,
    // carries the passwords to mask in messages.
    addSecret(plan.secrets, values.dbPWD);
    for (const QString& s : platform::ConnectionStringSecrets(values.dbConnStr))
        addSecret(plan.secrets, s);
    const QString type = values.dbType.trimmed();
    // Builds the translation settings for one branch. The driver list is filled only where a
    // driver must be chosen, so SQLite files and data sources do not cause a lookup.
    auto how = [&](bool needDrivers) {
        QtSqlTranslation t;
        t.nativeDrivers = false;
        t.baseFolder = values.baseFolder;
        if (needDrivers)
            t.odbcDrivers = odbcDrivers ? *odbcDrivers : platform::OdbcDriverNames();
        return t;
    };

    // The path is put into a connection string and sent through the same translation as a typed
    // one, so it is quoted and gets the same base folder.
    if (isType(type, "SQLITE")) {
        planTranslated(QStringLiteral("Provider=SQLite;Data Source=") +
                           platform::QuoteAdoValue(values.dbPhyPath),
                       how(false), plan);
        return plan;
    }
    if (platform::IsStoredType(type, platform::dbtype::StoredPostgreSql)) {
        planNative(DbDriver::Postgres, serverTarget(values), requireDatabase, plan);
        return plan;
    }
    if (platform::IsStoredType(type, platform::dbtype::StoredMySql)) {
        planNative(DbDriver::MySql, serverTarget(values), requireDatabase, plan);
        return plan;
    }
    // A part of the text is enough here, so "Microsoft SQL Server" and a bare "SQL Server" both
    // match.
    if (containsWord(type, "SQL Server")) {
        planOdbcKind(platform::OdbcKind::SqlServer, serverTarget(values), how(true), plan);
        return plan;
    }
    if (platform::IsStoredType(type, platform::dbtype::StoredOracle)) {
        platform::ServerTarget t = serverTarget(values);
        // With a blank dbHost the Data Source key takes the place of whatever serverTarget found
        // under Server or Host.
        if (values.dbHost.trimmed().isEmpty())
            t.host =
                platform::ConnectionStringValue(values.dbConnStr, QStringLiteral("Data Source"));
        if (t.user.isEmpty())
            t.user = platform::ConnectionStringValue(values.dbConnStr, QStringLiteral("User Id"));
        planOdbcKind(platform::OdbcKind::Oracle, t, how(true), plan);
        return plan;
    }
    if (platform::IsStoredType(type, platform::dbtype::StoredAccess)) {
        // Access has no server: the file goes in as the database, from dbPhyPath or else from the
        // Data Source key, and the password comes from dbPWD alone.
        platform::ServerTarget t;
        t.database =
            values.dbPhyPath.trimmed().isEmpty()
                ? platform::ConnectionStringValue(values.dbConnStr, QStringLiteral("Data Source"))
                : values.dbPhyPath;
        t.password = values.dbPWD;
        planOdbcKind(platform::OdbcKind::Access, t, how(true), plan);
        return plan;
    }
    if (platform::IsStoredType(type, platform::dbtype::StoredConnStr)) {
        if (values.dbConnStr.trimmed().isEmpty()) {
            plan.error = QStringLiteral("The connection string is empty.");
            return plan;
        }
        // Only a string with a provider needs an installed driver chosen for it; without one, the
        // string itself names its driver or data source.
        const bool provider =
            !platform::ConnectionStringValue(values.dbConnStr, QStringLiteral("Provider"))
                 .trimmed()
                 .isEmpty();
        planTranslated(values.dbConnStr.trimmed(), how(provider), plan);
        return plan;
    }
    if (platform::IsStoredType(type, platform::dbtype::StoredOdbc)) {
        // Set before the name is checked, so a plan that ends with the error below still names its
        // kind.
        plan.driver = DbDriver::Odbc;
        plan.params.driver = QStringLiteral("QODBC");
        plan.kindName = QStringLiteral("ODBC");
        const QString dsn = values.dbName.trimmed();
        if (dsn.isEmpty()) {
            plan.error = QStringLiteral("No ODBC data source name is given.");
            return plan;
        }
        // The data source is addressed by a connection string built here. User and password get a
        // key only when they are not empty, so no empty UID or PWD is sent in their place.
        // OdbcPair writes each pair, so a semicolon in a password stays part of the value.
        QString connStr = platform::OdbcPair(QStringLiteral("DSN"), dsn);
        if (!values.dbUID.isEmpty())
            connStr += u';' + platform::OdbcPair(QStringLiteral("UID"), values.dbUID);
        if (!values.dbPWD.isEmpty())
            connStr += u';' + platform::OdbcPair(QStringLiteral("PWD"), values.dbPWD);
        planTranslated(connStr, how(false), plan);
        return plan;
    }
    // No branch matched. The driver stays None, and the message shows the type with its outer
    // blanks removed.
    plan.error = QStringLiteral("Database type '%1' is not supported yet.").arg(type);
    return plan;
}

} // namespace

// The checks run from cheap to costly, and the first that fails gives the message. They only look
// at the file and never create it.
QString DatabaseFileProblem(const QString& file, bool sqlite)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QStringLiteral("The database file '%1' does not exist.").arg(file);
    if (!info.isFile())
        return QStringLiteral("The database file '%1' is not a file.").arg(file);
    if (info.size() == 0)
        return QStringLiteral("The database file '%1' is empty: it holds no database.").arg(file);
    // The content is checked for SQLite alone; for Access a file that exists and is not empty is
    // enough.
    if (!sqlite)
        return QString();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("The database file '%1' cannot be read: %2")
            .arg(file, in.errorString());
    // Every SQLite database begins with these 16 bytes.
    static const QByteArray header("SQLite format 3\0", 16);
    // The 16 bytes are the 15 characters of the text and a closing zero byte, which the explicit
    // length keeps in the array. A file of 5 bytes gives only 5 here and so fails the comparison
    // as well.
    if (in.read(header.size()) != header)
        return QStringLiteral("The file '%1' is not a SQLite database.").arg(file);
    return QString();
}

namespace
{

// Whether another program keeps the SQLite database locked for a write that readers wait for:
// a read on a connection of its own that does not wait.
bool SqliteLocked(const QString& file)
{
    // Without the QSQLITE driver there is nothing to probe with, which is the case to expect when
    // only the ODBC driver for SQLite is installed; the file then counts as not locked.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return false;
    const QString name = QStringLiteral("brimvale-lock-probe");
    bool locked = false;
    {
        // The block ends the life of the handle and the query before removeDatabase. QtSql warns
        // about a connection still in use, and the fixed name has to be free for the next probe.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only, so the probe neither creates nor changes a file. The timeout of 0 makes a
        // locked database answer at once, and the waiting is left to WaitWhileSqliteLocked.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery probe(db);
            // Opening alone does not reveal a lock, because SQLite first touches the file when a
            // statement reads it. Only a message that DriverMessageText rewrites counts as a lock;
            // with any other error `locked` stays false and the real open reports the trouble.
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                locked = DriverMessageText(probe.lastError().text()) != probe.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return locked;
}

} // namespace

QString WaitWhileSqliteLocked(const QString& file)
{
    // The usual case: a free database returns before a Wait is created.
    if (!SqliteLocked(file))
        return {};
    // The time runs from here and includes the probes, not just the pauses.
    const QDeadlineTimer deadline(WaitsAreShown() ? ShownSqliteLockWaitMilliseconds
                                                  : SqliteLockWaitMilliseconds);
    Wait wait;
    const QString what =
        QStringLiteral("Waiting for the database \"%1\", which another program keeps locked...")
            .arg(QDir::toNativeSeparators(file));
    // Each round asks whether the user cancelled, pauses 50 ms, checks the time and then probes
    // again. With the shown limit of 60000 ms that is at most about 1200 rounds. Once the time is
    // up, the loop returns without another probe.
    do {
        if (!wait.Continue(what))
            return QStringLiteral("The wait for the database, which another program keeps "
                                  "locked, was cancelled.");
        QThread::msleep(50);
        // Goes through DriverMessageText so that this text matches the one for a lock met by a
        // statement.
        if (deadline.hasExpired())
            return DriverMessageText(QStringLiteral("database is locked"));
    } while (SqliteLocked(file));
    return {};
}

QString DriverMessageText(const QString& driverMessage)
{
    // Searches inside the message, because drivers put words of their own around SQLite's text.
    // SqliteLocked and openPlan also use this function as a test: a changed text means a lock. The
    // replacement itself contains "database is locked", so passing it through again leaves it as
    // it is.
    if (driverMessage.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
        driverMessage.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive))
        return QStringLiteral("The database is locked by another program.");
    return driverMessage;
}

QSqlDatabase AddQtSqlDatabase(const QtSqlConnectionParams& params, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(params.driver, connectionName);
    // Host, port and options are set only when given; a port of 0 leaves the driver its default.
    // All of this must happen before open(), as later changes do not affect an open connection.
    if (!params.host.isEmpty())
        db.setHostName(params.host);
    if (params.port > 0)
        db.setPort(params.port);
    db.setDatabaseName(params.database);
    db.setUserName(params.user);
    db.setPassword(params.password);
    if (!params.options.isEmpty())
        db.setConnectOptions(params.options);
    return db;
}

ConnectionPlan planConnection(const TConnectionInfo& values)
{
    // Null lets planFor look the installed drivers up itself.
    return planFor(values, nullptr, true);
}

ConnectionPlan planConnection(const TConnectionInfo& values, const QStringList& odbcDrivers)
{
    return planFor(values, &odbcDrivers, true);
}

DbConnection::~DbConnection()
{
    close();
}

// The connection stays registered under the same name, and only the ownership of that name moves.
DbConnection::DbConnection(DbConnection&& other) noexcept
    : m_name(std::move(other.m_name)), m_driver(other.m_driver),
      m_values(std::move(other.m_values)), m_error(std::move(other.m_error))
{
    // A moved-from string has no promised content. The name must be empty, or the destructor of
    // `other` would close the connection this object now owns.
    other.m_name.clear();
    other.m_driver = DbDriver::None;
}

DbConnection& DbConnection::operator=(DbConnection&& other) noexcept
{
    if (this != &other) {
        // The old connection goes first: once m_name is overwritten, nothing could remove it from
        // QtSql any more. The test for self-assignment keeps an object from closing its own
        // connection here.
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

bool DbConnection::open(const TConnectionInfo& values)
{
    // Closed even when the new values turn out to be unusable, so after a failed open() there is
    // no open connection.
    close();
    m_error.clear();
    const ConnectionPlan plan = planConnection(values);
    if (!plan.error.isEmpty()) {
        m_error = plan.error;
        return false;
    }
    return openPlan(plan, values);
}

// Expects that this object holds no connection, since m_name is overwritten on success: open()
// closes first, and listDatabaseNames uses a fresh object. The plan must be one without an error.
bool DbConnection::openPlan(const ConnectionPlan& plan, const TConnectionInfo& values)
{
    if (!QSqlDatabase::isDriverAvailable(plan.params.driver)) {
        m_error =
            QStringLiteral("The database driver %1 is not installed.").arg(plan.params.driver);
        return false;
    }
    // SQLite (through QSQLITE or its ODBC driver alike) creates a missing file on open and reads
    // an empty one as a database without tables, and a project would then lose every object to
    // its next synchronisation: a file that is gone, empty or not a database is an error.
    if (!plan.databaseFile.isEmpty()) {
        // databaseFile is set for SQLite and Access only, so whatever is not Access is SQLite
        // here, through either driver.
        const bool sqlite = plan.kindName != platform::OdbcKindName(platform::OdbcKind::Access);
        m_error = DatabaseFileProblem(plan.databaseFile, sqlite);
        // Probing for a lock makes sense only for a file that passed the checks. It comes before
        // the open so that the user can see and cancel the wait.
        if (sqlite && m_error.isEmpty())
            m_error = WaitWhileSqliteLocked(plan.databaseFile);
        if (!m_error.isEmpty())
            return false;
    }

    const QString name = nextConnectionName();
    bool ok = false;
    QString driverMessage;
    {
        // The handle must be gone before removeDatabase below, so its error text is copied out
        // within the block.
        QSqlDatabase db = AddQtSqlDatabase(plan.params, name);
        ok = db.open();
        if (!ok)
            driverMessage = db.lastError().text().trimmed();
        // SQLite keeps the database's foreign keys only when the connection asks.
        else if (plan.params.driver == QLatin1String("QSQLITE") ||
                 (plan.params.driver == QLatin1String("QODBC") &&
                  platform::ConnectionStringValue(plan.params.database, QStringLiteral("Driver"))
                      .contains(QLatin1String("SQLite"), Qt::CaseInsensitive)))
            QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    if (!ok) {
        // A failed open leaves the name registered, so it is removed here; m_name was never set
        // and close() would not find it.
        QSqlDatabase::removeDatabase(name);
        QString what;
        switch (plan.driver) {
        case DbDriver::Sqlite:
            what = QStringLiteral("Cannot open the SQLite database.");
            break;
        case DbDriver::Postgres:
        case DbDriver::MySql:
            // For host db1 and the default port this reads "Cannot connect to the PostgreSQL
            // server db1:5432."
            what = QStringLiteral("Cannot connect to the %1 server %2:%3.")
                       .arg(plan.kindName, plan.params.host)
                       .arg(plan.params.port);
            break;
        default:
            what = plan.kindName == QLatin1String("ODBC")
                       ? QStringLiteral("Cannot connect to the ODBC data source.")
                       : QStringLiteral("Cannot connect to the %1 database.").arg(plan.kindName);
            break;
        }
        // The driver's reason stays; a password it repeats is masked.
        const QString detail = platform::MaskSecrets(driverMessage, plan.secrets);
        // A lock is told in its own words, without the general sentence in front; other reasons
        // follow that sentence.
        if (DriverMessageText(detail) != detail)
            m_error = DriverMessageText(detail);
        else
            m_error = detail.isEmpty() ? what : what + u' ' + detail;
        return false;
    }
    // The members change only after success, so isOpen() stays false after a failure.
    m_name = name;
    m_driver = plan.driver;
    m_values = values;
    return true;
}

QStringList listDatabaseNames(const TConnectionInfo& values, QString& error)
{
    error.clear();
    // Works on a copy, because type, connection string and database name are changed below for
    // this one connection.
    TConnectionInfo v = values;
    const QString type = v.dbType.trimmed();
    const bool pg = platform::IsStoredType(type, platform::dbtype::StoredPostgreSql);
    const bool my = platform::IsStoredType(type, platform::dbtype::StoredMySql);
    const bool ms = containsWord(type, "SQL Server");
    if (!pg && !my && !ms) {
        error =
            QStringLiteral("Listing the databases of a '%1' server is not supported.").arg(type);
        return {};
    }
    // Other texts containing "SQL Server" are brought to one spelling before planning.
    if (ms)
        v.dbType = QStringLiteral("Microsoft SQL Server");
    // Only the server is wanted: no database name unless PostgreSQL needs one to connect.
    v.dbConnStr.clear();
    // A PostgreSQL connection needs a database, and "postgres" is the one a server normally has. A
    // name the caller gave is kept.
    if (pg && v.dbName.trimmed().isEmpty())
        v.dbName = QStringLiteral("postgres");
    // The name is dropped even when given, so a database that does not exist yet cannot make the
    // connection fail.
    if (my)
        v.dbName.clear();
    // False lets the MySQL plan through without a database name. With the connection string
    // cleared above, host, port, user and password come from the fields alone.
    const ConnectionPlan plan = planFor(v, nullptr, false);
    if (!plan.error.isEmpty()) {
        error = plan.error;
        return {};
    }
    // Local, so its destructor closes the connection on each way out, early returns included.
    DbConnection connection;
    if (!connection.openPlan(plan, v)) {
        error = connection.errorText();
        return {};
    }
    // The block destroys the query before the connection is removed at the end of the function.
    QStringList names;
    {
        QSqlQuery q(connection.database());
        // The rows are read once from first to last, so the driver need not keep them for going
        // back.
        q.setForwardOnly(true);
        // The filtering and sorting are left to the server. For PostgreSQL, templates and
        // databases that refuse connections are left out while "postgres" itself stays; for SQL
        // Server the list starts at id 5.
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
            // The driver's message may repeat the password, so it is masked here as in openPlan.
            // An empty message gets a general text, because callers learn of the failure from
            // `error`.
            error = platform::MaskSecrets(q.lastError().text().trimmed(), plan.secrets);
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
    // Makes a second call harmless: open(), move assignment and the destructor all call this
    // without asking whether something is open.
    if (m_name.isEmpty())
        return;
    {
        // The false keeps QtSql from opening the connection just to hand it out. The handle lives
        // in its own block so that it is gone before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    // The empty name marks the object as closed. m_values and m_error are left, so the last values
    // and error text can still be read.
    m_name.clear();
    m_driver = DbDriver::None;
}

bool DbConnection::isOpen() const
{
    if (m_name.isEmpty())
        return false;
    // Asks QtSql rather than keeping a flag of its own; the false again avoids opening a
    // connection by the question.
    return QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase DbConnection::database() const
{
    if (m_name.isEmpty())
        return QSqlDatabase();
    // A handle shares the connection instead of copying it, so one kept by a caller stops working
    // after close().
    return QSqlDatabase::database(m_name, false);
}

} // namespace brimvale::engine
