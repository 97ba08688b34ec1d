/*
 * Builds the object tree and the matching table grid rows from the engine and follows what the
 * user selects, expands and checks. BrowseData makes root, category and object nodes; field nodes
 * come when an object is selected or opened, through EnsureFieldNodes or MakeFieldNodes. A node
 * holds no engine object: TableOf finds its table by name, helped by a stored index.
 * m_treeUpdating keeps the selection logic quiet while code changes the tree, and m_building marks
 * a full rebuild. Attach supplies the engine, the grid and the callbacks that all this works with.
 */
#include "shell/ObjectTreePanel.h"

#include "configuration/TablesPage.h"
#include "database/DbKinds.h"
#include "engine/BVP.h"
#include "platform/ConnectionString.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "shell/ObjectTreeGridRow.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/ObjectTreeRules.h"
#include "shell/ShellCommandsSupport.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace brimvale::shell
{

namespace
{

// Sets a flag for a scope and clears it on every way out.
class FlagGuard
{
public:
    // The value found is put back at the end, so guards on the same flag can nest and the flag
    // falls only with the outermost one.
    explicit FlagGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// Suspends a widget's painting for a scope.
class UpdatesSuspended
{
public:
    // A null widget is allowed and does nothing, which UpdateTableNode uses during a rebuild. The
    // earlier state is remembered, so the end of a nested suspension does not switch painting on
    // too soon.
    explicit UpdatesSuspended(QWidget* widget)
        : m_widget(widget), m_enabled(widget && widget->updatesEnabled())
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesSuspended()
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(m_enabled);
    }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QWidget* m_widget;
    bool m_enabled;
};

// The number is stored beside the icon because IsViewSelected asks for it, and a QIcon cannot give
// it back.
void SetImage(QTreeWidgetItem* item, int image)
{
    item->setData(0, tree_role::Image, image);
    item->setIcon(0, ObjectTreeIcon(image));
}

void SetImage(configuration::TableGridRow& row, int image)
{
    if (row.Image() == image)
        return;
    row.SetImage(image);
    row.SetIcon(ObjectTreeIcon(image));
}

// A database object whose fields the engine reads on demand.
bool LoadsOnDemand(ObjectKind kind)
{
    // Objects of the other kinds are not loaded on selection or expansion, even when TblLoaded is
    // false.
    return kind == ObjectKind::Table || kind == ObjectKind::View || kind == ObjectKind::LinkTable;
}

// A setting can come as a bool, a number or text. Whole numbers are true unless zero, and other
// text only when it reads "true" in any letter case: " 2 " and "TRUE" give true, "0" and "yes"
// give false.
bool SettingIsTrue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed();
    bool number = false;
    const long long n = text.toLongLong(&number);
    return number ? n != 0 : text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void SetTabShown(QTabWidget* tabs, QWidget* page, bool shown)
{
    // indexOf gives -1 for a page that is not in this tab widget, and such a page is passed over.
    if (tabs && page && tabs->indexOf(page) >= 0)
        tabs->setTabVisible(tabs->indexOf(page), shown);
}

bool TabShown(QTabWidget* tabs, QWidget* page)
{
    return tabs && page && tabs->indexOf(page) >= 0 && tabs->isTabVisible(tabs->indexOf(page));
}

// The object tree's view. An object's field nodes are made on its first expansion, once the
// view has expanded it; rows inserted under an expanded node make the view lay out every row
// again, so expanding the objects of a large project one by one grew with the square of its
// size. Rows that arrive under an expanded node that had none are laid out for that node
// alone: the node is closed while they come and opened again, without a word to the outside
// (it stays expanded throughout for every caller). The scroll bars follow once per turn of the
// event loop rather than at each of these steps: while that update is due, the view's own calls
// (one after every expansion) wait for it, and scrolling to a node brings it forward.
class ObjectTreeWidget : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    // Makes the field nodes of the objects in a branch before it is opened as a whole.
    void SetPrepareBranch(std::function<void(QTreeWidgetItem*)> prepare)
    {
        m_prepareBranch = std::move(prepare);
    }

    // Opens a node and every node below it: the field nodes are made first, while their objects
    // are still closed, and the rows are laid out once at the end, so the cost follows the
    // number of rows. Fields are leaves and stay out of the list of expanded nodes.
    void ExpandBranch(QTreeWidgetItem* node)
    {
        if (!node)
            return;
        if (m_prepareBranch)
            m_prepareBranch(node);
        // While a delayed layout is pending, QTreeView only records an expansion and emits its
        // signal, without laying out rows. The single layout is then done by
        // executeDelayedItemsLayout at the end.
        scheduleDelayedItemsLayout();
        std::vector<QTreeWidgetItem*> pending{node};
        while (!pending.empty()) {
            QTreeWidgetItem* item = pending.back();
            pending.pop_back();
            // An object whose load failed during the preparation can be without children. It is
            // not expanded here, so itemExpanded does not try the same load a second time.
            if (item->childCount() == 0)
                continue;
            if (!item->isExpanded())
                item->setExpanded(true);
            // Pushed from last to first, so that the stack hands the children out from top to
            // bottom.
            for (int i = item->childCount() - 1; i >= 0; --i)
                pending.push_back(item->child(i));
        }
        executeDelayedItemsLayout();
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override
    {
        // Scrolling needs up-to-date scroll bar ranges, so a queued update is done now. Inside
        // rowsInserted, where m_geometriesLater is set, the rows are only half in place and the
        // update stays queued.
        if (m_geometriesPending && !m_geometriesLater)
            UpdateGeometriesNow();
        QTreeWidget::scrollTo(index, hint);
    }

protected:
    // "*" opens the current node's whole branch, as the view's own key does, without the
    // per-node layout and type-ahead search the view would add.
    void keyPressEvent(QKeyEvent* event) override
    {
        // Shift and the keypad are let through, while Ctrl or Alt leaves the key to the view.
        if (event->key() == Qt::Key_Asterisk && currentItem() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ExpandBranch(currentItem());
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }

    void rowsInserted(const QModelIndex& parent, int start, int end) override
    {
        // The short way is for the first batch under an expanded node: it starts at 0 and makes up
        // all the rows. Three rows put into an empty node come as 0 to 2 with a row count of 3; a
        // fourth added later starts at 3 and goes the ordinary way.
        if (!parent.isValid() || start != 0 || !isExpanded(parent) ||
            model()->rowCount(parent) != end - start + 1) {
            QTreeWidget::rowsInserted(parent, start, end);
            return;
        }
        {
            // Without the blocker, expand would emit its signal and run the panel's itemExpanded
            // handler again in the middle of the insertion.
            const QSignalBlocker quiet(this);
            const FlagGuard geometriesLater(m_geometriesLater);
            collapse(parent);
            QTreeWidget::rowsInserted(parent, start, end);
            expand(parent);
        }
        if (!m_geometriesPending) {
            // Only the first insertion of a turn posts the call; later ones find the flag up. With
            // this widget as the context object, Qt drops the call if the widget is destroyed
            // first.
            m_geometriesPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // scrollTo may have done the update in the meantime, and then the flag is down
                    // and nothing is left to do.
                    if (m_geometriesPending)
                        UpdateGeometriesNow();
                },
                Qt::QueuedConnection);
        }
    }

    void updateGeometries() override
    {
        if (m_geometriesLater || m_geometriesPending)
            return;
        QTreeWidget::updateGeometries();
    }

private:
    std::function<void(QTreeWidgetItem*)> m_prepareBranch;

    void UpdateGeometriesNow()
    {
        // Lowered first, so that calls of updateGeometries coming from within the base update are
        // not turned away.
        m_geometriesPending = false;
        QTreeWidget::updateGeometries();
    }

    bool m_geometriesLater = false;
    bool m_geometriesPending = false;
};

// A field node holds its name and image itself and hands them to the view when it asks, so the
// many field nodes of a large project cost little to make.
class FieldNode : public QTreeWidgetItem
{
public:
    FieldNode(const QString& name, int image)
        : QTreeWidgetItem(UserType + 1), m_name(name), m_image(image)
    {
        // A field is a leaf: the view then neither asks for its children nor keeps it among
        // the expanded nodes when a whole branch is opened from the keyboard.
        setFlags(flags() | Qt::ItemNeverHasChildren);
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return m_name;
            case Qt::DecorationRole:
                return ObjectTreeIcon(m_image);
            case tree_role::Image:
                return m_image;
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        // data() answers from these members, so a new name or image has to be written to them. The
        // base call then lets the view know of the change.
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            m_name = value.toString();
        else if (column == 0 && role == tree_role::Image)
            m_image = value.toInt();
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QString m_name;
    int m_image;
};

} // namespace

ObjectTreePanel::ObjectTreePanel(QWidget* parent)
    : QWidget(parent), m_treeView1(new ObjectTreeWidget(this)), m_showLoadedOnly(new QAction(this))
{
    setObjectName("ObjectTreePanel");
    m_treeView1->setObjectName("TreeView1");
    m_treeView1->setHeaderHidden(true);
    m_treeView1->setColumnCount(1);
    m_treeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView1->setUniformRowHeights(true);
    // Mouse and tooltip events go to the viewport and keys to the tree itself, so eventFilter has
    // to be installed on both.
    m_treeView1->viewport()->installEventFilter(this);
    m_treeView1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_treeView1);

    m_showLoadedOnly->setObjectName("dxBarBtnShowLoadedTablesOnly");
    m_showLoadedOnly->setText(tr("Show &Loaded Tables Only"));
    m_showLoadedOnly->setToolTip(tr("Show Loaded Tables Only"));
    m_showLoadedOnly->setCheckable(true);
    m_showLoadedOnly->setEnabled(false);

    // An empty context is attached at once, so m_context.objects and m_selection are set before
    // the host calls Attach.
    Attach({});

    connect(m_treeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        // Noted for itemClicked, which follows when the change came from a click: it then knows
        // that this node's pages have been shown already.
        m_changedNode = node;
        RunCommand([this, node] { TreeView1Change(node); });
    });
    connect(m_treeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        // A click that did not move the selection shows the node's pages again.
        const bool moved = m_changedNode == node;
        // Cleared after one click, so the next click on the same node counts as a repeat and shows
        // its pages again.
        m_changedNode = nullptr;
        if (!moved)
            RunCommand([this, node] { TreeView1Click(node); });
    });
    connect(m_treeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        // Expansions made by code during a rebuild or update must not load anything.
        if (m_building || m_treeUpdating || LevelOf(node) != TreeLevel::Object)
            return;
        RunCommand([this, node] {
            // UpdateTableNode closes the node after a load, so it is opened again for the user.
            // Opening it sends itemExpanded once more, which ends as Made when the object is
            // marked as loaded. After Failed or Made the node stays as it is.
            if (MakeFieldNodes(node) == FieldNodes::Loaded)
                node->setExpanded(true);
        });
    });
    // The cast holds because the constructor creates the tree as an ObjectTreeWidget.
    static_cast<ObjectTreeWidget*>(m_treeView1)->SetPrepareBranch([this](QTreeWidgetItem* node) {
        RunCommand([this, node] { PrepareBranch(node); });
    });
}

