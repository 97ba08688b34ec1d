/*
 * Helpers for the object commands that pick a free name, fetch the current table or field, and
 * carry an addition, a rename or a reload from the engine to the object tree and the table grid.
 * They keep no state of their own and work through the host or list passed in. The functions that
 * change something go to the engine first and touch the views afterwards, so a failed step there
 * leaves the views alone.
 */
#include "shell/ObjectCommandsSupport.h"

#include "configuration/TableGridModel.h"
#include "configuration/TablesPage.h"
#include "database/Synchronize.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/TreeSearch.h"
#include "shell/MainChrome.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreeGridRow.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/ObjectTreePanel.h"
#include "shell/TableEditors.h"

#include <QTreeView>
#include <QTreeWidget>

namespace brimvale::shell
{

namespace
{

// Looks at the direct children of the category node, ignoring case. A missing category ends the
// loop at once and gives null, as does an unknown name.
QTreeWidgetItem* ObjectNode(const ObjectMenuHost& host, const QString& category,
                            const QString& name)
{
    QTreeWidgetItem* group = host.objectTree->CategoryNode(category);
    for (int i = 0; group && i < group->childCount(); ++i)
        if (group->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return group->child(i);
    return nullptr;
}

} // namespace

QString NewObjectName(const ObjectKindList& objects, const QString& base)
{
    // With Report1 and Report2 in the list, base "Report" fails twice and returns Report3.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!objects.Contains(name))
            return name;
    }
}

BVPTablePtr CurrentTable(const ObjectMenuHost& host)
{
    const configuration::TableEditorContext& c = host.workbench.tableEditors();
    return c.currentTable ? c.currentTable() : nullptr;
}

BVPFieldPtr CurrentField(const ObjectMenuHost& host)
{
    const BVPTablePtr table = CurrentTable(host);
    return table ? table->Fields()->Current() : nullptr;
}

bool AfterAdd(const ObjectMenuHost& host, const QString& category, const QString& name)
{
    const BVPPtr engine = host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPTablePtr table = project ? project->Database()->Table(name) : nullptr;
    if (!table)
        return false;
    host.objectTree->AddTableNode(table);
    configuration::TablesPage& tables = *host.tablesPage;
    // Goes straight to the tables page, whereas ObjectCommands::AfterAdd prefers its
    // saveTableOrder callback when one is set.
    tables.SaveTableOrder();
    QTreeWidget* tree = host.objectTree->TreeView1();
    if (QTreeWidgetItem* root = tree->topLevelItem(0)) {
        if (QTreeWidgetItem* node = platform::FindTreeNodeByText(tree, root, category, false))
            platform::FindTreeNodeByText(tree, node, name, true);
    }
    if (configuration::TableGridRow* row = tables.CategoryRow(category))
        tables.TableGrid()->expand(tables.IndexOf(row));
    tables.UpdateGroupChecks();
    return true;
}

bool RenameObjectEverywhere(const ObjectMenuHost& host, const QString& category,
                            const QString& oldName, const QString& newName)
{
    const BVPPtr engine = host.workbench.engine();
    // The engine decides: if it refuses, the list, the tree and the grid keep the old name.
    if (!engine || !engine->RenameObject(oldName, newName)) {
        ShowError(engine ? engine->LastError() : QString());
        return false;
    }
    host.workbench.objectKinds->Rename(oldName, newName);
    // Both views still show the old name, so it is the search key. A missing node or row is
    // skipped and the rename still succeeds.
    if (QTreeWidgetItem* node = ObjectNode(host, category, oldName))
        node->setText(0, newName);
    if (configuration::TableGridRow* row = host.tablesPage->ObjectRow(category, oldName))
        row->SetName(newName);
    return true;
}

void RefreshObject(const ObjectMenuHost& host, const QString& category, const QString& name)
{
    const BVPPtr engine = host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project)
        return;
    // Comes before the lookup, so the image and sort text below are computed after the reload.
    engine->ReloadReport(name);
    const BVPTablePtr table = project->Database()->Tables()->Find(name);
    QTreeWidgetItem* node = ObjectNode(host, category, name);
    if (!table)
        return;
    const configuration::TableEditorContext& c = host.workbench.tableEditors();
    // -1 means keep the icon: for "Custom Files" both image blocks below are skipped.
    const int image =
        category == QLatin1String("Reports") ? database::GetReportImageIndex(*table) : -1;
    if (node && image >= 0) {
        // ObjectCommands::State() reads this role to detect invalid objects, so it must change
        // together with the icon.
        node->setData(0, tree_role::Image, image);
        node->setIcon(0, ObjectTreeIcon(image));
    }
    // Null when there is no such row or it is of another type; the node is still refreshed then.
    auto* row =
        dynamic_cast<ObjectTreeGridRow*>(host.tablesPage->ObjectRow(category, table->TblName()));
    if (row) {
        if (image >= 0) {
            row->SetImage(image);
            row->SetIcon(ObjectTreeIcon(image));
        }
        if (c.sortText)
            row->SetSortText(c.sortText(*table));
    }
    host.objectTree->UpdateTableNode(table, node, row);
    if (node)
        host.objectTree->TreeView1Change(node);
}

} // namespace brimvale::shell
