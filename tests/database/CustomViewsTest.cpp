/*
 * Tests custom views from the engine up to the dialogs and commands that edit them. A fixture
 * builds a small SQLite file and connects an engine to it; the tests change that file through
 * separate connections and check what the engine notices when it reloads or synchronizes. The
 * query model tests turn SQL into a SelectQuery and back, and the dialog tests drive the same
 * model through widgets while a recording service catches the messages. The create-table tests
 * fill statements from a copied sql.xml and run them on PostgreSQL and MariaDB where those are
 * installed.
 */
#include "database/CreateTable.h"
#include "database/CustomViewCommands.h"
#include "database/QueryBuilder.h"
#include "database/QueryModel.h"
#include "engine/BVP.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "support/DbServers.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::database;

namespace
{

// The script is split at every semicolon, so no value in it may contain one. It holds one customer
// and one order that refers to it, which is why the dialog tests expect exactly one result row.
const char* kShop = R"sql(
CREATE TABLE customers (CustomerID INTEGER PRIMARY KEY, CompanyName VARCHAR(40) NOT NULL);
CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, CustomerID INTEGER, Amount DOUBLE);
INSERT INTO customers VALUES (1, 'Alpha');
INSERT INTO orders VALUES (10, 1, 2.5);
)sql";

// A SQLite project with customers and orders, connected through QSQLITE.
class ShopProject : public ::testing::Test
{
protected:
    // The file and its tables must exist before the engine connects. Both tables are then loaded,
    // because the tests read and change their fields straight away. A failed assertion here keeps
    // the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("shop.db"));
        run(QString::fromUtf8(kShop));
        engine = std::make_shared<BVP>();
        engine->NewProject(QStringLiteral("shop"));
        ASSERT_TRUE(engine->ConnectDatabase(QString(), QStringLiteral("SQLITE"),
                                            QStringLiteral("db"), m_file, false, QString(),
                                            QString(), QString(), QString(), QString(), QString(),
                                            QString(), QString(), QString(), QString()))
            << engine->LastError().toStdString();
        for (const QString& t : {QStringLiteral("customers"), QStringLiteral("orders")})
            ASSERT_TRUE(engine->LoadTable(t));
    }

    // Runs statements on a connection of its own, so the database changes without the engine being
    // told. This is how the tests imitate a change made by another program.
    void run(const QString& script)
    {
        // Qt keeps connections in a global registry by name, so a fresh UUID avoids replacing one
        // that is already in use.
        const QString conn = QUuid::createUuid().toString();
        {
            // The block ends the life of db before the connection is removed below. Qt requires
            // that no QSqlDatabase or query still uses a connection when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(m_file);
            ASSERT_TRUE(db.open());
            // The split knows nothing of quotes or comments. What is left after the last semicolon
            // may be a line break alone, and it is skipped by the trimmed check.
            for (const QString& s : script.split(';', Qt::SkipEmptyParts)) {
                if (!s.trimmed().isEmpty()) {
                    ASSERT_TRUE(QSqlQuery(db).exec(s)) << s.toStdString();
                }
            }
        }
        QSqlDatabase::removeDatabase(conn);
    }

    // Gives the project's own table object, so setting a property through the result changes the
    // project. Callers that need the table to exist assert the pointer first.
    BVPTablePtr table(const QString& name) const
    {
        return engine->Project()->Database()->Tables()->Find(name);
    }

    // Members are destroyed in reverse order, so the fixture lets go of its engine before the
    // temporary folder with the database file is deleted.
    QTemporaryDir m_dir;
    QString m_file;
    BVPPtr engine;
};

} // namespace

// ---- Engine ----------------------------------------------------------------------------------