// Gives an object node its field nodes and tells how it went. Loaded means the object was read
// just now and its node was refilled and closed; Failed means the load did not succeed and the
// user has been told; Made covers fields that were at hand and also a node without a table.
ObjectTreePanel::FieldNodes ObjectTreePanel::MakeFieldNodes(QTreeWidgetItem* node)
{
    const BVPTablePtr table = TableOf(node);
    if (!table)
        return FieldNodes::Made;
    if (!table->TblLoaded() && LoadsOnDemand(ObjectTreeRules::KindOf(*table))) {
        if (!LoadObject(table, node))
            return FieldNodes::Failed;
        UpdateTableNode(table, node, GridRowOf(node));
        return FieldNodes::Loaded;
    }
    EnsureFieldNodes(node);
    return FieldNodes::Made;
}

void ObjectTreePanel::PrepareBranch(QTreeWidgetItem* node)
{
    // The objects lie two levels below the root and one below a category; a field node gives an
    // empty list. The pointers stay valid through the loading, which replaces the field nodes
    // under an object but not the object node.
    std::vector<QTreeWidgetItem*> objects;
    const TreeLevel level = LevelOf(node);
    if (level == TreeLevel::Object) {
        objects.push_back(node);
    } else if (level == TreeLevel::Category || level == TreeLevel::Root) {
        for (int c = 0; c < node->childCount(); ++c) {
            QTreeWidgetItem* child = node->child(c);
            if (level == TreeLevel::Category) {
                objects.push_back(child);
                continue;
            }
            for (int i = 0; i < child->childCount(); ++i)
                objects.push_back(child->child(i));
        }
    }
    // A failed load is reported once; the rest of the branch opens with what it has.
    for (QTreeWidgetItem* object : objects) {
        if (MakeFieldNodes(object) == FieldNodes::Failed)
            break;
    }
}

