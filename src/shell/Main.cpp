/*
 * Builds the main window and joins the pages, docks, menus and command objects into one workbench.
 * The constructor creates them in order of dependence and gives each a host struct whose callbacks
 * read the window's members when called. FormCreate then restores the layouts, settles the
 * folders, creates the engine and wires what needs it. Signals of the project lifecycle update the
 * tabs, the tree and the enabled commands. On the way out, FormClose may refuse, the layouts are
 * saved, and FormDestroy releases the pages' data, the project and the engine in that order.
 */
#include "shell/Main.h"

#include "appearance/AspOptionsPage.h"
#include "appearance/EventsPage.h"
#include "appearance/HtmlPage.h"
#include "configuration/FieldTables.h"
#include "configuration/FieldsPage.h"
#include "configuration/SecurityPage.h"
#include "configuration/TableOptionsPanel.h"
#include "configuration/TableSettingsPage.h"
#include "configuration/TablesPage.h"
#include "configuration/UnsupportedFieldsPage.h"
#include "database/ConnectionInfo.h"
#include "database/DatabasePage.h"
#include "database/InstalledClients.h"
#include "database/RelationshipsPanel.h"
#include "database/Synchronize.h"
#include "engine/BVP.h"
#include "generation/GenerateCommand.h"
#include "generation/GeneratePage.h"
#include "generation/GenerateRules.h"
#include "generation/GenerateWiring.h"
#include "generation/StyleTools.h"
#include "generation/UpdateThread.h"
#include "platform/CommaText.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/PlatformError.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/DpiScale.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/LayoutStore.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/WindowPlacement.h"
#include "shell/AboutDialog.h"
#include "shell/AuditTrailWiring.h"
#include "shell/BrimvaleApp.h"
#include "shell/CommandLine.h"
#include "shell/CountdownBox.h"
#include "shell/CustomViewWiring.h"
#include "shell/EventEditors.h"
#include "shell/ExtensionCommands.h"
#include "shell/FieldEditors.h"
#include "shell/FieldTagWiring.h"
#include "shell/LanguageCommands.h"
#include "shell/LinkTableWiring.h"
#include "shell/LookupEditors.h"
#include "shell/MenuEditorCommands.h"
#include "shell/MessageBox.h"
#include "shell/ObjectCommands.h"
#include "shell/ObjectCommandsSupport.h"
#include "shell/ObjectEditWiring.h"
#include "shell/ObjectOrderCommands.h"
#include "shell/ObjectTreePanel.h"
#include "shell/ProductIcon.h"
#include "shell/ProductInfo.h"
#include "shell/ProjectLifecycle.h"
#include "shell/RelationshipsWiring.h"
#include "shell/SecurityWiring.h"
#include "shell/SettingCommands.h"
#include "shell/ShellCommands.h"
#include "shell/ShellCommandsSupport.h"
#include "shell/ShowAgainMessages.h"
#include "shell/StartupPaths.h"
#include "shell/TableEditors.h"
#include "shell/UserFolders.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace brimvale::shell
{

namespace
{

const QString GeneralSection = QStringLiteral("Settings\\General");
constexpr int DockWidth = 240;
// The window's size when no placement is stored (at most nine tenths of the screen).
constexpr QSize DefaultSize(1120, 780);

// Wraps the content in a named widget without margins. The new widget has no parent yet; the tab
// widget or window it is added to takes it over.
QWidget* PageHolder(const char* name, QWidget* content)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return page;
}

void ScaleFont(QWidget* widget)
{
    QFont font = widget->font();
    // A font set in points reports a pixel size of -1 and is left alone, as Qt scales point sizes
    // itself.
    if (font.pixelSize() > 0) {
        font.setPixelSize(platform::DPIScale(font.pixelSize()));
        widget->setFont(font);
    }
}

} // namespace

// Title "Brimvale", project "shop" and file "/work/shop.prj" give "Brimvale - shop [shop.prj]".
// Without a project name the file is left out too, even if one is passed.
QString FormCaption(const QString& title, const QString& projectName, const QString& projectFile)
{
    QString caption = title;
    if (!projectName.isEmpty()) {
        caption += " - " + projectName;
        if (!projectFile.isEmpty())
            caption += " [" + QFileInfo(projectFile).fileName() + ']';
    }
    return caption;
}

