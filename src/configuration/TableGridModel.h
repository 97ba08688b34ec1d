#pragma once

#include "engine/BVPFwd.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brimvale::configuration
{

class TableGridModel;

// A row of the table grid: a category row at the top level, or an object row under one. An
// object row reads its cells from the engine when they are shown (ObjectCell); cells it does
// not read (and every cell of a category row) keep the text written into them.
class TableGridRow
{
public:
    // A category row.
    explicit TableGridRow(QString name);
    // An object row.
    TableGridRow(QString name, BVPTablePtr table);
    virtual ~TableGridRow();
    TableGridRow(const TableGridRow&) = delete;
    TableGridRow& operator=(const TableGridRow&) = delete;

    bool IsGroup() const { return !m_table; }
    TableGridRow* parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    TableGridRow* child(int i) const;
    int indexOfChild(const TableGridRow* row) const;
    // The row's place under its parent (or among the category rows).
    int Row() const { return m_row; }
    TableGridModel* Model() const { return m_model; }

    // The first-column text: the category caption or the object name (not refreshed).
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const BVPTablePtr& Table() const { return m_table; }
    const QIcon& Icon() const { return m_icon; }
    void SetIcon(QIcon icon) { m_icon = std::move(icon); }
    int Image() const { return m_image; }
    void SetImage(int image) { m_image = image; }

    // An object row's cell as the engine holds it; nothing for a column it does not read.
    virtual std::optional<QString> ObjectCell(int column) const;
    // Takes the object's settings again where the row keeps a copy (the sort text).
    virtual void Refresh() {}

    // Adds a child row (before the model shows the row; TableGridModel::AddRow otherwise).
    TableGridRow* AddChild(std::unique_ptr<TableGridRow> row);

private:
    friend class TableGridModel;
    void Adopt(TableGridModel* model);
    void Renumber(int from);

    QString m_name;
    BVPTablePtr m_table;
    QIcon m_icon;
    int m_image = -1;
    TableGridRow* m_parent = nullptr;
    TableGridModel* m_model = nullptr;
    int m_row = 0;
    std::vector<std::unique_ptr<TableGridRow>> m_children;
    std::vector<std::optional<QString>> m_cells; // written texts by column
};

// The table grid's model: the category rows and their object rows, one column per named
// column of the grid (header data platform::ColumnNameRole holds the name). Check-box columns
// show their text ("True", "False", the empty text for some) as a check state.
class TableGridModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TableGridModel(QObject* parent = nullptr);
    ~TableGridModel() override;

    // Whether a cell may be edited (asked by flags()).
    void SetEditable(std::function<bool(const TableGridRow*, int column)> editable)
    {
        m_editable = std::move(editable);
    }

    // Replaces every row.
    void SetRows(std::vector<std::unique_ptr<TableGridRow>> groups);
    void Clear() { SetRows({}); }
    int GroupCount() const { return int(m_groups.size()); }
    TableGridRow* Group(int i) const;
    // Appends an object row to a category row; returns it.
    TableGridRow* AddRow(TableGridRow* group, std::unique_ptr<TableGridRow> row);
    // Moves an object row before another row of its category, or to its end (before null).
    void MoveRow(TableGridRow* row, TableGridRow* before);
    // Removes an object row.
    void RemoveRow(TableGridRow* row);

    bool IsCheckColumn(int column) const;
    // The text of a cell (see TableGridRow); "True"/"False"/"" for check-box columns.
    QString Text(const TableGridRow* row, int column) const;
    // Writes a cell. An object row's cell that the engine holds is not kept: it shows the
    // engine's value, which the caller has written.
    void SetText(TableGridRow* row, int column, const QString& text);
    // The engine's values are shown again: every object row refreshes, every cell repaints.
    void RefreshAll();
    // One row's cells repaint (after its object changed).
    void RowChanged(TableGridRow* row);

    TableGridRow* RowOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TableGridRow* row, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    std::vector<std::unique_ptr<TableGridRow>> m_groups;
    std::vector<bool> m_check;
    std::function<bool(const TableGridRow*, int)> m_editable;
};

} // namespace brimvale::configuration
