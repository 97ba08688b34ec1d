#pragma once

#include "engine/BVPFwd.h"
#include "engine/PropertySet.h"

#include <QString>
#include <memory>
#include <vector>

// The site's menu as a flat list of items, each with an integer id and its parent's id (-1
// for a top-level item). Item(int) counts from 0, ItemAt(int) from 1.
class BVPMenus
{
public:
    explicit BVPMenus(std::shared_ptr<brimvale::engine::ProjectState> state);

    int Count() const { return int(m_items.size()); }
    BVPMenuPtr Item(int index) const;      // 0-based
    BVPMenuPtr ItemAt(int position) const; // 1-based
    BVPMenuPtr ItemById(qint64 id) const;
    bool Exists(qint64 id) const { return ItemById(id) != nullptr; }
    // Appends an item with that id; null when the id is taken.
    BVPMenuPtr Add(qint64 id);
    bool Remove(qint64 id);
    // Removes the items imported from the related project with that id (their Source); true
    // when any was removed.
    bool DeleteImported(const QString& projectId);
    void Clear();

    const std::vector<BVPMenuPtr>& items() const { return m_items; }
    void append(BVPMenuPtr menu); // project file: no check, no change mark

private:
    std::shared_ptr<brimvale::engine::ProjectState> m_state;
    std::vector<BVPMenuPtr> m_items;
};
