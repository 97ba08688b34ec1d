/*
 * Builds the Fields tab, a grid of fields above a dock site of tag panels, and turns what the user
 * does there into calls on the page. The grid view, its delegate and the header's event filter
 * keep no field data: clicks, drags and edits go through them to the page's FieldGrid handlers,
 * and cell texts come back through the model. The constructor wires view, model, menus and docks
 * in an order that matters, because the selection signals exist only once the model is set and the
 * tag panels need their docks. Commands, layout and stored lists are attached later by separate
 * calls. The panel buttons and the dock site follow the two tag panels both when a command toggles
 * them and when the user closes them.
 */
#include "configuration/FieldsPage.h"

#include "configuration/EditTagPanel.h"
#include "configuration/FieldGridModel.h"
#include "configuration/FieldRules.h"
#include "configuration/FieldTables.h"
#include "configuration/FieldTagPanels.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/UnsupportedFieldsPage.h"
#include "configuration/UserValuesPanel.h"
#include "configuration/ViewTagPanel.h"
#include "platform/CommaText.h"
#include "platform/SettingsStore.h"

#include "platform/gui/BandHeader.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/LayoutStore.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace brimvale::configuration
{

namespace
{

// The grid: mouse releases, drags and drops go to the page's handlers.
class FieldGridView : public QTreeView
{
public:
    explicit FieldGridView(FieldsPage* page) : m_page(page) {}

protected:
    // Taking the focus makes no row current: without one (after a change of table) the view
    // would pick the first, and the focus a click on the header brings would move the focused
    // field, fill the tag panels and lay the rows out anew under the pointer.
    void focusInEvent(QFocusEvent* event) override
    {
        if (currentIndex().isValid()) {
            QTreeView::focusInEvent(event);
            return;
        }
        // Goes past the item view's own handler, which is the one that picks a current row, to the
        // scroll area's. The repaint below stands in for the one the bypassed handler would have
        // done.
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
    }

public:
    // Where a drop at the viewport point ends, and the row it names.
    FieldsPage::DropPlace PlaceAt(const QPoint& pos, int& row) const
    {
        const QModelIndex index = indexAt(pos);
        row = index.isValid() ? index.row() : -1;
        if (index.isValid())
            return FieldsPage::DropPlace::OnRow;
        const int count = model() ? model()->rowCount() : 0;
        // With no rows the bottom is -1, so every point of an empty viewport counts as below the
        // rows. With three rows of 20 pixels from the top the bottom is 59: a drop at y 60 is
        // BelowRows, while one at y 30 to the right of the last column hits no index and is
        // Elsewhere.
        const int bottom = count > 0 ? visualRect(model()->index(count - 1, 0)).bottom() : -1;
        return pos.y() > bottom && viewport()->rect().contains(pos)
                   ? FieldsPage::DropPlace::BelowRows
                   : FieldsPage::DropPlace::Elsewhere;
    }

    // A row counts only when its whole width is selected. The rows come in the order of the
    // selection's ranges, which need not be the order of the grid, so a caller that depends on the
    // order must sort them.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows.push_back(index.row());
        return rows;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The view finishes its own handling of the release first, so the page's handler, which
        // may toggle a cell or open a menu, works on a settled view. The point passed on is in
        // viewport coordinates.
        QTreeView::mouseReleaseEvent(event);
        const Qt::MouseButton button = event->button();
        const QPoint pos = event->position().toPoint();
        platform::RunGuarded([&] { m_page->FieldGridMouseUp(button, pos, false); });
    }
    void startDrag(Qt::DropActions actions) override
    {
        // The base call runs the drag and returns only after the drop or the cancel, so dropEvent
        // falls between the begin and end handlers. The two must stay paired around it, also when
        // nothing was dropped.
        platform::RunGuarded([this] { m_page->FieldGridBeginDragNode(); });
        QTreeView::startDrag(actions);
        platform::RunGuarded([this] { m_page->FieldGridEndDrag(); });
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (m_page->FieldGridDragOver(event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // Asked again on each move, since Qt takes the answer of the latest event. The base
        // handler is left out, so the view neither marks a drop position nor scrolls by itself
        // during the drag.
        if (m_page->FieldGridDragOver(event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (!m_page->FieldGridDragOver(event->source())) {
            event->ignore();
            return;
        }
        // The page moves the rows itself; the view must not move them again.
        event->setDropAction(Qt::IgnoreAction);
        // An accepted drop with the ignore action makes the drag in startDrag end as something
        // other than a move, so the view does not remove the dragged rows afterwards.
        event->accept();
        int row = -1;
        const FieldsPage::DropPlace place = PlaceAt(event->position().toPoint(), row);
        platform::RunGuarded([&] { m_page->FieldGridDragDrop(SelectedRows(), place, row); });
    }

private:
    FieldsPage* m_page;
};

// The in-place editors: drop-downs of the image-list and pick columns, a spin box for
// "Page No.", a text box (with a button for "Caption") for the others. Check cells have none:
// a click toggles them by the page's rules (FieldGridMouseUp).
class FieldGridDelegate : public QStyledItemDelegate
{
public:
    FieldGridDelegate(FieldsPage* page, QObject* parent) : QStyledItemDelegate(parent), m_page(page)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        const QString name = m_page->FieldModel()->ColumnName(index.column());
        // The handlers connected below run long after this call. A persistent index follows its
        // cell when rows are inserted or moved while the editor is open, where a stored row number
        // would then point at another field.
        const QPersistentModelIndex cell(index);
        if (IsFieldCheckColumn(name))
            return nullptr;
        QStringList items;
        if (name == QLatin1String("ViewAsColumn"))
            items = ViewTagItems();
        else if (name == QLatin1String("TagColumn"))
            items = EditTagItems();
        else if (name == QLatin1String("AggregateColumn"))
            items = AggregateItems();
        else if (name == QLatin1String("SrchOprColumn"))
            items = m_page->SearchOperatorItems();
        else if (name == QLatin1String("SrchOpr2Column"))
            items = m_page->SearchOperator2Items();
        else if (name == QLatin1String("AutoUpdateValueColumn"))
            items = m_page->AutoUpdateValueItems();
        // Decided by column name and not by whether the list has entries, so a pick column with an
        // empty list still gets a drop-down and never falls through to the free text box. The
        // prefix covers both search operator columns.
        const bool pick =
            name == QLatin1String("ViewAsColumn") || name == QLatin1String("TagColumn") ||
            name == QLatin1String("AggregateColumn") || name.startsWith(QLatin1String("SrchOpr")) ||
            name == QLatin1String("AutoUpdateValueColumn");
        if (pick) {
            // The operator lists belong to the focused field. While they are disabled the cell
            // gets no editor, which makes it read-only.
            if (name.startsWith(QLatin1String("SrchOpr")) && !m_page->SearchOperatorsEnabled())
                return nullptr;
            auto* box = new QComboBox(parent);
            box->setObjectName(name + QStringLiteral("Editor"));
            box->addItems(items);
            box->setMaxVisibleItems(name == QLatin1String("TagColumn") ? 10 : 15);
            // The activated signal comes only from a pick by the user, not from setCurrentIndex,
            // so loading the cell's text into the box writes nothing back. With the box as context
            // the connection ends with it, which keeps the captured pointer valid.
            QObject::connect(
                box, &QComboBox::activated, box,
                platform::Guarded<int>([this, box, name, cell](int) {
                    const QString value = box->currentText();
                    if (name == QLatin1String("SrchOprColumn")) {
                        m_page->SrchOprColumnCloseUp(value);
                    } else if (name == QLatin1String("SrchOpr2Column")) {
                        m_page->SrchOpr2ColumnCloseUp(value);
                    } else if (name == QLatin1String("AggregateColumn")) {
                        // The handler can refuse the pick by clearing accept. The box then returns
                        // to the text the model still shows, so editor and cell agree; a text
                        // missing from the list gives index -1 and leaves the box blank.
                        bool accept = true;
                        m_page->AggregateColumnCloseUp(value, accept);
                        if (!accept) {
                            const QSignalBlocker blocker(box);
                            box->setCurrentIndex(box->findText(
                                m_page->FieldModel()->CellText(cell.row(), cell.column())));
                        }
                    } else if (name == QLatin1String("AutoUpdateValueColumn")) {
                        m_page->AutoUpdateValueColumnCloseUp(value);
                    } else {
                        // Here the column is View As or the edit tag. The pick is passed with
                        // commit false, and no committing call follows, because setModelData
                        // leaves drop-downs out.
                        m_page->FieldGridEditChange(cell.row(), cell.column(), value, false);
                    }
                }));
            return box;
        }
        if (name == QLatin1String("PageColumn")) {
            auto* spin = new QSpinBox(parent);
            spin->setRange(-99999, 99999);
            // Each change of the number is passed on at once with commit false; the end of the
            // edit passes the text again with commit true.
            QObject::connect(spin, &QSpinBox::textChanged, spin,
                             platform::Guarded<const QString&>([this, cell](const QString& text) {
                                 m_page->FieldGridEditChange(cell.row(), cell.column(), text,
                                                             false);
                             }));
            return spin;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // Read when the editor is created, so a changed context shows or drops the button from the
        // next edit on.
        if (name == QLatin1String("DisplayAsColumn") && m_page->Context().showPropertyEditor) {
            QAction* button = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
            button->setText(QStringLiteral("..."));
            button->setObjectName("DisplayAsColumnButton");
            QObject::connect(button, &QAction::triggered, edit,
                             platform::Guarded<>([this] { m_page->DisplayAsColumnButtonClick(); }));
        }
        // Unlike textChanged, textEdited is not sent when setText fills the box, so only typing
        // reaches the field.
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         platform::Guarded<const QString&>([this, cell](const QString& text) {
                             m_page->FieldGridEditChange(cell.row(), cell.column(), text, false);
                         }));
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = m_page->FieldModel()->CellText(index.row(), index.column());
        // Without the blocker, loading a value would count as an edit: a new spin box stands at 0,
        // and setting it to 12 would send textChanged, which writes 12 back to the field. The view
        // also calls this method when the model reports a change under an open editor.
        const QSignalBlocker blocker(editor);
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findText(text));
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(text.toInt());
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (qobject_cast<QComboBox*>(editor))
            return; // written when picked
        QString text;
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            text = spin->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            text = edit->text();
        // The text goes to the field through the page and not through the model's setData, which
        // is why the model argument has no name. The value is passed on before the hints for the
        // cell are asked for, and an exception in the first call skips the second.
        platform::RunGuarded([&] {
            m_page->FieldGridEditChange(index.row(), index.column(), text, true);
            m_page->FieldGridEdited(index.column(), text);
        });
    }

protected:
    // An empty check cell shows an inactive box; in "Sort" a grayed tick.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The model reports an empty check cell as partially checked, so this state and not the
        // cell's text is tested. Ordinary ticks and cells without a check box keep what the base
        // class set.
        if (!(option->features & QStyleOptionViewItem::HasCheckIndicator) ||
            option->checkState != Qt::PartiallyChecked)
            return;
        if (m_page->FieldModel()->ColumnName(index.column()) == QLatin1String("SortColumn"))
            return;
        // Only the option used for painting changes here; the model keeps its partial state, so
        // code that reads the cell still sees it as empty.
        option->checkState = Qt::Unchecked;
        option->state &= ~QStyle::State_Enabled;
    }

private:
    FieldsPage* m_page;
};

// The header of the field grid: its drops store the order without moving a row.
class HeaderDropFilter : public QObject
{
public:
    explicit HeaderDropFilter(FieldsPage* page) : QObject(page), m_page(page) {}

protected:
    // Returning true keeps these events from the header itself, also for a drag that is refused.
    // Other event types go on as usual, so moving and resizing columns still works.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // One cast serves both events, since QDragEnterEvent derives from QDragMoveEvent.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (m_page->FieldGridDragOver(drag->source()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!m_page->FieldGridDragOver(drop->source()))
                return true;
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            // The cast is unchecked and holds because the page's constructor creates its grid as a
            // FieldGridView; another view class there would break it.
            auto* view = static_cast<FieldGridView*>(m_page->FieldGrid());
            platform::RunGuarded([&] {
                // Elsewhere with row -1 names no target, so the selected rows keep their places
                // and only the order is stored.
                m_page->FieldGridDragDrop(view->SelectedRows(), FieldsPage::DropPlace::Elsewhere,
                                          -1);
            });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    FieldsPage* m_page;
};

} // namespace

// The grid and its helpers receive the page while it is still being built, so their constructors
// may only store the pointer. The grid and the dock site start without a parent and get one when
// they are added to the layout and the splitter below.
FieldsPage::FieldsPage(QWidget* parent)
    : QWidget(parent), m_fieldGrid(new FieldGridView(this)),
      m_model(new FieldGridModel(FieldGridColumns(), false, this)), m_dockSite(new QMainWindow)
{
    setObjectName("TabFields");
    m_fieldGrid->setObjectName("FieldGrid");
    // Setting the model creates the view's selection model, so this must come before the
    // connection to currentChanged. Setting another model later would leave that connection on the
    // old selection model.
    m_fieldGrid->setModel(m_model);
    m_fieldGrid->setRootIsDecorated(false);
    // The view takes the height of one row for the others, which is quick but requires that no row
    // is taller than the rest.
    m_fieldGrid->setUniformRowHeights(true);
    m_fieldGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fieldGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double click is not among the triggers: an edit starts with a click on a row already
    // selected, with the platform's edit key or by typing.
    m_fieldGrid->setEditTriggers(QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    m_fieldGrid->setItemDelegate(new FieldGridDelegate(this, m_fieldGrid));
    m_fieldGrid->setDragEnabled(true);
    m_fieldGrid->setAcceptDrops(true);
    m_fieldGrid->setDragDropMode(QAbstractItemView::DragDrop);
    m_fieldGrid->setDefaultDropAction(Qt::MoveAction);
    QHeaderView* header = m_fieldGrid->header();
    header->setSectionsMovable(true);
    header->setFirstSectionMovable(false);
    header->setSectionsClickable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->setAcceptDrops(true);
    header->installEventFilter(new HeaderDropFilter(this));
    // Best fit measures a limited number of rows, about 100, and not the whole grid, so a longer
    // text further away can still be cut off.
    header->setResizeContentsPrecision(100);

    const auto columns = FieldGridColumns();
    m_bands = new platform::BandHeader(
        header,
        [columns](int logical) {
            return logical >= 0 && size_t(logical) < columns.size()
                       ? QString::fromLatin1(columns[size_t(logical)].band)
                       : QString();
        },
        this);
    // Scrolling sideways shifts the columns without changing their widths, so the bands have to be
    // repainted to stay above their columns.
    connect(m_fieldGrid->horizontalScrollBar(), &QScrollBar::valueChanged, m_bands,
            [this] { m_bands->update(); });
    connect(header, &QHeaderView::customContextMenuRequested, this,
            platform::Guarded<const QPoint&>(
                [this](const QPoint& pos) { FieldGridMouseUp(Qt::RightButton, pos, true); }));
    connect(header, &QHeaderView::sectionClicked, this,
            platform::Guarded<int>([this](int column) { FieldGridColumnClick(column); }));
    connect(m_fieldGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            platform::Guarded<const QModelIndex&, const QModelIndex&>(
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    // A move changes either the row or only the column, and one handler runs at
                    // most. From row 2, column 3 to row 5, column 4 only FieldGridChangeNode(2, 5)
                    // runs; from there to column 6 only FieldGridChangeColumn(5, 6). An invalid
                    // index has row -1. During a fill, or while the handler is detached, a row
                    // change is dropped and does not fall through to the column handler.
                    if (current.row() != previous.row()) {
                        if (m_changeNodeAttached && !m_filling)
                            FieldGridChangeNode(previous.row(), current.row());
                    } else if (current.column() != previous.column()) {
                        FieldGridChangeColumn(current.row(), current.column());
                    }
                }));
    CreateMenus();

    m_dockSite->setObjectName("spFieldDockSite");
    // A QMainWindow is a window of its own by default; this flag lets it sit inside the splitter
    // as a plain child.
    m_dockSite->setWindowFlags(Qt::Widget);
    m_dockSite->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    m_viewTagPanel = new ViewTagPanel;
    m_editTagPanel = new EditTagPanel;
    m_userValues = new UserValuesPanel;
    m_lookupTable = new LookupTablePanel;
    m_dpViewTag = addPanel("dpViewTag", tr("View Tag"), m_viewTagPanel);
    m_dpEditTag = addPanel("dpEditTag", tr("Edit Tag"), m_editTagPanel);
    m_dpUserValues = addPanel("dpUserValues", tr("User Values"), m_userValues);
    m_dpLookupTable = addPanel("dpLookupTable", tr("Lookup Table"), m_lookupTable);
    // Splitting and tabbing work on docks that are already placed, so addPanel comes first for
    // each one. The result from left to right is View Tag, Edit Tag, then User Values and Lookup
    // Table sharing one place as tabs.
    m_dockSite->splitDockWidget(m_dpViewTag, m_dpEditTag, Qt::Horizontal);
    m_dockSite->splitDockWidget(m_dpEditTag, m_dpUserValues, Qt::Horizontal);
    m_dockSite->tabifyDockWidget(m_dpUserValues, m_dpLookupTable);

    // At start the User Values and Lookup Table panels are closed.
    m_dpUserValues->setVisible(false);
    m_dpLookupTable->setVisible(false);
    // Created last, since it takes both tag panels and both docks as they are.
    m_tagPanels =
        new FieldTagPanels(m_editTagPanel, m_viewTagPanel, m_dpUserValues, m_dpLookupTable, this);
    // Only these two docks are watched, because they have command buttons that must go up when the
    // user closes the panel.
    m_dpViewTag->installEventFilter(this);
    m_dpEditTag->installEventFilter(this);

    auto* gridPane = new QWidget;
    auto* gridLayout = new QVBoxLayout(gridPane);
    // No margins and no spacing, so the bands line up with the header's columns directly under
    // them.
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_bands);
    gridLayout->addWidget(m_fieldGrid);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName("splFieldSetup");
    m_splitter->addWidget(gridPane);
    m_splitter->addWidget(m_dockSite);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    UpdateFGridIdx();
}

