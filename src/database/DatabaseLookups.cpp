/*
 * Turns plain strings, mostly a database type and a few field texts, into what the Database page's
 * lists and connection code need. The functions hold no state and do not call one another, so they
 * can run in any order. Types are compared with the dbtype constants, and blank ports fall back to
 * the server's usual one.
 */
#include "database/DatabaseLookups.h"

#include "database/DbKinds.h"

namespace brimvale::database
{

QStringList ServerHistoryItems(const QStringList& history)
{
    QStringList items = history;
    const QString local = QStringLiteral("localhost");
    if (!items.contains(local, Qt::CaseInsensitive))
        items << local;
    return items;
}

bool DatabaseListKind(const QString& dbType, const QString& port, QString& kind, QString& usedPort)
{
    const QString p = port.trimmed();
    if (dbType == dbtype::ListMySql) {
        kind = dbtype::StoredMySql;
        usedPort = p.isEmpty() ? QStringLiteral("3306") : p;
        return true;
    }
    if (IsSqlServerType(dbType)) {
        kind = QStringLiteral("SQL Server");
        // A port of " 1450 " gives "1450", and a blank one gives "1433".
        usedPort = p.isEmpty() ? QStringLiteral("1433") : p;
        return true;
    }
    kind.clear();
    usedPort.clear();
    return false;
}

QString OracleServerArgument(const QString& server, const QString& port, const QString& serviceName,
                             bool direct)
{
    const QString service = serviceName.trimmed();
    if (!direct)
        return service;
    const QString p = port.trimmed().isEmpty() ? QStringLiteral("1521") : port.trimmed();
    const bool prefixed =
        service.startsWith(QLatin1String("sid=")) || service.startsWith(QLatin1String("sn="));
    // Server "db1", a blank port and service "orcl" give "db1:1521:sn=orcl", while "sid=orcl"
    // stays unprefixed.
    return server + u':' + p + u':' + (prefixed ? service : QStringLiteral("sn=") + service);
}

ConnectionRows ConnectionRowsFor(const QString& dbType, bool direct)
{
    const bool sqlServer = dbType.contains(dbtype::ListSqlServer, Qt::CaseInsensitive);
    const bool mySql = dbType == dbtype::ListMySql;
    const bool oracle = dbType == dbtype::ListOracle;
    const bool odbc = dbType == dbtype::ListOdbc;
    ConnectionRows rows;
    rows.file = dbType == dbtype::ListAccess;
    rows.server = sqlServer || mySql || (oracle && direct);
    rows.dsn = odbc;
    rows.serviceName = oracle;
    rows.user = odbc || mySql || sqlServer || oracle;
    rows.connStr = dbType == dbtype::ListConnStr;
    // Depends only on connStr, so a type that matches none of the tests still shows the password
    // row. Oracle with direct off shows service name, user, password and schema; direct on adds
    // the server.
    rows.password = !rows.connStr;
    rows.database = sqlServer || mySql;
    rows.schema = sqlServer || oracle;
    return rows;
}

QString AccessFileFilter()
{
    return QStringLiteral("Microsoft Access Database (*.mdb, *.accdb) (*.MDB *.ACCDB *.mdb "
                          "*.accdb)");
}

} // namespace brimvale::database
