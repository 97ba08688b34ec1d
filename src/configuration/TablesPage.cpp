#include "configuration/TablesPage.h"

#include "configuration/SQLBuilderForm.h"
#include "configuration/TableRules.h"
#include "engine/BVP.h"
#include "platform/Numbers.h"
#include "platform/gui/BandHeader.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brimvale::configuration
{

namespace
{

Qt::CheckState CheckStateOf(const QString& text)
{
    if (text == QLatin1String("True"))
        return Qt::Checked;
    return text.isEmpty() ? Qt::PartiallyChecked : Qt::Unchecked;
}

const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");

QString BoolText(bool value)
{
    return value ? True : False;
}

// The grid: mouse releases, double clicks and drops go to the page's handlers.
class TableGridView : public QTreeWidget
{
public:
    explicit TableGridView(TablesPage* page) : m_page(page) {}
    using QTreeWidget::itemFromIndex;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTreeWidget::mouseReleaseEvent(event);
        const Qt::MouseButton button = event->button();
        const QPoint pos = event->position().toPoint();
        platform::RunGuarded([&] { m_page->TableGridMouseUp(button, pos); });
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        platform::RunGuarded([&] { m_page->TableGridDblClick(itemAt(pos), columnAt(pos.x())); });
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->source() == this &&
            m_page->TableGridDragOver(selectedItems(), itemAt(event->position().toPoint())))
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
        event->accept();
        const QPoint pos = event->position().toPoint();
        platform::RunGuarded([&] { m_page->TableGridDragDrop(selectedItems(), itemAt(pos)); });
    }

private:
    TablesPage* m_page;
};

// The in-place editors of the text, pick and spin cells. Check cells have none: a click
// toggles them (TableGridMouseUp).
class TableGridDelegate : public QStyledItemDelegate
{
public:
    TableGridDelegate(TablesPage* page, TableGridView* view)
        : QStyledItemDelegate(view), m_page(page), m_view(view)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        QTreeWidgetItem* row = m_view->itemFromIndex(index);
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
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        QObject::connect(
            edit, &QLineEdit::textEdited, edit,
            platform::Guarded<const QString&>([this, row, column](const QString& text) {
                m_page->TableGridEditChange(row, column, text, false);
            }));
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
        const QString text = TablesPage::CellText(m_view->itemFromIndex(index), index.column());
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(box->findText(text));
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        platform::RunGuarded([&] { Commit(editor, index); });
    }

private:
    void Commit(QWidget* editor, const QModelIndex& index) const
    {
        QTreeWidgetItem* row = m_view->itemFromIndex(index);
        const int column = index.column();
        const QString text = qobject_cast<QComboBox*>(editor)
                                 ? qobject_cast<QComboBox*>(editor)->currentText()
                                 : qobject_cast<QLineEdit*>(editor)->text();
        if (qobject_cast<QComboBox*>(editor)) {
            m_page->SetCellText(row, column, text);
            return;
        }
        if (m_page->TableGridEditChange(row, column, text, true))
            m_page->SetCellText(row, column, text);
        if (m_page->Columns().NameAt(column) == QLatin1String("TableQuickSearchDefColumn") &&
            m_page->Context().showExpressionHint)
            m_page->Context().showExpressionHint(text, 43);
    }

    TablesPage* m_page;
    TableGridView* m_view;
};

} // namespace

