#include "engine/SchemaReader.h"

#include "engine/AdoTypes.h"
#include "engine/DbConnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace brimvale::engine
{

using namespace ado;

int adoFieldAttributes(const SchemaField& field, bool isView)
{
    int attributes = 0;
    if (!isView && !field.autoIncrement && !field.computed)
        attributes |= adFldUpdatable;
    if (isFixedLengthAdoType(field.adoType))
        attributes |= adFldFixed;
    if (field.nullable)
        attributes |= adFldIsNullable | adFldMayBeNull;
    if (isLongAdoType(field.adoType))
        attributes |= adFldLong;
    if (field.primaryKey)
        attributes |= adFldKeyColumn;
    return attributes;
}

namespace
{

bool isIntegerAdoType(int adoType)
{
    switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
        return true;
    default:
        return false;
    }
}

// Size, precision and scale by the rules in the header, from what the catalog declares.
// `declaredLength` is the declared character or byte length (-1 or 0: none), `precision` and
// `scale` the declared ones (-1: none).
void applySizes(SchemaField& f, int declaredLength, int precision, int scale)
{
    if (isLongAdoType(f.adoType))
        f.size = 0;
    else if (isTextAdoType(f.adoType) && f.adoType != adGUID)
        f.size = qMax(0, declaredLength);
    else if (isBinaryAdoType(f.adoType))
        f.size = qMax(0, declaredLength);
    else
        f.size = adoFixedSize(f.adoType);
    if (f.adoType == adNumeric || f.adoType == adDecimal || f.adoType == adVarNumeric) {
        f.precision = precision > 0 ? precision : adoDefaultPrecision(f.adoType);
        f.scale = scale > 0 ? qMin(scale, f.precision) : 0;
    } else if (isNumericAdoType(f.adoType)) {
        // Integer, floating and currency types: the type fixes precision and scale.
        f.precision = adoDefaultPrecision(f.adoType);
        f.scale = f.adoType == adCurrency ? 4 : 0;
    } else {
        f.precision = 0;
        f.scale = 0;
    }
}

bool startsWithSqlite(const QString& name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------
// QSQLITE

const char* const kSqliteObjects =
    "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view') "
    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";

const char* const kSqliteAllColumns =
    "SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, p.hidden "
    "FROM sqlite_master AS m JOIN pragma_table_xinfo(m.name) AS p "
    "WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";

const char* const kSqliteTableColumns =
    "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?)";

SchemaObject sqliteObject(const QSqlQuery& q)
{
    SchemaObject o;
    const QString type = q.value(0).toString();
    o.name = q.value(1).toString();
    o.kind = type.compare(QLatin1String("view"), Qt::CaseInsensitive) == 0
                 ? QStringLiteral("VIEW")
                 : QStringLiteral("TABLE");
    if (o.kind == QLatin1String("VIEW"))
        o.viewSql = q.value(2).toString();
    return o;
}

bool sqliteHasRowid(const QString& createSql)
{
    static const QRegularExpression withoutRowid(QStringLiteral("\\bWITHOUT\\s+ROWID\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return !withoutRowid.match(createSql).hasMatch();
}

// One pragma_table_xinfo row, from column `base` on: name, type, notnull, dflt_value, pk,
// hidden. Returns false for columns that are not real fields (hidden columns of virtual tables).
using DeclaredTypeCache = QHash<QString, SqliteDeclaredType>;

bool sqliteField(const QSqlQuery& q, int base, SchemaField& f, int& pkOrder,
                 DeclaredTypeCache& cache)
{
    const int hidden = q.value(base + 5).toInt();
    if (hidden == 1)
        return false;
    f.name = q.value(base).toString();
    f.nativeType = q.value(base + 1).toString();
    f.nullable = q.value(base + 2).toInt() == 0;
    const QVariant dflt = q.value(base + 3);
    f.defaultValue = dflt.isNull() ? QString() : dflt.toString();
    pkOrder = q.value(base + 4).toInt();
    f.primaryKey = pkOrder > 0;
    f.computed = hidden == 2 || hidden == 3;
    auto it = cache.constFind(f.nativeType);
    if (it == cache.constEnd())
        it = cache.insert(f.nativeType, adoTypeFromSqlite(f.nativeType));
    const SqliteDeclaredType& declared = *it;
    f.adoType = declared.adoType;
    f.nativeTypeCode = 0;
    applySizes(f, declared.length, declared.length, declared.scale);
    return true;
}

// What depends on the whole table: the rowid alias and the attribute bits.
void finishSqliteTable(SchemaTable& t, const QString& createSql)
{
    const bool isView = t.object.kind == QLatin1String("VIEW");
    int pkCount = 0;
    SchemaField* pkField = nullptr;
    for (SchemaField& f : t.fields) {
        if (f.primaryKey) {
            ++pkCount;
            pkField = &f;
        }
    }
    if (!isView && pkCount == 1 &&
        pkField->nativeType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 &&
        sqliteHasRowid(createSql)) {
        pkField->autoIncrement = true;
        pkField->nullable = false;
    }
    for (SchemaField& f : t.fields)
        f.attributes = adoFieldAttributes(f, isView);
}

class SqliteSchema
{
public:
    explicit SqliteSchema(QSqlDatabase db) : m_db(std::move(db)) {}

    bool product(QString& product)
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("SELECT sqlite_version()")) || !q.next())
            return fail(q);
        product = QStringLiteral("SQLite ") + q.value(0).toString();
        return true;
    }

    bool objects(std::vector<SchemaObject>& out, QStringList* createSql = nullptr)
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QLatin1String(kSqliteObjects)))
            return fail(q);
        while (q.next()) {
            out.push_back(sqliteObject(q));
            if (createSql)
                createSql->push_back(q.value(2).toString());
        }
        return true;
    }

    bool table(const QString& name, SchemaTable& t)
    {
        QString createSql;
        {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            q.prepare(QLatin1String(kSqliteObjects) +
                      QLatin1String(" AND name = ? COLLATE NOCASE ORDER BY name = ? DESC"));
            q.addBindValue(name);
            q.addBindValue(name);
            if (!q.exec())
                return fail(q);
            if (!q.next()) {
                m_error = QStringLiteral("Table '%1' not found.").arg(name);
                return false;
            }
            t.object = sqliteObject(q);
            createSql = q.value(2).toString();
        }
        t.fields.clear();
        t.error.clear();
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.prepare(QLatin1String(kSqliteTableColumns));
        q.addBindValue(t.object.name);
        if (!q.exec())
            return fail(q);
        while (q.next()) {
            SchemaField f;
            int pkOrder = 0;
            if (sqliteField(q, 0, f, pkOrder, m_types))
                t.fields.push_back(std::move(f));
        }
        finishSqliteTable(t, createSql);
        return true;
    }

    bool allTables(std::vector<SchemaTable>& out)
    {
        std::vector<SchemaObject> objs;
        QStringList createSql;
        if (!objects(objs, &createSql))
            return false;
        out.clear();
        out.reserve(objs.size());
        QHash<QString, qsizetype> index;
        index.reserve(qsizetype(objs.size()));
        for (SchemaObject& o : objs) {
            index.insert(o.name, qsizetype(out.size()));
            SchemaTable t;
            t.object = std::move(o);
            out.push_back(std::move(t));
        }
        // One object alone: its error stays with it.
        auto readOne = [this](SchemaTable& t) {
            t.fields.clear();
            QSqlQuery one(m_db);
            one.setForwardOnly(true);
            one.prepare(QLatin1String(kSqliteTableColumns));
            one.addBindValue(t.object.name);
            if (!one.exec()) {
                t.error = one.lastError().text().trimmed();
                return;
            }
            while (one.next()) {
                SchemaField f;
                int pkOrder = 0;
                if (sqliteField(one, 0, f, pkOrder, m_types))
                    t.fields.push_back(std::move(f));
            }
        };
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (q.exec(QLatin1String(kSqliteAllColumns))) {
            qsizetype current = -1;
            QString currentName;
            while (q.next()) {
                const QString tableName = q.value(0).toString();
                if (current < 0 || tableName != currentName) {
                    current = index.value(tableName, -1);
                    currentName = tableName;
                }
                if (current < 0)
                    continue;
                SchemaField f;
                int pkOrder = 0;
                if (sqliteField(q, 1, f, pkOrder, m_types))
                    out[size_t(current)].fields.push_back(std::move(f));
            }
            // The join passes over an object it cannot read (a view over a dropped table)
            // without a word; ask again for each object that came back without fields.
            for (SchemaTable& t : out) {
                if (t.fields.empty())
                    readOne(t);
            }
        } else {
            for (SchemaTable& t : out)
                readOne(t);
        }
        for (size_t i = 0; i < out.size(); ++i)
            finishSqliteTable(out[i], createSql.value(qsizetype(i)));
        return true;
    }

    const QString& error() const { return m_error; }

