#pragma once

#include "engine/SchemaBackend.h"

#include <QSqlDatabase>

class QSqlQuery;

namespace brimvale::engine
{

// QMYSQL: information_schema of the connected database (MySQL or MariaDB), the whole schema
// in three statements (objects, columns, primary-key columns).
//
// Tables are base tables (system-versioned ones too); views are views; sequences are left
// out. Types map by DATA_TYPE through adoTypeFromMySql: tinyint(1) and bit(1) are adBoolean,
// unsigned integer types the unsigned codes, enum and set adVarWChar of their longest value.
// Auto-increment: auto_increment columns. Computed: generated (virtual, stored or persistent)
// columns. The default is what the server reports ("7", "'abc'" on MariaDB); MariaDB's word
// NULL for "no default" gives an empty default.
// The product text is "MySQL " and the server's version ("MySQL 8.0.36",
// "MySQL 10.11.6-MariaDB-0+deb12u1"), so a MariaDB server counts as MySQL.
class MySqlSchema : public SchemaBackend
{
public:
    explicit MySqlSchema(QSqlDatabase db);

    bool info(ServerInfo& info) override;
    bool objects(std::vector<SchemaObject>& out) override;
    bool table(const QString& name, SchemaTable& t) override;
    bool allTables(std::vector<SchemaTable>& out) override;
    // The objects, then a few wanted ones alone or else one pass over all columns.
    bool someTables(const std::function<bool(const SchemaObject&)>& wanted,
                    std::vector<SchemaTable>& out) override;

private:
    bool readObjects(std::vector<SchemaObject>& out, const QString* name);
    bool readColumns(std::vector<SchemaTable>& tables, const QString* name);
    bool fail(const QSqlQuery& q);

    QSqlDatabase m_db;
};

} // namespace brimvale::engine
