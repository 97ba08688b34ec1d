/*
 * Puts the synchronisation commands into the menus and carries out their clicks, joining the
 * Database page and the main window's callbacks to the functions of Synchronize. The engine is
 * asked for at each use and not kept, so a click works on the one that is current. Host callbacks
 * may be left empty and are tested before they are called. A full synchronisation first checks the
 * page's values, then stores them in the project, and only then starts the comparison.
 */
#include "database/SynchronizeCommands.h"

#include "database/DatabasePage.h"
#include "database/Synchronize.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>

namespace brimvale::database
{

// The page is held by reference and must outlive this object; the host's callbacks are moved in
// and kept.
SynchronizeCommands::SynchronizeCommands(DatabasePage& page, SynchronizeHost host, QObject* parent)
    : QObject(parent), m_page(page), m_host(std::move(host))
{
    setObjectName("SynchronizeCommands");
}

// Fills the three action pointers, which are null until this has run.
void SynchronizeCommands::RegisterCommands(platform::CommandRegistry& registry)
{
    m_sync = registry.AddCommand({.name = "dxBarBtnSync",
                                  .caption = tr("&Synchronize"),
                                  .menu = "ToolsMenu",
                                  .group = "Synchronize",
                                  .needsEngine = true},
                                 this, [this] { dxBarBtnSyncClick(); });
    m_autoSync = registry.AddCommand({.name = "dxBarBtnAutoSync",
                                      .caption = tr("&Auto Synchronize"),
                                      .menu = "ToolsMenu",
                                      .group = "Synchronize",
                                      .toggle = true,
                                      .needsEngine = true},
                                     this, [this](bool down) { dxBarBtnAutoSyncClick(down); });
    m_syncTable = registry.AddCommand({.name = "dxBarBtnSyncTable",
                                       .caption = tr("S&ynchronize Table/View"),
                                       .menu = "TreeViewPopupMenu",
                                       .group = "Synchronize",
                                       .needsEngine = true,
                                       .enabledWhen =
                                           [this] {
                                               const BVPPtr engine =
                                                   m_host.engine ? m_host.engine() : nullptr;
                                               // The order of the tests matters: the engine is
                                               // checked before it is used, and selectedObject
                                               // before it is called, since calling an empty
                                               // std::function throws.
                                               return engine && engine->DatabaseCount() > 0 &&
                                                      m_host.selectedObject &&
                                                      m_host.selectedObject().has_value();
                                           }},
                                      this, [this] { dxBarBtnSyncTableClick(true); });
}

bool SynchronizeCommands::SynchronizeDB(bool checkLinkDb)
{
    const BVPPtr engine = m_host.engine ? m_host.engine() : nullptr;
    // removeEveryObject keeps its default of false, because nobody has been asked on this path.
    return engine && database::SynchronizeDB(*engine, checkLinkDb, m_host.rebuildTree);
}

void SynchronizeCommands::dxBarBtnSyncClick()
{
    const BVPPtr engine = m_host.engine ? m_host.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const QString name = m_host.projectName ? m_host.projectName() : QString();
    // The project comes from the engine, so a non-null project also proves the engine is there for
    // the last test.
    if (!project || name.isEmpty() || engine->DatabaseCount() == 0)
        return;
    // Set before the events are processed and held until the method returns, so a click waiting in
    // the queue finds the button disabled and cannot start a second run inside this one.
    const platform::DisabledDuringRun buttonDisabled(m_sync);
    QCoreApplication::processEvents();
    const BVPDatabasePtr db = project->Database();
    // The stored type must be compared before StoreConnectionInfo runs below. A refusal here, or
    // by the connection check after it, leaves the project's connection values as they were.
    if (!DatabaseTypeChangeAllowed(m_page.cbDbType()->currentText(), db->DatabaseType(),
                                   db->ConnectionString())) {
        ShowError(TypeChangeRefusedText());
        return;
    }
    if (!m_page.CheckConnectionInfo(true))
        return;
    // The comparison uses what the page shows: its database name becomes the label.
    if (m_host.setDatabaseLabel)
        m_host.setDatabaseLabel(m_page.GetDatabaseName());
    m_page.StoreConnectionInfo(m_page.ReadConnectionInfo());
    RunSynchronizeCommand(*engine, m_host.rebuildTree);
    // Reached whatever the run's outcome, also when the user answered No.
    if (m_host.selectFirstNode)
        m_host.selectFirstNode();
}

void SynchronizeCommands::dxBarBtnAutoSyncClick(bool down)
{
    const BVPPtr engine = m_host.engine ? m_host.engine() : nullptr;
    // Without an open project the new button state is not stored anywhere.
    if (const BVPProjectPtr project = engine ? engine->Project() : nullptr)
        project->SetAutoSynchronize(down);
}

void SynchronizeCommands::dxBarBtnSyncTableClick(bool fromButton)
{
    const BVPPtr engine = m_host.engine ? m_host.engine() : nullptr;
    const std::optional<TreeObject> object =
        m_host.selectedObject ? m_host.selectedObject() : std::nullopt;
    if (!engine || !object || object->name.isEmpty())
        return;
    // A false answer means there is nothing new to show, and the user has already had a message,
    // so the tree's selection is left alone.
    if (fromButton && !RunSynchronizeTableCommand(*engine, object->name, object->underLinkedTables))
        return;
    // The reload's result is not used on this path; the node is selected again either way.
    if (!fromButton)
        ReloadObject(*engine, object->name);
    if (m_host.reselectObject)
        m_host.reselectObject();
}

} // namespace brimvale::database
