#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Reads the schema of an open database: the server product text, the identifier quotes, the
// list of tables and views and their fields, each field with its ADO type code and attribute
// bits (see AdoTypes.h).
//
// Field values, the same for every driver:
//   - size: characters for text types, bytes for binary types, the ADO byte width for the
//     other fixed-length types. A text or binary field without a length limit (SQLite TEXT,
//     a VARCHAR without length, every adLongVar... type) has size 0, so "text type with size 0"
//     is a memo field.
//   - precision and scale: for numeric types only, 0 for the others. adNumeric/adDecimal take
//     the declared ones (NUMERIC(10,2): 10 and 2; none declared: 18 and 0); integer, floating
//     and currency types take their type's usual precision (adInteger 10, adDouble 15) and
//     scale 0 (adCurrency 4).
//   - attributes: adFldUpdatable for table fields that are neither auto-increment nor
//     computed (view fields are never updatable). Computed: a column the database fills
//     (generated columns of every kind) or of a type the site cannot write (PostgreSQL's
//     tsvector, isPostgresUnwritableType); adFldFixed for fixed-length types;
//     adFldIsNullable | adFldMayBeNull for nullable fields; adFldLong for adLongVar... types;
//     adFldKeyColumn for primary-key fields.
//   - autoIncrement: SQLite's rowid alias (a single INTEGER PRIMARY KEY column of a rowid
//     table, with or without AUTOINCREMENT); PostgreSQL's serial and identity columns;
//     MySQL's auto_increment columns; through ODBC, what the driver reports
//     (SQLGetTypeInfo's AUTO_UNIQUE_VALUE of the type, or SQL_DESC_AUTO_UNIQUE_VALUE of the
//     column for tables with a single-column integer key). An auto-increment field is never
//     nullable.
//   - defaultValue: the default expression as the database reports it (SQLite: "'x'"; the
//     SQLite ODBC driver gives "x"); empty when there is none (ODBC's word NULL included).
// Objects whose names start with "sqlite_" (SQLite's own tables) are left out.
// Each driver's own rules (type tables, schemas, what counts as a table) are in
// SchemaSqlite.h, SchemaPostgres.h, SchemaMySql.h and SchemaOdbc.h.
//
// PostgreSQL reads the schemas of the connection's dbSchema (comma-separated, "public" when
// empty); an object of the first schema is named by its own name, one of a later schema
// "schema.name" (readTable takes that name too).
namespace brimvale::engine
{

class DbConnection;
class SchemaBackend;

struct SchemaField {
    QString name;
    int adoType = 0;    // ado::DataType
    int attributes = 0; // ado::FieldAttribute bits
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool primaryKey = false;
    bool nullable = true;
    bool autoIncrement = false;
    bool computed = false;
    QString nativeType; // the database's type name ("VARCHAR(50)", "INTEGER")
    QString defaultValue;
    int nativeTypeCode = 0; // the driver's own code (ODBC SQL type; MySQL's type number for
                            // MySQL / MariaDB, mySqlTypeNumber); 0 for SQLite
    // The values the column allows, in their order: an ENUM or SET of MySQL / MariaDB, an enum
    // type of PostgreSQL; empty for other types.
    QStringList enumValues;
};

struct SchemaObject {
    QString name;
    QString kind;    // "TABLE" or "VIEW"
    QString viewSql; // the view's statement where the database gives it cheaply, else empty
    QString schema;  // the schema it lies in, where the database has schemas; else empty
};

struct SchemaTable {
    SchemaObject object;
    std::vector<SchemaField> fields; // in column order
    QString error; // why the fields could not be read (a view over a missing table); else empty
};

class SchemaReader
{
public:
    // The connection must be open and outlive the reader. The schema (dbSchema of the
    // connection values) limits ODBC catalog calls when it is not empty.
    explicit SchemaReader(const DbConnection& connection);

    // "SQLite 3.40.1", "PostgreSQL 15.18 (Debian 15.18-0+deb12u1)", "MySQL 8.0.36",
    // "MySQL 10.11.6-MariaDB" (a MariaDB server counts as MySQL); through ODBC,
    // SQL_DBMS_NAME + " " + SQL_DBMS_VER ("SQLite 3.39.3"), with "PostgreSQL" and "MySQL"
    // (for MariaDB too) as the name of those servers.
    QString productText();
    // The server's version as digits: PostgreSQL's server_version_num ("150018"), MySQL's
    // major * 10000 + minor * 100 + patch ("101106"); empty when unknown.
    QString serverVersionNumber();
    // The identifier quote characters; both empty when the database has none.
    QString quoteStart();
    QString quoteEnd();

    // Tables and views, in the database's catalog order. False: errorText() says why.
    bool listObjects(std::vector<SchemaObject>& objects);
    // The fields of one table or view (name matched exactly, else ignoring case). False when
    // the object does not exist or the catalog cannot be read.
    bool readTable(const QString& name, SchemaTable& table);
    // Every table and view with its fields, with a constant number of catalog queries where
    // the driver allows it (QSQLITE 2, QPSQL 2, QMYSQL 3; ODBC needs one primary-key call per
    // table). An object whose fields
    // cannot be read (a view over a dropped table) is listed with its error and no fields.
    bool readAllTables(std::vector<SchemaTable>& tables);
    // Every table and view (as listObjects gives them), with the fields of those `wanted`
    // picks; the others come without fields. The catalog is read once for all of them: the
    // object list, then the fields of the wanted objects together (QSQLITE one column query
    // per wanted object, QPSQL one for all; QMYSQL and ODBC one pass over the columns unless
    // only a few are wanted), so the cost does not grow with objects times wanted ones.
    // An object whose fields cannot be read is listed with its error and no fields.
    using ObjectFilter = std::function<bool(const SchemaObject&)>;
    bool readTables(const ObjectFilter& wanted, std::vector<SchemaTable>& tables);

    const QString& errorText() const { return m_error; }

private:
    bool loadInfo();
    SchemaBackend* backend();

    const DbConnection& m_connection;
    std::shared_ptr<SchemaBackend> m_backend;
    QString m_error;
    bool m_infoLoaded = false;
    QString m_product;
    QString m_quoteStart;
    QString m_quoteEnd;
    QString m_versionNumber;
};

// Computes the attribute bits from a field's other values (shared by every driver's reader).
int adoFieldAttributes(const SchemaField& field, bool isView);

} // namespace brimvale::engine
