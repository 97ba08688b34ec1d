#pragma once

#include "database/DbKinds.h"
#include "database/ViewSql.h"

#include <QSqlDatabase>
#include <QString>

class BVPDatabase;

namespace brimvale::database
{

class TdmUniDac;

// The project database's values that the view work reads.
struct ViewDatabase {
    TdbType kind = dbOther;      // GetDbType
    QString databaseType;        // DatabaseType
    QString productText;         // DatabaseVersion
    QString serverVersionNumber; // ServerVersionNumber (digits; anything else counts as 0)
    QString host;
    QString port;
    QString userId;
    QString password;
    QString databaseName;
    QString schema;
    QString connectMethod;
    QString quoteStart; // QuoteStart / QuoteEnd
    QString quoteEnd;
    QString sqlQuote; // the project's SqlQuote (the Oracle session schema's quotes)
};

// The values of a connected project database; sqlQuote is the project's SqlQuote.
ViewDatabase ViewDatabaseOf(const BVPDatabase& database, const QString& sqlQuote);

// What the statements of the view work are built from.
ViewContext ViewContextOf(const ViewDatabase& database);

// The direct route: opens the data module with provider ("MySQL", "PostgreSQL", "Oracle"; see
// ViewRouteProvider) and the project's values, runs the action and closes the module again.
// A connection that fails is reported like a failed statement.
bool DoViewDirect(TdmUniDac& module, const QString& provider, const ViewDatabase& database,
                  const QString& action, QString& name, QString& sql);

// The connection-string route: opens connStr (GetConnStr (true)) through its QtSql
// translation, sets the Oracle session schema, runs the action and closes the connection.
bool DoViewOnConnectionString(const QString& connStr, const ViewDatabase& database,
                              const QString& action, QString& name, QString& sql);

// Runs OracleSessionSql for the project on a connection just opened; true when there was
// nothing to run. error receives the database's message.
bool ADOConnectionAfterConnect(QSqlDatabase& connection, const ViewDatabase& database,
                               QString& error);

} // namespace brimvale::database
