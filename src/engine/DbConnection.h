#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "engine/ConnectionInfo.h"
#include "platform/ConnectionString.h"

// Opens the project's database from the engine's connection values.
//
// Which database a set of values opens (first rule that holds; type texts ignore case):
//   - dbType "SQLITE": the SQLite file dbPhyPath through QSQLITE.
//   - dbType "PostgreSQL": the server dbHost (port dbPort, 5432 when empty), database dbName,
//     user dbUID, password dbPWD through QPSQL. A value that is empty is taken from the keys of
//     dbConnStr when it has them (Server, Port, Database, Uid, Pwd: the form the Database page
//     stores). The schema list is dbSchema (see SchemaReader.h).
//   - dbType "MySQL": the same through QMYSQL, port 3306 when empty; a MariaDB server too.
//   - dbType containing "SQL Server" ("Microsoft SQL Server"), "Oracle", "ACCESS": through the
//     installed ODBC driver for that kind (FreeTDS or another "SQL Server" driver; an "Oracle"
//     driver; MDBTools or another "Access" driver), found in unixODBC's driver list. Without
//     one, open() fails with "No driver for <kind> is installed.".
//   - dbType "CONNECTIONSTRING" whose connection string has "Provider=SQLite": the file named by
//     its "Data Source" (or "Database") key through QSQLITE. Example:
//     "Provider=SQLite;Data Source=/srv/data/shop.db".
//   - dbType "CONNECTIONSTRING" with an OLE DB provider for SQL Server (SQLOLEDB, SQLNCLI...),
//     Oracle (OraOLEDB) or Access (Microsoft.Jet / Microsoft.ACE): its values are handed to
//     that kind's ODBC driver as above.
//   - dbType "CONNECTIONSTRING" otherwise: dbConnStr is an ODBC connection string, passed to
//     QODBC with its values quoted (for example "Driver={PostgreSQL Unicode};Server=db;
//     Database=shop" or "DSN=Shop;UID=web;PWD=secret"). A relative "Database" of the SQLite
//     ODBC driver is resolved against baseFolder (the project's folder), as the demo stores
//     "Driver={SQLite3};Database=demo.db".
//   - dbType "ODBC": dbName is the ODBC data source name; dbUID and dbPWD are the user and
//     password.
//   - any other text: open() fails with "Database type '<dbType>' is not supported yet."
// A database kept in one file (SQLite through QSQLITE, its ODBC driver or a data source of it;
// Access) whose file does not exist is not opened: open() fails with "The database file
// '<file>' does not exist." and nothing is created. A statement on a SQLite database waits a
// few seconds for a lock another program holds (platform::kSqliteBusyTimeoutMs), then fails.
// Connection strings are built and translated by platform/ConnectionString.h: each value is
// quoted for its syntax, so a value can never add keys.
// A port is used only when it is a whole number from 1 to 65535; any other text is an error,
// never the driver's default port.
// Error texts never contain the password: where a driver's message repeats it, it is masked.
namespace brimvale::engine
{

enum class DbDriver { None, Sqlite, Odbc, Postgres, MySql };

// What open() will hand to QtSql, worked out without touching a driver, so it can be tested.
// `params` may hold the password: never show or log it. `error` is non-empty when the values
// cannot be opened.
struct ConnectionPlan {
    DbDriver driver = DbDriver::None;
    platform::QtSqlConnectionParams params; // QPSQL and QMYSQL: the port is always set
    QString kindName;    // "PostgreSQL", "MySQL", "Microsoft SQL Server", ... for messages
    QStringList secrets; // texts that must never appear in messages (passwords)
    // The file of a database kept in one file (SQLite, Access); empty for the server kinds.
    QString databaseFile;
    QString error;
};

// Why the database file of a kind kept in one file cannot be opened: missing, not a file,
// empty, or (with `sqlite`) not a SQLite database; empty when it can. SQLite would read an
// empty or missing file as a database without tables.
QString DatabaseFileProblem(const QString& file, bool sqlite);
// Waits, as engine/Waits.h shows a wait, while another program keeps the SQLite database locked
// for a write: for as long as a statement waits (SqliteLockWaitMilliseconds), or a minute where
// the wait is shown to the user, who may cancel it. Empty when it is free, else why not ("The
// database is locked by another program.", or the user cancelled the wait).
inline constexpr int SqliteLockWaitMilliseconds = platform::kSqliteBusyTimeoutMs;
inline constexpr int ShownSqliteLockWaitMilliseconds = 60000;
QString WaitWhileSqliteLocked(const QString& file);

// `odbcDrivers` is the list of installed ODBC driver names (the one-argument form reads
// unixODBC's list when the values need it).
ConnectionPlan planConnection(const TConnectionInfo& values);
ConnectionPlan planConnection(const TConnectionInfo& values, const QStringList& odbcDrivers);

// The databases of a server, for the Database page's list. dbType names the kind: "MySQL"
// (also MariaDB), "PostgreSQL", or one containing "SQL Server"; dbHost, dbPort, dbUID and
// dbPWD say where and who. dbName is not needed (PostgreSQL connects to its "postgres"
// database, or to dbName when given). System databases are left out; the names come sorted.
// On failure the list is empty and `error` says why (without the password).
QStringList listDatabaseNames(const TConnectionInfo& values, QString& error);

// What the program says for a driver's message: SQLite's "database is locked" and "database
// table is locked" (through QSQLITE or its ODBC driver, once the busy timeout has passed)
// become "The database is locked by another program."; any other message stays as it is.
QString DriverMessageText(const QString& driverMessage);

// Adds a QtSql connection named connectionName, set up from params but not opened.
QSqlDatabase AddQtSqlDatabase(const platform::QtSqlConnectionParams& params,
                              const QString& connectionName);

// One open database connection under a unique QtSql connection name. Closing (or destroying)
// closes the database and removes the connection; QSqlQuery objects on it must be gone first.
class DbConnection
{
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;
    DbConnection(DbConnection&& other) noexcept;
    DbConnection& operator=(DbConnection&& other) noexcept;

    // Closes what was open, then opens from the values. False: errorText() says why.
    bool open(const TConnectionInfo& values);
    void close();

    bool isOpen() const;
    DbDriver driver() const { return m_driver; }
    const QString& connectionName() const { return m_name; }
    // A handle on the open database (an invalid one when closed). Do not keep copies beyond
    // the life of this object.
    QSqlDatabase database() const;
    const TConnectionInfo& values() const { return m_values; }
    const QString& errorText() const { return m_error; }

private:
    friend QStringList listDatabaseNames(const TConnectionInfo& values, QString& error);
    bool openPlan(const ConnectionPlan& plan, const TConnectionInfo& values);

    QString m_name;
    DbDriver m_driver = DbDriver::None;
    TConnectionInfo m_values;
    QString m_error;
};

} // namespace brimvale::engine
