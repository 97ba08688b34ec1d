/*
 * Runs the generated demo site request by request and checks both what the pages answer and what
 * they leave in the database and on disk. Tests change the project first, then call start(), or
 * secure() where a login is wanted, and send requests that share one visit, so a session or form
 * token from one request serves the next. Some write a small ASP page of their own into the site's
 * demo folder after start(), to try the database layer and the harness itself. Many counts rest on
 * the demo's four customers, so a test that adds or deletes records reckons from there.
 */
#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace brimvale;
using namespace brimvale::test;

// The simplest round: no settings changed, all four customers on one list page with their contact
// names.
TEST_F(DemoPages, TheCustomerListShowsTheDemosCustomers)
{
    start();
    const site::PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(shownCompanies(r.body).size(), 4) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains(QLatin1String("Mara Alder")));
}

TEST_F(DemoPages, TheListPagesSortsByAColumnAndSearchesQuickly)
{
    // The page size, the kind of sorting and the quick search are set on the table, while the
    // column must also be marked for sorting and for searching. All of it goes in before start().
    table("customers")->SetProperty(QStringLiteral("TblRecPerPage"), 2);
    table("customers")->SetProperty(QStringLiteral("TblSortType"), 1);
    table("customers")->SetProperty(QStringLiteral("TblBasicSearch"), true);
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldSort"), true);
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldBasicSearch"), true);
    start();

    // Paging: two a page, in the database's order.
    site::PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    // shownCompanies gives the names as they stand in the markup, so the ampersand is compared in
    // its escaped form.
    EXPECT_EQ(shownCompanies(r.body), QStringList({"Alder &amp; Finch", "Harbour Provisions"}));
    // The start parameter counts records, not pages: with two a page, the second page begins at
    // record 3.
    r = get("customerslist.asp", {{"start", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownCompanies(r.body), QStringList({"North Quay Traders", "Blue Mill Foods"}));

    // Sorted by the company name.
    r = get("customerslist.asp", {{"order", "0"}, {"size", "ALL"}});
    EXPECT_PAGE_RAN(r);
    // Size ALL lifts the limit of two a page. Blue Mill Foods comes last in the database's order
    // and must now be second, which shows that the sort took effect; the first name alone would
    // not.
    EXPECT_EQ(shownCompanies(r.body).value(0), QStringLiteral("Alder &amp; Finch"));
    EXPECT_EQ(shownCompanies(r.body).value(1), QStringLiteral("Blue Mill Foods"))
        << r.body.toStdString();

    // Quick search on a word of the name.
    r = get("customerslist.asp", {{"psearch", "Quay"}, {"psearchtype", "AND"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownCompanies(r.body), QStringList({"North Quay Traders"})) << r.body.toStdString();
}

TEST_F(DemoPages, TheViewPageShowsOneRecord)
{
    start();
    // k0 names the record by its key. Getting exactly one company back shows that the key limits
    // the page.
    const site::PageResponse r = get("customersview.asp", {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownCompanies(r.body), QStringList({"Harbour Provisions"}));
    EXPECT_TRUE(r.body.contains(QLatin1String("tom@harbour.example")));
}

TEST_F(DemoPages, TheAddPageInsertsTheRecordAndARequiredFieldStopsIt)
{
    field("customers", "CompanyName")->SetProperty(QStringLiteral("FldRequired"), true);
    start();
    // The company name is sent empty but the contact is filled in, so the refusal is due to the
    // required field and not to an empty form.
    site::PageResponse r = post("customersadd.asp", {{"x0", ""}, {"x1", "Nobody"}});
    EXPECT_PAGE_RAN(r);
    // A post that is accepted answers with a redirect, so any other status means the form came
    // back. The count below makes sure nothing was inserted along the way.
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Please enter required field - CompanyName")))
        << r.body.toStdString();
    EXPECT_EQ(customerCount(), 4);

    r = post("customersadd.asp", {{"x0", "Fjord & Fern"}, {"x1", "Ola Berg"}, {"x4", "Bergen"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.location, QStringLiteral("customerslist.asp"));
    EXPECT_EQ(customerCount(), 5);
    // The ampersand is stored as typed and escaped only when shown: the query finds the raw name,
    // and the list below holds the entity.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT City FROM customers WHERE CompanyName = 'Fjord & Fern'"))
            .toString(),
        QStringLiteral("Bergen"));
    EXPECT_TRUE(get("customerslist.asp").body.contains(QLatin1String("Fjord &amp; Fern")));
}

// site-check runs pages as one visitor when asked to keep a session: its post of the add form
// goes with the visit's token and adds the record; without the session it is refused.
TEST_F(DemoPages, SiteCheckAddsARecordByPostInASession)
{
    start();
    // Each call is a process of its own, so the visit can live on only in this file, which the
    // runs given the session option share.
    const QString visit = m_dir.filePath(QStringLiteral("visit.json"));
    const auto siteCheck = [&](const QStringList& more) {
        QProcess p;
        // The arguments go to the program as a list with no shell between, so the spaces and the
        // ampersand in the posted value need no quoting.
        p.start(QStringLiteral(BRIMVALE_SITE_CHECK),
                QStringList{webRoot(), "--run", "demo/customersadd.asp", "--database",
                            databaseConnection(), "--post", "x0=Posted & Kept", "--post",
                            "x1=Ida Lund"} +
                    more);
        // Up to five minutes are allowed, as the time is given in milliseconds. Both output
        // streams are then joined, so a message is found whichever one it was written to.
        EXPECT_TRUE(p.waitForFinished(300000));
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    };
    QString out = siteCheck({});
    EXPECT_TRUE(out.contains(QLatin1String("status: 403"))) << out.toStdString();
    // The refused post must not have written anything: the count is still the demo's four.
    EXPECT_EQ(customerCount(), 4);
    out = siteCheck({"--session", visit});
    EXPECT_TRUE(out.contains(QLatin1String("status: 302"))) << out.toStdString();
    EXPECT_EQ(customerCount(), 5);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT ContactName FROM customers WHERE CompanyName = 'Posted & "
                              "Kept'"))
            .toString(),
        QStringLiteral("Ida Lund"));
    // The visit goes on: a second post in it takes the same token.
    out = siteCheck({"--session", visit});
    EXPECT_TRUE(out.contains(QLatin1String("status: 302"))) << out.toStdString();
    // The same values are posted again and make a second record, so six means the token was
    // accepted twice.
    EXPECT_EQ(customerCount(), 6);
}

// A statement's text and its values may hold any character, one beyond the first 65,536 (an
// emoji) too, in the text's strings as in the values bound beside them.
TEST_F(DemoPages, AStatementHoldingAnEmojiRuns)
{
    start();
    // The page is written after start(), into the folder of the generated pages, because it
    // includes their functions-all.asp and conn.asp.
    QFile page(webRoot() + QStringLiteral("/demo/emoji.asp"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // Two statements are tried: one with an emoji in an SQL string and another in a bound value,
    // and one run straight on the connection. In the first, the doubled quote is SQL's way to
    // write one quote, so the string reads a, emoji, quote, b.
    page.write(
        QStringLiteral(
            "<%@ Language=\"VBScript\" CodePage=\"65001\" %>\n"
            "<!--#include file=\"functions-all.asp\"-->\n"
            "<!--#include file=\"conn.asp\"-->\n"
            "<% Dim conn, cmd, rs: Set conn = hv_OpenConnection()\n"
            "Set cmd = hv_Command(conn, \"SELECT ? || '-' || 'a\U0001F600''b' || '-' || ?\")\n"
            "hv_AddParam cmd, 202, \"one\"\n"
            "hv_AddParam cmd, 202, \"two\U0001F680\"\n"
            "Set rs = cmd.Execute()\n"
            "Response.Write \"[\" & rs.Fields(0).Value & \"]\"\n"
            "rs.Close\n"
            "Set rs = conn.Execute(\"SELECT COUNT(*) FROM customers WHERE CompanyName <> "
            "'x\U0001F600'\")\n"
            "Response.Write \"[\" & rs.Fields(0).Value & \"]\"\n"
            "rs.Close: conn.Close %>\n")
            .toUtf8());
    // Closing flushes what the file object still buffers; the request must not read a page half
    // written.
    page.close();
    const site::PageResponse r = get("emoji.asp");
    EXPECT_PAGE_RAN(r);
    // The 4 is the count of customers whose name differs from the emoji string, which is all of
    // them, so the second statement ran and compared properly.
    EXPECT_TRUE(r.body.contains(QStringLiteral("[one-a\U0001F600'b-two\U0001F680][4]")))
        << r.body.toStdString();
}

// A statement on a table or a column named with an emoji (which the SQLite driver takes only
// through its narrow entry points) answers as the same statement on a plain name does: the
// columns' names, types and sizes, each kind of cell and of bound value, the rows a write changed,
// the driver's refusal, a large result and a transaction of the connection.
TEST_F(DemoPages, AStatementOnANameHoldingAnEmojiAnswersAsOnAPlainOne)
{
    // The suffix replaces each %1, so it goes into the table's name and into that of its text
    // column. The emoji suffix begins with a space, which the page's last call to Run repeats
    // exactly.
    for (const QString& suffix : {QString(), QStringLiteral(" \U0001F600")}) {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"twin%1\" (id INTEGER PRIMARY KEY, "
                                          "\"t%1\" TEXT, n INTEGER, big BIGINT, r DOUBLE, "
                                          "f REAL, m NUMERIC(10,2), b BLOB, d DATE, tm TIME, "
                                          "ts TIMESTAMP, flag BIT, c VARCHAR(20))")
                               .arg(suffix)))
            << q.lastError().text().toStdString();
    }
    start();
    QFile page(webRoot() + QStringLiteral("/demo/twins.asp"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // Run does the same work on the table its suffix names: a bound insert, a literal insert, an
    // update, a full read with column details, a refused select, a delete rolled back, and a long
    // recursive select. Param returns the parameter it appends, so that a scale can be set in the
    // same line. The script text holds placeholders where the emoji go, which are replaced before
    // it is encoded as UTF-8.
    page.write(QString::fromUtf8(R"PAGE(<%@ Language="VBScript" CodePage="65001" %>
<!--#include file="functions-all.asp"-->
<!--#include file="conn.asp"-->
<% Dim conn: Set conn = hv_OpenConnection()
Function Param(cmd, t, v)
	Set Param = cmd.CreateParameter("p" & cmd.Parameters.Count, t, 1, 40, v)
	cmd.Parameters.Append Param
End Function
Sub Run(suffix)
	Dim tbl, cmd, rs, n, i, v, sum
	tbl = """twin" & suffix & """"
	Set cmd = Server.CreateObject("ADODB.Command")
	Set cmd.ActiveConnection = conn
	cmd.CommandText = "INSERT INTO " & tbl & " (id, ""t" & suffix & """, n, big, r, m, b, d, tm, ts, flag, c) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
	Param cmd, 3, 1
	Param cmd, 202, "a<rocket>b"
	Param cmd, 3, -7
	Param cmd, 20, "9007199254740993"
	Param cmd, 5, 2.5
	Param(cmd, 131, "12.345").NumericScale = 2
	Param cmd, 205, ChrB(255)
	Param cmd, 133, DateSerial(2024, 2, 29)
	Param cmd, 134, TimeSerial(13, 14, 15)
	Param cmd, 135, DateSerial(2024, 2, 29) + TimeSerial(1, 2, 3)
	Param cmd, 11, True
	Param cmd, 202, Null
	cmd.Execute n
	Response.Write "inserted " & n & vbLf
	Set rs = conn.Execute("INSERT INTO " & tbl & " (id, ""t" & suffix & """, f) VALUES (2, 'x<smile>''y', 0.5)")
	Set cmd = Server.CreateObject("ADODB.Command")
	Set cmd.ActiveConnection = conn
	cmd.CommandText = "UPDATE " & tbl & " SET c = ? WHERE id > ?"
	Param cmd, 202, "u"
	Param cmd, 3, 0
	cmd.Execute n
	Response.Write "updated " & n & vbLf
	Set rs = conn.Execute("SELECT * FROM " & tbl & " ORDER BY id")
	For i = 0 To rs.Fields.Count - 1
		Response.Write rs.Fields(i).Name & " " & rs.Fields(i).Type & " " & rs.Fields(i).DefinedSize & vbLf
	Next
	Do While Not rs.EOF
		For i = 0 To rs.Fields.Count - 1
			v = rs.Fields(i).Value
			If IsNull(v) Then
				Response.Write "null;"
			ElseIf rs.Fields(i).Type = 205 Then
				Response.Write "bytes " & LenB(v) & " " & AscB(v) & ";"
			Else
				Response.Write TypeName(v) & " " & v & ";"
			End If
		Next
		Response.Write vbLf
		rs.MoveNext
	Loop
	rs.Close
	On Error Resume Next
	Set rs = conn.Execute("SELECT nosuch FROM " & tbl)
	Response.Write "refused " & Err.Description & vbLf
	On Error GoTo 0
	conn.BeginTrans
	Set rs = conn.Execute("DELETE FROM " & tbl)
	conn.RollbackTrans
	Set rs = conn.Execute("SELECT COUNT(*) FROM " & tbl)
	Response.Write "kept " & rs.Fields(0).Value & vbLf
	Set rs = conn.Execute("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 1203) SELECT s.i FROM s, " & tbl & " t WHERE t.id = 1")
	n = 0: sum = 0
	Do While Not rs.EOF
		n = n + 1: sum = sum + rs.Fields(0).Value
		rs.MoveNext
	Loop
	Response.Write "large " & n & " " & sum & vbLf
End Sub
Run ""
Response.Write "=====" & vbLf
Run " <smile>"
conn.Close %>
)PAGE")
                   .replace(QLatin1String("<rocket>"), QStringLiteral("\U0001F680"))
                   .replace(QLatin1String("<smile>"), QStringLiteral("\U0001F600"))
                   .toUtf8());
    page.close();
    const site::PageResponse r = get("twins.asp");
    EXPECT_PAGE_RAN(r);
    // The page writes a line of equal signs between its two runs: what comes before it is the
    // plain table's report, what follows the emoji table's.
    const QString plain = r.body.section(QStringLiteral("=====\n"), 0, 0);
    const QString emoji = r.body.section(QStringLiteral("=====\n"), 1);
    // Fixed results are checked on the plain half alone. The update reaches both rows; the delete
    // is rolled back, so two are kept; the long select counts 1 to 1203, whose sum is 1203 * 1204
    // / 2 = 724206.
    for (const QString& part :
         {QStringLiteral("inserted 1\n"), QStringLiteral("updated 2\n"),
          QStringLiteral("String a\U0001F680b;"), QStringLiteral("String x\U0001F600'y;"),
          QStringLiteral("bytes 1 255;"), QStringLiteral("refused [SQLite]no such column: nosuch"),
          QStringLiteral("kept 2\n"), QStringLiteral("large 1203 724206\n")})
        EXPECT_TRUE(plain.contains(part)) << part.toStdString() << "\n" << plain.toStdString();
    // Once the suffix is taken out, the halves must be equal. The space in the removed text
    // matters: the emoji inside the stored value follows an x, so it stays and is still compared.
    // Trimming drops the white space around the script's own output.
    EXPECT_EQ(QString(emoji).remove(QStringLiteral(" \U0001F600")).trimmed().toStdString(),
              plain.trimmed().toStdString());
    // (the emoji table's statements ran, each with the rows it returned)
    const auto ran = [&r](const QString& start) {
        // Takes the first statement that begins as asked and has an emoji right before a double
        // quote, as in the quoted table name. The plain table's statements do not match.
        for (const auto& [sql, rows] : r.queries)
            if (sql.startsWith(start) && sql.contains(QStringLiteral("\U0001F600\"")))
                return rows;
        // A value apart from -1, which a statement without rows is recorded with, so a statement
        // that never ran cannot pass for an insert.
        return -2;
    };
    EXPECT_EQ(ran(QStringLiteral("INSERT INTO")), -1);
    EXPECT_EQ(ran(QStringLiteral("SELECT * FROM")), 2);
    EXPECT_EQ(ran(QStringLiteral("WITH RECURSIVE")), 1203);
}

// The harness runs a page without the routines nothing in it calls: the routines it reaches, one
// through another, still run, and an error is told at its own line of the page.
TEST_F(DemoPages, APagesRoutinesRunAndItsErrorsKeepTheirLines)
{
    start();
    QFile page(webRoot() + QStringLiteral("/demo/routines.asp"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<%@ Language=\"VBScript\" %>\n"
               "<!--#include file=\"functions-all.asp\"-->\n"
               "<% Function Twice(x): Twice = x * 2: End Function\n"
               "Function Unused()\n"
               "\tUnused = 1\n"
               "End Function\n"
               "Function Outer(x)\n"
               "\tOuter = Inner(x) + 1\n"
               "End Function\n"
               "Private Sub NeverCalled\n"
               "End Sub\n"
               "Function Inner(x)\n"
               "\tInner = Twice(x)\n"
               "End Function\n"
               "Response.Write \"[\" & Outer(20) & \"]\"\n"
               "Dim z: z = 1 / 0 %>\n");
    page.close();
    // The page is meant to fail, so it is not checked for a clean run; its output up to the error
    // is still expected.
    const site::PageResponse r = get("routines.asp");
    EXPECT_TRUE(r.body.contains(QLatin1String("[41]"))) << r.body.toStdString();
    // Exactly one problem is asserted before the first is read, as first() may not be called on an
    // empty list.
    ASSERT_EQ(r.problems.size(), 1) << r.problemText().toStdString();
    EXPECT_EQ(r.problems.first().file, QStringLiteral("demo/routines.asp"));
    EXPECT_EQ(r.problems.first().line, 16) << r.problemText().toStdString();
}

// A page that stops in the middle of a transaction ends as on a server: what it wrote is rolled
// back when its connection ends, and the database is free for the next request at once.
TEST_F(DemoPages, APageStoppedInATransactionLeavesNothingWrittenAndTheDatabaseFree)
{
    start();
    QFile page(webRoot() + QStringLiteral("/demo/halfwrite.asp"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The first insert is valid and the second names a table that does not exist. The page neither
    // handles the error nor ends its transaction, so it stops with the first insert still pending.
    page.write("<%@ Language=\"VBScript\" %>\n"
               "<!--#include file=\"functions-all.asp\"-->\n"
               "<!--#include file=\"conn.asp\"-->\n"
               "<% Dim c: Set c = hv_OpenConnection()\n"
               "c.BeginTrans\n"
               "c.Execute \"INSERT INTO customers (CompanyName) VALUES ('Half Written')\"\n"
               "c.Execute \"INSERT INTO no_such_table (x) VALUES (1)\" %>\n");
    page.close();
    site::PageResponse r = get("halfwrite.asp");
    ASSERT_EQ(r.problems.size(), 1) << r.problemText().toStdString();
    EXPECT_TRUE(r.problems.first().reason.contains(QLatin1String("no_such_table")))
        << r.problemText().toStdString();
    // Still four customers: the pending insert went with the connection.
    EXPECT_EQ(customerCount(), 4);
    // A write is the telling request here. SQLite allows one writer at a time, so a transaction
    // left open would block this insert, while a mere read might still get through.
    r = post("customersadd.asp", {{"x0", "Fjord & Fern"}, {"x1", "Ola Berg"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(customerCount(), 5);
}

TEST_F(DemoPages, TheEditPageChangesTheRecord)
{
    start();
    site::PageResponse r = get("customersedit.asp", {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    // The form must come filled with the stored values, so the check looks for the name inside a
    // value attribute and not just anywhere on the page.
    EXPECT_TRUE(r.body.contains(QLatin1String("value=\"North Quay Traders\"")))
        << r.body.toStdString();
    // The key is sent in the form and in the query, as for a delete. The new name and city differ
    // from the old ones, so the joined result below proves that both were written.
    r = post("customersedit.asp",
             {{"k0", "3"}, {"x0", "North Quay Traders AB"}, {"x1", "Ines Holm"}, {"x4", "Umea"}},
             {{"k0", "3"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CompanyName || '/' || City FROM customers WHERE "
                                    "CustomerID = 3"))
                  .toString(),
              QStringLiteral("North Quay Traders AB/Umea"));
}

TEST_F(DemoPages, TheDeletePageDeletesOnlyAfterTheConfirmingPost)
{
    start();
    // Asking for the delete page by its address shows the record and changes nothing, which the
    // count confirms before the post is sent.
    site::PageResponse r = get("customersdelete.asp", {{"k0", "4"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Blue Mill Foods")));
    EXPECT_EQ(customerCount(), 4);
    // The orders that refer to the customer have to be out of the way, or the foreign key would
    // refuse the delete.
    freeOrders(QStringLiteral("CustomerID = 4"), true);
    r = post("customersdelete.asp", {{"k0", "4"}}, {{"k0", "4"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(customerCount(), 3);
    // The query selects a constant, so an invalid value means that no row was found, not that a
    // column was null.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 1 FROM customers WHERE CustomerID = 4")).isValid());
}

TEST_F(DemoPages, TheSearchPageFindsByAField)
{
    start();
    site::PageResponse r = get("customerssearch.asp");
    EXPECT_PAGE_RAN(r);
    // The search itself is answered by the list page, which takes the condition as a query
    // parameter; the search page above only has to run.
    r = get("customerslist.asp", {{"z6", "Japan"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(shownCompanies(r.body), QStringList({"Blue Mill Foods"})) << r.body.toStdString();
}

TEST_F(DemoLogin, TheHardCodedAdministratorSignsInWithTheRightPasswordOnly)
{
    // secure() takes the place of start() in the login tests and chooses where accounts come from,
    // here the single one written into the site.
    secure("Hard Code");
    site::PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    // A visitor who has not signed in is sent to the login page, and the location carries a return
    // parameter.
    EXPECT_TRUE(r.location.startsWith(QLatin1String("login.asp?return=")))
        << r.location.toStdString();

    r = login("root", "wrong");
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    // The session is looked at as well as the answer: a failed login must not leave the visit
    // marked as signed in, even if the page shows the form again.
    EXPECT_NE(m_runner->sessionText(QStringLiteral("hv_Status")), QStringLiteral("login"));

    r = login("root", "r00t-pw");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    // The same request that was redirected before now gets the list, because the runner keeps the
    // session from the login.
    r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(shownCompanies(r.body).size(), 4);
}

TEST_F(DemoLogin, ATableAccountGetsThePagesOfItsLevelOnly)
{
    // Accounts come from a table this time. The account used may open the customers' list but not
    // add to it, and both sides are tested.
    secure("Use Table");
    site::PageResponse r = login("chidi", "not-it");
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);

    r = login("chidi", "demo-chidi");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(shownCompanies(r.body).size(), 4);

    r = get("customersadd.asp");
    EXPECT_PAGE_RAN(r);
    // A signed-in user without the right gets a 403, unlike the redirect to the login page that a
    // visitor without a session gets.
    EXPECT_EQ(r.status, 403);
    EXPECT_TRUE(r.body.contains(QLatin1String("You do not have permission to use this page.")));
    // The post is tried as well as the form: hiding the form would not be enough if the page still
    // accepted its data. The count shows that nothing was added.
    r = post("customersadd.asp", {{"x0", "Sneaky Ltd"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(customerCount(), 4);
}

TEST_F(DemoPages, AnUploadOfATypeThatIsNotAllowedIsRefused)
{
    // The customer's notes are kept as an uploaded file, pictures only.
    auto notes = field("customers", "Notes");
    notes->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("FILE"));
    notes->SetProperty(QStringLiteral("FldAllowedFileExt"), QStringLiteral("png,jpg"));
    // The quotes are part of the property's value, so the folder is handed over as a quoted
    // string.
    notes->SetProperty(QStringLiteral("FldUploadFolder"), QStringLiteral("\"uploads/\""));
    start();
    // The request is put together by hand because it carries a file. The form page is fetched
    // before withToken() is used, so that the post belongs to a visit which has opened the form.
    site::PageRequest request;
    request.method = QStringLiteral("POST");
    request.page = QStringLiteral("demo/customersadd.asp");
    get("customersadd.asp");
    request.form = withToken({{"x0", "Shell Script Ltd"}});
    // The content type sent is a harmless text/plain, so it is the extension asp, absent from the
    // allowed png and jpg, that has to stop the file.
    request.uploads = {{QStringLiteral("x6"), QStringLiteral("run.asp"),
                        QStringLiteral("text/plain"),
                        QByteArray("<% Response.Write \"owned\" %>")}};
    site::PageResponse r = m_runner->run(request);
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("File type is not allowed"))) << r.body.toStdString();
    // A refusal must leave nothing behind, neither a saved file nor a record.
    EXPECT_TRUE(r.savedFiles.isEmpty());
    EXPECT_EQ(customerCount(), 4);

    // A picture is taken, and saved in the upload folder under its name.
    request.uploads = {{QStringLiteral("x6"), QStringLiteral("logo.png"),
                        QStringLiteral("image/png"),
                        QByteArray("\x89PNG\r\n\x1a\n\0\x01\xff", 11)}};
    // The request is reused with its form and token unchanged, so the picture in place of the
    // script is what makes the difference.
    r = m_runner->run(request);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    // The column keeps the bare file name, without the upload folder.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT Notes FROM customers WHERE CompanyName = 'Shell Script Ltd'"))
            .toString(),
        QStringLiteral("logo.png"));
    QFile saved(webRoot() + QStringLiteral("/demo/uploads/logo.png"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << r.savedFiles.join(", ").toStdString();
    // The length 11 is given because the bytes hold a zero: without it the array would end after 8
    // bytes, and a file cut short there would compare as equal.
    EXPECT_EQ(saved.readAll(), QByteArray("\x89PNG\r\n\x1a\n\0\x01\xff", 11));
}

// Every page of the demo answers a plain request, and the record pages one for a record,
// without a run-time error.
TEST_F(DemoPages, EveryPageRunsWithoutAnError)
{
    start();
    // Key values that exist in the demo data, by the table name with which the page names begin.
    // The order details need two, as their key has two columns.
    const QMap<QString, NameValues> keys{{"customers", {{"k0", "1"}}},
                                         {"products", {{"k0", "2"}}},
                                         {"employees", {{"k0", "2"}}},
                                         {"orders", {{"k0", "1"}}},
                                         {"orderdetails", {{"k0", "1"}, {"k1", "1"}}}};
    for (const QString& page : site::SitePages(webRoot())) {
        const QString name = QFileInfo(page).fileName();
        site::PageResponse r = m_runner->get(page);
        EXPECT_PAGE_RAN(r) << page.toStdString();
        // A redirect counts as an answer, since a page may send a plain request on to another one.
        EXPECT_TRUE(r.status == 200 || r.status == 302) << page.toStdString() << " " << r.status;
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            // Three kinds of page are passed over: those of another table, the lists, which need
            // no key, and those whose name goes on with details after the table's. A page such as
            // orderdetailsview.asp does not begin with orders, so it gets only its own two keys.
            if (!name.startsWith(it.key()) || name.endsWith(QLatin1String("list.asp")) ||
                name.mid(it.key().size()).startsWith(QLatin1String("details")))
                continue;
            r = m_runner->get(page, it.value());
            EXPECT_PAGE_RAN(r) << page.toStdString() << " with its keys";
        }
    }
}

// An export of all records flushes as it goes (every 250 records) and reads its records through
// a forward cursor: every record comes once, after the heading, across the flushes and the
// windows in which the harness hands out a large result (500 rows).
TEST_F(DemoPages, AnExportOfAllRecordsSendsEveryRecordOnce)
{
    // The tables are emptied from the bottom up, details before orders before customers, so that
    // no row is left pointing to a deleted one. The recursive query then numbers the customers 1
    // to 1234, which is no multiple of 250 or 500, so the last batch is a partial one.
    OdbcEnvironment::runSql(
        databaseFile(), QStringLiteral("DELETE FROM orderdetails; DELETE FROM orders; "
                                       "DELETE FROM customers; "
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n WHERE i < 1234) INSERT INTO customers "
                                       "(CustomerID, CompanyName, ContactName, City, Country) "
                                       "SELECT i, 'Company ' || i, 'Contact', 'City', 'Land' "
                                       "FROM n;"));
    auto customers = table("customers");
    customers->SetProperty(QStringLiteral("TblListPageExport"), true);
    customers->SetProperty(QStringLiteral("TblExportCSV"), true);
    // With ALL the export must ignore the page size set below it; if it did not, it would end
    // after 10 records.
    customers->SetProperty(QStringLiteral("TblExportType"), QStringLiteral("ALL"));
    customers->SetProperty(QStringLiteral("TblRecPerPage"), 10);
    start();
    const site::PageResponse r = get("customerslist.asp", {{"export", "csv"}});
    EXPECT_PAGE_RAN(r);
    const QStringList lines = r.body.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 1234 records and one heading make 1235 lines. The empty piece after the last line break is
    // skipped, and the count is asserted because the list is indexed next.
    ASSERT_EQ(lines.size(), 1235) << r.body.left(2000).toStdString();
    EXPECT_FALSE(lines[0].contains(QLatin1String("Company "))) << "the heading first";
    QList<int> seen;
    const QRegularExpression company(QStringLiteral("Company (\\d+)"));
    for (const QString& line : lines.mid(1))
        seen << company.match(line).captured(1).toInt();
    // The numbers are sorted since the order of the records is not the point. Comparing with 1 to
    // 1234 then finds a missing record and a doubled one alike.
    std::sort(seen.begin(), seen.end());
    QList<int> all;
    for (int i = 1; i <= 1234; ++i)
        all << i;
    EXPECT_EQ(seen, all);
    // The list itself still shows one page.
    const site::PageResponse list = get("customerslist.asp");
    EXPECT_PAGE_RAN(list);
    // The bracket after the number keeps Company 1 from matching Company 10 or Company 1234.
    EXPECT_TRUE(list.body.contains(QLatin1String("Company 1<"))) << list.body.toStdString();
    EXPECT_FALSE(list.body.contains(QLatin1String("Company 1234<")));
}

// The pages save uploads and write the audit trail below the application root, where the
// workbench creates those folders and a clear of the site keeps them, also when the pages are
// in a folder below the root; the pictures are addressed there.
TEST_F(DemoPages, UploadsAndTheAuditTrailAreKeptBelowTheApplicationRoot)
{
    // The pages stand in the demo folder and the root is one level up, so every path checked below
    // lies directly under the web root. The tilde in the upload folder stands for that root.
    project()->SetRootRelativePath(QStringLiteral(".."));
    project()->SetUploadFolder(QStringLiteral("~/uploads/"));
    project()->SetAuditTrailFolder(QStringLiteral("logs"));
    // Needed for the end of the test, where deleting the record must take the picture with it.
    project()->SetDeleteUploadedFiles(true);
    table("customers")->SetTblAuditTrail(true);
    auto notes = field("customers", "Notes");
    notes->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("FILE"));
    notes->SetProperty(QStringLiteral("FldViewTag"), QStringLiteral("IMAGE"));
    start();
    site::PageRequest request;
    request.method = QStringLiteral("POST");
    request.page = QStringLiteral("demo/customersadd.asp");
    get("customersadd.asp");
    request.form = withToken({{"x0", "Picture Ltd"}});
    const QByteArray png("\x89PNG\r\n\x1a\n\0\x01\xff", 11);
    request.uploads = {
        {QStringLiteral("x6"), QStringLiteral("photo.png"), QStringLiteral("image/png"), png}};
    site::PageResponse r = m_runner->run(request);
    EXPECT_PAGE_RAN(r);
    ASSERT_EQ(r.status, 302) << r.body.toStdString();
    QFile saved(webRoot() + QStringLiteral("/uploads/photo.png"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << r.savedFiles.join(", ").toStdString();
    EXPECT_EQ(saved.readAll(), png);
    // The folder must not appear beside the pages, which is where a path taken from the page
    // instead of the root would put it.
    EXPECT_FALSE(QFileInfo::exists(webRoot() + QStringLiteral("/demo/uploads")));
    EXPECT_TRUE(QFileInfo::exists(webRoot() + QStringLiteral("/uploads/web.config")));
    const QStringList logs = QDir(webRoot() + QStringLiteral("/logs"))
                                 .entryList({QStringLiteral("audittrail_*.txt")}, QDir::Files);
    // One file is expected for the single insert made so far; its name varies, so it is matched by
    // a pattern.
    EXPECT_EQ(logs.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(webRoot() + QStringLiteral("/demo/logs")));

    // The database gives the new record its key, so it is read back instead of assumed.
    const QString id =
        scalar(QStringLiteral("SELECT CustomerID FROM customers WHERE CompanyName = 'Picture Ltd'"))
            .toString();
    r = get("customersview.asp", {{"k0", id}});
    EXPECT_PAGE_RAN(r);
    // The address is relative to the page's own folder, so it has to climb one level to reach the
    // uploads.
    EXPECT_TRUE(r.body.contains(QLatin1String("src=\"../uploads/photo.png\"")))
        << r.body.toStdString();

    // Deleting the record removes its file from there.
    r = post("customersdelete.asp", {{"k0", id}}, {{"k0", id}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(customerCount(), 4);
    EXPECT_FALSE(QFileInfo::exists(webRoot() + QStringLiteral("/uploads/photo.png")));
}

// An upload's name of 200 characters is kept whole; one longer is refused, and nothing saved.
TEST_F(DemoPages, AnUploadsNameHoldsAtMostTwoHundredCharacters)
{
    project()->SetUploadFolder(QStringLiteral("uploads/"));
    field("customers", "Notes")->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("FILE"));
    start();
    for (const int length : {200, 201}) {
        SCOPED_TRACE(length);
        // The extension counts towards the length: 196 letters and the four characters of .png
        // make 200, one letter more makes 201.
        const QString name = QString(length - 4, u'n') + QStringLiteral(".png");
        site::PageRequest request;
        request.method = QStringLiteral("POST");
        request.page = QStringLiteral("demo/customersadd.asp");
        get("customersadd.asp");
        request.form = withToken({{"x0", "Long Name Ltd"}});
        request.uploads = {{QStringLiteral("x6"), name, QStringLiteral("image/png"),
                            QByteArray("\x89PNG\r\n\x1a\n", 8)}};
        const site::PageResponse r = m_runner->run(request);
        EXPECT_PAGE_RAN(r);
        // A refused upload brings the form back with status 200, an accepted one redirects. The
        // message and the saved file are compared with the same limit, so each round checks that
        // they appear or stay away together.
        EXPECT_EQ(r.status, length == 200 ? 302 : 200) << r.body.toStdString();
        EXPECT_EQ(r.body.contains(QLatin1String("File name is too long (at most 200 characters)")),
                  length > 200);
        EXPECT_EQ(QFileInfo::exists(webRoot() + QStringLiteral("/demo/uploads/") + name),
                  length == 200);
    }
    // Both rounds work on one database: the four demo customers and the one record whose file name
    // was short enough.
    EXPECT_EQ(customerCount(), 5);
}
