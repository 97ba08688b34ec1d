// Orders owned by the employees who took them: each employee (level Clerk) sees, exports,
// views, changes and deletes only their own orders, "Allow View All" lets them see the others'
// without changing them, an added order is the signed-in employee's whatever the form says, and
// the administrator sees everything. The user level permission page of the dynamic levels.

#include "engine/BVPLanguage.h"
#include "engine/BVPRelationship.h"
#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

#include <QRegularExpression>

namespace brimvale::test
{
namespace
{

// The demo's orders: 1 and 3 are Chidi's (employee 2), 2 and 4 Lucie's (employee 3).
class OwnerRights : public DemoLogin
{
protected:
    void own(int allowViewAll = 0, bool parent = false)
    {
        withAccounts("Both");
        project()->Database()->SetUserIdField(QStringLiteral("EmployeeID"));
        if (parent)
            project()->Database()->SetParentUserIdField(QStringLiteral("ReportsTo"));
        auto orders = table("orders");
        orders->SetProperty(QStringLiteral("TblSecurity"),
                            QStringLiteral("0,\"Default\",0;1,\"Clerk\",111"));
        orders->SetProperty(QStringLiteral("TblUserIDFld"), QStringLiteral("EmployeeID"));
        orders->SetProperty(QStringLiteral("TblAllowViewAll"), allowViewAll);
        orders->SetProperty(QStringLiteral("TblMultiDelete"), true);
        orders->SetProperty(QStringLiteral("TblCopy"), true);
        orders->SetProperty(QStringLiteral("TblViewPagePager"), true);
        orders->SetProperty(QStringLiteral("TblMultiUpdate"), true);
        orders->SetProperty(QStringLiteral("TblListPageExport"), true);
        orders->SetProperty(QStringLiteral("TblExportCSV"), true);
        field("orders", "Freight")->SetProperty(QStringLiteral("FldMultiUpdate"), true);
        start();
    }

    // A new visitor signed in with the account.
    void signIn(const char* name, const char* password)
    {
        m_runner = std::make_unique<site::PageRunner>(webRoot(), databaseConnection());
        const site::PageResponse r = login(name, password);
        ASSERT_EQ(r.status, 302) << r.body.toStdString();
        // The visit's form token, from a form the user may open.
        get("ordersadd.asp");
        ASSERT_FALSE(formToken().isEmpty());
    }

    // The orders a list or export shows, by their freight.
    static QList<int> shownOrders(const QString& body)
    {
        static const std::pair<int, const char*> freights[] = {
            {1, "32.38"}, {2, "11.61"}, {3, "65.83"}, {4, "41.34"}};
        QList<int> out;
        for (const auto& [id, freight] : freights)
            if (body.contains(QLatin1String(freight)))
                out << id;
        return out;
    }
    double freight(int id)
    {
        return scalar(QStringLiteral("SELECT Freight FROM orders WHERE OrderID = %1").arg(id))
            .toDouble();
    }
    int orderCount(const QString& where = QStringLiteral("1=1"))
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE ") + where).toInt();
    }
    // The form name of a field's control on a page ("x3"), from its label.
    static QString inputOf(const QString& body, const QString& caption)
    {
        const QRegularExpression label(QStringLiteral("<label class=\"[^\"]*\" for=\"(x\\d+)\">") +
                                       QRegularExpression::escape(caption) + QStringLiteral("\\b"));
        return label.match(body).captured(1);
    }
    // The order's edit posted with a new freight (the other fields as the form shows them).
    site::PageResponse postFreight(int id, const QString& value)
    {
        const QString k = QString::number(id);
        NameValues form{{QStringLiteral("k0"), k}};
        const QString x = m_freightInput;
        form.append({x, value});
        form.append({m_customerInput, QStringLiteral("1")});
        return post("ordersedit.asp", form);
    }

    // The inputs of the edit form, read as the administrator sees it.
    void readEditForm()
    {
        signIn("root", "r00t-pw");
        const site::PageResponse r = get("ordersedit.asp", {{"k0", "1"}});
        EXPECT_PAGE_RAN(r);
        m_freightInput = inputOf(r.body, QStringLiteral("Freight"));
        m_customerInput = inputOf(r.body, QStringLiteral("CustomerID"));
        ASSERT_FALSE(m_freightInput.isEmpty()) << r.body.toStdString();
        ASSERT_FALSE(m_customerInput.isEmpty());
    }

