// Reports and custom files of the demo, added through the engine as the workbench's commands
// add them, generated and run: groups, summaries and order against the demo's own data, and
// the custom file's content with and without the site's common files.

#include "site/DemoPages.h"

#include "engine/BVPCode.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace brimvale;
using namespace brimvale::test;

namespace
{

// Adds reports and custom files to the demo project, has the site generated and its pages run, and
// compares what the pages show with figures read by SQL from the same data. The helpers change the
// project held by the engine, so a test makes its changes before start() and requests pages after
// it. The test of refused file names calls generate() instead and checks the exit code and the
// files under the web root. texts() cuts ordered lists out of a page and column() reads them from
// the database, so comparing the two checks values and order together.
class ReportPages : public DemoLogin
{
protected:
    // A report over `source` listing every field, as Add Report leaves it.
    BVPTablePtr addReport(const char* name, const char* source)
    {
        // The ASSERT macros need a function returning void, so a failed add is only recorded here;
        // the tests that go on to use the returned pointer check it themselves.
        EXPECT_TRUE(m_engine->AddTable(QString::fromLatin1(name), QString::fromLatin1(source)))
            << m_engine->LastError().toStdString();
        return table(name);
    }
    // A custom file as Add File leaves it, with its content as its Page_Load event.
    BVPTablePtr addCustomFile(const char* name, bool includeFiles, const QString& content,
                              const char* folder = "")
    {
        // A custom file has no source: the null string stands where addReport names a table or
        // view, and the type set below marks the entry as custom.
        EXPECT_TRUE(m_engine->AddTable(QString::fromLatin1(name), QString()))
            << m_engine->LastError().toStdString();
        BVPTablePtr file = table(name);
        if (!file)
            return file;
        file->SetTblCustomType(QStringLiteral("custom"));
        file->SetTblIncludeFiles(includeFiles);
        file->SetTblOutputFolder(QString::fromLatin1(folder));
        code("Server", "Page_Load", "custom", name, content);
        return file;
    }
    void code(const char* scriptType, const char* name, const char* id, const char* object,
              const QString& text)
    {
        // A fatal failure leaves only this helper, not the calling test. It still keeps the next
        // line from using an entry that was never added, since Code() looks it up by the same keys
        // that AddCode took.
        ASSERT_TRUE(project()->AddCode(scriptType, "Table", name, id, object, ""));
        project()->Code(scriptType, "Table", name, id, object, "")->SetCode(text);
    }
    static BVPFieldPtr fieldOf(const BVPTablePtr& t, const char* name)
    {
        return t->Fields()->Item(QString::fromLatin1(name));
    }
    static void groupBy(const BVPTablePtr& t, const char* name, int level, const char* dir,
                        bool summary)
    {
        const BVPFieldPtr f = fieldOf(t, name);
        ASSERT_TRUE(f) << name;
        f->SetFldGroupBy(level);
        // sortBy writes this same sort type, so a field has one direction: if both helpers are
        // called for one field, the later call decides it.
        f->SetFldSortType(QString::fromLatin1(dir));
        f->SetFldGroupShowSummary(summary);
    }
    static void sortBy(const BVPTablePtr& t, const char* name, int level, const char* dir)
    {
        const BVPFieldPtr f = fieldOf(t, name);
        ASSERT_TRUE(f) << name;
        f->SetFldSortOrder(level);
        f->SetFldSortType(QString::fromLatin1(dir));
    }

    // The texts of a page's elements of one class, in page order.
    static QStringList texts(const QString& body, const QString& pattern)
    {
        QStringList out;
        // Only the first capturing group is kept, so a pattern needs exactly the wanted text in
        // its first parentheses and (?:...) for others before it. A page without a match gives an
        // empty list.
        QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(body);
        while (it.hasNext())
            out << it.next().captured(1);
        return out;
    }
    QStringList column(const QString& sql)
    {
        // Expects one text value such as "3,2,1", which becomes three strings, so the values
        // themselves must hold no comma. An empty result gives a list of one empty string, which
        // does not equal the empty list texts() returns for no match.
        return scalar(sql).toString().split(QLatin1Char(','));
    }
    // A figure as the page shows it.
    static QString shown(const QVariant& v) { return QString::number(v.toDouble(), 'g', 15); }
};

// The detail rows' first cells, the group headers and the summaries of a report page.
const char* const DetailFirstCell = "<tr class=\"hv-report-detail\"><td>([^<]*)</td>";
// Matches headers of the first group level only. The greedy part before the colon runs to the last
// ": " in the cell, so "OrderID: 3" yields "3", and a value that itself holds ": " would be cut.
// Entities stay as they are, since only "<" ends the capture.
const char* const GroupHeader = "hv-report-group-1\"><td[^>]*>[^<]*: ([^<]*)</td>";
// Group and grand summaries use the same span, so the captured list holds the groups' figures in
// page order and then the grand figure, if the report shows one.
const char* const SumValue = "<span class=\"hv-report-sum\">Sum: ([^<]*)</span>";
const char* const AvgValue = "<span class=\"hv-report-avg\">Avg: ([^<]*)</span>";
const char* const MaxValue = "<span class=\"hv-report-max\">Max: ([^<]*)</span>";

} // namespace