TEST_F(ShopProject, AddCustomViewTakesItsColumnsAndTheSourceFieldsSettings)
{
    // The caption is changed before the view is made, so that a copied setting can be told from a
    // default one.
    table(QStringLiteral("customers"))
        ->Fields()
        ->Item(QStringLiteral("CompanyName"))
        ->SetFldCaption(QStringLiteral("Company"));
    const QString sql = QStringLiteral("SELECT o.OrderID, c.CompanyName, o.Amount FROM orders o "
                                       "INNER JOIN customers c ON c.CustomerID = o.CustomerID");
    // With true as the last argument the view's columns take the settings of the fields they come
    // from, even through a join and table aliases.
    ASSERT_TRUE(engine->AddCustomView(QStringLiteral("OrderList"), sql, true))
        << engine->LastError().toStdString();
    const BVPTablePtr view = table(QStringLiteral("OrderList"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->TblType(), QStringLiteral("CUSTOMVIEW"));
    EXPECT_EQ(view->TblCustomSQL(), sql);
    ASSERT_EQ(view->Fields()->Count(), 3);
    // Items count from zero, so Item(1) is the second column of the SELECT, CompanyName, and no
    // longer the first table's key.
    EXPECT_EQ(view->Fields()->Item(1)->FldName(), QStringLiteral("CompanyName"));
    EXPECT_EQ(view->Fields()->Item(1)->FldCaption(), QStringLiteral("Company"));
    EXPECT_EQ(view->Fields()->Item(1)->FldType(),
              table(QStringLiteral("customers"))->Fields()->Item(1)->FldType());

    // Without copying, the caption stays the default.
    ASSERT_TRUE(engine->AddCustomView(QStringLiteral("Plain"), sql, false));
    EXPECT_NE(table(QStringLiteral("Plain"))->Fields()->Item(1)->FldCaption(),
              QStringLiteral("Company"));
}

TEST_F(ShopProject, AddCustomViewRefusesWithoutAddingAnything)
{
    // The count is taken first and compared after all four refusals, so a table added and left
    // behind by a failed call would show.
    const int before = engine->Project()->Database()->Tables()->Count();
    struct Case {
        QString name, sql, message;
    };
    // Names are compared without regard to letter case, so ORDERS clashes with orders. The last
    // case passes the engine's own checks on name and text and fails in the database, whose
    // message must reach LastError.
    const Case cases[] = {
        {QStringLiteral("   "), QStringLiteral("SELECT * FROM orders"), QStringLiteral("name")},
        {QStringLiteral("ORDERS"), QStringLiteral("SELECT * FROM orders"),
         QStringLiteral("already exists")},
        {QStringLiteral("V"), QStringLiteral("  "), QStringLiteral("no SELECT")},
        {QStringLiteral("V"), QStringLiteral("SELECT x FROM missing"),
         QStringLiteral("no such table")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(engine->AddCustomView(c.name, c.sql, true)) << c.name.toStdString();
        EXPECT_TRUE(engine->LastError().contains(c.message)) << engine->LastError().toStdString();
    }
    EXPECT_EQ(engine->Project()->Database()->Tables()->Count(), before);
}

TEST_F(ShopProject, ReloadCustomViewSetsAndClearsTheError)
{
    ASSERT_TRUE(engine->AddCustomView(QStringLiteral("cv"),
                                      QStringLiteral("SELECT OrderID, Amount FROM orders"), false));
    const BVPTablePtr cv = table(QStringLiteral("cv"));
    // The caption is set by hand, so that it can be followed through a failed reload and a later
    // successful one.
    cv->Fields()->Item(QStringLiteral("Amount"))->SetFldCaption(QStringLiteral("Sum"));
    cv->SetTblCustomSQL(QStringLiteral("SELECT OrderID, Amount FROM gone"));
    // The reload fails on the missing table and stores the database's message on the view itself.
    // That text names the table, which is what the next check looks for.
    EXPECT_FALSE(engine->ReloadCustomView(QStringLiteral("cv")));
    EXPECT_TRUE(cv->TblError().contains(QStringLiteral("gone"))) << cv->TblError().toStdString();
    EXPECT_EQ(cv->Fields()->Count(), 2); // the fields stay until it works again

    // The working statement also adds a column. The reload must clear the error, take in the third
    // field and match the existing ones by name, which keeps the caption on Amount.
    cv->SetTblCustomSQL(QStringLiteral("SELECT OrderID, Amount, CustomerID FROM orders"));
    EXPECT_TRUE(engine->ReloadCustomView(QStringLiteral("cv")));
    EXPECT_EQ(cv->TblError(), QString());
    EXPECT_EQ(cv->Fields()->Count(), 3);
    EXPECT_EQ(cv->Fields()->Item(QStringLiteral("Amount"))->FldCaption(), QStringLiteral("Sum"));
}

TEST_F(ShopProject, SynchronizingACustomViewFindsItBrokenAndWorkingAgain)
{
    // SynchronizeTable returns the number of differences and changes nothing, while ReloadTable
    // applies them. The test goes back and forth between the two as the source table disappears
    // and returns.
    ASSERT_TRUE(engine->AddCustomView(QStringLiteral("cv"),
                                      QStringLiteral("SELECT OrderID, Amount FROM orders"), false));
    const BVPTablePtr cv = table(QStringLiteral("cv"));
    EXPECT_EQ(engine->SynchronizeTable(QStringLiteral("cv")), 0); // nothing changed

    // The table it reads goes away in the database: one change, and reloading records it.
    run(QStringLiteral("ALTER TABLE orders RENAME TO orders_old"));
    // A broken statement counts as one change as long as the view does not record an error yet.
    // Once the reload has stored it, the same broken state counts as zero.
    EXPECT_EQ(engine->SynchronizeTable(QStringLiteral("cv")), 1);
    EXPECT_TRUE(cv->TblError().isEmpty()); // counting changes nothing
    EXPECT_FALSE(engine->ReloadTable(QStringLiteral("cv")));
    EXPECT_FALSE(cv->TblError().isEmpty());
    EXPECT_EQ(engine->SynchronizeTable(QStringLiteral("cv")), 0); // still broken: no new change

    run(QStringLiteral("ALTER TABLE orders_old RENAME TO orders"));
    // Working again counts as a change too, because the view still carries the error. Only a lower
    // bound is checked, and the reload then clears the error.
    EXPECT_GE(engine->SynchronizeTable(QStringLiteral("cv")), 1);
    EXPECT_TRUE(engine->ReloadTable(QStringLiteral("cv")));
    EXPECT_TRUE(cv->TblError().isEmpty());
}

TEST_F(ShopProject, ConvertCustomViewKeepsThePlaceAndTheSettings)
{
    const QString sql = QStringLiteral("SELECT OrderID, Amount FROM orders");
    ASSERT_TRUE(engine->AddCustomView(QStringLiteral("big"), sql, false));
    // The caption and the place in the table list are what a conversion could lose if it removed
    // the custom view and added a new one at the end.
    table(QStringLiteral("big"))->SetTblCaption(QStringLiteral("Big orders"));
    const int place = engine->Project()->Database()->Tables()->IndexOf(QStringLiteral("big"));
    // Not in the database yet: refused, nothing changed.
    EXPECT_FALSE(engine->ConvertCustomView(QStringLiteral("big"), QStringLiteral("BIG")));
    EXPECT_EQ(table(QStringLiteral("big"))->TblType(), QStringLiteral("CUSTOMVIEW"));

    // The database view is named BIG while the custom view is big, so the conversion has to take
    // over the new spelling as well as the new type.
    run(QStringLiteral("CREATE VIEW BIG AS ") + sql);
    ASSERT_TRUE(engine->ConvertCustomView(QStringLiteral("big"), QStringLiteral("BIG")))
        << engine->LastError().toStdString();
    const BVPTablePtr view = table(QStringLiteral("BIG"));
    EXPECT_EQ(view->TblName(), QStringLiteral("BIG"));
    EXPECT_EQ(view->TblType(), QStringLiteral("VIEW"));
    EXPECT_EQ(view->TblCaption(), QStringLiteral("Big orders"));
    EXPECT_EQ(view->TblViewSQL(), sql);
    EXPECT_EQ(view->Fields()->Count(), 2);
    // The index is looked up under the new name and must equal the one noted before, so the object
    // was changed in its place.
    EXPECT_EQ(engine->Project()->Database()->Tables()->IndexOf(QStringLiteral("BIG")), place);
}

TEST_F(ShopProject, AddViewReadsTheViewFromTheDatabase)
{
    // AddView does not create anything in the database. While v1 does not exist there the call
    // fails, although the statement passed in is valid by itself.
    EXPECT_FALSE(engine->AddView(QStringLiteral("v1"), QStringLiteral("SELECT 1"), false));
    run(QStringLiteral("CREATE VIEW v1 AS SELECT CustomerID, CompanyName FROM customers"));
    ASSERT_TRUE(engine->AddView(QStringLiteral("v1"),
                                QStringLiteral("SELECT CustomerID, CompanyName FROM customers"),
                                false));
    EXPECT_EQ(table(QStringLiteral("v1"))->TblType(), QStringLiteral("VIEW"));
    EXPECT_EQ(table(QStringLiteral("v1"))->Fields()->Count(), 2);
}

// A view made in the workbench starts as the same view read at connect does: generated, on the
// project's global page options, every column (computed ones too) on its list and view pages.
TEST_F(ShopProject, AViewMadeHereStartsAsOneReadAtConnect)
{
    // The statement mixes a plain column with two computed ones, a number and a text. Computed
    // columns have no source field to take settings from, so they depend on the defaults alone.
    const QString sql =
        QStringLiteral("SELECT OrderID, Amount * 2 AS doubled, 'x' || CustomerID AS "
                       "tag FROM orders");
    run(QStringLiteral("CREATE VIEW made AS ") + sql);
    ASSERT_TRUE(engine->AddView(QStringLiteral("made"), sql, true))
        << engine->LastError().toStdString();
    const BVPTablePtr made = table(QStringLiteral("made"));

    // A second engine connects to the same file after the view was created, so it meets the view
    // as an existing object. Its table serves as the reference for the one made by AddView.
    BVP other;
    other.NewProject(QStringLiteral("other"));
    ASSERT_TRUE(other.ConnectDatabase(QString(), QStringLiteral("SQLITE"), QStringLiteral("db"),
                                      m_file, false, QString(), QString(), QString(), QString(),
                                      QString(), QString(), QString(), QString(), QString(),
                                      QString()))
        << other.LastError().toStdString();
    ASSERT_TRUE(other.LoadTable(QStringLiteral("made"))) << other.LastError().toStdString();
    const BVPTablePtr read = other.Project()->Database()->Tables()->Find(QStringLiteral("made"));
    // Both pointers are followed in the comparisons below, so a missing view must stop the test
    // here.
    ASSERT_NE(read, nullptr);

    EXPECT_TRUE(made->TblGen());
    EXPECT_TRUE(made->TblOptionsUseGlobal());
    EXPECT_EQ(made->TblGen(), read->TblGen());
    EXPECT_EQ(made->TblView(), read->TblView());
    EXPECT_EQ(made->TblAdd(), read->TblAdd());
    EXPECT_EQ(made->TblOptionsUseGlobal(), read->TblOptionsUseGlobal());
    ASSERT_EQ(made->Fields()->Count(), 3);
    ASSERT_EQ(read->Fields()->Count(), 3);
    // Both tables list the columns in the order of the SELECT, so they can be compared by index.
    // The flags are checked against true as well as against each other, since two equal but
    // unticked fields would otherwise pass.
    for (int i = 0; i < 3; ++i) {
        const BVPFieldPtr f = made->Fields()->Item(i);
        const BVPFieldPtr r = read->Fields()->Item(i);
        // Adds the field name to each failure in this round, which the flag comparisons would not
        // show by themselves.
        SCOPED_TRACE(f->FldName().toStdString());
        EXPECT_TRUE(f->FldSupported());
        EXPECT_TRUE(f->FldList());
        EXPECT_TRUE(f->FldView());
        EXPECT_EQ(f->FldList(), r->FldList());
        EXPECT_EQ(f->FldView(), r->FldView());
        EXPECT_EQ(f->FldAdd(), r->FldAdd());
        EXPECT_EQ(f->FldEdit(), r->FldEdit());
    }

    // Without ticking new objects a view made here starts unticked too.
    engine->SetSetting(QStringLiteral("TickNewObjects"), QStringLiteral("0"));
    run(QStringLiteral("CREATE VIEW plain AS SELECT CustomerID FROM customers"));
    // The setting was changed before this call because the flags are given when the view is added.
    // Both the table and its first field must start unticked.
    ASSERT_TRUE(engine->AddView(QStringLiteral("plain"),
                                QStringLiteral("SELECT CustomerID FROM customers"), false));
    EXPECT_FALSE(table(QStringLiteral("plain"))->TblGen());
    EXPECT_FALSE(table(QStringLiteral("plain"))->Fields()->Item(0)->FldList());
}

// Every reference that names the old object exactly, and no other, follows a rename; the
// current table stays.
TEST_F(ShopProject, ReferencesFollowTheNewName)
{
    // The same name is placed in each kind of reference: project and database properties, a
    // report's source, a field's link table and a relationship. One property gets it in another
    // letter case as a counterexample.
    const BVPProjectPtr p = engine->Project();
    const BVPDatabasePtr db = p->Database();
    ASSERT_TRUE(engine->AddCustomView(QStringLiteral("orders_cv"),
                                      QStringLiteral("SELECT * FROM orders"), false));
    p->SetSecurityTable(QStringLiteral("orders_cv"));
    p->SetAuditTrailTable(QStringLiteral("ORDERS_CV")); // another letter case: not the same name
    db->SetUserLevelTable(QStringLiteral("orders_cv"));
    db->SetPermissionTable(QStringLiteral("orders_cv"));
    BVPTablePtr report = db->Tables()->Add(QStringLiteral("r"), QStringLiteral("REPORT"));
    report->SetTblSrcTable(QStringLiteral("orders_cv"));
    table(QStringLiteral("customers"))
        ->Fields()
        ->Item(0)
        ->SetFldLinkTableName(QStringLiteral("orders_cv"));
    ASSERT_TRUE(p->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders_cv")));
    // Makes orders the current table. The rewrite may visit other tables, but it has to leave this
    // selection as it was, which the last check confirms.
    db->Table(QStringLiteral("orders"));

    // The six are the security table, the user level table, the permission table, the report's
    // source, the field's link table and the relationship. The audit trail table differs in letter
    // case and is not counted.
    EXPECT_EQ(RewriteObjectReferences(*p, QStringLiteral("orders_cv"), QStringLiteral("OV")), 6);
    EXPECT_EQ(p->SecurityTable(), QStringLiteral("OV"));
    EXPECT_EQ(p->AuditTrailTable(), QStringLiteral("ORDERS_CV"));
    EXPECT_EQ(db->UserLevelTable(), QStringLiteral("OV"));
    EXPECT_EQ(db->PermissionTable(), QStringLiteral("OV"));
    EXPECT_EQ(report->TblSrcTable(), QStringLiteral("OV"));
    EXPECT_EQ(table(QStringLiteral("customers"))->Fields()->Item(0)->FldLinkTableName(),
              QStringLiteral("OV"));
    EXPECT_TRUE(p->FindRelationship(QStringLiteral("customers"), QStringLiteral("OV")));
    EXPECT_EQ(db->Tables()->CurrentName(), QStringLiteral("orders"));
}

// ---- Query model -----------------------------------------------------------------------------

TEST(CleanSQL, SqueezesWhiteSpaceAndKeepsLineComments)
{
    // Runs of white space become one blank, even inside a quoted text, and semicolons at the end
    // are dropped. The line break after a -- comment has to stay, or the rest of the statement
    // would become part of the comment. An apostrophe in a comment opens no text, and -- inside
    // quotes starts no comment.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT a,  b\r\nFROM t;;", "SELECT a, b FROM t"},
        {"  select 'x  \ty' FROM t ; ", "select 'x y' FROM t"},
        {"SELECT a -- the key\nFROM t", "SELECT a -- the key\nFROM t"},
        {"SELECT a -- it's\r\n  FROM t -- end", "SELECT a -- it's\nFROM t -- end"},
        {"SELECT '--' AS x\nFROM t", "SELECT '--' AS x FROM t"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CleanSQL(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

namespace
{

// The relation is stored on customers only, pointing to orders, so a query that starts with orders
// has to use it in reverse. There is no Amount field here although later tests filter and sort by
// it: conditions and order rows are not checked against the fields.
QueryMetadata ShopMetadata()
{
    QueryMetadata m;
    QueryMetaObject customers;
    customers.name = QStringLiteral("customers");
    customers.fields = {{QStringLiteral("CustomerID"), ftInteger, 4, true, {}},
                        {QStringLiteral("CompanyName"), ftWideString, 40, false, {}}};
    customers.relations.push_back(
        {{QStringLiteral("CustomerID")}, QStringLiteral("orders"), {QStringLiteral("CustomerID")}});
    QueryMetaObject orders;
    orders.name = QStringLiteral("orders");
    orders.fields = {{QStringLiteral("OrderID"), ftInteger, 4, true, {}},
                     {QStringLiteral("CustomerID"), ftInteger, 4, false, {}}};
    m.objects = {customers, orders};
    return m;
}

} // namespace

TEST(QueryModel, JoinsFromRelationshipsAndReadsBackWhatItWrites)
{
    const QueryMetadata m = ShopMetadata();
    SelectQuery q;
    // The order of the calls matters: the first object goes into FROM, and the second is joined to
    // it through the relation between the two.
    q.AddObject(QStringLiteral("orders"), m);
    q.AddObject(QStringLiteral("customers"), m);
    q.columns = {QStringLiteral("orders.OrderID"), QStringLiteral("customers.CompanyName")};
    q.conditions = {QStringLiteral("orders.OrderID > 5"),
                    QStringLiteral("customers.CompanyName <> 'a'")};
    // The second member stands for descending order, which becomes DESC in the generated text.
    q.order.push_back({QStringLiteral("orders.OrderID"), true});
    const QString sql = GenerateSql(q);
    // The join is built from a relation that starts at customers, yet orders stands on the left
    // since it was added first. Each clause is put on its own line, and the join is indented.
    EXPECT_EQ(sql, QStringLiteral("SELECT orders.OrderID, customers.CompanyName\nFROM orders\n"
                                  "  INNER JOIN customers ON orders.CustomerID = "
                                  "customers.CustomerID\nWHERE orders.OrderID > 5 AND "
                                  "customers.CompanyName <> 'a'\nORDER BY orders.OrderID DESC"));
    // Reading into a fresh query and generating again must give the identical text, so nothing in
    // the layout or the join is lost on the way.
    SelectQuery back;
    TParserError error;
    ASSERT_TRUE(ParseSql(sql, m, back, error)) << error.ErrMsg.toStdString();
    EXPECT_EQ(GenerateSql(back), sql);
}

TEST(QueryModel, ReadsObjectsByTheirAliases)
{
    const QueryMetadata m = ShopMetadata();
    struct Case {
        const char* sql;
        const char* generated;
    };
    // The generated text is a normal form: keywords in upper case, AS left out before an alias,
    // and each clause on its own line. Tables separated by commas stay so and are not turned into
    // joins, even where the metadata has a relation between them.
    const Case cases[] = {
        {"select o.OrderID, c.CompanyName from orders o join customers c on o.CustomerID = "
         "c.CustomerID",
         "SELECT o.OrderID, c.CompanyName\nFROM orders o\n  INNER JOIN customers c ON "
         "o.CustomerID = c.CustomerID"},
        {"SELECT x.OrderID FROM orders AS x WHERE x.OrderID > 1 ORDER BY x.OrderID",
         "SELECT x.OrderID\nFROM orders x\nWHERE x.OrderID > 1\nORDER BY x.OrderID"},
        {"SELECT * FROM orders o, customers", "SELECT *\nFROM orders o, customers"},
        // A self-join: the same object twice, told apart by the aliases.
        {"SELECT a.OrderID FROM orders a INNER JOIN orders b ON a.OrderID = b.OrderID",
         "SELECT a.OrderID\nFROM orders a\n  INNER JOIN orders b ON a.OrderID = b.OrderID"},
    };
    for (const Case& c : cases) {
        SelectQuery q;
        TParserError error;
        ASSERT_TRUE(ParseSql(QString::fromUtf8(c.sql), m, q, error))
            << c.sql << ": " << error.ErrMsg.toStdString() << " at " << error.Token.toStdString();
        const QString sql = GenerateSql(q);
        EXPECT_EQ(sql, QString::fromUtf8(c.generated)) << c.sql;
        // The normal form must be stable, so generating from the text just generated changes
        // nothing.
        SelectQuery back;
        ASSERT_TRUE(ParseSql(sql, m, back, error)) << sql.toStdString();
        EXPECT_EQ(GenerateSql(back), sql);
    }

    // A table added to an aliased query joins on the alias; its columns keep their own name.
    SelectQuery q;
    TParserError error;
    ASSERT_TRUE(ParseSql(QStringLiteral("SELECT o.OrderID FROM orders o"), m, q, error));
    // The relation is known by table name, but orders is called o in this query. The new join must
    // therefore say o.CustomerID, as the real name is not valid once an alias is given.
    q.AddObject(QStringLiteral("customers"), m);
    EXPECT_EQ(GenerateSql(q), QStringLiteral("SELECT o.OrderID\nFROM orders o\n  INNER JOIN "
                                             "customers ON o.CustomerID = customers.CustomerID"));
    // Gives the name under which an object is referred to in the query: the alias if it has one,
    // otherwise its own name. The lookup ignores letter case.
    EXPECT_EQ(q.ReferenceOf(QStringLiteral("ORDERS")), QStringLiteral("o"));
    EXPECT_EQ(q.ReferenceOf(QStringLiteral("customers")), QStringLiteral("customers"));

    // "AS" needs an alias; a keyword is not one.
    EXPECT_FALSE(ParseSql(QStringLiteral("SELECT * FROM orders AS WHERE 1 = 1"), m, q, error));
    EXPECT_EQ(error.Token, QStringLiteral("WHERE"));
}

TEST(QueryModel, RefusesWhatTheBuilderCannotShow)
{
    const QueryMetadata m = ShopMetadata();
    struct Case {
        const char* sql;
        const char* token;
        int line, column;
    };
    const Case cases[] = {
        {"SELECT * FROM orders UNION SELECT * FROM customers", "UNION", 1, 22},
        {"SELECT *\nFROM (SELECT * FROM orders) x", "(", 2, 6},
        {"SELECT * INTO copy FROM orders", "INTO", 1, 10},
        {"SELECT *\n  FROM nowhere", "nowhere", 2, 8},
        {"SELECT * FROM orders; DROP TABLE orders", ";", 1, 21},
        {"SELECT OrderID FROM orders GROUP BY OrderID", "GROUP", 1, 28},
    };
    for (const Case& c : cases) {
        SelectQuery q;
        TParserError error;
        EXPECT_FALSE(ParseSql(QString::fromUtf8(c.sql), m, q, error)) << c.sql;
        EXPECT_FALSE(error.ErrMsg.isEmpty());
        EXPECT_EQ(error.Token, QString::fromUtf8(c.token)) << c.sql;
        EXPECT_EQ(error.LineNo, c.line) << c.sql;
        EXPECT_EQ(error.LinePos, c.column) << c.sql;
        // A refused statement leaves no half-read objects or columns in the query.
        EXPECT_TRUE(q.IsEmpty());
    }
}

TEST(QueryModel, BuilderQuotingByDialect)
{
    // Oracle folds unquoted names to upper case, so Amount needs its quotes.
    EXPECT_EQ(BuilderQuotedName(QStringLiteral("Amount"), qbOracle, "\"", "\""),
              QStringLiteral("\"Amount\""));
    EXPECT_EQ(BuilderQuotedName(QStringLiteral("amount"), qbOracle, "\"", "\""),
              QStringLiteral("amount"));
    // The same name stays bare for MySQL. The blank in the next one makes quoting necessary, with
    // the brackets passed in for that server.
    EXPECT_EQ(BuilderQuotedName(QStringLiteral("Amount"), qbMySQL, "`", "`"),
              QStringLiteral("Amount"));
    EXPECT_EQ(BuilderQuotedName(QStringLiteral("order details"), qbMSSQL, "[", "]"),
              QStringLiteral("[order details]"));
    // A known type code is mapped, and one that is not known gives ftUnknown rather than failing.
    EXPECT_EQ(FieldDataType(202), ftWideString);
    EXPECT_EQ(FieldDataType(999), ftUnknown);
}

// ---- The dialog ------------------------------------------------------------------------------

TEST_F(ShopProject, DialogClosesOnlyWithANameAndAStatement)
{
    // Messages are recorded instead of shown while the scoped object lives, so no message box
    // waits for a click. The recorder is declared first and so outlives the object that refers to
    // it.
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TfrmQueryBuilder dialog;
    QueryBuilderHost host;
    host.engine = [this] { return engine; };
    host.nameTaken = [this](const QString& n) {
        return engine->Project()->Database()->Tables()->IndexOf(n) >= 0;
    };
    // The host and the properties are set before FormShow, which builds the title and loads the
    // metadata from them.
    dialog.SetHost(host);
    dialog.SetQBMode(qbCustomView);
    dialog.SetQBType(qbSQL);
    dialog.SetName(QStringLiteral("CustomView1"));
    dialog.SetSQL(QString());
    dialog.SetEditMode(false);
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Custom View - CustomView1"));
    EXPECT_EQ(dialog.Metadata().objects.size(), 2u);

    struct Case {
        QString name, sql, message;
    };
    // The checks run in order: an empty name, characters not allowed in it, a name already taken,
    // an empty statement. The semicolons of the fourth row are cleaned away and count as nothing.
    // The last row gets past these and is refused by the database, so its message starts with the
    // view's name.
    const Case cases[] = {
        {QStringLiteral("  "), QStringLiteral("SELECT * FROM orders"),
         QStringLiteral("Please enter name for the Custom View.")},
        {QStringLiteral("a\"b"), QStringLiteral("SELECT * FROM orders"),
         QStringLiteral("Custom View name must not contain non-alphanumeric characters.")},
        {QStringLiteral("Orders"), QStringLiteral("SELECT * FROM orders"),
         QStringLiteral("The name \"Orders\" already exists.")},
        {QStringLiteral("cv"), QStringLiteral(" ;; "),
         QStringLiteral("Please enter SELECT statement for the Custom View.")},
        {QStringLiteral("cv"), QStringLiteral("SELECT x FROM nowhere"), QStringLiteral("cv: ")},
    };
    // Switches to the SQL page, so that the text typed there is the statement to be used, and not
    // the query on the builder page.
    dialog.Pages()->setCurrentIndex(1);
    for (const Case& c : cases) {
        messages.clear();
        dialog.edName()->setText(c.name);
        dialog.mmSQL()->setText(c.sql);
        EXPECT_FALSE(dialog.FormCloseQuery()) << c.name.toStdString();
        // Exactly one message per attempt: the first failed check ends the closing attempt, and
        // later checks add nothing.
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.last().text.startsWith(c.message))
            << messages.last().text.toStdString();
    }
    // A name with a comma and a blank is fine.
    dialog.edName()->setText(QStringLiteral("big, orders"));
    dialog.mmSQL()->setText(QStringLiteral("SELECT OrderID\nFROM orders;"));
    messages.clear();
    // FormCloseQuery does more than ask whether the dialog may close. On success it has already
    // added the custom view, which the next lines find in the project with its SQL on one line and
    // the semicolon removed.
    EXPECT_TRUE(dialog.FormCloseQuery());
    EXPECT_EQ(messages.count(), 0);
    ASSERT_TRUE(table(QStringLiteral("big, orders")));
    EXPECT_EQ(table(QStringLiteral("big, orders"))->TblCustomSQL(),
              QStringLiteral("SELECT OrderID FROM orders"));
}

TEST_F(ShopProject, DialogShowsParsedSqlOnTheBuilderAndRunsIt)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TfrmQueryBuilder dialog;
    QueryBuilderHost host;
    host.engine = [this] { return engine; };
    dialog.SetHost(host);
    dialog.SetQBMode(qbCustomView);
    dialog.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
    ASSERT_TRUE(
        engine->Project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
    // A relationship alone does not say which columns join the tables. The pair of fields must be
    // set before the dialog is shown, because the join below is built from it.
    engine->Project()
        ->FindRelationship(QStringLiteral("customers"), QStringLiteral("orders"))
        ->SetFields(QStringLiteral("CustomerID"), QStringLiteral("CustomerID"));
    dialog.SetSQL(QStringLiteral("SELECT orders.OrderID FROM orders"));
    dialog.FormShow();
    // The statement could be parsed, so the dialog opens on the builder page, and without a
    // message.
    EXPECT_EQ(dialog.Pages()->currentIndex(), 0);
    EXPECT_EQ(messages.count(), 0);
    // The customers table is not in the query yet. Ticking one of its columns adds the table too,
    // and the relationship supplies the join.
    dialog.SetColumnChecked(QStringLiteral("customers"), QStringLiteral("CompanyName"), true);
    EXPECT_EQ(dialog.Query().joins.size(), 1u);
    dialog.tbExecuteClick();
    ASSERT_EQ(messages.count(), 0) << messages.texts().join('|').toStdString();
    EXPECT_EQ(dialog.Pages()->currentIndex(), 2);
    // The inner join matches order 10 with customer 1, so the grid has one row.
    EXPECT_EQ(dialog.DBGrid()->model()->rowCount(), 1);

    // Unparseable SQL stays on the SQL page with the warning.
    dialog.SetSQL(QStringLiteral("SELECT * FROM orders UNION SELECT * FROM orders"));
    dialog.FormShow();
    EXPECT_EQ(dialog.Pages()->currentIndex(), 1);
    // The list was still empty after the first part, so this single message comes from showing the
    // UNION statement.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("Error: Unsupported clause")));

    // SELECT without FROM is refused before it runs; a database error is shown as it is.
    messages.clear();
    dialog.mmSQL()->setText(QStringLiteral("SELECT 1"));
    dialog.tbExecuteClick();
    // The statement would run in SQLite, but the dialog refuses it beforehand because it has no
    // FROM clause.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("SELECT statement must contain a FROM clause."));
    messages.clear();
    dialog.mmSQL()->setText(QStringLiteral("SELECT * FROM nowhere"));
    dialog.tbExecuteClick();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("nowhere")));
}

// The statement runs on the project's database, whatever connection string the dialog was
// handed (the Database page may show another kind meanwhile); without a connected database the
// dialog says so.
TEST_F(ShopProject, ExecuteRunsOnTheProjectDatabaseOrSaysNoneIsConnected)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TfrmQueryBuilder dialog;
    QueryBuilderHost host;
    host.engine = [this] { return engine; };
    dialog.SetHost(host);
    dialog.SetQBMode(qbCustomView);
    // The string names a MySQL server that the test does not start. If it were used, running the
    // statement would give a message instead of a row.
    dialog.SetConnectionString(
        QStringLiteral("Driver={MySQL ODBC 8.0 Driver};Server=127.0.0.1;Port=1;Database=shop"));
    dialog.SetSQL(QString());
    dialog.FormShow();
    dialog.Pages()->setCurrentIndex(1);
    dialog.mmSQL()->setText(QStringLiteral("SELECT CompanyName FROM customers"));
    dialog.tbExecuteClick();
    ASSERT_EQ(messages.count(), 0) << messages.texts().join('|').toStdString();
    EXPECT_EQ(dialog.Pages()->currentIndex(), 2);
    EXPECT_EQ(dialog.DBGrid()->model()->rowCount(), 1);

    // The dialog asks the host for the engine and its state when a statement is run, so closing
    // the database takes effect in a dialog that is already open.
    engine->CloseDatabase();
    dialog.Pages()->setCurrentIndex(1);
    dialog.tbExecuteClick();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("No database is connected."));
    // The earlier result is removed as well, so old rows do not remain beside the message.
    EXPECT_EQ(dialog.DBGrid()->model()->columnCount(), 0);
}

// ---- Commands --------------------------------------------------------------------------------

TEST_F(ShopProject, EditingACustomViewRenamesItsReferencesAndRestoresTheBookmark)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    // The view is then referred to from a report and from the project's security table, so that
    // the rename below has something to carry along.
    ASSERT_TRUE(engine->AddCustomView(QStringLiteral("cv"),
                                      QStringLiteral("SELECT OrderID FROM orders"), false));
    const BVPDatabasePtr db = engine->Project()->Database();
    BVPTablePtr report = db->Tables()->Add(QStringLiteral("r"), QStringLiteral("REPORT"));
    report->SetTblSrcTable(QStringLiteral("cv"));
    engine->Project()->SetSecurityTable(QStringLiteral("cv"));
    // Makes customers the current table, which is the position to be restored after editing.
    db->Table(QStringLiteral("customers"));

    TfrmQueryBuilder dialog;
    QueryBuilderHost dialogHost;
    dialogHost.engine = [this] { return engine; };
    dialog.SetHost(dialogHost);
    CustomViewCommandsHost host;
    host.engine = [this] { return engine; };
    host.dialog = [&dialog] { return &dialog; };
    // Stands in for the object tree: the command edits whatever this returns, identified by the
    // name and the group it is listed under.
    host.selectedObject = [] {
        return std::optional<SelectedObjectNode>(
            {QStringLiteral("cv"), QStringLiteral("Custom Views")});
    };
    QStringList refreshed;
    host.refreshReport = [&refreshed](const QString& r) { refreshed << r; };
    QString bookmarked;
    // The two callbacks keep the current table's name in a local variable. The command has to call
    // both, or the check at the end would find another table selected.
    host.setBookmark = [&] { bookmarked = db->Tables()->CurrentName(); };
    host.gotoBookmark = [&] { db->Tables()->Select(bookmarked); };
    // Takes the place of the modal dialog: it opens the form, enters a new name and statement and
    // closes it. Returning FormCloseQuery means the command sees acceptance only if the checks of
    // the dialog passed.
    host.runDialog = [](TfrmQueryBuilder& d) {
        d.FormShow();
        d.edName()->setText(QStringLiteral("cv2"));
        d.Pages()->setCurrentIndex(1);
        d.mmSQL()->setText(QStringLiteral("SELECT OrderID, Amount FROM orders"));
        return d.FormCloseQuery();
    };
    CustomViewCommands commands(host);
    commands.dxBarBtnEditCustomViewClick();
    const BVPTablePtr cv = db->Tables()->Find(QStringLiteral("cv2"));
    ASSERT_TRUE(cv);
    EXPECT_EQ(cv->TblName(), QStringLiteral("cv2"));
    EXPECT_EQ(cv->Fields()->Count(), 2);
    EXPECT_EQ(report->TblSrcTable(), QStringLiteral("cv2"));
    EXPECT_EQ(engine->Project()->SecurityTable(), QStringLiteral("cv2"));
    // The report reads from the renamed view, so it must be refreshed, once and by its own name.
    EXPECT_EQ(refreshed, QStringList{QStringLiteral("r")});
    EXPECT_EQ(db->Tables()->CurrentName(), QStringLiteral("customers"));
}

