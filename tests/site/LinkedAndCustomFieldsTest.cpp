// Linked tables, custom fields and the list settings of fields, shown by running the demo's
// pages: a linked table's pages read and write its own database, a custom field is selected by
// its expression, exports carry the Export fields, list columns take their width and wrapping,
// auto-update values are set by the server, and the registration form follows the user table's
// pages.

#include "engine/BVPDatabases.h"
#include "engine/BVPLinkDatabase.h"
#include "engine/BVPRelationship.h"
#include "engine/ConnectionInfo.h"
#include "site/DemoPages.h"

#include <QDate>
#include <QRegularExpression>

#include <vector>

namespace brimvale::test
{
namespace
{

using site::PageResponse;

class LinkedAndCustomFields : public DemoPages
{
public:
    BVP& engine() { return *m_engine; }
    BVPTablePtr objectOf(const char* name) const { return table(name); }
    // Users from the employees table with the change of password, their password in the field.
    void changePasswordIn(const char* passwordField)
    {
        withAccounts("Use Table");
        project()->SetChangePasswordPage(true);
        project()->SetPasswordField(QLatin1String(passwordField));
    }

    // A database of its own beside the demo's, whose table "suppliers" enters the project as the
    // linked table "partners", every page on. The demo's own database gets a table of the same
    // name with other rows, which a page reading the wrong database would show.
    void linkPartners()
    {
        m_partnersFile = m_dir.filePath(QStringLiteral("partners.db"));
        OdbcEnvironment::runSql(m_partnersFile, QStringLiteral(R"sql(
CREATE TABLE suppliers (SupplierID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(40) NOT NULL,
                        City VARCHAR(20));
INSERT INTO suppliers (Name, City) VALUES ('Linked Alpha', 'Oslo');
INSERT INTO suppliers (Name, City) VALUES ('Linked Beta', 'Bergen');
)sql"));
        OdbcEnvironment::runSql(databaseFile(), QStringLiteral(R"sql(
CREATE TABLE suppliers (SupplierID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(40) NOT NULL,
                        City VARCHAR(20));
INSERT INTO suppliers (Name, City) VALUES ('Main Gamma', 'Rome');
)sql"));
        engine::TConnectionInfo info;
        info.dbName = QStringLiteral("partners.db");
        info.dbType = QStringLiteral("CONNECTIONSTRING");
        info.dbConnStr = QStringLiteral("Driver={SQLite3};Database=") + m_partnersFile;
        m_partnersConnection = info.dbConnStr;
        const QString id = m_engine->NewLinkDatabase(info);
        ASSERT_FALSE(id.isEmpty()) << m_engine->LastError().toStdString();
        ASSERT_TRUE(
            m_engine->AddLinkTable(id, QStringLiteral("suppliers"), QStringLiteral("partners")))
            << m_engine->LastError().toStdString();
        const BVPTablePtr t = table("partners");
        ASSERT_TRUE(t);
        for (const char* page : {"TblGen", "TblView", "TblAdd", "TblEdit", "TblDelete"})
            t->SetProperty(QLatin1String(page), true);
        for (const BVPFieldPtr& f : t->Fields()->items())
            for (const char* page : {"FldList", "FldView", "FldAdd", "FldEdit"})
                f->SetProperty(QLatin1String(page), true);
        t->Fields()
            ->Item(QStringLiteral("Name"))
            ->SetProperty(QStringLiteral("FldBasicSearch"), true);
        t->SetProperty(QStringLiteral("TblBasicSearch"), true);
    }

    // Starts the visitor with the linked database's connection answered from its own file.
    void startLinked()
    {
        start();
        m_runner->mapConnection(m_partnersConnection,
                                OdbcEnvironment::connectionString(m_partnersFile));
    }

    QVariant partnersScalar(const QString& sql)
    {
        const QString name = QStringLiteral("partners-check");
        QVariant v;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_partnersFile);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    v = q.value(0);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return v;
    }

    void set(const char* table, const char* field, const char* name, const QVariant& value)
    {
        this->field(table, field)->SetProperty(QLatin1String(name), value);
    }
    // A SELECT of `field` looking up `linkTable`'s `linkField`, showing its `display`.
    void selectLookup(const char* table, const char* field, const char* linkTable,
                      const char* linkField, const char* display)
    {
        set(table, field, "FldEditTag", "SELECT");
        set(table, field, "FldLookupType", "Table");
        set(table, field, "FldLinkTableName", linkTable);
        set(table, field, "FldLinkFld", linkField);
        set(table, field, "FldLinkDispFld1", display);
    }

    QString m_partnersFile;
    QString m_partnersConnection;
};

TEST_F(LinkedAndCustomFields, LinkedTablePagesUseTheLinkedDatabase)
{
    linkPartners();
    if (HasFatalFailure())
        return;
    // A lookup of the demo's customers into the linked table.
    selectLookup("customers", "Country", "partners", "City", "Name");
    startLinked();
    expectSiteCompiles();

    PageResponse r = get("partnerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Linked Alpha"))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("Linked Beta")));
    EXPECT_FALSE(r.body.contains(QLatin1String("Main Gamma")));

