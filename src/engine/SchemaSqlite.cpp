#include "engine/SchemaSqlite.h"

#include "engine/AdoTypes.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace brimvale::engine
{

using namespace ado;

namespace
{

// The underscore is a LIKE wildcard, so it is escaped; unescaped, a user table named "sqliteXdata"
// would be hidden as well. The text ends inside the WHERE clause so that table() can append a
// further AND condition.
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
bool sqliteField(const QSqlQuery& q, int base, SchemaField& f, int& pkOrder,
                 QHash<QString, SqliteDeclaredType>& cache)
{
    const int hidden = q.value(base + 5).toInt();
    if (hidden == 1)
        return false;
    f.name = q.value(base).toString();
    f.nativeType = q.value(base + 1).toString();
    f.nullable = q.value(base + 2).toInt() == 0;
    // A column without a default gives SQL NULL and an empty string here, while a default of empty
    // text arrives as the quoted expression '' and stays distinguishable.
    const QVariant dflt = q.value(base + 3);
    f.defaultValue = dflt.isNull() ? QString() : dflt.toString();
    pkOrder = q.value(base + 4).toInt();
    f.primaryKey = pkOrder > 0;
    // Value 2 marks a virtual generated column and 3 a stored one.
    f.computed = hidden == 2 || hidden == 3;
    // Each distinct type text is parsed once per SqliteSchema; a hundred "VARCHAR(50)" columns
    // cost one parse and ninety-nine lookups.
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
    // pkField ends at the last key column, so it identifies the key only when pkCount is 1. It
    // points into t.fields, which must not grow while it is in use.
    int pkCount = 0;
    SchemaField* pkField = nullptr;
    for (SchemaField& f : t.fields) {
        if (f.primaryKey) {
            ++pkCount;
            pkField = &f;
        }
    }
    // "id INTEGER PRIMARY KEY" qualifies. "id INT PRIMARY KEY" does not, because SQLite makes a
    // rowid alias only of the exact type name INTEGER, and a key over two columns fails the count.
    if (!isView && pkCount == 1 &&
        pkField->nativeType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 &&
        sqliteHasRowid(createSql)) {
        pkField->autoIncrement = true;
        pkField->nullable = false;
    }
    // Runs after the alias is settled, because adoFieldAttributes reads autoIncrement and
    // nullable.
    for (SchemaField& f : t.fields)
        f.attributes = adoFieldAttributes(f, isView);
}

} // namespace

SqliteSchema::SqliteSchema(QSqlDatabase db) : m_db(std::move(db)) {}

bool SqliteSchema::info(ServerInfo& info)
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT sqlite_version()")) || !q.next())
        return fail(q);
    info.product = QStringLiteral("SQLite ") + q.value(0).toString();
    info.quoteStart = info.quoteEnd = QStringLiteral("\"");
    info.versionNumber = versionNumberOf(q.value(0).toString(), false);
    return true;
}

bool SqliteSchema::objects(std::vector<SchemaObject>& out, QStringList* createSql)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String(kSqliteObjects)))
        return fail(q);
    while (q.next()) {
        // Both lists grow by one per row, so createSql[i] belongs to out[i] as long as both start
        // empty.
        out.push_back(sqliteObject(q));
        if (createSql)
            createSql->push_back(q.value(2).toString());
    }
    return true;
}

bool SqliteSchema::table(const QString& name, SchemaTable& t)
{
    QString createSql;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // Names match without regard to case, and the ordering puts an exact match first. The name
        // is therefore bound twice, once for the filter and once for the ordering.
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
    // Uses the catalog's spelling found above instead of the caller's.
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

bool SqliteSchema::allTables(std::vector<SchemaTable>& out)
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
        // The position is taken before the push, so it is the index the table is about to get.
        index.insert(o.name, qsizetype(out.size()));
        SchemaTable t;
        t.object = std::move(o);
        out.push_back(std::move(t));
    }
    // One object alone: its error stays with it.
    QSqlQuery one(m_db);
    one.setForwardOnly(true);
    one.prepare(QLatin1String(kSqliteTableColumns));
    auto readOne = [this, &one](SchemaTable& t) { readColumns(one, t); };
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (q.exec(QLatin1String(kSqliteAllColumns))) {
        qsizetype current = -1;
        QString currentName;
        while (q.next()) {
            const QString tableName = q.value(0).toString();
            // Rows of one object normally arrive together, so the hash is consulted only when the
            // name changes.
            if (current < 0 || tableName != currentName) {
                current = index.value(tableName, -1);
                currentName = tableName;
            }
            // An object missing from the earlier list, such as one created between the two
            // statements, is skipped.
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
        // When the joined query cannot run at all, each object is read alone, so one unreadable
        // view does not fail the whole call.
        for (SchemaTable& t : out)
            readOne(t);
    }
    for (size_t i = 0; i < out.size(); ++i)
        finishSqliteTable(out[i], createSql.value(qsizetype(i)));
    return true;
}

void SqliteSchema::readColumns(QSqlQuery& columns, SchemaTable& t)
{
    t.fields.clear();
    t.error.clear();
    // After an exec, Qt starts positional binding again at the first placeholder, so one prepared
    // query serves object after object.
    columns.addBindValue(t.object.name);
    if (!columns.exec()) {
        t.error = columns.lastError().text().trimmed();
        if (t.error.isEmpty())
            t.error = QStringLiteral("The fields of '%1' cannot be read.").arg(t.object.name);
        return;
    }
    while (columns.next()) {
        SchemaField f;
        int pkOrder = 0;
        if (sqliteField(columns, 0, f, pkOrder, m_types))
            t.fields.push_back(std::move(f));
    }
    // Ends the active read so that the statement holds no open cursor between objects.
    columns.finish();
}

bool SqliteSchema::someTables(const std::function<bool(const SchemaObject&)>& wanted,
                              std::vector<SchemaTable>& out)
{
    std::vector<SchemaObject> objs;
    QStringList createSql;
    if (!objects(objs, &createSql))
        return false;
    setObjects(out, std::move(objs));
    const std::vector<bool> pick = wantedOf(out, wanted);
    QSqlQuery columns(m_db);
    columns.setForwardOnly(true);
    if (!columns.prepare(QLatin1String(kSqliteTableColumns)))
        return fail(columns);
    // out, pick and createSql are indexed alike, so the object order must stay as listed. Unwanted
    // objects keep their entry but get no fields.
    for (size_t i = 0; i < out.size(); ++i) {
        if (!pick[i])
            continue;
        readColumns(columns, out[i]);
        finishSqliteTable(out[i], createSql.value(qsizetype(i)));
    }
    return true;
}

bool SqliteSchema::fail(const QSqlQuery& q)
{
    return SchemaBackend::fail(q.lastError().text(),
                               QStringLiteral("The SQLite catalog cannot be read."));
}

} // namespace brimvale::engine
