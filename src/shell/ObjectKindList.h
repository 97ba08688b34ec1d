#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace brimvale::shell
{

// Kind codes of the project objects.
enum class ObjectKind {
    None = 0,
    Table = 1,
    View = 2,
    CustomView = 3,
    Report = 4,
    CustomFile = 5,
    LinkTable = 6
};

// The kind an object shows in the object tree, from its TblType and TblCustomType: "TABLE",
// "VIEW", "CUSTOMVIEW" and "LINKTABLE" by their type; "REPORT" is a report with an empty
// custom type and a custom file with the custom type "custom". Any other object is
// ObjectKind::None (it gets no node and no entry). Texts are compared exactly.
ObjectKind ObjectKindOf(const QString& tblType, const QString& tblCustomType);

// The names of the project objects with their kind, compared without regard to letter case;
// a name is held at most once. Filled in tree order while the object tree is built. Once
// sorted it stays sorted (also across Clear): later names are inserted in order.
class ObjectKindList
{
public:
    // Appends the name (inserts it in order when sorted); false, and nothing changes, when the
    // name is empty or already held.
    bool Add(const QString& name, ObjectKind kind);
    // Removes the name; false when it is not held.
    bool Remove(const QString& name);
    // Replaces a name in place, keeping its kind (and the order, when sorted); false when the
    // old name is not held, or the new one is empty or held by another entry.
    bool Rename(const QString& oldName, const QString& newName);
    void Clear();

    // The position of a name; -1 when the list does not hold it.
    int IndexOf(const QString& name) const;
    // The kind of a name; ObjectKind::None when the list does not hold it.
    ObjectKind KindOf(const QString& name) const;
    bool Contains(const QString& name) const { return m_folded.contains(name.toCaseFolded()); }

    // Sorts the entries by name (ignoring letter case) and keeps the list sorted from now on.
    void Sort();
    bool Sorted() const { return m_sorted; }

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    const QString& NameAt(int index) const { return Items()[size_t(index)].first; }
    ObjectKind KindAt(int index) const { return Items()[size_t(index)].second; }
    // The names in list order.
    QStringList Names() const;

private:
    using Entry = std::pair<QString, ObjectKind>;
    // The entries in list order: names added to a sorted list are appended and put in order
    // on the next read, so filling a sorted list costs one sort, not an insertion per name.
    const std::vector<Entry>& Items() const;

    mutable std::vector<Entry> m_items;
    mutable bool m_unordered = false;
    bool m_sorted = false;
    QSet<QString> m_folded; // case-folded names, for constant-time membership tests
};

} // namespace brimvale::shell
