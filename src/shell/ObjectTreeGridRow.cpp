#include "shell/ObjectTreeGridRow.h"

#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "shell/ObjectTreeRules.h"

#include <QTreeWidget>

namespace brimvale::shell
{

std::shared_ptr<const GridRowLayout> GridRowLayout::Of(const configuration::TablesPage& page)
{
    auto layout = std::make_shared<GridRowLayout>();
    const int count = page.TableGrid()->columnCount();
    layout->entry.assign(size_t(count), -1);
    layout->check.assign(size_t(count), false);
    const auto columns = ObjectTreeRules::GridRowColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const int column = page.Columns().Column(QLatin1String(columns[i].name));
        if (column >= 0 && column < count)
            layout->entry[size_t(column)] = int(i);
    }
    for (int column = 0; column < count; ++column)
        layout->check[size_t(column)] = page.IsCheckColumn(column);
    return layout;
}

ObjectTreeGridRow::ObjectTreeGridRow(BVPTablePtr table, std::shared_ptr<const GridRowLayout> layout,
                                     QString sortText)
    : QTreeWidgetItem(RowType), m_table(std::move(table)), m_layout(std::move(layout)),
      m_sortText(std::move(sortText)), m_report(ObjectTreeRules::IsReportRow(*m_table))
{
}

QString ObjectTreeGridRow::CellText(int column) const
{
    const int entry = m_layout->entry[size_t(column)];
    return ObjectTreeRules::GridRowColumns()[size_t(entry)].text(*m_table, m_report, m_sortText);
}

QVariant ObjectTreeGridRow::data(int column, int role) const
{
    const bool cellRole =
        role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::CheckStateRole;
    if (!cellRole || column < 0 || size_t(column) >= m_layout->entry.size() ||
        m_layout->entry[size_t(column)] < 0)
        return QTreeWidgetItem::data(column, role);
    const bool check = m_layout->check[size_t(column)];
    if (role == Qt::CheckStateRole) {
        const QVariant written = QTreeWidgetItem::data(column, role);
        if (written.isValid() || !check)
            return written;
        const QString text = CellText(column);
        if (text == QLatin1String("True"))
            return Qt::Checked;
        return text.isEmpty() ? Qt::PartiallyChecked : Qt::Unchecked;
    }
    const QVariant written = QTreeWidgetItem::data(column, role);
    if (written.isValid() || check)
        return written;
    return CellText(column);
}

void ObjectTreeGridRow::Refresh(QString sortText)
{
    m_sortText = std::move(sortText);
    m_report = ObjectTreeRules::IsReportRow(*m_table);
    for (int column = 0; column < columnCount(); ++column) {
        if (QTreeWidgetItem::data(column, Qt::DisplayRole).isValid())
            setData(column, Qt::DisplayRole, QVariant());
        if (QTreeWidgetItem::data(column, Qt::CheckStateRole).isValid())
            setData(column, Qt::CheckStateRole, QVariant());
    }
    emitDataChanged();
}

} // namespace brimvale::shell
