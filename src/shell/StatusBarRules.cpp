/*
 * Computes what the status bar should show, without touching any widget. ComputeStatusBar goes
 * from engine to database to current table to current field and stops at the first one missing,
 * returning what it has gathered so far. The image functions turn an object's kind, type texts and
 * error state into an image number.
 */
#include "shell/StatusBarRules.h"

#include "engine/BVP.h"
#include "platform/ConnectionString.h"
#include "shell/CurrentSelection.h"
#include "shell/FieldTypeSets.h"

namespace brimvale::shell
{

// A null report gets the normal report image; one with an error text gets 78 instead of 69.
int ReportImageIndex(const BVPTablePtr& report)
{
    return report && !report->TblError().isEmpty() ? status_image::BrokenReport
                                                   : status_image::Report;
}

int ObjectImageIndex(ObjectKind kind, const BVPTablePtr& table)
{
    // The kind recorded in the tree wins; the table's own type texts are asked only when it is
    // None.
    if (kind == ObjectKind::None && table)
        kind = ObjectKindOf(table->TblType(), table->TblCustomType());
    switch (kind) {
    case ObjectKind::View:
        return status_image::View;
    case ObjectKind::CustomView:
        return status_image::CustomView;
    case ObjectKind::Report:
        // A report that has a custom type text, or comes without a table, gets the custom file
        // image, 120.
        if (table && table->TblCustomType().isEmpty())
            return ReportImageIndex(table);
        return status_image::CustomFile;
    case ObjectKind::CustomFile:
        return status_image::CustomFile;
    case ObjectKind::LinkTable:
        return status_image::LinkTable;
    case ObjectKind::Table:
    case ObjectKind::None:
        break;
    }
    return status_image::Table;
}

StatusBarContent ComputeStatusBar(bool clear, const BVPPtr& engine, const QString& rootText,
                                  const ObjectKindList& kinds)
{
    StatusBarContent content;
    if (clear) {
        content.clearAll = true;
        return content;
    }
    // An empty content leaves panel 0 alone but still blanks panels 1 and 2 when applied.
    if (!engine || !engine->Project() || engine->DatabaseCount() < 1)
        return content;
    // Set before the table checks, so the database is named even when it holds no tables.
    content.database = platform::MaskConnectionStringPassword(rootText);
    const BVPDatabasePtr database = engine->Project()->Database();
    if (!database || database->TableCount() < 1)
        return content;

    CurrentSelection selection([engine] { return engine; }, kinds);
    const BVPTablePtr table = selection.GetCurrentTable();
    // Without a current table the object panel shows the table image beside an empty text.
    if (!table) {
        content.object.image = status_image::Table;
        return content;
    }
    content.object.text = table->TblName();
    content.object.image = ObjectImageIndex(kinds.KindOf(table->TblName()), table);
    if (!table->Fields() || table->Fields()->Count() < 1)
        return content;
    if (const BVPFieldPtr field = selection.GetCurrentField()) {
        content.field.text = field->FldName();
        content.field.image = IsPrimaryKey(field) ? status_image::KeyField : status_image::Field;
    }
    return content;
}

} // namespace brimvale::shell