TEST_F(ShopProject, ConvertAsksFirstAndRefusesBrokenViews)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    ASSERT_TRUE(engine->AddCustomView(QStringLiteral("cv"),
                                      QStringLiteral("SELECT OrderID FROM orders"), false));
    const BVPTablePtr cv = table(QStringLiteral("cv"));
    CustomViewCommandsHost host;
    host.engine = [this] { return engine; };
    host.selectedObject = [] {
        return std::optional<SelectedObjectNode>(
            {QStringLiteral("cv"), QStringLiteral("Custom Views")});
    };
    int created = 0;
    // Stands in for creating the view on the server. It really creates it in the database file,
    // because the engine reads the view from there when it converts the object.
    host.doView = [&](const QString& action, QString& name, QString& sql) {
        EXPECT_EQ(action, QStringLiteral("CREATE"));
        run(QStringLiteral("CREATE VIEW ") + name + QStringLiteral(" AS ") + sql);
        ++created;
        return true;
    };
    CustomViewCommands commands(host);

    // The error is put on the view by hand. The command must stop at it with one message and must
    // not go on to ask for confirmation.
    cv->SetTblError(QStringLiteral("no such table: x"));
    commands.dxBarBtnConvertCustomViewClick();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text, QStringLiteral("The Custom View has error, please fix it "
                                                   "first.\n\nError: no such table: x"));
    cv->SetTblError(QString());

    // Sets the reply the recording service gives to the next question. After Cancel the callback
    // has not run and the object is still a custom view; after OK below both change.
    messages.answer(mrCancel);
    commands.dxBarBtnConvertCustomViewClick();
    EXPECT_EQ(created, 0);
    EXPECT_EQ(cv->TblType(), QStringLiteral("CUSTOMVIEW"));

    messages.answer(mrOk);
    commands.dxBarBtnConvertCustomViewClick();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(cv->TblType(), QStringLiteral("VIEW"));
}

