#pragma once

#include "engine/BVPFwd.h"

#include <QWidget>

#include <functional>

class QSpinBox;
class QTabWidget;

namespace brimvale::appearance
{

// The ASP tab of the settings pages: the general options, the global page options and the
// e-mail settings of the generated site.
class AspOptionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit AspOptionsPage(QWidget* parent = nullptr);

    QTabWidget* pcOptions() const { return m_pcOptions; }
    QWidget* TabASPGeneralOptions() const { return m_tabGeneral; }
    QWidget* TabListPageGlobalOptions() const { return m_tabListPage; }
    QWidget* TabEmailSettings() const { return m_tabEmail; }

    // Where the page finds the open project (null when none).
    void SetProject(std::function<BVPProjectPtr()> project) { m_project = std::move(project); }

    // "Script timeout" (seconds, 0 to 99999) of the general options.
    QSpinBox* edScriptTimeout() const { return m_edScriptTimeout; }
    // Writes the box's value to the project at every change.
    void edScriptTimeoutChange();

    // Show handler of the tab: fills the option controls from the open project.
    void TabASPShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* m_pcOptions;
    QWidget* m_tabGeneral;
    QWidget* m_tabListPage;
    QWidget* m_tabEmail;
    QSpinBox* m_edScriptTimeout;
    std::function<BVPProjectPtr()> m_project;
};

} // namespace brimvale::appearance
