/*
 * Builds the property table and aliases of a field from one .def file, and copies settings from
 * one field to another. The copy walks that shared table, so a setting added to the .def is copied
 * without a change here unless it is listed as the field's own.
 */
#include "engine/BVPField.h"

#include <algorithm>

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPField.def"
#include "engine/props/Undef.inc"
    };
}

std::vector<brimvale::engine::PropertyAlias> aliases()
{
    return {
#include "engine/props/AsAliases.inc"
#include "engine/props/BVPField.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPField::Properties()
{
    static const brimvale::engine::PropertyTable table("BVPField", definitions(), aliases());
    return table;
}

BVPField::BVPField(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), std::move(state))
{
}

void BVPField::CopySettingsFrom(const BVPField& source)
{
    if (&source == this)
        return;
    // These enum values are compared with table positions in the loop, so the enum and the
    // definitions must keep the same order.
    static const int own[] = {P_FldOrder, P_FldCodeName, P_FldExpression, P_FldSQL};
    using brimvale::engine::PropType;
    const brimvale::engine::PropertyTable& table = m_props.table();
    const brimvale::engine::PropertySet& from = source.m_props;
    for (int i = 0; i < table.size(); ++i) {
        const brimvale::engine::PropertyDef& def = table.at(i);
        // Properties of another kind, such as schema values, are passed over.
        if (def.kind != brimvale::engine::PropKind::Setting ||
            std::find(std::begin(own), std::end(own), i) != std::end(own))
            continue;
        // There is no default case, so a new property type is not copied until it gets a case
        // here.
        switch (def.type) {
        case PropType::Text:
            m_props.setText(i, from.text(i));
            break;
        case PropType::Integer:
            m_props.setInteger(i, from.integer(i));
            break;
        case PropType::Boolean:
            m_props.setBoolean(i, from.boolean(i));
            break;
        case PropType::Float:
            m_props.setReal(i, from.real(i));
            break;
        }
    }
}
