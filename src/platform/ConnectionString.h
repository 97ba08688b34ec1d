#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Connection strings, in their two syntaxes: OLE DB ("ADO": values may be enclosed in double
// quotes or apostrophes) and ODBC (values may be enclosed in braces). One tokenizer reads both,
// one rule says which keys hold a password, one quoter per syntax writes values, one check says
// whether a port text can be used, and one translation turns a connection string into what a
// QtSql connection is set up with. Everything here is text work: nothing connects.
namespace brimvale::platform
{

// ---- Reading -------------------------------------------------------------------------------

// One "key=value" pair as it stands in a connection string.
struct ConnStrPair {
    QString key;   // as written, blanks kept (compare with key.trimmed())
    QString value; // a delimited value without its delimiters, doubled closers turned into one;
                   // an undelimited value exactly as written
    QString raw;   // the whole segment as written, without the ";" that ends it
    qsizetype start = 0;      // where the segment starts in the text
    qsizetype valueStart = 0; // the value as written (with its delimiters): [valueStart,
    qsizetype valueEnd = 0;   // valueEnd)
};

// The pairs of a connection string in their order. A value in {}, "..." or '...' may hold ";"
// ("}}" inside braces and a doubled quote inside quotes stand for one character). Pieces
// without "=" are skipped; a delimiter that is never closed runs to the end of the text; what
// follows a closing delimiter up to the next ";" is dropped.
QList<ConnStrPair> ParseConnectionString(const QString& connStr);

// The value of the first pair whose trimmed key equals key, ignoring case; empty when none.
QString ConnectionStringValue(const QString& connStr, const QString& key);
// The same over pairs already read, for the first of several keys that is present.
QString LookupValue(const QList<ConnStrPair>& pairs, std::initializer_list<const char*> keys);
bool HasKey(const QList<ConnStrPair>& pairs, const char* key);

// ---- Passwords -----------------------------------------------------------------------------

// A password key is "PWD" or "Password" in any letter case, or any key whose name ends with
// "password" ("Jet OLEDB:Database Password").
bool IsPasswordKey(const QString& key);

// The connection string without its password pairs; every other pair is kept as written.
QString StripConnectionStringPassword(const QString& connectionString);

// The connection string with the value of every password pair replaced by "****", for display
// in trees, status bars and messages.
QString MaskConnectionStringPassword(const QString& connectionString);

// The passwords a connection string holds: each password pair's value, as read and as written.
QStringList ConnectionStringSecrets(const QString& connectionString);

// A driver's message with every occurrence of each secret (longest first) replaced by "****",
// so its reason survives and the password does not.
QString MaskSecrets(const QString& message, const QStringList& secrets);

// ---- Writing -------------------------------------------------------------------------------

// A value as an OLE DB connection string may hold it: values holding ";", starting with a quote
// or a brace, or with blanks at their ends are enclosed in double quotes (in apostrophes when they
// hold a double quote but no apostrophe; otherwise with the double quotes doubled). Other values,
// "=" and inner quotes included, are literal in that syntax and come back unchanged.
QString QuoteAdoValue(const QString& value);

// A value as an ODBC connection string may hold it: a value holding one of []{}(),;?*=!@,
// starting with a quote, or with blanks at its ends is enclosed in braces, every "}" inside written
// twice; other values come back unchanged.
QString QuoteOdbcValue(const QString& value);
// "key=" and the quoted value.
QString OdbcPair(const QString& key, const QString& value);
// The ODBC form of a driver name, always in braces.
QString OdbcDriverValue(const QString& name);

// ---- Ports ---------------------------------------------------------------------------------

// The message for a port text that cannot be used: empty for an empty text or a whole number
// from 1 to 65535.
QString PortError(const QString& portText);
// The port of a port text: defaultPort for an empty text. False, with PortError and the text in
// error, for one that cannot be used.
bool ReadPort(const QString& portText, int defaultPort, int& port, QString& error);

// ---- QtSql ---------------------------------------------------------------------------------

// What a QtSql connection is set up with.
struct QtSqlConnectionParams {
    QString driver; // "QODBC", "QPSQL", "QMYSQL" or "QSQLITE"
    QString host;
    int port = -1;    // -1: not set
    QString database; // QODBC: the connection string Qt's ODBC driver hands on; QSQLITE: the file
    QString user;
    QString password;
    QString options; // QSqlDatabase::setConnectOptions
};

// The database kinds reached through an ODBC driver of their own.
enum class OdbcKind { SqlServer, Oracle, Access };
QString OdbcKindName(OdbcKind kind);

// Where and who, for a server kind.
struct ServerTarget {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
};

// How a connection string is translated.
struct QtSqlTranslation {
    // Driver strings for PostgreSQL, MySQL / MariaDB and SQLite are opened through Qt's own
    // drivers; otherwise they go to QODBC as written.
    bool nativeDrivers = true;
    // The installed ODBC drivers that the OLE DB providers of SQL Server, Oracle and Access are
    // mapped to; without a list, the usual driver name of each kind is written.
    std::optional<QStringList> odbcDrivers;
    // Folder that relative SQLite files are resolved against; empty: left relative.
    QString baseFolder;
};

// The ODBC connection for a kind (SQL Server: trusted login without a user; the port 1433
// when empty). False with error when the kind's driver is missing or a value is unusable.
bool OdbcKindConnection(OdbcKind kind, const ServerTarget& target, const QtSqlTranslation& how,
                        QtSqlConnectionParams& params, QString& error);

// Translates an OLE DB or ODBC connection string to a QtSql connection. False, with a message
// in error, for a port that is not a whole number from 1 to 65535, a provider without a
// translation and a string naming nothing to open. Messages never hold the password.
bool ToQtSqlConnection(const QString& connStr, QtSqlConnectionParams& params, QString& error,
                       const QtSqlTranslation& how = {});

// The login timeout every translated connection gets, in seconds.
inline constexpr int kConnectTimeoutSeconds = 10;
// How long a call of the SQLite ODBC driver waits for a lock another program holds before it
// fails, in milliseconds: the "Timeout" a connection string of that driver is given when
// neither it nor its data source sets one (the driver's own default is 100 seconds). QSQLITE
// keeps its default of 5 seconds.
inline constexpr int kSqliteBusyTimeoutMs = 3000;
QString NativeConnectOptions(const QString& qtDriver);

} // namespace brimvale::platform