private:
    bool fail(const QSqlQuery& q)
    {
        m_error = q.lastError().text().trimmed();
        if (m_error.isEmpty())
            m_error = QStringLiteral("The SQLite catalog cannot be read.");
        return false;
    }

    QSqlDatabase m_db;
    QString m_error;
    DeclaredTypeCache m_types;
};

// ---------------------------------------------------------------------------------------------
// QODBC: the catalog functions of the connection QODBC opened, through its native handle.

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
    bool fetch() { return SQL_SUCCEEDED(SQLFetch(m_stmt)); }
    void closeCursor() { SQLFreeStmt(m_stmt, SQL_CLOSE); }
    QString error() const { return diagnostics(SQL_HANDLE_STMT, m_stmt); }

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
};

struct OdbcTypeFacts {
    bool isUnsigned = false;
    bool autoUnique = false;
};

class OdbcSchema
{
public:
    OdbcSchema(SQLHDBC dbc, QString schema) : m_dbc(dbc), m_schema(std::move(schema)) {}

    bool info(QString& product, QString& quoteStart, QString& quoteEnd)
    {
        const QString name = infoText(SQL_DBMS_NAME);
        const QString version = infoText(SQL_DBMS_VER);
        product = version.isEmpty() ? name : name + u' ' + version;
        const QString quote = infoText(SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
        quoteStart = quote;
        quoteEnd = quote == QLatin1String("[") ? QStringLiteral("]") : quote;
        m_quote = quote;
        m_escape = infoText(SQL_SEARCH_PATTERN_ESCAPE);
        m_hideSqliteTables = name.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive);
        return true;
    }