TEST_F(ReportPages, AReportGroupsTheSourceRecordsAndSumsEachGroup)
{
    // Order lines grouped by order, each order's lines by product, the last first.
    BVPTablePtr report = addReport("linesreport", "orderdetails");
    ASSERT_TRUE(report);
    report->SetTblCaption(QStringLiteral("Lines <by> order"));
    groupBy(report, "OrderID", 1, "ASC", true);
    sortBy(report, "ProductID", 1, "DESC");
    fieldOf(report, "Quantity")->SetFldReportSum(true);
    fieldOf(report, "Quantity")->SetFldReportMax(true);
    fieldOf(report, "UnitPrice")->SetFldReportAvg(true);
    fieldOf(report, "Discount")->SetFldList(false);
    // A custom field of the report: its expression over the source's columns.
    ASSERT_TRUE(m_engine->AddCustomField(QStringLiteral("linesreport"), QStringLiteral("Amount"),
                                         QStringLiteral("UnitPrice * Quantity")));
    code("Server", "Page_Load", "report", "linesreport", "Response.Write \"<p>report loaded</p>\"");
    code("Client", "Startup Script", "report", "linesreport", "hvReportStarted();");
    start();
    expectSiteCompiles();

    site::PageResponse r = get("linesreportrpt.asp");
    EXPECT_PAGE_RAN(r);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("<h1>Lines &lt;by&gt; order</h1>")));
    EXPECT_TRUE(r.body.contains(QLatin1String("<p>report loaded</p>")));
    EXPECT_TRUE(r.body.contains(QLatin1String("hvReportStarted();")));
    // The grouping field heads its groups and is no detail column; a field left off the list
    // is not shown.
    EXPECT_FALSE(r.body.contains(QLatin1String("<th>OrderID</th>")));
    EXPECT_FALSE(r.body.contains(QLatin1String("<th>Discount</th>")));
    EXPECT_TRUE(r.body.contains(QLatin1String("<th>Amount</th>")));
    // OrderID heads the groups and Discount is off the list, so three cells stand before Amount in
    // a detail row. The pattern skips them without capturing and takes the fourth. Listing another
    // field ahead of Amount would shift this count.
    EXPECT_EQ(texts(r.body, "<tr class=\"hv-report-detail\">(?:<td>[^<]*</td>){3}<td>([^<]*)</td>"),
              column("SELECT group_concat(a) FROM (SELECT UnitPrice * Quantity AS a FROM "
                     "orderdetails ORDER BY OrderID, ProductID DESC)"));

    EXPECT_EQ(texts(r.body, GroupHeader),
              column("SELECT group_concat(OrderID) FROM "
                     "(SELECT DISTINCT OrderID FROM orderdetails ORDER BY OrderID)"));
    EXPECT_EQ(texts(r.body, DetailFirstCell),
              column("SELECT group_concat(ProductID) FROM "
                     "(SELECT ProductID FROM orderdetails ORDER BY OrderID, ProductID DESC)"));

    // One summary per order, then the grand summary.
    QStringList sums, maxima, averages;
    for (int order = 1; order <= 4; ++order) {
        const QString where = QStringLiteral(" FROM orderdetails WHERE OrderID = %1").arg(order);
        // shown() writes up to 15 significant digits without trailing zeros, so 30.0 becomes "30"
        // and 12.50 becomes "12.5", and the rounding noise of a binary sum such as 0.1 + 0.2
        // disappears.
        sums << shown(scalar(QStringLiteral("SELECT SUM(Quantity)") + where));
        maxima << shown(scalar(QStringLiteral("SELECT MAX(Quantity)") + where));
        averages << shown(scalar(QStringLiteral("SELECT AVG(UnitPrice)") + where));
    }
    sums << shown(scalar(QStringLiteral("SELECT SUM(Quantity) FROM orderdetails")));
    maxima << shown(scalar(QStringLiteral("SELECT MAX(Quantity) FROM orderdetails")));
    // The grand average is taken over all lines, not over the orders' averages. One line at 2 and
    // two lines averaging 5 give 12 / 3 = 4, where averaging the averages would give 3.5.
    averages << shown(scalar(QStringLiteral("SELECT AVG(UnitPrice) FROM orderdetails")));
    EXPECT_EQ(texts(r.body, SumValue), sums);
    EXPECT_EQ(texts(r.body, MaxValue), maxima);
    EXPECT_EQ(texts(r.body, AvgValue), averages);
    EXPECT_TRUE(r.body.contains(QLatin1String("Grand Summary (6 records)")));
    // This and the next check cover both forms of the count: "records" for an order of two lines,
    // "record" for an order of one.
    EXPECT_TRUE(r.body.contains(QLatin1String("Summary for OrderID = 3 (2 records)")));
    EXPECT_TRUE(r.body.contains(QLatin1String("Summary for OrderID = 2 (1 record)")));
}

