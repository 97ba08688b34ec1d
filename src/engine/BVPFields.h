#pragma once

#include "engine/BVPFwd.h"
#include "engine/PropertySet.h"

#include <QString>
#include <memory>
#include <vector>

// The fields of one object in the engine's order, and the current field of that object.
//
// Positions: Item(int) counts from 0; ItemAt(int) counts from 1. Neither changes the current
// field; only Select does. Names are found exactly first, then ignoring letter case.
class BVPFields
{
public:
    explicit BVPFields(std::shared_ptr<brimvale::engine::ProjectState> state);

    int Count() const { return int(m_items.size()); }
    BVPFieldPtr Item(int index) const;           // 0-based; null outside the range
    BVPFieldPtr ItemAt(int position) const;      // 1-based; null outside the range
    BVPFieldPtr Item(const QString& name) const; // null when there is no such field
    bool Exists(const QString& name) const { return IndexOf(name) >= 0; }
    int IndexOf(const QString& name) const; // 0-based; -1 when absent

    // Makes the named field current. An unknown name changes nothing and gives false.
    bool Select(const QString& name);
    QString CurrentName() const { return m_current; }
    BVPFieldPtr Current() const;

    // Appends a new field with that name (FldName set); null when the name is taken or empty.
    BVPFieldPtr Add(const QString& name);
    bool Remove(const QString& name);
    void Clear();

    // For the engine: the fields as they are, and replacing them in one go (schema reads).
    const std::vector<BVPFieldPtr>& items() const { return m_items; }
    void setItems(std::vector<BVPFieldPtr> items);
    void append(BVPFieldPtr field); // project file: no check, no change mark
    void reserve(int count) { m_items.reserve(size_t(count)); }

private:
    std::shared_ptr<brimvale::engine::ProjectState> m_state;
    std::vector<BVPFieldPtr> m_items;
    QString m_current;
};
