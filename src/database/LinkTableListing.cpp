/*
 * Lists the tables and views of a linked database by one of two routes, chosen by its stored type.
 * Types with a provider name go through the shared data module, which is opened and closed around
 * the call; the others are translated into a temporary Qt SQL connection with a name of its own.
 * Both routes fill a plain list, from which the quote characters of the database kind are removed
 * at the end. On failure the caller gets false, an empty name list and the error text.
 */
#include "database/LinkTableListing.h"

#include "database/DataModule.h"
#include "engine/DbConnection.h"
#include "platform/ConnectionString.h"
#include "platform/OdbcInventory.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace brimvale::database
{

namespace
{

// The data module's provider for a stored type; empty for the kinds listed by their string.
QString ProviderOf(const QString& type)
{
    // Matching ignores case but the result has the spelling of this list, so a stored "mysql"
    // yields "MySQL".
    for (const char* provider : {"MySQL", "PostgreSQL", "Oracle"})
        if (type.compare(QLatin1String(provider), Qt::CaseInsensitive) == 0)
            return QLatin1String(provider);
    if (type.compare(dbtype::StoredSqlServer, Qt::CaseInsensitive) == 0)
        return QStringLiteral("SQL Server");
    return QString();
}

QString NextListingConnection()
{
    // Qt keeps connections in a registry by name, and adding a name twice replaces the first
    // connection. The counter gives each listing its own: fetchAndAddRelaxed returns the old
    // value, so the first name ends in 1.
    static QAtomicInt counter;
    return QStringLiteral("brimvale-link-listing-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// SQLite keeps its own tables (sqlite_sequence, sqlite_stat1, ...) under names no other table
// may take; they are no tables of the developer's.
bool IsSqlite(QSqlDatabase& db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return true;
    // SQLite can also be reached through another driver such as ODBC, so the driver name does not
    // settle it. A database without this function fails the query and counts as not SQLite.
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT sqlite_version()")) && probe.next();
}

bool ListThroughString(const QString& connStr, const QStringList& secrets,
                       const LinkListingContext& context, QStringList& names, QString& error)
{
    platform::QtSqlTranslation how;
    how.baseFolder = context.baseFolder;
    how.odbcDrivers =
        context.odbcDrivers.isEmpty() ? platform::OdbcDriverNames() : context.odbcDrivers;
    platform::QtSqlConnectionParams params;
    if (!platform::ToQtSqlConnection(connStr, params, error, how)) {
        error = platform::MaskSecrets(error, secrets);
        return false;
    }
    if (!QSqlDatabase::drivers().contains(params.driver)) {
        error = QStringLiteral("The database driver %1 is not installed.").arg(params.driver);
        return false;
    }
    const QString name = NextListingConnection();
    // Declared outside the block below because the QSqlDatabase handle must be destroyed before
    // removeDatabase runs; Qt warns about a connection still in use otherwise.
    bool ok = false;
    {
        QSqlDatabase db = engine::AddQtSqlDatabase(params, name);
        ok = db.open();
        if (ok) {
            names = db.tables(QSql::TableType(QSql::Tables | QSql::Views));
            if (!names.isEmpty() && IsSqlite(db))
                names.removeIf([](const QString& n) {
                    return n.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
                });
            // An empty list is no failure by itself: a database without tables returns true with
            // no names. It becomes one when the driver also left an error text.
            if (db.lastError().isValid() && names.isEmpty()) {
                const QString text = db.lastError().text().trimmed();
                if (!text.isEmpty()) {
                    error = text;
                    ok = false;
                }
            }
            db.close();
        } else {
            error = db.lastError().text().trimmed();
            if (error.isEmpty())
                error = QStringLiteral("The linked database could not be opened.");
        }
    }
    QSqlDatabase::removeDatabase(name);
    // Masking is done once here, so it covers the text of a failed open as well as that of a
    // failed listing.
    if (!ok)
        error = platform::MaskSecrets(error, secrets + QStringList{params.password});
    return ok;
}

} // namespace

bool ListLinkTables(const StoredLink& link, const QString& databaseVersion, TdmUniDac& dataModule,
                    const LinkListingContext& context, QStringList& names, QString& error)
{
    names.clear();
    error.clear();
    // Results are collected apart from names, so a listing that fails halfway leaves the caller's
    // list empty.
    QStringList listed;
    const QString provider = ProviderOf(link.databaseType);
    if (!provider.isEmpty()) {
        bool ok = dataModule.Open(provider, link.host, link.schema, link.databaseName,
                                  link.password, link.userId, link.port);
        if (ok)
            ok = dataModule.TableNames(link.schema, listed);
        // The error text is read before Close, so closing cannot replace it. Close runs after a
        // failed Open too.
        if (!ok)
            error = dataModule.ErrorText().trimmed();
        dataModule.Close();
        if (!ok)
            return false;
    } else {
        const QString connStr = LinkListingConnectionString(link, context.sqlServerProvider);
        if (connStr.trimmed().isEmpty()) {
            error =
                QStringLiteral("Database type '%1' is not supported yet.").arg(link.databaseType);
            return false;
        }
        QStringList secrets = platform::ConnectionStringSecrets(connStr);
        if (!link.password.isEmpty())
            secrets << link.password;
        if (!ListThroughString(connStr, secrets, context, listed, error))
            return false;
    }
    QString start, end;
    LinkQuoteChars(LinkDatabaseKind(databaseVersion, link.databaseType), start, end);
    names.reserve(listed.size());
    for (const QString& n : listed)
        names << UnquoteListedName(n, start, end);
    return true;
}

} // namespace brimvale::database
