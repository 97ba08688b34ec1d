/*
 * Connects the generate command to the page, the engine, the progress window and node by filling a
 * GenerateHost with callbacks. A run takes its console from createConsole, and that same console
 * has to come back to runNode and runPostSteps, which look behind it for the form and the worker.
 * The callbacks hold their own copies of the engine handle and the workbench's functions, so the
 * workbench itself need not outlive MakeGenerateHost. The settings store is held as a plain
 * pointer and must outlive the host.
 */
#include "generation/GenerateWiring.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "generation/ExecuteThread.h"
#include "generation/GeneratePage.h"
#include "generation/NodeRun.h"
#include "generation/OutputFolders.h"
#include "generation/PostSteps.h"
#include "generation/ProgressConsole.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace brimvale::generation
{

namespace
{

// The progress console of a run with the worker that runs node for it. The console window
// lives as long as this object: a clean run frees it, a failed one keeps it open until its
// "Close" or the next run.
class ProgressConsole : public GenerationConsole
{
public:
    // The form is created with the window as its owner, so it may be destroyed before this object;
    // that is why m_form is a QPointer and not an owning pointer.
    ProgressConsole(const BVPPtr& engine, QWidget* window, platform::SettingsStore* settings)
        : m_worker(std::make_unique<ExecuteThread>()), m_form(new TProgressForm(window))
    {
        m_form->SetEngine(engine);
        m_form->SetPlacementStore(settings);
    }
    ~ProgressConsole() override
    {
        // Null when the owner window has already deleted the form. Otherwise the form is deleted
        // here, before the members are destroyed, so the worker that RunNodeScript handed to it is
        // still there while it closes.
        if (m_form) {
            m_form->SetRunning(false);
            m_form->close();
            delete m_form.data();
        }
    }
    ProgressConsole(const ProgressConsole&) = delete;
    ProgressConsole& operator=(const ProgressConsole&) = delete;

    TProgressForm& Form() { return *m_form; }
    ExecuteThread& Worker() { return *m_worker; }

    // Gives null once the form is gone, whereas the calls below that go through m_form need it to
    // exist.
    QObject* Window() override { return m_form; }
    void SetCaption(const QString& caption) override { m_form->setWindowTitle(caption); }
    void Show() override
    {
        m_form->SetRunning(true);
        m_form->show();
    }
    void AddLine(const QString& text, bool error) override
    {
        m_form->AddMessageToConsole(text, error ? TFontType::ftError : TFontType::ftNormal);
    }
    bool HasError() const override { return m_form->HasError(); }
    bool HasWarning() const override { return m_form->HasWarning(); }
    bool Aborted() const override { return m_form->Aborted(); }
    void SetCloseButton() override
    {
        m_form->SetCloseButton();
        // This may be called more than once; without the flag each call would add another
        // connection to the button.
        if (m_closeWired)
            return;
        // The run is over: the button only closes the window now.
        m_closeWired = true;
        QPushButton* button = m_form->btnCancel();
        // The null slot removes every connection from this signal to the form, so a click no
        // longer reaches the form's cancel handling.
        QObject::disconnect(button, &QPushButton::clicked, m_form, nullptr);
        // The lambda captures the form and not this object. The form is also the connection's
        // context, so the connection ends with it and the pointer cannot be used afterwards.
        TProgressForm* form = m_form;
        QObject::connect(button, &QPushButton::clicked, form, [form] { form->close(); });
    }
    // The task-bar progress has no counterpart on the desktops this program runs on.
    void ClearProgress() override {}
    void Cancel() override
    {
        // Does nothing when the window is gone or the run is already aborted, so repeated cancels
        // are harmless.
        if (m_form && !m_form->Aborted())
            m_form->btnCancelClick();
    }

private:
    std::unique_ptr<ExecuteThread> m_worker;
    QPointer<TProgressForm> m_form;
    bool m_closeWired = false;
};

// The console lines of the post-steps for a console that is not the progress window.
class LineOutput : public ConsoleOutput
{
public:
    explicit LineOutput(GenerationConsole& console) : m_console(console) {}
    void AddMessageToConsole(const QString& text, TFontType kind) override
    {
        // Only ftError survives as a distinction; the other kinds arrive as normal lines.
        m_console.AddLine(text, kind == TFontType::ftError);
    }

private:
    // A plain reference: the console must outlive this adapter, which runPostSteps ensures by
    // keeping the adapter on its stack.
    GenerationConsole& m_console;
};

} // namespace

GenerateHost MakeGenerateHost(const GenerateWorkbench& workbench)
{
    const BVPPtr engine = workbench.engine;
    GenerateHost host;
    host.settings = workbench.settings;
    host.showAgainFlag = workbench.showAgainFlag;
    host.askShowAgain = workbench.askShowAgain;
    host.focusUploadFolder = workbench.focusUploadFolder;
    host.focusSecurity = workbench.focusSecurity;
    host.viewSql = workbench.viewSql;

    // Without a page, generateButton and pageValues keep whatever GenerateHost gives them by
    // default.
    if (GeneratePage* page = workbench.page) {
        QPointer<GeneratePage> guarded(page);
        host.generateButton = page->BtnGenerate();
        host.pageValues = [guarded] {
            GeneratePageValues values;
            // The page can be destroyed while the host still holds this callback; the caller then
            // gets default values.
            if (!guarded)
                return values;
            values.templateFile = guarded->TemplateFileOpenEdit()->text();
            values.applicationRoot = guarded->edAppRoot()->text();
            values.destinationFolder = guarded->BrowEditDestFolder()->text();
            values.outputFileExt = guarded->EditOutFileExt()->text();
            values.browse = guarded->chkbxBrowse()->isChecked();
            // checkedId() is -1 when no button is checked, which becomes 0 here.
            values.webServer = std::max(0, guarded->WebServerButtons()->checkedId());
            values.testingUrl = guarded->edTestingURL()->text();
            return values;
        };
    }

    host.prepareFolders = [engine](const QString& root) {
        // The project is asked for at each call, not when the host is built. Without a database,
        // databasePath stays empty.
        const BVPProject& project = *engine->Project();
        OutputFolderValues values;
        if (const BVPDatabasePtr database = project.Database())
            values.databasePath = database->DatabasePath();
        values.uploadFolder = project.UploadFolder();
        values.auditTrailFolder = project.AuditTrailFolder();
        return PrepareOutputFolders(root, values).error;
    };

    QPointer<QWidget> window(workbench.window);
    platform::SettingsStore* settings = workbench.settings;
    host.createConsole = [engine, window, settings]() -> std::unique_ptr<GenerationConsole> {
        // A cancel of an earlier run does not stop this one.
        engine->SetAborted(false);
        return std::make_unique<ProgressConsole>(engine, window.data(), settings);
    };

    const std::function<QString()> nodeFolder = workbench.nodeFolder;
    host.runNode = [engine, nodeFolder](GenerationConsole& console, const QString& script) {
        auto* progress = dynamic_cast<ProgressConsole*>(&console);
        // RunNodeScript needs the form and worker that only ProgressConsole carries; with another
        // console nothing is run.
        if (!progress)
            return;
        const QString folder = nodeFolder ? nodeFolder() : QString();
        // The final false leaves out the "Starting generation..." line. The call returns only when
        // node has ended or could not be run.
        const NodeRunOutcome outcome = RunNodeScript(
            progress->Form(), progress->Worker(), folder,
            engine->GetSetting(QStringLiteral("NodeMaxOldSpaceSize")),
            engine->GetSetting(QStringLiteral("NodeGarbageCollection")), script, false);
        // The clean-up runs the same script again, so it has to finish before RemoveScript below.
        if (outcome == NodeRunOutcome::Aborted)
            CleanUpStoppedRun(folder, script);
        // (the project data, passwords and all, is no longer read)
        engine->RemoveScript();
    };

    const std::function<QString()> baseFolder = workbench.baseFolder;
    const std::function<bool()> themeComplete = workbench.themeSettingsComplete;
    const std::function<QString(const QString&)> themeVariables = workbench.replaceThemeVariables;
    host.runPostSteps = [engine, nodeFolder, baseFolder, themeComplete, themeVariables](
                            GenerationConsole& console, const std::function<void()>& checkAborted) {
        BVPProject& project = *engine->Project();
        auto* progress = dynamic_cast<ProgressConsole*>(&console);
        LineOutput lines(console);
        PostStepHost steps;
        // The casts give both branches one type, as the form and the adapter are unrelated classes
        // apart from their ConsoleOutput base.
        steps.console = progress ? static_cast<ConsoleOutput*>(&progress->Form())
                                 : static_cast<ConsoleOutput*>(&lines);
        // Either flag stops the steps: the engine's or the console's own. The console is captured
        // by reference, which holds because steps does not leave this call.
        steps.aborted = [engine, &console] { return engine->Aborted() || console.Aborted(); };
        steps.showCompilerError = [](const QString& text) { ShowError(text); };
        steps.themeSettingsComplete = themeComplete;
        steps.replaceThemeVariables = themeVariables;
        ToolFolders folders;
        // The folder functions are optional; an unset one yields an empty folder.
        folders.nodeFolder = nodeFolder ? nodeFolder() : QString();
        folders.baseFolder = baseFolder ? baseFolder() : QString();
        folders.tempPrefix = project.ProjectName();
        RunPostSteps(OutputEntriesFrom(*project.Files()), PostStepSettingsFrom(*engine, project),
                     folders, steps);
        // Runs once the steps have returned, leaving it to the caller what a stop during them
        // means.
        checkAborted();
    };
    return host;
}

} // namespace brimvale::generation
