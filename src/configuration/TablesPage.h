#pragma once

#include "configuration/GridColumns.h"

#include <QWidget>

#include <span>
#include <utility>
#include <vector>

class QTreeWidget;

namespace brimvale::platform
{
class CommandRegistry;
class SettingsStore;
} // namespace brimvale::platform
class QTreeWidgetItem;

namespace brimvale::configuration
{

// The Tables tab of the grids page: one row per project object in TableGrid, grouped by
// category.
//
// Check-box columns hold the texts "True" and "False" (and the empty text in a category row
// whose objects differ); the grid shows them as check boxes. Cells are read and written through
// CellText and SetCellText.
class TablesPage : public QWidget
{
    Q_OBJECT

public:
    explicit TablesPage(QWidget* parent = nullptr);

    QTreeWidget* TableGrid() const { return m_tableGrid; }
    const GridColumnMap& Columns() const { return m_columns; }

    // Records where every named column of TableGrid is now.
    void UpdateTblGridIdx();

    // Registers the page's layout: the table grid's columns under "Tables", their positions
    // recorded after loading.
    void RegisterCommands(platform::CommandRegistry& registry);
    void LoadLayout(const platform::SettingsStore& store);
    void SaveLayout(platform::SettingsStore& store) const;

    // The text of a cell.
    static QString CellText(const QTreeWidgetItem* row, int column);
    // Writes a cell; a check-box column shows the text as its check state.
    void SetCellText(QTreeWidgetItem* row, int column, const QString& text) const;
    bool IsCheckColumn(int column) const
    {
        return column >= 0 && size_t(column) < m_checkColumns.size() &&
               m_checkColumns[size_t(column)];
    }
    // Writes cells by column name; names the grid does not have are skipped.
    void WriteRow(QTreeWidgetItem* row,
                  std::span<const std::pair<const char*, QString>> texts) const;

    // The top-level row whose name cell equals the text, ignoring letter case; null when none.
    QTreeWidgetItem* CategoryRow(const QString& text) const;
    // The object row of that name (respecting letter case) under the category row; null when
    // none.
    QTreeWidgetItem* ObjectRow(const QString& category, const QString& name) const;

    // Sets the column's cell of every category row from its children (GroupCheckText; a
    // check-box cell counts as "True" when it is checked).
    void UpdateGroupCheck(int column);
    // UpdateGroupCheck for every group check column, with the grid's updates suspended.
    void UpdateGroupChecks();

private:
    void UpdateGroupColumns(const std::vector<int>& columns);

    QTreeWidget* m_tableGrid;
    GridColumnMap m_columns;
    std::vector<bool> m_checkColumns;
    // WriteRow's last order of names (by address) and their columns.
    mutable std::vector<const char*> m_rowNames;
    mutable std::vector<int> m_rowColumns;
};

} // namespace brimvale::configuration