FieldsPage::~FieldsPage() = default;

// Must run before SetUnsupportedPage, which hands on the image provider of the context stored
// here. A later call updates this page's own model only.
void FieldsPage::SetContext(FieldEditorContext context)
{
    m_context = std::move(context);
    m_model->SetImageProvider(m_context.images);
}

// Null is allowed and makes UnsupportedModel return null, so callers of that method must test it.
// The mouse handler keeps a plain pointer to this page, which must therefore live as long as the
// handler can be called. Its last argument marks the click as coming from the other grid.
void FieldsPage::SetUnsupportedPage(UnsupportedFieldsPage* page)
{
    m_unsupported = page;
    if (page) {
        page->UnsupportedModel()->SetImageProvider(m_context.images);
        page->SetMouseHandler([this](Qt::MouseButton button, const QPoint& pos) {
            FieldGridMouseUp(button, pos, false, true);
        });
    }
}

FieldGridModel* FieldsPage::UnsupportedModel() const
{
    return m_unsupported ? m_unsupported->UnsupportedModel() : nullptr;
}

void FieldsPage::CreateMenus()
{
    // The grids' header menu as the field grid opens it (the table grid has its own copy).
    m_headerMenu = new QMenu(this);
    m_headerMenu->setObjectName("FieldGridPopupMenu");
    m_selectAll = m_headerMenu->addAction(tr("&Select all"));
    m_selectAll->setObjectName("FieldGridSelectall");
    m_unselectAll = m_headerMenu->addAction(tr("&Unselect all"));
    m_unselectAll->setObjectName("FieldGridUnselectall");
    connect(m_selectAll, &QAction::triggered, this,
            platform::Guarded<>([this] { FieldGridSelectallClick(); }));
    connect(m_unselectAll, &QAction::triggered, this,
            platform::Guarded<>([this] { FieldGridUnselectallClick(); }));
    m_headerMenu->addSeparator();
    QAction* bestFit = m_headerMenu->addAction(tr("&Best fit column"));
    bestFit->setObjectName("Bestfit1");
    connect(bestFit, &QAction::triggered, this, platform::Guarded<>([this] {
                const int column = MenuColumn();
                if (column >= 0)
                    m_fieldGrid->resizeColumnToContents(column);
            }));
    QAction* bestFitAll = m_headerMenu->addAction(tr("Best &fit all columns"));
    bestFitAll->setObjectName("Bestfit2");
    connect(bestFitAll, &QAction::triggered, this, [this] {
        for (int column = 0; column < m_model->columnCount(); ++column)
            m_fieldGrid->resizeColumnToContents(column);
    });
    QAction* autoWidth = m_headerMenu->addAction(tr("&Auto width"));
    autoWidth->setObjectName("dxBarBtnAutoWidth");
    // Shares the viewport equally among the visible columns, with at least 20 pixels asked for
    // each. At 900 pixels, 6 visible columns get 150 each; 60 would get 15, so 20 is used and the
    // grid scrolls. The test for visible columns also prevents a division by zero. Hidden columns
    // are given the same width, which shows once they appear.
    connect(autoWidth, &QAction::triggered, this, [this] {
        int visible = 0;
        for (int column = 0; column < m_model->columnCount(); ++column)
            visible += m_fieldGrid->isColumnHidden(column) ? 0 : 1;
        const int width = m_fieldGrid->viewport()->width();
        for (int column = 0; visible > 0 && column < m_model->columnCount(); ++column)
            m_fieldGrid->setColumnWidth(column, std::max(20, width / visible));
    });

    m_multiSelectMenu = new QMenu(this);
    m_multiSelectMenu->setObjectName("FieldGridMultiSelectPopupMenu");
    m_setFieldProperties = m_multiSelectMenu->addAction(tr("Set field properties..."));
    m_setFieldProperties->setObjectName("miSetFieldProperties");
    m_deleteCustomFields = m_multiSelectMenu->addAction(tr("Delete Custom Field(s)"));
    m_deleteCustomFields->setObjectName("dxBarBtnDeleteCustomFields");
    m_editCustomField = m_multiSelectMenu->addAction(tr("Edit Custom Field"));
    m_editCustomField->setObjectName("dxBarBtnEditACustomField");
    // The menu's commands only send signals; the work is done by whoever is connected to them.
    connect(m_setFieldProperties, &QAction::triggered, this,
            platform::Guarded<>([this] { emit SetFieldPropertiesRequested(); }));
    connect(m_deleteCustomFields, &QAction::triggered, this,
            platform::Guarded<>([this] { emit DeleteCustomFieldsRequested(); }));
    connect(m_editCustomField, &QAction::triggered, this,
            platform::Guarded<>([this] { emit EditCustomFieldRequested(); }));
}

