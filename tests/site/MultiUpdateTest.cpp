// The multiple update of the products: the list's selection, the update page with its "change
// this field" boxes, the confirmation step, the form token and the site's compile check.

#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

namespace brimvale::test
{
namespace
{

// Drives the generated products list and its update page, then checks both the HTML sent back and
// the rows left in the database. A test first calls enable(), which marks the fields, starts the
// site and opens the list, and only then posts to productsupdate.asp. Each posted hv_key names one
// record, and an input such as x3 is paired with its box hv_c_3. The value of hv_step decides how
// far a post goes: without it the form is shown, "confirm" shows the values again, and "update"
// writes them and redirects to the list.
class MultiUpdate : public DemoPages
{
protected:
    // Products may be updated together in their price and stock.
    void enable(bool confirm = false, bool modal = false)
    {
        // The table and field settings all go in ahead of start(), so a test chooses its options
        // through the arguments here and not afterwards.
        auto products = table("products");
        products->SetProperty(QStringLiteral("TblMultiUpdate"), true);
        products->SetProperty(QStringLiteral("TblMultiUpdateConfirm"), confirm);
        products->SetProperty(QStringLiteral("TblModalUpdate"), modal);
        field("products", "UnitPrice")->SetProperty(QStringLiteral("FldMultiUpdate"), true);
        field("products", "UnitsInStock")->SetProperty(QStringLiteral("FldMultiUpdate"), true);
        start();
        // The list gives the visit its form token.
        openList();
    }
    void openList()
    {
        // The response is kept in m_list so that a test can inspect the list as it stood after
        // enable() without asking for it again.
        m_list = get("productslist.asp");
        EXPECT_PAGE_RAN(m_list);
    }
    QString price(int id)
    {
        return scalar(QStringLiteral("SELECT UnitPrice FROM products WHERE ProductID = %1").arg(id))
            .toString();
    }
    // toInt() gives 0 for a NULL as well as for a stored 0.
    int stock(int id)
    {
        return scalar(
                   QStringLiteral("SELECT UnitsInStock FROM products WHERE ProductID = %1").arg(id))
            .toInt();
    }

    site::PageResponse m_list;
};

TEST_F(MultiUpdate, TheListSelectsRecordsForTheUpdatePage)
{
    enable();
    EXPECT_TRUE(m_list.body.contains(QLatin1String("action=\"productsupdate.asp\"")))
        << m_list.body.toStdString();
    EXPECT_TRUE(m_list.body.contains(QLatin1String("Update selected")));
    // The form attribute ties a checkbox to the form with that id, even where the box stands
    // outside it in the page.
    EXPECT_TRUE(m_list.body.contains(
        QLatin1String("name=\"hv_key\" value=\"2\" form=\"hv-multi-update\"")));
    // The page shows the marked fields only, each with its box.
    const site::PageResponse r = post("productsupdate.asp", {{"hv_key", "1"}, {"hv_key", "3"}});
    EXPECT_PAGE_RAN(r);
    // Two boxes for the two fields enable() marks: x2 is the price and x3 the stock, while x1 is
    // unmarked and must be absent.
    EXPECT_EQ(r.body.count(QLatin1String("> change this field</label>")), 2)
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"x2\"")));
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"x3\"")));
    EXPECT_FALSE(r.body.contains(QLatin1String("name=\"x1\"")));
    // With confirmation off, the form's next step is the write itself; with it on, the same place
    // holds "confirm".
    EXPECT_TRUE(r.body.contains(QLatin1String("value=\"update\"")));
}

