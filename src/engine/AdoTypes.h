#pragma once

#include <QString>

// ADO data type codes and field attribute bits. Every field the engine reads gets its ADO type
// code (FldType) and attribute bits (FldAttributes), whatever the database, because the
// program's field-type sets and its "updatable" test are defined over these codes.
//
// Each driver has ONE mapping table from its native type to the ADO code:
//   - QODBC: the ODBC SQL type code reported by SQLColumns (adoTypeFromOdbc);
//   - QSQLITE: the declared column type, by name and then by SQLite's affinity rules
//     (adoTypeFromSqlite);
//   - QPSQL: the PostgreSQL type name (adoTypeFromPostgres); the PostgreSQL ODBC driver's
//     columns go through the same table by their TYPE_NAME, so both routes agree;
//   - QMYSQL: the MySQL / MariaDB data type (adoTypeFromMySql); the MariaDB ODBC driver's
//     columns go through it by their TYPE_NAME.
namespace brimvale::engine
{

namespace ado
{

enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adIDispatch = 9,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adIUnknown = 13,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adChapter = 136,
    adPropVariant = 138,
    adVarNumeric = 139,
    adDBTimeWithFraction = 145, // OLE DB time with fraction
    adDBTimeStampOffset = 146,  // OLE DB timestamp with time-zone offset
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum FieldAttribute : int {
    adFldUnspecified = -1,
    adFldMayDefer = 0x2,
    adFldUpdatable = 0x4,
    adFldUnknownUpdatable = 0x8,
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    adFldRowID = 0x100,
    adFldRowVersion = 0x200,
    adFldCacheDeferred = 0x1000,
    adFldIsChapter = 0x2000,
    adFldNegativeScale = 0x4000,
    adFldKeyColumn = 0x8000,
};

} // namespace ado

// What the ADO code says about a field's storage.
bool isFixedLengthAdoType(int adoType); // numbers, dates, Boolean, GUID, adChar/adWChar/adBinary
bool isLongAdoType(int adoType);        // adLongVarChar, adLongVarWChar, adLongVarBinary
bool isTextAdoType(int adoType);        // adBSTR, adGUID, adChar, adWChar, adVar(W)Char, adLong...
bool isBinaryAdoType(int adoType);      // adBinary, adVarBinary, adLongVarBinary
bool isNumericAdoType(int adoType);     // integer, floating, currency, decimal and numeric types
int adoFixedSize(int adoType);          // bytes ADO gives a fixed-length type; 0 for the others
int adoDefaultPrecision(int adoType);   // digits of a numeric type without declared precision
QString adoTypeName(int adoType);       // "adInteger"; empty for an unknown code

// QODBC table: ODBC SQL type code (SQL_INTEGER, SQL_WVARCHAR, ...) to ADO code. An unsigned
// integer type (SQLGetTypeInfo's UNSIGNED_ATTRIBUTE) maps to the unsigned ADO code. An unknown
// code gives adUserDefined (in no field-type set but "unsupported").
int adoTypeFromOdbc(int odbcSqlType, bool isUnsigned = false);

// QSQLITE table: a declared column type as written in CREATE TABLE ("VARCHAR(50)",
// "NUMERIC(10,2)", "unsigned big int", "" ...). Known type names map by name; any other name by
// SQLite's affinity rules (contains INT: adInteger; CHAR/CLOB/TEXT: text; BLOB: adLongVarBinary;
// REAL/FLOA/DOUB: adDouble; otherwise numeric affinity: adNumeric). A column without declared
// type is adVarChar of size 0 (unlimited text), as the SQLite ODBC driver reports it too.
struct SqliteDeclaredType {
    int adoType = ado::adVarChar;
    QString baseName; // upper case, blanks collapsed, without the "(...)" part
    int length = -1;  // first number in parentheses, -1 when none
    int scale = -1;   // second number in parentheses, -1 when none
};
SqliteDeclaredType adoTypeFromSqlite(const QString& declaredType);

// QPSQL table: a PostgreSQL type name as pg_type.typname spells it ("int4", "varchar",
// "timestamptz"; a domain goes by its base type). A name that is not in the table maps by its
// type category (pg_type.typcategory) when one is given: arrays ('A') adLongVarWChar; strings,
// enums, network addresses and bit strings ('S', 'E', 'I', 'V') adVarWChar. Anything else
// (geometric, range, composite types...) gives adUserDefined.
//   int2 adSmallInt, int4 adInteger, int8 adBigInt, oid adUnsignedInt, numeric adNumeric,
//   float4 adSingle, float8 adDouble, money adCurrency, bool adBoolean, varchar and name
//   adVarWChar, bpchar and "char" adWChar, text / json / jsonb / xml adLongVarWChar, bytea
//   adLongVarBinary, date adDBDate, time and timetz adDBTime, timestamp adDBTimeStamp,
//   timestamptz adDBTimeStampOffset, uuid adGUID, interval / inet / cidr / macaddr / bit /
//   varbit / tsvector adVarWChar.
int adoTypeFromPostgres(const QString& typeName, QChar category = QChar());

// QMYSQL table: a MySQL / MariaDB data type as information_schema's DATA_TYPE gives it
// ("int", "varchar", "enum"; letter case ignored), whether the column is UNSIGNED, and its
// declared width, -1 when unknown: tinyint(1) (MySQL's BOOLEAN) and bit(1) are adBoolean;
// another bit(n) is adBinary. Unknown names (spatial types) give adUserDefined.
//   tinyint adTinyInt, smallint and year adSmallInt, mediumint and int adInteger, bigint
//   adBigInt (each unsigned: the unsigned code), decimal / numeric adNumeric, float adSingle,
//   double / real adDouble, char adWChar, varchar / enum / set / inet4 / inet6 adVarWChar,
//   tinytext ... longtext and json adLongVarWChar, binary adBinary, varbinary adVarBinary,
//   tinyblob ... longblob adLongVarBinary, date adDBDate, time adDBTime, datetime and
//   timestamp adDBTimeStamp, uuid adGUID.
int adoTypeFromMySql(const QString& dataType, bool isUnsigned = false, int width = -1);

// MySQL's own column-type number (its client library's field types) for a MySQL / MariaDB
// data type as information_schema's DATA_TYPE gives it, or the MariaDB ODBC driver's TYPE_NAME
// ("BIGINT UNSIGNED": letter case, UNSIGNED and ZEROFILL ignored); FldNativeType holds it for
// both routes. 0 for a name it does not know.
//   decimal / numeric 246, tinyint 1, smallint 2, int 3, float 4, double / real 5,
//   timestamp 7, bigint 8, mediumint 9, date 10, time 11, datetime 12, year 13, bit 16,
//   json 245, enum 247, set 248, tinyblob / tinytext 249, mediumblob / mediumtext 250,
//   longblob / longtext 251, blob / text 252, varchar / varbinary 253, char / binary and
//   MariaDB's inet4 / inet6 / uuid 254, the spatial types 255.
int mySqlTypeNumber(const QString& dataType);

} // namespace brimvale::engine