// Until this has run, both tag action pointers are null, which the close handlers allow for. The
// layout callbacks keep a pointer to this page, so it must still exist when the registry loads or
// saves.
void FieldsPage::RegisterCommands(platform::CommandRegistry& registry)
{
    m_viewTag = registry.AddCommand({.name = "dxBarBtnViewTag",
                                     .caption = tr("&View Tag"),
                                     .menu = "ViewMenu",
                                     .group = "FieldOptions",
                                     .toolbar = "tbViewAs",
                                     .toggle = true},
                                    this, [this](bool down) { dxBarBtnViewTagClick(down); });
    m_editTag = registry.AddCommand({.name = "dxBarBtnEditTag",
                                     .caption = tr("&Edit Tag"),
                                     .menu = "ViewMenu",
                                     .group = "FieldOptions",
                                     .toolbar = "tbEditTag",
                                     .toggle = true},
                                    this, [this](bool down) { dxBarBtnEditTagClick(down); });
    QAction* reportFields = registry.AddCommand({.name = "dxBarBtnRptFldSettings",
                                                 .caption = tr("Report &Field Settings"),
                                                 .menu = "ViewMenu",
                                                 .group = "FieldOptions"});
    QAction* xml = registry.AddCommand({.name = "dxBarBtnXMLSettings",
                                        .caption = tr("&XML Settings"),
                                        .menu = "ViewMenu",
                                        .group = "FieldOptions"});
    // They apply to the Fields tab only, which is not showing at start.
    for (QAction* action : {m_viewTag, m_editTag, reportFields, xml})
        action->setEnabled(false);
    reportFields->setVisible(false);

    registry.AddLayout([this](const platform::SettingsStore& store) { LoadLayout(store); },
                       [this](platform::SettingsStore& store) { SaveLayout(store); });
}

