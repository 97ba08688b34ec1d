#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Opens the project's database from the engine's connection values.
//
// Which database a set of values opens (first rule that holds; type texts ignore case):
//   - dbType "SQLITE": the SQLite file dbPhyPath through QSQLITE.
//   - dbType "CONNECTIONSTRING" whose connection string has "Provider=SQLite": the file named by
//     its "Data Source" (or "Database") key through QSQLITE. Example:
//     "Provider=SQLite;Data Source=/srv/data/shop.db".
//   - dbType "CONNECTIONSTRING" otherwise: dbConnStr is an ODBC connection string, passed to
//     QODBC unchanged (for example "Driver=SQLite3;Database=/srv/data/shop.db" or
//     "DSN=Shop;UID=web;PWD=secret").
//   - dbType "ODBC": dbName is the ODBC data source name; dbUID and dbPWD are the user and
//     password. The connection string is built here: each value is enclosed in {} when it
//     holds a character that would end or start a key (";", "=", "{", blanks at the ends...),
//     so a value can never add keys. A value holding "}" cannot be passed safely and is
//     refused with an error.
//   - "ACCESS", "Microsoft SQL Server", "MySQL", "Oracle", "PostgreSQL", any other text: not
//     supported yet; open() fails with "Database type '<dbType>' is not supported yet."
// Error texts never contain the password: when a driver's message repeats it, the driver's
// message is left out.
namespace brimvale::engine
{

// The connection values the engine's ConnectDatabase receives, in its order. Texts that are
// not set are empty.
struct ConnectionValues {
    QString dbName;
    QString dbType;
    QString dbPath;
    QString dbPhyPath;
    bool dbUseServerMappath = false;
    QString dbConnStr;
    QString dbSchema;
    QString dbHost;
    QString dbPort;
    QString dbUID;
    QString dbPWD;
    QString dbSID;
    QString dbConnectMethod;
    QString URL;
    QString Encoding;
};

enum class DbDriver { None, Sqlite, Odbc };

// What open() will hand to QtSql, worked out without touching a driver, so it can be tested.
// `databaseName` may hold the password: never show or log it. `error` is non-empty when the
// values cannot be opened.
struct ConnectionPlan {
    DbDriver driver = DbDriver::None;
    QString qtDriverName; // "QSQLITE", "QODBC"
    QString databaseName; // what QSqlDatabase::setDatabaseName receives
    QString connectOptions;
    QStringList secrets; // texts that must never appear in messages (passwords)
    QString error;
};

ConnectionPlan planConnection(const ConnectionValues& values);

// ODBC connection-string helpers.
struct ConnStrPair {
    QString key;   // as written, blanks trimmed
    QString value; // braces removed ("{a;b}" gives a;b)
    QString raw;   // the whole "key=value" segment as written
};
// Splits "k1=v1;k2={v;2}" into its pairs; a "{...}" value may hold ";" (a "}}" inside braces
// stands for one "}"). Empty segments are skipped.
QList<ConnStrPair> parseConnectionString(const QString& connStr);
// The value of a key (ignoring case), braces removed; empty when absent.
QString connectionStringValue(const QString& connStr, const QString& key);
// One "key=value" segment for an ODBC connection string: the value as is when it is plain,
// else enclosed in {}. Returns false (and leaves `out` empty) when the value holds "}" or a
// NUL character, which no driver reads back reliably.
bool odbcKeyValue(const QString& key, const QString& value, QString& out);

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
    bool open(const ConnectionValues& values);
    void close();

    bool isOpen() const;
    DbDriver driver() const { return m_driver; }
    const QString& connectionName() const { return m_name; }
    // A handle on the open database (an invalid one when closed). Do not keep copies beyond
    // the life of this object.
    QSqlDatabase database() const;
    const ConnectionValues& values() const { return m_values; }
    const QString& errorText() const { return m_error; }

private:
    QString m_name;
    DbDriver m_driver = DbDriver::None;
    ConnectionValues m_values;
    QString m_error;
};

// Removes every text of `secrets` from a driver's message: returns `message` unchanged when
// none occurs in it, else `fallback`.
QString withoutSecrets(const QString& message, const QStringList& secrets, const QString& fallback);

} // namespace brimvale::engine
