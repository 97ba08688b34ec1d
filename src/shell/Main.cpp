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
#include "generation/GeneratePage.h"
#include "generation/UpdateThread.h"
#include "platform/CommaText.h"
#include "platform/Numbers.h"
#include "platform/PlatformError.h"
#include "platform/gui/DpiScale.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/LayoutStore.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/WindowPlacement.h"
#include "shell/BVCustAD.h"
#include "shell/BrimvaleApp.h"
#include "shell/CommandLine.h"
#include "shell/DLLFrm.h"
#include "shell/ObjectTreePanel.h"
#include "shell/ProductInfo.h"
#include "shell/ProjectLifecycle.h"
#include "shell/ShellCommands.h"
#include "shell/ShellCommandsSupport.h"
#include "shell/ShowAgainMessages.h"
#include "shell/StartupPaths.h"
#include "shell/TableEditors.h"
#include "shell/UserFolders.h"
#include "shell/hvmsg.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace brimvale::shell
{

namespace
{

const QString GeneralSection = QStringLiteral("Settings\\General");
constexpr int DockWidth = 240;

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
    if (font.pixelSize() > 0) {
        font.setPixelSize(platform::DPIScale(font.pixelSize()));
        widget->setFont(font);
    }
}

} // namespace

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

TMainForm::TMainForm(TBrimvaleApp& app, QWidget* parent)
    : QMainWindow(parent), m_app(app),
      m_lifecycle(new ProjectLifecycle([this] { return m_app.Engine(); }, this))
{
    setObjectName("MainForm");
    m_chrome = std::make_unique<MainChrome>(this);
    m_updateThread = new generation::TUpdateThread(this);
    CreatePages();
    CreateDocks();
    ConnectCommands();
    m_commands = new ShellCommands(*this);
    m_tableEditors = new shell::TableEditors(*this);
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

BVPPtr TMainForm::Engine() const
{
    return m_app.Engine();
}

const BVPProjectPtr& TMainForm::Project() const
{
    return m_lifecycle->Project();
}

bool TMainForm::PreviewAvailable() const
{
    return m_htmlPage->Preview().available;
}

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
}

QDockWidget* TMainForm::AddDock(const QString& name, const QString& caption, QWidget* content,
                                Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(caption, this);
    dock->setObjectName(name);
    dock->setWidget(content);
    addDockWidget(area, dock);
    return dock;
}

void TMainForm::CreateDocks()
{
    m_objectTree = new ObjectTreePanel;
    AttachObjectTree();
    m_tableOptions = new configuration::TableOptionsPanel;
    m_relationships = new database::RelationshipsPanel;
    m_dpDatabase = AddDock("dpDatabase", tr("Database"), m_objectTree, Qt::LeftDockWidgetArea);
    m_dpDatabase->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_dpDatabase->installEventFilter(this);
    m_dpTableOptions = AddDock("dpTableOptions", tr("Table-specific Options"), m_tableOptions,
                               Qt::RightDockWidgetArea);
    m_dpRelationships =
        AddDock("dpRelationships", tr("Relationships"), m_relationships, Qt::RightDockWidgetArea);
    m_dpTableOptions->installEventFilter(this);
    m_dpRelationships->installEventFilter(this);
    resizeDocks({m_dpDatabase, m_dpTableOptions}, {DockWidth, DockWidth}, Qt::Horizontal);
}

