#include "appearance/AspOptionsPage.h"

#include "appearance/AuditTrailPage.h"
#include "appearance/LanguageOptions.h"
#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"

#include <QCheckBox>
#include <QComboBox>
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
      m_tabListPage(new QWidget), m_tabEmail(new QWidget),
      m_chkOptionExplicit(new QCheckBox(tr("Option Explicit"))), m_cbSortTypeGlobal(new QComboBox),
      m_cbSMTPSecure(new QComboBox), m_edScriptTimeout(new QSpinBox),
      m_languageOptions(new appearance::LanguageOptions), m_pcGeneral(new QTabWidget),
      m_auditTrailPage(new AuditTrailPage)
{
    setObjectName("TabASP");
    m_pcOptions->setObjectName("pcOptions");
    m_tabGeneral->setObjectName("TabASPGeneralOptions");
    m_tabListPage->setObjectName("TabListPageGlobalOptions");
    m_tabEmail->setObjectName("TabEmailSettings");
    m_pcOptions->addTab(m_tabGeneral, tr("General Options"));
    m_pcOptions->addTab(m_tabListPage, tr("Page Options (Global)"));
    m_pcOptions->addTab(m_tabEmail, tr("Email Settings"));
    m_pcOptions->setCurrentWidget(m_tabGeneral);

    m_chkOptionExplicit->setObjectName("chkOptionExplicit");
    m_cbSortTypeGlobal->setObjectName("cbSortTypeGlobal");
    m_cbSortTypeGlobal->addItems({tr("None"), tr("Single column"), tr("Multiple column")});
    m_cbSMTPSecure->setObjectName("cbSMTPSecure");
    m_cbSMTPSecure->setEditable(true);
    m_cbSMTPSecure->addItems({QString(), QStringLiteral("SSL")});

    auto* general = new QFormLayout(m_tabGeneral);
    auto* listPage = new QFormLayout(m_tabListPage);
    listPage->addRow(tr("Sort type"), m_cbSortTypeGlobal);
    auto* email = new QFormLayout(m_tabEmail);
    email->addRow(tr("Secure connection"), m_cbSMTPSecure);

    m_edScriptTimeout->setObjectName("edScriptTimeout");
    m_edScriptTimeout->setRange(0, 99999);
    auto* timeout = new QHBoxLayout;
    timeout->addWidget(m_edScriptTimeout);
    timeout->addWidget(new QLabel(tr("seconds (default = 90)")));
    timeout->addStretch(1);
    general->addRow(tr("Script timeout"), timeout);
    general->addRow(m_chkOptionExplicit);
    general->addRow(m_languageOptions);
    m_pcGeneral->setObjectName("pcGeneralOptions");
    m_pcGeneral->addTab(m_auditTrailPage, tr("Audit Trail"));
    general->addRow(m_pcGeneral);
    connect(m_edScriptTimeout, &QSpinBox::valueChanged, this,
            platform::Guarded<>([this] { edScriptTimeoutChange(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pcOptions);

    connect(m_cbSMTPSecure, &QComboBox::currentTextChanged, this, [this] { cbSMTPSecureChange(); });
    connect(m_cbSortTypeGlobal, &QComboBox::currentIndexChanged, this,
            [this] { cbSortTypeGlobalChange(); });
    connect(m_chkOptionExplicit, &QCheckBox::clicked, this, [this] { chkOptionExplicitClick(); });
}

BVPProjectPtr AspOptionsPage::project() const
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

void AspOptionsPage::edScriptTimeoutChange()
{
    if (const BVPProjectPtr p = project())
        p->SetScriptTimeout(m_edScriptTimeout->value());
}

void AspOptionsPage::TabASPShow()
{
    const BVPProjectPtr p = project();
    m_edScriptTimeout->setEnabled(p != nullptr);
    if (!p)
        return;
    // The audit-trail folder is filled with the first controls, its handler normalising it.
    m_auditTrailPage->FillFolder();
    const QSignalBlocker timeout(m_edScriptTimeout);
    m_edScriptTimeout->setValue(int(p->ScriptTimeout()));
    const QSignalBlocker secure(m_cbSMTPSecure);
    const QSignalBlocker sort(m_cbSortTypeGlobal);
    const QSignalBlocker explicitBox(m_chkOptionExplicit);
    const int match = m_cbSMTPSecure->findText(p->SmtpSecure(), Qt::MatchFixedString);
    if (match >= 0)
        m_cbSMTPSecure->setCurrentIndex(match);
    else
        m_cbSMTPSecure->setEditText(p->SmtpSecure());
    const int sortType = p->SortType();
    m_cbSortTypeGlobal->setCurrentIndex(
        sortType >= 0 && sortType < m_cbSortTypeGlobal->count() ? sortType : 0);
    m_chkOptionExplicit->setChecked(p->OptionExplicit());
    m_languageOptions->Load();
    m_auditTrailPage->FillOptions();
}

void AspOptionsPage::cbSMTPSecureChange()
{
    if (const BVPProjectPtr p = project())
        p->SetSmtpSecure(m_cbSMTPSecure->currentText().toLower());
}

void AspOptionsPage::cbSortTypeGlobalChange()
{
    if (const BVPProjectPtr p = project())
        p->SetSortType(m_cbSortTypeGlobal->currentIndex());
}

void AspOptionsPage::chkOptionExplicitClick()
{
    if (const BVPProjectPtr p = project())
        p->SetOptionExplicit(m_chkOptionExplicit->isChecked());
}

void AspOptionsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::RunGuarded([this] { TabASPShow(); });
}

} // namespace brimvale::appearance
