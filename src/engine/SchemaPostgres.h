#pragma once

#include "engine/SchemaBackend.h"

#include <QSqlDatabase>

class QSqlQuery;

namespace brimvale::engine
{

// QPSQL: pg_catalog, the whole schema in two statements (objects; columns with their keys and
// defaults), whatever the number of tables.
//
// The schemas read are those of the list (comma-separated; "public" when empty), in its
// order; objects of the second and later schemas are named "schema.name". Tables are ordinary,
// partitioned and foreign tables (partitions are left out: their parent stands for them);
// views are views and materialized views.
// Types map by pg_type.typname (a domain by its base type) through adoTypeFromPostgres.
// Sizes: varchar(n) and char(n) n characters; numeric(p,s) p and s; a varchar without length
// 0 (a memo). Auto-increment: serial columns (a default drawing from a sequence) and identity
// columns. Computed: generated columns. The default is the expression as the server prints it
// ("nextval('t_id_seq'::regclass)", "'x'::character varying").
class PostgresSchema : public SchemaBackend
{
public:
    PostgresSchema(QSqlDatabase db, const QString& schemas);

    bool info(ServerInfo& info) override;
    bool objects(std::vector<SchemaObject>& out) override;
    bool table(const QString& name, SchemaTable& t) override;
    bool allTables(std::vector<SchemaTable>& out) override;
    // The objects, then the columns of the wanted ones in one statement.
    bool someTables(const std::function<bool(const SchemaObject&)>& wanted,
                    std::vector<SchemaTable>& out) override;

    // The statements allTables runs, each with one "?" for the comma-separated schema list
    // (the first binds it twice), for measuring the reader against them.
    static QStringList allTablesStatements();

private:
    // `oids` receives each object's pg_class oid in the order of `out`.
    bool readObjects(std::vector<SchemaObject>& out, std::vector<qint64>* oids,
                     const QString* name);
    // The columns of every object read (`onlyOid` 0 and `someOids` null), of one object, or of
    // the objects of a list.
    bool readColumns(std::vector<SchemaTable>& tables, const std::vector<qint64>& oids,
                     qint64 onlyOid, const std::vector<qint64>* someOids = nullptr);
    bool fail(const QSqlQuery& q);

    QSqlDatabase m_db;
    QStringList m_schemas;
};

} // namespace brimvale::engine