ObjectTreePanel::~ObjectTreePanel() = default;

void ObjectTreePanel::Attach(ObjectTreeContext context)
{
    m_context = std::move(context);
    // The comparison keeps a repeated Attach with the same action from deleting the action that is
    // in use.
    if (m_context.showLoadedTablesOnly && m_context.showLoadedTablesOnly != m_showLoadedOnly) {
        delete m_showLoadedOnly;
        m_showLoadedOnly = m_context.showLoadedTablesOnly;
        m_showLoadedOnly->setCheckable(true);
    }
    // Attach can run more than once. Without this, each run would add a connection and one click
    // would run the command several times.
    disconnect(m_showLoadedOnly, &QAction::triggered, this, nullptr);
    connect(m_showLoadedOnly, &QAction::triggered, this, [this] {
        RunEngineCommand(Engine(), [this] { dxBarBtnShowLoadedTablesOnlyClick(); });
    });
    // The panel's own list stands in when the host gives none, so the rest of the code uses
    // m_context.objects without a test.
    if (!m_context.objects)
        m_context.objects = &m_ownObjects;
    // Made anew after the list has been settled, because it is built on that list.
    m_selection =
        std::make_unique<CurrentSelection>([this] { return Engine(); }, *m_context.objects);
}

BVPPtr ObjectTreePanel::Engine() const
{
    return m_context.engine ? m_context.engine() : nullptr;
}

// Null without an engine, an open project or a database. A result that is not null therefore also
// means that Engine() and its project are there, which LoadObject relies on.
BVPDatabasePtr ObjectTreePanel::Database() const
{
    const BVPPtr engine = Engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project || engine->DatabaseCount() < 1)
        return nullptr;
    return project->Database();
}

// ---- Building -------------------------------------------------------------------------------

void ObjectTreePanel::ClearTree()
{
    const FlagGuard updating(m_treeUpdating);
    // The remembered node is about to be deleted, and the stale pointer could match a new node at
    // the same address.
    m_changedNode = nullptr;
    m_treeView1->clear();
    // The kind list mirrors the tree, so it is emptied with it and filled again by BuildObject.
    m_context.objects->Clear();
}

void ObjectTreePanel::BrowseData()
{
    const platform::WaitCursor wait;
    ClearTree();
    const FlagGuard updating(m_treeUpdating);
    const FlagGuard building(m_building);
    // The quotes are read once for each rebuild: SortText fetches them for the first object that
    // needs them and keeps them while m_building is set.
    m_quotesKnown = false;
    configuration::TablesPage* tables = m_context.tables;
    QTreeView* grid = tables ? tables->TableGrid() : nullptr;
    const UpdatesSuspended gridUpdates(grid);
    const UpdatesSuspended treeUpdates(m_treeView1);
    // Done before the database is looked for, so that without one the grid ends up as empty as the
    // tree.
    if (tables)
        tables->Model()->Clear();

    const BVPDatabasePtr db = Database();
    if (!db)
        return;
    const BVPProjectPtr project = Engine()->Project();

    DatabaseLabelSource source;
    source.databaseType = db->DatabaseType();
    source.physicalPath = db->PhysicalPath();
    source.connectionString = db->ConnectionString();
    source.databaseName = db->DatabaseName();
    source.schema = db->Schema();
    if (m_context.databasePageText) {
        source.databaseNameBox = m_context.databasePageText(QStringLiteral("cbDbName"));
        source.schemaBox = m_context.databasePageText(QStringLiteral("cbSchema"));
    }
    const QString label = ObjectTreeRules::DatabaseLabel(source);
    if (m_context.setDatabaseLabel)
        m_context.setDatabaseLabel(label);

    // The whole tree and grid are built apart from the widgets and added in one go.
    auto* root = new QTreeWidgetItem(QStringList{label});
    SetImage(root, tree_image::Database);
    const auto categories = ObjectTreeRules::Categories();
    // The size must match the number of Categories(): the loop below writes one node for each
    // category, and the last loop dereferences all six.
    std::array<QTreeWidgetItem*, 6> nodes{};
    std::vector<std::unique_ptr<configuration::TableGridRow>> rows;
    if (tables) {
        tables->UpdateTblGridIdx();
        // Taken again for each rebuild, after UpdateTblGridIdx, and then shared by the object rows
        // that NewGridRow makes.
        m_rowLayout = GridRowLayout::Of(*tables);
    }
    for (size_t i = 0; i < categories.size(); ++i) {
        const QString text = QString::fromLatin1(categories[i].text);
        nodes[i] = new QTreeWidgetItem(root, QStringList{text});
        SetImage(nodes[i], categories[i].image);
        if (tables) {
            rows.push_back(std::make_unique<configuration::TableGridRow>(text));
            SetImage(*rows.back(), categories[i].image);
        }
    }

    const bool loadedOnly = m_selection->IsShowLoadedTablesOnly();
    const std::vector<BVPTablePtr>& objects = db->Tables()->items();
    // The index counts the engine's whole list, with the skipped objects included, so TableOf can
    // use it on items() directly.
    for (size_t i = 0; i < objects.size(); ++i) {
        const BVPTablePtr& table = objects[i];
        if (!table || (loadedOnly && !table->TblLoaded()))
            continue;
        const int category = ObjectTreeRules::CategoryIndex(ObjectTreeRules::KindOf(*table));
        // An object of a kind without a category gets no node, no row and no entry in the kind
        // list.
        if (category >= 0)
            BuildObject(table, nodes[size_t(category)],
                        tables ? rows[size_t(category)].get() : nullptr, true, int(i));
    }

    m_treeView1->addTopLevelItem(root);
    // Expanding has to wait until the root is in the tree, because setExpanded does nothing for an
    // item that has no view.
    root->setExpanded(true);
    for (QTreeWidgetItem* node : nodes)
        node->setExpanded(true);
    if (tables) {
        tables->Model()->SetRows(std::move(rows));
        // Expanding needs the rows in the model, so it follows SetRows.
        grid->expandAll();
        tables->UpdateGroupChecks();
    }
}

