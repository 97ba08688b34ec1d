/*
 * Builds ASP pages, either by generating a whole site or by writing small files into a temporary
 * folder, and checks what the site compiler reports about them. A report is read in a fixed order:
 * first its failure text, which must be empty, then its pages and its problems, so that an empty
 * problem list counts only when the check itself ran. Some tests expect no problem, others expect
 * a given first problem with its file, line and reason. One test goes on to run the compiled list
 * pages against a database, and the last starts the check as a separate program to see its exit
 * code and output.
 */
#include "generation/QtPrinters.h"
#include "site/DemoSite.h"
#include "site/PageRunner.h"
#include "site/SiteCompiler.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace brimvale;

// Adds nothing to the DemoSite fixture; it only gives the test below a suite name of its own.
class DemoSiteCompile : public test::DemoSite
{
};

TEST_F(DemoSiteCompile, EveryPageOfTheDemoCompiles)
{
    generateSite();
    const site::CompileReport report = site::CompileSite(webRoot());
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    // A lower bound, so new demo pages do not break the test, while a run that found few or no
    // pages cannot pass merely by having no problems to report.
    EXPECT_GE(report.pages.size(), 30);
    EXPECT_FALSE(report.pages.contains(QStringLiteral("demo/functions.asp")))
        << "an include is compiled with the pages that take it in";
    EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
}

