/*
 * Runs one menu editing session per click. The click handler fills a table with the project's menu
 * rows, hands it to a modal dialog with a set of callbacks, and saves the rows when the dialog is
 * accepted. SaveMenuItems is also given to the dialog as a callback, so rows can be written while
 * it is still open. The table exists only for the length of the click, and SaveMenuItems does
 * nothing outside it.
 */
#include "shell/MenuEditorCommands.h"

#include "appearance/MenuEditorDialog.h"
#include "engine/BVP.h"
#include "engine/TableMenuItems.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"
#include "shell/UserFolders.h"

#include <QAction>
#include <QFileInfo>
#include <QScopeGuard>

namespace brimvale::shell
{

// The base class is initialised before m_host, so host.owner is read before host is moved from.
MenuEditorCommands::MenuEditorCommands(MenuEditorCommandsHost host)
    : QObject(host.owner), m_host(std::move(host))
{
    setObjectName("MenuEditorCommands");
    if (QAction* action = m_host.command)
        connect(action, &QAction::triggered, this,
                platform::Guarded([this] { dxBarBtnMenuEditorClick(); }));
}

void MenuEditorCommands::dxBarBtnMenuEditorClick()
{
    const WorkbenchServices& w = m_host.workbench;
    const BVPPtr engine = w.engine();
    if (!engine || engine->DatabaseCount() == 0)
        return;
    const BVPProjectPtr project = engine->Project();
    CurrentSelection selection(w.engine, *w.objectKinds);

    // The engine's items for the generated tables and views come first, so the editor shows
    // every table the site's menu can hold.
    brimvale::engine::AddTableMenuItems(*project);
    // The dialog works on this table by reference. Locals are destroyed in reverse order, so the
    // dialog is gone before cleanup empties m_table, also when something throws.
    m_table.emplace();
    const auto cleanup = qScopeGuard([this] { m_table.reset(); });
    {
        // The inner scope ends the wait cursor and the bookmark guard before the dialog opens.
        platform::WaitCursor wait;
        CurrentSelection::BookmarkGuard bookmark(selection);
        appearance::LoadMenuRows(*m_table, *project);
    }

    appearance::MenuEditorServices services;
    services.engine = w.engine;
    services.store = w.settings;
    services.saveMenuItems = [this] { SaveMenuItems(); };
    services.showPropertyEditor = [open = w.showPropertyEditor] { open(9); };
    services.chooseFile = [this](const QString& start, const QString& filter) {
        FileDialogRequest request = OpenRequestAt(start);
        request.title = QStringLiteral("Open");
        // Only the part before the first bar is kept: "Reports (*.tqv)|*.tqv" becomes "Reports
        // (*.tqv *.TQV)", which also matches upper-case extensions where file names are
        // case-sensitive.
        if (!filter.isEmpty())
            request.filters = {filter.section('|', 0, 0).replace(QStringLiteral("*.tqv"),
                                                                 QStringLiteral("*.tqv *.TQV"))};
        return m_chooser ? m_chooser(request)
                         : ChooseFileWithDialog(request, m_host.workbench.window);
    };
    services.programTitles = m_titles;
    services.documentsFolder = DocumentsFolder();
    if (!services.documentsFolder.isEmpty() && !services.documentsFolder.endsWith('/'))
        services.documentsFolder += '/';

    appearance::TfrmDbTree dialog(*m_table, std::move(services), w.window);
    dialog.setWindowTitle(QStringLiteral("Menu Editor"));
    dialog.SetShowCancelButton(true);
    dialog.SetShowCheckBox(true);
    dialog.SetItemDescription(QStringLiteral("Menu Item"));
    dialog.SetRelatedProject(project->RelatedProject());
    if (dialog.Execute(m_runDialog))
        SaveMenuItems();
}

void MenuEditorCommands::SaveMenuItems()
{
    // The engine and project are fetched again here, not taken from the click handler, because the
    // dialog may call this at any time while it is open.
    const BVPPtr engine = m_host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project || !m_table)
        return;
    CurrentSelection selection(m_host.workbench.engine, *m_host.workbench.objectKinds);
    platform::WaitCursor wait;
    CurrentSelection::BookmarkGuard bookmark(selection);
    appearance::SaveMenuRows(*m_table, *project);
}

} // namespace brimvale::shell