    QString m_freightInput, m_customerInput;
};

TEST_F(OwnerRights, EachEmployeeSeesAndChangesOnlyTheirOwnOrders)
{
    own();
    readEditForm();
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{1, 2, 3, 4}));

    signIn("chidi", "demo-chidi");
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_UserID")), QStringLiteral("2"));
    site::PageResponse r = get("orderslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownOrders(r.body), (QList<int>{1, 3}));
    r = get("orderslist.asp", {{"export", "csv"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownOrders(r.body), (QList<int>{1, 3})) << r.body.toStdString();
    EXPECT_EQ(get("ordersview.asp", {{"k0", "1"}}).status, 200);
    for (const char* page : {"ordersview.asp", "ordersedit.asp", "ordersdelete.asp"}) {
        r = get(page, {{"k0", "2"}});
        EXPECT_EQ(r.status, 403) << page;
        EXPECT_EQ(shownOrders(r.body), QList<int>{}) << page;
    }

    // The add page copies one's own orders only; the record links lead to one's own orders.
    EXPECT_EQ(shownOrders(get("ordersadd.asp", {{"copy", "1"}, {"k0", "2"}}).body), QList<int>{});
    EXPECT_EQ(shownOrders(get("ordersadd.asp", {{"copy", "1"}, {"k0", "1"}}).body), QList<int>{1});
    r = get("ordersview.asp", {{"k0", "1"}});
    EXPECT_TRUE(r.body.contains(QLatin1String("ordersview.asp?k0=3"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("ordersview.asp?k0=2")));

    // Changes of someone else's order change nothing; of one's own, they do.
    postFreight(2, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(freight(2), 11.61);
    postFreight(1, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(freight(1), 5);
    freeOrders(QStringLiteral("OrderID IN (2, 3, 4)"));
    post("ordersdelete.asp", {{"k0", "4"}});
    post("ordersdelete.asp", {{"hv_multi", "1"}, {"hv_key", "2"}, {"hv_key", "3"}});
    EXPECT_EQ(orderCount(QStringLiteral("OrderID IN (2, 4)")), 2);
    EXPECT_EQ(orderCount(QStringLiteral("OrderID = 3")), 0);
    post("ordersupdate.asp",
         {{"hv_step", "update"}, {"hv_key", "1"}, {"hv_key", "2"}, {"x6", "7"}, {"hv_c_6", "1"}});
    EXPECT_DOUBLE_EQ(freight(1), 7);
    EXPECT_DOUBLE_EQ(freight(2), 11.61);

    // The other employee's orders are still hers, and still hidden from him.
    signIn("lucie", "demo-lucie");
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{2, 4}));
    EXPECT_EQ(get("ordersview.asp", {{"k0", "1"}}).status, 403);
}

// The site of owned orders compiles; another employee sees only theirs, and the user table's
// administrator sees and edits every one (a test of its own beside the walk above, which takes
// minutes on a loaded machine).
TEST_F(OwnerRights, TheSiteCompilesAndTheAdministratorSeesEveryOrder)
{
    own();
    expectSiteCompiles();
    signIn("lucie", "demo-lucie");
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{2, 4}));
    EXPECT_EQ(get("ordersview.asp", {{"k0", "3"}}).status, 403);
    signIn("admin", "demo-admin");
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{1, 2, 3, 4}));
    for (const char* k : {"1", "2", "3", "4"})
        EXPECT_EQ(get("ordersedit.asp", {{"k0", k}}).status, 200) << k;
}

