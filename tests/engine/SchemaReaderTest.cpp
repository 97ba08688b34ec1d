/*
 * Reads table structures from SQLite test databases with SchemaReader, over Qt's own SQLite driver
 * and over ODBC, and compares them with fixed expectations. The parameterized fixtures build their
 * databases once, open a connection for the route in SetUp, and run the same tests on both. Where
 * the two drivers differ, the expected value depends on the route. The tests cover types and keys,
 * reading one, some or all tables, names that act as catalog patterns, and objects that can't be
 * read.
 */
#include "engine/SchemaReader.h"
#include "engine/AdoTypes.h"
#include "engine/DbConnection.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brimvale::engine;
using namespace brimvale::engine::ado;
using brimvale::test::OdbcEnvironment;

namespace
{

// Eight objects, a number the tests below rely on. AUTOINCREMENT makes SQLite add a table of its
// own, which the listing must leave out, and a_b and axb differ only where an ODBC pattern has its
// wildcard. The doubled quotes stand for one, so that table is named we"ird.
const char* const kSchemaSql = R"sql(
CREATE TABLE shop(id INTEGER PRIMARY KEY AUTOINCREMENT, v VARCHAR(50) NOT NULL DEFAULT 'x',
  n NVARCHAR(20), nv NVARCHAR, t TEXT, r REAL, num NUMERIC(10,2), b BLOB, d DATE, dt DATETIME,
  bo BOOLEAN, bi BIGINT, c CHAR(10), noty, gen INTEGER GENERATED ALWAYS AS (id * 2) VIRTUAL,
  dec DECIMAL(18,3), mo MONEY, bt BLOB SUB_TYPE TEXT);
CREATE TABLE comp(x INTEGER, y TEXT NOT NULL, z, PRIMARY KEY(x, y));
CREATE TABLE rowid_alias(k INTEGER PRIMARY KEY, w);
CREATE TABLE no_rowid(k INTEGER PRIMARY KEY, w) WITHOUT ROWID;
CREATE TABLE "a_b"(q INTEGER);
CREATE TABLE axb(p INTEGER, p2 INTEGER);
CREATE TABLE "we""ird"(id INTEGER PRIMARY KEY AUTOINCREMENT);
CREATE VIEW shop_view AS SELECT id, v FROM shop;
)sql";

// The way to the database: Qt's SQLite driver, or SQLite's ODBC driver behind QODBC.
enum class Route { Sqlite, Odbc };

const char* routeName(Route r)
{
    return r == Route::Sqlite ? "QSQLITE" : "QODBC";
}

// Runs each test once per route against one shared file, so a difference between routes comes from
// the driver and not from the data.
class SchemaReaderTest : public ::testing::TestWithParam<Route>
{
protected:
    // Builds the file once for the suite; the tests only read it, so sharing it does no harm.
    static void SetUpTestSuite()
    {
        if (s_file.isEmpty())
            s_file =
                OdbcEnvironment::instance().createSqliteDatabase(QString::fromUtf8(kSchemaSql));
    }

    void SetUp() override
    {
        if (GetParam() == Route::Odbc)
            REQUIRE_SQLITE_DRIVER();
        TConnectionInfo v;
        if (GetParam() == Route::Sqlite) {
            v.dbType = "SQLITE";
            v.dbPhyPath = s_file;
        } else {
            v.dbType = "CONNECTIONSTRING";
            v.dbConnStr = OdbcEnvironment::connectionString(s_file);
        }
        // The reader is made only after a successful open, since a failed ASSERT leaves SetUp at
        // once.
        ASSERT_TRUE(m_connection.open(v)) << m_connection.errorText().toStdString();
        m_reader = std::make_unique<SchemaReader>(m_connection);
    }

    bool sqlite() const { return GetParam() == Route::Sqlite; }

    // Uses EXPECT because an ASSERT can't return from a function that has a result. After a failed
    // read the caller still gets a table, possibly without fields, so tests check sizes or
    // pointers before going deeper where that matters.
    SchemaTable table(const QString& name)
    {
        SchemaTable t;
        EXPECT_TRUE(m_reader->readTable(name, t)) << m_reader->errorText().toStdString();
        return t;
    }