// The order of the steps below matters: hosts copy page and panel pointers as they stand, while
// their callbacks look members up later. A step that moves above the creation of a pointer it
// copies would pass on an unset one.
TMainForm::TMainForm(TBrimvaleApp& app, QWidget* parent)
    : QMainWindow(parent), m_app(app),
      m_lifecycle(new ProjectLifecycle([this] { return m_app.Engine(); }, this))
{
    setObjectName("MainForm");
    m_chrome = std::make_unique<MainChrome>(this);
    // Set before any page registers its commands. Commands that need the engine go through
    // RunEngineCommand with the engine of that moment, the rest through RunCommand.
    m_chrome->Registry().SetGuard([this](bool needsEngine, const std::function<void()>& handler) {
        if (needsEngine)
            RunEngineCommand(Engine(), handler);
        else
            RunCommand(handler);
    });
    // Created before the commands that start it and before the shell commands that ask whether it
    // is running. Its context follows in WireGeneratePage.
    m_updateThread = new generation::TUpdateThread(this);
    CreatePages();
    // The docks come after the pages because the object tree is attached to the pages and the
    // Master/Detail panel is placed in one of them.
    CreateDocks();
    ConnectCommands();
    // Needs both earlier steps: it copies the pointers of the table grid and of the object tree.
    CreateShellCommands();
    TableEditorsHost tableEditors;
    tableEditors.workbench = Services();
    tableEditors.tablesPage = m_tablesPage;
    tableEditors.tableSettingsPage = m_tableSettingsPage;
    tableEditors.tableOptions = m_tableOptions;
    tableEditors.fieldsPage = m_fieldsPage;
    tableEditors.codePage = m_eventsPage;
    tableEditors.gridTabs = m_pageControl1;
    tableEditors.showGrids = [this] { m_pcMain->setCurrentWidget(m_tsGrids); };
    tableEditors.objectTree = m_objectTree;
    // False asks for a refresh of the status bar rather than clearing it; the other hosts pass the
    // same.
    tableEditors.updateStatusBar = [this] { UpdateStatusBar(false); };
    tableEditors.registry = &m_chrome->Registry();
    tableEditors.owner = this;
    m_tableEditors = new shell::TableEditors(std::move(tableEditors));
    ObjectOrderHost objectOrder;
    objectOrder.workbench = Services();
    objectOrder.objectTree = m_objectTree;
    objectOrder.browseData = [this] { BrowseData(); };
    objectOrder.sortCommand = Action(QStringLiteral("dxBarBtnSortTables"));
    objectOrder.owner = this;
    // No member keeps this object; the window is passed to it as owner. The extension and menu
    // editor commands below are made the same way.
    new ObjectOrderCommands(std::move(objectOrder));
    FieldEditorsHost fieldEditors;
    fieldEditors.workbench = Services();
    fieldEditors.fieldsPage = m_fieldsPage;
    fieldEditors.unsupportedPage = m_unsupportedFieldsPage;
    fieldEditors.gridTabs = m_pageControl1;
    fieldEditors.objectTree = m_objectTree;
    fieldEditors.updateStatusBar = [this] { UpdateStatusBar(false); };
    fieldEditors.loadAutoUpdateValues = [this] { LoadAutoUpdateValues(); };
    fieldEditors.saveDefault = Action(QStringLiteral("dxBarBtnSaveDefault"));
    fieldEditors.owner = this;
    m_fieldEditors = new shell::FieldEditors(std::move(fieldEditors));
    EventEditorsHost eventEditors;
    eventEditors.workbench = Services();
    eventEditors.eventsPage = m_eventsPage;
    eventEditors.htmlPage = m_htmlPage;
    // Brings the outer tab forward before the inner one, and leaves a tab that is already in front
    // untouched.
    eventEditors.showEventsPage = [this] {
        if (m_pcMain->currentWidget() != m_tsGrids)
            m_pcMain->setCurrentWidget(m_tsGrids);
        if (m_pageControl1->currentWidget() != m_eventsPage)
            m_pageControl1->setCurrentWidget(m_eventsPage);
    };
    eventEditors.scriptsCommand = Action(QStringLiteral("dxBarBtnScripts"));
    AttachEventEditors(eventEditors);
    m_objectCommands = new ObjectCommands(ObjectMenuServices());
    // Must follow the creation of the table editors: the lookup panels ask for their context
    // during the wiring itself, not later.
    WirePages();
    SettingCommandsHost settingCommands;
    settingCommands.workbench = Services();
    settingCommands.fieldsPage = m_fieldsPage;
    // The Fields page counts as showing only when it is current in the inner tabs and the grids
    // are current in the outer ones.
    settingCommands.fieldsShowing = [this] {
        return m_pcMain->currentWidget() == m_tsGrids &&
               m_pageControl1->currentWidget() == m_fieldsPage;
    };
    settingCommands.objectTree = m_objectTree;
    settingCommands.lifecycle = m_lifecycle;
    settingCommands.nodeFolder = [this] { return m_nodeFolder; };
    // The node folder belongs to the window and is shared: startup, opening a project and the
    // setting commands change it, while style compilation and generation read it when they run.
    settingCommands.setNodeFolder = [this](const QString& folder) { m_nodeFolder = folder; };
    settingCommands.loadValidateList = [this] { LoadValidateList(); };
    settingCommands.loadAutoUpdateValues = [this] { LoadAutoUpdateValues(); };
    settingCommands.owner = this;
    m_settingCommands = new shell::SettingCommands(std::move(settingCommands));
    LanguageCommandsHost languages;
    languages.workbench = Services();
    languages.aspPage = m_aspPage;
    languages.htmlPage = m_htmlPage;
    // Looked up at the time of the call, so each dialog gets services made for that moment.
    languages.settingServices = [this] { return m_settingCommands->DialogServices(); };
    languages.showSettingsPage = [this](QWidget* page) {
        m_pcMain->setCurrentWidget(m_tsSettings);
        m_pageControl2->setCurrentWidget(page);
    };
    languages.owner = this;
    m_languageCommands = new shell::LanguageCommands(std::move(languages));
    AuditTrailHost auditTrail;
    auditTrail.workbench = Services();
    auditTrail.page = m_aspPage->auditTrailPage();
    auditTrail.databasePage = m_databasePage;
    auditTrail.settingServices = [this] { return m_settingCommands->DialogServices(); };
    WireAuditTrailPage(auditTrail);
    ExtensionCommandsHost extensions;
    extensions.workbench = Services();
    extensions.tableEditors = m_tableEditors;
    extensions.registry = &m_chrome->Registry();
    extensions.owner = this;
    new shell::ExtensionCommands(std::move(extensions));
    MenuEditorCommandsHost menuEditor;
    menuEditor.workbench = Services();
    menuEditor.command = Action(QStringLiteral("dxBarBtnMenuEditor"));
    menuEditor.owner = this;
    new shell::MenuEditorCommands(std::move(menuEditor));
    // Comes last, since it uses the pages, docks, chrome and command objects made above.
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

// May be null before CreateEngine has run, after it has failed and after FormDestroy, so callers
// test the result.
BVPPtr TMainForm::Engine() const
{
    return m_app.Engine();
}

// The reference is to the lifecycle's own pointer, so what it names can change when a project is
// opened or cleared. Copy it to hold on to one project.
const BVPProjectPtr& TMainForm::Project() const
{
    return m_lifecycle->Project();
}

bool TMainForm::PreviewAvailable() const
{
    return m_htmlPage->Preview().available;
}

// Looks in the chrome first, then among the window's child actions. An unknown name gives null,
// and many callers in this file use the result directly, so renaming an action means changing its
// name here as well.
QAction* TMainForm::Action(const QString& name) const
{
    if (QAction* action = m_chrome->Find(name))
        return action;
    return findChild<QAction*>(name);
}

QTreeWidget* TMainForm::TreeView1() const
{
    return m_objectTree->TreeView1();
}

void TMainForm::ShowAgainMessage(int id, MsgDlgType type, const QString& text)
{
    m_showAgain->ShowAgainMessage(id, type, text);
}

// Creates the two groups of tabs, puts them in the outer tab widget and sets the pages' callbacks.
// The engine does not exist yet, so the pages receive functions that fetch it.
void TMainForm::CreatePages()
{
    m_tablesPage = new configuration::TablesPage;
    m_fieldsPage = new configuration::FieldsPage;
    m_tableSettingsPage = new configuration::TableSettingsPage;
    m_unsupportedFieldsPage = new configuration::UnsupportedFieldsPage;
    m_eventsPage = new appearance::EventsPage(m_app.Settings());
    m_pageControl1 = new QTabWidget;
    m_pageControl1->setObjectName("PageControl1");
    m_pageControl1->addTab(m_tablesPage, tr("Tables"));
    m_pageControl1->addTab(m_fieldsPage, tr("Fields"));
    m_pageControl1->addTab(m_tableSettingsPage, tr("Table"));
    m_pageControl1->addTab(m_unsupportedFieldsPage, tr("Unsupported Fields"));
    m_pageControl1->addTab(m_eventsPage,
                           tr("Code (Server Events, Client Scripts and Custom Templates)"));

    m_databasePage = new database::DatabasePage;
    m_aspPage = new appearance::AspOptionsPage;
    m_htmlPage = new appearance::HtmlPage;
    m_securityPage = new configuration::SecurityPage;
    m_generatePage = new generation::GeneratePage;
    m_pageControl2 = new QTabWidget;
    m_pageControl2->setObjectName("PageControl2");
    m_pageControl2->addTab(m_databasePage, tr("Database"));
    m_pageControl2->addTab(m_aspPage, tr("ASP"));
    m_pageControl2->addTab(m_htmlPage, tr("HTML"));
    m_pageControl2->addTab(m_securityPage, tr("Security"));
    m_pageControl2->addTab(m_generatePage, tr("Generate"));

    m_tsGrids = PageHolder("tsGrids", m_pageControl1);
    m_tsSettings = PageHolder("tsSettings", m_pageControl2);
    m_tsInvisible = new QWidget;
    m_tsInvisible->setObjectName("tsInvisible");
    m_pcMain = new QTabWidget;
    m_pcMain->setObjectName("pcMain");
    m_pcMain->addTab(m_tsGrids, tr("Grids"));
    m_pcMain->addTab(m_tsSettings, tr("Settings"));
    m_pcMain->addTab(m_tsInvisible, QString());
    setCentralWidget(PageHolder("dpSettings", m_pcMain));

    // Each page registers its own commands and layouts.
    platform::CommandRegistry& registry = m_chrome->Registry();
    // Registration happens before LoadLayouts, which restores through the registry and so reaches
    // the layouts registered by then.
    m_tablesPage->RegisterCommands(registry);
    m_fieldsPage->RegisterCommands(registry);
    m_tableSettingsPage->RegisterCommands(registry);
    m_htmlPage->RegisterCommands(registry);
    m_generatePage->RegisterCommands(registry);
    m_aspPage->RegisterCommands(registry);
    m_aspPage->SetEngine([this] { return Engine(); });
    m_aspPage->showPage = [this] { ShowSettingsTab(m_aspPage); };
    m_aspPage->showAgainMessage = [this](int id, int variant) {
        // An id and variant without an entry show nothing. A known entry supplies the message type
        // and the text.
        const std::optional<ShowAgainText> entry = showAgainEntry(id, variant);
        if (entry)
            ShowAgainMessage(id, entry->type, showAgainMessageText(id, {}, variant));
    };
    m_aspPage->showStatusHint = [this](const QObject* control, const QString& text) {
        ShowStatusHint(control, text);
    };
    m_htmlPage->showPage = [this] { ShowSettingsTab(m_htmlPage); };
    m_htmlPage->SetEngine([this] { return Engine(); });
    m_htmlPage->SetSettings(&m_app.Settings());
    // The preview's stylesheet is compiled as the generation's is; a failure shows the
    // compiler's report.
    m_htmlPage->compileStyles = [this](const QString& scss, const QString& cssFile) {
        // The folders are read on each compilation, so a node folder changed by a project or a
        // setting applies to the next preview.
        generation::ToolFolders folders;
        folders.nodeFolder = m_nodeFolder;
        folders.baseFolder = m_baseFolder;
        folders.tempPrefix = m_lifecycle ? m_lifecycle->ProjectName() : QString();
        const generation::ToolStepResult result = generation::CompileScss(
            QStringList{scss}, false, platform::JoinPath(m_baseFolder, "themes"), cssFile, false,
            folders);
        // A failure without compiler output shows no message here; the caller still learns of it
        // from the returned value.
        if (!result.ok && !result.compilerOutput.isEmpty())
            ShowError(result.compilerOutput);
        return result.ok;
    };
}

// Makes a fresh bundle on each call. Its callbacks capture the window and read the members when
// they run, so a bundle can be handed out before the objects behind it exist. A callback must not
// run until its object is there: tableEditors, for instance, goes straight through m_tableEditors.
WorkbenchServices TMainForm::Services()
{
    WorkbenchServices services;
    services.engine = [this] { return Engine(); };
    services.objectKinds = &m_objectKinds;
    services.settings = &m_app.Settings();
    services.window = this;
    services.baseFolder = [this] { return m_baseFolder; };
    services.programFolder = [this] { return m_app.ProgramFolder(); };
    services.openHelp = [this](const QString& topic) { OpenHelpFile(topic); };
    // The explicit return type keeps this a reference; without it the lambda would return a copy
    // of the context.
    services.tableEditors = [this]() -> const configuration::TableEditorContext& {
        return m_tableEditors->Context();
    };
    services.showAgainFlag = [this](int id) { return m_showAgain->flag(id); };
    services.showAgainMessage = [this](int id, MsgDlgType type, const QString& text) {
        ShowAgainMessage(id, type, text);
    };
    services.askShowAgain = [this](int id, MsgDlgType type, const QString& text,
                                   MsgDlgButtons buttons) {
        return m_showAgain->AskShowAgain(id, type, text, buttons);
    };
    services.showStatusHint = [this](const QObject* control, const QString& text) {
        ShowStatusHint(control, text);
    };
    // Synchronizes through SynchronizeDB with checkLinkDb off and passes its result on.
    services.synchronize = [this] { return SynchronizeDB(false); };
    // The language commands are made after the editors that open their property editor.
    services.showPropertyEditor = [this](int property) {
        if (m_languageCommands)
            m_languageCommands->ShowPropertyEditor(property);
    };
    services.command = [this](const QString& name) { return Action(name); };
    return services;
}

// Called twice: in CreateDocks for the object edit commands and in the constructor for
// ObjectCommands. It copies m_objectTree and the page pointers, so both calls have to come after
// those are made.
ObjectMenuHost TMainForm::ObjectMenuServices()
{
    ObjectMenuHost host;
    host.workbench = Services();
    host.objectTree = m_objectTree;
    host.tablesPage = m_tablesPage;
    host.tableSettingsPage = m_tableSettingsPage;
    host.fieldsPage = m_fieldsPage;
    host.databasePage = m_databasePage;
    host.settingServices = [this] { return m_settingCommands->DialogServices(); };
    host.updateStatusBar = [this] { UpdateStatusBar(false); };
    host.chrome = m_chrome.get();
    host.owner = this;
    return host;
}

// Wires the pages that need the workbench but not a running engine. The engine is created later,
// in FormCreate.
void TMainForm::WirePages()
{
    RelationshipsWiringHost relationships;
    relationships.workbench = Services();
    relationships.tableSettingsPage = m_tableSettingsPage;
    relationships.tablesPage = m_tablesPage;
    relationships.registry = &m_chrome->Registry();
    // Takes the panel by reference, so CreateDocks has to have created it.
    WireRelationships(relationships, *m_relationships);

    FieldTagPanelsHost fieldTags;
    fieldTags.workbench = Services();
    fieldTags.page = m_fieldsPage;
    fieldTags.pickCustomTag = [this](const QString& caption, const QString& settings) {
        return PickCustomTag(Services(), caption, settings);
    };
    WireFieldTagPanels(fieldTags);
    WireLookupPanels(Services(), *m_fieldsPage);

    SecurityPageHost security;
    security.workbench = Services();
    security.page = m_securityPage;
    security.settingsTabs = m_pageControl2;
    security.databasePage = m_databasePage;
    // Asks the application for the dialog when it is needed, not during the wiring.
    security.userLevelDialog = [this] { return m_app.frmUserLevel(); };
    security.showSettings = [this] { m_pcMain->setCurrentWidget(m_tsSettings); };
    WireSecurityPage(security);
}

// Called from FormCreate once the Database page has its database types and host, which the
// linked-table and custom view commands work with.
void TMainForm::WireObjectCommands()
{
    LinkTableHost linkTables;
    linkTables.workbench = Services();
    linkTables.databasePage = m_databasePage;
    linkTables.tablesPage = m_tablesPage;
    linkTables.objectTree = m_objectTree;
    linkTables.registry = &m_chrome->Registry();
    linkTables.owner = this;
    WireLinkTableCommands(linkTables);

    CustomViewHost customViews;
    customViews.workbench = Services();
    customViews.databasePage = m_databasePage;
    customViews.tablesPage = m_tablesPage;
    customViews.objectTree = m_objectTree;
    // New names and the steps after adding go through ObjectCommands, so custom views follow the
    // same naming and follow-up as that object gives other callers.
    customViews.newName = [this](const QString& base) {
        return m_objectCommands->GetNewName(base);
    };
    customViews.afterAdd = [this](const QString& category, const QString& name) {
        m_objectCommands->AfterAdd(category, name);
    };
    customViews.browseData = [this] { BrowseData(); };
    customViews.queryBuilder = [this] { return m_app.frmQueryBuilder(); };
    customViews.registry = &m_chrome->Registry();
    customViews.owner = this;
    WireCustomViewCommands(customViews);
}

// Passes both fixed pointers and callbacks: widgets that live as long as the window go in as
// pointers, while the engine, base folder and database label can change and are fetched on each
// use.
void TMainForm::CreateShellCommands()
{
    ShellCommandsHost host;
    host.window = this;
    host.chrome = m_chrome.get();
    host.lifecycle = m_lifecycle;
    host.settings = &m_app.Settings();
    host.engine = [this] { return Engine(); };
    host.baseFolder = [this] { return m_baseFolder; };
    host.databaseLabel = [this] { return m_databaseLabel; };
    host.objectKinds = &m_objectKinds;
    host.objectTree = TreeView1();
    host.tableGrid = m_tablesPage->TableGrid();
    host.gridTabs = m_pageControl1;
    host.fieldsTab = m_fieldsPage;
    host.codeTab = m_eventsPage;
    host.showGenerateTab = [this] { ShowSettingsTab(m_generatePage); };
    host.templateUpdateRunning = [this] { return m_updateThread->Running(); };
    // The project's theme is selected in the box first; the change handler then works from that
    // selection. It runs through RunCommand like a command of the user.
    host.projectCreated = [this] {
        m_htmlPage->SelectProjectTheme();
        RunCommand([this] { m_htmlPage->cbThemeChange(); });
    };
    m_commands = new ShellCommands(std::move(host), this);
}

// The object name matters beyond lookups: Qt identifies docks by it when it saves and restores a
// window's state, so a changed name loses the stored position.
QDockWidget* TMainForm::AddDock(const QString& name, const QString& caption, QWidget* content,
                                Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(caption, this);
    dock->setObjectName(name);
    dock->setWidget(content);
    addDockWidget(area, dock);
    return dock;
}

// Creates the object tree, the table options and the Master/Detail panel, and registers the
// commands that work on the tree. The tree is attached first, with callbacks to editors that the
// constructor makes afterwards.
void TMainForm::CreateDocks()
{
    m_objectTree = new ObjectTreePanel;
    AttachObjectTree();
    m_tableOptions = new configuration::TableOptionsPanel;
    m_relationships = new database::RelationshipsPanel;
    m_dpDatabase = AddDock("dpDatabase", tr("Database"), m_objectTree, Qt::LeftDockWidgetArea);
    m_dpDatabase->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // The event filter lets the window see the dock's close button, so the matching toolbar button
    // can be released; see eventFilter.
    m_dpDatabase->installEventFilter(this);
    m_dpTableOptions = AddDock("dpTableOptions", tr("Table-specific Options"), m_tableOptions,
                               Qt::RightDockWidgetArea);
    // The Master/Detail panel sits in the Table tab, below the settings.
    m_dpRelationships = new QDockWidget(tr("Master/Detail"), this);
    m_dpRelationships->setObjectName("dpRelationships");
    // Closable only, so the panel can be neither dragged nor floated. It is not added to a dock
    // area of the window; PageControl1Change moves it between two pages.
    m_dpRelationships->setFeatures(QDockWidget::DockWidgetClosable);
    m_dpRelationships->setWidget(m_relationships);
    m_tableSettingsPage->SetRelationshipsPanel(m_dpRelationships);
    m_dpTableOptions->installEventFilter(this);
    m_dpRelationships->installEventFilter(this);
    // The two lists go together by position: the database dock gets the tree's preferred width and
    // the options dock gets 240.
    resizeDocks({m_dpDatabase, m_dpTableOptions}, {m_objectTree->sizeHint().width(), DockWidth},
                Qt::Horizontal);
    RegisterDatabaseCommands();
    // Needs the object tree and the relationships panel's neighbours in place, as the host is
    // filled with pointers at this point.
    RegisterObjectEditCommands(ObjectMenuServices(), m_chrome->Registry());

    // The object tree's context menu: the commands registered into "TreeViewPopupMenu".
    TreeView1()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1(), &QWidget::customContextMenuRequested, this,
            platform::Guarded<const QPoint&>(
                [this](const QPoint& at) { m_objectCommands->TreeView1NodeContextMenu(at); }));
}

