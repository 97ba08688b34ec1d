#include "configuration/UnsupportedFieldsPage.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

UnsupportedFieldsPage::UnsupportedFieldsPage(QWidget* parent)
    : QWidget(parent), m_grid(new QTreeWidget(this))
{
    setObjectName("TabUnsupFields");
    m_grid->setObjectName("UnSupFieldGrid");
    m_grid->setRootIsDecorated(false);
    m_grid->setHeaderLabels({tr("Field Name"), tr("Data Type"), tr("Size")});
    m_grid->setSortingEnabled(true);
    m_grid->sortByColumn(0, Qt::AscendingOrder);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

} // namespace brimvale::configuration
