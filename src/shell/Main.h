#pragma once

#include "engine/BVPFwd.h"
#include "platform/gui/MessageService.h"
#include "shell/MainChrome.h"
#include "shell/ObjectKindList.h"
#include "shell/WorkbenchServices.h"

#include <QMainWindow>
#include <QString>

#include <memory>

class QDockWidget;
class QTabWidget;
class QTreeWidget;
class ShowAgainFlags;
class TBVCustomAboutDialog;
class ThvMessageBoxDlg;

namespace brimvale::appearance
{
class AspOptionsPage;
class EventsPage;
class HtmlPage;
} // namespace brimvale::appearance
namespace brimvale::configuration
{
class FieldsPage;
class SecurityPage;
class TableOptionsPanel;
class TableSettingsPage;
class TablesPage;
class UnsupportedFieldsPage;
} // namespace brimvale::configuration
namespace brimvale::database
{
class DatabasePage;
class RelationshipsPanel;
} // namespace brimvale::database
namespace brimvale::generation
{
class GeneratePage;
class TUpdateThread;
} // namespace brimvale::generation

namespace brimvale::shell
{

class ObjectCommands;
struct ObjectMenuHost;
class ObjectTreePanel;
class ProjectLifecycle;
class SettingCommands;
class ShellCommands;
class TableEditors;
class FieldEditors;
class LanguageCommands;
class TBrimvaleApp;

// The window caption: the title, then " - " and the project name when a project is open, then
// " [" + the project file's name + "]" when the project has a file.
QString FormCaption(const QString& title, const QString& projectName, const QString& projectFile);

// The main window. It composes the pages, panels and docks of the subsystems, runs start-up
// (FormCreate), the first showing (FormShow), closing (FormClose) and shutdown (FormDestroy),
// and keeps the values the whole program shares: base and node folders, the project and its
// name, the object-kind list.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(TBrimvaleApp& app, QWidget* parent = nullptr);
    ~TMainForm() override;

    TBrimvaleApp& App() const { return m_app; }
    // The engine; null when its creation failed.
    BVPPtr Engine() const;
    // What the pages' wiring reads of the window, handed to them in its place.
    WorkbenchServices Services();
    // The open project; null when none is open.
    const BVPProjectPtr& Project() const;
    ProjectLifecycle& Lifecycle() const { return *m_lifecycle; }
    // The window's own commands, menus' enabling, status bar, short-cuts and help.
    ShellCommands& Commands() const { return *m_commands; }
    // The Tables and Table tabs with their commands.
    shell::TableEditors& TableEditors() const { return *m_tableEditors; }
    // Advanced Settings, Delete Template Cache, Copy Field Settings, Set Field Properties.
    shell::SettingCommands& SettingCommands() const { return *m_settingCommands; }

    // The folder of the definition files, ending with "/".
    const QString& BaseFolder() const { return m_baseFolder; }
    // The folder of the node executable, without trailing separator.
    const QString& NodeFolder() const { return m_nodeFolder; }
    void SetNodeFolder(const QString& folder) { m_nodeFolder = folder; }
    // The database label shown at the root of the object tree.
    const QString& DatabaseLabel() const { return m_databaseLabel; }
    ObjectKindList& ObjectKinds() { return m_objectKinds; }
    int NewId() const { return m_newId; }

    // Whether the theme preview has its template and stylesheet sources.
    bool PreviewAvailable() const;

    const MainChrome& Chrome() const { return *m_chrome; }
    // A command of the window or of one of its pages, by component name; null when none.
    QAction* Action(const QString& name) const;
    ThvMessageBoxDlg& MessageBoxDlg() const { return *m_messageBox; }
    ShowAgainFlags& ShowAgain() const { return *m_showAgain; }
    // Shows a message the user may silence for the rest of the run.
    void ShowAgainMessage(int id, MsgDlgType type, const QString& text);
    generation::TUpdateThread* UpdateThread() const { return m_updateThread; }

    // Pages and panels.
    QTabWidget* pcMain() const { return m_pcMain; }
    QTabWidget* PageControl1() const { return m_pageControl1; }
    QTabWidget* PageControl2() const { return m_pageControl2; }
    QWidget* tsGrids() const { return m_tsGrids; }
    QWidget* tsSettings() const { return m_tsSettings; }
    QWidget* tsInvisible() const { return m_tsInvisible; }
    QDockWidget* dpDatabase() const { return m_dpDatabase; }
    QDockWidget* dpTableOptions() const { return m_dpTableOptions; }
    QDockWidget* dpRelationships() const { return m_dpRelationships; }
    QTreeWidget* TreeView1() const;
    ObjectTreePanel& ObjectTree() const { return *m_objectTree; }
    // The object menu (the tree's context menu and the Edit menu) and the Master/Detail panel.
    ObjectCommands& ObjectMenu() const { return *m_objectCommands; }
    database::RelationshipsPanel& RelationshipsPanel() const { return *m_relationships; }
    // Rebuilds the object tree and the table grid's object rows from the engine; empties them.
    void BrowseData();
    // Applies the engine's synchronisation and rebuilds the tree (the Database page's
    // synchronisation commands); true on success.
    bool SynchronizeDB(bool checkLinkDb);
    void ClearTree();
    database::DatabasePage& DatabasePage() const { return *m_databasePage; }
    configuration::TablesPage& TablesPage() const { return *m_tablesPage; }
    configuration::FieldsPage& FieldsPage() const { return *m_fieldsPage; }
    configuration::TableSettingsPage& TableSettingsPage() const { return *m_tableSettingsPage; }
    configuration::TableOptionsPanel& TableOptions() const { return *m_tableOptions; }
    configuration::SecurityPage& SecurityPage() const { return *m_securityPage; }
    appearance::AspOptionsPage& AspOptionsPage() const { return *m_aspPage; }
    appearance::HtmlPage& HtmlPage() const { return *m_htmlPage; }
    appearance::EventsPage& EventsPage() const { return *m_eventsPage; }
    generation::GeneratePage& GeneratePage() const { return *m_generatePage; }

