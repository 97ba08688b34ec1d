/*
 * Declares a history entry whose properties all come from a .def file, with no other data declared
 * here.
 */
#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

// A saved version of the project file (see ProjectHistory.h).
class BVPHistoryItem : public BVPObject
{
public:
    explicit BVPHistoryItem(std::shared_ptr<brimvale::engine::ProjectState> state);

    // The enum and the accessors are expanded from the same .def, so a property is added there,
    // not here.
    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPHistoryItem.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPHistoryItem.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();
};
