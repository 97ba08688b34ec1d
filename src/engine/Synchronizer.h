#pragma once

#include "engine/SchemaReader.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class BVPDatabase;
class BVPTable;

namespace brimvale::engine
{

// One difference between the project and its database: an object added to or removed from
// the database, or an object whose fields (added, removed, retyped), statement or readability
// changed. `details` lists the field-level differences of a changed object, one line each.
struct SyncChange {
    enum class Kind { Added, Removed, Changed };
    Kind kind = Kind::Changed;
    QString object;     // the object's name
    QString objectKind; // "TABLE", "VIEW" or "LINKTABLE"
    QStringList details;
};

// Compares the project's tables and views with what was read from the database and writes the
// report of a synchronisation. Only tables, views and linked tables take part: custom views,
// reports, custom files and custom fields belong to the project and are never compared.
class Synchronizer
{
public:
    // The differences of one object's fields (matched by name, exactly first, then ignoring
    // letter case): added and removed fields, and fields whose ADO type, size, precision,
    // scale, attributes or primary-key flag changed; also a changed view statement and an
    // object that can no longer be read (or can again). Empty when nothing changed.
    static QStringList compareObject(const BVPTable& table, const SchemaTable& schema);

    // The differences of the whole database, in the project's order (removed and changed
    // objects) followed by the added ones in the database's order. With `withFields` false
    // only the object list is compared; the fields of objects whose schema entry has fields
    // (or an error) are compared in any case when the project object was loaded.
    static std::vector<SyncChange> compare(const BVPDatabase& db,
                                           const std::vector<SchemaTable>& tables, bool withFields);

    // The position of the first table (not view) of `tables`, from `from` on, that `read` says
    // was read with its fields and came back with none and no error; -1 when there is none. Only
    // PostgreSQL holds a table without columns: elsewhere the database was emptied, replaced or
    // went away while it was read, and such a read is no answer.
    static qsizetype fieldlessTable(const std::vector<SchemaTable>& tables,
                                    const std::function<bool(const SchemaObject&)>& read,
                                    size_t from = 0);
    // Why a read with such a table is refused.
    static QString fieldlessTableText(const QString& name);

    // True when `changes` remove every table and view of the project (it has at least one):
    // the database holds none of them.
    static bool removesEveryObject(const BVPDatabase& db, const std::vector<SyncChange>& changes);

    // The report text: a heading naming the project and the database, then one line per
    // object with its field lines indented below, then the count; or the reason of a failure.
    static QString reportText(const QString& projectName, const QString& databaseName,
                              const std::vector<SyncChange>& changes,
                              const QString& failure = QString());

    // Writes a report to a new file of the temporary folder, readable by its owner only, and
    // gives its path; empty with `error` set when it cannot be written.
    static QString writeReport(const QString& projectName, const QString& text, QString& error);

    // "Table", "View", "Linked table" for the report.
    static QString kindLabel(const QString& kind);
};

} // namespace brimvale::engine
