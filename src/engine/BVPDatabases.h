#pragma once

#include "engine/BVPFwd.h"
#include "engine/PropertySet.h"

#include <QString>
#include <memory>
#include <vector>

// The project's linked databases. Item(int) counts from 0, ItemAt(int) from 1.
class BVPDatabases
{
public:
    explicit BVPDatabases(std::shared_ptr<brimvale::engine::ProjectState> state);

    int Count() const { return int(m_items.size()); }
    BVPLinkDatabasePtr Item(int index) const;      // 0-based
    BVPLinkDatabasePtr ItemAt(int position) const; // 1-based
    BVPLinkDatabasePtr ItemById(const QString& id) const;
    // Appends a linked database under a new id ("1", "2", ...: one above the largest number in
    // use) and returns it.
    BVPLinkDatabasePtr Add();
    bool Remove(const QString& id);

    const std::vector<BVPLinkDatabasePtr>& items() const { return m_items; }
    void append(BVPLinkDatabasePtr db); // project file: no check, no change mark

private:
    std::shared_ptr<brimvale::engine::ProjectState> m_state;
    std::vector<BVPLinkDatabasePtr> m_items;
};
