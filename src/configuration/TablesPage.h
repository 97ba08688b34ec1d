#pragma once

#include "configuration/GridColumns.h"
#include "configuration/TableEditorContext.h"
#include "configuration/TableGridModel.h"

#include <QWidget>

#include <functional>
#include <set>
#include <span>
#include <utility>
#include <vector>

class QTreeView;

namespace brimvale::platform
{
class BandHeader;
class CommandRegistry;
class GridHeaderMenu;
class SettingsStore;
} // namespace brimvale::platform

namespace brimvale::configuration
{

// The Tables tab of the grids page: one row per project object in TableGrid (a view over
// TableGridModel), grouped by category. The object rows are made by the object tree (their
// cells read the engine when they are shown); this page fills, edits and reorders them.
//
// Check-box columns hold the texts "True" and "False" (and the empty text in a category row
// whose objects differ); the grid shows them as check boxes. Cells are read and written through
// CellText and SetCellText, columns found through the column map, never by position.
class TablesPage : public QWidget
{
    Q_OBJECT

public:
    // The sort editor of the current object; empty: the Sort column opens none.
    std::function<void()> sortEditor;
    explicit TablesPage(QWidget* parent = nullptr);

    // What the page uses of the main window.
    void SetContext(TableEditorContext context) { m_context = std::move(context); }
    const TableEditorContext& Context() const { return m_context; }

    QTreeView* TableGrid() const { return m_tableGrid; }
    TableGridModel* Model() const { return m_model; }
    const GridColumnMap& Columns() const { return m_columns; }
    platform::BandHeader* Bands() const { return m_bands; }
    // The grids' header menu (FieldGridPopupMenu) as the table grid opens it; the page makes
    // its own until the window hands it the shared one.
    platform::GridHeaderMenu* HeaderMenu() const { return m_headerMenu; }
    void SetHeaderMenu(platform::GridHeaderMenu* menu);
    // Shows a panel below the grid (the relationships of the focused row's object); it moves
    // here from the page that held it.
    void ShowPanelBelow(QWidget* panel);

    // The category rows, the focused row and the cell index of a row.
    int TopLevelRowCount() const { return m_model->GroupCount(); }
    TableGridRow* TopLevelRow(int i) const { return m_model->Group(i); }
    TableGridRow* CurrentRow() const;
    int CurrentColumn() const;
    // Focuses a row (in a column; the focused column when -1); the row change handlers run.
    void SetCurrentRow(TableGridRow* row, int column = -1);
    QModelIndex IndexOf(const TableGridRow* row, int column = 0) const
    {
        return m_model->IndexOf(row, column);
    }
    // The selected object rows in their grid order.
    QList<TableGridRow*> SelectedRows() const;

    // Records where every named column of TableGrid is now, with the check and report sets.
    void UpdateTblGridIdx();

    // Registers the page's layout: the table grid's columns under "Tables", their positions
    // recorded after loading.
    void RegisterCommands(platform::CommandRegistry& registry);
    void LoadLayout(const platform::SettingsStore& store);
    void SaveLayout(platform::SettingsStore& store) const;

    // The text of a cell.
    static QString CellText(const TableGridRow* row, int column);
    // Writes a cell; a check-box column shows the text as its check state.
    void SetCellText(TableGridRow* row, int column, const QString& text) const;
    bool IsCheckColumn(int column) const { return m_model->IsCheckColumn(column); }
    // The 39 toggled check columns (the Default column is not one) and the report columns.
    bool IsToggleColumn(int column) const { return m_toggleSet.count(column) > 0; }
    bool IsReportColumn(int column) const { return m_reportSet.count(column) > 0; }

    // The top-level row whose name cell equals the text, ignoring letter case; null when none.
    TableGridRow* CategoryRow(const QString& text) const;
    // The object row of that name (respecting letter case) under the category row; null when
    // none.
    TableGridRow* ObjectRow(const QString& category, const QString& name) const;
    // The object row of that name ignoring letter case, under the category or under any.
    TableGridRow* FindTreeListNode(const QString& text, TableGridRow* parent) const;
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
    void TableGridChangeNode(TableGridRow* node);
    // Focus moved to another column of the focused row.
    void TableGridChangeColumn(TableGridRow* node, int column);
    // Whether the focused cell can be edited now.
    void TableGridChangeCell(TableGridRow* node);
    bool CellEditable(const TableGridRow* row, int column) const;
    // A value was picked in the Search column.
    void TableSearchColumnCloseUp(TableGridRow* row, const QString& value);
    // Opens the filter editor for the current table. fromGrid: the grid's Filter column asked
    // (its focused cell shows the new filter); otherwise the settings page's Filter row, whose
    // setter receives the text.
    void TableFilterColumnButtonClick(bool fromGrid,
                                      const std::function<void(const QString&)>& setRow = {});
    // Typed text of a cell: written to the engine as typed (Fields per Row only as a whole
    // number). commit: the edit ended (a Fields per Row text that is no number is refused with
    // the conversion message then).
    bool TableGridEditChange(TableGridRow* row, int column, const QString& text, bool commit);
    void TableGridDblClick(TableGridRow* row, int column);
    // A released mouse button over the grid, at a point of its viewport (cells) or of its
    // header (rightOnHeader).
    void TableGridMouseUp(Qt::MouseButton button, const QPoint& viewportPos);
    void TableGridHeaderMouseUp(Qt::MouseButton button, const QPoint& headerPos);
    // A left click on a cell (the cell rules of the option toggles).
    void ToggleCell(TableGridRow* row, int column);
    // Rows may be dropped on the target row (same category, an object row).
    bool TableGridDragOver(const QList<TableGridRow*>& rows, TableGridRow* target) const;
    // Moves the rows before the target row, or at the end of their category without one, then
    // writes the order to the engine and lets the tree follow.
    void TableGridDragDrop(QList<TableGridRow*> rows, TableGridRow* target);
    // Writes the grid's row order to the engine's order numbers, category by category.
    void SaveTableOrder();
    // Sets the generate flag of every object (the grid is not refreshed).
    void SetAllTable(bool gen);

signals:
    // The focused object changed: the table settings page shows it.
    void ShowTableSettingsRequested();

private:
    void UpdateGroupColumns(const std::vector<int>& columns);
    QString CategoryOf(const TableGridRow* row) const;
    BVPDatabasePtr Database() const;
    BVPProjectPtr Project() const;
    void ShowAgain(int id) const;
    void GroupToggle(TableGridRow* row, int column, const QString& columnName);
    void ObjectToggle(TableGridRow* row, int column, const QString& columnName);
    void RunChecks(int check, const BVPTablePtr& table) const;

    TableEditorContext m_context;
    TableGridModel* m_model;
    QTreeView* m_tableGrid;
    platform::BandHeader* m_bands;
    platform::GridHeaderMenu* m_headerMenu;
    GridColumnMap m_columns;
    std::set<int> m_toggleSet;
    std::set<int> m_reportSet;
    bool m_changeNodeAttached = true;
};

} // namespace brimvale::configuration
