#pragma once

#include "engine/BVPFwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::database
{

class DatabasePage;

// The object a node of the object tree stands for (a field node stands for its object).
struct TreeObject {
    QString name;
    bool underLinkedTables = false; // the node's category is "Linked Tables"
};

// What the synchronisation commands need of the main window.
struct SynchronizeHost {
    std::function<BVPPtr()> engine;
    // The open project's name; empty when none is open.
    std::function<QString()> projectName;
    std::function<void(const QString&)> setDatabaseLabel;
    // Rebuilds the object tree and the table grid (BrowseData).
    std::function<void()> rebuildTree;
    // Selects the first node of the object tree.
    std::function<void()> selectFirstNode;
    // The object of the tree's selected node; nullopt without a selected node.
    std::function<std::optional<TreeObject>()> selectedObject;
    // Runs the tree's selection handler again for the selected node, telling it the object
    // was just reloaded (the tree's tag 2).
    std::function<void()> reselectObject;
};

// The Database page's synchronisation commands: "&Synchronize" (Tools menu), "&Auto
// Synchronize" and "S&ynchronize Table/View" (the object tree's menu).
class SynchronizeCommands : public QObject
{
    Q_OBJECT

public:
    SynchronizeCommands(DatabasePage& page, SynchronizeHost host, QObject* parent = nullptr);

    // Registers the three commands into the Tools menu's "Synchronize" group and the tree
    // menu's "Synchronize" group.
    void RegisterCommands(platform::CommandRegistry& registry);

    QAction* dxBarBtnSync() const { return m_sync; }
    QAction* dxBarBtnAutoSync() const { return m_autoSync; }
    QAction* dxBarBtnSyncTable() const { return m_syncTable; }

    void dxBarBtnSyncClick();
    void dxBarBtnAutoSyncClick(bool down);
    // With `fromButton` (the command's own button) the object is synchronised and reloaded;
    // otherwise it is only reloaded (the custom-field commands).
    void dxBarBtnSyncTableClick(bool fromButton = true);
    // Applies the engine's synchronisation and rebuilds the tree; true on success.
    bool SynchronizeDB(bool checkLinkDb);

private:
    DatabasePage& m_page;
    SynchronizeHost m_host;
    QAction* m_sync = nullptr;
    QAction* m_autoSync = nullptr;
    QAction* m_syncTable = nullptr;
};

} // namespace brimvale::database
