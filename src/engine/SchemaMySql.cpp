/*
 * Reads a MySQL or MariaDB schema from information_schema through Qt SQL and turns it into the
 * engine's tables and fields. Single-table, whole-schema and selective reads share two steps:
 * readObjects lists tables and views, then readColumns fills the fields of the tables it is given.
 * The order matters, because column rows are matched to objects by name and the object's kind
 * decides how its fields are finished. A failed query ends the step with false through fail, which
 * passes the driver's error text to the base class.
 */
#include "engine/SchemaMySql.h"

#include "engine/AdoTypes.h"

#include <QHash>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace brimvale::engine
{

using namespace ado;

namespace
{

// The LEFT JOIN keeps tables that have no row in VIEWS; their VIEW_DEFINITION is then null.
const char* const kObjects =
    "SELECT t.TABLE_NAME, t.TABLE_TYPE, v.VIEW_DEFINITION FROM information_schema.TABLES t "
    "LEFT JOIN information_schema.VIEWS v ON v.TABLE_SCHEMA = t.TABLE_SCHEMA "
    "AND v.TABLE_NAME = t.TABLE_NAME "
    "WHERE t.TABLE_SCHEMA = DATABASE() "
    "AND t.TABLE_TYPE IN ('BASE TABLE', 'SYSTEM VERSIONED', 'VIEW')";

// readColumns reads these by position, 0 to 9, so a change in the order here must be made there
// too.
const char* const kColumns =
    "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, "
    "EXTRA, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE "
    "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()";

const char* const kKeys = "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
                          "WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'PRIMARY'";

// Appended to kKeys and kColumns, which both already end in a WHERE clause. The object query needs
// its own form with "t.", since its join has two TABLE_NAME columns.
const char* const kOneName = " AND LOWER(TABLE_NAME) = LOWER(?)";

// The separator keeps pairs apart that would otherwise join to the same text: "ab" + "c" and "a" +
// "bc" would both give "abc".
QString keyOf(const QString& table, const QString& column)
{
    return table + QChar(0x1f) + column;
}

// The declared width of "tinyint(1)", "bit(1)"; -1 when the type has none.
int declaredWidth(const QString& columnType)
{
    const qsizetype open = columnType.indexOf(u'(');
    const qsizetype close = columnType.indexOf(u')', open);
    if (open < 0 || close < 0)
        return -1;
    bool ok = false;
    // A list of numbers is no width: "decimal(10,2)" yields "10,2", which toInt rejects, so the
    // result is -1.
    const int width = columnType.mid(open + 1, close - open - 1).toInt(&ok);
    return ok ? width : -1;
}

// The values of an ENUM or SET column in their order, from its declared type
// ("enum('M','F')", a quote inside a value doubled).
QStringList enumValuesOf(const QString& columnType)
{
    QStringList values;
    const qsizetype size = columnType.size();
    // Without a parenthesis indexOf gives -1 and i becomes 0, so the loop below does not run and
    // the list stays empty.
    qsizetype i = columnType.indexOf(u'(') + 1;
    while (i > 0 && i < size && columnType.at(i) == u'\'') {
        QString value;
        // Starts after the opening quote and stops on the closing one. For 'it''s' the doubled
        // quote adds one quote and skips its twin, giving it's.
        for (++i; i < size; ++i) {
            if (columnType.at(i) != u'\'')
                value += columnType.at(i);
            else if (i + 1 < size && columnType.at(i + 1) == u'\'')
                value += columnType.at(++i);
            else
                break;
        }
        values << value;
        if (++i >= size || columnType.at(i) != u',')
            break;
        ++i;
    }
    return values;
}

} // namespace

MySqlSchema::MySqlSchema(QSqlDatabase db) : m_db(std::move(db)) {}

bool MySqlSchema::fail(const QSqlQuery& q)
{
    return SchemaBackend::fail(q.lastError().text(),
                               QStringLiteral("The MySQL catalog cannot be read."));
}

bool MySqlSchema::info(ServerInfo& info)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT VERSION()")) || !q.next())
        return fail(q);
    const QString version = q.value(0).toString();
    info.product = QStringLiteral("MySQL ") + version;
    info.versionNumber = versionNumberOf(version, false);
    info.quoteStart = info.quoteEnd = QStringLiteral("`");
    return true;
}

