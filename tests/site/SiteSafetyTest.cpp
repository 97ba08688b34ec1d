// The generated site is safe by default: uploads, passwords, rights, forged requests, numbers
// out of range and NOT NULL fields, each shown by running the demo's pages.

#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using namespace brimvale;
using namespace brimvale::test;

namespace
{

// Hashes the UTF-8 bytes of the text and gives the digest as lower-case hex. Results are compared
// with the Password column as plain strings and are written into it, so both the encoding and the
// letter case of the hex must match what the site stores.
QString md5Hex(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Gives an empty string when the file cannot be opened, so a contains() check on a missing
// web.config fails as an ordinary expectation.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Every page of the demo, with the settings of these tests on, compiles.
class SiteSafety : public DemoLogin
{
protected:
    // The customer's notes are an uploaded file kept in "uploads/".
    void notesAsUpload(const char* allowed)
    {
        // Changes the project's own field, so it has to run before start(), as its callers do.
        auto notes = field("customers", "Notes");
        notes->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("FILE"));
        notes->SetProperty(QStringLiteral("FldAllowedFileExt"), QString::fromLatin1(allowed));
        // The value carries its own double quotes, unlike AuditTrailFolder in the audit log test,
        // which is set to a bare name.
        notes->SetProperty(QStringLiteral("FldUploadFolder"), QStringLiteral("\"uploads/\""));
    }

    // Posts the customer add form with the company name in x0 and a file in x6, the box of the
    // Notes field. The request is built by hand because it needs the uploads list beside the form
    // values.
    site::PageResponse upload(const QString& company, const QString& fileName,
                              const QByteArray& data)
    {
        // A post without its token is answered with 403, which would hide the upload message a
        // test looks for. The add page is fetched first when no token is held yet.
        if (formToken().isEmpty())
            get("customersadd.asp");
        site::PageRequest request;
        request.method = QStringLiteral("POST");
        // The request goes straight to the runner, so the page needs its "demo/" folder here,
        // while get() and post() are given the bare page name.
        request.page = QStringLiteral("demo/customersadd.asp");
        request.form = withToken({{"x0", company}});
        // The content type sent is the same for each file, so a test that expects one name taken
        // and another refused is decided by the name, not by what the browser claims.
        request.uploads = {
            {QStringLiteral("x6"), fileName, QStringLiteral("application/octet-stream"), data}};
        return m_runner->run(request);
    }

    // toInt() turns a missing row or a NULL into 0, which is also the "Default" level. A check for
    // 0 therefore means something only for an employee known to exist; the tests use number 3,
    // first seen at level 1.
    int employeeLevel(int id)
    {
        return scalar(
                   QStringLiteral("SELECT UserLevel FROM employees WHERE EmployeeID = %1").arg(id))
            .toInt();
    }

    // Clerks (level 1) may list, add and edit the employees.
    void clerksEditEmployees()
    {
        // This defines which levels exist, 0 and 1, and so which values the UserLevel box may
        // take. The same text is then set on the employees table, where it gives the rights on
        // that table.
        project()->Database()->SetUserLevels(QStringLiteral("0,\"Default\",0;1,\"Clerk\",13"));
        table("employees")
            ->SetProperty(QStringLiteral("TblSecurity"),
                          QStringLiteral("0,\"Default\",0;1,\"Clerk\",13"));
    }
};

// ---- Uploads

TEST_F(SiteSafety, ScriptUploadsAreRefusedWhateverTheAllowedTypesSay)
{
    // No allowed types at all (the default), then a list that names a script type.
    for (const char* allowed : {"", "asp,png"}) {
        // The first pass has an empty list, so the trace line is blank for it.
        SCOPED_TRACE(allowed);
        notesAsUpload(allowed);
        start();
        // Each name tries another way round a check of the last extension: capitals, a trailing
        // dot that Windows drops when it makes the file, and a script extension before a harmless
        // one. In the second pass png is on the list, yet run.asp.png must still fail for its
        // inner .asp.
        for (const char* name : {"run.asp", "RUN.ASP", "run.asp.", "run.asp.png", "web.config",
                                 "x.aspx", "x.cer", "x.shtml", "x.php"}) {
            SCOPED_TRACE(name);
            const site::PageResponse r = upload("Shell Script Ltd", name, "<% Response.Write 1 %>");
            EXPECT_PAGE_RAN(r);
            // A saved record is answered with a redirect (302), so a refusal shows as another
            // status together with the message on the page.
            EXPECT_NE(r.status, 302);
            EXPECT_TRUE(r.body.contains(QLatin1String("File type is not allowed")))
                << r.body.toStdString();
            EXPECT_TRUE(r.savedFiles.isEmpty()) << r.savedFiles.join(", ").toStdString();
        }
        // The demo starts with four customers. Nine refused posts must leave four, which shows
        // that the record is held back along with its file.
        EXPECT_EQ(customerCount(), 4);
    }
    expectSiteCompiles();
}

// Checks the two halves of the protection: the rules in the folder's web.config, and the name
// under which a file arrives there.
TEST_F(SiteSafety, AnUploadIsSavedUnderASafeNameInAFolderThatRunsNothing)
{
    notesAsUpload("");
    start();
    // The folder's rules come with the site: files are read, never run.
    const QString rules = fileText(webRoot() + QStringLiteral("/demo/uploads/web.config"));
    EXPECT_TRUE(rules.contains(QLatin1String("<handlers accessPolicy=\"Read\" />")))
        << rules.toStdString();
    // A second rule beside the handlers: request filtering turns away an .asp address by its
    // extension.
    EXPECT_TRUE(rules.contains(QLatin1String("<add fileExtension=\".asp\" allowed=\"false\" />")));

    // The name brings a path, a semicolon and two spaces. The "..\..\" part is dropped and the
    // other three characters become underscores, so "my report;v2 .txt" ends as
    // "my_report_v2_.txt".
    const site::PageResponse r = upload("Odd Names Ltd", "..\\..\\my report;v2 .txt", "notes");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    const QString saved =
        scalar(QStringLiteral("SELECT Notes FROM customers WHERE CompanyName = 'Odd Names Ltd'"))
            .toString();
    EXPECT_EQ(saved, QStringLiteral("my_report_v2_.txt"));
    // The column holds the bare file name without its folder, so the folder is put in front here.
    // Finding the file there also shows that the "..\" steps did not move it elsewhere.
    EXPECT_TRUE(QFile::exists(webRoot() + QStringLiteral("/demo/uploads/") + saved));
}

// A name longer than a server's folder takes is refused with a message before anything is
// saved; a long one within it is saved under its own name.
TEST_F(SiteSafety, AnUploadWhoseNameIsTooLongGetsAMessage)
{
    notesAsUpload("");
    start();
    // 201 is the first length over the limit of 200, and 256 is one more than the 255 that common
    // file systems take for a name.
    for (const int length : {201, 256, 300}) {
        SCOPED_TRACE(length);
        // The extension counts towards the length: 197 letters and the four characters of ".txt"
        // make 201.
        const QByteArray name = QByteArray(length - 4, 'n') + ".txt";
        const site::PageResponse r = upload("Long Names Ltd", name.constData(), "notes");
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        EXPECT_TRUE(
            r.body.contains(QLatin1String("File name is too long (at most 200 characters)")))
            << r.body.toStdString();
        EXPECT_TRUE(r.savedFiles.isEmpty()) << r.savedFiles.join(", ").toStdString();
    }
    // Counted before the next upload, which does add a customer under the same company name.
    EXPECT_EQ(customerCount(), 4);
    // 196 letters and ".txt" make exactly 200, the longest name that is still taken.
    const QByteArray name = QByteArray(196, 'n') + ".txt";
    const site::PageResponse r = upload("Long Names Ltd", name.constData(), "notes");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_TRUE(
        QFile::exists(webRoot() + QStringLiteral("/demo/uploads/") + QString::fromLatin1(name)));
}

// An upload's name is read as the UTF-8 the browser sends: its letters of any script are kept,
// its length is counted in characters (not bytes), and the characters that turn a name's
// direction are no letters; a file of no bytes is no upload.
TEST_F(SiteSafety, AnUploadsNameKeepsItsLettersAndIsMeasuredInCharacters)
{
    notesAsUpload("");
    start();
    // (244 bytes: more than 200, fewer than a Linux folder takes)
    const QString cyrillic = QString(120, QChar(0x0436)) + QStringLiteral(".txt");
    // The first name keeps its Latin, Greek and Chinese letters and loses just its two spaces to
    // underscores. The second has 124 characters, well under 200, though its bytes are over it. In
    // the third, U+202E would make "txt.doc" display as "cod.txt", hiding the real extension, so
    // it becomes an underscore.
    const struct {
        QString sent;
        QString saved;
    } cases[] = {
        {QStringLiteral("\u00dcberblick \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac "
                        "\u6771\u4eac.txt"),
         QStringLiteral("\u00dcberblick_\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac_"
                        "\u6771\u4eac.txt")},
        {cyrillic, cyrillic},
        {QStringLiteral("report\u202etxt.doc"), QStringLiteral("report_txt.doc")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent.toStdString());
        // A company name of its own for each case, "Script Names 1" and so on, lets the SELECT
        // below find the row of that case alone.
        const QString company = QStringLiteral("Script Names %1").arg(++n);
        const site::PageResponse r = upload(company, c.sent, "notes");
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
        EXPECT_EQ(
            scalar(
                QStringLiteral("SELECT Notes FROM customers WHERE CompanyName = '%1'").arg(company))
                .toString(),
            c.saved);
        EXPECT_TRUE(QFile::exists(webRoot() + QStringLiteral("/demo/uploads/") + c.saved));
    }
    // (a file of no bytes)
    const site::PageResponse r = upload("Empty File Ltd", "empty.txt", "");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    // The record itself is saved, as the 302 shows, but without a file. The Notes check below
    // accepts NULL as well as an empty text, since toString() gives an empty string for both.
    EXPECT_TRUE(r.savedFiles.isEmpty()) << r.savedFiles.join(", ").toStdString();
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT Notes FROM customers WHERE CompanyName = 'Empty File Ltd'"))
            .toString()
            .isEmpty());
}

