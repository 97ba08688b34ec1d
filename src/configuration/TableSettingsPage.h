#pragma once

#include "configuration/TableEditorContext.h"

#include <QStandardItemModel>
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

class TablesPage;

// The page kinds a table may return to after Add, Edit and Register, sorted by name.
QStringList ReturnPageChoices();

// The relationships of the current object (tblRelationship): one row per relationship in which
// it is master or detail. Columns by RelationshipColumn; the tag holds the next free Id.
class RelationshipTable : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column {
        Id,
        MasterTable,
        DetailTable,
        Integrity,
        Delete,
        Update,
        Seq,
        MasterFields,
        DetailFields,
        ColumnCount
    };
    explicit RelationshipTable(QObject* parent = nullptr);

    // Holds the relationships of the project in which the table takes part (names compared
    // exactly); the tag becomes the project's relationship count + 1.
    void Fill(const BVPProject& project, const QString& tableName);
    int Tag() const { return m_tag; }

private:
    int m_tag = 1;
};

// The Table tab of the grids page: the settings of the current object in the property grid
// vgTable, bound by row name to the engine ("vgrTblGen" reads and writes "TblGen"), with the
// object's relationships below (the two split by SplitPanel).
class TableSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TableSettingsPage(QWidget* parent = nullptr);

    void SetContext(TableEditorContext context) { m_context = std::move(context); }
    // The table grid whose Default cells follow the page and whose filter editor the Filter
    // row opens.
    void SetTablesPage(TablesPage* tables) { m_tables = tables; }

    platform::PropertyGrid* vgTable() const { return m_vgTable; }
    platform::PropertyGridRow* Row(const QString& name) const;
    platform::PropertyGridRow* vgrReturnOnAdd() const { return Row("vgrReturnOnAdd"); }
    platform::PropertyGridRow* vgrReturnOnEdit() const { return Row("vgrReturnOnEdit"); }
    platform::PropertyGridRow* vgrReturnOnRegister() const { return Row("vgrReturnOnRegister"); }
    QTableView* dgRelationship() const { return m_dgRelationship; }
    RelationshipTable& tblRelationship() { return m_relationships; }

    QSplitter* SplitPanel() const { return m_splitPanel; }

    // Gives the three return-page rows their choices.
    void LoadReturnPages(const QStringList& choices);

    // Registers the page's layout (the splitter bars).
    void RegisterCommands(platform::CommandRegistry& registry);

    // Fills the page for the engine's current object; without one the grid is disabled.
    void ShowTableSettings();
    void ShowMultiPageLabels();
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

private:
    void BuildRows();
    BVPTablePtr CurrentTable() const;
    BVPProjectPtr Project() const;
    void MoveFocusedRelationship(bool up);
    void UpdateRelationshipButtons();

    TableEditorContext m_context;
    TablesPage* m_tables = nullptr;
    QSplitter* m_splitPanel;
    platform::PropertyGrid* m_vgTable;
    QTableView* m_dgRelationship;
    QToolButton* m_editRelationships;
    QToolButton* m_relUp;
    QToolButton* m_relDown;
    RelationshipTable m_relationships;
    bool m_filling = false;
};

} // namespace brimvale::configuration
