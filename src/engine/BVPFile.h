#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

// One output file of the generation (of an object, or of the project for "Other files").
class BVPFile : public BVPObject
{
public:
    explicit BVPFile(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPFile.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPFile.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();
};
