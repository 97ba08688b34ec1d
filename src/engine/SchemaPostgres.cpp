/*
 * Reads tables, views and columns of a PostgreSQL database straight from pg_catalog. It takes two
 * steps: readObjects lists the relations of the chosen schemas with their oids, then readColumns
 * fetches the columns of all, some or one of them and files each row under its table by oid. The
 * oid vector runs parallel to the table vector, so both must keep the same order between the
 * steps. Lookup by name, the full read and the filtered read differ only in what they pass to
 * these two, and all share the connection and the schema list held by the object.
 */
#include "engine/SchemaPostgres.h"

#include "engine/AdoTypes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace brimvale::engine
{

using namespace ado;

namespace
{

// The schema list travels as one bound text, split on the server.
const char* const kObjects =
    "SELECT c.oid, n.nspname, c.relname, c.relkind, "
    "CASE WHEN c.relkind IN ('v', 'm') THEN pg_catalog.pg_get_viewdef(c.oid) END "
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind IN ('r', 'p', 'f', 'v', 'm') AND NOT c.relispartition "
    "AND n.nspname = ANY (pg_catalog.string_to_array(?, ','))";

// Sorts by position in the schema list, so with "sales,public" the objects of sales come first.
// This adds a second placeholder for the list, which has to be bound after those in the WHERE
// clause.
const char* const kObjectsOrder =
    " ORDER BY pg_catalog.array_position(pg_catalog.string_to_array(?, ','), n.nspname::text), "
    "c.relname";

// readColumns reads these results by position, so a change of order here must be made there too.
// For a domain, the type name, category and modifier come from its base type, while format_type
// keeps the domain's own name. A table has at most one primary index, so that join does not
// multiply rows; without one, COALESCE turns the null test into false. Attribute numbers above
// zero leave out system columns such as ctid.
const char* const kColumns =
    "SELECT a.attrelid, a.attname, COALESCE(bt.typname, t.typname), "
    "COALESCE(bt.typcategory, t.typcategory), "
    "CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END, "
    "pg_catalog.format_type(a.atttypid, a.atttypmod), "
    "a.attnotnull OR (t.typtype = 'd' AND t.typnotnull), "
    "pg_catalog.pg_get_expr(d.adbin, d.adrelid), a.attidentity, a.attgenerated, "
    "COALESCE(a.attnum = ANY (i.indkey), false), a.atttypid, "
    // (an enum type's values, or a domain's over one, in their order)
    "CASE WHEN COALESCE(bt.typtype, t.typtype) = 'e' THEN pg_catalog.array_to_json(ARRAY("
    "SELECT e.enumlabel FROM pg_catalog.pg_enum e WHERE e.enumtypid = COALESCE(bt.oid, t.oid) "
    "ORDER BY e.enumsortorder))::text END "
    "FROM pg_catalog.pg_attribute a "
    "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
    "LEFT JOIN pg_catalog.pg_type bt ON t.typtype = 'd' AND bt.oid = t.typbasetype "
    "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
    "LEFT JOIN pg_catalog.pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
    "WHERE a.attnum > 0 AND NOT a.attisdropped ";

// The relation filter repeats the one in kObjects, so both passes cover the same relations.
// Ordering by attrelid keeps a table's columns together, which readColumns uses to look each table
// up once.
const char* const kColumnsAll =
    "AND c.relkind IN ('r', 'p', 'f', 'v', 'm') AND NOT c.relispartition "
    "AND n.nspname = ANY (pg_catalog.string_to_array(?, ',')) "
    "ORDER BY a.attrelid, a.attnum";

const char* const kColumnsOne = "AND a.attrelid = ? ORDER BY a.attnum";

// The oids travel as one bound text too.
const char* const kColumnsSome =
    "AND a.attrelid = ANY (pg_catalog.string_to_array(?, ',')::pg_catalog.oid[]) "
    "ORDER BY a.attrelid, a.attnum";

// The declared length, precision and scale of a type modifier (-1: none).
void typmodSizes(int adoType, const QString& typeName, int typmod, int& length, int& precision,
                 int& scale)
{
    // A negative modifier means that none was declared, and all three sizes stay -1.
    length = precision = scale = -1;
    if (typmod < 0)
        return;
    if (adoType == adNumeric) {
        // A numeric modifier packs precision into the high 16 bits and scale into the low 16, plus
        // 4. For numeric(10,2) it is 655366: less 4 gives 655362, which splits into 10 and 2.
        precision = ((typmod - 4) >> 16) & 0xffff;
        scale = (typmod - 4) & 0xffff;
    } else if (typeName == QLatin1String("varchar") || typeName == QLatin1String("bpchar")) {
        // Character types also carry the offset of 4: varchar(40) is stored as 44.
        length = typmod - 4;
    } else if (typeName == QLatin1String("bit") || typeName == QLatin1String("varbit")) {
        // Bit types store the plain length without the offset.
        length = typmod;
    }
}

} // namespace

PostgresSchema::PostgresSchema(QSqlDatabase db, const QString& schemas)
    : m_db(std::move(db)), m_schemas(schemaList(schemas, QStringLiteral("public")))
{
}

bool PostgresSchema::fail(const QSqlQuery& q)
{
    return SchemaBackend::fail(q.lastError().text(),
                               QStringLiteral("The PostgreSQL catalog cannot be read."));
}

bool PostgresSchema::info(ServerInfo& info)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT pg_catalog.current_setting('server_version'), "
                               "pg_catalog.current_setting('server_version_num')")) ||
        !q.next())
        return fail(q);
    // The product holds the readable version, the number its sortable form: 16.2 is reported as
    // 160002.
    info.product = QStringLiteral("PostgreSQL ") + q.value(0).toString();
    info.versionNumber = q.value(1).toString();
    info.quoteStart = info.quoteEnd = QStringLiteral("\"");
    return true;
}