    bool objects(std::vector<SchemaObject>& out, const QString* exactName = nullptr)
    {
        Statement st(m_dbc);
        if (!st.valid())
            return fail(diagnostics(SQL_HANDLE_DBC, m_dbc));
        const QString pattern = exactName ? escapePattern(*exactName) : QStringLiteral("%");
        const QString types = QStringLiteral("TABLE,VIEW");
        SQLRETURN r = SQLTablesW(st.handle(), nullptr, 0, schemaArg(), schemaLen(), wide(pattern),
                                 SQL_NTS, wide(types), SQL_NTS);
        if (!SQL_SUCCEEDED(r))
            return fail(st.error());
        while (st.fetch()) {
            SchemaObject o;
            o.name = st.text(3);
            const QString kind = st.text(4).toUpper();
            if (kind != QLatin1String("TABLE") && kind != QLatin1String("VIEW"))
                continue;
            if (m_hideSqliteTables && startsWithSqlite(o.name))
                continue;
            if (exactName && o.name.compare(*exactName, Qt::CaseInsensitive) != 0)
                continue;
            o.kind = kind;
            out.push_back(std::move(o));
        }
        return true;
    }

    bool table(const QString& name, SchemaTable& t)
    {
        std::vector<SchemaObject> found;
        if (!objects(found, &name))
            return false;
        if (found.empty()) {
            m_error = QStringLiteral("Table '%1' not found.").arg(name);
            return false;
        }
        // Prefer the object whose name matches exactly.
        size_t pick = 0;
        for (size_t i = 0; i < found.size(); ++i) {
            if (found[i].name == name)
                pick = i;
        }
        t.object = found[pick];
        t.fields.clear();
        t.error.clear();
        std::vector<SchemaTable> one;
        one.push_back(std::move(t));
        QHash<QString, qsizetype> index{{one[0].object.name, 0}};
        if (!columns(&one[0].object.name, one, index))
            return false;
        if (!finish(one[0]))
            return false;
        t = std::move(one[0]);
        return true;
    }

    bool allTables(std::vector<SchemaTable>& out)
    {
        std::vector<SchemaObject> objs;
        if (!objects(objs))
            return false;
        out.clear();
        out.reserve(objs.size());
        QHash<QString, qsizetype> index;
        index.reserve(qsizetype(objs.size()));
        for (SchemaObject& o : objs) {
            index.insert(o.name, qsizetype(out.size()));
            SchemaTable t;
            t.object = std::move(o);
            out.push_back(std::move(t));
        }
        if (!columns(nullptr, out, index))
            return false;
        for (SchemaTable& t : out) {
            if (!finish(t))
                return false;
        }
        return true;
    }

