/*
 * Generates the property indexes and the typed accessors of a linked database from the same .def
 * list.
 */
#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

// One linked database of the project, with its connection values.
class BVPLinkDatabase : public BVPObject
{
public:
    explicit BVPLinkDatabase(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPLinkDatabase.def"
#include "engine/props/Undef.inc"
        // Has to stay last, behind the included entries, to work as their count.
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPLinkDatabase.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();
};
