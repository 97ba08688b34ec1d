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

struct MenuDef {
    const char* name;
    const char* caption;
};

constexpr MenuDef MenuDefs[] = {
    {"FileMenu", "&Project"}, {"EditMenu", "&Edit"}, {"ViewMenu", "&View"},
    {"ToolsMenu", "&Tools"},  {"HelpMenu", "&Help"},
};

// fixedDock: the toolbar stays in the top row area; it may not be docked anywhere else.
struct ToolbarDef {
    const char* name;
    const char* caption;
    bool newRow;
    bool fixedDock;
};

constexpr ToolbarDef ToolbarDefs[] = {
    {"tbMain", "Main", false, true},       {"tbPages", "Pages", false, false},
    {"tbValue", "Value", true, true},      {"tbViewAs", "ViewAs", false, true},
    {"tbEditTag", "EditTag", false, true},
};

// A command: component name, caption, shortcut, the menu and toolbar that show it, and
// whether it is a toggle. A separator is a command without name.
struct ActionDef {
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* menu;
    const char* toolbar;
    bool checkable;
};

constexpr ActionDef ActionDefs[] = {
    {"FileNewItem", "&New", "Ctrl+N", "FileMenu", "tbMain", false},
    {"FileOpenItem", "&Open...", "Ctrl+O", "FileMenu", "tbMain", false},
    {"FileOpenItem2", "Open &without Auto Sync...", "", "FileMenu", nullptr, false},
    {"FileSaveItem", "&Save", "Ctrl+S", "FileMenu", "tbMain", false},
    {"FileSaveAsItem", "Save &As...", "Shift+Ctrl+S", "FileMenu", nullptr, false},
    {"dxBarBtnSaveCopy", "Save a Cop&y...", "Ctrl+Alt+S", "FileMenu", nullptr, false},
    {"Close1", "&Close", "Ctrl+W", "FileMenu", nullptr, false},
    {nullptr, nullptr, nullptr, "FileMenu", nullptr, false},
    {"dxBarBtnHistory", "&History", "", "FileMenu", nullptr, false},
    {"dxBarBtnSaveDefault", "Save &Default", "", "FileMenu", nullptr, false},
    {nullptr, nullptr, nullptr, "FileMenu", nullptr, false},
    {"FileExitItem", "E&xit", "Ctrl+Q", "FileMenu", nullptr, false},

    {"dxBarBtnShowTView", "&Database", "", "ViewMenu", "tbPages", true},
    {"dxBarBtnDbs", "Select Database", "", "ViewMenu", "tbPages", false},
    {"dxBarBtnCode", "Options", "", "ViewMenu", "tbPages", false},
    {"dxBarBtnHTML", "HTML Settings", "", "ViewMenu", "tbPages", false},
    {"dxBarBtnSecu", "Security Settings", "", "ViewMenu", "tbPages", false},
    {"dxBarBtnStyles", "Styles", "", "ViewMenu", "tbPages", false},
    {nullptr, nullptr, nullptr, "ViewMenu", "tbPages", false},
    {"dxBarBtnTableOptions", "Table-specific &Options", "", "ViewMenu", "tbPages", true},
    {"dxBarBtnRelationships", "Relation&ships", "", "ViewMenu", "tbPages", true},
    {"dxBarBtnMasterDetail", "&Master/Detail", "", "ViewMenu", nullptr, false},
    {"dxBarBtnRptTblSettings", "&Report Settings", "", "ViewMenu", nullptr, false},
    {"dxBarBtnReportColors", "Report &Colors", "", "ViewMenu", nullptr, false},
    {"dxBarBtnCompat", "&Compatibility", "", "ViewMenu", nullptr, false},
    {"dxBarBtnViewTag", "&View Tag", "", "ViewMenu", "tbViewAs", true},
    {"dxBarBtnEditTag", "&Edit Tag", "", "ViewMenu", "tbEditTag", true},
    {"dxBarBtnRptFldSettings", "Report &Field Settings", "", "ViewMenu", nullptr, false},
    {"dxBarBtnXMLSettings", "&XML Settings", "", "ViewMenu", nullptr, false},
    {nullptr, nullptr, nullptr, "ViewMenu", nullptr, false},
    {"dxBarBtnShowLoadedTablesOnly", "Show &Loaded Tables Only", "", "ViewMenu", nullptr, true},

    {"dxBarBtnGen", "Generate ASP", "", "ToolsMenu", "tbMain", false},
    {"dxBarBtnGenAll", "&Generate all scripts", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnGenLast", "Ge&nerate last selected files", "", "ToolsMenu", nullptr, false},
    {nullptr, nullptr, nullptr, "ToolsMenu", nullptr, false},
    {"dxBarBtnSync", "&Synchronize", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnAutoSync", "&Auto Synchronize", "", "ToolsMenu", nullptr, true},
    {nullptr, nullptr, nullptr, "ToolsMenu", nullptr, false},
    {"dxBarBtnLang", "&Languages", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnLocale", "L&ocale Settings", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnPropertyEditor", "Multi-Language P&roperty Editor", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnMenuEditor", "&Menu Editor", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnScripts", "S&cripts && Stylesheets", "", "ToolsMenu", nullptr, false},
    {nullptr, nullptr, nullptr, "ToolsMenu", nullptr, false},
    {"dxBarBtnCopyTableSettings", "Cop&y Table Settings", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnCopyFieldSettings", "Copy &Field Settings", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnSortTables", "Sort &Tables Alphabetically", "", "ToolsMenu", nullptr, false},
    {nullptr, nullptr, nullptr, "ToolsMenu", nullptr, false},
    {"dxBarBtnDeleteTemplateCache", "&Delete Template Cache", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnUpdateTemplate", "&Update Template", "", "ToolsMenu", nullptr, false},
    {"dxBarBtnCustomSettings", "Ad&vanced Settings", "", "ToolsMenu", nullptr, false},

    {"HelpContentsItem", "&Contents", "", "HelpMenu", nullptr, false},
    {"dxBarBtnHPage", "Home Page", "", "HelpMenu", nullptr, false},
    {nullptr, nullptr, nullptr, "HelpMenu", nullptr, false},
    {"HelpAbout", "&About...", "", "HelpMenu", nullptr, false},
};

constexpr int PanelWidth = 200;

} // namespace

MainChrome::MainChrome(QMainWindow* window) : m_window(window), m_statusBar(new QStatusBar)
{
    for (const MenuDef& def : MenuDefs) {
        QMenu* menu = window->menuBar()->addMenu(QObject::tr(def.caption));
        menu->setObjectName(def.name);
        m_menus.insert(def.name, menu);
    }
    for (const ToolbarDef& def : ToolbarDefs) {
        if (def.newRow)
            window->addToolBarBreak(Qt::TopToolBarArea);
        QToolBar* toolbar = window->addToolBar(QObject::tr(def.caption));
        toolbar->setObjectName(def.name);
        if (def.fixedDock)
            toolbar->setAllowedAreas(Qt::TopToolBarArea);
        m_toolbars.insert(def.name, toolbar);
    }
    for (const ActionDef& def : ActionDefs) {
        QMenu* menu = m_menus.value(def.menu);
        QToolBar* toolbar = def.toolbar ? m_toolbars.value(def.toolbar) : nullptr;
        if (!def.name) {
            menu->addSeparator();
            if (toolbar)
                toolbar->addSeparator();
            continue;
        }
        auto* action = new QAction(QObject::tr(def.caption), window);
        action->setObjectName(def.name);
        action->setCheckable(def.checkable);
        if (*def.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        menu->addAction(action);
        if (toolbar)
            toolbar->addAction(action);
        m_actions.insert(def.name, action);
    }
    QMenu* mru = new QMenu(QObject::tr("Recent Projects"), m_menus.value("FileMenu"));
    mru->setObjectName("MRUList");
    m_menus.value("FileMenu")->insertMenu(m_actions.value("dxBarBtnSaveDefault"), mru);
    m_menus.insert("MRUList", mru);

    m_statusBar->setObjectName("StatusBar");
    for (int i = 0; i < 4; ++i) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("StatusPanelBox%1").arg(i));
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(4);
        m_images[i] = new QLabel;
        m_images[i]->setObjectName(QStringLiteral("StatusImage%1").arg(i));
        m_images[i]->setFixedSize(16, 16);
        m_images[i]->hide();
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        layout->addWidget(m_images[i]);
        layout->addWidget(m_panels[i], 1);
        if (i < 3) {
            box->setFixedWidth(PanelWidth);
            m_statusBar->addWidget(box);
        } else {
            m_statusBar->addWidget(box, 1);
        }
    }
    window->setStatusBar(m_statusBar);
}

QMenu* MainChrome::Menu(const QString& name) const
{
    return m_menus.value(name);
}

void MainChrome::ArrangeToolbars()
{
    for (const ToolbarDef& def : ToolbarDefs) {
        QToolBar* toolbar = m_toolbars.value(def.name);
        m_window->removeToolBarBreak(toolbar);
        m_window->removeToolBar(toolbar);
    }
    for (const ToolbarDef& def : ToolbarDefs) {
        if (def.newRow)
            m_window->addToolBarBreak(Qt::TopToolBarArea);
        QToolBar* toolbar = m_toolbars.value(def.name);
        m_window->addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->show();
    }
}

} // namespace brimvale::shell