// Appends one oid per object when oids is given, so out and oids line up only if both start empty.
// With a name, the server narrows the result without regard to case, and several objects can still
// come back.
bool PostgresSchema::readObjects(std::vector<SchemaObject>& out, std::vector<qint64>* oids,
                                 const QString* name)
{
    const QString schemaText = m_schemas.join(u',');
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString sql = QLatin1String(kObjects);
    if (name)
        sql += QStringLiteral(" AND pg_catalog.lower(c.relname) IN (pg_catalog.lower(?), "
                              "pg_catalog.lower(?))");
    sql += QLatin1String(kObjectsOrder);
    if (!q.prepare(sql))
        return fail(q);
    q.addBindValue(schemaText);
    if (name) {
        // The name itself, and the name part of "schema.name"; the caller picks among what
        // comes back by the display name.
        const auto candidates = objectCandidates(*name, m_schemas);
        q.addBindValue(candidates.first().second);
        q.addBindValue(candidates.last().second);
    }
    // Placeholders fill in the order of the SQL text, so the list for ORDER BY comes last, after
    // the optional name candidates.
    q.addBindValue(schemaText);
    if (!q.exec())
        return fail(q);
    while (q.next()) {
        SchemaObject o;
        o.schema = q.value(1).toString();
        o.name = objectDisplayName(o.schema, q.value(2).toString(), m_schemas);
        const QString kind = q.value(3).toString();
        const bool view = kind == QLatin1String("v") || kind == QLatin1String("m");
        o.kind = view ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        if (view)
            o.viewSql = q.value(4).toString().trimmed();
        if (oids)
            oids->push_back(q.value(0).toLongLong());
        out.push_back(std::move(o));
    }
    return true;
}

bool PostgresSchema::objects(std::vector<SchemaObject>& out)
{
    return readObjects(out, nullptr, nullptr);
}

// Precondition: oids[i] belongs to tables[i]. A non-zero onlyOid takes precedence over someOids;
// with neither, the columns of the whole schema list are read.
bool PostgresSchema::readColumns(std::vector<SchemaTable>& tables, const std::vector<qint64>& oids,
                                 qint64 onlyOid, const std::vector<qint64>* someOids)
{
    QHash<qint64, size_t> index;
    index.reserve(qsizetype(oids.size()));
    for (size_t i = 0; i < oids.size(); ++i)
        index.insert(oids[i], i);
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const char* const filter = onlyOid != 0 ? kColumnsOne : someOids ? kColumnsSome : kColumnsAll;
    if (!q.prepare(QLatin1String(kColumns) + QLatin1String(filter)))
        return fail(q);
    if (onlyOid != 0) {
        q.addBindValue(onlyOid);
    } else if (someOids) {
        QStringList list;
        list.reserve(qsizetype(someOids->size()));
        for (const qint64 oid : *someOids)
            list << QString::number(oid);
        q.addBindValue(list.join(u','));
    } else {
        q.addBindValue(m_schemas.join(u','));
    }
    if (!q.exec())
        return fail(q);
    // Type names repeat: map each once.
    QHash<QString, int> types;
    qint64 currentOid = -1;
    SchemaTable* current = nullptr;
    while (q.next()) {
        const qint64 oid = q.value(0).toLongLong();
        // Rows of one table arrive together, so the hash is consulted only when the oid changes.
        // The pointer stays valid because tables is not resized in this loop.
        if (oid != currentOid) {
            currentOid = oid;
            const auto it = index.constFind(oid);
            current = it == index.constEnd() ? nullptr : &tables[*it];
        }
        // The columns come from a separate statement, so a relation created since the object list
        // was read can turn up here without an entry.
        if (!current)
            continue;
        SchemaField f;
        f.name = q.value(1).toString();
        const QString typeName = q.value(2).toString();
        const QString category = q.value(3).toString();
        const QString typeKey = typeName + u'/' + category;
        auto t = types.constFind(typeKey);
        if (t == types.constEnd())
            t = types.insert(typeKey, adoTypeFromPostgres(
                                          typeName, category.isEmpty() ? QChar() : category.at(0)));
        f.adoType = *t;
        f.nativeType = q.value(5).toString();
        f.nullable = !q.value(6).toBool();
        const QVariant dflt = q.value(7);
        f.defaultValue = dflt.isNull() ? QString() : dflt.toString();
        const QString identity = q.value(8).toString();
        const QString generated = q.value(9).toString();
        f.primaryKey = q.value(10).toBool();
        f.nativeTypeCode = q.value(11).toInt();
        // Labels travel as a JSON array, so commas or quotes inside a label survive. The value is
        // null for types that are not enums.
        if (const QVariant labels = q.value(12); !labels.isNull()) {
            for (const QJsonValue v : QJsonDocument::fromJson(labels.toString().toUtf8()).array())
                f.enumValues << v.toString();
        }
        // attgenerated is empty for ordinary columns. Columns of a type that cannot be written are
        // treated as computed as well.
        f.computed = !generated.isEmpty() || isPostgresUnwritableType(typeName);
        // Covers identity columns and serial ones, whose default reads like
        // nextval('orders_id_seq'::regclass). A computed column does not count by its default,
        // since a generation expression arrives in the same result column.
        f.autoIncrement = !identity.isEmpty() ||
                          (!f.computed && f.defaultValue.startsWith(QLatin1String("nextval(")));
        int length, precision, scale;
        typmodSizes(f.adoType, typeName, q.value(4).toInt(), length, precision, scale);
        // These two types have a fixed size and no modifier: name holds up to 63 bytes, and the
        // internal "char" a single one. The SQL type char(n) appears as bpchar instead.
        if (typeName == QLatin1String("name"))
            length = 63;
        else if (typeName == QLatin1String("char"))
            length = 1;
        applySizes(f, length, precision, scale);
        current->fields.push_back(std::move(f));
    }
    // The order matters: a view column can have a nextval default but is not auto-increment, an
    // auto-increment column is then made not nullable, and the attributes are derived last from
    // the settled flags.
    for (SchemaTable& t : tables) {
        const bool isView = t.object.kind == QLatin1String("VIEW");
        for (SchemaField& f : t.fields) {
            if (isView)
                f.autoIncrement = false;
            if (f.autoIncrement)
                f.nullable = false;
            f.attributes = adoFieldAttributes(f, isView);
        }
    }
    return true;
}

