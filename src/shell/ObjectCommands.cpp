/*
 * Shares one set of actions between the object tree's context menu and the main Edit menu. The
 * constructor marks commands live, adds the groups and places the commands the registry already
 * holds; each opening of either menu places newcomers, then recomputes the enabled states. Those
 * states come from a snapshot of the tree selection and the engine, turned into a map and combined
 * with the live set. A right click selects a node and opens the menu through a short timer. A
 * separate path brings a newly created object into the tree and the table grid.
 */
#include "shell/ObjectCommands.h"

#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/TreeSearch.h"
#include "shell/MainChrome.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/ObjectTreePanel.h"
#include "shell/TableEditors.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace brimvale::shell
{

namespace
{

constexpr const char* PopupMenu = "TreeViewPopupMenu";
constexpr const char* EditMenu = "EditMenu";
constexpr const char* AddLinkTable = "dxBarBtnAddLinkTable";

// The commands other features register: placed here when they exist.
constexpr const char* Adopted[] = {"dxBarBtnSyncTable",
                                   AddLinkTable,
                                   "dxBarBtnAddView",
                                   "dxBarBtnAlterView",
                                   "dxBarBtnAddCustomView",
                                   "dxBarBtnEditCustomView",
                                   "dxBarBtnConvertCustomView",
                                   "dxBarBtnAddCustomField",
                                   "dxBarBtnDeleteCustomField",
                                   "dxBarBtnEditCustomField",
                                   "dxBarBtnDeleteLinkTable",
                                   "dxBarBtnDeleteView",
                                   "dxBarBtnDeleteCustomView",
                                   "dxBarBtnAddReport",
                                   "dxBarBtnDeleteReport",
                                   "dxBarBtnEditReport",
                                   "dxBarBtnAddFile",
                                   "dxBarBtnDeleteFile",
                                   "dxBarBtnEditFile",
                                   "dxBarBtnProperties",
                                   "dxBarBtnDeleteInvalidObjects"};

// The five Add/Create items: enabled while a database is connected.
constexpr const char* AddItems[] = {"dxBarBtnAddView", "dxBarBtnAddCustomView", "dxBarBtnAddReport",
                                    "dxBarBtnAddFile", AddLinkTable};

// The per-category items and the category they need.
struct CategoryItem {
    const char* name;
    // Compared with the text of the object's parent node, case included, so a category shown under
    // another text leaves its items disabled.
    const char* category;
};
constexpr CategoryItem CategoryItems[] = {
    {"dxBarBtnDeleteLinkTable", "Linked Tables"},
    {"dxBarBtnAlterView", "Views"},
    {"dxBarBtnDeleteView", "Views"},
    {"dxBarBtnDeleteCustomView", "Custom Views"},
    {"dxBarBtnEditCustomView", "Custom Views"},
    {"dxBarBtnConvertCustomView", "Custom Views"},
    {"dxBarBtnDeleteReport", "Reports"},
    {"dxBarBtnEditReport", "Reports"},
    {"dxBarBtnDeleteFile", "Custom Files"},
    {"dxBarBtnEditFile", "Custom Files"},
};

QString Hint(const char* caption)
{
    return QString::fromUtf8(caption).remove(QLatin1Char('&'));
}

} // namespace

// The popup handler walks this map, so an item without a key here would keep whatever enabled
// state it had. With a connected database and an object selected under "Views", the add items,
// synchronize, alter view and drop view are on, while the report and file deletions are off.
QHash<QString, bool> ObjectMenuEnabling(const ObjectMenuState& state)
{
    QHash<QString, bool> enabled;
    for (const char* name : AddItems)
        enabled.insert(QLatin1String(name), state.databaseConnected);
    const bool object = state.level == TreeLevel::Object;
    const bool customField = state.level == TreeLevel::Field && !state.fieldSql.isEmpty();
    enabled.insert(QStringLiteral("dxBarBtnDeleteCustomField"), customField);
    enabled.insert(QStringLiteral("dxBarBtnEditCustomField"), customField);
    enabled.insert(QStringLiteral("dxBarBtnSyncTable"), object);
    enabled.insert(QStringLiteral("dxBarBtnAddCustomField"), object);
    for (const CategoryItem& item : CategoryItems)
        enabled.insert(QLatin1String(item.name),
                       object && state.category == QLatin1String(item.category));
    enabled.insert(QStringLiteral("dxBarBtnProperties"), state.viewSelected);
    enabled.insert(QStringLiteral("dxBarBtnDeleteInvalidObjects"), state.invalidObjects);
    return enabled;
}

// Probes upward from 1 and takes the first gap: with View1 and View3 present, base "View" gives
// View2. The name is not reserved, so a second call before the list changes returns the same one.
QString GetNewName(const ObjectKindList& objects, const QString& base)
{
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!objects.Contains(name))
            return name;
    }
}