// ---- The create-table dialog -----------------------------------------------------------------

namespace
{

// Copies the sql.xml from the base folder into src below the temporary folder and returns that
// folder, which the form takes as its program folder. The result is just a path, so the
// QTemporaryDir must live as long as the form may read from it.
QString ProgramFolderWithSqlXml(const QTemporaryDir& dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("src"));
    const QString target = dir.filePath(QStringLiteral("src/sql.xml"));
    // The macro is a string literal, so it joins the relative path at compile time. cleanPath then
    // resolves the two steps up.
    QFile::copy(QDir::cleanPath(QStringLiteral(BRIMVALE_TEST_DATA "/../../base/src/sql.xml")),
                target);
    return dir.path();
}

} // namespace

TEST(CreateTable, MissingStatementsEmptyOnlyTheirOwnIndex)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    QTemporaryDir dir;
    TfrmCreateTable form({dbMSSQL, "[", "]", "dbo", ProgramFolderWithSqlXml(dir)});
    // The indexes are handed out in the order of the calls, so these are 0, 1 and 2. The unknown
    // statement keeps its index, and the other two do not move up.
    const int missing = form.AddStatement(QStringLiteral("Nothing"));
    const int levels = form.AddStatement(QStringLiteral("UserLevels"));
    const int perms = form.AddStatement(QStringLiteral("UserLevelPermissions"));
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.GetSQL(missing), QString());
    EXPECT_EQ(form.GetName(missing), QString());
    EXPECT_EQ(form.GetName(levels), QStringLiteral("UserLevels"));
    // The second argument asks for a field's name in place of the table's. It must match in letter
    // case: Permission is found, permission gives an empty text, and so does an index such as 7
    // that was never given out.
    EXPECT_EQ(form.GetName(perms, QStringLiteral("Permission")), QStringLiteral("Permission"));
    EXPECT_EQ(form.GetName(perms, QStringLiteral("permission")), QString());
    EXPECT_EQ(form.GetName(7), QString());
    // Each :Name placeholder is replaced by the current name in the quotes of the server, and the
    // table also gets its schema. Here :UserLevels becomes [dbo].[UserLevels], while the fields
    // are quoted without one.
    EXPECT_EQ(form.GetSQL(levels, QStringLiteral("INSERT INTO :UserLevels (:UserLevelID, "
                                                 ":UserLevelName) VALUES (-2, 'Anonymous')")),
              QStringLiteral("INSERT INTO [dbo].[UserLevels] ([UserLevelID], [UserLevelName]) "
                             "VALUES (-2, 'Anonymous')"));
    EXPECT_TRUE(form.GetSQL(levels).startsWith(
        QStringLiteral("CREATE TABLE [dbo].[UserLevels] ([UserLevelID] INT NOT NULL")));

    // Brackets inside a name are doubled; a blank or an empty name keeps the dialog open.
    form.tlNames()->topLevelItem(0)->setText(1, QStringLiteral("a]b"));
    // The statement without a definition has no row in the tree. The first row is therefore
    // UserLevels, although its index is 1. A ] in the name becomes ]], so a]b is written as
    // [a]]b].
    EXPECT_TRUE(form.GetSQL(levels).startsWith(QStringLiteral("CREATE TABLE [dbo].[a]]b]")));
    form.tlNames()->topLevelItem(1)->child(2)->setText(1, QStringLiteral("Per mission"));
    EXPECT_FALSE(form.CheckNames());
    EXPECT_EQ(messages.last().text, QStringLiteral("Table/Field names should not contain spaces."));
    // The row with the bad name is made current, so the user lands on the one to correct.
    EXPECT_EQ(form.tlNames()->currentItem(), form.tlNames()->topLevelItem(1)->child(2));
    form.tlNames()->topLevelItem(1)->child(2)->setText(1, QString());
    EXPECT_FALSE(form.CheckNames());
}

