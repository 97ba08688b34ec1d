/*
 * Serves a two-level tree of category rows and object rows to Qt views, storing each row's address
 * in its model indexes. The model owns the categories and each category owns its rows; every row
 * also caches its parent, its model and its position, so indexes are built without searching.
 * Structural changes therefore renumber the rows inside Qt's begin/end calls. Cell text comes from
 * the engine through ObjectCell where a row supplies it, otherwise from written text, and data()
 * turns that text into display text or a check state.
 */
#include "configuration/TableGridModel.h"

#include "configuration/GridColumns.h"
#include "platform/gui/BandHeader.h"

#include <algorithm>

namespace brimvale::configuration
{

TableGridRow::TableGridRow(QString name) : m_name(std::move(name)) {}

TableGridRow::TableGridRow(QString name, BVPTablePtr table)
    : m_name(std::move(name)), m_table(std::move(table))
{
}

TableGridRow::~TableGridRow() = default;

TableGridRow* TableGridRow::child(int i) const
{
    // An index out of range gives null, which index() turns into an invalid index.
    return i >= 0 && size_t(i) < m_children.size() ? m_children[size_t(i)].get() : nullptr;
}

int TableGridRow::indexOfChild(const TableGridRow* row) const
{
    return row && row->m_parent == this ? row->m_row : -1;
}

std::optional<QString> TableGridRow::ObjectCell(int) const
{
    return std::nullopt;
}

TableGridRow* TableGridRow::AddChild(std::unique_ptr<TableGridRow> row)
{
    // Position is taken before the push, so the first child gets 0 and the second 1. Adopt passes
    // on this row's model, which is still null when the tree is built ahead of SetRows.
    row->m_parent = this;
    row->m_row = int(m_children.size());
    row->Adopt(m_model);
    m_children.push_back(std::move(row));
    return m_children.back().get();
}

// Recursive, so a category filled beforehand hands the model to its rows too. IndexOf refuses a
// row whose model is not set.
void TableGridRow::Adopt(TableGridModel* model)
{
    m_model = model;
    for (const auto& child : m_children)
        child->Adopt(model);
}

// Positions before from are still right; the later ones must follow the vector, because IndexOf
// and parent() build indexes from m_row.
void TableGridRow::Renumber(int from)
{
    for (size_t i = size_t(std::max(0, from)); i < m_children.size(); ++i)
        m_children[i]->m_row = int(i);
}

TableGridModel::TableGridModel(QObject* parent) : QAbstractItemModel(parent)
{
    // One flag per column; the length of this list also serves as columnCount().
    for (const GridColumnDef& column : TableGridColumns())
        m_check.push_back(IsTableGridCheckColumn(QLatin1String(column.name)));
}

TableGridModel::~TableGridModel() = default;

void TableGridModel::SetRows(std::vector<std::unique_ptr<TableGridRow>> groups)
{
    beginResetModel();
    // The old rows are destroyed here, so row pointers held elsewhere dangle after a reset.
    m_groups = std::move(groups);
    for (size_t i = 0; i < m_groups.size(); ++i) {
        m_groups[i]->m_parent = nullptr;
        m_groups[i]->m_row = int(i);
        m_groups[i]->Adopt(this);
    }
    endResetModel();
}

TableGridRow* TableGridModel::Group(int i) const
{
    return i >= 0 && size_t(i) < m_groups.size() ? m_groups[size_t(i)].get() : nullptr;
}

TableGridRow* TableGridModel::AddRow(TableGridRow* group, std::unique_ptr<TableGridRow> row)
{
    // A refused row is destroyed with the unique_ptr that brought it.
    if (!group || !row)
        return nullptr;
    const int at = group->childCount();
    beginInsertRows(IndexOf(group), at, at);
    TableGridRow* added = group->AddChild(std::move(row));
    endInsertRows();
    return added;
}

void TableGridModel::MoveRow(TableGridRow* row, TableGridRow* before)
{
    TableGridRow* group = row ? row->m_parent : nullptr;
    // Category rows have no parent and are not moved, nor does a row leave its category.
    if (!group || row == before || (before && before->m_parent != group))
        return;
    const int from = row->m_row;
    const int to = before ? before->m_row : group->childCount();
    // A row placed before itself or before its next neighbour stays where it is. Qt's
    // beginMoveRows rejects such a move, so it must not be started.
    if (to == from || to == from + 1)
        return;
    const QModelIndex parent = IndexOf(group);
    beginMoveRows(parent, from, from, parent, to);
    auto& children = group->m_children;
    std::unique_ptr<TableGridRow> taken = std::move(children[size_t(from)]);
    children.erase(children.begin() + from);
    // Qt counts the target before the removal, the vector after it. With A B C D, moving A before
    // D has from 0 and to 3; after the erase D is at 2, so A goes in at 2 and gives B C A D.
    // Moving D before B needs no correction: to stays 1 and gives A D B C.
    children.insert(children.begin() + (to > from ? to - 1 : to), std::move(taken));
    group->Renumber(std::min(from, to));
    endMoveRows();
}

void TableGridModel::RemoveRow(TableGridRow* row)
{
    TableGridRow* group = row ? row->m_parent : nullptr;
    if (!group)
        return;
    const int at = row->m_row;
    beginRemoveRows(IndexOf(group), at, at);
    // Destroys the row, so the caller's pointer is invalid from here on.
    group->m_children.erase(group->m_children.begin() + at);
    group->Renumber(at);
    endRemoveRows();
}

bool TableGridModel::IsCheckColumn(int column) const
{
    return column >= 0 && size_t(column) < m_check.size() && m_check[size_t(column)];
}

QString TableGridModel::Text(const TableGridRow* row, int column) const
{
    if (!row || column < 0 || column >= columnCount())
        return QString();
    if (!row->IsGroup()) {
        // The engine's value wins over any text written into the cell.
        if (std::optional<QString> text = row->ObjectCell(column))
            return *std::move(text);
    } else if (column == 0) {
        return row->Name();
    }
    if (size_t(column) < row->m_cells.size() && row->m_cells[size_t(column)])
        return *row->m_cells[size_t(column)];
    // An unwritten check cell reads as unticked in a category row, but as empty, the third state,
    // in an object row.
    return row->IsGroup() && IsCheckColumn(column) ? QStringLiteral("False") : QString();
}

void TableGridModel::SetText(TableGridRow* row, int column, const QString& text)
{
    if (!row || column < 0 || column >= columnCount())
        return;
    if (row->IsGroup() || !row->ObjectCell(column)) {
        // Storage is made at the first write and for all columns at once, so rows that were never
        // written to hold none.
        if (row->m_cells.size() <= size_t(column))
            row->m_cells.resize(size_t(columnCount()));
        // An unwritten cell differs even from an empty text, so writing "" to a category's check
        // cell is stored and replaces its default "False".
        if (row->m_cells[size_t(column)] == text)
            return;
        row->m_cells[size_t(column)] = text;
    }
    // Also sent for a cell the engine holds: nothing was stored, but the view must read the new
    // value.
    const QModelIndex cell = IndexOf(row, column);
    emit dataChanged(cell, cell);
}

void TableGridModel::RefreshAll()
{
    // Copies kept by the rows are renewed before any signal makes a view read them.
    for (const auto& group : m_groups) {
        for (const auto& row : group->m_children)
            row->Refresh();
    }
    const int last = columnCount() - 1;
    if (m_groups.empty())
        return;
    emit dataChanged(index(0, 0), index(int(m_groups.size()) - 1, last));
    // A dataChanged range must lie under one parent, so each category with rows needs its own
    // signal.
    for (const auto& group : m_groups) {
        if (group->childCount() > 0) {
            const QModelIndex parent = IndexOf(group.get());
            emit dataChanged(index(0, 0, parent), index(group->childCount() - 1, last, parent));
        }
    }
}

void TableGridModel::RowChanged(TableGridRow* row)
{
    if (!row || row->m_model != this)
        return;
    row->Refresh();
    emit dataChanged(IndexOf(row, 0), IndexOf(row, columnCount() - 1));
}

TableGridRow* TableGridModel::RowOf(const QModelIndex& index) const
{
    // The model check comes before the cast, since another model's internal pointer would not be a
    // row.
    return index.isValid() && index.model() == this
               ? static_cast<TableGridRow*>(index.internalPointer())
               : nullptr;
}

QModelIndex TableGridModel::IndexOf(const TableGridRow* row, int column) const
{
    if (!row || row->m_model != this || column < 0 || column >= columnCount())
        return {};
    return createIndex(row->m_row, column, const_cast<TableGridRow*>(row));
}

QModelIndex TableGridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid()) {
        TableGridRow* group = Group(row);
        return group ? createIndex(row, column, group) : QModelIndex();
    }
    TableGridRow* owner = RowOf(parent);
    TableGridRow* child = owner ? owner->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TableGridModel::parent(const QModelIndex& child) const
{
    const TableGridRow* row = RowOf(child);
    if (!row || !row->m_parent)
        return {};
    // The parent index is in column 0, matching rowCount(), which reports children for that column
    // alone.
    return createIndex(row->m_parent->m_row, 0, row->m_parent);
}

int TableGridModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    if (parent.column() != 0)
        return 0;
    const TableGridRow* row = RowOf(parent);
    return row ? row->childCount() : 0;
}

int TableGridModel::columnCount(const QModelIndex&) const
{
    return int(m_check.size());
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const
{
    const TableGridRow* row = RowOf(index);
    if (!row)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // No text for check columns, so a view shows the box without "True" or "False" beside it.
        if (IsCheckColumn(column))
            return {};
        return Text(row, column);
    case Qt::CheckStateRole: {
        if (!IsCheckColumn(column))
            return {};
        const QString text = Text(row, column);
        if (text == QLatin1String("True"))
            return Qt::Checked;
        // Three states: "True" is ticked, the empty text is partial, and other text is unticked.
        return text.isEmpty() ? Qt::PartiallyChecked : Qt::Unchecked;
    }
    case Qt::DecorationRole:
        if (column == 0 && !row->Icon().isNull())
            return row->Icon();
        return {};
    default:
        return {};
    }
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const auto columns = TableGridColumns();
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(columns[size_t(section)].caption);
    case Qt::ToolTipRole:
        return QString::fromLatin1(columns[size_t(section)].band);
    case platform::ColumnNameRole:
        return QString::fromLatin1(columns[size_t(section)].name);
    default:
        return {};
    }
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const
{
    const TableGridRow* row = RowOf(index);
    // An invalid index is the area outside the rows, where drops stay possible.
    if (!row)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (!row->IsGroup())
        flags |= Qt::ItemIsDragEnabled;
    // Without an m_editable callback no cell can be edited; check columns are excluded even with
    // one.
    if (!IsCheckColumn(index.column()) && m_editable && m_editable(row, index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

} // namespace brimvale::configuration
