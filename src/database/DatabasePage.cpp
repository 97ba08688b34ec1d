#include "database/DatabasePage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace brimvale::database
{

DatabasePage::DatabasePage(QWidget* parent)
    : QWidget(parent), m_cbDbType(new QComboBox(this)),
      m_btnConnect(new QPushButton(tr("&Connect"), this))
{
    setObjectName("TabDatabase");
    m_cbDbType->setObjectName("cbDbType");
    m_btnConnect->setObjectName("BtnConnect");

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Database type"), m_cbDbType);
    layout->addRow(QString(), m_btnConnect);
}

void DatabasePage::LoadDbTypes(const InstalledClients& clients)
{
    m_clients = clients;
    const QSignalBlocker blocker(m_cbDbType);
    m_cbDbType->clear();
    m_cbDbType->addItems(DatabaseTypeList(clients));
    m_cbDbType->setCurrentIndex(0);
}

void DatabasePage::TabDatabaseShow() {}

} // namespace brimvale::database
