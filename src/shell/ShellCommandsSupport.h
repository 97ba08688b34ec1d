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

// The window's commands run under the one handler guard (platform/gui/HandlerGuard.h):
// RunCommand and RunSilently are its two modes. A command that needs the engine says so
// (RunEngineCommand) and, when start-up went on without one, reports NoEngineText() instead
// of acting.

// "The project engine is not available."
QString NoEngineText();

// RunGuarded: true when the handler ended without an exception (the exception is shown).
bool RunCommand(const std::function<void()>& handler);
// Runs the handler when the engine exists; otherwise shows NoEngineText() and returns false.
bool RunEngineCommand(const BVPPtr& engine, const std::function<void()>& handler);
// RunGuarded, silent: any exception is dropped without a message (Generate All, Generate
// Last, Generate from the keyboard).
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