// Enter and Tab in the name editor walk down the rows, typing names as they go.
TEST(CreateTable, EnterAndTabWalkDownTheNames)
{
    QTemporaryDir dir;
    TfrmCreateTable form({dbMySQL, "`", "`", QString(), ProgramFolderWithSqlXml(dir)});
    form.AddStatement(QStringLiteral("UserLevels"));
    ASSERT_TRUE(form.Load());
    QTreeWidget* tree = form.tlNames();
    // The form must be visible and have handled its events before the name editor can open and
    // take the focus, which the helper below depends on.
    form.show();
    QApplication::processEvents();
    // The editor is looked up anew each time because every row opens its own. The cast gives null
    // if something other than a line edit has the focus.
    auto editor = [&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); };
    // Replaces the text and sends the key directly to the editor, then lets the events run so that
    // the tree stores the name and moves on. The ASSERT inside needs a lambda that returns
    // nothing, and it leaves only the lambda, not the test.
    const auto type = [&](const QString& text, Qt::Key key) {
        QLineEdit* line = editor();
        ASSERT_NE(line, nullptr);
        line->setText(text);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(line, &press);
        QApplication::processEvents();
    };
    QTreeWidgetItem* table = tree->topLevelItem(0);
    // Opening the form selects the table row by itself, so the user can type at once.
    ASSERT_EQ(tree->currentItem(), table);
    type(QStringLiteral("levels"), Qt::Key_Return);
    EXPECT_EQ(table->text(1), QStringLiteral("levels"));
    // Return stores the name and goes from the table's row down to its first field. Tab then does
    // the same between fields.
    ASSERT_EQ(tree->currentItem(), table->child(0));
    type(QStringLiteral("level_id"), Qt::Key_Tab);
    EXPECT_EQ(table->child(0)->text(1), QStringLiteral("level_id"));
    ASSERT_EQ(tree->currentItem(), table->child(1));
    // The last row keeps the focus.
    const int last = table->childCount() - 1;
    tree->setCurrentItem(table->child(last), 1);
    QApplication::processEvents();
    type(QStringLiteral("last_name"), Qt::Key_Enter);
    EXPECT_EQ(table->child(last)->text(1), QStringLiteral("last_name"));
    // There is no row below, so the name is stored and the current row stays, rather than wrapping
    // to the top.
    EXPECT_EQ(tree->currentItem(), table->child(last));
    form.reject();
}

