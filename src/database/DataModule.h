#pragma once

#include "database/ConnectionStrings.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace brimvale::database
{

// One field and its value for the row writes of the data module.
using FieldValue = QPair<QString, QVariant>;

// Runs one statement on an open connection; values are bound to its "?" placeholders in order.
// False: error holds the database's message.
bool ExecuteOn(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
               QString& error);
// Writes one row on an open connection: the row with the key values is updated when it exists,
// else added. Table, schema and field names pass through quote; the values are bound.
bool UpsertRowOn(const QSqlDatabase& db, const std::function<QString(const QString&)>& quote,
                 const QString& schema, const QString& table, const QList<FieldValue>& keys,
                 const QList<FieldValue>& values, QString& error);

// What Open hands to QtSql for a provider, worked out without connecting.
struct DataModulePlan {
    QtSqlConnectionParams params;
    QStringList sessionSql; // run right after connecting (the default schema)
    QString error;          // non-empty: the values cannot be opened
};

// The database data module: the workbench's own short-lived connection to a database server,
// for schema lists, view definitions, the tables of a linked database and user-level rows.
// One instance lives for the whole run. Each piece of work opens the connection, runs its
// queries and closes it again; nothing stays connected between commands.
//
// Providers (compared case-sensitively): "PostgreSQL", "MySQL" (MariaDB too), "SQL Server" and
// "Oracle", and for local work "SQLite" (database: the file) and "ODBC" (server: an ODBC
// connection string or a data source name). Identifiers that enter SQL are quoted for the
// provider; values are bound.
class TdmUniDac : public QObject
{
    Q_OBJECT

public:
    explicit TdmUniDac(QObject* parent = nullptr);
    ~TdmUniDac() override;

    // The plan for Open: the port is the provider's default (5432, 3306, 1433) when empty and
    // must otherwise be a whole number from 1 to 65535; PostgreSQL's schema defaults to
    // "public"; SQL Server without a user name uses the trusted (Windows) login.
    static DataModulePlan PlanOpen(const QString& providerName, const QString& server,
                                   const QString& schema, const QString& database,
                                   const QString& password, const QString& username,
                                   const QString& port);

    // Closes what was open, configures the connection and connects. False: ErrorText() says
    // why (never with the password in it).
    bool Open(const QString& providerName, const QString& server, const QString& schema,
              const QString& database, const QString& password, const QString& username,
              const QString& port);
    // Closes the connection; safe to call at any time.
    void Close();
    void DataModuleDestroy() { Close(); }

    bool IsOpen() const;
    const QString& ErrorText() const { return m_error; }
    const QString& ProviderName() const { return m_provider; }
    // The open connection (an invalid one when closed); do not keep copies beyond Close.
    QSqlDatabase Connection() const;

    // name in the provider's identifier quotes.
    static QString QuoteIdentifier(const QString& providerName, const QString& name);

    // Runs one statement; values are bound to its "?" placeholders in order.
    bool Execute(const QString& sql, const QVariantList& values = {});
    // Runs a query and gives one column of every row (the first, or the one named).
    bool QueryColumn(const QString& sql, const QVariantList& values, QStringList& column,
                     const QString& columnName = QString());

    // The schemas of the database (SQL Server: sys.schemas without the system ones; Oracle:
    // the users without the system ones; PostgreSQL: the non-system schemas; MySQL: the
    // databases the user can see).
    bool SchemaNames(QStringList& names);
    // The stored definition of a view (the second column of the provider's view query; for
    // MySQL the CREATE VIEW statement). found is false when the view does not exist.
    // schemas: PostgreSQL a comma-separated list, SQL Server and Oracle one schema.
    bool ViewDefinition(const QString& viewName, const QString& schemas, QString& definition,
                        bool& found);
    // The tables and views of a linked database: PostgreSQL and SQL Server without the system
    // schemas and, with a schema given, of that schema only (ignoring case); MySQL, Oracle
    // and SQLite those of the current database or schema.
    bool TableNames(const QString& schema, QStringList& names);
    // Writes one row: the row with the key values is updated when it exists, else added.
    // schema may be empty; table and field names are quoted.
    bool UpsertRow(const QString& schema, const QString& table, const QList<FieldValue>& keys,
                   const QList<FieldValue>& values);

private:
    bool fail(const QString& message);
    QString quoted(const QString& name) const { return QuoteIdentifier(m_provider, name); }

    QString m_connectionName;
    QString m_provider;
    QString m_database;
    QStringList m_secrets;
    QString m_error;
};

} // namespace brimvale::database