    // Returns a pointer into the given table, so the table has to be kept in a variable for as
    // long as the field is used. Names are compared exactly, and an unknown one gives nullptr.
    static const SchemaField* field(const SchemaTable& t, const QString& name)
    {
        for (const SchemaField& f : t.fields) {
            if (f.name == name)
                return &f;
        }
        return nullptr;
    }

    static QString s_file;
    DbConnection m_connection;
    // Declared after the connection and therefore destroyed before it.
    std::unique_ptr<SchemaReader> m_reader;
};

QString SchemaReaderTest::s_file;

TEST_P(SchemaReaderTest, ProductAndQuotes)
{
    EXPECT_TRUE(m_reader->productText().startsWith("SQLite 3."))
        << m_reader->productText().toStdString();
    EXPECT_EQ(m_reader->quoteStart(), "\"");
    EXPECT_EQ(m_reader->quoteEnd(), "\"");
}

TEST_P(SchemaReaderTest, ListsTablesAndViewsWithoutSqliteOwnTables)
{
    std::vector<SchemaObject> objects;
    ASSERT_TRUE(m_reader->listObjects(objects)) << m_reader->errorText().toStdString();
    QStringList names;
    for (const auto& o : objects)
        names << o.name + "/" + o.kind;
    // Sorted so that the comparison doesn't depend on the order in which a driver lists its
    // objects.
    names.sort();
    EXPECT_EQ(names.join(",").toStdString(),
              "a_b/TABLE,axb/TABLE,comp/TABLE,no_rowid/TABLE,rowid_alias/TABLE,shop/TABLE,"
              "shop_view/VIEW,we\"ird/TABLE");
    for (const auto& o : objects) {
        // The view's SQL text is checked only on the SQLite route; tables must have none on
        // either.
        if (o.kind == "VIEW" && sqlite()) {
            EXPECT_EQ(o.viewSql, "CREATE VIEW shop_view AS SELECT id, v FROM shop");
        }
        if (o.kind == "TABLE") {
            EXPECT_TRUE(o.viewSql.isEmpty());
        }
    }
}

// The mapping of each declared type to its ADO code, size and attributes, per route. The
// SQLite ODBC driver reports some types its own way (NVARCHAR and CHAR as VARCHAR, BLOB as
// BINARY); where SQLite itself reads the declared type otherwise (NUMERIC(p,s) an exact number,
// a type naming TEXT and BLOB a text) and for the generated columns the driver leaves out, the
// declared type decides on both routes.
TEST_P(SchemaReaderTest, MapsDeclaredTypesToAdoCodes)
{
    struct Expect {
        const char* name;
        int sqliteType, sqliteSize, sqliteAttr;
        int odbcType, odbcSize, odbcAttr;
    };
    // Shorthands for the flags in the table below. The attributes are compared as a whole, so a
    // flag too many fails just like a missing one; "nul" stands for two flags that are expected
    // together.
    constexpr int upd = adFldUpdatable, fix = adFldFixed, nul = adFldIsNullable | adFldMayBeNull,
                  lng = adFldLong, key = adFldKeyColumn;
    // The column v is NOT NULL and so lacks "nul", and id is a key that the database numbers and
    // so lacks "upd". An exact number has size 19 whatever its precision, as num with 10 digits
    // and dec with 18 show.
    const Expect expects[] = {
        {"id", adInteger, 4, fix | key, adInteger, 4, fix | key},
        {"v", adVarChar, 50, upd, adVarChar, 50, upd},
        {"n", adVarWChar, 20, upd | nul, adVarChar, 20, upd | nul},
        {"nv", adVarWChar, 0, upd | nul, adVarChar, 0, upd | nul},
        {"t", adLongVarChar, 0, upd | nul | lng, adLongVarChar, 0, upd | nul | lng},
        {"r", adDouble, 8, upd | nul | fix, adDouble, 8, upd | nul | fix},
        {"num", adNumeric, 19, upd | nul | fix, adNumeric, 19, upd | nul | fix},
        {"b", adLongVarBinary, 0, upd | nul | lng, adBinary, 0, upd | nul | fix},
        {"d", adDBDate, 6, upd | nul | fix, adDBDate, 6, upd | nul | fix},
        {"dt", adDBTimeStamp, 16, upd | nul | fix, adDBTimeStamp, 16, upd | nul | fix},
        {"bo", adBoolean, 2, upd | nul | fix, adBoolean, 2, upd | nul | fix},
        {"bi", adBigInt, 8, upd | nul | fix, adBigInt, 8, upd | nul | fix},
        {"c", adChar, 10, upd | nul | fix, adVarChar, 10, upd | nul},
        {"noty", adVarChar, 0, upd | nul, adVarChar, 0, upd | nul},
        // (generated: not updatable)
        {"gen", adInteger, 4, nul | fix, adInteger, 4, nul | fix},
        // (the driver calls these text, of the scale's size)
        {"dec", adNumeric, 19, upd | nul | fix, adNumeric, 19, upd | nul | fix},
        {"mo", adCurrency, 8, upd | nul | fix, adCurrency, 8, upd | nul | fix},
        // (text by SQLite's affinity rule, which looks for TEXT before BLOB)
        {"bt", adLongVarChar, 0, upd | nul | lng, adLongVarChar, 0, upd | nul | lng},
    };
    const SchemaTable shop = table("shop");
    EXPECT_EQ(shop.object.kind, "TABLE");
    for (const Expect& e : expects) {
        SCOPED_TRACE(std::string(routeName(GetParam())) + " " + e.name);
        const SchemaField* f = field(shop, e.name);
        const int type = sqlite() ? e.sqliteType : e.odbcType;
        if (type < 0) {
            EXPECT_EQ(f, nullptr);
            continue;
        }
        // The lines below dereference the field, so a missing column has to end the test here.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->adoType, type) << adoTypeName(f->adoType).toStdString();
        EXPECT_EQ(f->size, sqlite() ? e.sqliteSize : e.odbcSize);
        // Switches the failure message to hexadecimal, in which the single flags are easier to
        // tell apart.
        EXPECT_EQ(f->attributes, sqlite() ? e.sqliteAttr : e.odbcAttr) << std::hex << f->attributes;
    }
    // Column order is kept, the generated column in its place.
    ASSERT_EQ(shop.fields.size(), 18u);
    // Positions count from 0: noty is the 14th column of the CREATE TABLE, with gen straight after
    // it and bt last of the 18.
    EXPECT_EQ(shop.fields[0].name, "id");
    EXPECT_EQ(shop.fields[13].name, "noty");
    EXPECT_EQ(shop.fields[14].name, "gen");
    EXPECT_EQ(shop.fields[17].name, "bt");
}

