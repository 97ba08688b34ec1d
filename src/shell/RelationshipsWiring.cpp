#include "shell/RelationshipsWiring.h"

#include "configuration/TableSettingsPage.h"
#include "database/RelationshipsPanel.h"
#include "shell/Main.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/TableEditors.h"

#include <QToolButton>

namespace brimvale::shell
{

void WireRelationships(TMainForm& form, database::RelationshipsPanel& panel)
{
    database::RelationshipsHost host;
    host.editors = form.TableEditors().Context();
    // Dialogs run through the editors' runner of the moment (tests set it later).
    host.editors.execDialog = [&form](QDialog& dialog) {
        return configuration::ExecDialog(form.TableEditors().Context(), dialog);
    };
    host.sortObjectKinds = [&form] { form.ObjectKinds().Sort(); };
    host.objectKinds = [&form] {
        const ObjectKindList& list = form.ObjectKinds();
        std::vector<std::pair<QString, int>> objects;
        objects.reserve(size_t(list.Count()));
        for (int i = 0; i < list.Count(); ++i)
            objects.emplace_back(list.NameAt(i), int(list.KindAt(i)));
        return objects;
    };
    host.icon = [](int image) { return ObjectTreeIcon(image); };
    host.openHelp = [&form](const QString& topic) { form.OpenHelpFile(topic); };
    configuration::TableSettingsPage& page = form.TableSettingsPage();
    panel.Attach(std::move(host), &page.tblRelationship());
    panel.SetControls(page.dgRelationship(), page.RelationshipRows(),
                      {page.dxBarBtnRelUp(), page.dxBarBtnRelDown()});
    panel.RegisterCommands(form.Chrome().Registry());
}

} // namespace brimvale::shell
