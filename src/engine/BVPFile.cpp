/*
 * Builds the property definitions and aliases of an output file from one .def file and hands them
 * to BVPObject as a single table.
 */
#include "engine/BVPFile.h"

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPFile.def"
#include "engine/props/Undef.inc"
    };
}

std::vector<brimvale::engine::PropertyAlias> aliases()
{
    return {
#include "engine/props/AsAliases.inc"
#include "engine/props/BVPFile.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPFile::Properties()
{
    // Built on the first call and kept from then on, so the reference given to the base stays
    // valid.
    static const brimvale::engine::PropertyTable table("BVPFile", definitions(), aliases());
    return table;
}

BVPFile::BVPFile(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), std::move(state))
{
}
