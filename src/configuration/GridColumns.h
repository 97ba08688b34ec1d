#pragma once

#include <QHash>
#include <QString>

#include <span>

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

// Creates the grid's columns: header captions, and the column name kept with each header
// section so that the column is found again after the user or a stored layout moved it.
void SetupGridColumns(QTreeWidget* grid, std::span<const GridColumnDef> columns);

// Where each named column of a grid is now. Cells are addressed through it, never through a
// fixed number.
class GridColumnMap
{
public:
    // Records the column of every named header section of the grid.
    void Update(const QTreeWidget* grid);
    // The column of the name, -1 when the grid has no such column.
    int Column(const QString& name) const { return m_columns.value(name, -1); }
    int Count() const { return int(m_columns.size()); }

private:
    QHash<QString, int> m_columns;
};

} // namespace brimvale::configuration
