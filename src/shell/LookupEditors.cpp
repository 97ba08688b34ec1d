#include "shell/LookupEditors.h"

#include "configuration/FieldsPage.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/UserValuesPanel.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "shell/CheckListDialog.h"
#include "shell/CurrentSelection.h"
#include "shell/Main.h"
#include "shell/ShowAgainMessages.h"
#include "shell/TableEditors.h"

#include <QSet>
#include <QTreeView>

#include <memory>

namespace brimvale::shell
{

void WireLookupPanels(TMainForm& form)
{
    configuration::LookupPanelContext context;
    context.tables = form.TableEditors().Context();
    // Dialogs run as the table editors run theirs (tests answer in their place).
    context.tables.execDialog = [&form](QDialog& dialog) {
        return configuration::ExecDialog(form.TableEditors().Context(), dialog);
    };
    context.showAgainEnabled = [&form](int id) { return form.ShowAgain().flag(id); };
    context.objectNames = [&form] { return form.ObjectKinds().Names(); };
    // One pass over the objects and one over the tree's list, however many objects there are.
    auto selection =
        std::make_shared<CurrentSelection>([&form] { return form.Engine(); }, form.ObjectKinds());
    context.loadedObjects = [&form, selection] {
        std::vector<std::pair<QString, int>> objects;
        const ObjectKindList& kinds = form.ObjectKinds();
        const bool all = !selection->IsShowLoadedTablesOnly();
        QSet<QString> loaded;
        if (!all) {
            const BVPPtr engine = form.Engine();
            const BVPProjectPtr project = engine ? engine->Project() : nullptr;
            if (project && project->Database()) {
                for (const BVPTablePtr& table : project->Database()->Tables()->items()) {
                    if (table->TblLoaded())
                        loaded.insert(table->TblName().toCaseFolded());
                }
            }
        }
        objects.reserve(size_t(kinds.Count()));
        for (int i = 0; i < kinds.Count(); ++i) {
            if (all || loaded.contains(kinds.NameAt(i).toCaseFolded()))
                objects.emplace_back(kinds.NameAt(i), int(kinds.KindAt(i)));
        }
        return objects;
    };
    configuration::FieldsPage& page = form.FieldsPage();
    context.fieldGrid = page.FieldGrid();
    context.fieldColumns = &page.Columns();
    context.loadSearchOperators = [&page](const BVPFieldPtr& field) {
        page.LoadSearchOperators(field);
        return std::array<QStringList, 2>{page.SearchOperatorItems(), page.SearchOperator2Items()};
    };
    context.checkList = [&form](const QString& caption,
                                const std::vector<configuration::CheckListEntry>& items) {
        return RunCheckList(form.TableEditors().Context(), caption, items);
    };
    page.UserValues().SetContext(context);
    page.LookupTable().SetContext(context);
}

} // namespace brimvale::shell
