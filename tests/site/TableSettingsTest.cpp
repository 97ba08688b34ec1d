/*
 * Switches table, field and project settings on the demo project, runs the generated site, and
 * checks what its pages send back and what they leave in the database. The settings go in before
 * start(), and a test that changes one later calls start() again before it asks for more pages.
 * The posts go through the site, while the checks read the tables directly with SQL, so a page's
 * message and its real effect are tested apart. A save that went through is told by a 302
 * redirect; a refused one by another status or message and by the old value still standing in the
 * table.
 */
#include "generation/QtPrinters.h"
#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

#include "engine/BVPProject.h"
#include "engine/BVPRelationship.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace brimvale;
using namespace brimvale::test;

namespace
{

// The demo with orders as a detail of customers, linked by CustomerID.
class TableSettings : public DemoPages
{
protected:
    // An ASSERT that fails in here ends just this helper, not the test that called it. The test
    // would go on without the relationship, so read the first failure reported, not the later
    // ones.
    void relateOrdersToCustomers()
    {
        ASSERT_TRUE(
            project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        // The master's field comes first and the detail's second. Here both have the same name, so
        // a swap would not show; the employees and customers link further down has two different
        // names.
        project()
            ->FindRelationship(QStringLiteral("customers"), QStringLiteral("orders"))
            ->SetFields(QStringLiteral("CustomerID"), QStringLiteral("CustomerID"));
    }
    // The value is a QVariant because the settings differ in type: most calls pass a bool, while
    // TblSearchOption takes a string. The table must exist in the project, as the result of the
    // lookup is used at once.
    void setTable(const char* name, const char* setting, const QVariant& value)
    {
        table(name)->SetProperty(QString::fromLatin1(setting), value);
    }
    // Gives one value as a string, so that numbers and names are compared alike. A NULL becomes an
    // empty string, and a number must match in its written form, as "40" or "11.61".
    QString text(const QString& sql) { return scalar(sql).toString(); }
};

} // namespace

TEST_F(TableSettings, OrdersAsADetailOfCustomersAreListedViewedAndAddedWithTheirCustomer)
{
    relateOrdersToCustomers();
    setTable("orders", "TblDetailView", true);
    setTable("orders", "TblDetailAdd", true);
    setTable("customers", "TblDetailShowCount", true);
    start();
    expectSiteCompiles();

    // The customers' list links each customer to its orders, with their count.
    site::PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    // The link carries the master table's name and the value of its linking field, here customer
    // 2. The number in brackets checked next is the count of that customer's orders.
    EXPECT_TRUE(r.body.contains(QLatin1String("orderslist.asp?showmaster=customers&fk0=2")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<span class=\"hv-detail-count\">(1)</span>")));

