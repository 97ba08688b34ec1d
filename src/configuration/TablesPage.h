#pragma once

#include "configuration/GridColumns.h"

#include <QWidget>

class QTreeWidget;

namespace brimvale::configuration
{

// The Tables tab of the grids page: one row per project object in TableGrid, grouped by
// category.
class TablesPage : public QWidget
{
    Q_OBJECT

public:
    explicit TablesPage(QWidget* parent = nullptr);

    QTreeWidget* TableGrid() const { return m_tableGrid; }
    const GridColumnMap& Columns() const { return m_columns; }

    // Records where every named column of TableGrid is now.
    void UpdateTblGridIdx();

private:
    QTreeWidget* m_tableGrid;
    GridColumnMap m_columns;
};

} // namespace brimvale::configuration
