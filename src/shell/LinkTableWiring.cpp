#include "shell/LinkTableWiring.h"

#include "configuration/TableGridModel.h"
#include "configuration/TablesPage.h"
#include "database/DatabasePage.h"
#include "database/LinkTableCommands.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/MainChrome.h"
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
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    QString caption = filter.left(bar);
    const qsizetype open = caption.indexOf(u'(');
    if (open >= 0)
        caption = caption.left(open).trimmed();
    QStringList patterns = filter.mid(bar + 1).split(u';', Qt::SkipEmptyParts);
    for (const QString& p : QStringList(patterns))
        if (!patterns.contains(p.toLower()))
            patterns << p.toLower();
    return caption + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

} // namespace

void WireLinkTableCommands(TMainForm& window)
{
    database::LinkTableCommandsHost host;
    host.engine = [&window] { return window.Engine(); };
    host.dialogHost = [&window] {
        database::LinkDialogHost dialog;
        dialog.engine = [&window] { return window.Engine(); };
        dialog.settings = &window.App().Settings();
        dialog.kinds = window.DatabasePage().TypeList();
        dialog.clients = window.DatabasePage().Names();
        dialog.objectExists = [&window](const QString& name) {
            return window.ObjectKinds().Contains(name);
        };
        dialog.chooseAccessFile = [&window](const QString& folder, const QString& filter) {
            return QFileDialog::getOpenFileName(&window, QString(), folder, QtFilter(filter));
        };
        return dialog;
    };
    host.addTableNode = [&window](const BVPTablePtr& table) {
        window.ObjectTree().AddTableNode(table);
    };
    host.saveTableOrder = [&window] { window.TablesPage().SaveTableOrder(); };
    host.selectLinkedTable = [&window](const QString& name) {
        QTreeWidgetItem* category = window.ObjectTree().CategoryNode(kLinkedTables);
        if (!category)
            return;
        for (int i = 0; i < category->childCount(); ++i) {
            if (category->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) {
                window.TreeView1()->setCurrentItem(category->child(i));
                return;
            }
        }
    };
    host.expandLinkedTablesRow = [&window] {
        configuration::TablesPage& page = window.TablesPage();
        if (configuration::TableGridRow* row = page.CategoryRow(kLinkedTables))
            page.TableGrid()->expand(page.IndexOf(row));
    };
    host.updateGroupChecks = [&window] { window.TablesPage().UpdateGroupChecks(); };
    host.repaintTree = [&window] { window.TreeView1()->viewport()->update(); };
    auto* commands = new database::LinkTableCommands(std::move(host), &window);
    commands->RegisterCommands(window.Chrome().Registry());
}

} // namespace brimvale::shell
