#pragma once

#include "engine/BVPFwd.h"
#include "platform/MruList.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::shell
{

// What a file dialog of the Project menu asks for. Filters are in the Qt form
// ("Brimvale Project Files (*.bvp)"); the first is selected.
struct FileDialogRequest {
    enum Mode { Open, Save };
    Mode mode = Open;
    QString title;
    QString folder;   // the folder the dialog starts in
    QString fileName; // preset file name (save dialogs)
    QStringList filters;
};
// Shows a file dialog; the chosen file's full path, empty when cancelled. An open dialog only
// accepts an existing file. A save dialog asks no overwrite question of its own.
using FileChooser = std::function<QString(const FileDialogRequest&)>;
// The chooser over the platform's file dialog.
QString ChooseFileWithDialog(const FileDialogRequest& request, QWidget* parent);
// The request of an open dialog that starts on `start`: an existing file is selected in its
// folder; otherwise the dialog opens in `start` or, where that is missing, in the nearest
// folder above it that exists, with no file name.
FileDialogRequest OpenRequestAt(const QString& start);

// The filters of the project dialogs: the save dialogs offer project files, the open dialog
// also the two older project kinds and all of them together.
QStringList ProjectSaveFilters();
QStringList ProjectOpenFilters();

// The name the New command gives: "project" + the first N from 1 up for which the folder
// holds no "project<N>.bvp".
QString NextNewProjectName(const QString& projectsFolder);
// The project name a chosen file gives: its file name without folder and last extension.
QString ProjectNameFromFile(const QString& fileName);
// The file with ".bvp" appended unless its extension already is ".bvp" (any letter case).
QString WithProjectExtension(const QString& fileName);
// A new project id: a GUID in braced upper-case text form ("{8-4-4-4-12}").
QString NewProjectId();

// The texts of the Project menu.
namespace lifecycle_text
{
QString SaveQuestion(const QString& projectName);
QString OverwriteQuestion(const QString& file);
QString ChangedOnDiskQuestion(const QString& file);
QString FileDoesNotExist(const QString& file);
QString ProjectFileDoesNotExist(const QString& file);
QString ProjectFileCannotBeRead(const QString& file);
QString HistoryNotFound(const QString& file);
QString HistoryCaption();
QString HistoryEntry(const QString& version, const QString& date);
QString RevertQuestion(const QString& version, const QString& date);
QString RevertFailed(const QString& engineError);
QString SyncReportQuestion();
// After an automatic synchronisation on open that failed, with its reason.
QString SyncFailedQuestion(const QString& reason);
} // namespace lifecycle_text

// The open project and the Project menu: the engine's project object, the project's name and
// its file, new, open, save, save as, save a copy, close with the save question, history and
// revert, and the recent-files list. Start-up, shutdown and other parts share OpenProjFile,
// CloseProj and SaveToFile. The window follows through the signals.
//
// Every command here expects the engine; the window runs them through RunEngineCommand, which
// reports a missing engine before anything happens.
class ProjectLifecycle : public QObject
{
    Q_OBJECT

public:
    // engine: where the engine object is found (none when its creation failed).
    explicit ProjectLifecycle(std::function<BVPPtr()> engine, QObject* parent = nullptr);

    // The settings store of the recent list and of "General" MaxProjectBackupCount; loads the
    // recent list.
    void SetSettings(platform::SettingsStore* settings);
    // The window the dialogs belong to.
    void SetDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // Replaces the file dialogs (tests); null restores the platform's dialog.
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    const BVPProjectPtr& Project() const { return m_project; }
    const QString& ProjectName() const { return m_projectName; }
    const QString& ProjectFile() const { return m_projectFile; }
    bool HasProject() const { return !m_projectName.isEmpty(); }
    // The recent project files, newest first.
    const QStringList& RecentProjects() const { return m_mru.Items(); }

    // Fetches the engine's project object again (after every new, open and close).
    void RefreshProject();
    // Drops the reference to the project object (shutdown, before the engine goes).
    void ReleaseProject();

    // Opens a project file. A failure shows the engine's error and leaves no project open.
    // After a synchronising open with a report, offers to show the report.
    bool OpenProjFile(const QString& fileName, bool sync);
    // True when no project remains open; false when the user kept it (Cancel, or a save that
    // failed or was cancelled).
    bool CloseProj(bool closeApp);
    // Discards the open project without asking.
    void ClearProj(bool closeApp);
    // Starts a new project, named by NextNewProjectName when no project name is set.
    void NewProj();
    // Puts the file at the top of the recent list (an entry equal ignoring letter case moves).
    void AddToMRU(const QString& fileName);

    // Saves under the file, which becomes the project file and the top of the recent list
    // also when the save fails; false with the engine's error shown when it failed.
    bool SaveToFile(const QString& fileName);
    // The Save As dialog and save; false when cancelled or when the save failed.
    bool SaveProjectAs();
    // Gives the project a new name and a new id, unless the names are equal ignoring case.
    void RenameProject(const QString& oldName, const QString& newName);

    // The Project menu's commands.
    void FileNew();
    void FileOpen(bool sync);
    void FileSave();
    bool FileSaveAs() { return SaveProjectAs(); }
    void dxBarBtnSaveCopyClick();
    void Close1Click() { CloseProj(false); }
    void dxBarBtnHistoryClick();
    void MRUListClick(const QString& fileName);

signals:
    // A project file was opened: the window shows the project.
    void ProjectOpened();
    // A new project was started: the window shows it.
    void ProjectCreated();
    // The project was cleared: the window shows the empty state. With closeApp the window is
    // about to close and only the engine's database was closed.
    void ProjectCleared(bool closeApp);
    // The project name or file changed: the window caption follows.
    void CaptionChanged();
    // The recent list changed.
    void RecentProjectsChanged();

private:
    QString ChooseFile(const FileDialogRequest& request) const;
    // The save dialog of Save As and Save a Copy with the extension and overwrite rules;
    // empty when cancelled. createFolder: create the projects folder first.
    QString ChooseSaveFile(const QString& title, bool createFolder, bool renameOnChoice);
    void OfferSyncReport();
    void SaveMRU();

    std::function<BVPPtr()> m_engine;
    platform::SettingsStore* m_settings = nullptr;
    QPointer<QWidget> m_dialogParent;
    FileChooser m_chooser;
    BVPProjectPtr m_project;
    QString m_projectName;
    QString m_projectFile;
    platform::MruList m_mru;
    ObjectKindList m_bookmarkObjects;
    CurrentSelection m_selection;
};

} // namespace brimvale::shell
