#pragma once

#include <QString>

// The vocabulary of database kinds, shared by the engine and the pages: the texts of the
// Database page's type list, the type texts stored in a project, the kind of a connected
// database and the tests on it, and the identifier quoting.
namespace brimvale::platform
{

namespace dbtype
{
// The Database page's type list.
inline const QString ListAccess = QStringLiteral("Microsoft Access");
inline const QString ListSqlServer = QStringLiteral("Microsoft SQL Server");
inline const QString ListMySql = QStringLiteral("MySQL");
inline const QString ListOracle = QStringLiteral("Oracle");
inline const QString ListOdbc = QStringLiteral("ODBC");
inline const QString ListConnStr = QStringLiteral("Connection String");
// The type texts a project stores ("PostgreSQL" is read as well, though the list has no entry
// of its own: PostgreSQL is reached through ODBC or a connection string).
inline const QString StoredAccess = QStringLiteral("ACCESS");
inline const QString StoredSqlServer = QStringLiteral("Microsoft SQL Server");
inline const QString StoredMySql = QStringLiteral("MySQL");
inline const QString StoredOracle = QStringLiteral("Oracle");
inline const QString StoredOdbc = QStringLiteral("ODBC");
inline const QString StoredConnStr = QStringLiteral("CONNECTIONSTRING");
inline const QString StoredPostgreSql = QStringLiteral("PostgreSQL");
} // namespace dbtype

// A type text naming SQL Server: it contains "Microsoft SQL Server", ignoring case (a stored
// type may carry a version behind it).
bool IsSqlServerType(const QString& type);
// A stored type text equal to name, ignoring case.
bool IsStoredType(const QString& type, const QString& name);

// The type text the project stores for an entry of the type list: "ACCESS", the list text for
// "Microsoft SQL Server", "MySQL" and "Oracle", "ODBC", "CONNECTIONSTRING"; empty otherwise.
QString StoredDatabaseType(const QString& listType);

// Kind of the project database. Callers compare ordinals, so the order is fixed.
enum TdbType {
    dbAccess = 0,
    dbMSSQL = 1,
    dbMSSQLCE = 2,
    dbMySQL = 3,
    dbOracle = 4,
    dbPostgreSQL = 5,
    dbODBC = 6,
    dbOther = 7,
};

// Kind of the connected database, from the engine's database count, the server product text
// (DatabaseVersion) and the stored type text (DatabaseType). The product text decides first,
// so a data source or raw connection string is classified by what the server reports.
// MariaDB's product text counts as MySQL.
TdbType GetDbType(int databaseCount, const QString& databaseVersion, const QString& databaseType);

// Kind tests. selectedType is the Database page's type text; databaseCount, hasDatabase and
// databaseType describe the connected project database.
bool IsMySQL(const QString& selectedType, int databaseCount, bool hasDatabase,
             const QString& databaseType);
bool IsPostgreSQL(const QString& selectedType, int databaseCount, bool hasDatabase,
                  const QString& databaseType);
bool IsOracle(const QString& selectedType, int databaseCount, bool hasDatabase,
              const QString& databaseType);
bool IsMSSQL(const QString& selectedType, int databaseCount, bool hasDatabase,
             const QString& databaseType);

// The identifier quote pair for SQL the workbench writes: the project's quote setting
// (sqlQuote) when it names one, otherwise the usual pair of the database kind.
void GetSQLQuote(const QString& sqlQuote, TdbType dbType, QString& start, QString& end);

// name enclosed in the database's identifier quotes, the closing quote doubled inside.
QString QuotedName(const QString& name, const QString& quoteStart, const QString& quoteEnd);

// name without the database's identifier quotes; a name that is not enclosed in them comes
// back unchanged.
QString UnquotedName(const QString& name, const QString& quoteStart, const QString& quoteEnd);

// A normalised folder path ending in exactly one delimiter ("/" or "\"); an absolute Windows
// path always uses "\". An empty path stays empty.
QString CleanPath(const QString& path, const QString& delimiter);

// True for "C:\..." (also behind the "\\?\" prefix) and UNC paths "\\server\share..." (also
// "\\?\UNC\server\share..."); false for everything else, "C:/..." included.
bool IsAbsolutePath(const QString& path);

// text without its enclosing quote characters: when text begins with quote and a closing
// quote follows, the part up to the first quote that is not doubled, doubled quotes turned
// into one; what follows is dropped. Otherwise text comes back whole.
QString RemoveEnclosingQuotes(const QString& text, QChar quote);

} // namespace brimvale::platform