// Adds a single object without a rebuild, with its field nodes made at once. Null means that
// nothing was added: there is no table, its kind has no category, or the category node is not in
// the tree.
QTreeWidgetItem* ObjectTreePanel::AddTableNode(const BVPTablePtr& table)
{
    if (!table)
        return nullptr;
    const int category = ObjectTreeRules::CategoryIndex(ObjectTreeRules::KindOf(*table));
    if (category < 0)
        return nullptr;
    const QString text = QString::fromLatin1(ObjectTreeRules::Categories()[size_t(category)].text);
    QTreeWidgetItem* node = CategoryNode(text);
    if (!node)
        return nullptr;
    configuration::TableGridRow* row =
        m_context.tables ? m_context.tables->CategoryRow(text) : nullptr;
    const FlagGuard updating(m_treeUpdating);
    return BuildObject(table, node, row, false);
}

// Makes the object's node, and its grid row when a category row is given, and fills both before
// linking them in. The name goes into the kind list last. The returned node belongs to the
// category node.
QTreeWidgetItem* ObjectTreePanel::BuildObject(const BVPTablePtr& table, QTreeWidgetItem* category,
                                              configuration::TableGridRow* categoryRow,
                                              bool fieldsLater, int index)
{
    const ObjectKind kind = ObjectTreeRules::KindOf(*table);
    auto* node = new QTreeWidgetItem(QStringList{table->TblName()});
    if (index >= 0)
        node->setData(0, tree_role::TableIndex, index);
    std::unique_ptr<configuration::TableGridRow> newRow = categoryRow ? NewGridRow(table) : nullptr;
    configuration::TableGridRow* row = newRow.get();
    if (fieldsLater) {
        // A rebuild makes the objects only; an object's field nodes follow on first use.
        UpdateNodeState(*table, node);
        // The expand mark has to be decided before there are field nodes. An unloaded object read
        // on demand may have fields and shows the mark; for the others one supported field is
        // enough.
        bool fields = !table->TblLoaded() && LoadsOnDemand(kind);
        if (const BVPFieldsPtr list = table->Fields(); list && !fields) {
            fields = std::any_of(list->items().begin(), list->items().end(),
                                 [](const BVPFieldPtr& f) { return f && f->FldSupported(); });
        }
        // EnsureFieldNodes acts on this flag and FillFieldNodes takes it back, so the field nodes
        // are made only once on this path.
        node->setData(0, tree_role::FieldsPending, true);
        node->setChildIndicatorPolicy(fields ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        if (row)
            SetImage(*row, ObjectTreeRules::ObjectImage(*table));
    } else {
        UpdateTableNode(table, node, row);
    }
    category->addChild(node);
    if (newRow) {
        // During a rebuild the category rows reach the model only later, through SetRows, and the
        // row is simply hung under its parent. For a grid already in use the model has to add the
        // row itself.
        if (configuration::TableGridModel* model = categoryRow->Model())
            model->AddRow(categoryRow, std::move(newRow));
        else
            categoryRow->AddChild(std::move(newRow));
    }
    // Add refuses a name it already holds, letter case aside, so the kind entered first remains.
    m_context.objects->Add(table->TblName(), kind);
    return node;
}

void ObjectTreePanel::UpdateNodeState(const BVPTable& table, QTreeWidgetItem* node) const
{
    SetImage(node, ObjectTreeRules::ObjectImage(table));
    SetState(node, table.TblGen());
    // Only a linked table with an error is greyed; other objects with errors are told apart by
    // their image.
    const bool disabled =
        ObjectTreeRules::KindOf(table) == ObjectKind::LinkTable && !table.TblError().isEmpty();
    if (disabled) {
        node->setData(0, tree_role::Disabled, true);
        node->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    } else if (node->data(0, tree_role::Disabled).toBool()) {
        // The same node is refreshed after a reload that may have cleared the error. The invalid
        // QVariant removes the node's own colour, so the view's default applies again.
        node->setData(0, tree_role::Disabled, false);
        node->setData(0, Qt::ForegroundRole, QVariant());
    }
}

void ObjectTreePanel::UpdateTableNode(const BVPTablePtr& table, QTreeWidgetItem* node,
                                      configuration::TableGridRow* row)
{
    if (!table)
        return;
    if (node) {
        // During a rebuild BrowseData already holds back the tree's painting, so nothing needs
        // suspending here.
        const UpdatesSuspended updates(m_building ? nullptr : m_treeView1);
        SetImage(node, ObjectTreeRules::ObjectImage(*table)); // a reload can make it invalid
        UpdateNodeState(*table, node);
        FillFieldNodes(*table, node);
        // The node ends up closed whatever it was before; a caller that wants it open has to open
        // it again.
        node->setExpanded(false);
    }
    if (row) {
        SetImage(*row, ObjectTreeRules::ObjectImage(*table));
        WriteGridRow(*table, row);
    }
}

void ObjectTreePanel::EnsureFieldNodes(QTreeWidgetItem* node)
{
    // Nothing happens for a node that is already filled, so this can be called on each selection.
    if (LevelOf(node) != TreeLevel::Object || !node->data(0, tree_role::FieldsPending).toBool())
        return;
    // If the table is not found the flag stays up, and the next use tries again.
    if (const BVPTablePtr table = TableOf(node))
        FillFieldNodes(*table, node);
}

BVPTablePtr ObjectTreePanel::TableOf(const QTreeWidgetItem* node) const
{
    const BVPDatabasePtr db = Database();
    if (!db || !node)
        return nullptr;
    // The index only saves a search and counts only while the table at that position still has the
    // node's name. After entry 2 is deleted, the table from index 4 stands at 3, so index 4 shows
    // another name or none, and Find takes over.
    const QString name = node->text(0);
    const std::vector<BVPTablePtr>& objects = db->Tables()->items();
    bool known = false;
    const int index = node->data(0, tree_role::TableIndex).toInt(&known);
    if (known && index >= 0 && size_t(index) < objects.size() && objects[size_t(index)] &&
        objects[size_t(index)]->TblName() == name)
        return objects[size_t(index)];
    return db->Tables()->Find(name);
}

void ObjectTreePanel::FillFieldNodes(const BVPTable& table, QTreeWidgetItem* node) const
{
    node->setData(0, tree_role::FieldsPending, false);
    // takeChildren hands the old nodes over, so they have to be deleted here. Pointers to the
    // object's earlier field nodes are dead after this.
    qDeleteAll(node->takeChildren());
    const BVPFieldsPtr fields = table.Fields();
    QList<QTreeWidgetItem*> children;
    if (fields) {
        children.reserve(fields->Count());
        for (const BVPFieldPtr& field : fields->items()) {
            if (!field || !field->FldSupported())
                continue;
            children << new FieldNode(field->FldName(),
                                      ObjectTreeRules::FieldImage(field->FldPrimaryKey()));
        }
    }
    // Added in one call, because the short way in ObjectTreeWidget::rowsInserted works only for a
    // complete first batch.
    node->addChildren(children);
    // With children the indicator shows under either policy; changing the policy makes the view
    // lay out every row again, so it is changed only where it decides what is shown.
    if (!children.isEmpty())
        return;
    const bool onDemand = !table.TblLoaded() && LoadsOnDemand(ObjectTreeRules::KindOf(table));
    const auto policy =
        onDemand ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless;
    if (node->childIndicatorPolicy() != policy)
        node->setChildIndicatorPolicy(policy);
}

std::unique_ptr<configuration::TableGridRow> ObjectTreePanel::NewGridRow(const BVPTablePtr& table)
{
    // Covers a row made before a rebuild has taken the layout. The caller must have a grid, since
    // m_context.tables is dereferenced; BuildObject comes here only with a category row.
    if (!m_rowLayout)
        m_rowLayout = GridRowLayout::Of(*m_context.tables);
    return std::make_unique<ObjectTreeGridRow>(table, m_rowLayout, SortText(*table));
}

void ObjectTreePanel::WriteGridRow(const BVPTable& table, configuration::TableGridRow* row) const
{
    // Only object rows keep a sort text. A row of another type is left as it is and merely
    // repainted.
    if (auto* objectRow = dynamic_cast<ObjectTreeGridRow*>(row))
        objectRow->SetSortText(SortText(table));
    if (configuration::TableGridModel* model = row->Model())
        model->RowChanged(row);
}

QString ObjectTreePanel::SortText(const BVPTable& table) const
{
    // The quotes are the database's: the same for every object of a rebuild.
    if (!m_building || !m_quotesKnown) {
        // Emptied first, so without a project the sort text is made with no quotes rather than
        // with those of an earlier database.
        m_quoteStart.clear();
        m_quoteEnd.clear();
        const BVPPtr engine = Engine();
        if (const BVPProjectPtr project = engine ? engine->Project() : nullptr) {
            const BVPDatabasePtr db = project->Database();
            database::GetSQLQuote(project->SqlQuote(),
                                  database::GetDbType(engine->DatabaseCount(),
                                                      db->DatabaseVersion(), db->DatabaseType()),
                                  m_quoteStart, m_quoteEnd);
        }
        // This becomes true only within a rebuild, so a single row written later reads the quotes
        // afresh.
        m_quotesKnown = m_building;
    }
    return ObjectTreeRules::SortText(table, m_quoteStart, m_quoteEnd);
}

void ObjectTreePanel::SetState(QTreeWidgetItem* node, bool generated) const
{
    // The state number and the drawn check box must say the same, so code changing one should go
    // through here to change both.
    node->setData(0, tree_role::State, ObjectTreeRules::StateImage(generated));
    node->setCheckState(0, generated ? Qt::Checked : Qt::Unchecked);
}

configuration::TableGridRow* ObjectTreePanel::GridRowOf(const QTreeWidgetItem* node) const
{
    if (!m_context.tables || LevelOf(node) != TreeLevel::Object)
        return nullptr;
    // The row is found by category and name, so tree and grid need not agree in position. The
    // level test above makes sure that there is a parent.
    return m_context.tables->ObjectRow(node->parent()->text(0), node->text(0));
}

void ObjectTreePanel::UpdateTreeChecks(const QString& name)
{
    const BVPDatabasePtr db = Database();
    if (!db)
        return;
    for (QTreeWidgetItemIterator it(m_treeView1); *it; ++it) {
        QTreeWidgetItem* node = *it;
        // An empty name means all objects. Otherwise the first exact match is the only one
        // updated; letter case counts here, unlike in FindTableNode.
        if (LevelOf(node) != TreeLevel::Object || (!name.isEmpty() && node->text(0) != name))
            continue;
        if (const BVPTablePtr table = TableOf(node))
            SetState(node, table->TblGen());
        if (!name.isEmpty())
            break;
    }
}

// ---- Selection ------------------------------------------------------------------------------

TreeLevel ObjectTreePanel::LevelOf(const QTreeWidgetItem* node)
{
    if (!node)
        return TreeLevel::None;
    // Counts the ancestors: the root has 0, a category 1, an object 2 and a field 3. The cast
    // relies on TreeLevel having these values, and anything deeper is TreeLevel::None.
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level <= 3 ? TreeLevel(level) : TreeLevel::None;
}

bool ObjectTreePanel::LoadObject(const BVPTablePtr& table, QTreeWidgetItem* /*node*/)
{
    const BVPPtr engine = Engine();
    // A true result alone is not enough, as the engine may still have left an error text. That
    // text is shown with any connection string password masked, and a general message naming the
    // object stands in when there is none.
    if (engine->LoadTable(table->TblName()) && engine->LastError().isEmpty())
        return true;
    const QString error = engine->LastError();
    ShowError(error.isEmpty() ? tr("The fields of %1 could not be read.").arg(table->TblName())
                              : platform::MaskConnectionStringPassword(error));
    return false;
}

void ObjectTreePanel::TreeView1Change(QTreeWidgetItem* node)
{
    // Changes that code makes to the tree stop here. As the flag is also set further down, the
    // handler does not start a second time from its own changes.
    if (m_treeUpdating || !node)
        return;
    const TreeLevel level = LevelOf(node);
    if (level == TreeLevel::Root || level == TreeLevel::Category) {
        ShowPages(level, nullptr);
        if (level == TreeLevel::Category && m_context.showTableGrid)
            m_context.showTableGrid();
        UpdateStatusBar();
        return;
    }
    if (level != TreeLevel::Object && level != TreeLevel::Field)
        return;
    // A field node stands for its object: loading, pages and the kind list all go by the parent's
    // name.
    QTreeWidgetItem* objectNode = level == TreeLevel::Object ? node : node->parent();
    const QString name = objectNode->text(0);
    ObjectKindList& objects = *m_context.objects;
    objects.Sort();
    const BVPDatabasePtr db = Database();
    if (!objects.Contains(name) || !db)
        return;
    const BVPTablePtr table = db->Table(name);
    if (!table)
        return;

    // Tag 2 (the caller has just reloaded the object) skips loading once.
    const int oldTag = m_tag;
    // The value 1 marks a selection in progress, and TreeView1Click turns clicks away while it
    // stands. On the way out an old 2 becomes 0, so the skip works once, and any other value is
    // put back.
    m_tag = 1;
    const auto restoreTag = qScopeGuard([this, oldTag] { m_tag = oldTag == 2 ? 0 : oldTag; });
    const FlagGuard updating(m_treeUpdating);
    // A reloaded object of any kind gets its node, icon and fields from what it is now.
    if (level == TreeLevel::Object &&
        ((LoadsOnDemand(ObjectTreeRules::KindOf(*table)) && !table->TblLoaded()) || oldTag == 2)) {
        // A failed load leaves before any page is switched, so the pages stay as they were.
        if (oldTag != 2 && !LoadObject(table, objectNode))
            return;
        UpdateTableNode(table, objectNode, GridRowOf(objectNode));
    }
    // A field node can only be there once its object has been filled, so nothing is pending for
    // it. That matters, because a refill would delete the very node that is read below.
    EnsureFieldNodes(objectNode);

    if (level == TreeLevel::Field) {
        const BVPFieldsPtr fields = table->Fields();
        // The engine's current field is set before showObject runs, and is left alone when it is
        // the right one already.
        if (fields && fields->CurrentName() != node->text(0))
            fields->Select(node->text(0));
    }
    ShowPages(level, table);
    if (m_context.showObject)
        m_context.showObject(name, level == TreeLevel::Field);
    UpdateStatusBar();
}

void ObjectTreePanel::TreeView1Click(QTreeWidgetItem* node)
{
    const BVPPtr engine = Engine();
    if (!engine || engine->DatabaseCount() < 1 || !node || node != m_treeView1->currentItem() ||
        m_tag == 1)
        return;
    const ObjectTreePages& p = m_context.pages;
    // A repeated click while the Fields or Events page is in front changes nothing, so the object
    // is not shown again over what is open there.
    const bool editing = p.pcMain && p.pcMain->currentWidget() == p.tsGrids && p.PageControl1 &&
                         p.PageControl1->currentWidget() &&
                         (p.PageControl1->currentWidget() == p.TabFields ||
                          p.PageControl1->currentWidget() == p.TabEvents);
    if (!editing)
        TreeView1Change(node);
}

void ObjectTreePanel::ShowPages(TreeLevel level, const BVPTablePtr& table)
{
    const ObjectTreePages& p = m_context.pages;
    if (level == TreeLevel::Root) {
        if (p.pcMain && p.tsSettings)
            p.pcMain->setCurrentWidget(p.tsSettings);
        return;
    }
    if (level == TreeLevel::Category) {
        SetTabShown(p.PageControl1, p.TabTables, true);
        if (p.PageControl1 && p.TabTables)
            p.PageControl1->setCurrentWidget(p.TabTables);
    } else {
        // A custom file has no fields to show, so its Fields tab is hidden and the Table page
        // becomes its default.
        const bool customFile = table && ObjectTreeRules::KindOf(*table) == ObjectKind::CustomFile;
        SetTabShown(p.PageControl1, p.TabFields, !customFile);
        SetTabShown(p.PageControl1, p.TabTable, true);
        SetTabShown(p.PageControl1, p.TabEvents, true);
        SetTabShown(p.PageControl1, p.TabTables, false);
        // The user keeps the page in front as long as it is shown for this kind of object.
        // Otherwise a custom file goes to the Table page and any other object to the Fields page.
        if (p.PageControl1 && !TabShown(p.PageControl1, p.PageControl1->currentWidget()))
            p.PageControl1->setCurrentWidget(customFile ? p.TabTable : p.TabFields);
    }
    if (p.pcMain && p.tsGrids)
        p.pcMain->setCurrentWidget(p.tsGrids);
}

bool ObjectTreePanel::ToggleGenerate(QTreeWidgetItem* node)
{
    if (LevelOf(node) != TreeLevel::Object)
        return false;
    const BVPTablePtr table = TableOf(node);
    if (!table)
        return false;
    const bool generate = !table->TblGen();
    // The engine's setting comes first; the tree box, the grid cell, the group box and the
    // callback then follow with the same value.
    table->SetTblGen(generate);
    SetState(node, generate);
    if (configuration::TablesPage* tables = m_context.tables) {
        const int column = tables->Columns().Column("TableGenerateColumn");
        if (configuration::TableGridRow* row = GridRowOf(node)) {
            tables->SetCellText(row, column, ObjectTreeRules::BoolText(generate));
            // Comes after the cell has its new text, so the group's box is worked out with the
            // toggled value in place.
            tables->UpdateGroupCheck(column);
        }
    }
    if (m_context.generateChanged)
        m_context.generateChanged(table->TblName(), generate);
    return true;
}

// ---- Queries --------------------------------------------------------------------------------

QString ObjectTreePanel::RootText() const
{
    const QTreeWidgetItem* root = m_treeView1->topLevelItem(0);
    return root ? root->text(0) : QString();
}

QTreeWidgetItem* ObjectTreePanel::CategoryNode(const QString& text) const
{
    QTreeWidgetItem* root = m_treeView1->topLevelItem(0);
    // The test of root within the condition makes an empty tree give null.
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->text(0).compare(text, Qt::CaseInsensitive) == 0)
            return root->child(i);
    }
    return nullptr;
}