// Connects menu actions, tab changes, menu openings and project events to the window's handlers.
// Most handlers are wrapped in Guarded; the template update goes through the registry's Run
// instead.
void TMainForm::ConnectCommands()
{
    connect(Action("FileExitItem"), &QAction::triggered, this,
            platform::Guarded([this] { close(); }));
    connect(Action("HelpAbout"), &QAction::triggered, this,
            platform::Guarded([this] { HelpAbout(); }));
    connect(Action("dxBarBtnHPage"), &QAction::triggered, this, platform::Guarded([this] {
                OpenWithShell(QString::fromLatin1(product::HomePageUrl));
            }));
    // Passes 1 for a start by the user; the check at startup passes -1.
    connect(Action("dxBarBtnUpdateTemplate"), &QAction::triggered, this,
            [this] { m_chrome->Registry().Run([this] { m_updateThread->Start(1); }); });
    connect(Action("dxBarBtnShowTView"), &QAction::triggered, this,
            platform::Guarded([this] { dxBarBtnShowTViewClick(); }));
    // Calls TabDatabaseShow explicitly, because selecting a tab that is already current emits no
    // change signal.
    connect(Action("dxBarBtnDbs"), &QAction::triggered, this, platform::Guarded([this] {
                ShowSettingsTab(m_databasePage);
                m_databasePage->TabDatabaseShow();
            }));
    connect(Action("dxBarBtnCode"), &QAction::triggered, this,
            platform::Guarded([this] { ShowSettingsTab(m_aspPage); }));
    connect(Action("dxBarBtnHTML"), &QAction::triggered, this,
            platform::Guarded([this] { ShowSettingsTab(m_htmlPage); }));
    connect(Action("dxBarBtnSecu"), &QAction::triggered, this,
            platform::Guarded([this] { ShowSettingsTab(m_securityPage); }));
    connect(Action("dxBarBtnStyles"), &QAction::triggered, this, platform::Guarded([this] {
                if (m_pcMain->currentWidget() != m_tsSettings ||
                    m_pageControl2->currentWidget() != m_htmlPage)
                    ShowSettingsTab(m_htmlPage);
                m_htmlPage->pcHTML()->setCurrentWidget(m_htmlPage->TabStylesheet());
            }));
    // The button's new state arrives as the signal's argument and sets the panel's visibility. The
    // opposite direction, from panel to button, is handled in eventFilter.
    connect(Action("dxBarBtnTableOptions"), &QAction::triggered, this,
            platform::Guarded<bool>([this](bool down) { m_dpTableOptions->setVisible(down); }));
    connect(Action("dxBarBtnRelationships"), &QAction::triggered, this,
            platform::Guarded<bool>([this](bool down) { m_dpRelationships->setVisible(down); }));
    // Both tab widgets lead to the same handler, since which commands apply depends on the outer
    // and the inner tab together.
    connect(m_pcMain, &QTabWidget::currentChanged, this,
            platform::Guarded([this] { PageControl1Change(); }));
    connect(m_pageControl1, &QTabWidget::currentChanged, this,
            platform::Guarded([this] { PageControl1Change(); }));
    connect(m_chrome->Menu("FileMenu"), &QMenu::aboutToShow, this,
            platform::Guarded([this] { FileMenuPopup(); }));
    // The tree panel brings the View menu up to date each time it is about to open.
    connect(m_chrome->Menu("ViewMenu"), &QMenu::aboutToShow, this,
            platform::Guarded([this] { m_objectTree->ViewMenuPopup(); }));
    // The tree is emptied before the Database page takes in the new project, so no node of the
    // former one remains. Generation is then enabled or disabled by the engine's database count.
    connect(m_lifecycle, &ProjectLifecycle::ProjectCreated, this, platform::Guarded([this] {
                ClearTree();
                m_databasePage->ProjectChanged();
                UpdateGenerateEnabled();
            }));

    connect(m_lifecycle, &ProjectLifecycle::ProjectOpened, this,
            platform::Guarded([this] { OnProjectOpened(); }));
    connect(m_lifecycle, &ProjectLifecycle::ProjectCleared, this,
            platform::Guarded<bool>([this](bool closeApp) { OnProjectCleared(closeApp); }));
    connect(m_lifecycle, &ProjectLifecycle::CaptionChanged, this,
            platform::Guarded([this] { UpdateFormCaption(); }));
}

