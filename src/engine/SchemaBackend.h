#pragma once

#include "engine/SchemaReader.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// What every driver's schema reader does, and the rules they share (SchemaReader.h gives the
// field values they produce).
namespace brimvale::engine
{

class DbConnection;

struct ServerInfo {
    QString product; // "PostgreSQL 15.18 (Debian ...)", "MySQL 10.11.6-MariaDB"...
    QString quoteStart;
    QString quoteEnd;
    QString versionNumber; // digits: 150018 for PostgreSQL 15.18; empty when unknown
};

class SchemaBackend
{
public:
    virtual ~SchemaBackend() = default;

    virtual bool info(ServerInfo& info) = 0;
    virtual bool objects(std::vector<SchemaObject>& out) = 0;
    virtual bool table(const QString& name, SchemaTable& t) = 0;
    virtual bool allTables(std::vector<SchemaTable>& out) = 0;
    // Every object, with the fields of the wanted ones (SchemaReader::readTables). This one
    // lists the objects and reads each wanted one alone: right for a few.
    virtual bool someTables(const std::function<bool(const SchemaObject&)>& wanted,
                            std::vector<SchemaTable>& out);

    const QString& error() const { return m_error; }

protected:
    // `out` becomes the objects, in their order, as entries without fields.
    static void setObjects(std::vector<SchemaTable>& out, std::vector<SchemaObject>&& objs);
    // Which of the entries are wanted.
    static std::vector<bool> wantedOf(const std::vector<SchemaTable>& tables,
                                      const std::function<bool(const SchemaObject&)>& wanted);
    // Reads the wanted entries one by one with table(); a failure stays with its object.
    void readEach(std::vector<SchemaTable>& tables, const std::vector<bool>& wanted);
    // Whether readers without a cheap per-object query read the wanted objects one by one: a
    // few of them, and a small share of all; otherwise one pass over all columns costs less.
    static bool oneByOne(const std::vector<bool>& wanted);

    // Sets the error (`fallback` when the message is empty); returns false.
    bool fail(const QString& message, const QString& fallback);

    QString m_error;
};

// The reader for the connection's driver; null (with `error`) when none is open.
std::unique_ptr<SchemaBackend> makeSchemaBackend(const DbConnection& connection, QString& error);

bool isIntegerAdoType(int adoType);

// PostgreSQL types the site shows as text but never writes: a tsvector (or tsquery) is the
// database's own index of other columns, kept up by a trigger, and no text a form sends is one.
// A column of such a type counts as computed (not updatable).
bool isPostgresUnwritableType(const QString& typeName);

// Size, precision and scale by the rules of SchemaReader.h, from what the catalog declares.
// `declaredLength` is the declared character or byte length (-1 or 0: none), `precision` and
// `scale` the declared ones (-1: none).
void applySizes(SchemaField& f, int declaredLength, int precision, int scale);

// The schema names of a comma-separated list (blanks trimmed, empty names and repeats left
// out); `fallback` when the list names none.
QStringList schemaList(const QString& text, const QString& fallback = QString());

// The name an object is known by: its own name in the first schema of the list (and when no
// schema is used), "schema.name" in the others.
QString objectDisplayName(const QString& schema, const QString& name, const QStringList& schemas);

// The schema and name a display name may stand for, in the order to try: the name in the first
// schema, then, for "s.n" with s in the list, n in s. Without schemas: the name alone.
QList<QPair<QString, QString>> objectCandidates(const QString& displayName,
                                                const QStringList& schemas);

// The version digits of a product version text: "15.18" gives 150018 for PostgreSQL (major
// times 10000 plus minor from version 10 on), "10.11.6-MariaDB" gives 101106. Empty when
// the text holds no version.
QString versionNumberOf(const QString& versionText, bool postgres);

} // namespace brimvale::engine
