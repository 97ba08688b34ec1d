#include "shell/CustomViewWiring.h"

#include "configuration/TableGridModel.h"
#include "configuration/TablesPage.h"
#include "database/CustomViewCommands.h"
#include "database/DatabasePage.h"
#include "database/QueryBuilder.h"
#include "engine/BVP.h"
#include "shell/BrimvaleApp.h"
#include "shell/CurrentSelection.h"
#include "shell/Main.h"
#include "shell/MainChrome.h"
#include "shell/ObjectCommands.h"
#include "shell/ObjectTreePanel.h"
#include "shell/ShowAgainMessages.h"

#include <QTreeView>
#include <QTreeWidget>

namespace brimvale::shell
{

namespace
{

QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& name, Qt::CaseSensitivity cs)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0).compare(name, cs) == 0)
            return parent->child(i);
    return nullptr;
}

configuration::TableGridRow* gridRow(TMainForm& window, const QString& category,
                                     const QString& name)
{
    configuration::TableGridRow* group = window.TablesPage().CategoryRow(category);
    if (!group)
        return nullptr;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return group->child(i);
    return nullptr;
}

} // namespace

void WireCustomViewCommands(TMainForm& window)
{
    // The application makes the custom-view dialog after the main window: it is looked up,
    // and given its host, when a command first needs it.
    auto prepared = std::make_shared<database::TfrmQueryBuilder*>(nullptr);
    auto dialogOf = [&window, prepared]() -> database::TfrmQueryBuilder* {
        database::TfrmQueryBuilder* dialog = window.App().frmQueryBuilder();
        if (!dialog || *prepared == dialog)
            return dialog;
        *prepared = dialog;
        database::QueryBuilderHost dialogHost;
        dialogHost.engine = [&window] { return window.Engine(); };
        dialogHost.nameTaken = [&window](const QString& name) {
            return window.ObjectKinds().Contains(name);
        };
        dialogHost.createView = [&window](QString& name, const QString& sql) {
            QString s = sql;
            return window.DatabasePage().DoView(QStringLiteral("CREATE"), name, s);
        };
        dialogHost.database = [&window] {
            const BVPPtr e = window.Engine();
            const BVPProjectPtr p = e ? e->Project() : nullptr;
            return p && p->Database() ? database::ViewSourceOf(*e, QString(), QString()).database
                                      : database::ViewDatabase();
        };
        dialogHost.openHelp = [&window](const QString& topic) { window.OpenHelpFile(topic); };
        dialog->SetHost(std::move(dialogHost));
        return dialog;
    };

    auto selection = std::make_shared<CurrentSelection>([&window] { return window.Engine(); },
                                                        window.ObjectKinds());
    database::CustomViewCommandsHost host;
    host.engine = [&window] { return window.Engine(); };
    host.dialog = dialogOf;
    host.prepareQueryBuilder = [&window] { return window.DatabasePage().PrepareQueryBuilder(); };
    host.doView = [&window](const QString& action, QString& name, QString& sql) {
        return window.DatabasePage().DoView(action, name, sql);
    };
    host.selectedObject = [&window]() -> std::optional<database::SelectedObjectNode> {
        QTreeWidgetItem* node = window.TreeView1()->currentItem();
        if (ObjectTreePanel::LevelOf(node) != TreeLevel::Object || !node->parent())
            return std::nullopt;
        return database::SelectedObjectNode{node->text(0), node->parent()->text(0)};
    };
    host.newName = [&window](const QString& base) { return window.ObjectMenu().GetNewName(base); };
    host.afterAdd = [&window](const QString& category, const QString& name) {
        window.ObjectMenu().AfterAdd(category, name);
    };
    host.renamed = [&window](const QString& category, const QString& oldName,
                             const QString& newName) {
        window.ObjectKinds().Rename(oldName, newName);
        QTreeWidgetItem* root = window.TreeView1()->topLevelItem(0);
        if (QTreeWidgetItem* node = childNamed(childNamed(root, category, Qt::CaseSensitive),
                                               oldName, Qt::CaseSensitive))
            node->setText(0, newName);
        if (configuration::TableGridRow* row = gridRow(window, category, oldName)) {
            row->SetName(newName);
            if (row->Model())
                row->Model()->RowChanged(row);
        }
    };
    host.refreshObject = [&window](const QString& category, const QString& name) {
        const BVPPtr e = window.Engine();
        const BVPProjectPtr p = e ? e->Project() : nullptr;
        const BVPTablePtr table =
            p && p->Database() ? p->Database()->Tables()->Find(name) : nullptr;
        QTreeWidgetItem* root = window.TreeView1()->topLevelItem(0);
        QTreeWidgetItem* node =
            childNamed(childNamed(root, category, Qt::CaseSensitive), name, Qt::CaseInsensitive);
        if (!table || !node)
            return;
        configuration::TableGridRow* row = gridRow(window, category, name);
        window.ObjectTree().UpdateTableNode(table, node, row);
        window.ObjectTree().TreeView1Change(node);
        if (category == QLatin1String("Custom Views"))
            node->setData(0, tree_role::Image, table->TblError().isEmpty() ? 71 : 79);
        if (row) {
            row->SetImage(node->data(0, tree_role::Image).toInt());
            if (row->Model())
                row->Model()->RowChanged(row);
        }
    };
    host.rebuildAndSelect = [&window](const QString& category, const QString& name) {
        window.BrowseData();
        QTreeWidgetItem* root = window.TreeView1()->topLevelItem(0);
        if (QTreeWidgetItem* node = childNamed(childNamed(root, category, Qt::CaseSensitive), name,
                                               Qt::CaseInsensitive))
            window.TreeView1()->setCurrentItem(node);
    };
    host.askRecommendation = [&window](const QString& text) {
        return window.ShowAgain().AskShowAgain(42, MsgDlgType::Confirmation, text, mbYesNo);
    };
    host.setBookmark = [selection] { selection->SetBookmark(); };
    host.gotoBookmark = [selection] { selection->GotoBookmark(); };
    auto* commands = new database::CustomViewCommands(std::move(host), &window);
    commands->RegisterCommands(window.Chrome().Registry());
}

} // namespace brimvale::shell
