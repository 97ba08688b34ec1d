/*
 * Keeps an object's fields in order and remembers the current one by name rather than by index, so
 * the selection still fits when positions shift. Name lookups, including the duplicate check in
 * Add, go through IndexOf. Add, Remove and Clear report changes through the shared state; Select,
 * setItems and append do not.
 */
#include "engine/BVPFields.h"

#include "engine/BVPField.h"

BVPFields::BVPFields(std::shared_ptr<brimvale::engine::ProjectState> state)
    : m_state(std::move(state))
{
}

BVPFieldPtr BVPFields::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)];
}

BVPFieldPtr BVPFields::ItemAt(int position) const
{
    return Item(position - 1);
}

int BVPFields::IndexOf(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    // The whole list is tried for an exact match first: with "ID" before "id", asking for "id"
    // gives the second entry.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->FldName() == name)
            return int(i);
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->FldName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

BVPFieldPtr BVPFields::Item(const QString& name) const
{
    return Item(IndexOf(name));
}

bool BVPFields::Select(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    // Keeps the field's own spelling, which the exact comparison in Remove relies on.
    m_current = m_items[size_t(i)]->FldName();
    return true;
}

BVPFieldPtr BVPFields::Current() const
{
    // With nothing selected the name is empty, IndexOf gives -1 and the result is null.
    return Item(m_current);
}

BVPFieldPtr BVPFields::Add(const QString& name)
{
    if (name.isEmpty() || IndexOf(name) >= 0)
        return nullptr;
    auto field = std::make_shared<BVPField>(m_state);
    {
        brimvale::engine::LoadingScope quiet(*m_state);
        field->SetFldName(name);
        // Counted before the field is appended, so the first field gets order 1.
        field->SetFldOrder(Count() + 1);
    }
    m_items.push_back(field);
    m_state->touch();
    return field;
}

bool BVPFields::Remove(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return false;
    // Must come before the erase, which makes index i refer to another field or none.
    if (m_items[size_t(i)]->FldName() == m_current)
        m_current.clear();
    m_items.erase(m_items.begin() + i);
    m_state->touch();
    return true;
}

void BVPFields::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    m_current.clear();
    m_state->touch();
}

void BVPFields::setItems(std::vector<BVPFieldPtr> items)
{
    m_items = std::move(items);
    // The selection survives the replacement if the new list still has that name, in any letter
    // case.
    if (!m_current.isEmpty() && IndexOf(m_current) < 0)
        m_current.clear();
}

void BVPFields::append(BVPFieldPtr field)
{
    m_items.push_back(std::move(field));
}