void TMainForm::ConnectCommands()
{
    connect(Action("FileExitItem"), &QAction::triggered, this,
            platform::Guarded([this] { close(); }));
    connect(Action("HelpAbout"), &QAction::triggered, this,
            platform::Guarded([this] { m_about->Execute(); }));
    connect(Action("dxBarBtnHPage"), &QAction::triggered, this, platform::Guarded([this] {
                OpenWithShell(QString::fromLatin1(product::HomePageUrl));
            }));
    connect(Action("dxBarBtnShowTView"), &QAction::triggered, this,
            platform::Guarded([this] { dxBarBtnShowTViewClick(); }));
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
    connect(Action("dxBarBtnTableOptions"), &QAction::triggered, this,
            platform::Guarded<bool>([this](bool down) { m_dpTableOptions->setVisible(down); }));
    connect(Action("dxBarBtnRelationships"), &QAction::triggered, this,
            platform::Guarded<bool>([this](bool down) { m_dpRelationships->setVisible(down); }));
    connect(m_pcMain, &QTabWidget::currentChanged, this,
            platform::Guarded([this] { PageControl1Change(); }));
    connect(m_pageControl1, &QTabWidget::currentChanged, this,
            platform::Guarded([this] { PageControl1Change(); }));
    connect(m_chrome->Menu("FileMenu"), &QMenu::aboutToShow, this,
            platform::Guarded([this] { FileMenuPopup(); }));
    connect(m_chrome->Menu("ViewMenu"), &QMenu::aboutToShow, this,
            platform::Guarded([this] { m_objectTree->ViewMenuPopup(); }));
    connect(m_lifecycle, &ProjectLifecycle::ProjectCreated, this, platform::Guarded([this] {
                ClearTree();
                m_databasePage->ProjectChanged();
            }));

    connect(m_lifecycle, &ProjectLifecycle::ProjectOpened, this,
            platform::Guarded([this] { OnProjectOpened(); }));
    connect(m_lifecycle, &ProjectLifecycle::ProjectCleared, this,
            platform::Guarded<bool>([this](bool closeApp) { OnProjectCleared(closeApp); }));
    connect(m_lifecycle, &ProjectLifecycle::CaptionChanged, this,
            platform::Guarded([this] { UpdateFormCaption(); }));
}

void TMainForm::FormCreate()
{
    platform::SettingsStore& settings = m_app.Settings();

    setWindowTitle(m_app.Title());
    Action("dxBarBtnHPage")->setText(tr("Brimvale &Home Page"));
    Action("dxBarBtnHPage")->setToolTip(tr("Brimvale Home Page"));
    m_about = new TBVCustomAboutDialog(this);
    m_about->SetCaption(tr("About Brimvale"));
    Action("dxBarBtnGen")->setText(tr("Generate ASP"));
    Action("dxBarBtnGen")->setToolTip(tr("Generate ASP"));

    m_htmlPage->pcHTML()->setCurrentWidget(m_htmlPage->TabHTMLGeneral());
    m_pageControl1->setCurrentWidget(m_tablesPage);
    m_pageControl2->setCurrentWidget(m_databasePage);

    m_about->SetAppName(QStringLiteral("Brimvale v") + QString::fromLatin1(product::Version));

    m_aspPage->pcOptions()->setCurrentWidget(m_aspPage->TabASPGeneralOptions());
    Action("dxBarBtnCode")->setText(tr("ASP Settings"));
    Action("dxBarBtnCode")->setToolTip(tr("ASP Settings"));
    for (QWidget* item : {m_generatePage->lciFileExt(), m_generatePage->lciDefPage(),
                          m_generatePage->lciPublish(), m_generatePage->lciClearFolder()})
        item->setVisible(false);
    for (const char* name : {"dxBarBtnMasterDetail", "dxBarBtnRptTblSettings",
                             "dxBarBtnRptFldSettings", "dxBarBtnReportColors", "dxBarBtnCompat"})
        Action(name)->setVisible(false);
    m_dpRelationships->setVisible(true);
    m_tablesPage->TableGrid()->setColumnHidden(m_tablesPage->Columns().Column("TableSearchColumn"),
                                               true);
    LoadAutoUpdateValues();

    m_messageBox = std::make_unique<ThvMessageBoxDlg>();
    m_messageBox->setMessageSpacing(5);
    m_messageBox->setShowAgainBox(true);
    m_showAgain = std::make_unique<ShowAgainFlags>(*m_messageBox);
    m_showAgain->reset();

    LoadValidateList();
    m_objectKinds.Clear();

    m_pcMain->tabBar()->hide();
    m_pcMain->setCurrentWidget(m_tsSettings);
    m_fieldsPage->dpLookupTable()->setVisible(false);
    m_fieldsPage->dpUserValues()->setVisible(false);
    for (const char* name :
         {"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnTableOptions", "dxBarBtnMasterDetail",
          "dxBarBtnRptFldSettings", "dxBarBtnXMLSettings", "dxBarBtnRelationships"})
        Action(name)->setEnabled(false);

    LoadLayouts();
    Action("dxBarBtnShowTView")->setChecked(!m_dpDatabase->isHidden());
    Action("dxBarBtnTableOptions")->setChecked(!m_dpTableOptions->isHidden());
    Action("dxBarBtnRelationships")->setChecked(!m_dpRelationships->isHidden());
    ApplyStartupFolders();
    m_htmlPage->LoadPreview(m_baseFolder);
    if (!platform::MenuLayoutExists(settings))
        PackToolbars();

    m_htmlPage->LMDFontListBox1()->addItem(QString());
    LoadCodeBase();
    LoadThemeEditor();
    LoadThemeList();
    m_newId = 1;

    m_tableSettingsPage->LoadReturnPages(configuration::ReturnPageChoices());
    m_eventsPage->SetWordWrap(settings.ReadBool(GeneralSection, "WordWrap", false));

    CreateEngine();
    m_databasePage->LoadDbTypes(database::DetectInstalledClients());
    WireDatabasePage();
    WireSynchronizeCommands();

    for (QToolBar* toolbar : m_chrome->Toolbars())
        toolbar->setVisible(true);
    ScaleFonts();
    StartTemplateCheck();
    FileMenuPopup();
}

