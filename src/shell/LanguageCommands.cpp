/*
 * Runs the language commands: choosing a project's language files, editing a locale file and
 * opening the multi-language property editor. The constructor connects them to the menu actions
 * and hands the same entry points to the ASP and HTML pages. Each command builds a modal dialog,
 * fills it, and stores its result after the dialog is confirmed. Dialogs and file choices go
 * through replaceable functions, so a caller can answer in place of the user.
 */
#include "shell/LanguageCommands.h"

#include "appearance/AspOptionsPage.h"
#include "appearance/HtmlPage.h"
#include "appearance/LanguageOptions.h"
#include "configuration/CaptionEditor.h"
#include "configuration/LocaleFile.h"
#include "configuration/SettingDialog.h"
#include "engine/BVP.h"
#include "platform/CommaText.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QSaveFile>
#include <QTabWidget>

namespace brimvale::shell
{

using configuration::TfrmSetting;

LanguageCommands::LanguageCommands(LanguageCommandsHost host)
    : QObject(host.owner), m_host(std::move(host))
{
    const WorkbenchServices& w = m_host.workbench;
    setObjectName("LanguageCommands");
    // A name without a command is skipped, so a missing action leaves the other commands
    // connected. The handler is copied into the connection because the reference ends with this
    // call.
    const auto wire = [this](const char* name, const std::function<void()>& handler) {
        if (QAction* action = m_host.workbench.Command(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, this, platform::Guarded([handler] { handler(); }));
    };
    wire("dxBarBtnLang", [this] { dxBarBtnLangClick(); });
    wire("dxBarBtnLocale", [this] { dxBarBtnLocaleClick(); });
    wire("dxBarBtnPropertyEditor", [this] { ShowPropertyEditor(1); });

    appearance::LanguageOptionsServices services;
    services.engine = w.engine;
    services.baseFolder = w.baseFolder;
    // The service takes an id and a text; the wrapper adds the message type and holds its own copy
    // of the function.
    services.showAgainInformation = [show = w.showAgainMessage](int id, const QString& text) {
        show(id, MsgDlgType::Information, text);
    };
    services.languagesDialog = [this] { dxBarBtnLangClick(); };
    m_host.aspPage->languageOptions()->SetServices(std::move(services));
    m_host.htmlPage->showPropertyEditor = [this](int id) { ShowPropertyEditor(id); };
}

QString LanguageCommands::ChooseFile(const FileDialogRequest& request) const
{
    return m_chooser ? m_chooser(request) : ChooseFileWithDialog(request, m_host.workbench.window);
}

void LanguageCommands::dxBarBtnLangClick()
{
    const BVPProjectPtr project = m_host.workbench.Project();
    if (!project)
        return;
    const configuration::LanguageFileList list =
        configuration::GetLanguageFiles(m_host.workbench.BaseFolder(), project);
    TfrmSetting dialog(m_host.workbench.window, m_host.settingServices());
    dialog.setWindowTitle(QStringLiteral("Languages"));
    // The dialog is given pointers into list.Props, so the list must stay alive and unchanged
    // while the dialog is in use.
    QList<const configuration::TLangProp*> props;
    for (const configuration::TLangProp& prop : list.Props)
        props.append(&prop);
    dialog.LoadFromFiles(list.Files, props);
    if (!dialog.Execute(m_runDialog))
        return;

    QStringList chosen;
    for (const platform::PropertyGridRow* row : dialog.vgSetting()->Rows()) {
        if (row->IsCategory())
            continue;
        bool ok = false;
        // A row's object name carries its index in list.Files: "_3" without the underscore is 3. A
        // name that is not a number, or an index outside the list, is passed over.
        const int index = row->objectName().remove('_').toInt(&ok);
        if (ok && index >= 0 && index < list.Files.size() && platform::TextToBool(row->Text()))
            chosen.append(list.Files.at(index));
    }
    // With multi-language on, a default language that is no longer among the chosen files is
    // replaced by the first of them. Choosing nothing keeps the old default, since there is no
    // first entry to take.
    project->SetLanguageFiles(platform::FormatCommaText(chosen));
    if (project->MultiLanguage() && !chosen.isEmpty() &&
        !chosen.contains(project->DefaultLanguage(), Qt::CaseInsensitive))
        project->SetDefaultLanguage(chosen.first());
    // The drop-down offers the chosen languages: it follows the new choice at once.
    appearance::AspOptionsPage& page = *m_host.aspPage;
    // The refresh is needed at once only while the general options are the current tab of the ASP
    // page.
    if (page.pcOptions()->currentWidget() == page.TabASPGeneralOptions())
        page.languageOptions()->RefreshDefaultLanguage(true);
}

void LanguageCommands::dxBarBtnLocaleClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.folder = m_host.workbench.BaseFolder() + QStringLiteral("locales");
    request.filters = {QStringLiteral("JSON file (*.json)")};
    const QString file = ChooseFile(request);
    if (file.isEmpty())
        return;
    // The loaded content stays at hand because it is what gets written back when BuildLocaleJson
    // returns nothing.
    QByteArray held = platform::LoadUTF8File(file).toUtf8();
    const QString definition = m_host.workbench.BaseFolder() + QStringLiteral("src/locale.xml");
    if (!QFileInfo(definition).isFile()) {
        ShowError(QStringLiteral("File ") + definition + QStringLiteral(" not found."));
        return;
    }
    TfrmSetting dialog(m_host.workbench.window, m_host.settingServices());
    dialog.setWindowTitle(QStringLiteral("Locale Settings - ") + QFileInfo(file).fileName());
    // The rows come from the definition file first; ApplyLocaleValues then puts the chosen file's
    // values into them, so this order matters.
    dialog.LoadFromFile(definition, false);
    dialog.FHelp = QStringLiteral("aspsetup.htm");
    configuration::ApplyLocaleValues(held, *dialog.vgSetting());
    if (!dialog.Execute(m_runDialog))
        return;
    const QByteArray written = configuration::BuildLocaleJson(*dialog.vgSetting());
    if (!written.isEmpty())
        held = written;
    // QSaveFile writes to a temporary file and replaces the target at commit. A failed open, short
    // write or failed commit therefore leaves the old locale file in place and raises an error.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(held) != held.size() || !out.commit())
        throw platform::PlatformError(
            QStringLiteral("Cannot write \"%1\": %2").arg(file, out.errorString()));
}

void LanguageCommands::ShowPropertyEditor(int id)
{
    const WorkbenchServices& w = m_host.workbench;
    const BVPProjectPtr project = w.Project();
    if (!project)
        return;
    // Without multi-language the user is led to the check box that enables it, and the editor does
    // not open. The focus moves there only if the box can take it.
    if (!project->MultiLanguage()) {
        ShowError(QStringLiteral("Multi-Language is not enabled. It must be enabled if you want "
                                 "to use Multi-Language Property Editor to set the properties."));
        appearance::AspOptionsPage& page = *m_host.aspPage;
        m_host.showSettingsPage(&page);
        page.pcOptions()->setCurrentWidget(page.TabASPGeneralOptions());
        QCheckBox* box = page.languageOptions()->chkMultiLang();
        if (box->isVisible() && box->isEnabled())
            box->setFocus();
        return;
    }
    if (!configuration::FindCaptionProperty(id))
        return;
    // The callbacks below share one selection, so GotoBookmark returns to what SetBookmark stored.
    // The shared pointer keeps it alive as long as the dialog's services hold the callbacks.
    auto selection = std::make_shared<CurrentSelection>(w.engine, *w.objectKinds);
    configuration::CaptionEditorServices services;
    services.engine = w.engine;
    services.baseFolder = w.BaseFolder();
    services.store = w.settings;
    services.setBookmark = [selection] { selection->SetBookmark(); };
    services.gotoBookmark = [selection] { selection->GotoBookmark(); };
    services.linkFields = [selection](const QString& table) {
        FieldNameList list;
        selection->GetLnkFld(table, list);
        return list.names;
    };
    // Sends the editor's file choices through ChooseFile, so a chooser set with SetFileChooser
    // answers them too.
    services.chooseFile = [this](const QString& filter, bool save) {
        FileDialogRequest request;
        request.mode = save ? FileDialogRequest::Save : FileDialogRequest::Open;
        request.filters = {filter};
        return ChooseFile(request);
    };
    configuration::TfrmCaptions dialog(std::move(services), w.window);
    dialog.SelectProperty(id);
    dialog.Execute(m_runDialog);
}

} // namespace brimvale::shell