// With a name the match ignores case, so more than one object can come back where names differ
// only in case; table() chooses among them.
bool MySqlSchema::readObjects(std::vector<SchemaObject>& out, const QString* name)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString sql = QLatin1String(kObjects);
    if (name)
        sql += QStringLiteral(" AND LOWER(t.TABLE_NAME) = LOWER(?)");
    sql += QStringLiteral(" ORDER BY t.TABLE_NAME");
    if (!q.prepare(sql))
        return fail(q);
    if (name)
        q.addBindValue(*name);
    if (!q.exec())
        return fail(q);
    while (q.next()) {
        SchemaObject o;
        o.name = q.value(0).toString();
        const bool view = q.value(1).toString() == QLatin1String("VIEW");
        o.kind = view ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        if (view)
            o.viewSql = q.value(2).toString();
        out.push_back(std::move(o));
    }
    return true;
}

bool MySqlSchema::objects(std::vector<SchemaObject>& out)
{
    return readObjects(out, nullptr);
}

// Appends fields to the given tables, whose object names must already be set. The name narrows
// only the queries; the tables that receive fields are decided by the exact names in the index.
bool MySqlSchema::readColumns(std::vector<SchemaTable>& tables, const QString* name)
{
    QHash<QString, size_t> index;
    index.reserve(qsizetype(tables.size()));
    for (size_t i = 0; i < tables.size(); ++i)
        index.insert(tables[i].object.name, i);

    QSet<QString> keyColumns;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(QLatin1String(kKeys) + (name ? QLatin1String(kOneName) : QLatin1String())))
            return fail(q);
        if (name)
            q.addBindValue(*name);
        if (!q.exec())
            return fail(q);
        while (q.next())
            keyColumns.insert(keyOf(q.value(0).toString(), q.value(1).toString()));
    }

    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(QLatin1String(kColumns) + (name ? QLatin1String(kOneName) : QLatin1String()) +
                   QLatin1String(" ORDER BY TABLE_NAME, ORDINAL_POSITION")))
        return fail(q);
    if (name)
        q.addBindValue(*name);
    if (!q.exec())
        return fail(q);
    QString currentName;
    SchemaTable* current = nullptr;
    bool first = true;
    while (q.next()) {
        const QString tableName = q.value(0).toString();
        // The lookup is repeated only when the table name changes. The pointer stays valid because
        // the vector is not resized during the loop.
        if (first || tableName != currentName) {
            first = false;
            currentName = tableName;
            const auto it = index.constFind(tableName);
            current = it == index.constEnd() ? nullptr : &tables[*it];
        }
        // Rows of tables the caller did not ask for are dropped here, including those whose name
        // differs only in case.
        if (!current)
            continue;
        SchemaField f;
        f.name = q.value(1).toString();
        const QString dataType = q.value(2).toString().toLower();
        f.nativeType = q.value(3).toString();
        const QString columnType = f.nativeType.toLower();
        f.nullable = q.value(4).toString() == QLatin1String("YES");
        const QVariant dflt = q.value(5);
        f.defaultValue = dflt.isNull() ? QString() : dflt.toString();
        if (f.defaultValue == QLatin1String("NULL"))
            f.defaultValue.clear(); // MariaDB's way of saying "none"
        // MySQL marks expression defaults DEFAULT_GENERATED: not a generated column.
        const QString extra =
            q.value(6).toString().toLower().remove(QLatin1String("default_generated"));
        f.autoIncrement = extra.contains(QLatin1String("auto_increment"));
        f.computed = extra.contains(QLatin1String("generated")) ||
                     extra.contains(QLatin1String("virtual")) ||
                     extra.contains(QLatin1String("persistent")) ||
                     extra.contains(QLatin1String("stored"));
        f.primaryKey = keyColumns.contains(keyOf(tableName, f.name));
        const bool isUnsigned = columnType.contains(QLatin1String("unsigned"));
        const int width = declaredWidth(columnType);
        f.adoType = adoTypeFromMySql(dataType, isUnsigned, width);
        f.nativeTypeCode = mySqlTypeNumber(dataType);
        if (dataType == QLatin1String("enum") || dataType == QLatin1String("set"))
            f.enumValues = enumValuesOf(f.nativeType);
        const QVariant charLength = q.value(7);
        // Capped to fit an int: a LONGTEXT length of 4294967295 becomes 2147483647. A null length
        // becomes -1.
        int length =
            charLength.isNull() ? -1 : int(qMin<qlonglong>(charLength.toLongLong(), 0x7fffffff));
        const QVariant precision = q.value(8);
        const QVariant scale = q.value(9);
        if (dataType == QLatin1String("bit") && f.adoType == adBinary)
            length = (qMax(1, width) + 7) / 8;
        applySizes(f, length, precision.isNull() ? -1 : precision.toInt(),
                   scale.isNull() ? -1 : scale.toInt());
        current->fields.push_back(std::move(f));
    }
    // Attributes are computed last, from the corrected flags: a view's fields lose key and
    // auto-increment, and an auto-increment field is not nullable.
    for (SchemaTable& t : tables) {
        const bool isView = t.object.kind == QLatin1String("VIEW");
        for (SchemaField& f : t.fields) {
            if (isView) {
                f.autoIncrement = false;
                f.primaryKey = false;
            }
            if (f.autoIncrement)
                f.nullable = false;
            f.attributes = adoFieldAttributes(f, isView);
        }
    }
    return true;
}

