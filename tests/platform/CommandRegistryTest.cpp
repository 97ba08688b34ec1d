/*
 * Registers commands by name on a main window and checks where they land in menus and toolbars,
 * how their handlers run and when they are enabled. The fixture declares one menu with three
 * groups and one toolbar first, because a command that names an unknown menu or toolbar is
 * refused, while an unknown group is accepted. Most checks turn the menu into text and compare
 * names and separators in order. Handlers write into lists that the test owns, so triggering an
 * action shows which handler ran and with what state.
 */
#include "platform/gui/CommandRegistry.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <stdexcept>

using brimvale::platform::CommandRegistry;

namespace
{

// The menu as text: command names, "|" for a separator.
QStringList Shape(const QWidget* container)
{
    // The widget's own action order is kept, so the text shows position and not just presence.
    QStringList shape;
    for (const QAction* action : container->actions()) {
        if (action->isSeparator())
            shape << "|";
        else
            shape << action->objectName();
    }
    return shape;
}

class CommandRegistryTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so a command name used in one test is free again
    // in the next.
    void SetUp() override
    {
        m_registry = new CommandRegistry(&m_window);
        m_registry->AddMenu("ToolsMenu", "&Tools");
        // The order of this list is the order of the groups in the menu, and the expected shapes
        // below depend on it.
        for (const char* group : {"Generate", "Synchronize", "Template"})
            m_registry->AddGroup("ToolsMenu", group);
        m_registry->AddToolbar({.name = "tbMain", .caption = "Main"});
    }
    // The name doubles as caption, and the handler appends it to m_ran. The lambda keeps the
    // pointer, not a copy of the text, so callers must pass something that outlives the action,
    // such as a string literal.
    QAction* Add(const char* name, const char* group, const char* toolbar = "")
    {
        return m_registry->AddCommand({.name = name,
                                       .caption = name,
                                       .menu = "ToolsMenu",
                                       .group = group,
                                       .toolbar = toolbar},
                                      &m_window, [this, name] { m_ran << name; });
    }

    // Context object of the handlers; the tests also look for the actions among its children by
    // object name.
    QMainWindow m_window;
    CommandRegistry* m_registry = nullptr;
    // Names of the handlers that ran, in the order they ran.
    QStringList m_ran;
};

} // namespace

TEST_F(CommandRegistryTest, GroupsKeepTheirOrderWhateverOrderCommandsArriveIn)
{
    Add("sync", "Synchronize");
    // Only one group has a command yet, so no separator appears: empty groups leave no trace in
    // the menu.
    EXPECT_EQ(Shape(m_registry->Menu("ToolsMenu")), (QStringList{"sync"}));
    Add("template", "Template");
    // Third to arrive but in the first group, so it has to move to the top with a separator
    // between it and sync.
    Add("gen", "Generate", "tbMain");
    Add("autoSync", "Synchronize");
    Add("genAll", "Generate");
    // A group that nobody declared goes at the end.
    Add("late", "Later");
    // No group: the last group.
    Add("later2", "");
    EXPECT_EQ(Shape(m_registry->Menu("ToolsMenu")),
              (QStringList{"gen", "genAll", "|", "sync", "autoSync", "|", "template", "|", "late",
                           "later2"}));
    // Only gen named a toolbar; the empty default of Add keeps the other commands out of it.
    EXPECT_EQ(Shape(m_registry->Toolbar("tbMain")), (QStringList{"gen"}));
    EXPECT_EQ(m_registry->GroupCommands("ToolsMenu", "Synchronize"),
              (QList<QAction*>{m_registry->Command("sync"), m_registry->Command("autoSync")}));

    m_registry->Command("autoSync")->trigger();
    EXPECT_EQ(m_ran, QStringList{"autoSync"});
    // The action is a child of the window under its command name, so both lookups must give the
    // same pointer.
    EXPECT_EQ(m_window.findChild<QAction*>("autoSync"), m_registry->Command("autoSync"));
}

TEST_F(CommandRegistryTest, ACommandMayGoAheadOfOneOfItsGroup)
{
    Add("gen", "Generate");
    Add("copyField", "Synchronize");
    // copyField is already in the group, so copyTable has to be inserted in front of it instead of
    // being appended.
    m_registry->AddCommand({.name = "copyTable",
                            .caption = "copyTable",
                            .menu = "ToolsMenu",
                            .group = "Synchronize",
                            .before = "copyField"},
                           &m_window, [this] { m_ran << "copyTable"; });
    // Not in the group: the end of it.
    m_registry->AddCommand({.name = "last",
                            .caption = "last",
                            .menu = "ToolsMenu",
                            .group = "Synchronize",
                            .before = "gen"},
                           &m_window, [this] { m_ran << "last"; });
    EXPECT_EQ(Shape(m_registry->Menu("ToolsMenu")),
              (QStringList{"gen", "|", "copyTable", "copyField", "last"}));
    // The group's list follows the menu and not the order of arrival: copyField was registered
    // before copyTable.
    EXPECT_EQ(m_registry->GroupCommands("ToolsMenu", "Synchronize"),
              (QList<QAction*>{m_registry->Command("copyTable"), m_registry->Command("copyField"),
                               m_registry->Command("last")}));
}

