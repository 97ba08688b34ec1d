/*
 * Keeps object names with their kinds in a vector, in order of adding or sorted, and beside it a
 * set of the case-folded names. Contains asks the set alone, so a change to the vector's names has
 * to be made in the set too. Sorting after an Add is put off until Items() is called; IndexOf goes
 * through it, so its positions fit the settled order.
 */
#include "shell/ObjectKindList.h"

#include <algorithm>

namespace brimvale::shell
{

namespace
{

using Entry = std::pair<QString, ObjectKind>;

bool EntryLess(const Entry& a, const Entry& b)
{
    return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
}

} // namespace

ObjectKind ObjectKindOf(const QString& tblType, const QString& tblCustomType)
{
    if (tblType == QLatin1String("TABLE"))
        return ObjectKind::Table;
    if (tblType == QLatin1String("VIEW"))
        return ObjectKind::View;
    if (tblType == QLatin1String("CUSTOMVIEW"))
        return ObjectKind::CustomView;
    if (tblType == QLatin1String("LINKTABLE"))
        return ObjectKind::LinkTable;
    if (tblType == QLatin1String("REPORT")) {
        if (tblCustomType.isEmpty())
            return ObjectKind::Report;
        if (tblCustomType == QLatin1String("custom"))
            return ObjectKind::CustomFile;
    }
    return ObjectKind::None;
}

bool ObjectKindList::Add(const QString& name, ObjectKind kind)
{
    if (name.isEmpty() || Contains(name))
        return false;
    m_items.emplace_back(name, kind);
    // A sorted list is out of order until the next read. An unsorted one keeps the order of
    // adding, so the flag stays false.
    m_unordered = m_sorted;
    m_folded.insert(name.toCaseFolded());
    return true;
}

bool ObjectKindList::Remove(const QString& name)
{
    // IndexOf settles any pending order first, so the index fits m_items and erasing keeps a
    // sorted list sorted.
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    m_folded.remove(m_items[size_t(index)].first.toCaseFolded());
    m_items.erase(m_items.begin() + index);
    return true;
}

bool ObjectKindList::Rename(const QString& oldName, const QString& newName)
{
    const int index = IndexOf(oldName);
    if (index < 0 || newName.isEmpty())
        return false;
    // A change of letter case alone, "orders" to "ORDERS", finds the entry itself; other then
    // equals index and the rename goes ahead.
    const int other = IndexOf(newName);
    if (other >= 0 && other != index)
        return false;
    // The old key goes before the new one comes: in a case-only rename both fold to the same text,
    // and the reverse order would leave the name out of the set.
    m_folded.remove(m_items[size_t(index)].first.toCaseFolded());
    m_folded.insert(newName.toCaseFolded());
    m_items[size_t(index)].first = newName;
    if (m_sorted)
        std::stable_sort(m_items.begin(), m_items.end(), EntryLess);
    return true;
}

void ObjectKindList::Clear()
{
    m_items.clear();
    m_unordered = false;
    m_folded.clear();
}

int ObjectKindList::IndexOf(const QString& name) const
{
    if (name.isEmpty() || !Contains(name))
        return -1;
    const std::vector<Entry>& items = Items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const Entry& item) {
        return item.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == items.end() ? -1 : int(found - items.begin());
}

ObjectKind ObjectKindList::KindOf(const QString& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? ObjectKind::None : Items()[size_t(index)].second;
}

void ObjectKindList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(), EntryLess);
    m_sorted = true;
    m_unordered = false;
}

const std::vector<Entry>& ObjectKindList::Items() const
{
    if (m_unordered) {
        // Even a const read can reorder the vector here, so positions taken before an Add no
        // longer hold.
        std::stable_sort(m_items.begin(), m_items.end(), EntryLess);
        m_unordered = false;
    }
    return m_items;
}

QStringList ObjectKindList::Names() const
{
    QStringList names;
    names.reserve(Count());
    for (const Entry& item : Items())
        names << item.first;
    return names;
}

} // namespace brimvale::shell
