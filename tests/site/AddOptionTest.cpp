/*
 * Sets up a lookup control that can add to its own list, generates the demo site and runs its
 * pages to check the feature from the form to the database. The tests change project settings
 * first, then have the site made, then send requests, because a setting changed later would not be
 * in the pages. The order pages are read for the markup of the small form, while
 * customersaddopt.asp is posted to directly and judged by its status, its answer and the rows of
 * the customers table. Refusals are paired with a row count, so a page that reports an error but
 * still inserts would fail.
 */
#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace brimvale;
using namespace brimvale::test;

// orders.CustomerID as a list of the customers, with "Allow add": the add and edit pages offer a
// small form of the customers' add-option fields, posted to customersaddopt.asp.
class AddOption : public DemoPages
{
protected:
    // Call this before start(). The two fields ticked at the end become x0 (CompanyName) and x1
    // (City) of the small form, which are the names the posts below use. The tag chooses the
    // control that shows the list.
    void allowAdd(const char* tag = "SELECT")
    {
        const BVPFieldPtr customer = field("orders", "CustomerID");
        customer->SetProperty(QStringLiteral("FldEditTag"), QLatin1String(tag));
        customer->SetProperty(QStringLiteral("FldLookupType"), QStringLiteral("Table"));
        customer->SetProperty(QStringLiteral("FldLinkTableName"), QStringLiteral("customers"));
        customer->SetProperty(QStringLiteral("FldLinkFld"), QStringLiteral("CustomerID"));
        customer->SetProperty(QStringLiteral("FldLinkDispFld1"), QStringLiteral("CompanyName"));
        customer->SetProperty(QStringLiteral("FldAllowAdd"), true);
        table("customers")->SetProperty(QStringLiteral("TblAddOption"), true);
        for (const char* name : {"CompanyName", "City"})
            field("customers", name)->SetProperty(QStringLiteral("FldAddOption"), true);
    }
};

