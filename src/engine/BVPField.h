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

    // Takes over the other field's settings; the values that make this field what it is (its
    // schema values, its place in the order, its code name and its expressions) stay its own.
    // Copying a field onto itself changes nothing.
    void CopySettingsFrom(const BVPField& source);
};
