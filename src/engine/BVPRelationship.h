#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

#include <QString>
#include <utility>
#include <vector>

// A master/detail relationship between two objects, with its field pairs in order.
class BVPRelationship : public BVPObject
{
public:
    explicit BVPRelationship(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPRelationship.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPRelationship.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();

    int FieldCount() const
    {
        return int(m_fields.size());
    }
    // The j-th pair's fields, j from 1; empty text outside 1..FieldCount.
    QString MasterField(int j) const;
    QString DetailField(int j) const;
    // Adds one field pair at the end.
    void SetFields(const QString& masterField, const QString& detailField);
    void ClearFields();

    const std::vector<std::pair<QString, QString>>& fieldPairs() const
    {
        return m_fields;
    }

private:
    std::vector<std::pair<QString, QString>> m_fields;
};
