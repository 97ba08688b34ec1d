#pragma once

#include <QString>
#include <QStringList>

namespace brimvale::platform
{

class SettingsStore;

// Section names and capacities of the most-recently-used lists.
namespace mru
{
inline constexpr const char* ProjectList = "ProjectMRUList";             // 10
inline constexpr const char* DbList = "DbMRUList";                       // 4
inline constexpr const char* ConnStrList = "ConnStrMRUList";             // 10, passwords stripped
inline constexpr const char* UrlList = "URLMRUList";                     // 4
inline constexpr const char* ServerList = "ServerMRUList";               // 10
inline constexpr const char* DialogDbList = "frmDatabase.MRUList3";      // 4
inline constexpr const char* DialogConnStrList = "frmDatabase.MRUList4"; // 4, passwords stripped
} // namespace mru

// Pure list logic: entry put in front, an equal entry further down removed, cut to capacity.
// An empty (blank) entry is not added.
QStringList MruAdd(const QStringList& items, const QString& entry, int capacity);
// True for the two lists of connection strings, whose entries never keep a password.
bool MruSectionHoldsConnectionStrings(const QString& section);

// One most-recently-used list stored in its own section as "H0", "H1", ... (most recent
// first). Save clears the section before writing, so no stale entries survive. Lists of
// connection strings strip passwords on Add, Load and Save.
class MruList
{
public:
    MruList(const QString& section, int capacity);
    MruList(const QString& section, int capacity, bool stripPasswords);

    const QString& Section() const { return m_section; }
    int Capacity() const { return m_capacity; }
    bool StripsPasswords() const { return m_stripPasswords; }

    const QStringList& Items() const { return m_items; }
    void SetItems(const QStringList& items);
    void Add(const QString& entry);
    void Remove(const QString& entry);
    void Clear() { m_items.clear(); }

    // Reads "H0", "H1", ... until the first missing value (at most the capacity).
    void Load(const SettingsStore& store);
    void Save(SettingsStore& store) const;

private:
    QString clean(const QString& entry) const;

    QString m_section;
    int m_capacity;
    bool m_stripPasswords;
    QStringList m_items;
};

} // namespace brimvale::platform
