/*
 * Deletes project objects picked in the object tree or found with a load error, and shows an
 * object's properties. RegisterCommands ties the commands to handlers and enabling tests; the
 * handlers test the state they need again, and the deleting ones ask the user before anything
 * changes. A confirmed delete goes through the engine's tables, the kind list, and the grid row
 * with its tree node; relationships follow, except in Delete File. UpdateReportIcons has to come
 * after the kind list has lost the name, because it looks up the reports' sources there.
 */
#include "shell/ObjectDeleteCommands.h"

#include "configuration/TableGridModel.h"
#include "configuration/TablesPage.h"
#include "database/DatabasePage.h"
#include "database/ObjectPropertiesDialog.h"
#include "database/Synchronize.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/MessageService.h"
#include "shell/MainChrome.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/ObjectTreePanel.h"
#include "shell/TableEditors.h"

#include <QAction>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace brimvale::shell
{

namespace
{

// The text is the key by which RemoveObjectRows finds the category in the grid and in the tree, so
// it must stay in step with the captions the tree is built with. ObjectKind::None falls through to
// the empty string.
QString CategoryOfKind(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Table:
        return QStringLiteral("Tables");
    case ObjectKind::View:
        return QStringLiteral("Views");
    case ObjectKind::CustomView:
        return QStringLiteral("Custom Views");
    case ObjectKind::Report:
        return QStringLiteral("Reports");
    case ObjectKind::CustomFile:
        return QStringLiteral("Custom Files");
    case ObjectKind::LinkTable:
        return QStringLiteral("Linked Tables");
    default:
        return QString();
    }
}

// A source of reports went away with an object of these kinds.
bool CanBeSource(ObjectKind kind)
{
    // Reports and custom files are left out, so deleting one of them does not set off
    // UpdateReportIcons.
    return kind == ObjectKind::Table || kind == ObjectKind::View ||
           kind == ObjectKind::CustomView || kind == ObjectKind::LinkTable;
}

QString DeleteQuestion(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete '") + name + QStringLiteral("'?");
}

} // namespace

// host.owner becomes the QObject parent and deletes this object along with itself. The base is
// initialised before m_host, so owner is read before the move empties host.
ObjectDeleteCommands::ObjectDeleteCommands(ObjectMenuHost host)
    : QObject(host.owner), m_host(std::move(host))
{
    setObjectName(QStringLiteral("ObjectDeleteCommands"));
}

void ObjectDeleteCommands::RegisterCommands(platform::CommandRegistry& registry)
{
    // The enabling tests keep this pointer and run later, so the tree has to outlive the
    // registered commands.
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    // Makes an enabling test for one category: true when the current node is selected and is an
    // object under it. The level is tested before parent() is dereferenced, since a root node has
    // no parent. The category is kept as a bare pointer, so the text passed in must live as long
    // as the command, as string literals do.
    auto objectUnder = [tree](const char* category) {
        return [tree, category] {
            QTreeWidgetItem* node = tree->currentItem();
            return node && node->isSelected() &&
                   ObjectTreePanel::LevelOf(node) == TreeLevel::Object &&
                   node->parent()->text(0) == QLatin1String(category);
        };
    };
    struct Def {
        const char* name;
        const char* caption;
        const char* category;
    };
    // These four can share one handler because dxBarBtnDeleteCustomViewClick works out the kind
    // from the kind list and the node's parent.
    static const Def shared[] = {
        {"dxBarBtnDeleteLinkTable", "Delete &Linked Table", "Linked Tables"},
        {"dxBarBtnDeleteView", "Dr&op View", "Views"},
        {"dxBarBtnDeleteCustomView", "Delete C&ustom View", "Custom Views"},
        {"dxBarBtnDeleteReport", "&Delete Report", "Reports"},
    };
    // Captions carry & as the mnemonic mark, which a tooltip or status tip would show as a plain
    // character: "Dr&op View" becomes "Drop View".
    auto place = [&registry](QAction* action, const char* caption) {
        action->setToolTip(QString::fromUtf8(caption).remove(QLatin1Char('&')));
        action->setStatusTip(action->toolTip());
    };
    for (const Def& def : shared) {
        // A command already registered under this name keeps its own handler and enabling test.
        if (registry.Command(QLatin1String(def.name)))
            continue;
        QAction* action = registry.AddCommand({.name = QLatin1String(def.name),
                                               .caption = tr(def.caption),
                                               .needsEngine = true,
                                               .enabledWhen = objectUnder(def.category)},
                                              this, [this] { dxBarBtnDeleteCustomViewClick(); });
        place(action, def.caption);
    }
    place(registry.AddCommand({.name = QStringLiteral("dxBarBtnDeleteFile"),
                               .caption = tr("Delete F&ile"),
                               .needsEngine = true,
                               .enabledWhen = objectUnder("Custom Files")},
                              this, [this] { dxBarBtnDeleteFileClick(); }),
          "Delete F&ile");
    place(registry.AddCommand({.name = QStringLiteral("dxBarBtnDeleteInvalidObjects"),
                               .caption = tr("Delete Invalid Ob&jects"),
                               .needsEngine = true,
                               .enabledWhen =
                                   [tree] {
                                       // Walks the whole tree and stops at the first marked node.
                                       // The test goes by what the nodes show, whereas the handler
                                       // goes by TblError.
                                       for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                                           const int image =
                                               (*it)->data(0, tree_role::Image).toInt();
                                           if (image == 78 || image == 79 ||
                                               (*it)->data(0, tree_role::Disabled).toBool())
                                               return true;
                                       }
                                       return false;
                                   }},
                              this, [this] { dxBarBtnDeleteInvalidObjectsClick(); }),
          "Delete Invalid Ob&jects");
    QAction* properties =
        registry.AddCommand({.name = QStringLiteral("dxBarBtnProperties"),
                             .caption = tr("O&bject Properties"),
                             .needsEngine = true,
                             .enabledWhen = [this] { return m_host.objectTree->IsViewSelected(); }},
                            this, [this] { dxBarBtnPropertiesClick(); });
    properties->setIcon(ObjectTreeIcon(77));
    place(properties, "O&bject Properties");
}

