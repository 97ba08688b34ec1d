/*
 * Keeps a list of output files whose ids are unique, ignoring letter case, as far as they come in
 * through Add. Item, Add and Remove share indexOf for this, while append takes a file without the
 * check.
 */
#include "engine/BVPFiles.h"

#include "engine/BVPFile.h"

BVPFiles::BVPFiles(std::shared_ptr<brimvale::engine::ProjectState> state)
    : m_state(std::move(state))
{
}

BVPFilePtr BVPFiles::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)];
}

BVPFilePtr BVPFiles::ItemAt(int position) const
{
    return Item(position - 1);
}

int BVPFiles::indexOf(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Id().compare(id, Qt::CaseInsensitive) == 0)
            return int(i);
    // Item(int) turns -1 into null, so the lookup by id needs no check of its own.
    return -1;
}

BVPFilePtr BVPFiles::Item(const QString& id) const
{
    return Item(indexOf(id));
}

BVPFilePtr BVPFiles::Add(const QString& id)
{
    // With "Login" in the list, "login" is refused as taken.
    if (id.isEmpty() || indexOf(id) >= 0)
        return nullptr;
    auto file = std::make_shared<BVPFile>(m_state);
    {
        brimvale::engine::LoadingScope quiet(*m_state);
        file->SetId(id);
    }
    m_items.push_back(file);
    m_state->touch();
    return file;
}

bool BVPFiles::Remove(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0)
        return false;
    m_items.erase(m_items.begin() + i);
    m_state->touch();
    return true;
}

void BVPFiles::Clear()
{
    // Clearing an empty list is no change, so touch is not reached.
    if (m_items.empty())
        return;
    m_items.clear();
    m_state->touch();
}

void BVPFiles::append(BVPFilePtr file)
{
    m_items.push_back(std::move(file));
}
