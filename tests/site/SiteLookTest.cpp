/*
 * Changes the menu, languages, lookups and permissions of the engine's project, has the demo site
 * built from it, and checks the HTML that requests get back. Project changes come first, then
 * start() or secure(), then get(), login() or post(); navOf cuts the menu out of a response so
 * that links elsewhere on the page do not count. Login and chosen language last from one request
 * to the next, so the order of requests is part of several tests. Two tests change the menu or a
 * text file while the site is in use, to see that the next page follows the file.
 */
#include "site/DemoPages.h"

#include "engine/BVPLanguage.h"
#include "engine/BVPMenu.h"
#include "engine/BVPMenus.h"
#include "engine/TableMenuItems.h"

#include <QFileInfo>
#include <QRegularExpression>

// The site's look and menu as a visitor gets them: the framework's stylesheets and layout, the
// theme's skin, and the menu following the order, visibility and anonymous access of the
// engine's table items.

using namespace brimvale;
using namespace brimvale::test;

namespace
{

// Returns the menu's markup from its opening tag up to the first closing list tag, or an empty
// string when either is missing. An empty string also satisfies any check that an item is absent,
// so such a check needs one beside it that finds something in the menu.
QString navOf(const QString& body)
{
    const qsizetype start = body.indexOf(QLatin1String("<ul class=\"nav navbar-nav\">"));
    const qsizetype end = body.indexOf(QLatin1String("</ul>"), start);
    return start < 0 || end < 0 ? QString() : body.mid(start, end - start);
}

// Finds a table's own menu item: its Url holds the table's name, compared without regard to case,
// and items with a custom URL are skipped because theirs could be any address. Gives null when the
// table has no item, so callers assert the result before using it.
BVPMenuPtr itemFor(const BVPProjectPtr& project, const char* table)
{
    for (const BVPMenuPtr& m : project->Menus()->items())
        if (!m->CustomUrl() && m->Url().compare(QLatin1String(table), Qt::CaseInsensitive) == 0)
            return m;
    return nullptr;
}

// UpdateMenu takes all the values of an item at once, so everything except order, visibility and
// the anonymous mask is read from the item and passed back unchanged. A caller that wants to keep
// one of those three passes the item's present value.
void rewrite(const BVPProjectPtr& project, const BVPMenuPtr& m, qint64 order, bool show,
             qint64 anonymous)
{
    project->UpdateMenu(m->Id(), m->Text(), m->ParentId(), m->Group(), m->Source(), m->ExtUrl(),
                        anonymous, m->Security(), m->Url(), m->CustomUrl(), m->Level(), show, order,
                        m->IconClass());
}

} // namespace

