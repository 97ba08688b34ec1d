#include "engine/AdoTypes.h"

#include <gtest/gtest.h>

using namespace brimvale::engine;
using namespace brimvale::engine::ado;

namespace
{

// Declared SQLite types: known names first, then SQLite's affinity rules in their order.
TEST(SchemaAdoTypesTest, SqliteDeclaredTypes)
{
    struct Case {
        const char* declared;
        int adoType;
        const char* baseName;
        int length;
        int scale;
    };
    const Case cases[] = {
        {"INTEGER", adInteger, "INTEGER", -1, -1},
        {"varchar( 50 )", adVarChar, "VARCHAR", 50, -1},
        {"NUMERIC(10, 2)", adNumeric, "NUMERIC", 10, 2},
        {"  unsigned   big  int ", adUnsignedBigInt, "UNSIGNED BIG INT", -1, -1},
        {"double precision", adDouble, "DOUBLE PRECISION", -1, -1},
        {"", adVarChar, "", -1, -1},
        {"NVARCHAR", adVarWChar, "NVARCHAR", -1, -1},
        {"BOOLEAN", adBoolean, "BOOLEAN", -1, -1},
        {"DATETIME", adDBTimeStamp, "DATETIME", -1, -1},
        // Affinity: INT anywhere wins, even over CHAR ("CHARINT") and "POINT".
        {"CHARINT", adInteger, "CHARINT", -1, -1},
        {"POINT", adInteger, "POINT", -1, -1},
        {"VARYING TEXT(30)", adVarChar, "VARYING TEXT", 30, -1},
        {"MYCLOB", adLongVarChar, "MYCLOB", -1, -1},
        {"SOMEBLOB", adLongVarBinary, "SOMEBLOB", -1, -1},
        {"FLOATING POINT", adInteger, "FLOATING POINT", -1, -1},
        {"FLOATY", adDouble, "FLOATY", -1, -1},
        {"STRING", adNumeric, "STRING", -1, -1},
    };
    for (const Case& c : cases) {
        const SqliteDeclaredType t = adoTypeFromSqlite(QString::fromLatin1(c.declared));
        SCOPED_TRACE(c.declared);
        EXPECT_EQ(t.adoType, c.adoType) << adoTypeName(t.adoType).toStdString();
        EXPECT_EQ(t.baseName.toStdString(), c.baseName);
        EXPECT_EQ(t.length, c.length);
        EXPECT_EQ(t.scale, c.scale);
    }
}

TEST(SchemaAdoTypesTest, OdbcTypeCodes)
{
    EXPECT_EQ(adoTypeFromOdbc(-9), adVarWChar);      // SQL_WVARCHAR
    EXPECT_EQ(adoTypeFromOdbc(-10), adLongVarWChar); // SQL_WLONGVARCHAR
    EXPECT_EQ(adoTypeFromOdbc(93), adDBTimeStamp);   // SQL_TYPE_TIMESTAMP
    EXPECT_EQ(adoTypeFromOdbc(11), adDBTimeStamp);   // SQL_TIMESTAMP, ODBC 2 drivers
    EXPECT_EQ(adoTypeFromOdbc(-6), adTinyInt);       // SQL_TINYINT
    EXPECT_EQ(adoTypeFromOdbc(-6, true), adUnsignedTinyInt);
    EXPECT_EQ(adoTypeFromOdbc(4, true), adUnsignedInt);
    EXPECT_EQ(adoTypeFromOdbc(12, true), adVarChar); // unsigned means nothing for text
    EXPECT_EQ(adoTypeFromOdbc(3), adNumeric);        // SQL_DECIMAL
    EXPECT_EQ(adoTypeFromOdbc(-11), adGUID);
    EXPECT_EQ(adoTypeFromOdbc(-999), adUserDefined); // unknown: in no usable set
}

// The names the servers give cover the rest (SchemaServerMySqlTest); these are MySQL's own
// and the ones no server here reports.
TEST(SchemaAdoTypesTest, MySqlTypeNumbers)
{
    EXPECT_EQ(mySqlTypeNumber("json"), 245); // MySQL's JSON; MariaDB reports it as longtext
    EXPECT_EQ(mySqlTypeNumber("geomcollection"), 255);
    EXPECT_EQ(mySqlTypeNumber(" Int Unsigned Zerofill "), 3);
    EXPECT_EQ(mySqlTypeNumber("year"), 13);
    EXPECT_EQ(mySqlTypeNumber("enum('a','b')"), 0); // a column type, not a data type
    EXPECT_EQ(mySqlTypeNumber("vector"), 0);
    EXPECT_EQ(mySqlTypeNumber(""), 0);
}

TEST(SchemaAdoTypesTest, StorageFacts)
{
    EXPECT_TRUE(isFixedLengthAdoType(adInteger));
    EXPECT_TRUE(isFixedLengthAdoType(adChar));
    EXPECT_FALSE(isFixedLengthAdoType(adVarChar));
    EXPECT_FALSE(isFixedLengthAdoType(adLongVarBinary));
    EXPECT_TRUE(isLongAdoType(adLongVarWChar));
    EXPECT_FALSE(isLongAdoType(adVarWChar));
    EXPECT_EQ(adoFixedSize(adBigInt), 8);
    EXPECT_EQ(adoFixedSize(adVarChar), 0);
    EXPECT_EQ(adoTypeName(adDBTimeStamp), "adDBTimeStamp");
    EXPECT_EQ(adoTypeName(999), "");
}

} // namespace
