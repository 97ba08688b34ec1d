/*
 * Builds the property and alias tables of a linked database from one .def list, included twice
 * with different macros.
 */
#include "engine/BVPLinkDatabase.h"

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPLinkDatabase.def"
#include "engine/props/Undef.inc"
    };
}

std::vector<brimvale::engine::PropertyAlias> aliases()
{
    return {
#include "engine/props/AsAliases.inc"
#include "engine/props/BVPLinkDatabase.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPLinkDatabase::Properties()
{
    // Built on the first call, so the constructor below can pass it to the base class whatever the
    // static initialisation order.
    static const brimvale::engine::PropertyTable table("BVPLinkDatabase", definitions(), aliases());
    return table;
}

BVPLinkDatabase::BVPLinkDatabase(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), std::move(state))
{
}
