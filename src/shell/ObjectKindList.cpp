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

bool NameLess(const Entry& item, const QString& name)
{
    return item.first.compare(name, Qt::CaseInsensitive) < 0;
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
    if (m_sorted)
        m_items.emplace(std::lower_bound(m_items.begin(), m_items.end(), name, NameLess), name,
                        kind);
    else
        m_items.emplace_back(name, kind);
    m_folded.insert(name.toCaseFolded());
    return true;
}

bool ObjectKindList::Remove(const QString& name)
{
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
    const int other = IndexOf(newName);
    if (other >= 0 && other != index)
        return false;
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
    m_folded.clear();
}

int ObjectKindList::IndexOf(const QString& name) const
{
    if (name.isEmpty() || !Contains(name))
        return -1;
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const Entry& item) {
        return item.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found == m_items.end() ? -1 : int(found - m_items.begin());
}

ObjectKind ObjectKindList::KindOf(const QString& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? ObjectKind::None : m_items[size_t(index)].second;
}

void ObjectKindList::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(), EntryLess);
    m_sorted = true;
}

QStringList ObjectKindList::Names() const
{
    QStringList names;
    names.reserve(Count());
    for (const Entry& item : m_items)
        names << item.first;
    return names;
}

} // namespace brimvale::shell
