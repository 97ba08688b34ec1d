#include "shell/ShellCommands.h"

#include "appearance/HtmlPage.h"
#include "configuration/FieldsPage.h"
#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "generation/GeneratePage.h"
#include "generation/UpdateThread.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/BrimvaleApp.h"
#include "shell/HelpCommands.h"
#include "shell/Main.h"
#include "shell/MainChrome.h"
#include "shell/ObjectTreeIcons.h"
#include "shell/ProjectLifecycle.h"
#include "shell/ShellCommandsSupport.h"
#include "shell/StatusBarController.h"
#include "shell/UserFolders.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace brimvale::shell
{

namespace
{

constexpr int WebServerIisExpress = 1;
constexpr int WebServerOther = 2;

const char* const ProjectCommandNames[] = {
    "dxBarBtnGenAll", "dxBarBtnGenLast",        "dxBarBtnSync",       "dxBarBtnAutoSync",
    "dxBarBtnLang",   "dxBarBtnPropertyEditor", "dxBarBtnMenuEditor", "dxBarBtnScripts",
};

bool IsInside(const QWidget* widget, const QWidget* container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

QString MenuText(const QString& file)
{
    return QString(file).replace('&', QStringLiteral("&&"));
}

} // namespace

bool TestingUrlEnabled(bool otherServer, const QString& projectName, bool browseAfterGeneration)
{
    return otherServer && !projectName.trimmed().isEmpty() && browseAfterGeneration;
}

ToolsMenuState ComputeToolsMenu(const ToolsMenuInputs& in)
{
    ToolsMenuState state;
    state.projectCommands = in.projectOpen;
    state.copySettings = in.projectOpen && in.databaseCount > 0 && in.objectCount > 1;
    state.sortTables = in.projectOpen && in.databaseCount > 0;
    state.deleteTemplateCache = in.templateCacheExists;
    state.updateTemplate = !in.updateRunning && in.templatePackageExists;
    return state;
}

ShellCommands::ShellCommands(TMainForm& form)
    : QObject(&form), m_form(form), m_statusBar(new StatusBarController(form.Chrome(), this)),
      m_timer4(new QTimer(this))
{
    setObjectName("ShellCommands");
    m_timer4->setObjectName("Timer4");
    m_timer4->setInterval(IdleDelayMilliseconds);
    m_timer4->setSingleShot(true);
    connect(m_timer4, &QTimer::timeout, this, platform::Guarded([this] { Timer4Timer(); }));
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                platform::Guarded<Qt::ApplicationState>([this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        ApplicationEvents1Activate();
                    else
                        ApplicationEvents1Deactivate();
                }));
    }
    if (qApp)
        qApp->installEventFilter(this);

    m_statusBar->SetImageProvider([](int index) { return ObjectTreeIcon(index); });
    m_form.setMinimumSize(MinRefusedWidth + 1, MinRefusedHeight + 1);
    ConnectProjectCommands();
    ConnectChrome();
}

ShellCommands::~ShellCommands()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void ShellCommands::ConnectProjectCommands()
{
    ProjectLifecycle* lifecycle = &m_form.Lifecycle();
    lifecycle->SetSettings(&m_form.App().Settings());
    lifecycle->SetDialogParent(&m_form);
    const auto engine = [form = &m_form] { return form->Engine(); };

    const std::pair<const char*, std::function<void()>> commands[] = {
        {"FileNewItem", [lifecycle] { lifecycle->FileNew(); }},
        {"FileOpenItem", [lifecycle] { lifecycle->FileOpen(true); }},
        {"FileOpenItem2", [lifecycle] { lifecycle->FileOpen(false); }},
        {"FileSaveItem", [lifecycle] { lifecycle->FileSave(); }},
        {"FileSaveAsItem", [lifecycle] { lifecycle->FileSaveAs(); }},
        {"dxBarBtnSaveCopy", [lifecycle] { lifecycle->dxBarBtnSaveCopyClick(); }},
        {"Close1", [lifecycle] { lifecycle->Close1Click(); }},
        {"dxBarBtnHistory", [lifecycle] { lifecycle->dxBarBtnHistoryClick(); }},
    };
    for (const auto& [name, handler] : commands)
        ConnectEngineCommand(m_form.Action(name), this, engine, handler);

    connect(lifecycle, &ProjectLifecycle::ProjectCreated, this,
            platform::Guarded([this] { OnProjectCreated(); }));
    connect(lifecycle, &ProjectLifecycle::ProjectOpened, this,
            platform::Guarded([this] { UpdateStatusBar(false); }));
    // The menu's rule also holds between openings, so the short-cuts follow the project.
    connect(lifecycle, &ProjectLifecycle::CaptionChanged, this,
            platform::Guarded([this] { UpdateProjectCommands(); }));
    connect(lifecycle, &ProjectLifecycle::RecentProjectsChanged, this,
            platform::Guarded([this] { FillRecentList(); }));
    FillRecentList();
}

