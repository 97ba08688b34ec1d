#include "configuration/TablesPage.h"

#include "platform/gui/CommandRegistry.h"
#include "platform/gui/LayoutStore.h"

#include <QHeaderView>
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

} // namespace

TablesPage::TablesPage(QWidget* parent) : QWidget(parent), m_tableGrid(new QTreeWidget(this))
{
    setObjectName("TabTables");
    m_tableGrid->setObjectName("TableGrid");
    SetupGridColumns(m_tableGrid, TableGridColumns());
    m_tableGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableGrid->setUniformRowHeights(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableGrid);
    UpdateTblGridIdx();
    // The search column is not offered.
    m_tableGrid->setColumnHidden(m_columns.Column("TableSearchColumn"), true);
}

void TablesPage::RegisterCommands(platform::CommandRegistry& registry)
{
    registry.AddLayout([this](const platform::SettingsStore& store) { LoadLayout(store); },
                       [this](platform::SettingsStore& store) { SaveLayout(store); });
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

void TablesPage::UpdateTblGridIdx()
{
    m_rowNames.clear();
    m_rowColumns.clear();
    m_columns.Update(m_tableGrid);
    m_checkColumns.assign(size_t(m_tableGrid->columnCount()), false);
    for (int column = 0; column < m_tableGrid->columnCount(); ++column)
        m_checkColumns[size_t(column)] = IsTableGridCheckColumn(m_columns.NameAt(column));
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

} // namespace brimvale::configuration