    const QString& error() const { return m_error; }

private:
    QString infoText(SQLUSMALLINT what)
    {
        SQLWCHAR buffer[512];
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, what, buffer, sizeof(buffer), &len)))
            return QString();
        const qsizetype chars =
            qMin<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(buffer)) - 1);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), chars);
    }

    SQLWCHAR* schemaArg() { return m_schema.isEmpty() ? nullptr : wide(m_schema); }
    SQLSMALLINT schemaLen() { return m_schema.isEmpty() ? 0 : SQL_NTS; }

    QString escapePattern(const QString& name) const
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

    bool typeFacts()
    {
        if (m_typesLoaded)
            return true;
        m_typesLoaded = true;
        Statement st(m_dbc);
        if (!st.valid() || !SQL_SUCCEEDED(SQLGetTypeInfoW(st.handle(), SQL_ALL_TYPES)))
            return true; // optional: without it, types count as signed and not auto-unique
        while (st.fetch()) {
            const QString typeName = st.text(1).toUpper();
            OdbcTypeFacts facts;
            facts.isUnsigned = st.integer(10) == SQL_TRUE;
            facts.autoUnique = st.integer(12) == SQL_TRUE;
            if (!m_types.contains(typeName))
                m_types.insert(typeName, facts);
        }
        return true;
    }

    // SQLColumns for one table (`exactName`) or all of them, into the tables of `index`.
    bool columns(const QString* exactName, std::vector<SchemaTable>& tables,
                 const QHash<QString, qsizetype>& index)
    {
        typeFacts();
        Statement st(m_dbc);
        if (!st.valid())
            return fail(diagnostics(SQL_HANDLE_DBC, m_dbc));
        const QString pattern = exactName ? escapePattern(*exactName) : QStringLiteral("%");
        const QString allColumns = QStringLiteral("%");
        const SQLRETURN r = SQLColumnsW(st.handle(), nullptr, 0, schemaArg(), schemaLen(),
                                        wide(pattern), SQL_NTS, wide(allColumns), SQL_NTS);
        if (!SQL_SUCCEEDED(r))
            return fail(st.error());
        qsizetype current = -1;
        QString currentName;
        while (st.fetch()) {
            const QString tableName = st.text(3);
            if (current < 0 || tableName != currentName) {
                current = index.value(tableName, -1);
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
            const OdbcTypeFacts facts = m_types.value(f.nativeType.toUpper());
            f.adoType = adoTypeFromOdbc(f.nativeTypeCode, facts.isUnsigned);
            f.autoIncrement = facts.autoUnique;
            applySizes(f, columnSize, columnSize, digits);
            tables[size_t(current)].fields.push_back(std::move(f));
        }
        return true;
    }

    // Primary key, auto-increment and attribute bits of one table.
    bool finish(SchemaTable& t)
    {
        const bool isView = t.object.kind == QLatin1String("VIEW");
        if (!isView && !t.fields.empty()) {
            Statement st(m_dbc);
            if (!st.valid())
                return fail(diagnostics(SQL_HANDLE_DBC, m_dbc));
            const SQLRETURN r = SQLPrimaryKeysW(st.handle(), nullptr, 0, schemaArg(), schemaLen(),
                                                wide(t.object.name), SQL_NTS);
            if (SQL_SUCCEEDED(r)) {
                while (st.fetch()) {
                    const QString column = st.text(4);
                    for (SchemaField& f : t.fields) {
                        if (f.name == column)
                            f.primaryKey = true;
                    }
                }
            }
            int pkCount = 0;
            SchemaField* pkField = nullptr;
            for (SchemaField& f : t.fields) {
                if (f.primaryKey) {
                    ++pkCount;
                    pkField = &f;
                }
            }
            if (pkCount == 1 && !pkField->autoIncrement && isIntegerAdoType(pkField->adoType))
                pkField->autoIncrement = columnAutoUnique(t.object.name, pkField->name);
        }
        for (SchemaField& f : t.fields) {
            if (f.autoIncrement)
                f.nullable = false;
            f.attributes = adoFieldAttributes(f, isView);
        }
        return true;
    }

    QString quoted(const QString& name) const
    {
        if (m_quote.size() != 1)
            return QString();
        const QString end = m_quote == QLatin1String("[") ? QStringLiteral("]") : m_quote;
        QString inner = name;
        inner.replace(end, end + end);
        return m_quote + inner + end;
    }

    // The driver's answer for one column of a prepared (never executed) statement.
    bool columnAutoUnique(const QString& table, const QString& column)
    {
        const QString t = quoted(table);
        const QString c = quoted(column);
        if (t.isEmpty() || c.isEmpty())
            return false;
        QString sql = QStringLiteral("SELECT ") + c + QStringLiteral(" FROM ");
        if (!m_schema.isEmpty())
            sql += quoted(m_schema) + u'.';
        sql += t + QStringLiteral(" WHERE 1=0");
        Statement st(m_dbc);
        if (!st.valid() || !SQL_SUCCEEDED(SQLPrepareW(st.handle(), wide(sql), SQL_NTS)))
            return false;
        SQLLEN autoUnique = SQL_FALSE;
        if (!SQL_SUCCEEDED(SQLColAttributeW(st.handle(), 1, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0,
                                            nullptr, &autoUnique)))
            return false;
        return autoUnique == SQL_TRUE;
    }

    bool fail(const QString& message)
    {
        m_error = message.trimmed();
        if (m_error.isEmpty())
            m_error = QStringLiteral("The ODBC catalog cannot be read.");
        return false;
    }

    SQLHDBC m_dbc;
    QString m_schema;
    QString m_quote;
    QString m_escape;
    bool m_hideSqliteTables = false;
    bool m_typesLoaded = false;
    QHash<QString, OdbcTypeFacts> m_types;
    QString m_error;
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

} // namespace

