/*
 * Connects the main window's menu actions, keys and application events to the project lifecycle
 * and the engine, and keeps the enabled state of the actions in step with the open project. The
 * constructor does the wiring; later work arrives as signals, filtered key events or direct calls.
 * The engine is fetched through the host at each use, so it may be null at one moment and present
 * at the next. A key passes through eventFilter and ClassifyShortCut to FormShortCut, which
 * triggers an action or calls RunGenerate. The host's chrome and lifecycle must be set beforehand,
 * since the constructor dereferences both.
 */
#include "shell/ShellCommands.h"

#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "shell/HelpCommands.h"
#include "shell/MainChrome.h"
#include "shell/ObjectKindList.h"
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

// Tools actions that need nothing beyond an open project; ToolsMenuPopup switches them by the same
// flag as the language commands.
const char* const ProjectCommandNames[] = {
    "dxBarBtnGenAll",   "dxBarBtnGenLast",    "dxBarBtnSync",
    "dxBarBtnAutoSync", "dxBarBtnMenuEditor", "dxBarBtnScripts",
};

// The language commands, for an open project.
const char* const LanguageCommandNames[] = {
    "dxBarBtnLang",
    "dxBarBtnLocale",
    "dxBarBtnPropertyEditor",
};

// True when the widget is the container itself or lies at any depth below it. isAncestorOf does
// not count a widget as its own ancestor, hence the separate comparison. Either pointer may be
// null.
bool IsInside(const QWidget* widget, const QWidget* container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

// Doubles each ampersand, since a single one in an action's text marks a mnemonic: "R&D" becomes
// "R&&D" and is shown as "R&D".
QString MenuText(const QString& file)
{
    return QString(file).replace('&', QStringLiteral("&&"));
}

} // namespace

// Depends on its inputs alone, so the rules can be checked without a window or an engine. With an
// open project, one database and one object, sortTables is on but copySettings is off, as that
// needs at least two objects. The two template flags do not look at projectOpen.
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

// m_host is declared before the other members and so is initialised first; the status bar must
// take the chrome from it, because the host parameter has been moved from by then.
ShellCommands::ShellCommands(ShellCommandsHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host)),
      m_statusBar(new StatusBarController(*m_host.chrome, this)), m_timer4(new QTimer(this))
{
    setObjectName("ShellCommands");
    m_timer4->setObjectName("Timer4");
    m_timer4->setInterval(IdleDelayMilliseconds);
    // One activation leads to at most one idle call; the timer does not repeat.
    m_timer4->setSingleShot(true);
    connect(m_timer4, &QTimer::timeout, this, platform::Guarded([this] { Timer4Timer(); }));
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                platform::Guarded<Qt::ApplicationState>([this](Qt::ApplicationState state) {
                    // States other than active, such as inactive or hidden, all stop the timer.
                    if (state == Qt::ApplicationActive)
                        ApplicationEvents1Activate();
                    else
                        ApplicationEvents1Deactivate();
                }));
    }
    // Installed on the application, the filter sees key events before the focused control does;
    // eventFilter then narrows them to this window.
    if (qApp)
        qApp->installEventFilter(this);

    m_statusBar->SetImageProvider([](int index) { return ObjectTreeIcon(index); });
    // The limits themselves are refused, so the smallest size is one more each way, 401 by 301, in
    // agreement with FormCanResize.
    if (m_host.window)
        m_host.window->setMinimumSize(MinRefusedWidth + 1, MinRefusedHeight + 1);
    ConnectProjectCommands();
    ConnectChrome();
}

ShellCommands::~ShellCommands()
{
    // The application object may already be gone when this one is destroyed, so it is tested
    // again.
    if (qApp)
        qApp->removeEventFilter(this);
}

QAction* ShellCommands::Action(const char* name) const
{
    return m_host.chrome->Find(QString::fromLatin1(name));
}

// Null both when the host supplies no engine function and when that function returns null, so
// callers need a single test.
BVPPtr ShellCommands::Engine() const
{
    return m_host.engine ? m_host.engine() : nullptr;
}

void ShellCommands::ConnectProjectCommands()
{
    ProjectLifecycle* lifecycle = m_host.lifecycle;
    lifecycle->SetSettings(m_host.settings);
    lifecycle->SetDialogParent(m_host.window);
    const auto engine = [this] { return Engine(); };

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
    // ConnectEngineCommand takes the handler by value, so the connections do not depend on this
    // local array after the method returns.
    for (const auto& [name, handler] : commands)
        ConnectEngineCommand(Action(name), this, engine, handler);

    connect(lifecycle, &ProjectLifecycle::ProjectCreated, this,
            platform::Guarded([this] { OnProjectCreated(); }));
    connect(lifecycle, &ProjectLifecycle::ProjectOpened, this,
            platform::Guarded([this] { UpdateStatusBar(false); }));
    // The menu's rule also holds between openings, so the short-cuts follow the project.
    connect(lifecycle, &ProjectLifecycle::CaptionChanged, this, platform::Guarded([this] {
                UpdateProjectCommands();
                // The Tools commands that sit on the toolbar follow the project as well.
                ToolsMenuPopup();
            }));
    connect(lifecycle, &ProjectLifecycle::RecentProjectsChanged, this,
            platform::Guarded([this] { FillRecentList(); }));
    // Fills the menu once at start; later changes arrive through RecentProjectsChanged.
    FillRecentList();
}

