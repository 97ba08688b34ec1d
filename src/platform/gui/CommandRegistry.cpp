/*
 * Builds a main window's menus and toolbars from definitions and keeps the commands findable by
 * name. Containers must be added before the commands that name them. A new command is checked,
 * created, recorded and then inserted into its group in the menu and the toolbar as one shared
 * QAction. Handlers and enabling rules both run through the replaceable guard, and the rules are
 * evaluated each time their menu is about to open. Layout callbacks are only collected here and
 * run on request.
 */
#include "platform/gui/CommandRegistry.h"

#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace brimvale::platform
{

// A menu or toolbar with its groups, each group's commands in order and the separator that
// opens it (none for the first group that holds commands).
struct CommandRegistry::Container {
    struct Group {
        QString name;
        QList<QAction*> actions;
        QAction* separator = nullptr;
    };
    QString name;
    QWidget* widget = nullptr; // a QMenu or a QToolBar
    std::vector<Group> groups;

    // Finds a group or appends a new one, so groups appear in the order they were first named. An
    // empty name means the last group, or creates an unnamed one when there is none. The reference
    // is good only until another group is added, since the vector may move its elements.
    Group& GroupNamed(const QString& group)
    {
        const QString key = group.isEmpty() && !groups.empty() ? groups.back().name : group;
        for (Group& g : groups)
            if (g.name == key)
                return g;
        groups.push_back({key, {}, nullptr});
        return groups.back();
    }
};

// The default guard ignores the needs-engine flag; SetGuard has to supply one that acts on it.
CommandRegistry::CommandRegistry(QMainWindow* window)
    : QObject(window), m_window(window),
      m_guard([](bool, const std::function<void()>& handler) { RunGuarded(handler); })
{
    setObjectName("CommandRegistry");
}

// Defined here because destroying the owned containers needs the complete Container type.
CommandRegistry::~CommandRegistry() = default;

void CommandRegistry::SetGuard(Guard guard)
{
    m_guard = std::move(guard);
}

void CommandRegistry::Run(const std::function<void()>& handler, bool needsEngine) const
{
    m_guard(needsEngine, handler);
}

QMenu* CommandRegistry::AddMenu(const QString& name, const QString& caption)
{
    QMenu* menu = m_window->menuBar()->addMenu(caption);
    menu->setObjectName(name);
    m_menus.insert(name, menu);
    m_containers.push_back(std::make_unique<Container>(Container{name, menu, {}}));
    connect(menu, &QMenu::aboutToShow, this, [this, name] { UpdateEnabling(name); });
    return menu;
}

QMenu* CommandRegistry::AddPopupMenu(const QString& name, const QString& caption)
{
    auto* menu = new QMenu(caption, m_window);
    menu->setObjectName(name);
    m_menus.insert(name, menu);
    m_containers.push_back(std::make_unique<Container>(Container{name, menu, {}}));
    connect(menu, &QMenu::aboutToShow, this, [this, name] { UpdateEnabling(name); });
    return menu;
}

QMenu* CommandRegistry::AddSubmenu(const QString& menu, const QString& group, const QString& name,
                                   const QString& caption)
{
    // This pointer stays usable while the new submenu's container is added below, because the list
    // holds owning pointers and the containers themselves do not move.
    Container* parent = ContainerOf(menu);
    if (!parent)
        throw PlatformError(QStringLiteral("No menu named %1").arg(menu));
    auto* submenu = new QMenu(caption, parent->widget);
    submenu->setObjectName(name);
    m_menus.insert(name, submenu);
    m_containers.push_back(std::make_unique<Container>(Container{name, submenu, {}}));
    connect(submenu, &QMenu::aboutToShow, this, [this, name] { UpdateEnabling(name); });
    Insert(*parent, group, submenu->menuAction(), QString());
    return submenu;
}

QToolBar* CommandRegistry::AddToolbar(const ToolbarDef& def)
{
    if (def.newRow)
        m_window->addToolBarBreak(Qt::TopToolBarArea);
    QToolBar* toolbar = m_window->addToolBar(def.caption);
    toolbar->setObjectName(def.name);
    if (def.fixedDock)
        toolbar->setAllowedAreas(Qt::TopToolBarArea);
    m_toolbars.insert(def.name, toolbar);
    // The order list and the definition list must grow together: ArrangeToolbars pairs them by
    // index.
    m_toolbarOrder.append(toolbar);
    m_toolbarDefs.append(def);
    m_containers.push_back(std::make_unique<Container>(Container{def.name, toolbar, {}}));
    return toolbar;
}

// Naming groups ahead of their commands fixes their order, whatever order the commands arrive in.
// An unknown container is ignored.
void CommandRegistry::AddGroup(const QString& container, const QString& group)
{
    if (Container* c = ContainerOf(container))
        c->GroupNamed(group);
}

CommandRegistry::Container* CommandRegistry::ContainerOf(const QString& name) const
{
    for (const auto& c : m_containers)
        if (c->name == name)
            return c.get();
    return nullptr;
}

// Inserts into both the widget and the group's list, which must keep the same order. When
// beforeName is empty or not in this group, the action goes to the group's end. With groups
// [Open], [] and [Quit], adding Save to the middle one puts it before Quit's separator, then gives
// Save a separator of its own.
void CommandRegistry::Insert(Container& container, const QString& group, QAction* action,
                             const QString& beforeName)
{
    Container::Group& target = container.GroupNamed(group);
    qsizetype at = target.actions.size();
    if (!beforeName.isEmpty())
        for (qsizetype i = 0; i < target.actions.size(); ++i)
            if (target.actions[i]->objectName() == beforeName) {
                at = i;
                break;
            }
    // The command it goes before, else the first action of a later group that holds commands.
    QAction* before = at < target.actions.size() ? target.actions[at] : nullptr;
    bool after = false;
    for (Container::Group& g : container.groups) {
        if (before)
            break;
        if (&g == &target) {
            after = true;
            continue;
        }
        if (after && !g.actions.isEmpty()) {
            // Going before the separator, not the first action, keeps that separator attached to
            // the later group.
            before = g.separator ? g.separator : g.actions.first();
            break;
        }
    }
    // A null position appends at the end of the widget.
    container.widget->insertAction(before, action);
    target.actions.insert(at, action);

    // A separator opens every group that holds commands but the first.
    bool first = true;
    for (Container::Group& g : container.groups) {
        if (g.actions.isEmpty())
            continue;
        if (first) {
            first = false;
            continue;
        }
        // Separators are made only once needed. A group that was first gets its separator here
        // when an earlier, empty group receives its first command.
        if (!g.separator) {
            g.separator = new QAction(container.widget);
            g.separator->setSeparator(true);
            container.widget->insertAction(g.actions.first(), g.separator);
        }
    }
}

QAction* CommandRegistry::NewAction(const CommandDef& def)
{
    // All names are checked before the action is created, so a refused definition leaves no
    // half-placed command behind.
    if (def.name.isEmpty() || m_commands.contains(def.name))
        throw PlatformError(QStringLiteral("Command %1 is already registered").arg(def.name));
    if (!def.menu.isEmpty() && !ContainerOf(def.menu))
        throw PlatformError(QStringLiteral("No menu named %1").arg(def.menu));
    if (!def.toolbar.isEmpty() && !ContainerOf(def.toolbar))
        throw PlatformError(QStringLiteral("No toolbar named %1").arg(def.toolbar));
    auto* action = new QAction(def.caption, m_window);
    action->setObjectName(def.name);
    action->setCheckable(def.toggle);
    if (!def.shortcut.isEmpty())
        action->setShortcut(def.shortcut);
    Enroll(action, def);
    return action;
}

void CommandRegistry::Enroll(QAction* action, const CommandDef& def)
{
    m_commands.insert(action->objectName(), action);
    Place(action, def.menu, def.group, def.toolbar, def.before);
    // Rules are filed by menu because the opening of that menu is what triggers UpdateEnabling.
    if (def.enabledWhen && !def.menu.isEmpty())
        m_rules[def.menu].append({action, def.enabledWhen});
}

void CommandRegistry::Place(QAction* action, const QString& menu, const QString& group,
                            const QString& toolbar, const QString& before)
{
    if (!menu.isEmpty()) {
        Container* c = ContainerOf(menu);
        if (!c)
            throw PlatformError(QStringLiteral("No menu named %1").arg(menu));
        Insert(*c, group, action, before);
    }
    if (!toolbar.isEmpty()) {
        Container* c = ContainerOf(toolbar);
        if (!c)
            throw PlatformError(QStringLiteral("No toolbar named %1").arg(toolbar));
        Insert(*c, group, action, before);
    }
    // Has no effect when called from Enroll, which records the action first. It registers named
    // actions that are placed directly, and an existing entry keeps its name.
    if (!action->objectName().isEmpty() && !m_commands.contains(action->objectName()))
        m_commands.insert(action->objectName(), action);
}

QAction* CommandRegistry::AddCommand(const CommandDef& def, QObject* context,
                                     std::function<void()> handler)
{
    QAction* action = NewAction(def);
    // The flag and the handler are captured by value because the definition may be gone when the
    // command is triggered. Destroying the context object ends the connection.
    connect(action, &QAction::triggered, context,
            [this, needsEngine = def.needsEngine, handler = std::move(handler)] {
                Run(handler, needsEngine);
            });
    return action;
}

QAction* CommandRegistry::AddCommand(const CommandDef& def, QObject* context,
                                     std::function<void(bool)> handler)
{
    QAction* action = NewAction(def);
    connect(action, &QAction::triggered, context,
            [this, needsEngine = def.needsEngine, handler = std::move(handler)](bool down) {
                // The inner function refers to local values, so the guard must call it before
                // returning, not store it for later. The same holds in UpdateEnabling.
                Run([&] { handler(down); }, needsEngine);
            });
    return action;
}

QAction* CommandRegistry::AddCommand(const CommandDef& def)
{
    return NewAction(def);
}

QList<QAction*> CommandRegistry::GroupCommands(const QString& container, const QString& group) const
{
    // The name is compared as given: unlike in GroupNamed, an empty name does not stand for the
    // last group.
    if (const Container* c = ContainerOf(container))
        for (const Container::Group& g : c->groups)
            if (g.name == group)
                return g.actions;
    return {};
}

void CommandRegistry::UpdateEnabling(const QString& menu) const
{
    for (const auto& [action, rule] : m_rules.value(menu)) {
        // Starting from false leaves the command disabled when the guard returns without the rule
        // having delivered a value.
        bool enabled = false;
        Run([&] { enabled = rule(); });
        action->setEnabled(enabled);
    }
}

void CommandRegistry::ArrangeToolbars()
{
    // Every toolbar is taken out before the first is put back, so the rows are rebuilt purely in
    // registration order. Its break goes first, while the toolbar still marks the place.
    for (QToolBar* toolbar : m_toolbarOrder) {
        m_window->removeToolBarBreak(toolbar);
        m_window->removeToolBar(toolbar);
    }
    for (int i = 0; i < m_toolbarOrder.size(); ++i) {
        if (m_toolbarDefs.at(i).newRow)
            m_window->addToolBarBreak(Qt::TopToolBarArea);
        QToolBar* toolbar = m_toolbarOrder.at(i);
        m_window->addToolBar(Qt::TopToolBarArea, toolbar);
        // Removing a toolbar from the window hides it, so it has to be shown again; this also
        // reveals toolbars the user had closed.
        toolbar->show();
    }
}

void CommandRegistry::AddLayout(LayoutRestore restore, LayoutSave save)
{
    m_layouts.emplace_back(std::move(restore), std::move(save));
}

void CommandRegistry::RestoreLayouts(const SettingsStore& store) const
{
    // Callbacks run in the order they were added; either half of a pair may be empty and is then
    // skipped.
    for (const auto& [restore, save] : m_layouts)
        if (restore)
            restore(store);
}

void CommandRegistry::SaveLayouts(SettingsStore& store) const
{
    for (const auto& [restore, save] : m_layouts)
        if (save)
            save(store);
}

} // namespace brimvale::platform
