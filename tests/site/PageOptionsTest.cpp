/*
 * Checks how settings of the demo project, its tables and its fields show in the pages generated
 * from them. A test changes properties on the open project, calls start(), then sends requests
 * with get() or post() and compares status, headers, body and database with what the setting
 * should give. Settings have to be made before start(), since the pages come from the project as
 * it stands then. The fixture adds short setters and a way to open the project afresh, so that one
 * test can go through many settings without one reaching the next.
 */
#include "site/DemoPages.h"

#include "engine/BVPCode.h"
#include "engine/BVPProject.h"

#include <QSqlQuery>
#include <QXmlStreamReader>

#include <functional>

using namespace brimvale;
using namespace brimvale::test;

// The demo generated with one option of its list, view, add or start pages changed, each shown
// by a run of the page it changes.
class PageOptions : public DemoPages
{
public:
    using DemoPages::field;
    using DemoPages::project;
    using DemoPages::table;

    // The setting's name goes to SetProperty as a string, so the compiler does not catch a
    // misspelt one; it can show only as a page that did not change.
    void setTable(const char* name, const char* setting, const QVariant& value)
    {
        table(name)->SetProperty(QString::fromLatin1(setting), value);
    }
    // The customers take their page options from the project's global ones.
    void useGlobal() { setTable("customers", "TblOptionsUseGlobal", true); }
    void setProject(const char* setting, const QVariant& value)
    {
        project()->SetProperty(QString::fromLatin1(setting), value);
    }
    // The demo project as stored, opened again (the database as the earlier cases left it).
    void reopen()
    {
        // The assignment destroys the previous engine, so a project, table or field pointer taken
        // before reopen() must not be used after it.
        m_engine = std::make_unique<BVP>();
        m_engine->NewProject(QString());
        // An ASSERT in a helper returns from that helper only. The caller wraps reopen() in
        // ASSERT_NO_FATAL_FAILURE so that a failed opening ends the test instead of leaving it
        // without a project.
        ASSERT_TRUE(m_engine->OpenProject(m_dir.filePath("demo.bvp"), false));
        m_engine->SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
        m_engine->SetUserFolder(m_dir.filePath("user"));
        // The project object is a new one, so the template and both folders are given to it again
        // before start() can generate into the test's own directory.
        project()->SetTemplateFile(templatePackage());
        project()->SetDestinationFolder(destination());
        project()->SetApplicationRoot(m_dir.filePath("site"));
    }
    void serverEvent(const char* name, const char* id, const QString& text)
    {
        // AddCode makes the entry and Code finds it again, so both calls must name the same type,
        // event, id and table. The result of Code is dereferenced at once, which is why the adding
        // is asserted first.
        ASSERT_TRUE(project()->AddCode("Server", "Table", name, id, "customers", ""));
        project()->Code("Server", "Table", name, id, "customers", "")->SetCode(text);
    }
};

