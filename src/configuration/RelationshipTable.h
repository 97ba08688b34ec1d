#pragma once

#include "engine/BVPFwd.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>

#include <functional>
#include <vector>

namespace brimvale::configuration
{

// One row of the relationships of the current object.
struct RelationshipRow {
    int id = 0;
    QString masterTable;
    QString detailTable;
    QString masterFields; // comma text, in pair order
    QString detailFields;
    bool integrity = false;
    bool update = false;
    bool del = false;
    int seq = 0;
};

// The relationships of the current object (tblRelationship): one row per relationship in which
// it is master or detail. A posted row (a ticked or cleared option, a new Seq) is written to the
// engine's relationship of the same master and detail at once. The tag holds the next free
// sequence number. Rows are kept in insertion order; RelationshipOrder shows them by Seq.
class RelationshipTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        Id,
        MasterTable,
        DetailTable,
        Integrity,
        Delete,
        Update,
        Seq,
        MasterFields,
        DetailFields,
        Preview,
        ColumnCount
    };
    explicit RelationshipTable(QObject* parent = nullptr);

    // The project the rows are written to; the preview needs it too (with its database).
    void SetEngine(std::function<BVPPtr()> engine) { m_engine = std::move(engine); }

    // Holds the relationships of the project in which the table takes part (names compared
    // exactly), Id their position in the project and Seq the engine's; the tag becomes the
    // project's relationship count + 1. Filling writes nothing to the engine.
    void Fill(const BVPProject& project, const QString& tableName);
    // Removes every row.
    void Clear();
    // Appends a row; with post, it is written to the engine as the user's edits are.
    int Append(const RelationshipRow& row, bool post);
    void RemoveRow(int row);
    // Replaces a row's values and posts it.
    void SetRow(int row, const RelationshipRow& values);
    // Writes the row's options and Seq to the engine's relationship of its master and detail
    // (nothing when the engine has none).
    void Post(int row);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    int Count() const { return int(m_rows.size()); }
    const RelationshipRow& RowAt(int row) const { return m_rows[size_t(row)]; }
    // The row with that Id; -1 when none.
    int FindId(int id) const;

    // One line per field pair present in both lists: "master"."field" = "detail"."field", the
    // names quoted for the project's database; lines joined by a line feed. Empty without an
    // engine or a database.
    QString PreviewText(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::function<BVPPtr()> m_engine;
    std::vector<RelationshipRow> m_rows;
    int m_tag = 1;
};

// The rows of a RelationshipTable in ascending Seq (rows of equal Seq in row order); the user
// cannot sort otherwise.
class RelationshipOrder : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RelationshipOrder(RelationshipTable* table, QObject* parent = nullptr);
    RelationshipTable* Table() const { return m_table; }
    // The table's row shown at a position; -1 outside.
    int SourceRow(int position) const;
    // The position at which a table row is shown; -1 when none.
    int Position(int sourceRow) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    RelationshipTable* m_table;
};

} // namespace brimvale::configuration
