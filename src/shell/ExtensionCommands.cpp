/*
 * Runs the extensions dialog in two ways: as a picker that returns a custom tag choice, and as a
 * command of the Tools menu. Both take their callbacks from ExtensionServices and keep the dialog
 * in one shared variable while it runs. The table editors reach it there through frmExtension, so
 * their apply commands are refreshed on both sides of the command's run.
 */
#include "shell/ExtensionCommands.h"

#include "appearance/ExtensionsDialog.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/CurrentSelection.h"
#include "shell/TableEditors.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace brimvale::shell
{

namespace
{

// A QPointer turns null by itself when the dialog is destroyed, so frmExtension cannot return a
// dangling pointer.
QPointer<appearance::TfrmExtension> g_frmExtension;

// Holds the dialog in the form variable while it runs, and clears it afterwards.
struct Held {
    // Holds one dialog at a time: the destructor sets null, not a dialog that was held before.
    explicit Held(appearance::TfrmExtension* dialog) { g_frmExtension = dialog; }
    ~Held() { g_frmExtension = nullptr; }
};

} // namespace

appearance::TfrmExtension* frmExtension()
{
    return g_frmExtension.data();
}

appearance::ExtensionDialogServices ExtensionServices(const WorkbenchServices& workbench)
{
    auto selection = std::make_shared<CurrentSelection>(workbench.engine, *workbench.objectKinds);
    appearance::ExtensionDialogServices services;
    services.engine = workbench.engine;
    services.baseFolder = workbench.BaseFolder();
    services.store = workbench.settings;
    services.isLoaded = [selection](const QString& table) { return selection->IsLoaded(table); };
    services.setBookmark = [selection] { selection->SetBookmark(); };
    services.gotoBookmark = [selection] { selection->GotoBookmark(); };
    // No current table gives nullopt, which the dialog can tell apart from the empty list of a
    // table without fields.
    services.currentTableFields = [selection]() -> std::optional<QStringList> {
        const BVPTablePtr table = selection->GetCurrentTable();
        if (!table)
            return std::nullopt;
        FieldNameList list;
        selection->GetFld(table->TblName(), list);
        return list.names;
    };
    return services;
}

std::optional<configuration::CustomTagChoice> PickCustomTag(const WorkbenchServices& workbench,
                                                            const QString& caption,
                                                            const QString& settings,
                                                            const std::function<int(QDialog&)>& run)
{
    appearance::TfrmExtension dialog(ExtensionServices(workbench), workbench.window);
    Held held(&dialog);
    dialog.SetCaption(caption);
    dialog.SetSettings(settings);
    // A runner passed by the caller wins over the shared one.
    if (!dialog.Execute(run ? run : ExtensionCommands::PickerRunner()))
        return std::nullopt;
    configuration::CustomTagChoice choice;
    choice.settings = dialog.Settings();
    // OK with empty settings still returns a choice, with code left at its default; only a
    // cancelled dialog returns nullopt.
    if (!choice.settings.isEmpty())
        choice.code = dialog.CurrentCode();
    return choice;
}

std::function<int(QDialog&)>& ExtensionCommands::PickerRunner()
{
    // One runner for the whole process, handed out by reference: what is assigned to it stays in
    // force for later picks until it is replaced.
    static std::function<int(QDialog&)> runner;
    return runner;
}

// The base class is initialised first, so host.owner is read before host is moved into the member.
ExtensionCommands::ExtensionCommands(ExtensionCommandsHost host)
    : QObject(host.owner), m_host(std::move(host))
{
    setObjectName("ExtensionCommands");
    QAction* action = m_host.registry->AddCommand({.name = "dxBarBtnExt",
                                                   .caption = tr("&Extensions"),
                                                   .menu = "ToolsMenu",
                                                   .group = "Languages",
                                                   .before = "dxBarBtnScripts"},
                                                  this, [this] { dxBarBtnExtClick(); });
    action->setToolTip(tr("Extensions"));
    action->setStatusTip(tr("Extensions"));
    // A function is passed instead of a pointer because the dialog exists only during a run; each
    // call gets the current one or null.
    m_host.tableEditors->SetExtensionDialog([] { return static_cast<QObject*>(frmExtension()); });
}

void ExtensionCommands::dxBarBtnExtClick()
{
    // Without owner: a window of its own, centred over the main window.
    appearance::TfrmExtension dialog(ExtensionServices(m_host.workbench), nullptr);
    Held held(&dialog);
    TableEditors& editors = *m_host.tableEditors;
    // Comes after the dialog is held, so that the commands are updated with frmExtension already
    // returning it.
    editors.UpdateApplyCommands();
    dialog.SetGridMenuActions(editors.miApplyColToAll(), editors.miApplyRowToAll());
    if (QWidget* window = m_host.workbench.window)
        dialog.move(window->geometry().center() - dialog.rect().center());
    // OK alone: it is also the button of the Esc key.
    dialog.DialogButtons()->button(QDialogButtonBox::Cancel)->hide();
    dialog.Execute(m_runDialog);
    dialog.SetGridMenuActions(nullptr, nullptr);
    // The dialog object lives until the end of the function, so the QPointer is not null yet. It
    // is cleared by hand here because the update below must find no dialog.
    g_frmExtension = nullptr;
    editors.UpdateApplyCommands();
}

} // namespace brimvale::shell
