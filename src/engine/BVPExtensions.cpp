/*
 * Keeps the project's extension entries in the order they were added and finds them by index or
 * name. Add and Remove report changes through the shared state, while append only extends the
 * list.
 */
#include "engine/BVPExtensions.h"

#include "engine/BVPExtension.h"

BVPExtensions::BVPExtensions(std::shared_ptr<brimvale::engine::ProjectState> state)
    : m_state(std::move(state))
{
}

BVPExtensionPtr BVPExtensions::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)];
}

BVPExtensionPtr BVPExtensions::Item(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const BVPExtensionPtr& e : m_items)
        if (e->Name().compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

BVPExtensionPtr BVPExtensions::Add(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // With an entry "Grid", adding "GRID" returns that entry with its spelling kept and no change
    // reported.
    if (BVPExtensionPtr existing = Item(name))
        return existing;
    auto extension = std::make_shared<BVPExtension>(m_state);
    {
        brimvale::engine::LoadingScope quiet(*m_state);
        extension->SetName(name);
    }
    m_items.push_back(extension);
    m_state->touch();
    return extension;
}

bool BVPExtensions::Remove(const QString& name)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->Name().compare(name, Qt::CaseInsensitive) == 0) {
            // This drops the list's handle only; a caller that still holds one keeps the extension
            // alive.
            m_items.erase(it);
            m_state->touch();
            return true;
        }
    }
    return false;
}

void BVPExtensions::append(BVPExtensionPtr extension)
{
    // Should a name occur twice after this, Item and Remove act on the first entry.
    m_items.push_back(std::move(extension));
}
