#include "platform/gui/HandlerGuard.h"

#include "platform/PlatformError.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QGuiApplication>
#include <QWidget>

namespace brimvale::platform
{

QString HandlerErrorText(std::exception_ptr error)
{
    QString text;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const PlatformError& platformError) {
        text = platformError.message();
    } catch (const std::exception& standardError) {
        // The engine's exception class, like every other one of ours, carries its message as
        // UTF-8.
        text = QString::fromUtf8(standardError.what());
    } catch (...) {
    }
    if (text.isEmpty())
        text = QStringLiteral("The command failed.");
    return text;
}

bool RunGuarded(const std::function<void()>& handler, HandlerErrors errors)
{
    try {
        handler();
        return true;
    } catch (...) {
        if (errors == HandlerErrors::Show) {
            const QString text = HandlerErrorText(std::current_exception());
            try {
                ShowError(text);
            } catch (...) {
                // A failing message box must not take the event loop with it.
            }
        }
    }
    return false;
}

WaitCursor::WaitCursor()
    : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (m_active)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}

DisabledDuringRun::DisabledDuringRun(QWidget* button) : m_button(button)
{
    if (button) {
        // The widget's own state: one that is only disabled with its parent stays enabled.
        m_wasEnabled = !button->testAttribute(Qt::WA_ForceDisabled);
        button->setEnabled(false);
    }
}

DisabledDuringRun::DisabledDuringRun(QAction* button) : m_button(button)
{
    if (button) {
        m_wasEnabled = button->isEnabled();
        button->setEnabled(false);
    }
}

DisabledDuringRun::~DisabledDuringRun()
{
    if (auto* widget = qobject_cast<QWidget*>(m_button.data()))
        widget->setEnabled(m_wasEnabled);
    else if (auto* action = qobject_cast<QAction*>(m_button.data()))
        action->setEnabled(m_wasEnabled);
}

} // namespace brimvale::platform
