#pragma once

#include "engine/BVPFwd.h"
#include "platform/gui/MessageService.h"

#include <QIcon>
#include <QString>

#include <functional>

namespace brimvale::configuration
{

// What the field grid uses of the main window. The shell fills it once; any member may be
// empty, and the grid then does without (no tree to follow, no status bar, ...).
struct FieldEditorContext {
    std::function<BVPPtr()> engine;
    // The engine's current table and field through the window's selection; null when none.
    std::function<BVPTablePtr()> currentTable;
    std::function<BVPFieldPtr()> currentField;
    // Record and restore the current table and field around code that moves them.
    std::function<void()> setBookmark;
    std::function<void()> gotoBookmark;
    // A message the user may silence for the rest of the run.
    std::function<void(int id, MsgDlgType type, const QString& text)> showAgainMessage;
    std::function<void()> updateStatusBar;
    // Whether the project's database is MySQL.
    std::function<bool()> isMySql;
    // Rereads the Auto-Update Value list from the settings store.
    std::function<void()> loadAutoUpdateValues;
    // Selects the field's node under the object's node of the tree without running the tree's
    // selection handler; nothing when there is no such node.
    std::function<void(const QString& table, const QString& field)> selectTreeField;
    // Sets the image of the field's tree node (8 a field, 38 a key field), when it exists.
    std::function<void(const QString& table, const QString& field, int image)> setTreeFieldImage;
    // Re-sorts the field nodes of the selected object to the engine's order.
    std::function<void()> updateTreeFieldOrder;
    // The multi-language property editor for a property number (2: the field's caption).
    std::function<void(int property)> showPropertyEditor;
    // The expression hint of an id for a typed value.
    std::function<void(const QString& text, int id)> showExpressionHint;
    // Lets pending events run (no user input) while a long fill goes on.
    std::function<void()> yield;
    // The table's key-field list: add or remove a field name.
    std::function<void(const BVPTablePtr& table, const QString& field)> addKeyField;
    std::function<void(const BVPTablePtr& table, const QString& field)> removeKeyField;
    // The icons of the shared image list.
    std::function<QIcon(int image)> images;
};

} // namespace brimvale::configuration
