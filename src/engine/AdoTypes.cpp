/*
 * Translates the column types of ODBC, SQLite, PostgreSQL and MySQL into ADO type codes and
 * answers questions about those codes. Each translation searches a constant table, with extra
 * rules before or after it where the name alone does not decide. Unknown types end as
 * adUserDefined, except for SQLite, where the affinity rules yield a code for any name. Size,
 * precision and name come from kAdoTypes, while the text, binary, long and numeric tests list
 * their codes themselves, so a new code may have to be added in both places. The tables never
 * change, so the functions can be called in any order.
 */
#include "engine/AdoTypes.h"

#include <QRegularExpression>
#include <array>

namespace brimvale::engine
{

using namespace ado;

namespace
{

// Storage facts of the ADO codes the readers produce.
struct AdoTypeInfo {
    // The key findAdoType searches by; the first row that has it wins.
    int code;
    const char* name;
    // Counted in bytes. adChar, adWChar and adBinary have 0 as well, because their length comes
    // from the column; isFixedLengthAdoType handles them separately.
    int fixedSize; // 0: variable length
    // Counted in decimal digits, such as 5 for adSmallInt, whose largest value is 32767. It is 0
    // for the codes that isNumericAdoType rejects.
    int precision; // numeric types: usual precision
};

// The number of rows is deduced, so a row can be added without changing a count. A code left out
// here has no name and reports 0 for size and precision, even if one of the switches below
// recognises it.
constexpr std::array kAdoTypes{
    AdoTypeInfo{adEmpty, "adEmpty", 0, 0},
    AdoTypeInfo{adSmallInt, "adSmallInt", 2, 5},
    AdoTypeInfo{adInteger, "adInteger", 4, 10},
    AdoTypeInfo{adSingle, "adSingle", 4, 7},
    AdoTypeInfo{adDouble, "adDouble", 8, 15},
    AdoTypeInfo{adCurrency, "adCurrency", 8, 19},
    AdoTypeInfo{adDate, "adDate", 8, 0},
    AdoTypeInfo{adBSTR, "adBSTR", 0, 0},
    AdoTypeInfo{adIDispatch, "adIDispatch", 0, 0},
    AdoTypeInfo{adError, "adError", 4, 0},
    AdoTypeInfo{adBoolean, "adBoolean", 2, 0},
    AdoTypeInfo{adVariant, "adVariant", 0, 0},
    AdoTypeInfo{adIUnknown, "adIUnknown", 0, 0},
    AdoTypeInfo{adDecimal, "adDecimal", 19, 28},
    AdoTypeInfo{adTinyInt, "adTinyInt", 1, 3},
    AdoTypeInfo{adUnsignedTinyInt, "adUnsignedTinyInt", 1, 3},
    AdoTypeInfo{adUnsignedSmallInt, "adUnsignedSmallInt", 2, 5},
    AdoTypeInfo{adUnsignedInt, "adUnsignedInt", 4, 10},
    AdoTypeInfo{adBigInt, "adBigInt", 8, 19},
    AdoTypeInfo{adUnsignedBigInt, "adUnsignedBigInt", 8, 20},
    AdoTypeInfo{adFileTime, "adFileTime", 8, 0},
    AdoTypeInfo{adGUID, "adGUID", 16, 0},
    AdoTypeInfo{adBinary, "adBinary", 0, 0},
    AdoTypeInfo{adChar, "adChar", 0, 0},
    AdoTypeInfo{adWChar, "adWChar", 0, 0},
    AdoTypeInfo{adNumeric, "adNumeric", 19, 18},
    AdoTypeInfo{adUserDefined, "adUserDefined", 0, 0},
    AdoTypeInfo{adDBDate, "adDBDate", 6, 0},
    AdoTypeInfo{adDBTime, "adDBTime", 6, 0},
    AdoTypeInfo{adDBTimeStamp, "adDBTimeStamp", 16, 0},
    AdoTypeInfo{adChapter, "adChapter", 0, 0},
    AdoTypeInfo{adPropVariant, "adPropVariant", 0, 0},
    AdoTypeInfo{adVarNumeric, "adVarNumeric", 0, 18},
    AdoTypeInfo{adDBTimeWithFraction, "adDBTimeWithFraction", 12, 0},
    AdoTypeInfo{adDBTimeStampOffset, "adDBTimeStampOffset", 20, 0},
    AdoTypeInfo{adVarChar, "adVarChar", 0, 0},
    AdoTypeInfo{adLongVarChar, "adLongVarChar", 0, 0},
    AdoTypeInfo{adVarWChar, "adVarWChar", 0, 0},
    AdoTypeInfo{adLongVarWChar, "adLongVarWChar", 0, 0},
    AdoTypeInfo{adVarBinary, "adVarBinary", 0, 0},
    AdoTypeInfo{adLongVarBinary, "adLongVarBinary", 0, 0},
};

// The pointer leads into the constant table and stays valid for the whole run. A code without a
// row gives null, which the callers turn into false, 0 or an empty name.
const AdoTypeInfo* findAdoType(int code)
{
    for (const auto& info : kAdoTypes) {
        if (info.code == code)
            return &info;
    }
    return nullptr;
}

// The QODBC table. ODBC SQL type codes as sql.h / sqlext.h / sqlucode.h define them (kept as
// numbers so this table needs no ODBC header).
struct OdbcTypeMapping {
    // Has to be a signed number, since many ODBC type codes are negative.
    int sqlType;
    int signedCode;
    // Repeats signedCode where the sign makes no difference, so the lookup needs no special case
    // for such types.
    int unsignedCode;
};

// The two codes differ only for SQL_SMALLINT, SQL_INTEGER, SQL_TINYINT and SQL_BIGINT. SQL_DECIMAL
// shares adNumeric with SQL_NUMERIC. SQL_FLOAT is a double precision type in ODBC, so it goes to
// adDouble and just SQL_REAL to adSingle. The date and time types appear under their ODBC 2 and
// ODBC 3 numbers, because a driver may report either.
constexpr std::array kOdbcTypes{
    OdbcTypeMapping{1, adChar, adChar},                                // SQL_CHAR
    OdbcTypeMapping{12, adVarChar, adVarChar},                         // SQL_VARCHAR
    OdbcTypeMapping{-1, adLongVarChar, adLongVarChar},                 // SQL_LONGVARCHAR
    OdbcTypeMapping{-8, adWChar, adWChar},                             // SQL_WCHAR
    OdbcTypeMapping{-9, adVarWChar, adVarWChar},                       // SQL_WVARCHAR
    OdbcTypeMapping{-10, adLongVarWChar, adLongVarWChar},              // SQL_WLONGVARCHAR
    OdbcTypeMapping{2, adNumeric, adNumeric},                          // SQL_NUMERIC
    OdbcTypeMapping{3, adNumeric, adNumeric},                          // SQL_DECIMAL
    OdbcTypeMapping{5, adSmallInt, adUnsignedSmallInt},                // SQL_SMALLINT
    OdbcTypeMapping{4, adInteger, adUnsignedInt},                      // SQL_INTEGER
    OdbcTypeMapping{7, adSingle, adSingle},                            // SQL_REAL
    OdbcTypeMapping{6, adDouble, adDouble},                            // SQL_FLOAT
    OdbcTypeMapping{8, adDouble, adDouble},                            // SQL_DOUBLE
    OdbcTypeMapping{-7, adBoolean, adBoolean},                         // SQL_BIT
    OdbcTypeMapping{-6, adTinyInt, adUnsignedTinyInt},                 // SQL_TINYINT
    OdbcTypeMapping{-5, adBigInt, adUnsignedBigInt},                   // SQL_BIGINT
    OdbcTypeMapping{-2, adBinary, adBinary},                           // SQL_BINARY
    OdbcTypeMapping{-3, adVarBinary, adVarBinary},                     // SQL_VARBINARY
    OdbcTypeMapping{-4, adLongVarBinary, adLongVarBinary},             // SQL_LONGVARBINARY
    OdbcTypeMapping{9, adDBDate, adDBDate},                            // SQL_DATE (ODBC 2)
    OdbcTypeMapping{10, adDBTime, adDBTime},                           // SQL_TIME (ODBC 2)
    OdbcTypeMapping{11, adDBTimeStamp, adDBTimeStamp},                 // SQL_TIMESTAMP (ODBC 2)
    OdbcTypeMapping{91, adDBDate, adDBDate},                           // SQL_TYPE_DATE
    OdbcTypeMapping{92, adDBTime, adDBTime},                           // SQL_TYPE_TIME
    OdbcTypeMapping{93, adDBTimeStamp, adDBTimeStamp},                 // SQL_TYPE_TIMESTAMP
    OdbcTypeMapping{-11, adGUID, adGUID},                              // SQL_GUID
    OdbcTypeMapping{-154, adDBTimeWithFraction, adDBTimeWithFraction}, // SQL_SS_TIME2
    OdbcTypeMapping{-155, adDBTimeStampOffset, adDBTimeStampOffset},   // SQL_SS_TIMESTAMPOFFSET
};

// The QSQLITE table: declared type names (upper case, blanks collapsed) that map by name.
struct SqliteTypeMapping {
    // Has to be in upper case with single blanks, the form baseName is brought into before the
    // comparison; a row spelled otherwise would never match.
    const char* name;
    int code;
};

// Whole names are compared, so the order of the rows has no effect. A row takes precedence over
// the affinity rules, which would give a coarser answer: TINYINT would become adInteger because it
// contains INT, and BOOLEAN and DATE would fall through to adNumeric. SQLite keeps REAL values in
// 8 bytes, which fits adDouble for REAL and FLOAT; only FLOAT4 and SINGLE are taken as adSingle.
constexpr std::array kSqliteTypes{
    SqliteTypeMapping{"INTEGER", adInteger},
    SqliteTypeMapping{"INT", adInteger},
    SqliteTypeMapping{"MEDIUMINT", adInteger},
    SqliteTypeMapping{"INT4", adInteger},
    SqliteTypeMapping{"SMALLINT", adSmallInt},
    SqliteTypeMapping{"INT2", adSmallInt},
    SqliteTypeMapping{"TINYINT", adTinyInt},
    SqliteTypeMapping{"BIGINT", adBigInt},
    SqliteTypeMapping{"INT8", adBigInt},
    SqliteTypeMapping{"UNSIGNED BIG INT", adUnsignedBigInt},
    SqliteTypeMapping{"UNSIGNED INTEGER", adUnsignedInt},
    SqliteTypeMapping{"UNSIGNED INT", adUnsignedInt},
    SqliteTypeMapping{"COUNTER", adInteger},
    SqliteTypeMapping{"AUTOINCREMENT", adInteger},
    SqliteTypeMapping{"BOOLEAN", adBoolean},
    SqliteTypeMapping{"BOOL", adBoolean},
    SqliteTypeMapping{"BIT", adBoolean},
    SqliteTypeMapping{"YESNO", adBoolean},
    SqliteTypeMapping{"REAL", adDouble},
    SqliteTypeMapping{"DOUBLE", adDouble},
    SqliteTypeMapping{"DOUBLE PRECISION", adDouble},
    SqliteTypeMapping{"FLOAT", adDouble},
    SqliteTypeMapping{"FLOAT8", adDouble},
    SqliteTypeMapping{"FLOAT4", adSingle},
    SqliteTypeMapping{"SINGLE", adSingle},
    SqliteTypeMapping{"NUMERIC", adNumeric},
    SqliteTypeMapping{"DECIMAL", adNumeric},
    SqliteTypeMapping{"NUMBER", adNumeric},
    SqliteTypeMapping{"MONEY", adCurrency},
    SqliteTypeMapping{"CURRENCY", adCurrency},
    SqliteTypeMapping{"SMALLMONEY", adCurrency},
    SqliteTypeMapping{"DATE", adDBDate},
    SqliteTypeMapping{"TIME", adDBTime},
    SqliteTypeMapping{"DATETIME", adDBTimeStamp},
    SqliteTypeMapping{"TIMESTAMP", adDBTimeStamp},
    SqliteTypeMapping{"CHAR", adChar},
    SqliteTypeMapping{"CHARACTER", adChar},
    SqliteTypeMapping{"NCHAR", adWChar},
    SqliteTypeMapping{"NATIVE CHARACTER", adWChar},
    SqliteTypeMapping{"VARCHAR", adVarChar},
    SqliteTypeMapping{"VARYING CHARACTER", adVarChar},
    SqliteTypeMapping{"CHARACTER VARYING", adVarChar},
    SqliteTypeMapping{"VARCHAR2", adVarChar},
    SqliteTypeMapping{"NVARCHAR", adVarWChar},
    SqliteTypeMapping{"NVARCHAR2", adVarWChar},
    SqliteTypeMapping{"TEXT", adLongVarChar},
    SqliteTypeMapping{"CLOB", adLongVarChar},
    SqliteTypeMapping{"LONGVARCHAR", adLongVarChar},
    SqliteTypeMapping{"LONGTEXT", adLongVarChar},
    SqliteTypeMapping{"MEDIUMTEXT", adLongVarChar},
    SqliteTypeMapping{"MEMO", adLongVarChar},
    SqliteTypeMapping{"NTEXT", adLongVarWChar},
    SqliteTypeMapping{"BLOB", adLongVarBinary},
    SqliteTypeMapping{"LONGVARBINARY", adLongVarBinary},
    SqliteTypeMapping{"IMAGE", adLongVarBinary},
    SqliteTypeMapping{"BINARY", adBinary},
    SqliteTypeMapping{"VARBINARY", adVarBinary},
    SqliteTypeMapping{"GUID", adGUID},
    SqliteTypeMapping{"UNIQUEIDENTIFIER", adGUID},
    SqliteTypeMapping{"UUID", adGUID},
};

// One name and one code, for a database whose types need no separate unsigned code.
struct NamedTypeMapping {
    // Spelled as in pg_type, since adoTypeFromPostgres compares it without changing case or
    // blanks.
    const char* name;
    int code;
};

// The QPSQL table, by pg_type.typname.
constexpr std::array kPostgresTypes{
    NamedTypeMapping{"int2", adSmallInt},
    NamedTypeMapping{"int4", adInteger},
    NamedTypeMapping{"int8", adBigInt},
    NamedTypeMapping{"oid", adUnsignedInt},
    NamedTypeMapping{"numeric", adNumeric},
    NamedTypeMapping{"float4", adSingle},
    NamedTypeMapping{"float8", adDouble},
    NamedTypeMapping{"money", adCurrency},
    NamedTypeMapping{"bool", adBoolean},
    NamedTypeMapping{"varchar", adVarWChar},
    NamedTypeMapping{"name", adVarWChar},
    NamedTypeMapping{"bpchar", adWChar},
    NamedTypeMapping{"char", adWChar},
    NamedTypeMapping{"text", adLongVarWChar},
    NamedTypeMapping{"json", adLongVarWChar},
    NamedTypeMapping{"jsonb", adLongVarWChar},
    NamedTypeMapping{"xml", adLongVarWChar},
    NamedTypeMapping{"bytea", adLongVarBinary},
    NamedTypeMapping{"date", adDBDate},
    NamedTypeMapping{"time", adDBTime},
    NamedTypeMapping{"timetz", adDBTime},
    NamedTypeMapping{"timestamp", adDBTimeStamp},
    NamedTypeMapping{"timestamptz", adDBTimeStampOffset},
    NamedTypeMapping{"uuid", adGUID},
    NamedTypeMapping{"interval", adVarWChar},
    NamedTypeMapping{"inet", adVarWChar},
    NamedTypeMapping{"cidr", adVarWChar},
    NamedTypeMapping{"macaddr", adVarWChar},
    NamedTypeMapping{"macaddr8", adVarWChar},
    NamedTypeMapping{"bit", adVarWChar},
    NamedTypeMapping{"varbit", adVarWChar},
    NamedTypeMapping{"tsvector", adVarWChar},
};

// The QMYSQL table, by DATA_TYPE: the signed and the unsigned code.
struct MySqlTypeMapping {
    // Has to be in lower case, because adoTypeFromMySql lowers its input before comparing.
    const char* name;
    int signedCode;
    // Chosen for unsigned columns. Types without an unsigned counterpart repeat signedCode, as
    // year does with adSmallInt.
    int unsignedCode;
};

// Only the integer rows from tinyint to bigint have two different codes. mediumint has three bytes
// and takes the next larger type, adInteger. bit, bool and boolean have no row because
// adoTypeFromMySql decides them before it searches; tinyint has one for the widths other than 1.
constexpr std::array kMySqlTypes{
    MySqlTypeMapping{"tinyint", adTinyInt, adUnsignedTinyInt},
    MySqlTypeMapping{"smallint", adSmallInt, adUnsignedSmallInt},
    MySqlTypeMapping{"year", adSmallInt, adSmallInt},
    MySqlTypeMapping{"mediumint", adInteger, adUnsignedInt},
    MySqlTypeMapping{"int", adInteger, adUnsignedInt},
    MySqlTypeMapping{"integer", adInteger, adUnsignedInt},
    MySqlTypeMapping{"bigint", adBigInt, adUnsignedBigInt},
    MySqlTypeMapping{"decimal", adNumeric, adNumeric},
    MySqlTypeMapping{"numeric", adNumeric, adNumeric},
    MySqlTypeMapping{"float", adSingle, adSingle},
    MySqlTypeMapping{"double", adDouble, adDouble},
    MySqlTypeMapping{"double precision", adDouble, adDouble},
    MySqlTypeMapping{"real", adDouble, adDouble},
    MySqlTypeMapping{"char", adWChar, adWChar},
    MySqlTypeMapping{"varchar", adVarWChar, adVarWChar},
    MySqlTypeMapping{"enum", adVarWChar, adVarWChar},
    MySqlTypeMapping{"set", adVarWChar, adVarWChar},
    MySqlTypeMapping{"inet4", adVarWChar, adVarWChar},
    MySqlTypeMapping{"inet6", adVarWChar, adVarWChar},
    MySqlTypeMapping{"tinytext", adLongVarWChar, adLongVarWChar},
    MySqlTypeMapping{"text", adLongVarWChar, adLongVarWChar},
    MySqlTypeMapping{"mediumtext", adLongVarWChar, adLongVarWChar},
    MySqlTypeMapping{"longtext", adLongVarWChar, adLongVarWChar},
    MySqlTypeMapping{"json", adLongVarWChar, adLongVarWChar},
    MySqlTypeMapping{"binary", adBinary, adBinary},
    MySqlTypeMapping{"varbinary", adVarBinary, adVarBinary},
    MySqlTypeMapping{"tinyblob", adLongVarBinary, adLongVarBinary},
    MySqlTypeMapping{"blob", adLongVarBinary, adLongVarBinary},
    MySqlTypeMapping{"mediumblob", adLongVarBinary, adLongVarBinary},
    MySqlTypeMapping{"longblob", adLongVarBinary, adLongVarBinary},
    MySqlTypeMapping{"date", adDBDate, adDBDate},
    MySqlTypeMapping{"time", adDBTime, adDBTime},
    MySqlTypeMapping{"datetime", adDBTimeStamp, adDBTimeStamp},
    MySqlTypeMapping{"timestamp", adDBTimeStamp, adDBTimeStamp},
    MySqlTypeMapping{"uuid", adGUID, adGUID},
};

// MySQL's column-type numbers by DATA_TYPE.
struct MySqlTypeNumber {
    // In lower case and without length, unsigned or zerofill; mySqlTypeNumber strips the two
    // attributes before it compares.
    const char* name;
    int number;
};

// Several names can share a number, as tinyblob and tinytext do with 249, so a number does not
// lead back to one name or tell text from binary. Unlike kMySqlTypes, this table also has rows for
// bit, bool and the spatial types.
constexpr std::array kMySqlTypeNumbers{
    MySqlTypeNumber{"decimal", 246},
    MySqlTypeNumber{"numeric", 246},
    MySqlTypeNumber{"tinyint", 1},
    MySqlTypeNumber{"bool", 1},
    MySqlTypeNumber{"boolean", 1},
    MySqlTypeNumber{"smallint", 2},
    MySqlTypeNumber{"int", 3},
    MySqlTypeNumber{"integer", 3},
    MySqlTypeNumber{"float", 4},
    MySqlTypeNumber{"double", 5},
    MySqlTypeNumber{"double precision", 5},
    MySqlTypeNumber{"real", 5},
    MySqlTypeNumber{"timestamp", 7},
    MySqlTypeNumber{"bigint", 8},
    MySqlTypeNumber{"mediumint", 9},
    MySqlTypeNumber{"date", 10},
    MySqlTypeNumber{"time", 11},
    MySqlTypeNumber{"datetime", 12},
    MySqlTypeNumber{"year", 13},
    MySqlTypeNumber{"bit", 16},
    MySqlTypeNumber{"json", 245},
    MySqlTypeNumber{"enum", 247},
    MySqlTypeNumber{"set", 248},
    MySqlTypeNumber{"tinyblob", 249},
    MySqlTypeNumber{"tinytext", 249},
    MySqlTypeNumber{"mediumblob", 250},
    MySqlTypeNumber{"mediumtext", 250},
    MySqlTypeNumber{"longblob", 251},
    MySqlTypeNumber{"longtext", 251},
    MySqlTypeNumber{"blob", 252},
    MySqlTypeNumber{"text", 252},
    MySqlTypeNumber{"varchar", 253},
    MySqlTypeNumber{"varbinary", 253},
    MySqlTypeNumber{"char", 254},
    MySqlTypeNumber{"binary", 254},
    MySqlTypeNumber{"inet4", 254},
    MySqlTypeNumber{"inet6", 254},
    MySqlTypeNumber{"uuid", 254},
    MySqlTypeNumber{"geometry", 255},
    MySqlTypeNumber{"point", 255},
    MySqlTypeNumber{"linestring", 255},
    MySqlTypeNumber{"polygon", 255},
    MySqlTypeNumber{"multipoint", 255},
    MySqlTypeNumber{"multilinestring", 255},
    MySqlTypeNumber{"multipolygon", 255},
    MySqlTypeNumber{"geometrycollection", 255},
    MySqlTypeNumber{"geomcollection", 255},
};

} // namespace

// Says whether the values of a column all have the same length, whether that length comes from the
// type itself or from the column's declaration.
bool isFixedLengthAdoType(int adoType)
{
    switch (adoType) {
    // Their length is set per column, so kAdoTypes holds 0 for them and the size test below would
    // wrongly reject them.
    case adChar:
    case adWChar:
    case adBinary:
        return true;
    default:
        break;
    }
    const AdoTypeInfo* info = findAdoType(adoType);
    // adInteger has 4 bytes and gives true; adVarChar has 0 and gives false, as does a code
    // without a row.
    return info && info->fixedSize > 0;
}

// These three also count as text or binary in the tests below, so the answers overlap. Code that
// treats long data differently has to ask this first.
bool isLongAdoType(int adoType)
{
    return adoType == adLongVarChar || adoType == adLongVarWChar || adoType == adLongVarBinary;
}

bool isTextAdoType(int adoType)
{
    switch (adoType) {
    case adBSTR:
    // A GUID counts as text although its row gives 16 bytes, so it is both a text type and a
    // fixed-length type.
    case adGUID:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
        return true;
    default:
        return false;
    }
}

// Covers the fixed, the variable and the long form; adVariant and other codes of open content are
// not included.
bool isBinaryAdoType(int adoType)
{
    return adoType == adBinary || adoType == adVarBinary || adoType == adLongVarBinary;
}

// True for exactly the codes that have a precision above 0 in kAdoTypes, so the switch and that
// column have to be kept in step. adBoolean is not numeric here, although it takes 2 bytes like
// adSmallInt.
bool isNumericAdoType(int adoType)
{
    switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
    case adNumeric:
    case adVarNumeric:
        return true;
    default:
        return false;
    }
}

