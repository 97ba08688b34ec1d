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

// The file filter of the Access file dialog.
QString AccessFileFilter();

} // namespace brimvale::database
