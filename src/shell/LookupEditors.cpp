/*
 * Prepares one context of callbacks for the User Values and Lookup Table panels and gives it to
 * both. The callbacks read the engine, the object list and the page's grid when the panels call
 * them. The page must outlive its panels' use of the context, since it is captured by reference.
 */
#include "shell/LookupEditors.h"

#include "configuration/FieldsPage.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/TableEditorContext.h"
#include "configuration/UserValuesPanel.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "shell/CheckListDialog.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"
#include "shell/ShowAgainMessages.h"

#include <QSet>
#include <QTreeView>

#include <memory>

namespace brimvale::shell
{

void WireLookupPanels(const WorkbenchServices& w, configuration::FieldsPage& page)
{
    configuration::LookupPanelContext context;
    // Calls the table editors' function at once, so they must exist before this wiring runs. The
    // execDialog set next asks for their context again on each call.
    context.tables = w.tableEditors();
    // Dialogs run as the table editors run theirs (tests answer in their place).
    context.tables.execDialog = [tableEditors = w.tableEditors](QDialog& dialog) {
        return configuration::ExecDialog(tableEditors(), dialog);
    };
    context.showAgainEnabled = w.showAgainFlag;
    context.objectNames = [kindList = w.objectKinds] { return kindList->Names(); };
    // One pass over the objects and one over the tree's list, however many objects there are.
    auto selection = std::make_shared<CurrentSelection>(w.engine, *w.objectKinds);
    context.loadedObjects = [w, selection] {
        std::vector<std::pair<QString, int>> objects;
        const ObjectKindList& kinds = *w.objectKinds;
        // With all objects wanted, the set of loaded tables is neither built nor looked at.
        const bool all = !selection->IsShowLoadedTablesOnly();
        QSet<QString> loaded;
        if (!all) {
            const BVPPtr engine = w.engine();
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
            // The result keeps the order of the object list. Without an engine, project or
            // database the set stays empty, and with loaded tables only the result is then empty
            // too.
            if (all || loaded.contains(kinds.NameAt(i).toCaseFolded()))
                objects.emplace_back(kinds.NameAt(i), int(kinds.KindAt(i)));
        }
        return objects;
    };
    context.fieldGrid = page.FieldGrid();
    context.fieldColumns = &page.Columns();
    context.loadSearchOperators = [&page](const BVPFieldPtr& field) {
        // Loading for the field comes first because the two item lists are read from the page
        // after it.
        page.LoadSearchOperators(field);
        return std::array<QStringList, 2>{page.SearchOperatorItems(), page.SearchOperator2Items()};
    };
    context.checkList =
        [tableEditors = w.tableEditors](const QString& caption,
                                        const std::vector<configuration::CheckListEntry>& items) {
            return RunCheckList(tableEditors(), caption, items);
        };
    // Both contexts share the one CurrentSelection through the captured shared pointer.
    page.UserValues().SetContext(context);
    page.LookupTable().SetContext(context);
}

} // namespace brimvale::shell
