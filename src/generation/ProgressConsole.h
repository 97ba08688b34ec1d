#pragma once

#include "engine/BVPFwd.h"
#include "engine/ProgressSink.h"
#include "generation/ConsoleText.h"
#include "generation/ConsoleView.h"
#include "generation/TaskbarProgress.h"

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

class QProgressBar;
class QPushButton;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::generation
{

class ExecuteThread;

// The progress console of a generation run: shows the run's lines in colour, drives the
// progress bar from the markers in the output, recognises error lines and lets the developer
// cancel the run. It stays on top and is shown without blocking.
class TProgressForm : public QWidget, public ConsoleOutput, public engine::ProgressSink
{
    Q_OBJECT

public:
    explicit TProgressForm(QWidget* parent = nullptr);
    ~TProgressForm() override;

    // The engine whose abort flag a cancel sets, and the worker whose child it stops.
    void SetEngine(BVPPtr engine) { m_engine = std::move(engine); }
    void SetWorker(ExecuteThread* worker);
    void SetTaskbar(TaskbarProgress* taskbar) { m_taskbar = taskbar; }
    // The settings store that keeps the window's position and size ("ProgressForm"): applied
    // now, written when the window closes.
    void SetPlacementStore(platform::SettingsStore* store);

    QProgressBar* ProgressBar1() const { return m_progressBar; }
    ConsoleView* Memo1() const { return m_memo; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    bool HasError() const { return m_hasError; }
    // Whether a line of the run warned ("Warning: ...").
    bool HasWarning() const { return m_hasWarning; }
    bool Aborted() const { return m_aborted; }

    // Adds one line (see ParseConsoleLine) and lets pending events run.
    void AddMessageToConsole(const QString& text, TFontType kind) override;
    // The line handed over by the worker (ConsoleMessage), as a normal line; then cleared.
    void AddMessageToConsole();
    QString ConsoleMessage() const { return m_consoleMessage; }
    void SetConsoleMessage(const QString& text) { m_consoleMessage = text; }
    // Lines of the worker, as normal lines, added together.
    void AddLines(const QStringList& lines);
    // Lines the worker already parsed, as normal lines.
    void AddParsedLines(const QList<ConsoleLine>& lines);
    // A line sent by another process: UTF-16 data of `bytes` bytes; a negative tag marks an
    // error line. A null pointer is ignored.
    void AddMessage(const char16_t* data, qsizetype bytes, qint32 tag);
    // The engine's reports during a run (its ProgressWindow).
    void AddProgressLine(const QString& text, bool error) override
    {
        AddMessageToConsole(text, error ? TFontType::ftError : TFontType::ftNormal);
    }
    void SetProgressPercent(int percent) override { SetProgress(percent); }
    // Clamped to 0..100; 100 clears the task-bar progress.
    void SetProgress(int percent);
    void btnCancelClick();
    // After the run: the button turns into "Close" (and the run is over, see SetRunning).
    void SetCloseButton();
    // While a run goes, from its start to its end, a request to close the window is ignored:
    // Cancel stops the run.
    void SetRunning(bool running) { m_running = running; }
    bool IsRunning() const { return m_running; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Lines of the worker are queued (shown within a tenth of a second); the others at once.
    void Append(const std::vector<std::pair<ConsoleLine, TFontType>>& lines, bool queued);

    QProgressBar* m_progressBar;
    ConsoleView* m_memo;
    QPushButton* m_btnCancel;
    BVPPtr m_engine;
    QPointer<ExecuteThread> m_worker;
    TaskbarProgress* m_taskbar = nullptr;
    platform::SettingsStore* m_placementStore = nullptr;
    QString m_consoleMessage;
    bool m_hasError = false;
    bool m_hasWarning = false;
    bool m_aborted = false;
    bool m_running = false;
};

} // namespace brimvale::generation
