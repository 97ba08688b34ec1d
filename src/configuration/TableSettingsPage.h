#pragma once

#include "configuration/RelationshipTable.h"
#include "configuration/TableEditorContext.h"

#include <QStringList>
#include <QWidget>

class QSplitter;
class QTableView;
class QToolButton;

namespace brimvale::platform
{
class CommandRegistry;
class PropertyGrid;
class PropertyGridRow;
} // namespace brimvale::platform

namespace brimvale::configuration
{

class TableOptionsPanel;
class TablesPage;

// The page kinds a table may return to after Add, Edit and Register, sorted by name.
QStringList ReturnPageChoices();

// The Table tab of the grids page: the settings of the current object in the property grid
// vgTable, bound by row name to the engine ("vgrTblGen" reads and writes "TblGen"), with the
// object's relationships below (the two split by SplitPanel): the Master/Detail panel, which
// shows tblRelationship.
class TableSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TableSettingsPage(QWidget* parent = nullptr);

    void SetContext(TableEditorContext context)
    {
        m_context = std::move(context);
        m_relationships.SetEngine(m_context.engine);
    }
    // The table grid whose Default cells follow the page and whose filter editor the Filter
    // row opens.
    void SetTablesPage(TablesPage* tables) { m_tables = tables; }
    // The grid of the object's paging, export and list-page options, filled with the page;
    // its use-global switch refills the whole page.
    void SetTableOptionsPanel(TableOptionsPanel* panel);
    TableOptionsPanel* TableOptions() const { return m_tableOptions; }

    platform::PropertyGrid* vgTable() const { return m_vgTable; }
    platform::PropertyGridRow* Row(const QString& name) const;
    platform::PropertyGridRow* vgrReturnOnAdd() const { return Row("vgrReturnOnAdd"); }
    platform::PropertyGridRow* vgrReturnOnEdit() const { return Row("vgrReturnOnEdit"); }
    platform::PropertyGridRow* vgrReturnOnRegister() const { return Row("vgrReturnOnRegister"); }
    RelationshipTable& tblRelationship() { return m_relationships; }
    // The relationships grid over tblRelationship in Seq order; the Master/Detail panel shows
    // it with the two move buttons.
    QTableView* dgRelationship() const { return m_dgRelationship; }
    RelationshipOrder* RelationshipRows() const { return m_relationshipOrder; }
    // Places the Master/Detail panel below the settings; the page enables it with the grid.
    void SetRelationshipsPanel(QWidget* panel);
    // Puts the relationships panel back below the settings after another page showed it.
    void RestoreRelationshipsPanel();
    QWidget* RelationshipsPanel() const { return m_relationshipsPanel; }

    QSplitter* SplitPanel() const { return m_splitPanel; }

    // Gives the three return-page rows their choices.
    void LoadReturnPages(const QStringList& choices);

    // Registers the page's layout (the splitter bars).
    void RegisterCommands(platform::CommandRegistry& registry);

    // Fills the page for the engine's current object; without one the grid is disabled.
    void ShowTableSettings();
    void ShowMultiPageLabels();
    // The "Generate" row follows a change made elsewhere (the tree's check box) to the object
    // the page shows; for another object it stays as it is.
    void ShowGenerate(const QString& object, bool generate);
    // Enabled: the grid shows normally; disabled: greyed in the button face colours.
    static void SetGridEnabled(platform::PropertyGrid* grid, bool enabled);

    // Handlers of vgTable.
    void vgTableEditing(platform::PropertyGridRow* row, bool& allow);
    void vgTableEditValueChanged(platform::PropertyGridRow* row);
    void vgTableValidate(platform::PropertyGridRow* row, const QString& text, bool& accept);
    void vgTableButtonClick(platform::PropertyGridRow* row, int index);
    // The page labels' edit button: the multi-page dialog.
    void EditMultiPageLabels();
    // "Move up" and "Move down" of the relationships: the focused relationship changes places
    // (Seq) with its neighbour and keeps the focus.
    void dxBarBtnRelUpClick();
    void dxBarBtnRelDownClick();
    QToolButton* dxBarBtnRelUp() const { return m_relUp; }
    QToolButton* dxBarBtnRelDown() const { return m_relDown; }
    // Enables the two moves for the focused row.
    void UpdateRelationshipButtons();

private:
    void BuildRows();
    BVPTablePtr CurrentTable() const;
    BVPProjectPtr Project() const;
    void MoveFocusedRelationship(bool up);

    TableEditorContext m_context;
    TablesPage* m_tables = nullptr;
    TableOptionsPanel* m_tableOptions = nullptr;
    QSplitter* m_splitPanel;
    platform::PropertyGrid* m_vgTable;
    QWidget* m_relationshipArea;
    QWidget* m_relationshipsPanel = nullptr;
    RelationshipTable m_relationships;
    RelationshipOrder* m_relationshipOrder;
    QTableView* m_dgRelationship;
    QToolButton* m_relUp;
    QToolButton* m_relDown;
    bool m_filling = false;
};

} // namespace brimvale::configuration
