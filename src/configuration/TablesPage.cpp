/*
 * Shows a project's objects in a tree grid, category rows on top with object rows below them, and
 * writes ticks, picks, typed text and row order through to the engine. Mouse, drop and editor
 * events enter through the view and its delegate, which hand them to the page's handlers; these
 * change the engine's object first or alongside the cell text. A category's check cell sums up its
 * children, so it is recounted after a child changes. The engine has one current object that
 * follows the focused row, so handlers that select others put it back. The callbacks in the
 * context keep the tree, status bar and settings in step.
 */
#include "configuration/TablesPage.h"

#include "configuration/SQLBuilderForm.h"
#include "configuration/TableRules.h"
#include "engine/BVP.h"
#include "platform/Numbers.h"
#include "platform/gui/BandHeader.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/GridHeaderMenu.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/LayoutStore.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace brimvale::configuration
{

namespace
{

// Check cells hold these two texts, and a category cell may also be empty, which stands for "some
// children ticked". Comparisons against them are exact, so a cell written with another spelling
// would count as not ticked.
const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");

QString BoolText(bool value)
{
    return value ? True : False;
}

// The grid: mouse releases, double clicks and drops go to the page's handlers.
class TableGridView : public QTreeView
{
public:
    explicit TableGridView(TablesPage* page) : m_page(page) {}

    TableGridRow* RowAt(const QPoint& pos) const { return m_page->Model()->RowOf(indexAt(pos)); }

protected:
    // The base class runs first, so focus and selection have settled before the page decides
    // whether the click toggles a cell. Button and position are copied out beforehand and the
    // handler works only on the copies.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTreeView::mouseReleaseEvent(event);
        const Qt::MouseButton button = event->button();
        const QPoint pos = event->position().toPoint();
        platform::RunGuarded([&] { m_page->TableGridMouseUp(button, pos); });
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        platform::RunGuarded([&] { m_page->TableGridDblClick(RowAt(pos), columnAt(pos.x())); });
    }
    // The base class runs first for its scrolling and drop indicator, then its verdict is
    // replaced: the drag is accepted only when it began in this view and the page allows the row
    // under the pointer. Both branches must set the answer, otherwise the base class's own would
    // stand.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        QTreeView::dragMoveEvent(event);
        if (event->source() == this &&
            m_page->TableGridDragOver(m_page->SelectedRows(), RowAt(event->position().toPoint())))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (event->source() != this) {
            event->ignore();
            return;
        }
        // The page moves the rows itself; the view must not move them again.
        event->setDropAction(Qt::IgnoreAction);
        // With the ignore action reported back, the view's drag code does not remove the dragged
        // rows from the model as it would after a move action.
        event->accept();
        // The base handler is not called, so its closing work is done here: auto-scrolling stops,
        // the view leaves its dragging state and the drop indicator is painted away. Without this
        // the view would go on behaving as if a drag were under way.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        const QPoint pos = event->position().toPoint();
        platform::RunGuarded(
            [&] { m_page->TableGridDragDrop(m_page->SelectedRows(), RowAt(pos)); });
    }

private:
    TablesPage* m_page;
};

