#include "configuration/TablesPage.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

TablesPage::TablesPage(QWidget* parent) : QWidget(parent), m_tableGrid(new QTreeWidget(this))
{
    setObjectName("TabTables");
    m_tableGrid->setObjectName("TableGrid");
    SetupGridColumns(m_tableGrid, TableGridColumns());
    m_tableGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableGrid);
    UpdateTblGridIdx();
}

void TablesPage::UpdateTblGridIdx()
{
    m_columns.Update(m_tableGrid);
}

} // namespace brimvale::configuration
