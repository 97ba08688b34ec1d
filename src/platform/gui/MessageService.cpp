/*
 * Builds message requests and hands them to the current service: the one in g_service, or the
 * built-in one while that pointer is null. The built-in service passes a request to its presenter
 * or builds a QMessageBox, then maps the clicked button back to a modal result. Default-button
 * indexes and replacement titles count positions in the list made by createdButtons, so both
 * depend on its order. The recording service opens no window and answers from a queue. Installed
 * services are not owned and must stay alive while g_service points to them.
 */
#include "platform/gui/MessageService.h"

#include "platform/gui/HandlerGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <array>

namespace
{

// This order, not the order in which a caller combines flags, gives each button its index: Yes, No
// and Cancel become 0, 1 and 2. A button missing from this table would never be created.
constexpr std::array<MsgDlgButton, 9> kButtonOrder = {
    MsgDlgButton::Yes,    MsgDlgButton::No,    MsgDlgButton::OK,
    MsgDlgButton::Cancel, MsgDlgButton::Abort, MsgDlgButton::Retry,
    MsgDlgButton::Ignore, MsgDlgButton::All,   MsgDlgButton::Help,
};

QMessageBox::Icon iconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QMessageBox::Warning;
    case MsgDlgType::Error:
        return QMessageBox::Critical;
    case MsgDlgType::Information:
        return QMessageBox::Information;
    case MsgDlgType::Confirmation:
        return QMessageBox::Question;
    case MsgDlgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

// Used until the shell installs its own service: requests of a message box go to that box,
// the others to a standard Qt message box.
class BuiltinMessageService : public MessageService
{
public:
    int execute(MessageRequest& request) override
    {
        // The presenter is asked before the check for a QApplication, so that check does not limit
        // requests that carry one.
        if (request.presenter)
            return request.presenter->present(request);
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return mrCancel; // no widgets in this process: nobody can answer

        // The replacement of line ends works on a copy, so request.text keeps its own.
        QMessageBox box(iconOf(request.type),
                        request.caption.isEmpty() ? ApplicationTitle() : request.caption,
                        QString(request.text).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                        QMessageBox::NoButton, QApplication::activeWindow());
        box.setTextFormat(request.html ? Qt::RichText : Qt::PlainText);
        const std::vector<MsgDlgButton> created = createdButtons(request.buttons);
        std::vector<std::pair<QPushButton*, int>> results;
        for (size_t i = 0; i < created.size(); ++i) {
            // A title list may be shorter than the button list: one title for Yes and No renames
            // Yes, and No keeps its standard caption.
            const QString caption = int(i) < request.buttonTitles.size()
                                        ? request.buttonTitles.at(int(i))
                                        : standardButtonCaption(created[i]);
            const bool help = created[i] == MsgDlgButton::Help;
            QPushButton* button =
                box.addButton(caption, help ? QMessageBox::HelpRole : QMessageBox::AcceptRole);
            if (help && request.onHelp) {
                auto onHelp = request.onHelp;
                // Drops the connection made by addButton, through which a click would close the
                // box; afterwards a click only runs the handler.
                button->disconnect();
                QObject::connect(button, &QPushButton::clicked, &box,
                                 brimvale::platform::Guarded([onHelp] { onHelp(); }));
            }
            results.emplace_back(button, buttonResult(created[i]));
            if (int(i) == request.defaultButton)
                box.setDefaultButton(button);
        }
        if (request.showAgainBox) {
            auto* check = new QCheckBox(QStringLiteral("Don't show again"), &box);
            // The tick means the opposite of showAgain, so the value is inverted here and again
            // when it is read back.
            check->setChecked(!request.showAgain);
            box.setCheckBox(check);
        }
        box.exec();
        // Without the check box, showAgain keeps the value the caller gave it.
        if (box.checkBox())
            request.showAgain = !box.checkBox()->isChecked();
        for (const auto& [button, result] : results) {
            // Help without a handler does close the box, but its result is mrNone; callers get
            // mrCancel in its place.
            if (box.clickedButton() == button)
                return result == mrNone ? mrCancel : result;
        }
        return mrCancel;
    }
};

BuiltinMessageService& builtinService()
{
    static BuiltinMessageService service;
    return service;
}

// Null stands for the built-in service.
MessageService* g_service = nullptr;

} // namespace

namespace
{
QString& StoredApplicationTitle()
{
    // Constructed on first use, so the title can be set or read even while other static objects
    // are being initialised.
    static QString title;
    return title;
}
} // namespace

void SetApplicationTitle(const QString& title)
{
    StoredApplicationTitle() = title;
}