TEST_P(SchemaReaderTest, NumericPrecisionDefaultsAndNativeType)
{
    const SchemaTable shop = table("shop");
    const SchemaField* num = field(shop, "num");
    ASSERT_NE(num, nullptr);
    // The declared type keeps its arguments, and precision and scale are the 10 and 2 taken from
    // it.
    EXPECT_EQ(num->nativeType, "NUMERIC(10,2)");
    EXPECT_EQ(num->precision, 10);
    EXPECT_EQ(num->scale, 2);
    const SchemaField* dec = field(shop, "dec");
    ASSERT_NE(dec, nullptr);
    EXPECT_EQ(dec->precision, 18);
    EXPECT_EQ(dec->scale, 3);
    const SchemaField* id = field(shop, "id");
    // INTEGER declares no precision, yet the field gets 10 digits and scale 0, whereas a text
    // column has precision 0.
    EXPECT_EQ(id->precision, 10);
    EXPECT_EQ(id->scale, 0);
    EXPECT_EQ(field(shop, "t")->precision, 0);

    const SchemaField* v = field(shop, "v");
    // The SQLite route gives the default as the SQL expression, quotes included, and the ODBC
    // route gives the bare value.
    EXPECT_EQ(v->defaultValue, sqlite() ? "'x'" : "x");
    EXPECT_FALSE(v->nullable);
    EXPECT_TRUE(field(shop, "t")->defaultValue.isEmpty());
}

