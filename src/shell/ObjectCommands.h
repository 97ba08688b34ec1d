#pragma once

#include "shell/ObjectCommandsSupport.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QPoint;
class QTimer;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::shell
{

// What decides the object menu's enabling: the selection of the object tree and the engine.
struct ObjectMenuState {
    bool databaseConnected = false; // DatabaseCount above 0
    TreeLevel level = TreeLevel::None;
    QString category;            // an object node's category text (its parent's text)
    QString fieldSql;            // a field node's current field's FldSQL, trimmed
    bool viewSelected = false;   // IsViewSelected
    bool invalidObjects = false; // a node shows image 78 or 79, or is disabled
};

// The enabled state of every item of the object menu for a state, by component name.
QHash<QString, bool> ObjectMenuEnabling(const ObjectMenuState& state);

// The base name followed by the first number n = 1, 2, ... that no object has (letter case
// ignored).
QString GetNewName(const ObjectKindList& objects, const QString& base);

// The object menu: the object tree's context menu TreeViewPopupMenu and the main menu's Edit
// menu carry one set of commands, enabled by one popup handler whenever either opens. Commands
// of later features are registered disabled; once their handler is connected, they follow the
// enabling rules (SetLive). Also the steps that put a new object into the tree.
class ObjectCommands : public QObject
{
    Q_OBJECT

public:
    explicit ObjectCommands(ObjectMenuHost host);

    // The menu's items in order: component name, caption.
    struct Item {
        const char* name;
        const char* caption;
        const char* group;
    };
    static const std::vector<Item>& Items();

    // The popup handler of both menus.
    void TreeViewPopupMenuPopup();
    // The tree's context-menu request at a point of its viewport: selects the node and starts
    // Timer2, unless the node's object is not found.
    void TreeView1NodeContextMenu(const QPoint& at);
    // Timer2 fired: pops the context menu up at the mouse.
    void Timer2Timer();
    QTimer* Timer2() const { return m_timer2; }

    // Makes a command follow the enabling rules (its handler is connected).
    void SetLive(const QString& name, bool live = true);
    bool IsLive(const QString& name) const { return m_live.contains(name); }

    QString GetNewName(const QString& base) const;
    // The steps after an add command created the object name in category: tree node, grid
    // row and list entry, object order, selection, the category's grid row expanded, group
    // checks. False when the engine has no such object.
    bool AfterAdd(const QString& category, const QString& name);
    // The table grid's group check cells, recomputed.
    void UpdateGroupChecks();
    // Writes the table grid's order to the engine; empty: the table grid's SaveTableOrder.
    std::function<void()> saveTableOrder;

private:
    void RegisterCommands(platform::CommandRegistry& registry);
    // Places the commands that other features register (Add Linked Tables) once they exist.
    void AdoptCommands();
    ObjectMenuState State() const;

    ObjectMenuHost m_host;
    QTimer* m_timer2;
    QSet<QString> m_live;
};

} // namespace brimvale::shell