TablesPage::TablesPage(QWidget* parent)
    : QWidget(parent), m_tableGrid(new TableGridView(this)), m_headerMenu(new QMenu(this))
{
    setObjectName("TabTables");
    m_tableGrid->setObjectName("TableGrid");
    SetupGridColumns(m_tableGrid, TableGridColumns());
    m_tableGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableGrid->setUniformRowHeights(true);
    m_tableGrid->setEditTriggers(QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    m_tableGrid->setItemDelegate(
        new TableGridDelegate(this, static_cast<TableGridView*>(m_tableGrid)));
    m_tableGrid->setDragEnabled(true);
    m_tableGrid->setAcceptDrops(true);
    m_tableGrid->setDragDropMode(QAbstractItemView::DragDrop);
    m_tableGrid->setAutoScroll(true);
    m_tableGrid->header()->setSectionsMovable(true);
    m_tableGrid->header()->setFirstSectionMovable(false);
    m_tableGrid->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Best fit measures the rows on screen and a page around them, not every row of a large
    // project.
    m_tableGrid->header()->setResizeContentsPrecision(100);

    const auto columns = TableGridColumns();
    m_bands = new platform::BandHeader(
        m_tableGrid->header(),
        [columns](int logical) {
            return logical >= 0 && size_t(logical) < columns.size()
                       ? QString::fromLatin1(columns[size_t(logical)].band)
                       : QString();
        },
        this);
    connect(m_tableGrid->horizontalScrollBar(), &QScrollBar::valueChanged, m_bands,
            [this] { m_bands->update(); });

    m_headerMenu->setObjectName("FieldGridPopupMenu");
    QAction* selectAll = m_headerMenu->addAction(tr("&Select all"));
    QAction* unselectAll = m_headerMenu->addAction(tr("&Unselect all"));
    selectAll->setEnabled(false); // not for the table grid
    unselectAll->setEnabled(false);
    m_headerMenu->addSeparator();
    QAction* bestFit = m_headerMenu->addAction(tr("&Best fit column"));
    bestFit->setObjectName("Bestfit1");
    connect(bestFit, &QAction::triggered, this, platform::Guarded<>([this] {
                if (m_headerColumn >= 0)
                    m_tableGrid->resizeColumnToContents(m_headerColumn);
            }));
    QAction* bestFitAll = m_headerMenu->addAction(tr("Best &fit all columns"));
    bestFitAll->setObjectName("Bestfit2");
    connect(bestFitAll, &QAction::triggered, this, [this] {
        for (int column = 0; column < m_tableGrid->columnCount(); ++column)
            m_tableGrid->resizeColumnToContents(column);
    });
    QAction* autoWidth = m_headerMenu->addAction(tr("&Auto width"));
    autoWidth->setObjectName("dxBarBtnAutoWidth");
    connect(autoWidth, &QAction::triggered, this, [this] {
        const int count = m_tableGrid->columnCount();
        const int width = m_tableGrid->viewport()->width();
        for (int column = 0; count > 0 && column < count; ++column)
            m_tableGrid->setColumnWidth(column, std::max(20, width / count));
    });
    connect(m_tableGrid->header(), &QHeaderView::customContextMenuRequested, this,
            platform::Guarded<const QPoint&>(
                [this](const QPoint& pos) { TableGridHeaderMouseUp(Qt::RightButton, pos); }));

    // Check cells are toggled by the page's rules only, never by the item itself; rows may come
    // with their children already attached.
    connect(m_tableGrid->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                std::function<void(QTreeWidgetItem*)> prepare = [&](QTreeWidgetItem* item) {
                    item->setFlags((item->flags() | Qt::ItemIsEditable) & ~Qt::ItemIsUserCheckable);
                    for (int c = 0; c < item->childCount(); ++c)
                        prepare(item->child(c));
                };
                auto* view = static_cast<TableGridView*>(m_tableGrid);
                for (int i = first; i <= last; ++i) {
                    if (QTreeWidgetItem* item =
                            view->itemFromIndex(m_tableGrid->model()->index(i, 0, parent)))
                        prepare(item);
                }
            });
    connect(m_tableGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            platform::Guarded<const QModelIndex&, const QModelIndex&>(
                [this](const QModelIndex& current, const QModelIndex& previous) {
                    QTreeWidgetItem* item =
                        static_cast<TableGridView*>(m_tableGrid)->itemFromIndex(current);
                    if (!item)
                        return;
                    if (current.row() != previous.row() || current.parent() != previous.parent()) {
                        if (m_changeNodeAttached)
                            TableGridChangeNode(item);
                    } else if (current.column() != previous.column()) {
                        TableGridChangeColumn(item, current.column());
                    }
                }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bands);
    layout->addWidget(m_tableGrid);
    UpdateTblGridIdx();
}

void TablesPage::UpdateTblGridIdx()
{
    m_rowNames.clear();
    m_rowColumns.clear();
    m_columns.Update(m_tableGrid);
    m_checkColumns.assign(size_t(m_tableGrid->columnCount()), false);
    m_toggleSet.clear();
    m_reportSet.clear();
    for (int column = 0; column < m_tableGrid->columnCount(); ++column) {
        const QString name = m_columns.NameAt(column);
        m_checkColumns[size_t(column)] = IsTableGridCheckColumn(name);
        if (column > 255)
            continue;
        if (IsTableGridCheckColumn(name) && name != QLatin1String("TableDefaultColumn"))
            m_toggleSet.insert(column);
        if (configuration::IsReportColumn(name))
            m_reportSet.insert(column);
    }
}

QString TablesPage::CellText(const QTreeWidgetItem* row, int column)
{
    if (!row || column < 0)
        return QString();
    // A check-box cell keeps its text as its check state only.
    const QVariant state = row->data(column, Qt::CheckStateRole);
    if (!state.isValid())
        return row->text(column);
    switch (Qt::CheckState(state.toInt())) {
    case Qt::Checked:
        return QStringLiteral("True");
    case Qt::Unchecked:
        return QStringLiteral("False");
    default:
        return QString();
    }
}

void TablesPage::SetCellText(QTreeWidgetItem* row, int column, const QString& text) const
{
    if (!row || column < 0)
        return;
    if (IsCheckColumn(column)) {
        row->setData(column, Qt::CheckStateRole, CheckStateOf(text));
    } else {
        row->setText(column, text);
    }
}

void TablesPage::WriteRow(QTreeWidgetItem* row,
                          std::span<const std::pair<const char*, QString>> texts) const
{
    // Rows are written by the thousand with the same names in the same order: the columns of
    // the names are looked up once per order.
    if (m_rowNames.size() != texts.size() ||
        !std::equal(texts.begin(), texts.end(), m_rowNames.begin(),
                    [](const auto& text, const char* name) { return text.first == name; })) {
        m_rowNames.clear();
        m_rowColumns.clear();
        for (const auto& text : texts) {
            m_rowNames.push_back(text.first);
            m_rowColumns.push_back(m_columns.Column(QLatin1String(text.first)));
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        SetCellText(row, m_rowColumns[i], texts[i].second);
}

QTreeWidgetItem* TablesPage::CategoryRow(const QString& text) const
{
    const int nameColumn = m_columns.Column("TableNameColumn");
    for (int i = 0; i < m_tableGrid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_tableGrid->topLevelItem(i);
        if (CellText(row, nameColumn).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return nullptr;
}

QTreeWidgetItem* TablesPage::ObjectRow(const QString& category, const QString& name) const
{
    QTreeWidgetItem* parent = CategoryRow(category);
    if (!parent)
        return nullptr;
    const int nameColumn = m_columns.Column("TableNameColumn");
    for (int i = 0; i < parent->childCount(); ++i) {
        if (CellText(parent->child(i), nameColumn) == name)
            return parent->child(i);
    }
    return nullptr;
}

void TablesPage::UpdateGroupCheck(int column)
{
    UpdateGroupColumns({column});
}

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

void TablesPage::UpdateGroupColumns(const std::vector<int>& columns)
{
    std::vector<int> ticked(columns.size());
    for (int i = 0; i < m_tableGrid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_tableGrid->topLevelItem(i);
        std::fill(ticked.begin(), ticked.end(), 0);
        const int children = row->childCount();
        for (int c = 0; c < children; ++c) {
            const QTreeWidgetItem* child = row->child(c);
            for (size_t k = 0; k < columns.size(); ++k) {
                if (columns[k] >= 0 &&
                    child->data(columns[k], Qt::CheckStateRole).toInt() == Qt::Checked)
                    ++ticked[k];
            }
        }
        for (size_t k = 0; k < columns.size(); ++k) {
            if (columns[k] < 0)
                continue;
            const QString text = children > 0 && ticked[k] == children ? QStringLiteral("True")
                                 : ticked[k] > 0                       ? QString()
                                                                       : QStringLiteral("False");
            SetCellText(row, columns[k], text);
        }
    }
}

QTreeWidgetItem* TablesPage::FindTreeListNode(const QString& text, QTreeWidgetItem* parent) const
{
    const int nameColumn = m_columns.Column("TableNameColumn");
    if (!parent) {
        for (int i = 0; i < m_tableGrid->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = m_tableGrid->topLevelItem(i);
            if (CellText(row, nameColumn).compare(text, Qt::CaseInsensitive) == 0)
                return row;
        }
        return nullptr;
    }
    for (int i = 0; i < parent->childCount(); ++i) {
        if (CellText(parent->child(i), nameColumn).compare(text, Qt::CaseInsensitive) == 0)
            return parent->child(i);
    }
    return nullptr;
}

int TablesPage::FindTreeListNodeIndex(const QString& text) const
{
    const int nameColumn = m_columns.Column("TableNameColumn");
    int flat = 0;
    for (int i = 0; i < m_tableGrid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = m_tableGrid->topLevelItem(i);
        ++flat;
        for (int c = 0; c < group->childCount(); ++c, ++flat) {
            if (CellText(group->child(c), nameColumn).compare(text, Qt::CaseInsensitive) == 0)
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

BVPDatabasePtr TablesPage::Database() const
{
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    if (!engine || engine->DatabaseCount() <= 0 || !engine->Project())
        return nullptr;
    return engine->Project()->Database();
}

QString TablesPage::CategoryOf(const QTreeWidgetItem* row) const
{
    if (!row)
        return QString();
    const QTreeWidgetItem* group = row->parent() ? row->parent() : row;
    return CellText(group, m_columns.Column("TableNameColumn"));
}

void TablesPage::ShowAgain(int id) const
{
    if (m_context.showAgainMessage)
        m_context.showAgainMessage(id, MsgDlgType::Information, QString());
}

void TablesPage::ShowTableGrid()
{
    if (m_tableGrid->topLevelItemCount() == 0)
        return;
    UpdateTblGridIdx();
    {
        ContextBookmark bookmark(m_context);
        if (m_context.refreshGridRows)
            m_context.refreshGridRows();
        UpdateGroupChecks();
    }
    for (int column = 0; column < m_tableGrid->columnCount(); ++column)
        m_tableGrid->resizeColumnToContents(column);
    if (m_context.showTablesTab)
        m_context.showTablesTab();
    const BVPTablePtr current = m_context.currentTable ? m_context.currentTable() : nullptr;
    if (!current)
        return;
    QTreeWidgetItem* focused = m_tableGrid->currentItem();
    const int nameColumn = m_columns.Column("TableNameColumn");
    if (focused && CellText(focused, nameColumn) == current->TblName())
        return;
    for (int i = 0; i < m_tableGrid->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* row =
                FindTreeListNode(current->TblName(), m_tableGrid->topLevelItem(i))) {
            m_tableGrid->clearSelection();
            m_changeNodeAttached = false;
            m_tableGrid->setCurrentItem(row);
            m_changeNodeAttached = true;
            break;
        }
    }
    emit ShowTableSettingsRequested();
}

void TablesPage::TableGridChangeNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const int nameColumn = m_columns.Column("TableNameColumn");
    const QString name = CellText(node, nameColumn);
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

void TablesPage::TableGridChangeColumn(QTreeWidgetItem* node, int column)
{
    m_tableGrid->setSelectionMode(column == m_columns.Column("TableNameColumn")
                                      ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
    TableGridChangeCell(node);
}

void TablesPage::TableGridChangeCell(QTreeWidgetItem* node)
{
    // The editors ask CellEditable when they would open; nothing is kept here.
    Q_UNUSED(node);
}

bool TablesPage::CellEditable(const QTreeWidgetItem* row, int column) const
{
    if (!row || column < 0)
        return false;
    return IsTableCellEditable(row->parent() == nullptr, CategoryOf(row), m_columns.NameAt(column));
}

void TablesPage::TableSearchColumnCloseUp(QTreeWidgetItem* row, const QString& value)
{
    const BVPDatabasePtr db = Database();
    if (!row || !db)
        return;
    const int column = m_columns.Column("TableSearchColumn");
    const int nameColumn = m_columns.Column("TableNameColumn");
    if (!row->parent()) {
        const QString current = db->Tables()->CurrentName();
        m_tableGrid->setUpdatesEnabled(false);
        SetCellText(row, column, value);
        for (int i = 0; i < row->childCount(); ++i) {
            SetCellText(row->child(i), column, value);
            if (const BVPTablePtr table = db->Tables()->Find(CellText(row->child(i), nameColumn)))
                table->SetTblSearchOption(value);
        }
        m_tableGrid->setUpdatesEnabled(true);
        if (!current.isEmpty())
            db->Tables()->Select(current);
        return;
    }
    SetCellText(row, column, value);
    if (const BVPTablePtr table = db->Tables()->Find(CellText(row, nameColumn)))
        table->SetTblSearchOption(value);
}

void TablesPage::TableFilterColumnButtonClick(bool fromGrid,
                                              const std::function<void(const QString&)>& setRow)
{
    const BVPDatabasePtr db = Database();
    const BVPTablePtr table = db && m_context.currentTable ? m_context.currentTable() : nullptr;
    if (!table)
        return;
    TSQLBuilderForm form(window());
    QStringList fields;
    for (const BVPFieldPtr& field : table->Fields()->items()) {
        if (field->FldSupported())
            fields << field->FldName();
    }
    form.SetTable(table->TblName(), fields, db->QuoteStart(), db->QuoteEnd());
    form.mmWhere()->setPlainText(table->TblFilter());
    if (ExecDialog(m_context, form) != QDialog::Accepted)
        return;
    const QString text = form.mmWhere()->toPlainText().trimmed();
    if (fromGrid) {
        if (QTreeWidgetItem* row = m_tableGrid->currentItem())
            SetCellText(row, m_columns.Column("TableFilterColumn"), text);
    } else if (setRow) {
        setRow(text);
    }
    table->SetTblFilter(text);
    if (m_context.showExpressionHint)
        m_context.showExpressionHint(text, 19);
}

bool TablesPage::TableGridEditChange(QTreeWidgetItem* row, int column, const QString& text,
                                     bool commit)
{
    UpdateTblGridIdx();
    const BVPDatabasePtr db = Database();
    if (!row || !db || !row->parent())
        return false;
    ContextBookmark bookmark(m_context);
    const BVPTablePtr table = db->Table(CellText(row, m_columns.Column("TableNameColumn")));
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

void TablesPage::TableGridDblClick(QTreeWidgetItem* row, int column)
{
    if (!row || !row->parent())
        return;
    UpdateTblGridIdx();
    if (column == m_columns.Column("TableFilterColumn")) {
        if (m_tableGrid->currentItem() != row)
            m_tableGrid->setCurrentItem(row, column);
        // The grid's Filter column asks: the cell shows the new filter.
        TableFilterColumnButtonClick(true);
    }
    // The Sort column opens the sort editor, which comes with the reports' sort settings.
}

void TablesPage::TableGridMouseUp(Qt::MouseButton button, const QPoint& viewportPos)
{
    UpdateTblGridIdx();
    const int column = m_tableGrid->columnAt(viewportPos.x());
    if (column < 0 || button != Qt::LeftButton)
        return;
    QTreeWidgetItem* row = m_tableGrid->itemAt(viewportPos);
    if (!row)
        return;
    ToggleCell(row, column);
}

void TablesPage::TableGridHeaderMouseUp(Qt::MouseButton button, const QPoint& headerPos)
{
    UpdateTblGridIdx();
    const int column = m_tableGrid->header()->logicalIndexAt(headerPos);
    if (column < 0 || button != Qt::RightButton)
        return;
    if (QTreeWidgetItem* row = m_tableGrid->currentItem())
        m_tableGrid->setCurrentItem(row, column);
    m_headerColumn = column;
    m_headerMenu->setProperty("tag", 2);
    if (isVisible())
        m_headerMenu->popup(QCursor::pos());
}

void TablesPage::ToggleCell(QTreeWidgetItem* row, int column)
{
    if (!row || column < 0)
        return;
    // The click focuses the cell first; a new row becomes the current object.
    if (m_tableGrid->currentItem() != row || m_tableGrid->currentColumn() != column)
        m_tableGrid->setCurrentItem(row, column);
    const QString columnName = m_columns.NameAt(column);
    const QString name = CellText(row, m_columns.Column("TableNameColumn"));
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

void TablesPage::GroupToggle(QTreeWidgetItem* row, int column, const QString& columnName)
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
        if (entry->check != ToggleCheck::MultiUpdateFields)
            RunChecks(int(entry->check), nullptr);
    }
    const QString coupled = CoupledColumn(columnName, on);
    const int coupledColumn = coupled.isEmpty() ? -1 : m_columns.Column(coupled);
    const ToggleColumn* coupledEntry = coupled.isEmpty() ? nullptr : FindToggleColumn(coupled);
    const int nameColumn = m_columns.Column("TableNameColumn");
    // Each child's object by its name, found once for the whole category.
    QHash<QString, BVPTablePtr> byName;
    for (const BVPTablePtr& table : db->Tables()->items())
        byName.insert(table->TblName(), table);
    for (int i = 0; i < row->childCount(); ++i) {
        QTreeWidgetItem* child = row->child(i);
        const QString name = CellText(child, nameColumn);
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
    if (coupledColumn >= 0)
        UpdateGroupCheck(coupledColumn);
    if (columnName == QLatin1String("TableGenerateColumn") && m_context.updateTreeChecks)
        m_context.updateTreeChecks(QString());
    if (!remembered.isEmpty())
        db->Tables()->Select(remembered);
    if (m_context.updateStatusBar)
        m_context.updateStatusBar();
}

void TablesPage::ObjectToggle(QTreeWidgetItem* row, int column, const QString& columnName)
{
    const BVPDatabasePtr db = Database();
    const BVPProjectPtr project = Project();
    if (!db || !project)
        return;
    const QString remembered = db->Tables()->CurrentName();
    const QString name = CellText(row, m_columns.Column("TableNameColumn"));
    if (!db->Tables()->Select(name))
        return;
    const BVPTablePtr table =
        m_context.currentTable ? m_context.currentTable() : db->Tables()->Current();
    if (!table)
        return;
    const QString kind = table->TblType();
    if ((kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW")) && !table->TblLoaded()) {
        if (m_context.loadTable)
            m_context.loadTable(name);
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
        // At most one object is the default.
        for (int i = 1; i <= db->TableCount(); ++i) {
            if (const BVPTablePtr other = db->TableAt(i))
                other->SetTblDefault(false);
        }
        db->Tables()->Select(name);
        const bool on = CellText(row, column) != True;
        table->SetTblDefault(on);
        SetCellText(row, column, BoolText(on));
        if (on) {
            for (int g = 0; g < m_tableGrid->topLevelItemCount(); ++g) {
                QTreeWidgetItem* group = m_tableGrid->topLevelItem(g);
                for (int c = 0; c < group->childCount(); ++c) {
                    if (group->child(c) != row)
                        SetCellText(group->child(c), column, False);
                }
            }
        }
    } else if (entry && IsToggleColumn(column)) {
        const bool on = CellText(row, column) != True;
        const bool view = kind == QLatin1String("VIEW") || kind == QLatin1String("CUSTOMVIEW");
        if (columnName == QLatin1String("TableGenerateColumn") && on &&
            !table->TblWarning().isEmpty())
            ShowError(table->TblWarning());
        table->SetProperty(QLatin1String(entry->property), on);
        SetCellText(row, column, BoolText(on));
        if (on && entry->viewWarningObject && view)
            ShowAgain(6);
        if (on)
            RunChecks(int(entry->check), table);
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

bool TablesPage::TableGridDragOver(const QList<QTreeWidgetItem*>& rows,
                                   QTreeWidgetItem* target) const
{
    if (rows.isEmpty() || !target || !target->parent())
        return false;
    return target->parent() == rows.first()->parent();
}

void TablesPage::TableGridDragDrop(QList<QTreeWidgetItem*> rows, QTreeWidgetItem* target)
{
    if (rows.isEmpty())
        return;
    QTreeWidgetItem* group = rows.first()->parent() ? rows.first()->parent() : nullptr;
    if (group && (!target || target->parent() == group)) {
        std::sort(rows.begin(), rows.end(), [group](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return group->indexOfChild(a) < group->indexOfChild(b);
        });
        QTreeWidgetItem* current = m_tableGrid->currentItem();
        m_changeNodeAttached = false;
        for (QTreeWidgetItem* row : rows) {
            if (row == target || row->parent() != group)
                continue;
            group->takeChild(group->indexOfChild(row));
            if (target)
                group->insertChild(group->indexOfChild(target), row);
            else
                group->addChild(row);
            row->setSelected(false);
        }
        if (current)
            m_tableGrid->setCurrentItem(current);
        m_changeNodeAttached = true;
    }
    SaveTableOrder();
    if (QTreeWidgetItem* focused = m_tableGrid->currentItem()) {
        TableGridChangeNode(focused);
        if (focused->parent()) {
            if (m_context.updateTreeViewOrder)
                m_context.updateTreeViewOrder(CategoryOf(focused));
            if (m_context.updateTreeChecks)
                m_context.updateTreeChecks(QString());
        }
    }
}

void TablesPage::SaveTableOrder()
{
    const BVPDatabasePtr db = Database();
    if (!db || !(m_context.currentTable ? m_context.currentTable() : db->Tables()->Current()))
        return;
    ContextBookmark bookmark(m_context);
    const int nameColumn = m_columns.Column("TableNameColumn");
    for (int g = 0; g < m_tableGrid->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_tableGrid->topLevelItem(g);
        std::vector<BVPTablePtr> tables;
        std::vector<qint64> numbers;
        for (int c = 0; c < group->childCount(); ++c) {
            if (const BVPTablePtr table =
                    db->Tables()->Find(CellText(group->child(c), nameColumn))) {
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