// With no list on the field, the project's list decides, and it replaces the built-in one: png is
// taken by default in the next test but refused here.
TEST_F(SiteSafety, AFieldWithoutItsOwnTypesTakesTheProjectsAllowedTypes)
{
    notesAsUpload("");
    // The blank after the comma is part of the test: "jpg" must still be matched, and by the
    // upper-case "logo.JPG" too.
    project()->SetProperty(QStringLiteral("AllowedFileTypes"), QStringLiteral("gif, jpg"));
    start();
    site::PageResponse r = upload("Picture Ltd", "logo.png", "png");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("File type is not allowed"))) << r.body.toStdString();
    r = upload("Picture Ltd", "logo.JPG", "jpg");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    // Four demo customers and the one accepted upload make five; the refused png added none.
    EXPECT_EQ(customerCount(), 5);
}

// Walks through the three sources of allowed types in order of rank: the field's own list, then
// the project's, then the built-in set of pictures and documents.
TEST_F(SiteSafety, WithoutAllowedTypesAnUploadIsAPictureOrADocumentAndPagesOnlyByTheFieldsOwnList)
{
    struct Case {
        const char* own;     // the field's allowed types
        const char* project; // the project's
        QStringList taken, refused;
    };
    // Row 1 has no list, so the built-in set applies. In row 2 the project's list shuts out pdf,
    // and svg stays refused although it is named there. In row 3 the field's own list admits svg
    // and html, and png is refused because the list replaces the built-in set.
    const Case cases[] = {
        {"",
         "",
         {"logo.png", "scan.JPG", "report.pdf", "sheet.xlsx", "letter.docx", "notes.txt"},
         {"page.html", "page.htm", "page.xhtml", "image.svg", "data.xml", "app.js", "tool.zip"}},
        {"", "svg, png", {"logo.png"}, {"image.svg", "report.pdf"}},
        {"svg, html", "", {"image.svg", "page.html"}, {"logo.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.own) + " / " + c.project);
        notesAsUpload(c.own);
        project()->SetProperty(QStringLiteral("AllowedFileTypes"), QString::fromLatin1(c.project));
        start();
        // Read after start(), so the checks below hold whatever number of customers the earlier
        // rows of the table left behind.
        const int before = customerCount();
        // The refused names go first, so the unchanged count can be checked before the accepted
        // ones raise it.
        for (const QString& name : c.refused) {
            const site::PageResponse r = upload("Upload Ltd", name, "<svg/>");
            EXPECT_PAGE_RAN(r);
            EXPECT_TRUE(r.body.contains(QLatin1String("File type is not allowed")))
                << name.toStdString();
            EXPECT_TRUE(r.savedFiles.isEmpty()) << name.toStdString();
        }
        EXPECT_EQ(customerCount(), before);
        for (const QString& name : c.taken) {
            const site::PageResponse r = upload("Upload Ltd", name, "data");
            EXPECT_PAGE_RAN(r);
            EXPECT_EQ(r.status, 302) << name.toStdString() << r.body.toStdString();
        }
        // One new customer for each accepted name: the first row of the table adds six, the second
        // one and the third two.
        EXPECT_EQ(customerCount(), before + int(c.taken.size()));
    }
    // What the folder serves is read as the type it is sent as.
    EXPECT_TRUE(
        fileText(webRoot() + QStringLiteral("/demo/uploads/web.config"))
            .contains(QLatin1String("<add name=\"X-Content-Type-Options\" value=\"nosniff\" />")));
}

// ---- Every page

TEST_F(SiteSafety, EveryPageRefusesFramesAndSniffingAndACsvCellIsNeverAFormula)
{
    // Both settings are turned on for each table whose CSV export is read below: customers for
    // cells held as text, products for cells held as numbers.
    table("customers")->SetProperty(QStringLiteral("TblListPageExport"), true);
    table("customers")->SetProperty(QStringLiteral("TblExportCSV"), true);
    table("products")->SetProperty(QStringLiteral("TblListPageExport"), true);
    table("products")->SetProperty(QStringLiteral("TblExportCSV"), true);
    secure("Both");
    // These two are negative in number columns, while the "-12.5" below is put in a text column.
    // Both kinds have to come out unchanged.
    QSqlQuery(m_db).exec(QStringLiteral(
        "UPDATE products SET UnitsInStock = -7, UnitPrice = -2.5 WHERE ProductID = 1"));
    // The first four begin with =, +, - and @, the signs a spreadsheet reads as the start of a
    // formula. The names are pasted between single quotes in the SQL, so a name added here must
    // not contain one.
    for (const char* name :
         {"=HYPERLINK(\"http://evil.example\")", "+1+2", "-3+4", "@SUM(A1)", "-12.5"})
        QSqlQuery(m_db).exec(
            QStringLiteral("INSERT INTO customers (CompanyName, City) VALUES ('%1', '-')")
                .arg(QLatin1String(name)));
    ASSERT_EQ(login("root", "r00t-pw").status, 302);
    // The first entry is spelled std::pair because the list's element type is deduced from it; the
    // bare braces that follow are converted to that type. The last entry checks that an export
    // carries the headers as well as the pages do.
    for (const auto& [page, query] : {std::pair{"login.asp", NameValues{}},
                                      {"customerslist.asp", NameValues{}},
                                      {"customersview.asp", NameValues{{"k0", "1"}}},
                                      {"customerslist.asp", NameValues{{"export", "csv"}}}}) {
        SCOPED_TRACE(page);
        const site::PageResponse r = get(page, query);
        EXPECT_PAGE_RAN(r);
        const QString headers = r.headers.join('\n');
        EXPECT_TRUE(headers.contains(QLatin1String("X-Frame-Options: DENY")))
            << headers.toStdString();
        // Stated beside X-Frame-Options because browsers that know frame-ancestors follow it,
        // while older ones know just the other header.
        EXPECT_TRUE(headers.contains(QLatin1String("frame-ancestors 'none'")));
        EXPECT_TRUE(headers.contains(QLatin1String("X-Content-Type-Options: nosniff")));
    }
    // The guard is an apostrophe inside the quotes of the cell, before its first character. Quotes
    // within the value are doubled, so =HYPERLINK("...") is written as "'=HYPERLINK(""..."")".
    const QString csv = get("customerslist.asp", {{"export", "csv"}}).body;
    for (const char* cell : {"\"'=HYPERLINK(\"\"http://evil.example\"\")\"", "\"'+1+2\"",
                             "\"'-3+4\"", "\"'@SUM(A1)\""})
        EXPECT_TRUE(csv.contains(QLatin1String(cell))) << cell << "\n" << csv.toStdString();
    // An ordinary name gets no apostrophe, and its & is written as it is, not as an HTML entity.
    EXPECT_TRUE(csv.contains(QLatin1String("\"Alder & Finch\""))) << csv.toStdString();
    // (a negative number held as text is a number too)
    EXPECT_TRUE(csv.contains(QLatin1String("\"-12.5\""))) << csv.toStdString();
    EXPECT_FALSE(csv.contains(QLatin1String("'-12.5"))) << csv.toStdString();
    // A negative number is a number, not a formula: it stays as it is.
    const QString numbers = get("productslist.asp", {{"export", "csv"}}).body;
    for (const char* cell : {"\"-7\"", "\"-2.5\""})
        EXPECT_TRUE(numbers.contains(QLatin1String(cell))) << cell << "\n" << numbers.toStdString();
    // Wider than the two cells above: nowhere in the products export may an apostrophe stand
    // before a minus sign.
    EXPECT_FALSE(numbers.contains(QLatin1String("'-"))) << numbers.toStdString();
}

// The Excel export guards its cells as the CSV export does; a number, negative ones too, stays a
// number in both, whether the database hands it over as a number or as a text.
TEST_F(SiteSafety, AnExcelCellIsNeverAFormulaAndANumberStaysANumber)
{
    auto products = table("products");
    products->SetProperty(QStringLiteral("TblListPageExport"), true);
    products->SetProperty(QStringLiteral("TblExportCSV"), true);
    products->SetProperty(QStringLiteral("TblExportExcel"), true);
    // The order lines carry a ProductID, so they go before the products they point to. Afterwards
    // the table holds just the rows inserted below.
    ASSERT_TRUE(QSqlQuery(m_db).exec(QStringLiteral("DELETE FROM orderdetails")));
    ASSERT_TRUE(QSqlQuery(m_db).exec(QStringLiteral("DELETE FROM products")));
    // Every row also gets the price -2.5 and the stock -3, which supply those two entries of the
    // table below. The full-width = is written as three bytes in a literal of its own, because
    // "\x9d1" would be read as one longer hex escape. The names must contain no single quote,
    // since they are pasted into the SQL.
    for (const char* name :
         {"=HYPERLINK(\"http://evil.example\")", "+1+2", "-3+4", "@SUM(A1)", "-7", "-1.25", "-",
          "Plain", "\t=1+2", "\r=1+2", "\tTabbed", "\rReturned", "  =1+2", "\n@SUM(A1)",
          "\xef\xbc\x9d"
          "1+2",
          " -8", " Spaced"})
        ASSERT_TRUE(QSqlQuery(m_db).exec(
            QStringLiteral("INSERT INTO products (ProductName, UnitPrice, UnitsInStock) VALUES "
                           "('%1', -2.5, -3)")
                .arg(QString::fromUtf8(name))));
    // (a caption is a cell too)
    field("products", "UnitsInStock")
        ->SetProperty(QStringLiteral("FldCaption"), QStringLiteral("@Units"));
    start();
    const site::PageResponse excel = get("productslist.asp", {{"export", "excel"}});
    EXPECT_PAGE_RAN(excel);
    const site::PageResponse csv = get("productslist.asp", {{"export", "csv"}});
    EXPECT_PAGE_RAN(csv);
    // A minus sign alone is guarded, since it is no number, while "-7" and even " -8" are numbers
    // and stay. A leading tab or carriage return is enough for the guard, so "\tTabbed" gets one;
    // a leading blank is not, so " Spaced" is left alone.
    const struct {
        const char* stored;
        const char* written;
    } cells[] = {
        {"=HYPERLINK(\"http://evil.example\")", "'=HYPERLINK(\"http://evil.example\")"},
        {"+1+2", "'+1+2"},
        {"-3+4", "'-3+4"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-", "'-"},
        {"-7", "-7"},
        {"-1.25", "-1.25"},
        {"-2.5", "-2.5"},
        {"-3", "-3"},
        {"Plain", "Plain"},
        // A sheet starts a formula after a tab or a carriage return, drops leading blanks and
        // line breaks, and takes the full-width = for =.
        {"\t=1+2", "'\t=1+2"},
        {"\r=1+2", "'\r=1+2"},
        {"\tTabbed", "'\tTabbed"},
        {"\rReturned", "'\rReturned"},
        {"  =1+2", "'  =1+2"},
        {"\n@SUM(A1)", "'\n@SUM(A1)"},
        {"\xef\xbc\x9d"
         "1+2",
         "'\xef\xbc\x9d"
         "1+2"},
        {" -8", " -8"},
        {" Spaced", " Spaced"},
    };
    // The Excel export is an HTML table, so its cells are looked for between tags and with HTML
    // escapes.
    const QString& sheet = excel.body;
    // Either spelling of the apostrophe is accepted, as itself or as &#39;, since both show the
    // same character in the sheet.
    EXPECT_TRUE(sheet.contains(QLatin1String("<th>'@Units</th>")) ||
                sheet.contains(QLatin1String("<th>&#39;@Units</th>")))
        << sheet.toStdString();
    EXPECT_TRUE(csv.body.contains(QLatin1String("\"'@Units\""))) << csv.body.toStdString();
    for (const auto& c : cells) {
        SCOPED_TRACE(c.stored);
        const QString written = QString::fromUtf8(c.written);
        // toHtmlEscaped() escapes <, >, & and the double quote but leaves the apostrophe, hence
        // the second form with &#39;. The tags on both sides make the match cover the whole cell,
        // so a guarded '-7 does not pass for -7.
        EXPECT_TRUE(sheet.contains(QStringLiteral("<td>") + written.toHtmlEscaped() + "</td>") ||
                    sheet.contains(QStringLiteral("<td>") +
                                   written.toHtmlEscaped().replace('\'', "&#39;") + "</td>"))
            << sheet.toStdString();
        // The value is copied first because replace() changes the string it is called on. Quotes
        // are doubled and the cell is wrapped in quotes, which again ties the match to the whole
        // cell.
        EXPECT_TRUE(csv.body.contains(QLatin1Char('"') +
                                      QString(written).replace('"', QLatin1String("\"\"")) +
                                      QLatin1Char('"')))
            << csv.body.toStdString();
    }
}

// ---- Passwords

TEST_F(SiteSafety, APasswordInTheWrongCaseIsRefused)
{
    // Letter case counts even where the project leaves "case sensitive" off.
    project()->SetProperty(QStringLiteral("PasswordCaseSensitive"), false);
    secure("Both");
    // Two sources of accounts are tried: chidi is a row of employees, while root can also sign in
    // with the "Hard Code" setting used in the logout test.
    for (const auto& [name, password] :
         {std::pair{"root", "R00T-PW"}, {"chidi", "DEMO-CHIDI"}, {"chidi", "Demo-chidi"}}) {
        SCOPED_TRACE(password);
        const site::PageResponse r = login(name, password);
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        // Checks the session as well as the answer. This holds because the correct logins come
        // after the loop; once one has succeeded, the session would already say "login".
        EXPECT_NE(m_runner->sessionText(QStringLiteral("hv_Status")), QStringLiteral("login"));
    }
    EXPECT_EQ(login("root", "r00t-pw").status, 302);
    EXPECT_EQ(login("chidi", "demo-chidi").status, 302);
    expectSiteCompiles();
}

// Follows one account through its life with hashing on: made on the add page, looked for on the
// pages that might show its password, edited without and then with a new password, and signed in
// at the end.
TEST_F(SiteSafety, AHashedAccountMadeOnTheAddPageSignsInAndItsPasswordIsNeverShown)
{
    project()->SetProperty(QStringLiteral("PasswordEncryption"), true);
    table("employees")->SetProperty(QStringLiteral("TblExportCSV"), true);
    table("employees")->SetProperty(QStringLiteral("TblListPageExport"), true);
    // Puts the column on the list on purpose, so that the list page and its export have a password
    // they could give away.
    field("employees", "Password")->SetProperty(QStringLiteral("FldList"), true);
    secure("Both");
    // An account hashed as the site always hashed them still signs in.
    ASSERT_TRUE(QSqlQuery(m_db).exec(QStringLiteral("UPDATE employees SET Password = '%1' WHERE "
                                                    "LoginName = 'chidi'")
                                         .arg(md5Hex(QStringLiteral("demo-chidi")))));
    EXPECT_EQ(login("chidi", "demo-chidi").status, 302);

    // From here on the pages are used as root, until ola signs in at the end.
    ASSERT_EQ(login("root", "r00t-pw").status, 302);
    site::PageResponse r = get("employeesadd.asp");
    EXPECT_PAGE_RAN(r);
    // The box is drawn as a password input with an empty value.
    EXPECT_TRUE(
        r.body.contains(QLatin1String("<input type=\"password\" id=\"x4\" name=\"x4\" value=\"\"")))
        << r.body.toStdString();
    r = post("employeesadd.asp",
             {{"x0", "Berg"}, {"x1", "Ola"}, {"x3", "ola"}, {"x4", "Fjord-Pw9"}, {"x5", "1"}});
    EXPECT_PAGE_RAN(r);
    ASSERT_EQ(r.status, 302) << r.body.toStdString();
    const QString stored =
        scalar(QStringLiteral("SELECT Password FROM employees WHERE LoginName = 'ola'")).toString();
    // The column holds the plain MD5 hex of what was typed, the same form as the hash written for
    // chidi above.
    EXPECT_EQ(stored, md5Hex(QStringLiteral("Fjord-Pw9")));
    // The database gives out the number, so it is read back here to serve as the key of the view
    // and edit pages.
    const QString id =
        scalar(QStringLiteral("SELECT EmployeeID FROM employees WHERE LoginName = 'ola'"))
            .toString();

    // The password shows nowhere: not on the view, list or edit page, not in an export.
    for (const auto& [page, query] : {std::pair{"employeesview.asp", NameValues{{"k0", id}}},
                                      {"employeeslist.asp", NameValues{}},
                                      {"employeeslist.asp", NameValues{{"export", "csv"}}},
                                      {"employeesedit.asp", NameValues{{"k0", id}}}}) {
        SCOPED_TRACE(page);
        r = get(page, query);
        EXPECT_PAGE_RAN(r);
        // Neither form may appear: not the stored hash, and not the text that was typed.
        EXPECT_FALSE(r.body.contains(stored)) << r.body.toStdString();
        EXPECT_FALSE(r.body.contains(QLatin1String("Fjord-Pw9")));
    }

    // An edit with the password box left empty keeps it; a new one is hashed too.
    r = post("employeesedit.asp",
             {{"k0", id}, {"x0", "Berg"}, {"x1", "Ola"}, {"x3", "ola"}, {"x4", ""}, {"x5", "1"}},
             {{"k0", id}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    // Had the empty box been hashed like a typed password, the column would now hold the MD5 of an
    // empty text instead of the earlier value.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT Password FROM employees WHERE LoginName = 'ola'")).toString(),
        stored);
    r = post("employeesedit.asp",
             {{"k0", id},
              {"x0", "Berg"},
              {"x1", "Ola"},
              {"x3", "ola"},
              {"x4", "Second-Pw"},
              {"x5", "1"}},
             {{"k0", id}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();

    // The old password must fail and the new one work, which shows that the second edit replaced
    // the hash and was itself hashed.
    EXPECT_NE(login("ola", "Fjord-Pw9").status, 302);
    EXPECT_EQ(login("ola", "Second-Pw").status, 302);
    // The session was root's until now, so the name shows that the login really changed the user.
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_UserName")), QStringLiteral("ola"));
    expectSiteCompiles();
}

// ---- Rights

TEST_F(SiteSafety, OnlyTheAdministratorSetsAUserLevelAndOnlyToADefinedOne)
{
    clerksEditEmployees();
    secure("Both");
    // chidi serves as the clerk here, with the list, add and edit rights given above.
    ASSERT_EQ(login("chidi", "demo-chidi").status, 302);
    site::PageResponse r = get("employeesedit.asp", {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    // x5 is the UserLevel box. It is left out of a clerk's form, but a post can still name it, so
    // the next steps send it anyway.
    EXPECT_FALSE(r.body.contains(QLatin1String("name=\"x5\""))) << r.body.toStdString();

    // A clerk's post of a level is refused, on edit and on add.
    r = post("employeesedit.asp",
             {{"k0", "3"}, {"x0", "Moreau"}, {"x1", "Lucie"}, {"x3", "lucie"}, {"x5", "-1"}},
             {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    // The value -1 is not among the defined levels either, yet the message is about the right to
    // set a level, not about the value.
    EXPECT_TRUE(r.body.contains(QLatin1String("Only the administrator can set UserLevel.")))
        << r.body.toStdString();
    EXPECT_EQ(employeeLevel(3), 1);
    r = post("employeesadd.asp",
             {{"x0", "Ny"}, {"x1", "Boss"}, {"x3", "boss"}, {"x4", "pw-boss"}, {"x5", "-1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    // No row gives an invalid QVariant, which shows that the whole new account was refused, not
    // just its level.
    EXPECT_FALSE(
        scalar(QStringLiteral("SELECT 1 FROM employees WHERE LoginName = 'boss'")).isValid());

    // A clerk's edit without the level leaves it as it is.
    r = post("employeesedit.asp",
             {{"k0", "3"}, {"x0", "Moreau"}, {"x1", "Lucie M"}, {"x3", "lucie"}}, {{"k0", "3"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    // A box missing from the post must not be read as an empty level: that could turn Lucie's 1
    // into 0.
    EXPECT_EQ(employeeLevel(3), 1);

    // Nor does a clerk take over an administrator's account by its password.
    r = get("employeesedit.asp", {{"k0", "1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 403);
    r = post("employeesedit.asp",
             {{"k0", "1"}, {"x0", "Lindqvist"}, {"x1", "Anna"}, {"x3", "admin"}, {"x4", "taken"}},
             {{"k0", "1"}});
    // The post is refused on its own account, not just the page that leads to it, since a form can
    // be sent without opening the page first.
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT Password FROM employees WHERE EmployeeID = 1")).toString(),
        QStringLiteral("demo-admin"));

    // The administrator sets a level the project defines, and no other.
    ASSERT_EQ(login("root", "r00t-pw").status, 302);
    // Three ways to be wrong: a whole number that is no defined level, a number with a fraction,
    // and twenty digits, more than a 64-bit integer holds.
    for (const char* level : {"7", "1.5", "99999999999999999999"}) {
        SCOPED_TRACE(level);
        r = post("employeesedit.asp",
                 {{"k0", "3"}, {"x0", "Moreau"}, {"x1", "Lucie"}, {"x3", "lucie"}, {"x5", level}},
                 {{"k0", "3"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - UserLevel")))
            << r.body.toStdString();
        EXPECT_EQ(employeeLevel(3), 1);
    }
    // Level 0 is defined, so the same form with this value is taken. That shows the refusals above
    // came from the level and not from another box.
    r = post("employeesedit.asp",
             {{"k0", "3"}, {"x0", "Moreau"}, {"x1", "Lucie"}, {"x3", "lucie"}, {"x5", "0"}},
             {{"k0", "3"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(employeeLevel(3), 0);
    expectSiteCompiles();
}

// ---- Forged requests

TEST_F(SiteSafety, APostWithoutItsTokenIsRefusedAndChangesNothing)
{
    start();
    get("customerslist.asp");
    // First no token at all, then one that is made up. Add, edit and delete must each refuse both,
    // since each of them changes data.
    for (const QString& token : {QString(), QStringLiteral("0123456789abcdef")}) {
        SCOPED_TRACE(token.toStdString());
        NameValues form{{"x0", "Forged Ltd"}};
        if (!token.isEmpty())
            form.append({QStringLiteral("hv_token"), token});
        site::PageResponse r = postForged("customersadd.asp", form);
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 403);
        r = postForged("customersedit.asp", {{"k0", "1"}, {"x0", "Forged Ltd"}}, {{"k0", "1"}});
        EXPECT_EQ(r.status, 403);
        r = postForged("customersdelete.asp", {{"k0", "1"}}, {{"k0", "1"}});
        EXPECT_EQ(r.status, 403);
    }
    // Neither an added nor a deleted record can hide in this count alone, so the name of customer
    // 1 is compared as well.
    EXPECT_EQ(customerCount(), 4);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CompanyName FROM customers WHERE CustomerID = 1")).toString(),
        QStringLiteral("Alder & Finch"));

    // The page's own form carries the token, and its post is taken.
    const site::PageResponse page = get("customersadd.asp");
    // The token in the page has to be the very one formToken() returns, or the post below would
    // prove nothing about the page's own form.
    EXPECT_TRUE(page.body.contains(QLatin1String("name=\"hv_token\" value=\"") + formToken()));
    EXPECT_EQ(post("customersadd.asp", {{"x0", "Real Ltd"}}).status, 302);
    EXPECT_EQ(customerCount(), 5);
}

TEST_F(SiteSafety, MultipleDeleteTakesTheTokenToo)
{
    table("customers")->SetProperty(QStringLiteral("TblMultiDelete"), true);
    start();
    const site::PageResponse list = get("customerslist.asp");
    EXPECT_PAGE_RAN(list);
    EXPECT_TRUE(list.body.contains(QLatin1String("name=\"hv_token\""))) << list.body.toStdString();
    // This post names the records in hv_key, with hv_multi set, instead of using the k0 of a
    // single delete, so its token check needs a test of its own.
    site::PageResponse r = postForged("customersdelete.asp", {{"hv_multi", "1"}, {"hv_key", "1"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(customerCount(), 4);
    freeOrders(QStringLiteral("CustomerID = 1"), true);
    // The same fields as the forged post, now with the token: customer 1 goes and three of the
    // four remain.
    r = post("customersdelete.asp", {{"hv_multi", "1"}, {"hv_key", "1"}});
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(customerCount(), 3);
}

TEST_F(SiteSafety, LogoutIsAPostAndALoginStartsAFreshSession)
{
    secure("Hard Code");
    // What the visitor's session held before the login is gone after it.
    get("login.asp");
    const QString before = formToken();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_EQ(login("root", "r00t-pw").status, 302);
    // A token handed out before the login must not stay good after it, so a new session has to
    // bring a new token.
    EXPECT_NE(formToken(), before);
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_Status")), QStringLiteral("login"));

    // A link (GET) or a forged post does not sign out; the page's own form does.
    site::PageResponse r = get("logout.asp");
    EXPECT_PAGE_RAN(r);
    // Opening the address just shows a form with a token. If a GET signed out, a link on another
    // site could do it.
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_Status")), QStringLiteral("login"));
    EXPECT_TRUE(r.body.contains(QLatin1String("name=\"hv_token\"")));
    r = postForged("logout.asp", {});
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_Status")), QStringLiteral("login"));
    r = get("customerslist.asp");
    EXPECT_TRUE(r.body.contains(QLatin1String("<form method=\"post\" action=\"logout.asp\"")))
        << r.body.toStdString();
    r = post("logout.asp", {});
    EXPECT_EQ(r.status, 302);
    EXPECT_NE(m_runner->sessionText(QStringLiteral("hv_Status")), QStringLiteral("login"));
    expectSiteCompiles();
}

// ---- Numbers

TEST_F(SiteSafety, ANumberOutsideItsTypesRangeGetsTheValidationMessage)
{
    table("customers")->SetProperty(QStringLiteral("TblBasicSearch"), true);
    // Key and name are both searched, so one search word is compared with a number column and a
    // text column in the same query.
    field("customers", "CustomerID")->SetProperty(QStringLiteral("FldBasicSearch"), true);
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldBasicSearch"), true);
    start();
    // Thirty digits, far beyond a 64-bit integer, so a plain conversion would overflow.
    const QString big = QStringLiteral("123456789012345678901234567890");
    for (const char* page : {"customersview.asp", "customersedit.asp", "customersdelete.asp"}) {
        SCOPED_TRACE(page);
        const site::PageResponse r = get(page, {{"k0", big}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 400);
        EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - CustomerID")))
            << r.body.toStdString();
    }
    // A search word too large for a number column finds nothing there, and no error.
    site::PageResponse r = get("customerslist.asp", {{"psearch", big}, {"psearchtype", "AND"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    // Too large for the key and found in no name, the word matches nothing, and the page still
    // answers normally with 200.
    EXPECT_TRUE(shownCompanies(r.body).isEmpty());

    // A form's whole number: too large, or no whole number at all.
    for (const QString& value :
         {big, QStringLiteral("2147483648"), QStringLiteral("-99999999999")}) {
        // 2147483648 is one more than the largest signed 32-bit integer, the nearest value that
        // must fail; the negative one lies below the smallest.
        SCOPED_TRACE(value.toStdString());
        r = post("ordersadd.asp", {{"x0", value}, {"x1", "1"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - CustomerID")))
            << r.body.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE CustomerID > 4")).toInt(),
              0);
    // The same form with an existing customer is taken, so the refusals above were due to the
    // number and not to x1.
    EXPECT_EQ(post("ordersadd.asp", {{"x0", "2"}, {"x1", "1"}}).status, 302);
    expectSiteCompiles();
}

// ---- Required fields and the list's order

TEST_F(SiteSafety, AnEmptyNotNullFieldIsRefusedBeforeTheDatabaseSeesIt)
{
    // CompanyName is NOT NULL in the database and not marked required in the project.
    start();
    // The star shows that the form already knows the rule, although the project does not mark the
    // field as required.
    site::PageResponse r = get("customersadd.asp");
    EXPECT_TRUE(r.body.contains(QLatin1String("CompanyName<span class=\"hv-required\">*</span>")))
        << r.body.toStdString();
    // Another box is filled in, so it is the missing company name that is refused and not a wholly
    // empty form.
    r = post("customersadd.asp", {{"x0", ""}, {"x1", "Nobody"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Please enter required field - CompanyName")))
        << r.body.toStdString();
    EXPECT_EQ(customerCount(), 4);
    r = post("customersedit.asp", {{"k0", "2"}, {"x0", ""}}, {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Please enter required field - CompanyName")));
    // The edit must leave the old name in place, neither emptied nor set to NULL.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CompanyName FROM customers WHERE CustomerID = 2")).toString(),
        QStringLiteral("Harbour Provisions"));
}

TEST_F(SiteSafety, AListWithoutASortIsInKeyOrder)
{
    // A record written last but first by its key: the list's first page shows it by its key.
    ASSERT_TRUE(QSqlQuery(m_db).exec(QStringLiteral(
        "INSERT INTO orderdetails (OrderID, ProductID, UnitPrice, Quantity, Discount) "
        "VALUES (1, 2, 10, 333, 0)")));
    // Two records to a page keep the first page so short that the new row appears there just when
    // the keys decide the order. Its quantity of 333 serves as the mark to look for.
    table("orderdetails")->SetProperty(QStringLiteral("TblRecPerPage"), 2);
    start();
    site::PageResponse r = get("orderdetailslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String(">333<"))) << r.body.toStdString();
    // With two to a page, start=7 opens the fourth page. Order 1 with product 2 belongs near the
    // front by its key, so it must not turn up this far back.
    r = get("orderdetailslist.asp", {{"start", "7"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(r.body.contains(QLatin1String(">333<"))) << r.body.toStdString();
}

// ---- The audit log

TEST_F(SiteSafety, TheAuditLogFolderIsNeverServed)
{
    table("customers")->SetProperty(QStringLiteral("TblAuditTrail"), true);
    project()->SetProperty(QStringLiteral("AuditTrailFolder"), QStringLiteral("logs"));
    start();
    // The folder's rules come with the site, and a folder the first entry makes gets them too.
    QDir logs(webRoot() + QStringLiteral("/demo/logs"));
    EXPECT_TRUE(fileText(logs.filePath(QStringLiteral("web.config")))
                    .contains(QLatin1String("<fileExtensions allowUnlisted=\"false\" />")));
    // The first pass uses the folder that came with the site. The second deletes it, so the post
    // has to make both the folder and its rules again.
    for (bool generated : {true, false}) {
        SCOPED_TRACE(generated);
        if (!generated) {
            // If the removal failed, the old web.config would still be there and the second pass
            // would show nothing, so the test stops here.
            ASSERT_TRUE(logs.removeRecursively());
        }
        EXPECT_EQ(post("customersadd.asp", {{"x0", "Logged Ltd"}}).status, 302);
        // In the second pass the earlier log went with the folder, so a file found here was
        // written by this post.
        EXPECT_FALSE(logs.entryList({QStringLiteral("audittrail_*.txt")}).isEmpty())
            << logs.entryList().join(", ").toStdString();
        const QString rules = fileText(logs.filePath(QStringLiteral("web.config")));
        EXPECT_TRUE(rules.contains(QLatin1String("<fileExtensions allowUnlisted=\"false\" />")))
            << rules.toStdString();
        // Stricter than the uploads folder, whose policy is "Read": visitors may fetch uploaded
        // files, but nothing in the log folder.
        EXPECT_TRUE(rules.contains(QLatin1String("<handlers accessPolicy=\"None\" />")));
    }
    expectSiteCompiles();
}