TEST_P(SchemaReaderTest, KeysAndAutoIncrement)
{
    const SchemaTable shop = table("shop");
    const SchemaField* id = field(shop, "id");
    EXPECT_TRUE(id->primaryKey);
    EXPECT_TRUE(id->autoIncrement);
    EXPECT_FALSE(id->nullable);

    // In SQLite an INTEGER column stands for the rowid only when it is the whole primary key. Here
    // x shares the key with y, so neither is numbered by the database and both remain updatable,
    // unlike shop's id.
    const SchemaTable comp = table("comp");
    ASSERT_EQ(comp.fields.size(), 3u);
    EXPECT_TRUE(comp.fields[0].primaryKey);
    EXPECT_TRUE(comp.fields[1].primaryKey);
    EXPECT_FALSE(comp.fields[2].primaryKey);
    for (const auto& f : comp.fields) {
        EXPECT_FALSE(f.autoIncrement) << f.name.toStdString();
        EXPECT_TRUE(f.attributes & adFldUpdatable);
    }
    // y is declared NOT NULL. Being part of a key wouldn't be enough, since SQLite lets such
    // columns of a rowid table hold nulls.
    EXPECT_FALSE(comp.fields[1].nullable);

    // A rowid alias without AUTOINCREMENT: SQLite assigns it, the ODBC driver does not say so.
    const SchemaTable alias = table("rowid_alias");
    EXPECT_EQ(alias.fields[0].autoIncrement, sqlite());
    // Without a rowid there is nothing for the key to be an alias of, so SQLite doesn't number it,
    // although the column is declared just as in rowid_alias.
    EXPECT_EQ(table("no_rowid").fields[0].autoIncrement, false);
    // A name that needs quoting in the statement that asks the driver.
    EXPECT_TRUE(table("we\"ird").fields.at(0).autoIncrement);
}

TEST_P(SchemaReaderTest, ViewFieldsAreNotUpdatable)
{
    const SchemaTable view = table("shop_view");
    EXPECT_EQ(view.object.kind, "VIEW");
    ASSERT_EQ(view.fields.size(), 2u);
    for (const auto& f : view.fields) {
        // The mask tests both flags at once: a view's field must be neither updatable nor of
        // unknown updatability.
        EXPECT_FALSE(f.attributes & (adFldUpdatable | adFldUnknownUpdatable))
            << f.name.toStdString();
        EXPECT_FALSE(f.primaryKey);
    }
    // The view's column keeps the type and length of shop.v, VARCHAR(50), on both routes.
    EXPECT_EQ(view.fields[1].adoType, adVarChar);
    EXPECT_EQ(view.fields[1].size, 50);
}

TEST_P(SchemaReaderTest, FindsTablesByExactNameThenIgnoringCase)
{
    // "_" is a wildcard in ODBC catalog patterns: a_b must not pick up axb's columns.
    EXPECT_EQ(table("a_b").fields.size(), 1u);
    EXPECT_EQ(table("axb").fields.size(), 2u);
    // The result carries the name as the database stores it, not as the caller wrote it.
    const SchemaTable upper = table("SHOP");
    EXPECT_EQ(upper.object.name, "shop");
    EXPECT_GE(upper.fields.size(), 14u);

    SchemaTable missing;
    EXPECT_FALSE(m_reader->readTable("nothing_here", missing));
    EXPECT_EQ(m_reader->errorText(), "Table 'nothing_here' not found.");
}

// Reading everything at once and reading each table alone must agree, so a change to one of the
// two ways that is not made in the other shows up here.
TEST_P(SchemaReaderTest, AllTablesMatchOneByOne)
{
    std::vector<SchemaTable> all;
    ASSERT_TRUE(m_reader->readAllTables(all)) << m_reader->errorText().toStdString();
    EXPECT_EQ(all.size(), 8u);
    for (const SchemaTable& t : all) {
        SCOPED_TRACE(t.object.name.toStdString());
        const SchemaTable one = table(t.object.name);
        EXPECT_EQ(one.object.kind, t.object.kind);
        EXPECT_EQ(one.object.viewSql, t.object.viewSql);
        // The loop indexes both lists with the same counter, so unequal lengths have to stop the
        // test first.
        ASSERT_EQ(one.fields.size(), t.fields.size());
        for (size_t i = 0; i < t.fields.size(); ++i) {
            const SchemaField& a = t.fields[i];
            const SchemaField& b = one.fields[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.adoType, b.adoType);
            EXPECT_EQ(a.attributes, b.attributes);
            EXPECT_EQ(a.size, b.size);
            EXPECT_EQ(a.autoIncrement, b.autoIncrement);
            EXPECT_EQ(a.defaultValue, b.defaultValue);
        }
    }
}

// The function gives each route a readable suffix; GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Routes, SchemaReaderTest, ::testing::Values(Route::Sqlite, Route::Odbc),
                         [](const auto& info) {
                             return std::string(routeName(info.param)) == "QSQLITE" ? "Sqlite"
                                                                                    : "Odbc";
                         });

