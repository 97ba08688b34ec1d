/*
 * Shows a generation run as a coloured, read-only log with a progress bar and one button that
 * first cancels and later closes. Output arrives in batches through the worker's LinesRead signal
 * or as single messages; both ways end in Append, which moves the bar and writes the text. A
 * cancel flags the engine, then kills the worker's child process and waits for the worker before
 * the button becomes "Close". m_aborted records that a cancel was asked for, so the next click
 * only closes the window.
 */
#include "generation/progressfrm.h"

#include "engine/BVP.h"
#include "generation/ExecuteThread.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace brimvale::generation
{

namespace
{

const QString AbortedText = QStringLiteral("Generation aborted by user.");

QTextCharFormat KindFormat(const QFont& font, TFontType kind)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(TProgressForm::KindColour(kind));
    return format;
}

} // namespace

QColor TProgressForm::KindColour(TFontType kind)
{
    switch (kind) {
    case TFontType::ftError:
        return Qt::red;
    case TFontType::ftSuccess:
        return Qt::darkGreen;
    case TFontType::ftNormal:
        break;
    }
    return Qt::black;
}

// CustomizeWindowHint with the title alone leaves the title bar without a close button, so the
// button below is the form's own way out.
TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      m_progressBar(new QProgressBar), m_memo(new QPlainTextEdit),
      m_btnCancel(new QPushButton(tr("Cancel")))
{
    setObjectName(QStringLiteral("ProgressForm"));
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setUndoRedoEnabled(false);
    m_memo->clear();
    const QFont font = m_memo->font();
    m_errorFont = KindFormat(font, TFontType::ftError);
    m_successFont = KindFormat(font, TFontType::ftSuccess);
    m_normalFont = KindFormat(font, TFontType::ftNormal);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_memo, 1);
    layout->addLayout(buttons);
    setMinimumSize(620, 440);
    resize(620, 440);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::SetWorker(ExecuteThread* worker)
{
    // The previous worker is unhooked first, so its lines cannot mix with those of the new one; a
    // null worker only detaches.
    if (m_worker)
        m_worker->disconnect(this);
    m_worker = worker;
    if (worker)
        connect(worker, &ExecuteThread::LinesRead, this,
                [this](const QStringList& lines) { AddLines(lines); });
}

void TProgressForm::Append(const ConsoleLine& line, TFontType kind)
{
    // A negative progress means the line carries none. A line with progress but no text moves the
    // bar and adds nothing to the log.
    if (line.progress >= 0)
        SetProgress(line.progress);
    if (line.text.isEmpty())
        return;
    const QTextCharFormat* format = &m_normalFont;
    if (line.error) {
        format = &m_errorFont;
        m_hasError = true;
    } else if (kind == TFontType::ftSuccess) {
        format = &m_successFont;
    }
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, so a new block here would leave a blank first line.
    if (!m_memo->document()->isEmpty())
        cursor.insertBlock();
    QString text = line.text;
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    cursor.insertText(text, *format);
}

// Processing events repaints the log during long work on this thread, but it also delivers clicks:
// a cancel may have been handled by the time this returns.
void TProgressForm::AddMessageToConsole(const QString& text, TFontType kind)
{
    Append(ParseConsoleLine(text, kind), kind);
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
}

void TProgressForm::AddMessageToConsole()
{
    if (m_consoleMessage.isEmpty())
        return;
    const QString text = m_consoleMessage;
    // Cleared before the call below, because that call processes events and could lead back here
    // with the same text still stored.
    m_consoleMessage.clear();
    AddMessageToConsole(text, TFontType::ftNormal);
}

// Scrolls once for the whole batch and processes no events, unlike AddMessageToConsole.
void TProgressForm::AddLines(const QStringList& lines)
{
    for (const QString& text : lines)
        if (!text.isEmpty())
            Append(ParseConsoleLine(text, TFontType::ftNormal), TFontType::ftNormal);
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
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
    // Values out of range are clamped: 130 shows as 100, which also removes the taskbar progress.
    const int value = std::clamp(percent, 0, 100);
    m_progressBar->setValue(value);
    if (m_taskbar) {
        m_taskbar->SetProgressValue(value, 100);
        if (value > 99)
            m_taskbar->SetNoProgress();
    }
}

void TProgressForm::SetCloseButton()
{
    m_btnCancel->setText(tr("Close"));
    m_btnCancel->setEnabled(true);
}

void TProgressForm::btnCancelClick()
{
    if (m_aborted) {
        close();
        return;
    }
    m_btnCancel->setEnabled(false);
    if (m_engine)
        m_engine->SetAborted(true);
    if (m_worker && m_worker->Running()) {
        if (m_worker->KillProcess()) {
            // The child is killed before the wait, which blocks this thread until the worker has
            // ended; only then is the abort reported.
            m_worker->Stop();
            m_worker->WaitFor();
            AddMessageToConsole(AbortedText, TFontType::ftError);
        } else {
            AddMessageToConsole(tr("Failed to abort generation."), TFontType::ftError);
        }
        SetCloseButton();
        m_aborted = true;
        if (m_taskbar)
            m_taskbar->SetNoProgress();
        return;
    }
    // With no worker, one that has not run or one already terminated, there is nothing to stop, so
    // the click closes the form at once.
    if (!m_worker || !m_worker->HasRun() || m_worker->Terminated()) {
        close();
        return;
    }
    // Between two steps: the run stops at its next abort check, which turns the button into
    // "Close".
    m_aborted = true;
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    if (m_worker && m_worker->Running())
        event->ignore(); // a running child is stopped by Cancel only
    else
        QWidget::closeEvent(event);
}

} // namespace brimvale::generation