TEST(CreateTable, MissingOrBrokenFileIsReported)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    QTemporaryDir dir;
    // The folder exists but has no src/sql.xml yet. The second half of the test puts an unfinished
    // file there to reach the other message.
    TfrmCreateTable missing({dbMySQL, "`", "`", {}, dir.path()});
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(messages.last().text,
              QStringLiteral("File ") + dir.path() + QStringLiteral("/src/sql.xml not found."));
    QDir(dir.path()).mkpath(QStringLiteral("src"));
    QFile broken(dir.filePath(QStringLiteral("src/sql.xml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<sql><statements>");
    // The file is closed before loading so that the buffered text is on the disk.
    broken.close();
    TfrmCreateTable bad({dbMySQL, "`", "`", {}, dir.path()});
    EXPECT_FALSE(bad.Load());
    EXPECT_EQ(messages.last().text,
              QStringLiteral("Failed to load ") + dir.path() + QStringLiteral("/src/sql.xml."));
}

// The user-level and audit-trail statements run on both servers, with the names in the case
// the kind wants.
TEST(CreateTable, StatementsRunOnTheServers)
{
    // Ties each server to the statement kind, the Qt driver and the quote character that go with
    // it.
    struct Server {
        test::DbServer* server;
        TdbType kind;
        QString driver, quote;
    };
    const Server servers[] = {
        {&test::PostgresServer::shared(), dbPostgreSQL, "QPSQL", "\""},
        {&test::MariaDbServer::shared(), dbMySQL, "QMYSQL", "`"},
    };
    QTemporaryDir dir;
    const QString folder = ProgramFolderWithSqlXml(dir);
    for (const Server& s : servers) {
        // A machine without the server's programs passes this server by without a failure. If they
        // are there, the server must run, and a failure to start is an error.
        if (!s.server->binariesFound())
            continue;
        ASSERT_TRUE(s.server->running()) << s.server->error().toStdString();
        TfrmCreateTable form({s.kind, s.quote, s.quote, {}, folder});
        // The list in braces is evaluated from left to right, so the ids are 0, 1 and 2. All three
        // statements exist in sql.xml, so the ids are also the row numbers in the tree, which the
        // renaming below uses.
        const int ids[] = {form.AddStatement(QStringLiteral("UserLevels")),
                           form.AddStatement(QStringLiteral("UserLevelPermissions")),
                           form.AddStatement(QStringLiteral("AuditTrail"))};
        ASSERT_TRUE(form.Load());
        // Eight characters of a UUID make the table names different in each run, so tables left by
        // an earlier run do not get in the way.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
        for (int i : ids)
            form.tlNames()->topLevelItem(i)->setText(1, form.GetName(i) + suffix);
        form.ChangeCase();
        // ChangeCase turns the names into lower case for both kinds used here. It is called after
        // the suffix is added, so it works on the complete names.
        EXPECT_EQ(form.GetName(ids[0]), (QStringLiteral("UserLevels") + suffix).toLower());
        const QString conn = QUuid::createUuid().toString();
        {
            // The database and its queries live in this block only, so that the connection can be
            // removed after it.
            QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, conn);
            db.setHostName(s.server->host());
            db.setPort(s.server->port());
            db.setUserName(s.server->user());
            db.setPassword(s.server->password());
            db.setDatabaseName(s.server->database());
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            for (int i : ids) {
                QSqlQuery q(db);
                EXPECT_TRUE(q.exec(form.GetSQL(i)))
                    << form.GetSQL(i).toStdString() << q.lastError().text().toStdString();
            }
            // Uses a statement of its own with the table's placeholders. It runs only if the
            // renamed table really has the names the form reports.
            QSqlQuery insert(db);
            EXPECT_TRUE(insert.exec(form.GetSQL(
                ids[0], QStringLiteral("INSERT INTO :UserLevels (:UserLevelID, :UserLevelName) "
                                       "VALUES (-2, 'Anonymous')"))))
                << insert.lastError().text().toStdString();
            // The tables are dropped even if an earlier statement failed, as the checks before
            // this loop do not stop the test.
            for (int i : ids)
                QSqlQuery(db).exec(QStringLiteral("DROP TABLE ") + s.quote + form.GetName(i) +
                                   s.quote);
        }
        QSqlDatabase::removeDatabase(conn);
    }
}

