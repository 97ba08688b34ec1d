/*
 * Keeps the ordered list of linked databases and hands out shared handles to them. Add and Remove
 * report the change through the shared project state, while append leaves the state alone.
 */
#include "engine/BVPDatabases.h"

#include "engine/BVPLinkDatabase.h"

BVPDatabases::BVPDatabases(std::shared_ptr<brimvale::engine::ProjectState> state)
    : m_state(std::move(state))
{
}

BVPLinkDatabasePtr BVPDatabases::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[size_t(index)];
}

BVPLinkDatabasePtr BVPDatabases::ItemAt(int position) const
{
    // Position 1 becomes index 0; position 0 becomes -1, which Item answers with null.
    return Item(position - 1);
}

BVPLinkDatabasePtr BVPDatabases::ItemById(const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    for (const BVPLinkDatabasePtr& db : m_items)
        if (db->Id() == id)
            return db;
    return nullptr;
}

BVPLinkDatabasePtr BVPDatabases::Add()
{
    qint64 largest = 0;
    for (const BVPLinkDatabasePtr& db : m_items) {
        bool ok = false;
        // Ids that are not whole numbers are skipped: "2", "x" and "7" give the new id "8", and an
        // empty list gives "1".
        const qint64 n = db->Id().toLongLong(&ok);
        if (ok && n > largest)
            largest = n;
    }
    auto db = std::make_shared<BVPLinkDatabase>(m_state);
    {
        brimvale::engine::LoadingScope quiet(*m_state);
        db->SetId(QString::number(largest + 1));
    }
    m_items.push_back(db);
    m_state->touch();
    return db;
}

bool BVPDatabases::Remove(const QString& id)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->Id() == id) {
            m_items.erase(it);
            m_state->touch();
            return true;
        }
    }
    return false;
}

void BVPDatabases::append(BVPLinkDatabasePtr db)
{
    m_items.push_back(std::move(db));
}
