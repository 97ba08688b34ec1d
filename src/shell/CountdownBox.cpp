/*
 * Shows a modal message box with two or three buttons that can close itself after a number of
 * seconds. Prepare sets the texts and measures the message, and showEvent starts the countdown if
 * a period was set. From then on a one-second timer drives DLLCountdown, which only counts, while
 * the form updates the title and the progress bar. Buttons, Cancel and expiry all end in done(),
 * which stops the timer and passes on the result code.
 */
#include "shell/CountdownBox.h"

#include "platform/CommaText.h"
#include "platform/gui/HandlerGuard.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// DLLCountdown

void DLLCountdown::Start(int period)
{
    // Negative periods are clamped to 0, which leaves the countdown idle.
    m_remaining = std::max(period, 0);
    m_running = m_remaining > 0;
}

bool DLLCountdown::Tick()
{
    // Expiry is reported only once. After Start(3) the ticks leave 2, 1 and 0 and return false,
    // false, true; a fourth returns false because the countdown no longer runs.
    if (!m_running)
        return false;
    --m_remaining;
    if (m_remaining > 0)
        return false;
    m_remaining = 0;
    m_running = false;
    return true;
}

QString DLLCountdown::Caption(const QString& original, int seconds)
{
    return original + QStringLiteral(" (Closing in ") + QString::number(seconds) +
           QStringLiteral("s)");
}

// ---------------------------------------------------------------------------------------------
// DLLFormRules

int DLLFormRules::ClientHeight(int messageHeight, int buttonPanelHeight)
{
    // A message height of 0 gives 50 + 40 = 90 with the default panel, and 100 gives 136 + 40 =
    // 176. The minimum of 50 applies up to a message height of 14.
    return std::max(messageHeight + 36, 50) + buttonPanelHeight;
}

// ---------------------------------------------------------------------------------------------
// TDLLForm

TDLLForm::TDLLForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The window flags above ask for a title bar without the usual close button.
    setObjectName(QStringLiteral("DLLForm"));
    setModal(true);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps markup in a message literal, and matches the plain-text measurement in
    // Prepare.
    m_label1->setTextFormat(Qt::PlainText);

    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(m_panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_memo1 = new QPlainTextEdit(m_panel1);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setReadOnly(true);
    panelLayout->addWidget(m_memo1);
    m_progressBar1 = new QProgressBar(m_panel1);
    m_progressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    m_progressBar1->setFixedWidth(DLLFormRules::ClientWidth - 2 * DLLFormRules::LabelMargin);
    m_progressBar1->setTextVisible(false);
    panelLayout->addWidget(m_progressBar1);

    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(m_buttonPanel);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch(1);
    m_btn1 = new QPushButton(m_buttonPanel);
    m_btn1->setObjectName(QStringLiteral("btn1"));
    m_btn1->setDefault(true);
    buttons->addWidget(m_btn1);
    m_btn2 = new QPushButton(m_buttonPanel);
    m_btn2->setObjectName(QStringLiteral("btn2"));
    buttons->addWidget(m_btn2);
    m_btnCancel = new QPushButton(tr("Cancel"), m_buttonPanel);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);

    connect(m_btn1, &QPushButton::clicked, this, [this] { done(DLLFormResult::Yes); });
    connect(m_btn2, &QPushButton::clicked, this, [this] { done(DLLFormResult::No); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { done(DLLFormResult::Cancel); });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this,
            brimvale::platform::Guarded([this] { Timer1Timer(); }));

    // Needs the finished controls: it copies the progress bar's width, 494 - 2 * 16 = 462, to the
    // panel.
    FormCreate();
    LayoutControls(0);
}

TDLLForm::~TDLLForm() = default;

void TDLLForm::FormCreate()
{
    m_label1->clear();
    m_memo1->clear();
    m_panel1->setFixedWidth(m_progressBar1->width());
    m_period = 0;
}