// One fixture runs all the rows, each from a freshly opened project. The rows only read pages, so
// the four demo customers stay as they are and literals such as k0=4 hold throughout.
TEST_F(PageOptions, EachOptionShowsOnThePageItChanges)
{
    // A row is filled by position, so a new member belongs at the end, with a default. Rows that
    // leave out status and location expect a plain 200 with no redirect; the redirecting rows give
    // 302 and the target.
    struct Case {
        const char* what;
        // The lambdas capture nothing and work on the fixture handed to them. They reach it
        // through a PageOptions reference, which is why that class names field, project and table
        // again in its public part.
        std::function<void(PageOptions&)> set;
        const char* page;
        NameValues query;
        QStringList shows;
        QStringList hides;
        int status = 200;
        const char* location = "";
    };
    // The text stops before the closing bracket of the tag, so further attributes, such as the
    // confirmation text, may follow without breaking the match.
    const QString inlineDelete = QStringLiteral(
        "<form method=\"post\" action=\"customersdelete.asp?k0=4\" class=\"hv-inline-delete\"");
    // The form repeats the key as a hidden field beside the one in its action, so record 4 is
    // named in the query and in the posted data.
    const QString keyField = QStringLiteral("<input type=\"hidden\" name=\"k0\" value=\"4\">");
    const QList<Case> cases = {
        {"no inline delete: the link opens the delete page",
         [](PageOptions&) {},
         "customerslist.asp",
         {},
         {QStringLiteral("href=\"customersdelete.asp?k0=4\"")},
         {QStringLiteral("hv-inline-delete")}},
        {"TblInlineDelete",
         [](PageOptions& t) { t.setTable("customers", "TblInlineDelete", true); },
         "customerslist.asp",
         {},
         {inlineDelete, keyField, QStringLiteral("data-hv-confirm=\"Delete this record?\""),
          QStringLiteral("name=\"hv_token\"")},
         {QStringLiteral("href=\"customersdelete.asp?k0=4\"")}},
        {"InlineDelete (global)",
         [](PageOptions& t) {
             // Both calls are needed: the first makes the table take its options from the project,
             // the second sets the option there. The table's own TblInlineDelete is left alone.
             t.useGlobal();
             t.setProject("InlineDelete", true);
         },
         "customerslist.asp",
         {},
         {inlineDelete, keyField},
         {}},
        {"TblInlineDelete under the global options, which do not compare it",
         [](PageOptions& t) {
             // The global InlineDelete is not set here, so the form can come only from the table's
             // own value, which has to count even though the table uses the global options.
             t.useGlobal();
             t.setTable("customers", "TblInlineDelete", true);
         },
         "customerslist.asp",
         {},
         {inlineDelete},
         {}},
        {"TblPagerBtnDropdown, previous and next",
         [](PageOptions& t) {
             // With two records a page, start=3 is the first record of page 2, hence the summary
             // "Page 2", and the Previous link goes back by two to start=1.
             t.setTable("customers", "TblRecPerPage", 2);
             t.setTable("customers", "TblPagerBtnDropdown", true);
         },
         "customerslist.asp",
         {{"start", "3"}},
         {QStringLiteral("<div class=\"hv-pager\"><details class=\"hv-pager-dropdown\"><summary "
                         "class=\"btn btn-default btn-sm\">Page 2 <span class=\"caret\"></span>"
                         "</summary><span class=\"hv-dropdown-menu\">"),
          QStringLiteral("href=\"?start=1\">Previous</a>")},
         {QStringLiteral("<p class=\"hv-pager\">")}},
        {"PagerButtonDropdown (global), numbered pages",
         [](PageOptions& t) {
             // Numbered links still carry a record number: with two a page, the link labelled 2
             // points to start=3. No start is asked for, so the summary says page 1.
             t.useGlobal();
             t.setProject("RecordsPerPage", 2);
             t.setProject("PagerStyle", 1);
             t.setProject("PagerButtonDropdown", true);
         },
         "customerslist.asp",
         {},
         {QStringLiteral("<details class=\"hv-pager-dropdown\"><summary class=\"btn btn-default "
                         "btn-sm\">Page 1 <span class=\"caret\"></span></summary>"),
          QStringLiteral("<a class=\"hv-page\" href=\"?start=3\">2</a>")},
         {}},
        {"TblViewPageExport",
         [](PageOptions& t) {
             // Allowing export on the view page is one setting and each format another. The links
             // must carry k0=2 along, or the export would lose its record; the ampersand is
             // expected escaped because it stands in an attribute.
             t.setTable("customers", "TblViewPageExport", true);
             t.setTable("customers", "TblExportCSV", true);
             t.setTable("customers", "TblExportPrint", true);
         },
         "customersview.asp",
         {{"k0", "2"}},
         {QStringLiteral("<a class=\"hv-export-csv\" href=\"?export=csv&amp;k0=2\">CSV</a>"),
          QStringLiteral("<a class=\"hv-export-print\" href=\"?export=print&amp;k0=2\">")},
         {}},
        {"ViewExport (global)",
         [](PageOptions& t) {
             // The same pair of settings at project level: one opens the view page to exports, the
             // other chooses the format.
             t.useGlobal();
             t.setProject("ViewExport", true);
             t.setProject("ExportXml", true);
         },
         "customersview.asp",
         {{"k0", "2"}},
         {QStringLiteral("href=\"?export=xml&amp;k0=2\">XML</a>")},
         {}},
        {"without view export the view page offers none",
         [](PageOptions& t) { t.setTable("customers", "TblExportCSV", true); },
         "customersview.asp",
         {{"k0", "2"}},
         {QStringLiteral("Harbour Provisions")},
         {QStringLiteral("hv-export")}},
        {"FldTitle",
         [](PageOptions& t) {
             // The title holds an apostrophe and double quotes, which would end the attribute
             // early if written as they are, so the page must hold them as entities.
             t.field("customers", "CompanyName")
                 ->SetProperty(QStringLiteral("FldTitle"), QStringLiteral("The firm's \"name\""));
         },
         "customersadd.asp",
         {},
         {QStringLiteral("name=\"x0\""),
          QStringLiteral("title=\"The firm&#39;s &quot;name&quot;\"")},
         {}},
        {"Charset and CodePage",
         [](PageOptions& t) {
             // The two are set as a matching pair. The text utf-8 must then be absent from the
             // whole body, not just from the meta element.
             t.project()->SetCharset(QStringLiteral("windows-1252"));
             t.project()->SetCodePage(1252);
         },
         "customerslist.asp",
         {},
         {QStringLiteral("<meta charset=\"windows-1252\">")},
         {QStringLiteral("utf-8")}},
        {"StartPage",
         [](PageOptions& t) { t.project()->SetStartPage(QStringLiteral(" orderslist.asp ")); },
         "default.asp",
         {},
         {},
         {},
         302,
         "orderslist.asp"},
        {"StartPage over the default table",
         [](PageOptions& t) {
             // The two settings would lead to different lists, so the location tells which one
             // wins: productslist.asp shows that the start page goes before the default table.
             t.setTable("customers", "TblDefault", true);
             t.project()->SetStartPage(QStringLiteral("productslist.asp"));
         },
         "default.asp",
         {},
         {},
         {},
         302,
         "productslist.asp"},
        {"the default table without a start page",
         [](PageOptions& t) { t.setTable("customers", "TblDefault", true); },
         "default.asp",
         {},
         {},
         {},
         302,
         "customerslist.asp"},
        {"a start page of default.asp itself is no redirect",
         [](PageOptions& t) { t.project()->SetStartPage(QStringLiteral("default.asp")); },
         "default.asp",
         {},
         {QStringLiteral("class=\"hv-start\"")},
         {}},
        {"Page_Load on the search page",
         [](PageOptions& t) {
             // The id is written without quotes so that the VBScript string around it needs no
             // doubled ones.
             t.serverEvent("Page_Load", "common",
                           QStringLiteral("Response.Write \"<p id=loaded>page loaded</p>\""));
         },
         "customerssearch.asp",
         {},
         {QStringLiteral("<p id=loaded>page loaded</p>")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening the stored project again drops the settings of the row before. Without it a
        // later row could pass, or fail, because of an earlier one.
        ASSERT_NO_FATAL_FAILURE(reopen());
        c.set(*this);
        ASSERT_NO_FATAL_FAILURE(start());
        const site::PageResponse r = get(c.page, c.query);
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        // The location is compared for plain pages too, where it must be empty, so an unexpected
        // redirect fails here as well as on the status.
        EXPECT_EQ(r.location, QLatin1String(c.location));
        for (const QString& text : c.shows)
            EXPECT_TRUE(r.body.contains(text)) << text.toStdString() << "\n"
                                               << r.body.toStdString();
        // These texts catch the other form of the option, such as the plain delete link still
        // standing beside the inline form.
        for (const QString& text : c.hides)
            EXPECT_FALSE(r.body.contains(text)) << text.toStdString();
    }
}

// Follows the inline form through: the list offers it, its post is answered with a redirect to the
// list, and the record is gone.
TEST_F(PageOptions, AnInlineDeleteRemovesTheRecordAndReturnsToTheList)
{
    setTable("customers", "TblInlineDelete", true);
    start();
    expectSiteCompiles();
    ASSERT_TRUE(get("customerslist.asp")
                    .body.contains(QLatin1String("action=\"customersdelete.asp?k0=4\"")));
    // The list's form posts the keys with the visit's token (the customer's orders go first:
    // the site keeps the database's foreign keys).
    freeOrders(QStringLiteral("CustomerID = 4"), true);
    // The key goes in twice, as form data and in the query, just as the form's action and its
    // hidden field send it.
    const site::PageResponse r = post("customersdelete.asp", {{"k0", "4"}}, {{"k0", "4"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(r.location, QLatin1String("customerslist.asp"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE CustomerID = 4")).toInt(),
              0);
    // Three of the four customers remain, so the delete took the one record and no other.
    EXPECT_EQ(customerCount(), 3);
}

TEST_F(PageOptions, TheViewPageExportsItsOwnRecordOnly)
{
    setTable("customers", "TblViewPageExport", true);
    // Four formats are switched on and Word is left out, which the last request of this test
    // relies on.
    for (const char* format : {"TblExportCSV", "TblExportXML", "TblExportPrint", "TblExportPDF"})
        setTable("customers", format, true);
    start();
    expectSiteCompiles();

    site::PageResponse r = get("customersview.asp", {{"k0", "2"}, {"export", "csv"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.contentType, QLatin1String("text/csv; charset=utf-8"));
    EXPECT_TRUE(r.body.contains(QLatin1String("\"Harbour Provisions\""))) << r.body.toStdString();
    // Alder belongs to another customer, so its absence shows that the export kept to the key. The
    // next check makes sure no page markup is mixed into the CSV.
    EXPECT_FALSE(r.body.contains(QLatin1String("Alder")));
    EXPECT_FALSE(r.body.contains(QLatin1String("<html")));

    r = get("customersview.asp", {{"k0", "3"}, {"export", "xml"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(">North Quay Traders</field>")))
        << r.body.toStdString();
    // Counting the row elements finds a second record whatever its name is.
    EXPECT_EQ(r.body.count(QLatin1String("<row>")), 1);

    r = get("customersview.asp", {{"k0", "3"}, {"export", "pdf"}});
    EXPECT_PAGE_RAN(r);
    // A PDF file begins with these four characters. On a failure just the first 200 characters are
    // printed, as the rest is hardly readable.
    EXPECT_TRUE(r.body.startsWith(QLatin1String("%PDF"))) << r.body.left(200).toStdString();

    // Printer friendly: the record without the site's frame, and the print dialog.
    r = get("customersview.asp", {{"k0", "3"}, {"export", "print"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("North Quay Traders")));
    EXPECT_TRUE(r.body.contains(QLatin1String("window.print()")));
    EXPECT_FALSE(r.body.contains(QLatin1String("<!DOCTYPE html>")));

    // A format not chosen is the plain page.
    r = get("customersview.asp", {{"k0", "3"}, {"export", "word"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("<!DOCTYPE html>")));
}

// An XML reader takes a carriage return written as it stands for a line feed: each value of an
// XML export reads back as the database holds it, its line breaks, tabs, markup and quotes too.
TEST_F(PageOptions, AnXmlExportReadsBackAsTheDatabaseHoldsIt)
{
    // This export comes from the list page, so it is the list's setting that opens it, not the
    // view page's.
    setTable("customers", "TblListPageExport", true);
    setTable("customers", "TblExportXML", true);
    // The text holds a CR LF pair, a lone CR, a lone LF and a tab. It also holds an entity already
    // written out, which must come back as the same five characters and not as a bare ampersand,
    // and characters of two and four UTF-8 bytes.
    const QString stored = QString::fromUtf8(
        "one\r\ntwo\rthree\nfour\tfive <b>&amp;</b> \"q\" 'a' \xc3\xa9 \xf0\x9f\x8e\x89");
    QSqlQuery update(m_db);
    ASSERT_TRUE(
        update.prepare(QStringLiteral("UPDATE customers SET City = ? WHERE CustomerID = 3")));
    // Binding the value keeps its quotes and line breaks out of the SQL text, so the database gets
    // the string unchanged.
    update.addBindValue(stored);
    ASSERT_TRUE(update.exec());
    start();
    const site::PageResponse r = get("customerslist.asp", {{"export", "xml"}});
    EXPECT_PAGE_RAN(r);
    QXmlStreamReader xml(r.body);
    QStringList cities;
    // The reader also reports its end after a parse error, so the loop cannot hang on malformed
    // XML; hasError() below tells a broken document from a complete one.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("field") &&
            xml.attributes().value(QLatin1String("name")) == QLatin1String("City"))
            cities << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // One City is expected for each customer, so a field dropped from the export is noticed even
    // where its value is not the one under test.
    EXPECT_EQ(cities.size(), customerCount());
    EXPECT_TRUE(cities.contains(stored)) << cities.join(u'|').toStdString();
}

TEST_F(PageOptions, ThePagesAnswerInTheProjectsCodePageAndCharset)
{
    // The charset and code page a project is given, then the content type and code page its pages
    // have to answer with.
    struct Case {
        const char* charset;
        int codePage;
        const char* contentType;
        int answered;
    };
    // A code page of 0 is the charset's (also in another letter case, as a typed charset
    // stores it), and no charset the code page's; neither is UTF-8.
    const Case cases[] = {
        {"", 0, "text/html; charset=utf-8", 65001},
        {"windows-1252", 1252, "text/html; charset=windows-1252", 1252},
        {"UTF-8", 0, "text/html; charset=UTF-8", 65001},
        {"iso-8859-2", 0, "text/html; charset=iso-8859-2", 28592},
        {"", 1251, "text/html; charset=windows-1251", 1251},
    };
    // The project is not reopened between rows. That is enough because each row sets both the
    // charset and the code page, leaving nothing of the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        SCOPED_TRACE(c.codePage);
        project()->SetCharset(QString::fromLatin1(c.charset));
        project()->SetCodePage(c.codePage);
        start();
        // The setting has to reach pages of different kinds, so a list, the start page and a
        // search page are asked in turn.
        for (const char* page : {"customerslist.asp", "default.asp", "customerssearch.asp"}) {
            SCOPED_TRACE(page);
            const site::PageResponse r = get(page);
            EXPECT_PAGE_RAN(r);
            EXPECT_EQ(r.contentType, QLatin1String(c.contentType));
            EXPECT_EQ(r.codePage, c.answered);
        }
    }
    // A charset that is no charset name cannot reach the pages' markup.
    project()->SetCharset(QStringLiteral("utf-8\"><script>"));
    // The generator is run directly, as its exit code and message are what is tested here: the
    // quote and bracket would close the meta attribute, so the run must end with an error instead
    // of writing pages.
    const NodeRun run = generate();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(QLatin1String("is not a charset name")))
        << run.output.toStdString();
}
