#pragma once

#include "shell/ProjectLifecycle.h"

#include <QObject>

#include <functional>

class QDialog;

namespace brimvale::shell
{

class TMainForm;

// Tools "&Languages", "L&ocale Settings" and "Multi-Language P&roperty Editor", and the
// language options of the general options page.
class LanguageCommands : public QObject
{
    Q_OBJECT

public:
    explicit LanguageCommands(TMainForm& form);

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

    TMainForm& m_form;
    std::function<int(QDialog&)> m_runDialog;
    FileChooser m_chooser;
};

} // namespace brimvale::shell
