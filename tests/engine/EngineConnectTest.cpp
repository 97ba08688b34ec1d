/*
 * Connects the engine to a real SQLite file by three routes and checks what it reads into the
 * project. Each test gets a new file built from kShopSql, connection values for its route, and an
 * engine with a new project; connect then passes those values to ConnectDatabase. Several tests
 * change the file behind the engine's back, close and connect again, to see which settings survive
 * the merge with the new schema. Others cover tables loaded on demand, failed connects and a
 * project reopened from disk. Two tests stand outside the routes: one feeds SchemaMerge by hand,
 * the other calls the engine without a project.
 */
#include "engine/AdoTypes.h"
#include "engine/BVP.h"
#include "engine/SchemaMerge.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using brimvale::test::OdbcEnvironment;
using namespace brimvale::engine::ado;
using brimvale::engine::isTextAdoType;

// ConnectDatabase and LoadTable over a real SQLite file: through QSQLITE, through the SQLite
// ODBC driver with a connection string, and through an ODBC data source.

namespace
{

// Each object is there for a case the tests look at: a numbered key with a sized and an unsized
// text column, a name with a blank and a key of two columns, a table without a key, and a view.
// Adding one changes the object counts expected below.
const char* const kShopSql = R"sql(
CREATE TABLE customers (CustomerID INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyName VARCHAR(40) NOT NULL, Notes TEXT);
CREATE TABLE "order details" (OrderID INTEGER NOT NULL, ProductID INTEGER NOT NULL,
  Quantity INTEGER, PRIMARY KEY (OrderID, ProductID));
CREATE TABLE legacy (id INTEGER);
CREATE VIEW customer_names AS SELECT CustomerID, CompanyName FROM customers;
)sql";

enum class Route { Sqlite, OdbcConnectionString, OdbcDataSource };

// The part of ConnectDatabase's arguments that differs by route. The tests also compare these
// values with what the project has stored after connecting.
struct Connect {
    QString dbName, dbType, dbPhyPath, dbConnStr;
};

// Fills just the fields its route reads: the file path for SQLite, the connection string for the
// second route, the data source name for the third. The rest stay empty, so a connect that used
// the wrong field would have nothing to open.
Connect connectFor(Route route, const QString& file)
{
    switch (route) {
    case Route::Sqlite:
        return {QString(), QStringLiteral("SQLITE"), file, QString()};
    case Route::OdbcConnectionString:
        return {QString(), QStringLiteral("CONNECTIONSTRING"), QString(),
                OdbcEnvironment::connectionString(file)};
    case Route::OdbcDataSource: {
        // Data sources are registered with the one shared OdbcEnvironment, so each gets twelve
        // random hex digits; a reused name could lead a test to another test's file.
        const QString dsn =
            QStringLiteral("shop_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        OdbcEnvironment::instance().addDataSource(dsn, file);
        return {dsn, QStringLiteral("ODBC"), QString(), QString()};
    }
    }
    return {};
}

// Spares the tests the fifteen positional arguments. The fixed "db" is the path that
// db()->DatabasePath() must return later, and the password is the eleventh argument, used only by
// the test of a failed connect.
bool connect(BVP& engine, const Connect& c, const QString& password = QString())
{
    return engine.ConnectDatabase(c.dbName, c.dbType, QStringLiteral("db"), c.dbPhyPath, false,
                                  c.dbConnStr, QString(), QString(), QString(), QString(), password,
                                  QString(), QString(), QString(), QString());
}

class EngineConnect : public ::testing::TestWithParam<Route>
{
protected:
    // The driver check comes before any other work, and only for the two ODBC routes. The project
    // has to exist before the first connect, because ConnectDatabase throws without one.
    void SetUp() override
    {
        if (GetParam() != Route::Sqlite)
            REQUIRE_SQLITE_DRIVER();
        m_file = OdbcEnvironment::instance().createSqliteDatabase(QString::fromUtf8(kShopSql));
        m_connect = connectFor(GetParam(), m_file);
        m_engine.NewProject(QStringLiteral("shop"));
    }
    // Asks the engine anew on each call, so after another NewProject it returns the new project's
    // database and not one kept from before.
    BVPDatabasePtr db() const { return m_engine.Project()->Database(); }

    QString m_file;
    Connect m_connect;
    BVP m_engine;
};

} // namespace