// ---- Builder page rows -----------------------------------------------------------------------

TEST(QueryModel, ConditionAndOrderRowsGoThroughTheSql)
{
    const QueryMetadata m = ShopMetadata();
    SelectQuery q;
    TParserError error;
    // A condition needs a table to stand on. With no object in the query there is no statement to
    // parse, so the row is refused with an error.
    EXPECT_FALSE(SetQueryCondition(q, m, 0, QStringLiteral("OrderID > 5"), error));
    EXPECT_FALSE(error.ErrMsg.isEmpty());
    q.AddObject(QStringLiteral("orders"), m);
    // A row number equal to the number of conditions adds a new one, and a smaller one replaces.
    // Row 0 is therefore an addition here.
    ASSERT_TRUE(SetQueryCondition(q, m, 0, QStringLiteral("orders.OrderID > 5"), error));
    // A row holding AND comes back as two conditions.
    ASSERT_TRUE(SetQueryCondition(q, m, 1, QStringLiteral("Amount < 9 AND  Amount > 1"), error));
    EXPECT_EQ(q.conditions,
              (QStringList{QStringLiteral("orders.OrderID > 5"), QStringLiteral("Amount < 9"),
                           QStringLiteral("Amount > 1")}));
    // An empty text removes the row: Amount < 9 goes, and Amount > 1 moves up from row 2 to row 1.
    ASSERT_TRUE(SetQueryCondition(q, m, 1, QString(), error)); // removed
    // Order rows follow the same numbering. The first is added as descending, and the third call
    // replaces it with the ascending form, so no DESC remains in the result.
    ASSERT_TRUE(SetQueryOrder(q, m, 0, QStringLiteral("orders.Amount"), true, error));
    ASSERT_TRUE(SetQueryOrder(q, m, 1, QStringLiteral("OrderID"), false, error));
    ASSERT_TRUE(SetQueryOrder(q, m, 0, QStringLiteral("orders.Amount"), false, error));
    EXPECT_EQ(GenerateSql(q), QStringLiteral("SELECT *\nFROM orders\nWHERE orders.OrderID > 5 AND "
                                             "Amount > 1\nORDER BY orders.Amount, OrderID"));

    // What the builder cannot show is refused and leaves the query as it was.
    const QString before = GenerateSql(q);
    struct Case {
        const char* text;
        int row;
    };
    // The first three texts would break or extend the statement: a subquery, a second SELECT and
    // an unclosed bracket. The last is a valid condition, but row 7 lies beyond the two that
    // exist.
    for (const Case& c : {Case{"OrderID IN (SELECT 1 FROM orders)", 0},
                          Case{"1 = 1 UNION SELECT * FROM customers", 0}, Case{"(Amount > 1", 0},
                          Case{"Amount > 1", 7}}) {
        EXPECT_FALSE(SetQueryCondition(q, m, c.row, QString::fromUtf8(c.text), error)) << c.text;
        EXPECT_FALSE(error.ErrMsg.isEmpty()) << c.text;
        // Comparing the generated SQL shows that the attempt was made on a copy or undone,
        // whatever part of the query it touched.
        EXPECT_EQ(GenerateSql(q), before) << c.text;
    }
    EXPECT_FALSE(SetQueryOrder(q, m, 5, QStringLiteral("OrderID"), false, error));
    EXPECT_EQ(GenerateSql(q), before);
}