// A 0 can mean variable length, a length set by the column or an unknown code. adChar, for
// example, gives 0 here but true from isFixedLengthAdoType, so 0 must not be read as "variable".
int adoFixedSize(int adoType)
{
    const AdoTypeInfo* info = findAdoType(adoType);
    return info ? info->fixedSize : 0;
}

// The usual precision of the type, not that of a particular column: 10 for adInteger and 18 for
// adNumeric. Text, dates and unknown codes give 0.
int adoDefaultPrecision(int adoType)
{
    const AdoTypeInfo* info = findAdoType(adoType);
    return info ? info->precision : 0;
}

// A code without a row gives an empty string, so a caller that shows the name needs its own text
// for that case.
QString adoTypeName(int adoType)
{
    const AdoTypeInfo* info = findAdoType(adoType);
    return info ? QString::fromLatin1(info->name) : QString();
}

// The flag matters only in rows with two different codes: type 4 gives adInteger or, when
// unsigned, adUnsignedInt, while type 12 gives adVarChar either way.
int adoTypeFromOdbc(int odbcSqlType, bool isUnsigned)
{
    for (const auto& m : kOdbcTypes) {
        if (m.sqlType == odbcSqlType)
            return isUnsigned ? m.unsignedCode : m.signedCode;
    }
    // Reached for driver-specific numbers that have no row.
    return adUserDefined;
}

