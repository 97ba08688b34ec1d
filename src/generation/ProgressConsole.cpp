/*
 * Shows a generation run's output and lets the user stop it. Lines from the worker are queued in
 * the console view in batches, while single messages appear at once and let pending events run;
 * both pass through one routine that splits text from progress and records errors and warnings.
 * Cancelling and closing share two flags: one says that a run is going on and blocks closing, the
 * other says that the run was aborted and makes the next click close the window.
 */
#include "generation/ProgressConsole.h"

#include "engine/BVP.h"
#include "generation/ExecuteThread.h"
#include "platform/PlatformError.h"
#include "platform/gui/WindowDecorations.h"
#include "platform/gui/WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brimvale::generation
{

namespace
{

const QString AbortedText = QStringLiteral("Generation aborted by user.");

} // namespace

TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, platform::NoTitleBarButtons | Qt::WindowStaysOnTopHint),
      m_progressBar(new QProgressBar), m_memo(new ConsoleView),
      m_btnCancel(new QPushButton(tr("Cancel")))
{
    setObjectName(QStringLiteral("ProgressForm"));
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_memo->Clear();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    // The three widgets were created without a parent. Because this layout belongs to the form,
    // adding them to it makes them the form's children, and the form deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
    setMinimumSize(620, 440);
    resize(620, 440);
    // Centred until a stored placement says otherwise.
    platform::CentreOnScreen(this);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TProgressForm::~TProgressForm() = default;

// The store is not owned and closeEvent writes through it, so it must outlive the form or be
// replaced by null first. Null turns off both restoring and saving.
void TProgressForm::SetPlacementStore(platform::SettingsStore* store)
{
    m_placementStore = store;
    if (store)
        platform::RestoreWindowPlacement(*store, QStringLiteral("ProgressForm"), this,
                                         platform::PlacementScope::PositionAndSize);
}

void TProgressForm::SetWorker(ExecuteThread* worker)
{
    // Without this, a worker that was replaced would keep adding its lines here, and setting the
    // same worker twice would show each line twice.
    if (m_worker)
        m_worker->disconnect(this);
    m_worker = worker;
    if (!worker)
        return;
    worker->SetConsoleLines(true);
    // Naming the form as context ends the connection when the form goes, and a signal emitted in
    // another thread is handled in the form's own.
    connect(worker, &ExecuteThread::ConsoleLinesRead, this,
            [this](const QList<ConsoleLine>& lines) { AddParsedLines(lines); });
    // Queued rows are shown with a delay, so the last ones are pushed out as soon as the worker
    // ends.
    connect(worker, &ExecuteThread::Finished, this, [this] { m_memo->Flush(); });
}

void TProgressForm::Append(const std::vector<std::pair<ConsoleLine, TFontType>>& lines, bool queued)
{
    std::vector<ConsoleView::Line> rows;
    rows.reserve(lines.size());
    // The bar repaints at once on every change of its text: a batch shows its last value only.
    int progress = -1;
    for (const auto& [line, kind] : lines) {
        // Progress is read before the check for empty text, so a line that holds nothing but a
        // marker moves the bar without adding a row. A batch with 10, 40 and 70 sets the bar once,
        // to 70.
        if (line.progress >= 0)
            progress = line.progress;
        if (line.text.isEmpty())
            continue;
        // An error line that also starts with "Warning: " counts as an error alone. Both flags
        // stay set for the life of the form.
        if (line.error)
            m_hasError = true;
        else if (line.text.startsWith(QLatin1String("Warning: ")))
            m_hasWarning = true;
        // The parsed error mark decides the colour first. Of the caller's kinds only ftSuccess has
        // an effect; with any other, a line not marked as an error is shown as normal.
        rows.push_back({line.text, line.error
                                       ? TFontType::ftError
                                       : (kind == TFontType::ftSuccess ? TFontType::ftSuccess
                                                                       : TFontType::ftNormal)});
    }
    if (progress >= 0)
        SetProgress(progress);
    if (queued)
        m_memo->Queue(std::move(rows));
    else
        m_memo->Append(rows);
}

void TProgressForm::AddMessageToConsole(const QString& text, TFontType kind)
{
    Append({{ParseConsoleLine(text, kind), kind}}, false);
    // Events handled here can include a click on Cancel or more worker lines, so the form's state
    // may have changed by the time this returns.
    QCoreApplication::processEvents();
}

void TProgressForm::AddMessageToConsole()
{
    if (m_consoleMessage.isEmpty())
        return;
    // The message is copied and cleared before it is added, because adding it runs events. A
    // nested call then finds nothing to add instead of showing the same line again.
    const QString text = m_consoleMessage;
    m_consoleMessage.clear();
    AddMessageToConsole(text, TFontType::ftNormal);
}

void TProgressForm::AddLines(const QStringList& lines)
{
    std::vector<std::pair<ConsoleLine, TFontType>> parsed;
    parsed.reserve(size_t(lines.size()));
    for (const QString& text : lines)
        if (!text.isEmpty())
            parsed.emplace_back(ParseConsoleLine(text, TFontType::ftNormal), TFontType::ftNormal);
    Append(parsed, true);
}

void TProgressForm::AddParsedLines(const QList<ConsoleLine>& lines)
{
    std::vector<std::pair<ConsoleLine, TFontType>> parsed;
    parsed.reserve(size_t(lines.size()));
    for (const ConsoleLine& line : lines)
        parsed.emplace_back(line, TFontType::ftNormal);
    Append(parsed, true);
}

void TProgressForm::AddMessage(const char16_t* data, qsizetype bytes, qint32 tag)
{
    if (!data)
        return;
    AddMessageToConsole(CopyDataText(data, bytes),
                        tag < 0 ? TFontType::ftError : TFontType::ftNormal);
}

void TProgressForm::SetProgress(int percent)
{
    const int value = std::clamp(percent, 0, 100);
    // A progress bar showing its text repaints at once on every change; with updates off for
    // the change it asks for an ordinary update instead, which the next paint takes with the
    // console's own.
    m_progressBar->setUpdatesEnabled(false);
    m_progressBar->setValue(value);
    m_progressBar->setUpdatesEnabled(true);
    if (m_taskbar) {
        m_taskbar->SetProgressValue(value, 100);
        // After the clamp this means exactly 100: a report of 150 sets the task bar to 100 and
        // then clears it.
        if (value > 99)
            m_taskbar->SetNoProgress();
    }
}

void TProgressForm::SetCloseButton()
{
    m_running = false;
    m_btnCancel->setText(tr("Close"));
    m_btnCancel->setEnabled(true);
}

void TProgressForm::btnCancelClick()
{
    if (m_aborted) {
        close();
        return;
    }
    // Disabled until the abort is settled, since the messages added below let events run and a
    // second click could otherwise start this again.
    m_btnCancel->setEnabled(false);
    if (m_engine)
        m_engine->SetAborted(true);
    if (m_worker && m_worker->Running()) {
        if (m_worker->KillProcess()) {
            // The order matters: the child is killed first, then the worker is told to stop and
            // waited for, so its thread has ended before the abort is reported.
            m_worker->Stop();
            m_worker->WaitFor();
            AddMessageToConsole(AbortedText, TFontType::ftError);
        } else {
            AddMessageToConsole(tr("Failed to abort generation."), TFontType::ftError);
        }
        // Done after a failed kill too. The button works again, and with m_aborted set the next
        // click takes the first branch and closes.
        SetCloseButton();
        m_aborted = true;
        if (m_taskbar)
            m_taskbar->SetNoProgress();
        return;
    }
    if (!m_worker || !m_worker->HasRun() || m_worker->Terminated()) {
        close();
        return;
    }
    // Between two steps: the run stops at its next abort check, which turns the button into
    // "Close".
    m_aborted = true;
}

void TProgressForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::RemoveTitleBarButtons(this);
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    // The worker is asked as well as the flag, because SetCloseButton clears the flag even when
    // the child could not be killed.
    if (m_running || (m_worker && m_worker->Running())) {
        event->ignore(); // a run is stopped by Cancel only
        return;
    }
    if (m_placementStore) {
        // An exception must not leave a Qt event handler, so a failed save ends here.
        try {
            platform::SaveWindowPlacement(*m_placementStore, QStringLiteral("ProgressForm"), this);
        } catch (const platform::PlatformError&) {
            // The placement stays as stored before; the window still closes.
        }
    }
    QWidget::closeEvent(event);
}

} // namespace brimvale::generation