TEST_F(OwnerRights, AllowViewAllShowsEveryOrderButChangesOnlyOwnOnes)
{
    own(104); // list, view and search
    readEditForm();
    signIn("chidi", "demo-chidi");
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(get("ordersview.asp", {{"k0", "2"}}).status, 200);
    EXPECT_EQ(get("ordersedit.asp", {{"k0", "2"}}).status, 403);
    postFreight(2, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(freight(2), 11.61);
    post("ordersdelete.asp", {{"k0", "2"}});
    EXPECT_EQ(orderCount(QStringLiteral("OrderID = 2")), 1);
    postFreight(3, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(freight(3), 9);
}

// A sign-in remembered by its cookie brings the user's ID back too.
TEST_F(OwnerRights, ARememberedSignInKeepsTheUsersOwnOrders)
{
    project()->SetLoginOptions(QStringLiteral("AUTO"));
    own();
    site::PageResponse r =
        post("login.asp", {{"username", "chidi"}, {"password", "demo-chidi"}, {"rememberme", "1"}});
    QString cookie;
    for (const QString& h : r.headers)
        if (h.startsWith(QLatin1String("Set-Cookie: hv_remember=")))
            cookie = h.mid(24).section(QLatin1Char(';'), 0, 0);
    ASSERT_FALSE(cookie.isEmpty()) << r.body.toStdString();
    m_runner->clearSession();
    site::PageRequest request;
    request.page = QStringLiteral("demo/login.asp");
    request.cookies = {{QStringLiteral("hv_remember"), cookie}};
    r = m_runner->run(request);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_UserID")), QStringLiteral("2"));
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{1, 3}));
}

// A signed-in user whose user ID field is empty owns no record at all.
TEST_F(OwnerRights, AUserWithoutAUserIdOwnsNothing)
{
    // The user ID is ReportsTo here: Chidi's is his own ID, Lucie has none.
    scalar(QStringLiteral("UPDATE employees SET ReportsTo = EmployeeID WHERE EmployeeID = 2"));
    scalar(QStringLiteral("UPDATE employees SET ReportsTo = NULL WHERE EmployeeID = 3"));
    withAccounts("Both");
    project()->Database()->SetUserIdField(QStringLiteral("ReportsTo"));
    auto orders = table("orders");
    orders->SetProperty(QStringLiteral("TblSecurity"),
                        QStringLiteral("0,\"Default\",0;1,\"Clerk\",111"));
    orders->SetProperty(QStringLiteral("TblUserIDFld"), QStringLiteral("EmployeeID"));
    orders->SetProperty(QStringLiteral("TblListPageExport"), true);
    orders->SetProperty(QStringLiteral("TblExportCSV"), true);
    start();
    signIn("lucie", "demo-lucie");
    EXPECT_TRUE(shownOrders(get("orderslist.asp").body).isEmpty());
    EXPECT_TRUE(shownOrders(get("orderslist.asp", {{"export", "csv"}}).body).isEmpty());
    for (const char* page : {"ordersview.asp", "ordersedit.asp"})
        EXPECT_EQ(get(page, {{"k0", "2"}}).status, 403) << page;
    signIn("chidi", "demo-chidi");
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{1, 3}));
}

// A parent user ID field: a user owns their child users' orders too.
TEST_F(OwnerRights, AParentSeesTheOrdersOfTheUsersReportingToThem)
{
    scalar(QStringLiteral("UPDATE employees SET ReportsTo = 2 WHERE EmployeeID = 3"));
    own(0, true);
    expectSiteCompiles();
    signIn("chidi", "demo-chidi");
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{1, 2, 3, 4}));
    signIn("lucie", "demo-lucie");
    EXPECT_EQ(shownOrders(get("orderslist.asp").body), (QList<int>{2, 4}));
    EXPECT_EQ(get("ordersedit.asp", {{"k0", "1"}}).status, 403);
}

