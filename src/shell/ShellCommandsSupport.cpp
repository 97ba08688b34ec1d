/*
 * Runs command handlers under the guard, so that an exception is dealt with there instead of
 * passing through Qt's signal call. The Connect functions store a handler in a lambda and pass it
 * to the matching Run function at each trigger; RunEngineCommand first insists on an engine.
 */
#include "shell/ShellCommandsSupport.h"

#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QUrl>

namespace brimvale::shell
{

QString NoEngineText()
{
    return QStringLiteral("The project engine is not available.");
}

bool RunCommand(const std::function<void()>& handler)
{
    return platform::RunGuarded(handler);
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
    return platform::RunGuarded(handler, platform::HandlerErrors::Silent);
}

void ConnectCommand(QAction* action, QObject* context, std::function<void()> handler)
{
    // The context bounds the connection: once it is destroyed, the handler is no longer called.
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
