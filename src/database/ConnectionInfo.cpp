/*
 * Holds the rules for a database connection without touching widgets: it turns ConnectionFields
 * into a TConnectionInfo, copies that into a BVPDatabase, checks the input and words the
 * questions. The check functions return a ConnectionCheck with a message, its kind and the object
 * name of the field to focus; a default-constructed one means that all is well. Most rules branch
 * on the type text, compared with the dbtype constants. Facts that need the outside world, such as
 * whether the Access file exists, come in through CheckContext.
 */
#include "database/ConnectionInfo.h"

#include "database/DbKinds.h"
#include "engine/BVPDatabase.h"
#include "platform/ConnectionString.h"
#include "platform/MruList.h"

namespace brimvale::database
{

namespace
{

const QString& kAccess = dbtype::ListAccess;
const QString& kMySql = dbtype::ListMySql;
const QString& kOracle = dbtype::ListOracle;
const QString& kOdbc = dbtype::ListOdbc;
const QString& kConnStr = dbtype::ListConnStr;

bool IsSqlServer(const QString& type)
{
    return IsSqlServerType(type);
}

// The focus name must equal an object name given in ConnectionFieldsEditor; FocusControl silently
// ignores a name it does not find.
ConnectionCheck Fail(const QString& message, const char* focus,
                     MsgDlgType type = MsgDlgType::Information, bool selectAll = false)
{
    ConnectionCheck check;
    check.message = message;
    check.type = type;
    check.focus = QLatin1String(focus);
    check.selectAll = selectAll;
    return check;
}

} // namespace

// The connection string comes from siteConnStr, not from fields.connStr, and loses its enclosing
// quotes. Server and port are trimmed, so " db1 " becomes "db1", while user name and password are
// kept exactly as typed.
TConnectionInfo ReadConnectionInfo(const ConnectionFields& fields, const QString& siteConnStr)
{
    TConnectionInfo info;
    info.dbName = GetDatabaseName(fields);
    info.dbType = StoredDatabaseType(fields.dbType);
    info.dbUID = fields.uid;
    info.dbPWD = fields.pwd;
    info.dbSchema = fields.schema;
    info.dbConnStr = RemoveEnclosingQuotes(siteConnStr, u'"');
    info.dbPhyPath = fields.file;
    info.dbPath = fields.mapPath;
    if (IsSqlServer(fields.dbType) || fields.dbType == kMySql) {
        info.dbHost = fields.server.trimmed();
        info.dbPort = fields.port.trimmed();
    } else if (fields.dbType == kOracle) {
        // For Oracle the host member carries the service name, and the port is left unset.
        info.dbHost = fields.oracleServiceName.trimmed();
    }
    return info;
}

void StoreConnectionInfo(BVPDatabase& database, const TConnectionInfo& info)
{
    database.SetDatabaseName(info.dbName);
    database.SetDatabaseType(info.dbType);
    database.SetUserId(info.dbUID);
    database.SetPassword(info.dbPWD);
    database.SetDatabasePath(info.dbPath);
    database.SetPhysicalPath(info.dbPhyPath);
    database.SetSchema(info.dbSchema);
    database.SetConnectionString(info.dbConnStr);
}

// The first failed check wins, so the user sees one message at a time. The type comes first
// because every later check depends on it. With checkDb false the database and schema may still be
// empty. The caller must set context.isMSSQL in line with fields.dbType, since some checks use one
// and some the other.
ConnectionCheck CheckConnectionInfo(const ConnectionFields& fields, bool checkDb,
                                    const CheckContext& context)
{
    const QString& type = fields.dbType;
    if (type.isEmpty())
        return Fail(QStringLiteral("Please select a database type first."), "cbDbType");

    const QString selectDb = QStringLiteral("Please select a database first.");
    if (type == kAccess && fields.file.trimmed().isEmpty())
        return Fail(selectDb, "FileOpenEdit");
    if (type == kOdbc && fields.dsn.trimmed().isEmpty())
        return Fail(selectDb, "edDSN");
    if (type == kConnStr && fields.connStr.trimmed().isEmpty())
        return Fail(selectDb, "edConnStr");

    if (type == kOracle && fields.oracleServiceName.trimmed().isEmpty()) {
        return Fail(QStringLiteral("Please enter ") + context.serviceNameCaption + u'.',
                    "edOracleServiceName");
    }

    // Oracle needs a server only for a direct connection: with the switch off a blank server
    // passes, with it on the same input is refused.
    const bool serverKind =
        context.isMSSQL || type == kMySql || (type == kOracle && fields.oracleDirect);
    if (serverKind && fields.server.trimmed().isEmpty())
        return Fail(QStringLiteral("Please enter server name or IP."), "cbDbServer");
    // The port is used by the same kinds; a text that is not a port is refused here rather
    // than left to a driver's default.
    const bool portShown =
        IsSqlServer(type) || type == kMySql || (type == kOracle && fields.oracleDirect);
    if (portShown) {
        // A blank port passes; a text such as "33a6" is refused as an error rather than as
        // information.
        const QString portError = PortError(fields.port);
        if (!portError.isEmpty())
            return Fail(portError, "edDbPort", MsgDlgType::Error);
    }

    if (checkDb && (context.isMSSQL || type == kMySql) && fields.database.trimmed().isEmpty())
        return Fail(QStringLiteral("Please enter database name."), "cbDbName");
    if (checkDb && type == kOracle && fields.schema.trimmed().isEmpty())
        return Fail(QStringLiteral("Please enter schema name."), "cbSchema");

    // An empty file name was refused earlier, so here a name was given but not found; its text is
    // selected so that typing replaces it.
    if (type == kAccess && !context.accessFileExists) {
        return Fail(QStringLiteral("Access database does not exist."), "FileOpenEdit",
                    MsgDlgType::Error, true);
    }
    return ConnectionCheck();
}

// Tests the name that GetDatabaseName derives, then goes back from the type to the field where the
// user can supply it. SQL Server, MySQL and any unlisted type end at the database box.
ConnectionCheck CheckDatabaseName(const ConnectionFields& fields)
{
    if (!GetDatabaseName(fields).trimmed().isEmpty())
        return ConnectionCheck();
    const QString& type = fields.dbType;
    if (type == kAccess)
        return Fail(QStringLiteral("Please select a database first."), "FileOpenEdit");
    if (type == kOdbc)
        return Fail(QStringLiteral("Please select a database first."), "edDSN");
    if (type == kOracle)
        return Fail(QStringLiteral("Please enter schema name."), "cbSchema");
    if (type == kConnStr)
        return Fail(QStringLiteral("Please enter database name."), "edConnStr");
    return Fail(QStringLiteral("Please enter database name."), "cbDbName");
}

QString ReplaceDatabaseQuestion(const QString& label, const QString& newName)
{
    const QString warning = QStringLiteral(
        "WARNING: If you continue, all current settings (except project level settings) will "
        "be lost.");
    // The raw names are compared and only the shown ones are masked. Two connection strings that
    // differ just in their password therefore count as different databases, even if they look
    // alike in the question.
    if (newName != label) {
        return formatMessageText(QStringLiteral("Are you sure you want to remove the current "
                                                "database '%s' and connect to '%s'?"),
                                 {DisplayName(label), DisplayName(newName)}) +
               QStringLiteral("\n\n") + warning;
    }
    return formatMessageText(
               QStringLiteral("Are you sure you want to connect to the database '%s' again?"),
               {DisplayName(label)}) +
           QStringLiteral("\n\n") + warning +
           QStringLiteral(" If you have altered the database and just want to update the "
                          "project, you should click Tools -> Synchronize.");
}

// Without an existing table the result is empty whatever the second flag says; with one, the flag
// picks "Hard Code" or "None".
QString SecurityTypeFor(bool useExistingTable, bool adminLoginHardCoded)
{
    if (useExistingTable && !adminLoginHardCoded)
        return QStringLiteral("None");
    if (useExistingTable && adminLoginHardCoded)
        return QStringLiteral("Hard Code");
    return QString();
}

HistoryEntry ConnectHistoryEntry(const ConnectionFields& fields)
{
    const QString& type = fields.dbType;
    if (type == kAccess)
        return {QLatin1String(platform::mru::DbList), fields.file.trimmed()};
    if (type == kConnStr)
        return {QLatin1String(platform::mru::ConnStrList), fields.connStr.trimmed()};
    if (IsSqlServer(type) || type == kMySql)
        return {QLatin1String(platform::mru::ServerList), fields.server.trimmed()};
    // Oracle and ODBC connections have no history list, so the entry is empty and callers must
    // expect that.
    return {};
}

// For display only: a name can be a whole connection string, so its password is masked here, while
// comparing and storing use the raw name.
QString DisplayName(const QString& name)
{
    return platform::MaskConnectionStringPassword(name);
}

} // namespace brimvale::database