TEST_P(EngineConnect, ReadsObjectsFieldsAndServerFacts)
{
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    EXPECT_TRUE(m_engine.LastError().isEmpty());
    EXPECT_EQ(m_engine.DatabaseCount(), 1);
    EXPECT_TRUE(m_engine.Modified());
    EXPECT_EQ(db()->DatabaseType(), m_connect.dbType);
    EXPECT_EQ(db()->ConnectionString(), m_connect.dbConnStr);
    EXPECT_EQ(db()->PhysicalPath(), m_connect.dbPhyPath);
    EXPECT_EQ(db()->DatabasePath(), QStringLiteral("db"));
    EXPECT_TRUE(db()->DatabaseVersion().startsWith(QLatin1String("SQLite")))
        << db()->DatabaseVersion().toStdString();
    // SQLite has no kind of quotes to choose from here: all three routes must report the same
    // double quote, whichever driver answers.
    EXPECT_EQ(db()->QuoteStart(), QStringLiteral("\""));
    EXPECT_EQ(db()->QuoteEnd(), QStringLiteral("\""));

    // Three tables and one view. AUTOINCREMENT makes SQLite keep a sqlite_sequence table in the
    // same file, and that internal table must not be listed.
    ASSERT_EQ(db()->TableCount(), 4);
    const BVPTablePtr customers = db()->Tables()->Find(QStringLiteral("customers"));
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->TblType(), QStringLiteral("TABLE"));
    EXPECT_TRUE(customers->TblLoaded());
    EXPECT_EQ(customers->TblKeyFields(), QStringLiteral("CustomerID"));
    ASSERT_EQ(customers->Fields()->Count(), 3);
    const BVPFieldPtr id = customers->Fields()->Item(0);
    EXPECT_EQ(id->FldName(), QStringLiteral("CustomerID"));
    EXPECT_EQ(id->FldType(), adInteger);
    EXPECT_TRUE(id->FldPrimaryKey());
    EXPECT_TRUE(id->FldAutoIncrement());
    EXPECT_TRUE(id->FldSupported());
    // The order counts from 1, while Item() counts from 0.
    EXPECT_EQ(id->FldOrder(), 1);
    // FldAttributes is a set of bit flags, so single flags are tested with & and other bits may be
    // set as well.
    EXPECT_TRUE(id->FldAttributes() & adFldKeyColumn);
    const BVPFieldPtr name = customers->Fields()->Item(QStringLiteral("CompanyName"));
    EXPECT_EQ(name->FldSize(), 40);
    EXPECT_TRUE(name->FldNotNull());
    EXPECT_TRUE(name->FldAttributes() & adFldUpdatable);
    EXPECT_TRUE(isTextAdoType(int(name->FldType()))) << name->FldType();
    EXPECT_EQ(customers->Fields()->Item(QStringLiteral("Notes"))->FldSize(), 0); // a memo

    const BVPTablePtr details = db()->Tables()->Find(QStringLiteral("order details"));
    ASSERT_NE(details, nullptr);
    // A key of several columns is stored as one text, joined by a comma without a blank.
    EXPECT_EQ(details->TblKeyFields(), QStringLiteral("OrderID,ProductID"));

    const BVPTablePtr view = db()->Tables()->Find(QStringLiteral("customer_names"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->TblType(), QStringLiteral("VIEW"));
    ASSERT_EQ(view->Fields()->Count(), 2);
    // The flag marks columns that can be written to; those of this view cannot, which is also why
    // its fields are not ticked for the add and edit forms in the next test.
    EXPECT_FALSE(view->Fields()->Item(0)->FldAttributes() & adFldUpdatable);
}

