#pragma once

#include "configuration/RelationshipTable.h"
#include "database/RelationshipEditor.h"

#include <QList>
#include <QWidget>

class QAction;
class QTableView;
class QToolBar;
class QVBoxLayout;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::database
{

// The Master/Detail panel: the relationships of the current object (tblRelationship, filled
// with the table settings page) in its grid dgRelationship, ordered by Seq, with the toolbar
// "Move up", "Move down" (the page's) and "Modify...", which opens the diagram editor and
// writes its relationships back to the engine.
class RelationshipsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit RelationshipsPanel(QWidget* parent = nullptr);

    // What the panel works with: the main window's services and the one tblRelationship.
    void Attach(RelationshipsHost host, configuration::RelationshipTable* table);
    // Shows the grid over the rows in Seq order, and the move buttons ahead of "Modify...".
    void SetControls(QTableView* grid, configuration::RelationshipOrder* order,
                     const QList<QWidget*>& moves);
    // Makes "Modify..." a command of the window.
    void RegisterCommands(platform::CommandRegistry& registry);

    QTableView* dgRelationship() const { return m_grid; }
    QToolBar* ToolBar() const { return m_toolbar; }
    QAction* dxBarBtnEditRelationships() const { return m_edit; }
    configuration::RelationshipTable* tblRelationship() const { return m_table; }
    configuration::RelationshipOrder* Order() const { return m_order; }
    const RelationshipsHost& Host() const { return m_host; }

    // The focused row as a row of tblRelationship; -1 when none.
    int FocusedRow() const;
    // Focuses the grid on a row of tblRelationship.
    void FocusRow(int row);

    // "Modify...": edits the current object's relationships in the diagram editor; on OK the
    // engine's relationships of the object are replaced by those of the editor, and those of
    // other objects stay as they are.
    void dxBarBtnEditRelationshipsClick();
    // Runs a prepared editor: the hook tests use to answer it; empty: TfrmRelationships::Execute.
    std::function<bool(TfrmRelationships& editor)> runEditor;

private:
    void FitColumns();

    RelationshipsHost m_host;
    configuration::RelationshipTable* m_table = nullptr;
    configuration::RelationshipOrder* m_order = nullptr;
    QVBoxLayout* m_layout;
    QToolBar* m_toolbar;
    QAction* m_orderSeparator;
    QAction* m_edit;
    QTableView* m_grid = nullptr;
};

} // namespace brimvale::database