QTreeWidgetItem* ObjectTreePanel::FindTableNode(const QString& name) const
{
    QTreeWidgetItem* root = m_treeView1->topLevelItem(0);
    for (int c = 0; root && c < root->childCount(); ++c) {
        QTreeWidgetItem* category = root->child(c);
        for (int i = 0; i < category->childCount(); ++i) {
            if (category->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0)
                return category->child(i);
        }
    }
    return nullptr;
}

// Looks only under the category of the table's present kind, so a node standing in another
// category is not found. With select, making the node current runs TreeView1Change through the
// signal, unless the tree is being updated.
QTreeWidgetItem* ObjectTreePanel::FindTableNode(const BVPTablePtr& table, bool select)
{
    if (!table)
        return nullptr;
    const int category = ObjectTreeRules::CategoryIndex(ObjectTreeRules::KindOf(*table));
    if (category < 0)
        return nullptr;
    QTreeWidgetItem* parent =
        CategoryNode(QString::fromLatin1(ObjectTreeRules::Categories()[size_t(category)].text));
    const QString name = table->TblName();
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QTreeWidgetItem* node = parent->child(i);
        if (node->text(0).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (select)
            m_treeView1->setCurrentItem(node);
        return node;
    }
    return nullptr;
}

// Puts child nodes into the engine's order without rebuilding them. The kind is either "FIELD",
// for the fields of the selected object, or a category's text, for the objects under it; with any
// other text nothing happens.
void ObjectTreePanel::UpdateTreeViewOrder(const QString& kind)
{
    const BVPDatabasePtr db = Database();
    if (!db)
        return;
    QTreeWidgetItem* parent = nullptr;
    std::vector<QString> order; // the names in the engine's order
    if (kind.compare(QLatin1String("FIELD"), Qt::CaseInsensitive) == 0) {
        QTreeWidgetItem* selected = m_treeView1->currentItem();
        if (LevelOf(selected) == TreeLevel::Field)
            selected = selected->parent();
        const BVPTablePtr current = db->Tables()->Current();
        // The new field order is read from the engine's current table, so it is applied only when
        // the selected node stands for that same table.
        if (LevelOf(selected) != TreeLevel::Object || !current ||
            selected->text(0) != current->TblName() || !current->Fields())
            return;
        parent = selected;
        for (const BVPFieldPtr& field : current->Fields()->items())
            order.push_back(field->FldName());
    } else {
        const int category = ObjectTreeRules::CategoryIndex(kind);
        parent = CategoryNode(kind);
        if (!parent || category < 0)
            return;
        for (const BVPTablePtr& table : db->Tables()->items()) {
            if (table &&
                ObjectTreeRules::CategoryIndex(ObjectTreeRules::KindOf(*table)) == category)
                order.push_back(table->TblName());
        }
    }
    const bool fields = LevelOf(parent) == TreeLevel::Object;

    // The children are taken out once and put back in the new order, each found by its name
    // through a hash: linear in the number of nodes.
    QTreeWidgetItem* current = m_treeView1->currentItem();
    // Asked while the nodes still hang under their parents. The second half covers a field node
    // selected below one of the objects being moved.
    const bool currentInside =
        current && (current->parent() == parent ||
                    (current->parent() && current->parent()->parent() == parent));
    // Taking nodes out moves the current item. With the tree and its selection model both silent,
    // the outside does not see these passing changes.
    const QSignalBlocker blockTree(m_treeView1);
    const QSignalBlocker blockSelection(m_treeView1->selectionModel());
    const UpdatesSuspended updates(m_treeView1);
    const FlagGuard updating(m_treeUpdating);
    // A node taken out of the tree loses its expanded state, so the open ones are noted here and
    // opened again at the end.
    QList<QTreeWidgetItem*> expanded;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->isExpanded())
            expanded << parent->child(i);
    }
    QList<QTreeWidgetItem*> children = parent->takeChildren();
    QHash<QString, std::vector<int>> byName;
    byName.reserve(children.size());
    // Filled from the end, so that back() gives the first of several nodes with the same folded
    // name. For "A", "b", "a" the key "a" holds 2, 0; 0 is handed out first, then 2, and their
    // order is kept.
    for (int i = int(children.size()) - 1; i >= 0; --i)
        byName[children[i]->text(0).toCaseFolded()].push_back(i);
    QList<QTreeWidgetItem*> ordered;
    ordered.reserve(children.size());
    std::vector<bool> placed(size_t(children.size()), false);
    for (const QString& name : order) {
        const auto it = byName.find(name.toCaseFolded());
        if (it == byName.end() || it->empty())
            continue;
        const int i = it->back();
        it->pop_back();
        ordered << children[i];
        placed[size_t(i)] = true;
    }
    // Nodes the engine does not list keep their order after the others.
    for (int i = 0; i < children.size(); ++i) {
        if (!placed[size_t(i)])
            ordered << children[i];
    }
    parent->addChildren(ordered);
    for (QTreeWidgetItem* node : expanded)
        node->setExpanded(true);
    if (fields) {
        // The current field's node is selected again, without the selection logic.
        const BVPTablePtr table = db->Tables()->Current();
        const QString field = table->Fields()->CurrentName();
        // Starts with the item that was current, so a missing or unmatched field name leaves the
        // selection where it was.
        QTreeWidgetItem* target = current;
        for (int i = 0; !field.isEmpty() && i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == field)
                target = parent->child(i);
        }
        if (target)
            m_treeView1->setCurrentItem(target);
    } else if (currentInside) {
        // The node was out of the tree for a moment and lost its place as the current item, so it
        // is set again.
        m_treeView1->setCurrentItem(current);
    }
    m_treeView1->viewport()->update();
}

