#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace brimvale::engine
{

// Matches names against a list the way the engine pairs objects and fields with what the
// database holds: the first entry not yet taken whose name is exactly the same, else the first
// one not yet taken that is equal ignoring letter case. Each entry is taken at most once.
// A look-up costs constant time on average, however long the list; short lists (the fields of
// one table, mostly) are scanned instead, which is cheaper than hashing them.
class NameMatcher
{
public:
    NameMatcher() = default;
    explicit NameMatcher(const std::vector<QString>& names);

    // Adds the next entry (index = the number of entries before it).
    void add(const QString& name);
    int size() const { return int(m_taken.size()); }

    // The entry a name matches; -1 when none is free.
    int find(const QString& name) const;
    // Marks an entry taken; later look-ups pass over it.
    void take(int index);
    bool taken(int index) const { return m_taken[size_t(index)]; }
    // find, then take what was found.
    int match(const QString& name);

private:
    // Up to this many entries the list is scanned; beyond it the buckets are built.
    static constexpr int kScanLimit = 48;
    bool hashed() const { return m_names.empty() && !m_taken.empty(); }
    void buildBuckets();
    int firstFree(const QHash<QString, std::vector<int>>& buckets, const QString& key) const;

    QHash<QString, std::vector<int>> m_exact;
    QHash<QString, std::vector<int>> m_folded;
    std::vector<bool> m_taken;
    // The names while the list is short; emptied once the buckets are built.
    std::vector<QString> m_names;
};

} // namespace brimvale::engine
