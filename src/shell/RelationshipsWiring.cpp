/*
 * Fills a set of callbacks through which the relationships panel reaches the workbench, then
 * attaches the panel to the settings page's tblRelationship, hands it that page's controls and
 * registers its commands. The callbacks run after this function has returned, so they hold copies
 * of pointers and functions, not references to locals. The settings page and registry must be set;
 * the Tables page may be null.
 */
#include "shell/RelationshipsWiring.h"

#include "configuration/TableEditorContext.h"
#include "configuration/TableSettingsPage.h"
#include "configuration/TablesPage.h"
#include "database/RelationshipsPanel.h"
#include "platform/gui/CommandRegistry.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreeIcons.h"

#include <QToolButton>

namespace brimvale::shell
{

void WireRelationships(const RelationshipsWiringHost& wiring, database::RelationshipsPanel& panel)
{
    const WorkbenchServices w = wiring.workbench;
    database::RelationshipsHost host;
    host.editors = w.tableEditors();
    // Dialogs run through the editors' runner of the moment (tests set it later).
    host.editors.execDialog = [tableEditors = w.tableEditors](QDialog& dialog) {
        return configuration::ExecDialog(tableEditors(), dialog);
    };
    host.sortObjectKinds = [kinds = w.objectKinds] { kinds->Sort(); };
    // Reads the list anew on each call, so kinds added or sorted later are seen.
    host.objectKinds = [kinds = w.objectKinds] {
        const ObjectKindList& list = *kinds;
        std::vector<std::pair<QString, int>> objects;
        objects.reserve(size_t(list.Count()));
        for (int i = 0; i < list.Count(); ++i)
            objects.emplace_back(list.NameAt(i), int(list.KindAt(i)));
        return objects;
    };
    host.icon = [](int image) { return ObjectTreeIcon(image); };
    host.openHelp = w.openHelp;
    // Gives no value when the panel is not showing inside the Tables page, an empty name when no
    // row or a top-level row is current, and otherwise the current object's name.
    host.panelObject = [tables = wiring.tablesPage, &panel]() -> std::optional<QString> {
        if (!tables || !panel.isVisible() || !tables->isAncestorOf(&panel))
            return std::nullopt;
        const configuration::TableGridRow* row = tables->CurrentRow();
        return row && row->parent() ? row->Name() : QString();
    };
    configuration::TableSettingsPage& page = *wiring.tableSettingsPage;
    panel.Attach(std::move(host), &page.tblRelationship());
    panel.SetControls(page.dgRelationship(), page.RelationshipRows(),
                      {page.dxBarBtnRelUp(), page.dxBarBtnRelDown()});
    panel.RegisterCommands(*wiring.registry);
}

} // namespace brimvale::shell