bool ObjectTreePanel::IsViewSelected() const
{
    const QTreeWidgetItem* node = m_treeView1->currentItem();
    // A node can be current without being selected, so both are tested.
    if (!node || !node->isSelected() || LevelOf(node) != TreeLevel::Object)
        return false;
    return ObjectTreeRules::IsViewNode(node->parent()->text(0),
                                       node->data(0, tree_role::Image).toInt(),
                                       node->data(0, tree_role::Disabled).toBool());
}

QString ObjectTreePanel::NodeHint(const QTreeWidgetItem* node) const
{
    if (LevelOf(node) != TreeLevel::Object)
        return QString();
    const QString category = node->parent()->text(0);
    // Objects under these two categories give no hint, even when they have an error.
    if (category == QLatin1String("Tables") || category == QLatin1String("Views"))
        return QString();
    const BVPTablePtr table = TableOf(node);
    if (!table || table->TblError().isEmpty())
        return QString();
    return QStringLiteral("Error: ") + platform::MaskConnectionStringPassword(table->TblError());
}

void ObjectTreePanel::UpdateStatusBar() const
{
    if (m_context.updateStatusBar)
        m_context.updateStatusBar();
}

// ---- Show Loaded Tables Only ----------------------------------------------------------------

void ObjectTreePanel::ViewMenuPopup()
{
    const BVPPtr engine = Engine();
    const bool open = engine && engine->ProjectOpen();
    m_showLoadedOnly->setEnabled(open);
    // The box follows the project's setting. setChecked emits toggled but not triggered, so this
    // does not run the command.
    m_showLoadedOnly->setChecked(open && SettingIsTrue(engine->GetSetting("ShowLoadedTablesOnly")));
}