    // The orders' list for one customer shows only its orders, and its add link carries it.
    r = get("orderslist.asp", {{"showmaster", "customers"}, {"fk0", "2"}});
    EXPECT_PAGE_RAN(r);
    // The freight amounts serve as marks for the orders: 11.61 belongs to customer 2's order and
    // 32.38 to customer 1's. Finding one and not the other shows that the list was filtered by
    // fk0.
    EXPECT_TRUE(r.body.contains(QLatin1String("11.61"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("32.38")));
    EXPECT_TRUE(r.body.contains(QLatin1String("class=\"hv-master\"")));
    EXPECT_TRUE(r.body.contains(QLatin1String("ordersadd.asp?showmaster=customers&amp;fk0=2")));
    r = get("ordersadd.asp", {{"showmaster", "customers"}, {"fk0", "2"}});
    EXPECT_PAGE_RAN(r);
    // On the orders' own add page x0 is the CustomerID box, so the 2 from fk0 must already stand
    // in it.
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"x0\" value=\"2\""))) << r.body.toStdString();

    // The customer's view page shows its orders below it, and no other customer's.
    r = get("customersview.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("class=\"hv-detail\""))) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("32.38")));
    EXPECT_FALSE(r.body.contains(QLatin1String("11.61")));

    // The add page takes the customer and its orders at once; blank order rows are skipped.
    r = get("customersadd.asp");
    EXPECT_PAGE_RAN(r);
    // The names of detail boxes read d, the detail's number, x, the field's number, then the row.
    // A box for row 3 proves that the page offers at least three blank rows, one more than the
    // post below fills.
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"d0x4_3\""))) << r.body.toStdString();
    // Rows 1 and 2 are filled and row 3 is not sent. The linking field is left out of the detail's
    // numbering, so d0x0 is EmployeeID here and not CustomerID, which the page has to supply from
    // the new customer.
    r = post("customersadd.asp", {{"x0", "Fjord & Fern"},
                                  {"x1", "Ola Berg"},
                                  {"d0x4_1", "7.5"},
                                  {"d0x0_2", "3"},
                                  {"d0x4_2", "12.25"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    const QString id =
        text(QStringLiteral("SELECT CustomerID FROM customers WHERE CompanyName = 'Fjord & Fern'"));
    // The new key is chosen by the database and is built into the next statement. An empty one
    // would leave "CustomerID = " without a value, so the test stops here instead.
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM orders WHERE CustomerID = ") + id),
              QStringLiteral("2"));
    // Ties two values of the same posted row together: the order with freight 12.25 must have
    // employee 3, which fails if the boxes of rows 1 and 2 are mixed up.
    EXPECT_EQ(text(QStringLiteral("SELECT EmployeeID FROM orders WHERE Freight = 12.25")),
              QStringLiteral("3"));
}

// Employees gets two details, orders and customers, and both have TblDetailView on. That leaves
// TblShowMultipleDetails as the one thing that differs between the two passes.
TEST_F(TableSettings, WithoutMultipleDetailsTheViewShowsTheFirstDetailOnly)
{
    relateOrdersToCustomers();
    ASSERT_TRUE(project()->AddRelationship(QStringLiteral("employees"), QStringLiteral("orders")));
    project()
        ->FindRelationship(QStringLiteral("employees"), QStringLiteral("orders"))
        ->SetFields(QStringLiteral("EmployeeID"), QStringLiteral("EmployeeID"));
    ASSERT_TRUE(
        project()->AddRelationship(QStringLiteral("employees"), QStringLiteral("customers")));
    // This link is made up for the test: it matches an employee's number with a customer's number,
    // so that employee 2 has customer 2 as a detail. It gives employees a second detail without a
    // change to the tables.
    project()
        ->FindRelationship(QStringLiteral("employees"), QStringLiteral("customers"))
        ->SetFields(QStringLiteral("EmployeeID"), QStringLiteral("CustomerID"));
    setTable("orders", "TblDetailView", true);
    setTable("customers", "TblDetailView", true);
    for (const bool multiple : {false, true}) {
        SCOPED_TRACE(multiple);
        setTable("employees", "TblShowMultipleDetails", multiple);
        start();
        const site::PageResponse r = get("employeesview.asp", {{"k0", "2"}});
        EXPECT_PAGE_RAN(r);
        // The closing quote is part of the text counted, so a class such as hv-detail-count on the
        // same page does not add to the number.
        EXPECT_EQ(r.body.count(QLatin1String("class=\"hv-detail\"")), multiple ? 2 : 1)
            << r.body.toStdString();
    }
}

TEST_F(TableSettings, GridEditOfProductsSavesEveryRowShown)
{
    setTable("products", "TblGridEdit", true);
    start();
    expectSiteCompiles();

    site::PageResponse r = get("productslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("productslist.asp?a=gridedit")))
        << r.body.toStdString();

    // Grid boxes are named by field and row, with rows counted from 1: x0_1 is the product name in
    // the first row and x0_5 the one in the fifth. The hidden hv_rows tells the page how many rows
    // to read back.
    r = get("productslist.asp", {{"a", "gridedit"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"x0_1\" value=\"Spiced Tea\"")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"x0_5\" value=\"Cloudberry Jam\"")));
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"hv_rows\" value=\"5\"")));

    // A post from another site's page, without the form's token, changes nothing.
    r = postForged("productslist.asp", {{"hv_gridaction", "update"},
                                        {"hv_rows", "1"},
                                        {"k0_1", "1"},
                                        {"x0_1", "Forged"},
                                        {"x1_1", "1"},
                                        {"x2_1", "1"}});
    EXPECT_EQ(r.status, 403);
    // The status alone would not show that the refusal came before the write, so the stored name
    // is read as well.
    EXPECT_EQ(text(QStringLiteral("SELECT ProductName FROM products WHERE ProductID = 1")),
              QStringLiteral("Spiced Tea"));

    // Two rows posted: both saved, the others untouched.
    r = post("productslist.asp", {{"hv_gridaction", "update"},
                                  {"hv_rows", "2"},
                                  {"k0_1", "1"},
                                  {"x0_1", "Spiced Chai"},
                                  {"x1_1", "19.5"},
                                  {"x2_1", "40"},
                                  {"k0_2", "2"},
                                  {"x0_2", "Barley Syrup"},
                                  {"x1_2", "10"},
                                  {"x2_2", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT ProductName FROM products WHERE ProductID = 1")),
              QStringLiteral("Spiced Chai"));
    EXPECT_EQ(text(QStringLiteral("SELECT UnitsInStock FROM products WHERE ProductID = 2")),
              QStringLiteral("1"));
    // Product 5 was in the grid but not among the two rows posted. Its name must stand, which
    // shows that rows left out of a post are neither blanked nor removed.
    EXPECT_EQ(text(QStringLiteral("SELECT ProductName FROM products WHERE ProductID = 5")),
              QStringLiteral("Cloudberry Jam"));

    // A required field left empty in one row saves no row.
    field("products", "ProductName")->SetProperty(QStringLiteral("FldRequired"), true);
    // The site is built again for the new setting, but the database keeps what the earlier post
    // saved. That is why the last check expects "Spiced Chai" and not the demo's "Spiced Tea".
    start();
    get("productslist.asp", {{"a", "gridedit"}}); // the visitor opens the grid first
    r = post("productslist.asp", {{"hv_gridaction", "update"},
                                  {"hv_rows", "2"},
                                  {"k0_1", "1"},
                                  {"x0_1", "Changed"},
                                  {"x1_1", "1"},
                                  {"k0_2", "2"},
                                  {"x0_2", ""},
                                  {"x1_2", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Please enter required field")))
        << r.body.toStdString();
    // Row 1 was valid by itself and comes before the bad row 2. Its old name proves that the rows
    // are checked before the first one is written, or that the write is undone.
    EXPECT_EQ(text(QStringLiteral("SELECT ProductName FROM products WHERE ProductID = 1")),
              QStringLiteral("Spiced Chai"));
}

TEST_F(TableSettings, InlineAndGridAddInsertTheFilledRows)
{
    struct Case {
        const char* setting;
        const char* mode;
        int rows;
    };
    // The number is how many blank rows the mode shows: one for inline add, three for grid add.
    // The post below fills row 1 in both modes, so with three rows announced the two empty ones
    // must be skipped and the table grows by one.
    for (const Case& c : {Case{"TblInlineAdd", "add", 1}, Case{"TblGridAdd", "gridadd", 3}}) {
        SCOPED_TRACE(c.setting);
        setTable("products", c.setting, true);
        start();
        site::PageResponse r = get("productslist.asp", {{"a", c.mode}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.body.count(QLatin1String("class=\"hv-new-row\"")), c.rows)
            << r.body.toStdString();
        // Counted anew in each pass, because the product added by the first pass is still there in
        // the second.
        const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt();
        r = post("productslist.asp", {{"hv_gridaction", "insert"},
                                      {"hv_rows", QString::number(c.rows)},
                                      {"x0_1", QStringLiteral("New ") + QLatin1String(c.mode)},
                                      {"x1_1", "3"},
                                      {"x2_1", "4"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), before + 1);
        // Switched off again so that the next pass tests its own setting without the help of this
        // one.
        setTable("products", c.setting, false);
    }
}

TEST_F(TableSettings, InlineEditAndCopyWorkOnOneRow)
{
    setTable("products", "TblInlineEdit", true);
    setTable("products", "TblInlineAdd", true);
    setTable("products", "TblInlineCopy", true);
    start();
    expectSiteCompiles();
    site::PageResponse r = get("productslist.asp", {{"a", "edit"}, {"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("value=\"Smoked Trout\""))) << r.body.toStdString();
    // Product 1 may still be listed as plain text. What must be missing is a box with its name as
    // value, since product 3 alone is open for editing.
    EXPECT_FALSE(r.body.contains(QLatin1String("value=\"Spiced Tea\"")));
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"hv_rows\" value=\"1\"")));

    // A copy opens as a new row filled from product 4. Nothing is posted here, so this covers the
    // filled form and not the insert.
    r = get("productslist.asp", {{"a", "copy"}, {"k0", "4"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"x0_1\" value=\"Rye Crispbread\"")))
        << r.body.toStdString();
}

TEST_F(TableSettings, ConflictCheckRefusesASaveOverAnotherUsersChange)
{
    setTable("customers", "TblCheckConcurrentUpdate", true);
    start();
    site::PageResponse r = get("customersedit.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    // The digest is the page's mark of the record as it was read. It travels in a hidden box and
    // has to be posted back unchanged, so the test picks it out of the HTML as a browser would
    // send it.
    const QRegularExpression digestAt(QStringLiteral("name=\"hv_digest\" value=\"([^\"]+)\""));
    const QString digest = digestAt.match(r.body).captured(1);
    ASSERT_FALSE(digest.isEmpty()) << r.body.toStdString();

    // Unchanged since it was read: saved.
    r = post("customersedit.asp",
             {{"k0", "1"}, {"hv_digest", digest}, {"x0", "Alder & Finch"}, {"x1", "Mara A."}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();

    // Changed by someone else meanwhile: refused.
    r = get("customersedit.asp", {{"k0", "1"}});
    // The first save changed the record, so its digest is out of date. A fresh one is read here;
    // otherwise the refusal below could come from the test's own save and not from the other
    // user's.
    const QString second = digestAt.match(r.body).captured(1);
    // Changes City, which the post below does not send. The refusal therefore shows that the
    // digest covers more than the posted fields.
    QSqlQuery(m_db).exec(
        QStringLiteral("UPDATE customers SET City = 'Hamburg' WHERE CustomerID = 1"));
    r = post("customersedit.asp",
             {{"k0", "1"}, {"hv_digest", second}, {"x0", "Alder & Finch"}, {"x1", "Somebody"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("changed by another user"))) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT ContactName FROM customers WHERE CustomerID = 1")),
              QStringLiteral("Mara A."));
}

TEST_F(TableSettings, MailsGoOutOnAddEditAndDelete)
{
    // Both addresses are needed before the site is generated with mail settings on; the test after
    // this one shows the error when they are missing.
    project()->SetSenderEmail(QStringLiteral("site@demo.example"));
    project()->SetRecipientEmail(QStringLiteral("office@demo.example"));
    setTable("customers", "TblSendMailOnAdd", true);
    setTable("customers", "TblSendMailOnEdit", true);
    setTable("customers", "TblSendMailOnDelete", true);
    start();
    expectSiteCompiles();
    freeOrders(QStringLiteral("CustomerID = 3"), true);
    struct Case {
        const char* page;
        NameValues form;
        NameValues query;
        const char* subject;
    };
    // Each case works on a different customer: a new one, number 2 and number 3. None relies on a
    // record that another case changes or deletes.
    const Case cases[] = {
        {"customersadd.asp", {{"x0", "Fjord & Fern"}}, {}, "Customers: record added"},
        {"customersedit.asp",
         {{"k0", "2"}, {"x0", "Harbour Provisions"}},
         {},
         "Customers: record changed"},
        {"customersdelete.asp", {{"k0", "3"}}, {{"k0", "3"}}, "Customers: record deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const site::PageResponse r = post(c.page, c.form, c.query);
        EXPECT_PAGE_RAN(r);
        // Stops the test when there is no mail, because mails[0] is read next and must exist. A
        // size of 1 in each pass also shows that the list holds the mails of this one request and
        // does not grow from page to page.
        ASSERT_EQ(r.mails.size(), 1) << r.body.toStdString();
        EXPECT_EQ(r.mails[0].to, QStringLiteral("office@demo.example"));
        EXPECT_EQ(r.mails[0].subject, QLatin1String(c.subject));
    }
}

TEST_F(TableSettings, AMailWithoutItsAddressesIsAnErrorLine)
{
    setTable("customers", "TblSendMailOnAdd", true);
    // Calls generate() and not start(), since the run is meant to fail here and its exit code and
    // output are what is tested.
    const NodeRun run = generate();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(QLatin1String(
        "Error: The e-mail notification of customers needs the sender and recipient")))
        << run.output.toStdString();
}

TEST_F(TableSettings, TheCaptchaOfAddAndEditMustBeAnswered)
{
    setTable("customers", "TblAddCaptcha", true);
    setTable("customers", "TblEditCaptcha", true);
    start();
    expectSiteCompiles();
    // The session field names the entry that holds the expected answer, one for each page and
    // table. The changed field counts the customers with the new name, which goes from 0 after the
    // wrong answer to 1 after the right one.
    struct Case {
        const char* page;
        NameValues form;
        NameValues query;
        const char* session;
        const char* changed;
    };
    const Case cases[] = {
        {"customersadd.asp",
         {{"x0", "Fjord & Fern"}},
         {},
         "hv_captcha_add_customers",
         "SELECT COUNT(*) FROM customers WHERE CompanyName = 'Fjord & Fern'"},
        {"customersedit.asp",
         {{"k0", "2"}, {"x0", "Harbour Ltd"}},
         {{"k0", "2"}},
         "hv_captcha_edit_customers",
         "SELECT COUNT(*) FROM customers WHERE CompanyName = 'Harbour Ltd'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        site::PageResponse r = get(c.page, c.query);
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("name=\"hv_captcha\""))) << r.body.toStdString();

        // A wrong answer writes nothing.
        NameValues form = c.form;
        form.append(qMakePair(QStringLiteral("hv_captcha"), QStringLiteral("no")));
        r = post(c.page, form);
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        EXPECT_TRUE(r.body.contains(QLatin1String("The answer to the question is not correct.")));
        EXPECT_EQ(text(QLatin1String(c.changed)), QStringLiteral("0"));

        // The answer the page asked for (shown again with the refused form) writes the record.
        const QString answer = m_runner->sessionText(QLatin1String(c.session));
        ASSERT_FALSE(answer.isEmpty());
        // Starts again from the case's own form. Appending to the earlier copy would post
        // hv_captcha twice, with the wrong answer first.
        form = c.form;
        form.append(qMakePair(QStringLiteral("hv_captcha"), answer));
        r = post(c.page, form);
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
        EXPECT_EQ(text(QLatin1String(c.changed)), QStringLiteral("1"));
    }
}

TEST_F(TableSettings, TheSearchOptionChoosesTheListsSearches)
{
    // The quick search is switched on for the table and for one field, so that its absence in a
    // pass can be put down to TblSearchOption. An empty option has to act like BOTH.
    setTable("customers", "TblBasicSearch", true);
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldBasicSearch"), true);
    struct Case {
        const char* option;
        bool quick, advanced;
    };
    for (const Case& c :
         {Case{"", true, true}, Case{"NONE", false, false}, Case{"BASIC", true, false},
          Case{"ADVANCED", false, true}, Case{"BOTH", true, true}}) {
        SCOPED_TRACE(c.option);
        setTable("customers", "TblSearchOption", QString::fromLatin1(c.option));
        start();
        const site::PageResponse r = get("customerslist.asp");
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.body.contains(QLatin1String("class=\"hv-quick-search form-inline\"")), c.quick);
        // The class text has no closing quote, so the button may carry further classes after btn.
        EXPECT_EQ(r.body.contains(QLatin1String("class=\"hv-search btn")), c.advanced);
    }
}

TEST_F(TableSettings, ModalPagesAreOpenedInADialogOverTheList)
{
    start();
    EXPECT_FALSE(get("customerslist.asp").body.contains(QLatin1String("data-hv-modal")));
    setTable("customers", "TblModalView", true);
    setTable("customers", "TblModalAdd", true);
    start();
    const site::PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<dialog id=\"hv-modal\"")));
    // The text runs from the end of the attribute before it to the link's caption, which ties the
    // mark to this very link. Edit was not made modal, so the same text with Edit must be missing.
    EXPECT_TRUE(r.body.contains(QLatin1String("\" data-hv-modal=\"1\">View</a>")))
        << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("\" data-hv-modal=\"1\">Edit</a>")));
    EXPECT_TRUE(r.body.contains(QLatin1String("document.querySelectorAll(\"a.hv-add\")")));
}

