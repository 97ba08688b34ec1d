/*
 * Keeps a relationship's field pairs in an ordered list that callers address from 1, and hands the
 * base class a property table built on first use.
 */
#include "engine/BVPRelationship.h"

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPRelationship.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPRelationship::Properties()
{
    static const brimvale::engine::PropertyTable table("BVPRelationship", definitions());
    return table;
}

BVPRelationship::BVPRelationship(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), std::move(state))
{
}

QString BVPRelationship::MasterField(int j) const
{
    // Pair 1 sits at index 0, so the range check comes before the subtraction; an empty list gives
    // empty text for any j.
    if (j < 1 || j > FieldCount())
        return QString();
    return m_fields[size_t(j - 1)].first;
}

QString BVPRelationship::DetailField(int j) const
{
    if (j < 1 || j > FieldCount())
        return QString();
    return m_fields[size_t(j - 1)].second;
}

void BVPRelationship::SetFields(const QString& masterField, const QString& detailField)
{
    m_fields.emplace_back(masterField, detailField);
    touch();
}

void BVPRelationship::ClearFields()
{
    // Nothing to clear means no touch().
    if (m_fields.empty())
        return;
    m_fields.clear();
    touch();
}
