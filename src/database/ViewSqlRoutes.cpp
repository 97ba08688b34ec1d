#include "database/ViewSqlRoutes.h"

#include "database/ConnectionStrings.h"
#include "database/ViewSqlRunner.h"
#include "database/udmdac.h"
#include "engine/BVPDatabase.h"
#include "engine/DbConnection.h"
#include "platform/gui/MessageService.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace brimvale::database
{

namespace
{

bool Report(const QString& name, const QString& message)
{
    ShowError(name + QStringLiteral(": ") + message);
    return false;
}

QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("view-sql-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

ViewDatabase ViewDatabaseOf(const BVPDatabase& database, const QString& sqlQuote)
{
    ViewDatabase v;
    v.databaseType = database.DatabaseType();
    v.productText = database.DatabaseVersion();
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
    const int number = database.serverVersionNumber.trimmed().toInt(&ok);
    c.serverVersionNumber = ok ? number : 0;
    return c;
}

bool DoViewDirect(TdmUniDac& module, const QString& provider, const ViewDatabase& database,
                  const QString& action, QString& name, QString& sql)
{
    if (!module.Open(provider, database.host, database.schema, database.databaseName,
                     database.password, database.userId, database.port)) {
        const QString message = module.ErrorText();
        module.Close();
        return Report(name, message);
    }
    bool ok = false;
    {
        ViewSqlRunner runner(module.Connection(), ViewContextOf(database));
        ok = runner.DoView(action, name, sql);
    }
    module.Close();
    return ok;
}

bool DoViewOnConnectionString(const QString& connStr, const ViewDatabase& database,
                              const QString& action, QString& name, QString& sql)
{
    QtSqlConnectionParams params;
    QString error;
    if (!ToQtSqlConnection(connStr, params, error))
        return Report(name, error);
    const QString connectionName = NextConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = AddQtSqlDatabase(params, connectionName);
        if (!db.open()) {
            error = engine::withoutSecrets(ViewSqlRunner::ErrorMessage(db.lastError()),
                                           {params.password, database.password},
                                           QStringLiteral("The database cannot be opened."));
        } else if (ADOConnectionAfterConnect(db, database, error)) {
            ViewSqlRunner runner(db, ViewContextOf(database));
            ok = runner.DoView(action, name, sql);
            error.clear();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!error.isEmpty())
        return Report(name, error);
    return ok;
}

bool ADOConnectionAfterConnect(QSqlDatabase& connection, const ViewDatabase& database,
                               QString& error)
{
    QString start;
    QString end;
    GetSQLQuote(database.sqlQuote, database.kind, start, end);
    const QString sql = OracleSessionSql(database.schema, database.kind, start, end);
    if (sql.isEmpty())
        return true;
    QSqlQuery query(connection);
    if (query.exec(sql))
        return true;
    error = ViewSqlRunner::ErrorMessage(query.lastError());
    return false;
}

} // namespace brimvale::database
