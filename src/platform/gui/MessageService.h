#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// Every message box of the program goes through one service. The shell installs the service
// that shows real windows at start-up; tests install a RecordingMessageService, answer from a
// queue and read back the exact texts, icons and buttons that were asked for.

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// The buttons in their creation order (Yes, No, OK, Cancel, Abort, Retry, Ignore, All, Help).
enum class MsgDlgButton : unsigned {
    Yes = 0x001,
    No = 0x002,
    OK = 0x004,
    Cancel = 0x008,
    Abort = 0x010,
    Retry = 0x020,
    Ignore = 0x040,
    All = 0x080,
    Help = 0x100,
};
Q_DECLARE_FLAGS(MsgDlgButtons, MsgDlgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgDlgButtons)

inline constexpr MsgDlgButtons mbOK = MsgDlgButton::OK;
inline constexpr MsgDlgButtons mbYesNo = MsgDlgButtons(MsgDlgButton::Yes) | MsgDlgButton::No;
inline constexpr MsgDlgButtons mbYesNoCancel = mbYesNo | MsgDlgButton::Cancel;
inline constexpr MsgDlgButtons mbOKCancel = MsgDlgButtons(MsgDlgButton::OK) | MsgDlgButton::Cancel;
inline constexpr MsgDlgButtons mbAbortRetryIgnore =
    MsgDlgButtons(MsgDlgButton::Abort) | MsgDlgButton::Retry | MsgDlgButton::Ignore;

// Modal results of a message box. Closing the box by its close box gives mrCancel.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
};

// The buttons of a set in creation order.
std::vector<MsgDlgButton> createdButtons(MsgDlgButtons buttons);
// The modal result of a button; Help has none (mrNone: it leaves the box open).
int buttonResult(MsgDlgButton button);
// The standard caption: "&Yes", "&No", "OK", "Cancel", "Abort", "&Retry", "&Ignore", "&All",
// "&Help".
QString standardButtonCaption(MsgDlgButton button);

// Substitutes the arguments for %s / %d / %u / %x / %f placeholders in order and "%%" by "%".
// A placeholder without an argument stays as written.
QString formatMessageText(const QString& format, const QStringList& args);

// Where a request comes from: the platform's standard message dialog (ShowError, AskYesNo, ...)
// or the program's own message box (ThvMessageBoxDlg).
enum class MessageOrigin { StandardDialog, MessageBox };

struct MessageRequest;

// Something that can show a request as a window (the shell's message box). A request that
// carries a presenter is shown by it; the service decides whether a window appears at all.
class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    virtual int present(MessageRequest& request) = 0;
};

struct MessageRequest {
    MessageOrigin origin = MessageOrigin::StandardDialog;
    QString caption; // empty: the application title
    QString text;    // shown exactly as given (no placeholder substitution here)
    MsgDlgType type = MsgDlgType::Information;
    MsgDlgButtons buttons = MsgDlgButton::OK;
    int defaultButton = 0;    // creation index of the button that gets the focus
    QStringList buttonTitles; // entry i renames the i-th created button
    bool html = false;
    bool showAgainBox = false; // adds the "Don't show again" check box
    bool showAgain = true;     // in: box unticked when true; out: false when the user ticked it
    int helpContext = 0;
    std::function<void()> onHelp;          // the Help button; the box stays open
    MessagePresenter* presenter = nullptr; // the message box that asked, when it did
};

class MessageService
{
public:
    virtual ~MessageService() = default;
    // Shows the request and returns its modal result; may write request.showAgain.
    virtual int execute(MessageRequest& request) = 0;
};

// The process-wide service. Until something is installed, a built-in service shows requests
// with a presenter through it and the others in a standard Qt message box.
MessageService& messages();
// Installs a service (not owned); nullptr restores the built-in one.
void setMessageService(MessageService* service);

// Records every request and answers from a queue. Without a queued answer it answers with the
// result of the default button (or mrOk when that button has no result / there are none).
class RecordingMessageService : public MessageService
{
public:
    struct Answer {
        int result = mrOk;
        bool tickDontShowAgain = false; // acts only when the request shows the check box
    };

    int execute(MessageRequest& request) override;

    void answer(int result, bool tickDontShowAgain = false);
    const std::vector<MessageRequest>& requests() const { return m_requests; }
    int count() const { return static_cast<int>(m_requests.size()); }
    const MessageRequest& last() const { return m_requests.back(); }
    QStringList texts() const;
    void clear();
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

private:
    std::vector<MessageRequest> m_requests;
    std::deque<Answer> m_answers;
};

// Installs a service for the lifetime of the object and restores the previous one after it.
class ScopedMessageService
{
public:
    explicit ScopedMessageService(MessageService& service);
    ~ScopedMessageService();
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

private:
    MessageService* m_previous;
};

// The application's title: the caption of every message box and dialog without one of its
// own. Kept here rather than as Qt's application display name, which the window system would
// append to every window's caption.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The platform's standard message dialog, through the same service.
int ShowMessageDialog(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                      int defaultButton = 0, const QString& caption = {});
void ShowMessage(const QString& text); // custom type (no icon), OK
void ShowError(const QString& text);
void ShowInformation(const QString& text);
void ShowWarning(const QString& text);
// Confirmation with Yes and No; returns mrYes, mrNo or mrCancel (close box).
int AskYesNo(const QString& text, int defaultButton = 0,
             MsgDlgType type = MsgDlgType::Confirmation);
// Confirmation with Yes, No and Cancel; returns mrYes, mrNo or mrCancel.
int AskYesNoCancel(const QString& text, int defaultButton = 0,
                   MsgDlgType type = MsgDlgType::Confirmation);
// Confirmation with OK and Cancel; returns mrOk or mrCancel.
int AskOKCancel(const QString& text, int defaultButton = 0,
                MsgDlgType type = MsgDlgType::Confirmation);
