#include "appearance/AspOptionsPage.h"

#include "platform/gui/HandlerGuard.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace brimvale::appearance
{

AspOptionsPage::AspOptionsPage(QWidget* parent)
    : QWidget(parent), m_pcOptions(new QTabWidget(this)), m_tabGeneral(new QWidget),
      m_tabListPage(new QWidget), m_tabEmail(new QWidget)
{
    setObjectName("TabASP");
    m_pcOptions->setObjectName("pcOptions");
    m_tabGeneral->setObjectName("TabASPGeneralOptions");
    m_tabListPage->setObjectName("TabListPageGlobalOptions");
    m_tabEmail->setObjectName("TabEmailSettings");
    m_pcOptions->addTab(m_tabGeneral, tr("General Options"));
    m_pcOptions->addTab(m_tabListPage, tr("Page Options (Global)"));
    m_pcOptions->addTab(m_tabEmail, tr("Email Settings"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pcOptions);
}

void AspOptionsPage::TabASPShow() {}

void AspOptionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::RunGuarded([this] { TabASPShow(); });
}

} // namespace brimvale::appearance