// The cells' painting and in-place editors: check cells (drawn centred, grayed for "some",
// never toggled by the editor: TableGridMouseUp does it), drop-down cells (Search, Search
// type), the spin cell (Fields per Row, 1 to 999) and text cells. Editors write through the
// page as they are typed.
class TableGridDelegate : public QStyledItemDelegate
{
public:
    // The view becomes the delegate's parent and so deletes it; setItemDelegate takes no ownership
    // by itself.
    TableGridDelegate(TablesPage* page, TableGridView* view)
        : QStyledItemDelegate(view), m_page(page)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (!m_page->IsCheckColumn(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The background and selection as any cell, the check box centred.
        QStyleOptionViewItem cell = option;
        // The style option is filled as for any cell, then the check indicator and text are
        // removed from it, so that the style draws only background, selection and focus. Left in,
        // the indicator would appear a second time at the left edge.
        initStyleOption(&cell, index);
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        cell.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        QStyleOptionButton box;
        box.rect = CheckRect(option);
        box.state = QStyle::State_Enabled;
        switch (Qt::CheckState(index.data(Qt::CheckStateRole).toInt())) {
        case Qt::Checked:
            box.state |= QStyle::State_On;
            break;
        case Qt::PartiallyChecked:
            box.state |= QStyle::State_NoChange;
            box.state &= ~QStyle::State_Enabled; // some, not all: grayed
            break;
        default:
            box.state |= QStyle::State_Off;
            break;
        }
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        // The row pointer is captured by the editor's connections below, while the column is the
        // model's logical number and so is not affected by the user moving columns. A cell that
        // the page's rules lock gets no editor at all.
        TableGridRow* row = m_page->Model()->RowOf(index);
        const int column = index.column();
        if (!row || !m_page->CellEditable(row, column))
            return nullptr;
        const QString name = m_page->Columns().NameAt(column);
        if (name == QLatin1String("TableSearchColumn") ||
            name == QLatin1String("TableQuickSearchTypeColumn")) {
            auto* box = new QComboBox(parent);
            const bool search = name == QLatin1String("TableSearchColumn");
            box->addItems(search ? QStringList{"NONE", "BASIC", "ADVANCED", "BOTH"}
                                 : QStringList{"Any word", "All words", "Exact match"});
            // The activated signal comes only from a user's pick, not from setEditorData choosing
            // the current entry. The box is also the connection's context, so the connection ends
            // with the editor.
            QObject::connect(box, &QComboBox::activated, box,
                             platform::Guarded<>([this, row, column, box, search] {
                                 if (search)
                                     m_page->TableSearchColumnCloseUp(row, box->currentText());
                                 else
                                     m_page->TableGridEditChange(row, column, box->currentText(),
                                                                 false);
                             }));
            return box;
        }
        if (name == QLatin1String("TableExtSearchFldPerRowColumn")) {
            auto* spin = new QSpinBox(parent);
            spin->setRange(1, 999);
            spin->setFrame(false);
            // Each keystroke is written once it makes a number; the editor's own text is
            // what counts, so an emptied editor writes nothing.
            QObject::connect(
                spin, &QSpinBox::textChanged, spin,
                platform::Guarded<const QString&>([this, row, column](const QString& text) {
                    m_page->TableGridEditChange(row, column, text, false);
                }));
            return spin;
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // textEdited reports typing only, so setText calls from setEditorData or from the filter
        // button below do not write to the engine again.
        QObject::connect(
            edit, &QLineEdit::textEdited, edit,
            platform::Guarded<const QString&>([this, row, column](const QString& text) {
                m_page->TableGridEditChange(row, column, text, false);
            }));
        if (name == QLatin1String("TableFilterColumn")) {
            // The cell's button opens the filter editor; the editor then shows what it wrote.
            QAction* button =
                edit->addAction(edit->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                QLineEdit::TrailingPosition);
            button->setObjectName("TableFilterColumnButton");
            QObject::connect(button, &QAction::triggered, edit,
                             platform::Guarded<>([this, row, column, edit] {
                                 // The click handler runs to its end before the text is read back.
                                 // It works on the grid's current row, which is the row being
                                 // edited, and if the filter editor was cancelled the cell's
                                 // unchanged text is put back, dropping nothing but what the cell
                                 // did not hold.
                                 m_page->TableFilterColumnButtonClick(true);
                                 edit->setText(TablesPage::CellText(row, column));
                             }));
        }
        return edit;
    }

    // Check cells never toggle by themselves: the page's click rules do it.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (m_page->IsCheckColumn(index.column()))
            return false;
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = TablesPage::CellText(m_page->Model()->RowOf(index), index.column());
        // Setting a spin box's value emits textChanged, which createEditor connects to the engine
        // write. With signals blocked, merely opening the editor changes nothing in the table.
        const QSignalBlocker quiet(editor);
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findText(text));
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(text.toInt());
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        platform::RunGuarded([&] { Commit(editor, index); });
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

    // Takes the size of the style's check box indicator and centres it in the cell, so the box
    // follows the platform's style and scaling instead of a fixed size.
    static QRect CheckRect(const QStyleOptionViewItem& option)
    {
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        QStyleOptionButton box;
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
        QRect rect(QPoint(), indicator.size());
        rect.moveCenter(option.rect.center());
        return rect;
    }

private:
    // Ends an edit. The engine has already had each accepted keystroke through
    // TableGridEditChange, so this call repeats the last text with commit set, which is what makes
    // a refused number show its error.
    void Commit(QWidget* editor, const QModelIndex& index) const
    {
        TableGridRow* row = m_page->Model()->RowOf(index);
        const int column = index.column();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A pick is written when it is made (activated).
            m_page->SetCellText(row, column, box->currentText());
            return;
        }
        // createEditor makes only combo boxes, spin boxes and line edits, and combo boxes have
        // returned above, so what is not a spin box here must be a line edit. A new editor kind
        // needs its own branch before this, or the cast yields null.
        const QString text = qobject_cast<QSpinBox*>(editor)
                                 ? qobject_cast<QSpinBox*>(editor)->cleanText()
                                 : qobject_cast<QLineEdit*>(editor)->text();
        // The cell takes the text only if the engine accepted it; a refused number leaves the cell
        // as it was.
        if (m_page->TableGridEditChange(row, column, text, true))
            m_page->SetCellText(row, column, text);
        // The edit ended (TableGridEdited): a quick-search default must be an expression.
        if (m_page->Columns().NameAt(column) == QLatin1String("TableQuickSearchDefColumn") &&
            m_page->Context().showExpressionHint)
            m_page->Context().showExpressionHint(text, 43);
    }

    TablesPage* m_page;
};

} // namespace

