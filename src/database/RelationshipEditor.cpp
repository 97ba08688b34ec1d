/*
 * Runs the dialog in which relationships are edited as pictures: a list of objects on the left, a
 * scene of tables and links on the right. Drops in the scene come back through its callbacks to
 * DropTable and DropField, which change only the diagram model. The model's signals then create or
 * delete the matching pictures, and two hashes map model ids to them. Code that loads
 * relationships through the diagram takes the same path, so the scene needs no separate fill.
 * Deletion passes through a short timer before it reaches the model.
 */
#include "database/RelationshipEditor.h"

#include "database/RelationshipScene.h"
#include "engine/BVP.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGraphicsView>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::database
{

namespace
{

// The list of objects: a dragged row carries the object's name.
class TablesTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QStringList mimeTypes() const override { return {QLatin1String(TableMimeType)}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        // Only the first dragged row is carried, its name encoded as UTF-8.
        if (items.isEmpty())
            return nullptr;
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(TableMimeType), items.first()->text(0).toUtf8());
        return mime;
    }
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }
};

// The image of a listed object by its kind code; 0 for objects the list leaves out.
int ListImage(int kind)
{
    // Zero doubles as the sign to leave an object out: kind 5 falls to the default, and FillTables
    // skips it.
    switch (kind) {
    case 1:
        return 20;
    case 2:
        return 27;
    case 3:
        return 71;
    case 4:
        return 69;
    case 6:
        return 122;
    default:
        return 0;
    }
}

} // namespace

// Only a reference to the host is kept, so it must outlive the dialog. The diagram's field source
// calls FieldsOf only when a table is added, by which time the remaining members are set.
TfrmRelationships::TfrmRelationships(const RelationshipsHost& host, QWidget* parent)
    : QDialog(parent), m_host(host),
      m_diagram([this](const QString& name) { return FieldsOf(name); }), m_tvTables(new TablesTree),
      m_scene(new DiagramScene(this)), m_view(new QGraphicsView),
      m_delete(new QAction(tr("&Delete"), this)), m_clear(new QAction(tr("&Clear"), this)),
      m_deleteTimer(new QTimer(this))
{
    setObjectName("frmRelationships");
    SetCaption(QString());
    resize(784, 562);

    m_tvTables->setObjectName("tvTables");
    m_tvTables->setHeaderHidden(true);
    m_tvTables->setRootIsDecorated(false);
    m_tvTables->setDragEnabled(true);
    m_tvTables->setDragDropMode(QAbstractItemView::DragOnly);
    m_view->setObjectName("Diagram1");
    m_view->setScene(m_scene);
    m_view->setAcceptDrops(true);
    m_view->setRenderHint(QPainter::Antialiasing);
    // The view shows its own actions as its context menu, so the two added to it below are the
    // whole menu.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_delete->setObjectName("actDelete");
    m_delete->setShortcut(QKeySequence::Delete);
    // Limits the key to widgets that hold the action and their children, so Delete pressed in the
    // object list removes nothing from the diagram.
    m_delete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_delete->setToolTip(tr("Delete selected link or table"));
    m_delete->setStatusTip(m_delete->toolTip());
    m_clear->setObjectName("actClear");
    m_clear->setToolTip(tr("Clear"));
    m_view->addAction(m_delete);
    m_view->addAction(m_clear);
    connect(m_delete, &QAction::triggered, this, [this] { actDeleteExecute(); });
    connect(m_clear, &QAction::triggered, this, [this] { actClearExecute(); });
    m_deleteTimer->setObjectName("DeleteTimer");
    // Starting a running timer restarts it, so several triggers within 200 ms lead to one removal,
    // run from the event loop after the triggering event is done.
    m_deleteTimer->setSingleShot(true);
    m_deleteTimer->setInterval(200);
    connect(m_deleteTimer, &QTimer::timeout, this, [this] { DeleteTimerTimer(); });

    auto* toolbar = new QToolBar;
    toolbar->setObjectName("ToolBar1");
    toolbar->addAction(m_delete);
    toolbar->addAction(m_clear);
    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(toolbar);
    rightLayout->addWidget(m_view);
    auto* splitter = new QSplitter;
    splitter->addWidget(m_tvTables);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The two sizes, 218 and 566, add up to the dialog's initial width; the stretch factor above
    // gives extra width to the diagram side.
    splitter->setSizes({218, 784 - 218});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Help);
    for (QAbstractButton* button : buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    buttons->button(QDialogButtonBox::Help)->setObjectName("btnHelp");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (m_host.openHelp)
            m_host.openHelp(QStringLiteral("tablesetup.htm"));
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // DropKind looks only at what the diagram already holds, so the object's kind is asked as
    // well: an unknown name would otherwise be offered as a new original.
    m_scene->canDropTable = [this](const QString& name) {
        return m_diagram.DropKind(name, m_tableName).has_value() && m_host.editors.objectKind &&
               m_host.editors.objectKind(name) != 0;
    };
    m_scene->dropTable = [this](const QString& name, const QPointF& at) {
        return DropTable(name, at);
    };
    m_scene->canDropField = [this](int fromItem, int fromLine, int toItem, int toLine) {
        return m_diagram.CanLink(fromItem, fromLine, toItem, toLine);
    };
    m_scene->dropField = [this](int fromItem, int fromLine, int toItem, int toLine) {
        return DropField(fromItem, fromLine, toItem, toLine);
    };
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] { UpdateActions(); });
    // These connections must stand before anything is added to the diagram, since pictures are
    // made only in these slots. They run directly inside the emitting call, so a picture exists by
    // the time AddTable or DrawLink returns.
    connect(&m_diagram, &RelationshipDiagram::ItemAdded, this, [this](int id) { OnItemAdded(id); });
    connect(&m_diagram, &RelationshipDiagram::ItemRemoved, this,
            [this](int id) { OnItemRemoved(id); });
    connect(&m_diagram, &RelationshipDiagram::LinkAdded, this, [this](int id) { OnLinkAdded(id); });
    connect(&m_diagram, &RelationshipDiagram::LinkRemoved, this,
            [this](int id) { OnLinkRemoved(id); });
    connect(&m_diagram, &RelationshipDiagram::Cleared, this, [this] { OnCleared(); });

    FillTables();
    UpdateActions();
}

