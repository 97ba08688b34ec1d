#include "appearance/AspOptionsPage.h"

#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace brimvale::appearance
{

AspOptionsPage::AspOptionsPage(QWidget* parent)
    : QWidget(parent), m_pcOptions(new QTabWidget(this)), m_tabGeneral(new QWidget),
      m_tabListPage(new QWidget), m_tabEmail(new QWidget), m_edScriptTimeout(new QSpinBox)
{
    setObjectName("TabASP");
    m_pcOptions->setObjectName("pcOptions");
    m_tabGeneral->setObjectName("TabASPGeneralOptions");
    m_tabListPage->setObjectName("TabListPageGlobalOptions");
    m_tabEmail->setObjectName("TabEmailSettings");
    m_pcOptions->addTab(m_tabGeneral, tr("General Options"));
    m_pcOptions->addTab(m_tabListPage, tr("Page Options (Global)"));
    m_pcOptions->addTab(m_tabEmail, tr("Email Settings"));

    m_edScriptTimeout->setObjectName("edScriptTimeout");
    m_edScriptTimeout->setRange(0, 99999);
    auto* timeout = new QHBoxLayout;
    timeout->addWidget(m_edScriptTimeout);
    timeout->addWidget(new QLabel(tr("seconds (default = 90)")));
    timeout->addStretch(1);
    auto* general = new QFormLayout(m_tabGeneral);
    general->addRow(tr("Script timeout"), timeout);
    connect(m_edScriptTimeout, &QSpinBox::valueChanged, this,
            platform::Guarded<>([this] { edScriptTimeoutChange(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pcOptions);
}

void AspOptionsPage::edScriptTimeoutChange()
{
    if (const BVPProjectPtr project = m_project ? m_project() : nullptr)
        project->SetScriptTimeout(m_edScriptTimeout->value());
}

void AspOptionsPage::TabASPShow()
{
    const BVPProjectPtr project = m_project ? m_project() : nullptr;
    m_edScriptTimeout->setEnabled(project != nullptr);
    if (!project)
        return;
    const QSignalBlocker block(m_edScriptTimeout);
    m_edScriptTimeout->setValue(int(project->ScriptTimeout()));
}

void AspOptionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::RunGuarded([this] { TabASPShow(); });
}

} // namespace brimvale::appearance
