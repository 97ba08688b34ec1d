#include "configuration/SecurityPage.h"

#include "platform/gui/HandlerGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace brimvale::configuration
{

SecurityPage::SecurityPage(QWidget* parent)
    : QWidget(parent),
      m_chkSecuHardCode(new QCheckBox(tr("Administrator Login (Hard-coded)"), this)),
      m_chkSecuUseTbl(new QCheckBox(tr("Use Existing Table"), this)),
      m_cbBxSecuTbl(new QComboBox(this)), m_cbBxSecuUNameFd(new QComboBox(this)),
      m_cbBxSecuPwdFd(new QComboBox(this)), m_btnUserLevel(new QPushButton(tr("&Advanced"), this))
{
    setObjectName("TabSecurity");
    m_chkSecuHardCode->setObjectName("chkSecuHardCode");
    m_chkSecuUseTbl->setObjectName("chkSecuUseTbl");
    m_cbBxSecuTbl->setObjectName("CbBxSecuTbl");
    m_cbBxSecuUNameFd->setObjectName("CbBxSecuUNameFd");
    m_cbBxSecuPwdFd->setObjectName("CbBxSecuPwdFd");
    m_btnUserLevel->setObjectName("btnUserLevel");

    auto* layout = new QFormLayout(this);
    layout->addRow(m_chkSecuHardCode);
    layout->addRow(m_chkSecuUseTbl);
    layout->addRow(tr("User table"), m_cbBxSecuTbl);
    layout->addRow(tr("Login name field"), m_cbBxSecuUNameFd);
    layout->addRow(tr("Password field"), m_cbBxSecuPwdFd);
    layout->addRow(QString(), m_btnUserLevel);

    connect(m_chkSecuUseTbl, &QCheckBox::toggled, this,
            platform::Guarded([this] { UpdateUserLevelButton(); }));
    for (QComboBox* box : {m_cbBxSecuTbl, m_cbBxSecuUNameFd, m_cbBxSecuPwdFd})
        connect(box, &QComboBox::currentTextChanged, this,
                platform::Guarded([this] { UpdateUserLevelButton(); }));
    UpdateUserLevelButton();
}

void SecurityPage::UpdateUserLevelButton()
{
    m_btnUserLevel->setEnabled(
        m_chkSecuUseTbl->isChecked() && !m_cbBxSecuTbl->currentText().isEmpty() &&
        !m_cbBxSecuUNameFd->currentText().isEmpty() && !m_cbBxSecuPwdFd->currentText().isEmpty());
}

} // namespace brimvale::configuration
