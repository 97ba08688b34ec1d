#pragma once

#include <QWidget>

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

    // Show handler of the tab: fills the option controls from the open project.
    void TabASPShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* m_pcOptions;
    QWidget* m_tabGeneral;
    QWidget* m_tabListPage;
    QWidget* m_tabEmail;
};

} // namespace brimvale::appearance
