/*
 * Generates a menu item's property indexes and typed accessors from one .def list, so both follow
 * the same declarations.
 */
#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

// One item of the site's menu.
class BVPMenu : public BVPObject
{
public:
    explicit BVPMenu(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPMenu.def"
#include "engine/props/Undef.inc"
        // Keep this behind the included entries; it closes the enum as their count.
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPMenu.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();
};
