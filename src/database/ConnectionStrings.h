#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class QSqlDatabase;

namespace brimvale::database
{

// ---- The Database page's values ------------------------------------------------------------

// What the connection strings are built from: the texts of the Database page's fields.
struct ConnectionFields {
    QString dbType;            // cbDbType: "Microsoft Access", "Microsoft SQL Server", ...
    QString file;              // FileOpenEdit: the Access file
    QString mapPath;           // edMappath: the Access folder relative to the site
    QString server;            // cbDbServer
    QString port;              // edDbPort
    QString database;          // cbDbName
    QString schema;            // cbSchema
    QString oracleServiceName; // edOracleServiceName
    bool oracleDirect = false; // chkOracleDirect
    QString dsn;               // edDSN
    QString uid;               // edUID
    QString pwd;               // edPWD
    QString connStr;           // edConnStr: a raw connection string
};

// Client names found at start-up and used in the templates.
struct ClientNames {
    QString mySqlDriverName;   // newest installed MySQL ODBC driver
    QString sqlServerProvider; // "SQLNCLI11" or "SQLNCLI10"
};

// ---- Building ------------------------------------------------------------------------------

// Every double quote written twice (VBScript string escaping).
QString DoubleQuotes(const QString& text);

// A value as an OLE DB connection string may hold it: values holding ";", starting with a
// quote or with blanks around them are enclosed in double quotes (in apostrophes when they
// hold a double quote but no apostrophe; otherwise with the double quotes doubled). Other
// values, "=" and inner quotes included, are literal in that syntax and come back unchanged.
QString QuoteAdoValue(const QString& value);
// The same for ODBC: values holding ";", "=", "{" or "}" or with blanks around them are
// enclosed in braces, a closing brace inside written twice.
QString QuoteOdbcValue(const QString& value);

// The site connection string: the VBScript string expression the generated site opens the
// database with. Empty for a type it does not handle. Values typed in the fields are quoted
// for the connection-string syntax, so they cannot add keys.
QString SiteConnectionString(const ConnectionFields& fields, const ClientNames& clients);
// The same text for display in the memo: every password shown as "****".
QString MaskedSiteConnectionString(const ConnectionFields& fields, const ClientNames& clients);

// The connection string the workbench itself opens the database with (ADO or ODBC form, not
// quoted). withDatabase adds the database name for SQL Server and MySQL.
QString WorkbenchConnectionString(const ConnectionFields& fields, const ClientNames& clients,
                                  bool withDatabase);

// The database name that the page's fields stand for.
QString GetDatabaseName(const ConnectionFields& fields);

// The message for a port text that cannot be used: empty for an empty text or a whole
// number from 1 to 65535.
QString PortError(const QString& portText);

// ---- Reading -------------------------------------------------------------------------------

// One "key=value" pair of a connection string. The key is as written (blanks kept); a quoted
// value is given without its quotes and with doubled closing quotes turned into one.
struct ConnStrPair {
    QString key;
    QString value;
};

// The pairs of a connection string in their order. Values in {}, "..." or '...' may hold ";".
// A malformed string gives what can be read: pieces without "=" are skipped, a quote that is
// never closed runs to the end of the text.
QList<ConnStrPair> ParseConnectionString(const QString& connStr);

// The value of the first pair whose key equals key, ignoring case; empty when there is none.
// A key written with blanks before it is not found.
QString ConnStrValue(const QString& connStr, const QString& key);

// Whether the connection string holds options the page's fields cannot show.
bool HasExtraConnOptions(const QString& connStr);

// What the project stores about its database, as the page is filled from it.
struct StoredConnection {
    QString databaseType;     // DatabaseType
    QString connectionString; // ConnectionString
    QString databaseName;     // DatabaseName
    QString userId;           // UserId
    QString password;         // Password
    QString databasePath;     // DatabasePath
    QString physicalPath;     // PhysicalPath
    QString schema;           // Schema
    QString oracleDirect;     // the engine setting "OracleDirect", as text
};

// How the page is filled from a stored connection.
struct PageFill {
    // The entry of the type list to select (spelled as in the list); empty selects nothing.
    QString selectType;
    // objectName of the field -> its new text, in the order they are filled. Fields that are
    // not listed keep their text.
    QList<QPair<QString, QString>> fields;
    // Set for Oracle: the new state of chkOracleDirect.
    std::optional<bool> oracleDirect;
};

// The reverse mapping: the type to select and the fields to fill for a stored connection.
// typeList is the page's list of type texts.
PageFill ReverseMapConnection(const StoredConnection& stored, const QStringList& typeList,
                              const ClientNames& clients);

// ---- The workbench's own connections -------------------------------------------------------

// A connection string translated to a QtSql connection.
struct QtSqlConnectionParams {
    QString driver; // "QODBC", "QPSQL", "QMYSQL" or "QSQLITE"
    QString host;
    int port = -1;    // -1: the driver's default port
    QString database; // for QODBC the whole ODBC connection string
    QString user;
    QString password;
    QString options; // QSqlDatabase::setConnectOptions
};

// Translates an ADO or ODBC connection string (the workbench string or a stored one) to a
// QtSql connection. Drivers for PostgreSQL, MySQL / MariaDB and SQLite are opened through
// Qt's own drivers, everything else through ODBC. False, with a message in error, for a port
// that is not a whole number from 1 to 65535 and for a string naming nothing to open.
// Messages never hold the password.
bool ToQtSqlConnection(const QString& connStr, QtSqlConnectionParams& params, QString& error);

// Adds a QtSql connection named connectionName, set up from params but not opened.
QSqlDatabase AddQtSqlDatabase(const QtSqlConnectionParams& params, const QString& connectionName);

} // namespace brimvale::database
