/*
 * Holds one handler for the whole program, which a Wait calls between tries and, if it did so at
 * least once, again on destruction with an empty text.
 */
#include "engine/Waits.h"

namespace brimvale::engine
{

namespace
{

WaitHandler& Handler()
{
    static WaitHandler handler;
    return handler;
}

} // namespace

void SetWaitHandler(WaitHandler handler)
{
    Handler() = std::move(handler);
}

bool WaitsAreShown()
{
    return bool(Handler());
}

Wait::~Wait()
{
    if (m_told && Handler())
        Handler()(QString());
}

bool Wait::Continue(const QString& what)
{
    if (!Handler())
        return true;
    m_told = true;
    return Handler()(what);
}

} // namespace brimvale::engine
