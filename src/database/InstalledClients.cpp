/*
 * Detects which database clients this machine offers and turns the result into the entries of the
 * database-type list. Driver lookups go through a LocalMachineReader, and the overloads without
 * one pass in the system reader, so the same rules can run against other data. A driver counts
 * only when its registered library resolves to an existing file, while Oracle is judged by an
 * environment variable. DetectInstalledClients joins these findings with the Qt driver list, and
 * DatabaseTypeList and ClientNamesOf then read the filled InstalledClients.
 */
#include "database/InstalledClients.h"

#include "database/DbKinds.h"

#include "platform/OdbcInventory.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

namespace brimvale::database
{

namespace
{

// Under this key each driver name is itself a value whose text is compared with "Installed"; the
// library path sits in a separate key named after the driver.
const QString kDriversKey = QStringLiteral("SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers");

bool DriverLibraryExists(const QString& driverName, const LocalMachineReader& read)
{
    return !ExistingDriverLibrary(driverName, read).isEmpty();
}

} // namespace

LocalMachineReader SystemLocalMachineReader()
{
    return [](const QString& keyPath, const QString& name) {
        return platform::ReadLocalMachineString(keyPath, name);
    };
}

QString ExistingDriverLibrary(const QString& driverName)
{
    return ExistingDriverLibrary(driverName, SystemLocalMachineReader());
}

QString ExistingDriverLibrary(const QString& driverName, const LocalMachineReader& read)
{
    const QString library = read(QStringLiteral("SOFTWARE\\ODBC\\ODBCINST.INI\\") + driverName,
                                 QStringLiteral("Driver"));
    // A driver that is not registered shows up here as an empty text, so callers need no separate
    // registration test.
    if (library.trimmed().isEmpty())
        return QString();
    const QFileInfo info(library.trimmed());
    // An absolute path is final: if that file is missing, the folders below are not searched for
    // the same name.
    if (info.isAbsolute())
        return info.isFile() ? info.filePath() : QString();
    // unixODBC hands a bare name to the dynamic loader; these are the folders Debian's driver
    // packages install into.
    static const char* const folders[] = {
        "/usr/lib/x86_64-linux-gnu/odbc",
        "/usr/lib/aarch64-linux-gnu/odbc",
        "/usr/lib/x86_64-linux-gnu",
        "/usr/lib/aarch64-linux-gnu",
        "/usr/lib/odbc",
        "/usr/local/lib",
        "/usr/lib",
    };
    // The first folder holding the file wins, so the order of the array decides between several
    // copies.
    for (const char* folder : folders) {
        const QFileInfo candidate(QDir(QLatin1String(folder)), library.trimmed());
        if (candidate.isFile())
            return candidate.filePath();
    }
    return QString();
}

bool QtSqlDriverAvailable(const QString& driver)
{
    return QSqlDatabase::drivers().contains(driver);
}

bool FindSQLNativeClient(QString& provider)
{
    return FindSQLNativeClient(provider, SystemLocalMachineReader());
}

bool FindSQLNativeClient(QString& provider, const LocalMachineReader& read)
{
    const struct {
        const char* driver;
        const char* provider;
    } clients[] = {
        {"SQL Server Native Client 11.0", "SQLNCLI11"},
        {"SQL Server Native Client 10.0", "SQLNCLI10"},
    };
    // The newer client is tried first. When neither library exists, provider keeps the value the
    // caller gave it.
    for (const auto& client : clients) {
        if (DriverLibraryExists(QString::fromLatin1(client.driver), read)) {
            provider = QString::fromLatin1(client.provider);
            return true;
        }
    }
    return false;
}

bool FindMySQLDriver(QString& driverName)
{
    return FindMySQLDriver(driverName, SystemLocalMachineReader());
}

bool FindMySQLDriver(QString& driverName, const LocalMachineReader& read)
{
    static const char* const names[] = {
        "MySQL ODBC 5.3 Unicode Driver",
        "MySQL ODBC 5.3 ANSI Driver",
        "MySQL ODBC 5.2 Unicode Driver",
        "MySQL ODBC 5.2 ANSI Driver",
        "MySQL ODBC 5.2w Driver",
        "MySQL ODBC 5.2a Driver",
        "MySQL ODBC 5.1 Driver",
        "MySQL ODBC 3.51 Driver",
        "MariaDB Unicode",
        "MariaDB ODBC 3.1 Driver",
        "MariaDB",
    };
    QString lastMySqlName;
    for (const char* name : names) {
        const QString candidate = QString::fromLatin1(name);
        // Remembers the last name that is not a MariaDB one, so a search that finds nothing
        // reports "MySQL ODBC 3.51 Driver" although "MariaDB" is tried last.
        if (!candidate.startsWith(QLatin1String("MariaDB")))
            lastMySqlName = candidate;
        const QString state = read(kDriversKey, candidate);
        // The search ends at the first registered name even if its library is missing; driverName
        // is then set and the result is false.
        if (state == QLatin1String("Installed")) {
            driverName = candidate;
            return DriverLibraryExists(candidate, read);
        }
    }
    driverName = lastMySqlName;
    return false;
}

bool HasOracleHome()
{
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    // The empty test must stay: QDir treats an empty path as the current folder, which would pass
    // as existing.
    return !home.isEmpty() && QDir(home).exists();
}

InstalledClients DetectInstalledClients(const QStringList& qtDrivers)
{
    return DetectInstalledClients(qtDrivers, SystemLocalMachineReader());
}

InstalledClients DetectInstalledClients(const QStringList& qtDrivers,
                                        const LocalMachineReader& read)
{
    const bool odbc = qtDrivers.contains(QLatin1String("QODBC"));
    InstalledClients clients;
    // The finder stands left of && because it also fills the provider name. With the operands
    // swapped, a missing Qt driver would skip the call and leave the name empty; the MySQL line
    // below follows the same order.
    clients.sqlServer = FindSQLNativeClient(clients.sqlServerProvider, read) && odbc;
    clients.mySql = FindMySQLDriver(clients.mySqlDriverName, read) &&
                    qtDrivers.contains(QLatin1String("QMYSQL"));
    clients.oracle = HasOracleHome() && odbc;
    return clients;
}

InstalledClients DetectInstalledClients()
{
    return DetectInstalledClients(QSqlDatabase::drivers());
}

QStringList DatabaseTypeList(const InstalledClients& clients)
{
    // Access, ODBC and the connection string need no detected client, so the list is never empty
    // and starts with Access.
    QStringList types{dbtype::ListAccess};
    if (clients.sqlServer)
        types << dbtype::ListSqlServer;
    if (clients.mySql)
        types << dbtype::ListMySql;
    if (clients.oracle)
        types << dbtype::ListOracle;
    types << dbtype::ListOdbc << dbtype::ListConnStr;
    return types;
}

ClientNames ClientNamesOf(const InstalledClients& clients)
{
    ClientNames names;
    names.mySqlDriverName = clients.mySqlDriverName;
    names.sqlServerProvider = clients.sqlServerProvider;
    return names;
}

} // namespace brimvale::database