// Finishes the window after its parts exist. The fixed order is: layouts, button states, folders,
// files read from the base folder, engine, then the wiring that uses the engine. Moving a step up
// makes it read a folder or engine that is not set yet.
void TMainForm::FormCreate()
{
    platform::SettingsStore& settings = m_app.Settings();

    setWindowTitle(m_app.Title());
    Action("dxBarBtnHPage")->setText(tr("Brimvale &Home Page"));
    Action("dxBarBtnHPage")->setToolTip(tr("Brimvale Home Page"));
    m_about = new TBVCustomAboutDialog(this);
    m_about->SetCaption(tr("About Brimvale"));

    m_pageControl1->setCurrentWidget(m_tablesPage);
    m_pageControl2->setCurrentWidget(m_databasePage);

    m_about->SetAppName(QStringLiteral("Brimvale v") + QString::fromLatin1(product::Version));
    m_about->SetIcon(ProductIcon());
    m_about->SetCopyright(QString::fromUtf8(product::Copyright));

    Action("dxBarBtnCode")->setText(tr("ASP Settings"));
    Action("dxBarBtnCode")->setToolTip(tr("ASP Settings"));
    // These commands stay registered but are hidden from the user.
    for (const char* name : {"dxBarBtnMasterDetail", "dxBarBtnRptTblSettings",
                             "dxBarBtnReportColors", "dxBarBtnCompat"})
        Action(name)->setVisible(false);
    m_dpRelationships->setVisible(true);
    LoadAutoUpdateValues();

    // The message box is made before ShowAgainFlags, which works on it by reference. The box must
    // not be replaced while the flags exist.
    m_messageBox = std::make_unique<ThvMessageBoxDlg>();
    m_messageBox->setMessageSpacing(5);
    m_messageBox->setShowAgainBox(true);
    m_showAgain = std::make_unique<ShowAgainFlags>(*m_messageBox);
    m_showAgain->reset();

    LoadValidateList();
    m_objectKinds.Clear();

    // The outer tabs are switched by code alone; without their bar the user sees one group at a
    // time and chooses through commands.
    m_pcMain->tabBar()->hide();
    m_pcMain->setCurrentWidget(m_tsSettings);
    for (const char* name :
         {"dxBarBtnTableOptions", "dxBarBtnMasterDetail", "dxBarBtnRelationships"})
        Action(name)->setEnabled(false);

    LoadLayouts();
    // The buttons take their state from the restored layout. isHidden is asked rather than
    // isVisible, because nothing inside a window that has not been shown is visible yet and all
    // three buttons would come out released.
    Action("dxBarBtnShowTView")->setChecked(!m_dpDatabase->isHidden());
    Action("dxBarBtnTableOptions")->setChecked(!m_dpTableOptions->isHidden());
    Action("dxBarBtnRelationships")->setChecked(!m_dpRelationships->isHidden());
    // Sets m_baseFolder, which the preview, code base, theme editor, theme list and engine below
    // all use.
    ApplyStartupFolders();
    m_htmlPage->LoadPreview(m_baseFolder);
    // The default arrangement is applied only when the settings hold no menu layout, so a stored
    // one is not overwritten.
    if (!platform::MenuLayoutExists(settings))
        PackToolbars();

    LoadCodeBase();
    LoadThemeEditor();
    LoadThemeList();
    m_newId = 1;

    // Comes before the wiring of the Generate page, which creates its generate command only if
    // there is an engine.
    CreateEngine();
    m_databasePage->LoadDbTypes(database::DetectInstalledClients());
    WireDatabasePage();
    WireObjectCommands();
    WireGeneratePage();
    UpdateGenerateEnabled();

    // Done after the layouts are restored, so each toolbar shows whatever visibility the stored
    // layout gave it.
    for (QToolBar* toolbar : m_chrome->Toolbars())
        toolbar->setVisible(true);
    ScaleFonts();
    // Has to follow WireGeneratePage, where the update thread receives its context.
    StartTemplateCheck();
    // Both menus are prepared once now, so their entries are up to date before they are first
    // opened.
    FileMenuPopup();
    m_commands->ToolsMenuPopup();
}