void ShellCommands::ConnectChrome()
{
    connect(m_host.chrome->Menu("ToolsMenu"), &QMenu::aboutToShow, this,
            platform::Guarded([this] { ToolsMenuPopup(); }));
    ConnectCommand(Action("HelpContentsItem"), this, [this] { HelpContentsItemClick(); });
}

void ShellCommands::UpdateStatusBar(bool clear)
{
    QString root;
    if (QTreeWidget* tree = m_host.objectTree; tree && tree->topLevelItemCount() > 0)
        root = tree->topLevelItem(0)->text(0);
    else if (m_host.databaseLabel)
        root = m_host.databaseLabel();
    // Stands in when the host has no kind list. Being static, it gives the conditional below an
    // object to refer to without building one at each call.
    static const ObjectKindList noKinds;
    m_statusBar->Apply(ComputeStatusBar(clear, Engine(), root,
                                        m_host.objectKinds ? *m_host.objectKinds : noKinds));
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

// Runs when the Project menu opens and at each CaptionChanged. Actions the chrome does not have
// are skipped.
void ShellCommands::UpdateProjectCommands()
{
    const bool open = m_host.lifecycle->HasProject();
    for (const char* name :
         {"FileSaveItem", "FileSaveAsItem", "dxBarBtnSaveCopy", "Close1", "dxBarBtnSaveDefault"})
        if (QAction* action = Action(name))
            action->setEnabled(open);
}

void ShellCommands::FillRecentList()
{
    QMenu* menu = m_host.chrome->Menu("MRUList");
    if (!menu)
        return;
    // Without clearing, each refill would append the whole list again. The menu deletes the
    // actions it owns, and their connections go with them.
    menu->clear();
    ProjectLifecycle* lifecycle = m_host.lifecycle;
    const QStringList files = lifecycle->RecentProjects();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        QAction* action = menu->addAction(MenuText(file));
        action->setObjectName(QStringLiteral("MRUListItem%1").arg(i));
        // The data and the handler keep the plain path; the action's text has doubled ampersands
        // and would name a different file.
        action->setData(file);
        connect(action, &QAction::triggered, this, [this, lifecycle, file] {
            RunEngineCommand(Engine(), [lifecycle, file] { lifecycle->MRUListClick(file); });
        });
    }
    menu->setEnabled(!files.isEmpty());
}

// Gathers the inputs from the engine, the host and the disk, lets ComputeToolsMenu decide and
// applies the result by action name. Besides the menu's opening, CaptionChanged calls it, since a
// toolbar button must be right without the menu ever being opened.
void ShellCommands::ToolsMenuPopup()
{
    ToolsMenuInputs in;
    const BVPPtr engine = Engine();
    if (engine && engine->ProjectOpen()) {
        in.projectOpen = true;
        in.databaseCount = engine->DatabaseCount();
        const BVPDatabasePtr database = engine->Project()->Database();
        // A project without a database counts as having no objects, which keeps the copy commands
        // off.
        in.objectCount = database ? database->TableCount() : 0;
    }
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const QString templateFile = project ? project->TemplateFile() : QString();
    const QString cache = GetTemplateCacheFolder(templateFile);
    // An empty path counts as absent here and for the package below; the cache must be a folder,
    // the package a regular file.
    in.templateCacheExists = !cache.isEmpty() && QFileInfo(cache).isDir();
    in.updateRunning = m_host.templateUpdateRunning && m_host.templateUpdateRunning();
    in.templatePackageExists = !templateFile.isEmpty() && QFileInfo(templateFile).isFile();

    const ToolsMenuState state = ComputeToolsMenu(in);
    const auto enable = [this](const char* name, bool on) {
        if (QAction* action = Action(name))
            action->setEnabled(on);
    };
    for (const char* name : ProjectCommandNames)
        enable(name, state.projectCommands);
    for (const char* name : LanguageCommandNames)
        enable(name, state.projectCommands);
    enable("dxBarBtnCopyTableSettings", state.copySettings);
    enable("dxBarBtnCopyFieldSettings", state.copySettings);
    enable("dxBarBtnSortTables", state.sortTables);
    enable("dxBarBtnDeleteTemplateCache", state.deleteTemplateCache);
    enable("dxBarBtnUpdateTemplate", state.updateTemplate);
}