// Splits a declaration into base name, length and scale, looks the name up whole and falls back to
// affinity. SQLite accepts nearly free text as a column type, so unknown names and an empty text
// have to give an answer too. DECIMAL(10,2) results in baseName DECIMAL, length 10, scale 2 and
// adNumeric.
SqliteDeclaredType adoTypeFromSqlite(const QString& declaredType)
{
    SqliteDeclaredType result;
    QString text = declaredType.trimmed();
    const qsizetype open = text.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = text.indexOf(u')', open);
        // Without a closing parenthesis the count is -1, which mid() takes as "to the end", so
        // "VARCHAR(50" still yields 50.
        const QString args = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
        const QStringList parts = args.split(u',');
        bool ok = false;
        // A length that is not a number, as in VARCHAR(MAX), sets ok to false and leaves
        // result.length at its default. For empty parentheses the part is an empty string and
        // fails the same way.
        const int first = parts.value(0).trimmed().toInt(&ok);
        if (ok)
            result.length = first;
        if (parts.size() > 1) {
            const int second = parts.value(1).trimmed().toInt(&ok);
            if (ok)
                result.scale = second;
        }
        // Only the part in front of the parenthesis goes on to the name comparison.
        text = text.left(open);
    }
    // Static, so the pattern is compiled once and not for each column.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // "double   precision" becomes DOUBLE PRECISION and finds its row. The last trim removes the
    // blank that "VARCHAR (20)" leaves in front of its parenthesis.
    result.baseName = text.toUpper().replace(blanks, QStringLiteral(" ")).trimmed();

    // SQLite allows a column without a type. This has to be caught here, because an empty name
    // would fall through the affinity rules to adNumeric.
    if (result.baseName.isEmpty()) {
        result.adoType = adVarChar;
        return result;
    }
    for (const auto& m : kSqliteTypes) {
        if (result.baseName == QLatin1String(m.name)) {
            result.adoType = m.code;
            return result;
        }
    }
    // SQLite's affinity rules, in SQLite's order.
    const QString& n = result.baseName;
    // The order decides when a name fits several rules: FLOATING POINT contains INT, in POINT, and
    // becomes adInteger before FLOA is tried. Character names depend on the length: NCHAR
    // VARYING(20) gives adVarChar, and without the (20) adLongVarChar. A name that fits no rule,
    // such as STRING, ends as adNumeric.
    if (n.contains(QLatin1String("INT")))
        result.adoType = adInteger;
    else if (n.contains(QLatin1String("CHAR")) || n.contains(QLatin1String("CLOB")) ||
             n.contains(QLatin1String("TEXT")))
        result.adoType = result.length > 0 ? adVarChar : adLongVarChar;
    else if (n.contains(QLatin1String("BLOB")))
        result.adoType = adLongVarBinary;
    else if (n.contains(QLatin1String("REAL")) || n.contains(QLatin1String("FLOA")) ||
             n.contains(QLatin1String("DOUB")))
        result.adoType = adDouble;
    else
        result.adoType = adNumeric;
    return result;
}

