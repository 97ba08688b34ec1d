/*
 * Keeps the engine's project, the name and file held here and the listening windows in step. A
 * project counts as open while its name is non-empty, whatever the engine holds. The new, open and
 * recent-file commands pass through CloseProj first, which may save or refuse; only then does
 * NewProj or OpenProjFile load the engine and fetch its project object again. Each save ends in
 * SaveToFile, which also updates the recent list. The engine is looked up at each use and can be
 * null.
 */
#include "shell/ProjectLifecycle.h"

#include "engine/BVP.h"
#include "platform/SettingsStore.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "shell/CheckListDialog.h"
#include "shell/ShellCommandsSupport.h"
#include "shell/UserFolders.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <QUuid>

namespace brimvale::shell
{

namespace
{

constexpr int RecentCapacity = 10;

} // namespace

QString ChooseFileWithDialog(const FileDialogRequest& request, QWidget* parent)
{
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty())
        dialog.selectNameFilter(request.filters.first());
    if (request.mode == FileDialogRequest::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog would test the name as typed, before ".bvp" is added. ChooseSaveFile asks the
        // question itself, about the file that will really be written.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

FileDialogRequest OpenRequestAt(const QString& start)
{
    FileDialogRequest request;
    const QFileInfo info(start);
    if (info.isFile()) {
        request.folder = info.absolutePath();
        request.fileName = info.fileName();
        return request;
    }
    // (the dialog would take the last part of a missing folder for a file name)
    QString folder = QDir::cleanPath(info.absoluteFilePath());
    // Climbs one folder at a time: for "/a/b/c" where only "/a" exists, it tries "/a/b/c", "/a/b"
    // and stops at "/a". A root is its own parent, so the equality test ends the loop when even
    // the root is missing, as with an absent drive.
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    request.folder = folder;
    return request;
}

QStringList ProjectSaveFilters()
{
    return {QStringLiteral("Brimvale Project Files (*.bvp)")};
}

QStringList ProjectOpenFilters()
{
    return {QStringLiteral("Brimvale Project Files (*.bvp)"),
            QStringLiteral("Kestrova Project Files (*.krp)"),
            QStringLiteral("Quillmere Project Files (*.bvx)"),
            QStringLiteral("All Project Files (*.krp *.bvp *.bvx)")};
}

QString NextNewProjectName(const QString& projectsFolder)
{
    const QDir folder(projectsFolder);
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("project") + QString::number(n);
        if (!QFileInfo::exists(folder.filePath(name + QStringLiteral(".bvp"))))
            return name;
    }
}

QString ProjectNameFromFile(const QString& fileName)
{
    // Only the last extension goes: "plan.v2.bvp" gives "plan.v2".
    return QFileInfo(fileName).completeBaseName();
}

QString WithProjectExtension(const QString& fileName)
{
    // Another extension is kept and extended: "plan.v2" becomes "plan.v2.bvp" and "plan.krp"
    // becomes "plan.krp.bvp", while "Plan.BVP" is returned unchanged.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("bvp"), Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + QStringLiteral(".bvp");
}

QString NewProjectId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

namespace lifecycle_text
{

QString SaveQuestion(const QString& projectName)
{
    return QStringLiteral("Do you want to save the current project ") + projectName + '?';
}

QString OverwriteQuestion(const QString& file)
{
    return file + QStringLiteral(" already exists. Do you want to overwrite it?");
}

QString ChangedOnDiskQuestion(const QString& file)
{
    return file + QStringLiteral(" has been changed by another program since it was opened or "
                                 "last saved. Do you want to overwrite it?");
}

QString FileDoesNotExist(const QString& file)
{
    return file + QStringLiteral(" does not exist.");
}

QString ProjectFileDoesNotExist(const QString& file)
{
    return QStringLiteral("Project file ") + file + QStringLiteral(" does not exist.");
}

QString ProjectFileCannotBeRead(const QString& file)
{
    return QStringLiteral("Project file ") + file + QStringLiteral(" cannot be read.");
}

QString HistoryNotFound(const QString& file)
{
    return QStringLiteral("History of ") + file + QStringLiteral(" not found.");
}

QString HistoryCaption()
{
    return QStringLiteral("Project History (Select one to revert to)");
}

QString HistoryEntry(const QString& version, const QString& date)
{
    return version + QStringLiteral(" (") + date + ')';
}

QString RevertQuestion(const QString& version, const QString& date)
{
    return QStringLiteral("Revert project to version ") + HistoryEntry(version, date) + '?';
}

QString RevertFailed(const QString& engineError)
{
    QString text = QStringLiteral("Failed to revert project.");
    // An engine error that is empty or only blanks adds nothing, so the text never ends in empty
    // lines.
    if (!engineError.trimmed().isEmpty())
        text += QStringLiteral("\n\n") + engineError.trimmed();
    return text;
}

QString SyncReportQuestion()
{
    return QStringLiteral("Project has been successfully synchronized with the database.\n\n"
                          "Do you want to view the report of synchronization?");
}

QString SyncFailedQuestion(const QString& reason)
{
    return QStringLiteral("Project could not be synchronized with the database.\n\n") + reason +
           QStringLiteral("\n\nDo you want to view the report of synchronization?");
}

} // namespace lifecycle_text

// Members are initialised in the order of their declaration, so m_engine and m_bookmarkObjects
// must stay declared before m_selection, which is built from both. The parameter has been moved
// from by then; only m_engine may be used.
ProjectLifecycle::ProjectLifecycle(std::function<BVPPtr()> engine, QObject* parent)
    : QObject(parent), m_engine(std::move(engine)),
      m_mru(QLatin1String(platform::mru::ProjectList), RecentCapacity),
      m_selection(m_engine, m_bookmarkObjects)
{
}

// The list is cleared first, so a null store leaves it empty instead of showing the entries of the
// previous one. The store is not owned here and must outlive its use.
void ProjectLifecycle::SetSettings(platform::SettingsStore* settings)
{
    m_settings = settings;
    m_mru.Clear();
    if (m_settings)
        m_mru.Load(*m_settings);
    emit RecentProjectsChanged();
}

// Changes only the object reference. The name and file stay, so HasProject can still be true while
// m_project is null; callers that end a project clear them separately.
void ProjectLifecycle::RefreshProject()
{
    const BVPPtr engine = m_engine();
    m_project = engine ? engine->Project() : nullptr;
}

void ProjectLifecycle::ReleaseProject()
{
    m_project.reset();
}

QString ProjectLifecycle::ChooseFile(const FileDialogRequest& request) const
{
    if (m_chooser)
        return m_chooser(request);
    // m_dialogParent is a QPointer and turns null when its window is destroyed, in which case the
    // dialog opens without a parent.
    return ChooseFileWithDialog(request, m_dialogParent);
}

// Expects the previous project to be closed already: the engine's content is replaced without a
// save question. Name and file are set only on success, so after a CloseProj a failed open leaves
// both empty and HasProject false.
bool ProjectLifecycle::OpenProjFile(const QString& fileName, bool sync)
{
    const BVPPtr engine = m_engine();
    if (!engine) {
        ShowError(NoEngineText());
        return false;
    }
    QString error;
    {
        // The block ends the wait cursor before an error or the report question is shown.
        const platform::WaitCursor wait;
        engine->NewProject(QString());
        engine->OpenProject(fileName, sync);
        RefreshProject();
        // The project's own last error comes first, or the engine's when there is no project
        // object. Load errors are asked for only when that text is empty, so one message is shown
        // at most.
        error = m_project ? m_project->LastError() : engine->LastError();
        if (error.isEmpty() && m_project)
            error = m_project->LoadErrors();
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    m_projectName = m_project->ProjectName();
    m_projectFile = fileName;
    // Name and file are set before the signals, so that slots read the new values. The report
    // question comes last because it waits for the user, and the window should already show the
    // project by then.
    emit ProjectOpened();
    emit CaptionChanged();
    OfferSyncReport();
    return true;
}

void ProjectLifecycle::OfferSyncReport()
{
    if (!m_project || !m_project->AutoSynchronize() || m_project->SyncReport().isEmpty())
        return;
    const QString report = m_project->SyncReport();
    const BVPPtr engine = m_engine();
    const QString failure = engine ? engine->SyncError() : QString();
    // The engine's sync error decides the form: an empty one gives the success text as
    // information, any other gives the failure text with that reason as a warning. Both offer the
    // same report.
    const QString question = failure.isEmpty() ? lifecycle_text::SyncReportQuestion()
                                               : lifecycle_text::SyncFailedQuestion(failure);
    if (AskYesNo(question, 0, failure.isEmpty() ? MsgDlgType::Information : MsgDlgType::Warning) ==
        mrYes)
        platform::OpenLocalDocument(report);
}

// Without a project it returns true at once, with no signal and no call to the engine. An
// unmodified project, or one whose engine is gone, is cleared without a question.
bool ProjectLifecycle::CloseProj(bool closeApp)
{
    if (!HasProject())
        return true;
    const BVPPtr engine = m_engine();
    if (engine && engine->Modified()) {
        // Yes saves and goes on only if that succeeded, No goes straight to ClearProj, and any
        // other answer, such as Cancel, keeps the project.
        const int answer = AskYesNoCancel(lifecycle_text::SaveQuestion(m_projectName));
        if (answer == mrYes) {
            // A save that fails or is cancelled keeps the project: nothing is discarded.
            const bool saved =
                m_projectFile.isEmpty() ? SaveProjectAs() : SaveToFile(m_projectFile);
            if (!saved)
                return false;
        } else if (answer != mrNo) {
            return false;
        }
    }
    ClearProj(closeApp);
    return true;
}

// closeApp changes nothing in the work done here; it is only passed on with the signal.
void ProjectLifecycle::ClearProj(bool closeApp)
{
    if (const BVPPtr engine = m_engine()) {
        engine->CloseDatabase();
        engine->ClearProject();
    }
    // Fetched after ClearProject, so that m_project does not keep the discarded object. The name
    // and file are emptied before the signals, so slots already find HasProject false.
    RefreshProject();
    m_projectName.clear();
    m_projectFile.clear();
    emit ProjectCleared(closeApp);
    emit CaptionChanged();
}

// Does not ask about an open project; FileNew runs CloseProj first. That also empties the name, so
// FileNew gets a fresh "project<N>" from NextNewProjectName.
void ProjectLifecycle::NewProj()
{
    const BVPPtr engine = m_engine();
    if (!engine) {
        ShowError(NoEngineText());
        return;
    }
    QString name = m_projectName;
    if (name.isEmpty())
        name = NextNewProjectName(GetProjectsFolder());
    engine->NewProject(name);
    RefreshProject();
    m_projectName = name;
    // The empty file name is what sends the first save of a new project to the Save As dialog.
    m_projectFile.clear();
    emit ProjectCreated();
    emit CaptionChanged();
}

void ProjectLifecycle::AddToMRU(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        return;
    QStringList items = m_mru.Items();
    // Entries that differ only in letter case are removed first, so "c:/work/a.bvp" is replaced by
    // "C:/Work/A.bvp" instead of standing beside it. The newest spelling is the one kept.
    items.removeIf(
        [&](const QString& item) { return item.compare(fileName, Qt::CaseInsensitive) == 0; });
    m_mru.SetItems(items);
    m_mru.Add(fileName);
    SaveMRU();
    emit RecentProjectsChanged();
}

void ProjectLifecycle::SaveMRU()
{
    if (m_settings)
        m_mru.Save(*m_settings);
}

// Saves in up to two passes: the first does not overwrite a file changed by others, and the second
// runs only after the user agrees. The error is read after the last pass, so a conflict that was
// settled is not judged by the first attempt.
bool ProjectLifecycle::SaveToFile(const QString& fileName)
{
    const BVPPtr engine = m_engine();
    if (!engine) {
        ShowError(NoEngineText());
        return false;
    }
    // The cursor and the bookmark guard live for one pass only, so both have ended when the
    // question between the passes is shown.
    const auto save = [&](bool overwriteChanged) {
        const platform::WaitCursor wait;
        const CurrentSelection::BookmarkGuard bookmark(m_selection);
        m_projectFile = fileName;
        engine->SaveProject(fileName, overwriteChanged);
    };
    save(false);
    // Another program changed the file since it was opened or saved here: its changes are
    // overwritten only when the user says so; otherwise the edits stay unsaved.
    if (engine->SaveConflict()) {
        if (AskYesNo(lifecycle_text::ChangedOnDiskQuestion(fileName), 1, MsgDlgType::Warning) !=
            mrYes)
            return false;
        save(true);
    }
    const QString error = m_project ? m_project->LastError() : engine->LastError();
    emit CaptionChanged();
    // Entered before the error test, so a file whose save failed is still in the recent list for
    // another try. A refused overwrite returns earlier and leaves the list alone.
    AddToMRU(fileName);
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    // Saved, but the history holds no version of what it replaced: the user is told now, not
    // when a restore finds none.
    if (!engine->SaveWarning().isEmpty())
        ShowWarning(engine->SaveWarning());
    return true;
}

// Turns the user's choice into the file to write, or an empty text for "do nothing". For a typed
// "plan" the project can be renamed to "plan", while the overwrite question and the result are
// about "plan.bvp".
QString ProjectLifecycle::ChooseSaveFile(const QString& title, bool createFolder,
                                         bool renameOnChoice)
{
    const QString folder = GetProjectsFolder();
    if (createFolder)
        ForceFolder(folder);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Save;
    request.title = title;
    request.folder = folder;
    request.fileName = m_projectName;
    request.filters = ProjectSaveFilters();
    const QString chosen = ChooseFile(request);
    if (chosen.isEmpty())
        return QString();
    // Renamed before the caller saves, so the project already carries its new name and id when it
    // is written.
    if (renameOnChoice)
        RenameProject(m_projectName, ProjectNameFromFile(chosen));
    const QString file = WithProjectExtension(chosen);
    if (QFileInfo::exists(file) &&
        AskOKCancel(lifecycle_text::OverwriteQuestion(file), 0, MsgDlgType::Warning) != mrOk)
        return QString();
    return file;
}

bool ProjectLifecycle::SaveProjectAs()
{
    // No project means nothing is left to save, which counts as success and not as a cancel.
    if (!HasProject())
        return true;
    const QString file = ChooseSaveFile(QStringLiteral("Save As"), true, true);
    if (file.isEmpty())
        return false;
    return SaveToFile(file);
}

void ProjectLifecycle::RenameProject(const QString& oldName, const QString& newName)
{
    // Saving "plan" as "Plan" therefore keeps the old spelling and the old id; a new id marks only
    // a project with a really different name.
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0)
        return;
    m_projectName = newName;
    if (m_project) {
        m_project->SetProjectName(newName);
        m_project->SetProjectId(NewProjectId());
    }
    emit CaptionChanged();
}

void ProjectLifecycle::FileNew()
{
    if (CloseProj(false))
        NewProj();
}

// The open project is closed before the dialog appears, so cancelling the dialog leaves no project
// open. The chosen file enters the recent list even when opening it fails.
void ProjectLifecycle::FileOpen(bool sync)
{
    if (!CloseProj(false))
        return;
    const QString folder = GetProjectsFolder();
    ForceFolder(folder);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Open;
    request.title = QStringLiteral("Open");
    request.folder = folder;
    request.filters = ProjectOpenFilters();
    const QString file = ChooseFile(request);
    if (file.isEmpty())
        return;
    OpenProjFile(file, sync);
    AddToMRU(file);
}

void ProjectLifecycle::FileSave()
{
    if (!HasProject())
        return;
    if (m_projectFile.isEmpty())
        SaveProjectAs();
    else
        SaveToFile(m_projectFile);
}

void ProjectLifecycle::dxBarBtnSaveCopyClick()
{
    if (!HasProject())
        return;
    // The last argument is false, so the project keeps its name and id whatever the copy is
    // called.
    const QString file = ChooseSaveFile(QStringLiteral("Save a Copy"), false, false);
    if (!file.isEmpty())
        SaveToFile(file);
}

void ProjectLifecycle::MRUListClick(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A missing file is reported, but its entry stays in the list and the open project is
    // untouched.
    if (!info.isFile()) {
        ShowError(lifecycle_text::ProjectFileDoesNotExist(fileName));
        return;
    }
    // An unreadable file is refused before the open project is closed, so nothing changes.
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        ShowError(lifecycle_text::ProjectFileCannotBeRead(fileName));
        return;
    }
    probe.close();
    if (!CloseProj(false))
        return;
    OpenProjFile(fileName, true);
    AddToMRU(fileName);
}