TEST_F(ShopProject, BuilderRowsFollowIntoTheSqlPage)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TfrmQueryBuilder dialog;
    QueryBuilderHost host;
    host.engine = [this] { return engine; };
    dialog.SetHost(host);
    dialog.SetQBMode(qbCustomView);
    dialog.SetSQL(QString());
    dialog.FormShow();
    // Ticking the column puts orders into the query. Without a table, the condition typed below
    // would be refused.
    dialog.SetColumnChecked(QStringLiteral("orders"), QStringLiteral("OrderID"), true);
    QTableWidget* conditions = dialog.gridConditions();
    QTableWidget* order = dialog.gridOrderBy();
    // One empty row is there from the start, as the place for typing the first condition.
    ASSERT_EQ(conditions->rowCount(), 1);
    // Setting the cell's text fires the same change signal as typing, so the dialog updates its
    // query at once.
    conditions->item(0, 0)->setText(QStringLiteral("orders.Amount > 1"));
    ASSERT_EQ(conditions->rowCount(), 2); // a new empty row to add the next one
    order->item(0, 0)->setText(QStringLiteral("orders.Amount"));
    // The check box in the second column stands for descending order. It is set after the column
    // name, so it applies to a row that already exists in the query.
    order->item(0, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.mmSQL()->text(), QStringLiteral("SELECT orders.OrderID\nFROM orders\nWHERE "
                                                     "orders.Amount > 1\nORDER BY orders.Amount "
                                                     "DESC"));
    EXPECT_EQ(messages.count(), 0);

    // A refused condition shows why and leaves the row as it was.
    conditions->item(0, 0)->setText(QStringLiteral("Amount IN (SELECT 1)"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith(
        QStringLiteral("The SQL cannot be parsed and displayed visually")));
    // The grid is filled again from the query, which still holds the last accepted condition.
    EXPECT_EQ(conditions->item(0, 0)->text(), QStringLiteral("orders.Amount > 1"));

    // Clearing the rows removes the clauses.
    conditions->item(0, 0)->setText(QString());
    order->item(0, 0)->setText(QString());
    EXPECT_EQ(dialog.mmSQL()->text(), QStringLiteral("SELECT orders.OrderID\nFROM orders"));
    EXPECT_EQ(conditions->rowCount(), 1);
    EXPECT_EQ(order->rowCount(), 1);
    // The SQL page shows the statement in several lines, while SQL() returns it cleaned onto one.
    EXPECT_EQ(dialog.SQL(), QStringLiteral("SELECT orders.OrderID FROM orders"));
}

TEST_F(ShopProject, DialogKeepsItsPlacementInTheSettings)
{
    // The settings file is placed in the fixture's temporary folder, so the test leaves the user's
    // own settings alone.
    platform::SettingsStore store(m_dir.filePath(QStringLiteral("15.0.ini")));
    const QRect placed(60, 40, 500, 400);
    {
        TfrmQueryBuilder dialog;
        dialog.SetPlacementStore(&store);
        // Execute does not return until the dialog is closed, so the steps are queued first and
        // run once its event loop has started. The dialog is the context object, so the callback
        // is dropped if the dialog goes away before it runs.
        QTimer::singleShot(0, &dialog, [&dialog, placed] {
            dialog.setGeometry(placed);
            dialog.reject();
        });
        dialog.Execute();
        // The dialog was rejected and not accepted, and still its placement must have been written
        // by the time Execute returns.
        const QString stored =
            store.ReadString(QStringLiteral("Common"), QStringLiteral("CustomViewForm"));
        EXPECT_TRUE(stored.startsWith(QStringLiteral("200,"))) << stored.toStdString();
    }
    // A new dialog with the same store has to open where the first one was closed. Nothing else
    // links the two, as the first is already destroyed.
    TfrmQueryBuilder again;
    again.SetPlacementStore(&store);
    QRect shown;
    // The geometry is read while the dialog is open, after the stored placement has been applied,
    // and then the dialog is closed so that Execute can return.
    QTimer::singleShot(0, &again, [&again, &shown] {
        shown = again.geometry();
        again.reject();
    });
    again.Execute();
    EXPECT_EQ(shown.size(), placed.size());
    EXPECT_EQ(shown.topLeft(), placed.topLeft());
}
