/*
 * Takes a generation from a button press to the opened site. The click handlers all lead into
 * Road, which has Checks validate the page and push its values into the project, then opens the
 * console, creates the script, waits for the destination's lock and runs node and the post-steps.
 * m_running spans the whole of Road and keeps runs exclusive, while m_console may outlive a run so
 * that its lines can be read. Cancelling is cooperative: the engine's aborted flag and the
 * console's are polled between steps.
 */
#include "generation/GenerateCommand.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "generation/DestinationLock.h"
#include "generation/GenerateChecks.h"
#include "generation/GenerateFilesDialog.h"
#include "generation/GenerateRules.h"
#include "generation/OutputFolders.h"
#include "platform/Numbers.h"
#include "platform/gui/HandlerGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace brimvale::generation
{

namespace
{

constexpr int UploadFolderUnspecifiedId = 48;
constexpr int DestinationNotUnderRootId = 22;

// Callers rule out empty text first, since it would become "/", the root of the file system.
QString WithSlash(QString path)
{
    if (!path.endsWith('/') && !path.endsWith('\\'))
        path += '/';
    return path;
}

// Waits in a local event loop instead of sleeping, so that the console repaints and its Cancel can
// be clicked meanwhile. Other handlers may therefore run during a pause, which is one reason for
// the m_running tests. Zero or less returns at once, without handling events.
void Pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Records the engine's current object and makes it current again at the end of the scope.
class SelectionKeeper
{
public:
    // Keeps the tables object as well as the name, so that the destructor selects on the same
    // object it read from. Without a project m_tables stays null and nothing is restored.
    explicit SelectionKeeper(const BVP& engine)
    {
        if (const BVPProjectPtr project = engine.Project()) {
            m_tables = project->Database()->Tables();
            m_name = m_tables->CurrentName();
        }
    }
    ~SelectionKeeper()
    {
        if (m_tables && !m_name.isEmpty())
            m_tables->Select(m_name);
    }
    SelectionKeeper(const SelectionKeeper&) = delete;
    SelectionKeeper& operator=(const SelectionKeeper&) = delete;

private:
    BVPTablesPtr m_tables;
    QString m_name;
};

} // namespace

GenerateCommand::GenerateCommand(BVPPtr engine, GenerateHost host, QObject* parent)
    : QObject(parent), m_engine(std::move(engine)), m_host(std::move(host))
{
    setObjectName("GenerateCommand");
}

GenerateCommand::~GenerateCommand() = default;

// Ignored during a run, because Road and the host's steps hold references to the console that a
// reset would leave dangling.
void GenerateCommand::CloseConsole()
{
    if (!m_running)
        m_console.reset();
}

QString GenerateCommand::CloseDuringRunQuestion()
{
    return QStringLiteral("A generation is running. Do you want to cancel it and close the "
                          "program when it has stopped?");
}

bool GenerateCommand::CanClose(const std::function<void()>& closeAgain)
{
    if (!m_running)
        return true;
    // Only an explicit Yes cancels; any other way out of the box leaves the run alone.
    if (AskYesNo(CloseDuringRunQuestion(), 1, MsgDlgType::Warning) != mrYes)
        return false;
    // (queued: the close comes from the event loop, once the road has left the stack)
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(
        this, &GenerateCommand::RunEnded, this,
        [once, closeAgain] {
            // Disconnecting at the first call ties closeAgain to this run; otherwise the end of a
            // later run would close the window too. The connection sits in a shared pointer
            // because the lambda is built before connect returns it.
            QObject::disconnect(*once);
            if (closeAgain)
                closeAgain();
        },
        Qt::QueuedConnection);
    // Both sides are told, since CheckGenerationAborted reads the engine's flag and Road reads the
    // console's directly. A console that is already aborted is not cancelled twice.
    m_engine->SetAborted(true);
    if (m_console && !m_console->Aborted())
        m_console->Cancel();
    return false;
}

// Turns the engine's flag into an exception, so that the steps under way unwind through Road's
// scope objects and need no return codes. The line is added as an error, which also counts for
// HasError and keeps the console open.
void GenerateCommand::CheckGenerationAborted()
{
    if (!m_engine->Aborted())
        return;
    if (m_console)
        m_console->AddLine(QStringLiteral("Generation aborted by user."), true);
    throw GenerationAborted();
}

void GenerateCommand::BtnGenerateClick()
{
    platform::RunGuarded([this] {
        // The abort is caught inside the guard, so it does not reach the error box; the console
        // already carries its line.
        try {
            Road(true);
        } catch (const GenerationAborted&) {
        }
    });
}

void GenerateCommand::dxBarBtnGenerateAllClick()
{
    // Road refuses a second run as well, but by then GenAll would have been set, and it would be
    // cleared again while the first run is still going. The test therefore has to come before the
    // setting.
    if (m_running)
        return;
    platform::RunGuarded(
        [this] {
            m_engine->SetSetting(QStringLiteral("GenAll"), true);
            // A destructor clears the setting even when Road throws. It swallows its own errors,
            // because an exception that leaves a destructor during unwinding ends the program.
            struct ResetGenAll {
                BVP& engine;
                ~ResetGenAll()
                {
                    try {
                        engine.SetSetting(QStringLiteral("GenAll"), false);
                    } catch (...) {
                    }
                }
            } reset{*m_engine};
            Road(false);
        },
        platform::HandlerErrors::Silent);
}

void GenerateCommand::dxBarBtnGenerateLastClick()
{
    // GenerationAborted needs no catch of its own here, as errors are silent anyway.
    platform::RunGuarded([this] { Road(false); }, platform::HandlerErrors::Silent);
}

// Runs the numbered steps in order and returns false at the first that fails. It is more than a
// test: accepted values go into the project at once, so a failure at the destination leaves the
// new template file and root in place. The order counts, since the relative path and the folder
// preparation need both folders settled.
bool GenerateCommand::Checks(bool interactive)
{
    BVP& engine = *m_engine;
    // 1. A database.
    if (engine.DatabaseCount() <= 0) {
        ShowError(QStringLiteral("Please select a database first."));
        return false;
    }
    BVPProject& project = *engine.Project();
    const GeneratePageValues page = m_host.pageValues ? m_host.pageValues() : GeneratePageValues{};

    // 2. An upload folder when a file-upload field is in use.
    if (HasUploadFieldInUse(engine) && project.UploadFolder().isEmpty() &&
        (!m_host.showAgainFlag || m_host.showAgainFlag(UploadFolderUnspecifiedId))) {
        // The run stops here each time until the message is silenced, even after the box was
        // acknowledged; once silenced, it goes on without an upload folder.
        if (m_host.focusUploadFolder)
            m_host.focusUploadFolder();
        const QString text =
            QStringLiteral("Upload folder is unspecified. If you use file upload, please specify "
                           "an upload folder and setup write permission.");
        if (m_host.askShowAgain)
            m_host.askShowAgain(UploadFolderUnspecifiedId, MsgDlgType::Information, text, mbOK);
        else
            ShowInformation(text);
        return false;
    }

    // 3 to 5. Security.
    const SecurityCheck security = CheckSecurity(project);
    if (!security.ok()) {
        // The control is focused after the box has closed, so the box cannot take the focus away
        // again. The run stops whichever way it was closed.
        if (ShowMessageDialog(security.message, MsgDlgType::Error, mbOK) == mrOk &&
            m_host.focusSecurity)
            m_host.focusSecurity(security.focus);
        return false;
    }

    // 6. Template.
    if (page.templateFile.isEmpty()) {
        ShowError(QStringLiteral("Please specify template file."));
        return false;
    }
    // isFile also turns away a folder of that name, which a plain existence test would let
    // through.
    if (!QFileInfo(page.templateFile).isFile()) {
        ShowError(page.templateFile + QStringLiteral(" does not exist."));
        return false;
    }
    project.SetTemplateFile(page.templateFile);

    // 7 and 8. Application root and destination, created when missing.
    const QString rootText = page.applicationRoot.trimmed();
    if (rootText.isEmpty()) {
        ShowError(QStringLiteral("Please specify application root."));
        return false;
    }
    // The slash is added first, so that the folder created, the one stored and the one given to
    // IsUnderRoot are the same text. mkpath also succeeds for a folder that already exists.
    const QString root = WithSlash(rootText);
    if (!QDir().mkpath(root)) {
        ShowError(QStringLiteral("Failed to create ") + root);
        return false;
    }
    project.SetApplicationRoot(root);
    const QString destinationText = page.destinationFolder.trimmed();
    if (destinationText.isEmpty()) {
        ShowError(QStringLiteral("Please specify destination folder."));
        return false;
    }
    const QString destination = WithSlash(destinationText);
    if (!QDir().mkpath(destination)) {
        ShowError(QStringLiteral("Failed to create ") + destination);
        return false;
    }
    project.SetDestinationFolder(destination);

    // 9. A destination outside the root is questioned; only No stops.
    if (!IsUnderRoot(destination, root)) {
        const QString text = QStringLiteral("Destination folder is not under application root. Do "
                                            "you want to continue?");
        std::optional<int> answer;
        if (m_host.askShowAgain)
            answer =
                m_host.askShowAgain(DestinationNotUnderRootId, MsgDlgType::Warning, text, mbYesNo);
        else
            answer = AskYesNo(text, 0, MsgDlgType::Warning);
        // No answer means that the user silenced the question, which counts as going on.
        if (answer && *answer == mrNo)
            return false;
    }

    // 10 to 12. Relative path, folders, file name part.
    project.SetRootRelativePath(RootRelativePath(destination, root));
    if (m_host.prepareFolders) {
        const QString error = m_host.prepareFolders(root);
        if (!error.isEmpty()) {
            ShowError(error);
            return false;
        }
    }
    const QString mode = project.OutputFileNameMode();
    // The page's text is stored for these three modes only; in another mode the project keeps the
    // part it had.
    if (mode == QLatin1String("Prefix") || mode == QLatin1String("Infix") ||
        mode == QLatin1String("Suffix"))
        project.SetOutputFileNamePart(page.outputFileExt);

    // 13. View definitions, then the output files.
    {
        platform::WaitCursor wait;
        if (project.AutoSynchronize() && m_host.viewSql) {
            // Covers just this loop: the current object is back in place before the output files
            // are updated below.
            SelectionKeeper keep(engine);
            const BVPDatabase& db = *project.Database();
            for (int i = 1; i <= db.TableCount(); ++i) {
                const BVPTablePtr table = db.TableAt(i);
                // Reads only views marked for generation whose definition is still empty, so
                // stored text is not overwritten.
                if (!table || table->TblType() != QLatin1String("VIEW") || !table->TblGen() ||
                    !table->TblViewSQL().isEmpty())
                    continue;
                try {
                    table->SetTblViewSQL(m_host.viewSql(table->TblName()));
                } catch (...) {
                    // One view that cannot be read does not stop the others.
                }
            }
        }
        if (m_host.updateOutputFiles)
            m_host.updateOutputFiles();
        else
            engine.UpdateOutputFiles();
    }
    // 14.
    if (!project.LastError().trimmed().isEmpty()) {
        // The update above gives no result of its own, so LastError is what tells of a failure.
        ShowError(project.LastError().trimmed());
        return false;
    }
    // 15. The file selection.
    if (interactive) {
        platform::DisabledDuringRun disabled(m_host.generateButton.data());
        // The host's own dialog takes precedence. Otherwise TfrmGenerate is a temporary that lives
        // until Execute has returned, which is why its question may capture this.
        const bool confirmed =
            m_host.selectFiles
                ? m_host.selectFiles()
                : TfrmGenerate(engine, m_host.settings,
                               [this](int id, MsgDlgType type, const QString& text) {
                                   return m_host.askShowAgain
                                              ? m_host.askShowAgain(id, type, text, mbYesNo)
                                              : std::optional<int>(AskYesNo(text, 0, type));
                               })
                      .Execute();
        if (!confirmed)
            return false;
    }
    return true;
}

// Performs the run on the caller's stack and handles events while it waits, so other handlers can
// run in between. Early returns leave the cleanup to the scope objects, whose order of declaration
// therefore matters.
void GenerateCommand::Road(bool interactive)
{
    if (m_running)
        return; // a second run would free the console of the first
    m_running = true;
    // Declared before the other guards and so destroyed last, after the lock and the restored
    // selection. The flag falls before RunEnded is emitted, so a directly connected slot already
    // sees Running as false. A run stopped by Checks emits the signal too.
    struct RunningFlag {
        GenerateCommand& command;
        ~RunningFlag()
        {
            command.m_running = false;
            emit command.RunEnded();
        }
    } runningFlag{*this};

    if (!Checks(interactive))
        return;

    BVP& engine = *m_engine;
    BVPProject& project = *engine.Project();
    // From here on the page supplies only the browse settings; the folders are taken from the
    // project, as Checks stored them.
    const GeneratePageValues page = m_host.pageValues ? m_host.pageValues() : GeneratePageValues{};
    bool clean = false;
    bool warned = false;
    {
        // 16. The console.
        QCoreApplication::processEvents();
        platform::WaitCursor wait;
        SelectionKeeper keep(engine);
        platform::DisabledDuringRun disabled(m_host.generateButton.data());
        // The previous run's console goes first, so the two do not stand side by side.
        m_console.reset();
        if (m_host.createConsole)
            m_console = m_host.createConsole();
        if (!m_console)
            return;
        GenerationConsole& console = *m_console;
        // Whatever ends the run early (an error line, an abort, an exception) leaves the
        // console open with its "Close" button.
        struct Finish {
            // References, so that the destructor sees the final value of clean. The console is
            // still there at that point, as m_console is reset only after this block.
            GenerationConsole& console;
            bool& clean;
            ~Finish()
            {
                if (!clean)
                    console.SetCloseButton();
            }
        } finish{console, clean};
        console.SetCaption(QStringLiteral("Generating Scripts..."));
        console.Show();
        project.SetProgressWindow(console.Window());

        // 17. The script, and a saved version of the project.
        const QString script = m_host.createScript ? m_host.createScript() : engine.CreateScript();
        // The save happens inside this condition, behind the tests for versioning and a file name;
        // moving it forward would save projects that want neither. A warning from it does not stop
        // the run.
        if (platform::TextToBool(
                engine.GetSetting(QStringLiteral("UseProjectVersioning")).toString()) &&
            !project.FileName().isEmpty() && engine.SaveProject(project.FileName()) &&
            !engine.SaveWarning().isEmpty())
            console.AddLine(QStringLiteral("Warning: ") + engine.SaveWarning(), false);
        // 18.
        if (!project.LastError().trimmed().isEmpty()) {
            // Looked at before the empty script, because this text names the cause where the line
            // below is only general.
            console.AddLine(project.LastError().trimmed(), true);
            return;
        }
        CheckGenerationAborted();
        // 19.
        if (script.isEmpty()) {
            console.AddLine(QStringLiteral("Failed to create generation script."), true);
            return;
        }
        if (!QFileInfo(script).isFile()) {
            console.AddLine(script + QStringLiteral(" not found."), true);
            return;
        }
        // One generation writes a destination at a time: this road holds it from the pages to the
        // last post-step (the generator accepts its workbench's lock); a second one waits here.
        DestinationLock lock;
        qint64 owner = 0;
        qint64 reported = 0;
        while (!lock.TryLock(project.DestinationFolder(), &owner) &&
               QFileInfo::exists(DestinationLock::LockFile(project.DestinationFolder()))) {
            // One line for each owner: with a try every 200 ms it would otherwise appear about
            // five times a second. If process 40 hands over to process 52, the second gets a line
            // of its own; an owner of 0 is not reported.
            if (owner > 0 && owner != reported) {
                reported = owner;
                console.AddLine(QStringLiteral("Waiting for the generation of process ") +
                                    QString::number(owner) + QStringLiteral(", which is writing ") +
                                    project.DestinationFolder() + QStringLiteral(" (lock file ") +
                                    DestinationLock::LockFile(project.DestinationFolder()) +
                                    QStringLiteral(")..."),
                                false);
            }
            // Both flags are tested in each round. The console's ends the wait by a plain return,
            // the engine's by the exception.
            if (console.Aborted()) {
                console.ClearProgress();
                return;
            }
            CheckGenerationAborted();
            // Events are handled during this pause; without that, a click on Cancel could not
            // reach the tests above.
            Pause(200);
        }
        // 20. The node run.
        console.AddLine(QStringLiteral("Starting generation..."), false);
        if (m_host.runNode)
            m_host.runNode(console, script);
        // 21. The post-steps.
        if (console.Aborted()) {
            console.ClearProgress();
            return;
        }
        // A node run that failed (its error lines, or node's own end) left the pages as they
        // were, or some of them unwritten: the stylesheets and bundles are not built over them.
        if (console.HasError())
            return;
        // The check goes along as a callback, since the steps run in the host's code. Its
        // exception passes through them and through Road to the click handler.
        if (m_host.runPostSteps)
            m_host.runPostSteps(console, [this] { CheckGenerationAborted(); });
        if (console.HasError())
            return;
        // 22. A clean run: the console closes itself after a moment, unless a line warned
        // (a page that shows no field): it stays open with its "Close" button to be read.
        clean = true;
        warned = console.HasWarning();
        // clean is already true, so Finish will leave the button alone and it has to be set here.
        if (warned)
            console.SetCloseButton();
        else
            Pause(m_host.closeDelayMilliseconds);
    }
    if (!warned)
        m_console.reset();
    QCoreApplication::processEvents();
    // The stops above have all returned, so the site opens after a clean run only, including one
    // with warnings, whose console stays open beside it.
    if ((warned || !m_console) && page.browse) {
        BrowseRequest request;
        request.webServer = page.webServer;
        request.testingUrl = page.testingUrl;
        request.applicationRoot = project.ApplicationRoot();
        request.destinationFolder = project.DestinationFolder();
        if (m_host.browse)
            m_host.browse(request);
        else if (m_host.settings)
            SiteBrowser(*m_host.settings).Browse(request);
    }
}

} // namespace brimvale::generation