TEST_P(EngineConnect, ObjectsReadForTheFirstTimeStartWithTheirPagesAndFieldsTicked)
{
    // Added before the first connect, so that items is read as a new object along with the rest.
    // Its columns cover a numbered key, plain text, binary data and a computed value.
    OdbcEnvironment::runSql(
        m_file, QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " name TEXT, qty INTEGER, photo BLOB,"
                               " doubled INTEGER GENERATED ALWAYS AS (qty * 2));"));
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    struct Pages {
        const char* object;
        bool gen, view, add, edit, del, copy;
    };
    // The table gets its pages except copy. The view only gets its list, as the other pages must
    // find one record by its key.
    for (const Pages& p : {Pages{"items", true, true, true, true, true, false},
                           // (a view has no key, which a view page needs)
                           Pages{"customer_names", true, false, false, false, false, false}}) {
        // Adds the object's name to any failure inside the loop, since the line number alone does
        // not tell which entry was being checked.
        SCOPED_TRACE(p.object);
        const BVPTablePtr t = db()->Tables()->Find(QString::fromUtf8(p.object));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->TblGen(), p.gen);
        EXPECT_EQ(t->TblView(), p.view);
        EXPECT_EQ(t->TblAdd(), p.add);
        EXPECT_EQ(t->TblEdit(), p.edit);
        EXPECT_EQ(t->TblDelete(), p.del);
        EXPECT_EQ(t->TblCopy(), p.copy);
        EXPECT_TRUE(t->TblOptionsUseGlobal()); // the project's page options
    }
    struct Field {
        const char* object;
        const char* name;
        bool list, view, add, edit;
    };
    // Each field is on the list and view pages. The add and edit columns differ: they are ticked
    // only where a user can type a value that the database will store.
    const Field fields[] = {
        {"items", "id", true, true, false, false}, // filled by the database
        {"items", "name", true, true, true, true},
        {"items", "photo", true, true, false, false},   // binary: never on a form
        {"items", "doubled", true, true, false, false}, // generated
        {"customer_names", "CompanyName", true, true, false, false},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(std::string(f.object) + "." + f.name);
        const BVPFieldPtr field = db()->Tables()
                                      ->Find(QString::fromUtf8(f.object))
                                      ->Fields()
                                      ->Item(QString::fromUtf8(f.name));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->FldList(), f.list);
        EXPECT_EQ(field->FldView(), f.view);
        EXPECT_EQ(field->FldAdd(), f.add);
        EXPECT_EQ(field->FldEdit(), f.edit);
    }

    // What the developer changed stays on the next read; only what is new starts ticked.
    const BVPTablePtr items = db()->Tables()->Find(QStringLiteral("items"));
    // One table option and one field option are switched off by hand, and a column is added to the
    // file. After the reconnect the first two must still be off and only the new column may start
    // ticked.
    items->SetTblAdd(false);
    items->Fields()->Item(QStringLiteral("name"))->SetFldList(false);
    OdbcEnvironment::runSql(m_file, QStringLiteral("ALTER TABLE items ADD COLUMN note TEXT;"));
    m_engine.CloseDatabase();
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    // items was fetched before the reconnect. Reading through the same pointer also shows that the
    // merge updated the existing object and did not replace it.
    EXPECT_FALSE(items->TblAdd());
    EXPECT_FALSE(items->Fields()->Item(QStringLiteral("name"))->FldList());
    EXPECT_TRUE(items->Fields()->Item(QStringLiteral("note"))->FldAdd());
}

