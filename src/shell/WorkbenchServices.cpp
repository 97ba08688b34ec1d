/*
 * Reaches the project through the engine callback and gives null when the callback is unset or
 * returns no engine.
 */
#include "shell/WorkbenchServices.h"

#include "engine/BVP.h"

namespace brimvale::shell
{

BVPProjectPtr WorkbenchServices::Project() const
{
    const BVPPtr e = engine ? engine() : nullptr;
    return e ? e->Project() : nullptr;
}

} // namespace brimvale::shell
