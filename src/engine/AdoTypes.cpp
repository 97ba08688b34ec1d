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
    int code;
    const char* name;
    int fixedSize; // 0: variable length
    int precision; // numeric types: usual precision
};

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
    int sqlType;
    int signedCode;
    int unsignedCode;
};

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
    const char* name;
    int code;
};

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

} // namespace

bool isFixedLengthAdoType(int adoType)
{
    switch (adoType) {
    case adChar:
    case adWChar:
    case adBinary:
        return true;
    default:
        break;
    }
    const AdoTypeInfo* info = findAdoType(adoType);
    return info && info->fixedSize > 0;
}

bool isLongAdoType(int adoType)
{
    return adoType == adLongVarChar || adoType == adLongVarWChar || adoType == adLongVarBinary;
}

bool isTextAdoType(int adoType)
{
    switch (adoType) {
    case adBSTR:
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

bool isBinaryAdoType(int adoType)
{
    return adoType == adBinary || adoType == adVarBinary || adoType == adLongVarBinary;
}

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

int adoFixedSize(int adoType)
{
    const AdoTypeInfo* info = findAdoType(adoType);
    return info ? info->fixedSize : 0;
}

int adoDefaultPrecision(int adoType)
{
    const AdoTypeInfo* info = findAdoType(adoType);
    return info ? info->precision : 0;
}

QString adoTypeName(int adoType)
{
    const AdoTypeInfo* info = findAdoType(adoType);
    return info ? QString::fromLatin1(info->name) : QString();
}

int adoTypeFromOdbc(int odbcSqlType, bool isUnsigned)
{
    for (const auto& m : kOdbcTypes) {
        if (m.sqlType == odbcSqlType)
            return isUnsigned ? m.unsignedCode : m.signedCode;
    }
    return adUserDefined;
}

SqliteDeclaredType adoTypeFromSqlite(const QString& declaredType)
{
    SqliteDeclaredType result;
    QString text = declaredType.trimmed();
    const qsizetype open = text.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = text.indexOf(u')', open);
        const QString args = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
        const QStringList parts = args.split(u',');
        bool ok = false;
        const int first = parts.value(0).trimmed().toInt(&ok);
        if (ok)
            result.length = first;
        if (parts.size() > 1) {
            const int second = parts.value(1).trimmed().toInt(&ok);
            if (ok)
                result.scale = second;
        }
        text = text.left(open);
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    result.baseName = text.toUpper().replace(blanks, QStringLiteral(" ")).trimmed();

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

} // namespace brimvale::engine
