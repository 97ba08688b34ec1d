#pragma once

#include "engine/BVPFwd.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::appearance
{

class AuditTrailPage;
class CodePageBox;
class GlobalPageOptionsPage;
class LanguageOptions;

// The ASP tab of the settings pages: the general options (code page, caching, Option Explicit,
// script timeout, languages, file upload, validation), the global page options and the e-mail
// settings of the generated site. Its edits write straight to the open project.
class AspOptionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit AspOptionsPage(QWidget* parent = nullptr);

    // The engine whose open project the page edits; without it the edits go nowhere.
    void SetEngine(std::function<BVPPtr()> engine) { m_engine = std::move(engine); }
    // Brings the ASP tab forward on the settings page (the page commands use it).
    std::function<void()> showPage;
    // A message the user may silence (id, text variant); a hint in the status bar for a control.
    std::function<void(int id, int variant)> showAgainMessage;
    std::function<void(const QObject* control, const QString& text)> showStatusHint;
    // Registers the page commands "ASP General Options", "Page Options (Global)" and
    // "Email Settings".
    void RegisterCommands(platform::CommandRegistry& registry);

    QTabWidget* pcOptions() const { return m_pcOptions; }
    QWidget* TabASPGeneralOptions() const { return m_tabGeneral; }
    QWidget* TabListPageGlobalOptions() const;
    GlobalPageOptionsPage* GlobalOptions() const { return m_global; }
    QWidget* TabEmailSettings() const { return m_tabEmail; }
    QTabWidget* pcGeneral() const { return m_pcGeneral; }
    // "Option Explicit" (general options).
    QCheckBox* chkOptionExplicit() const { return m_chkOptionExplicit; }
    // The sort type of the list pages: "None", "Single column", "Multiple column".
    QComboBox* cbSortTypeGlobal() const;
    // The secure connection of the mail server: empty or "SSL".
    QComboBox* cbSMTPSecure() const { return m_cbSMTPSecure; }
    CodePageBox* CbBxCodePage() const { return m_cbCodePage; }
    QCheckBox* ChkBxNoCache() const { return m_chkNoCache; }
    QLineEdit* Edit(const QString& name) const;
    QCheckBox* Check(const QString& name) const;

    // "Multi-language" and the default language.
    LanguageOptions* languageOptions() const { return m_languageOptions; }
    // The inner pages of the general options and their Audit Trail page.
    QTabWidget* pcGeneralOptions() const { return m_pcGeneral; }
    AuditTrailPage* auditTrailPage() const { return m_auditTrailPage; }

    // "Script timeout" (seconds, 0 to 99999) of the general options.
    QSpinBox* edScriptTimeout() const { return m_edScriptTimeout; }
    // Writes the box's value to the project at every change.
    void edScriptTimeoutChange();

    // Show handler of the tab: fills the option controls from the open project.
    void TabASPShow();
    // Change handlers: the text in lower case to SmtpSecure, the item index to SortType, the
    // state to OptionExplicit.
    void cbSMTPSecureChange();
    void cbSortTypeGlobalChange();
    void chkOptionExplicitClick();
    void CbBxCodePageChange();
    void CbBxCodePageCloseUp(int row);
    void ChkBxNoCacheChange();
    void edMaxFileSizeChange();
    void edUploadPathChange();
    void edUploadPathExit();
    void edSMTPServerPortChange();

    // The page commands.
    void dxBarBtnCodeGeneralClick();
    void dxBarBtnScriptListOptionClick();
    void dxBarBtnEmailSettingsClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BVPProjectPtr project() const;
    QLineEdit* AddEdit(const char* name);
    QCheckBox* AddCheck(const char* name, const QString& caption);
    void ShowOptionsPage(QWidget* page);

    std::function<BVPPtr()> m_engine;
    QTabWidget* m_pcOptions;
    QWidget* m_tabGeneral;
    GlobalPageOptionsPage* m_global;
    QWidget* m_tabEmail;
    QTabWidget* m_pcGeneral;
    CodePageBox* m_cbCodePage;
    QCheckBox* m_chkNoCache;
    QCheckBox* m_chkOptionExplicit;
    QComboBox* m_cbSMTPSecure;
    QSpinBox* m_edScriptTimeout;
    LanguageOptions* m_languageOptions;
    QList<QLineEdit*> m_edits;
    QList<QCheckBox*> m_checks;
    AuditTrailPage* m_auditTrailPage;
};

} // namespace brimvale::appearance