bool MySqlSchema::table(const QString& name, SchemaTable& t)
{
    std::vector<SchemaObject> found;
    if (!readObjects(found, &name))
        return false;
    if (found.empty()) {
        m_error = QStringLiteral("Table '%1' not found.").arg(name);
        return false;
    }
    size_t pick = 0;
    // Counting down leaves the first exact match in pick; without one, the first object found is
    // used.
    for (size_t i = found.size(); i-- > 0;) {
        if (found[i].name == name)
            pick = i;
    }
    std::vector<SchemaTable> one(1);
    one[0].object = std::move(found[pick]);
    // The catalog's own spelling is needed from here on, because readColumns matches rows to the
    // table by exact name.
    const QString exact = one[0].object.name;
    if (!readColumns(one, &exact))
        return false;
    t = std::move(one[0]);
    return true;
}

bool MySqlSchema::allTables(std::vector<SchemaTable>& out)
{
    std::vector<SchemaObject> objs;
    if (!readObjects(objs, nullptr))
        return false;
    // The objects go into out first, so that one pass over the columns can fill them all.
    setObjects(out, std::move(objs));
    return readColumns(out, nullptr);
}

// All objects end up in out, wanted or not; those not picked carry no fields.
bool MySqlSchema::someTables(const std::function<bool(const SchemaObject&)>& wanted,
                             std::vector<SchemaTable>& out)
{
    std::vector<SchemaObject> objs;
    if (!readObjects(objs, nullptr))
        return false;
    setObjects(out, std::move(objs));
    const std::vector<bool> pick = wantedOf(out, wanted);
    if (oneByOne(pick)) {
        readEach(out, pick);
        return true;
    }
    // The columns of the wanted objects only: the others are passed over.
    std::vector<SchemaTable> some;
    for (size_t i = 0; i < out.size(); ++i) {
        if (pick[i])
            some.push_back(std::move(out[i]));
    }
    const bool ok = readColumns(some, nullptr);
    // Moves the tables back in the order they were taken, which readColumns does not change. This
    // happens even when the read failed, so out does not keep moved-from entries.
    size_t next = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (pick[i])
            out[i] = std::move(some[next++]);
    }
    return ok;
}

} // namespace brimvale::engine