TEST_F(ReportPages, SummaryOnlyLeavesTheDetailRowsOutAndFollowsTheGroupsDirection)
{
    // Orders by customer, the last customer first, the freight summed; no grand summary.
    BVPTablePtr report = addReport("freightreport", "orders");
    ASSERT_TRUE(report);
    groupBy(report, "CustomerID", 1, "DESC", true);
    fieldOf(report, "Freight")->SetFldReportSum(true);
    // Turns off the detail rows alone; the group headers and their sums are still expected below.
    report->SetTblShowDetailSummary(false);
    // The first test gets a grand summary without asking for one, so it has to be turned off here.
    // The expected sums then end with the last customer, with no total after them.
    report->SetTblShowGrandSummary(false);
    start();

    site::PageResponse r = get("freightreportrpt.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(r.body.contains(QLatin1String("hv-report-detail")));
    EXPECT_FALSE(r.body.contains(QLatin1String("Grand Summary")));
    EXPECT_EQ(texts(r.body, GroupHeader),
              column("SELECT group_concat(CustomerID) FROM "
                     "(SELECT DISTINCT CustomerID FROM orders ORDER BY CustomerID DESC)"));
    QStringList sums;
    // The customer keys go into the WHERE clause without quotes, which works only while CustomerID
    // is numeric.
    for (const QString& customer :
         column("SELECT group_concat(CustomerID) FROM "
                "(SELECT DISTINCT CustomerID FROM orders ORDER BY CustomerID DESC)"))
        sums << shown(scalar(QStringLiteral("SELECT SUM(Freight) FROM orders WHERE CustomerID = ") +
                             customer));
    EXPECT_EQ(texts(r.body, SumValue), sums);
}

TEST_F(ReportPages, AReportOverAViewNeedsTheReportsListPermission)
{
    BVPTablePtr report = addReport("shippedreport", "orderlist");
    ASSERT_TRUE(report);
    groupBy(report, "CompanyName", 1, "ASC", false);
    report->SetProperty(QStringLiteral("TblSecurity"),
                        QStringLiteral("0,\"Default\",0;1,\"Clerk\",8"));
    withAccounts("Use Table");
    start();

    // Without a login the page redirects to the login page, which is given a return address. The
    // same request is repeated after the login and must then answer 200.
    site::PageResponse r = get("shippedreportrpt.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_TRUE(r.location.startsWith(QLatin1String("login.asp?return=")))
        << r.location.toStdString();

    r = login("chidi", "demo-chidi");
    EXPECT_EQ(r.status, 302);
    r = get("shippedreportrpt.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    // Company names escaped; a group without a summary has no summary row; the grand summary
    // counts every record of the view.
    EXPECT_EQ(texts(r.body, GroupHeader),
              QStringList({"Alder &amp; Finch", "Blue Mill Foods", "Harbour Provisions",
                           "North Quay Traders"}));
    // The grand line reads "Grand Summary (", so this search does not hit it and finds group
    // summaries only.
    EXPECT_FALSE(r.body.contains(QLatin1String("Summary for")));
    EXPECT_TRUE(r.body.contains(
        QStringLiteral("Grand Summary (%1 records)")
            .arg(scalar(QStringLiteral("SELECT COUNT(*) FROM orderlist")).toInt())));
}

TEST_F(ReportPages, ACustomFileRunsItsContentInTheSiteLayoutOrOnABarePage)
{
    // (a custom file's code may call every shared routine: the file includes all their groups)
    addCustomFile("about.asp", true,
                  QStringLiteral("Response.Write \"<p>\" & hv_Html(\"Tea & <cake>\") & \"</p>\" & "
                                 "hv_Truncate(\"abcdef\", 3)"),
                  "extras");
    table("about.asp")->SetTblCaption(QStringLiteral("About us"));
    addCustomFile("ping.asp", false, QStringLiteral("Response.Write \"pong\""));
    addReport("linesreport", "orderdetails");
    start();
    expectSiteCompiles();

    site::PageResponse r = get("extras/about.asp");
    EXPECT_PAGE_RAN(r);
    // hv_Html turns "&", "<" and ">" into entities, and hv_Truncate cuts "abcdef" to three
    // characters and adds the dots.
    EXPECT_TRUE(r.body.contains(QLatin1String("<p>Tea &amp; &lt;cake&gt;</p>abc...")));
    EXPECT_TRUE(r.body.contains(QLatin1String("<h1>About us</h1>")));
    // The site's layout, with the menu linking the report and both files.
    site::PageResponse list = get("customerslist.asp");
    EXPECT_PAGE_RAN(list);
    for (const char* link :
         {"href=\"linesreportrpt.asp\"", "href=\"extras/about.asp\"", "href=\"ping.asp\""}) {
        EXPECT_TRUE(list.body.contains(QLatin1String(link))) << link;
        // about.asp lies one folder down, so its menu links must climb first: href="ping.asp" on
        // the list page is href="../ping.asp" here.
        EXPECT_TRUE(r.body.contains(QString::fromLatin1(link).replace("href=\"", "href=\"../")))
            << link;
    }

    r = get("ping.asp");
    EXPECT_PAGE_RAN(r);
    // The whole body is compared, not searched, so any layout around the content would fail the
    // test. Only white space at the ends is ignored.
    EXPECT_EQ(r.body.trimmed(), QStringLiteral("pong"));
}

TEST_F(ReportPages, ACustomFileThatIsNoPlainFileNameOrTakesAnotherFilesNameIsNotWritten)
{
    // The three names cover a subfolder, a path leading out of the site's folder, and the name of
    // a page the site has itself.
    for (const char* name : {"sub/evil.asp", "../evil.asp", "default.asp"}) {
        SCOPED_TRACE(name);
        addCustomFile(name, false, QStringLiteral("Response.Write \"evil content\""));
        const NodeRun run = generate();
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.output.contains(QLatin1String("Error: "))) << run.output.toStdString();
        // The site lies in the demo folder under the web root, so "../evil.asp" would land
        // directly in the web root, which the next check looks at.
        EXPECT_FALSE(QFileInfo::exists(webRoot() + QStringLiteral("/demo/sub/evil.asp")));
        EXPECT_FALSE(QFileInfo::exists(webRoot() + QStringLiteral("/evil.asp")));
        EXPECT_FALSE(page("default.asp").contains(QLatin1String("evil content")));
        EXPECT_FALSE(page("default.asp").contains(QLatin1String("evil.asp\"")));
        // Without this removal the next round's generation could fail because of the previous name
        // and prove nothing about its own.
        project()->Database()->Tables()->Remove(QString::fromLatin1(name));
    }
}

TEST_F(ReportPages, TheReportsWordsAreTheSitesLanguage)
{
    BVPTablePtr report = addReport("linesreport", "orderdetails");
    ASSERT_TRUE(report);
    groupBy(report, "OrderID", 1, "ASC", true);
    fieldOf(report, "Quantity")->SetFldReportSum(true);
    report->SetTblShowGrandSummary(true);
    project()->SetLanguageFiles(QStringLiteral("english.xml,german.xml"));
    project()->SetDefaultLanguage(QStringLiteral("german.xml"));
    // With two languages listed but the choice between them turned off, the page must use the
    // default one.
    project()->SetMultiLanguage(false);
    start();

    const site::PageResponse r = get("linesreportrpt.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QStringLiteral("Gesamtsumme (6 Datens&#228;tze)")) ||
                r.body.contains(QStringLiteral("Gesamtsumme (6 Datensätze)")))
        << r.body.toStdString();
    // The text stops after the "f", so the check does not depend on whether a following umlaut is
    // written as a character or as an entity.
    EXPECT_TRUE(r.body.contains(QStringLiteral("Zusammenfassung f")));
    EXPECT_TRUE(r.body.contains(QLatin1String("<span class=\"hv-report-sum\">Summe: ")));
    EXPECT_FALSE(r.body.contains(QLatin1String("Grand Summary")));
}