// A view over a dropped table cannot be read; the others still are, through both calls.
TEST(SchemaReaderErrorTest, BrokenViewKeepsItsErrorAndTheRestIsRead)
{
    // SQLite doesn't look for views when a table is dropped, so the view stays in the catalog and
    // fails only when it is read.
    const QString file = OdbcEnvironment::instance().createSqliteDatabase(
        "CREATE TABLE gone(a INTEGER); CREATE TABLE kept(b TEXT);"
        "CREATE VIEW broken AS SELECT a FROM gone; DROP TABLE gone;");
    TConnectionInfo v;
    v.dbType = "SQLITE";
    v.dbPhyPath = file;
    DbConnection c;
    ASSERT_TRUE(c.open(v));
    SchemaReader reader(c);
    std::vector<SchemaTable> all;
    // Succeeds although one object can't be read: the failure is kept in that object's own error,
    // next to an empty field list.
    ASSERT_TRUE(reader.readAllTables(all)) << reader.errorText().toStdString();
    ASSERT_EQ(all.size(), 2u);
    for (const auto& t : all) {
        if (t.object.name == "broken") {
            EXPECT_TRUE(t.fields.empty());
            EXPECT_TRUE(t.error.contains("gone")) << "[" << t.error.toStdString() << "]";
        } else {
            EXPECT_EQ(t.fields.size(), 1u);
            EXPECT_TRUE(t.error.isEmpty());
        }
    }
    SchemaTable broken;
    // Read alone, the same view makes the call itself fail, and the reason is in the reader's
    // errorText.
    EXPECT_FALSE(reader.readTable("broken", broken));
    EXPECT_FALSE(reader.errorText().isEmpty());
}

TEST(SchemaReaderErrorTest, ClosedConnection)
{
    DbConnection c;
    // The connection was never opened, so the reader has to cope with that itself: listing fails
    // with a message, and the product text is simply empty.
    SchemaReader reader(c);
    std::vector<SchemaObject> objects;
    EXPECT_FALSE(reader.listObjects(objects));
    EXPECT_EQ(reader.errorText(), "No database is open.");
    EXPECT_TRUE(reader.productText().isEmpty());
}

} // namespace

namespace
{

// The fields of the objects a filter picks, read together, are those each object has alone;
// the others come without fields. Few picks and many take different ways through the drivers.
class SchemaReadSomeTest : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Route::Odbc)
            REQUIRE_SQLITE_DRIVER();
        QString sql = QString::fromUtf8(kSchemaSql);
        // Twelve more tables, to have enough objects for picking few or many. For i = 5 the table
        // is many_5 with the columns id, x5 and y NUMERIC(8,1); as names and scales differ, fields
        // given to the wrong table are noticed.
        for (int i = 0; i < 12; ++i)
            sql += QStringLiteral("CREATE TABLE many_%1(id INTEGER PRIMARY KEY, x%1 TEXT, "
                                  "y NUMERIC(8,%2) NOT NULL DEFAULT 1);")
                       .arg(i)
                       .arg(i % 4);
        // A view over a dropped table: QSQLITE reads past it, the ODBC driver's catalog fails.
        static const QString file = OdbcEnvironment::instance().createSqliteDatabase(sql);
        // Both files are static and so are built once, at the first SetUp, and shared by later
        // ones.
        static const QString withBroken = OdbcEnvironment::instance().createSqliteDatabase(
            sql + QStringLiteral("CREATE TABLE gone(a INTEGER); CREATE VIEW broken AS SELECT a "
                                 "FROM gone; DROP TABLE gone;"));
        TConnectionInfo v;
        if (GetParam() == Route::Sqlite) {
            v.dbType = "SQLITE";
            v.dbPhyPath = withBroken;
        } else {
            v.dbType = "CONNECTIONSTRING";
            v.dbConnStr = OdbcEnvironment::connectionString(file);
        }
        ASSERT_TRUE(m_connection.open(v)) << m_connection.errorText().toStdString();
    }

    DbConnection m_connection;
};