void ShellCommands::ConnectChrome()
{
    const MainChrome& chrome = m_form.Chrome();
    connect(chrome.Menu("ToolsMenu"), &QMenu::aboutToShow, this,
            platform::Guarded([this] { ToolsMenuPopup(); }));
    ConnectCommand(m_form.Action("HelpContentsItem"), this, [this] { HelpContentsItemClick(); });

    configuration::FieldsPage& fields = m_form.FieldsPage();
    fields.dpViewTag()->installEventFilter(this);
    fields.dpEditTag()->installEventFilter(this);
    const auto showTagPanel = [this](QDockWidget* panel, bool down) {
        panel->setVisible(down);
        configuration::FieldsPage& page = m_form.FieldsPage();
        page.spFieldDockSite()->setVisible(!page.dpViewTag()->isHidden() ||
                                           !page.dpEditTag()->isHidden());
    };
    connect(m_form.Action("dxBarBtnViewTag"), &QAction::triggered, this,
            platform::Guarded<bool>([this, showTagPanel](bool down) {
                showTagPanel(m_form.FieldsPage().dpViewTag(), down);
            }));
    connect(m_form.Action("dxBarBtnEditTag"), &QAction::triggered, this,
            platform::Guarded<bool>([this, showTagPanel](bool down) {
                showTagPanel(m_form.FieldsPage().dpEditTag(), down);
            }));

    connect(m_form.GeneratePage().WebServerButtons(), &QButtonGroup::idToggled, this,
            [this](int, bool checked) {
                if (checked)
                    RunCommand([this] { rgWebServerChange(); });
            });
}

void ShellCommands::UpdateStatusBar(bool clear)
{
    QString root;
    if (QTreeWidget* tree = m_form.TreeView1(); tree && tree->topLevelItemCount() > 0)
        root = tree->topLevelItem(0)->text(0);
    else
        root = m_form.DatabaseLabel();
    m_statusBar->Apply(ComputeStatusBar(clear, m_form.Engine(), root, m_form.ObjectKinds()));
}

void ShellCommands::ShowStatusHint(const QObject* control, const QString& text)
{
    m_statusBar->ShowStatusHint(control, text);
}

void ShellCommands::FileMenuPopup()
{
    UpdateProjectCommands();
    FillRecentList();
}

void ShellCommands::UpdateProjectCommands()
{
    const bool open = m_form.Lifecycle().HasProject();
    for (const char* name :
         {"FileSaveItem", "FileSaveAsItem", "dxBarBtnSaveCopy", "Close1", "dxBarBtnSaveDefault"})
        m_form.Action(name)->setEnabled(open);
}

void ShellCommands::FillRecentList()
{
    QMenu* menu = m_form.Chrome().Menu("MRUList");
    if (!menu)
        return;
    menu->clear();
    ProjectLifecycle* lifecycle = &m_form.Lifecycle();
    const QStringList files = lifecycle->RecentProjects();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        QAction* action = menu->addAction(MenuText(file));
        action->setObjectName(QStringLiteral("MRUListItem%1").arg(i));
        action->setData(file);
        connect(action, &QAction::triggered, this, [this, lifecycle, file] {
            RunEngineCommand(m_form.Engine(), [lifecycle, file] { lifecycle->MRUListClick(file); });
        });
    }
    menu->setEnabled(!files.isEmpty());
}