void TDLLForm::LayoutControls(int messageHeight)
{
    const int width = DLLFormRules::ClientWidth;
    const int height = DLLFormRules::ClientHeight(messageHeight);
    const int labelWidth = width - 2 * DLLFormRules::LabelMargin;
    // The positions are set by hand, as the form itself has no layout. For a message height of 100
    // the label spans 16 to 116 and the button panel starts at 176 - 40 = 136.
    m_label1->setGeometry(DLLFormRules::LabelMargin, DLLFormRules::LabelMargin, labelWidth,
                          std::max(messageHeight, 0));
    m_panel1->move(DLLFormRules::LabelMargin, DLLFormRules::LabelMargin + messageHeight);
    m_buttonPanel->setGeometry(0, height - DLLFormRules::ButtonPanelHeight, width,
                               DLLFormRules::ButtonPanelHeight);
    setFixedSize(width, height);
}

void TDLLForm::Prepare(const QString& caption, const QString& message, const QString& buttons)
{
    setWindowTitle(caption);

    const int labelWidth = DLLFormRules::ClientWidth - 2 * DLLFormRules::LabelMargin;
    m_label1->setText(message);
    const QFontMetrics metrics(m_label1->font());
    // The rectangle has the label's width, so lines wrap as they will on screen, and is very tall
    // so that height doesn't limit the text.
    const QRect bounds = metrics.boundingRect(
        QRect(0, 0, labelWidth, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, message);
    const int messageHeight = message.isEmpty() ? 0 : bounds.height();

    // Hiding the panel also hides the memo and progress bar inside it.
    m_panel1->hide();
    m_progressBar1->hide();

    const QStringList entries = brimvale::platform::ParseCommaText(buttons);
    // Any count other than two or three leaves the button captions as they are.
    if (entries.size() == 2) {
        if (m_btnCancel) {
            // Deleting the button also takes it out of its layout. The pointer must become null
            // because reject() tests it to decide whether the box may be cancelled.
            delete m_btnCancel;
            m_btnCancel = nullptr;
        }
        m_btn1->setText(entries[0]);
        m_btn2->setText(entries[1]);
    } else if (entries.size() == 3) {
        m_btn1->setText(entries[0]);
        m_btn2->setText(entries[1]);
        if (m_btnCancel)
            m_btnCancel->setText(entries[2]);
    }

    LayoutControls(messageHeight);
}

void TDLLForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_btn1->setFocus();
    // The isActive test keeps a repeated show event from restarting a running countdown and from
    // saving a title that already has the suffix.
    if (m_period > 0 && !m_timer1->isActive()) {
        m_originalCaption = windowTitle();
        m_countdown.Start(m_period);
        m_progressBar1->setRange(0, m_period);
        m_progressBar1->setValue(m_period);
        setWindowTitle(DLLCountdown::Caption(m_originalCaption, m_countdown.Remaining()));
        m_timer1->start();
    }
}

void TDLLForm::Timer1Timer()
{
    // A tick that arrives while the countdown is idle just stops the timer.
    if (!m_countdown.Running()) {
        m_timer1->stop();
        return;
    }
    const bool finished = m_countdown.Tick();
    m_progressBar1->setValue(m_countdown.Remaining());
    // Leaves before the title is updated, so a period of 3 shows 3s, 2s and 1s, then closes with
    // Ok without showing 0s.
    if (finished) {
        done(DLLFormResult::Ok);
        return;
    }
    setWindowTitle(DLLCountdown::Caption(m_originalCaption, m_countdown.Remaining()));
}

void TDLLForm::done(int result)
{
    // Stopped before the base class ends the dialog, so no later tick can replace the chosen
    // result.
    m_timer1->stop();
    m_countdown.Stop();
    QDialog::done(result);
}

void TDLLForm::reject()
{
    // QDialog routes Esc here; ignoring it without a Cancel button keeps the box open until a
    // button or the countdown ends it.
    if (m_btnCancel)
        done(DLLFormResult::Cancel);
}

// ---------------------------------------------------------------------------------------------

int ShowDLLForm(const QString& caption, const QString& message, const QString& buttons, int period,
                QWidget* parent)
{
    if (!parent)
        parent = QApplication::activeWindow();
    TDLLForm form(parent);
    form.Prepare(caption, message, buttons);
    // Must precede exec(), since showEvent reads the period.
    form.SetPeriod(period);
    return form.exec();
}
