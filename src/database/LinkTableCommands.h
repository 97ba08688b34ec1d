#pragma once

#include "database/DatabaseConnectionDialog.h"
#include "engine/BVPFwd.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::database
{

class TfrmLinkTable;

// What the Add Linked Tables command needs of the main window.
struct LinkTableCommandsHost {
    std::function<BVPPtr()> engine;
    // The dialogs' host, taken when the command runs (the kind list as the Database page has it
    // then, the object-kind list of the tree).
    std::function<LinkDialogHost()> dialogHost;
    // Adds an object to the tree, the table grid and the object-kind list.
    std::function<void(const BVPTablePtr& table)> addTableNode;
    // Writes the table grid's order to the engine.
    std::function<void()> saveTableOrder;
    // Selects the object's node under "Linked Tables" of the tree.
    std::function<void(const QString& name)> selectLinkedTable;
    // Expands the table grid's "Linked Tables" row (its own level only).
    std::function<void()> expandLinkedTablesRow;
    // Recomputes the table grid's group rows.
    std::function<void()> updateGroupChecks;
    std::function<void()> repaintTree;
    // Shows the dialog; tests answer it in place of a user. Default: TfrmLinkTable::Execute.
    std::function<bool(TfrmLinkTable& dialog)> runDialog;
};

// The object command "Add Lin&ked Tables": the linked tables dialog, then the ticked tables
// added to the engine, the tree, the table grid and the object-kind list.
class LinkTableCommands : public QObject
{
    Q_OBJECT

public:
    explicit LinkTableCommands(LinkTableCommandsHost host, QObject* parent = nullptr);

    // Registers the command into the Edit menu's "Objects" group and places the same action in
    // the tree's context menu, in its "Objects" group.
    void RegisterCommands(platform::CommandRegistry& registry);
    QAction* dxBarBtnAddLinkTable() const { return m_addLinkTable; }

    // Enabled while a database is connected.
    bool AddLinkTableEnabled() const;
    void dxBarBtnAddLinkTableClick();

private:
    BVPPtr engine() const { return m_host.engine ? m_host.engine() : nullptr; }

    LinkTableCommandsHost m_host;
    QAction* m_addLinkTable = nullptr;
};

} // namespace brimvale::database
