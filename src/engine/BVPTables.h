#pragma once

#include "engine/BVPFwd.h"
#include "engine/PropertySet.h"

#include <QString>
#include <memory>
#include <vector>

// The objects of the project database in the engine's order, and the current object.
//
// Item(int) counts from 0 and does not change the current object; Select and
// BVPDatabase::Table do. Names are found exactly first, then ignoring letter case.
class BVPTables
{
public:
    explicit BVPTables(std::shared_ptr<brimvale::engine::ProjectState> state);

    int Count() const { return int(m_items.size()); }
    BVPTablePtr Item(int index) const;           // 0-based; null outside the range
    BVPTablePtr Find(const QString& name) const; // null when absent; current unchanged
    int IndexOf(const QString& name) const;      // 0-based; -1 when absent

    // Makes the named object current. An unknown name changes nothing and gives false.
    bool Select(const QString& name);
    QString CurrentName() const { return m_current; }
    BVPTablePtr Current() const;

    // Appends an object of that kind (TblName, TblType and TblOrder set); null when the name is
    // taken or empty.
    BVPTablePtr Add(const QString& name, const QString& kind);
    bool Remove(const QString& name);
    // Renames an object; false when the old name is unknown or the new one taken or empty.
    bool Rename(const QString& oldName, const QString& newName);
    void Clear();
    // Puts the objects in the order of their order numbers (TblOrder; equal numbers keep their
    // places), the order Item walks and the project file keeps.
    void SortByOrder();

    // For the engine: the objects as they are, and replacing them in one go (schema reads).
    const std::vector<BVPTablePtr>& items() const { return m_items; }
    void setItems(std::vector<BVPTablePtr> items);
    void append(BVPTablePtr table); // project file: no check, no change mark

private:
    std::shared_ptr<brimvale::engine::ProjectState> m_state;
    std::vector<BVPTablePtr> m_items;
    QString m_current;
};