TEST_F(MultiUpdate, TheChosenFieldsOfTheSelectedRecordsChangeTheOthersStay)
{
    enable();
    // The stock box is ticked, the price box not: only the stock changes.
    const site::PageResponse r = post("productsupdate.asp", {{"hv_step", "update"},
                                                             {"hv_key", "1"},
                                                             {"hv_key", "4"},
                                                             {"x2", "99"},
                                                             {"x3", "7"},
                                                             {"hv_c_3", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.location, QStringLiteral("productslist.asp"));
    EXPECT_EQ(stock(1), 7);
    EXPECT_EQ(stock(4), 7);
    // Products 2, 3 and 5 were not among the posted keys, so they keep their starting stock.
    EXPECT_EQ(stock(2), 13);
    EXPECT_EQ(stock(3), 0);
    EXPECT_EQ(stock(5), 6);
    // The posted x2 of 99 came without hv_c_2, so it is ignored even for the selected records.
    EXPECT_EQ(price(1).toDouble(), 18.0);
    EXPECT_EQ(price(4).toDouble(), 21.0);
    // A value that reads as SQL runs nothing: the price refuses it, and it would be bound.
    post("productsupdate.asp", {{"hv_step", "update"},
                                {"hv_key", "2"},
                                {"x2", "5'; DELETE FROM products; --"},
                                {"hv_c_2", "1"}});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toInt(), 5);
}

TEST_F(MultiUpdate, AForgedPostChangesNothing)
{
    enable();
    // The fields alone would make a valid update with the stock box ticked, so the refusal comes
    // from the forging.
    const site::PageResponse r = postForged(
        "productsupdate.asp",
        {{"hv_step", "update"}, {"hv_key", "1"}, {"hv_key", "2"}, {"x3", "500"}, {"hv_c_3", "1"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(stock(1), 39);
    EXPECT_EQ(stock(2), 13);
    // A plain visit of the page only leads back to the list.
    EXPECT_EQ(get("productsupdate.asp").status, 302);
}

TEST_F(MultiUpdate, TheConfirmationStepShowsTheValuesBeforeTheyAreWritten)
{
    enable(true);
    site::PageResponse r = post("productsupdate.asp", {{"hv_key", "1"}, {"hv_key", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("value=\"confirm\""))) << r.body.toStdString();
    r = post("productsupdate.asp", {{"hv_step", "confirm"},
                                    {"hv_key", "1"},
                                    {"hv_key", "2"},
                                    {"x2", "<b>3</b>"},
                                    {"hv_c_2", "1"}});
    EXPECT_PAGE_RAN(r);
    // A value the price cannot take is refused before the confirmation, shown escaped.
    EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - UnitPrice")))
        << r.body.toStdString();
    // The refused value comes back in the page, so both the escaped form and the absence of the
    // raw tag are checked.
    EXPECT_TRUE(r.body.contains(QLatin1String("&lt;b&gt;3&lt;/b&gt;")));
    EXPECT_FALSE(r.body.contains(QLatin1String("<b>3</b>")));
    r = post("productsupdate.asp", {{"hv_step", "confirm"},
                                    {"hv_key", "1"},
                                    {"hv_key", "2"},
                                    {"x2", "12.5"},
                                    {"hv_c_2", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Update the 2 selected records with these values?")))
        << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<td>12.5</td>")));
    // The confirmation page carries the step that writes, which the next post imitates by
    // repeating the keys, the value and the ticked box.
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"hv_step\" value=\"update\"")));
    EXPECT_EQ(price(1).toDouble(), 18.0); // nothing written yet
    r = post(
        "productsupdate.asp",
        {{"hv_step", "update"}, {"hv_key", "1"}, {"hv_key", "2"}, {"x2", "12.5"}, {"hv_c_2", "1"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(price(1).toDouble(), 12.5);
    EXPECT_EQ(price(2).toDouble(), 12.5);
    EXPECT_EQ(price(3).toDouble(), 26.0);
}

TEST_F(MultiUpdate, TheSiteCompilesWithTheUpdateInADialog)
{
    enable(true, true);
    // The dialog is part of the list page, so it is looked for in the response enable() kept.
    EXPECT_TRUE(m_list.body.contains(QLatin1String("id=\"hv-update-modal\"")));
    expectSiteCompiles();
}

// The update page asks for the table's edit permission: clerks may list the products only.
class MultiUpdateLogin : public DemoLogin
{
};

TEST_F(MultiUpdateLogin, OnlyAVisitorWhoMayEditUpdates)
{
    withAccounts("Both");
    project()->Database()->SetUserLevels(QStringLiteral("0,\"Default\",0;1,\"Clerk\",8"));
    auto products = table("products");
    // Rights add up as bits: 8 lets a level list and 4 lets it edit, so a clerk with 8 lacks the
    // edit bit.
    products->SetProperty(QStringLiteral("TblSecurity"),
                          QStringLiteral("0,\"Default\",0;1,\"Clerk\",8"));
    products->SetProperty(QStringLiteral("TblMultiUpdate"), true);
    field("products", "UnitsInStock")->SetProperty(QStringLiteral("FldMultiUpdate"), true);
    start();
    ASSERT_EQ(login("chidi", "demo-chidi").status, 302);
    // Opening the list first gives the visit its form token, so the 403 below is due to the
    // missing right and not to the token.
    EXPECT_PAGE_RAN(get("productslist.asp"));
    // Both visitors post this same change, so only their rights can explain the different
    // outcomes.
    const NameValues change{{"hv_step", "update"}, {"hv_key", "1"}, {"x3", "500"}, {"hv_c_3", "1"}};
    EXPECT_EQ(post("productsupdate.asp", change).status, 403);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT UnitsInStock FROM products WHERE ProductID = 1")).toInt(),
        39);
    // The administrator may.
    ASSERT_EQ(login("admin", "demo-admin").status, 302);
    // The list is opened again after the new sign-in, before the administrator posts.
    EXPECT_PAGE_RAN(get("productslist.asp"));
    EXPECT_EQ(post("productsupdate.asp", change).status, 302);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT UnitsInStock FROM products WHERE ProductID = 1")).toInt(),
        500);
}

} // namespace
} // namespace brimvale::test
