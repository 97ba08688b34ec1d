#include "engine/SchemaOdbc.h"

#include "engine/AdoTypes.h"
#include "platform/DbKinds.h"

#include <QSqlDriver>
#include <QVariant>

#include <algorithm>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace brimvale::engine
{

using namespace ado;

namespace
{

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC uses 2-byte SQLWCHAR");

SQLWCHAR* wide(const QString& s)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(s.utf16()));
}

QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList parts;
    for (SQLSMALLINT i = 1; i < 10; ++i) {
        SQLWCHAR state[6];
        SQLINTEGER nativeError = 0;
        SQLWCHAR text[1024];
        SQLSMALLINT len = 0;
        const SQLRETURN r = SQLGetDiagRecW(handleType, handle, i, state, &nativeError, text,
                                           SQLSMALLINT(std::size(text)), &len);
        if (!SQL_SUCCEEDED(r))
            break;
        parts << QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                                    qMin<qsizetype>(len, qsizetype(std::size(text)) - 1));
    }
    return parts.join(u' ');
}

class Statement
{
public:
    explicit Statement(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
            m_stmt = SQL_NULL_HSTMT;
    }
    ~Statement()
    {
        if (m_stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return m_stmt; }
    bool valid() const { return m_stmt != SQL_NULL_HSTMT; }
    // The next row; false at the end of the rows and when the fetch failed (a connection
    // that broke off part way: failed() says so, and a read that stops there is no answer).
    bool fetch()
    {
        const SQLRETURN r = SQLFetch(m_stmt);
        m_failed = !SQL_SUCCEEDED(r) && r != SQL_NO_DATA;
        return SQL_SUCCEEDED(r);
    }
    bool failed() const { return m_failed; }
    void closeCursor() { SQLFreeStmt(m_stmt, SQL_CLOSE); }
    QString error() const { return diagnostics(SQL_HANDLE_STMT, m_stmt); }
    // The SQLSTATE of the statement's first diagnostic record ("" when it has none).
    QString state() const
    {
        SQLWCHAR code[6] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(
                SQLGetDiagRecW(SQL_HANDLE_STMT, m_stmt, 1, code, &nativeError, nullptr, 0, &len)))
            return QString();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(code), 5);
    }

    // Columns must be read in increasing order (drivers need not allow any other).
    QString text(SQLUSMALLINT column, bool* isNull = nullptr)
    {
        QString result;
        SQLWCHAR buffer[256];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN r =
                SQLGetData(m_stmt, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
            if (!SQL_SUCCEEDED(r) || indicator == SQL_NULL_DATA) {
                if (isNull)
                    *isNull = result.isEmpty();
                return result;
            }
            const qsizetype capacity = qsizetype(std::size(buffer)) - 1;
            qsizetype chars = capacity;
            if (indicator != SQL_NO_TOTAL && indicator / qsizetype(sizeof(SQLWCHAR)) < capacity)
                chars = indicator / qsizetype(sizeof(SQLWCHAR));
            result += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
            if (r == SQL_SUCCESS)
                break;
        }
        if (isNull)
            *isNull = false;
        return result;
    }

    int integer(SQLUSMALLINT column, int fallback = 0)
    {
        SQLINTEGER value = 0;
        SQLLEN indicator = 0;
        const SQLRETURN r =
            SQLGetData(m_stmt, column, SQL_C_SLONG, &value, sizeof(value), &indicator);
        if (!SQL_SUCCEEDED(r) || indicator == SQL_NULL_DATA)
            return fallback;
        return int(value);
    }

private:
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    bool m_failed = false;
};

SQLHDBC odbcHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return SQL_NULL_HDBC;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || !h.constData())
        return SQL_NULL_HDBC;
    const QByteArray typeName = h.typeName();
    if (typeName != "SQLHANDLE" && typeName != "void*")
        return SQL_NULL_HDBC;
    return *static_cast<SQLHANDLE const*>(h.constData());
}

QString tableKey(const QString& schema, const QString& table)
{
    return schema + QChar(0x1f) + table;
}

// SQLSTATEs of a catalog call the driver does not have.
bool unsupported(const QString& state)
{
    return state == QLatin1String("HYC00") || state == QLatin1String("IM001");
}

// SQLSTATEs of a connection that broke off (class 08; psqlODBC's 08S01 among them).
bool connectionLost(const QString& state)
{
    return state.startsWith(QLatin1String("08"));
}

} // namespace