TEST_F(DemoPages, TheMenuFollowsTheOrderAndVisibilityOfTheTableItems)
{
    const BVPProjectPtr p = project();
    // Returns how many items it added. The second call must add none: were it to repeat them, each
    // table would stand in the menu twice and itemFor would find only the first.
    const int added = brimvale::engine::AddTableMenuItems(*p);
    ASSERT_GT(added, 2);
    EXPECT_EQ(brimvale::engine::AddTableMenuItems(*p), 0) << "every table has its item already";
    const BVPMenuPtr orders = itemFor(p, "orders");
    const BVPMenuPtr products = itemFor(p, "products");
    ASSERT_TRUE(orders && products && itemFor(p, "customers"));
    // Orders moves ahead of customers, whose item stays as it was added, and products is hidden
    // with its order kept. One page can then show both the order and the visibility.
    rewrite(p, orders, 10, true, orders->Anonymous());
    rewrite(p, products, products->DisplayOrder(), false, products->Anonymous());
    // Set before start(), because the skin is written into the generated pages; the body tag
    // checked below must carry it.
    p->SetSetting(QStringLiteral("ThemeSkinClass"), QStringLiteral("skin-green"));
    start();

    const site::PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    const QString nav = navOf(r.body);
    ASSERT_FALSE(nav.isEmpty()) << r.body.toStdString();
    const qsizetype ordersAt = nav.indexOf(QLatin1String("orderslist.asp\">"));
    const qsizetype customersAt = nav.indexOf(QLatin1String("customerslist.asp\">"));
    // Needed besides the comparison that follows: indexOf gives -1 for a missing link, and any
    // position found for customers would be greater than that.
    EXPECT_GE(ordersAt, 0) << nav.toStdString();
    EXPECT_GT(customersAt, ordersAt) << nav.toStdString();
    EXPECT_FALSE(nav.contains(QLatin1String("productslist.asp"))) << nav.toStdString();

    // The page lays out on a phone as on a desktop: the viewport, the framework's stylesheets
    // (written with the site), its navigation bar and table, the theme's skin on the body.
    EXPECT_TRUE(r.body.contains(
        QLatin1String("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">")));
    for (const char* css : {"css/bootstrap.min.css", "css/AdminLTE-without-plugins.min.css",
                            "css/_all-skins.min.css"}) {
        EXPECT_TRUE(r.body.contains(QLatin1String(css))) << css;
        // The size of a file that does not exist is 0, so this covers both a missing stylesheet
        // and an empty one.
        EXPECT_TRUE(QFileInfo(webRoot() + QStringLiteral("/demo/") + QLatin1String(css)).size() > 0)
            << css;
    }
    EXPECT_TRUE(r.body.contains(
        QLatin1String("<body class=\"hold-transition skin-green layout-top-nav\">")));
    EXPECT_TRUE(r.body.contains(QLatin1String("class=\"navbar navbar-static-top hv-menu\"")));
    EXPECT_TRUE(r.body.contains(
        QLatin1String("<table class=\"table table-bordered table-hover hv-table\"")));
}

TEST_F(DemoLogin, AMenuItemClosedToTheAnonymousUserShowsOnlyAfterLogin)
{
    const BVPProjectPtr p = project();
    brimvale::engine::AddTableMenuItems(*p);
    const BVPMenuPtr orders = itemFor(p, "orders");
    const BVPMenuPtr customers = itemFor(p, "customers");
    ASSERT_TRUE(orders && customers);
    // "Allow Anonymous User" of a table's item is its table's list permission: the mask the
    // item itself still holds (as before the table's permission changed) does not count.
    rewrite(p, orders, orders->DisplayOrder(), true, 8);
    rewrite(p, customers, customers->DisplayOrder(), true, 0);
    table("orders")->SetProperty("TblAnonymousPermission", 0);
    table("customers")->SetProperty("TblAnonymousPermission", 8);
    secure("Hard Code");

    site::PageResponse r = get("default.asp");
    EXPECT_PAGE_RAN(r);
    QString nav = navOf(r.body);
    // Checked first, so that the absence of orders below comes from the permission and not from a
    // page without a menu.
    EXPECT_TRUE(nav.contains(QLatin1String("customerslist.asp"))) << r.body.toStdString();
    EXPECT_FALSE(nav.contains(QLatin1String("orderslist.asp"))) << nav.toStdString();

    r = login("root", "r00t-pw");
    EXPECT_PAGE_RAN(r);
    // Requests the same page again in the session that login opened; only the visitor has changed,
    // so the new item is due to the login.
    r = get("default.asp");
    EXPECT_PAGE_RAN(r);
    nav = navOf(r.body);
    EXPECT_TRUE(nav.contains(QLatin1String("orderslist.asp"))) << nav.toStdString();
}

TEST_F(DemoPages, TheMenuComesFromItsFileMarksTheCurrentPageAndFollowsTheFile)
{
    const BVPProjectPtr p = project();
    brimvale::engine::AddTableMenuItems(*p);
    start();
    // The page's program holds no item of the menu: the header reads them when the page runs.
    const site::AspProgram program = site::ReadAspPage(webRoot(), "demo/customerslist.asp");
    EXPECT_FALSE(program.code.contains(QLatin1String("hv-menu-item")));
    EXPECT_FALSE(program.code.contains(QLatin1String("productslist.asp")));

    // The item of the page's table is marked, on its list and on its other pages alike.
    struct Case {
        const char* page;
        const char* marked;
    };
    // The add page of customers must mark the link to the customers list, which shows that the
    // mark goes by the page's table and not by its address. The start page marks nothing.
    for (const Case& c : {Case{"customerslist.asp", "customerslist.asp"},
                          Case{"customersadd.asp", "customerslist.asp"},
                          Case{"orderslist.asp", "orderslist.asp"}, Case{"default.asp", ""}}) {
        SCOPED_TRACE(c.page);
        const site::PageResponse r = get(c.page);
        EXPECT_PAGE_RAN(r);
        const QString nav = navOf(r.body);
        EXPECT_TRUE(nav.contains(QLatin1String("productslist.asp"))) << nav.toStdString();
        if (*c.marked) {
            EXPECT_TRUE(nav.contains(QStringLiteral("<a class=\"hv-current\" href=\"%1\">")
                                         .arg(QLatin1String(c.marked))))
                << nav.toStdString();
            // The count guards against a second mark, which the check for the expected link would
            // not notice.
            EXPECT_EQ(nav.count(QLatin1String("hv-current")), 1) << nav.toStdString();
        } else {
            EXPECT_FALSE(nav.contains(QLatin1String("hv-current"))) << nav.toStdString();
        }
    }

    // The application keeps the menu it read until the file changes: a new generation that
    // hides an item shows on the next page.
    const BVPMenuPtr products = itemFor(p, "products");
    ASSERT_TRUE(products);
    // Generates the site again without another start(), so the application that already read the
    // old menu must notice the new file by itself.
    rewrite(p, products, products->DisplayOrder(), false, products->Anonymous());
    generateSite();
    const site::PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(navOf(r.body).contains(QLatin1String("productslist.asp")));
    // Another item is still there, so products is missing because it was hidden and not because
    // the menu failed to load.
    EXPECT_TRUE(navOf(r.body).contains(QLatin1String("orderslist.asp")));
}

TEST_F(DemoPages, TheMenusFileHoldsItsTextsInEveryLanguageOfTheSite)
{
    const BVPProjectPtr p = project();
    p->SetLanguageFiles(QStringLiteral("english.xml,german.xml"));
    p->SetDefaultLanguage(QStringLiteral("german.xml"));
    p->SetMultiLanguage(true);
    // The ampersand shows whether menu texts are escaped: the page has to carry it as an HTML
    // entity.
    p->Language()->SetTablePhrase(QStringLiteral("de"), QStringLiteral("customers"),
                                  QStringLiteral("TblCaption"), QStringLiteral("Kunden & Co"));
    p->Language()->SetTablePhrase(QStringLiteral("en"), QStringLiteral("customers"),
                                  QStringLiteral("TblCaption"), QStringLiteral("Our customers"));
    start();
    expectSiteCompiles();

    // No language is asked for, so the default one, German, applies.
    site::PageResponse r = get("orderslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(navOf(r.body).contains(QLatin1String("customerslist.asp\">Kunden &amp; Co</a>")))
        << navOf(r.body).toStdString();
    r = get("orderslist.asp", {{"lang", "en"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(navOf(r.body).contains(QLatin1String("customerslist.asp\">Our customers</a>")))
        << navOf(r.body).toStdString();
    EXPECT_FALSE(navOf(r.body).contains(QLatin1String("Kunden")));
    // The visitor's language stays with the session.
    r = get("productslist.asp");
    EXPECT_TRUE(navOf(r.body).contains(QLatin1String(">Our customers</a>")));
}

TEST_F(DemoPages, EachLanguagesTextsComeFromItsFileAndFollowTheFile)
{
    const BVPProjectPtr p = project();
    p->SetLanguageFiles(QStringLiteral("english.xml,german.xml"));
    p->SetDefaultLanguage(QStringLiteral("english.xml"));
    p->SetMultiLanguage(true);
    BVPLanguage& lang = *p->Language();
    // Only German gets captions of its own here. In English the pages fall back on the names of
    // the table and the field, "Orders" and "OrderDate", as the cases below expect.
    lang.SetTablePhrase(QStringLiteral("de"), QStringLiteral("orders"),
                        QStringLiteral("TblCaption"), QStringLiteral("Bestellungen"));
    lang.SetTablePhrase(QStringLiteral("de"), QStringLiteral("customers"),
                        QStringLiteral("TblCaption"), QStringLiteral("Kunden"));
    // A text with a quote, "%>", a line break, a backslash and letters beyond Latin-1.
    lang.SetFieldPhrase(QStringLiteral("de"), QStringLiteral("orders"), QStringLiteral("OrderDate"),
                        QStringLiteral("FldCaption"),
                        QString::fromUtf8("Datum \"x\" %>\nC:\\neu ✓ 🙂"));
    // Dates in the short format of the visitor's locale.
    field("orders", "OrderDate")->SetFldFormat(QStringLiteral("Date/Time"));
    field("orders", "OrderDate")->SetFldDTFormat(2);
    start();
    expectSiteCompiles();
    // The page's program holds no text of any language: only the keys it looks up.
    const site::AspProgram program = site::ReadAspPage(webRoot(), "demo/orderslist.asp");
    EXPECT_FALSE(program.code.contains(QLatin1String("Bestellungen")));
    EXPECT_FALSE(program.code.contains(QLatin1String("Kunden")));

    struct Case {
        const char* lang;
        const char* caption;
        const char* dateCaption;
        const char* menu;
        const char* clientPhrase;
        const char* date; // a pattern of the dates of the page's records
    };
    // Both date patterns describe 4 March 2024, as 3/4/2024 in English and 4.3.2024 in German,
    // with an optional zero before day and month. The surrounding angle brackets make the date the
    // whole text of its cell. In the German heading the quotes and the closing delimiter are
    // escaped, while the line break and the backslash come through as they are. German has to be
    // the last case: the request after the file is changed names no language and relies on the
    // session still being German.
    const Case cases[] = {
        {"en", "<h1>Orders</h1>", "<th>OrderDate</th>", "customerslist.asp\">Customers</a>",
         R"("Cancel":"Cancel")", R"(>0?3/0?4/2024<)"},
        {"de", "<h1>Bestellungen</h1>", "<th>Datum &quot;x&quot; %&gt;\nC:\\neu ✓ 🙂</th>",
         "customerslist.asp\">Kunden</a>", R"("Cancel":"Abbrechen")", R"(>0?4\.0?3\.2024<)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const site::PageResponse r = get("orderslist.asp", {{"lang", c.lang}});
        EXPECT_PAGE_RAN(r);
        for (const char* text : {c.caption, c.dateCaption, c.clientPhrase})
            EXPECT_TRUE(r.body.contains(QString::fromUtf8(text))) << text << "\n"
                                                                  << r.body.toStdString();
        // The menu's caption is looked for in the menu only, since the same table name may appear
        // elsewhere on the page.
        EXPECT_TRUE(navOf(r.body).contains(QLatin1String(c.menu))) << navOf(r.body).toStdString();
        EXPECT_TRUE(r.body.contains(QRegularExpression(QLatin1String(c.date))))
            << r.body.toStdString();
    }

    // The application keeps the texts it read until their file changes; a text the new file
    // does not hold is gone with the old file.
    const QString file = webRoot() + QStringLiteral("/demo/hv_phrases/phrases_de.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The file is UTF-16 behind a two-byte mark. The text therefore starts at byte 2, and its
    // length in code units is the remaining bytes halved: a file of 10 bytes holds (10 - 2) / 2 =
    // 4 units.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                      (bytes.size() - 2) / 2);
    // Makes sure the text is there in the expected form, ended by a line break; otherwise the
    // replacement below would change nothing and the test would fail later for an unclear reason.
    ASSERT_TRUE(text.contains(QLatin1String("\tBestellungen\r\n"))) << text.toStdString();
    text.replace(QLatin1String("\tBestellungen\r\n"), QString::fromUtf8("\tAufträge\r\n"));
    // (the group of the table's fields)
    ASSERT_EQ(text.count(QLatin1String("\r\nfield|orders\t")), 1) << text.toStdString();
    // Removes the whole line of this group. With (?m) the pattern is anchored at the start of any
    // line, and the part before the line break stops at the carriage return, so the lines after it
    // stay.
    text.remove(QRegularExpression(QStringLiteral("(?m)^field\\|orders\\t[^\\r]*\\r\\n")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Puts the original mark back and then the text at two bytes a unit, so the file keeps the
    // encoding and byte order it was read with.
    f.write(bytes.left(2));
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.close();
    const site::PageResponse r = get("orderslist.asp");
    EXPECT_PAGE_RAN(r);
    // The new caption comes from the rewritten file without a restart. Its letter ä is written as
    // a character reference, 228 being its code.
    EXPECT_TRUE(r.body.contains(QLatin1String("<h1>Auftr&#228;ge</h1>"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("Datum")));
}

// A lookup whose display field differs by language labels the records a page shows in the
// visitor's language, read for the page's own values: one statement a lookup.
TEST_F(DemoPages, ALookupsLabelsByLanguageAreReadForTheValuesAPageShows)
{
    const BVPProjectPtr p = project();
    p->SetLanguageFiles(QStringLiteral("english.xml,german.xml"));
    p->SetDefaultLanguage(QStringLiteral("english.xml"));
    p->SetMultiLanguage(true);
    // Makes the customer number of an order a lookup in customers that shows CompanyName. The
    // phrase set below replaces the display field by ContactName for German only, so one and the
    // same record has two possible labels.
    const BVPFieldPtr customer = field("orders", "CustomerID");
    customer->SetFldEditTag(QStringLiteral("SELECT"));
    customer->SetFldLookupType(QStringLiteral("Table"));
    customer->SetFldLinkTableName(QStringLiteral("customers"));
    customer->SetFldLinkFld(QStringLiteral("CustomerID"));
    customer->SetFldLinkDispFld1(QStringLiteral("CompanyName"));
    p->Language()->SetFieldPhrase(QStringLiteral("de"), QStringLiteral("orders"),
                                  QStringLiteral("CustomerID"), QStringLiteral("FldTagLnkDisplay"),
                                  QStringLiteral("ContactName"));
    // Two records a page keep the set of needed labels smaller than the table: the first page
    // needs the customers of two orders, and start=3 begins the next page with the third.
    table("orders")->SetProperty(QStringLiteral("TblRecPerPage"), 2);
    start();
    expectSiteCompiles();

    struct Case {
        const char* lang;
        const char* page;
        NameValues query;
        QStringList shown;
        QStringList hidden;
        int labels; // the customers the label statement reads
    };
    // The hidden names are chosen to catch two mistakes. One is the same customer's label in the
    // other language, as "Mara Alder" for "Alder & Finch" in English. The other is a customer of
    // the next page, as "North Quay Traders", who belongs to order 3 and would appear if the page
    // size were ignored. The view and delete pages show one order each, hence one label.
    const Case cases[] = {
        {"en",
         "orderslist.asp",
         {},
         {"Alder &amp; Finch", "Harbour Provisions"},
         {"Mara Alder", "North Quay Traders"},
         2},
        {"de",
         "orderslist.asp",
         {},
         {"Mara Alder", "Tom Reyes"},
         {"Alder &amp; Finch", "Ines Holm"},
         2},
        {"de", "orderslist.asp", {{"start", "3"}}, {"Ines Holm", "Aiko Sato"}, {"Mara Alder"}, 2},
        {"en", "ordersview.asp", {{"k0", "3"}}, {"North Quay Traders"}, {"Ines Holm"}, 1},
        {"de", "ordersview.asp", {{"k0", "3"}}, {"Ines Holm"}, {"North Quay Traders"}, 1},
        {"de", "ordersdelete.asp", {{"k0", "4"}}, {"Aiko Sato"}, {"Blue Mill Foods"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.page);
        NameValues query = c.query;
        // Each request names its language, so no case depends on the one the session kept from the
        // case before.
        query.append({QStringLiteral("lang"), QLatin1String(c.lang)});
        const site::PageResponse r = get(c.page, query);
        EXPECT_PAGE_RAN(r);
        for (const QString& name : c.shown)
            EXPECT_TRUE(r.body.contains(QLatin1Char('>') + name + QLatin1Char('<')))
                << name.toStdString() << "\n"
                << r.body.toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(r.body.contains(name)) << name.toStdString();
        QList<QPair<QString, int>> reads;
        // Keeps the statements that name the customers table in quotes. There must be exactly one
        // for the whole page: a statement for each record would give two on the list, and a join
        // in the page's own query would fail the IN check below.
        for (const auto& q : r.queries)
            if (q.first.contains(QLatin1String("\"customers\"")))
                reads << q;
        ASSERT_EQ(reads.size(), 1);
        EXPECT_TRUE(reads[0].first.contains(QLatin1String(" IN (")))
            << reads[0].first.toStdString();
        // The number recorded with the statement has to equal the labels the page needs, which
        // rules out reading the whole customers table.
        EXPECT_EQ(reads[0].second, c.labels) << reads[0].first.toStdString();
    }
}

TEST_F(DemoLogin, TheViewPageOffersTheRecordsButtonsTheVisitorsLevelMayUse)
{
    // Level 1 may view and edit customers, not add (so not copy) nor delete them.
    withAccounts("Use Table");
    table("customers")
        ->SetProperty(QStringLiteral("TblSecurity"),
                      QStringLiteral("0,\"Default\",0;1,\"Clerk\",44"));
    // Copying is switched on for the table, so when the clerk gets no copy button the reason is
    // the level and not the setting.
    table("customers")->SetProperty(QStringLiteral("TblCopy"), true);
    start();
    // Takes a key that exists in the data instead of assuming a number, and uses it both for the
    // request and for the links expected on the page.
    const QString key = scalar(QStringLiteral("SELECT MIN(CustomerID) FROM customers")).toString();
    const QString query = QStringLiteral("?k0=") + key;
    struct Case {
        const char* name;
        const char* password;
        bool copy;
        bool remove;
    };
    // Both users open the same record and both must get the edit button; copy and delete separate
    // the clerk from the administrator.
    for (const Case& c :
         {Case{"chidi", "demo-chidi", false, false}, Case{"admin", "demo-admin", true, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(login(c.name, c.password).status, 302);
        const site::PageResponse r = get("customersview.asp", {{QStringLiteral("k0"), key}});
        EXPECT_PAGE_RAN(r);
        ASSERT_EQ(r.status, 200);
        // In the record's box, before its fields; the way back to the list among them.
        const qsizetype box = r.body.indexOf(QLatin1String("<div class=\"box box-info hv-box\">"));
        const qsizetype actions = r.body.indexOf(QLatin1String("hv-record-actions"));
        // The closing quote is part of the search: without it the text would already match at
        // hv-record-actions, and the order checked below would compare the buttons with
        // themselves.
        const qsizetype record = r.body.indexOf(QLatin1String("hv-record\""));
        EXPECT_LT(box, actions);
        EXPECT_LT(actions, record);
        EXPECT_TRUE(r.body.contains(
            QLatin1String("class=\"hv-edit btn btn-primary\" href=\"customersedit.asp") + query +
            QLatin1Char('"')))
            << r.body.toStdString();
        // Compares presence with the expected value, so a button too many fails as well as one too
        // few. The ampersand before copy=1 is escaped, as it stands inside an attribute.
        EXPECT_EQ(r.body.contains(
                      QLatin1String("class=\"hv-copy btn btn-default\" href=\"customersadd.asp") +
                      query + QLatin1String("&amp;copy=1\"")),
                  c.copy);
        EXPECT_EQ(
            r.body.contains(
                QLatin1String("class=\"hv-delete btn btn-danger\" href=\"customersdelete.asp") +
                query + QLatin1Char('"')),
            c.remove);
        // The closing div right after the link makes the way back the last entry in its group of
        // buttons.
        EXPECT_TRUE(
            r.body.contains(QLatin1String("class=\"hv-back btn btn-default btn-sm\" "
                                          "href=\"customerslist.asp\">Back to list</a></div>")));
        // Ends the session before the next user logs in, so the rights of one cannot carry over to
        // the other.
        EXPECT_EQ(post("logout.asp", {}).status, 302);
    }
}