TEST_F(CommandRegistryTest, NamesAreUniqueAndPlacesMustExist)
{
    Add("sync", "Synchronize");
    // The other group makes no difference; a name may be used once in the registry.
    EXPECT_THROW(Add("sync", "Template"), brimvale::platform::PlatformError);
    EXPECT_THROW(m_registry->AddCommand({.name = "x", .menu = "NoMenu"}),
                 brimvale::platform::PlatformError);
    EXPECT_THROW(m_registry->AddCommand({.name = "y", .toolbar = "tbNone"}),
                 brimvale::platform::PlatformError);
    // A refused command leaves nothing behind, neither a registered name nor an action in the
    // window. Asking for an unknown name gives null and does not throw.
    EXPECT_EQ(m_registry->Command("x"), nullptr);
    EXPECT_EQ(m_window.findChild<QAction*>("y"), nullptr);
}

TEST_F(CommandRegistryTest, HandlersRunUnderTheGuardAndTogglesGetTheirState)
{
    // Without a guard of the window's own, the one handler guard shows the failure.
    RecordingMessageService messages;
    // Installed before the trigger, so the failure is recorded instead of opening a dialog.
    ScopedMessageService scoped(messages);
    m_registry->AddCommand({.name = "fails", .menu = "ToolsMenu"}, &m_window,
                           [] { throw std::runtime_error("boom"); });
    EXPECT_NO_THROW(m_registry->Command("fails")->trigger());
    EXPECT_EQ(messages.texts(), QStringList{"boom"});

    QStringList guarded;
    // A guard set later also covers commands that already exist: "fails" was registered before
    // this call. The guard has to call the handler itself, and it is told whether the command was
    // registered with needsEngine.
    m_registry->SetGuard([&](bool needsEngine, const std::function<void()>& handler) {
        guarded << (needsEngine ? "engine" : "plain");
        try {
            handler();
        } catch (const std::exception& error) {
            guarded << error.what();
        }
    });
    m_registry->Command("fails")->trigger();
    QList<bool> states;
    // A toggle's handler receives the new checked state, so two triggers give true and then false.
    m_registry->AddCommand(
        {.name = "toggle", .menu = "ToolsMenu", .toggle = true, .needsEngine = true}, &m_window,
        [&](bool down) { states << down; });
    m_registry->Command("toggle")->trigger();
    m_registry->Command("toggle")->trigger();
    // "fails" logs its flag and then the caught text; the two toggle runs throw nothing and log
    // their flag alone.
    EXPECT_EQ(guarded, (QStringList{"plain", "boom", "engine", "engine"}));
    EXPECT_EQ(states, (QList<bool>{true, false}));
}

TEST_F(CommandRegistryTest, EnablingIsAskedWhenTheMenuOpens)
{
    // Captured by reference, so the rule sees the change made further down.
    bool allowed = false;
    m_registry->AddCommand(
        {.name = "rule", .menu = "ToolsMenu", .enabledWhen = [&] { return allowed; }}, &m_window,
        [] {});
    QAction* rule = m_registry->Command("rule");
    // Emitting the signal by hand asks the rules without opening a menu on screen.
    emit m_registry->Menu("ToolsMenu")->aboutToShow();
    EXPECT_FALSE(rule->isEnabled());
    allowed = true;
    EXPECT_FALSE(rule->isEnabled()) << "the rule is asked when the menu opens, not before";
    emit m_registry->Menu("ToolsMenu")->aboutToShow();
    EXPECT_TRUE(rule->isEnabled());

    // A popup menu and a sub-menu work the same way.
    m_registry->AddPopupMenu("TreeViewPopupMenu");
    // The sub-menu gets a name of its own, and Menu finds it by that name like a top-level menu.
    QMenu* recent = m_registry->AddSubmenu("ToolsMenu", "Template", "MRUList", "Recent");
    EXPECT_EQ(m_registry->Menu("MRUList"), recent);
    EXPECT_EQ(m_registry->Menu("TreeViewPopupMenu")->parent(), &m_window);
}

TEST_F(CommandRegistryTest, LayoutsAreRestoredAndSavedInRegistrationOrder)
{
    QTemporaryDir dir;
    // Declared after the folder, so the store is destroyed while its folder still exists.
    brimvale::platform::SettingsStore store(dir.filePath("15.0.ini"));
    QStringList calls;
    m_registry->AddLayout(
        [&](const auto&) { calls << "restore tables"; },
        [&](auto& s) { calls << "save tables", s.WriteString("Tables", "x", "1"); });
    // The save function may be left empty. This layout is then restored but skipped on saving,
    // which is why three calls are expected and not four.
    m_registry->AddLayout([&](const auto&) { calls << "restore fields"; }, {});
    m_registry->RestoreLayouts(store);
    m_registry->SaveLayouts(store);
    EXPECT_EQ(calls, (QStringList{"restore tables", "restore fields", "save tables"}));
    EXPECT_EQ(store.ReadString("Tables", "x"), "1");
}
