#pragma once

#include "engine/BVPFwd.h"
#include "engine/PropertySet.h"

#include <QString>
#include <memory>
#include <vector>

// The output files of an object, or of the project ("Other files"), found by id or position.
// Item(int) counts from 0, ItemAt(int) from 1.
class BVPFiles
{
public:
    explicit BVPFiles(std::shared_ptr<brimvale::engine::ProjectState> state);

    int Count() const { return int(m_items.size()); }
    BVPFilePtr Item(int index) const;         // 0-based
    BVPFilePtr ItemAt(int position) const;    // 1-based
    BVPFilePtr Item(const QString& id) const; // null when there is no such file
    // Appends a file with that id (Id set); null when the id is taken or empty.
    BVPFilePtr Add(const QString& id);
    bool Remove(const QString& id);
    void Clear();

    const std::vector<BVPFilePtr>& items() const { return m_items; }
    void append(BVPFilePtr file); // project file: no check, no change mark

private:
    int indexOf(const QString& id) const;
    std::shared_ptr<brimvale::engine::ProjectState> m_state;
    std::vector<BVPFilePtr> m_items;
};
