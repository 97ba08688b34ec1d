#pragma once

#include <QString>
#include <QStringList>

namespace brimvale::database
{

// The rules behind the Database page's lookup lists.

// The server history as the server drop-down lists it: the stored entries, then "localhost"
// when no entry equals it (ignoring case).
QStringList ServerHistoryItems(const QStringList& history);

// The server kind and port the database-name list asks with: "MySQL" and the trimmed port or
// "3306", "SQL Server" and the trimmed port or "1433". False for other types.
bool DatabaseListKind(const QString& dbType, const QString& port, QString& kind, QString& usedPort);

// The server argument for an Oracle connection: the trimmed service name, or with the direct
// switch on, server ":" port (or 1521) ":" and the service name prefixed with "sn=" unless it
// already begins with "sid=" or "sn=".
QString OracleServerArgument(const QString& server, const QString& port, const QString& serviceName,
                             bool direct);

// The rows of the connection fields a database type shows. direct: the Oracle direct switch is
// on (a direct connection names its server and port).
struct ConnectionRows {
    bool file = false;        // the Access file and its folder
    bool server = false;      // the server and its port
    bool dsn = false;         // the system DSN
    bool serviceName = false; // the Oracle service name
    bool user = false;
    bool password = false;
    bool database = false;
    bool schema = false;
    bool connStr = false; // the raw connection string
};
ConnectionRows ConnectionRowsFor(const QString& dbType, bool direct);

// The file filter of the Access file dialog.
QString AccessFileFilter();

} // namespace brimvale::database
