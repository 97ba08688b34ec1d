#pragma once

#include "engine/BVPFwd.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace brimvale::configuration
{

// ---- Field types --------------------------------------------------------------------------

// The ADO constant name of a data type code ("adVarWChar"); any other code in decimal.
QString DataTypeToText(qint64 type);
// Whether fields of the type can be searched.
bool IsSearchableType(qint64 type);
// Whether the field can be written: not filled by the database (FldAutoIncrement), and its
// attribute bits say updatable or unknown-updatable.
bool IsUpdatableField(const BVPField& field);
// The client-side events of a field of the current table ("Client", "Field", "Events"); empty
// without a table, a field, or such code.
QString GetFieldClientScript(const BVPProject& project, const QString& tableName,
                             const BVPField& field);
// Stores a field's client-side events: empty code deletes the entry, other code is written
// into it (created when missing).
void SetFieldClientScript(BVPProject& project, const QString& tableName, const BVPField& field,
                          const QString& code);
// Whether any field of the table is marked for Multi-Update.
bool HasMultiUpdateField(const BVPTable& table);

// ---- Table settings texts -------------------------------------------------------------------

// Return pages: "_LIST" <-> "List Page", "_VIEW", "_EDIT", "_DELETE", "_ADD" (letter case
// ignored); any other text passes unchanged both ways.
QString PageTypeToCaption(const QString& pageType);
QString CaptionToPageType(const QString& caption);
// Quick search type: "OR" "Any word", "AND" "All words", anything else "Exact match"; back: a
// text beginning with "Any" gives "OR", with "All" "AND", anything else the empty text.
QString BasicSearchTypeToCaption(const QString& type);
QString CaptionToBasicSearchType(const QString& caption, Qt::CaseSensitivity cs);

// Form pages of a table: the largest FldPageNo (a value below 0 or above the number of fields
// counts as 0); 0 without fields.
int GetPageCount(const BVPTable& table);
// Whether the fields use more than one distinct FldPageNo (raw values).
bool IsMultiPage(const BVPTable& table);
// The labels of pages 1..pageCount from the stored labels: "Page n" where none is stored.
QStringList PageLabels(const QString& storedLabels, int pageCount);
// The page-labels row: the labels as a comma list; empty with fewer than two pages.
QString PageLabelsRowText(const QString& storedLabels, int pageCount);
// The stored form: labels joined by "|", a label with a blank, "|" or double quote quoted.
QString JoinPageLabels(const QStringList& labels);

// ---- Object order -----------------------------------------------------------------------------

// The order numbers of a group in its new row order: the group's numbers sorted ascending and
// handed out again one by one.
std::vector<qint64> ReassignedOrder(std::vector<qint64> numbers);

// ---- Categories -------------------------------------------------------------------------------

// The category caption of an object kind ("TABLE" "Tables", ...); empty for another kind. A
// custom file is a "REPORT" and gives "Reports".
QString CategoryOfKind(const QString& kind);

// ---- Table option toggles -----------------------------------------------------------------

// What a click on a check cell of the table grid does before anything is written.
enum class ToggleAction { Nothing, GroupToggle, ObjectToggle };
struct ToggleDecision {
    int message = 0; // 18 (not for reports) or 49 (not for custom files) to show first, or 0
    ToggleAction action = ToggleAction::Nothing;
};
// The cell rules of a click. groupRow: the row is a category row; category: its caption, or
// the caption of its category row for an object row; checkColumn / reportColumn: the column's
// sets; knownObject: the row's name is an object of the project.
ToggleDecision DecideTableToggle(bool groupRow, const QString& category, bool checkColumn,
                                 bool reportColumn, bool knownObject);

// What switching an option on also checks.
enum class ToggleCheck { None, Email, Audit, Captcha, MultiUpdateFields };

// One check column of the table grid: the engine property it writes and its extras.
struct ToggleColumn {
    const char* column;
    const char* property;
    bool viewWarningObject; // message 6 when switched on for a view or custom view
    bool viewWarningGroup;  // message 6 when switched on for the Views or Custom Views group
    ToggleCheck check;
};
std::span<const ToggleColumn> ToggleColumns();
// The entry of a column name; null for a column that is not toggled.
const ToggleColumn* FindToggleColumn(const QString& column);
// The coupled column a change also sets: Add off clears Copy, Copy on sets Add, Inline Add
// off clears Inline Copy, Inline Copy on sets Inline Add; empty when none.
QString CoupledColumn(const QString& column, bool on);

// Whether a cell of the table grid takes typed text or a pick: never the name, check and
// Default cells; Caption not on category rows; Filter not on category rows nor for reports and
// custom files; Sort not on category rows nor for custom views and custom files; the other
// columns not for reports and custom files.
bool IsTableCellEditable(bool groupRow, const QString& category, const QString& column);

// Columns of the table grid that apply to reports and custom files.
bool IsReportColumn(const QString& column);

} // namespace brimvale::configuration
