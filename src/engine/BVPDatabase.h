#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"

#include <QString>

// The project's database: its connection values, what the server reports, the user-level
// settings, and its objects.
class BVPDatabase : public BVPObject
{
public:
    explicit BVPDatabase(std::shared_ptr<brimvale::engine::ProjectState> state);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPDatabase.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPDatabase.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();

    BVPTablesPtr Tables() const
    {
        return m_tables;
    }
    // Finds an object by name and makes it current; null (selection unchanged) when absent.
    BVPTablePtr Table(const QString& name);
    // The object at a position counted from 1, made current; null outside the range.
    BVPTablePtr Table(int position);
    // The object at a position counted from 1, without changing the current object.
    BVPTablePtr TableAt(int position) const;
    int TableCount() const;
    // Whether the named object's fields have been read (false for an unknown name).
    bool TableLoaded(const QString& name) const;

private:
    BVPTablesPtr m_tables;
};