// Restores the docks and toolbars, then the pages' layouts, then the window's placement. A window
// without a stored placement is sized and centred instead.
void TMainForm::LoadLayouts()
{
    platform::SettingsStore& settings = m_app.Settings();
    platform::DeleteDefaultRowHeight(settings);
    // FormShow reads this flag to decide whether the Database dock still needs its default width.
    m_layoutRestored = platform::RestoreMainWindowLayout(settings, platform::layout::MenuKey, this);
    // The pages' own layouts: the table grid's, then the field grid's, then the splitters.
    m_chrome->Registry().RestoreLayouts(settings);
    if (!platform::RestoreWindowPlacement(settings, "MainForm", this))
        CentreOnScreen();
}

void TMainForm::CentreOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // On an available area of 1920 by 1040 the default 1120 by 780 fits. On 1024 by 728 the limits
    // are 921 and 655, so the window takes those.
    resize(std::min(DefaultSize.width(), available.width() * 9 / 10),
           std::min(DefaultSize.height(), available.height() * 9 / 10));
    // Centres the frame rather than the content, so that window borders known at this point are
    // taken into account.
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

// Can fail with a PlatformError when the preferences cannot be written. closeEvent reports that,
// while FormDestroy lets it pass.
void TMainForm::SaveLayouts()
{
    platform::SettingsStore& settings = m_app.Settings();
    platform::SaveWindowPlacement(settings, "MainForm", this);
    platform::SaveMainWindowLayout(settings, platform::layout::MenuKey, this);
    m_chrome->Registry().SaveLayouts(settings);
}

// Sets the base folder and the node folder from the settings, with defaults taken from the program
// folder. A problem with the node folder is shown, but the returned folder is used all the same.
void TMainForm::ApplyStartupFolders()
{
    const platform::SettingsStore& settings = m_app.Settings();
    m_baseFolder = shell::BaseFolder(settings, m_app.ProgramFolder());
    const NodeFolderChoice node = ChooseNodeFolder(settings.ReadString(GeneralSection, "NodePath"),
                                                   DefaultNodeFolder(m_app.ProgramFolder()));
    m_nodeFolder = node.folder;
    if (!node.error.isEmpty())
        ShowError(node.error);
}

// Creates the engine, gives it its folders and backup limit, and lets the lifecycle pick up its
// project. If the engine cannot be made or set up, the window stays usable without one.
void TMainForm::CreateEngine()
{
    try {
        // A reference to the application's own pointer: the engine belongs to the application and
        // ends with ReleaseEngine.
        const BVPPtr& engine = m_app.CreateEngine();
        engine->SetOwnerWindow(this);
        // The generation script loads the generator module of the installation, and the
        // template cache lives in the user folder.
        engine->SetInstallFolder(
            m_app.Settings().ReadString(GeneralSection, "InstallPath", m_app.ProgramFolder()));
        engine->SetUserFolder(GetUserFolder());
        engine->SetBaseFolder(m_baseFolder);
        engine->SetMaxBackupCount(
            m_app.Settings().ReadInteger("General", "MaxProjectBackupCount", 50));
        // Run last, so the lifecycle meets an engine whose folders are already set.
        m_lifecycle->RefreshProject();
    } catch (const EngineError& error) {
        // A half-prepared engine is released before the refresh, so the lifecycle does not take a
        // project from it. Later checks then see a null engine and keep generation disabled.
        m_app.ReleaseEngine();
        m_lifecycle->RefreshProject();
        ShowError(error.message());
    }
}

// Covers the editors, the grid headers and the toolbars. It must run once per window: each pass
// scales the size the previous one left.
void TMainForm::ScaleFonts()
{
    QList<QWidget*> widgets{m_eventsPage->smEvent(), m_htmlPage->mmStyles(),
                            m_htmlPage->mmUserStyles(), m_tablesPage->TableGrid()->header(),
                            m_fieldsPage->FieldGrid()->header()};
    for (QToolBar* toolbar : m_chrome->Toolbars())
        widgets << toolbar;
    for (QWidget* widget : widgets)
        ScaleFont(widget);
}

void TMainForm::StartTemplateCheck()
{
    const BVPPtr engine = Engine();
    // Without an engine the check value is an empty string, which is still passed on to
    // IsInternetConnected.
    const QString check =
        engine ? engine->GetSetting("CheckInternetConnection").toString() : QString();
    const QString onStart = m_app.Settings().ReadString(GeneralSection, "UpdateTemplateOnStart",
                                                        QStringLiteral("True"));
    // Both conditions must hold: a connection, and the setting that allows updating at startup.
    // That setting counts as "True" when it is not stored.
    if (generation::IsInternetConnected(check, true) && platform::TextToBool(onStart))
        m_updateThread->Start(-1);
}