TfrmRelationships::~TfrmRelationships()
{
    // The pictures go before the diagram they show.
    m_scene->clear();
}

// Besides the title this sets the name DropKind compares with, and so decides which table may be
// dropped a second time as a duplicate.
void TfrmRelationships::SetCaption(const QString& name)
{
    m_tableName = name;
    setWindowTitle(name.isEmpty() ? tr("Master/Detail") : tr("Master/Detail - ") + name);
}

void TfrmRelationships::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The diagram starts at its top left corner, where the first tables are placed.
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
}

bool TfrmRelationships::Execute()
{
    // Cancel only makes the result false; edits already made stay in m_diagram.
    return configuration::ExecDialog(m_host.editors, *this) == QDialog::Accepted;
}

void TfrmRelationships::FillTables()
{
    const configuration::TableEditorContext& c = m_host.editors;
    // Sort before objectKinds is read below, because the rows keep the order of that list.
    if (m_host.sortObjectKinds)
        m_host.sortObjectKinds();
    const QStringList loaded =
        c.loadedTables ? c.loadedTables().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                       : QStringList();
    // A set makes the test for each object a hash lookup; names must match exactly, including
    // case.
    const QSet<QString> shown(loaded.begin(), loaded.end());
    const std::vector<std::pair<QString, int>> objects =
        m_host.objectKinds ? m_host.objectKinds() : std::vector<std::pair<QString, int>>();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(objects.size()));
    QHash<int, QIcon> icons;
    for (const auto& [name, kind] : objects) {
        const int image = ListImage(kind);
        if (!image || !shown.contains(name))
            continue;
        auto* row = new QTreeWidgetItem({name});
        if (m_host.icon) {
            // Each image is asked of the host once and then reused for every row with the same
            // kind.
            auto icon = icons.find(image);
            if (icon == icons.end())
                icon = icons.insert(image, m_host.icon(image));
            row->setIcon(0, *icon);
        }
        rows << row;
    }
    m_tvTables->addTopLevelItems(rows);
}

std::optional<QStringList> TfrmRelationships::FieldsOf(const QString& name) const
{
    const configuration::TableEditorContext& c = m_host.editors;
    // Nothing is returned only when the name is not an object, which makes AddTable refuse it.
    // From here on a missing engine, project, database or table gives an empty list, and the item
    // is added without lines.
    if (name.isEmpty() || !c.objectKind || c.objectKind(name) == 0)
        return std::nullopt;
    QStringList lines;
    const BVPPtr engine = c.engine ? c.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr db = project ? project->Database() : nullptr;
    if (!db || engine->DatabaseCount() <= 0)
        return lines;
    // Held until the function returns, so it spans the table lookup and the walk over the fields.
    const configuration::ContextBookmark bookmark(c);
    if (const BVPTablePtr table = db->Table(name)) {
        const BVPFieldsPtr fields = table->Fields();
        // The field collection counts from 1, so the last index is Count itself. A null field is
        // left out, which moves later names up one line.
        for (int i = 1; fields && i <= fields->Count(); ++i)
            if (const BVPFieldPtr field = fields->ItemAt(i))
                lines << field->FldName();
    }
    return lines;
}

