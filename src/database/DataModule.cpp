/*
 * Keeps one Qt SQL connection for a provider given by name and runs statements, column queries,
 * catalog queries and row writes on it. PlanOpen turns the arguments into driver parameters and
 * session statements without connecting; Open carries the plan out and records connection name,
 * provider and database, which the later methods use to choose their SQL. An empty
 * m_connectionName means that nothing is open, so Open must succeed before the query methods can.
 * Those methods return false on failure and leave a masked message in m_error. ExecuteOn and
 * UpsertRowOn do the same work on a connection passed by the caller.
 */
#include "database/DataModule.h"

#include "database/DbKinds.h"
#include "engine/DbConnection.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace brimvale::database
{

namespace
{

// Provider names are compared exactly with these texts; PlanOpen rejects any other spelling.
const QString kPostgres = QStringLiteral("PostgreSQL");
const QString kMySql = QStringLiteral("MySQL");
const QString kSqlServer = QStringLiteral("SQL Server");
const QString kOracle = QStringLiteral("Oracle");
const QString kSqlite = QStringLiteral("SQLite");
const QString kOdbc = QStringLiteral("ODBC");

// Qt replaces an existing connection when a name is used again, so each Open needs a new one. The
// counter's old value plus 1 makes the first name dmUniDac-1.
QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("dmUniDac-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Splits at commas, trims and drops blank parts: "public, ,sales" gives public and sales.
QStringList SchemaList(const QString& schemas)
{
    QStringList list;
    for (const QString& s : schemas.split(u',')) {
        if (!s.trimmed().isEmpty())
            list << s.trimmed();
    }
    return list;
}

// Gives the marks for bound values: 3 becomes "?, ?, ?" and 0 an empty text.
QString Placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace

TdmUniDac::TdmUniDac(QObject* parent) : QObject(parent)
{
    setObjectName("dmUniDac");
}

TdmUniDac::~TdmUniDac()
{
    DataModuleDestroy();
}

// MySQL gets backticks, SQL Server brackets, and every other provider the double quotes of
// standard SQL.
QString TdmUniDac::QuoteIdentifier(const QString& providerName, const QString& name)
{
    if (providerName == kMySql)
        return QuotedName(name, QStringLiteral("`"), QStringLiteral("`"));
    if (providerName == kSqlServer)
        return QuotedName(name, QStringLiteral("["), QStringLiteral("]"));
    return QuotedName(name, QStringLiteral("\""), QStringLiteral("\""));
}

// A failure is reported in plan.error, and the parameters may then be only partly filled, so test
// the error before using them.
DataModulePlan TdmUniDac::PlanOpen(const QString& providerName, const QString& server,
                                   const QString& schema, const QString& database,
                                   const QString& password, const QString& username,
                                   const QString& port)
{
    DataModulePlan plan;
    platform::QtSqlConnectionParams& p = plan.params;
    if (providerName == kPostgres || providerName == kMySql) {
        const bool pg = providerName == kPostgres;
        // 5432 and 3306 are the standard ports of PostgreSQL and MySQL. A port that ReadPort
        // refuses ends the plan with its message.
        if (!platform::ReadPort(port, pg ? 5432 : 3306, p.port, plan.error))
            return plan;
        p.driver = pg ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL");
        p.host = server.trimmed();
        p.database = database;
        p.user = username;
        p.password = password;
        p.options = platform::NativeConnectOptions(p.driver);
        if (pg) {
            QStringList schemas = SchemaList(schema);
            // With no schema given, the session uses public.
            if (schemas.isEmpty())
                schemas << QStringLiteral("public");
            // Each name is quoted by itself; quoting the whole list would turn it into a single
            // identifier.
            for (QString& s : schemas)
                s = QuoteIdentifier(providerName, s);
            plan.sessionSql << QStringLiteral("SET search_path TO ") +
                                   schemas.join(QStringLiteral(", "));
        }
        return plan;
    }
    // Both providers are reached through ODBC. The schema matters only for Oracle here; for SQL
    // Server it is not used.
    if (providerName == kSqlServer || providerName == kOracle) {
        platform::ServerTarget target;
        target.host = server;
        target.port = port;
        target.database = database;
        target.user = username;
        target.password = password;
        const platform::OdbcKind kind =
            providerName == kOracle ? platform::OdbcKind::Oracle : platform::OdbcKind::SqlServer;
        if (kind == platform::OdbcKind::Oracle)
            target.port.clear(); // the server argument carries the port
        // The session statement is added only when the connection parameters could be built. An
        // identifier cannot be a bound value, so the schema is quoted into the text.
        if (platform::OdbcKindConnection(kind, target, {}, p, plan.error) &&
            kind == platform::OdbcKind::Oracle && !schema.trimmed().isEmpty()) {
            plan.sessionSql << QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") +
                                   QuoteIdentifier(providerName, schema.trimmed());
        }
        return plan;
    }
    // The database argument is the file; server, account and port are not used.
    if (providerName == kSqlite) {
        p.driver = QStringLiteral("QSQLITE");
        p.database = database;
        if (database.trimmed().isEmpty())
            plan.error = QStringLiteral("No SQLite database file is given.");
        return plan;
    }
    // An equals sign in server marks a complete connection string, and the separate user name and
    // password are then ignored. Without one, server is the data source name and the account is
    // added to it.
    if (providerName == kOdbc) {
        // An ODBC connection string, or a data source name with the account.
        const QString connStr =
            server.contains(u'=') ? server
                                  : QStringList{platform::OdbcPair(QStringLiteral("DSN"), server),
                                                platform::OdbcPair(QStringLiteral("UID"), username),
                                                platform::OdbcPair(QStringLiteral("PWD"), password)}
                                        .join(u';');
        platform::ToQtSqlConnection(connStr, p, plan.error);
        return plan;
    }
    plan.error = QStringLiteral("The provider '%1' is not supported.").arg(providerName);
    return plan;
}

// Returns false so that callers can write return fail(...). It masks with m_secrets, so Open must
// collect the secrets before its first failure.
bool TdmUniDac::fail(const QString& message)
{
    m_error = platform::MaskSecrets(message, m_secrets);
    return false;
}

// Closes the earlier connection first, so after a failed Open there is none, not the old one.
bool TdmUniDac::Open(const QString& providerName, const QString& server, const QString& schema,
                     const QString& database, const QString& password, const QString& username,
                     const QString& port)
{
    Close();
    m_error.clear();
    m_secrets.clear();
    if (!password.isEmpty())
        m_secrets << password;
    // For ODBC the server argument can be a whole connection string with a password inside.
    m_secrets << platform::ConnectionStringSecrets(server);
    const DataModulePlan plan =
        PlanOpen(providerName, server, schema, database, password, username, port);
    if (!plan.error.isEmpty())
        return fail(plan.error);
    // Tested before connecting so that the message can name the missing driver and the provider.
    if (!QSqlDatabase::drivers().contains(plan.params.driver)) {
        return fail(QStringLiteral("The database driver %1 for %2 is not installed.")
                        .arg(plan.params.driver, providerName));
    }

    const QString name = NextConnectionName();
    QString driverMessage;
    // The result outlives the inner block, because the connection can be removed only after db and
    // q are destroyed; Qt otherwise warns that it is still in use.
    bool ok = false;
    {
        QSqlDatabase db = engine::AddQtSqlDatabase(plan.params, name);
        ok = db.open();
        if (!ok) {
            driverMessage = db.lastError().text().trimmed();
        } else {
            QSqlQuery q(db);
            // SQLite keeps the database's foreign keys only when the connection asks.
            if (plan.params.driver == QLatin1String("QSQLITE") ||
                (plan.params.driver == QLatin1String("QODBC") &&
                 platform::ConnectionStringValue(plan.params.database, QStringLiteral("Driver"))
                     .contains(QLatin1String("SQLite"), Qt::CaseInsensitive)))
                q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            // The first session statement that fails makes the whole Open fail, since later
            // queries would run in the wrong schema.
            for (const QString& sql : plan.sessionSql) {
                if (!q.exec(sql)) {
                    driverMessage = q.lastError().text().trimmed();
                    ok = false;
                    break;
                }
            }
            if (!ok)
                db.close();
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        // Names the server, or the database when there is no server, as with a SQLite file.
        const QString where = server.trimmed().isEmpty() ? database : server.trimmed();
        QString what = QStringLiteral("Cannot connect to the %1 database").arg(providerName);
        // For ODBC the location is left out, because server may be a full connection string.
        if (!where.isEmpty() && providerName != kOdbc)
            what += QStringLiteral(" on %1").arg(where);
        what += u'.';
        // Driver messages can repeat parts of the connection data, so they are masked as well.
        const QString detail = platform::MaskSecrets(driverMessage, m_secrets);
        m_error = detail.isEmpty() ? what : what + u' ' + detail;
        return false;
    }
    // Set only after success: a non-empty name is what marks the connection as open for Close,
    // IsOpen and Connection.
    m_connectionName = name;
    m_provider = providerName;
    m_database = database;
    return true;
}

// Does nothing when no connection is registered, so repeated calls are allowed. Provider and
// database keep their last values.
void TdmUniDac::Close()
{
    if (m_connectionName.isEmpty())
        return;
    {
        // The false stops Qt from opening the connection just to hand it out. The block destroys
        // db before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

bool TdmUniDac::IsOpen() const
{
    return !m_connectionName.isEmpty() && Connection().isOpen();
}

// Gives an invalid database object when nothing is open. Do not keep the copy beyond Close, which
// removes the connection behind it.
QSqlDatabase TdmUniDac::Connection() const
{
    if (m_connectionName.isEmpty())
        return QSqlDatabase();
    return QSqlDatabase::database(m_connectionName, false);
}

// Without values the statement is executed directly; with values it is prepared and the marks are
// filled in list order. The error text is written only on failure.
bool ExecuteOn(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
               QString& error)
{
    QSqlQuery q(db);
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        // After a failed prepare exec is not called, so lastError still holds the reason for that
        // failure.
        ok = ok && q.exec();
    }
    if (!ok)
        error = q.lastError().text().trimmed();
    return ok;
}

bool TdmUniDac::Execute(const QString& sql, const QVariantList& values)
{
    m_error.clear();
    if (!IsOpen())
        return fail(QStringLiteral("The database connection is not open."));
    QString error;
    // The driver's text goes through fail, so secrets are masked before they reach m_error.
    return ExecuteOn(Connection(), sql, values, error) ? true : fail(error);
}

// Collects one column as text, the first if no name is given. The list is emptied at the start, so
// a failure leaves it empty.
bool TdmUniDac::QueryColumn(const QString& sql, const QVariantList& values, QStringList& column,
                            const QString& columnName)
{
    m_error.clear();
    column.clear();
    if (!IsOpen())
        return fail(QStringLiteral("The database connection is not open."));
    QSqlQuery q(Connection());
    // Must be set before the query runs; the rows are read once from first to last, so the driver
    // need not cache them.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok)
        return fail(q.lastError().text().trimmed());
    int index = 0;
    if (!columnName.isEmpty()) {
        index = q.record().indexOf(columnName);
        // A missing column is an error, even if the query returned no rows.
        if (index < 0)
            return fail(QStringLiteral("The query has no column %1.").arg(columnName));
    }
    // A NULL value becomes an empty string in the list.
    while (q.next())
        column << q.value(index).toString();
    return true;
}

// Lists schemas without those of the system, using each server's own catalog.
bool TdmUniDac::SchemaNames(QStringList& names)
{
    if (m_provider == kSqlServer) {
        // In LIKE an underscore stands for one character, so 'db__%' drops names with at least two
        // characters after db: db_owner goes, dbo stays.
        return QueryColumn(QStringLiteral("SELECT name FROM sys.schemas WHERE name NOT IN "
                                          "('INFORMATION_SCHEMA', 'sys') AND name NOT LIKE "
                                          "'db__%' ORDER BY name"),
                           {}, names);
    }
    if (m_provider == kOracle) {
        return QueryColumn(QStringLiteral("SELECT USERNAME FROM SYS.ALL_USERS WHERE USERNAME NOT "
                                          "IN ('SYS','SYSTEM','DBSNMP','OUTLN') ORDER BY 1"),
                           {}, names, QStringLiteral("USERNAME"));
    }
    if (m_provider == kPostgres) {
        // The escape makes the underscore literal: pg_catalog and pg_toast are dropped, while a
        // schema named pgdata stays.
        return QueryColumn(QStringLiteral("SELECT nspname FROM pg_catalog.pg_namespace WHERE "
                                          "nspname <> 'information_schema' AND nspname NOT LIKE "
                                          "'pg!_%' ESCAPE '!' ORDER BY nspname"),
                           {}, names);
    }
    if (m_provider == kMySql) {
        return QueryColumn(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                          "WHERE SCHEMA_NAME NOT IN ('information_schema', "
                                          "'mysql', 'performance_schema', 'sys') ORDER BY 1"),
                           {}, names);
    }
    // For the other providers an open connection gives success with an empty list.
    names.clear();
    m_error.clear();
    return IsOpen() ? true : fail(QStringLiteral("The database connection is not open."));
}

// The return value tells whether the query ran and found whether it gave a row: true with found
// false means that there is no such view.
bool TdmUniDac::ViewDefinition(const QString& viewName, const QString& schemas, QString& definition,
                               bool& found)
{
    definition.clear();
    found = false;
    m_error.clear();
    if (!IsOpen())
        return fail(QStringLiteral("The database connection is not open."));
    QString sql;
    QVariantList values;
    // The view name is an identifier in this statement and cannot be bound, so it is quoted into
    // the text. The schemas argument is not used.
    if (m_provider == kMySql) {
        sql = QStringLiteral("SHOW CREATE VIEW ") + quoted(viewName);
    } else if (m_provider == kPostgres) {
        sql = QStringLiteral("SELECT viewname, definition FROM pg_views WHERE viewname = ? AND "
                             "schemaname NOT IN ('pg_catalog','information_schema')");
        values << viewName;
        const QStringList list = SchemaList(schemas);
        if (!list.isEmpty()) {
            // One mark for each schema: "a,b" adds IN (?, ?), and the bound values are then the
            // view name, a and b, in the order of the marks.
            sql += QStringLiteral(" AND schemaname IN (") + Placeholders(int(list.size())) + u')';
            for (const QString& s : list)
                values << s;
        }
    } else if (m_provider == kSqlServer) {
        sql = QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS "
                             "WHERE TABLE_CATALOG = ? AND TABLE_NAME = ?");
        values << m_database << viewName;
        // Here, as for Oracle, the argument is one schema name and is not split at commas.
        if (!schemas.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND TABLE_SCHEMA = ?");
            values << schemas.trimmed();
        }
    } else if (m_provider == kOracle) {
        sql = QStringLiteral("SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ?");
        values << viewName;
        if (!schemas.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND OWNER = ?");
            values << schemas.trimmed();
        }
    } else if (m_provider == kSqlite) {
        // This catalog column holds the complete CREATE VIEW statement.
        sql = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' AND "
                             "name = ?");
        values << viewName;
    } else {
        return fail(QStringLiteral("View definitions cannot be read from this database."));
    }

    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok) {
        // MySQL reports a view that does not exist as an error of SHOW CREATE VIEW.
        return fail(q.lastError().text().trimmed());
    }
    // Only the first row is read, so with several schemas containing the view one of them is
    // taken.
    if (q.next()) {
        found = true;
        // Index 1 works for every provider because each query puts the definition in its second
        // column.
        definition = q.value(1).toString();
    }
    return true;
}

// Returns views together with tables. Except in the last branch, the open test is left to
// QueryColumn.
bool TdmUniDac::TableNames(const QString& schema, QStringList& names)
{
    names.clear();
    QString sql;
    QVariantList values;
    const QString s = schema.trimmed();
    // INFORMATION_SCHEMA.TABLES lists views as well, so no second query is needed.
    if (m_provider == kPostgres || m_provider == kSqlServer) {
        sql = QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE "
                             "LOWER(TABLE_SCHEMA) NOT IN ('sys', 'information_schema', "
                             "'pg_catalog')");
        if (!s.isEmpty()) {
            // Lower case on both sides lets the schema match whatever its spelling.
            sql += QStringLiteral(" AND LOWER(TABLE_SCHEMA) = LOWER(?)");
            values << s;
        }
        sql += QStringLiteral(" ORDER BY TABLE_SCHEMA, TABLE_NAME");
    } else if (m_provider == kMySql) {
        // Limited to the connection's current database; the schema argument has no effect.
        sql = QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                             "TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME");
    } else if (m_provider == kOracle) {
        sql = QStringLiteral("SELECT TABLE_NAME FROM USER_TABLES UNION ALL SELECT VIEW_NAME FROM "
                             "USER_VIEWS ORDER BY 1");
        if (!s.isEmpty()) {
            // Replaces the statement above, which covers only the user's own objects. The owner
            // occurs in both halves, so the value is bound twice.
            sql = QStringLiteral("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = ? UNION ALL "
                                 "SELECT VIEW_NAME FROM ALL_VIEWS WHERE OWNER = ? ORDER BY 1");
            values << s << s;
        }
    } else if (m_provider == kSqlite) {
        // Names beginning with sqlite_ belong to SQLite itself; the escape keeps the underscore
        // literal.
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND "
                             "name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name");
    } else {
        m_error.clear();
        if (!IsOpen())
            return fail(QStringLiteral("The database connection is not open."));
        // For other providers, such as ODBC, Qt's own listing is used; AllTables includes system
        // tables and views.
        names = Connection().tables(QSql::AllTables);
        return true;
    }
    return QueryColumn(sql, values, names);
}

