#pragma once

#include "shell/ProjectLifecycle.h"
#include "shell/WorkbenchServices.h"

#include <QObject>

#include <functional>

class QDialog;
class QWidget;

namespace brimvale::appearance
{
class AspOptionsPage;
class HtmlPage;
} // namespace brimvale::appearance

namespace brimvale::configuration
{
struct SettingDialogServices;
}

namespace brimvale::shell
{

// What the language commands use besides the workbench: the ASP and HTML pages whose language
// options they serve, the setting dialog's services and how a settings page comes forward.
struct LanguageCommandsHost {
    WorkbenchServices workbench;
    appearance::AspOptionsPage* aspPage = nullptr;
    appearance::HtmlPage* htmlPage = nullptr;
    std::function<configuration::SettingDialogServices()> settingServices;
    std::function<void(QWidget* page)> showSettingsPage;
    QObject* owner = nullptr;
};

// Tools "&Languages", "L&ocale Settings" and "Multi-Language P&roperty Editor", and the
// language options of the general options page.
class LanguageCommands : public QObject
{
    Q_OBJECT

public:
    explicit LanguageCommands(LanguageCommandsHost host);

    // Runs the dialogs (tests answer in their place); empty: QDialog::exec.
    void SetDialogRunner(std::function<int(QDialog&)> runner) { m_runDialog = std::move(runner); }
    // Chooses files for the locale, export and import commands; empty: the platform's dialog.
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    void dxBarBtnLangClick();
    void dxBarBtnLocaleClick();
    // Opens the multi-language property editor on a property (1 table captions, 2 field
    // captions, ...).
    void ShowPropertyEditor(int id);

private:
    QString ChooseFile(const FileDialogRequest& request) const;

    LanguageCommandsHost m_host;
    std::function<int(QDialog&)> m_runDialog;
    FileChooser m_chooser;
};

} // namespace brimvale::shell