TablesPage::TablesPage(QWidget* parent)
    : QWidget(parent), m_model(new TableGridModel(this)), m_tableGrid(new TableGridView(this)),
      m_headerMenu(new platform::GridHeaderMenu(this))
{
    setObjectName("TabTables");
    m_tableGrid->setObjectName("TableGrid");
    m_model->setObjectName("TableGridModel");
    // The model asks the page whether a cell may be edited, the same question the delegate asks in
    // createEditor, so both follow one rule.
    m_model->SetEditable(
        [this](const TableGridRow* row, int column) { return CellEditable(row, column); });
    m_tableGrid->setModel(m_model);
    m_tableGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableGrid->setUniformRowHeights(true);
    m_tableGrid->setAllColumnsShowFocus(false);
    // Double click is left out of the triggers because it has its own meaning here:
    // TableGridDblClick opens the filter or sort editor.
    m_tableGrid->setEditTriggers(QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    m_tableGrid->setItemDelegate(
        new TableGridDelegate(this, static_cast<TableGridView*>(m_tableGrid)));
    m_tableGrid->setDragEnabled(true);
    m_tableGrid->setAcceptDrops(true);
    m_tableGrid->setDropIndicatorShown(true);
    m_tableGrid->setDragDropMode(QAbstractItemView::DragDrop);
    m_tableGrid->setAutoScroll(true);
    // Columns may be dragged to new places except the first, which carries the tree's expand
    // buttons and indentation.
    m_tableGrid->header()->setSectionsMovable(true);
    m_tableGrid->header()->setFirstSectionMovable(false);
    m_tableGrid->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Best fit measures the rows on screen and a page around them, not every row of a large
    // project.
    m_tableGrid->header()->setResizeContentsPrecision(100);
    m_tableGrid->setColumnWidth(0, 80);

    // The callback keeps its own copy of the column list, so it does not depend on this
    // constructor's local. Logical numbers outside the list give an empty band.
    const auto columns = TableGridColumns();
    m_bands = new platform::BandHeader(
        m_tableGrid->header(),
        [columns](int logical) {
            return logical >= 0 && size_t(logical) < columns.size()
                       ? QString::fromLatin1(columns[size_t(logical)].band)
                       : QString();
        },
        this);
    // The band header is a separate widget above the grid and does not scroll with it, so it is
    // repainted whenever the grid moves sideways.
    connect(m_tableGrid->horizontalScrollBar(), &QScrollBar::valueChanged, m_bands,
            [this] { m_bands->update(); });

    connect(m_tableGrid->header(), &QHeaderView::customContextMenuRequested, this,
            platform::Guarded<const QPoint&>(
                [this](const QPoint& pos) { TableGridHeaderMouseUp(Qt::RightButton, pos); }));

    // This must come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one. A move to another row runs TableGridChangeNode unless
    // it is detached, and a move within a row runs TableGridChangeColumn. While detached, a row
    // change runs neither.
    connect(m_tableGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            platform::Guarded<const QModelIndex&, const QModelIndex&>(
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    TableGridRow* row = m_model->RowOf(current);
                    if (!row)
                        return;
                    if (m_model->RowOf(previous) != row) {
                        if (m_changeNodeAttached)
                            TableGridChangeNode(row);
                    } else if (current.column() != previous.column()) {
                        TableGridChangeColumn(row, current.column());
                    }
                }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bands);
    // The grid's stretch of 3 works with the 1 given in ShowPanelBelow: with a panel shown, the
    // spare height is shared three to one.
    layout->addWidget(m_tableGrid, 3);
    // The column map has to be made before the next lookup by name, which would otherwise find no
    // columns.
    UpdateTblGridIdx();
    // The search column is not offered.
    m_tableGrid->setColumnHidden(m_columns.Column("TableSearchColumn"), true);
}

// Replaces the menu the page made for itself with one from outside. The old menu is deleted only
// if the page is its parent, so a menu owned elsewhere survives being replaced. Null and the menu
// already in use are ignored, so there is a menu to show at all times.
void TablesPage::SetHeaderMenu(platform::GridHeaderMenu* menu)
{
    if (!menu || menu == m_headerMenu)
        return;
    if (m_headerMenu && m_headerMenu->parent() == this)
        m_headerMenu->deleteLater();
    m_headerMenu = menu;
}

TableGridRow* TablesPage::CurrentRow() const
{
    return m_model->RowOf(m_tableGrid->currentIndex());
}

int TablesPage::CurrentColumn() const
{
    const QModelIndex current = m_tableGrid->currentIndex();
    return current.isValid() ? current.column() : -1;
}

// Makes the row current and the only selected one. A negative column keeps the focused column, or
// takes the first when nothing is focused. The change goes through the selection model, so
// TableGridChangeNode follows when the row differs and is attached; callers that don't want this
// clear m_changeNodeAttached first.
void TablesPage::SetCurrentRow(TableGridRow* row, int column)
{
    if (!row)
        return;
    if (column < 0)
        column = std::max(0, CurrentColumn());
    m_tableGrid->selectionModel()->setCurrentIndex(
        IndexOf(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QList<TableGridRow*> TablesPage::SelectedRows() const
{
    QList<TableGridRow*> rows;
    for (const QModelIndex& index : m_tableGrid->selectionModel()->selectedRows(0)) {
        if (TableGridRow* row = m_model->RowOf(index))
            rows << row;
    }
    // Selection order depends on how the user clicked, so rows are sorted as they stand in the
    // grid: by category position, then by position inside it, with -1 for the category row itself.
    // For example the category at 0 sorts as (0, -1), its third object as (0, 2) and the next
    // category as (1, -1).
    std::sort(rows.begin(), rows.end(), [](const TableGridRow* a, const TableGridRow* b) {
        const int ga = a->parent() ? a->parent()->Row() : a->Row();
        const int gb = b->parent() ? b->parent()->Row() : b->Row();
        if (ga != gb)
            return ga < gb;
        return (a->parent() ? a->Row() : -1) < (b->parent() ? b->Row() : -1);
    });
    return rows;
}

// Both callbacks hold a pointer to this page, so the registry must not run them after the page is
// gone.
void TablesPage::RegisterCommands(platform::CommandRegistry& registry)
{
    registry.AddLayout([this](const platform::SettingsStore& store) { LoadLayout(store); },
                       [this](platform::SettingsStore& store) { SaveLayout(store); });
}

// Adding a widget to the layout makes the page its parent, which is why the parent tells whether
// the panel is already here; a second call changes nothing. The cast relies on the constructor
// having set a vertical box layout.
void TablesPage::ShowPanelBelow(QWidget* panel)
{
    if (panel && panel->parentWidget() != this)
        static_cast<QVBoxLayout*>(layout())->addWidget(panel, 1);
}

void TablesPage::LoadLayout(const platform::SettingsStore& store)
{
    platform::RestoreHeaderLayout(store, platform::layout::TablesKey, m_tableGrid->header());
    UpdateTblGridIdx();
}

void TablesPage::SaveLayout(platform::SettingsStore& store) const
{
    platform::SaveHeaderLayout(store, platform::layout::TablesKey, m_tableGrid->header());
}

// Builds the map between column names and logical numbers, and from it the sets of toggle and
// report columns that ToggleCell consults. Handlers call it freely because it returns at once
// while the column count is unchanged.
void TablesPage::UpdateTblGridIdx()
{
    // A column keeps its place in the model wherever the user or a stored layout moves it, so
    // the map, once made, stays true; it is made again only when the columns change.
    if (m_columns.Count() > 0 && m_columns.Count() == m_model->columnCount())
        return;
    m_columns.Update(m_model);
    m_toggleSet.clear();
    m_reportSet.clear();
    for (int column = 0; column < m_model->columnCount() && column <= 255; ++column) {
        const QString name = m_columns.NameAt(column);
        // The default column is a check column but stays out of the toggle set, since at most one
        // object may have it: ObjectToggle handles it in a branch of its own.
        if (IsTableGridCheckColumn(name) && name != QLatin1String("TableDefaultColumn"))
            m_toggleSet.insert(column);
        if (configuration::IsReportColumn(name))
            m_reportSet.insert(column);
    }
}

QString TablesPage::CellText(const TableGridRow* row, int column)
{
    return row && row->Model() ? row->Model()->Text(row, column) : QString();
}

void TablesPage::SetCellText(TableGridRow* row, int column, const QString& text) const
{
    m_model->SetText(row, column, text);
}

// Finds a category without regard to case, or null. ObjectRow builds on it but compares the
// object's name exactly, while FindTreeListNode ignores case at both levels.
TableGridRow* TablesPage::CategoryRow(const QString& text) const
{
    for (int i = 0; i < m_model->GroupCount(); ++i) {
        TableGridRow* row = m_model->Group(i);
        if (row->Name().compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return nullptr;
}

TableGridRow* TablesPage::ObjectRow(const QString& category, const QString& name) const
{
    TableGridRow* parent = CategoryRow(category);
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->Name() == name)
            return parent->child(i);
    }
    return nullptr;
}

void TablesPage::UpdateGroupCheck(int column)
{
    UpdateGroupColumns({column});
}

// Recounts every category check column in one pass over the rows. The view's update state is
// restored rather than switched on, so a caller that has already turned painting off keeps it off.
void TablesPage::UpdateGroupChecks()
{
    const bool enabled = m_tableGrid->updatesEnabled();
    m_tableGrid->setUpdatesEnabled(false);
    std::vector<int> columns;
    for (const char* name : TableGridGroupCheckColumns())
        columns.push_back(m_columns.Column(QLatin1String(name)));
    UpdateGroupColumns(columns);
    m_tableGrid->setUpdatesEnabled(enabled);
}

// Counts the ticked children per column and writes the category's cell from the result. With 3
// children, 3 ticked give "True", 2 give an empty text and 0 give "False"; a category without
// children gives "False" as well. Columns that were not found are negative and are skipped.
// Children are read through their cell texts, so those must be up to date before the call.
void TablesPage::UpdateGroupColumns(const std::vector<int>& columns)
{
    const QString trueText = QStringLiteral("True");
    std::vector<int> ticked(columns.size());
    for (int i = 0; i < m_model->GroupCount(); ++i) {
        TableGridRow* row = m_model->Group(i);
        std::fill(ticked.begin(), ticked.end(), 0);
        const int children = row->childCount();
        for (int c = 0; c < children; ++c) {
            const TableGridRow* child = row->child(c);
            for (size_t k = 0; k < columns.size(); ++k) {
                if (columns[k] >= 0 && m_model->Text(child, columns[k]) == trueText)
                    ++ticked[k];
            }
        }
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] < 0)
                continue;
            const QString text = children > 0 && ticked[k] == children ? trueText
                                 : ticked[k] > 0                       ? QString()
                                                                       : QStringLiteral("False");
            SetCellText(row, columns[k], text);
        }
    }
}

TableGridRow* TablesPage::FindTreeListNode(const QString& text, TableGridRow* parent) const
{
    if (!parent)
        return CategoryRow(text);
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->Name().compare(text, Qt::CaseInsensitive) == 0)
            return parent->child(i);
    }
    return nullptr;
}

