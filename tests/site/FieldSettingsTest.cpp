/*
 * Switches field settings of the demo project on, generates the site from it and checks what the
 * resulting pages do. A test first lists its settings as records, which the fixture writes onto
 * the project's fields, then calls start(), and only then requests pages or posts forms; settings
 * made after start() would miss the generated pages. Results are read from the response's status,
 * body and recorded queries, or straight from the demo database. Tests about markup alone share
 * one body driven by a table of cases, while those that follow a save, a search or a refused
 * generation are written out.
 */
#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

#include <QDir>
#include <QFile>

using namespace brimvale;
using namespace brimvale::test;

namespace
{

// One property to write: the table and field it belongs to, the property's name and its value. The
// three names are bare pointers that nothing here copies, so they must outlive the list; string
// literals do.
struct Setting {
    const char* table;
    const char* field;
    const char* name;
    // Holds whichever type the setting takes: true goes in as a bool, 220 as an int and "SELECT"
    // as a string.
    QVariant value;
};

// A field of the demo that takes its options from the customers table.
QList<Setting> customerLookup(const char* table, const char* field, const char* tag)
{
    // The stored value is the customer's number and the text shown is its company name, so
    // customer 2 is offered as Harbour Provisions. Only the edit tag varies between callers: the
    // same lookup is tried as SELECT, CHECKBOX and TEXT.
    return {{table, field, "FldEditTag", tag},
            {table, field, "FldLookupType", "Table"},
            {table, field, "FldLinkTableName", "customers"},
            {table, field, "FldLinkFld", "CustomerID"},
            {table, field, "FldLinkDispFld1", "CompanyName"}};
}

// A PNG file's first bytes: the signature and the header chunk of an image of width x height.
QByteArray pngOf(int width, int height)
{
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. It is 8 bytes of signature, 4 of chunk length and 4 of chunk name.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores both numbers in four bytes, highest first, so a width of 640 (0x0280) becomes 00
    // 00 02 80.
    for (int v : {width, height})
        for (int shift : {24, 16, 8, 0})
            png.append(char((v >> shift) & 0xff));
    // With the eight bytes of width and height these five fill the 13 that the chunk length
    // announces. The result is 16 + 8 + 5 = 29 bytes whatever the dimensions; it has no pixel
    // data, so it serves to read facts from, not to be drawn.
    png.append(QByteArray("\x08\x02\0\0\0", 5));
    return png;
}

} // namespace

// Adds to the demo fixture a way to write settings in bulk and a way to post files, which the
// plain post() calls of these tests do not carry.
class FieldSettings : public DemoPages
{
protected:
    // May be called several times before start(): each call adds to the settings already made, and
    // a property named twice keeps the later value. A test can therefore start from
    // customerLookup() and add its own.
    void set(const QList<Setting>& settings)
    {
        for (const Setting& s : settings)
            field(s.table, s.field)->SetProperty(QLatin1String(s.name), s.value);
    }
    // Every page of the site compiles with the settings made.
    site::PageResponse upload(const char* page, const NameValues& form,
                              const QList<site::Upload>& files)
    {
        // The token comes first: withToken(form) below builds the posted form with it, so the two
        // calls must stay in this order and before run().
        takeToken(page, form);
        site::PageRequest request;
        request.method = QStringLiteral("POST");
        request.page = QStringLiteral("demo/") + QLatin1String(page);
        request.form = withToken(form);
        request.uploads = files;
        return m_runner->run(request);
    }
};

