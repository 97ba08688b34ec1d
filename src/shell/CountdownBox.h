#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// Modal results of the countdown box, as its callers compare them.
namespace DLLFormResult
{
constexpr int Ok = 1;     // the countdown ran out
constexpr int Cancel = 2; // the third button
constexpr int Yes = 6;    // the first button
constexpr int No = 7;     // the second button
} // namespace DLLFormResult

// The countdown of the box, free of any timer: Start, then one Tick per second.
class DLLCountdown
{
public:
    // Arms the countdown with n seconds; a period of 0 or less leaves it idle.
    void Start(int period);
    // One second passed. Returns true when the countdown has just reached 0.
    bool Tick();
    void Stop() { m_running = false; }

    int Remaining() const { return m_remaining; }
    bool Running() const { return m_running; }

    // original + " (Closing in " + n + "s)"
    static QString Caption(const QString& original, int seconds);

private:
    int m_remaining = 0;
    bool m_running = false;
};

// Layout and list rules of the box that need no window.
namespace DLLFormRules
{
constexpr int ClientWidth = 494;
constexpr int ButtonPanelHeight = 40;
constexpr int LabelMargin = 16;

// The larger of (message height + 36) and 50, plus the button panel.
int ClientHeight(int messageHeight, int buttonPanelHeight = ButtonPanelHeight);
} // namespace DLLFormRules

// A text with two or three named buttons and an optional countdown in the caption.
class TDLLForm : public QDialog
{
    Q_OBJECT

public:
    explicit TDLLForm(QWidget* parent = nullptr);
    ~TDLLForm() override;

    // Seconds of the countdown; 0 (no countdown) when the form is created. Read as the form
    // is shown.
    int Period() const { return m_period; }
    void SetPeriod(int seconds) { m_period = seconds; }
    // The caption before the countdown suffix; set when the countdown starts.
    const QString& OriginalCaption() const { return m_originalCaption; }

    // Caption, message and buttons (a comma list of two or three captions), then the size.
    void Prepare(const QString& caption, const QString& message, const QString& buttons);

    QLabel* Label1() const { return m_label1; }
    QWidget* ButtonPanel() const { return m_buttonPanel; }
    QPushButton* btn1() const { return m_btn1; }
    QPushButton* btn2() const { return m_btn2; }
    // Null once a two-button list has removed it.
    QPushButton* btnCancel() const { return m_btnCancel; }
    QTimer* Timer1() const { return m_timer1; }
    QWidget* Panel1() const { return m_panel1; }
    QPlainTextEdit* Memo1() const { return m_memo1; }
    QProgressBar* RzProgressBar1() const { return m_progressBar1; }
    const DLLCountdown& Countdown() const { return m_countdown; }

public slots:
    // One second of the countdown.
    void Timer1Timer();
    void done(int result) override;
    // Esc and the window manager's close: Cancel when the Cancel button is there, else nothing.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void LayoutControls(int messageHeight);

    QLabel* m_label1 = nullptr;
    QWidget* m_buttonPanel = nullptr;
    QPushButton* m_btn1 = nullptr;
    QPushButton* m_btn2 = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QTimer* m_timer1 = nullptr;
    QWidget* m_panel1 = nullptr;
    QPlainTextEdit* m_memo1 = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    DLLCountdown m_countdown;
    int m_period = 0;
    QString m_originalCaption;
};

// Shows the box modally and returns its result: DLLFormResult::Yes for the first button, No for
// the second, Cancel for the third, Ok when a countdown of `period` seconds (0: none) ran out.
// Without a parent the box belongs to the application's active window.
int ShowDLLForm(const QString& caption, const QString& message, const QString& buttons,
                int period = 0, QWidget* parent = nullptr);