void FieldsPage::LoadLayout(const platform::SettingsStore& store)
{
    platform::RestoreHeaderLayout(store, platform::layout::FieldsKey, m_fieldGrid->header());
    UpdateFGridIdx();
    platform::RestoreSplitterLayout(store, QStringLiteral("splFieldSetup"), m_splitter);
}

// Uses the same keys as LoadLayout; a key changed in one place only would lose the stored columns
// or splitter position.
void FieldsPage::SaveLayout(platform::SettingsStore& store) const
{
    platform::SaveHeaderLayout(store, platform::layout::FieldsKey, m_fieldGrid->header());
    platform::SaveSplitterLayout(store, QStringLiteral("splFieldSetup"), m_splitter);
}

void FieldsPage::updateDockSite()
{
    // isHidden tells whether the panel itself was hidden, while isVisible is also false when a
    // parent is hidden. After both panels were closed the dock site is hidden, so with isVisible a
    // reopened panel would still count as invisible and the site would never come back.
    m_dockSite->setVisible(!m_dpViewTag->isHidden() || !m_dpEditTag->isHidden());
}

void FieldsPage::dxBarBtnViewTagClick(bool down)
{
    m_dpViewTag->setVisible(down);
    updateDockSite();
}

void FieldsPage::dxBarBtnEditTagClick(bool down)
{
    // The panel's own state has to change before updateDockSite, which reads it.
    m_dpEditTag->setVisible(down);
    m_tagPanels->dxBarBtnEditTagClick(down);
    updateDockSite();
}

