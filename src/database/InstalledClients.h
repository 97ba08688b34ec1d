#pragma once

#include <QString>
#include <QStringList>

namespace brimvale::database
{

// The database clients found on this machine, detected once at start-up.
struct InstalledClients {
    bool sqlServer = false;
    bool mySql = false;
    bool oracle = false;
    QString sqlServerProvider; // "SQLNCLI11" or "SQLNCLI10"; empty without a native client
    QString mySqlDriverName;   // the driver found, or the last name tried
};

// A SQL Server native client whose ODBC driver library exists.
bool FindSQLNativeClient(QString& provider);
// The first MySQL ODBC driver registered as installed, and whether its library exists.
bool FindMySQLDriver(QString& driverName);
// An Oracle client: ORACLE_HOME names an existing folder.
bool HasOracleHome();

InstalledClients DetectInstalledClients();

// The entries of the database-type list, in order; a server kind only when its client exists.
QStringList DatabaseTypeList(const InstalledClients& clients);

} // namespace brimvale::database