namespace
{

// Creates the missing parent folders, then the file, whose bytes are flushed when f goes out of
// scope. The ASSERT needs a function returning void, and on failure it leaves only this helper:
// the calling test is marked as failed but carries on.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// Pages the check must refuse, each with the file and line it names.
TEST(SiteCompileCheck, RefusesWhatTheServerWouldRefuseAtItsLine)
{
    struct Case {
        const char* what;
        QByteArray page;
        const char* file;
        int line;
        const char* reason; // part of the reason, "" for any
    };
    const Case cases[] = {
        {"If without End If", "<html>\n<%\nIf 1 = 1 Then\n  x = 2\n%>\n</html>\n", "p.asp", 0, ""},
        {"unclosed string", "<p>a</p>\n<% Dim s\ns = \"abc\n%>\n", "p.asp", 3, ""},
        {"broken include", "<p>a</p>\n<!--#include file=\"missing.inc\"-->\n<% x = 1 %>\n", "p.asp",
         2, "include file not found: missing.inc"},
        {"a name declared twice, letter case ignored",
         "<% Dim hv_export %>\n<!--#include file=\"inc.asp\"-->\n", "inc.asp", 3,
         "Name redefined: 'hv_Export'"},
        {"a Sub called with parentheses and two arguments",
         "<% Sub Show(a, b)\nEnd Sub\nShow(1, 2) %>\n", "p.asp", 0, ""},
        {"two procedures of one name",
         "<%\nFunction Total(a)\nEnd Function\nSub TOTAL()\nEnd Sub\n%>\n", "p.asp", 4,
         "Name redefined: 'TOTAL'"},
        {"\"%>\" ends the script inside a string", "<% Dim s\ns = \"50%> off\" %>\n", "p.asp", 0,
         ""},
        // The engine compiles a call of a missing routine and fails only when the line runs: a
        // routine of a group of shared routines the page does not include.
        {"a shared routine of a group the page does not include",
         "<!--#include file=\"functions.asp\"-->\n<%\nIf False Then\n  hv_Export\n  hv_Import "
         "1\nEnd If\n%>\n",
         "p.asp", 5, "Name undefined: 'hv_Import'"},
        {"a shared variable, in a routine of an include",
         "<!--#include file=\"functions.asp\"-->\n<!--#include file=\"inc.asp\"-->\n", "inc.asp", 4,
         "Name undefined: 'HV_LOOKUPS'"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no page or include of an earlier case can satisfy this
        // one.
        QTemporaryDir dir;
        write(dir.filePath("p.asp"), c.page);
        write(dir.filePath("inc.asp"),
              "<%\n' shared\nSub hv_Export()\nHV_LOOKUPS = 1\nEnd Sub\n%>\n");
        write(dir.filePath("functions.asp"), "<%\nFunction hv_Str(v)\nEnd Function\n%>\n");
        write(dir.filePath("functions-more.asp"),
              "<%\nDim hv_lookups: hv_lookups = 0\nSub hv_Import(v)\nEnd Sub\n%>\n");
        // Only p.asp is handed over as a program; the other files count as far as it includes
        // them. A missing include must come back as a problem of the page, since the failure text
        // has to be empty for that case too.
        const site::CompileReport report =
            site::CompilePrograms({site::ReadAspPage(dir.path(), QStringLiteral("p.asp"))});
        ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
        ASSERT_FALSE(report.problems.isEmpty()) << c.what << ": compiled";
        // Only the first problem is compared, so the order of the report matters: a follow-up
        // error listed ahead of the real one would fail the case.
        const site::SiteProblem& p = report.problems.first();
        EXPECT_EQ(p.file, QLatin1String(c.file)) << c.what << ": " << report.text().toStdString();
        if (c.line > 0)
            EXPECT_EQ(p.line, c.line) << c.what << ": " << report.text().toStdString();
        EXPECT_TRUE(p.reason.contains(QLatin1String(c.reason)))
            << c.what << ": " << report.text().toStdString();
    }
}

TEST(SiteCompileCheck, KeepsWhatTheServerAccepts)
{
    // Each part of this page resembles something the check refuses. The name total is both a page
    // variable and a parameter, x is local to two procedures, and A is a Get and a Let. Under
    // Option Explicit, x and o are used undeclared at page level, which VBScript reports only when
    // the line runs. Site names stand where they are no reference, and hv_Later is called above
    // its definition.
    QTemporaryDir dir;
    // A class's member list, Option Explicit after the directive, names in other scopes,
    // property Get and Let of one name, and HTML with quotes and percent signs.
    write(dir.filePath("ok.asp"),
          "<%@ Language=\"VBScript\" %>\n<% Option Explicit %>\n<p class=\"a\">100% \"sure\"</p>\n"
          "<%\nClass Box\n  Private m_a, m_b\n  Public Property Get A()\n    A = m_a\n"
          "  End Property\n  Public Property Let A(v)\n    m_a = v\n  End Property\nEnd Class\n"
          "Dim total\nFunction Sum(total)\n  Dim x\n  Sum = total\nEnd Function\n"
          "Sub Show()\n  Dim x\nEnd Sub\n%>\n<%= Sum(1) %>\n"
          // site names in strings, comments and members, and one defined after its use
          "<% Session(\"hv_Status\") = \"\" ' hv_Gone\nx = o.hv_member\nhv_Later\n"
          "Sub hv_Later()\nEnd Sub\n%>\n");
    const site::CompileReport report = site::CompileSite(dir.path());
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    // Comparing the whole list shows that the page really was compiled, and that it is named
    // relative to the folder given.
    EXPECT_EQ(report.pages, QStringList{"ok.asp"});
    EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
}

// A database whose names hold quotes, brackets, markup, spaces, "%", "%>", letters beyond ASCII
// and words of the script language: its whole site compiles and its list page runs.
TEST(HostileNames, TheirSiteCompilesAndItsListPageRuns)
{
    REQUIRE_SQLITE_DRIVER();
    if (test::nodeProgram().isEmpty())
        BRIMVALE_MISSING_TOOL("node is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath("odd.db");
    // A doubled quote inside a quoted SQL name stands for one quote, so the first table's name
    // holds "A" in quotes and ends in the script tag. The second table and its columns are named
    // after VBScript keywords.
    test::OdbcEnvironment::runSql(file, QString::fromUtf8(R"sql(
CREATE TABLE "Kund ""A"" 'b' [c] <script>" (
  "Id" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Name %>" VARCHAR(40) NOT NULL,
  "Größe 100%" INTEGER,
  "End" VARCHAR(10), "Dim" VARCHAR(10), "Next" VARCHAR(10));
INSERT INTO "Kund ""A"" 'b' [c] <script>" ("Name %>", "Größe 100%", "End", "Dim", "Next")
  VALUES ('<b>Ärger</b> & "Co" %>', 42, 'e', 'd', 'n');
CREATE TABLE "End" ("Dim" INTEGER PRIMARY KEY, "Next" VARCHAR(5));
INSERT INTO "End" VALUES (1, 'x');
)sql"));
    BVP engine;
    engine.NewProject(QStringLiteral("odd"));
    ASSERT_TRUE(engine.ConnectDatabase(
        QString(), QStringLiteral("CONNECTIONSTRING"), QStringLiteral("db"), QString(), false,
        test::OdbcEnvironment::connectionString(file), QString(), QString(), QString(), QString(),
        QString(), QString(), QString(), QString(), QString()))
        << engine.LastError().toStdString();
    auto project = engine.Project();
    auto tables = project->Database()->Tables();
    // Switches on all page kinds for both tables and all their fields, so the odd names reach each
    // kind of generated page. This has to happen before the output files and the script are made.
    for (int i = 0; i < tables->Count(); ++i) {
        auto t = tables->Item(i);
        engine.LoadTable(t->TblName());
        for (const char* page :
             {"TblGen", "TblView", "TblAdd", "TblEdit", "TblDelete", "TblSearch"})
            t->SetProperty(QLatin1String(page), true);
        auto fields = t->Fields();
        for (int j = 0; j < fields->Count(); ++j)
            for (const char* page : {"FldList", "FldView", "FldAdd", "FldEdit", "FldSearch"})
                fields->Item(j)->SetProperty(QLatin1String(page), true);
    }
    engine.SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
    engine.SetUserFolder(dir.filePath("user"));
    project->SetTemplateFile(QStringLiteral(BRIMVALE_PROGRAM_DIR "/templates/brmv20180.zip"));
    project->SetApplicationRoot(dir.filePath("site"));
    project->SetDestinationFolder(dir.filePath("site/odd") + '/');
    // Generation takes three steps in this order: the engine updates its output files,
    // CreateScript returns the path of a script, and Node runs that script to write the site. Exit
    // code 0 is required before anything is compiled.
    ASSERT_TRUE(engine.UpdateOutputFiles()) << engine.LastError().toStdString();
    const QString script = engine.CreateScript();
    ASSERT_FALSE(script.isEmpty()) << engine.LastError().toStdString();
    const test::NodeRun run = test::runNode({script});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    const site::CompileReport report = site::CompileSite(dir.filePath("site"));
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_GE(report.pages.size(), 8);
    EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();

    QStringList lists;
    for (const QString& page : report.pages)
        if (page.endsWith(QLatin1String("list.asp")))
            lists << page;
    // One list page for each of the two tables; a name that broke the generated file name would
    // show up here.
    ASSERT_EQ(lists.size(), 2) << report.pages.join(", ").toStdString();
    site::PageRunner runner(dir.filePath("site"), test::OdbcEnvironment::connectionString(file));
    for (const QString& page : lists) {
        const site::PageResponse r = runner.get(page);
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 200) << page.toStdString();
        // The stored value begins with this text, so finding it unchanged would mean the data was
        // written without HTML escaping.
        EXPECT_FALSE(r.body.contains(QLatin1String("<b>Ärger"))) << "unescaped data";
        // The table's name ends in the script tag, so the tag directly followed by a quote is what
        // the raw name would leave at the end of an attribute. The tag alone proves nothing, as a
        // page may have scripts of its own.
        EXPECT_FALSE(r.body.contains(QLatin1String("<script>\""))) << "unescaped name";
    }
    // The checks above would also hold for a list without records, so this one asks for the
    // escaped value and the number 42 from the inserted row.
    const QString kund = runner.get(lists.filter(QStringLiteral("Kund")).value(0)).body;
    EXPECT_TRUE(kund.contains(QLatin1String("&lt;b&gt;")) && kund.contains(QLatin1String("42")))
        << kund.toStdString();
}

// Without Wine the check says so in one line and fails; it never passes quietly.
TEST(SiteCompileCheck, AMissingEngineIsOneLineAndAFailure)
{
    QTemporaryDir dir;
    write(dir.filePath("p.asp"), "<p>a</p>\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child's environment changes. Its PATH holds nothing but the test folder, so Wine
    // cannot be found there even on a machine that has it.
    env.insert(QStringLiteral("PATH"), dir.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRIMVALE_SITE_CHECK), {dir.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // Compares the entire error output, trimmed at its ends, so a second line or a stack of
    // messages would fail.
    EXPECT_EQ(err,
              QStringLiteral("wine was not found: the test command installs it (wine, wine64)"));
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}