bool PostgresSchema::table(const QString& name, SchemaTable& t)
{
    std::vector<SchemaObject> found;
    std::vector<qint64> oids;
    if (!readObjects(found, &oids, &name))
        return false;
    // found.size() stands for "no match yet" and also ends both loops. An exact display name wins
    // over one differing in case: with Orders and orders present, "orders" takes the second, while
    // "ORDERS" takes whichever was listed first. On failure t is left untouched.
    size_t pick = found.size();
    for (size_t i = 0; i < found.size() && pick == found.size(); ++i) {
        if (found[i].name == name)
            pick = i;
    }
    for (size_t i = 0; i < found.size() && pick == found.size(); ++i) {
        if (found[i].name.compare(name, Qt::CaseInsensitive) == 0)
            pick = i;
    }
    if (pick == found.size()) {
        m_error = QStringLiteral("Table '%1' not found.").arg(name);
        return false;
    }
    std::vector<SchemaTable> one(1);
    one[0].object = std::move(found[pick]);
    const std::vector<qint64> oneOid{oids[pick]};
    if (!readColumns(one, oneOid, oneOid[0]))
        return false;
    t = std::move(one[0]);
    return true;
}

// The same texts that allTables runs, with their placeholders unfilled: two for the schema list in
// the first, one in the second.
QStringList PostgresSchema::allTablesStatements()
{
    return {QLatin1String(kObjects) + QLatin1String(kObjectsOrder),
            QLatin1String(kColumns) + QLatin1String(kColumnsAll)};
}

bool PostgresSchema::allTables(std::vector<SchemaTable>& out)
{
    std::vector<SchemaObject> objs;
    std::vector<qint64> oids;
    if (!readObjects(objs, &oids, nullptr))
        return false;
    // The objects go into out before the columns are read, so a failure in the second step leaves
    // them there.
    setObjects(out, std::move(objs));
    return readColumns(out, oids, 0);
}

bool PostgresSchema::someTables(const std::function<bool(const SchemaObject&)>& wanted,
                                std::vector<SchemaTable>& out)
{
    std::vector<SchemaObject> objs;
    std::vector<qint64> oids;
    if (!readObjects(objs, &oids, nullptr))
        return false;
    setObjects(out, std::move(objs));
    const std::vector<bool> pick = wantedOf(out, wanted);
    // Only the wanted objects' oids: the columns of the others are passed over.
    std::vector<qint64> wantedOids(oids.size(), -1);
    // wantedOids keeps one slot per table so that positions still match out; unwanted slots hold
    // -1, which no row's oid equals. With oids 50, 60, 70 and only the middle one wanted, it is
    // -1, 60, -1 and list is just 60.
    std::vector<qint64> list;
    for (size_t i = 0; i < oids.size(); ++i) {
        if (pick[i]) {
            wantedOids[i] = oids[i];
            list.push_back(oids[i]);
        }
    }
    // With nothing wanted, the column query is skipped and the objects stay in out without
    // columns.
    if (list.empty())
        return true;
    return readColumns(out, wantedOids, 0, &list);
}

} // namespace brimvale::engine
