#pragma once

#include "configuration/FieldTagContext.h"
#include "shell/WorkbenchServices.h"

#include <QObject>

#include <functional>
#include <optional>

class QDialog;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::appearance
{
class TfrmExtension;
struct ExtensionDialogServices;
} // namespace brimvale::appearance

namespace brimvale::shell
{

class TableEditors;

// What the Extensions command uses besides the workbench: the table editors whose Apply
// commands the dialog's grid menu links in, and where the command goes.
struct ExtensionCommandsHost {
    WorkbenchServices workbench;
    TableEditors* tableEditors = nullptr;
    platform::CommandRegistry* registry = nullptr;
    QObject* owner = nullptr;
};

// The extensions dialog held while it runs (the grid menu's apply-to-all commands reach it
// through it); null otherwise.
appearance::TfrmExtension* frmExtension();

// What the extensions dialog uses of the workbench: engine, base folder, settings store, the
// loaded-tables filter, the bookmark and the current table's fields.
appearance::ExtensionDialogServices ExtensionServices(const WorkbenchServices& workbench);

// Runs the custom tag picker ("Custom View Tag" or "Custom Edit Tag") on a field's settings
// text, over the workbench's window; the choice on OK, none when cancelled. run: how the
// dialog is shown (tests).
std::optional<configuration::CustomTagChoice>
PickCustomTag(const WorkbenchServices& workbench, const QString& caption, const QString& settings,
              const std::function<int(QDialog&)>& run = {});

// Tools "&Extensions": the extensions dialog over the open project, or over the defaults of
// the settings store when none is open.
class ExtensionCommands : public QObject
{
    Q_OBJECT

public:
    explicit ExtensionCommands(ExtensionCommandsHost host);

    // Runs the dialogs (tests act in their place); empty: QDialog::exec.
    void SetDialogRunner(std::function<int(QDialog&)> runner) { m_runDialog = std::move(runner); }
    static std::function<int(QDialog&)>& PickerRunner();

    void dxBarBtnExtClick();

private:
    ExtensionCommandsHost m_host;
    std::function<int(QDialog&)> m_runDialog;
};

} // namespace brimvale::shell
