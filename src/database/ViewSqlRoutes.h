#pragma once

#include "database/DbKinds.h"
#include "database/ViewSql.h"

#include <QSqlDatabase>
#include <QString>

class BVP;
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
    QString sqlQuote;   // the project's SqlQuote (the Oracle session schema's quotes)
    QString baseFolder; // the project's folder: relative database files are resolved against it
};

// The values of a connected project database; sqlQuote is the project's SqlQuote.
ViewDatabase ViewDatabaseOf(const BVPDatabase& database, const QString& sqlQuote);

// What the statements of the view work are built from.
ViewContext ViewContextOf(const ViewDatabase& database);

// Every route below answers false with error set to the view's name, ": " and the reason when
// something fails (the connection included); the caller shows it. error stays empty when SHOW
// is not supported for the kind (false without a message).

// The direct route: opens the data module with provider ("MySQL", "PostgreSQL", "Oracle"; see
// ViewRouteProvider) and the project's values, runs the action and closes the module again.
bool DoViewDirect(TdmUniDac& module, const QString& provider, const ViewDatabase& database,
                  const QString& action, QString& name, QString& sql, QString& error);

// The connection-string route: opens connStr (GetConnStr (true)) through its QtSql
// translation, sets the Oracle session schema, runs the action and closes the connection.
bool DoViewOnConnectionString(const QString& connStr, const ViewDatabase& database,
                              const QString& action, QString& name, QString& sql, QString& error);

// Opens connStr (GetConnStr (true)) through its QtSql translation with the after-connect
// preparation below, runs one statement that returns no records and closes the connection
// again. False with error set to the database's message (passwords masked) when something fails.
bool ExecuteOnConnectionString(const QString& connStr, const ViewDatabase& database,
                               const QString& sql, QString& error);

// Runs OracleSessionSql for the project on a connection just opened; true when there was
// nothing to run. error receives the database's message.
bool ADOConnectionAfterConnect(QSqlDatabase& connection, const ViewDatabase& database,
                               QString& error);

// What DoView and PrepareQueryBuilder read besides the connected database.
struct ViewSource {
    ViewDatabase database;
    int databaseCount = 0;    // BVP::DatabaseCount
    QString selectedType;     // the Database page's type (cbDbType)
    QString workbenchConnStr; // the page's GetConnStr (true)
};

// The source for the open project of engine (an empty one without a project or database).
ViewSource ViewSourceOf(const BVP& engine, const QString& selectedType,
                        const QString& workbenchConnStr);

// Creates, alters, drops or reads back (action "CREATE", "ALTER", "DROP", "SHOW") a view of the
// project database. The direct route through the data module is taken when the page's type or
// the connected database is MySQL, PostgreSQL or Oracle and the project does not connect
// through a URL; every other case takes the connection-string route.
bool DoView(TdmUniDac& module, const ViewSource& source, const QString& action, QString& name,
            QString& sql, QString& error);

// What the custom-view dialog is set up with.
struct QueryBuilderSetup {
    TdbType kind = dbOther; // also the answer of PrepareQueryBuilder
    TqbType builderType = qbSQL;
    QString connStr;
};
QueryBuilderSetup PrepareQueryBuilder(const ViewSource& source);

} // namespace brimvale::database