// Gives an object's position counted over categories and objects together, as if all were
// expanded, starting at 0. With a first category of 2 objects, these are 1 and 2, the second
// category is 3 and its first object 4. Category names are not matched, and -1 means no object has
// the name.
int TablesPage::FindTreeListNodeIndex(const QString& text) const
{
    int flat = 0;
    for (int i = 0; i < m_model->GroupCount(); ++i) {
        TableGridRow* group = m_model->Group(i);
        ++flat;
        for (int c = 0; c < group->childCount(); ++c, ++flat) {
            if (group->child(c)->Name().compare(text, Qt::CaseInsensitive) == 0)
                return flat;
        }
    }
    return -1;
}

BVPProjectPtr TablesPage::Project() const
{
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

// Handlers test this one result instead of checking engine, database count and project themselves;
// null means there is nothing to edit.
BVPDatabasePtr TablesPage::Database() const
{
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    if (!engine || engine->DatabaseCount() <= 0 || !engine->Project())
        return nullptr;
    return engine->Project()->Database();
}

// For an object row this is the parent's name and for a category row its own, so rules keyed by
// category treat both alike.
QString TablesPage::CategoryOf(const TableGridRow* row) const
{
    if (!row)
        return QString();
    return (row->parent() ? row->parent() : row)->Name();
}

void TablesPage::ShowAgain(int id) const
{
    if (m_context.showAgainMessage)
        m_context.showAgainMessage(id, MsgDlgType::Information, QString());
}

// Brings the grid up to date with the engine, then moves the focus to the engine's current object.
// The settings are asked for only if the focus had to move; with no current object, or one already
// focused, it ends earlier.
void TablesPage::ShowTableGrid()
{
    if (m_model->GroupCount() == 0)
        return;
    UpdateTblGridIdx();
    {
        // The bookmark's scope closes before the current object is read below, so refreshing the
        // rows and reading that object stay separate steps.
        ContextBookmark bookmark(m_context);
        // The cells read the engine when they are shown: the rows only take their copies
        // (the sort text) again.
        if (m_context.refreshGridRows)
            m_context.refreshGridRows();
        else
            m_model->RefreshAll();
        UpdateGroupChecks();
    }
    platform::BestFitAllColumns(m_tableGrid);
    if (m_context.showTablesTab)
        m_context.showTablesTab();
    const BVPTablePtr current = m_context.currentTable ? m_context.currentTable() : nullptr;
    if (!current)
        return;
    TableGridRow* focused = CurrentRow();
    if (focused && focused->Name() == current->TblName())
        return;
    for (int i = 0; i < m_model->GroupCount(); ++i) {
        if (TableGridRow* row = FindTreeListNode(current->TblName(), m_model->Group(i))) {
            m_tableGrid->clearSelection();
            // The engine already has this object as current, so the row change must not select it
            // again or ask for the settings: that request is made once, after the loop.
            m_changeNodeAttached = false;
            SetCurrentRow(row);
            m_changeNodeAttached = true;
            break;
        }
    }
    emit ShowTableSettingsRequested();
}

// Carries a newly focused row to the rest of the editor. An object row becomes the engine's
// current object before the settings are requested, since they are filled from it. A category row
// leaves the current object alone, yet still requests the settings and is selected in the tree by
// its name with no object name.
void TablesPage::TableGridChangeNode(TableGridRow* node)
{
    if (!node)
        return;
    const QString name = node->Name();
    if (node->parent()) {
        if (const BVPDatabasePtr db = Database())
            db->Tables()->Select(name);
        if (m_context.updateStatusBar)
            m_context.updateStatusBar();
    }
    TableGridChangeCell(node);
    emit ShowTableSettingsRequested();
    if (m_context.selectTreeNode) {
        if (node->parent())
            m_context.selectTreeNode(CategoryOf(node), name);
        else
            m_context.selectTreeNode(name, QString());
    }
}

// Several rows can be selected only while the name column has the focus; in other columns a click
// is meant for one cell. It runs for moves within a row, so changing the row alone leaves the mode
// as it is.
void TablesPage::TableGridChangeColumn(TableGridRow* node, int column)
{
    m_tableGrid->setSelectionMode(column == m_columns.Column("TableNameColumn")
                                      ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
    TableGridChangeCell(node);
}

void TablesPage::TableGridChangeCell(TableGridRow* node)
{
    // The editors ask CellEditable when they would open; nothing is kept here.
    Q_UNUSED(node);
}

bool TablesPage::CellEditable(const TableGridRow* row, int column) const
{
    if (!row || column < 0)
        return false;
    return IsTableCellEditable(row->parent() == nullptr, CategoryOf(row), m_columns.NameAt(column));
}

// On a category row the pick goes to each child, both object and cell; on an object row only to
// itself. The name of the current object is taken first and selected again at the end, and
// painting is off meanwhile so that the rows change together.
void TablesPage::TableSearchColumnCloseUp(TableGridRow* row, const QString& value)
{
    const BVPDatabasePtr db = Database();
    if (!row || !db)
        return;
    const int column = m_columns.Column("TableSearchColumn");
    if (!row->parent()) {
        const QString current = db->Tables()->CurrentName();
        m_tableGrid->setUpdatesEnabled(false);
        SetCellText(row, column, value);
        for (int i = 0; i < row->childCount(); ++i) {
            if (const BVPTablePtr table = db->Tables()->Find(row->child(i)->Name()))
                table->SetTblSearchOption(value);
            SetCellText(row->child(i), column, value);
        }
        m_tableGrid->setUpdatesEnabled(true);
        if (!current.isEmpty())
            db->Tables()->Select(current);
        return;
    }
    if (const BVPTablePtr table = db->Tables()->Find(row->Name()))
        table->SetTblSearchOption(value);
    SetCellText(row, column, value);
}

// Edits the filter of the engine's current object, not of a row passed in, so the caller must have
// made the right one current. No result from the editor means no change; an empty filter is a
// result and is stored. The new text goes to the grid's current cell, or through setRow when
// another control asked.
void TablesPage::TableFilterColumnButtonClick(bool fromGrid,
                                              const std::function<void(const QString&)>& setRow)
{
    const BVPDatabasePtr db = Database();
    const BVPTablePtr table = db && m_context.currentTable ? m_context.currentTable() : nullptr;
    if (!table)
        return;
    const std::optional<QString> edited =
        EditFilter(window(), m_context, table->TblName(), table->TblFilter());
    if (!edited)
        return;
    const QString text = *edited;
    table->SetTblFilter(text);
    if (fromGrid) {
        if (TableGridRow* row = CurrentRow())
            SetCellText(row, m_columns.Column("TableFilterColumn"), text);
    } else if (setRow) {
        setRow(text);
    }
    if (m_context.showExpressionHint)
        m_context.showExpressionHint(text, 19);
}

// Writes one text cell to its object and tells whether it was taken. It runs for each keystroke
// with commit off and once more when the edit ends. Typing 12 into the number column writes 1 and
// then 12; a text that is no number is refused silently while typing and with a message on commit.
// Category rows, unknown objects and other columns return false. The cell itself is left to the
// caller.
bool TablesPage::TableGridEditChange(TableGridRow* row, int column, const QString& text,
                                     bool commit)
{
    UpdateTblGridIdx();
    const BVPDatabasePtr db = Database();
    if (!row || !db || !row->parent())
        return false;
    // Found without making it current, so the current table and field stay as they are.
    const BVPTablePtr table = db->Tables()->Find(row->Name());
    if (!table)
        return false;
    const QString name = m_columns.NameAt(column);
    if (name == QLatin1String("TableCaptionColumn")) {
        table->SetTblCaption(text);
    } else if (name == QLatin1String("TableFilterColumn")) {
        table->SetTblFilter(text);
    } else if (name == QLatin1String("TableQuickSearchDefColumn")) {
        table->SetTblBasicSearchDefault(text);
    } else if (name == QLatin1String("TableQuickSearchTypeColumn")) {
        table->SetTblBasicSearchType(CaptionToBasicSearchType(text, Qt::CaseInsensitive));
    } else if (name == QLatin1String("TableExtSearchFldPerRowColumn")) {
        // Written while typing only once the text is a number; a text that is none is refused
        // when the edit ends.
        int number = 0;
        if (!platform::TryTextToInt(text, number)) {
            if (commit)
                ShowError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            return false;
        }
        table->SetTblExtSearchFldPerRow(number);
    } else {
        return false;
    }
    return true;
}

// The row is focused before either editor opens, because both act on the current object and not on
// the row clicked. Category rows are ignored.
void TablesPage::TableGridDblClick(TableGridRow* row, int column)
{
    if (!row || !row->parent())
        return;
    UpdateTblGridIdx();
    if (column == m_columns.Column("TableFilterColumn")) {
        if (CurrentRow() != row)
            SetCurrentRow(row, column);
        // The grid's Filter column asks: the cell shows the new filter.
        TableFilterColumnButtonClick(true);
    }
    if (column == m_columns.Column("TableSortColumn") && sortEditor) {
        if (CurrentRow() != row)
            SetCurrentRow(row, column);
        sortEditor();
    }
}

void TablesPage::TableGridMouseUp(Qt::MouseButton button, const QPoint& viewportPos)
{
    UpdateTblGridIdx();
    const int column = m_tableGrid->columnAt(viewportPos.x());
    if (column < 0 || button != Qt::LeftButton)
        return;
    TableGridRow* row = m_model->RowOf(m_tableGrid->indexAt(viewportPos));
    if (!row)
        return;
    // The cell's text area: not the expand button or the indentation left of it.
    if (!m_tableGrid->visualRect(IndexOf(row, column)).contains(viewportPos))
        return;
    ToggleCell(row, column);
}

void TablesPage::TableGridHeaderMouseUp(Qt::MouseButton button, const QPoint& headerPos)
{
    UpdateTblGridIdx();
    const int column = m_tableGrid->header()->logicalIndexAt(headerPos);
    if (column < 0 || button != Qt::RightButton)
        return;
    // The column is focused at its visible position.
    const int focused = platform::GetAbsoluteColumnIndex(
        m_tableGrid->header(), platform::GetColumnVisibleIndex(m_tableGrid->header(), column));
    // NoUpdate moves the focus without touching the selection, so rows the user had selected stay
    // selected while the menu is open.
    if (TableGridRow* row = CurrentRow(); row && focused >= 0)
        m_tableGrid->selectionModel()->setCurrentIndex(IndexOf(row, focused),
                                                       QItemSelectionModel::NoUpdate);
    m_headerMenu->Popup(platform::GridHeaderMenu::TableGridTag, m_tableGrid, column, QCursor::pos(),
                        false);
}

// Every click on a cell ends up here. DecideTableToggle turns the row, its category and the column
// into an optional message and an action, and the two are independent: a message can be shown
// whether or not something is toggled. Without an objectKind callback the object counts as known.
void TablesPage::ToggleCell(TableGridRow* row, int column)
{
    if (!row || column < 0)
        return;
    // The click focuses the cell first; a new row becomes the current object.
    if (CurrentRow() != row || CurrentColumn() != column)
        SetCurrentRow(row, column);
    const QString columnName = m_columns.NameAt(column);
    const QString name = row->Name();
    const bool known = m_context.objectKind ? m_context.objectKind(name) > 0 : true;
    const ToggleDecision decision =
        DecideTableToggle(row->parent() == nullptr, CategoryOf(row), IsToggleColumn(column),
                          IsReportColumn(column), known);
    if (decision.message)
        ShowAgain(decision.message);
    if (decision.action == ToggleAction::GroupToggle)
        GroupToggle(row, column, columnName);
    else if (decision.action == ToggleAction::ObjectToggle)
        ObjectToggle(row, column, columnName);
    if (row->parent() && m_context.updateStatusBar)
        m_context.updateStatusBar();
}

// Tells the user when a ticked option lacks something it relies on, such as a sender or recipient
// address. It returns nothing and so cannot stop the toggle. A null table skips the check that
// needs one particular object.
void TablesPage::RunChecks(int check, const BVPTablePtr& table) const
{
    const BVPProjectPtr project = Project();
    if (!project)
        return;
    switch (ToggleCheck(check)) {
    case ToggleCheck::Email:
        if (project->SenderEmail().trimmed().isEmpty() ||
            project->RecipientEmail().trimmed().isEmpty())
            ShowAgain(23);
        break;
    case ToggleCheck::Audit:
        if (project->AuditTrailFolder().trimmed().isEmpty())
            ShowAgain(24);
        break;
    case ToggleCheck::Captcha:
        if (!project->Extensions() || !project->Extensions()->Exists(QStringLiteral("CAPTCHA")))
            ShowAgain(32);
        break;
    case ToggleCheck::MultiUpdateFields:
        if (table && !HasMultiUpdateField(*table))
            ShowAgain(29);
        break;
    case ToggleCheck::None:
        break;
    }
}

// Gives one value to the whole category. An empty or "False" cell turns everything on and only
// "True" turns it off, so with 2 of 3 children ticked the first click ticks all 3 and the second
// clears them. Children whose object isn't found are passed over.
void TablesPage::GroupToggle(TableGridRow* row, int column, const QString& columnName)
{
    const BVPDatabasePtr db = Database();
    const ToggleColumn* entry = FindToggleColumn(columnName);
    if (!db || !entry)
        return;
    const QString remembered = db->Tables()->CurrentName();
    const QString cell = CellText(row, column);
    const bool on = cell.isEmpty() || cell == False;
    SetCellText(row, column, BoolText(on));
    const QString category = CategoryOf(row);
    if (on) {
        if (entry->viewWarningGroup &&
            (category == QLatin1String("Views") || category == QLatin1String("Custom Views")))
            ShowAgain(6);
        // The multi-update check looks at the fields of one object, so it is left to ObjectToggle.
        if (entry->check != ToggleCheck::MultiUpdateFields)
            RunChecks(int(entry->check), nullptr);
    }
    // Some columns pull another along for a given value: the coupled column then receives the same
    // value in each object and cell. An empty name means nothing is coupled.
    const QString coupled = CoupledColumn(columnName, on);
    const int coupledColumn = coupled.isEmpty() ? -1 : m_columns.Column(coupled);
    const ToggleColumn* coupledEntry = coupled.isEmpty() ? nullptr : FindToggleColumn(coupled);
    // Each child's object by its name, found once for the whole category.
    QHash<QString, BVPTablePtr> byName;
    for (const BVPTablePtr& table : db->Tables()->items())
        byName.insert(table->TblName(), table);
    for (int i = 0; i < row->childCount(); ++i) {
        TableGridRow* child = row->child(i);
        const QString& name = child->Name();
        BVPTablePtr table = byName.value(name);
        if (!table)
            table = db->Tables()->Find(name);
        if (!table)
            continue;
        table->SetProperty(QLatin1String(entry->property), on);
        SetCellText(child, column, BoolText(on));
        if (coupledEntry) {
            table->SetProperty(QLatin1String(coupledEntry->property), on);
            SetCellText(child, coupledColumn, BoolText(on));
        }
    }
    // The clicked column's category cell was written at the start, so only the coupled column
    // still needs its summary recounted.
    if (coupledColumn >= 0)
        UpdateGroupCheck(coupledColumn);
    if (columnName == QLatin1String("TableGenerateColumn") && m_context.updateTreeChecks)
        m_context.updateTreeChecks(QString());
    if (!remembered.isEmpty())
        db->Tables()->Select(remembered);
    if (m_context.updateStatusBar)
        m_context.updateStatusBar();
}

// Toggles a single object's cell. The object is made current for the work and the one that was
// current before is selected again at the end. It handles three cases: the default flag, the
// ordinary toggle columns with their warnings and coupling, and the filter and sort columns, which
// only explain why some categories don't support them.
void TablesPage::ObjectToggle(TableGridRow* row, int column, const QString& columnName)
{
    const BVPDatabasePtr db = Database();
    const BVPProjectPtr project = Project();
    if (!db || !project)
        return;
    const QString remembered = db->Tables()->CurrentName();
    const QString name = row->Name();
    if (!db->Tables()->Select(name))
        return;
    const BVPTablePtr table =
        m_context.currentTable ? m_context.currentTable() : db->Tables()->Current();
    if (!table)
        return;
    const QString kind = table->TblType();
    // Tables and views are loaded before their first toggle; other kinds go straight on.
    if ((kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW")) && !table->TblLoaded()) {
        if (m_context.loadTable)
            m_context.loadTable(name);
        // The callback is called without a test because Database() gave a result above, which it
        // can do only when the callback is set.
        const BVPPtr engine = m_context.engine();
        const QString error = engine ? engine->LastError() : QString();
        if (!error.isEmpty()) {
            // Nothing is toggled; the clicked object stays current.
            ShowError(error);
            return;
        }
        if (m_context.updateTableNode)
            m_context.updateTableNode(table, false);
    }

    const ToggleColumn* entry = FindToggleColumn(columnName);
    if (columnName == QLatin1String("TableDefaultColumn")) {
        // At most one object is the default. The cell shows the engine's flag, so it is read
        // before every flag is cleared.
        const bool on = CellText(row, column) != True;
        // The engine's tables are numbered from 1 up to and including the count.
        for (int i = 1; i <= db->TableCount(); ++i) {
            if (const BVPTablePtr other = db->TableAt(i))
                other->SetTblDefault(false);
        }
        db->Tables()->Select(name);
        // The flag is set after the loop has cleared it everywhere, this object included. Clicking
        // the object that is already the default gives off, which leaves no default at all.
        table->SetTblDefault(on);
        SetCellText(row, column, BoolText(on));
        // Only a new default makes other cells wrong. When the flag was switched off, the clicked
        // cell was the ticked one, so there is nothing else to clear.
        if (on) {
            for (int g = 0; g < m_model->GroupCount(); ++g) {
                TableGridRow* group = m_model->Group(g);
                for (int c = 0; c < group->childCount(); ++c) {
                    if (group->child(c) != row)
                        SetCellText(group->child(c), column, False);
                }
            }
        }
    } else if (entry && IsToggleColumn(column)) {
        const bool on = CellText(row, column) != True;
        const bool view = kind == QLatin1String("VIEW") || kind == QLatin1String("CUSTOMVIEW");
        // The object's warning is shown but does not prevent it from being ticked for generation.
        if (columnName == QLatin1String("TableGenerateColumn") && on &&
            !table->TblWarning().isEmpty())
            ShowError(table->TblWarning());
        table->SetProperty(QLatin1String(entry->property), on);
        SetCellText(row, column, BoolText(on));
        if (on && entry->viewWarningObject && view)
            ShowAgain(6);
        if (on)
            RunChecks(int(entry->check), table);
        // The category's summary is counted from the cell texts, so it comes after the object's
        // own cell is written.
        UpdateGroupCheck(column);
        const QString coupled = CoupledColumn(columnName, on);
        if (const ToggleColumn* coupledEntry =
                coupled.isEmpty() ? nullptr : FindToggleColumn(coupled)) {
            const int coupledColumn = m_columns.Column(coupled);
            table->SetProperty(QLatin1String(coupledEntry->property), on);
            SetCellText(row, coupledColumn, BoolText(on));
            UpdateGroupCheck(coupledColumn);
        }
        if (columnName == QLatin1String("TableGenerateColumn") && m_context.updateTreeChecks)
            m_context.updateTreeChecks(table->TblName());
    } else if (columnName == QLatin1String("TableFilterColumn")) {
        if (CategoryOf(row) == QLatin1String("Reports"))
            ShowInformation(QStringLiteral(
                "Report does not support Filter, but you can setup Filter in the source table."));
    } else if (columnName == QLatin1String("TableSortColumn")) {
        if (CategoryOf(row) == QLatin1String("Custom Views"))
            ShowInformation(QStringLiteral("Custom View does not support Sort, you should use an "
                                           "ORDER BY clause in your SQL."));
    }
    if (!remembered.isEmpty())
        db->Tables()->Select(remembered);
}

// Rows may be dropped only on an object of their own category. Category rows have no parent and
// the target must have one, so categories cannot be dragged. Only the first row is compared;
// TableGridDragDrop passes over selected rows from other categories.
bool TablesPage::TableGridDragOver(const QList<TableGridRow*>& rows, TableGridRow* target) const
{
    if (rows.isEmpty() || !target || !target->parent())
        return false;
    return target->parent() == rows.first()->parent();
}

void TablesPage::TableGridDragDrop(QList<TableGridRow*> rows, TableGridRow* target)
{
    if (rows.isEmpty())
        return;
    TableGridRow* group = rows.first()->parent();
    if (group && (!target || target->parent() == group)) {
        // The rows are moved in the order they have in the grid, whatever order the caller gave;
        // the list is a copy, so sorting it does not affect the caller.
        std::sort(rows.begin(), rows.end(),
                  [](const TableGridRow* a, const TableGridRow* b) { return a->Row() < b->Row(); });
        // Moving rows can shift the current index, and each shift would select another object and
        // refill the settings. The guard attaches the handler again however the block is left, and
        // TableGridChangeNode is then called once by hand.
        m_changeNodeAttached = false;
        const auto attach = qScopeGuard([this] { m_changeNodeAttached = true; });
        for (TableGridRow* row : rows) {
            if (row == target || row->parent() != group)
                continue;
            m_model->MoveRow(row, target);
            m_tableGrid->selectionModel()->select(IndexOf(row), QItemSelectionModel::Deselect |
                                                                    QItemSelectionModel::Rows);
        }
    }
    // The engine takes the new order before the tree is told to reorder, further down. This also
    // runs when no row was moved.
    SaveTableOrder();
    // Pending events are handled before the focused row is read, with user input held back so that
    // no click or key can start another action halfway through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (TableGridRow* focused = CurrentRow()) {
        TableGridChangeNode(focused);
        if (focused->parent()) {
            if (m_context.updateTreeViewOrder)
                m_context.updateTreeViewOrder(CategoryOf(focused));
            if (m_context.updateTreeChecks)
                m_context.updateTreeChecks(QString());
        }
    }
}

// Carries the grid's row order into the engine, category by category. Each category's objects are
// collected with their present order numbers, the numbers are reassigned in row order, and the
// engine is sorted once at the end, when all categories are done. Without a current object nothing
// is saved.
void TablesPage::SaveTableOrder()
{
    const BVPDatabasePtr db = Database();
    if (!db || !(m_context.currentTable ? m_context.currentTable() : db->Tables()->Current()))
        return;
    ContextBookmark bookmark(m_context);
    // The engine's objects by name, found once for every row.
    QHash<QString, BVPTablePtr> byName;
    const std::vector<BVPTablePtr>& objects = db->Tables()->items();
    byName.reserve(qsizetype(objects.size()));
    // Inserting a name again replaces the earlier entry, so walking backwards leaves the first
    // object of that name in the map.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        byName.insert((*it)->TblName(), *it);
    for (int g = 0; g < m_model->GroupCount(); ++g) {
        TableGridRow* group = m_model->Group(g);
        // Only the objects found get numbers, each its own: a row whose object is gone takes
        // none, so the others keep the set of numbers they had.
        std::vector<BVPTablePtr> tables;
        std::vector<qint64> numbers;
        tables.reserve(size_t(group->childCount()));
        numbers.reserve(size_t(group->childCount()));
        for (int c = 0; c < group->childCount(); ++c) {
            const QString& name = group->child(c)->Name();
            BVPTablePtr table = byName.value(name);
            if (!table)
                table = db->Tables()->Find(name);
            if (table) {
                // Both lists grow together, so one index means the same object in each. The loop
                // after ReassignedOrder depends on this and on getting back as many numbers as it
                // handed in.
                tables.push_back(table);
                numbers.push_back(table->TblOrder());
            }
        }
        numbers = ReassignedOrder(std::move(numbers));
        for (size_t i = 0; i < tables.size(); ++i)
            tables[i]->SetTblOrder(numbers[i]);
    }
    db->Tables()->SortByOrder();
}

// Sets or clears generation for each of the engine's tables and then selects the former current
// object again. It changes the engine only: the category cells are not recounted here, so a caller
// showing the grid has to refresh it, for instance through ShowTableGrid.
void TablesPage::SetAllTable(bool gen)
{
    const BVPDatabasePtr db = Database();
    if (!db)
        return;
    const QString remembered = db->Tables()->CurrentName();
    for (int i = 1; i <= db->TableCount(); ++i) {
        if (const BVPTablePtr table = db->TableAt(i))
            table->SetTblGen(gen);
    }
    if (!remembered.isEmpty())
        db->Tables()->Select(remembered);
}

} // namespace brimvale::configuration
