/*
 * Supplies the rules behind the lookup settings as free functions that read and write the engine's
 * field, table and project objects handed to them. One group builds pick lists and compares types,
 * another treats the numbered parent/filter pairs of a field as slots that tie a child field to
 * its parent, and the last serves the add-option and auto-fill dialogs. The dialog functions work
 * in pairs: one turns engine values into records, ticks or rows, the other takes back what was
 * confirmed. The reading half comes first, because the writing half relies on its order of items
 * or its list of children.
 */
#include "configuration/LookupRules.h"

#include "configuration/FieldRules.h"
#include "configuration/TableRules.h"
#include "engine/AdoTypes.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPRelationship.h"
#include "engine/BVPTable.h"

#include <QSet>

namespace brimvale::configuration
{

namespace
{

using namespace brimvale::engine::ado;

// Builds the numbered property name that GetProperty and SetProperty expect: Slot("FldFilterFld",
// 2) gives "FldFilterFld2".
QString Slot(const char* name, int k)
{
    return QString::fromLatin1(name) + QString::number(k);
}

// Reads slot k through the typed getters. A k outside 1 to 4 yields an empty string, which looks
// the same as an unused slot.
QString ParentFld(const BVPField& field, int k)
{
    switch (k) {
    case 1:
        return field.FldParentFld1();
    case 2:
        return field.FldParentFld2();
    case 3:
        return field.FldParentFld3();
    case 4:
        return field.FldParentFld4();
    default:
        return QString();
    }
}

// Indexed by column number, so the order has to agree with the cases in Value and SetValue: 0 to 3
// first, the display fields at 4 to 7, the filter field at 8.
constexpr const char* ColumnNames[ChildFieldColumnCount] = {
    "Field",         "EditTag",       "LookupTable",   "LinkField",  "DisplayField1",
    "DisplayField2", "DisplayField3", "DisplayField4", "FilterField"};

} // namespace

bool IsLinkableType(int adoType)
{
    // Works by exclusion: a type code that is not named here counts as linkable, including one
    // this code has no constant for.
    switch (adoType) {
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
    case adEmpty:
    case adIDispatch:
    case adError:
    case adVariant:
    case adIUnknown:
    case adUserDefined:
        return false;
    default:
        return true;
    }
}

QStringList LookupTableNames(const QStringList& loadedObjects,
                             const std::function<int(const QString&)>& objectKind)
{
    // The empty entry lets the user choose no table, and is the reason for reserving one more than
    // the number of objects.
    QStringList names{QString()};
    names.reserve(loadedObjects.size() + 1);
    for (const QString& name : loadedObjects) {
        // Without an objectKind callback the kind can't be asked, so every non-empty name is kept,
        // reports included.
        if (!name.isEmpty() && (!objectKind || objectKind(name) != 4))
            names << name;
    }
    return names;
}

QStringList LookupTableNames(const std::vector<std::pair<QString, int>>& loadedObjects)
{
    QStringList names{QString()};
    names.reserve(qsizetype(loadedObjects.size()) + 1);
    for (const auto& [name, kind] : loadedObjects) {
        // The kind travels with the name here, so reports are left out without a callback.
        if (!name.isEmpty() && kind != 4)
            names << name;
    }
    return names;
}

QStringList FieldNamesOf(const BVPTable* table, bool linkableOnly)
{
    QStringList names{QString()};
    if (!table)
        return names;
    const auto& fields = table->Fields()->items();
    names.reserve(qsizetype(fields.size()) + 1);
    for (const BVPFieldPtr& field : fields) {
        if (!linkableOnly || IsLinkableType(int(field->FldType())))
            names << field->FldName();
    }
    return names;
}

QStringList ParentTableNames(const BVPProject& project, const QString& tableName)
{
    // The object's own name needs no relationship, because a parent field may sit in the same
    // table. A master reached through two relationships is listed once for each.
    QStringList names{QString(), tableName};
    for (const BVPRelationshipPtr& relationship : project.relationships()) {
        if (relationship->DetailTable() == tableName)
            names << relationship->MasterTable();
    }
    return names;
}

bool IsMasterDetailTable(const BVPProject& project, const BVPTable& table)
{
    // Either flag is enough; with both off the relationships are not searched at all.
    if (!table.TblDetailAdd() && !table.TblDetailEdit())
        return false;
    for (const BVPRelationshipPtr& relationship : project.relationships()) {
        if (relationship->DetailTable() == table.TblName())
            return true;
    }
    return false;
}

bool LinkTypesMatch(int fieldType, int linkFieldType)
{
    // Text and numeric types are compared by family, so two different numeric codes match. A type
    // outside both families needs the identical code on the other side.
    return (engine::isTextAdoType(fieldType) && engine::isTextAdoType(linkFieldType)) ||
           (engine::isNumericAdoType(fieldType) && engine::isNumericAdoType(linkFieldType)) ||
           fieldType == linkFieldType;
}

QString LinkTypeMismatchText(int fieldType, const QString& linkField, int linkFieldType)
{
    // One arg() call fills all three places in a single pass, so a field name that itself contains
    // "%1" is not substituted again.
    return QStringLiteral("Data types not matching. Data type of current field is %1 but that "
                          "of the selected \"%2\"\r\nis %3. Lookup may not work properly.")
        .arg(DataTypeToText(fieldType), linkField, DataTypeToText(linkFieldType));
}

QString ParentFieldNotSetUpText(const QString& parentField)
{
    return QStringLiteral("The selected parent field '%1' has not been properly setup. Please "
                          "make sure that the parent field uses\r\nlookup table. If it uses "
                          "'TEXT' Edit Tag, also make sure that 'Force selection' is enabled.")
        .arg(parentField);
}

QString LookupFilterAllowAddText()
{
    return QStringLiteral("If you use filter for the lookup table, make sure the new option added "
                          "by user will not be excluded by the filter.");
}

QString LookupFilterSearchText()
{
    return QStringLiteral("Allow Search/Sort does not support lookup table filter.");
}

QString AllowSearchNoEffectText()
{
    return QStringLiteral("Allow Sort/Search is disabled. This setting has no effect.");
}

QString MultiSelectLinkFieldText()
{
    return QStringLiteral("Fields allowing multiple selection should not be used as Link Field.");
}

QString ChildFieldsCaption(const QString& parentField)
{
    return QStringLiteral("Child Fields (Parent Field - %1)").arg(parentField);
}

int ParentSlotOf(const BVPField& field, const QString& parentField)
{
    // Counts upward, so the lowest slot wins if a parent is named twice. Names are compared
    // exactly, with case. An empty parentField would match the first unused slot, so the result
    // means a link only for a real name.
    for (int k = 1; k <= ParentSlotCount; ++k) {
        if (ParentFld(field, k) == parentField)
            return k;
    }
    return 0;
}

QString ChildFilterField(const BVPField& field, const QString& parentField)
{
    // The slot found for the parent also picks the filter: a parent named in FldParentFld3 has its
    // filter field in FldFilterFld3.
    const int k = ParentSlotOf(field, parentField);
    return k ? field.GetProperty(Slot("FldFilterFld", k)).toString() : QString();
}

bool AssignChildFilter(BVPField& field, const QString& parentField, const QString& filterField)
{
    // An existing link is looked for before a free slot, so a second call for the same parent
    // changes its filter instead of using up another slot.
    int k = ParentSlotOf(field, parentField);
    if (!k) {
        // The !k test ends the scan at the first free slot: with other parents in slots 1 and 3, k
        // becomes 2.
        for (int free = 1; free <= ParentSlotCount && !k; ++free) {
            if (ParentFld(field, free).isEmpty())
                k = free;
        }
        if (!k)
            return false;
        field.SetProperty(Slot("FldParentFld", k), parentField);
    }
    // Written for a reused slot and a new one alike. An empty filterField clears the filter but
    // leaves the link to the parent in place.
    field.SetProperty(Slot("FldFilterFld", k), filterField);
    return true;
}

void RemoveChildLink(BVPField& field, const QString& parentField)
{
    // Both halves of the pair are cleared, so that AssignChildFilter sees the slot as free and no
    // old filter is left for the next parent. The slots after it keep their numbers.
    if (const int k = ParentSlotOf(field, parentField)) {
        field.SetProperty(Slot("FldParentFld", k), QString());
        field.SetProperty(Slot("FldFilterFld", k), QString());
    }
}

const char* ChildFieldColumnName(int column)
{
    // An out-of-range column gives an empty string and not a null pointer, so the result can be
    // turned into a QString without a check.
    return column >= 0 && column < ChildFieldColumnCount ? ColumnNames[column] : "";
}

QString ChildFieldRecord::Value(int column) const
{
    switch (column) {
    case 0:
        return field;
    case 1:
        return editTag;
    case 2:
        return lookupTable;
    case 3:
        return linkField;
    case 8:
        return filterField;
    default:
        // Columns 4 to 7 map to displayFields[0] to displayFields[3], so column 6 returns the
        // third display field. A column outside the record returns an empty string.
        return column > 3 && column < 8 ? displayFields[column - 4] : QString();
    }
}

void ChildFieldRecord::SetValue(int column, const QString& text)
{
    switch (column) {
    case 0:
        field = text;
        break;
    case 1:
        editTag = text;
        break;
    case 2:
        lookupTable = text;
        break;
    case 3:
        linkField = text;
        break;
    case 8:
        filterField = text;
        break;
    default:
        // The same mapping as in Value. The range test keeps an unknown column from writing
        // outside the four display fields; such a call changes nothing.
        if (column > 3 && column < 8)
            displayFields[column - 4] = text;
        break;
    }
}

std::vector<ChildFieldRecord> ChildFieldRecords(const BVPTable& table, const QString& parentField,
                                                const QStringList& candidates,
                                                QStringList& children)
{
    std::vector<ChildFieldRecord> records;
    records.reserve(size_t(candidates.size()));
    // The candidates only settle how many records there are; their names are not copied in. Five
    // non-empty candidates and two children give two filled records followed by three blank ones.
    for (const QString& name : candidates) {
        if (!name.isEmpty())
            records.emplace_back();
    }
    // Earlier content is dropped, so the list holds just the children found now.
    // ApplyChildFieldRecords later compares it with the confirmed records to see which links were
    // removed.
    children.clear();
    size_t cursor = 0;
    for (const BVPFieldPtr& field : table.Fields()->items()) {
        if (!ParentSlotOf(*field, parentField))
            continue;
        children << field->FldName();
        // There can be more children than candidates, for instance when a child's type is not
        // linkable and was left out of them. The list then grows, so that no child is lost from
        // the dialog.
        if (cursor >= records.size())
            records.emplace_back();
        // Taken after any growth, since emplace_back may move the records and leave an earlier
        // reference dangling.
        ChildFieldRecord& record = records[cursor++];
        record.field = field->FldName();
        record.editTag = field->FldEditTag();
        record.lookupTable = field->FldLinkTableName();
        record.linkField = field->FldLinkFld();
        record.displayFields[0] = field->FldLinkDispFld1();
        record.displayFields[1] = field->FldLinkDispFld2();
        record.displayFields[2] = field->FldLinkDispFld3();
        record.displayFields[3] = field->FldLinkDispFld4();
        record.filterField = ChildFilterField(*field, parentField);
    }
    return records;
}

void ApplyChildFieldRecords(const BVPTable& table, const QString& parentField,
                            const std::vector<ChildFieldRecord>& records,
                            const QStringList& children)
{
    const BVPFieldsPtr fields = table.Fields();
    // A former child keeps its link when any record still names it, also one after a record
    // whose field has gone.
    QSet<QString> named;
    named.reserve(qsizetype(records.size()));
    for (const ChildFieldRecord& record : records)
        named.insert(record.field);
    for (const ChildFieldRecord& record : records) {
        if (record.field.isEmpty())
            continue;
        const BVPFieldPtr field = fields->Item(record.field);
        // The break ends only this loop: the records before it stay written, and the removal pass
        // below still runs.
        if (!field)
            break;
        field->SetFldEditTag(record.editTag);
        field->SetFldLinkTableName(record.lookupTable);
        field->SetFldLinkFld(record.linkField);
        field->SetFldLinkDispFld1(record.displayFields[0]);
        field->SetFldLinkDispFld2(record.displayFields[1]);
        field->SetFldLinkDispFld3(record.displayFields[2]);
        field->SetFldLinkDispFld4(record.displayFields[3]);
        AssignChildFilter(*field, parentField, record.filterField);
        field->SetFldDependentLookup(true);
    }
    // With former children A and B and only B still named, A loses its slot for this parent. A's
    // other settings, such as its edit tag and lookup table, are not touched.
    for (const QString& name : children) {
        if (named.contains(name))
            continue;
        if (const BVPFieldPtr field = fields->Item(name))
            RemoveChildLink(*field, parentField);
    }
}

} // namespace brimvale::configuration

