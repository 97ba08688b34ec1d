#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

// One piece of server-event, client-script or custom-template code, found by the six texts
// of its key: script type, code type, name, id, table, field.
class BVPCode : public BVPObject
{
public:
    explicit BVPCode(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPCode.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPCode.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();
};
