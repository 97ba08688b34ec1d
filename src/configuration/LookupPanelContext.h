#pragma once

#include "configuration/TableEditorContext.h"
#include "engine/BVPFwd.h"

#include <QStringList>

#include <QList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractItemView;
class QTreeWidget;

namespace brimvale::configuration
{

class GridColumnMap;

// What the User Values and Lookup Table panels use of the main window, besides the table
// editors' context (engine, bookmarks, messages, object kinds, loaded objects, dialogs). Any
// member may be empty; the panels then do without.
struct LookupPanelContext {
    TableEditorContext tables;
    // Whether a message the user may silence is still shown (false once silenced).
    std::function<bool(int id)> showAgainEnabled;
    // The object tree's objects, in tree order.
    std::function<QStringList()> objectNames;
    // The loaded objects ("Show Loaded Tables Only"), in tree order, with their kind codes.
    // Without it the table context's loadedTables and objectKind are asked.
    std::function<std::vector<std::pair<QString, int>>()> loadedObjects;
    // Rebuilds the field grid's pick lists of "Search Opr 1" and "Search Opr 2" for the field
    // and returns them.
    std::function<std::array<QStringList, 2>(const BVPFieldPtr& field)> loadSearchOperators;
    // The check-list dialog: the ticks of the items in their order once confirmed, none when
    // cancelled. Empty: the commands that use it stay disabled.
    std::function<std::optional<QList<bool>>(const QString& caption,
                                             const std::vector<CheckListEntry>& items)>
        checkList;
    // The field grid and its column map (the focused row's operator cells, the Edit Tag
    // column).
    QAbstractItemView* fieldGrid = nullptr;
    const GridColumnMap* fieldColumns = nullptr;
};

} // namespace brimvale::configuration