// A key the database numbers is left off the forms whatever its driver reports of it: some
// report it updatable as any column.
TEST(EngineNewFields, ANumberedKeyReportedUpdatableIsLeftOffTheForms)
{
    using brimvale::engine::SchemaField;
    using brimvale::engine::SchemaMerge;
    using brimvale::engine::SchemaTable;
    BVP engine;
    engine.NewProject(QStringLiteral("shop"));
    // The inner braces hold the name and the type; the field list starts empty and is filled
    // below.
    SchemaTable items{{QStringLiteral("items"), QStringLiteral("TABLE")}, {}};
    SchemaField id;
    id.name = QStringLiteral("id");
    id.adoType = adInteger;
    // The contradictory case: the attributes call the key updatable while autoIncrement is set.
    // The merge must give autoIncrement more weight.
    id.attributes = adFldUpdatable | adFldKeyColumn;
    id.primaryKey = true;
    id.nullable = false;
    id.autoIncrement = true;
    SchemaField name;
    name.name = QStringLiteral("name");
    name.adoType = adVarWChar;
    name.attributes = adFldUpdatable;
    items.fields = {id, name};
    // Applies the schema straight to the project's database object. No connection is involved, so
    // the fields can say things that the SQLite drivers would not report.
    SchemaMerge::applyObjects(*engine.Project()->Database(), {items}, true, true);
    const BVPTablePtr t = engine.Project()->Database()->Tables()->Find(QStringLiteral("items"));
    ASSERT_TRUE(t);
    const BVPFieldPtr key = t->Fields()->Item(QStringLiteral("id"));
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->FldList());
    EXPECT_FALSE(key->FldAdd());
    EXPECT_FALSE(key->FldEdit());
    // The ordinary column is the control: it shows that the forms are ticked in general and the
    // key was left off for its own sake.
    EXPECT_TRUE(t->Fields()->Item(QStringLiteral("name"))->FldAdd());
    EXPECT_TRUE(t->Fields()->Item(QStringLiteral("name"))->FldEdit());
}

TEST_P(EngineConnect, DefaultsSavedWithoutTickingNewObjectsWinForNewProjects)
{
    QTemporaryDir dir;
    // Set before saving, so the defaults are written into the temporary directory and not to
    // wherever the engine keeps them otherwise.
    m_engine.SetDefaultsFile(dir.filePath(QStringLiteral("Defaults.bvp")));
    m_engine.SetSetting(QStringLiteral("TickNewObjects"), QStringLiteral("False"));
    ASSERT_TRUE(m_engine.SaveDefaults()) << m_engine.LastError().toStdString();
    // The defaults apply when a project is created, so the one from SetUp is of no use here and a
    // second is made after saving.
    m_engine.NewProject(QStringLiteral("second"));
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    const BVPTablePtr customers = db()->Tables()->Find(QStringLiteral("customers"));
    ASSERT_NE(customers, nullptr);
    EXPECT_FALSE(customers->TblGen());
    EXPECT_FALSE(customers->TblView());
    EXPECT_FALSE(customers->Fields()->Item(QStringLiteral("CompanyName"))->FldList());
    // The setting governs only the ticks; the table still follows the project's page options.
    EXPECT_TRUE(customers->TblOptionsUseGlobal());
}