// Built once, on the first call, then shared by reference. AdoptCommands depends on this order and
// on the items of one group standing next to each other, since its search for a neighbour stops at
// the first other group.
const std::vector<ObjectCommands::Item>& ObjectCommands::Items()
{
    static const std::vector<Item> items = {
        {"dxBarBtnSyncTable", "S&ynchronize Table/View", "Synchronize"},
        {"dxBarBtnAddCustomField", "Add Cu&stom Field", "CustomFields"},
        {"dxBarBtnDeleteCustomField", "Delete Custo&m Field", "CustomFields"},
        {"dxBarBtnEditCustomField", "Edi&t Custom Field", "CustomFields"},
        {AddLinkTable, "Add Lin&ked Tables", "LinkedTables"},
        {"dxBarBtnDeleteLinkTable", "Delete &Linked Table", "LinkedTables"},
        {"dxBarBtnAddView", "Create Vie&w", "Views"},
        {"dxBarBtnAlterView", "Alte&r View", "Views"},
        {"dxBarBtnDeleteView", "Dr&op View", "Views"},
        {"dxBarBtnAddCustomView", "Add Custom &View", "CustomViews"},
        {"dxBarBtnDeleteCustomView", "Delete C&ustom View", "CustomViews"},
        {"dxBarBtnEditCustomView", "Edit &Custom View", "CustomViews"},
        {"dxBarBtnConvertCustomView", "Co&nvert Custom View to View", "CustomViews"},
        {"dxBarBtnAddReport", "&Add Report", "Reports"},
        {"dxBarBtnDeleteReport", "&Delete Report", "Reports"},
        {"dxBarBtnEditReport", "Edit Re&port", "Reports"},
        {"dxBarBtnAddFile", "Add &File", "Files"},
        {"dxBarBtnDeleteFile", "Delete F&ile", "Files"},
        {"dxBarBtnEditFile", "&Edit File", "Files"},
        {"dxBarBtnProperties", "O&bject Properties", "Properties"},
        {"dxBarBtnDeleteInvalidObjects", "Delete Invalid Ob&jects", "Properties"},
    };
    return items;
}

// Bases are initialised before members, so host.owner is read before the host is moved into
// m_host. host.chrome must already be set, as the body registers commands through it.
ObjectCommands::ObjectCommands(ObjectMenuHost host)
    : QObject(host.owner), m_host(std::move(host)), m_timer2(new QTimer(this))
{
    setObjectName("ObjectCommands");
    m_timer2->setObjectName("Timer2");
    // One shot per request. Starting the timer while it runs restarts the 50 ms, so quick repeated
    // requests end in a single popup.
    m_timer2->setSingleShot(true);
    m_timer2->setInterval(50);
    connect(m_timer2, &QTimer::timeout, this,
            [this] { m_host.chrome->Registry().Run([this] { Timer2Timer(); }); });
    // Must come before RegisterCommands, which calls AdoptCommands, and that skips names outside
    // the live set. In the other order no command would be placed until a menu is opened later.
    for (const char* name : Adopted)
        m_live.insert(QLatin1String(name));
    RegisterCommands(m_host.chrome->Registry());
}

