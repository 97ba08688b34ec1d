/*
 * Shows the relationships of one table of a project as a flat Qt grid and carries edits back to
 * the engine. Fill copies the matching relationships into m_rows, and the cell, tooltip and
 * preview code reads those copies from then on. An edit through setData or SetRow changes the
 * copy, signals the views and then posts the row, which looks the engine's relationship up again
 * by its two table names. The engine is asked for through a callback at each use, so it must be
 * set before edits can reach it. A sorting proxy on top orders the rows by sequence number.
 */
#include "configuration/RelationshipTable.h"

#include "engine/BVP.h"
#include "platform/CommaText.h"
#include "platform/DbKinds.h"

namespace brimvale::configuration
{

RelationshipTable::RelationshipTable(QObject* parent) : QAbstractTableModel(parent)
{
    setObjectName("tblRelationship");
}

// Relationships are numbered from 1, and that number becomes the row's id even when others are
// skipped. With five relationships of which the second and fourth involve the table, the rows get
// ids 2 and 4 and the tag becomes 6, because it counts the whole project and not just the rows
// kept.
void RelationshipTable::Fill(const BVPProject& project, const QString& tableName)
{
    beginResetModel();
    m_rows.clear();
    const int count = project.RelationshipCount();
    m_tag = count + 1;
    for (int i = 1; i <= count; ++i) {
        const BVPRelationshipPtr relationship = project.Relationship(i);
        if (!relationship ||
            (relationship->MasterTable() != tableName && relationship->DetailTable() != tableName))
            continue;
        // Both lists grow in the same pass, so entry k of one belongs to entry k of the other;
        // PreviewText relies on that pairing.
        QStringList master, detail;
        for (int k = 1; k <= relationship->FieldCount(); ++k) {
            master << relationship->MasterField(k);
            detail << relationship->DetailField(k);
        }
        RelationshipRow row;
        row.id = i;
        row.masterTable = relationship->MasterTable();
        row.detailTable = relationship->DetailTable();
        row.integrity = relationship->Integrity();
        row.update = relationship->CascadeUpdate();
        row.del = relationship->CascadeDelete();
        row.seq = int(relationship->Seq());
        // PreviewText reads this text back with ParseCommaText, so a change of format here has to
        // be made there too.
        row.masterFields = platform::FormatCommaText(master);
        row.detailFields = platform::FormatCommaText(detail);
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

// The tag keeps its value. An already empty table returns early and spares the views a reset.
void RelationshipTable::Clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// The index is taken before the insert: with three rows the new one lands at 3, which is also the
// return value. Posting waits until the row is stored, since Post ignores an index that m_rows
// does not hold.
int RelationshipTable::Append(const RelationshipRow& row, bool post)
{
    const int at = Count();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(row);
    endInsertRows();
    if (post)
        Post(at);
    return at;
}

// Only the grid's copy goes. The engine's relationship, the tag and the ids of the remaining rows
// stay as they are, so after a removal an id says nothing about a row's index.
void RelationshipTable::RemoveRow(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void RelationshipTable::SetRow(int row, const RelationshipRow& values)
{
    if (row < 0 || row >= Count())
        return;
    m_rows[size_t(row)] = values;
    // The signal spans the whole row, as any value may have changed and the preview is computed
    // from several of them.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Post(row);
}

// Four settings are copied: integrity, the two cascades and Seq. The table names only serve to
// find the engine's relationship, and the field lists are not written.
void RelationshipTable::Post(int row)
{
    if (row < 0 || row >= Count())
        return;
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project)
        return;
    const RelationshipRow& values = m_rows[size_t(row)];
    const BVPRelationshipPtr relationship =
        project->FindRelationship(values.masterTable, values.detailTable);
    if (!relationship)
        return;
    relationship->SetIntegrity(values.integrity);
    relationship->SetCascadeUpdate(values.update);
    relationship->SetCascadeDelete(values.del);
    relationship->SetSeq(values.seq);
}

// Ids and row indexes differ as soon as Fill has skipped a relationship, so callers holding an id
// go through this search. The first match wins.
int RelationshipTable::FindId(int id) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_rows[size_t(i)].id == id)
            return i;
    return -1;
}

QString RelationshipTable::PreviewText(int row) const
{
    if (row < 0 || row >= Count())
        return QString();
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    // Database is asked for only when the project reports having one. A non-null db also proves
    // that engine and project are set, which the calls below depend on.
    const BVPDatabasePtr db = project && project->hasDatabase() ? project->Database() : nullptr;
    if (!db)
        return QString();
    QString start, end;
    platform::GetSQLQuote(
        project->SqlQuote(),
        platform::GetDbType(engine->DatabaseCount(), db->DatabaseVersion(), db->DatabaseType()),
        start, end);
    const RelationshipRow& values = m_rows[size_t(row)];
    const QStringList master = platform::ParseCommaText(values.masterFields);
    const QStringList detail = platform::ParseCommaText(values.detailFields);
    const QString masterTable = platform::QuotedName(values.masterTable, start, end);
    const QString detailTable = platform::QuotedName(values.detailTable, start, end);
    QStringList lines;
    // The shorter list ends the loop: master fields a, b against the single detail field x give
    // one line, a = x, and b is left out.
    for (int k = 0; k < master.size() && k < detail.size(); ++k)
        lines << masterTable + QLatin1Char('.') + platform::QuotedName(master[k], start, end) +
                     QStringLiteral(" = ") + detailTable + QLatin1Char('.') +
                     platform::QuotedName(detail[k], start, end);
    return lines.join(QLatin1Char('\n'));
}

// The table is flat, so a valid parent, which would be a cell, has no children.
int RelationshipTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int RelationshipTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace
{

// data, setData and flags all decide by this test, so a new tick column has to be added here as
// well as to the value choices in data and setData.
bool IsCheckColumn(int column)
{
    return column == RelationshipTable::Integrity || column == RelationshipTable::Delete ||
           column == RelationshipTable::Update;
}

} // namespace

QVariant RelationshipTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const RelationshipRow& row = m_rows[size_t(index.row())];
    const int column = index.column();
    if (IsCheckColumn(column)) {
        if (role == Qt::ToolTipRole)
            return PreviewText(index.row());
        // The roles left over yield nothing, which keeps a tick column free of text beside its
        // box.
        if (role != Qt::CheckStateRole)
            return QVariant();
        const bool on = column == Integrity ? row.integrity
                        : column == Delete  ? row.del
                                            : row.update;
        return on ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::ToolTipRole)
        return PreviewText(index.row());
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (column) {
    case Id:
        return row.id;
    case MasterTable:
        return row.masterTable;
    case DetailTable:
        return row.detailTable;
    case Seq:
        return row.seq;
    case MasterFields:
        return row.masterFields;
    case DetailFields:
        return row.detailFields;
    case Preview: {
        // The grid shows at most ten lines of it.
        const QStringList lines = PreviewText(index.row()).split(QLatin1Char('\n'));
        // A shorter list comes back whole. The tooltip is not cut and shows all pairs.
        return lines.mid(0, 10).join(QLatin1Char('\n'));
    }
    default:
        return QVariant();
    }
}

