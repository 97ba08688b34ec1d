/*
 * Keeps the menu items in a vector in the order they were added and finds them by linear search.
 * Methods that alter the list mark the project as changed through the shared state, and only when
 * something really changed; append leaves out both the id check and the mark.
 */
#include "engine/BVPMenus.h"

#include "engine/BVPMenu.h"

BVPMenus::BVPMenus(std::shared_ptr<brimvale::engine::ProjectState> state)
    : m_state(std::move(state))
{
}

BVPMenuPtr BVPMenus::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)];
}

BVPMenuPtr BVPMenus::ItemAt(int position) const
{
    // Position 0 becomes index -1, which Item answers with null.
    return Item(position - 1);
}

BVPMenuPtr BVPMenus::ItemById(qint64 id) const
{
    for (const BVPMenuPtr& menu : m_items)
        if (menu->Id() == id)
            return menu;
    return nullptr;
}

BVPMenuPtr BVPMenus::Add(qint64 id)
{
    if (Exists(id))
        return nullptr;
    auto menu = std::make_shared<BVPMenu>(m_state);
    {
        // The id is set under the loading scope; the change is marked once, after the item is in
        // the list.
        brimvale::engine::LoadingScope quiet(*m_state);
        menu->SetId(id);
    }
    m_items.push_back(menu);
    m_state->touch();
    return menu;
}

bool BVPMenus::Remove(qint64 id)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->Id() == id) {
            m_items.erase(it);
            m_state->touch();
            return true;
        }
    }
    return false;
}

bool BVPMenus::DeleteImported(const QString& projectId)
{
    // An empty id would match every item whose Source is empty.
    if (projectId.isEmpty())
        return false;
    const auto before = m_items.size();
    std::erase_if(m_items, [&](const BVPMenuPtr& m) { return m->Source() == projectId; });
    if (m_items.size() == before)
        return false;
    m_state->touch();
    return true;
}

void BVPMenus::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    m_state->touch();
}

void BVPMenus::append(BVPMenuPtr menu)
{
    m_items.push_back(std::move(menu));
}
