#pragma once

#include "database/DbKinds.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The SQL that creates, alters, drops and reads back database views, per database kind. All
// of it is text built from the kind, the names and the view's SELECT statement; running it is
// ViewSqlRunner's work.
namespace brimvale::database
{

// The SQL dialect of view work. SQLite has no kind of its own among TdbType (it is dbOther or
// dbODBC); it is told by the server's product text.
enum class ViewDialect { Access, SqlServer, MySql, Oracle, PostgreSql, Sqlite, Other };

// The dialect for a database kind and the server's product text (DatabaseVersion).
ViewDialect ViewDialectOf(TdbType kind, const QString& productText);

// What the statements are built from: the project database's values.
struct ViewContext {
    ViewDialect dialect = ViewDialect::Other;
    QString quoteStart; // the database's identifier quotes (QuoteStart / QuoteEnd)
    QString quoteEnd;
    QString databaseName;        // SQL Server: the catalogue
    QString schema;              // PostgreSQL: a comma-separated list; SQL Server, Oracle: one
    QString productText;         // the server product text (SQL Server: "2005" adds the schema)
    int serverVersionNumber = 0; // PostgreSQL: the server's version number, 0 when unknown
};

// A query with its values bound to the "?" placeholders in order.
struct ViewQuery {
    QString sql;
    QVariantList values;
};

// What one action runs.
struct ViewPlan {
    // CREATE, ALTER and DROP: the statements, in order. With transaction set they run in one
    // transaction that is rolled back when one fails, so nothing is left half-done.
    QStringList statements;
    bool transaction = false;
    // SHOW: the catalogue query whose first row holds the definition in its second column.
    // showSupported is false for a kind without one.
    ViewQuery query;
    bool showSupported = false;
    // Non-empty: the action cannot be run as asked (nothing is sent to the database).
    QString error;
};

// The plan for action "CREATE", "ALTER", "DROP" or "SHOW" (case-sensitive) on the view name
// with the SELECT statement sql (CREATE and ALTER only).
//   CREATE  "CREATE VIEW <name> AS <sql>"
//   ALTER   Oracle: "CREATE OR REPLACE VIEW <name> AS <sql>"; PostgreSQL, SQLite and Access,
//           which cannot alter a view's SELECT: "DROP VIEW <name>" and "CREATE VIEW <name> AS
//           <sql>" in one transaction; the others "ALTER VIEW <name> AS <sql>". On SQLite,
//           CREATE and ALTER also read the new view once ("SELECT * FROM <name> LIMIT 0") in
//           their transaction, since SQLite checks a view's SELECT only when it is read
//   DROP    "DROP VIEW <name>"
//   SHOW    MySQL "SHOW CREATE VIEW <name>"; PostgreSQL pg_views, SQL Server
//           INFORMATION_SCHEMA.VIEWS, Oracle ALL_VIEWS, SQLite sqlite_master, each with the
//           name (and schemas) bound; none for Access and other kinds
// The name is quoted as the database quotes identifiers. sql must be one statement; a
// semicolon at its end is dropped.
ViewPlan PlanView(const QString& action, const QString& name, const QString& sql,
                  const ViewContext& context);

// The query that lists the tables and views named like name (ignoring case) in the current
// schema, for taking the letter case the database lists after CREATE. Empty sql for a
// dialect without one (the driver's table list is used instead).
ViewQuery ListedNameQuery(const QString& name, const ViewContext& context);

// name in the identifier quotes of the context (the dialect's own pair when the database
// reported none). False, with a message in error, when there are no quotes at all and the
// name is not a plain identifier, since it could not be written safely.
bool QuotedViewName(const QString& name, const ViewContext& context, QString& quoted,
                    QString& error);

// The SELECT part of a view definition as the database gives it back: white space outside
// literals and comments collapsed (a run holding a line break becomes one line break, so a
// "--" comment still ends where it did; any other run one blank), the text trimmed, a final
// semicolon dropped; when the text is a "CREATE ... VIEW ... AS ..." statement, what follows
// that AS. Literals, quoted names and comments are kept as written. backslashEscapes: a
// backslash escapes the next character inside literals (MySQL).
QString ExtractViewSelect(const QString& text, bool backslashEscapes = false);

// True when sql holds at most one statement: no semicolon outside literals and comments is
// followed by anything but white space and comments.
bool IsSingleStatement(const QString& sql, bool backslashEscapes = false);

// sql without a final semicolon (outside literals and comments) and the white space at its
// ends.
QString WithoutFinalSemicolon(const QString& sql, bool backslashEscapes = false);

// ---- The custom-view dialog ----------------------------------------------------------------

// The SQL dialect of the custom-view dialog's query builder.
enum TqbType { qbAccess, qbMSSQL, qbMySQL, qbOracle, qbPostgreSQL, qbSQL };

TqbType QueryBuilderType(TdbType kind);

// The connection string the dialog runs statements on: for a project connected through an ODBC
// data source (databaseType "ODBC", case-sensitive) the MSDASQL string over that source
// (values quoted, so none can add keys), else workbenchConnStr (GetConnStr (true)).
QString QueryBuilderConnectionString(const QString& databaseType, const QString& password,
                                     const QString& userId, const QString& dataSource,
                                     const QString& workbenchConnStr);

// The statement that sets the Oracle session schema on a connection of the view work: empty
// unless the trimmed schema is not empty and kind is dbOracle. The schema is enclosed in the
// quote pair (GetSQLQuote), the closing quote doubled inside; without a pair, a schema that is
// not a plain identifier is enclosed in double quotes.
QString OracleSessionSql(const QString& schema, TdbType kind, const QString& quoteStart,
                         const QString& quoteEnd);

// The provider of the direct route ("MySQL", "PostgreSQL" or "Oracle", the first kind test
// that holds) when the project is not connected through a URL; empty: the connection string
// route.
QString ViewRouteProvider(bool isMySql, bool isPostgreSql, bool isOracle,
                          const QString& connectMethod);

} // namespace brimvale::database
