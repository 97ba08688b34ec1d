#pragma once

#include "configuration/SecurityContext.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace brimvale::configuration
{

class TfrmAdvSecu;

// The Security tab of the settings pages: how the generated site's users log in (a hard-coded
// administrator, the accounts of a user table, both or none), the user table with its login
// name and password fields, and the Advanced Security dialog. Every change goes straight to the
// project.
class SecurityPage : public QWidget
{
    Q_OBJECT

public:
    explicit SecurityPage(QWidget* parent = nullptr);

    void SetContext(SecurityContext context) { m_context = std::move(context); }
    // Runs the Advanced Security dialog in place of QDialog::exec (tests answer there).
    void SetDialogRunner(std::function<int(TfrmAdvSecu&)> runner) { m_runner = std::move(runner); }

    QCheckBox* chkSecuHardCode() const { return m_chkSecuHardCode; }
    QCheckBox* chkSecuUseTbl() const { return m_chkSecuUseTbl; }
    QLineEdit* EditSecuUserName() const { return m_editSecuUserName; }
    QLineEdit* EditSecuPwd() const { return m_editSecuPwd; }
    QComboBox* CbBxSecuTbl() const { return m_cbBxSecuTbl; }
    QComboBox* CbBxSecuUNameFd() const { return m_cbBxSecuUNameFd; }
    QComboBox* CbBxSecuPwdFd() const { return m_cbBxSecuPwdFd; }
    QPushButton* btnUserLevel() const { return m_btnUserLevel; }
    QCheckBox* chkAutoLogin() const { return m_chkAutoLogin; }

    // "&Advanced" is enabled exactly when "Use Existing Table" is ticked and the user table,
    // the login name field and the password field are all chosen.
    void UpdateUserLevelButton();

    // Handlers.
    void TabSecurityShow();
    void chkSecuHardCodeClick();
    void chkSecuUseTblClick();
    void CbBxSecuTblDropDown();
    void CbBxSecuUNameFdDropDown();
    void CbBxSecuPwdFdDropDown();
    void CbBxSecuTblCloseUp(const QString& value);
    void chkAutoLoginChange();
    void btnUserLevelClick();

    // Sets the field's Required flag when the table and the field exist and it is off.
    void MarkFieldRequired(const QString& tableName, const QString& fieldName);

    // The stored mode of the two boxes: "Hard Code", "Use Table", "Both" or "None".
    static QString SecurityTypeText(bool hardCode, bool useTable);

private:
    BVPProjectPtr Project() const;
    void WriteMode();
    void ShowBoxText(QComboBox* box, const QString& text);
    void FillFieldList(QComboBox* box);
    void RunAdvanced(const BVPProjectPtr& project);

    SecurityContext m_context;
    std::function<int(TfrmAdvSecu&)> m_runner;
    bool m_filling = false;
    QCheckBox* m_chkSecuHardCode;
    QGroupBox* m_gpBxHdCode;
    QLineEdit* m_editSecuUserName;
    QLineEdit* m_editSecuPwd;
    QCheckBox* m_chkSecuUseTbl;
    QGroupBox* m_gpBxUseTbl;
    QComboBox* m_cbBxSecuTbl;
    QComboBox* m_cbBxSecuUNameFd;
    QComboBox* m_cbBxSecuPwdFd;
    QPushButton* m_btnUserLevel;
    QGroupBox* m_gbLoginOptions;
    QCheckBox* m_chkAutoLogin;
};

} // namespace brimvale::configuration
