#include "database/InstalledClients.h"

#include "platform/OdbcInventory.h"

#include <QDir>
#include <QFileInfo>

namespace brimvale::database
{

namespace
{

bool DriverLibraryExists(const QString& driverName)
{
    const QString library = platform::ReadLocalMachineString(
        QStringLiteral("SOFTWARE\\ODBC\\ODBCINST.INI\\") + driverName, QStringLiteral("Driver"));
    return !library.isEmpty() && QFileInfo(library).isFile();
}

} // namespace

bool FindSQLNativeClient(QString& provider)
{
    const struct {
        const char* driver;
        const char* provider;
    } clients[] = {
        {"SQL Server Native Client 11.0", "SQLNCLI11"},
        {"SQL Server Native Client 10.0", "SQLNCLI10"},
    };
    for (const auto& client : clients) {
        if (DriverLibraryExists(QString::fromLatin1(client.driver))) {
            provider = QString::fromLatin1(client.provider);
            return true;
        }
    }
    return false;
}

bool FindMySQLDriver(QString& driverName)
{
    static const char* const names[] = {
        "MySQL ODBC 5.3 Unicode Driver", "MySQL ODBC 5.3 ANSI Driver",
        "MySQL ODBC 5.2 Unicode Driver", "MySQL ODBC 5.2 ANSI Driver",
        "MySQL ODBC 5.2w Driver",        "MySQL ODBC 5.2a Driver",
        "MySQL ODBC 5.1 Driver",         "MySQL ODBC 3.51 Driver",
    };
    for (const char* name : names) {
        driverName = QString::fromLatin1(name);
        const QString state = platform::ReadLocalMachineString(
            QStringLiteral("SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"), driverName);
        if (state == QLatin1String("Installed"))
            return DriverLibraryExists(driverName);
    }
    return false;
}

bool HasOracleHome()
{
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    return !home.isEmpty() && QDir(home).exists();
}

InstalledClients DetectInstalledClients()
{
    InstalledClients clients;
    clients.sqlServer = FindSQLNativeClient(clients.sqlServerProvider);
    clients.mySql = FindMySQLDriver(clients.mySqlDriverName);
    clients.oracle = HasOracleHome();
    return clients;
}

QStringList DatabaseTypeList(const InstalledClients& clients)
{
    QStringList types{QStringLiteral("Microsoft Access")};
    if (clients.sqlServer)
        types << QStringLiteral("Microsoft SQL Server");
    if (clients.mySql)
        types << QStringLiteral("MySQL");
    if (clients.oracle)
        types << QStringLiteral("Oracle");
    types << QStringLiteral("ODBC") << QStringLiteral("Connection String");
    return types;
}

} // namespace brimvale::database