// Works in three stages: read the versions into a local list, let the user pick and confirm one,
// then close the open project, restore and open the file again. Until the close, each early return
// leaves the open project as it was.
void ProjectLifecycle::dxBarBtnHistoryClick()
{
    const BVPPtr engine = m_engine();
    if (!engine) {
        ShowError(NoEngineText());
        return;
    }
    QString file = m_projectFile;
    if (file.isEmpty()) {
        const QString folder = GetProjectsFolder();
        ForceFolder(folder);
        FileDialogRequest request;
        request.mode = FileDialogRequest::Open;
        request.title = QStringLiteral("Open");
        request.folder = folder;
        request.filters = ProjectSaveFilters();
        file = ChooseFile(request);
        if (file.isEmpty())
            return;
    }
    if (!QFileInfo(file).isFile()) {
        ShowError(lifecycle_text::FileDoesNotExist(file));
        return;
    }

    // The history items are reached through a project object; without an open project a
    // blank one holds them until the command ends.
    bool blankProject = false;
    if (!engine->Project()) {
        engine->NewProject(QString());
        blankProject = true;
    }
    // Clears only a project this command made itself, never one the user has open. The flag is
    // reset, so a second call does nothing.
    const auto dropBlankProject = [&] {
        if (blankProject && engine->Project() && !HasProject())
            engine->ClearProject();
        blankProject = false;
    };

    const int maxCount =
        m_settings ? m_settings->ReadInteger("General", "MaxProjectBackupCount", 50) : 50;
    const int count = engine->LoadHistory(file, maxCount);
    if (count <= 0) {
        dropBlankProject();
        ShowInformation(lifecycle_text::HistoryNotFound(file));
        return;
    }

    // The texts are copied out of the history items, because the blank project that gives access
    // to them is dropped before the dialog is shown.
    struct Entry {
        QString version, date, fileName;
    };
    std::vector<Entry> entries;
    const BVPProjectPtr project = engine->Project();
    // History items count from 1 and null ones are skipped, so a position in entries is not an
    // item number: with three items and the second null, position 1 is item 3. The dialog's index
    // must be used on entries only.
    for (int i = 1; i <= count; ++i) {
        if (const BVPHistoryItemPtr item = project->HistoryItem(i))
            entries.push_back({item->Version(), item->Date(), item->FileName()});
    }
    dropBlankProject();

    int chosen = -1;
    {
        TfrmCheckList dialog(m_dialogParent);
        dialog.setWindowTitle(lifecycle_text::HistoryCaption());
        dialog.ShowListPage();
        for (const Entry& entry : entries)
            dialog.AddListItem(lifecycle_text::HistoryEntry(entry.version, entry.date));
        if (!dialog.Execute())
            return;
        chosen = dialog.SelectedIndex();
    }
    // Also covers a dialog that was accepted with nothing selected.
    if (chosen < 0 || chosen >= int(entries.size()))
        return;
    const Entry& entry = entries[size_t(chosen)];
    if (AskOKCancel(lifecycle_text::RevertQuestion(entry.version, entry.date)) != mrOk)
        return;

    // The save question comes before the version is restored, so that saving the open project
    // cannot overwrite the restored file afterwards.
    const bool closedThisFile =
        HasProject() && QFileInfo(m_projectFile) == QFileInfo(file) && !m_projectFile.isEmpty();
    // closedThisFile has to be worked out before this call, since CloseProj empties m_projectFile.
    // It compares QFileInfo objects, not texts, so two spellings of one path can still match.
    if (HasProject() && !CloseProj(false))
        return;
    if (!engine->RestoreVersion(file, entry.fileName)) {
        ShowError(lifecycle_text::RevertFailed(engine->LastError()));
        // The project file is as it was: show it again when it was the open project.
        if (closedThisFile)
            OpenProjFile(file, true);
        return;
    }
    OpenProjFile(file, true);
}

} // namespace brimvale::shell
