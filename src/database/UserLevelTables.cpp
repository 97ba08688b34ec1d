/*
 * Creates and fills the support tables of dynamic user levels in the project's own database.
 * CreateUserLevelTables collects names and SQL from the dialog and passes the statements to
 * RunUserLevelStatements; WriteUserLevelRows stores rows in such tables. Both hand a piece of work
 * to RunOnProjectDatabase, which picks the connection, supplies the quoting and schema, and closes
 * it again. The order in CreateUserLevelTables is fixed: dialog, statements, then synchronisation,
 * which makes the new tables known to the project.
 */
#include "database/UserLevelTables.h"

#include "database/CreateTable.h"
#include "database/DataModule.h"
#include "database/ViewSql.h"
#include "database/ViewSqlRunner.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/DbConnection.h"
#include "platform/ConnectionString.h"

#include <QAtomicInt>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>

namespace brimvale::database
{

namespace
{

using Quote = std::function<QString(const QString&)>;
using Work = std::function<bool(const QSqlDatabase& db, const Quote& quote, const QString& schema,
                                QString& error)>;

// Qt keeps connections by name, and adding one under a name in use replaces the older. The atomic
// counter gives each call its own: the first fetch returns 0, so the first name is
// "user-levels-1".
QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("user-levels-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Opens the project database by the same road as the view work, runs work on it and closes it.
bool RunOnProjectDatabase(TdmUniDac& module, const ViewSource& source, const Work& work,
                          QString& error)
{
    error.clear();
    const ViewDatabase& db = source.database;
    const bool hasDatabase = source.databaseCount > 0;
    const QString provider = ViewRouteProvider(
        IsMySQL(source.selectedType, source.databaseCount, hasDatabase, db.databaseType),
        IsPostgreSQL(source.selectedType, source.databaseCount, hasDatabase, db.databaseType),
        IsOracle(source.selectedType, source.databaseCount, hasDatabase, db.databaseType),
        db.connectMethod);
    // Gathered before anything is opened, so that error texts from the work can have these values
    // masked.
    QStringList secrets = platform::ConnectionStringSecrets(source.workbenchConnStr);
    secrets << db.password;
    // A provider name selects the data module; an empty one leads to the connection string road
    // below.
    if (!provider.isEmpty()) {
        // The guard stands before Open, so the module is closed after a failed opening too, and
        // also when the work throws.
        const auto close = qScopeGuard([&module] { module.Close(); });
        if (!module.Open(provider, db.host, db.schema, db.databaseName, db.password, db.userId,
                         db.port)) {
            error = module.ErrorText();
            return false;
        }
        const Quote quote = [&provider](const QString& name) {
            return TdmUniDac::QuoteIdentifier(provider, name);
        };
        // The schema is empty on this road, so table names go out without a prefix.
        const bool ok = work(module.Connection(), quote, QString(), error);
        error = platform::MaskSecrets(error, secrets);
        return ok;
    }

    platform::QtSqlConnectionParams params;
    platform::QtSqlTranslation how;
    how.baseFolder = db.baseFolder;
    // The connection string opens through the driver it names, as the site's does.
    how.nativeDrivers = false;
    if (!platform::ToQtSqlConnection(source.workbenchConnStr, params, error, how)) {
        error = platform::MaskSecrets(error, secrets);
        return false;
    }
    // This password is known only once the connection string has been translated, so it joins the
    // list here.
    secrets << params.password;
    QString start = db.quoteStart;
    QString end = db.quoteEnd;
    // Quote characters given with the source win; they are worked out from the database kind only
    // when the opening one is empty.
    if (start.isEmpty())
        GetSQLQuote(db.sqlQuote, db.kind, start, end);
    const Quote quote = [start, end](const QString& name) { return QuotedName(name, start, end); };
    // On SQL Server the tables are named with the project's schema.
    const QString schema = db.kind == dbMSSQL ? db.schema : QString();
    const QString connectionName = NextConnectionName();
    // The inner block lets the QSqlDatabase handle go out of scope before removeDatabase is
    // called. Qt requires this: removing a connection while a handle to it still exists leaves
    // that handle unusable and logs a warning.
    bool ok = false;
    {
        QSqlDatabase connection = engine::AddQtSqlDatabase(params, connectionName);
        if (!connection.open())
            error = ViewSqlRunner::ErrorMessage(connection.lastError());
        else if (ADOConnectionAfterConnect(connection, db, error))
            ok = work(connection, quote, schema, error);
        connection.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    error = platform::MaskSecrets(error, secrets);
    return ok;
}

} // namespace

bool RunUserLevelStatements(TdmUniDac& module, const ViewSource& source,
                            const std::vector<configuration::BoundStatement>& statements,
                            QString& error)
{
    return RunOnProjectDatabase(
        module, source,
        [&statements](const QSqlDatabase& db, const Quote&, const QString&, QString& e) {
            for (const configuration::BoundStatement& s : statements) {
                // A blank statement is passed over and does not count as a failure.
                if (s.sql.trimmed().isEmpty())
                    continue;
                if (!ExecuteOn(db, s.sql, s.values, e))
                    return false;
            }
            return true;
        },
        error);
}

bool WriteUserLevelRows(TdmUniDac& module, const ViewSource& source,
                        const std::vector<configuration::UserLevelWrite>& writes, QString& error)
{
    return RunOnProjectDatabase(
        module, source,
        [&writes](const QSqlDatabase& db, const Quote& quote, const QString& schema, QString& e) {
            for (const configuration::UserLevelWrite& w : writes) {
                // A name that already holds its schema keeps it.
                const QString prefix = w.table.contains(u'.') ? QString() : schema;
                if (!UpsertRowOn(db, quote, prefix, w.table, w.keys, w.values, e))
                    return false;
            }
            return true;
        },
        error);
}

CreateUserLevelTablesResult CreateUserLevelTables(const CreateUserLevelTablesHost& host)
{
    CreateUserLevelTablesResult result;
    const BVPPtr engine = host.engine ? host.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    // Missing requirements are answered as a cancel, with no error text for the caller to show.
    if (!project || !project->Database() || !host.module) {
        result.cancelled = true;
        return result;
    }
    const BVPDatabasePtr database = project->Database();
    const ViewSource source =
        ViewSourceOf(*engine, host.selectedType ? host.selectedType() : QString(),
                     host.workbenchConnStr ? host.workbenchConnStr() : QString());

    CreateTableContext context;
    context.kind = source.database.kind;
    GetSQLQuote(project->SqlQuote(), context.kind, context.quoteStart, context.quoteEnd);
    context.schema = database->Schema();
    context.programFolder = host.programFolder;
    std::vector<configuration::BoundStatement> statements;
    {
        TfrmCreateTable dialog(context, host.parent);
        const int levels = dialog.AddStatement(QStringLiteral("UserLevels"));
        const int permissions = dialog.AddStatement(QStringLiteral("UserLevelPermissions"));
        // A runner supplied by the host only shows the dialog, so Load must come first; if loading
        // fails, the runner is not called and the result is a cancel.
        const bool accepted =
            host.runDialog ? dialog.Load() && host.runDialog(dialog) : dialog.Execute();
        if (!accepted) {
            result.cancelled = true;
            return result;
        }
        // Filled before the database is touched, so the chosen names are in the result even if a
        // later step fails.
        configuration::DynamicLevelNames& n = result.names;
        n.levelTable = dialog.GetName(levels);
        n.levelIdField = dialog.GetName(levels, QStringLiteral("UserLevelID"));
        n.levelNameField = dialog.GetName(levels, QStringLiteral("UserLevelName"));
        n.permissionTable = dialog.GetName(permissions);
        n.tableNameField = dialog.GetName(permissions, QStringLiteral("TableName"));
        n.permissionLevelField = dialog.GetName(permissions, QStringLiteral("UserLevelID"));
        n.permissionField = dialog.GetName(permissions, QStringLiteral("Permission"));
        auto adjusted = [&](const QString& sql) {
            return configuration::AdjustUserLevelStatement(sql, context.kind, database->Schema(),
                                                           context.quoteStart, context.quoteEnd);
        };
        // The rows go in after their table is created, as the statements run in list order. Their
        // SQL comes from the same dialog entry, so it uses the names the user chose.
        statements.push_back({adjusted(dialog.GetSQL(levels)), {}});
        for (configuration::BoundStatement insert : configuration::BuiltInLevelInserts(
                 dialog.GetSQL(levels, configuration::LevelInsertTemplate()))) {
            insert.sql = adjusted(insert.sql);
            statements.push_back(insert);
        }
        statements.push_back({adjusted(dialog.GetSQL(permissions)), {}});
    }

    // Changed only after the dialog was accepted, so a cancel never touches the setting. The guard
    // puts the old value back on each way out below, after the synchronisation has run.
    const bool loadDynamically = project->LoadTablesDynamically();
    project->SetLoadTablesDynamically(false);
    const auto restore = qScopeGuard([&] { project->SetLoadTablesDynamically(loadDynamically); });
    if (!RunUserLevelStatements(*host.module, source, statements, result.error))
        return result;
    // A failure here comes after the tables were created in the database, yet created is not set,
    // and the project's error text is returned. Without a callback this step is skipped and counts
    // as done.
    if (host.synchronize && !host.synchronize()) {
        result.error = project->LastError();
        return result;
    }
    result.created = true;
    return result;
}

} // namespace brimvale::database
