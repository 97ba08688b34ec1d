#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

// One field of a table, view, custom view, report or linked table.
class BVPField : public BVPObject
{
public:
    explicit BVPField(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPField.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPField.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();
};
