/*
 * Supplies the property table of a history entry, with definitions and aliases both expanded from
 * one .def file.
 */
#include "engine/BVPHistoryItem.h"

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPHistoryItem.def"
#include "engine/props/Undef.inc"
    };
}

std::vector<brimvale::engine::PropertyAlias> aliases()
{
    return {
#include "engine/props/AsAliases.inc"
#include "engine/props/BVPHistoryItem.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPHistoryItem::Properties()
{
    // One table serves all history items; the static makes its first construction happen once,
    // even when threads call at the same time.
    static const brimvale::engine::PropertyTable table("BVPHistoryItem", definitions(), aliases());
    return table;
}

BVPHistoryItem::BVPHistoryItem(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), std::move(state))
{
}
