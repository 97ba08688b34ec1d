#pragma once

#include "database/ViewSql.h"

#include <QString>
#include <QStringList>
#include <vector>

// The custom-view dialog's small query builder, without widgets: offline metadata of the
// project's tables and views, one SELECT over them (objects, columns, joins, AND-ed conditions,
// ORDER BY), its SQL per dialect and a parser of that subset.
namespace brimvale::database
{

// The builder's field data types, from the ADO type code of a field.
enum TFieldType {
    ftUnknown,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftWord,
    ftFloat,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftFixedChar,
    ftString,
    ftWideString,
    ftMemo,
    ftBytes,
    ftVarBytes,
    ftBlob,
    ftDataSet,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid
};
TFieldType FieldDataType(int adoType);

// The last parse error; reset: both texts empty and the numbers -1.
struct TParserError {
    QString ErrMsg;
    QString Token;
    int LineNo = -1;
    int LinePos = -1;
    int SelStart = -1;
    void Reset() { *this = TParserError(); }
};

struct QueryMetaField {
    QString name; // as written in SQL (builder quoting applied)
    TFieldType dataType = ftUnknown;
    int size = 0;
    bool primaryKey = false;
    QString typeName;
};

struct QueryMetaRelation {
    QStringList keyFields; // the master's fields, in pair order
    QString childName;
    QStringList childFields;
};

struct QueryMetaObject {
    QString schema; // SQL Server only
    QString name;   // as written in SQL (builder quoting applied)
    bool isView = false;
    std::vector<QueryMetaField> fields;
    std::vector<QueryMetaRelation> relations;
    QString qualifiedName() const { return schema.isEmpty() ? name : schema + '.' + name; }
};

struct QueryMetadata {
    std::vector<QueryMetaObject> objects;
    void Clear() { objects.clear(); }
    // The object written as `name` (with or without its schema; ignoring case); null if none.
    const QueryMetaObject* Find(const QString& name) const;
};

// A name for the builder: with Oracle and PostgreSQL quoted when it is not all lower case or
// not a plain identifier; with the other dialects only in the second case.
QString BuilderQuotedName(const QString& name, TqbType type, const QString& quoteStart,
                          const QString& quoteEnd);

// An object of the FROM clause as written: its name and, when it has one, its alias (the name
// its columns are written with).
struct QueryObject {
    QString name;
    QString alias;
    QString Reference() const { return alias.isEmpty() ? name : alias; }
    QString Sql() const { return alias.isEmpty() ? name : name + ' ' + alias; }
};

struct QueryJoin {
    QueryObject object; // the joined object
    // The ON condition: field pairs "left = right", each written object.field.
    QStringList leftFields;
    QStringList rightFields;
};

struct QueryOrder {
    QString expression;
    bool descending = false;
};

// One SELECT: the first object, inner joins on field pairs, further objects of a cross join,
// columns ("*" when none), AND-ed conditions and ORDER BY terms.
struct SelectQuery {
    std::vector<QueryObject> objects; // FROM list (without the joined ones)
    std::vector<QueryJoin> joins;
    QStringList columns;
    QStringList conditions;
    std::vector<QueryOrder> order;
    bool distinct = false;
    bool IsEmpty() const { return objects.empty(); }
    void Clear() { *this = SelectQuery(); }
    // True when the object is in the FROM list or joined (ignoring case).
    bool Contains(const QString& name) const;
    // The name the columns of an object in the query are written with: its alias when it has
    // one, else the name itself.
    QString ReferenceOf(const QString& name) const;
    // Adds an object; when the metadata has a relationship between it and one already in the
    // query, as an inner join on those field pairs.
    void AddObject(const QString& name, const QueryMetadata& metadata);
};

// The builder's SQL: upper-case keywords, one clause a line; empty for an empty query.
QString GenerateSql(const SelectQuery& query);

// Parses the subset GenerateSql writes (SELECT [DISTINCT] columns FROM object [[AS] alias]
// [, object [[AS] alias]] [[INNER] JOIN object [[AS] alias] ON a = b [AND c = d]] [WHERE c AND
// ...] [ORDER BY x [ASC|DESC], ...]). Objects must be in the metadata. Anything else (UNION,
// sub-queries, INTO, other clauses) is an error described in `error`; false then and `query` is
// left empty.
bool ParseSql(const QString& sql, const QueryMetadata& metadata, SelectQuery& query,
              TParserError& error);

// The Builder page's edits of the AND-ed conditions and the ORDER BY terms. An `index` equal to
// the number of rows adds one; an empty text removes row `index`. The changed query is written
// and read back, so a condition the builder cannot show (a sub-query, a UNION, an unknown
// object) is refused: false, `error` says why and `query` is unchanged. A condition holding AND
// comes back as its separate conditions.
bool SetQueryCondition(SelectQuery& query, const QueryMetadata& metadata, int index,
                       const QString& condition, TParserError& error);
bool SetQueryOrder(SelectQuery& query, const QueryMetadata& metadata, int index,
                   const QString& expression, bool descending, TParserError& error);

// The text handed out and run by the dialog: trimmed, trailing semicolons removed, every line
// break, NUL, tab and vertical tab a blank, runs of blanks one blank. A line break that ends a
// "--" comment stays a line break, so the comment does not swallow the rest of the statement.
QString CleanSQL(const QString& sql);

} // namespace brimvale::database
