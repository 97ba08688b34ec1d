#pragma once

#include "engine/SchemaBackend.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>

namespace brimvale::engine
{

// QODBC: the ODBC catalog functions (SQLTables, SQLColumns, SQLPrimaryKeys, SQLGetTypeInfo,
// SQLGetInfo) on the connection QODBC opened, through its native handle.
//
// The server behind the driver (SQL_DBMS_NAME) picks the type table: PostgreSQL's and
// MySQL's columns map by their TYPE_NAME through the same tables as QPSQL and QMYSQL (their
// ODBC drivers report bool as SQL_VARCHAR, money as SQL_FLOAT, timestamptz as plain
// SQL_TIMESTAMP); a type those tables do not know, and every other server, maps by the ODBC
// SQL type code. Differences to the native routes, all from what the drivers report:
//   - PostgreSQL: a varchar without length has the driver's size limit (255 by default), a
//     numeric without precision the driver's 28,6. The driver reports identity and generated
//     columns as ordinary ones: one catalog query sets them right.
//   - SQLite: the driver's type is put right by the declared type where the two differ
//     (sqliteDeclaredType), and the generated columns it leaves out are read from SQLite.
//   - MySQL / MariaDB: the driver reports every TINYINT alike and generated columns as
//     ordinary ones, and lists a unique key as primary key: one information_schema query each
//     for the primary keys and for tinyint(1) and generated columns sets them right.
// PostgreSQL reads the schemas of the list (comma-separated, "public" when empty); objects of
// the second and later schemas are named "schema.name". Other servers take the first schema
// of the list as the catalog calls' schema argument (MySQL / MariaDB take none: their
// databases are the catalogs).
class OdbcSchema : public SchemaBackend
{
public:
    static std::unique_ptr<OdbcSchema> create(const QSqlDatabase& db, const QString& schemas,
                                              QString& error);

    bool info(ServerInfo& info) override;
    bool objects(std::vector<SchemaObject>& out) override;
    bool table(const QString& name, SchemaTable& t) override;
    bool allTables(std::vector<SchemaTable>& out) override;
    // The objects, then a few wanted ones alone or else one column pass per schema.
    bool someTables(const std::function<bool(const SchemaObject&)>& wanted,
                    std::vector<SchemaTable>& out) override;

private:
    enum class Server { Other, Postgres, MySql };
    struct TypeFacts {
        bool isUnsigned = false;
        bool autoUnique = false;
    };

    OdbcSchema(void* dbc, QString schemas);

    bool loadInfo();
    QString infoText(unsigned short what);
    QString escapePattern(const QString& name) const;
    unsigned short* catalogArg(); // SQLWCHAR*
    short catalogLen() const;
    QString quoted(const QString& name) const;
    bool objectsIn(const QString& schema, std::vector<SchemaObject>& out, const QString* exactName);
    void typeFacts();
    bool columns(const QString& schema, const QString* exactName, std::vector<SchemaTable>& tables,
                 const QHash<QString, qsizetype>& index);
    int adoTypeOf(int sqlType, const QString& typeName, bool typeUnsigned) const;
    bool finish(SchemaTable& t);
    bool mySqlFacts();
    void postgresFacts();
    bool sqliteDeclaredType(SchemaField& f);
    bool sqliteKeys(SchemaTable& t);
    QString namePattern(const QString* exactName) const;
    bool sqliteGeneratedColumns(const QString& schema, const QString* exactName,
                                std::vector<SchemaTable>& tables,
                                const QHash<QString, qsizetype>& index);
    bool columnAutoUnique(const QString& schema, const QString& table, const QString& column,
                          bool& lost);
    bool failOdbc(const QString& message);
    qint64 sqliteSchemaVersion();
    bool sqliteUnchangedSince(qint64 version);

    void* m_dbc;
    QString m_schemaText;
    QStringList m_schemas; // empty: no schema argument
    QString m_catalog;     // MySQL: the connected database; else empty (no catalog argument)
    bool m_infoLoaded = false;
    ServerInfo m_info;
    Server m_server = Server::Other;
    QString m_quote;
    QString m_escape;
    bool m_hideSqliteTables = false;
    bool m_typesLoaded = false;
    QHash<QString, TypeFacts> m_types;
    bool m_mySqlFactsLoaded = false;
    bool m_mySqlFactsOk = false;
    QSet<QString> m_mySqlKeys; // table + U+001F + column
    QSet<QString> m_mySqlBooleans;
    QSet<QString> m_mySqlComputed;
    bool m_sqliteKeysLoaded = false;
    bool m_sqliteKeysOk = false;
    QSet<QString> m_sqliteKeys; // table + U+001F + column
    bool m_postgresFactsLoaded = false;
    QHash<QString, QChar> m_postgresFilled; // schema, table, column: 'i' identity, 'g' generated
};

} // namespace brimvale::engine
