#pragma once

#include "engine/BVPFwd.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QKeyEvent;
class QMainWindow;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::shell
{

class MainChrome;
class ObjectKindList;
class ProjectLifecycle;
class StatusBarController;

// What the shell's commands need of the main window.
struct ShellCommandsHost {
    QMainWindow* window = nullptr; // the size limit, and whose keys are the window's
    const MainChrome* chrome = nullptr;
    ProjectLifecycle* lifecycle = nullptr;
    platform::SettingsStore* settings = nullptr;
    std::function<BVPPtr()> engine;
    std::function<QString()> baseFolder;
    // The database label, for the status bar while the tree has no root.
    std::function<QString()> databaseLabel;
    ObjectKindList* objectKinds = nullptr;
    QTreeWidget* objectTree = nullptr; // TreeView1
    QWidget* tableGrid = nullptr;
    // The grid tabs (PageControl1) with the Fields and Code tabs.
    QTabWidget* gridTabs = nullptr;
    QWidget* fieldsTab = nullptr;
    QWidget* codeTab = nullptr;
    // Shows the settings pages on the Generate tab.
    std::function<void()> showGenerateTab;
    // Whether the template-update worker runs.
    std::function<bool()> templateUpdateRunning;
    // A new project was created (after the shell's own steps).
    std::function<void()> projectCreated;
};

// The main window's own commands and chrome behaviour: the Project menu's commands (run by
// the project lifecycle), the enabling of the Project and Tools menus when they open, the
// dock panels' close handlers, the status bar, the keyboard short-cuts, help, the grid-tab
// switch other parts post, the size limit, the web-server choice of the Generate page and the
// idle call after activation. Every handler runs under the command guard
// (ShellCommandsSupport.h). The pages' own commands (tag panels, web-server choice,
// synchronising) live with the pages.
class ShellCommands : public QObject
{
    Q_OBJECT

public:
    // The smallest size the window accepts: a width or height at or below these is refused.
    static constexpr int MinRefusedWidth = 400;
    static constexpr int MinRefusedHeight = 300;
    static constexpr int IdleDelayMilliseconds = 500;

    explicit ShellCommands(ShellCommandsHost host, QObject* parent = nullptr);
    ~ShellCommands() override;

    StatusBarController& StatusBar() const { return *m_statusBar; }
    // Rewrites the status bar from the engine's current selection; with clear, empties it.
    void UpdateStatusBar(bool clear);
    // A transient hint for the control in status panel 3 (see StatusBarController).
    void ShowStatusHint(const QObject* control, const QString& text);

    // Menu enabling, recomputed each time the menu opens.
    void FileMenuPopup();
    void ToolsMenuPopup();

    // The keys the window sees before its controls: F3, F9 and Ctrl+F9. True when handled.
    bool FormShortCut(int key, Qt::KeyboardModifiers modifiers);
    // The Generate command the keys run (the generation part registers it); it may throw.
    // Unset, the keys trigger "Ge&nerate last selected files".
    void SetGenerateCommand(std::function<void()> command) { m_generate = std::move(command); }

    // Switches the grid tab after the current event ends (other parts post this).
    void PostGridTab(int index);
    // The switch itself: a valid index of a visible tab shows that tab; otherwise the Fields
    // tab when visible, else the Code tab when visible, else nothing changes.
    void SelectGridTab(int index);

    static bool FormCanResize(int width, int height);

    // Help.
    void HelpContentsItemClick();
    void OpenHelpFile(const QString& topic);

    // Application activation: (re)starts the idle timer; deactivation stops it.
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    QTimer* Timer4() const { return m_timer4; }
    // Timer4 fired: calls the engine's idle task when the engine exists.
    void Timer4Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ShortCut { None, ObjectProperties, GenerateLast, GenerateAll };
    ShortCut ClassifyShortCut(int key, Qt::KeyboardModifiers modifiers) const;
    void ConnectProjectCommands();
    void ConnectChrome();
    void FillRecentList();
    void UpdateProjectCommands();
    void OnProjectCreated();
    bool RunGenerate(bool all);
    QAction* Action(const char* name) const;
    BVPPtr Engine() const;

    ShellCommandsHost m_host;
    StatusBarController* m_statusBar;
    QTimer* m_timer4;
    std::function<void()> m_generate;
};

// The Tools menu's enabling when it opens.
struct ToolsMenuInputs {
    bool projectOpen = false;
    int databaseCount = 0;
    int objectCount = 0;
    bool templateCacheExists = false;
    bool updateRunning = false;
    bool templatePackageExists = false;
};
struct ToolsMenuState {
    bool projectCommands = false; // generate, synchronise, languages, menu, editors, scripts
    bool copySettings = false;
    bool sortTables = false;
    bool deleteTemplateCache = false;
    bool updateTemplate = false;
};
ToolsMenuState ComputeToolsMenu(const ToolsMenuInputs& inputs);

} // namespace brimvale::shell