// Counts the rows that match all keys, then updates them or inserts a new one. Names pass through
// quote into the SQL text; values are bound.
bool UpsertRowOn(const QSqlDatabase& db, const std::function<QString(const QString&)>& quote,
                 const QString& schema, const QString& table, const QList<FieldValue>& keys,
                 const QList<FieldValue>& values, QString& error)
{
    // Without keys the WHERE condition would be empty and no row could be identified.
    if (keys.isEmpty()) {
        error = QStringLiteral("A row cannot be written without its key fields.");
        return false;
    }
    // Schema and table are quoted separately, so the dot between them stays a separator.
    const QString target =
        (schema.trimmed().isEmpty() ? QString() : quote(schema.trimmed()) + u'.') + quote(table);
    QStringList where;
    QVariantList keyValues;
    for (const FieldValue& k : keys) {
        where << quote(k.first) + QStringLiteral(" = ?");
        // Grows in step with the conditions, so each value meets its own mark.
        keyValues << k.second;
    }
    const QString condition = where.join(QStringLiteral(" AND "));

    bool exists = false;
    {
        // The block ends the count query before the next statement runs on the same connection.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok = q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + target +
                            QStringLiteral(" WHERE ") + condition);
        for (const QVariant& v : keyValues)
            q.addBindValue(v);
        if (!ok || !q.exec()) {
            error = q.lastError().text().trimmed();
            return false;
        }
        exists = q.next() && q.value(0).toLongLong() > 0;
    }

    if (exists) {
        // The row is there and nothing but its keys was given, so there is nothing to update.
        if (values.isEmpty())
            return true;
        QStringList sets;
        QVariantList bound;
        for (const FieldValue& v : values) {
            sets << quote(v.first) + QStringLiteral(" = ?");
            bound << v.second;
        }
        // The marks of SET come before those of WHERE, so the key values go last: key id 7 and
        // value name A give SET name = ? WHERE id = ? with A, 7.
        bound << keyValues;
        return ExecuteOn(db,
                         QStringLiteral("UPDATE ") + target + QStringLiteral(" SET ") +
                             sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                             condition,
                         bound, error);
    }
    QStringList columns;
    QVariantList bound;
    // Columns and values are filled in the same pass, keys first: the same example gives the
    // columns id, name and the values 7, A.
    for (const QList<FieldValue>* list : {&keys, &values}) {
        for (const FieldValue& v : *list) {
            columns << quote(v.first);
            bound << v.second;
        }
    }
    return ExecuteOn(db,
                     QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (") +
                         columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                         Placeholders(int(columns.size())) + u')',
                     bound, error);
}

bool TdmUniDac::UpsertRow(const QString& schema, const QString& table,
                          const QList<FieldValue>& keys, const QList<FieldValue>& values)
{
    m_error.clear();
    // With an empty key list the open test is skipped, so the caller gets the message about
    // missing keys from UpsertRowOn even without a connection.
    if (!IsOpen() && !keys.isEmpty())
        return fail(QStringLiteral("The database connection is not open."));
    QString error;
    if (UpsertRowOn(
            Connection(), [this](const QString& name) { return quoted(name); }, schema, table, keys,
            values, error))
        return true;
    return fail(error);
}

} // namespace brimvale::database