void ObjectTreePanel::dxBarBtnShowLoadedTablesOnlyClick()
{
    const BVPPtr engine = Engine();
    if (!engine || !engine->ProjectOpen())
        return;
    // A checkable action has changed its state before triggered is emitted, so isChecked() is
    // already the new choice.
    engine->SetSetting(QStringLiteral("ShowLoadedTablesOnly"), m_showLoadedOnly->isChecked());
    // Fetched before the rebuild, which empties both the tree and the kind list.
    const BVPTablePtr current = m_selection->GetCurrentTable();
    BrowseData();
    if (!current)
        return;
    // When tables are loaded dynamically, making an unloaded table current again could read it at
    // once through TreeView1Change, so the first table is taken in its place.
    if (engine->Project()->LoadTablesDynamically() && !current->TblLoaded())
        SelectFirstTable();
    else if (QTreeWidgetItem* node = FindTableNode(current->TblName()))
        m_treeView1->setCurrentItem(node);
}

void ObjectTreePanel::SelectFirstTable()
{
    QTreeWidgetItem* tables = CategoryNode(QStringLiteral("Tables"));
    if (tables && tables->childCount() > 0)
        m_treeView1->setCurrentItem(tables->child(0));
}

// ---- Mouse: check boxes and hints -----------------------------------------------------------