// Takes the result of readAllTables as the reference and compares the result of each filter with
// it, object by object.
TEST_P(SchemaReadSomeTest, PickedObjectsHaveTheirOwnFieldsAndTheOthersNone)
{
    SchemaReader reader(m_connection);
    std::vector<SchemaTable> all;
    ASSERT_TRUE(reader.readAllTables(all)) << reader.errorText().toStdString();
    const bool sqlite = GetParam() == Route::Sqlite;
    // The eight objects of the shared schema and the twelve tables make 20; the SQLite route's
    // file also has the broken view. The table gone is dropped again and doesn't count.
    ASSERT_EQ(all.size(), sqlite ? 21u : 20u);

    // The filters range from nothing, through two objects, to all but axb. The last case passes an
    // empty function, meaning that there is no filter at all.
    const struct {
        const char* what;
        std::function<bool(const SchemaObject&)> pick;
    } cases[] = {
        {"none", [](const SchemaObject&) { return false; }},
        {"two", [](const SchemaObject& o) { return o.name == "shop" || o.name == "many_3"; }},
        {"most", [](const SchemaObject& o) { return o.name != "axb"; }},
        {"no filter", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SchemaTable> some;
        ASSERT_TRUE(reader.readTables(c.pick, some)) << reader.errorText().toStdString();
        // Objects that aren't picked are still listed, so the number never depends on the filter.
        ASSERT_EQ(some.size(), all.size());
        for (size_t i = 0; i < all.size(); ++i) {
            const SchemaTable& a = all[i];
            const SchemaTable& s = some[i];
            SCOPED_TRACE(a.object.name.toStdString());
            EXPECT_EQ(s.object.name, a.object.name);
            EXPECT_EQ(s.object.kind, a.object.kind);
            // An empty function is expected to behave like a filter that turns everything down:
            // names and kinds only. It has to be tested first, because calling an empty
            // std::function throws.
            if (!c.pick || !c.pick(s.object)) {
                EXPECT_TRUE(s.fields.empty());
                EXPECT_TRUE(s.error.isEmpty());
                continue;
            }
            // Reached only on the SQLite route, whose file has this view, and when the filter
            // picks it. The error then belongs to the view, while the call as a whole still
            // succeeds.
            if (a.object.name == "broken") {
                EXPECT_TRUE(s.error.contains("gone")) << s.error.toStdString();
                EXPECT_TRUE(s.fields.empty());
                continue;
            }
            ASSERT_EQ(s.fields.size(), a.fields.size());
            for (size_t f = 0; f < a.fields.size(); ++f) {
                // Compared with the full read by position, so the order of the columns has to
                // match too.
                EXPECT_EQ(s.fields[f].name, a.fields[f].name);
                EXPECT_EQ(s.fields[f].adoType, a.fields[f].adoType);
                EXPECT_EQ(s.fields[f].attributes, a.fields[f].attributes);
                EXPECT_EQ(s.fields[f].size, a.fields[f].size);
                EXPECT_EQ(s.fields[f].scale, a.fields[f].scale);
                EXPECT_EQ(s.fields[f].primaryKey, a.fields[f].primaryKey);
                EXPECT_EQ(s.fields[f].autoIncrement, a.fields[f].autoIncrement);
                EXPECT_EQ(s.fields[f].defaultValue, a.fields[f].defaultValue);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, SchemaReadSomeTest, ::testing::Values(Route::Sqlite, Route::Odbc),
                         [](const auto& info) {
                             return info.param == Route::Sqlite ? "Sqlite" : "Odbc";
                         });

} // namespace

namespace
{

// Tables whose names the driver's catalog calls take as patterns, or cannot take at all: each
// has the columns a and b and a key of its own, and only its own.
class SchemaReaderNamesTest : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Route::Odbc)
            REQUIRE_SQLITE_DRIVER();
        // Read as a catalog pattern, "%" matches each of these tables and "k_y" also matches kxy
        // and k%y. The keys sit on different columns, so a key taken from a neighbour gives a
        // wrong answer instead of a chance match.
        static const QString file =
            OdbcEnvironment::instance().createSqliteDatabase(QString::fromUtf8(R"sql(
CREATE TABLE "%"(a INTEGER PRIMARY KEY, b);
CREATE TABLE "%pct"(a, b TEXT PRIMARY KEY);
CREATE TABLE "k_y"(a TEXT, b TEXT, PRIMARY KEY(b, a));
CREATE TABLE "kxy"(a INTEGER PRIMARY KEY, b);
CREATE TABLE "k%y"(a, b, c TEXT PRIMARY KEY);
CREATE TABLE "mood 😀 ☕"(a TEXT PRIMARY KEY, b);
CREATE TABLE "Größe"(a, b INTEGER PRIMARY KEY);
CREATE TABLE "tea ☕"(a, b TEXT PRIMARY KEY);
CREATE TABLE "none_"(a, b);
CREATE TABLE "count 😀"(a INTEGER PRIMARY KEY AUTOINCREMENT, b);
CREATE TABLE "count"(a INTEGER PRIMARY KEY AUTOINCREMENT, b);
)sql"));
        TConnectionInfo v;
        if (GetParam() == Route::Sqlite) {
            v.dbType = "SQLITE";
            v.dbPhyPath = file;
        } else {
            v.dbType = "CONNECTIONSTRING";
            v.dbConnStr = OdbcEnvironment::connectionString(file);
        }
        ASSERT_TRUE(m_connection.open(v)) << m_connection.errorText().toStdString();
    }

    // Joins the key columns in the order of the table's fields, not of the key: k_y declares
    // PRIMARY KEY(b, a) and still gives "a,b". A table without a key gives an empty string.
    static QString keysOf(const SchemaTable& t)
    {
        QStringList out;
        for (const SchemaField& f : t.fields)
            if (f.primaryKey)
                out << f.name;
        return out.join(u',');
    }

    DbConnection m_connection;
};

TEST_P(SchemaReaderNamesTest, EachTableHasItsOwnKeyWhateverItsName)
{
    const struct {
        const char* table;
        const char* keys;
    } cases[] = {
        {"%", "a"},    {"%pct", "b"},     {"k_y", "a,b"}, {"kxy", "a"},
        {"k%y", "c"},  {"mood 😀 ☕", "a"}, {"Größe", "b"}, {"tea ☕", "b"},
        {"none_", ""}, {"count 😀", "a"},  {"count", "a"},
    };
    SchemaReader reader(m_connection);
    std::vector<SchemaTable> all;
    ASSERT_TRUE(reader.readAllTables(all)) << reader.errorText().toStdString();
    // Each table of the file must appear in the cases, so a table added to the SQL needs a line
    // above.
    ASSERT_EQ(all.size(), std::size(cases));
    for (const auto& c : cases) {
        // The names contain characters beyond Latin-1 and have to be decoded as UTF-8, while the
        // key names are plain ASCII.
        const QString name = QString::fromUtf8(c.table);
        SCOPED_TRACE(c.table);
        SchemaTable one;
        ASSERT_TRUE(reader.readTable(name, one)) << reader.errorText().toStdString();
        EXPECT_EQ(one.object.name, name);
        // A name taken as a pattern would bring in columns of other tables and raise this count;
        // k%y is the one table with a third column.
        EXPECT_EQ(one.fields.size(), name == "k%y" ? 3u : 2u);
        EXPECT_EQ(keysOf(one), QLatin1String(c.keys));
        // Looks the table up by name, as the order of the full read needn't be that of the cases.
        const auto listed = std::find_if(
            all.begin(), all.end(), [&](const SchemaTable& t) { return t.object.name == name; });
        ASSERT_NE(listed, all.end());
        EXPECT_EQ(keysOf(*listed), QLatin1String(c.keys));
    }
}

// The database numbers a table's key itself whatever the table is named.
TEST_P(SchemaReaderNamesTest, AnAutoIncrementKeyIsOneWhateverItsTablesName)
{
    SchemaReader reader(m_connection);
    // The two names differ only in the emoji, so the plain one shows what the other has to match.
    for (const char* name : {"count 😀", "count"}) {
        SCOPED_TRACE(name);
        SchemaTable t;
        ASSERT_TRUE(reader.readTable(QString::fromUtf8(name), t))
            << reader.errorText().toStdString();
        ASSERT_EQ(t.fields.size(), 2u);
        EXPECT_TRUE(t.fields[0].autoIncrement);
        // The column isn't declared NOT NULL; it can't be null because it is the rowid under
        // another name.
        EXPECT_FALSE(t.fields[0].nullable);
        EXPECT_FALSE(t.fields[1].autoIncrement);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, SchemaReaderNamesTest,
                         ::testing::Values(Route::Sqlite, Route::Odbc), [](const auto& info) {
                             return info.param == Route::Sqlite ? "Sqlite" : "Odbc";
                         });

} // namespace
