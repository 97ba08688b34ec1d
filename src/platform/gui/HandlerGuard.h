#pragma once

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QAction;
class QObject;
class QWidget;

namespace brimvale::platform
{

// The one way a handler entry runs (a menu command, a button, a page's drop-down or edit), so
// that no exception crosses the event loop.
//
// Whatever the handler throws (the engine's exception class, the platform layer's, anything
// derived from std::exception, anything else) stops that handler only. With
// HandlerErrors::Show its message goes to an error box through the message service, as the
// application's handler shows it; HandlerErrors::Silent drops it (Generate All, Generate
// Last). RAII guards inside the handler restore the cursor and the buttons on the way out.
enum class HandlerErrors { Show, Silent };

// The text shown for an exception: its message, or "The command failed." when it has none or
// is not a standard exception.
QString HandlerErrorText(std::exception_ptr error);

// Runs the handler; true when it ended without an exception.
bool RunGuarded(const std::function<void()>& handler, HandlerErrors errors = HandlerErrors::Show);

// The handler as a slot for connect, run by RunGuarded. Args are the slot's parameter types:
//     connect(button, &QPushButton::clicked, this, Guarded([this] { BtnConnectClick(); }));
//     connect(action, &QAction::triggered, this, Guarded<bool>([this](bool down) { ... }));
template <typename... Args, typename F>
auto Guarded(F handler, HandlerErrors errors = HandlerErrors::Show)
{
    return [handler = std::move(handler), errors](Args... args) {
        RunGuarded([&] { handler(args...); }, errors);
    };
}

// Shows the wait cursor for its lifetime (nesting-safe; nothing without a GUI application).
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active;
};

// Disables a button (a widget or an action) for its lifetime, so the user cannot start a
// second run while one is going; afterwards the button gets back the state it had, also when
// the run throws. A button deleted during the run is left alone.
class DisabledDuringRun
{
public:
    explicit DisabledDuringRun(QWidget* button);
    explicit DisabledDuringRun(QAction* button);
    ~DisabledDuringRun();
    DisabledDuringRun(const DisabledDuringRun&) = delete;
    DisabledDuringRun& operator=(const DisabledDuringRun&) = delete;

private:
    QPointer<QObject> m_button;
    bool m_wasEnabled = false;
};

} // namespace brimvale::platform