void TMainForm::LoadLayouts()
{
    platform::SettingsStore& settings = m_app.Settings();
    platform::DeleteDefaultRowHeight(settings);
    platform::RestoreMainWindowLayout(settings, platform::layout::MenuKey, this);
    platform::RestoreHeaderLayout(settings, platform::layout::TablesKey,
                                  m_tablesPage->TableGrid()->header());
    UpdateTblGridIdx();
    platform::RestoreHeaderLayout(settings, platform::layout::FieldsKey,
                                  m_fieldsPage->FieldGrid()->header());
    UpdateFGridIdx();
    platform::RestoreWindowPlacement(settings, "MainForm", this);
}

void TMainForm::SaveLayouts()
{
    platform::SettingsStore& settings = m_app.Settings();
    platform::SaveWindowPlacement(settings, "MainForm", this);
    platform::SaveMainWindowLayout(settings, platform::layout::MenuKey, this);
    platform::SaveHeaderLayout(settings, platform::layout::TablesKey,
                               m_tablesPage->TableGrid()->header());
    platform::SaveHeaderLayout(settings, platform::layout::FieldsKey,
                               m_fieldsPage->FieldGrid()->header());
}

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

void TMainForm::CreateEngine()
{
    try {
        const BVPPtr& engine = m_app.CreateEngine();
        engine->SetOwnerWindow(this);
        // The generation script loads the generator module of the installation, and the
        // template cache lives in the user folder.
        engine->SetInstallFolder(
            m_app.Settings().ReadString(GeneralSection, "InstallPath", m_app.ProgramFolder()));
        engine->SetUserFolder(GetUserFolder());
        engine->SetMaxBackupCount(
            m_app.Settings().ReadInteger("General", "MaxProjectBackupCount", 50));
        m_lifecycle->RefreshProject();
    } catch (const EngineError& error) {
        m_app.ReleaseEngine();
        m_lifecycle->RefreshProject();
        ShowError(error.message());
    }
}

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
    const QString check =
        engine ? engine->GetSetting("CheckInternetConnection").toString() : QString();
    const QString onStart = m_app.Settings().ReadString(GeneralSection, "UpdateTemplateOnStart",
                                                        QStringLiteral("True"));
    if (generation::IsInternetConnected(check, true) && platform::TextToBool(onStart))
        m_updateThread->Start(-1);
}

void TMainForm::FormShow()
{
    ShowSettingsTab(m_databasePage);
    m_databasePage->TabDatabaseShow();
    if (m_databasePage->isVisible() && m_databasePage->isEnabled())
        m_databasePage->setFocus();
    PageControl1Change();

    const QString file = ProjectFileFromArguments(m_app.Arguments());
    if (!file.isEmpty())
        OpenProjFile(file, true);
}

bool TMainForm::FormClose()
{
    return CloseProj(true);
}

void TMainForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    try {
        SaveLayouts();
    } catch (const platform::PlatformError&) {
        // The layouts stay as stored before; shutdown goes on.
    }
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