TEST_F(OwnerRights, AnAddedOrderIsTheSignedInEmployeesWhateverWasPosted)
{
    own();
    signIn("root", "r00t-pw");
    site::PageResponse form = get("ordersadd.asp");
    const QString owner = inputOf(form.body, QStringLiteral("EmployeeID"));
    const QString customer = inputOf(form.body, QStringLiteral("CustomerID"));
    const QString freightInput = inputOf(form.body, QStringLiteral("Freight"));
    ASSERT_FALSE(owner.isEmpty()) << form.body.toStdString();

    signIn("chidi", "demo-chidi");
    form = get("ordersadd.asp");
    EXPECT_PAGE_RAN(form);
    EXPECT_FALSE(form.body.contains(QStringLiteral("name=\"%1\"").arg(owner)));
    site::PageResponse r =
        post("ordersadd.asp", {{customer, "2"}, {owner, "3"}, {freightInput, "12.5"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT EmployeeID FROM orders WHERE Freight = 12.5")).toInt(),
              2);
    // An edit by the owner keeps the owner, whatever the form says.
    const int added =
        scalar(QStringLiteral("SELECT OrderID FROM orders WHERE Freight = 12.5")).toInt();
    post("ordersedit.asp",
         {{"k0", QString::number(added)}, {customer, "2"}, {owner, "3"}, {freightInput, "13"}});
    EXPECT_EQ(scalar(QStringLiteral("SELECT EmployeeID FROM orders WHERE OrderID = %1").arg(added))
                  .toInt(),
              2);
    EXPECT_DOUBLE_EQ(freight(added), 13);

    // The administrator sets the owner.
    signIn("root", "r00t-pw");
    post("ordersadd.asp", {{customer, "2"}, {owner, "3"}, {freightInput, "14.5"}});
    EXPECT_EQ(scalar(QStringLiteral("SELECT EmployeeID FROM orders WHERE Freight = 14.5")).toInt(),
              3);
}

// Orders added through the "Add new" form of a lookup into the orders: the added order is the
// signed-in employee's as on the add page, so the employee finds it afterwards.
class OwnerAddOption : public OwnerRights
{
protected:
    void offer(std::initializer_list<const char*> fields)
    {
        table("orders")->SetProperty(QStringLiteral("TblAddOption"), true);
        for (const char* name : fields)
            field("orders", name)->SetProperty(QStringLiteral("FldAddOption"), true);
        own();
        expectSiteCompiles();
    }
    // The owner of the order added with the freight, after the post answered.
    int addOption(const NameValues& form, const char* freight)
    {
        const site::PageResponse r = post("ordersaddopt.asp", form);
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("\"ok\":true"))) << r.body.toStdString();
        return scalar(QStringLiteral("SELECT EmployeeID FROM orders WHERE Freight = ") +
                      QLatin1String(freight))
            .toInt();
    }
};

TEST_F(OwnerAddOption, WithoutTheOwnerFieldOnTheFormTheOrderIsTheAddersOwn)
{
    offer({"CustomerID", "Freight"});
    signIn("chidi", "demo-chidi");
    EXPECT_EQ(addOption({{"x0", "2"}, {"x1", "21.5"}}, "21.5"), 2);
    const site::PageResponse r = get("orderslist.asp");
    EXPECT_TRUE(r.body.contains(QLatin1String("21.5"))) << r.body.toStdString();
    signIn("lucie", "demo-lucie");
    EXPECT_FALSE(get("orderslist.asp").body.contains(QLatin1String("21.5")));
}

TEST_F(OwnerAddOption, OnlyTheAdministratorSetsAPostedOwner)
{
    offer({"CustomerID", "EmployeeID", "Freight"});
    signIn("chidi", "demo-chidi");
    EXPECT_EQ(addOption({{"x0", "2"}, {"x1", "3"}, {"x2", "22.5"}}, "22.5"), 2);
    EXPECT_EQ(addOption({{"x0", "2"}, {"x1", ""}, {"x2", "23.5"}}, "23.5"), 2);
    signIn("root", "r00t-pw");
    EXPECT_EQ(addOption({{"x0", "2"}, {"x1", "3"}, {"x2", "24.5"}}, "24.5"), 3);
}

