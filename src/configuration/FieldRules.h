#pragma once

#include "engine/BVPFwd.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brimvale::configuration
{

// The rules of the field grid, without a window: the cell texts of a field, what a click or
// "Select all" may change, the search operators, the aggregate rule and the field order.

// ---- Field types ----------------------------------------------------------------------------

bool IsTextType(qint64 type);
bool IsNumericType(qint64 type);
bool IsDateTimeType(qint64 type);
bool IsBooleanType(qint64 type);
// The types a primary key field may have.
bool IsKeyType(qint64 type);

// The Data Type text: the description of the code, then with withName a blank and the ADO name
// in brackets; a code without a description gives "(Unknown)" alone (code 0 keeps its name).
QString DataTypeDescription(qint64 type, bool withName);

// Whether the "Use date/time picker" option applies to the field: validated as a date or time,
// a date/time type (the time with fraction included), or formatted as "Date/Time".
bool ShowDateTimePicker(const BVPField& field);

// ---- Cells ------------------------------------------------------------------------------------

// What the grid needs to know of the object besides the field.
struct FieldCellContext {
    bool customView = false; // the object is a custom view: Expression shows FldSQL
    bool mySql = false;      // the project's database is MySQL
};

// The text of a field's cell in a column of the field grid (by column name). Check columns give
// "True", "False", or the empty text where the setting does not apply; "Sort" gives "True" or
// "False" only. Unknown columns give the empty text.
QString FieldCellText(const BVPField& field, const QString& column,
                      const FieldCellContext& context);
// The three columns of the unsupported-fields grid (0 name, 1 type text, 2 size).
QString UnsupportedCellText(const BVPField& field, int column);

// Check columns of the field grid (the empty text shows an inactive box), and whether an empty
// cell of the column is shown grayed rather than inactive ("Sort").
bool IsFieldCheckColumn(const QString& column);

// The engine property a check column toggles; empty for other columns.
QString FieldToggleProperty(const QString& column);
// The engine property typed text of a column is written to; empty for other columns.
QString FieldEditProperty(const QString& column);

// Why a click on a check cell is refused: the hint id (4 not updatable, 3 not a key type) and
// its text; silent: nothing happens, nothing is shown.
struct ToggleRefusal {
    int hint = 0;
    QString text;
    bool silent = false;
};
// The rule of a click on a check cell that would turn it `on`; nullopt when it may toggle.
std::optional<ToggleRefusal> FieldToggleRefused(const BVPField& field, const QString& column,
                                                bool on);
// Whether "Select all" / "Unselect all" applies to the field in the column.
bool FieldSetAllApplies(const BVPField& field, const QString& column);
// The columns "Select all" / "Unselect all" are offered for.
bool IsFieldSetAllColumn(const QString& column);

// The text of the view hint (Edit, Add or Multi-Update switched on for a view).
QString ViewUpdateHintText();
// The warning when the last primary key is unchecked, and the one when a key is checked.
QString NoPrimaryKeyText();
QString PrimaryKeyUniqueText();

// ---- Search operators and aggregates --------------------------------------------------------

struct SearchOperatorLists {
    QStringList first;  // "Search Opr 1"
    QStringList second; // "Search Opr 2": an empty entry first, no "BETWEEN"
};
SearchOperatorLists SearchOperators(const BVPField& field);
// Whether the Aggregate value may be stored for a field of the type: a numeric type takes
// every value, any other only the empty value and "COUNT".
bool AcceptsAggregate(qint64 type, const QString& value);

// The image list columns' items.
QStringList ViewTagItems();
QStringList EditTagItems();
QStringList AggregateItems();

// ---- Field order ------------------------------------------------------------------------------

// One row of the field grid as the "Page No." sort sees it.
struct PageSortRow {
    QString pageText; // the "Page No." cell
    qint64 order = 0; // FldOrder
};
// The rows in "Page No." order (ascending page, then ascending FldOrder, stable), as indexes
// into rows; nullopt when a page text is not a whole number (nothing is to be sorted then).
std::optional<std::vector<int>> PageNoSortOrder(const std::vector<PageSortRow>& rows);
// The message of a "Page No." text that is not a whole number.
QString NotAnIntegerText(const QString& text);

} // namespace brimvale::configuration
