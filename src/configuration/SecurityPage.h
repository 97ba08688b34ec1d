#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace brimvale::configuration
{

// The Security tab of the settings pages: the login options and the user table.
class SecurityPage : public QWidget
{
    Q_OBJECT

public:
    explicit SecurityPage(QWidget* parent = nullptr);

    QCheckBox* chkSecuHardCode() const { return m_chkSecuHardCode; }
    QCheckBox* chkSecuUseTbl() const { return m_chkSecuUseTbl; }
    QComboBox* CbBxSecuTbl() const { return m_cbBxSecuTbl; }
    QComboBox* CbBxSecuUNameFd() const { return m_cbBxSecuUNameFd; }
    QComboBox* CbBxSecuPwdFd() const { return m_cbBxSecuPwdFd; }
    QPushButton* btnUserLevel() const { return m_btnUserLevel; }

    // "&Advanced" is enabled exactly when "Use Existing Table" is ticked and the user table,
    // the login name field and the password field are all chosen.
    void UpdateUserLevelButton();

private:
    QCheckBox* m_chkSecuHardCode;
    QCheckBox* m_chkSecuUseTbl;
    QComboBox* m_cbBxSecuTbl;
    QComboBox* m_cbBxSecuUNameFd;
    QComboBox* m_cbBxSecuPwdFd;
    QPushButton* m_btnUserLevel;
};

} // namespace brimvale::configuration
