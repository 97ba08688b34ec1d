#pragma once

#include "engine/BVPFwd.h"
#include "generation/SiteBrowser.h"
#include "platform/gui/MessageService.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::generation
{

// The progress console of a run as the generate command drives it.
class GenerationConsole
{
public:
    virtual ~GenerationConsole() = default;
    // The window the project's ProgressWindow points to while the run lasts.
    virtual QObject* Window() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void Show() = 0;
    // One line; an error line is shown with the "Error: " prefix and keeps the console open.
    virtual void AddLine(const QString& text, bool error) = 0;
    virtual bool HasError() const = 0;
    // Whether a line warned ("Warning: ..."): the run went on, and the console stays open.
    virtual bool HasWarning() const { return false; }
    // Set by the console's Cancel.
    virtual bool Aborted() const = 0;
    // After a run that did not end cleanly: the button reads "Close" and is enabled, and the
    // task-bar progress is cleared.
    virtual void SetCloseButton() = 0;
    virtual void ClearProgress() = 0;
    // The console's Cancel, as the developer's click on it while the run lasts.
    virtual void Cancel() {}
};

// What the Generate page holds when a run starts.
struct GeneratePageValues {
    QString templateFile;      // TemplateFileOpenEdit, as typed
    QString applicationRoot;   // edAppRoot
    QString destinationFolder; // BrowEditDestFolder
    QString outputFileExt;     // EditOutFileExt
    bool browse = false;       // chkbxBrowse
    int webServer = 0;         // rgWebServer
    QString testingUrl;        // edTestingURL
};

// The stop of a run by the abort check; the road ends silently.
class GenerationAborted : public std::runtime_error
{
public:
    GenerationAborted() : std::runtime_error("Generation aborted by user.") {}
};

// The workbench around the generate command: the pages it reads and focuses, the questions
// the user may silence, and the steps of a run that other parts of the program perform.
struct GenerateHost {
    // The settings store (the dialog's placement, the local web server's settings).
    platform::SettingsStore* settings = nullptr;
    std::function<GeneratePageValues()> pageValues;
    // BtnGenerate, disabled while a run lasts.
    QPointer<QWidget> generateButton;
    // The show-again flags (true: still shown) and a question through the shared box (nullopt
    // when silenced, else the modal result).
    std::function<bool(int id)> showAgainFlag;
    std::function<std::optional<int>(int id, MsgDlgType type, const QString& text,
                                     MsgDlgButtons buttons)>
        askShowAgain;
    // Brings the upload-folder edit forward and focuses it.
    std::function<void()> focusUploadFolder;
    // Brings the Security tab forward (when the settings pages show) and focuses the control.
    std::function<void(const QString& control)> focusSecurity;
    // The file-selection dialog; true when confirmed. Default: TfrmGenerate.
    std::function<bool()> selectFiles;
    // The output folders and their rights below the root; the error text, empty when done.
    std::function<QString(const QString& root)> prepareFolders;
    // The stored definition of a view ("SHOW"); throws or gives empty text when unknown.
    std::function<QString(const QString& view)> viewSql;
    // The engine's output files and generation script (default: the engine's own).
    std::function<void()> updateOutputFiles;
    std::function<QString()> createScript;
    std::function<std::unique_ptr<GenerationConsole>()> createConsole;
    // The node run of the script, waited for while the UI keeps running. A run that failed
    // leaves an error line on the console; the post-steps then do not run.
    std::function<void(GenerationConsole& console, const QString& script)> runNode;
    // The stylesheet, bundle and minify steps; checkAborted after each.
    std::function<void(GenerationConsole& console, const std::function<void()>& checkAborted)>
        runPostSteps;
    // Opens the generated site. Default: SiteBrowser over the settings store, when given.
    std::function<void(const BrowseRequest& request)> browse;
    // How long a clean run's console stays before it closes itself.
    int closeDelayMilliseconds = 2000;
};

// The generate command: checks the project, pushes the Generate page's paths into it,
// prepares the folders, lets the developer choose the output files (from the button only),
// runs the generation script in the console, the post-steps, closes the console after a clean
// run and opens the site. One run at a time: a request while one is active is refused.
class GenerateCommand : public QObject
{
    Q_OBJECT

public:
    GenerateCommand(BVPPtr engine, GenerateHost host, QObject* parent = nullptr);
    ~GenerateCommand() override;

    // The Generate button: the full road with the file-selection dialog. Engine and other
    // errors go to the error box; an abort ends silently.
    void BtnGenerateClick();
    // Generate All (F9): "GenAll" true for the run, false afterwards whatever happened; no
    // dialog; every error silent.
    void dxBarBtnGenerateAllClick();
    // Generate Last (Ctrl+F9): the selection stored by the last dialog; every error silent.
    void dxBarBtnGenerateLastClick();
    // Between post-steps: a cancelled run writes "Generation aborted by user." and ends.
    void CheckGenerationAborted();

    bool Running() const { return m_running; }
    GenerationConsole* ProgressForm() const { return m_console.get(); }
    // Closes the console of the last run (the user's "Close").
    void CloseConsole();

    // The main window's close. True when no run lasts. While one does, the user is asked
    // whether to cancel it: No (or the box closed) keeps the window and the run; Yes cancels
    // the run as the console's Cancel does, so that it ends in order (its stopped pages
    // cleaned up, the destination's lock released), and `closeAgain` runs once it has ended.
    // False in both cases: the window stays until then.
    bool CanClose(const std::function<void()>& closeAgain);
    static QString CloseDuringRunQuestion();

signals:
    // The road has ended, however it ended.
    void RunEnded();

private:
    // Runs the road; throws what the road throws but GenerationAborted.
    void Road(bool interactive);
    bool Checks(bool interactive);

    BVPPtr m_engine;
    GenerateHost m_host;
    std::unique_ptr<GenerationConsole> m_console;
    bool m_running = false;
};

} // namespace brimvale::generation
