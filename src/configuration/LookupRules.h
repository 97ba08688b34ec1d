#pragma once

#include "configuration/TableEditorContext.h"
#include "engine/BVPFwd.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace brimvale::configuration
{

// The number of parent/filter pairs a lookup field has (FldParentTbl1..4, FldParentFld1..4,
// FldFilterFld1..4).
inline constexpr int ParentSlotCount = 4;

// Whether an ADO type code can serve a lookup link: neither binary nor unsupported.
bool IsLinkableType(int adoType);

// The "Table name" list: an empty entry, then the loaded objects in the object tree's order
// that are not reports (kind 4).
QStringList LookupTableNames(const QStringList& loadedObjects,
                             const std::function<int(const QString&)>& objectKind);
QStringList LookupTableNames(const std::vector<std::pair<QString, int>>& loadedObjects);
// The names of the object's fields, after an empty entry; with linkableOnly only those whose
// type can serve a link. Only the empty entry for a missing object.
QStringList FieldNamesOf(const BVPTable* table, bool linkableOnly);
// The "Parent table" list: an empty entry, the object's own name, then the master table of
// every relationship whose detail table is the object (exact names), in relationship order.
QStringList ParentTableNames(const BVPProject& project, const QString& tableName);
// Whether the object is the detail table of some relationship and has master/detail add or
// edit on.
bool IsMasterDetailTable(const BVPProject& project, const BVPTable& table);

// Whether a field of one type may link to a field of the other: both text, both numeric, or
// the same code.
bool LinkTypesMatch(int fieldType, int linkFieldType);

// The message texts of the lookup settings.
QString LinkTypeMismatchText(int fieldType, const QString& linkField, int linkFieldType);
QString ParentFieldNotSetUpText(const QString& parentField);
QString LookupFilterAllowAddText();
QString LookupFilterSearchText();
QString AllowSearchNoEffectText();
QString MultiSelectLinkFieldText();
QString ChildFieldsCaption(const QString& parentField);

// The child lookup fields of a parent field: fields of the same object that name the parent in
// one of their parent-field slots. The slot of a child is the first that names the parent
// (1..4); 0 when none does.
int ParentSlotOf(const BVPField& field, const QString& parentField);
// The filter field of the child's slot for the parent; empty when it has none.
QString ChildFilterField(const BVPField& field, const QString& parentField);
// Gives the child the filter field in its slot for the parent: the slot that names it, else
// the first with an empty parent field (which then names it). False, and nothing written, when
// all four slots belong to other parents.
bool AssignChildFilter(BVPField& field, const QString& parentField, const QString& filterField);
// Clears the parent field and the filter field of the child's slot for the parent.
void RemoveChildLink(BVPField& field, const QString& parentField);

// One record of the child-field dialog.
struct ChildFieldRecord {
    QString field;
    QString editTag;
    QString lookupTable;
    QString linkField;
    QString displayFields[4];
    QString filterField;

    bool operator==(const ChildFieldRecord&) const = default;
    // The record's text by column name ("Field", "EditTag", "LookupTable", "LinkField",
    // "DisplayField1".."DisplayField4", "FilterField").
    QString Value(int column) const;
    void SetValue(int column, const QString& text);
    void Clear() { *this = ChildFieldRecord(); }
};
// The record's columns, in order.
inline constexpr int ChildFieldColumnCount = 9;
const char* ChildFieldColumnName(int column);

// The dialog's records: one per non-empty candidate name, the first of them filled, in field
// order, with the children of the parent. `children` gets the children's names.
std::vector<ChildFieldRecord> ChildFieldRecords(const BVPTable& table, const QString& parentField,
                                                const QStringList& candidates,
                                                QStringList& children);
// Writes the confirmed records back: each named field gets the record's edit tag, lookup
// table, link and display fields and, in its slot for the parent, the filter field, and
// becomes a dependent lookup; a name the object no longer has ends the write-back there.
// Every former child that no record names loses its link to the parent.
void ApplyChildFieldRecords(const BVPTable& table, const QString& parentField,
                            const std::vector<ChildFieldRecord>& records,
                            const QStringList& children);

} // namespace brimvale::configuration

namespace brimvale::configuration
{
// Whether the field takes its options from a lookup table: lookup type "Table" with a lookup
// table, edited as "SELECT", "RADIO" or "CHECKBOX", or as "TEXT" with forced selection.
bool IsTableLookup(const BVPField& field);
} // namespace brimvale::configuration

namespace brimvale::configuration
{

// ---- Allow add ------------------------------------------------------------------------------

// Whether the field names its lookup: a lookup table, a link field and display field #1.
bool HasLookupLink(const BVPField& field);
QString LookupNotSetUpText();
// The lookup's display fields #1 to #4 and filter fields #1 to #4 that are set, in that order.
QStringList LookupNamedFields(const BVPField& field);
// The items of "Select Fields to Add", one per field of the lookup table in order: enabled when
// the field is updatable; an enabled one ticked when it is one of the lookup's named fields
// (exact names), else by its own add-option flag; a disabled one never ticked.
std::vector<CheckListEntry> AllowAddItems(const BVPTable& lookupTable, const BVPField& field);
// Writes the add-option flag of every field of the lookup table: ticked (at its position) and
// updatable; a field without a tick gets false.
void ApplyAllowAdd(const BVPTable& lookupTable, const QList<bool>& ticks);

// ---- Auto fill --------------------------------------------------------------------------------

// Whether a field can fill others from its lookup record: a table lookup that picks one record
// ("TEXT" with forced selection, "SELECT" without multiple selection, "CHECKBOX" of a type
// other than text, "RADIO"), with a link field and display field #1.
bool CanAutoFill(const BVPField& field);
QString AutoFillSetupErrorText();
// The fields of the table that can be filled: of a date/time, Boolean, text or numeric type,
// updatable, and not the lookup field itself (names compared exactly).
QStringList AutoFillTargets(const BVPTable& table, const QString& lookupField);
// The fields of the lookup table that can fill: of a date/time, Boolean, text or numeric type.
QStringList AutoFillSources(const BVPTable& lookupTable);

// One row of the auto-fill dialog.
struct AutoFillPair {
    QString target;
    QString source;
    bool operator==(const AutoFillPair&) const = default;
};
// The dialog's rows: one per target (empty names skipped), with the stored source at the
// target's position in the stored lists when that source is still among the sources.
std::vector<AutoFillPair> AutoFillRows(const QStringList& targets, const QStringList& sources,
                                       const QString& storedTargets, const QString& storedSources);
// The two stored lists ("||"-joined) of the rows that have both a target and a source.
std::pair<QString, QString> JoinAutoFill(const std::vector<AutoFillPair>& rows);

} // namespace brimvale::configuration