TEST_P(EngineConnect, LoadsTablesOnDemandWhenAskedTo)
{
    // Must be set before connecting, because it decides whether the connect reads the fields of
    // each table or just the list of objects.
    m_engine.Project()->SetLoadTablesDynamically(true);
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    const BVPTablePtr customers = db()->Tables()->Find(QStringLiteral("customers"));
    ASSERT_NE(customers, nullptr);
    EXPECT_FALSE(customers->TblLoaded());
    EXPECT_FALSE(db()->TableLoaded(QStringLiteral("customers")));
    // The table is known by name but has no fields yet, so code that walks the fields has to load
    // the table first.
    EXPECT_EQ(customers->Fields()->Count(), 0);

    ASSERT_TRUE(m_engine.LoadTable(QStringLiteral("customers")))
        << m_engine.LastError().toStdString();
    EXPECT_TRUE(customers->TblLoaded());
    EXPECT_EQ(customers->Fields()->Count(), 3);
    // The starting ticks are given when the fields are first read, so a table loaded late ends up
    // like one read at connect time.
    EXPECT_TRUE(customers->TblGen());
    EXPECT_TRUE(customers->Fields()->Item(QStringLiteral("CompanyName"))->FldEdit());
    // Loading one table leaves the others unloaded.
    EXPECT_FALSE(db()->TableLoaded(QStringLiteral("legacy")));

    EXPECT_FALSE(m_engine.LoadTable(QStringLiteral("nothing")));
    EXPECT_TRUE(m_engine.LastError().contains(QLatin1String("nothing")));
    // A custom view exists only in the project, so there is nothing in the database to read its
    // fields from, and loading it must fail even though the table list contains it.
    db()->Tables()->Add(QStringLiteral("cv"), QStringLiteral("CUSTOMVIEW"));
    EXPECT_FALSE(m_engine.LoadTable(QStringLiteral("cv")));
}

TEST_P(EngineConnect, ReconnectingKeepsTheSettingsOfWhatStillExists)
{
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    const BVPTablePtr customers = db()->Tables()->Find(QStringLiteral("customers"));
    customers->SetTblCaption(QStringLiteral("Our customers"));
    customers->Fields()->Item(QStringLiteral("CompanyName"))->SetFldCaption(QStringLiteral("Firm"));
    // Label has an SQL expression and no column behind it. A merge that removed whatever the
    // database does not report would delete it, and the custom view added below as well.
    const BVPFieldPtr custom = customers->Fields()->Add(QStringLiteral("Label"));
    custom->SetFldSQL(QStringLiteral("CompanyName || '!'"));
    db()->Tables()->Add(QStringLiteral("Top customers"), QStringLiteral("CUSTOMVIEW"));

    // One change of each sort: a column added, a table dropped, a table created. The statements
    // run on the file directly, so the engine learns of them only by reading the schema again.
    OdbcEnvironment::runSql(m_file, QStringLiteral("ALTER TABLE customers ADD COLUMN Email TEXT;"
                                                   "DROP TABLE legacy;"
                                                   "CREATE TABLE suppliers (id INTEGER);"));
    m_engine.CloseDatabase();
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();

    EXPECT_EQ(db()->Tables()->Find(QStringLiteral("customers")), customers); // the same object
    EXPECT_EQ(customers->TblCaption(), QStringLiteral("Our customers"));
    EXPECT_EQ(customers->Fields()->Item(QStringLiteral("CompanyName"))->FldCaption(),
              QStringLiteral("Firm"));
    EXPECT_NE(customers->Fields()->Item(QStringLiteral("Email")), nullptr);
    EXPECT_EQ(customers->Fields()->Item(QStringLiteral("Label")), custom);
    // Before the reconnect Label sat at index 3, after the three real columns. Email now has that
    // place, so database columns come first in their own order and custom fields follow them.
    EXPECT_EQ(customers->Fields()->Item(3)->FldName(), QStringLiteral("Email"));
    // A dropped table leaves the project, while the custom view below stays although the database
    // does not know it either; its type makes the difference.
    EXPECT_EQ(db()->Tables()->Find(QStringLiteral("legacy")), nullptr);
    EXPECT_NE(db()->Tables()->Find(QStringLiteral("suppliers")), nullptr);
    EXPECT_NE(db()->Tables()->Find(QStringLiteral("Top customers")), nullptr);
}

