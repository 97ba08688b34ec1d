#pragma once

#include "database/ConnectionStrings.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace brimvale::database
{

// The database clients found on this machine, detected once at start-up. A server kind counts
// as installed when its ODBC driver is registered with unixODBC and its library exists, and
// the Qt SQL driver the workbench opens it with is there too.
struct InstalledClients {
    bool sqlServer = false;
    bool mySql = false;
    bool oracle = false;
    QString sqlServerProvider; // "SQLNCLI11" or "SQLNCLI10"; empty without a native client
    QString mySqlDriverName;   // the driver found, or the last name tried
};

// Reads a local-machine value in its registry form (platform::ReadLocalMachineString).
using LocalMachineReader = std::function<QString(const QString& keyPath, const QString& name)>;
LocalMachineReader SystemLocalMachineReader();

// A SQL Server native client whose ODBC driver library exists.
bool FindSQLNativeClient(QString& provider);
bool FindSQLNativeClient(QString& provider, const LocalMachineReader& read);
// The first MySQL ODBC driver registered as installed, and whether its library exists. The
// MariaDB connector, which serves MySQL servers as well, is tried after the MySQL drivers.
bool FindMySQLDriver(QString& driverName);
bool FindMySQLDriver(QString& driverName, const LocalMachineReader& read);
// An Oracle client: ORACLE_HOME names an existing folder.
bool HasOracleHome();

// The library of a registered ODBC driver as a file that exists, or an empty text. A bare
// library name ("libmaodbc.so") is looked for in the driver folders of unixODBC.
QString ExistingDriverLibrary(const QString& driverName);
QString ExistingDriverLibrary(const QString& driverName, const LocalMachineReader& read);

// Whether Qt has the SQL driver plugin (QSqlDatabase::drivers()).
bool QtSqlDriverAvailable(const QString& driver);

// Detection with the Qt SQL drivers given (QSqlDatabase::drivers() for the real one): a kind
// whose Qt driver is missing is not offered even when its ODBC client is there.
InstalledClients DetectInstalledClients(const QStringList& qtDrivers);
InstalledClients DetectInstalledClients(const QStringList& qtDrivers,
                                        const LocalMachineReader& read);
InstalledClients DetectInstalledClients();

// The entries of the database-type list, in order; a server kind only when its client exists.
QStringList DatabaseTypeList(const InstalledClients& clients);

// The client names the connection-string templates use.
ClientNames ClientNamesOf(const InstalledClients& clients);

} // namespace brimvale::database
