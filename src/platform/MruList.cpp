/*
 * Keeps most-recently-used lists in memory and moves them to and from a settings section. Changes
 * that add entries go through clean and then MruAdd, so the list holds no blanks or duplicates
 * and, where the list requires it, entries that have been through password stripping. Load feeds
 * SetItems, and Save writes the result back numbered from H0.
 */
#include "platform/MruList.h"

#include "platform/ConnectionString.h"
#include "platform/SettingsStore.h"

namespace brimvale::platform
{

QStringList MruAdd(const QStringList& items, const QString& entry, int capacity)
{
    QStringList result = items;
    if (!entry.trimmed().isEmpty()) {
        // Equal entries are removed first, so adding B to A, B, C gives B, A, C. The comparison is
        // case-sensitive.
        result.removeAll(entry);
        result.prepend(entry);
    }
    // A negative capacity means no limit.
    if (capacity >= 0 && result.size() > capacity)
        result.resize(capacity);
    return result;
}

bool MruSectionHoldsConnectionStrings(const QString& section)
{
    return section.compare(QLatin1String(mru::ConnStrList), Qt::CaseInsensitive) == 0 ||
           section.compare(QLatin1String(mru::DialogConnStrList), Qt::CaseInsensitive) == 0;
}

MruList::MruList(const QString& section, int capacity)
    : MruList(section, capacity, MruSectionHoldsConnectionStrings(section))
{
}

MruList::MruList(const QString& section, int capacity, bool stripPasswords)
    : m_section(section), m_capacity(capacity), m_stripPasswords(stripPasswords)
{
}

QString MruList::clean(const QString& entry) const
{
    return m_stripPasswords ? StripConnectionStringPassword(entry) : entry;
}

void MruList::SetItems(const QStringList& items)
{
    m_items.clear();
    // Adding from last to first leaves the first item in front, and a duplicate keeps its earliest
    // position: A, B, A becomes A, B.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        m_items = MruAdd(m_items, clean(*it), -1);
    if (m_items.size() > m_capacity)
        m_items.resize(m_capacity);
}

void MruList::Add(const QString& entry)
{
    m_items = MruAdd(m_items, clean(entry), m_capacity);
}

void MruList::Remove(const QString& entry)
{
    // Cleaned like the stored entries, so a connection string that still has its password finds
    // its stripped counterpart.
    m_items.removeAll(clean(entry));
}

void MruList::Load(const SettingsStore& store)
{
    QStringList items;
    for (int i = 0; i < m_capacity; ++i) {
        const QString name = QStringLiteral("H%1").arg(i);
        if (!store.ValueExists(m_section, name))
            break;
        items << store.ReadString(m_section, name);
    }
    SetItems(items);
}

void MruList::Save(SettingsStore& store) const
{
    QList<std::pair<QString, QString>> values;
    for (int i = 0; i < m_items.size() && i < m_capacity; ++i)
        values.append({QStringLiteral("H%1").arg(i), clean(m_items[i])});
    store.ReplaceSection(m_section, values);
}

} // namespace brimvale::platform