bool RelationshipTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= Count())
        return false;
    RelationshipRow& row = m_rows[size_t(index.row())];
    const int column = index.column();
    // Ticks arrive under the check role and Seq under the edit role; any other mix returns false
    // with the row untouched. Only the full Checked state counts as on, so a partial tick would
    // store false.
    if (IsCheckColumn(column) && role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        (column == Integrity ? row.integrity : column == Delete ? row.del : row.update) = on;
    } else if (column == Seq && role == Qt::EditRole) {
        row.seq = value.toInt();
    } else {
        return false;
    }
    emit dataChanged(index, index, {role});
    Post(index.row());
    return true;
}

// Tick columns gain a box the user can click. No column is marked editable, so a view opens no
// text editor on a cell.
Qt::ItemFlags RelationshipTable::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsCheckColumn(index.column()))
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant RelationshipTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles fall to Qt's default, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Id:
        return QStringLiteral("Id");
    case MasterTable:
        return tr("Master Table");
    case DetailTable:
        return tr("Detail Table");
    case Integrity:
        return tr("Referential Integrity");
    case Delete:
        return tr("Cascade Delete");
    case Update:
        return tr("Cascade Update");
    case Seq:
        return QStringLiteral("Seq");
    case MasterFields:
        return QStringLiteral("MasterFields");
    case DetailFields:
        return QStringLiteral("DetailFields");
    case Preview:
        return tr("Preview");
    default:
        return QVariant();
    }
}

// m_table is set before the body runs because sort makes Qt call lessThan, which reads the rows
// through it. The dynamic setting lets the proxy follow later changes of the table.
RelationshipOrder::RelationshipOrder(RelationshipTable* table, QObject* parent)
    : QSortFilterProxyModel(parent), m_table(table)
{
    setSourceModel(table);
    setDynamicSortFilter(true);
    sort(RelationshipTable::Seq, Qt::AscendingOrder);
}

int RelationshipOrder::SourceRow(int position) const
{
    if (position < 0 || position >= rowCount())
        return -1;
    return mapToSource(index(position, 0)).row();
}

// The inverse of SourceRow. The range is checked against the table and not the proxy, because the
// argument is a source row.
int RelationshipOrder::Position(int sourceRow) const
{
    if (sourceRow < 0 || sourceRow >= m_table->Count())
        return -1;
    return mapFromSource(m_table->index(sourceRow, 0)).row();
}

// Both indexes belong to the source table, so their rows can go straight to RowAt. The tie on row
// number makes the order definite: Seq values 2, 1, 2 in rows 0, 1, 2 are shown as rows 1, 0, 2.
bool RelationshipOrder::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int a = m_table->RowAt(left.row()).seq;
    const int b = m_table->RowAt(right.row()).seq;
    if (a != b)
        return a < b;
    return left.row() < right.row();
}

} // namespace brimvale::configuration