TEST_F(TableSettings, DetailEditSavesTheMastersDetailRowsOnly)
{
    relateOrdersToCustomers();
    setTable("orders", "TblDetailEdit", true);
    start();
    expectSiteCompiles();
    site::PageResponse r = get("customersedit.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"e0x4_1\" value=\"32.38\"")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"e0rows\" value=\"1\"")));

    // The customer's order is saved with it; an order of another customer posted with it is not.
    const NameValues row = {{"e0x0_1", "2"},  {"e0x1_1", "2024-03-04 10:15:00"},
                            {"e0x4_1", "40"}, {"e0x0_2", "3"},
                            {"e0x4_2", "99"}, {"e0k0_2", "2"}};
    NameValues form = {{"k0", "1"}, {"x0", "Alder & Finch"}, {"e0rows", "2"}, {"e0k0_1", "1"}};
    form.append(row);
    r = post("customersedit.asp", form);
    EXPECT_PAGE_RAN(r);
    // The foreign row does not make the save fail: the customer and order 1 are stored, with
    // freight 40, and order 2 keeps 11.61 instead of the posted 99.
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT Freight FROM orders WHERE OrderID = 1")),
              QStringLiteral("40"));
    EXPECT_EQ(text(QStringLiteral("SELECT Freight FROM orders WHERE OrderID = 2")),
              QStringLiteral("11.61"));
}

