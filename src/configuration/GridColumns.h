#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <span>

class QAbstractItemModel;
class QTreeWidget;

namespace brimvale::configuration
{

// One named column of a grid, with its caption and band.
struct GridColumnDef {
    const char* name;
    const char* caption;
    const char* band;
};

// The columns of the table grid and the field grid in their initial order.
std::span<const GridColumnDef> TableGridColumns();
std::span<const GridColumnDef> FieldGridColumns();

// The check-box columns of the table grid whose category rows sum up their objects, in the
// order the group rows are recomputed.
std::span<const char* const> TableGridGroupCheckColumns();
// Whether a column of the table grid holds a check box ("True", "False" or the empty text):
// the group check columns and the Default column.
bool IsTableGridCheckColumn(const QString& name);
// A category row's cell of a check-box column: "True" when the row has children and all of
// them are "True", the empty text when some are, "False" otherwise.
QString GroupCheckText(const QStringList& childTexts);

// Creates the grid's columns: header captions, and the column name kept with each header
// section so that the column is found again after the user or a stored layout moved it.
void SetupGridColumns(QTreeWidget* grid, std::span<const GridColumnDef> columns);

// Where each named column of a grid is now. Cells are addressed through it, never through a
// fixed number.
class GridColumnMap
{
public:
    // Records the column of every named header section of the grid, or of a model's columns
    // (header data platform::ColumnNameRole).
    void Update(const QTreeWidget* grid);
    void Update(const QAbstractItemModel* model);
    // The same for a grid over a model whose logical columns are the definitions in order.
    void Update(std::span<const GridColumnDef> columns);
    // The column of the name, -1 when the grid has no such column.
    int Column(const QString& name) const { return m_columns.value(name, -1); }
    int Count() const { return int(m_columns.size()); }
    // The column name of a position; empty when none.
    QString NameAt(int column) const { return m_names.value(column); }

private:
    QHash<QString, int> m_columns;
    QHash<int, QString> m_names;
};

} // namespace brimvale::configuration
