/*
 * Merges a freshly read schema into the project by updating existing objects in place instead of
 * rebuilding them, which is how the developer's settings survive. applyObjects pairs tables and
 * views by name, overwrites what the database states, creates what is new and drops what is gone;
 * with fields requested it hands each listed object to applyFields, which does the same for
 * columns. Both depend on NameMatcher positions being positions in the old list. The project's
 * state object is passed to new items and touched when a list is replaced.
 */
#include "engine/SchemaMerge.h"

#include "engine/AdoTypes.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "engine/NameMatcher.h"
#include "engine/VariantText.h"

#include "platform/CommaText.h"

#include <QHash>
#include <QRegularExpression>

namespace brimvale::engine
{

namespace
{

bool isDatabaseKind(const QString& kind)
{
    return kind.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ||
           kind.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
}

// Adds names in list order without skipping, because match() results are used as indexes into the
// same items.
template <typename Ptr>
NameMatcher matcherOf(const std::vector<Ptr>& items, QString (*nameOf)(const Ptr&))
{
    NameMatcher matcher;
    for (const Ptr& item : items)
        matcher.add(nameOf(item));
    return matcher;
}

QString fieldName(const BVPFieldPtr& f)
{
    return f->FldName();
}

QString tableName(const BVPTablePtr& t)
{
    return t->TblName();
}

// Writes what the database states about a column and leaves the page and form choices alone.
// tickNewField decides by the type, attributes, auto-increment and supported values set here.
void applyField(BVPField& f, const SchemaField& s)
{
    f.SetFldName(s.name);
    f.SetFldType(s.adoType);
    f.SetFldTypeName(s.nativeType);
    f.SetFldEnumValues(s.enumValues.isEmpty() ? QString()
                                              : platform::FormatCommaText(s.enumValues));
    f.SetFldNativeType(s.nativeTypeCode);
    f.SetFldSize(s.size);
    f.SetFldPrecision(s.precision);
    f.SetFldScale(s.scale);
    f.SetFldAttributes(s.attributes);
    f.SetFldPrimaryKey(s.primaryKey);
    f.SetFldNotNull(!s.nullable);
    f.SetFldAutoIncrement(s.autoIncrement);
    // (a default of NULL fills nothing; PostgreSQL states it with a cast, "NULL::text")
    static const QRegularExpression none(QStringLiteral(R"(^\s*NULL\s*(::.*)?$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored at both ends: "NULL::text" becomes empty, while the quoted text
    // 'NULL' and a call such as NULLIF(a, b) are kept as defaults.
    f.SetFldDbDefault(none.match(s.defaultValue).hasMatch() ? QString() : s.defaultValue);
    f.SetFldSupported(SchemaMerge::isSupportedAdoType(s.adoType));
}

bool isKind(const BVPTable& table, const char* kind)
{
    return table.TblType().compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
}

// A new object starts with the pages a site of it needs: a table with its list, view, add,
// edit and delete pages, a view with its list page (a view has no key, which its record
// pages need).
void tickNewObject(BVPTable& table)
{
    table.SetTblGen(true);
    if (!isKind(table, "TABLE"))
        return;
    table.SetTblView(true);
    table.SetTblAdd(true);
    table.SetTblEdit(true);
    table.SetTblDelete(true);
}

// A new field is shown on the list and view pages, and on the add and edit forms of a table
// when the site may write it: not a binary value, nor one the database fills itself.
void tickNewField(BVPField& field, const BVPTable& table)
{
    if (!field.FldSupported())
        return;
    field.SetFldList(true);
    field.SetFldView(true);
    // Either bit is enough, so a column whose updatability is unknown still reaches the forms;
    // with both bits clear it is shown but not offered for input.
    const bool updatable =
        !field.FldAutoIncrement() &&
        (field.FldAttributes() & (ado::adFldUpdatable | ado::adFldUnknownUpdatable)) != 0;
    if (!isKind(table, "TABLE") || !updatable || isBinaryAdoType(int(field.FldType())))
        return;
    field.SetFldAdd(true);
    field.SetFldEdit(true);
}

} // namespace

// The global options are set with or without ticking. The table's TblType must already be set,
// since the choice of pages depends on it.
void SchemaMerge::startNewObject(BVPTable& table, bool tickNew)
{
    table.SetTblOptionsUseGlobal(true);
    if (tickNew)
        tickNewObject(table);
}

bool SchemaMerge::ticksNewObjects(const BVPProject* project)
{
    // Without a project there is no setting to turn ticking off, so it counts as on.
    if (!project)
        return true;
    const QString text =
        variantToText(project->Setting(QStringLiteral("TickNewObjects"))).trimmed();
    // compare() returns 0 on equality, so its result is true for text other than "false" in any
    // letter case. Unset, blank or unrecognised text therefore leaves ticking on.
    return text != QLatin1String("0") && text.compare(QLatin1String("false"), Qt::CaseInsensitive);
}

bool SchemaMerge::isSupportedAdoType(int adoType)
{
    // A code outside this list counts as supported, including one the program has not met before.
    switch (adoType) {
    case 0:
    case 9:
    case 10:
    case 12:
    case 13:
    case 132:
        return false;
    default:
        return true;
    }
}

void SchemaMerge::applyFields(BVPTable& table, const SchemaTable& schema, bool tickNew)
{
    BVPFields& fields = *table.Fields();
    // Bound by reference, not copied as in applyObjects, so the field list must not be replaced
    // before the last use of old.
    const std::vector<BVPFieldPtr>& old = fields.items();
    NameMatcher names = matcherOf(old, fieldName);
    std::vector<BVPFieldPtr> result;
    result.reserve(schema.fields.size());
    const auto state = table.properties().state();
    QStringList keys;
    bool changed = false;
    int position = 0;
    for (const SchemaField& s : schema.fields) {
        // Counts matched columns too, so a new field's order is its one-based place in the table:
        // a new third column gets 3. Fields that already exist keep the order they have.
        ++position;
        const int match = names.match(s.name);
        BVPFieldPtr field = match >= 0 ? old[size_t(match)] : nullptr;
        if (!field) {
            field = std::make_shared<BVPField>(state);
            field->SetFldOrder(position);
            changed = true;
        }
        applyField(*field, s);
        // Has to follow applyField, because a field just created has no type or attributes to
        // decide by.
        if (match < 0 && tickNew)
            tickNewField(*field, table);
        // Collected in the order of the columns as read.
        if (s.primaryKey)
            keys << s.name;
        result.push_back(std::move(field));
    }
    for (size_t i = 0; i < old.size(); ++i) {
        // Fields claimed by a column are already in result; what remains is either a custom field
        // to carry over or a column that is gone.
        if (names.taken(int(i)))
            continue;
        if (!old[i]->FldSQL().trimmed().isEmpty())
            result.push_back(old[i]); // a custom field of the project
        else
            changed = true;
    }
    if (changed || result.size() != old.size()) {
        fields.setItems(std::move(result));
        if (state)
            state->touch();
    }
    // Written for tables alone, so key fields set on a view survive a refresh. TblType has to be
    // current by now; applyObjects sets it before calling here.
    if (table.TblType().compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0)
        table.SetTblKeyFields(brimvale::platform::FormatCommaText(keys));
    table.SetTblError(schema.error);
    table.SetTblLoaded(true);
}

void SchemaMerge::applyObjects(BVPDatabase& db, const std::vector<SchemaTable>& tables,
                               bool withFields, bool tickNew)
{
    BVPTables& objects = *db.Tables();
    // A copy of the pointers, which keeps the old objects alive while the list is replaced and
    // while matched refers to them by raw address.
    const std::vector<BVPTablePtr> old = objects.items();
    const auto state = db.properties().state();
    NameMatcher names = matcherOf(old, tableName);
    // Only tables and views take part in the matching.
    for (size_t i = 0; i < old.size(); ++i)
        if (!isDatabaseKind(old[i]->TblType()))
            names.take(int(i));

    qint64 nextOrder = 0;
    // Looks at the project's own objects as well, so new numbers follow the highest in use: after
    // 7 come 8 and 9.
    for (const BVPTablePtr& t : old)
        nextOrder = std::max(nextOrder, t->TblOrder());

    QHash<BVPTable*, const SchemaTable*> matched;
    std::vector<BVPTablePtr> added;
    for (const SchemaTable& s : tables) {
        const int match = names.match(s.object.name);
        BVPTablePtr table = match >= 0 ? old[size_t(match)] : nullptr;
        if (!table) {
            table = std::make_shared<BVPTable>(state);
            table->SetTblOrder(++nextOrder);
            added.push_back(table);
        }
        table->SetTblName(s.object.name);
        table->SetTblType(s.object.kind);
        table->SetTblSchema(s.object.schema);
        table->SetTblViewSQL(s.object.viewSql);
        // Runs after SetTblType, which decides the pages, and before the fields, whose ticks also
        // depend on the kind.
        if (match < 0)
            startNewObject(*table, tickNew);
        if (withFields) {
            applyFields(*table, s, tickNew);
        } else {
            // Clears an error left from an earlier load, since this pass did not try the fields.
            table->SetTblError(QString());
            table->SetTblLoaded(false);
        }
        matched.insert(table.get(), &s);
    }

    std::vector<BVPTablePtr> result;
    result.reserve(old.size() + added.size());
    bool removed = false;
    // Survivors keep their previous sequence and new objects go behind them.
    for (const BVPTablePtr& t : old) {
        if (!isDatabaseKind(t->TblType()) || matched.contains(t.get()))
            result.push_back(t);
        else
            removed = true;
    }
    for (BVPTablePtr& t : added)
        result.push_back(std::move(t));
    // The size alone would miss a swap: with 5 objects, one dropped and one added still make 5,
    // and removed catches that.
    if (removed || result.size() != old.size()) {
        objects.setItems(std::move(result));
        if (state)
            state->touch();
    }
}

} // namespace brimvale::engine