void ShellCommands::ToolsMenuPopup()
{
    ToolsMenuInputs in;
    const BVPPtr engine = m_form.Engine();
    if (engine && engine->ProjectOpen()) {
        in.projectOpen = true;
        in.databaseCount = engine->DatabaseCount();
        const BVPDatabasePtr database = engine->Project()->Database();
        in.objectCount = database ? database->TableCount() : 0;
    }
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const QString templateFile = project ? project->TemplateFile() : QString();
    const QString cache = GetTemplateCacheFolder(templateFile);
    in.templateCacheExists = !cache.isEmpty() && QFileInfo(cache).isDir();
    in.updateRunning = m_form.UpdateThread() && m_form.UpdateThread()->Running();
    in.templatePackageExists = !templateFile.isEmpty() && QFileInfo(templateFile).isFile();

    const ToolsMenuState state = ComputeToolsMenu(in);
    for (const char* name : ProjectCommandNames)
        m_form.Action(name)->setEnabled(state.projectCommands);
    m_form.Action("dxBarBtnCopyTableSettings")->setEnabled(state.copySettings);
    m_form.Action("dxBarBtnCopyFieldSettings")->setEnabled(state.copySettings);
    m_form.Action("dxBarBtnSortTables")->setEnabled(state.sortTables);
    m_form.Action("dxBarBtnDeleteTemplateCache")->setEnabled(state.deleteTemplateCache);
    m_form.Action("dxBarBtnUpdateTemplate")->setEnabled(state.updateTemplate);
}

ShellCommands::ShortCut ShellCommands::ClassifyShortCut(int key,
                                                        Qt::KeyboardModifiers modifiers) const
{
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_F3 && mods == Qt::NoModifier) {
        const QWidget* focus = QApplication::focusWidget();
        if (IsInside(focus, m_form.TreeView1()) || IsInside(focus, m_form.TablesPage().TableGrid()))
            return ShortCut::ObjectProperties;
        return ShortCut::None;
    }
    if (key == Qt::Key_F9 && (mods == Qt::ControlModifier || mods == Qt::NoModifier)) {
        const BVPPtr engine = m_form.Engine();
        if (!engine || !engine->ProjectOpen())
            return ShortCut::None;
        return mods == Qt::NoModifier ? ShortCut::GenerateAll : ShortCut::GenerateLast;
    }
    return ShortCut::None;
}

bool ShellCommands::FormShortCut(int key, Qt::KeyboardModifiers modifiers)
{
    switch (ClassifyShortCut(key, modifiers)) {
    case ShortCut::None:
        return false;
    case ShortCut::ObjectProperties:
        if (QAction* properties = m_form.Action("dxBarBtnProperties");
            properties && properties->isEnabled())
            RunCommand([properties] { properties->trigger(); });
        return true;
    case ShortCut::GenerateLast:
        return RunGenerate(false);
    case ShortCut::GenerateAll:
        return RunGenerate(true);
    }
    return false;
}

bool ShellCommands::RunGenerate(bool all)
{
    const BVPPtr engine = m_form.Engine();
    if (!engine || !engine->ProjectOpen())
        return false;
    m_form.pcMain()->setCurrentWidget(m_form.tsSettings());
    m_form.PageControl2()->setCurrentWidget(&m_form.GeneratePage());
    if (all)
        RunSilently([&] { engine->SetSetting(QStringLiteral("GenAll"), true); });
    RunSilently([this] {
        if (m_generate)
            m_generate();
        else if (QAction* last = m_form.Action("dxBarBtnGenLast"))
            last->trigger();
    });
    if (all)
        RunSilently([&] {
            if (engine->ProjectOpen())
                engine->SetSetting(QStringLiteral("GenAll"), false);
        });
    return true;
}