void FieldsPage::dpViewTagClose()
{
    if (m_viewTag)
        m_viewTag->setChecked(false);
    // This runs while the close event is still on its way, so the closing panel does not count as
    // hidden yet. Only the other panel is asked; updateDockSite would find this one open and leave
    // an empty dock site.
    m_dockSite->setVisible(!m_dpEditTag->isHidden());
}

void FieldsPage::dpEditTagClose()
{
    if (m_editTag)
        m_editTag->setChecked(false);
    // These two docks have no event filter, so closing them does not lead back into this handler.
    m_dpUserValues->close();
    m_dpLookupTable->close();
    m_dockSite->setVisible(!m_dpViewTag->isHidden());
}

bool FieldsPage::eventFilter(QObject* watched, QEvent* event)
{
    // A command hides a panel with setVisible, which sends no close event, so only a real close
    // gets here. The event is passed on afterwards, and the dock then closes itself.
    if (event->type() == QEvent::Close) {
        if (watched == m_dpViewTag)
            platform::RunGuarded([this] { dpViewTagClose(); });
        else if (watched == m_dpEditTag)
            platform::RunGuarded([this] { dpEditTagClose(); });
    }
    return QWidget::eventFilter(watched, event);
}

// The dock site owns the new dock, and the dock takes over the content, so neither needs deleting
// by the page.
QDockWidget* FieldsPage::addPanel(const QString& name, const QString& caption, QWidget* content)
{
    auto* panel = new QDockWidget(caption, m_dockSite);
    panel->setObjectName(name);
    panel->setWidget(content);
    m_dockSite->addDockWidget(Qt::TopDockWidgetArea, panel);
    return panel;
}

