#pragma once

#include <QString>
#include <QStringList>

namespace brimvale::platform
{

// The machine's ODBC configuration through unixODBC (odbcinst.ini / odbc.ini, honouring
// ODBCSYSINI and ODBCINI). unixODBC caches what it read, so set those variables before the
// first call in a process.

// Names of the configured data sources (user and system), in the order the driver manager
// lists them.
QStringList OdbcDataSourceNames();
// Names of the installed drivers (the sections of odbcinst.ini).
QStringList OdbcDriverNames();
// The "Driver" value (the library) of an installed driver; empty when unknown.
QString OdbcDriverLibrary(const QString& driverName);

// The local-machine look-ups in their registry form, mapped onto the ODBC ini files:
//   "SOFTWARE\ODBC\ODBCINST.INI\ODBC Drivers", <driver>  -> "Installed" when installed
//   "SOFTWARE\ODBC\ODBCINST.INI\<driver>", <value>       -> the value in odbcinst.ini
//   "SOFTWARE\ODBC\ODBC.INI\ODBC Data Sources", <dsn>    -> the data source's driver
//   "SOFTWARE\ODBC\ODBC.INI\<dsn>", <value>              -> the value in odbc.ini
// Key paths are matched without regard to letter case, "\" or "/" as separator. Anything
// else, or a missing key or value, gives an empty text.
QString ReadLocalMachineString(const QString& keyPath, const QString& valueName);

} // namespace brimvale::platform