    r = get("partnerslist.asp", {{"psearch", "Beta"}, {"psearchtype", "AND"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Linked Beta")));
    EXPECT_FALSE(r.body.contains(QLatin1String("Linked Alpha")));

    r = get("partnersview.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Oslo"))) << r.body.toStdString();

    r = post("partnersedit.asp", {{"k0", "1"}, {"x0", "Linked Alpha Renamed"}, {"x1", "Tromso"}},
             {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(partnersScalar(QStringLiteral("SELECT Name || '/' || City FROM suppliers "
                                            "WHERE SupplierID = 1"))
                  .toString(),
              QStringLiteral("Linked Alpha Renamed/Tromso"));

    r = post("partnersadd.asp", {{"x0", "Linked Delta"}, {"x1", "Narvik"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(partnersScalar(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE Name = "
                                            "'Linked Delta'"))
                  .toInt(),
              1);

    r = post("partnersdelete.asp", {{"k0", "2"}}, {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(partnersScalar(QStringLiteral("SELECT COUNT(*) FROM suppliers WHERE SupplierID = 2"))
                  .toInt(),
              0);

    // The demo's own table of that name is untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM suppliers")).toString(),
              QStringLiteral("Main Gamma"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM suppliers")).toInt(), 1);

    // The customers' lookup lists the linked table's rows, the customers still come from the
    // demo's database.
    r = get("customersadd.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Linked Alpha Renamed"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("Main Gamma")));
    r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownCompanies(r.body).size(), 4);
}

TEST_F(LinkedAndCustomFields, WithoutAMappedConnectionALinkedPageReadsTheRunnersDatabase)
{
    // The runner's default answers every connection from its own database: the linked page then
    // shows the demo's rows, which is what the mapping above tells apart.
    linkPartners();
    if (HasFatalFailure())
        return;
    start();
    const PageResponse r = get("partnerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Main Gamma"))) << r.body.toStdString();
    // (the site keeps the database's foreign keys)
    EXPECT_EQ(m_runner->lastConnectionString(), m_partnersConnection + ";FKSupport=True");
}

// The demo's orders as details of the linked partners (a partner's ID in the order's employee):
// each side is read and written in its own database, whichever page shows it.
TEST_F(LinkedAndCustomFields, DetailsOfALinkedMasterLiveInTheMainDatabase)
{
    linkPartners();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(project()->AddRelationship(QStringLiteral("partners"), QStringLiteral("orders")));
    project()
        ->FindRelationship(QStringLiteral("partners"), QStringLiteral("orders"))
        ->SetFields(QStringLiteral("SupplierID"), QStringLiteral("EmployeeID"));
    for (const char* setting : {"TblDetailView", "TblDetailAdd", "TblDetailEdit"})
        objectOf("orders")->SetProperty(QLatin1String(setting), true);
    objectOf("partners")->SetProperty(QStringLiteral("TblDetailShowCount"), true);
    // The details' lookup into the demo's customers.
    selectLookup("orders", "CustomerID", "customers", "CustomerID", "CompanyName");
    startLinked();
    expectSiteCompiles();

    // Partner 1 took no order, partner 2 orders 1 and 3.
    PageResponse r = get("partnerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<span class=\"hv-detail-count\">(0)</span>")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<span class=\"hv-detail-count\">(2)</span>")));

    r = get("partnersview.asp", {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("32.38"))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("65.83")));
    EXPECT_FALSE(r.body.contains(QLatin1String("11.61")));
    EXPECT_TRUE(r.body.contains(QLatin1String("Alder &amp; Finch")));
    // A partner that is not there has no details.
    r = get("partnersview.asp", {{"k0", "9"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(r.body.contains(QLatin1String("32.38")));

    // The edit page lists partner 2's orders and saves a changed freight in the demo's database.
    r = get("partnersedit.asp", {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("value=\"32.38\""))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("value=\"11.61\"")));
    NameValues form{{"k0", "2"}, {"x0", "Linked Beta"}, {"x1", "Bergen"}, {"e0rows", "2"}};
    static const QRegularExpression rows(
        QStringLiteral("name=\"(e0[xk]\\d+_\\d+)\" value=\"([^\"]*)\""));
    for (auto m = rows.globalMatch(r.body); m.hasNext();) {
        const auto match = m.next();
        form.append({match.captured(1), match.captured(2) == QLatin1String("32.38")
                                            ? QStringLiteral("33.5")
                                            : match.captured(2)});
    }
    // (each detail's customer as its list shows it)
    static const QRegularExpression lists(
        QStringLiteral("<select[^>]*name=\"(e0x\\d+_\\d+)\"[^>]*>.*?value=\"([^\"]*)\" selected"));
    for (auto m = lists.globalMatch(r.body); m.hasNext();) {
        const auto match = m.next();
        form.append({match.captured(1), match.captured(2)});
    }
    r = post("partnersedit.asp", form, {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT Freight FROM orders WHERE OrderID = 1")).toDouble(), 33.5);

    // A new partner with an order: the order takes the key the linked database gave the partner.
    r = get("partnersadd.asp");
    EXPECT_PAGE_RAN(r);
    QStringList detailInputs;
    static const QRegularExpression firstRow(QStringLiteral("name=\"(d0x\\d+)_1\""));
    for (auto m = firstRow.globalMatch(r.body); m.hasNext();)
        detailInputs << m.next().captured(1);
    ASSERT_GE(detailInputs.size(), 2) << r.body.toStdString();
    r = post("partnersadd.asp", {{"x0", "Linked Delta"},
                                 {"x1", "Narvik"},
                                 {detailInputs.first() + QStringLiteral("_1"), "2"},
                                 {detailInputs.last() + QStringLiteral("_1"), "77.25"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    const int id = partnersScalar(QStringLiteral("SELECT SupplierID FROM suppliers WHERE Name = "
                                                 "'Linked Delta'"))
                       .toInt();
    EXPECT_EQ(id, 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT EmployeeID FROM orders WHERE Freight = 77.25")).toInt(),
              id);
}

// The other way round: the linked partners as details of the demo's customers, by their city.
TEST_F(LinkedAndCustomFields, LinkedDetailsOfAMainMasterLiveInTheLinkedDatabase)
{
    linkPartners();
    if (HasFatalFailure())
        return;
    OdbcEnvironment::runSql(
        m_partnersFile,
        QStringLiteral("UPDATE suppliers SET City = 'Berlin' WHERE SupplierID = 2"));
    ASSERT_TRUE(
        project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("partners")));
    project()
        ->FindRelationship(QStringLiteral("customers"), QStringLiteral("partners"))
        ->SetFields(QStringLiteral("City"), QStringLiteral("City"));
    for (const char* setting : {"TblDetailView", "TblDetailEdit"})
        objectOf("partners")->SetProperty(QLatin1String(setting), true);
    objectOf("customers")->SetProperty(QStringLiteral("TblDetailShowCount"), true);
    startLinked();
    expectSiteCompiles();

    // Only the first customer is in Berlin.
    PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.body.count(QLatin1String("<span class=\"hv-detail-count\">(1)</span>")), 1)
        << r.body.toStdString();
    EXPECT_EQ(r.body.count(QLatin1String("<span class=\"hv-detail-count\">(0)</span>")), 3);
    for (const char* page : {"customersview.asp", "customersedit.asp"}) {
        r = get(page, {{"k0", "1"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("Linked Beta"))) << page << r.body.toStdString();
        EXPECT_FALSE(r.body.contains(QLatin1String("Linked Alpha"))) << page;
        EXPECT_FALSE(r.body.contains(QLatin1String("Main Gamma"))) << page;
    }
}

TEST_F(LinkedAndCustomFields, CustomFieldShowsSortsSearchesAndIsNeverWritten)
{
    // 100 - CustomerID: the reverse of the records' order.
    ASSERT_TRUE(m_engine->AddCustomField(QStringLiteral("customers"), QStringLiteral("Rank"),
                                         QStringLiteral("100 - CustomerID")))
        << m_engine->LastError().toStdString();
    const BVPFieldPtr rank = field("customers", "Rank");
    // The type a connected engine reads from the expression's trial (this project is not
    // connected): a whole number, searched with a number.
    rank->SetFldType(3);
    for (const char* page : {"FldList", "FldView", "FldEdit", "FldAdd", "FldSort", "FldSearch"})
        rank->SetProperty(QLatin1String(page), true);
    rank->SetProperty(QStringLiteral("FldSrchOpr"), QStringLiteral("="));
    table("customers")->SetProperty(QStringLiteral("TblSortType"), 1);
    table("customers")->SetProperty(QStringLiteral("TblSearch"), true);
    start();
    expectSiteCompiles();

    const QStringList byId{QStringLiteral("Alder &amp; Finch"),
                           QStringLiteral("Harbour Provisions"),
                           QStringLiteral("North Quay Traders"), QStringLiteral("Blue Mill Foods")};
    PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    for (const char* value : {">99<", ">98<", ">97<", ">96<"})
        EXPECT_TRUE(r.body.contains(QLatin1String(value))) << value << r.body.toStdString();

    // Its sort link sorts on the expression: ascending is the reverse of the records' order.
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("\\?order=(\\d+)[^\"]*\">Rank</a>")).match(r.body);
    ASSERT_TRUE(link.hasMatch()) << r.body.toStdString();
    const QString order = link.captured(1);
    r = get("customerslist.asp", {{"order", order}, {"dir", "ASC"}});
    EXPECT_PAGE_RAN(r);
    QStringList reversed = byId;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(shownCompanies(r.body), reversed);
    r = get("customerslist.asp", {{"order", order}, {"dir", "DESC"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownCompanies(r.body), byId);

    // Searched by its expression.
    const int n = table("customers")->Fields()->Count() - 1;
    r = get("customerslist.asp", {{QStringLiteral("z%1").arg(n), "98"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownCompanies(r.body), QStringList{QStringLiteral("Harbour Provisions")});

    // Shown on the view and edit pages, left off the add form, and no write names it.
    r = get("customersview.asp", {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("97"))) << r.body.toStdString();
    r = get("customersadd.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(r.body.contains(QLatin1String(">Rank<"))) << r.body.toStdString();
    r = post("customersadd.asp", {{"x0", "Rank Test Co"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE CompanyName = "
                                    "'Rank Test Co'"))
                  .toInt(),
              1);
    r = get("customersedit.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("99"))) << r.body.toStdString();
    r = post("customersedit.asp", {{"k0", "1"}, {"x0", "Alder Renamed"}}, {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CompanyName FROM customers WHERE CustomerID = 1")).toString(),
        QStringLiteral("Alder Renamed"));
}

TEST_F(LinkedAndCustomFields, ExportsCarryTheExportFields)
{
    auto customers = table("customers");
    customers->SetProperty(QStringLiteral("TblListPageExport"), true);
    customers->SetProperty(QStringLiteral("TblExportCSV"), true);
    customers->SetProperty(QStringLiteral("TblExportHTML"), true);
    // Email is on no list; the company is on the list and exported; the phone only listed.
    set("customers", "CompanyName", "FldExport", true);
    set("customers", "Email", "FldExport", true);
    set("customers", "Email", "FldList", false);
    set("customers", "Phone", "FldList", true);
    start();
    for (const char* format : {"csv", "html"}) {
        SCOPED_TRACE(format);
        const PageResponse r = get("customerslist.asp", {{"export", format}});
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("mara@alderfinch.example")))
            << r.body.toStdString();
        EXPECT_TRUE(r.body.contains(QLatin1String("Harbour Provisions")));
        EXPECT_FALSE(r.body.contains(QLatin1String("030-0074321"))) << "a listed field only";
    }
    // The list itself keeps its own fields.
    const PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("030-0074321")));
    EXPECT_FALSE(r.body.contains(QLatin1String("mara@alderfinch.example")));
}

TEST_F(LinkedAndCustomFields, ListColumnsTakeTheirWidthAndWrap)
{
    set("customers", "CompanyName", "FldWidth", "150");
    set("customers", "ContactName", "FldWidth", "20%");
    set("customers", "ContactName", "FldWrap", true);
    start();
    const PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<th style=\"width:150px\">")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<th style=\"width:20%\">")));
    // The company does not wrap (Wrap off), the contact does.
    EXPECT_TRUE(r.body.contains(QLatin1String(
        "<td data-label=\"CompanyName\" style=\"white-space:nowrap\">Alder &amp; Finch")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<td data-label=\"ContactName\">Mara Alder")));
}

// A value the site cannot use is an error line naming the object and setting, and the page it
// shapes is not written.
struct BadValue {
    const char* name;
    void (*set)(LinkedAndCustomFields&);
    const char* error;
    const char* page;
};

const BadValue kBadValues[] = {
    {"WidthThatIsNoLength",
     [](LinkedAndCustomFields& t) {
         t.set("customers", "CompanyName", "FldWidth", "wide\" onmouseover=\"x");
     },
     "Error: The width of CompanyName of customers", "customerslist.asp"},
    {"AutoUpdateValueThatEndsTheScript",
     [](LinkedAndCustomFields& t) {
         t.set("customers", "Notes", "FldAutoUpdateValue", "\"x\" %> <b>");
     },
     "Error: The auto-update value of Notes of customers", "customersadd.asp"},
    {"CustomFieldExpressionThatEndsTheScript",
     [](LinkedAndCustomFields& t) {
         ASSERT_TRUE(t.engine().AddCustomField(QStringLiteral("customers"), QStringLiteral("Odd"),
                                               QStringLiteral("'%>' || City")));
         t.set("customers", "Odd", "FldList", true);
     },
     "Error: The expression of the custom field Odd of customers", "customerslist.asp"},
    {"UserPasswordInACustomField",
     [](LinkedAndCustomFields& t) {
         ASSERT_TRUE(t.engine().AddCustomField(QStringLiteral("employees"),
                                               QStringLiteral("Secret"),
                                               QStringLiteral("Password || ''")));
         t.changePasswordIn("Secret");
     },
     "Error: The password field Secret of the user table employees is a custom field",
     "changepwd.asp"},
    {"LinkedTableWhoseDatabaseIsGone",
     [](LinkedAndCustomFields& t) {
         t.linkPartners();
         const BVPTablePtr partners = t.objectOf("partners");
         ASSERT_TRUE(partners);
         partners->SetProperty(QStringLiteral("TblLinkDatabase"), QStringLiteral("99"));
     },
     "Error: The linked database \"99\" of partners is not in the project.", "partnerslist.asp"},
};

class BadSiteValues : public LinkedAndCustomFields, public ::testing::WithParamInterface<BadValue>
{
};

TEST_P(BadSiteValues, AreErrorLinesAndNoPage)
{
    const BadValue& c = GetParam();
    c.set(*this);
    if (HasFatalFailure())
        return;
    const NodeRun run = generate();
    EXPECT_TRUE(run.output.contains(QLatin1String(c.error))) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(destination() + QLatin1String(c.page)));
}

INSTANTIATE_TEST_SUITE_P(Settings, BadSiteValues, ::testing::ValuesIn(kBadValues),
                         [](const ::testing::TestParamInfo<BadValue>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LinkedAndCustomFields, AutoUpdateValuesAreSetOnAddAndEditWhateverIsPosted)
{
    withAccounts("Hard Code");
    set("customers", "Notes", "FldAutoUpdateValue", "CURRENT_USER");
    set("customers", "City", "FldAutoUpdateValue", "NOW");
    for (const char* name : {"Notes", "City"}) {
        set("customers", name, "FldAdd", true);
        set("customers", name, "FldEdit", true);
    }
    start();
    expectSiteCompiles();
    PageResponse r = post("login.asp", {{"username", "root"}, {"password", "r00t-pw"}});
    EXPECT_PAGE_RAN(r);

    // Every control gets a posted value: none reaches the two fields.
    NameValues form{{"x0", "Auto Co"}};
    for (int i = 1; i < 8; ++i)
        form.append({QStringLiteral("x%1").arg(i), QStringLiteral("Posted")});
    form.removeIf([](const auto& p) { return p.first == QLatin1String("x2"); }); // the e-mail
    r = post("customersadd.asp", form);
    EXPECT_PAGE_RAN(r);
    const QString id =
        scalar(QStringLiteral("SELECT CustomerID FROM customers WHERE CompanyName = 'Auto Co'"))
            .toString();
    ASSERT_FALSE(id.isEmpty()) << r.body.toStdString();
    const QString year = QString::number(QDate::currentDate().year());
    auto stored = [&](const char* column) {
        return scalar(QStringLiteral("SELECT %1 FROM customers WHERE CustomerID = %2")
                          .arg(QLatin1String(column), id))
            .toString();
    };
    EXPECT_EQ(stored("Notes"), QStringLiteral("root"));
    EXPECT_TRUE(stored("City").contains(year)) << stored("City").toStdString();

    scalar(QStringLiteral("UPDATE customers SET Notes = 'old', City = 'old' WHERE CustomerID = ") +
           id);
    form[0].second = QStringLiteral("Auto Co Edited");
    form.prepend({QStringLiteral("k0"), id});
    r = post("customersedit.asp", form, {{"k0", id}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(stored("CompanyName"), QStringLiteral("Auto Co Edited")) << r.body.toStdString();
    EXPECT_EQ(stored("Notes"), QStringLiteral("root"));
    EXPECT_TRUE(stored("City").contains(year)) << stored("City").toStdString();
}

// The registration form of employees whose login fields lie on page 1 and names on page 2.
class MultiPageRegistration : public LinkedAndCustomFields
{
protected:
    PageResponse registerPage(bool multiPage)
    {
        withAccounts("Use Table");
        project()->SetRegisterPage(true);
        project()->SetRegisterMultiPage(multiPage);
        table("employees")
            ->SetProperty(QStringLiteral("TblMultiPageLabels"), QStringLiteral("Account|Person"));
        for (const auto& [name, page] :
             {std::pair{"LoginName", 1}, {"Password", 1}, {"LastName", 2}, {"FirstName", 2}}) {
            field("employees", name)->SetFldRegister(true);
            field("employees", name)->SetProperty(QStringLiteral("FldPageNo"), page);
        }
        start();
        return get("register.asp");
    }
};

TEST_F(MultiPageRegistration, OnTheFormFollowsTheUserTablesPages)
{
    const PageResponse r = registerPage(true);
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("hv-page-nav"))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String(">Person</a>")));
    const qsizetype second = r.body.indexOf(QLatin1String("id=\"hv-page-2\""));
    ASSERT_GT(second, 0);
    EXPECT_LT(r.body.indexOf(QLatin1String(">LoginName<")), second) << r.body.toStdString();
    EXPECT_GT(r.body.indexOf(QLatin1String(">LastName<")), second);
    expectSiteCompiles();
}

TEST_F(MultiPageRegistration, OffTheFormIsOnePage)
{
    const PageResponse r = registerPage(false);
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("LastName"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("hv-page-nav")));
}

// A custom field of the user table marked for registration is neither offered nor written: the
// registration inserts the account with the fields the form holds.
TEST_F(MultiPageRegistration, ACustomFieldOfTheUserTableIsLeftOffTheRegistration)
{
    ASSERT_TRUE(m_engine->AddCustomField(QStringLiteral("employees"), QStringLiteral("FullName"),
                                         QStringLiteral("LastName || ', ' || FirstName")))
        << m_engine->LastError().toStdString();
    field("employees", "FullName")->SetFldRegister(true);
    PageResponse r = registerPage(false);
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(">LastName<"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("FullName"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("name=\"x4\"")));
    expectSiteCompiles();

    r = post("register.asp", {{"x0", "Brandt"},
                              {"x1", "Jonas"},
                              {"x2", "jonas"},
                              {"x3", "Jonas-pw-2018"},
                              {"c3", "Jonas-pw-2018"},
                              {"x4", "Posted Name"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LastName || '/' || FirstName FROM employees WHERE "
                                    "LoginName = 'jonas'"))
                  .toString(),
              QStringLiteral("Brandt/Jonas"))
        << r.body.toStdString();
}

} // namespace
} // namespace brimvale::test
