#pragma once

#include "engine/AdoTypes.h"
#include "engine/SchemaBackend.h"

#include <QHash>
#include <QSqlDatabase>

class QSqlQuery;

namespace brimvale::engine
{

// QSQLITE: sqlite_master and pragma_table_xinfo, the whole schema in two statements.
class SqliteSchema : public SchemaBackend
{
public:
    explicit SqliteSchema(QSqlDatabase db);

    bool info(ServerInfo& info) override;
    bool objects(std::vector<SchemaObject>& out) override { return objects(out, nullptr); }
    bool table(const QString& name, SchemaTable& t) override;
    bool allTables(std::vector<SchemaTable>& out) override;
    // The object list once, then one prepared column query per wanted object.
    bool someTables(const std::function<bool(const SchemaObject&)>& wanted,
                    std::vector<SchemaTable>& out) override;

private:
    bool objects(std::vector<SchemaObject>& out, QStringList* createSql);
    bool fail(const QSqlQuery& q);
    // The fields of one listed object through a prepared pragma_table_xinfo query; a failure
    // is the object's error.
    void readColumns(QSqlQuery& columns, SchemaTable& t);

    QSqlDatabase m_db;
    QHash<QString, SqliteDeclaredType> m_types;
};

} // namespace brimvale::engine