namespace brimvale::configuration
{
bool IsTableLookup(const BVPField& field)
{
    if (field.FldLookupType() != QLatin1String("Table") || field.FldLinkTableName().isEmpty())
        return false;
    const QString tag = field.FldEditTag();
    // TEXT needs forced selection as well, because otherwise the user could type a value that the
    // lookup table doesn't have.
    return tag == QLatin1String("SELECT") || tag == QLatin1String("RADIO") ||
           tag == QLatin1String("CHECKBOX") ||
           (tag == QLatin1String("TEXT") && field.FldForceSelection());
}
} // namespace brimvale::configuration

namespace brimvale::configuration
{

namespace
{

// Used for both splitting and joining. With another separator, lists that are already stored would
// no longer split into their names.
const QString AutoFillSeparator = QStringLiteral("||");

// Shared by targets and sources, so both columns of the auto-fill dialog go by the same families
// of types.
bool IsValueType(qint64 type)
{
    return IsDateTimeType(type) || IsBooleanType(type) || IsTextType(type) || IsNumericType(type);
}

} // namespace

bool HasLookupLink(const BVPField& field)
{
    // Display fields #2 to #4 are optional and not tested. Unlike IsTableLookup, this looks at
    // neither the lookup type nor the edit tag.
    return !field.FldLinkTableName().isEmpty() && !field.FldLinkFld().isEmpty() &&
           !field.FldLinkDispFld1().isEmpty();
}

QString LookupNotSetUpText()
{
    return QStringLiteral("Please setup lookup table for current field first.");
}

QStringList LookupNamedFields(const BVPField& field)
{
    QStringList named;
    // Reading the properties by name lets one loop serve both sets, with the display fields ahead
    // of the filter fields. A name used in both appears twice, which doesn't matter to callers
    // that only test whether a name is contained.
    for (const char* prefix : {"FldLinkDispFld", "FldFilterFld"}) {
        for (int n = 1; n <= ParentSlotCount; ++n) {
            const QString name =
                field.GetProperty(QLatin1String(prefix) + QString::number(n)).toString();
            if (!name.isEmpty())
                named << name;
        }
    }
    return named;
}

std::vector<CheckListEntry> AllowAddItems(const BVPTable& lookupTable, const BVPField& field)
{
    const QStringList named = LookupNamedFields(field);
    std::vector<CheckListEntry> items;
    for (const BVPFieldPtr& f : lookupTable.Fields()->items()) {
        // A field that is not updatable still gets an entry, so that an item's position equals the
        // field's position in the lookup table. ApplyAllowAdd matches the ticks by that position.
        CheckListEntry item{f->FldName(), false, IsUpdatableField(*f)};
        if (item.enabled)
            item.checked = named.contains(item.caption) || f->FldAddOption();
        items.push_back(item);
    }
    return items;
}

void ApplyAllowAdd(const BVPTable& lookupTable, const QList<bool>& ticks)
{
    const auto& fields = lookupTable.Fields()->items();
    // The ticks carry no names, so the field list must be the one AllowAddItems walked. value()
    // gives false past the end, so a short list clears the flags of the remaining fields.
    for (size_t i = 0; i < fields.size(); ++i) {
        const BVPFieldPtr& f = fields[i];
        // A field the site cannot write never offers itself for adding.
        f->SetFldAddOption(ticks.value(qsizetype(i)) && IsUpdatableField(*f));
    }
}

bool CanAutoFill(const BVPField& field)
{
    if (!IsTableLookup(field))
        return false;
    const QString tag = field.FldEditTag();
    // A lookup that can pick several records has no single record to fill from, so multiple
    // selection rules the field out.
    if (tag == QLatin1String("SELECT") && field.FldSelectMulti())
        return false;
    if (tag == QLatin1String("CHECKBOX") && IsTextType(field.FldType()))
        return false;
    // IsTableLookup has already made sure of the lookup table, which leaves the other two parts of
    // a complete link to test.
    return !field.FldLinkFld().isEmpty() && !field.FldLinkDispFld1().isEmpty();
}

QString AutoFillSetupErrorText()
{
    return QStringLiteral(
        "The current field has not been properly setup as parent field. Make sure this field "
        "uses lookup table and allows\r\nsingle selection only. If it uses 'TEXT' Edit Tag, also "
        "make sure 'Force selection' is enabled.");
}

QStringList AutoFillTargets(const BVPTable& table, const QString& lookupField)
{
    QStringList names;
    for (const BVPFieldPtr& field : table.Fields()->items()) {
        // Leaving out the lookup field keeps a chosen record from overwriting the very field it
        // was chosen with.
        const QString name = field->FldName();
        if (!name.isEmpty() && name != lookupField && IsValueType(field->FldType()) &&
            IsUpdatableField(*field))
            names << name;
    }
    return names;
}

QStringList AutoFillSources(const BVPTable& lookupTable)
{
    QStringList names;
    for (const BVPFieldPtr& field : lookupTable.Fields()->items()) {
        // Sources are only read, so unlike targets they don't have to be updatable.
        if (IsValueType(field->FldType()))
            names << field->FldName();
    }
    return names;
}

std::vector<AutoFillPair> AutoFillRows(const QStringList& targets, const QStringList& sources,
                                       const QString& storedTargets, const QString& storedSources)
{
    // The stored lists run in parallel. With targets "City||Zip" and sources "Town||Code", Zip is
    // found at position 1 and takes Code, provided Code is still among the sources.
    const QStringList stored = storedTargets.split(AutoFillSeparator);
    const QStringList from = storedSources.split(AutoFillSeparator);
    std::vector<AutoFillPair> rows;
    rows.reserve(size_t(targets.size()));
    for (const QString& target : targets) {
        if (target.isEmpty())
            continue;
        AutoFillPair row{target, QString()};
        // split() turns an empty string into one empty item, so emptiness is tested on the stored
        // text itself.
        const qsizetype at = storedTargets.isEmpty() ? -1 : stored.indexOf(target);
        // The stored source list may be shorter than the target list, or name a field that is no
        // longer offered. The row is then still made, with an empty source.
        if (at >= 0 && at < from.size() && sources.contains(from.at(at)))
            row.source = from.at(at);
        rows.push_back(row);
    }
    return rows;
}

std::pair<QString, QString> JoinAutoFill(const std::vector<AutoFillPair>& rows)
{
    QStringList targets, sources;
    for (const AutoFillPair& row : rows) {
        // A row with one side missing is dropped from both lists, so they stay equally long and
        // AutoFillRows can match them by position again. No complete row gives two empty strings.
        if (row.target.isEmpty() || row.source.isEmpty())
            continue;
        targets << row.target;
        sources << row.source;
    }
    return {targets.join(AutoFillSeparator), sources.join(AutoFillSeparator)};
}

} // namespace brimvale::configuration