SchemaReader::SchemaReader(const DbConnection& connection) : m_connection(connection) {}

bool SchemaReader::loadInfo()
{
    if (m_infoLoaded)
        return true;
    m_error.clear();
    const QSqlDatabase db = m_connection.database();
    if (!db.isOpen()) {
        m_error = QStringLiteral("No database is open.");
        return false;
    }
    switch (m_connection.driver()) {
    case DbDriver::Sqlite: {
        SqliteSchema s(db);
        if (!s.product(m_product)) {
            m_error = s.error();
            return false;
        }
        m_quoteStart = m_quoteEnd = QStringLiteral("\"");
        break;
    }
    case DbDriver::Odbc: {
        const SQLHDBC dbc = odbcHandle(db);
        if (dbc == SQL_NULL_HDBC) {
            m_error = QStringLiteral("The ODBC connection handle is not available.");
            return false;
        }
        OdbcSchema s(dbc, m_connection.values().dbSchema.trimmed());
        s.info(m_product, m_quoteStart, m_quoteEnd);
        break;
    }
    case DbDriver::None:
        m_error = QStringLiteral("No database is open.");
        return false;
    }
    m_infoLoaded = true;
    return true;
}

QString SchemaReader::productText()
{
    loadInfo();
    return m_product;
}

QString SchemaReader::quoteStart()
{
    loadInfo();
    return m_quoteStart;
}

QString SchemaReader::quoteEnd()
{
    loadInfo();
    return m_quoteEnd;
}

namespace
{

template <typename Fn> bool withBackend(const DbConnection& connection, QString& error, Fn&& fn)
{
    const QSqlDatabase db = connection.database();
    if (!db.isOpen()) {
        error = QStringLiteral("No database is open.");
        return false;
    }
    if (connection.driver() == DbDriver::Sqlite) {
        SqliteSchema s(db);
        const bool ok = fn(s);
        if (!ok)
            error = s.error();
        return ok;
    }
    const SQLHDBC dbc = odbcHandle(db);
    if (dbc == SQL_NULL_HDBC) {
        error = QStringLiteral("The ODBC connection handle is not available.");
        return false;
    }
    OdbcSchema s(dbc, connection.values().dbSchema.trimmed());
    QString product, qs, qe;
    s.info(product, qs, qe);
    const bool ok = fn(s);
    if (!ok)
        error = s.error();
    return ok;
}

} // namespace

bool SchemaReader::listObjects(std::vector<SchemaObject>& objects)
{
    m_error.clear();
    objects.clear();
    return withBackend(m_connection, m_error, [&](auto& s) { return s.objects(objects); });
}

bool SchemaReader::readTable(const QString& name, SchemaTable& table)
{
    m_error.clear();
    return withBackend(m_connection, m_error, [&](auto& s) { return s.table(name, table); });
}

bool SchemaReader::readAllTables(std::vector<SchemaTable>& tables)
{
    m_error.clear();
    tables.clear();
    return withBackend(m_connection, m_error, [&](auto& s) { return s.allTables(tables); });
}

} // namespace brimvale::engine