// Runs once, at the first showing, from showEvent. It selects the Database tab, updates the
// command states and opens a project named on the command line.
void TMainForm::FormShow()
{
    // Without a stored layout the Database dock takes the width that shows object names whole.
    if (!m_layoutRestored)
        resizeDocks({m_dpDatabase}, {m_objectTree->sizeHint().width()}, Qt::Horizontal);
    ShowSettingsTab(m_databasePage);
    m_databasePage->TabDatabaseShow();
    if (m_databasePage->isVisible() && m_databasePage->isEnabled())
        m_databasePage->setFocus();
    // Called by hand because FormCreate already made the settings tab current, so selecting it
    // again may emit no change signal to update the commands.
    PageControl1Change();

    // Opened last, when the window is complete and its commands have their states. An argument
    // list without a project file leaves the workbench empty.
    const QString file = ProjectFileFromArguments(m_app.Arguments());
    if (!file.isEmpty())
        OpenProjFile(file, true);
}

bool TMainForm::FormClose()
{
    // A generation under way is cancelled first, on the user's word, and the window closes once
    // it has stopped: the project it writes stays until then.
    generation::GenerateCommand* run = m_generatePage->Command();
    // CanClose receives what to do later: close the window again. The guarded pointer turns that
    // into nothing if the window has been destroyed in the meantime. Returning false here keeps
    // the window open for now.
    if (run && !run->CanClose([window = QPointer<TMainForm>(this)] {
            if (window)
                window->close();
        }))
        return false;
    return CloseProj(true);
}

// Releases what the window holds, once. The destructor calls it too, and m_destroyed turns any
// second call into nothing.
void TMainForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    try {
        // closeEvent sets m_layoutsSaved before it tries to save, so after a normal close the
        // layouts are not written a second time. A window destroyed without being closed saves
        // them here.
        if (!m_layoutsSaved)
            SaveLayouts();
    } catch (const platform::PlatformError&) {
        // The layouts stay as stored before; shutdown goes on.
    }
    // The object list, preview and code base go first, then the project, and the engine last, so
    // nothing is released after the engine it came from.
    m_objectKinds.Clear();
    m_htmlPage->ReleasePreview();
    m_eventsPage->ReleaseCodeBase();
    m_lifecycle->ReleaseProject();
    m_app.ReleaseEngine();
}

bool TMainForm::OpenProjFile(const QString& fileName, bool sync)
{
    return m_lifecycle->OpenProjFile(fileName, sync);
}

bool TMainForm::CloseProj(bool closeApp)
{
    return m_lifecycle->CloseProj(closeApp);
}

// Brings the window in line with the opened project: the Database tab in front, save enabled, the
// tree filled, and the node folder and generation state updated.
void TMainForm::OnProjectOpened()
{
    m_pcMain->setCurrentWidget(m_tsSettings);
    m_pageControl2->setCurrentWidget(m_databasePage);
    m_databasePage->ProjectChanged();
    m_databasePage->TabDatabaseShow();
    Action("FileSaveItem")->setEnabled(true);
    const BVPProjectPtr& project = Project();
    // setChecked emits no triggered signal, so handlers connected to that signal do not take this
    // for a click.
    Action("dxBarBtnAutoSync")->setChecked(project && project->AutoSynchronize());
    // The tree is filled only when the project has a database. Selecting the first node afterwards
    // gives the other panels something to show.
    if (const BVPPtr engine = Engine(); engine && engine->DatabaseCount() > 0) {
        BrowseData();
        if (QTreeWidgetItem* root = TreeView1()->topLevelItem(0))
            TreeView1()->setCurrentItem(root);
    }
    // The project's own node path is tried with the present folder as the default. Unlike at
    // startup, an error in the choice is not shown.
    if (const BVPPtr engine = Engine()) {
        m_nodeFolder =
            ChooseNodeFolder(engine->GetSetting("NodePath").toString(), m_nodeFolder).folder;
    }
    UpdateGenerateEnabled();
}

// Keeps the toolbar command and the page's button in step. The button is found by name and may be
// absent; the command is taken as present.
void TMainForm::SetGenerateEnabled(bool on)
{
    Action(QStringLiteral("dxBarBtnGen"))->setEnabled(on);
    if (auto* button = findChild<QAbstractButton*>(QStringLiteral("BtnGenerate")))
        button->setEnabled(on);
}

void TMainForm::UpdateGenerateEnabled()
{
    const BVPPtr engine = Engine();
    // Generation needs an engine with at least one database, so it is off both without an engine
    // and for an empty project.
    SetGenerateEnabled(engine && engine->DatabaseCount() > 0);
}

// Resets the window after a project is cleared. When the program is closing, the tree is left
// alone, as FormDestroy follows.
void TMainForm::OnProjectCleared(bool closeApp)
{
    if (!closeApp)
        ClearTree();
    m_pageControl2->setCurrentWidget(m_databasePage);
    m_databasePage->TabDatabaseShow();
    m_databaseLabel.clear();
    // Clears the status panels 0 to 3. Panel 3 is also where the template update writes its text.
    for (int i = 0; i < 4; ++i)
        m_chrome->StatusPanel(i)->clear();
    Action("FileSaveItem")->setEnabled(false);
    UpdateGenerateEnabled();
}

// Gives the tree its data sources and the callbacks through which a selected node reaches the
// editors. Called before the table and field editors exist, so those are reached through the
// window at the time of use.
void TMainForm::AttachObjectTree()
{
    ObjectTreeContext context;
    context.engine = [this] { return Engine(); };
    context.objects = &m_objectKinds;
    context.tables = m_tablesPage;
    // Filled by position, so the order must match the members of the struct: the outer tabs and
    // their two pages, then the inner tabs and theirs.
    context.pages = {m_pcMain,     m_tsGrids,    m_tsSettings,        m_pageControl1,
                     m_tablesPage, m_fieldsPage, m_tableSettingsPage, m_eventsPage};
    context.databasePageText = [this](const QString& name) {
        // Finds a combo box of the Database page by its object name; an unknown name gives an
        // empty text.
        const auto* box = m_databasePage->findChild<QComboBox*>(name);
        return box ? box->currentText() : QString();
    };
    context.setDatabaseLabel = [this](const QString& label) { m_databaseLabel = label; };
    context.updateStatusBar = [this] { UpdateStatusBar(false); };
    context.showLoadedTablesOnly = Action("dxBarBtnShowLoadedTablesOnly");
    context.showTableGrid = [this] { m_tableEditors->ShowTableGrid(); };
    // One selection updates three places: the table editors first, then the field editors, and
    // last the events page, which is told only that an object was selected.
    context.showObject = [this](const QString& name, bool fieldNode) {
        m_tableEditors->ShowObject(name, fieldNode);
        m_fieldEditors->ShowObject(name, fieldNode);
        m_eventsPage->ObjectSelected();
    };
    // The tree is attached before the field editors are made, hence the null test; until then no
    // selection is locked.
    context.fieldSelectionLocked = [this] {
        return m_fieldEditors && m_fieldEditors->FieldGridBusy();
    };
    context.generateChanged = [this](const QString& name, bool generate) {
        m_tableSettingsPage->ShowGenerate(name, generate);
    };
    m_objectTree->Attach(std::move(context));
}