QString ApplicationTitle()
{
    const QString& title = StoredApplicationTitle();
    // Setting an empty title therefore goes back to Qt's application name.
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

std::vector<MsgDlgButton> createdButtons(MsgDlgButtons buttons)
{
    std::vector<MsgDlgButton> result;
    for (MsgDlgButton button : kButtonOrder) {
        if (buttons.testFlag(button))
            result.push_back(button);
    }
    return result;
}

int buttonResult(MsgDlgButton button)
{
    switch (button) {
    case MsgDlgButton::Yes:
        return mrYes;
    case MsgDlgButton::No:
        return mrNo;
    case MsgDlgButton::OK:
        return mrOk;
    case MsgDlgButton::Cancel:
        return mrCancel;
    case MsgDlgButton::Abort:
        return mrAbort;
    case MsgDlgButton::Retry:
        return mrRetry;
    case MsgDlgButton::Ignore:
        return mrIgnore;
    case MsgDlgButton::All:
        return mrAll;
    case MsgDlgButton::Help:
        break;
    }
    return mrNone;
}

QString standardButtonCaption(MsgDlgButton button)
{
    switch (button) {
    case MsgDlgButton::Yes:
        return QStringLiteral("&Yes");
    case MsgDlgButton::No:
        return QStringLiteral("&No");
    case MsgDlgButton::OK:
        return QStringLiteral("OK");
    case MsgDlgButton::Cancel:
        return QStringLiteral("Cancel");
    case MsgDlgButton::Abort:
        return QStringLiteral("Abort");
    case MsgDlgButton::Retry:
        return QStringLiteral("&Retry");
    case MsgDlgButton::Ignore:
        return QStringLiteral("&Ignore");
    case MsgDlgButton::All:
        return QStringLiteral("&All");
    case MsgDlgButton::Help:
        return QStringLiteral("&Help");
    }
    return {};
}

// Scans once from left to right, so placeholders inside an inserted argument are not expanded.
// Only a letter directly after the percent sign counts, in either case; "%5d" stays as written.
// With the single argument "3", "%d of %s" becomes "3 of %s".
QString formatMessageText(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size());
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A percent sign at the very end has no conversion letter after it and is copied.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar conversion = format.at(i + 1);
        if (conversion == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (QStringLiteral("sdufxg").contains(conversion.toLower()) && next < args.size()) {
            out += args.at(next++);
            ++i;
        } else {
            // Only the percent sign is copied; the character after it takes its own turn in the
            // loop.
            out += c;
        }
    }
    return out;
}

MessageService& messages()
{
    return g_service ? *g_service : builtinService();
}

void setMessageService(MessageService* service)
{
    g_service = service;
}

int RecordingMessageService::execute(MessageRequest& request)
{
    // Copied before an answer is applied, so the record keeps showAgain as the caller asked it.
    m_requests.push_back(request);
    m_requests.back().presenter = nullptr; // the box may not outlive the record
    if (!m_answers.empty()) {
        const Answer answer = m_answers.front();
        m_answers.pop_front();
        if (answer.tickDontShowAgain && request.showAgainBox)
            request.showAgain = false;
        return answer.result;
    }
    const std::vector<MsgDlgButton> created = createdButtons(request.buttons);
    // With Yes and No and a default of 1 the answer is mrNo. An index outside the list, or one
    // that lands on Help, falls through to mrOk.
    if (request.defaultButton >= 0 && request.defaultButton < int(created.size())) {
        const int result = buttonResult(created[size_t(request.defaultButton)]);
        if (result != mrNone)
            return result;
    }
    return mrOk;
}

void RecordingMessageService::answer(int result, bool tickDontShowAgain)
{
    m_answers.push_back({result, tickDontShowAgain});
}

QStringList RecordingMessageService::texts() const
{
    QStringList result;
    for (const MessageRequest& request : m_requests)
        result << request.text;
    return result;
}

// Answers still waiting in the queue are dropped too, so they cannot reach a later request.
void RecordingMessageService::clear()
{
    m_requests.clear();
    m_answers.clear();
}

// The previous service is read in the initialiser list, before the body overwrites g_service.
// Nested scopes must end in reverse order, or an outer service comes back too early.
ScopedMessageService::ScopedMessageService(MessageService& service) : m_previous(g_service)
{
    g_service = &service;
}

ScopedMessageService::~ScopedMessageService()
{
    g_service = m_previous;
}

int ShowMessageDialog(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                      int defaultButton, const QString& caption)
{
    MessageRequest request;
    request.origin = MessageOrigin::StandardDialog;
    request.caption = caption;
    request.text = text;
    request.type = type;
    // An empty set would give a box without buttons, so it becomes OK.
    request.buttons = buttons ? buttons : mbOK;
    request.defaultButton = defaultButton;
    return messages().execute(request);
}

void ShowMessage(const QString& text)
{
    ShowMessageDialog(text, MsgDlgType::Custom, mbOK);
}

void ShowError(const QString& text)
{
    ShowMessageDialog(text, MsgDlgType::Error, mbOK);
}

void ShowInformation(const QString& text)
{
    ShowMessageDialog(text, MsgDlgType::Information, mbOK);
}

void ShowWarning(const QString& text)
{
    ShowMessageDialog(text, MsgDlgType::Warning, mbOK);
}

// The default counts in creation order: 0 is Yes and 1 is No.
int AskYesNo(const QString& text, int defaultButton, MsgDlgType type)
{
    return ShowMessageDialog(text, type, mbYesNo, defaultButton);
}

int AskYesNoCancel(const QString& text, int defaultButton, MsgDlgType type)
{
    return ShowMessageDialog(text, type, mbYesNoCancel, defaultButton);
}

int AskOKCancel(const QString& text, int defaultButton, MsgDlgType type)
{
    return ShowMessageDialog(text, type, mbOKCancel, defaultButton);
}