void ObjectCommands::RegisterCommands(platform::CommandRegistry& registry)
{
    // One set of groups in both menus (a group that exists keeps its place).
    for (const char* menu : {PopupMenu, EditMenu})
        for (const char* group : {"Synchronize", "CustomFields", "LinkedTables", "Views",
                                  "CustomViews", "Reports", "Files", "Properties"})
            registry.AddGroup(QLatin1String(menu), QLatin1String(group));
    for (const Item& item : Items()) {
        const QString name = QLatin1String(item.name);
        if (std::find_if(std::begin(Adopted), std::end(Adopted), [&](const char* adopted) {
                return name == QLatin1String(adopted);
            }) != std::end(Adopted))
            continue;
        // Their commands come with the features that build those objects.
        QAction* action = registry.AddCommand(
            {.name = name, .caption = tr(item.caption), .menu = PopupMenu, .group = item.group});
        action->setToolTip(Hint(item.caption));
        action->setStatusTip(action->toolTip());
        action->setEnabled(false);
        registry.Place(action, QLatin1String(EditMenu), QLatin1String(item.group));
        if (name == QLatin1String("dxBarBtnProperties"))
            action->setIcon(ObjectTreeIcon(77));
    }
    AdoptCommands();
    for (const char* menu : {PopupMenu, EditMenu}) {
        if (QMenu* popup = registry.Menu(QLatin1String(menu)))
            connect(popup, &QMenu::aboutToShow, this, [this] {
                m_host.chrome->Registry().Run([this] { TreeViewPopupMenuPopup(); });
            });
    }
}

// Can be run repeatedly: a command already in a menu's group is skipped there, so no duplicates
// build up. A command the registry does not have yet is passed over and tried again at the next
// call.
void ObjectCommands::AdoptCommands()
{
    platform::CommandRegistry& registry = m_host.chrome->Registry();
    for (const Item& item : Items()) {
        const QString name = QLatin1String(item.name);
        if (!m_live.contains(name) ||
            !std::count_if(std::begin(Adopted), std::end(Adopted),
                           [&](const char* adopted) { return name == QLatin1String(adopted); }))
            continue;
        QAction* action = registry.Command(name);
        if (!action)
            continue;
        for (const char* menu : {PopupMenu, EditMenu}) {
            const auto placed =
                registry.GroupCommands(QLatin1String(menu), QLatin1String(item.group));
            if (placed.contains(action))
                continue;
            // In the order of the menu: before the next item of its group already placed.
            QString before;
            auto it = std::find_if(Items().begin(), Items().end(),
                                   [&](const Item& i) { return QLatin1String(i.name) == name; });
            // Starts after the item itself and stops at the end of its group. If Create View
            // arrives when Alter View and Drop View are already placed, the scan stops at Alter
            // View and the new action goes before it. With no later neighbour, before stays empty.
            for (++it; it != Items().end() && QLatin1String(it->group) == QLatin1String(item.group);
                 ++it) {
                QAction* next = registry.Command(QLatin1String(it->name));
                if (next && placed.contains(next)) {
                    before = QLatin1String(it->name);
                    break;
                }
            }
            registry.Place(action, QLatin1String(menu), QLatin1String(item.group), QString(),
                           before);
        }
    }
}

// Changes just the set; the action's enabled state follows at the next opening of a menu. Removing
// a name leaves an already placed command in the menus, disabled from that opening on.
void ObjectCommands::SetLive(const QString& name, bool live)
{
    if (live)
        m_live.insert(name);
    else
        m_live.remove(name);
}

ObjectMenuState ObjectCommands::State() const
{
    ObjectMenuState state;
    const BVPPtr engine = m_host.workbench.engine();
    state.databaseConnected = engine && engine->DatabaseCount() > 0;
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    QTreeWidgetItem* node = tree->currentItem();
    // Qt can have a current item that is not selected. That counts as no selection, so the object
    // and field items are disabled.
    state.level = node && node->isSelected() ? ObjectTreePanel::LevelOf(node) : TreeLevel::None;
    if (state.level == TreeLevel::Object)
        state.category = node->parent()->text(0);
    if (state.level == TreeLevel::Field) {
        const configuration::TableEditorContext& c = m_host.workbench.tableEditors();
        // The field is taken from the current table, not from the tree node. Each link may be
        // null, and then fieldSql stays empty and the custom field items are off.
        const BVPTablePtr table = c.currentTable ? c.currentTable() : nullptr;
        const BVPFieldsPtr fields = table ? table->Fields() : nullptr;
        if (const BVPFieldPtr field = fields ? fields->Current() : nullptr)
            state.fieldSql = field->FldSQL().trimmed();
    }
    state.viewSelected = m_host.objectTree->IsViewSelected();
    // Visits nodes at every depth and stops at the first match, which keeps the walk short, as it
    // runs on each opening of a menu.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int image = (*it)->data(0, tree_role::Image).toInt();
        if (image == 78 || image == 79 || (*it)->data(0, tree_role::Disabled).toBool()) {
            state.invalidObjects = true;
            break;
        }
    }
    return state;
}