// Orders as details of customers, and edited in the list's grid: the rows are the user's own.
TEST_F(OwnerRights, GridRowsAndDetailsAreTheUsersOwnToo)
{
    ASSERT_TRUE(project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
    project()
        ->FindRelationship(QStringLiteral("customers"), QStringLiteral("orders"))
        ->SetFields(QStringLiteral("CustomerID"), QStringLiteral("CustomerID"));
    for (const char* setting :
         {"TblDetailView", "TblDetailEdit", "TblDetailAdd", "TblGridEdit", "TblGridAdd"})
        table("orders")->SetProperty(QString::fromLatin1(setting), true);
    table("customers")->SetProperty(QStringLiteral("TblDetailShowCount"), true);
    table("customers")
        ->SetProperty(QStringLiteral("TblSecurity"),
                      QStringLiteral("0,\"Default\",0;1,\"Clerk\",111"));
    own();
    expectSiteCompiles();
    signIn("lucie", "demo-lucie");
    site::PageResponse r = get("customersview.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownOrders(r.body), QList<int>{});
    EXPECT_EQ(shownOrders(get("customersview.asp", {{"k0", "2"}}).body), QList<int>{2});
    EXPECT_EQ(shownOrders(get("customersedit.asp", {{"k0", "2"}}).body), QList<int>{2});
    EXPECT_EQ(shownOrders(get("customersedit.asp", {{"k0", "1"}}).body), QList<int>{});
    // The customers' list counts her orders only (customer 1 has one order, not hers).
    r = get("customerslist.asp");
    EXPECT_TRUE(r.body.contains(QLatin1String("(0)"))) << r.body.toStdString();
    EXPECT_EQ(r.body.count(QLatin1String("(1)</span>")), 2);

    r = get("orderslist.asp", {{"a", "gridedit"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownOrders(r.body), (QList<int>{2, 4}));
    const QRegularExpression freightInput(QStringLiteral("name=\"(x\\d+)_1\" value=\"11.61\""));
    const QString x = freightInput.match(r.body).captured(1);
    ASSERT_FALSE(x.isEmpty()) << r.body.toStdString();
    NameValues row{{"hv_gridaction", "update"}, {"hv_rows", "1"}, {"k0_1", "1"}};
    const QRegularExpression inputs(QStringLiteral("name=\"(x\\d+)_1\" value=\"([^\"]*)\""));
    for (auto m = inputs.globalMatch(r.body); m.hasNext();) {
        const auto match = m.next();
        row.append({match.captured(1) + QStringLiteral("_1"),
                    match.captured(1) == x ? QStringLiteral("99") : match.captured(2)});
    }
    // Another's order is refused with the refusal's message, never taken as written.
    r = post("orderslist.asp", row);
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("You do not have permission to use this page.")))
        << r.body.toStdString();
    EXPECT_DOUBLE_EQ(freight(1), 32.38);
    row[2] = {QStringLiteral("k0_1"), QStringLiteral("2")};
    r = post("orderslist.asp", row);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_DOUBLE_EQ(freight(2), 99);
    EXPECT_EQ(orderCount(QStringLiteral("EmployeeID = 3")), 2);
}

// Lookups into the orders offer the orders the user may list: the customers' country as a list
// and their city as radio buttons, both showing the orders' freight.
class OwnedLookups : public OwnerRights
{
protected:
    void lookUpOrders()
    {
        table("customers")
            ->SetProperty(QStringLiteral("TblSecurity"),
                          QStringLiteral("0,\"Default\",0;1,\"Clerk\",111"));
        for (const auto& [name, tag] :
             {std::pair{"Country", "SELECT"}, std::pair{"City", "RADIO"}}) {
            const auto f = field("customers", name);
            f->SetProperty(QStringLiteral("FldEditTag"), QLatin1String(tag));
            f->SetProperty(QStringLiteral("FldLookupType"), QStringLiteral("Table"));
            f->SetProperty(QStringLiteral("FldLinkTableName"), QStringLiteral("orders"));
            f->SetProperty(QStringLiteral("FldLinkFld"), QStringLiteral("OrderID"));
            f->SetProperty(QStringLiteral("FldLinkDispFld1"), QStringLiteral("Freight"));
            f->SetProperty(QStringLiteral("FldLinkFilter"), QStringLiteral("Freight > 0"));
            f->SetProperty(QStringLiteral("FldLinkOrderFld"), QStringLiteral("Freight"));
        }
    }
    // The orders the options of one lookup show on a page.
    QList<int> offered(const char* page, const char* control)
    {
        const site::PageResponse r = get(page, {{"k0", "2"}});
        EXPECT_PAGE_RAN(r);
        // (each lookup's options, up to the next control's label)
        const QString input = inputOf(r.body, QLatin1String(control));
        const qsizetype at = r.body.indexOf(QStringLiteral("id=\"") + input + QLatin1Char('"'));
        EXPECT_GE(at, 0) << page << " " << control << r.body.toStdString();
        const qsizetype end = r.body.indexOf(QLatin1String("control-label\" for="), at);
        return shownOrders(r.body.mid(at, end < 0 ? -1 : end - at));
    }
};

TEST_F(OwnedLookups, OfferOnlyTheUsersOwnRecords)
{
    lookUpOrders();
    own();
    expectSiteCompiles();
    signIn("lucie", "demo-lucie");
    for (const char* page : {"customersadd.asp", "customersedit.asp"}) {
        EXPECT_EQ(offered(page, "Country"), (QList<int>{2, 4})) << page;
        EXPECT_EQ(offered(page, "City"), (QList<int>{2, 4})) << page;
    }
    signIn("chidi", "demo-chidi");
    EXPECT_EQ(offered("customersadd.asp", "Country"), (QList<int>{1, 3}));
    signIn("root", "r00t-pw");
    EXPECT_EQ(offered("customersadd.asp", "Country"), (QList<int>{1, 2, 3, 4}));
}

// A record's labels are read for its own values among the records the user may list: one
// statement a lookup, narrowed to the user's orders; another's order shows no label.
TEST_F(OwnedLookups, ARecordsLabelsAreReadForItsValuesAmongTheUsersOwn)
{
    lookUpOrders();
    // (the first customer's country is Lucie's order 2, its city Chidi's order 1)
    QSqlQuery(m_db).exec(
        QStringLiteral("UPDATE customers SET Country = '2', City = '1' WHERE CustomerID = 1"));
    own();
    struct Case {
        const char* user;
        const char* password;
        QList<int> shown;
    };
    const Case cases[] = {
        {"lucie", "demo-lucie", {2}}, {"chidi", "demo-chidi", {1}}, {"root", "r00t-pw", {1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        signIn(c.user, c.password);
        for (const char* page : {"customersview.asp", "customersdelete.asp"}) {
            SCOPED_TRACE(page);
            const site::PageResponse r = get(page, {{"k0", "1"}});
            EXPECT_PAGE_RAN(r);
            EXPECT_EQ(shownOrders(r.body), c.shown) << r.body.toStdString();
            int reads = 0;
            for (const auto& q : r.queries)
                if (q.first.contains(QLatin1String("\"orders\""))) {
                    ++reads;
                    EXPECT_TRUE(q.first.contains(QLatin1String(" IN ("))) << q.first.toStdString();
                    EXPECT_LE(q.second, 1) << q.first.toStdString();
                    // (the administrator's reads are not narrowed)
                    EXPECT_EQ(q.first.contains(QLatin1String("EmployeeID")),
                              qstrcmp(c.user, "root") != 0)
                        << q.first.toStdString();
                }
            EXPECT_EQ(reads, 2);
        }
    }
}

// A lookup whose display field differs by language offers only the user's records in every
// language.
// The dialog of a modal lookup asks the page for the user's own records only, searched there.
TEST_F(OwnedLookups, ADialogSearchesOnlyTheUsersOwnRecords)
{
    lookUpOrders();
    field("customers", "Country")->SetProperty(QStringLiteral("FldModalLookup"), true);
    own();
    signIn("lucie", "demo-lucie");
    const QString country = inputOf(get("customersadd.asp").body, QStringLiteral("Country"));
    ASSERT_FALSE(country.isEmpty());
    for (const auto& [text, shown] :
         {std::pair{"", QList<int>{2, 4}}, std::pair{"41", QList<int>{4}},
          std::pair{"32", QList<int>{}}}) {
        const site::PageResponse r =
            get("customersadd.asp", {{"hv_lookup", country}, {"hv_q", text}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(shownOrders(r.body), shown) << text << r.body.toStdString();
    }
}

TEST_F(OwnedLookups, ALookupByLanguageOffersOnlyTheUsersOwnRecordsToo)
{
    lookUpOrders();
    const BVPProjectPtr p = project();
    p->SetLanguageFiles(QStringLiteral("english.xml,german.xml"));
    p->SetDefaultLanguage(QStringLiteral("english.xml"));
    p->SetMultiLanguage(true);
    for (const char* name : {"Country", "City"}) {
        field("customers", name)
            ->SetProperty(QStringLiteral("FldLinkDispFld1"), QStringLiteral("OrderDate"));
        p->Language()->SetFieldPhrase(QStringLiteral("de"), QStringLiteral("customers"),
                                      QLatin1String(name), QStringLiteral("FldTagLnkDisplay"),
                                      QStringLiteral("Freight"));
    }
    own();
    signIn("lucie", "demo-lucie");
    EXPECT_PAGE_RAN(get("customersadd.asp", {{"lang", "de"}}));
    EXPECT_EQ(offered("customersadd.asp", "Country"), (QList<int>{2, 4}));
    EXPECT_EQ(offered("customersedit.asp", "City"), (QList<int>{2, 4}));
}

TEST_F(OwnedLookups, AllowViewAllOfTheListOffersEveryRecord)
{
    lookUpOrders();
    own(8);
    signIn("lucie", "demo-lucie");
    EXPECT_EQ(offered("customersadd.asp", "City"), (QList<int>{1, 2, 3, 4}));
}

// With Allow View All of the list, a record's labels are read among every record: another
// user's order, which the user may see, shows its label.
TEST_F(OwnedLookups, AllowViewAllOfTheListShowsTheLabelsOfOtherUsersRecords)
{
    lookUpOrders();
    // (the first customer's country is Lucie's order 2, its city Chidi's order 1)
    QSqlQuery(m_db).exec(
        QStringLiteral("UPDATE customers SET Country = '2', City = '1' WHERE CustomerID = 1"));
    own(8);
    signIn("lucie", "demo-lucie");
    for (const char* page : {"customersview.asp", "customersdelete.asp"}) {
        SCOPED_TRACE(page);
        const site::PageResponse r = get(page, {{"k0", "1"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(shownOrders(r.body), (QList<int>{1, 2})) << r.body.toStdString();
    }
}

// A lookup filter that names the lookup's table again (here in a subquery) leaves the user's
// condition on the lookup's own records.
TEST_F(OwnedLookups, AFilterThatNamesTheTableAgainOffersOnlyTheUsersOwnRecords)
{
    lookUpOrders();
    field("customers", "Country")
        ->SetProperty(QStringLiteral("FldLinkFilter"),
                      QStringLiteral("Freight > 0 AND EXISTS (SELECT 1 FROM \"orders\" WHERE "
                                     "Freight > 0)"));
    own();
    signIn("lucie", "demo-lucie");
    EXPECT_EQ(offered("customersadd.asp", "Country"), (QList<int>{2, 4}));
}

TEST_F(OwnedLookups, ADependentLookupTakesOnlyTheUsersOwnRecords)
{
    // The city is an order of the chosen country's order: posted, it must be the user's own.
    lookUpOrders();
    const auto city = field("customers", "City");
    city->SetProperty(QStringLiteral("FldDependentLookup"), true);
    city->SetProperty(QStringLiteral("FldParentFld1"), QStringLiteral("Country"));
    city->SetProperty(QStringLiteral("FldFilterFld1"), QStringLiteral("OrderID"));
    own();
    signIn("lucie", "demo-lucie");
    const site::PageResponse form = get("customersadd.asp");
    const QString company = inputOf(form.body, QStringLiteral("CompanyName"));
    const QString country = inputOf(form.body, QStringLiteral("Country"));
    const QString cityInput = inputOf(form.body, QStringLiteral("City"));
    const QString added =
        QStringLiteral("SELECT COUNT(*) FROM customers WHERE CompanyName = 'Owned Lookups'");
    site::PageResponse r =
        post("customersadd.asp", {{company, "Owned Lookups"}, {country, "1"}, {cityInput, "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - City"))) << r.body.toStdString();
    EXPECT_EQ(scalar(added).toInt(), 0);
    r = post("customersadd.asp", {{company, "Owned Lookups"}, {country, "2"}, {cityInput, "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(scalar(added).toInt(), 1) << r.body.toStdString();
}

// Dynamic user levels: the administrator's page of the levels' permissions.
class UserLevelPermissions : public DemoLogin
{
protected:
    void SetUp() override
    {
        DemoLogin::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        scalar(QStringLiteral("CREATE TABLE userlevels (UserLevelID INTEGER PRIMARY KEY, "
                              "UserLevelName VARCHAR(80))"));
        scalar(QStringLiteral("INSERT INTO userlevels VALUES (-2, 'Anonymous'), (-1, "
                              "'Administrator'), (0, 'Default'), (1, 'Clerk')"));
        scalar(QStringLiteral("CREATE TABLE userlevelpermissions (TableName VARCHAR(255), "
                              "UserLevelID INTEGER, Permission INTEGER)"));
        withAccounts("Both");
        auto db = project()->Database();
        db->SetDynamicUserLevel(true);
        db->SetUserLevelTable(QStringLiteral("userlevels"));
        db->SetUserLevelIdField(QStringLiteral("UserLevelID"));
        db->SetUserLevelNameField(QStringLiteral("UserLevelName"));
        db->SetPermissionTable(QStringLiteral("userlevelpermissions"));
        db->SetPermissionTableNameField(QStringLiteral("TableName"));
        db->SetPermissionUserLevelField(QStringLiteral("UserLevelID"));
        db->SetPermissionField(QStringLiteral("Permission"));
        table("customers")->SetProperty(QStringLiteral("TblUserLevelPriv"), true);
        table("orders")->SetProperty(QStringLiteral("TblUserLevelPriv"), true);
        start();
        m_projectId = project()->ProjectId();
    }
    int mask(int level, const char* object)
    {
        return scalar(QStringLiteral("SELECT Permission FROM userlevelpermissions WHERE "
                                     "UserLevelID = %1 AND TableName = '%2'")
                          .arg(level)
                          .arg(m_projectId + QLatin1String(object)))
            .toInt();
    }
    int rows()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM userlevelpermissions")).toInt();
    }

    QString m_projectId;
};

TEST_F(UserLevelPermissions, TheAdministratorSetsTheMasksOfTheMarkedObjects)
{
    expectSiteCompiles();
    login("root", "r00t-pw");
    site::PageResponse r = get("userpriv.asp", {{"level", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Clerk")));
    EXPECT_TRUE(r.body.contains(QLatin1String("<tr><td>Customers</td>"))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<tr><td>Orders</td>")));
    EXPECT_FALSE(r.body.contains(QLatin1String("<tr><td>Products</td>")));
    EXPECT_FALSE(r.body.contains(QLatin1String("Administrator")));
    EXPECT_TRUE(get("default.asp").body.contains(QLatin1String("userpriv.asp")));

    // customers (row 0): List and View; orders (row 1): everything but Delete.
    r = post("userpriv.asp",
             {{"p0_8", "1"},
              {"p0_32", "1"},
              {"p1_1", "1"},
              {"p1_4", "1"},
              {"p1_8", "1"},
              {"p1_32", "1"},
              {"p1_64", "1"}},
             {{"level", "1"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(mask(1, "customers"), 8 | 32);
    EXPECT_EQ(mask(1, "orders"), 1 | 4 | 8 | 32 | 64);
    // A second save changes the rows it wrote.
    post("userpriv.asp", {{"p0_8", "1"}}, {{"level", "1"}});
    EXPECT_EQ(mask(1, "customers"), 8);
    EXPECT_EQ(mask(1, "orders"), 0);
    EXPECT_EQ(rows(), 2);
    // The page reads the stored masks back.
    r = get("userpriv.asp", {{"level", "1"}});
    EXPECT_TRUE(
        r.body.contains(QLatin1String("name=\"p0_8\" value=\"1\" aria-label=\"List\" checked")));

    // No token, or a level the table does not hold: nothing is written.
    postForged("userpriv.asp", {{"p0_1", "1"}}, {{"level", "1"}});
    post("userpriv.asp", {{"p0_1", "1"}}, {{"level", "-1"}});
    post("userpriv.asp", {{"p0_1", "1"}}, {{"level", "7"}});
    EXPECT_EQ(mask(1, "customers"), 8);
    EXPECT_EQ(rows(), 2);
}

TEST_F(UserLevelPermissions, OnlyTheAdministratorOpensThePage)
{
    scalar(QStringLiteral("INSERT INTO userlevelpermissions VALUES ('%1customers', 1, 8)")
               .arg(m_projectId));
    EXPECT_EQ(get("userpriv.asp").status, 302); // to the login
    login("chidi", "demo-chidi");
    EXPECT_EQ(get("userpriv.asp", {{"level", "1"}}).status, 403);
    const site::PageResponse r = post("userpriv.asp", {{"p0_1", "1"}}, {{"level", "1"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(mask(1, "customers"), 8);
    EXPECT_FALSE(get("customerslist.asp").body.contains(QLatin1String("userpriv.asp")));
}

} // namespace
} // namespace brimvale::test