QRect ObjectTreePanel::CheckBoxRect(const QTreeWidgetItem* node) const
{
    // The style places the box from the features, the icon, its size and the text. These have to
    // match what the view draws, or clicks would be tested against the wrong spot.
    QStyleOptionViewItem option;
    option.initFrom(m_treeView1);
    option.rect = m_treeView1->visualItemRect(node);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                      QStyleOptionViewItem::HasDecoration;
    option.text = node->text(0);
    option.icon = node->icon(0);
    // Without an icon size of its own the view draws icons at the style's small size, so the same
    // is used here.
    option.decorationSize =
        m_treeView1->iconSize().isValid()
            ? m_treeView1->iconSize()
            : QSize(m_treeView1->style()->pixelMetric(QStyle::PM_SmallIconSize),
                    m_treeView1->style()->pixelMetric(QStyle::PM_SmallIconSize));
    option.checkState = node->checkState(0);
    option.widget = m_treeView1;
    return m_treeView1->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option,
                                                m_treeView1);
}

bool ObjectTreePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_treeView1 && event->type() == QEvent::KeyPress) {
        // Space on an object toggles its generation as a click on its box does; the view's
        // own toggle would change the drawn box alone.
        auto* key = static_cast<QKeyEvent*>(event);
        // A key from the keypad counts as plain; with Shift, Ctrl or Alt it is left to the view.
        const bool toggleKey = (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) &&
                               !(key->modifiers() & ~Qt::KeypadModifier);
        QTreeWidgetItem* node = m_treeView1->currentItem();
        if (toggleKey && LevelOf(node) == TreeLevel::Object) {
            // Holding the key down would flip the setting over and over, so repeats do nothing.
            // They are still swallowed, which keeps the view's own toggle from running.
            if (!key->isAutoRepeat())
                RunCommand([this, node] { ToggleGenerate(node); });
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_treeView1->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* node = m_treeView1->itemAt(mouse->position().toPoint());
        // While the field selection is locked, a press of any button on a field is swallowed, so
        // the current node does not change.
        if (event->type() == QEvent::MouseButtonPress && LevelOf(node) == TreeLevel::Field &&
            m_context.fieldSelectionLocked && m_context.fieldSelectionLocked())
            return true;
        if (mouse->button() != Qt::LeftButton)
            break;
        if (LevelOf(node) != TreeLevel::Object ||
            !CheckBoxRect(node).contains(mouse->position().toPoint()))
            break;
        // The check box toggles generation only; the selection stays where it is.
        if (event->type() == QEvent::MouseButtonRelease)
            RunCommand([this, node] { ToggleGenerate(node); });
        // Press, release and double click over the box are all swallowed, so the view neither
        // selects nor toggles. Only a release toggles, so a double click with its two releases
        // ends at the old value.
        return true;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        QString hint;
        // Away from the nodes itemAt gives null, for which NodeHint returns no text, and a tip
        // still on show is hidden.
        RunCommand([&] { hint = NodeHint(m_treeView1->itemAt(help->pos())); });
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, m_treeView1);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QSize ObjectTreePanel::sizeHint() const
{
    // Only the width is worked out here; the height is the layout's. With an indentation of 20 and
    // icons of 16 the fixed part is 3 * 20 + 2 * (16 + 6) = 104 pixels, to which come NameChars
    // letters, the frame and the scroll bar.
    const QFontMetrics metrics(m_treeView1->font());
    const int icon = m_treeView1->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int frame = 2 * m_treeView1->frameWidth();
    const int scrollBar = m_treeView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Root, category and object level, then the check box, the image and the name.
    const int width = 3 * m_treeView1->indentation() + 2 * (icon + 6) +
                      metrics.horizontalAdvance(QString(NameChars, QLatin1Char('n'))) + frame +
                      scrollBar;
    return {width, QWidget::sizeHint().height()};
}

} // namespace brimvale::shell