void ObjectDeleteCommands::dxBarBtnPropertiesClick()
{
    // Tested again because the handler is public and can be called without the command's enabling
    // test.
    if (!m_host.objectTree->IsViewSelected())
        return;
    const configuration::TableEditorContext& c = m_host.workbench.tableEditors();
    const BVPTablePtr table = c.currentTable ? c.currentTable() : nullptr;
    if (!table)
        return;
    QString sql;
    QString error;
    const QString type = table->TblType();
    if (type == QLatin1String("VIEW")) {
        QString name = table->TblName();
        // A false result ends the command before any dialog opens. On success sql holds the text
        // that the dialog shows.
        if (!m_host.databasePage->DoView(QStringLiteral("SHOW"), name, sql))
            return;
    } else if (type == QLatin1String("CUSTOMVIEW")) {
        sql = table->TblCustomSQL();
        error = table->TblError();
    } else if (type == QLatin1String("REPORT")) {
        // A report gets this fixed text whatever its TblError says, unlike custom views and linked
        // tables.
        error = QStringLiteral("Source table error. No pages will be generated for this report.");
    } else if (type == QLatin1String("LINKTABLE")) {
        error = table->TblError();
    }
    database::TfrmProperties dialog(m_host.workbench.window);
    dialog.SQL = sql;
    dialog.Error = error;
    dialog.ObjectName = table->TblName();
    dialog.Report = type == QLatin1String("REPORT");
    dialog.Execute(execDialog);
}

void ObjectDeleteCommands::RemoveRelationshipsOf(const QString& name)
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project)
        return;
    // Relationship numbers run from 1 to the count. Going downwards keeps the numbers still to be
    // visited valid: with matches at 2 and 3, removing 3 leaves 2 in place, while going upwards
    // would turn 3 into 2 after the first removal and step over it.
    for (int i = project->RelationshipCount(); i >= 1; --i) {
        const BVPRelationshipPtr r = project->Relationship(i);
        // Letter case counts here, unlike in RemoveObjectRows, so the name must be in the engine's
        // own spelling.
        if (r && (r->MasterTable() == name || r->DetailTable() == name))
            engine->RemoveRelationship(r->MasterTable(), r->DetailTable());
    }
}

void ObjectDeleteCommands::RemoveObjectRows(const QString& category, const QString& name)
{
    configuration::TablesPage& tables = *m_host.tablesPage;
    // Grid and tree are searched apart, so a row missing on one side does not stop the removal on
    // the other.
    if (configuration::TableGridRow* group = tables.CategoryRow(category)) {
        for (int i = 0; i < group->childCount(); ++i) {
            configuration::TableGridRow* row = group->child(i);
            if (row->Name().compare(name, Qt::CaseInsensitive) == 0) {
                // The search has to end here, because the row is gone and the group's child count
                // has changed.
                tables.Model()->RemoveRow(row);
                break;
            }
        }
    }
    if (QTreeWidgetItem* node = m_host.objectTree->CategoryNode(category)) {
        for (int i = 0; i < node->childCount(); ++i) {
            if (node->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) {
                // takeChild unlinks the node and hands its ownership over, hence the delete. A
                // handler that still holds a pointer to this node must not use it after this call.
                delete node->takeChild(i);
                break;
            }
        }
    }
}

