#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/ConnectionString.h"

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

// The value quoters, the port check and the reading of connection strings are those of
// platform/ConnectionString.h.
using platform::ConnStrPair;
using platform::ParseConnectionString;
using platform::PortError;
using platform::QtSqlConnectionParams;
using platform::QuoteAdoValue;
using platform::QuoteOdbcValue;
using platform::ToQtSqlConnection;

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

// ---- Reading -------------------------------------------------------------------------------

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

} // namespace brimvale::database