namespace
{
// Built on the login fixture, so the helpers of TableSettings are not at hand and the test below
// sets up its relationship and properties itself.
class TableSettingsLogin : public DemoLogin
{
};
} // namespace

TEST_F(TableSettingsLogin, TheMastersViewShowsADetailOnlyToUsersWhoMayListIt)
{
    ASSERT_TRUE(project()->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
    project()
        ->FindRelationship(QStringLiteral("customers"), QStringLiteral("orders"))
        ->SetFields(QStringLiteral("CustomerID"), QStringLiteral("CustomerID"));
    table("orders")->SetProperty(QStringLiteral("TblDetailView"), true);
    // The two strings differ in the last number, the Clerk level's rights on orders. With 0 the
    // detail must stay out of the customer's view, and with 8 it must appear.
    for (const char* orders : {"0,\"Default\",0;1,\"Clerk\",0", "0,\"Default\",0;1,\"Clerk\",8"}) {
        SCOPED_TRACE(orders);
        table("orders")->SetProperty(QStringLiteral("TblSecurity"), QString::fromLatin1(orders));
        secure("Use Table");
        table("customers")
            ->SetProperty(QStringLiteral("TblSecurity"),
                          QStringLiteral("0,\"Default\",0;1,\"Clerk\",40"));
        start();
        EXPECT_EQ(login("chidi", "demo-chidi").status, 302);
        const site::PageResponse r = get("customersview.asp", {{"k0", "1"}});
        EXPECT_PAGE_RAN(r);
        // The customer's own record has to be shown in both passes. Without this check, a page
        // refused as a whole would also lack the detail and pass for a correct result.
        EXPECT_TRUE(r.body.contains(QLatin1String("Alder &amp; Finch"))) << r.body.toStdString();
        // The expected result is read from the case itself: a string ending in 8 expects the
        // detail. A new case with other rights needs this test changed too.
        EXPECT_EQ(r.body.contains(QLatin1String("class=\"hv-detail\"")),
                  QByteArray(orders).endsWith("8"));
    }
}
