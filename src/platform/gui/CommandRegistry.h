#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace brimvale::platform
{

class SettingsStore;

// The main window's commands, by name: named menus (on the menu bar or popped up by a
// control), named toolbars, and inside each of them named groups. A feature adds its own
// commands here; the window's files name only the menus, toolbars and groups that exist.
//
// How a page registers a command into a named menu and group:
//
//     void SyncPage::RegisterCommands(platform::CommandRegistry& registry)
//     {
//         registry.AddCommand({.name = "dxBarBtnSync", .caption = tr("&Synchronize"),
//                              .menu = "ToolsMenu", .group = "Synchronize"},
//                             this, [this] { dxBarBtnSyncClick(); });
//     }
//
// - The command becomes a QAction child of the window with `name` as its objectName, placed at
//   the end of its group in the menu and, with `.toolbar`, in the toolbar (in that toolbar's
//   group of the same name), or with `.before` ahead of a command of its group. Groups are shown in
//   the order they were added, with a separator between groups that hold commands; a group named in
//   a command but not yet added is added at the end.
// - `.toggle` makes a check button; its handler then takes the new state (`[](bool down)`).
// - Every handler runs under the registry's guard (SetGuard), so no exception leaves a
//   handler; `.needsEngine` tells the guard that the command needs the project engine.
// - `.enabledWhen` is asked each time the command's menu opens, and sets the enabling.
// - Commands are found again by name with Command(); a name registered twice is an error.
// - A page that keeps a layout (grid columns, splitter bars) registers how it restores and
//   saves it with AddLayout; the window runs them in registration order at start and end.
class CommandRegistry : public QObject
{
    Q_OBJECT

public:
    struct CommandDef {
        QString name{};    // the component name (objectName) of the command
        QString caption{}; // with its "&" mnemonic
        QString menu{};    // a named menu; empty: no menu
        QString group{};   // a group of that menu (and toolbar); empty: the last group
        QString toolbar{}; // a named toolbar; empty: no toolbar
        QKeySequence shortcut{};
        bool toggle = false;
        bool needsEngine = false;
        std::function<bool()> enabledWhen{}; // asked when the menu opens; empty: left alone
        // A command of the same group that this one goes before; empty or not in the group:
        // the end of the group.
        QString before{};
    };

    // Runs a handler: `needsEngine` as the command says. The default guard is the one handler
    // guard (RunGuarded); the window installs its own, which also checks for the engine.
    using Guard = std::function<void(bool needsEngine, const std::function<void()>& handler)>;

    struct ToolbarDef {
        QString name{};
        QString caption{};
        bool newRow = false;    // starts a new row of the top dock area
        bool fixedDock = false; // may not leave the top dock area
    };

    explicit CommandRegistry(QMainWindow* window);
    ~CommandRegistry() override;

    QMainWindow* Window() const { return m_window; }
    void SetGuard(Guard guard);
    // Runs a handler under the guard (also for handlers that are not commands, such as a
    // control's change handler).
    void Run(const std::function<void()>& handler, bool needsEngine = false) const;

    // A menu of the menu bar, appended after the existing ones.
    QMenu* AddMenu(const QString& name, const QString& caption);
    // A menu that a control pops up (a context menu); not on the menu bar.
    QMenu* AddPopupMenu(const QString& name, const QString& caption = QString());
    // A sub-menu placed in a group of a menu, like a command.
    QMenu* AddSubmenu(const QString& menu, const QString& group, const QString& name,
                      const QString& caption);
    QToolBar* AddToolbar(const ToolbarDef& def);
    // Appends a group to a menu (and to the toolbar of that name, when there is one).
    void AddGroup(const QString& container, const QString& group);

    QAction* AddCommand(const CommandDef& def, QObject* context, std::function<void()> handler);
    QAction* AddCommand(const CommandDef& def, QObject* context, std::function<void(bool)> handler);
    // A command whose owner connects its handler itself (through Run, so the guard holds).
    QAction* AddCommand(const CommandDef& def);
    // Places an existing action of a page into a menu group and/or toolbar.
    void Place(QAction* action, const QString& menu, const QString& group,
               const QString& toolbar = QString(), const QString& before = QString());

    QAction* Command(const QString& name) const { return m_commands.value(name); }
    QMenu* Menu(const QString& name) const { return m_menus.value(name); }
    QToolBar* Toolbar(const QString& name) const { return m_toolbars.value(name); }
    // The toolbars in the order they were added.
    const QList<QToolBar*>& Toolbars() const { return m_toolbarOrder; }
    // The commands of a group of a menu or toolbar, in order.
    QList<QAction*> GroupCommands(const QString& container, const QString& group) const;
    // Puts every toolbar back into its default row of the top dock area, side by side from
    // the left.
    void ArrangeToolbars();

    using LayoutRestore = std::function<void(const SettingsStore&)>;
    using LayoutSave = std::function<void(SettingsStore&)>;
    void AddLayout(LayoutRestore restore, LayoutSave save);
    void RestoreLayouts(const SettingsStore& store) const;
    void SaveLayouts(SettingsStore& store) const;

private:
    struct Container;
    Container* ContainerOf(const QString& name) const;
    void Insert(Container& container, const QString& group, QAction* action, const QString& before);
    QAction* NewAction(const CommandDef& def);
    void Enroll(QAction* action, const CommandDef& def);
    void UpdateEnabling(const QString& menu) const;

    QMainWindow* m_window;
    Guard m_guard;
    QHash<QString, QAction*> m_commands;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QToolBar*> m_toolbars;
    QList<QToolBar*> m_toolbarOrder;
    QList<ToolbarDef> m_toolbarDefs;
    std::vector<std::unique_ptr<Container>> m_containers;
    // The enabling rules per menu name.
    QHash<QString, QList<QPair<QAction*, std::function<bool()>>>> m_rules;
    std::vector<std::pair<LayoutRestore, LayoutSave>> m_layouts;
};

} // namespace brimvale::platform