void TMainForm::OnProjectOpened()
{
    m_pcMain->setCurrentWidget(m_tsSettings);
    m_pageControl2->setCurrentWidget(m_databasePage);
    m_databasePage->ProjectChanged();
    m_databasePage->TabDatabaseShow();
    Action("FileSaveItem")->setEnabled(true);
    const BVPProjectPtr& project = Project();
    Action("dxBarBtnAutoSync")->setChecked(project && project->AutoSynchronize());
    if (const BVPPtr engine = Engine(); engine && engine->DatabaseCount() > 0) {
        BrowseData();
        if (QTreeWidgetItem* root = TreeView1()->topLevelItem(0))
            TreeView1()->setCurrentItem(root);
    }
    if (const BVPPtr engine = Engine()) {
        m_nodeFolder =
            ChooseNodeFolder(engine->GetSetting("NodePath").toString(), m_nodeFolder).folder;
    }
}

void TMainForm::OnProjectCleared(bool closeApp)
{
    if (!closeApp)
        ClearTree();
    m_pageControl2->setCurrentWidget(m_databasePage);
    m_databasePage->TabDatabaseShow();
    m_databaseLabel.clear();
    for (int i = 0; i < 4; ++i)
        m_chrome->StatusPanel(i)->clear();
    Action("FileSaveItem")->setEnabled(false);
}

void TMainForm::AttachObjectTree()
{
    ObjectTreeContext context;
    context.engine = [this] { return Engine(); };
    context.objects = &m_objectKinds;
    context.tables = m_tablesPage;
    context.pages = {m_pcMain,     m_tsGrids,    m_tsSettings,        m_pageControl1,
                     m_tablesPage, m_fieldsPage, m_tableSettingsPage, m_eventsPage};
    context.databasePageText = [this](const QString& name) {
        const auto* box = m_databasePage->findChild<QComboBox*>(name);
        return box ? box->currentText() : QString();
    };
    context.setDatabaseLabel = [this](const QString& label) { m_databaseLabel = label; };
    context.updateStatusBar = [this] { UpdateStatusBar(false); };
    context.showLoadedTablesOnly = Action("dxBarBtnShowLoadedTablesOnly");
    context.showTableGrid = [this] { m_tableEditors->ShowTableGrid(); };
    context.showObject = [this](const QString& name, bool fieldNode) {
        m_tableEditors->ShowObject(name, fieldNode);
    };
    m_objectTree->Attach(std::move(context));
}

void TMainForm::WireDatabasePage()
{
    database::DatabasePageHost host;
    host.engine = [this] { return Engine(); };
    host.settings = &m_app.Settings();
    host.projectName = [this] { return m_lifecycle->ProjectName(); };
    host.newProject = [this] { m_lifecycle->NewProj(); };
    host.databaseLabel = [this] { return m_databaseLabel; };
    host.setDatabaseLabel = [this](const QString& label) { m_databaseLabel = label; };
    host.browseData = [this] {
        BrowseData();
        if (QTreeWidget* tree = TreeView1(); tree->topLevelItemCount() > 0)
            tree->setCurrentItem(tree->topLevelItem(0));
    };
    host.clearWorkbench = [this] {
        ClearTree();
        m_fieldsPage->FieldGrid()->clear();
        m_pcMain->setCurrentWidget(m_tsSettings);
        Action(QStringLiteral("dxBarBtnViewTag"))->setEnabled(false);
        Action(QStringLiteral("dxBarBtnEditTag"))->setEnabled(false);
    };
    host.updateStatusBar = [this] { UpdateStatusBar(false); };
    host.setStatusPanel = [this](int i, const QString& text) {
        m_chrome->StatusPanel(i)->setText(text);
    };
    host.setTreeEnabled = [this](bool on) { m_dpDatabase->setEnabled(on); };
    host.setGenerateEnabled = [this](bool on) {
        Action(QStringLiteral("dxBarBtnGen"))->setEnabled(on);
        if (auto* button = findChild<QAbstractButton*>(QStringLiteral("BtnGenerate")))
            button->setEnabled(on);
    };
    host.setAutoSynchronizeDown = [this](bool down) {
        Action(QStringLiteral("dxBarBtnAutoSync"))->setChecked(down);
    };
    host.securityType = [this] {
        return database::SecurityTypeFor(m_securityPage->chkSecuUseTbl()->isChecked(),
                                         m_securityPage->chkSecuHardCode()->isChecked());
    };
    m_databasePage->SetHost(std::move(host));
}