void FieldsPage::UpdateFGridIdx()
{
    // The grid's logical columns are its model's and never move (the user and a stored layout
    // move only their places on screen), so the map is made once.
    if (m_columns.Count() != int(FieldGridColumns().size()))
        m_columns.Update(FieldGridColumns());
}

void FieldsPage::SetAutoUpdateValues(const QStringList& values)
{
    // An open drop-down holds its own copy of the entries, so a new list shows from the next edit
    // on. With no values given, the list still has its empty entry.
    m_autoUpdateValues = QStringList{QString()} + values;
}

void FieldsPage::LoadAutoUpdateValues(const platform::SettingsStore& store)
{
    SetAutoUpdateValues(platform::ParseCommaText(
        store.ReadString(QStringLiteral("Settings\\General"), QStringLiteral("AutoUpdateValues"))));
}

void FieldsPage::LoadValidateList(const platform::SettingsStore& store)
{
    // The stored text is split first and then turned into list entries, since SetValidateList
    // passes on what it gets unchanged.
    SetValidateList(ValidateListEntries(platform::ParseCommaText(store.ReadString(
        QStringLiteral("Settings\\General"), QStringLiteral("CustomValidationFunctions")))));
}

void FieldsPage::SetValidateList(const QStringList& entries)
{
    m_editTagPanel->SetValidateList(entries);
}

platform::PropertyGridRow* FieldsPage::vgrValidate() const
{
    // Looked up by name on each call and not kept, so the name must match the one the panel gives
    // its row.
    return m_editTagPanel->Row(QStringLiteral("vgrValidate"));
}

} // namespace brimvale::configuration
