#include "shell/ShellCommandsSupport.h"

#include "engine/EngineError.h"
#include "platform/MessageService.h"
#include "platform/PlatformError.h"

#include <QAction>
#include <QUrl>

#include <exception>

namespace brimvale::shell
{

namespace
{

// Runs the handler; false with the exception's message (never empty) when it threw.
bool Guarded(const std::function<void()>& handler, QString& message)
{
    try {
        handler();
        return true;
    } catch (const EngineError& error) {
        message = error.message();
    } catch (const platform::PlatformError& error) {
        message = error.message();
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    }
    if (message.isEmpty())
        message = QStringLiteral("The command failed.");
    return false;
}

} // namespace

QString NoEngineText()
{
    return QStringLiteral("The project engine is not available.");
}

bool RunCommand(const std::function<void()>& handler)
{
    QString message;
    if (Guarded(handler, message))
        return true;
    ShowError(message);
    return false;
}

bool RunEngineCommand(const BVPPtr& engine, const std::function<void()>& handler)
{
    if (!engine) {
        ShowError(NoEngineText());
        return false;
    }
    return RunCommand(handler);
}

bool RunSilently(const std::function<void()>& handler)
{
    QString message;
    return Guarded(handler, message);
}

void ConnectCommand(QAction* action, QObject* context, std::function<void()> handler)
{
    QObject::connect(action, &QAction::triggered, context,
                     [handler = std::move(handler)] { RunCommand(handler); });
}

void ConnectEngineCommand(QAction* action, QObject* context, std::function<BVPPtr()> engine,
                          std::function<void()> handler)
{
    QObject::connect(action, &QAction::triggered, context,
                     [engine = std::move(engine), handler = std::move(handler)] {
                         RunEngineCommand(engine(), handler);
                     });
}

} // namespace brimvale::shell