// AdoptCommands goes first, so a command registered since the last opening is already in the menu
// when its state is set. Both menus hold the same action, so one setEnabled serves both.
void ObjectCommands::TreeViewPopupMenuPopup()
{
    AdoptCommands();
    const QHash<QString, bool> enabled = ObjectMenuEnabling(State());
    platform::CommandRegistry& registry = m_host.chrome->Registry();
    for (auto it = enabled.begin(); it != enabled.end(); ++it) {
        if (QAction* action = registry.Command(it.key()))
            action->setEnabled(m_live.contains(it.key()) && it.value());
    }
}

void ObjectCommands::TreeView1NodeContextMenu(const QPoint& at)
{
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    QTreeWidgetItem* node = tree->itemAt(at);
    if (!node)
        return;
    // The node becomes current before the checks below, so it stays selected even when no menu
    // follows.
    tree->setCurrentItem(node);
    if (ObjectTreePanel::LevelOf(node) == TreeLevel::Object) {
        const configuration::TableEditorContext& c = m_host.workbench.tableEditors();
        const BVPTablePtr current = c.currentTable ? c.currentTable() : nullptr;
        // A match with the current table saves the database lookup; otherwise the object must be
        // found there by the node's text. Nodes of other levels skip this check and go straight to
        // the timer.
        if (!current || current->TblName() != node->text(0)) {
            const BVPPtr engine = m_host.workbench.engine();
            const BVPProjectPtr project = engine ? engine->Project() : nullptr;
            const BVPDatabasePtr db = project ? project->Database() : nullptr;
            if (!db || !db->Table(node->text(0)))
                return;
        }
    }
    m_timer2->start();
}

void ObjectCommands::Timer2Timer()
{
    // Cancels a pending shot when this method is called directly, so the menu does not pop up a
    // second time.
    m_timer2->stop();
    // The mouse position is read now, not at the click, so the menu opens where the pointer is
    // after the delay. Showing it emits aboutToShow, which runs TreeViewPopupMenuPopup and brings
    // the enabled states up to date.
    if (QMenu* menu = m_host.chrome->Menu(QLatin1String(PopupMenu)))
        menu->popup(QCursor::pos());
}

QString ObjectCommands::GetNewName(const QString& base) const
{
    // The shell:: prefix is needed because this member hides the free function of the same name.
    return shell::GetNewName(*m_host.workbench.objectKinds, base);
}

bool ObjectCommands::AfterAdd(const QString& category, const QString& name)
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr db = project ? project->Database() : nullptr;
    const BVPTablePtr table = db ? db->Table(name) : nullptr;
    // Nothing has been touched yet, so a false result leaves the tree, the order and the grid as
    // they were.
    if (!table)
        return false;
    m_host.objectTree->AddTableNode(table);
    if (saveTableOrder)
        saveTableOrder();
    else
        m_host.tablesPage->SaveTableOrder();
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    // The category is searched from the first top-level item, then the name from that category
    // node, which must already hold the node added above. A category that is not found skips the
    // second search.
    if (QTreeWidgetItem* root = tree->topLevelItem(0)) {
        if (QTreeWidgetItem* node = platform::FindTreeNodeByText(tree, root, category, false))
            platform::FindTreeNodeByText(tree, node, name, true);
    }
    configuration::TablesPage& tables = *m_host.tablesPage;
    if (configuration::TableGridRow* row = tables.CategoryRow(category))
        tables.TableGrid()->expand(tables.IndexOf(row));
    UpdateGroupChecks();
    return true;
}

void ObjectCommands::UpdateGroupChecks()
{
    m_host.tablesPage->UpdateGroupChecks();
}

} // namespace brimvale::shell