TEST_P(EngineConnect, AFailedConnectLeavesTheProjectAsItWas)
{
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    db()->Tables()->Find(QStringLiteral("customers"))->SetTblCaption(QStringLiteral("C"));
    m_engine.CloseDatabase();
    EXPECT_EQ(m_engine.DatabaseCount(), 0); // closed: nothing is connected
    // Always the plain SQLite route, whichever route the test runs on. SQLite by default creates a
    // file that is missing, so the connect has to refuse the path itself.
    const Connect broken{QString(), QStringLiteral("SQLITE"), m_file + QStringLiteral(".missing"),
                         QString()};
    EXPECT_FALSE(connect(m_engine, broken, QStringLiteral("pw")));
    EXPECT_FALSE(m_engine.LastError().isEmpty());
    // The text is available from the engine and from its project, and both must agree.
    EXPECT_EQ(m_engine.Project()->LastError(), m_engine.LastError());
    // On the ODBC routes this differs from the "SQLITE" just tried, so it would reveal connection
    // values stored before the connect had succeeded.
    EXPECT_EQ(db()->DatabaseType(), m_connect.dbType);
    EXPECT_EQ(db()->TableCount(), 4);
    EXPECT_EQ(db()->Tables()->Find(QStringLiteral("customers"))->TblCaption(), QStringLiteral("C"));
    // The project keeps its objects, but a failed connect connects nothing.
    EXPECT_EQ(m_engine.DatabaseCount(), 0);
    // Ends with a good connect, to show that the failure left nothing behind that would block the
    // next one.
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    EXPECT_EQ(m_engine.DatabaseCount(), 1);
}

TEST_P(EngineConnect, AnOpenedProjectLoadsTablesWithItsStoredConnection)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.bvp"));
    // Loading on demand keeps the field lists out of the saved project, so the other engine has to
    // go to the database to get them.
    m_engine.Project()->SetLoadTablesDynamically(true);
    ASSERT_TRUE(connect(m_engine, m_connect)) << m_engine.LastError().toStdString();
    ASSERT_TRUE(m_engine.SaveProject(file)) << m_engine.LastError().toStdString();
    // The first engine closes its connection and drops its project before the second opens the
    // file, so the two do not share any state but the saved file.
    m_engine.CloseDatabase();
    m_engine.ClearProject();

    BVP other;
    ASSERT_TRUE(other.OpenProject(file, false)) << other.LastError().toStdString();
    // Counted as soon as the project is open, without a call to ConnectDatabase: the values stored
    // in the project are enough for LoadTable to reach the database.
    EXPECT_EQ(other.DatabaseCount(), 1);
    EXPECT_EQ(other.Project()->Database()->TableCount(), 4);
    ASSERT_TRUE(other.LoadTable(QStringLiteral("order details")))
        << other.LastError().toStdString();
    EXPECT_EQ(other.Project()
                  ->Database()
                  ->Tables()
                  ->Find(QStringLiteral("order details"))
                  ->Fields()
                  ->Count(),
              3);
}

INSTANTIATE_TEST_SUITE_P(Routes, EngineConnect,
                         ::testing::Values(Route::Sqlite, Route::OdbcConnectionString,
                                           Route::OdbcDataSource),
                         [](const ::testing::TestParamInfo<Route>& info) {
                             // These become part of the test names, which may hold only letters,
                             // digits and underscores.
                             switch (info.param) {
                             case Route::Sqlite:
                                 return "Qsqlite";
                             case Route::OdbcConnectionString:
                                 return "OdbcConnectionString";
                             case Route::OdbcDataSource:
                                 return "OdbcDataSource";
                             }
                             return "Unknown";
                         });

// A missing project is a mistake in the calling code, so it is thrown as EngineError. A database
// that cannot be reached is an ordinary failure, reported by false and LastError().
TEST(EngineConnectMisuse, ConnectingWithoutAProjectThrows)
{
    BVP engine;
    EXPECT_THROW(engine.ConnectDatabase(QString(), QStringLiteral("SQLITE"), QString(),
                                        QStringLiteral("/nowhere.db"), false, QString(), QString(),
                                        QString(), QString(), QString(), QString(), QString(),
                                        QString(), QString(), QString()),
                 EngineError);
    // LoadTable keeps the same rule, since without a project there is no table list to look in.
    EXPECT_THROW(engine.LoadTable(QStringLiteral("x")), EngineError);
}