// Gives the Database page its access to the project, the tree and the status bar. It shares the
// database label with the shell commands and the synchronization through m_databaseLabel.
void TMainForm::WireDatabasePage()
{
    database::DatabasePageHost host;
    host.engine = [this] { return Engine(); };
    host.settings = &m_app.Settings();
    host.projectName = [this] { return m_lifecycle->ProjectName(); };
    host.newProject = [this] { m_lifecycle->NewProj(); };
    host.databaseLabel = [this] { return m_databaseLabel; };
    host.setDatabaseLabel = [this](const QString& label) { m_databaseLabel = label; };
    // After rebuilding, the first node becomes current if the tree has one; an empty tree is left
    // without a selection.
    host.browseData = [this] {
        BrowseData();
        if (QTreeWidget* tree = TreeView1(); tree->topLevelItemCount() > 0)
            tree->setCurrentItem(tree->topLevelItem(0));
    };
    // Empties the tree and both grids and goes to the settings. The two tag commands are disabled
    // because they apply to the Fields tab, which is no longer in front.
    host.clearWorkbench = [this] {
        ClearTree();
        m_fieldsPage->ClearGrids();
        m_pcMain->setCurrentWidget(m_tsSettings);
        Action(QStringLiteral("dxBarBtnViewTag"))->setEnabled(false);
        Action(QStringLiteral("dxBarBtnEditTag"))->setEnabled(false);
    };
    host.updateStatusBar = [this] { UpdateStatusBar(false); };
    host.setStatusPanel = [this](int i, const QString& text) {
        m_chrome->StatusPanel(i)->setText(text);
    };
    host.setTreeEnabled = [this](bool on) { m_dpDatabase->setEnabled(on); };
    host.setGenerateEnabled = [this](bool on) { SetGenerateEnabled(on); };
    host.setAutoSynchronizeDown = [this](bool down) {
        Action(QStringLiteral("dxBarBtnAutoSync"))->setChecked(down);
    };
    // Read from the Security page's check boxes on each call, so it reflects their state even
    // before anything is stored elsewhere.
    host.securityType = [this] {
        return database::SecurityTypeFor(m_securityPage->chkSecuUseTbl()->isChecked(),
                                         m_securityPage->chkSecuHardCode()->isChecked());
    };
    m_databasePage->SetHost(std::move(host));
}

// Connects the Generate page, the generate command and the template update thread. It runs after
// CreateEngine, because the command is built around the engine itself.
void TMainForm::WireGeneratePage()
{
    generation::GeneratePageHost host;
    host.engine = [this] { return Engine(); };
    host.projectName = [this] { return m_lifecycle->ProjectName(); };
    host.userFolder = [this] { return GetUserFolder(); };
    // Reads the template stored in the settings; TemplateOrDefault receives the program folder for
    // its default.
    host.storedTemplate = [this] {
        return generation::TemplateOrDefault(
            m_app.Settings().ReadString(QStringLiteral("Settings\\Project"),
                                        QStringLiteral("Template")),
            m_app.ProgramFolder());
    };
    host.chooseFile = [this](const QString& filter, const QString& folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    host.chooseFolder = [this](const QString& title, const QString& root) {
        return QFileDialog::getExistingDirectory(this, title, root);
    };
    host.showPage = [this] { ShowSettingsTab(m_generatePage); };
    m_generatePage->SetHost(std::move(host));

    // Without an engine the page gets no generate command, which is why FormClose and closeEvent
    // test Command() before using it.
    if (const BVPPtr engine = Engine()) {
        generation::GenerateWorkbench workbench;
        // Passed as a pointer and not as a function, so the command stays with the engine that
        // exists now.
        workbench.engine = engine;
        workbench.settings = &m_app.Settings();
        workbench.window = this;
        workbench.page = m_generatePage;
        workbench.nodeFolder = [this] { return m_nodeFolder; };
        workbench.baseFolder = [this] { return m_baseFolder; };
        workbench.viewSql = [this](const QString& view) {
            return m_databasePage->ViewDefinition(view);
        };
        workbench.showAgainFlag = [this](int id) { return m_showAgain->flag(id); };
        workbench.askShowAgain = [this](int id, MsgDlgType type, const QString& text,
                                        MsgDlgButtons buttons) {
            return m_showAgain->AskShowAgain(id, type, text, buttons);
        };
        workbench.focusUploadFolder = [this] { FocusSettingsControl(m_aspPage, "edUploadPath"); };
        // Moves to the Security page only if the settings are already in front; otherwise the
        // user's current view is left alone.
        workbench.focusSecurity = [this](const QString& control) {
            if (m_pcMain->currentWidget() == m_tsSettings)
                FocusSettingsControl(m_securityPage, control);
        };
        // The theme is settled before its settings are filled in, since the second call works on
        // the theme the first may have chosen.
        workbench.themeSettingsComplete = [this, engine] {
            // A project that has chosen no theme gets the default one, also at its first
            // generation.
            appearance::ApplyDefaultTheme(*engine, m_baseFolder, m_htmlPage->ApplicationThemeName(),
                                          m_htmlPage->ThemeRowIds());
            return appearance::SetDefaultThemeSettings(*engine, m_baseFolder);
        };
        workbench.replaceThemeVariables = [this](const QString& text) {
            return m_htmlPage->ReplaceThemeVariables(text);
        };
        // The Generate page is passed as the last argument and receives the command as well, so
        // the two belong together.
        m_generatePage->SetGenerateCommand(new generation::GenerateCommand(
            engine, generation::MakeGenerateHost(workbench), m_generatePage));
    }

    generation::TemplateUpdateContext update;
    update.settings = &m_app.Settings();
    // Takes its own copy of the project pointer, so the project cannot go away between the test
    // and the read. Without a project the file name is empty.
    update.templateFile = [this] {
        const BVPProjectPtr project = Project();
        return project ? project->TemplateFile() : QString();
    };
    update.projectName = [this] { return m_lifecycle->ProjectName(); };
    update.programFolder = m_app.ProgramFolder();
    update.setStatusText = [this](const QString& text) { m_chrome->StatusPanel(3)->setText(text); };
    update.showStatusHint = [this](const QObject* owner, const QString& text) {
        ShowStatusHint(owner, text);
    };
    m_updateThread->SetContext(std::move(update));
    // Connected late in FormCreate, so the tab choices made earlier there do not reach it. Showing
    // the HTML page refreshes the preview, which picks up changes made on other pages.
    connect(m_pageControl2, &QTabWidget::currentChanged, this, platform::Guarded([this] {
                if (m_pageControl2->currentWidget() == m_generatePage)
                    m_generatePage->TabGenerateShow();
                if (m_pageControl2->currentWidget() == m_htmlPage)
                    m_htmlPage->UpdatePreview();
            }));
}

// Brings a named control of a settings page into view, opening nested tabs as needed, and gives it
// the focus. An unknown name still shows the page.
void TMainForm::FocusSettingsControl(QWidget* page, const QString& control)
{
    ShowSettingsTab(page);
    QWidget* widget = page->findChild<QWidget*>(control);
    if (!widget)
        return;
    // The tabs that hold the control come forward, the outermost first.
    QList<QPair<QTabWidget*, QWidget*>> tabs;
    // Climbs from the control to the page. A QTabWidget keeps its pages in an inner stack, so a
    // tab's parent is the stack and its grandparent the tab widget. Prepending puts the outermost
    // pair first in the list.
    for (QWidget* child = widget; child && child != page; child = child->parentWidget()) {
        QWidget* stack = child->parentWidget();
        if (auto* tabWidget = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr))
            tabs.prepend({tabWidget, child});
    }
    for (const auto& [tabWidget, tab] : tabs)
        tabWidget->setCurrentWidget(tab);
    // A disabled control, or one that takes no focus, is brought into view but not focused.
    if (widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus)
        widget->setFocus();
}

// Supplies the synchronize commands with the project, the tree and the selection. Called from
// CreateDocks after the object tree is made; its callbacks fetch everything else when they run.
void TMainForm::RegisterDatabaseCommands()
{
    database::SynchronizeHost host;
    host.engine = [this] { return Engine(); };
    host.projectName = [this] { return m_lifecycle->ProjectName(); };
    host.setDatabaseLabel = [this](const QString& label) { m_databaseLabel = label; };
    host.rebuildTree = [this] { BrowseData(); };
    host.selectFirstNode = [this] {
        if (QTreeWidgetItem* root = TreeView1()->topLevelItem(0))
            TreeView1()->setCurrentItem(root);
    };
    host.selectedObject = [this]() -> std::optional<database::TreeObject> {
        QTreeWidgetItem* node = TreeView1()->currentItem();
        // A field node stands for its object, so its parent is used. A node on another level, such
        // as a category, gives no object.
        const TreeLevel level = ObjectTreePanel::LevelOf(node);
        if (level == TreeLevel::Field)
            node = node->parent();
        else if (level != TreeLevel::Object)
            return std::nullopt;
        const QTreeWidgetItem* category = node->parent();
        // The flag tells a linked table from others by the category's text: "Linked Tables" in any
        // case sets it.
        return database::TreeObject{
            node->text(0), category && category->text(0).compare(QLatin1String("Linked Tables"),
                                                                 Qt::CaseInsensitive) == 0};
    };
    // The object's node is shown again (a field node gives way to its object's node, whose
    // field nodes are rebuilt from the reloaded object).
    host.reselectObject = [this] {
        QTreeWidgetItem* node = TreeView1()->currentItem();
        if (ObjectTreePanel::LevelOf(node) == TreeLevel::Field)
            node = node->parent();
        if (!node)
            return;
        m_objectTree->SetTag(2);
        // Selecting the node that is already current would emit no change signal, so in that case
        // the change handler is called directly.
        if (TreeView1()->currentItem() != node)
            TreeView1()->setCurrentItem(node);
        else
            m_objectTree->TreeView1Change(node);
    };
    m_databasePage->RegisterCommands(m_chrome->Registry(), std::move(host));
}