void ShellCommands::PostGridTab(int index)
{
    QMetaObject::invokeMethod(
        this, [this, index] { RunCommand([this, index] { SelectGridTab(index); }); },
        Qt::QueuedConnection);
}

void ShellCommands::SelectGridTab(int index)
{
    QTabWidget* tabs = m_form.PageControl1();
    if (index >= 0 && index < tabs->count() && tabs->isTabVisible(index)) {
        tabs->setCurrentIndex(index);
        return;
    }
    for (QWidget* page : {static_cast<QWidget*>(&m_form.FieldsPage()), tabs->widget(4)}) {
        const int at = tabs->indexOf(page);
        if (at >= 0 && tabs->isTabVisible(at)) {
            tabs->setCurrentIndex(at);
            return;
        }
    }
}

bool ShellCommands::FormCanResize(int width, int height)
{
    return width > MinRefusedWidth && height > MinRefusedHeight;
}

void ShellCommands::HelpContentsItemClick()
{
    OpenHelpTopic(m_form.BaseFolder(), QString());
}

void ShellCommands::OpenHelpFile(const QString& topic)
{
    OpenHelpTopic(m_form.BaseFolder(), topic);
}

void ShellCommands::ApplicationEvents1Activate()
{
    m_timer4->start();
}

void ShellCommands::ApplicationEvents1Deactivate()
{
    m_timer4->stop();
}

void ShellCommands::Timer4Timer()
{
    m_timer4->stop();
    if (const BVPPtr engine = m_form.Engine())
        RunCommand([&] { engine->IdleTask(); });
}

void ShellCommands::rgWebServerChange()
{
    generation::GeneratePage& page = m_form.GeneratePage();
    const bool other = page.WebServerButtons()->checkedId() == 1;
    const BVPProjectPtr& project = m_form.Lifecycle().Project();
    if (project)
        project->SetWebServer(other ? WebServerOther : WebServerIisExpress);
    page.edTestingURL()->setEnabled(TestingUrlEnabled(other, m_form.Lifecycle().ProjectName(),
                                                      project && project->BrowseAfterGeneration()));
}

void ShellCommands::dpViewTagClose()
{
    configuration::FieldsPage& page = m_form.FieldsPage();
    m_form.Action("dxBarBtnViewTag")->setChecked(false);
    page.spFieldDockSite()->setVisible(!page.dpEditTag()->isHidden());
}

void ShellCommands::dpEditTagClose()
{
    configuration::FieldsPage& page = m_form.FieldsPage();
    m_form.Action("dxBarBtnEditTag")->setChecked(false);
    page.dpUserValues()->close();
    page.dpLookupTable()->close();
    page.spFieldDockSite()->setVisible(!page.dpViewTag()->isHidden());
}

void ShellCommands::OnProjectCreated()
{
    UpdateStatusBar(true);
    m_form.ObjectKinds().Clear();
    m_form.Action("FileSaveItem")->setEnabled(true);
    const BVPProjectPtr& project = m_form.Lifecycle().Project();
    if (project && !project->Theme().isEmpty()) {
        QComboBox* themes = m_form.HtmlPage().cbTheme();
        const int index = themes->findText(project->Theme());
        if (index >= 0)
            themes->setCurrentIndex(index);
    }
}

bool ShellCommands::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        if (watched == m_form.FieldsPage().dpViewTag())
            RunCommand([this] { dpViewTagClose(); });
        else if (watched == m_form.FieldsPage().dpEditTag())
            RunCommand([this] { dpEditTagClose(); });
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &m_form)
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The window sees these keys before the toolbar short-cuts (Find next on F3):
            // claiming the override delivers them as a key press, handled below.
            if (ClassifyShortCut(key->key(), key->modifiers()) != ShortCut::None) {
                key->accept();
                return true;
            }
            break;
        }
        if (FormShortCut(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brimvale::shell
