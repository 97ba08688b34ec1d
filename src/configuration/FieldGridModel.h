#pragma once

#include "configuration/FieldRules.h"
#include "configuration/GridColumns.h"
#include "engine/BVPFwd.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <functional>
#include <span>
#include <vector>

namespace brimvale::configuration
{

// The rows of the field grid (or of the unsupported-fields grid): one engine field per row.
// Cells are read from the field when they are shown, by the grid's cell rules; the model keeps
// only the row order, the row image and the cells a command set apart from those rules (a
// "Select all" that did not apply shows an inactive box until the next fill).
class FieldGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The text of a cell (check cells "True", "False" or empty), by any role.
    static constexpr int CellTextRole = Qt::UserRole + 1;
    // The row's image index (8 a field, 38 a primary-key field), in column 0.
    static constexpr int ImageRole = Qt::UserRole + 10;

    // unsupported: the three columns of the unsupported-fields grid.
    FieldGridModel(std::span<const GridColumnDef> columns, bool unsupported,
                   QObject* parent = nullptr);

    void SetCellContext(const FieldCellContext& context);
    const FieldCellContext& CellContext() const { return m_context; }
    // The icons of the row images (the shared image list); none without it.
    void SetImageProvider(std::function<QIcon(int)> images) { m_images = std::move(images); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    // The column name of a logical column; empty outside the columns.
    QString ColumnName(int column) const;
    std::span<const GridColumnDef> Columns() const { return m_columns; }

    // Rows.
    struct Row {
        BVPFieldPtr field;
        int image = 8;
        QHash<int, QString> cells; // cells set apart from the rules
    };
    // Replaces every row at once.
    void SetRows(std::vector<Row> rows);
    void Clear() { SetRows({}); }
    // The row of the field named so (letter case ignored); -1 when none.
    int FindRow(const QString& name) const;
    BVPFieldPtr Field(int row) const;
    QString FieldName(int row) const;
    // Shows the field's values again (cells set apart are dropped).
    void RefreshRow(int row);
    // Appends a row; its index.
    int AppendRow(Row row);
    // Tells the view that every cell may have changed.
    void RefreshAll();

    QString CellText(int row, int column) const;
    // Sets a cell apart from the rules (until the row is refreshed); pass the text the rules
    // give to drop the exception.
    void SetCellText(int row, int column, const QString& text);
    // Runs `write` on the field of every row: a row whose field it wrote (true) shows the
    // column by the rules again, any other row an empty cell. One change notice at the end,
    // unless the caller repaints the view itself (notify false: a change notice over many
    // rows makes a tree view measure each of them again).
    void ApplyToColumn(int column, const std::function<bool(BVPField& field)>& write,
                       bool notify = true);
    int Image(int row) const;
    void SetImage(int row, int image);

    // Moves the rows (any order, no duplicates) before the row `before` (-1: after the last),
    // keeping their relative order; the new positions of the moved rows.
    std::vector<int> MoveRows(std::vector<int> rows, int before);
    // Puts the rows in the given order (a permutation of the row numbers).
    void Reorder(const std::vector<int>& order);

private:
    QString RuleText(const Row& row, int column) const;

    std::span<const GridColumnDef> m_columns;
    std::vector<QString> m_names;
    bool m_unsupported;
    FieldCellContext m_context;
    std::vector<Row> m_rows;
    std::function<QIcon(int)> m_images;
};

} // namespace brimvale::configuration