std::unique_ptr<OdbcSchema> OdbcSchema::create(const QSqlDatabase& db, const QString& schemas,
                                               QString& error)
{
    const SQLHDBC dbc = odbcHandle(db);
    if (dbc == SQL_NULL_HDBC) {
        error = QStringLiteral("The ODBC connection handle is not available.");
        return nullptr;
    }
    return std::unique_ptr<OdbcSchema>(new OdbcSchema(dbc, schemas));
}

OdbcSchema::OdbcSchema(void* dbc, QString schemas) : m_dbc(dbc), m_schemaText(std::move(schemas)) {}

bool OdbcSchema::failOdbc(const QString& message)
{
    return fail(message, QStringLiteral("The ODBC catalog cannot be read."));
}

QString OdbcSchema::infoText(unsigned short what)
{
    SQLWCHAR buffer[512];
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, what, buffer, sizeof(buffer), &len)))
        return QString();
    const qsizetype chars =
        qMin<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(buffer)) - 1);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
}

bool OdbcSchema::loadInfo()
{
    if (m_infoLoaded)
        return true;
    m_infoLoaded = true;
    const QString name = infoText(SQL_DBMS_NAME);
    const QString version = infoText(SQL_DBMS_VER);
    if (name.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        m_server = Server::Postgres;
    else if (name.contains(QLatin1String("MySQL"), Qt::CaseInsensitive) ||
             name.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        m_server = Server::MySql;
    switch (m_server) {
    case Server::Postgres:
        // The product text names the kind the way the native route does.
        m_info.product = QStringLiteral("PostgreSQL ") + version;
        m_info.versionNumber = versionNumberOf(version, true);
        m_schemas = schemaList(m_schemaText, QStringLiteral("public"));
        break;
    case Server::MySql: {
        // SQL_DBMS_VER drops the "-MariaDB" part of the version: ask the server.
        QString serverVersion = version;
        Statement st(m_dbc);
        const QString sql = QStringLiteral("SELECT VERSION()");
        if (st.valid() && SQL_SUCCEEDED(SQLExecDirectW(st.handle(), wide(sql), SQL_NTS)) &&
            st.fetch())
            serverVersion = st.text(1);
        m_info.product = QStringLiteral("MySQL ") + serverVersion;
        m_info.versionNumber = versionNumberOf(serverVersion, false);
        // Its databases are the catalogs: read the connected one only.
        m_catalog = infoText(SQL_DATABASE_NAME);
        break;
    }
    case Server::Other:
        m_info.product = version.isEmpty() ? name : name + u' ' + version;
        m_info.versionNumber = versionNumberOf(version, false);
        m_schemas = schemaList(m_schemaText).mid(0, 1);
        break;
    }
    const QString quote = infoText(SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    m_info.quoteStart = quote;
    m_info.quoteEnd = quote == QLatin1String("[") ? QStringLiteral("]") : quote;
    m_quote = quote;
    m_escape = infoText(SQL_SEARCH_PATTERN_ESCAPE);
    m_hideSqliteTables = name.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive);
    return true;
}

bool OdbcSchema::info(ServerInfo& info)
{
    loadInfo();
    info = m_info;
    return true;
}

SQLWCHAR* OdbcSchema::catalogArg()
{
    return m_catalog.isEmpty() ? nullptr : wide(m_catalog);
}

short OdbcSchema::catalogLen() const
{
    return m_catalog.isEmpty() ? 0 : SQL_NTS;
}

QString OdbcSchema::escapePattern(const QString& name) const
{
    if (m_escape.isEmpty())
        return name;
    QString result;
    for (QChar c : name) {
        if (c == u'_' || c == u'%' || QString(c) == m_escape)
            result += m_escape;
        result += c;
    }
    return result;
}

// The catalog pattern that finds the object of that name (all objects without one). The SQLite
// driver matches no name that holds a character beyond the Basic Multilingual Plane (an
// emoji): it is found among all objects, by the name each one comes with.
QString OdbcSchema::namePattern(const QString* exactName) const
{
    if (!exactName)
        return QStringLiteral("%");
    if (m_hideSqliteTables && std::any_of(exactName->cbegin(), exactName->cend(),
                                          [](QChar c) { return c.isSurrogate(); }))
        return QStringLiteral("%");
    return escapePattern(*exactName);
}

bool OdbcSchema::objectsIn(const QString& schema, std::vector<SchemaObject>& out,
                           const QString* exactName)
{
    Statement st(m_dbc);
    if (!st.valid())
        return failOdbc(diagnostics(SQL_HANDLE_DBC, m_dbc));
    const QString pattern = namePattern(exactName);
    const QString schemaPattern = escapePattern(schema);
    const QString types = QStringLiteral("TABLE,VIEW");
    // The SQLite driver answers a catalog call on a database another program keeps locked
    // with no rows and no error, which would read as a database without objects: a read of
    // its catalog first fails with the reason.
    if (m_hideSqliteTables) {
        Statement probe(m_dbc);
        const QString sql = QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1");
        if (!probe.valid() || !SQL_SUCCEEDED(SQLExecDirectW(probe.handle(), wide(sql), SQL_NTS)) ||
            SQLFetch(probe.handle()) == SQL_ERROR)
            return failOdbc(probe.valid() ? probe.error() : diagnostics(SQL_HANDLE_DBC, m_dbc));
    }
    const SQLRETURN r = SQLTablesW(
        st.handle(), catalogArg(), catalogLen(), schema.isEmpty() ? nullptr : wide(schemaPattern),
        schema.isEmpty() ? 0 : SQL_NTS, wide(pattern), SQL_NTS, wide(types), SQL_NTS);
    if (!SQL_SUCCEEDED(r))
        return failOdbc(st.error());
    while (st.fetch()) {
        const QString rowSchema = st.text(2);
        const QString name = st.text(3);
        const QString kind = st.text(4).toUpper();
        if (kind != QLatin1String("TABLE") && kind != QLatin1String("VIEW"))
            continue;
        if (m_hideSqliteTables && name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (!schema.isEmpty() && !rowSchema.isEmpty() && rowSchema != schema)
            continue;
        if (exactName && name.compare(*exactName, Qt::CaseInsensitive) != 0)
            continue;
        SchemaObject o;
        o.schema = schema;
        o.name = objectDisplayName(schema, name, m_schemas);
        o.kind = kind;
        out.push_back(std::move(o));
    }
    if (st.failed())
        return failOdbc(st.error());
    return true;
}

bool OdbcSchema::objects(std::vector<SchemaObject>& out)
{
    loadInfo();
    if (m_schemas.isEmpty())
        return objectsIn(QString(), out, nullptr);
    for (const QString& schema : m_schemas) {
        if (!objectsIn(schema, out, nullptr))
            return false;
    }
    return true;
}

// The name in the catalog: the display name without its schema prefix.
static QString catalogName(const SchemaObject& o, const QStringList& schemas)
{
    if (!schemas.isEmpty() && !o.schema.isEmpty() && o.schema != schemas.first())
        return o.name.mid(o.schema.size() + 1);
    return o.name;
}

bool OdbcSchema::table(const QString& name, SchemaTable& t)
{
    loadInfo();
    const qint64 version = sqliteSchemaVersion();
    std::vector<SchemaObject> found;
    const auto candidates = m_schemas.isEmpty() ? QList<QPair<QString, QString>>{{QString(), name}}
                                                : objectCandidates(name, m_schemas);
    for (const auto& [schema, bare] : candidates) {
        if (!objectsIn(schema, found, &bare))
            return false;
    }
    if (found.empty()) {
        m_error = QStringLiteral("Table '%1' not found.").arg(name);
        return false;
    }
    // Prefer the object whose name matches exactly.
    size_t pick = 0;
    for (size_t i = found.size(); i-- > 0;) {
        if (found[i].name == name)
            pick = i;
    }
    t.object = found[pick];
    t.fields.clear();
    t.error.clear();
    const QString bare = catalogName(t.object, m_schemas);
    std::vector<SchemaTable> one;
    one.push_back(std::move(t));
    const QHash<QString, qsizetype> index{{tableKey(one[0].object.schema, bare), 0}};
    if (!columns(one[0].object.schema, &bare, one, index))
        return false;
    if (!finish(one[0]) || !sqliteUnchangedSince(version))
        return false;
    t = std::move(one[0]);
    return true;
}

bool OdbcSchema::allTables(std::vector<SchemaTable>& out)
{
    loadInfo();
    const qint64 version = sqliteSchemaVersion();
    std::vector<SchemaObject> objs;
    if (!objects(objs))
        return false;
    out.clear();
    out.reserve(objs.size());
    QHash<QString, qsizetype> index;
    index.reserve(qsizetype(objs.size()));
    for (SchemaObject& o : objs) {
        index.insert(tableKey(o.schema, catalogName(o, m_schemas)), qsizetype(out.size()));
        SchemaTable t;
        t.object = std::move(o);
        out.push_back(std::move(t));
    }
    const QStringList schemas = m_schemas.isEmpty() ? QStringList{QString()} : m_schemas;
    for (const QString& schema : schemas) {
        if (!columns(schema, nullptr, out, index))
            return false;
    }
    for (SchemaTable& t : out) {
        if (!finish(t))
            return false;
    }
    return sqliteUnchangedSince(version);
}

bool OdbcSchema::someTables(const std::function<bool(const SchemaObject&)>& wanted,
                            std::vector<SchemaTable>& out)
{
    loadInfo();
    const qint64 version = sqliteSchemaVersion();
    std::vector<SchemaObject> objs;
    if (!objects(objs))
        return false;
    setObjects(out, std::move(objs));
    const std::vector<bool> pick = wantedOf(out, wanted);
    if (oneByOne(pick)) {
        readEach(out, pick);
        return sqliteUnchangedSince(version);
    }
    // One pass over the columns; only the wanted objects take theirs.
    QHash<QString, qsizetype> index;
    for (size_t i = 0; i < out.size(); ++i) {
        if (pick[i])
            index.insert(tableKey(out[i].object.schema, catalogName(out[i].object, m_schemas)),
                         qsizetype(i));
    }
    const QStringList schemas = m_schemas.isEmpty() ? QStringList{QString()} : m_schemas;
    for (const QString& schema : schemas) {
        if (!columns(schema, nullptr, out, index))
            return false;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        if (pick[i] && !finish(out[i]))
            return false;
    }
    return sqliteUnchangedSince(version);
}

// SQLite's count of the changes made to the database's schema; -1 where it is not SQLite or
// does not say. Another program that empties, replaces or alters the file changes it.
qint64 OdbcSchema::sqliteSchemaVersion()
{
    if (!m_hideSqliteTables)
        return -1;
    Statement st(m_dbc);
    const QString sql = QStringLiteral("PRAGMA schema_version");
    if (!st.valid() || !SQL_SUCCEEDED(SQLExecDirectW(st.handle(), wide(sql), SQL_NTS)) ||
        !st.fetch())
        return -1;
    bool ok = false;
    const qint64 version = st.text(1).toLongLong(&ok);
    return ok ? version : -1;
}

// A read of a SQLite database whose schema changed under it (the file emptied or replaced by
// another program part way) holds some of each state, no true one: it fails.
bool OdbcSchema::sqliteUnchangedSince(qint64 version)
{
    if (!m_hideSqliteTables || sqliteSchemaVersion() == version)
        return true;
    m_error = QStringLiteral("The database changed while it was read: another program emptied, "
                             "replaced or altered it.");
    return false;
}

void OdbcSchema::typeFacts()
{
    if (m_typesLoaded)
        return;
    m_typesLoaded = true;
    Statement st(m_dbc);
    if (!st.valid() || !SQL_SUCCEEDED(SQLGetTypeInfoW(st.handle(), SQL_ALL_TYPES)))
        return; // optional: without it, types count as signed and not auto-unique
    while (st.fetch()) {
        const QString typeName = st.text(1).toUpper();
        TypeFacts facts;
        facts.isUnsigned = st.integer(10) == SQL_TRUE;
        facts.autoUnique = st.integer(12) == SQL_TRUE;
        if (!m_types.contains(typeName))
            m_types.insert(typeName, facts);
    }
}

int OdbcSchema::adoTypeOf(int sqlType, const QString& typeName, bool typeUnsigned) const
{
    int code = adUserDefined;
    if (m_server == Server::Postgres) {
        const QString name = typeName.trimmed().toLower();
        code = name.startsWith(u'_') ? int(adLongVarWChar) : adoTypeFromPostgres(name);
    } else if (m_server == Server::MySql) {
        QString name = typeName.trimmed().toLower();
        const bool isUnsigned = name.contains(QLatin1String("unsigned"));
        name.remove(QLatin1String("unsigned")).remove(QLatin1String("zerofill"));
        code = adoTypeFromMySql(name.trimmed(), isUnsigned, sqlType == SQL_BIT ? 1 : -1);
    }
    return code != adUserDefined ? code : adoTypeFromOdbc(sqlType, typeUnsigned);
}

bool OdbcSchema::columns(const QString& schema, const QString* exactName,
                         std::vector<SchemaTable>& tables, const QHash<QString, qsizetype>& index)
{
    typeFacts();
    if (m_server == Server::MySql)
        mySqlFacts(); // before the catalog call: one statement at a time
    if (m_server == Server::Postgres)
        postgresFacts();
    Statement st(m_dbc);
    if (!st.valid())
        return failOdbc(diagnostics(SQL_HANDLE_DBC, m_dbc));
    const QString pattern = namePattern(exactName);
    const QString schemaPattern = escapePattern(schema);
    const QString allColumns = QStringLiteral("%");
    const SQLRETURN r = SQLColumnsW(
        st.handle(), catalogArg(), catalogLen(), schema.isEmpty() ? nullptr : wide(schemaPattern),
        schema.isEmpty() ? 0 : SQL_NTS, wide(pattern), SQL_NTS, wide(allColumns), SQL_NTS);
    if (!SQL_SUCCEEDED(r))
        return failOdbc(st.error());
    qsizetype current = -1;
    QString currentName;
    while (st.fetch()) {
        const QString rowSchema = st.text(2);
        const QString tableName = st.text(3);
        if (!schema.isEmpty() && !rowSchema.isEmpty() && rowSchema != schema)
            continue;
        if (current < 0 || tableName != currentName) {
            current = index.value(tableKey(schema, tableName), -1);
            currentName = tableName;
        }
        if (current < 0)
            continue;
        SchemaField f;
        f.name = st.text(4);
        f.nativeTypeCode = st.integer(5);
        f.nativeType = st.text(6);
        bool sizeNull = false;
        const QString sizeText = st.text(7, &sizeNull);
        const int columnSize = sizeNull ? -1 : sizeText.toInt();
        bool digitsNull = false;
        const QString digitsText = st.text(9, &digitsNull);
        const int digits = digitsNull ? -1 : digitsText.toInt();
        f.nullable = st.integer(11, SQL_NULLABLE_UNKNOWN) != SQL_NO_NULLS;
        bool defaultNull = false;
        f.defaultValue = st.text(13, &defaultNull);
        // ODBC writes a NULL default as the word NULL.
        if (f.defaultValue.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            f.defaultValue.clear();
        const TypeFacts facts = m_types.value(f.nativeType.toUpper());
        f.adoType = adoTypeOf(f.nativeTypeCode, f.nativeType, facts.isUnsigned);
        switch (m_server) {
        case Server::Postgres: {
            // serial and bigserial columns: their default draws from a sequence; identity and
            // generated columns come from the catalog (the driver reports them as plain ones).
            const QChar filled =
                m_postgresFilled.value(tableKey(rowSchema, tableName) + QChar(0x1f) + f.name);
            f.computed = filled == u'g' || isPostgresUnwritableType(f.nativeType);
            f.autoIncrement = filled == u'i' ||
                              (!f.computed && f.defaultValue.startsWith(QLatin1String("nextval(")));
            break;
        }
        case Server::MySql:
            // MySQL's own type number, as QMYSQL gives it (TYPE_NAME is the data type).
            f.nativeTypeCode = mySqlTypeNumber(f.nativeType);
            // (The driver's type list calls every integer type auto-unique: the single
            // integer key's own answer decides, below.)
            if (m_mySqlFactsOk) {
                const QString key = tableKey(tableName, f.name);
                if (m_mySqlBooleans.contains(key))
                    f.adoType = adBoolean;
                f.computed = m_mySqlComputed.contains(key);
            }
            break;
        case Server::Other:
            f.autoIncrement = facts.autoUnique;
            break;
        }
        if (!m_hideSqliteTables || !sqliteDeclaredType(f))
            applySizes(f, columnSize, columnSize, digits);
        tables[size_t(current)].fields.push_back(std::move(f));
    }
    if (st.failed())
        return failOdbc(st.error());
    if (m_hideSqliteTables)
        return sqliteGeneratedColumns(schema, exactName, tables, index);
    return true;
}

// The SQLite driver reports some declared types otherwise than SQLite reads them: DECIMAL and
// MONEY as text with the scale as their size, NUMERIC(p,s) as a double, a type that names BLOB
// and TEXT ("BLOB SUB_TYPE TEXT") as binary. Where it does, the declared type decides, by
// SQLite's own affinity rule, as on the native route. True when it did (sizes set).
bool OdbcSchema::sqliteDeclaredType(SchemaField& f)
{
    const SqliteDeclaredType declared = adoTypeFromSqlite(f.nativeType);
    const bool exact =
        (declared.adoType == adNumeric || declared.adoType == adDecimal) && declared.length > 0;
    const bool take = exact || (isTextAdoType(f.adoType) && isNumericAdoType(declared.adoType)) ||
                      (isBinaryAdoType(f.adoType) && isTextAdoType(declared.adoType));
    if (!take)
        return false;
    f.adoType = declared.adoType;
    applySizes(f, declared.length, declared.length, declared.scale);
    return true;
}

// The SQLite driver lists a table's columns as PRAGMA table_info does, without its generated
// columns: SQLite's own list (table_xinfo) puts them in their place, computed, typed by their
// declared type.
bool OdbcSchema::sqliteGeneratedColumns(const QString& schema, const QString* exactName,
                                        std::vector<SchemaTable>& tables,
                                        const QHash<QString, qsizetype>& index)
{
    Statement st(m_dbc);
    if (!st.valid())
        return failOdbc(diagnostics(SQL_HANDLE_DBC, m_dbc));
    QString sql = QStringLiteral(
        "SELECT m.name, p.name, p.type, p.\"notnull\", p.hidden FROM sqlite_master AS m "
        "JOIN pragma_table_xinfo(m.name) AS p WHERE m.type IN ('table', 'view')");
    if (exactName)
        sql += QStringLiteral(" AND m.name = '") +
               QString(*exactName).replace(u'\'', QLatin1String("''")) + u'\'';
    // Older SQLite versions know no table_xinfo, and no generated columns either.
    if (!SQL_SUCCEEDED(SQLExecDirectW(st.handle(), wide(sql), SQL_NTS)))
        return true;
    struct Column {
        QString name;
        QString type;
        bool notNull = false;
        int hidden = 0;
    };
    QHash<qsizetype, std::vector<Column>> columnsOf;
    bool anyGenerated = false;
    while (st.fetch()) {
        const qsizetype at = index.value(tableKey(schema, st.text(1)), -1);
        Column c;
        c.name = st.text(2);
        c.type = st.text(3);
        c.notNull = st.integer(4) != 0;
        c.hidden = st.integer(5);
        if (at < 0)
            continue;
        anyGenerated = anyGenerated || c.hidden == 2 || c.hidden == 3;
        columnsOf[at].push_back(std::move(c));
    }
    if (st.failed())
        return failOdbc(st.error());
    if (!anyGenerated)
        return true;
    for (auto it = columnsOf.cbegin(); it != columnsOf.cend(); ++it) {
        std::vector<SchemaField>& fields = tables[size_t(it.key())].fields;
        const bool generated = std::any_of(
            it->begin(), it->end(), [](const Column& c) { return c.hidden == 2 || c.hidden == 3; });
        if (!generated)
            continue;
        std::vector<SchemaField> ordered;
        ordered.reserve(it->size());
        for (const Column& c : *it) {
            if (c.hidden == 2 || c.hidden == 3) {
                SchemaField f;
                f.name = c.name;
                f.nativeType = c.type;
                f.nullable = !c.notNull;
                f.computed = true;
                const SqliteDeclaredType declared = adoTypeFromSqlite(c.type);
                f.adoType = declared.adoType;
                applySizes(f, declared.length, declared.length, declared.scale);
                ordered.push_back(std::move(f));
                continue;
            }
            const auto found = std::find_if(fields.begin(), fields.end(),
                                            [&](const SchemaField& f) { return f.name == c.name; });
            if (found != fields.end()) {
                ordered.push_back(std::move(*found));
                fields.erase(found);
            }
        }
        for (SchemaField& rest : fields)
            ordered.push_back(std::move(rest));
        fields = std::move(ordered);
    }
    return true;
}

bool OdbcSchema::finish(SchemaTable& t)
{
    const bool isView = t.object.kind == QLatin1String("VIEW");
    if (!isView && !t.fields.empty()) {
        Statement st(m_dbc);
        if (!st.valid())
            return failOdbc(diagnostics(SQL_HANDLE_DBC, m_dbc));
        const QString& schema = t.object.schema;
        const QString bare = catalogName(t.object, m_schemas);
        if (m_server == Server::MySql && mySqlFacts()) {
            for (SchemaField& f : t.fields)
                f.primaryKey = m_mySqlKeys.contains(tableKey(bare, f.name));
        } else if (m_hideSqliteTables && sqliteKeys(t)) {
            // (SQLite's own answer, by the table's exact name)
        } else {
            const SQLRETURN r = SQLPrimaryKeysW(
                st.handle(), catalogArg(), catalogLen(), schema.isEmpty() ? nullptr : wide(schema),
                schema.isEmpty() ? 0 : SQL_NTS, wide(bare), SQL_NTS);
            // A driver without the call reads every table as keyless; any other failure (a
            // server gone part way) would read them so too, and fails the read.
            if (!SQL_SUCCEEDED(r) && !unsupported(st.state()))
                return failOdbc(st.error());
            while (SQL_SUCCEEDED(r) && st.fetch()) {
                const QString column = st.text(4);
                for (SchemaField& f : t.fields) {
                    if (f.name == column)
                        f.primaryKey = true;
                }
            }
            if (st.failed())
                return failOdbc(st.error());
        }
        int pkCount = 0;
        SchemaField* pkField = nullptr;
        for (SchemaField& f : t.fields) {
            if (f.primaryKey) {
                ++pkCount;
                pkField = &f;
            }
        }
        if (pkCount == 1 && !pkField->autoIncrement && isIntegerAdoType(pkField->adoType)) {
            bool lost = false;
            pkField->autoIncrement = columnAutoUnique(schema, bare, pkField->name, lost);
            if (lost)
                return failOdbc(diagnostics(SQL_HANDLE_DBC, m_dbc));
        }
    }
    for (SchemaField& f : t.fields) {
        if (isView)
            f.autoIncrement = false;
        if (f.autoIncrement)
            f.nullable = false;
        f.attributes = adoFieldAttributes(f, isView);
    }
    return true;
}

// The SQLite driver answers SQLPrimaryKeys with no key for a table whose name starts with "%"
// or holds a character beyond the Basic Multilingual Plane, and takes no such character in a
// statement's text either: SQLite's own lists of the tables' columns, read for every table at
// once, mark the keys' columns, each under the name its table comes with. False when SQLite does
// not answer.
bool OdbcSchema::sqliteKeys(SchemaTable& t)
{
    if (!m_sqliteKeysLoaded) {
        m_sqliteKeysLoaded = true;
        Statement st(m_dbc);
        const QString sql = QStringLiteral(
            "SELECT m.name, p.name FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p "
            "WHERE m.type = 'table' AND p.pk > 0");
        m_sqliteKeysOk =
            st.valid() && SQL_SUCCEEDED(SQLExecDirectW(st.handle(), wide(sql), SQL_NTS));
        while (m_sqliteKeysOk && st.fetch()) {
            const QString table = st.text(1);
            m_sqliteKeys.insert(tableKey(table, st.text(2)));
        }
    }
    if (!m_sqliteKeysOk)
        return false;
    for (SchemaField& f : t.fields)
        f.primaryKey = m_sqliteKeys.contains(tableKey(t.object.name, f.name));
    return true;
}

// What MySQL's ODBC drivers leave out, from information_schema, for every table at once:
//   - the primary key: MariaDB's driver also lists a unique key of NOT NULL columns as the
//     primary key of a table that has none (as COLUMN_KEY does), so ask for the index named
//     PRIMARY;
//   - tinyint(1) columns (MySQL's BOOLEAN), which the driver reports as plain TINYINT;
//   - generated columns, which it reports as ordinary ones.
// False when the server does not answer; the catalog functions' answer stands then.
bool OdbcSchema::mySqlFacts()
{
    if (m_mySqlFactsLoaded)
        return m_mySqlFactsOk;
    m_mySqlFactsLoaded = true;
    {
        Statement st(m_dbc);
        const QString sql =
            QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
                           "WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'PRIMARY'");
        if (!st.valid() || !SQL_SUCCEEDED(SQLExecDirectW(st.handle(), wide(sql), SQL_NTS)))
            return false;
        while (st.fetch()) {
            const QString table = st.text(1);
            m_mySqlKeys.insert(tableKey(table, st.text(2)));
        }
        if (st.failed())
            return false;
    }
    {
        Statement st(m_dbc);
        const QString sql = QStringLiteral(
            "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, EXTRA FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = DATABASE() AND (COLUMN_TYPE LIKE 'tinyint(1)%' "
            "OR EXTRA LIKE '%VIRTUAL%' OR EXTRA LIKE '%STORED%' OR EXTRA LIKE '%PERSISTENT%')");
        if (!st.valid() || !SQL_SUCCEEDED(SQLExecDirectW(st.handle(), wide(sql), SQL_NTS)))
            return false;
        while (st.fetch()) {
            const QString table = st.text(1);
            const QString column = st.text(2);
            const QString type = st.text(3).toLower();
            const QString key = tableKey(table, column);
            if (type.startsWith(QLatin1String("tinyint(1)")))
                m_mySqlBooleans.insert(key);
            else
                m_mySqlComputed.insert(key);
        }
        if (st.failed())
            return false;
    }
    m_mySqlFactsOk = true;
    return true;
}

// PostgreSQL's identity and generated columns, which its ODBC driver reports as ordinary
// ones, from the catalog: 'i' or 'g' by schema, table and column. Nothing is known when the
// server does not answer (a version before 12 has no generated columns).
void OdbcSchema::postgresFacts()
{
    if (m_postgresFactsLoaded)
        return;
    m_postgresFactsLoaded = true;
    Statement st(m_dbc);
    const QString sql = QStringLiteral(
        "SELECT n.nspname, c.relname, a.attname, CASE WHEN a.attgenerated <> '' THEN 'g' "
        "ELSE 'i' END FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = "
        "a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE a.attnum > 0 "
        "AND NOT a.attisdropped AND (a.attgenerated <> '' OR a.attidentity <> '')");
    if (!st.valid() || !SQL_SUCCEEDED(SQLExecDirectW(st.handle(), wide(sql), SQL_NTS)))
        return;
    while (st.fetch()) {
        const QString schema = st.text(1);
        const QString table = st.text(2);
        const QString column = st.text(3);
        const QString kind = st.text(4);
        m_postgresFilled.insert(tableKey(schema, table) + QChar(0x1f) + column, kind.at(0));
    }
}

QString OdbcSchema::quoted(const QString& name) const
{
    if (m_quote.size() != 1)
        return QString();
    const QString end = m_quote == QLatin1String("[") ? QStringLiteral("]") : m_quote;
    return platform::QuotedName(name, m_quote, end);
}

// The driver's answer for one column of a prepared (never executed) statement; false when it
// gives none, with `lost` set when that is because the connection broke off.
bool OdbcSchema::columnAutoUnique(const QString& schema, const QString& table,
                                  const QString& column, bool& lost)
{
    const QString t = quoted(table);
    const QString c = quoted(column);
    if (t.isEmpty() || c.isEmpty())
        return false;
    QString sql = QStringLiteral("SELECT ") + c + QStringLiteral(" FROM ");
    if (!schema.isEmpty())
        sql += quoted(schema) + u'.';
    sql += t + QStringLiteral(" WHERE 1=0");
    Statement st(m_dbc);
    if (!st.valid())
        return false;
    // The SQLite driver's wide entry points mangle a character beyond the Basic Multilingual
    // Plane (an emoji) in a statement's text; its narrow ones take the text as UTF-8, whole.
    if (m_hideSqliteTables &&
        std::any_of(sql.cbegin(), sql.cend(), [](QChar ch) { return ch.isSurrogate(); })) {
        QByteArray utf8 = sql.toUtf8();
        if (!SQL_SUCCEEDED(
                SQLPrepare(st.handle(), reinterpret_cast<SQLCHAR*>(utf8.data()), SQL_NTS))) {
            lost = connectionLost(st.state());
            return false;
        }
    } else if (!SQL_SUCCEEDED(SQLPrepareW(st.handle(), wide(sql), SQL_NTS))) {
        lost = connectionLost(st.state());
        return false;
    }
    SQLLEN autoUnique = SQL_FALSE;
    if (!SQL_SUCCEEDED(SQLColAttributeW(st.handle(), 1, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0,
                                        nullptr, &autoUnique))) {
        lost = connectionLost(st.state());
        return false;
    }
    return autoUnique == SQL_TRUE;
}

} // namespace brimvale::engine