bool TfrmRelationships::DropTable(const QString& name, const QPointF& at)
{
    const std::optional<ItemType> type = m_diagram.DropKind(name, m_tableName);
    if (!type)
        return false;
    // DropKind names only a type the diagram lacks, so this makes a new item and does not return
    // an old one.
    const int id = m_diagram.AddTable(name, *type);
    if (!id)
        return false;
    // Keeps the full width inside the diagram, but only the caption's height: a drop at x = -30
    // moves to 0, and a tall table near the bottom may reach below the edge.
    const QPointF topLeft(
        std::clamp(at.x(), 0.0, RelationshipDiagram::Size - TableGraphicsItem::Width),
        std::clamp(at.y(), 0.0, RelationshipDiagram::Size - TableGraphicsItem::CaptionHeight));
    // The model and the picture are both set, because the dialog connects no slot to ItemMoved.
    // This replaces the grid position the item got when added.
    m_diagram.MoveItem(id, topLeft);
    if (TableGraphicsItem* view = ItemView(id))
        view->setPos(topLeft);
    UpdateActions();
    return true;
}

bool TfrmRelationships::DropField(int fromItem, int fromLine, int toItem, int toLine)
{
    const bool added = m_diagram.DrawLink(fromItem, fromLine, toItem, toLine) != 0;
    UpdateActions();
    return added;
}

int TfrmRelationships::SelectedItem() const
{
    // Tables and links share one selection, so the cast picks out the tables. If several are
    // selected, the first one found counts, and one Delete removes one table at most.
    for (QGraphicsItem* item : m_scene->selectedItems())
        if (auto* table = dynamic_cast<TableGraphicsItem*>(item))
            return table->Id();
    return 0;
}

int TfrmRelationships::SelectedLink() const
{
    for (QGraphicsItem* item : m_scene->selectedItems())
        if (auto* link = dynamic_cast<LinkGraphicsItem*>(item))
            return link->Id();
    return 0;
}

void TfrmRelationships::actDeleteExecute()
{
    if (SelectedItem() || SelectedLink())
        m_deleteTimer->start();
}

void TfrmRelationships::DeleteTimerTimer()
{
    // Cancels a pending run when this is called directly and not by the timer.
    m_deleteTimer->stop();
    // The selection is read now, not when Delete was triggered, and both ids are taken before any
    // removal, since deleting a picture changes the selection.
    const int item = SelectedItem();
    const int link = SelectedLink();
    if (link)
        m_diagram.RemoveLink(link);
    // Links still joined to the table go with it inside RemoveItem.
    if (item)
        m_diagram.RemoveItem(item);
    UpdateActions();
}

void TfrmRelationships::actClearExecute()
{
    m_diagram.Clear();
    // Clearing the model does not itself update the actions; without this call Clear would stay
    // enabled on an empty diagram.
    UpdateActions();
}

void TfrmRelationships::UpdateActions()
{
    m_delete->setEnabled(SelectedItem() != 0 || SelectedLink() != 0);
    m_clear->setEnabled(!m_diagram.Items().empty());
}

void TfrmRelationships::OnItemAdded(int id)
{
    const DiagramItem* item = m_diagram.Item(id);
    if (!item)
        return;
    auto* view = new TableGraphicsItem(*item);
    m_scene->addItem(view);
    m_itemViews.insert(id, view);
    // Dragging goes the other way, from picture to model: the new position is stored first, then
    // each link that touches the table redraws its path. Links whose picture is absent are passed
    // over.
    connect(view, &TableGraphicsItem::Moved, this, [this](int moved, const QPointF& position) {
        m_diagram.MoveItem(moved, position);
        for (const DiagramLink& link : m_diagram.Links())
            if (link.beginItem == moved || link.endItem == moved)
                if (LinkGraphicsItem* line = LinkView(link.id))
                    line->UpdatePath();
    });
    UpdateActions();
}

void TfrmRelationships::OnItemRemoved(int id)
{
    // take also drops the hash entry, so no stale pointer stays behind, and gives null for an
    // unknown id. removeItem hands ownership back to the caller, hence the delete.
    if (TableGraphicsItem* view = m_itemViews.take(id)) {
        m_scene->removeItem(view);
        delete view;
    }
}

void TfrmRelationships::OnLinkAdded(int id)
{
    // The link pictures are built on the pictures of both end tables, so those must exist first;
    // AddLink ensures this by adding both items before any link.
    const DiagramLink* link = m_diagram.Link(id);
    TableGraphicsItem* begin = link ? ItemView(link->beginItem) : nullptr;
    TableGraphicsItem* end = link ? ItemView(link->endItem) : nullptr;
    if (!begin || !end)
        return;
    auto* view = new LinkGraphicsItem(id, begin, link->beginLine, end, link->endLine);
    m_scene->addItem(view);
    m_linkViews.insert(id, view);
}

void TfrmRelationships::OnLinkRemoved(int id)
{
    // RemoveItem sends these signals before its own, so a link's picture is gone before the table
    // pictures it was built with.
    if (LinkGraphicsItem* view = m_linkViews.take(id)) {
        m_scene->removeItem(view);
        delete view;
    }
}

void TfrmRelationships::OnCleared()
{
    // The scene deletes all its pictures here, so the hashes are only emptied; deleting through
    // them as well would free each picture twice.
    m_scene->clear();
    m_itemViews.clear();
    m_linkViews.clear();
}

} // namespace brimvale::database