TEST_F(AddOption, TheAddPageOffersTheFormAndTheNewCustomerIsAnsweredAsAnOption)
{
    allowAdd();
    start();
    expectSiteCompiles();

    for (const char* page : {"ordersadd.asp"}) {
        const site::PageResponse r = get(page);
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(
            QLatin1String("</select> <button type=\"button\" class=\"hv-add-option\" "
                          "data-hv-add-option=\"x0_addopt\">Add new</button>")))
            << r.body.toStdString();
        EXPECT_TRUE(r.body.contains(QLatin1String(
            "<dialog id=\"x0_addopt\" class=\"hv-add-option-dialog\" data-hv-for=\"x0\" "
            "data-hv-action=\"customersaddopt.asp\" data-hv-link=\"CustomerID\" "
            "data-hv-display=\"CompanyName\">")))
            << r.body.toStdString();
        // The inputs carry data-hv-name and no name attribute, so a browser does not send them
        // along with the order, whose own customer control is x0 as well.
        EXPECT_TRUE(r.body.contains(
            QLatin1String("<input type=\"text\" id=\"x0_addopt_x0\" data-hv-name=\"x0\">")));
        EXPECT_TRUE(r.body.contains(
            QLatin1String("<input type=\"text\" id=\"x0_addopt_x1\" data-hv-name=\"x1\">")));
    }
    const site::PageResponse edit = get("ordersedit.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(edit);
    EXPECT_TRUE(edit.body.contains(QLatin1String("class=\"hv-add-option-dialog\"")));

    // The post inserts the customer with the values given, and answers its key and name.
    const int before = customerCount();
    // The quotes and angle brackets have to survive three steps unchanged: the insert, the JSON
    // text and the parsing below.
    const site::PageResponse r =
        post("customersaddopt.asp", {{"x0", "Quay \"Side\" <Traders>"}, {"x1", "Leith"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(customerCount(), before + 1);
    // The highest key is taken as the new customer's, which relies on keys growing with each
    // insert.
    const QString id = scalar(QStringLiteral("SELECT MAX(CustomerID) FROM customers")).toString();
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT CompanyName || '/' || City FROM customers WHERE CustomerID = ") +
                     id)
                  .toString(),
              QStringLiteral("Quay \"Side\" <Traders>/Leith"));
    // No "<" may appear, neither from page markup around the answer nor from the name itself. The
    // parsed name must still equal the typed one, so an HTML entity in its place would fail below.
    EXPECT_FALSE(r.body.contains(QLatin1Char('<'))) << r.body.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(r.body.trimmed().toUtf8()).object();
    EXPECT_TRUE(answer.value(QLatin1String("ok")).toBool()) << r.body.toStdString();
    const QJsonObject values = answer.value(QLatin1String("values")).toObject();
    // toString() gives an empty string for a JSON number, so the key has to be answered as a
    // string.
    EXPECT_EQ(values.value(QLatin1String("CustomerID")).toString(), id) << r.body.toStdString();
    EXPECT_EQ(values.value(QLatin1String("CompanyName")).toString(),
              QStringLiteral("Quay \"Side\" <Traders>"));
}

TEST_F(AddOption, APostWithoutTheFormTokenOrARequiredValueInsertsNothing)
{
    allowAdd("RADIO");
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldRequired"), true);
    start();
    expectSiteCompiles();
    const int before = customerCount();

    site::PageResponse r =
        postForged("customersaddopt.asp", {{"x0", "Forged Ltd"}, {"x1", "Oban"}});
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    get("ordersadd.asp"); // the visit's form token, from the order's form
    // With the token now in hand, the empty x0 (the required CompanyName) is the reason left for a
    // refusal, hence 400 and not 403.
    r = post("customersaddopt.asp", {{"x0", ""}, {"x1", "Oban"}});
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    r = get("customersaddopt.asp", {{"x0", "Got Ltd"}});
    EXPECT_EQ(r.status, 405) << r.body.toStdString();
    // One count at the end covers the three refused requests together.
    EXPECT_EQ(customerCount(), before);
}

// Without add-option fields in the lookup table, the control keeps its plain link to the add page.
TEST_F(AddOption, WithoutTheTableSettingNoPageIsWritten)
{
    allowAdd();
    // The fields stay ticked as add-option fields; the table's setting alone is turned off, so it
    // alone has to keep the form and its page away.
    table("customers")->SetProperty(QStringLiteral("TblAddOption"), false);
    start();
    const site::PageResponse r = get("ordersadd.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(r.body.contains(QLatin1String("hv-add-option-dialog")));
    EXPECT_FALSE(QFileInfo::exists(webRoot() + QStringLiteral("/demo/customersaddopt.asp")));
}

// The add-option page asks for the lookup table's add permission: a clerk, who may list the
// customers but not add one, cannot add one from an order's form either.
class AddOptionLogin : public DemoLogin
{
};

TEST_F(AddOptionLogin, AUserWithoutTheAddPermissionOfTheLookupTableIsRefused)
{
    field("orders", "CustomerID")
        ->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("SELECT"));
    field("orders", "CustomerID")
        ->SetProperty(QStringLiteral("FldLookupType"), QStringLiteral("Table"));
    field("orders", "CustomerID")
        ->SetProperty(QStringLiteral("FldLinkTableName"), QStringLiteral("customers"));
    field("orders", "CustomerID")
        ->SetProperty(QStringLiteral("FldLinkFld"), QStringLiteral("CustomerID"));
    field("orders", "CustomerID")->SetProperty(QStringLiteral("FldAllowAdd"), true);
    table("customers")->SetProperty(QStringLiteral("TblAddOption"), true);
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldAddOption"), true);
    secure("Use Table");
    expectSiteCompiles();

    // The redirect shows that the login worked, so the 403 below comes from the missing permission
    // and not from a missing login.
    EXPECT_EQ(login("chidi", "demo-chidi").status, 302);
    const site::PageResponse r = post("customersaddopt.asp", {{"x0", "Sneaky Ltd"}});
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("You do not have permission to use this page.")))
        << r.body.toStdString();
    EXPECT_EQ(customerCount(), 4);
}