// Follows one modal lookup through its whole life: the add form without any options, the dialog's
// own requests, the save, and the edit form of an existing order.
TEST_F(FieldSettings, AModalLookupOnTheOrdersCustomerIsChosenInADialogOfItsPageSize)
{
    set(customerLookup("orders", "CustomerID", "SELECT"));
    set({{"orders", "CustomerID", "FldModalLookup", true},
         {"orders", "CustomerID", "FldModalLookupPageSize", 2}});
    start();
    expectSiteCompiles();

    // The add page: the value in a hidden input and the dialog, whose records the page gives two
    // at a time, searched by their text; the form itself reads no customer.
    site::PageResponse r = get("ordersadd.asp");
    // Asked before the body is examined, since the checks for absent text further down would also
    // hold on a page that broke off early.
    EXPECT_PAGE_RAN(r);
    const QString body = r.body;
    EXPECT_TRUE(
        body.contains(QLatin1String("<input type=\"hidden\" id=\"x0\" name=\"x0\" value=\"\"")))
        << body.toStdString();
    // The hidden input takes the place of the select, so both must not be there under the same id.
    EXPECT_FALSE(body.contains(QLatin1String("<select id=\"x0\"")));
    EXPECT_TRUE(body.contains(QLatin1String("<dialog id=\"x0_modal\" class=\"hv-modal-lookup\" "
                                            "data-hv-for=\"x0\" data-hv-page-size=\"2\" "
                                            "data-hv-server=\"1\">")));
    EXPECT_EQ(body.count(QLatin1String("<tr data-hv-value=")), 0);
    // A query's first member is its SQL text. Not naming the customers table in any of them shows
    // that the form leaves the reading to the dialog, rather than reading the records and hiding
    // them.
    for (const auto& q : r.queries)
        EXPECT_FALSE(q.first.contains(QLatin1String("customers"))) << q.first.toStdString();
    // One request of the dialog: the page number and search text as sent, the customers expected
    // back, and whether a further page is to be offered.
    struct Asked {
        const char* page;
        const char* text;
        QStringList shown;
        bool more;
    };
    // With four customers and two a page, page 0 gives 1 and 2 with more to come, and page 1 gives
    // 3 and 4 and ends. HARB finds Harbour Provisions despite its case, and a page number that is
    // not a number counts as page 0.
    for (const Asked& a : {Asked{"0", "", {"1", "2"}, true}, Asked{"1", "", {"3", "4"}, false},
                           Asked{"0", "HARB", {"2"}, false}, Asked{"x", "", {"1", "2"}, true}}) {
        SCOPED_TRACE(std::string(a.page) + a.text);
        // The dialog asks the form's own page; hv_lookup names the input whose records are wanted,
        // and the answer holds rows instead of the form.
        r = get("ordersadd.asp", {{"hv_lookup", "x0"}, {"hv_p", a.page}, {"hv_q", a.text}});
        EXPECT_PAGE_RAN(r);
        // The count goes with the search for each id below: together they prove that these rows
        // came and no others.
        EXPECT_EQ(r.body.count(QLatin1String("<tr data-hv-value=")), a.shown.size())
            << r.body.toStdString();
        for (const QString& id : a.shown)
            EXPECT_TRUE(r.body.contains(QStringLiteral("<tr data-hv-value=\"%1\"").arg(id)));
        EXPECT_EQ(r.body.contains(QLatin1String("hv-modal-more")), a.more);
    }
    // Reads the last answer of the loop, the one for page "x", whose rows are customers 1 and 2.
    EXPECT_TRUE(
        r.body.contains(QLatin1String("<tr data-hv-value=\"2\"><td>Harbour Provisions</td></tr>")));

    // The chosen customer is stored.
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt();
    r = post("ordersadd.asp", {{"x0", "3"}, {"x5", "7.5"}});
    EXPECT_PAGE_RAN(r);
    // A save answers with a redirect, while a refused form comes back as a page; the tests below
    // tell the two apart by the same status.
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(), before + 1);
    // The new order is taken to be the one with the highest OrderID, so the descending order puts
    // it in the first row, which is the one compared.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CustomerID FROM orders ORDER BY OrderID DESC")).toInt(),
              3);

    // The edit page shows the stored customer's name beside its value and marks its row.
    r = get("ordersedit.asp", {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(
        QLatin1String("readonly placeholder=\"Please select\" value=\"Harbour Provisions\"")))
        << r.body.toStdString();
    // The current value travels as x0 along with the lookup request; that is how the answer knows
    // which row to mark.
    r = get("ordersedit.asp", {{"hv_lookup", "x0"}, {"x0", "2"}});
    EXPECT_TRUE(r.body.contains(QLatin1String("<tr data-hv-value=\"2\" class=\"hv-selected\">")))
        << r.body.toStdString();
}

// Settings whose effect is the page's markup: set, generate, read the page as run.
struct MarkupCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    QList<Setting> settings;
    const char* page;
    NameValues query;
    // Pieces the body must hold exactly as written, entities included: Alder & Finch is looked for
    // as Alder &amp; Finch. Several stop before the tag's closing bracket, which leaves room for
    // further attributes.
    QStringList present;
    // Pieces that must not appear, mostly the markup the field would have without the setting or
    // with its counterpart. May be empty.
    QStringList absent;
};

