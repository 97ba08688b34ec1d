/*
 * Answers schema questions about one connection by passing them to a driver-specific backend,
 * which is made on first use and dropped when a call finds the connection closed. The listing and
 * reading calls share one path: clear the last error, obtain the backend, run the matching backend
 * method and, on failure, copy its error text. The server facts take a second path: loadInfo
 * stores them once and the getters then answer from members.
 */
#include "engine/SchemaReader.h"

#include "engine/AdoTypes.h"
#include "engine/DbConnection.h"
#include "engine/SchemaBackend.h"

namespace brimvale::engine
{

using namespace ado;

// Call this after autoIncrement, computed and nullable are final, since the bits are a snapshot.
// For a non-null auto-increment key, it leaves out the updatable and nullable bits but sets the
// key bit.
int adoFieldAttributes(const SchemaField& field, bool isView)
{
    int attributes = 0;
    if (!isView && !field.autoIncrement && !field.computed)
        attributes |= adFldUpdatable;
    if (isFixedLengthAdoType(field.adoType))
        attributes |= adFldFixed;
    if (field.nullable)
        attributes |= adFldIsNullable | adFldMayBeNull;
    if (isLongAdoType(field.adoType))
        attributes |= adFldLong;
    if (field.primaryKey)
        attributes |= adFldKeyColumn;
    return attributes;
}

SchemaReader::SchemaReader(const DbConnection& connection) : m_connection(connection) {}

SchemaBackend* SchemaReader::backend()
{
    // The connection may have been closed or reopened since: check it each time.
    if (!m_connection.isOpen()) {
        m_backend.reset();
        m_error = QStringLiteral("No database is open.");
        return nullptr;
    }
    if (!m_backend)
        m_backend = makeSchemaBackend(m_connection, m_error);
    return m_backend.get();
}

bool SchemaReader::loadInfo()
{
    // Only a successful read sets the flag, so a getter called after a failure asks the server
    // again.
    if (m_infoLoaded)
        return true;
    m_error.clear();
    SchemaBackend* b = backend();
    if (!b)
        return false;
    // Filled locally first, so a failed read leaves the members untouched and the getters return
    // empty text.
    ServerInfo info;
    if (!b->info(info)) {
        m_error = b->error();
        return false;
    }
    m_product = info.product;
    m_quoteStart = info.quoteStart;
    m_quoteEnd = info.quoteEnd;
    m_versionNumber = info.versionNumber;
    m_infoLoaded = true;
    return true;
}

QString SchemaReader::productText()
{
    // The result is ignored on purpose here: a failure shows as empty text, with the reason in
    // m_error.
    loadInfo();
    return m_product;
}

QString SchemaReader::serverVersionNumber()
{
    loadInfo();
    return m_versionNumber;
}

QString SchemaReader::quoteStart()
{
    loadInfo();
    return m_quoteStart;
}

QString SchemaReader::quoteEnd()
{
    loadInfo();
    return m_quoteEnd;
}

bool SchemaReader::listObjects(std::vector<SchemaObject>& objects)
{
    m_error.clear();
    objects.clear();
    SchemaBackend* b = backend();
    if (!b)
        return false;
    if (!b->objects(objects)) {
        m_error = b->error();
        return false;
    }
    return true;
}

bool SchemaReader::readTable(const QString& name, SchemaTable& table)
{
    m_error.clear();
    SchemaBackend* b = backend();
    if (!b)
        return false;
    if (!b->table(name, table)) {
        m_error = b->error();
        return false;
    }
    return true;
}

bool SchemaReader::readAllTables(std::vector<SchemaTable>& tables)
{
    m_error.clear();
    tables.clear();
    SchemaBackend* b = backend();
    if (!b)
        return false;
    if (!b->allTables(tables)) {
        m_error = b->error();
        return false;
    }
    return true;
}

bool SchemaReader::readTables(const ObjectFilter& wanted, std::vector<SchemaTable>& tables)
{
    m_error.clear();
    tables.clear();
    SchemaBackend* b = backend();
    if (!b)
        return false;
    if (!b->someTables(wanted, tables)) {
        m_error = b->error();
        return false;
    }
    return true;
}

} // namespace brimvale::engine
