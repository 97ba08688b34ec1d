/*
 * Connects the linked-table commands to the Database page, the object tree and the Tables page.
 * WireLinkTableCommands fills a host with callbacks, then creates the commands and registers them.
 * The callbacks hold plain pointers to the pages and the tree, which must therefore outlive the
 * commands.
 */
#include "shell/LinkTableWiring.h"

#include "configuration/TableGridModel.h"
#include "configuration/TablesPage.h"
#include "database/DatabasePage.h"
#include "database/LinkTableCommands.h"
#include "platform/gui/CommandRegistry.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"

#include <QFileDialog>
#include <QTreeView>
#include <QTreeWidget>

namespace brimvale::shell
{

namespace
{

const QString kLinkedTables = QStringLiteral("Linked Tables");

// "Caption (*.a, *.b)|*.A;*.B" as a file dialog's filter.
QString QtFilter(const QString& filter)
{
    // "Access (*.MDB)|*.MDB;*.ACCDB" becomes "Access (*.MDB *.ACCDB *.mdb *.accdb)". The
    // lower-case forms are added for file systems that respect case. A filter without a bar is
    // returned as it is.
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    QString caption = filter.left(bar);
    const qsizetype open = caption.indexOf(u'(');
    if (open >= 0)
        caption = caption.left(open).trimmed();
    QStringList patterns = filter.mid(bar + 1).split(u';', Qt::SkipEmptyParts);
    // The loop runs over a copy because its body appends to the list.
    for (const QString& p : QStringList(patterns))
        if (!patterns.contains(p.toLower()))
            patterns << p.toLower();
    return caption + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

} // namespace

void WireLinkTableCommands(const LinkTableHost& wiring)
{
    const WorkbenchServices w = wiring.workbench;
    database::DatabasePage* databasePage = wiring.databasePage;
    configuration::TablesPage* tablesPage = wiring.tablesPage;
    ObjectTreePanel* objectTree = wiring.objectTree;
    database::LinkTableCommandsHost host;
    host.engine = w.engine;
    // Built anew for each request, so the kinds and client names are those the Database page holds
    // at that moment.
    host.dialogHost = [w, databasePage] {
        database::LinkDialogHost dialog;
        dialog.engine = w.engine;
        dialog.settings = w.settings;
        dialog.kinds = databasePage->TypeList();
        dialog.clients = databasePage->Names();
        dialog.objectExists = [kinds = w.objectKinds](const QString& name) {
            return kinds->Contains(name);
        };
        dialog.chooseAccessFile = [parent = w.window](const QString& folder,
                                                      const QString& filter) {
            return QFileDialog::getOpenFileName(parent, QString(), folder, QtFilter(filter));
        };
        return dialog;
    };
    host.addTableNode = [objectTree](const BVPTablePtr& table) { objectTree->AddTableNode(table); };
    host.saveTableOrder = [tablesPage] { tablesPage->SaveTableOrder(); };
    host.selectLinkedTable = [objectTree](const QString& name) {
        // The category node may not exist while there are no linked tables; the selection then
        // stays where it is. A name that matches no child also changes nothing.
        QTreeWidgetItem* category = objectTree->CategoryNode(kLinkedTables);
        if (!category)
            return;
        for (int i = 0; i < category->childCount(); ++i) {
            // Names are compared without regard to case, and the first match wins.
            if (category->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) {
                objectTree->TreeView1()->setCurrentItem(category->child(i));
                return;
            }
        }
    };
    host.expandLinkedTablesRow = [tablesPage] {
        // Expands the row only when the grid has one for linked tables.
        if (configuration::TableGridRow* row = tablesPage->CategoryRow(kLinkedTables))
            tablesPage->TableGrid()->expand(tablesPage->IndexOf(row));
    };
    host.updateGroupChecks = [tablesPage] { tablesPage->UpdateGroupChecks(); };
    host.repaintTree = [objectTree] { objectTree->TreeView1()->viewport()->update(); };
    // No pointer is kept here: the owner passed in is what ties the commands to a lifetime.
    auto* commands = new database::LinkTableCommands(std::move(host), wiring.owner);
    commands->RegisterCommands(*wiring.registry);
}

} // namespace brimvale::shell
