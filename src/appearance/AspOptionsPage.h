#pragma once

#include "engine/BVPFwd.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;

namespace brimvale::appearance
{

class AuditTrailPage;
class LanguageOptions;

// The ASP tab of the settings pages: the general options, the global page options and the
// e-mail settings of the generated site. Its edits write straight to the open project.
class AspOptionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit AspOptionsPage(QWidget* parent = nullptr);

    // The engine whose open project the page edits; without it the edits go nowhere.
    void SetEngine(std::function<BVPPtr()> engine) { m_engine = std::move(engine); }

    QTabWidget* pcOptions() const { return m_pcOptions; }
    QWidget* TabASPGeneralOptions() const { return m_tabGeneral; }
    QWidget* TabListPageGlobalOptions() const { return m_tabListPage; }
    QWidget* TabEmailSettings() const { return m_tabEmail; }
    // "Option Explicit" (general options).
    QCheckBox* chkOptionExplicit() const { return m_chkOptionExplicit; }
    // The sort type of the list pages: "None", "Single column", "Multiple column".
    QComboBox* cbSortTypeGlobal() const { return m_cbSortTypeGlobal; }
    // The secure connection of the mail server: empty or "SSL".
    QComboBox* cbSMTPSecure() const { return m_cbSMTPSecure; }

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    BVPProjectPtr project() const;

    std::function<BVPPtr()> m_engine;
    QTabWidget* m_pcOptions;
    QWidget* m_tabGeneral;
    QWidget* m_tabListPage;
    QWidget* m_tabEmail;
    QCheckBox* m_chkOptionExplicit;
    QComboBox* m_cbSortTypeGlobal;
    QComboBox* m_cbSMTPSecure;
    QSpinBox* m_edScriptTimeout;
    LanguageOptions* m_languageOptions;
    QTabWidget* m_pcGeneral;
    AuditTrailPage* m_auditTrailPage;
};

} // namespace brimvale::appearance
