/*
 * Builds the main window's menus, toolbars, shell commands and status bar in one constructor run,
 * mostly from the constant tables below. Menus, toolbars and their groups go into the command
 * registry before the commands, because a command refers to them by name. No handler is attached
 * here, so the registered names are what the rest of the program uses to reach an action. The
 * status bar is filled last and given to the window once its four panels are in place.
 */
#include "shell/MainChrome.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace brimvale::shell
{

namespace
{

using platform::CommandRegistry;

struct MenuDef {
    const char* name;
    const char* caption;
    // An initializer_list only points to its elements. That holds here because the braced lists
    // belong to namespace-scope tables; a list assigned inside a function could outlive its array.
    std::initializer_list<const char*> groups;
};

// "Objects", "FieldOptions", "Generate", "GenerateSettings" and "Synchronize" get no command from
// ActionDefs. They fix the place of commands registered elsewhere, so they are not leftovers.
const MenuDef MenuDefs[] = {
    {"FileMenu", "&Project", {"Project", "History", "Exit"}},
    {"EditMenu", "&Edit", {"Objects"}},
    {"ViewMenu", "&View", {"Pages", "TableOptions", "FieldOptions", "Tree"}},
    {"ToolsMenu",
     "&Tools",
     {"Generate", "GenerateSettings", "Synchronize", "Languages", "CopySettings", "Order",
      "Template"}},
    {"HelpMenu", "&Help", {"Help", "About"}},
};

// fixedDock: the toolbar stays in the top row area; it may not be docked anywhere else.
struct ToolbarDef {
    const char* name;
    const char* caption;
    bool newRow;
    bool fixedDock;
    std::initializer_list<const char*> groups;
};

// A toolbar group has to bear the same name as the menu group of the commands it shows: "Project"
// stands under both FileMenu and tbMain.
const ToolbarDef ToolbarDefs[] = {
    {"tbMain", "Main", false, true, {"Project", "Generate"}},
    {"tbPages", "Pages", false, false, {"Pages", "TableOptions"}},
    {"tbValue", "Value", true, true, {}},
    {"tbViewAs", "ViewAs", false, true, {}},
    {"tbEditTag", "EditTag", false, true, {}},
};

// The shell's own commands: component name, caption, shortcut, menu, group, toolbar and
// whether it is a toggle. Their handlers are connected by the window and ShellCommands; the
// pages register their own commands (Database: synchronising; Fields: the tag panels;
// Generate: generating; the table editors: the Tables view and Copy Table Settings).
struct ActionDef {
    const char* name;
    // "&" marks the mnemonic letter, and a literal ampersand is doubled: "S&cripts && Stylesheets"
    // reads "Scripts & Stylesheets".
    const char* caption;
    const char* shortcut;
    const char* menu;
    // One name serves both the menu and the toolbar. dxBarBtnTableOptions, for example, uses
    // "TableOptions" in ViewMenu and in tbPages.
    const char* group;
    const char* toolbar;
    bool toggle;
};

// Rows are registered from top to bottom. Names must stay unique, since MainChrome::Find looks
// commands up by them.
constexpr ActionDef ActionDefs[] = {
    {"FileNewItem", "&New", "Ctrl+N", "FileMenu", "Project", "tbMain", false},
    {"FileOpenItem", "&Open...", "Ctrl+O", "FileMenu", "Project", "tbMain", false},
    {"FileOpenItem2", "Open &without Auto Sync...", "", "FileMenu", "Project", "", false},
    {"FileSaveItem", "&Save", "Ctrl+S", "FileMenu", "Project", "tbMain", false},
    {"FileSaveAsItem", "Save &As...", "Shift+Ctrl+S", "FileMenu", "Project", "", false},
    {"dxBarBtnSaveCopy", "Save a Cop&y...", "Ctrl+Alt+S", "FileMenu", "Project", "", false},
    {"Close1", "&Close", "Ctrl+W", "FileMenu", "Project", "", false},
    {"dxBarBtnHistory", "&History", "", "FileMenu", "History", "", false},
    {"dxBarBtnSaveDefault", "Save &Default", "", "FileMenu", "History", "", false},
    {"FileExitItem", "E&xit", "Ctrl+Q", "FileMenu", "Exit", "", false},

    {"dxBarBtnShowTView", "&Database", "", "ViewMenu", "Pages", "tbPages", true},
    {"dxBarBtnDbs", "Select Database", "", "ViewMenu", "Pages", "tbPages", false},
    {"dxBarBtnCode", "Options", "", "ViewMenu", "Pages", "tbPages", false},
    {"dxBarBtnHTML", "HTML Settings", "", "ViewMenu", "Pages", "tbPages", false},
    {"dxBarBtnSecu", "Security Settings", "", "ViewMenu", "Pages", "tbPages", false},
    {"dxBarBtnStyles", "Styles", "", "ViewMenu", "Pages", "tbPages", false},
    {"dxBarBtnTableOptions", "Table-specific &Options", "", "ViewMenu", "TableOptions", "tbPages",
     true},
    {"dxBarBtnRelationships", "Relation&ships", "", "ViewMenu", "TableOptions", "tbPages", true},
    {"dxBarBtnMasterDetail", "&Master/Detail", "", "ViewMenu", "TableOptions", "", false},
    {"dxBarBtnRptTblSettings", "&Report Settings", "", "ViewMenu", "TableOptions", "", false},
    {"dxBarBtnReportColors", "Report &Colors", "", "ViewMenu", "TableOptions", "", false},
    {"dxBarBtnCompat", "&Compatibility", "", "ViewMenu", "TableOptions", "", false},
    {"dxBarBtnShowLoadedTablesOnly", "Show &Loaded Tables Only", "", "ViewMenu", "Tree", "", true},

    {"dxBarBtnLang", "&Languages", "", "ToolsMenu", "Languages", "", false},
    {"dxBarBtnLocale", "L&ocale Settings", "", "ToolsMenu", "Languages", "", false},
    {"dxBarBtnPropertyEditor", "Multi-Language P&roperty Editor", "", "ToolsMenu", "Languages", "",
     false},
    {"dxBarBtnMenuEditor", "&Menu Editor", "", "ToolsMenu", "Languages", "", false},
    {"dxBarBtnScripts", "S&cripts && Stylesheets", "", "ToolsMenu", "Languages", "", false},
    {"dxBarBtnCopyFieldSettings", "Copy &Field Settings", "", "ToolsMenu", "CopySettings", "",
     false},
    {"dxBarBtnSortTables", "Sort &Tables Alphabetically", "", "ToolsMenu", "Order", "", false},
    {"dxBarBtnDeleteTemplateCache", "&Delete Template Cache", "", "ToolsMenu", "Template", "",
     false},
    {"dxBarBtnUpdateTemplate", "&Update Template", "", "ToolsMenu", "Template", "", false},
    {"dxBarBtnCustomSettings", "Ad&vanced Settings", "", "ToolsMenu", "Template", "", false},

    {"HelpContentsItem", "&Contents", "", "HelpMenu", "Help", "", false},
    {"dxBarBtnHPage", "Home Page", "", "HelpMenu", "Help", "", false},
    {"HelpAbout", "&About...", "", "HelpMenu", "About", "", false},
};

constexpr int PanelWidth = 200;

} // namespace

MainChrome::MainChrome(QMainWindow* window)
    : m_registry(new platform::CommandRegistry(window)), m_statusBar(new QStatusBar)
{
    CommandRegistry& registry = *m_registry;
    for (const MenuDef& def : MenuDefs) {
        // Captions are translated once, at this point, so a translator installed later does not
        // change them.
        registry.AddMenu(def.name, QObject::tr(def.caption));
        for (const char* group : def.groups)
            registry.AddGroup(def.name, group);
    }
    // Kept out of MenuDefs because it is a context menu, not an entry of the menu bar.
    registry.AddPopupMenu("TreeViewPopupMenu");
    registry.AddGroup("TreeViewPopupMenu", "Objects");
    registry.AddGroup("TreeViewPopupMenu", "Synchronize");
    // AddGroup receives just the owner's name, for menus and toolbars alike, so the two tables
    // must not share a name.
    for (const ToolbarDef& def : ToolbarDefs) {
        registry.AddToolbar({def.name, QObject::tr(def.caption), def.newRow, def.fixedDock});
        for (const char* group : def.groups)
            registry.AddGroup(def.name, group);
    }
    for (const ActionDef& def : ActionDefs) {
        CommandRegistry::CommandDef command;
        command.name = def.name;
        command.caption = QObject::tr(def.caption);
        command.shortcut = QKeySequence(QString::fromLatin1(def.shortcut));
        command.menu = def.menu;
        command.group = def.group;
        command.toolbar = def.toolbar;
        command.toggle = def.toggle;
        registry.AddCommand(command);
        // Done inside the loop so that the submenu is registered after History and before Save
        // Default, the next row of the same group. Renaming the History row without changing this
        // test would drop "MRUList".
        if (command.name == "dxBarBtnHistory")
            registry.AddSubmenu("FileMenu", "History", "MRUList", QObject::tr("Recent Projects"));
    }

    m_statusBar->setObjectName("StatusBar");
    // The count must match the sizes of m_panels and m_images.
    for (int i = 0; i < 4; ++i) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("StatusPanelBox%1").arg(i));
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(4);
        m_images[i] = new QLabel;
        m_images[i]->setObjectName(QStringLiteral("StatusImage%1").arg(i));
        m_images[i]->setFixedSize(16, 16);
        // A hidden label takes no room in the layout, so the text starts at the left margin until
        // an image is shown.
        m_images[i]->hide();
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        layout->addWidget(m_images[i]);
        // The text takes what is left: in a 200 pixel box, 196 without an image and 176 with one
        // (16 for the image, 4 for the spacing).
        layout->addWidget(m_panels[i], 1);
        // Panels 0 to 2 keep a fixed width, 600 pixels together plus spacing; panel 3 stretches
        // over the rest.
        if (i < 3) {
            box->setFixedWidth(PanelWidth);
            m_statusBar->addWidget(box);
        } else {
            m_statusBar->addWidget(box, 1);
        }
    }
    // The window takes ownership of the bar here, so m_statusBar and the label pointers are valid
    // only while the window keeps it.
    window->setStatusBar(m_statusBar);
}

} // namespace brimvale::shell
