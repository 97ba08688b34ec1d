#pragma once

#include "appearance/MenuRules.h"
#include "shell/ProjectLifecycle.h"
#include "shell/WorkbenchServices.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QDialog;

namespace brimvale::shell
{

// What the menu editor command uses besides the workbench: its command and owner.
struct MenuEditorCommandsHost {
    WorkbenchServices workbench;
    QAction* command = nullptr; // dxBarBtnMenuEditor
    QObject* owner = nullptr;
};

// Tools "&Menu Editor": the project's menu copied into the editor's table (tblMenu), edited
// in the menu editor and written back to the engine on OK.
class MenuEditorCommands : public QObject
{
    Q_OBJECT

public:
    explicit MenuEditorCommands(MenuEditorCommandsHost host);

    // Runs the dialog (tests answer in their place); empty: QDialog::exec.
    void SetDialogRunner(std::function<int(QDialog&)> runner) { m_runDialog = std::move(runner); }
    // Chooses the report project for the import; empty: the platform's dialog.
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // The main window titles of a running program; empty: the platform's.
    void SetProgramTitles(std::function<QStringList(const QString&)> titles)
    {
        m_titles = std::move(titles);
    }

    void dxBarBtnMenuEditorClick();
    // Writes every row of the editor's table to the engine and mirrors the anonymous check of
    // table items into the tables' permissions.
    void SaveMenuItems();
    // The editor's table while the editor runs.
    appearance::MenuTable* tblMenu() { return m_table ? &*m_table : nullptr; }

private:
    MenuEditorCommandsHost m_host;
    std::optional<appearance::MenuTable> m_table;
    std::function<int(QDialog&)> m_runDialog;
    FileChooser m_chooser;
    std::function<QStringList(const QString&)> m_titles;
};

} // namespace brimvale::shell
