#include "configuration/TableSettingsPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>

namespace brimvale::configuration
{

QStringList ReturnPageChoices()
{
    QStringList choices{"List Page", "View Page", "Add Page", "Delete Page", "Edit Page"};
    choices.sort();
    return choices;
}

TableSettingsPage::TableSettingsPage(QWidget* parent)
    : QWidget(parent), m_vgrReturnOnAdd(new QComboBox(this)),
      m_vgrReturnOnEdit(new QComboBox(this)), m_vgrReturnOnRegister(new QComboBox(this))
{
    setObjectName("TabTable");
    m_vgrReturnOnAdd->setObjectName("vgrReturnOnAdd");
    m_vgrReturnOnEdit->setObjectName("vgrReturnOnEdit");
    m_vgrReturnOnRegister->setObjectName("vgrReturnOnRegister");

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Return page after add"), m_vgrReturnOnAdd);
    layout->addRow(tr("Return page after edit"), m_vgrReturnOnEdit);
    layout->addRow(tr("Return page after register"), m_vgrReturnOnRegister);
}

void TableSettingsPage::LoadReturnPages(const QStringList& choices)
{
    for (QComboBox* row : {m_vgrReturnOnAdd, m_vgrReturnOnEdit, m_vgrReturnOnRegister}) {
        const QSignalBlocker blocker(row);
        row->clear();
        row->addItems(choices);
    }
}

} // namespace brimvale::configuration
