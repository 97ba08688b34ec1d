/*
 * Builds the property table of the database object and answers lookups by passing them to its
 * table collection. Both Table overloads also move the collection's selection to the table they
 * found, while the const lookups never call Select.
 */
#include "engine/BVPDatabase.h"

#include "engine/BVPTable.h"
#include "engine/BVPTables.h"

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPDatabase.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPDatabase::Properties()
{
    static const brimvale::engine::PropertyTable table("BVPDatabase", definitions());
    return table;
}

// The state is copied into the base, not moved, because BVPTables still needs it in the next
// initialiser.
BVPDatabase::BVPDatabase(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), state), m_tables(std::make_shared<BVPTables>(state))
{
}

BVPTablePtr BVPDatabase::Table(const QString& name)
{
    BVPTablePtr table = m_tables->Find(name);
    if (table)
        m_tables->Select(table->TblName());
    return table;
}

BVPTablePtr BVPDatabase::Table(int position)
{
    // Item counts from 0, so position 1 asks for index 0.
    BVPTablePtr table = m_tables->Item(position - 1);
    if (table)
        m_tables->Select(table->TblName());
    return table;
}

BVPTablePtr BVPDatabase::TableAt(int position) const
{
    return m_tables->Item(position - 1);
}

int BVPDatabase::TableCount() const
{
    return m_tables->Count();
}

bool BVPDatabase::TableLoaded(const QString& name) const
{
    const BVPTablePtr table = m_tables->Find(name);
    return table && table->TblLoaded();
}