// The name decides first; the category serves only types without a row, such as arrays, enums and
// types added by extensions.
int adoTypeFromPostgres(const QString& typeName, QChar category)
{
    for (const auto& m : kPostgresTypes) {
        if (typeName == QLatin1String(m.name))
            return m.code;
    }
    switch (category.unicode()) {
    case 'A':
        return adLongVarWChar;
    case 'S':
    case 'E':
    case 'I':
    case 'V':
        return adVarWChar;
    default:
        return adUserDefined;
    }
}

// Expects the bare type name, with the sign and the width passed separately. The boolean cases
// have to come before the table, whose tinyint row would otherwise answer for tinyint(1).
int adoTypeFromMySql(const QString& dataType, bool isUnsigned, int width)
{
    const QString name = dataType.trimmed().toLower();
    // The width counts bits here: bit(1) holds one truth value and gives adBoolean, while bit(8)
    // gives adBinary.
    if (name == QLatin1String("bit"))
        return width == 1 ? adBoolean : adBinary;
    // MySQL creates a BOOLEAN column as tinyint(1), so width 1 is read as a truth value, whatever
    // isUnsigned says. tinyint(4) goes on to the table and gives adTinyInt.
    if (name == QLatin1String("tinyint") && width == 1)
        return adBoolean;
    if (name == QLatin1String("boolean") || name == QLatin1String("bool"))
        return adBoolean;
    for (const auto& m : kMySqlTypes) {
        if (name == QLatin1String(m.name))
            return isUnsigned ? m.unsignedCode : m.signedCode;
    }
    // Spatial types such as point end here, although mySqlTypeNumber has a number for them.
    return adUserDefined;
}

int mySqlTypeNumber(const QString& dataType)
{
    QString name = dataType.toLower();
    // "INT UNSIGNED ZEROFILL" is reduced to "int" plus blanks, which the trim below removes, and
    // gives 3. A length is not removed, so "varchar(20)" finds no row; the caller has to pass the
    // name without it.
    name.remove(QLatin1String("unsigned")).remove(QLatin1String("zerofill"));
    name = name.trimmed();
    for (const auto& m : kMySqlTypeNumbers) {
        if (name == QLatin1String(m.name))
            return m.number;
    }
    // No row uses 0, so it can stand for "unknown". In MySQL itself 0 is the old DECIMAL type, but
    // this table gives decimal as 246.
    return 0;
}

} // namespace brimvale::engine
