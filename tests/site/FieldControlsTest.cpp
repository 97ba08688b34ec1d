// The field controls beyond the add and edit pages: the password box of the account pages with
// its strength check and generator, the dialog of a lookup that follows its parent, the update
// page's own controls, and the pages in the list's dialog ("modal=1").

#include "site/DemoPages.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace brimvale::test
{
namespace
{

// Each test sets properties on the demo project, starts the generated site, requests its pages and
// checks the HTML, the status, the mails and the rows in the database. Settings are made before
// the call of start(), which every test makes directly or through accounts(), and pages are
// requested after it. The session and the database carry over from one request to the next within
// a test, so the order of logins, posts and counts matters. The helpers of the fixture build the
// configurations that tests share and fill in the account forms. The last test instead runs the
// site's script files under node and judges them by what they print.
struct Setting {
    const char* table;
    const char* field;
    const char* name;
    // A QVariant, so that one list can mix switches such as true with texts such as "SELECT".
    QVariant value;
};

class FieldControls : public DemoLogin
{
protected:
    // Applies the entries in list order, looking up the field anew for each, so one call may span
    // fields of several tables and a later entry for the same property replaces an earlier one.
    void set(const QList<Setting>& settings)
    {
        for (const Setting& s : settings)
            field(s.table, s.field)->SetProperty(QLatin1String(s.name), s.value);
    }

    // The accounts of the employees, with registration, the change of password and its
    // recovery (the title holds the e-mail address, for the test's sake); the password box
    // checks the strength when `strength` is on.
    void accounts(bool strength)
    {
        // The accounts come first, since the register, change and recovery settings below build on
        // them.
        withAccounts("Use Table");
        project()->SetRegisterPage(true);
        project()->SetChangePasswordPage(true);
        project()->SetPasswordRecoveryPage(true);
        project()->SetEmailField(QStringLiteral("Title"));
        project()->SetSenderEmail(QStringLiteral("site@example.com"));
        // These five fields make up the registration form. registerWith sends their values in this
        // order as x0 to x4, so a change of the list must be matched there.
        for (const char* name : {"LastName", "FirstName", "Title", "LoginName", "Password"})
            field("employees", name)->SetFldRegister(true);
        set({{"employees", "Password", "FldCheckPwdStrength", strength},
             {"employees", "Password", "FldGenPwd", strength}});
        // Starting the site is part of this helper, so a test that needs further settings has to
        // make them before it calls accounts().
        start();
        expectSiteCompiles();
    }
    // Tests take this number before a post and compare it afterwards, so they depend on the
    // difference and not on how many employees the demo data holds.
    int employees() { return scalar(QStringLiteral("SELECT COUNT(*) FROM employees")).toInt(); }
    // Reads the column as it is stored, which lets tests compare it with the plain password they
    // sent. The login becomes part of the SQL text, so it must not contain a single quote.
    QString passwordOf(const char* login)
    {
        return scalar(QStringLiteral("SELECT Password FROM employees WHERE LoginName = '%1'")
                          .arg(QLatin1String(login)))
            .toString();
    }
    // The password goes out twice, as x4 and as its confirmation c4, so a refusal can't come from
    // two differing entries. The other values are fixed, and only the login and the password vary
    // between calls.
    site::PageResponse registerWith(const char* login, const char* password)
    {
        return post("register.asp", {{"x0", "Brandt"},
                                     {"x1", "Jonas"},
                                     {"x2", "jonas@example.com"},
                                     {"x3", login},
                                     {"x4", password},
                                     {"c4", password}});
    }
    // Works on the account that is logged in, so a login must come first, and oldPassword has to
    // be the one stored at that moment. The new password is also sent as its own confirmation; a
    // test of differing entries must post the form itself.
    site::PageResponse changePassword(const char* oldPassword, const char* password)
    {
        return post("changepwd.asp", {{"oldpassword", oldPassword},
                                      {"newpassword", password},
                                      {"confirmpassword", password}});
    }

    // The employee of an order in a dialog, following the order's customer: the employees whose
    // ReportsTo is the customer's number (the demo's data, for the test's sake).
    void employeeFollowsCustomer()
    {
        set({{"orders", "CustomerID", "FldEditTag", "SELECT"},
             {"orders", "CustomerID", "FldLookupType", "Table"},
             {"orders", "CustomerID", "FldLinkTableName", "customers"},
             {"orders", "CustomerID", "FldLinkFld", "CustomerID"},
             {"orders", "CustomerID", "FldLinkDispFld1", "CompanyName"}});
        // The plain lookup is set up first, and the settings after it turn the same field into a
        // dialog that filters by the customer. They touch other properties, so neither call undoes
        // the other.
        employeeLookup();
        set({{"orders", "EmployeeID", "FldModalLookup", true},
             {"orders", "EmployeeID", "FldParentFld1", "CustomerID"},
             {"orders", "EmployeeID", "FldFilterFld1", "ReportsTo"},
             {"orders", "EmployeeID", "FldDependentLookup", true}});
    }
    // The lookup stores EmployeeID and displays LastName. That is why tests send a number such as
    // 3 and look for the name Moreau in the page.
    void employeeLookup()
    {
        set({{"orders", "EmployeeID", "FldEditTag", "SELECT"},
             {"orders", "EmployeeID", "FldLookupType", "Table"},
             {"orders", "EmployeeID", "FldLinkTableName", "employees"},
             {"orders", "EmployeeID", "FldLinkFld", "EmployeeID"},
             {"orders", "EmployeeID", "FldLinkDispFld1", "LastName"}});
    }

    // One of the three marks is enough for true, so a false result is the stronger statement:
    // neither the document's root tag, nor the menu, nor the footer was written.
    static bool hasLayout(const QString& body)
    {
        return body.contains(QLatin1String("<html")) || body.contains(QLatin1String("hv-menu")) ||
               body.contains(QLatin1String("main-footer"));
    }
};

// Runs through the markup of both pages first, then the change of password while chidi is logged
// in, and last the registration with an empty session.
TEST_F(FieldControls, TheAccountPagesCheckThePasswordsStrengthWhenTheFieldAsksForIt)
{
    accounts(true);
    for (const char* page : {"register.asp", "changepwd.asp"}) {
        if (QLatin1String(page) == QLatin1String("changepwd.asp")) {
            // The registration page is fetched without a login and only the second page gets one.
            // The session then stays open for the changePassword calls after the loop.
            ASSERT_EQ(login("chidi", "demo-chidi").status, 302);
        }
        const site::PageResponse r = get(page);
        EXPECT_PAGE_RAN(r) << page;
        // The same check sits on differently named boxes: registration uses the field's own
        // control x4, while the change of password has a fixed name. The ids of the meter and the
        // generator's target below derive from it, for example x4_strength.
        const QString box = QLatin1String(page) == QLatin1String("register.asp")
                                ? QStringLiteral("x4")
                                : QStringLiteral("newpassword");
        EXPECT_TRUE(r.body.contains(QStringLiteral("id=\"%1\" name=\"%1\"").arg(box)))
            << page << r.body.toStdString();
        EXPECT_TRUE(r.body.contains(QLatin1String("data-hv-pwd-strength=\"1\""))) << page;
        // with the part of the site's script that works the meter and the generator
        EXPECT_TRUE(r.body.contains(QLatin1String("<script src=\"js/fields.js\"></script>")))
            << page;
        EXPECT_TRUE(r.body.contains(
            QStringLiteral("<span class=\"hv-pwd-meter\" id=\"%1_strength\"").arg(box)))
            << page;
        EXPECT_TRUE(r.body.contains(
            QStringLiteral("<button type=\"button\" class=\"hv-gen-pwd\" data-hv-for=\"%1\">")
                .arg(box)))
            << page;
    }

    // The change of password: a weak one is refused and the stored one stays.
    site::PageResponse r = changePassword("demo-chidi", "chidi1");
    EXPECT_PAGE_RAN(r);
    // The message ends with the caption of the box. Here it is "New password", while the
    // registration below reports the field as "Password".
    EXPECT_TRUE(r.body.contains(QLatin1String("Password is too weak - New password")))
        << r.body.toStdString();
    EXPECT_EQ(passwordOf("chidi"), QStringLiteral("demo-chidi"));
    // The old password is still demo-chidi because the first attempt was refused. Had that one
    // been stored, this call would fail on the old password.
    r = changePassword("demo-chidi", "Harbour-Lights-7");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Your password has been changed.")))
        << r.body.toStdString();
    EXPECT_EQ(passwordOf("chidi"), QStringLiteral("Harbour-Lights-7"));

    // The registration: a weak password registers nobody, a strong one the new account.
    m_runner->clearSession();
    // Counted once for both attempts: the weak one must leave the number as it is, and the strong
    // one must raise it by exactly one.
    const int before = employees();
    r = registerWith("jonas", "jonas");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Password is too weak - Password")))
        << r.body.toStdString();
    EXPECT_EQ(employees(), before);
    r = registerWith("jonas", "Quay-Side-2024");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(employees(), before + 1) << r.body.toStdString();
}

// Follows the whole path of a recovery: ask for the mail, take the link out of it, open the page,
// fail with a weak password and succeed with a strong one.
TEST_F(FieldControls, TheRecoveryLinksPageRefusesAWeakNewPassword)
{
    accounts(true);
    // Title serves as the e-mail field in accounts(), so chidi needs an address there before the
    // recovery form can find the account.
    QSqlQuery(m_db).exec(QStringLiteral(
        "UPDATE employees SET Title = 'chidi@example.com' WHERE LoginName = 'chidi'"));
    site::PageResponse r = post("forgotpwd.asp", {{"email", "chidi@example.com"}});
    EXPECT_PAGE_RAN(r);
    // Has to stop the test on failure, since first() below needs a mail in the list.
    ASSERT_EQ(r.mails.size(), 1) << r.body.toStdString();
    // The link is read from the HTML of the mail, where the ampersand between the parameters is
    // written as an entity. Each group ends at the next ampersand or quote, so it captures just
    // the value of u or t.
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("resetpwd\\.asp\\?u=([^&\"]+)&amp;t=([^&\"]+)"))
            .match(r.mails.first().html);
    ASSERT_TRUE(link.hasMatch()) << r.mails.first().html.toStdString();
    const NameValues query{{QStringLiteral("u"), link.captured(1)},
                           {QStringLiteral("t"), link.captured(2)}};
    r = get("resetpwd.asp", query);
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(
        r.body.contains(QLatin1String("<span class=\"hv-pwd-meter\" id=\"newpassword_strength\"")))
        << r.body.toStdString();
    // The form starts as a copy of the link's two parameters, which must travel with the post too.
    // The passwords appended next therefore stand at positions 2 and 3.
    NameValues form = query;
    form.append({QStringLiteral("newpassword"), QStringLiteral("chidi")});
    form.append({QStringLiteral("confirmpassword"), QStringLiteral("chidi")});
    r = post("resetpwd.asp", form);
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Password is too weak - New password")))
        << r.body.toStdString();
    EXPECT_EQ(passwordOf("chidi"), QStringLiteral("demo-chidi"));
    // Replaces the password and its confirmation in place, and keeps u and t. The second post thus
    // also shows that a refused attempt does not use up the link.
    form[2].second = form[3].second = QStringLiteral("North-Quay-99");
    r = post("resetpwd.asp", form);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(passwordOf("chidi"), QStringLiteral("North-Quay-99")) << r.body.toStdString();
}

// The counterpart of the strict test: the same registration of jonas with the password jonas,
// refused there, must create an account here.
TEST_F(FieldControls, WithoutTheStrengthCheckTheAccountPagesTakeAnyPassword)
{
    accounts(false);
    site::PageResponse r = get("register.asp");
    EXPECT_PAGE_RAN(r);
    // Looks for the bare attribute name without a value, so the attribute may not appear in any
    // form.
    EXPECT_FALSE(r.body.contains(QLatin1String("data-hv-pwd-strength")));
    EXPECT_FALSE(r.body.contains(QLatin1String("hv-gen-pwd")));
    const int before = employees();
    r = registerWith("jonas", "jonas");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(employees(), before + 1) << r.body.toStdString();
}

// Checks the dialog in three stages: the empty one in the add page, the rows returned for a given
// parent, and the pair of values when the order is saved.
TEST_F(FieldControls, AModalLookupThatFollowsItsParentListsOnlyTheParentsRecords)
{
    employeeFollowsCustomer();
    start();
    expectSiteCompiles();

    // The add page has no customer yet: the dialog waits for one.
    site::PageResponse r = get("ordersadd.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<dialog id=\"x1_modal\" class=\"hv-modal-lookup\"")))
        << r.body.toStdString();
    // On the add and edit pages x0 is the customer and x1 the employee, so the dialog of x1 names
    // x0 as its parent.
    EXPECT_TRUE(r.body.contains(QLatin1String("data-hv-lookup-parents=\"x0\"")));
    EXPECT_FALSE(r.body.contains(QLatin1String("<tr data-hv-value=")));

    // The page answers the dialog's request with the rows of the customer's employees only.
    struct Case {
        const char* customer;
        // The ids of the employees that must be listed; an empty list means that the answer holds
        // no row.
        QStringList shown;
    };
    const QList<Case> cases{
        {"1", {"2", "3"}}, // Okafor and Moreau report to 1
        {"2", {}},
        {"", {}},
        {"1 OR 1=1", {}}, // a forged parent is a value like any other
        {"1' OR '1'='1", {}},
    };
    for (const Case& c : cases) {
        r = get("ordersadd.asp", {{"hv_lookup", "x1"}, {"x0", c.customer}});
        EXPECT_PAGE_RAN(r) << c.customer;
        EXPECT_FALSE(hasLayout(r.body)) << c.customer << r.body.toStdString();
        // The count and the ids checked below together fix the exact set. For customer 1 there
        // must be two rows, and both 2 and 3 must be among them, which leaves no room for a
        // further employee.
        EXPECT_EQ(r.body.count(QLatin1String("<tr data-hv-value=")), c.shown.size())
            << c.customer << r.body.toStdString();
        for (const QString& id : c.shown)
            EXPECT_TRUE(r.body.contains(QStringLiteral("<tr data-hv-value=\"%1\"").arg(id)))
                << c.customer;
        EXPECT_FALSE(r.body.contains(QLatin1String("Lindqvist"))) << c.customer;
    }
    // Sending x1 as well tells the dialog the current choice, and the row with that value carries
    // the class of the selected one.
    r = get("ordersadd.asp", {{"hv_lookup", "x1"}, {"x0", "1"}, {"x1", "3"}});
    EXPECT_TRUE(r.body.contains(QLatin1String("<tr data-hv-value=\"3\" class=\"hv-selected\">")))
        << r.body.toStdString();

    // The edit page's dialog opens on the employees of the order's customer, its own marked.
    r = get("ordersedit.asp", {{"hv_lookup", "x1"}, {"x0", "1"}, {"x1", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<tr data-hv-value=\"2\" class=\"hv-selected\">")))
        << r.body.toStdString();
    // The tag closes right after the value, so this also proves that row 3 is not marked while 2
    // is the current choice.
    EXPECT_TRUE(r.body.contains(QLatin1String("<tr data-hv-value=\"3\">")));
    EXPECT_FALSE(r.body.contains(QLatin1String("Lindqvist")));

    // The pair is still checked on the server when the form is sent.
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt();
    // Employee 2 reports to 1, so the pair with customer 2 is one the dialog would not offer, and
    // the post must not end in the redirect of a saved order.
    r = post("ordersadd.asp", {{"x0", "2"}, {"x1", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    // Employee 3 does report to 1. The count below covers both posts, so it would also reveal an
    // order stored by the refused one.
    r = post("ordersadd.asp", {{"x0", "1"}, {"x1", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(), before + 1);
}

// Takes orders 1 and 2 through the steps of the update: the form, the confirmation and the write.
TEST_F(FieldControls, TheUpdatePageGivesEachFieldItsOwnControl)
{
    employeeLookup();
    table("orders")->SetProperty(QStringLiteral("TblMultiUpdate"), true);
    table("orders")->SetProperty(QStringLiteral("TblMultiUpdateConfirm"), true);
    set({{"orders", "EmployeeID", "FldMultiUpdate", true},
         {"orders", "RequiredDate", "FldMultiUpdate", true},
         {"orders", "RequiredDate", "FldPopupCalendar", true}});
    start();
    expectSiteCompiles();
    ASSERT_EQ(get("orderslist.asp").status, 200);

    // The name hv_key is repeated, once for each chosen record. Without an hv_step the page
    // answers with its form.
    site::PageResponse r = post("ordersupdate.asp", {{"hv_key", "1"}, {"hv_key", "2"}});
    EXPECT_PAGE_RAN(r);
    // The numbers differ from those on the add page: here x2 is the employee and x4 the required
    // date.
    EXPECT_TRUE(r.body.contains(QLatin1String("<select id=\"x2\" name=\"x2\"")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<option value=\"3\">Moreau</option>")));
    EXPECT_TRUE(r.body.contains(QLatin1String("<input type=\"date\" id=\"x4\" name=\"x4\"")));

    // The confirmation shows the chosen employee by name; the update writes the choice.
    r = post("ordersupdate.asp", {{"hv_step", "confirm"},
                                  {"hv_key", "1"},
                                  {"hv_key", "2"},
                                  {"x2", "3"},
                                  {"hv_c_2", "1"},
                                  {"x4", "2024-05-01"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<td>Moreau</td>"))) << r.body.toStdString();
    // The confirmation carries the choice on as the number 3 although it displays the name, so the
    // next step can send the same value again.
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"x2\" value=\"3\"")));
    r = post(
        "ordersupdate.asp",
        {{"hv_step", "update"}, {"hv_key", "1"}, {"hv_key", "2"}, {"x2", "3"}, {"hv_c_2", "1"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT EmployeeID FROM orders WHERE OrderID = 1")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT EmployeeID FROM orders WHERE OrderID = 2")).toInt(), 3);
    // Order 3 was not among the keys and must keep its employee 2, which shows that the update is
    // limited to the chosen records.
    EXPECT_EQ(scalar(QStringLiteral("SELECT EmployeeID FROM orders WHERE OrderID = 3")).toInt(), 2);
}

TEST_F(FieldControls, APageInTheListsDialogWritesItsContentOnlyAndReturnsToTheList)
{
    auto customers = table("customers");
    for (const char* setting : {"TblModalView", "TblModalEdit", "TblModalAdd", "TblModalSearch"})
        customers->SetProperty(QLatin1String(setting), true);
    start();
    expectSiteCompiles();

    // Each page in its modal mode: no layout; without it, the full page.
    struct Case {
        const char* page;
        // Holds the key for pages that show one record and is empty for the add and search pages,
        // which need none.
        NameValues query;
    };
    for (const Case& c : QList<Case>{{"customersview.asp", {{"k0", "1"}}},
                                     {"customersedit.asp", {{"k0", "1"}}},
                                     {"customersadd.asp", {}},
                                     {"customerssearch.asp", {}}}) {
        site::PageResponse r = get(c.page, c.query);
        EXPECT_PAGE_RAN(r) << c.page;
        // Asking for the full page first also proves that hasLayout recognises the layout of this
        // page; without that, the negative check below could pass for the wrong reason.
        EXPECT_TRUE(hasLayout(r.body)) << c.page;
        NameValues modal = c.query;
        modal.append({QStringLiteral("modal"), QStringLiteral("1")});
        r = get(c.page, modal);
        EXPECT_PAGE_RAN(r) << c.page;
        EXPECT_FALSE(hasLayout(r.body)) << c.page << r.body.toStdString();
        // The heading must survive the modal mode, so a blank answer does not pass as one without
        // layout.
        EXPECT_TRUE(r.body.contains(QLatin1String("<h1>"))) << c.page;
    }
    site::PageResponse r = get("customersedit.asp", {{"k0", "1"}, {"modal", "1"}});
    // The form's action repeats modal=1. Otherwise the post would leave the modal mode, and a
    // refusal would come back with the full layout.
    EXPECT_TRUE(r.body.contains(QLatin1String("action=\"customersedit.asp?modal=1\"")))
        << r.body.toStdString();
    r = get("customersedit.asp", {{"k0", "1"}});
    EXPECT_TRUE(r.body.contains(QLatin1String("action=\"customersedit.asp\"")));

    // A refused post stays in the dialog; a saved one goes back to the list.
    r = post("customersedit.asp", {{"k0", "1"}, {"x0", ""}}, {{"modal", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_FALSE(hasLayout(r.body)) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("action=\"customersedit.asp?modal=1\"")));
    r = post("customersedit.asp", {{"k0", "1"}, {"x0", "Alder & Finch Ltd"}}, {{"modal", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    // The target is the plain list without modal=1, since the list is to be shown as a full page
    // again.
    EXPECT_EQ(r.location, QStringLiteral("customerslist.asp"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CompanyName FROM customers WHERE CustomerID = 1")),
              QStringLiteral("Alder & Finch Ltd"));
    const int before = customerCount();
    r = post("customersadd.asp", {{"x0", "Dialog Foods"}}, {{"modal", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.location, QStringLiteral("customerslist.asp"));
    EXPECT_EQ(customerCount(), before + 1);

    // The list opens the pages through the site script's dialog.
    r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("window.hv_ModalPage"))) << r.body.toStdString();
    // The dialog may show forms whose controls the list itself lacks, so the list has to load
    // their script parts along with dialog.js.
    for (const char* part : {"js/fields.js", "js/addoption.js", "js/dialog.js"})
        EXPECT_TRUE(r.body.contains(
            QStringLiteral("<script src=\"%1\"></script>").arg(QLatin1String(part))))
            << part;
    // A page without a dialog or field controls loads the site's script alone.
    r = get("orderdetailslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<script src=\"js/brimvale.js\"></script>")));
    EXPECT_FALSE(r.body.contains(QLatin1String("js/dialog.js"))) << r.body.toStdString();
}

// The update page is reached by a post from the start, so its modal mode has to last through the
// form, a refused value and the final save.
TEST_F(FieldControls, TheUpdatePageInTheDialogKeepsItsModalMode)
{
    table("products")->SetProperty(QStringLiteral("TblMultiUpdate"), true);
    table("products")->SetProperty(QStringLiteral("TblModalUpdate"), true);
    field("products", "UnitsInStock")->SetProperty(QStringLiteral("FldMultiUpdate"), true);
    start();
    expectSiteCompiles();
    ASSERT_EQ(get("productslist.asp").status, 200);
    site::PageResponse r = post("productsupdate.asp", {{"hv_key", "1"}}, {{"modal", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(hasLayout(r.body)) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("action=\"productsupdate.asp?modal=1\"")));
    // A value the field cannot take is refused as on the edit page, in the dialog.
    r = post("productsupdate.asp",
             {{"hv_step", "update"}, {"hv_key", "1"}, {"x3", "many"}, {"hv_c_3", "1"}},
             {{"modal", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - UnitsInStock")))
        << r.body.toStdString();
    EXPECT_FALSE(hasLayout(r.body));
    // The refused entry is returned as it was typed, so the visitor can correct it.
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"x3\" value=\"many\"")));
    // 39 is the stock in the demo data, so the refused post has written nothing. The next post
    // replaces it with 42.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT UnitsInStock FROM products WHERE ProductID = 1")).toInt(),
        39);
    r = post("productsupdate.asp",
             {{"hv_step", "update"}, {"hv_key", "1"}, {"x3", "42"}, {"hv_c_3", "1"}},
             {{"modal", "1"}});
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.location, QStringLiteral("productslist.asp"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT UnitsInStock FROM products WHERE ProductID = 1")).toInt(),
        42);
}

// The account pages are boxed horizontal forms on the framework's controls, their refusals in
// the page's alert list and their outcome in an alert of its own.
TEST_F(FieldControls, TheAccountPagesAreBoxedFormsOnTheFrameworksMarkup)
{
    accounts(false);
    // Pairs each page with one control whose label and box are checked. The change of password
    // stands last because it needs a login, and that session is used again after the loop.
    const std::pair<const char*, const char*> forms[] = {
        {"register.asp", "x3"}, {"forgotpwd.asp", "email"}, {"changepwd.asp", "oldpassword"}};
    for (const auto& [page, first] : forms) {
        if (QLatin1String(page) == QLatin1String("changepwd.asp")) {
            ASSERT_EQ(login("chidi", "demo-chidi").status, 302);
        }
        const site::PageResponse r = get(page);
        EXPECT_PAGE_RAN(r) << page;
        for (const QString& part :
             {QStringLiteral("<div class=\"box box-primary hv-box\"><div class=\"box-body\">"),
              QStringLiteral(" form-horizontal\""),
              QStringLiteral("<div class=\"form-group\"><label class=\"col-sm-3 control-label\" "
                             "for=\"%1\">")
                  .arg(QLatin1String(first)),
              QStringLiteral("id=\"%1\" name=\"%1\"").arg(QLatin1String(first)),
              QStringLiteral("<button type=\"submit\" class=\"btn btn-primary\">")})
            EXPECT_TRUE(r.body.contains(part)) << page << ": " << part.toStdString();
        // Labels belong in the form groups, so no label may stand directly in a paragraph.
        EXPECT_FALSE(r.body.contains(QLatin1String("<p><label"))) << page;
    }
    // The two entries differ in their last digit only, 8 against 9. This form is posted directly
    // because changePassword sends the same text for both.
    site::PageResponse r = post("changepwd.asp", {{"oldpassword", "demo-chidi"},
                                                  {"newpassword", "Quay-Lights-8"},
                                                  {"confirmpassword", "Quay-Lights-9"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<div class=\"alert alert-danger hv-alert\"><ul "
                                              "class=\"hv-errors\"><li>The two passwords are not "
                                              "the same.</li>")))
        << r.body.toStdString();
    // The mismatch changed nothing, so demo-chidi still counts as the old password.
    r = changePassword("demo-chidi", "Quay-Lights-8");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(
        "<p class=\"hv-message alert alert-success\">Your password has been changed.</p>")))
        << r.body.toStdString();
}

} // namespace
} // namespace brimvale::test

namespace brimvale::test
{
namespace
{

// The site script's dialog of the list's pages, run by node on stand-ins of the browser's
// objects: the page is fetched in its modal mode, its posts stay in the dialog, and a page that
// sends the visitor to the list leaves the dialog for it.
TEST_F(FieldControls, TheSiteScriptKeepsThePagesInTheDialogUntilTheyAreDone)
{
    // No settings are needed, since this test only uses the script files of the started site.
    start();
    static const char* const harness = R"~(
var fetched = [], answers = [];
var fetch = function (url, init) {
  fetched.push({ url: url, init: init || {} });
  var a = answers.shift();
  return Promise.resolve({ ok: true, redirected: a.redirected, url: a.url || url, text: function () { return Promise.resolve(a.text || ''); } });
};
var FormData = function (form) { this.form = form; };
function DOMParser() {}
DOMParser.prototype.parseFromString = function (text) {
  return { body: { childNodes: [{ nodeName: 'H1', text: text }, { nodeName: 'SCRIPT' }] } };
};
var document = { addEventListener: function () {}, importNode: function (n) { return n; } };
var window = { fetch: fetch, DOMParser: DOMParser, FormData: FormData, URL: URL,
  location: { href: 'http://localhost/demo/customerslist.asp?start=11', pathname: '/demo/customerslist.asp', hostname: 'localhost' } };
function dialogOf() {
  var body = { nodes: [], asked: [], appendChild: function (n) { this.nodes.push(n); },
    querySelectorAll: function (s) { this.asked.push(s); return []; } };
  return { open: false, listeners: {}, body: body, showModal: function () { this.open = true; },
    querySelector: function () { return body; },
    addEventListener: function (t, f) { this.listeners[t] = f; } };
}
)~";
    // Failed checks add their text to out, and the end prints them or ok. The post is answered as
    // redirected to the list, and the short timeout gives its promises time to finish before the
    // address is compared. The address starts with start=11 and must end without it, so an
    // untouched location would be noticed.
    static const char* const cases = R"~(
var out = [];
function check(what, ok) { if (!ok) out.push(what); }
var modal = window.hv_ModalPage;
var dialog = dialogOf();
check('usable', modal && modal.usable(dialog));
answers.push({ redirected: false, text: 'edit page' });
modal.open(dialog, 'customersedit.asp?k0=1').then(function () {
  check('modal url ' + fetched[0].url, fetched[0].url === 'http://localhost/demo/customersedit.asp?k0=1&modal=1');
  check('shown', dialog.open);
  check('content only, no script', dialog.body.nodes.length === 1 && dialog.body.nodes[0].nodeName === 'H1');
  // The content's forms and controls are set up as a page's are.
  ['form.hv-form', 'dialog.hv-modal-lookup', 'input[data-hv-pwd-strength]'].forEach(function (s) {
    check('set up ' + s, dialog.body.asked.indexOf(s) >= 0);
  });
  // A post of the dialog's form is sent in the background to the page's modal mode.
  var prevented = false;
  var form = { action: 'http://localhost/demo/customersedit.asp?modal=1', submit: function () {},
    getAttribute: function (n) { return n === 'method' ? 'post' : null; },
    closest: function () { return {}; } };
  answers.push({ redirected: true, url: 'http://localhost/demo/customerslist.asp' });
  dialog.listeners.submit({ target: form, defaultPrevented: false, preventDefault: function () { prevented = true; } });
  check('post kept in the dialog', prevented && fetched[1].init.method === 'POST' && fetched[1].init.body.form === form);
  check('post url ' + fetched[1].url, fetched[1].url === 'http://localhost/demo/customersedit.asp?modal=1');
  // A search form goes to the list as a page of its own.
  var searchPrevented = false;
  dialog.listeners.submit({ target: { getAttribute: function () { return 'get'; }, closest: function () { return {}; } },
    preventDefault: function () { searchPrevented = true; } });
  check('search leaves', !searchPrevented && fetched.length === 2);
  return new Promise(function (done) { setTimeout(done, 10); });
}).then(function () {
  check('done: the list ' + window.location.href, window.location.href === 'http://localhost/demo/customerslist.asp');
  console.log(out.join('\n') || 'ok');
});
)~";
    // The directory is deleted with this object, so it has to live until node has run.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("modal.js")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The site's script with the parts the list loads for its dialog.
    QByteArray scripts;
    for (const char* part : {"brimvale.js", "fields.js", "dialog.js"}) {
        QFile script(webRoot() + QStringLiteral("/demo/js/") + QLatin1String(part));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << part;
        scripts += script.readAll();
    }
    file.write(QByteArray(harness) + scripts + cases);
    // Closing writes out what is still buffered; node could otherwise read an incomplete file.
    file.close();
    const NodeRun run = runNode({file.fileName()});
    // A failed run is reported first with its output, for example when a script throws while
    // loading. The comparison below then only has to deal with the messages of the checks.
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output.trimmed(), "ok") << run.output.toStdString();
}

} // namespace
} // namespace brimvale::test