// Only decides and changes nothing, because one key press is classified twice: at the short-cut
// override and again when the key press itself arrives.
ShellCommands::ShortCut ShellCommands::ClassifyShortCut(int key,
                                                        Qt::KeyboardModifiers modifiers) const
{
    // Other modifiers, such as Keypad and Meta, are dropped, so F9 with one of them still counts
    // as plain F9. Shift+F9 keeps its modifier and matches nothing.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_F3 && mods == Qt::NoModifier) {
        // F3 is claimed only while the focus is in the object tree or the table grid; elsewhere it
        // stays free for the toolbar's own short-cut.
        const QWidget* focus = QApplication::focusWidget();
        if (IsInside(focus, m_host.objectTree) || IsInside(focus, m_host.tableGrid))
            return ShortCut::ObjectProperties;
        return ShortCut::None;
    }
    // Plain F9 gives GenerateAll and Ctrl+F9 gives GenerateLast. Without an open project neither
    // is claimed, and the key goes on to its usual receiver.
    if (key == Qt::Key_F9 && (mods == Qt::ControlModifier || mods == Qt::NoModifier)) {
        const BVPPtr engine = Engine();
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
        if (QAction* properties = Action("dxBarBtnProperties");
            properties && properties->isEnabled())
            RunCommand([properties] { properties->trigger(); });
        // The key counts as handled even if the action is missing or disabled, so F3 from the tree
        // or grid goes no further.
        return true;
    case ShortCut::GenerateLast:
        return RunGenerate(false);
    case ShortCut::GenerateAll:
        return RunGenerate(true);
    }
    return false;
}

// Shows the tab, raises GenAll for the run when asked, generates and lowers it again. True means
// that a project was open, not that generation succeeded, since RunSilently drops the exceptions.
bool ShellCommands::RunGenerate(bool all)
{
    const BVPPtr engine = Engine();
    if (!engine || !engine->ProjectOpen())
        return false;
    if (m_host.showGenerateTab)
        m_host.showGenerateTab();
    if (all)
        RunSilently([&] { engine->SetSetting(QStringLiteral("GenAll"), true); });
    RunSilently([this] {
        if (m_generate)
            m_generate();
        else if (QAction* last = Action("dxBarBtnGenLast"))
            last->trigger();
    });
    // A guarded call of its own, so GenAll goes back to false even when the run above threw. The
    // run may also have closed the project, hence the second ProjectOpen test.
    if (all)
        RunSilently([&] {
            if (engine->ProjectOpen())
                engine->SetSetting(QStringLiteral("GenAll"), false);
        });
    return true;
}

void ShellCommands::PostGridTab(int index)
{
    // Queued, so the switch waits for the event loop even when posted from this thread. With this
    // object as context, the call is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, index] { RunCommand([this, index] { SelectGridTab(index); }); },
        Qt::QueuedConnection);
}

void ShellCommands::SelectGridTab(int index)
{
    QTabWidget* tabs = m_host.gridTabs;
    if (!tabs)
        return;
    // With five tabs, index 7 fails this test, as does index 2 while that tab is hidden; both go
    // on to the fallback.
    if (index >= 0 && index < tabs->count() && tabs->isTabVisible(index)) {
        tabs->setCurrentIndex(index);
        return;
    }
    // Fields stands first and so wins when both are visible. indexOf gives -1 for a page that is
    // not in the tab widget, and such a page is skipped.
    for (QWidget* page : {m_host.fieldsTab, m_host.codeTab}) {
        const int at = tabs->indexOf(page);
        if (at >= 0 && tabs->isTabVisible(at)) {
            tabs->setCurrentIndex(at);
            return;
        }
    }
}

// Both limits are exclusive and both must be passed: 401 by 301 is accepted, 400 by 600 is
// refused.
bool ShellCommands::FormCanResize(int width, int height)
{
    return width > MinRefusedWidth && height > MinRefusedHeight;
}

// The host must supply baseFolder for the help commands, as calling an empty std::function throws
// std::bad_function_call.
void ShellCommands::HelpContentsItemClick()
{
    OpenHelpTopic(m_host.baseFolder(), QString());
}

void ShellCommands::OpenHelpFile(const QString& topic)
{
    OpenHelpTopic(m_host.baseFolder(), topic);
}

void ShellCommands::ApplicationEvents1Activate()
{
    // Starting a running timer begins the 500 ms anew, so repeated activations still end in one
    // idle call.
    m_timer4->start();
}

void ShellCommands::ApplicationEvents1Deactivate()
{
    // Leaving the application within 500 ms of activating it cancels the idle call.
    m_timer4->stop();
}

void ShellCommands::Timer4Timer()
{
    // A single-shot timer has already stopped by the time it fires; this matters when the method
    // is called directly while the timer still runs.
    m_timer4->stop();
    if (const BVPPtr engine = Engine())
        RunCommand([&] { engine->IdleTask(); });
}

// The host's callback comes last, so it finds the status bar emptied, the kind list cleared and
// Save enabled.
void ShellCommands::OnProjectCreated()
{
    UpdateStatusBar(true);
    if (m_host.objectKinds)
        m_host.objectKinds->Clear();
    if (QAction* save = Action("FileSaveItem"))
        save->setEnabled(true);
    if (m_host.projectCreated)
        m_host.projectCreated();
}

bool ShellCommands::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter hangs on the whole application; keys for dialogs and other top-level windows
        // have a different window() and are passed on untouched.
        if (!widget || widget->window() != m_host.window)
            break;
        // Both event types handled here are delivered as QKeyEvent, which makes the static cast
        // valid.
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
        // Returning true ends delivery, so the focused control does not receive a key that was
        // handled here. An unhandled key goes on as usual.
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
