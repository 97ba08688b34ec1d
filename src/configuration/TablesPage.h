#pragma once

#include "configuration/GridColumns.h"
#include "configuration/TableEditorContext.h"

#include <QWidget>

#include <functional>
#include <set>
#include <span>
#include <utility>
#include <vector>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{
class BandHeader;
}

namespace brimvale::configuration
{

// The Tables tab of the grids page: one row per project object in TableGrid, grouped by
// category. The object rows are made by the object tree (their cells read the engine when they
// are shown); this page fills, edits and reorders them.
//
// Check-box columns hold the texts "True" and "False" (and the empty text in a category row
// whose objects differ); the grid shows them as check boxes. Cells are read and written through
// CellText and SetCellText, columns found through the column map, never by position.
class TablesPage : public QWidget
{
    Q_OBJECT

public:
    explicit TablesPage(QWidget* parent = nullptr);

    // What the page uses of the main window.
    void SetContext(TableEditorContext context) { m_context = std::move(context); }
    const TableEditorContext& Context() const { return m_context; }

    QTreeWidget* TableGrid() const { return m_tableGrid; }
    const GridColumnMap& Columns() const { return m_columns; }
    platform::BandHeader* Bands() const { return m_bands; }
    // The grids' header menu (FieldGridPopupMenu) as the table grid opens it.
    QMenu* HeaderMenu() const { return m_headerMenu; }

    // Records where every named column of TableGrid is now, with the check and report sets.
    void UpdateTblGridIdx();

    // The text of a cell.
    static QString CellText(const QTreeWidgetItem* row, int column);
    // Writes a cell; a check-box column shows the text as its check state.
    void SetCellText(QTreeWidgetItem* row, int column, const QString& text) const;
    bool IsCheckColumn(int column) const
    {
        return column >= 0 && size_t(column) < m_checkColumns.size() &&
               m_checkColumns[size_t(column)];
    }
    // The 39 toggled check columns (the Default column is not one) and the report columns.
    bool IsToggleColumn(int column) const { return m_toggleSet.count(column) > 0; }
    bool IsReportColumn(int column) const { return m_reportSet.count(column) > 0; }
    // Writes cells by column name; names the grid does not have are skipped.
    void WriteRow(QTreeWidgetItem* row,
                  std::span<const std::pair<const char*, QString>> texts) const;

    // The top-level row whose name cell equals the text, ignoring letter case; null when none.
    QTreeWidgetItem* CategoryRow(const QString& text) const;
    // The object row of that name (respecting letter case) under the category row; null when
    // none.
    QTreeWidgetItem* ObjectRow(const QString& category, const QString& name) const;
    // The object row of that name ignoring letter case, under the category or under any.
    QTreeWidgetItem* FindTreeListNode(const QString& text, QTreeWidgetItem* parent) const;
    // The flat row number (category rows counted) of the first object row of that name; -1.
    int FindTreeListNodeIndex(const QString& text) const;

    // Sets the column's cell of every category row from its children (GroupCheckText; a
    // check-box cell counts as "True" when it is checked).
    void UpdateGroupCheck(int column);
    // UpdateGroupCheck for every group check column, with the grid's updates suspended.
    void UpdateGroupChecks();

    // ---- The grid's handlers ----

    // Fills every object row from the engine and shows the Tables tab.
    void ShowTableGrid();
    void dxBarBtnTablesClick() { ShowTableGrid(); }
    // Focus moved to another row: its object becomes current, the tree follows.
    void TableGridChangeNode(QTreeWidgetItem* node);
    // Focus moved to another column of the focused row.
    void TableGridChangeColumn(QTreeWidgetItem* node, int column);
    // Whether the focused cell can be edited now.
    void TableGridChangeCell(QTreeWidgetItem* node);
    bool CellEditable(const QTreeWidgetItem* row, int column) const;
    // A value was picked in the Search column.
    void TableSearchColumnCloseUp(QTreeWidgetItem* row, const QString& value);
    // Opens the filter editor for the current table. fromGrid: the grid's Filter column asked
    // (its focused cell shows the new filter); otherwise the settings page's Filter row, whose
    // setter receives the text.
    void TableFilterColumnButtonClick(bool fromGrid,
                                      const std::function<void(const QString&)>& setRow = {});
    // Typed text of a cell: written to the engine as typed (Fields per Row only as a whole
    // number). commit: the edit ended (a Fields per Row text that is no number is refused with
    // the conversion message then).
    bool TableGridEditChange(QTreeWidgetItem* row, int column, const QString& text, bool commit);
    void TableGridDblClick(QTreeWidgetItem* row, int column);
    // A released mouse button over the grid, at a point of its viewport (cells) or of its
    // header (rightOnHeader).
    void TableGridMouseUp(Qt::MouseButton button, const QPoint& viewportPos);
    void TableGridHeaderMouseUp(Qt::MouseButton button, const QPoint& headerPos);
    // A left click on a cell (the cell rules of the option toggles).
    void ToggleCell(QTreeWidgetItem* row, int column);
    // Rows may be dropped on the target row (same category, an object row).
    bool TableGridDragOver(const QList<QTreeWidgetItem*>& rows, QTreeWidgetItem* target) const;
    // Moves the rows before the target row, or at the end of their category without one, then
    // writes the order to the engine and lets the tree follow.
    void TableGridDragDrop(QList<QTreeWidgetItem*> rows, QTreeWidgetItem* target);
    // Writes the grid's row order to the engine's order numbers, category by category.
    void SaveTableOrder();
    // Sets the generate flag of every object (the grid is not refreshed).
    void SetAllTable(bool gen);

signals:
    // The focused object changed: the table settings page shows it.
    void ShowTableSettingsRequested();

private:
    void UpdateGroupColumns(const std::vector<int>& columns);
    QString CategoryOf(const QTreeWidgetItem* row) const;
    BVPDatabasePtr Database() const;
    BVPProjectPtr Project() const;
    void ShowAgain(int id) const;
    void GroupToggle(QTreeWidgetItem* row, int column, const QString& columnName);
    void ObjectToggle(QTreeWidgetItem* row, int column, const QString& columnName);
    void RunChecks(int check, const BVPTablePtr& table) const;

    TableEditorContext m_context;
    QTreeWidget* m_tableGrid;
    platform::BandHeader* m_bands;
    QMenu* m_headerMenu;
    int m_headerColumn = -1;
    GridColumnMap m_columns;
    std::vector<bool> m_checkColumns;
    std::set<int> m_toggleSet;
    std::set<int> m_reportSet;
    bool m_changeNodeAttached = true;
    // WriteRow's last order of names (by address) and their columns.
    mutable std::vector<const char*> m_rowNames;
    mutable std::vector<int> m_rowColumns;
};

} // namespace brimvale::configuration
