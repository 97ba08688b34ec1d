#pragma once

#include "engine/BVPFwd.h"
#include "platform/gui/DesktopOpen.h"

#include <QString>

#include <functional>

class QAction;
class QObject;
class QUrl;

namespace brimvale::shell
{

// The one way a command handler of the window runs.
//
// Every handler entry goes through RunCommand: an exception of the engine, of the platform
// layer or of the standard library is shown in an error box with its message and stops that
// command only; it never crosses the event loop. A command that needs the engine says so
// (RunEngineCommand) and, when start-up went on without one, reports NoEngineText() instead
// of acting.

// "The project engine is not available."
QString NoEngineText();

// Runs the handler; true when it ended without an exception (the exception is shown).
bool RunCommand(const std::function<void()>& handler);
// Runs the handler when the engine exists; otherwise shows NoEngineText() and returns false.
bool RunEngineCommand(const BVPPtr& engine, const std::function<void()>& handler);
// Runs the handler and drops any exception without a message (Generate from the keyboard).
bool RunSilently(const std::function<void()>& handler);

// Connects the action's trigger to the handler, run by RunCommand.
void ConnectCommand(QAction* action, QObject* context, std::function<void()> handler);
// Connects the action's trigger to the handler, run by RunEngineCommand with the engine that
// `engine` gives at the time of the trigger.
void ConnectEngineCommand(QAction* action, QObject* context, std::function<BVPPtr()> engine,
                          std::function<void()> handler);

// Opens a document or an address with the user's default program (platform/gui/DesktopOpen.h).
using platform::OpenExternalUrl;
using platform::SetUrlOpener;
using platform::UrlOpener;

} // namespace brimvale::shell
