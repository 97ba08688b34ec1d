/*
 * Pairs names with list entries in two modes. Up to kScanLimit entries, the names lie in m_names
 * and are compared one by one; the entry past the limit moves them all into two hash tables, by
 * exact and by folded name. m_taken has one flag per entry in both modes, so its size gives the
 * next index.
 */
#include "engine/NameMatcher.h"

namespace brimvale::engine
{

// Two names are equal ignoring letter case exactly when their case-folded forms are equal
// (QString::compare folds each character the same way), so the folded form is the key.

NameMatcher::NameMatcher(const std::vector<QString>& names)
{
    m_taken.reserve(names.size());
    if (names.size() <= size_t(kScanLimit))
        m_names.reserve(names.size());
    for (const QString& name : names)
        add(name);
}

void NameMatcher::add(const QString& name)
{
    const int index = int(m_taken.size());
    if (!hashed()) {
        m_taken.push_back(false);
        m_names.push_back(name);
        // With 48 entries the list is still scanned; the 49th is pushed first, so the buckets
        // built here include it.
        if (int(m_names.size()) > kScanLimit)
            buildBuckets();
        return;
    }
    m_taken.push_back(false);
    m_exact[name].push_back(index);
    m_folded[name.toCaseFolded()].push_back(index);
}

void NameMatcher::buildBuckets()
{
    m_exact.reserve(qsizetype(m_names.size()) * 2);
    m_folded.reserve(qsizetype(m_names.size()) * 2);
    for (size_t i = 0; i < m_names.size(); ++i) {
        m_exact[m_names[i]].push_back(int(i));
        m_folded[m_names[i].toCaseFolded()].push_back(int(i));
    }
    // Emptying the list is what makes hashed() true from here on.
    m_names.clear();
    m_names.shrink_to_fit();
}

int NameMatcher::firstFree(const QHash<QString, std::vector<int>>& buckets,
                           const QString& key) const
{
    const auto it = buckets.constFind(key);
    if (it == buckets.constEnd())
        return -1;
    // Indexes were pushed in rising order, so the first free one is the earliest entry.
    for (const int index : *it) {
        if (!m_taken[size_t(index)])
            return index;
    }
    return -1;
}

int NameMatcher::find(const QString& name) const
{
    if (!hashed()) {
        const int count = int(m_names.size());
        for (int i = 0; i < count; ++i) {
            if (!m_taken[size_t(i)] && m_names[size_t(i)] == name)
                return i;
        }
        // A second pass, so that a later exact match wins over an earlier one in other letter
        // case.
        for (int i = 0; i < count; ++i) {
            if (!m_taken[size_t(i)] && m_names[size_t(i)].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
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
