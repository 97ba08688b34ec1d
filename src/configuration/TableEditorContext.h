#pragma once

#include "engine/BVPFwd.h"
#include "platform/gui/MessageService.h"

#include <QIcon>
#include <QString>

#include <functional>

class QDialog;
class QTreeWidgetItem;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::configuration
{

// One item of a check-list dialog: its caption, whether it starts ticked, and whether the user
// can tick it.
struct CheckListEntry {
    QString caption;
    bool checked = false;
    bool enabled = true;
    bool group = false; // a group header: no check box, never ticked
};

// What the table editors (the table grid, the table settings page and their commands) use of
// the main window. The shell fills it once; any member may be empty, and the editors then do
// without (no tree to follow, no status bar, ...).
struct TableEditorContext {
    std::function<BVPPtr()> engine;
    // The engine's current table through the window's selection; null when none.
    std::function<BVPTablePtr()> currentTable;
    // Record and restore the current table and field around code that moves them.
    std::function<void()> setBookmark;
    std::function<void()> gotoBookmark;
    // A message the user may silence for the rest of the run; an empty text: the message's
    // own text.
    std::function<void(int id, MsgDlgType type, const QString& text)> showAgainMessage;
    // The object tree's kind code of an object (1 table .. 6 linked table); 0 when the name is
    // not an object of the tree.
    std::function<int(const QString& name)> objectKind;
    // The names of the loaded objects in the tree's order, each followed by CR LF.
    std::function<QString()> loadedTables;
    // Loads an object's fields (hourglass meanwhile); the caller reads LastError afterwards.
    std::function<void(const QString& name)> loadTable;
    // Refreshes an object's tree node and grid row after it was reloaded or changed; with
    // select, the node is selected too (the tree's selection handler then runs).
    std::function<void(const BVPTablePtr& table, bool select)> updateTableNode;
    // Refreshes the tree's generate check boxes of all objects (empty name) or of one.
    std::function<void(const QString& name)> updateTreeChecks;
    // Re-sorts a category's tree nodes to the engine's order.
    std::function<void(const QString& category)> updateTreeViewOrder;
    // Selects the tree's node of a category (name empty) or of an object in it, without running
    // the tree's selection handler.
    std::function<void(const QString& category, const QString& name)> selectTreeNode;
    // Suspends and resumes the tree's repainting.
    std::function<void(bool updating)> treeUpdating;
    std::function<void()> updateStatusBar;
    // The object's sort text ("Sort" cell and row).
    std::function<QString(const BVPTable& table)> sortText;
    // Refreshes the cells of every object row of the table grid from the engine.
    std::function<void()> refreshGridRows;
    // The expression hint of an id for a typed value.
    std::function<void(const QString& text, int id)> showExpressionHint;
    // Opens the multi-language property editor on a property (1 object captions, 15 page
    // labels); it refuses with its own message while Multi-Language is off.
    std::function<void(int property)> showPropertyEditor;
    // Runs a dialog modally; tests answer in its place. Empty: QDialog::exec.
    std::function<int(QDialog& dialog)> execDialog;
    // Shows the Tables tab, or the Table tab, of the grids page.
    std::function<void()> showTablesTab;
    // The picture of an index of the window's image list.
    std::function<QIcon(int image)> images;
    // The settings store, for the placement of the dialogs; null: placements are not kept.
    platform::SettingsStore* settings = nullptr;
};

// Runs a dialog through the context (QDialog::exec without a runner).
int ExecDialog(const TableEditorContext& context, QDialog& dialog);

// Records the current table and field for the lifetime of a scope (SetBookmark /
// GotoBookmark of the context), also when the code in between throws.
class ContextBookmark
{
public:
    explicit ContextBookmark(const TableEditorContext& context);
    ~ContextBookmark();
    ContextBookmark(const ContextBookmark&) = delete;
    ContextBookmark& operator=(const ContextBookmark&) = delete;

private:
    const TableEditorContext& m_context;
};

} // namespace brimvale::configuration
