/*
 * Registers one action that is shown both in the Edit menu and in the tree's context menu, and
 * runs the linked tables dialog when it is triggered. After OK the ticked tables go to the engine
 * first; the names it accepted are then looked up again and handed to the host, which updates the
 * tree and the grid. Each host callback is optional and is tested before it is called.
 */
#include "database/LinkTableCommands.h"

#include "database/LinkTablesDialog.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QAction>

namespace brimvale::database
{

LinkTableCommands::LinkTableCommands(LinkTableCommandsHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("LinkTableCommands"));
}

void LinkTableCommands::RegisterCommands(platform::CommandRegistry& registry)
{
    m_addLinkTable = registry.AddCommand({.name = "dxBarBtnAddLinkTable",
                                          .caption = tr("Add Lin&ked Tables"),
                                          .menu = "EditMenu",
                                          .group = "Objects",
                                          .needsEngine = true,
                                          .enabledWhen = [this] { return AddLinkTableEnabled(); }},
                                         this, [this] { dxBarBtnAddLinkTableClick(); });
    m_addLinkTable->setToolTip(tr("Add Linked Tables"));
    m_addLinkTable->setStatusTip(tr("Add Linked Tables"));
    registry.Place(m_addLinkTable, QStringLiteral("TreeViewPopupMenu"), QStringLiteral("Objects"));
}

bool LinkTableCommands::AddLinkTableEnabled() const
{
    const BVPPtr e = engine();
    return e && e->DatabaseCount() > 0;
}

void LinkTableCommands::dxBarBtnAddLinkTableClick()
{
    const BVPPtr e = engine();
    // The enabling rule looks at the database count alone, so the project is tested here before it
    // is dereferenced further down.
    if (!e || !e->Project() || e->DatabaseCount() == 0)
        return;
    TfrmLinkTable dialog(m_host.dialogHost ? m_host.dialogHost() : LinkDialogHost{});
    const bool ok = m_host.runDialog ? m_host.runDialog(dialog) : dialog.Execute();
    if (ok) {
        const BVPLinkDatabasePtr db = dialog.SelectedDatabase();
        QStringList names;
        QString failure;
        if (db) {
            const platform::WaitCursor wait;
            for (const TickedRow& row : dialog.TickedRows()) {
                // The name is trimmed here and again when it is collected, so the later lookup
                // uses exactly the name the engine was given.
                if (!e->AddLinkTable(db->Id(), row.table, row.name.trimmed())) {
                    // The tables added before this one stay added and are shown below.
                    failure = e->LastError();
                    break;
                }
                names << row.name.trimmed();
            }
        }
        BVPTablePtr last;
        for (const QString& name : names) {
            last = e->Project()->Database()->Table(name);
            if (last && m_host.addTableNode)
                m_host.addTableNode(last);
        }
        // With three ticked tables and a failure at the second, names holds one entry: its node is
        // added, the order is saved, and the error is shown last.
        if (!names.isEmpty()) {
            if (m_host.saveTableOrder)
                m_host.saveTableOrder();
            if (last && m_host.selectLinkedTable)
                m_host.selectLinkedTable(last->TblName());
            if (m_host.expandLinkedTablesRow)
                m_host.expandLinkedTablesRow();
            if (m_host.updateGroupChecks)
                m_host.updateGroupChecks();
        }
        if (!failure.isEmpty())
            ShowError(failure);
    }
    // Reached after Cancel as well, because databases added or removed inside the dialog take
    // effect without OK.
    if (m_host.repaintTree)
        m_host.repaintTree();
}

} // namespace brimvale::database