// Returns the page's result unchanged; the workbench services call it with checkLinkDb off.
bool TMainForm::SynchronizeDB(bool checkLinkDb)
{
    return m_databasePage->Synchronize()->SynchronizeDB(checkLinkDb);
}

void TMainForm::HelpAbout()
{
    m_about->Execute();
}

void TMainForm::BrowseData()
{
    m_objectTree->BrowseData();
}

// The tree and the table grid list the same objects, so both are emptied together.
void TMainForm::ClearTree()
{
    m_objectTree->ClearTree();
    m_tablesPage->Model()->Clear();
}

void TMainForm::UpdateFormCaption()
{
    setWindowTitle(
        FormCaption(m_app.Title(), m_lifecycle->ProjectName(), m_lifecycle->ProjectFile()));
}

void TMainForm::UpdateUserLevelButton()
{
    m_securityPage->UpdateUserLevelButton();
}

void TMainForm::UpdateTblGridIdx()
{
    m_tablesPage->UpdateTblGridIdx();
}

void TMainForm::UpdateFGridIdx()
{
    m_fieldsPage->UpdateFGridIdx();
}

void TMainForm::LoadAutoUpdateValues()
{
    m_fieldsPage->LoadAutoUpdateValues(m_app.Settings());
}

void TMainForm::LoadValidateList()
{
    m_fieldsPage->LoadValidateList(m_app.Settings());
}

void TMainForm::LoadCodeBase()
{
    RunCommand([this] { m_eventsPage->LoadCodeBase(m_baseFolder); });
}

void TMainForm::LoadThemeEditor()
{
    RunCommand([this] { m_htmlPage->LoadThemeEditor(m_baseFolder); });
}

void TMainForm::LoadThemeList()
{
    m_htmlPage->LoadThemeList(m_baseFolder);
}

int TMainForm::DateFormatIndex(const QString& text) const
{
    return configuration::DateFormatIndex(text);
}

void TMainForm::PackToolbars()
{
    m_chrome->ArrangeToolbars();
}

// fromUserInput also accepts a plain host name or file path and makes a full address of it. If
// nothing opens the target, the user gets a message naming it.
void TMainForm::OpenWithShell(const QString& target)
{
    if (!OpenExternalUrl(QUrl::fromUserInput(target)))
        ShowInformation(platform::NoOpenerText(target));
}

void TMainForm::UpdateStatusBar(bool clear)
{
    m_commands->UpdateStatusBar(clear);
}

void TMainForm::ShowStatusHint(const QObject* control, const QString& text)
{
    m_commands->ShowStatusHint(control, text);
}

void TMainForm::OpenHelpFile(const QString& topic)
{
    m_commands->OpenHelpFile(topic);
}

QString TMainForm::GetUserFolder() const
{
    return shell::GetUserFolder();
}

QString TMainForm::GetProjectsFolder() const
{
    return shell::GetProjectsFolder();
}

// Reads the button's state after the click, so a pressed button shows the dock and a released one
// hides it.
void TMainForm::dxBarBtnShowTViewClick()
{
    m_dpDatabase->setVisible(Action("dxBarBtnShowTView")->isChecked());
}

// Sets which commands are enabled for the tab in front and puts the Master/Detail panel where it
// belongs. It can be called at any time, since it works from the current tabs and not from the
// signal.
void TMainForm::PageControl1Change()
{
    const bool grids = m_pcMain->currentWidget() == m_tsGrids;
    // True only when the outer tab shows the grids; the inner tab keeps its choice while the
    // settings are in front.
    const bool tables = grids && m_pageControl1->currentWidget() == m_tablesPage;
    const bool fields = grids && m_pageControl1->currentWidget() == m_fieldsPage;
    for (const char* name : {"dxBarBtnTableOptions", "dxBarBtnRptTblSettings",
                             "dxBarBtnMasterDetail", "dxBarBtnRelationships"})
        Action(name)->setEnabled(tables);
    for (const char* name :
         {"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnRptFldSettings", "dxBarBtnXMLSettings"})
        Action(name)->setEnabled(fields);
    // The Master/Detail panel shows below the table grid on the Tables tab and below the
    // settings on an object's Table tab, while its button is down.
    // Moving it keeps it shown or closed.
    const bool shown = !m_dpRelationships->isHidden();
    // The visibility was noted first because Qt hides a widget that gets a new parent; setVisible
    // below puts it back. isHidden is used because it tells closed from merely out of sight on
    // another tab.
    if (tables)
        m_tablesPage->ShowPanelBelow(m_dpRelationships);
    else
        m_tableSettingsPage->RestoreRelationshipsPanel();
    m_dpRelationships->setVisible(shown);
}

void TMainForm::FileMenuPopup()
{
    m_commands->FileMenuPopup();
}

// Outer tab first, then the page. If both are already current, no change signal follows, so
// callers that need a refresh call the page themselves.
void TMainForm::ShowSettingsTab(QWidget* tab)
{
    m_pcMain->setCurrentWidget(m_tsSettings);
    m_pageControl2->setCurrentWidget(tab);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Windows are shown more than once, for instance after being hidden. The flag is set before
    // FormShow, so a show event raised during it does not start it again.
    if (!m_shown) {
        m_shown = true;
        RunCommand([this] { FormShow(); });
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A close that fails keeps the window open: nothing unsaved is lost on the way out.
    bool closes = false;
    // Starts as false and is changed only by a FormClose that returns, so an error on the way
    // counts as a refusal.
    RunCommand([this, &closes] { closes = FormClose(); });
    if (!closes) {
        event->ignore();
        return;
    }
    // The console a failed run left open goes with the window, which the program's end
    // waits for otherwise.
    if (generation::GenerateCommand* run = m_generatePage->Command())
        run->CloseConsole();
    // The window's layouts are written on the way out. Preferences that cannot be written
    // are reported once, and the program closes all the same.
    m_layoutsSaved = true;
    // The flag is set before the attempt, so FormDestroy does not try again after a failure here.
    try {
        SaveLayouts();
    } catch (const platform::PlatformError& error) {
        ShowError(error.message() + QStringLiteral("\r\n\r\n") +
                  tr("The preferences file %1 cannot be written: the window layouts, placements "
                     "and lists of this session are not kept.")
                      .arg(QDir::toNativeSeparators(m_app.Settings().FilePath())));
    }
    // Reached after a successful save and after a reported failure alike.
    event->accept();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // A Close event comes from the dock's close button or a call to close; setVisible(false) sends
    // none. The button is released to match, and setChecked emits no triggered signal, so the
    // handler that shows or hides the dock is not run.
    if (event->type() == QEvent::Close) {
        if (watched == m_dpDatabase)
            Action("dxBarBtnShowTView")->setChecked(false);
        else if (watched == m_dpTableOptions)
            Action("dxBarBtnTableOptions")->setChecked(false);
        else if (watched == m_dpRelationships)
            Action("dxBarBtnRelationships")->setChecked(false);
    }
    // The event is passed on, so the dock still closes in the normal way.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace brimvale::shell
