/*
 * Connects the custom-view commands to the rest of the shell by filling a host of callbacks.
 * Through these the commands get the engine, the query builder dialog and the selected tree node,
 * and report a renamed or changed object, so that object list, tree and table grid stay in step.
 * The dialog gets a smaller host of its own when it is first asked for. The callbacks run after
 * WireCustomViewCommands has returned, so they hold copies and shared pointers; the bare pointers
 * to pages, tree and object list must stay valid as long as the commands do.
 */
#include "shell/CustomViewWiring.h"

#include "configuration/TableGridModel.h"
#include "configuration/TablesPage.h"
#include "database/CustomViewCommands.h"
#include "database/DatabasePage.h"
#include "database/QueryBuilder.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"
#include "shell/ShowAgainMessages.h"

#include <QTreeView>
#include <QTreeWidget>

namespace brimvale::shell
{

namespace
{

// Takes a null parent and gives null, so calls can be nested: a missing category makes the lookup
// of the object inside it fail without a check in between.
QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& name, Qt::CaseSensitivity cs)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).compare(name, cs) == 0)
            return parent->child(i);
    return nullptr;
}

configuration::TableGridRow* gridRow(configuration::TablesPage& page, const QString& category,
                                     const QString& name)
{
    configuration::TableGridRow* group = page.CategoryRow(category);
    if (!group)
        return nullptr;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return group->child(i);
    return nullptr;
}

} // namespace

void WireCustomViewCommands(const CustomViewHost& wiring)
{
    const WorkbenchServices w = wiring.workbench;
    database::DatabasePage* databasePage = wiring.databasePage;
    configuration::TablesPage* tablesPage = wiring.tablesPage;
    ObjectTreePanel* objectTree = wiring.objectTree;
    ObjectKindList* kinds = w.objectKinds;
    // The application makes the custom-view dialog after the main window: it is looked up,
    // and given its host, when a command first needs it.
    auto prepared = std::make_shared<database::TfrmQueryBuilder*>(nullptr);
    auto dialogOf = [w, kinds, databasePage, queryBuilder = wiring.queryBuilder,
                     prepared]() -> database::TfrmQueryBuilder* {
        database::TfrmQueryBuilder* dialog = queryBuilder ? queryBuilder() : nullptr;
        // The copies of this lambda share prepared, so a dialog gets its host once: a second call
        // with the same pointer returns here, while a different dialog would be set up afresh.
        if (!dialog || *prepared == dialog)
            return dialog;
        *prepared = dialog;
        database::QueryBuilderHost dialogHost;
        dialogHost.engine = w.engine;
        dialogHost.nameTaken = [kinds](const QString& name) { return kinds->Contains(name); };
        // sql comes in as const, so DoView is given a copy to work on; name is passed on by
        // reference, so a change made to it reaches the caller.
        dialogHost.createView = [databasePage](QString& name, const QString& sql) {
            QString s = sql;
            return databasePage->DoView(QStringLiteral("CREATE"), name, s);
        };
        dialogHost.database = [w] {
            const BVPPtr e = w.engine();
            const BVPProjectPtr p = e ? e->Project() : nullptr;
            return p && p->Database() ? database::ViewSourceOf(*e, QString(), QString()).database
                                      : database::ViewDatabase();
        };
        dialogHost.openHelp = w.openHelp;
        dialog->SetHost(std::move(dialogHost));
        return dialog;
    };

    // The two bookmark callbacks below share one object, because a bookmark set through one must
    // be on the stack that the other pops; the shared pointer keeps it alive after this function
    // ends.
    auto selection = std::make_shared<CurrentSelection>(w.engine, *kinds);
    database::CustomViewCommandsHost host;
    host.engine = w.engine;
    host.dialog = dialogOf;
    host.prepareQueryBuilder = [databasePage] { return databasePage->PrepareQueryBuilder(); };
    host.doView = [databasePage](const QString& action, QString& name, QString& sql) {
        return databasePage->DoView(action, name, sql);
    };
    host.selectedObject = [objectTree]() -> std::optional<database::SelectedObjectNode> {
        QTreeWidgetItem* node = objectTree->TreeView1()->currentItem();
        if (ObjectTreePanel::LevelOf(node) != TreeLevel::Object || !node->parent())
            return std::nullopt;
        return database::SelectedObjectNode{node->text(0), node->parent()->text(0)};
    };
    host.newName = wiring.newName;
    host.afterAdd = wiring.afterAdd;
    // Tree and grid are searched by the old name, which they show until the lines below change
    // them. The tree match heeds letter case, the grid match does not; a node or row that is not
    // found is passed over.
    host.renamed = [kinds, objectTree, tablesPage](const QString& category, const QString& oldName,
                                                   const QString& newName) {
        kinds->Rename(oldName, newName);
        QTreeWidgetItem* root = objectTree->TreeView1()->topLevelItem(0);
        if (QTreeWidgetItem* node = childNamed(childNamed(root, category, Qt::CaseSensitive),
                                               oldName, Qt::CaseSensitive))
            node->setText(0, newName);
        if (configuration::TableGridRow* row = gridRow(*tablesPage, category, oldName)) {
            row->SetName(newName);
            if (row->Model())
                row->Model()->RowChanged(row);
        }
    };
    host.refreshObject = [w, objectTree, tablesPage](const QString& category, const QString& name) {
        const BVPPtr e = w.engine();
        const BVPProjectPtr p = e ? e->Project() : nullptr;
        const BVPTablePtr table =
            p && p->Database() ? p->Database()->Tables()->Find(name) : nullptr;
        QTreeWidgetItem* root = objectTree->TreeView1()->topLevelItem(0);
        QTreeWidgetItem* node =
            childNamed(childNamed(root, category, Qt::CaseSensitive), name, Qt::CaseInsensitive);
        if (!table || !node)
            return;
        configuration::TableGridRow* row = gridRow(*tablesPage, category, name);
        objectTree->UpdateTableNode(table, node, row);
        objectTree->TreeView1Change(node);
        // Set after the update calls so that this image is the one left on the node; the grid row
        // below copies it from there. An empty TblError gives 71, any other text 79.
        if (category == QLatin1String("Custom Views"))
            node->setData(0, tree_role::Image, table->TblError().isEmpty() ? 71 : 79);
        if (row) {
            row->SetImage(node->data(0, tree_role::Image).toInt());
            if (row->Model())
                row->Model()->RowChanged(row);
        }
    };
    host.rebuildAndSelect = [objectTree, browseData = wiring.browseData](const QString& category,
                                                                         const QString& name) {
        // The root is fetched after browseData, since items held from before a rebuild of the tree
        // may be gone. A name that is not found leaves the current item alone.
        browseData();
        QTreeWidgetItem* root = objectTree->TreeView1()->topLevelItem(0);
        if (QTreeWidgetItem* node = childNamed(childNamed(root, category, Qt::CaseSensitive), name,
                                               Qt::CaseInsensitive))
            objectTree->TreeView1()->setCurrentItem(node);
    };
    host.askRecommendation = [w](const QString& text) {
        return w.askShowAgain(42, MsgDlgType::Confirmation, text, mbYesNo);
    };
    host.setBookmark = [selection] { selection->SetBookmark(); };
    host.gotoBookmark = [selection] { selection->GotoBookmark(); };
    // The host is moved into the commands here, so its callbacks must be set above this line; an
    // assignment to host further down would not reach them.
    auto* commands = new database::CustomViewCommands(std::move(host), wiring.owner);
    commands->RegisterCommands(*wiring.registry);
}

} // namespace brimvale::shell
