/*
 * Builds the property and alias tables of a menu item from one .def list, included once for each.
 */
#include "engine/BVPMenu.h"

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPMenu.def"
#include "engine/props/Undef.inc"
    };
}

std::vector<brimvale::engine::PropertyAlias> aliases()
{
    return {
#include "engine/props/AsAliases.inc"
#include "engine/props/BVPMenu.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPMenu::Properties()
{
    // One table serves all menu items; it is built on the first call and lives until the program
    // ends.
    static const brimvale::engine::PropertyTable table("BVPMenu", definitions(), aliases());
    return table;
}

BVPMenu::BVPMenu(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), std::move(state))
{
}