    // Start-up, first showing, closing and shutdown.
    void FormCreate();
    void FormShow();
    // True when the window may close (no project stays open).
    bool FormClose();
    void FormDestroy();

    // The project lifecycle.
    bool OpenProjFile(const QString& fileName, bool sync);
    bool CloseProj(bool closeApp);

    void UpdateFormCaption();
    void UpdateUserLevelButton();
    void UpdateTblGridIdx();
    void UpdateFGridIdx();
    void LoadAutoUpdateValues();
    void LoadValidateList();
    void LoadCodeBase();
    void LoadThemeEditor();
    void LoadThemeList();
    int DateFormatIndex(const QString& text) const;
    void PackToolbars();
    void OpenWithShell(const QString& target);

    // The status bar (panels 0 to 2 from the current selection) and its transient hints.
    void UpdateStatusBar(bool clear);
    void ShowStatusHint(const QObject* control, const QString& text);
    // Opens a help topic ("tools.htm#custom") in the browser, or says the help is missing.
    void OpenHelpFile(const QString& topic);
    // The user folder and the projects folder in the documents folder (ending with "/").
    QString GetUserFolder() const;
    QString GetProjectsFolder() const;

    // Handlers of the window's commands and pages.
    void dxBarBtnShowTViewClick();
    void PageControl1Change();
    void FileMenuPopup();
    // The Help menu's About command.
    void HelpAbout();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WireDatabasePage();
    void WirePages();
    ObjectMenuHost ObjectMenuServices();
    void WireObjectCommands();
    void RegisterDatabaseCommands();
    void CreateShellCommands();
    void CentreOnScreen();
    void WireGeneratePage();
    // Brings a settings page and the tabs holding one of its controls forward, and focuses it.
    void FocusSettingsControl(QWidget* page, const QString& control);
    void CreatePages();
    void CreateDocks();
    void ConnectCommands();
    void ShowSettingsTab(QWidget* tab);
    void LoadLayouts();
    void SaveLayouts();
    void ApplyStartupFolders();
    void CreateEngine();
    void ScaleFonts();
    void StartTemplateCheck();
    void AttachObjectTree();
    void OnProjectOpened();
    void OnProjectCleared(bool closeApp);
    // "Generate ASP" and the page's Generate button: enabled exactly while a database is
    // connected.
    void SetGenerateEnabled(bool on);
    void UpdateGenerateEnabled();
    QDockWidget* AddDock(const QString& name, const QString& caption, QWidget* content,
                         Qt::DockWidgetArea area);

    TBrimvaleApp& m_app;
    std::unique_ptr<MainChrome> m_chrome;
    ProjectLifecycle* m_lifecycle;
    ShellCommands* m_commands = nullptr;
    shell::TableEditors* m_tableEditors = nullptr;
    shell::FieldEditors* m_fieldEditors = nullptr;
    shell::SettingCommands* m_settingCommands = nullptr;
    shell::LanguageCommands* m_languageCommands = nullptr;
    std::unique_ptr<ThvMessageBoxDlg> m_messageBox;
    std::unique_ptr<ShowAgainFlags> m_showAgain;
    TBVCustomAboutDialog* m_about = nullptr;
    generation::TUpdateThread* m_updateThread = nullptr;

    QTabWidget* m_pcMain = nullptr;
    QTabWidget* m_pageControl1 = nullptr;
    QTabWidget* m_pageControl2 = nullptr;
    QWidget* m_tsGrids = nullptr;
    QWidget* m_tsSettings = nullptr;
    QWidget* m_tsInvisible = nullptr;
    QDockWidget* m_dpDatabase = nullptr;
    QDockWidget* m_dpTableOptions = nullptr;
    QDockWidget* m_dpRelationships = nullptr;
    ObjectTreePanel* m_objectTree = nullptr;
    ObjectCommands* m_objectCommands = nullptr;
    configuration::TableOptionsPanel* m_tableOptions = nullptr;
    database::RelationshipsPanel* m_relationships = nullptr;
    database::DatabasePage* m_databasePage = nullptr;
    configuration::TablesPage* m_tablesPage = nullptr;
    configuration::FieldsPage* m_fieldsPage = nullptr;
    configuration::TableSettingsPage* m_tableSettingsPage = nullptr;
    configuration::UnsupportedFieldsPage* m_unsupportedFieldsPage = nullptr;
    configuration::SecurityPage* m_securityPage = nullptr;
    appearance::AspOptionsPage* m_aspPage = nullptr;
    appearance::HtmlPage* m_htmlPage = nullptr;
    appearance::EventsPage* m_eventsPage = nullptr;
    generation::GeneratePage* m_generatePage = nullptr;

    QString m_baseFolder;
    QString m_nodeFolder;
    QString m_databaseLabel;
    ObjectKindList m_objectKinds;
    int m_newId = 1;
    bool m_shown = false;
    bool m_layoutRestored = false;
    bool m_destroyed = false;
    bool m_layoutsSaved = false; // written when the window closed
};

} // namespace brimvale::shell
