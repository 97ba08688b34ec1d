/*
 * Serves the field grid to Qt views, computing a cell when it is asked for instead of storing a
 * copy of the field's values. A read goes from data() to CellText(), which prefers a text set
 * apart in the row and otherwise asks the rules in FieldRules, by column name for the field grid
 * and by column number for the unsupported one. Because cells aren't cached, a changed field shows
 * only once a change notice makes the view read again. Moving rows ends in Reorder(), which
 * carries the views' persistent indexes along.
 */
#include "configuration/FieldGridModel.h"

#include "engine/BVPField.h"

#include <QMimeData>

#include <algorithm>
#include <set>

namespace brimvale::configuration
{

// The column definitions are held as a span, not copied, so the array behind them must outlive the
// model. The names are converted once here because each cell read compares them as QString.
FieldGridModel::FieldGridModel(std::span<const GridColumnDef> columns, bool unsupported,
                               QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns), m_unsupported(unsupported)
{
    for (const GridColumnDef& column : columns)
        m_names.push_back(QString::fromLatin1(column.name));
}

// Sends no change notice: after a new context the caller has to call RefreshAll() or reset the
// rows before the view shows the difference.
void FieldGridModel::SetCellContext(const FieldCellContext& context)
{
    m_context = context;
}

int FieldGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FieldGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString FieldGridModel::ColumnName(int column) const
{
    return column >= 0 && size_t(column) < m_names.size() ? m_names[size_t(column)] : QString();
}

// Indexes m_names without a check, so callers must have validated the column first, as CellText()
// and SetCellText() do.
QString FieldGridModel::RuleText(const Row& row, int column) const
{
    if (!row.field)
        return QString();
    return m_unsupported ? UnsupportedCellText(*row.field, column)
                         : FieldCellText(*row.field, m_names[size_t(column)], m_context);
}

QString FieldGridModel::CellText(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_rows.size() || column < 0 || size_t(column) >= m_columns.size())
        return QString();
    const Row& r = m_rows[size_t(row)];
    // A stored empty text counts as set apart too, hence the test for presence rather than for an
    // empty string.
    const auto it = r.cells.constFind(column);
    return it != r.cells.constEnd() ? *it : RuleText(r, column);
}

QVariant FieldGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return QVariant();
    const int column = index.column();
    const bool check = !m_unsupported && IsFieldCheckColumn(m_names[size_t(column)]);
    switch (role) {
    case CellTextRole:
        return CellText(index.row(), column);
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A check column gives no display text, otherwise the view would draw "True" beside the
        // box; its text stays readable through CellTextRole.
        return check ? QVariant() : QVariant(CellText(index.row(), column));
    case Qt::CheckStateRole: {
        if (!check)
            return QVariant();
        const QString text = CellText(index.row(), column);
        if (text == QLatin1String("True"))
            return int(Qt::Checked);
        // Three states from one text: "True" is checked, "False" unchecked, and empty, meaning the
        // column doesn't apply to the field, partially checked.
        return text.isEmpty() ? int(Qt::PartiallyChecked) : int(Qt::Unchecked);
    }
    case ImageRole:
        return column == 0 ? QVariant(m_rows[size_t(index.row())].image) : QVariant();
    case Qt::DecorationRole:
        if (column == 0 && m_images)
            return m_images(m_rows[size_t(index.row())].image);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant FieldGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(m_columns[size_t(section)].caption);
    if (role == Qt::ToolTipRole)
        return QString::fromLatin1(m_columns[size_t(section)].band);
    if (role == CellTextRole)
        return m_names[size_t(section)];
    return QVariant();
}

Qt::ItemFlags FieldGridModel::flags(const QModelIndex& index) const
{
    // Only the invalid index, the area outside the rows, accepts drops. Rows themselves don't, so
    // a drop lands between rows and not on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_unsupported)
        return flags;
    flags |= Qt::ItemIsDragEnabled;
    // The aggregate column has no entry in the edit property table, so it must be named here to be
    // editable.
    if (!FieldEditProperty(m_names[size_t(index.column())]).isEmpty() ||
        m_names[size_t(index.column())] == QLatin1String("AggregateColumn"))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void FieldGridModel::SetRows(std::vector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int FieldGridModel::FindRow(const QString& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].field && m_rows[i].field->FldName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

BVPFieldPtr FieldGridModel::Field(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].field : nullptr;
}

QString FieldGridModel::FieldName(int row) const
{
    const BVPFieldPtr field = Field(row);
    return field ? field->FldName() : QString();
}

void FieldGridModel::RefreshRow(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    m_rows[size_t(row)].cells.clear();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int FieldGridModel::AppendRow(Row row)
{
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
    return at;
}

void FieldGridModel::RefreshAll()
{
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void FieldGridModel::SetCellText(int row, int column, const QString& text)
{
    if (row < 0 || size_t(row) >= m_rows.size() || column < 0 || size_t(column) >= m_columns.size())
        return;
    Row& r = m_rows[size_t(row)];
    // Storing a text equal to the rule's would freeze the cell: it would keep that text after the
    // field changes. Removing the entry lets the cell follow the field again.
    if (text == RuleText(r, column))
        r.cells.remove(column);
    else
        r.cells.insert(column, text);
    emit dataChanged(index(row, column), index(row, column));
}

void FieldGridModel::ApplyToColumn(int column, const std::function<bool(BVPField& field)>& write,
                                   bool notify)
{
    if (column < 0 || size_t(column) >= m_columns.size())
        return;
    for (Row& row : m_rows) {
        if (!row.field)
            continue;
        if (write(*row.field)) {
            if (!row.cells.isEmpty())
                row.cells.remove(column);
        } else {
            row.cells.insert(column, QString());
        }
    }
    if (notify && !m_rows.empty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int FieldGridModel::Image(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].image : -1;
}

void FieldGridModel::SetImage(int row, int image)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    m_rows[size_t(row)].image = image;
    emit dataChanged(index(row, 0), index(row, 0));
}

std::vector<int> FieldGridModel::MoveRows(std::vector<int> rows, int before)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int r) { return r < 0 || size_t(r) >= m_rows.size(); }),
               rows.end());
    if (rows.empty())
        return {};
    const std::set<int> moving(rows.begin(), rows.end());
    std::vector<int> order;
    std::vector<int> positions;
    const int count = int(m_rows.size());
    // Runs one step past the last row so that `before` equal to the count still gets its insertion
    // point. `before` uses the old numbering: with five rows, moving {1, 3} before 4 builds the
    // order 0, 2, 1, 3, 4 and returns the positions 2 and 3.
    for (int r = 0; r <= count; ++r) {
        if (r == (before < 0 || before > count ? count : before)) {
            for (int m : rows) {
                positions.push_back(int(order.size()));
                order.push_back(m);
            }
        }
        if (r < count && !moving.count(r))
            order.push_back(r);
    }
    Reorder(order);
    return positions;
}

void FieldGridModel::Reorder(const std::vector<int>& order)
{
    if (order.size() != m_rows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal, since views and proxies may create persistent indexes in response to
    // it, and those need remapping too.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> newRowOf(m_rows.size());
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // `order` maps new to old, while the indexes need old to new. For {2, 0, 1}, old row 2
        // gets 0, row 0 gets 1 and row 1 gets 2. Each row is moved from, so a number may occur
        // only once.
        newRowOf[size_t(order[i])] = int(i);
        rows.push_back(std::move(m_rows[size_t(order[i])]));
    }
    m_rows = std::move(rows);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newRowOf[size_t(old.row())], old.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace brimvale::configuration
