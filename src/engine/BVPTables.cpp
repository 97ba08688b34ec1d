/*
 * Keeps the project's objects in one ordered vector and remembers the current one by its name, so
 * sorting or removing others does not disturb it. Find, Select, Add, Remove and Rename look names
 * up through IndexOf and so share one matching rule. Add, Remove and a Clear that drops something
 * call touch() on the shared state, while setItems, append and SortByOrder do not.
 */
#include "engine/BVPTables.h"

#include <algorithm>

#include "engine/BVPTable.h"

BVPTables::BVPTables(std::shared_ptr<brimvale::engine::ProjectState> state)
    : m_state(std::move(state))
{
}

BVPTablePtr BVPTables::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)];
}

int BVPTables::IndexOf(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->TblName() == name)
            return int(i);
    // Reached only when no name matches exactly, so with both "Orders" and "orders" present the
    // exact spelling wins.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->TblName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

BVPTablePtr BVPTables::Find(const QString& name) const
{
    return Item(IndexOf(name));
}

bool BVPTables::Select(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    // Keeps the object's own spelling: Select("orders") on "Orders" stores "Orders", which the
    // exact comparisons in Remove and Rename rely on.
    m_current = m_items[size_t(i)]->TblName();
    return true;
}

BVPTablePtr BVPTables::Current() const
{
    return Find(m_current);
}

BVPTablePtr BVPTables::Add(const QString& name, const QString& kind)
{
    if (name.isEmpty() || IndexOf(name) >= 0)
        return nullptr;
    auto table = std::make_shared<BVPTable>(m_state);
    {
        brimvale::engine::LoadingScope quiet(*m_state);
        table->SetTblName(name);
        table->SetTblType(kind);
        // The object is not in the list yet, so the first one gets 1.
        table->SetTblOrder(Count() + 1);
    }
    m_items.push_back(table);
    m_state->touch();
    return table;
}

bool BVPTables::Remove(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    if (m_items[size_t(i)]->TblName() == m_current)
        m_current.clear();
    m_items.erase(m_items.begin() + i);
    m_state->touch();
    return true;
}

bool BVPTables::Rename(const QString& oldName, const QString& newName)
{
    const int i = IndexOf(oldName);
    if (i < 0 || newName.isEmpty())
        return false;
    // A change of letter case finds the object itself, so "orders" can become "Orders".
    const int other = IndexOf(newName);
    if (other >= 0 && other != i)
        return false;
    const BVPTablePtr& table = m_items[size_t(i)];
    // Must be read before SetTblName: afterwards the old name is gone and m_current would point at
    // nothing.
    const bool wasCurrent = table->TblName() == m_current;
    table->SetTblName(newName);
    if (wasCurrent)
        m_current = newName;
    return true;
}

void BVPTables::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    m_current.clear();
    m_state->touch();
}

void BVPTables::setItems(std::vector<BVPTablePtr> items)
{
    m_items = std::move(items);
    if (!m_current.isEmpty() && IndexOf(m_current) < 0)
        m_current.clear();
}

void BVPTables::SortByOrder()
{
    std::stable_sort(
        m_items.begin(), m_items.end(),
        [](const BVPTablePtr& a, const BVPTablePtr& b) { return a->TblOrder() < b->TblOrder(); });
}

void BVPTables::append(BVPTablePtr table)
{
    m_items.push_back(std::move(table));
}
