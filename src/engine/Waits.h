#pragma once

#include <QString>

#include <functional>

namespace brimvale::engine
{

// What the engine does while it waits for something another program holds (the project file's
// save lock, a database locked by a write): the program's handler is called over and over with
// what is waited for, and once with an empty text when the wait has ended. It keeps the window
// painted and answering, and returns false when the user cancels the wait. Without a handler the
// engine waits as it would anyway. Called on the engine's thread only.
using WaitHandler = std::function<bool(const QString& what)>;
void SetWaitHandler(WaitHandler handler);
// Whether a wait is shown to the user, who may cancel it (a shown wait may last longer).
bool WaitsAreShown();

// One wait of an operation: Continue() between its tries (false: the user cancelled it); its end
// tells the handler.
class Wait
{
public:
    Wait() = default;
    ~Wait();
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;

    bool Continue(const QString& what);

private:
    bool m_told = false;
};

} // namespace brimvale::engine
