#pragma once

#include "engine/BVPFwd.h"
#include "engine/PropertySet.h"

#include <QString>
#include <memory>
#include <vector>

// The extensions the project has entries for (found by name, letter case ignored).
class BVPExtensions
{
public:
    explicit BVPExtensions(std::shared_ptr<brimvale::engine::ProjectState> state);

    int Count() const { return int(m_items.size()); }
    BVPExtensionPtr Item(int index) const;           // 0-based
    BVPExtensionPtr Item(const QString& name) const; // null when there is no entry
    bool Exists(const QString& name) const { return Item(name) != nullptr; }
    // Adds an entry (Name set, not enabled); the existing entry when there is one.
    BVPExtensionPtr Add(const QString& name);
    bool Remove(const QString& name);

    const std::vector<BVPExtensionPtr>& items() const { return m_items; }
    void append(BVPExtensionPtr extension); // project file: no check, no change mark

private:
    std::shared_ptr<brimvale::engine::ProjectState> m_state;
    std::vector<BVPExtensionPtr> m_items;
};