void TMainForm::WireSynchronizeCommands()
{
    ConnectEngineCommand(
        Action(QStringLiteral("dxBarBtnSync")), this, [this] { return Engine(); },
        [this] { dxBarBtnSyncClick(); });
    ConnectEngineCommand(
        Action(QStringLiteral("dxBarBtnAutoSync")), this, [this] { return Engine(); },
        [this] { dxBarBtnAutoSyncClick(); });
}

bool TMainForm::SynchronizeDB(bool checkLinkDb)
{
    const BVPPtr engine = Engine();
    return engine && database::SynchronizeDB(*engine, checkLinkDb, [this] { BrowseData(); });
}

void TMainForm::dxBarBtnSyncClick()
{
    const BVPPtr engine = Engine();
    const BVPProjectPtr project = Project();
    if (!engine || !project || engine->DatabaseCount() == 0)
        return;
    QAction* button = Action(QStringLiteral("dxBarBtnSync"));
    const platform::DisabledDuringRun buttonDisabled(button);
    QCoreApplication::processEvents();
    const BVPDatabasePtr db = project->Database();
    if (!database::DatabaseTypeChangeAllowed(m_databasePage->cbDbType()->currentText(),
                                             db->DatabaseType(), db->ConnectionString())) {
        ShowError(database::TypeChangeRefusedText());
        return;
    }
    if (!m_databasePage->CheckConnectionInfo(true))
        return;
    m_databaseLabel = m_databasePage->DatabaseLabel();
    m_databasePage->StoreConnectionInfo(m_databasePage->ReadConnectionInfo());
    database::RunSynchronizeCommand(*engine, [this] { BrowseData(); });
    if (QTreeWidgetItem* root = TreeView1()->topLevelItem(0))
        TreeView1()->setCurrentItem(root);
}

void TMainForm::dxBarBtnAutoSyncClick()
{
    if (const BVPProjectPtr project = Project())
        project->SetAutoSynchronize(Action(QStringLiteral("dxBarBtnAutoSync"))->isChecked());
}

void TMainForm::BrowseData()
{
    m_objectTree->BrowseData();
}

void TMainForm::ClearTree()
{
    m_objectTree->ClearTree();
    m_tablesPage->TableGrid()->clear();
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
    m_fieldsPage->SetAutoUpdateValues(
        platform::ParseCommaText(m_app.Settings().ReadString(GeneralSection, "AutoUpdateValues")));
}

void TMainForm::LoadValidateList()
{
    m_fieldsPage->SetValidateList(configuration::ValidateListEntries(platform::ParseCommaText(
        m_app.Settings().ReadString(GeneralSection, "CustomValidationFunctions"))));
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

void TMainForm::OpenWithShell(const QString& target)
{
    OpenExternalUrl(QUrl::fromUserInput(target));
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

void TMainForm::dxBarBtnShowTViewClick()
{
    m_dpDatabase->setVisible(Action("dxBarBtnShowTView")->isChecked());
}

void TMainForm::PageControl1Change()
{
    const bool grids = m_pcMain->currentWidget() == m_tsGrids;
    const bool tables = grids && m_pageControl1->currentWidget() == m_tablesPage;
    const bool fields = grids && m_pageControl1->currentWidget() == m_fieldsPage;
    for (const char* name : {"dxBarBtnTableOptions", "dxBarBtnRptTblSettings",
                             "dxBarBtnMasterDetail", "dxBarBtnRelationships"})
        Action(name)->setEnabled(tables);
    for (const char* name :
         {"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnRptFldSettings", "dxBarBtnXMLSettings"})
        Action(name)->setEnabled(fields);
}

void TMainForm::FileMenuPopup()
{
    m_commands->FileMenuPopup();
}

void TMainForm::ShowSettingsTab(QWidget* tab)
{
    m_pcMain->setCurrentWidget(m_tsSettings);
    m_pageControl2->setCurrentWidget(tab);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        RunCommand([this] { FormShow(); });
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A close that fails keeps the window open: nothing unsaved is lost on the way out.
    bool closes = false;
    RunCommand([this, &closes] { closes = FormClose(); });
    if (closes)
        event->accept();
    else
        event->ignore();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        if (watched == m_dpDatabase)
            Action("dxBarBtnShowTView")->setChecked(false);
        else if (watched == m_dpTableOptions)
            Action("dxBarBtnTableOptions")->setChecked(false);
        else if (watched == m_dpRelationships)
            Action("dxBarBtnRelationships")->setChecked(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace brimvale::shell