void ObjectDeleteCommands::dxBarBtnDeleteCustomViewClick()
{
    QTreeWidgetItem* node = m_host.objectTree->TreeView1()->currentItem();
    const BVPPtr engine = m_host.workbench.engine();
    if (!node || !engine || !engine->Project() ||
        ObjectTreePanel::LevelOf(node) != TreeLevel::Object)
        return;
    // Copied out now, because RemoveObjectRows deletes the node and RemoveRelationshipsOf still
    // needs the name after that.
    const QString name = node->text(0);
    if (AskYesNo(DeleteQuestion(name)) != mrYes)
        return;
    if (node->parent()->text(0) == QLatin1String("Views")) {
        // DoView gets a copy of its own, so the removals below work with the unchanged name
        // whatever happens to viewName.
        QString viewName = name;
        QString sql;
        if (!m_host.databasePage->DoView(QStringLiteral("DROP"), viewName, sql))
            return; // the database's message is shown; the project stays as it was
    }
    engine->Project()->Database()->Tables()->Remove(name);
    ObjectKindList& kinds = *m_host.workbench.objectKinds;
    // The kind has to be read before Remove; afterwards KindOf would answer ObjectKind::None.
    const ObjectKind kind = kinds.KindOf(name);
    kinds.Remove(name);
    // An object the kind list does not hold is looked for under its parent node's caption. The
    // node is still alive at this point.
    const QString category =
        kind == ObjectKind::None ? node->parent()->text(0) : CategoryOfKind(kind);
    RemoveObjectRows(category, name);
    RemoveRelationshipsOf(name);
    if (CanBeSource(kind))
        UpdateReportIcons();
    m_host.updateStatusBar();
    m_host.tablesPage->SaveTableOrder();
    m_host.tablesPage->UpdateGroupChecks();
}

void ObjectDeleteCommands::dxBarBtnDeleteFileClick()
{
    QTreeWidgetItem* node = m_host.objectTree->TreeView1()->currentItem();
    const BVPPtr engine = m_host.workbench.engine();
    if (!node || !engine || !engine->Project() ||
        ObjectTreePanel::LevelOf(node) != TreeLevel::Object)
        return;
    const QString name = node->text(0);
    if (AskYesNo(DeleteQuestion(name)) != mrYes)
        return;
    engine->Project()->Database()->Tables()->Remove(name);
    m_host.workbench.objectKinds->Remove(name);
    // The category is fixed, so the current node has to be a custom file, as the enabling test
    // makes sure. Rows of that name in other categories are not searched.
    RemoveObjectRows(QStringLiteral("Custom Files"), name);
    m_host.updateStatusBar();
    m_host.tablesPage->SaveTableOrder();
    m_host.tablesPage->UpdateGroupChecks();
}

void ObjectDeleteCommands::dxBarBtnDeleteInvalidObjectsClick()
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project)
        return;
    const BVPTablesPtr tables = project->Database()->Tables();
    struct Invalid {
        QString name;
        ObjectKind kind;
    };
    // Names and kinds are gathered first, because Remove changes the very table list this loop
    // reads, and the kind can only be worked out while the table is there.
    std::vector<Invalid> invalid;
    for (const BVPTablePtr& table : tables->items()) {
        if (!table->TblError().isEmpty())
            invalid.push_back(
                {table->TblName(), ObjectKindOf(table->TblType(), table->TblCustomType())});
    }
    if (invalid.empty())
        return;
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    QWidget* grid = m_host.tablesPage->TableGrid();
    tree->setUpdatesEnabled(false);
    grid->setUpdatesEnabled(false);
    // Resumed also when an engine call throws inside the loop.
    const auto resume = qScopeGuard([tree, grid] {
        grid->setUpdatesEnabled(true);
        tree->setUpdatesEnabled(true);
    });
    bool sourceGone = false;
    for (const Invalid& object : invalid) {
        // Each object gets its own question, and any answer but yes skips that object alone.
        if (AskYesNo(DeleteQuestion(object.name)) != mrYes)
            continue;
        tables->Remove(object.name);
        m_host.workbench.objectKinds->Remove(object.name);
        RemoveObjectRows(CategoryOfKind(object.kind), object.name);
        RemoveRelationshipsOf(object.name);
        // Only noted here, so the reports are gone through once after the loop, when all the
        // deleted sources have left the kind list.
        sourceGone = sourceGone || CanBeSource(object.kind);
    }
    if (sourceGone)
        UpdateReportIcons();
    m_host.tablesPage->UpdateGroupChecks();
    m_host.tablesPage->SaveTableOrder();
}

void ObjectDeleteCommands::UpdateReportIcons()
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    QTreeWidgetItem* reports = m_host.objectTree->CategoryNode(QStringLiteral("Reports"));
    if (!project || !reports)
        return;
    const BVPTablesPtr tables = project->Database()->Tables();
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    tree->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([tree] { tree->setUpdatesEnabled(true); });
    for (int i = 0; i < reports->childCount(); ++i) {
        QTreeWidgetItem* node = reports->child(i);
        const BVPTablePtr report = tables->Find(node->text(0));
        // Contains ignores letter case. A report whose source is still listed keeps its icon, and
        // so does a node for which the engine finds no table.
        if (!report || m_host.workbench.objectKinds->Contains(report->TblSrcTable()))
            continue;
        engine->ReloadReport(report->TblName()); // records that the source is gone
        // Read after ReloadReport, since the image depends on the state the reload leaves behind.
        const int image = database::GetReportImageIndex(*report);
        node->setData(0, tree_role::Image, image);
        node->setIcon(0, ObjectTreeIcon(image));
        if (configuration::TableGridRow* row =
                m_host.tablesPage->ObjectRow(QStringLiteral("Reports"), report->TblName())) {
            row->SetImage(image);
            row->SetIcon(ObjectTreeIcon(image));
        }
    }
}

} // namespace brimvale::shell
