/*
 * Builds the property table of BVPCode from the one BVPCode.def list, which the header also
 * expands for its enum and accessors.
 */
#include "engine/BVPCode.h"

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPCode.def"
#include "engine/props/Undef.inc"
    };
}

std::vector<brimvale::engine::PropertyAlias> aliases()
{
    return {
#include "engine/props/AsAliases.inc"
#include "engine/props/BVPCode.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPCode::Properties()
{
    // Built once, on the first call, and shared by every BVPCode object.
    static const brimvale::engine::PropertyTable table("BVPCode", definitions(), aliases());
    return table;
}

BVPCode::BVPCode(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), std::move(state))
{
}
