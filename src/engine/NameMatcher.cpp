#include "engine/NameMatcher.h"

namespace brimvale::engine
{

// Two names are equal ignoring letter case exactly when their case-folded forms are equal
// (QString::compare folds each character the same way), so the folded form is the key.

NameMatcher::NameMatcher(const std::vector<QString>& names)
{
    m_exact.reserve(qsizetype(names.size()));
    m_folded.reserve(qsizetype(names.size()));
    m_taken.reserve(names.size());
    for (const QString& name : names)
        add(name);
}

void NameMatcher::add(const QString& name)
{
    const int index = int(m_taken.size());
    m_taken.push_back(false);
    m_exact[name].push_back(index);
    m_folded[name.toCaseFolded()].push_back(index);
}

int NameMatcher::firstFree(const QHash<QString, std::vector<int>>& buckets,
                           const QString& key) const
{
    const auto it = buckets.constFind(key);
    if (it == buckets.constEnd())
        return -1;
    for (const int index : *it) {
        if (!m_taken[size_t(index)])
            return index;
    }
    return -1;
}

int NameMatcher::find(const QString& name) const
{
    const int exact = firstFree(m_exact, name);
    return exact >= 0 ? exact : firstFree(m_folded, name.toCaseFolded());
}

void NameMatcher::take(int index)
{
    m_taken[size_t(index)] = true;
}

int NameMatcher::match(const QString& name)
{
    const int index = find(name);
    if (index >= 0)
        take(index);
    return index;
}

} // namespace brimvale::engine