// Joins the fixture's helpers with GoogleTest's parameter, so that one test body can serve the
// whole table.
class FieldSettingMarkup : public FieldSettings, public ::testing::WithParamInterface<MarkupCase>
{
};

// Each case runs with a fixture object of its own and generates its own site. The checks on
// strings do not stop the test, so a single run reports every piece that is missing or unexpected.
TEST_P(FieldSettingMarkup, ShowsOnThePage)
{
    const MarkupCase& c = GetParam();
    set(c.settings);
    start();
    const site::PageResponse r = get(c.page, c.query);
    EXPECT_PAGE_RAN(r);
    for (const QString& s : c.present)
        EXPECT_TRUE(r.body.contains(s)) << "missing " << s.toStdString() << "\n"
                                        << r.body.toStdString();
    for (const QString& s : c.absent)
        EXPECT_FALSE(r.body.contains(s)) << "unexpected " << s.toStdString();
}

// Several cases come in pairs that differ by one setting. A tooltip with a width is an element of
// its own, without one the browser's title attribute; an image of width 80 gets a max-width when
// resized in view and a plain width attribute otherwise. For customer 1 the link ends in q=Alder
// &amp; Finch, or in q=1 once FldHrefFldOrig is on. The lambda at the end names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldSettingMarkup,
    ::testing::Values(
        MarkupCase{
            "DropdownSelect",
            customerLookup("orders", "CustomerID", "SELECT") +
                QList<Setting>{{"orders", "CustomerID", "FldUseDropdown", true},
                               {"orders", "CustomerID", "FldDropdownWidth", 220},
                               {"orders", "CustomerID", "FldDropdownHeight", 140}},
            "ordersedit.asp",
            {{"k0", "1"}},
            {"<details class=\"hv-dropdown\">",
             "<div class=\"hv-dropdown-menu\" style=\"min-width: 220px; max-height: 140px\">",
             "<input type=\"radio\" name=\"x0\" value=\"1\" checked> Alder &amp; Finch"},
            {"<select id=\"x0\""}},
        MarkupCase{"DropdownCheckboxes",
                   customerLookup("orders", "CustomerID", "CHECKBOX") +
                       QList<Setting>{{"orders", "CustomerID", "FldUseDropdown", true}},
                   "ordersadd.asp",
                   {},
                   {"<details class=\"hv-dropdown\">",
                    "<input type=\"checkbox\" name=\"x0\" value=\"4\">"},
                   {"style=\"min-width"}},
        MarkupCase{"SuggestionsOfASize",
                   customerLookup("orders", "CustomerID", "TEXT") +
                       QList<Setting>{{"orders", "CustomerID", "FldDropdownWidth", 180}},
                   "ordersadd.asp",
                   {},
                   {"<datalist id=\"x0_list\">", "<div class=\"hv-suggest\" data-hv-for=\"x0\" "
                                                 "style=\"min-width: 180px\" hidden></div>"},
                   {}},
        MarkupCase{"TooltipOfAWidth",
                   {{"customers", "CompanyName", "FldTooltipFld", "ContactName"},
                    {"customers", "CompanyName", "FldTooltipWidth", 240}},
                   "customerslist.asp",
                   {},
                   {"<div class=\"hv-tooltip-host\" tabindex=\"0\">Alder &amp; Finch<span "
                    "class=\"hv-tooltip\" "
                    "role=\"tooltip\" style=\"width: 240px\">Mara Alder</span></div>"},
                   {"title=\"Mara Alder\""}},
        MarkupCase{"TooltipOfTheBrowser",
                   {{"customers", "CompanyName", "FldTooltipFld", "ContactName"}},
                   "customerslist.asp",
                   {},
                   {"title=\"Mara Alder\""},
                   {"hv-tooltip"}},
        MarkupCase{"PasswordStrengthAndGenerator",
                   {{"employees", "Password", "FldEditTag", "PASSWORD"},
                    {"employees", "Password", "FldCheckPwdStrength", true},
                    {"employees", "Password", "FldGenPwd", true}},
                   "employeesadd.asp",
                   {},
                   {"data-hv-pwd-strength=\"1\"", "<span class=\"hv-pwd-meter\" id=\"x4_strength\"",
                    "<button type=\"button\" class=\"hv-gen-pwd\" data-hv-for=\"x4\">Generate "
                    "password</button>"},
                   {}},
        MarkupCase{"HtmlEditor",
                   {{"customers", "Notes", "FldEditTag", "TEXTAREA"},
                    {"customers", "Notes", "FldTAEditor", true}},
                   "customersadd.asp",
                   {},
                   {"<textarea id=\"x6\" name=\"x6\" data-hv-editor=\"html\""},
                   {}},
        MarkupCase{"UploadOfSeveralFiles",
                   {{"customers", "Notes", "FldEditTag", "FILE"},
                    {"customers", "Notes", "FldUploadFolder", "\"uploads/\""},
                    {"customers", "Notes", "FldUploadMultiple", true},
                    {"customers", "Notes", "FldMaxFileCount", 2}},
                   "customersadd.asp",
                   {},
                   {"<input type=\"file\" id=\"x6\" name=\"x6\" multiple data-hv-max-files=\"2\""},
                   {}},
        MarkupCase{"ImageResizedInView",
                   {{"customers", "Email", "FldViewTag", "IMAGE"},
                    {"customers", "Email", "FldImageWidth", 80},
                    {"customers", "Email", "FldViewResizeImage", true}},
                   "customersview.asp",
                   {{"k0", "1"}},
                   {"<img src=\"mara@alderfinch.example\" class=\"hv-resized\" style=\"max-width: "
                    "80px; width: auto; height: auto\""},
                   {"width=\"80\""}},
        MarkupCase{"ImageAtItsWidth",
                   {{"customers", "Email", "FldViewTag", "IMAGE"},
                    {"customers", "Email", "FldImageWidth", 80}},
                   "customersview.asp",
                   {{"k0", "1"}},
                   {"<img src=\"mara@alderfinch.example\" width=\"80\""},
                   {"hv-resized"}},
        MarkupCase{"HyperlinkOfTheShownValue",
                   customerLookup("orders", "CustomerID", "SELECT") +
                       QList<Setting>{{"orders", "CustomerID", "FldHrefFld", "CustomerID"},
                                      {"orders", "CustomerID", "FldAPrefix", "find.asp?q="}},
                   "orderslist.asp",
                   {},
                   {"<a href=\"find.asp?q=Alder &amp; Finch\">Alder &amp; Finch</a>"},
                   {"<a href=\"find.asp?q=1\">"}},
        MarkupCase{"HyperlinkOfTheOriginalValue",
                   customerLookup("orders", "CustomerID", "SELECT") +
                       QList<Setting>{{"orders", "CustomerID", "FldHrefFld", "CustomerID"},
                                      {"orders", "CustomerID", "FldAPrefix", "find.asp?q="},
                                      {"orders", "CustomerID", "FldHrefFldOrig", true}},
                   "orderslist.asp",
                   {},
                   {"<a href=\"find.asp?q=1\">Alder &amp; Finch</a>"},
                   {}},
        MarkupCase{"TextInputToSearchALookup",
                   customerLookup("orders", "CustomerID", "SELECT") +
                       QList<Setting>{{"orders", "CustomerID", "FldAllowSort", true},
                                      {"orders", "CustomerID", "FldAllowSearch", true}},
                   "orderssearch.asp",
                   {},
                   {"<input type=\"text\" id=\"z1\" name=\"z1\""},
                   {"<select id=\"z1\""}}),
    [](const ::testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

// The list takes the search as z1, though the same field is x0 on the add form: the number in a
// control's name depends on the page, so it cannot be carried over from one test to another.
TEST_F(FieldSettings, ALookupIsSearchedByItsDisplayValue)
{
    set(customerLookup("orders", "CustomerID", "SELECT"));
    set({{"orders", "CustomerID", "FldAllowSort", true},
         {"orders", "CustomerID", "FldAllowSearch", true},
         {"orders", "CustomerID", "FldSrchOpr", "LIKE"}});
    start();
    // Order 2 is Harbour Provisions', and only that one.
    site::PageResponse r = get("orderslist.asp", {{"z1", "harbour"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Harbour Provisions"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("Alder &amp; Finch")));
    EXPECT_FALSE(r.body.contains(QLatin1String("Blue Mill Foods")));
    // A value of the link field itself finds nothing: the search is by the name.
    r = get("orderslist.asp", {{"z1", "2"}});
    // The absence below means something only if the page ran to its end; a failed page would not
    // show the name either.
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(r.body.contains(QLatin1String("Harbour Provisions")));
}

// Posts directly to the add page, so the strength check is proved on the server without any script
// of the form taking part.
TEST_F(FieldSettings, AWeakPasswordIsRefusedByTheServer)
{
    set({{"employees", "Password", "FldEditTag", "PASSWORD"},
         {"employees", "Password", "FldCheckPwdStrength", true}});
    start();
    // Counts anew at each call, so the same lambda gives the number before and after the posts.
    const auto employees = [this] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM employees")).toInt();
    };
    const int before = employees();
    // The refused ones fail in different ways: short1A mixes three kinds of character but has only
    // 7, alllowercase has 12 but of a single kind. The two taken have 11 and 13 characters and
    // three kinds each, the last with hyphens in place of digits.
    struct {
        const char* password;
        bool taken;
    } cases[] = {{"short1A", false},
                 {"alllowercase", false},
                 {"lowerAnd123", true},
                 {"Mixed-Case-Pw", true}};
    int n = 0;
    for (const auto& c : cases) {
        // Gives user1 to user4, so no case depends on whether an earlier one stored the same
        // login.
        const QString login = QStringLiteral("user%1").arg(++n);
        const site::PageResponse r = post(
            "employeesadd.asp", {{"x0", "Berg"}, {"x1", "Ola"}, {"x3", login}, {"x4", c.password}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status == 302, c.taken) << c.password << "\n" << r.body.toStdString();
        // The message must appear exactly when the password is refused, which ties the refusal to
        // its strength and not to another field of the form.
        EXPECT_EQ(r.body.contains(QLatin1String("Password is too weak - Password")), !c.taken)
            << c.password;
    }
    // Two of the four cases are taken, and the refused ones must leave no row behind.
    EXPECT_EQ(employees(), before + 2);
}

// Checks the filtering of the editor's HTML at both ends: when a posted text is stored, and again
// when a stored text is shown.
TEST_F(FieldSettings, TheHtmlEditorsTextKeepsOnlyTheSafeTags)
{
    set({{"customers", "Notes", "FldEditTag", "TEXTAREA"},
         {"customers", "Notes", "FldTAEditor", true}});
    start();
    // One sample for each treatment: an event attribute on a kept tag, a kept tag without
    // attributes, links with a script address and with a web address, a script element, and an
    // image.
    const char* typed =
        "<p onclick=\"x()\">Good <b>bold</b> <a href=\"javascript:alert(1)\">bad</a> "
        "<a href=\"https://example.com/\">ok</a></p><script>alert(2)</script><img src=x onerror=y>";
    site::PageResponse r = post("customersadd.asp", {{"x0", "Html Ltd"}, {"x6", typed}});
    EXPECT_PAGE_RAN(r);
    // Stops the test here on failure, because the next step reads the row this post was to create.
    ASSERT_EQ(r.status, 302) << r.body.toStdString();
    const QString stored =
        scalar(QStringLiteral("SELECT Notes FROM customers WHERE CompanyName = 'Html Ltd'"))
            .toString();
    // The paragraph loses its onclick, the first link keeps its tag but not its href, and the
    // second gains a rel attribute. The script tags go while their content stays as plain text,
    // and the image vanishes altogether.
    EXPECT_EQ(stored,
              QStringLiteral("<p>Good <b>bold</b> <a>bad</a> <a href=\"https://example.com/\" "
                             "rel=\"nofollow noopener\">ok</a></p>alert(2)"));
    // The view shows it as HTML, and a text that reached the database otherwise is cleaned too.
    QSqlQuery q(m_db);
    // Writes past the form, so the stored text still has its iframe and a bare less-than sign when
    // the view reads it.
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE customers SET Notes = '<i>x</i><iframe "
                                      "src=\"e\"></iframe> 1 < 2' WHERE CustomerID = 1")));
    r = get("customersview.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    // The italic tag survives as markup, the iframe is dropped, and the sign that opens no tag is
    // escaped to &lt;.
    EXPECT_TRUE(r.body.contains(QLatin1String("<i>x</i> 1 &lt; 2"))) << r.body.toStdString();
    EXPECT_FALSE(r.body.contains(QLatin1String("<iframe")));
}

// Takes one form through three posts: too many files, a file of a type not allowed, and two files
// that fit. The first two must store nothing, so all three can use the same company name.
TEST_F(FieldSettings, SeveralFilesAreSavedWithTheFactsOfTheFirstInOtherFields)
{
    // The customer's notes hold its pictures; the city, the phone and the country take the first
    // one's type, width and size. Resizing needs the server's imaging component: without it the
    // picture is kept as it came.
    set({{"customers", "Notes", "FldEditTag", "FILE"},
         {"customers", "Notes", "FldUploadFolder", "\"uploads/\""},
         {"customers", "Notes", "FldUploadMultiple", true},
         {"customers", "Notes", "FldMaxFileCount", 2},
         {"customers", "Notes", "FldAllowedFileExt", "png,jpg"},
         {"customers", "Notes", "FldFileTypeFld", "City"},
         {"customers", "Notes", "FldFileWidthFld", "Phone"},
         {"customers", "Notes", "FldFileSizeFld", "Country"},
         {"customers", "Notes", "FldResizeImage", true},
         {"customers", "Notes", "FldResizeWidth", 2}});
    // Leaves City off the add form while Phone and Country stay on it, so the file's facts are
    // tried on a field of either sort. It also moves the numbering: Notes is x6 on the full form
    // and x5 here, the name the uploads below use.
    field("customers", "City")->SetProperty(QStringLiteral("FldAdd"), false);
    start();
    expectSiteCompiles();
    // The two pictures differ only in their dimensions. Type and size are equal, so it is the
    // width, 3 against 640, that tells which of them the facts were taken from.
    const QByteArray first = pngOf(3, 2);
    const QByteArray second = pngOf(640, 480);

    // Three files are one too many.
    site::PageResponse r = upload("customersadd.asp", {{"x0", "Pictures Ltd"}},
                                  {{"x5", "a.png", "image/png", first},
                                   {"x5", "b.png", "image/png", second},
                                   {"x5", "c.png", "image/png", second}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Too many files (at most 2) - Notes")))
        << r.body.toStdString();
    // The demo starts with four customers, and a refused upload must not add a fifth.
    EXPECT_EQ(customerCount(), 4);

    // Each file's type is checked.
    r = upload("customersadd.asp", {{"x0", "Pictures Ltd"}},
               {{"x5", "a.png", "image/png", first}, {"x5", "run.asp", "text/plain", "<% x %>"}});
    // Only png and jpg are allowed. The valid a.png does not carry run.asp along: one file of a
    // wrong type refuses the whole record.
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_EQ(customerCount(), 4);

    // Two files are exactly the limit of FldMaxFileCount, so the bound itself is allowed.
    r = upload("customersadd.asp", {{"x0", "Pictures Ltd"}},
               {{"x5", "a.png", "image/png", first}, {"x5", "b.png", "image/png", second}});
    EXPECT_PAGE_RAN(r);
    ASSERT_EQ(r.status, 302) << r.body.toStdString();
    QSqlQuery q(m_db);
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT Notes, City, Phone, Country FROM customers WHERE CompanyName = 'Pictures Ltd'")));
    ASSERT_TRUE(q.next());
    // The names share one field, joined by a comma in the order the files were posted.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("a.png,b.png"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("image/png"));
    // The width of a.png as it arrived. It is above the resize width of 2, so the value would
    // differ had the picture been resized.
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("3"));
    // The size in bytes as text: 29 for a picture from pngOf().
    EXPECT_EQ(q.value(3).toString(), QString::number(first.size()));
    for (const char* name : {"a.png", "b.png"}) {
        // The folder setting is relative to the site's demo folder, and both files keep the names
        // they were sent with.
        QFile saved(webRoot() + QStringLiteral("/demo/uploads/") + QLatin1String(name));
        EXPECT_TRUE(saved.exists()) << name;
    }
}

// FldParentFld1 names the field of the order that is followed, and FldFilterFld1 the column of
// employees compared with it. A posted employee must therefore belong to the posted customer, not
// merely exist.
TEST_F(FieldSettings, ADependentLookupTakesOnlyAValueOfItsParents)
{
    // The employee of an order follows its customer: an employee whose ReportsTo is the
    // customer's number (the demo's data, for the test's sake).
    set(customerLookup("orders", "CustomerID", "SELECT"));
    set({{"orders", "EmployeeID", "FldEditTag", "SELECT"},
         {"orders", "EmployeeID", "FldLookupType", "Table"},
         {"orders", "EmployeeID", "FldLinkTableName", "employees"},
         {"orders", "EmployeeID", "FldLinkFld", "EmployeeID"},
         {"orders", "EmployeeID", "FldLinkDispFld1", "LastName"},
         {"orders", "EmployeeID", "FldParentFld1", "CustomerID"},
         {"orders", "EmployeeID", "FldFilterFld1", "ReportsTo"},
         {"orders", "EmployeeID", "FldDependentLookup", true}});
    start();
    expectSiteCompiles();
    const auto orders = [this] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt();
    };
    const int before = orders();
    // Employee 1 does not report to number 1, so the pair is refused. The second post changes only
    // the employee, to 3, and is taken, which shows that the pairing decides.
    site::PageResponse r = post("ordersadd.asp", {{"x0", "1"}, {"x1", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - EmployeeID")))
        << r.body.toStdString();
    EXPECT_EQ(orders(), before);
    r = post("ordersadd.asp", {{"x0", "1"}, {"x1", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(orders(), before + 1);
}

// Turns many settings on together, several on the same field, to catch generated code that clashes
// only in combination. Both lookups read customers, and Email is a file input on forms but an
// image in the view. No page is requested here: compiling is the whole check, so what the pages
// show is left to the other tests.
TEST_F(FieldSettings, EveryPageCompilesWithTheFieldSettingsOn)
{
    set(customerLookup("orders", "CustomerID", "CHECKBOX"));
    set(customerLookup("orders", "EmployeeID", "SELECT"));
    set({{"orders", "CustomerID", "FldModalLookup", true},
         {"orders", "CustomerID", "FldAllowSort", true},
         {"orders", "CustomerID", "FldAllowSearch", true},
         {"orders", "CustomerID", "FldHrefFld", "EmployeeID"},
         {"orders", "CustomerID", "FldTooltipFld", "Freight"},
         {"orders", "CustomerID", "FldTooltipWidth", 300},
         {"orders", "EmployeeID", "FldUseDropdown", true},
         {"orders", "EmployeeID", "FldDropdownWidth", 150},
         {"orders", "EmployeeID", "FldParentFld1", "CustomerID"},
         {"orders", "EmployeeID", "FldFilterFld1", "CustomerID"},
         {"orders", "EmployeeID", "FldDependentLookup", true},
         {"employees", "Password", "FldEditTag", "PASSWORD"},
         {"employees", "Password", "FldCheckPwdStrength", true},
         {"employees", "Password", "FldGenPwd", true},
         {"customers", "Notes", "FldEditTag", "TEXTAREA"},
         {"customers", "Notes", "FldTAEditor", true},
         {"customers", "Email", "FldEditTag", "FILE"},
         {"customers", "Email", "FldUploadFolder", "\"uploads/\""},
         {"customers", "Email", "FldViewTag", "IMAGE"},
         {"customers", "Email", "FldViewResizeImage", true},
         {"customers", "Email", "FldUploadMultiple", true},
         {"customers", "Email", "FldMaxFileCount", 3},
         {"customers", "Email", "FldFileSizeFld", "Phone"},
         {"customers", "Email", "FldFileNameFld", "Country"},
         {"customers", "Email", "FldResizeImage", true},
         {"customers", "Email", "FldResizeWidth", 200},
         {"customers", "Email", "FldResizeHeight", 100}});
    start();
    expectSiteCompiles();
}

// A setting that names an unknown field must end the generation with a message giving the setting,
// the field it is on, the table and the unknown name.
TEST_F(FieldSettings, AFileFactFieldThatTheTableLacksIsAnErrorLineAndNoPage)
{
    set({{"customers", "Notes", "FldEditTag", "FILE"},
         {"customers", "Notes", "FldUploadFolder", "\"uploads/\""},
         {"customers", "Notes", "FldFileSizeFld", "NoSuchField"}});
    // Calls generate() itself instead of start(), because the failure is the expected result and
    // its exit code and output are what is examined.
    const NodeRun run = generate();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(QLatin1String(
        "The setting FldFileSizeFld of customers.Notes names no field of customers: NoSuchField")))
        << run.output.toStdString();
    // Neither the add page, where the file would be chosen, nor the list page may be written: the
    // error holds back more than the page that has the upload.
    EXPECT_FALSE(QFile::exists(webRoot() + QStringLiteral("/demo/customersadd.asp")));
    EXPECT_FALSE(QFile::exists(webRoot() + QStringLiteral("/demo/customerslist.asp")));
}
