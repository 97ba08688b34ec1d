/*
 * Opens a connection for a view action, hands the work to ViewSqlRunner and closes the connection
 * again. ViewSourceOf first copies the project's settings into a plain ViewSource, and DoView
 * chooses from it between the module's direct connection and a temporary Qt SQL connection made
 * from a connection string. On the second route the Oracle session schema is set after opening and
 * before any other statement. PrepareQueryBuilder derives the dialog's settings from the same
 * ViewSource.
 */
#include "database/ViewSqlRoutes.h"

#include "database/ConnectionStrings.h"
#include "database/DataModule.h"
#include "database/ViewSqlRunner.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/DbConnection.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace brimvale::database
{

namespace
{

bool Report(const QString& name, const QString& message, QString& error)
{
    // The result is false in every case, so a failing caller can set its message and return in one
    // statement.
    error = name + QStringLiteral(": ") + message;
    return false;
}

QString NextConnectionName()
{
    // Qt finds connections by name, so each use needs a fresh one. The atomic step keeps names
    // distinct across threads; it returns the old value, hence the + 1 that makes the first name
    // view-sql-1.
    static QAtomicInt counter;
    return QStringLiteral("view-sql-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

ViewDatabase ViewDatabaseOf(const BVPDatabase& database, const QString& sqlQuote)
{
    ViewDatabase v;
    v.databaseType = database.DatabaseType();
    v.productText = database.DatabaseVersion();
    // The count is fixed at 1 here because this function sees a single database. ViewSourceOf
    // works the kind out again with the engine's real count.
    v.kind = GetDbType(1, v.productText, v.databaseType);
    v.serverVersionNumber = database.ServerVersionNumber();
    v.host = database.Host();
    v.port = database.Port();
    v.userId = database.UserId();
    v.password = database.Password();
    v.databaseName = database.DatabaseName();
    v.schema = database.Schema();
    v.connectMethod = database.ConnectMethod();
    v.quoteStart = database.QuoteStart();
    v.quoteEnd = database.QuoteEnd();
    v.sqlQuote = sqlQuote;
    return v;
}

ViewContext ViewContextOf(const ViewDatabase& database)
{
    ViewContext c;
    c.dialect = ViewDialectOf(database.kind, database.productText);
    c.quoteStart = database.quoteStart;
    c.quoteEnd = database.quoteEnd;
    c.databaseName = database.databaseName;
    c.schema = database.schema;
    c.productText = database.productText;
    bool ok = false;
    // Text that is not a whole number, such as an empty one or "8.0.1", gives 0, which ShowPlan
    // treats as an unknown version.
    const int number = database.serverVersionNumber.trimmed().toInt(&ok);
    c.serverVersionNumber = ok ? number : 0;
    return c;
}

bool DoViewDirect(TdmUniDac& module, const QString& provider, const ViewDatabase& database,
                  const QString& action, QString& name, QString& sql, QString& error)
{
    error.clear();
    if (!module.Open(provider, database.host, database.schema, database.databaseName,
                     database.password, database.userId, database.port)) {
        // The message is taken before Close, so it is the one left by the failed open.
        const QString message = module.ErrorText();
        module.Close();
        return Report(name, message, error);
    }
    bool ok = false;
    {
        // The inner block ends the runner's life before the module closes the connection it works
        // on. The runner receives name and sql by reference, so the caller's variables are the
        // ones it works with.
        ViewSqlRunner runner(module.Connection(), ViewContextOf(database));
        ok = runner.DoView(action, name, sql);
        error = runner.ErrorText();
    }
    module.Close();
    return ok;
}

bool DoViewOnConnectionString(const QString& connStr, const ViewDatabase& database,
                              const QString& action, QString& name, QString& sql, QString& outError)
{
    outError.clear();
    platform::QtSqlConnectionParams params;
    QString error;
    platform::QtSqlTranslation how;
    how.baseFolder = database.baseFolder;
    // A string that cannot be translated returns before a connection is registered, so there is
    // nothing to remove.
    if (!platform::ToQtSqlConnection(connStr, params, error, how))
        return Report(name, error, outError);
    const QString connectionName = NextConnectionName();
    bool ok = false;
    {
        // The database handle and the runner must be gone before removeDatabase, since Qt expects
        // no open use of a connection when it is removed. The block ensures that.
        QSqlDatabase db = engine::AddQtSqlDatabase(params, connectionName);
        if (!db.open()) {
            // A driver's message may repeat parts of the connection data, so passwords from the
            // string, the translated parameters and the project are all masked.
            QStringList secrets = platform::ConnectionStringSecrets(connStr);
            secrets << params.password << database.password;
            error = platform::MaskSecrets(ViewSqlRunner::ErrorMessage(db.lastError()), secrets);
        } else if (ADOConnectionAfterConnect(db, database, error)) {
            ViewSqlRunner runner(db, ViewContextOf(database));
            ok = runner.DoView(action, name, sql);
            outError = runner.ErrorText();
            // From here on, error stands only for a failed open or session setup, which is
            // reported with the name in front. The runner's own outcome travels in outError and
            // ok.
            error.clear();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!error.isEmpty())
        return Report(name, error, outError);
    return ok;
}

bool ExecuteOnConnectionString(const QString& connStr, const ViewDatabase& database,
                               const QString& sql, QString& error)
{
    error.clear();
    platform::QtSqlConnectionParams params;
    platform::QtSqlTranslation how;
    how.baseFolder = database.baseFolder;
    if (!platform::ToQtSqlConnection(connStr, params, error, how))
        return false;
    // The secrets are collected before opening because one masking step at the end covers failures
    // of the open, the session setup and the statement alike.
    QStringList secrets = platform::ConnectionStringSecrets(connStr);
    secrets << params.password << database.password;
    const QString connectionName = NextConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = engine::AddQtSqlDatabase(params, connectionName);
        if (!db.open()) {
            error = ViewSqlRunner::ErrorMessage(db.lastError());
        } else if (ADOConnectionAfterConnect(db, database, error)) {
            QSqlQuery query(db);
            ok = query.exec(sql);
            if (!ok)
                error = ViewSqlRunner::ErrorMessage(query.lastError());
            // The statement is released before its connection closes; the query object itself goes
            // out of scope just after.
            query.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!ok)
        error = platform::MaskSecrets(error, secrets);
    return ok;
}

bool ADOConnectionAfterConnect(QSqlDatabase& connection, const ViewDatabase& database,
                               QString& error)
{
    QString start;
    QString end;
    GetSQLQuote(database.sqlQuote, database.kind, start, end);
    const QString sql = OracleSessionSql(database.schema, database.kind, start, end);
    // Databases other than Oracle, and Oracle without a schema, need no statement and count as
    // success.
    if (sql.isEmpty())
        return true;
    QSqlQuery query(connection);
    if (query.exec(sql))
        return true;
    error = ViewSqlRunner::ErrorMessage(query.lastError());
    return false;
}

ViewSource ViewSourceOf(const BVP& engine, const QString& selectedType,
                        const QString& workbenchConnStr)
{
    ViewSource source;
    source.selectedType = selectedType;
    source.workbenchConnStr = workbenchConnStr;
    source.databaseCount = engine.DatabaseCount();
    const BVPProjectPtr project = engine.Project();
    // Without a project or database the source keeps the count, selected type and connection
    // string, and its database part stays at the defaults.
    if (!project || !project->Database())
        return source;
    source.database = ViewDatabaseOf(*project->Database(), project->SqlQuote());
    source.database.kind =
        GetDbType(source.databaseCount, source.database.productText, source.database.databaseType);
    // The folder is what relative paths in a connection string can be resolved against during
    // translation; a project without a file name leaves it empty.
    if (!project->FileName().isEmpty())
        source.database.baseFolder = QFileInfo(project->FileName()).absolutePath();
    return source;
}

bool DoView(TdmUniDac& module, const ViewSource& source, const QString& action, QString& name,
            QString& sql, QString& error)
{
    const ViewDatabase& db = source.database;
    const bool hasDatabase = source.databaseCount > 0;
    const QString provider = ViewRouteProvider(
        IsMySQL(source.selectedType, source.databaseCount, hasDatabase, db.databaseType),
        IsPostgreSQL(source.selectedType, source.databaseCount, hasDatabase, db.databaseType),
        IsOracle(source.selectedType, source.databaseCount, hasDatabase, db.databaseType),
        db.connectMethod);
    // A provider name means the direct route; an empty one means the workbench connection string.
    if (!provider.isEmpty())
        return DoViewDirect(module, provider, db, action, name, sql, error);
    return DoViewOnConnectionString(source.workbenchConnStr, db, action, name, sql, error);
}

QueryBuilderSetup PrepareQueryBuilder(const ViewSource& source)
{
    QueryBuilderSetup setup;
    const ViewDatabase& db = source.database;
    setup.kind = GetDbType(source.databaseCount, db.productText, db.databaseType);
    setup.builderType = QueryBuilderType(setup.kind);
    // For ODBC projects the database name is handed over as the data source; otherwise the
    // workbench string comes back unchanged.
    setup.connStr = QueryBuilderConnectionString(db.databaseType, db.password, db.userId,
                                                 db.databaseName, source.workbenchConnStr);
    return setup;
}

} // namespace brimvale::database
