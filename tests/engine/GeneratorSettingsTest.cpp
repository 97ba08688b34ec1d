/*
 * Changes settings of a demo project through its table, field and project objects, runs the page
 * generator on it, and searches the text of the written ASP pages for the SQL, controls and server
 * code that should follow. Settings take effect at the next generate(), so each test sets them
 * first, checks the exit code, and only then reads a page. Tests that generate more than once keep
 * what they set before, so a later run differs only by what was changed in between. Expected texts
 * are long exact fragments, so a change to the order of attributes or arguments in the generator's
 * output shows up here. Numbers inside them, such as x3, hv_v(3) or rs.Fields(3), are positions
 * that depend on which fields the demo tables show on that page.
 */
#include "GeneratorRunSupport.h"

#include <QRegularExpression>

#include <functional>

// The settings of the table settings page, the field grid and the edit-tag, view-tag, validation
// and lookup panels, as the generated pages show them: the SQL inside the pages, the controls,
// the escaping and the server checks.

using brimvale::test::DemoGeneratorRun;
using brimvale::test::NodeRun;
using brimvale::test::readText;

namespace
{

// The texts of the <th> cells of the page's first table header (the link column left out).
QStringList headerCells(const QString& page)
{
    const int start = page.indexOf("<thead>");
    const int end = page.indexOf("</thead>", start);
    QStringList cells;
    // Matches only a bare <th> whose content is plain text. A sortable column holds a link, as in
    // <th><a href=...>City</a>, and the row number column carries a class, so neither is returned.
    // A caller must not expect sortable columns in the result.
    static const QRegularExpression th(QStringLiteral("<th>([^<]*)</th>"));
    auto it = th.globalMatch(page.mid(start, end - start));
    while (it.hasNext()) {
        const QString cell = it.next().captured(1);
        // The cell above the record links is an empty <th></th>, which does match the pattern and
        // has to be dropped here.
        if (!cell.isEmpty())
            cells << cell;
    }
    return cells;
}

// Uses EXPECT, not ASSERT, so a missing text is reported and the test goes on to its other checks.
// The whole page is printed with the failure because the expected fragments are exact, and the
// near miss is usually found by reading the page. The last argument only labels the failure.
void expectContains(const QString& page, const QString& text, const char* where)
{
    EXPECT_TRUE(page.contains(text)) << where << ": missing\n"
                                     << text.toStdString() << "\nin\n"
                                     << page.toStdString();
}

// Compares counts and not nesting: a stray closing delimiter that came from a setting makes the
// two numbers differ. A delimiter inside a string literal is counted too, so callers remove such
// literals first where they expect them.
void expectBalancedScript(const QString& text, const QString& name)
{
    EXPECT_EQ(text.count("<%"), text.count("%>")) << name.toStdString();
}

} // namespace

// Adds no members. The class gives the tests their suite name, and the helpers they call without
// declaring them, such as field(), generate() and page(), come from the included support header.
class GeneratorSettings : public DemoGeneratorRun
{
};

// Puts many list page settings on one table and generates once, so the checks also show that the
// settings work together. Expected column numbers follow from the list's final order, which is
// Country 0, CompanyName 1, ContactName 2, City 3.
TEST_F(GeneratorSettings, TableSettingsShapeTheListPage)
{
    const BVPTablePtr t = table("customers");
    // The quotes and angle brackets are there to be escaped: the caption must reach the heading as
    // &quot;, &lt; and &gt;.
    t->SetTblCaption("Our \"best\" <customers>");
    // The quotes around City are part of the SQL. Inside a VBScript string literal each one is
    // doubled, so the page holds ""City"", and the whole filter is put in parentheses so that
    // joining it to other conditions with AND can't change its meaning.
    t->SetTblFilter("Country <> 'Nowhere' AND \"City\" <> ''");
    t->SetTblBasicSearch(true);
    t->SetTblBasicSearchType("AND");
    // The default is an expression, not plain text, which is why it carries its own quotes. It
    // reaches the page as (\"Berlin\") and is evaluated there.
    t->SetTblBasicSearchDefault("\"Berlin\"");
    t->SetTblCopy(true);
    t->SetTblRecPerPage(5);
    // The entry x is not a number and must vanish, leaving \"5,10,50\" as the sizes the page
    // accepts.
    t->SetTblPageSizes("5,10,x,50");
    t->SetTblDisplayRowCount(true);
    t->SetTblLinksOnLeft(true);
    t->SetTblSortType(1);
    t->SetTblShowBlankListPage(true);
    t->SetTblTopPager(true);
    field("customers", "CompanyName")->SetFldBasicSearch(true);
    field("customers", "City")->SetFldBasicSearch(true);
    field("customers", "City")->SetFldSort(true);
    // The sort order numbers give the level of each field: City is level 1 with DESC, CompanyName
    // is level 2 and has no sort type set, so it comes out as ASC.
    field("customers", "City")->SetFldSortOrder(1);
    field("customers", "City")->SetFldSortType("DESC");
    field("customers", "CompanyName")->SetFldSortOrder(2);
    // A field order of the developer's: Country first.
    field("customers", "Country")->SetFldOrder(0);

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString list = page("customerslist.asp");
    EXPECT_TRUE(list.contains("<h1>Our &quot;best&quot; &lt;customers&gt;</h1>"));
    // City is the fourth column but is missing from this result on purpose: it is sortable, so its
    // header is a link that headerCells() skips. The three names also prove that Country moved to
    // the front.
    EXPECT_EQ(headerCells(list).join(','), QStringLiteral("Country,CompanyName,ContactName"));
    // The filter is the developer's SQL, as written inside one VBScript literal.
    expectContains(list,
                   R"~(where = hv_AndWhere(where, "(Country <> 'Nowhere' AND ""City"" <> '')"))~",
                   "filter");
    // The two arrays run in parallel, one type number for each searched column. Only the two
    // fields marked for basic search may appear, and the quoted names are tripled because a quoted
    // identifier sits inside a quoted literal.
    expectContains(
        list,
        R"~(hv_QuickSearch(cmd, Array("""CompanyName""", """City"""), Array(202, 202), hv_psearch, hv_psearchtype))~",
        "quick search");
    expectContains(list, R"~(hv_psearch = hv_QueryOr("psearch", ("Berlin")))~", "quick default");
    expectContains(list, R"~(Then hv_psearchtype = "AND")~", "quick type");
    // (the key last, so that the pages neither repeat nor skip records)
    expectContains(list,
                   R"~(hv_orderBy = """City"" DESC, ""CompanyName"" ASC, ""CustomerID"" ASC")~",
                   "sort levels");
    // The array has one slot for each list column, and a slot is empty where the user may not
    // sort. Only slot 3, City, is filled, and this is the same number the header link sends as
    // order=3. If the two numberings drifted apart, a click would sort by the wrong column or not
    // at all.
    expectContains(
        list,
        R"~(hv_orderBy = hv_SortOrder(Array("", "", "", """City"""), 1, Array("""CustomerID"""), hv_orderBy))~",
        "user sort");
    expectContains(list, R"~(<th><a href="?order=3<%= hv_SortQuery(3) %>">City</a>)~", "sort link");
    // The 5 is the table's own records per page, used as the default beside the list of sizes.
    expectContains(list, R"~(pageSize = hv_PageSize(Request.QueryString("size"), 5, "5,10,50"))~",
                   "page sizes");
    // With the blank list page setting on, a condition that is never true is added until the user
    // has searched, so the first visit shows no records.
    expectContains(list, R"~(If Not hv_searched Then where = hv_AndWhere(where, "1=0"))~",
                   "requires search criteria");
    expectContains(list, "<div class=\"hv-pager hv-pager-top\">", "top pager");
    // Row numbers, then the links on the left, with Copy going to the add page.
    expectContains(list, "<thead><tr><th class=\"hv-rownum\"></th><th></th><th>Country</th>",
                   "columns");
    // The key is not a list column, so it is read after the four that are, as rs.Fields(4). The
    // link carries copy=1 beside the key, and the add page tests for exactly that value.
    expectContains(
        list,
        R"~(href="customersadd.asp?<%= "k0=" & Server.URLEncode(hv_Str(rs.Fields(4).Value)) %>&amp;copy=1">Copy</a>)~",
        "copy link");

    // The filter also guards the record pages.
    for (const char* name : {"customersview.asp", "customersedit.asp", "customersdelete.asp"})
        expectContains(page(name),
                       R"~(""CustomerID"" = ? AND (Country <> 'Nowhere' AND ""City"" <> ''))~",
                       name);
    // Copy: the add page reads the record it was given.
    const QString add = page("customersadd.asp");
    // The add page fills its form from an existing record only when the copy marker is present.
    // Without it the same page offers an empty form.
    expectContains(add, R"~(If Request.QueryString("copy") = "1" Then)~", "copy");
    expectContains(add, R"~(hv_AddParam cmd, 3, Request.QueryString("k0"))~", "copy key");
}

// Covers where the add and edit pages go after saving, then how a form is divided into pages. The
// first part generates once for each case, the second part reuses the state and changes one
// setting at a time.
TEST_F(GeneratorSettings, ReturnPagesAndMultiPageForms)
{
    // One return setting and the two redirects it must produce. Words with a leading underscore
    // name one of the table's own pages, and they are recognised here in lower case (_view) as
    // well as upper case (_ADD). Other text is taken as an address, with its quotes doubled for
    // the VBScript literal. An empty setting leads to the list.
    struct Case {
        const char* stored;
        const char* page; // the page written by the add and edit pages after their save
        // For _view the add page builds the key from the values just entered, hv_v(0) and hv_v(1).
        const char* add;
        // The edit page builds the key from the posted k0 and k1, which identify the record being
        // edited. The last case is cut off after \"k0=\" and so checks the target page and the
        // start of the key only.
        const char* edit;
    };
    // orderdetails: both key fields are on the add form, so a page of the new record can follow.
    const Case cases[] = {
        {"", "orderdetails", R"~(Response.Redirect "orderdetailslist.asp")~",
         R"~(Response.Redirect "orderdetailslist.asp")~"},
        {"_view", "orderdetails",
         R"~(Response.Redirect "orderdetailsview.asp?" & "k0=" & Server.URLEncode(hv_Str(hv_v(0))) & "&k1=" & Server.URLEncode(hv_Str(hv_v(1))))~",
         R"~(Response.Redirect "orderdetailsview.asp?" & "k0=" & Server.URLEncode(hv_Str(hv_Form("k0"))) & "&k1=" & Server.URLEncode(hv_Str(hv_Form("k1"))))~"},
        {"_ADD", "orderdetails", R"~(Response.Redirect "orderdetailsadd.asp")~",
         R"~(Response.Redirect "orderdetailsadd.asp")~"},
        {"thanks.asp?from=\"x\"", "orderdetails", R"~(Response.Redirect "thanks.asp?from=""x""")~",
         R"~(Response.Redirect "thanks.asp?from=""x""")~"},
        // customers: the key is numbered by the database, so after add the list follows.
        {"_EDIT", "customers", R"~(Response.Redirect "customerslist.asp")~",
         R"~(Response.Redirect "customersedit.asp?" & "k0=")~"},
    };
    // Both settings are overwritten in each round, so an earlier case on the same table leaves
    // nothing behind. A failed generation ends the whole test, since the pages read after it would
    // not belong to the case.
    for (const Case& c : cases) {
        table(c.page)->SetTblReturnOnAdd(c.stored);
        table(c.page)->SetTblReturnOnEdit(c.stored);
        ASSERT_EQ(generate().exitCode, 0);
        expectContains(page((std::string(c.page) + "add.asp").c_str()), c.add, c.stored);
        expectContains(page((std::string(c.page) + "edit.asp").c_str()), c.edit, c.stored);
    }

    // employees: names on page 1, the login on page 2, labelled; the edit page is not multi-page.
    const BVPTablePtr t = table("employees");
    // Add and view are switched on here and edit is not, so the edit page serves as the
    // counterexample further down.
    t->SetTblMultiPageAdd(true);
    t->SetTblMultiPageView(true);
    t->SetTblMultiPageType("Pills");
    // Labels are separated by a bar, and a label may be quoted. The quotes are removed and the
    // rest is escaped, so \"Log <in>\" becomes Log &lt;in&gt; in the page navigation.
    t->SetTblMultiPageLabels("Name|\"Log <in>\"");
    for (const char* f : {"LastName", "FirstName", "Title", "HireDate"})
        field("employees", f)->SetFldPageNo(1);
    for (const char* f : {"LoginName", "Password", "UserLevel", "ReportsTo"})
        field("employees", f)->SetFldPageNo(2);
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString add = page("employeesadd.asp");
    expectContains(add,
                   "<ul class=\"hv-page-nav hv-pills nav nav-pills\"><li><a href=\"#hv-page-1\" "
                   "data-hv-page=\"1\">Name</a></li><li><a href=\"#hv-page-2\" "
                   "data-hv-page=\"2\">Log &lt;in&gt;</a></li></ul>",
                   "page labels");
    const int second = add.indexOf("<section class=\"hv-page\" id=\"hv-page-2\">");
    // indexOf gives -1 for a missing text. Stopping here keeps the position checks that follow
    // from comparing against -1, which any control found in the page would exceed.
    ASSERT_GT(second, 0);
    EXPECT_LT(add.indexOf("name=\"x0\""), second); // LastName
    EXPECT_GT(add.indexOf("for=\"x4\">"), second); // LoginName
    EXPECT_TRUE(page("employeesview.asp").contains("hv-page-nav"));
    // Looks for the bare prefix, so neither a section nor the page navigation may be left on the
    // edit page, although its fields still have page numbers.
    EXPECT_FALSE(page("employeesedit.asp").contains("hv-page"));

    // Only the type changes. The labels and the fields' page numbers are kept, so the first
    // section must reappear as an open details element with the same label.
    t->SetTblMultiPageType("Accordion");
    ASSERT_EQ(generate().exitCode, 0);
    expectContains(page("employeesadd.asp"),
                   "<details class=\"hv-page\" open><summary>Name</summary>", "accordion");
}

TEST_F(GeneratorSettings, EditTagsWithTheirAttributes)
{
    // employees' add page: LastName x0, FirstName x1, Title x2, LoginName x3, Password x4,
    // UserLevel x5, ReportsTo x6, HireDate x7.
    auto set = [&](const char* name) { return field("employees", name); };
    set("LastName")->SetFldEditTag("TEXT");
    set("LastName")->SetFldInputTagSize(25);
    set("LastName")->SetFldInputTagMaxLen(15);
    set("LastName")->SetFldCaption("Last <name>");
    set("FirstName")->SetFldEditCustomAttributes("\"class=\"\"wide\"\"\"");
    set("Title")->SetFldEditTag("TEXTAREA");
    set("Title")->SetFldTACols(40);
    set("Title")->SetFldTARows(3);
    set("Password")->SetFldEditTag("PASSWORD");
    set("UserLevel")->SetFldEditTag("RADIO");
    set("UserLevel")->SetFldLookupType("Values");
    set("UserLevel")->SetFldUserValues("\"1\",\"Admin | root\"|\"2\",\"Say \"\"hi\"\" <b>\"");
    set("UserLevel")->SetFldRepeatColumns(2);
    set("ReportsTo")->SetFldEditTag("HIDDEN");
    set("ReportsTo")->SetFldHiddenValue("Session(\"EmployeeID\")");
    set("HireDate")->SetFldPopupCalendar(true);
    set("HireDate")->SetFldDefaultValue("Date()");
    // On the customers add page the key is absent from the form, so a control's number is one less
    // than the field's place in the table: City is x4 and Country is x5.
    auto customer = [&](const char* name) { return field("customers", name); };
    customer("Country")->SetFldEditTag("SELECT");
    // Multiple choice changes three things together: the select gets the multiple attribute, the
    // posted value is read with hv_FormList, and the list page looks up labels with True as the
    // last argument because one stored value may hold several choices.
    customer("Country")->SetFldSelectMulti(true);
    customer("Country")->SetFldSelectSize(4);
    // Each pair is a stored value and its label, both quoted, with a bar between pairs. A bar
    // inside the quotes belongs to the text: the label \"Admin | root\" set above must stay one
    // label and not begin a new pair.
    customer("Country")->SetFldUserValues("\"DE\",\"Germany\"|\"FR\",\"France\"");
    customer("City")->SetFldEditTag("CHECKBOX");
    customer("City")->SetFldUserValues("\"B\",\"Berlin\"|\"P\",\"Paris\"");
    customer("Phone")->SetFldReadOnly(true);
    // This checkbox has no user values, so it becomes a single box with the value 1 that is read
    // by hv_FormBool. City above has values and becomes a group written by hv_WriteChoices.
    field("products", "Discontinued")->SetFldEditTag("CHECKBOX");
    // Both calendar fields must show a native date control, yet of different types: this one
    // becomes date, while HireDate becomes datetime-local. The same type name is passed to
    // hv_IsoDate so that the value has the format the control accepts.
    field("orders", "RequiredDate")->SetFldPopupCalendar(true);

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString add = page("employeesadd.asp");
    struct Case {
        const char* page;
        const char* text;
    };
    // Two numberings meet in these texts. Controls and form values count the fields on the form,
    // while hv_lk counts the fields of the table from its key at 0. UserLevel is therefore x5 with
    // the lookup hv_lk6, and City is x4 with hv_lk5. On lists and view pages rs.Fields counts the
    // columns which that page reads.
    const Case cases[] = {
        {"employeesadd.asp",
         R"~(<label class="col-sm-3 control-label" for="x0">Last &lt;name&gt;<span class="hv-required">*</span></label>
<div class="col-sm-9"><input type="text" id="x0" name="x0" value="<%= hv_Html(hv_v(0)) %>" size="25" maxlength="15")~"},
        {"employeesadd.asp",
         R"~(name="x1" value="<%= hv_Html(hv_v(1)) %>" maxlength="10" required data-hv-required="1" data-hv-message="Please enter required field - FirstName" <%= ("class=""wide""") %> class="form-control">)~"},
        {"employeesadd.asp",
         R"~(<textarea id="x2" name="x2" cols="40" rows="3" class="form-control"><%= hv_Html(hv_v(2)) %></textarea>)~"},
        {"employeesadd.asp",
         R"~(<input type="password" id="x4" name="x4" value="" autocomplete="new-password" maxlength="64" required data-hv-required="1" data-hv-message="Please enter required field - Password" class="form-control">)~"},
        {"employeesadd.asp",
         R"~(hv_lk6 = hv_PairRows(Array("1", "Admin | root", "2", "Say ""hi"" <b>")))~"},
        {"employeesadd.asp",
         R"~(<span class="hv-choices" id="x5" style="grid-template-columns: repeat(2, auto)"><% hv_WriteChoices hv_lk6, "x5", "radio", hv_v(5), "" %></span>)~"},
        {"employeesadd.asp",
         R"~(<input type="hidden" id="x6" name="x6" value="<%= hv_Html(hv_v(6)) %>">)~"},
        {"employeesadd.asp", R"~(hv_v(7) = hv_Str((Date())))~"},
        {"employeesadd.asp",
         R"~(<input type="datetime-local" id="x7" name="x7" value="<%= hv_Html(hv_IsoDate(hv_v(7), "datetime-local")) %>")~"},
        {"ordersadd.asp",
         R"~(<input type="date" id="x3" name="x3" value="<%= hv_Html(hv_IsoDate(hv_v(3), "date")) %>")~"},
        {"customersadd.asp",
         R"~(<select id="x5" name="x5" multiple size="4" class="form-control"><% hv_WriteOptions hv_lk6, hv_v(5), True, "" %></select>)~"},
        {"customersadd.asp", "\thv_v(5) = hv_FormList(\"x5\")\n"},
        {"customersadd.asp", R"~(hv_WriteChoices hv_lk5, "x4", "checkbox", hv_v(4), "")~"},
        {"customersedit.asp",
         R"~(<span class="hv-readonly" id="x3"><%= hv_Html(hv_v(3)) %></span>)~"},
        {"productsadd.asp",
         R"~(<input type="checkbox" id="x3" name="x3" value="1"<%= hv_Checked(hv_v(3)) %>>)~"},
        {"productsadd.asp", "\thv_v(3) = hv_FormBool(\"x3\")\n"},
        // Lists show the labels of the stored values.
        {"customerslist.asp", R"~(hv_Html(hv_LookupLabel(hv_lk6, rs.Fields(3).Value, True)))~"},
        {"employeesview.asp", R"~(hv_Html(hv_LookupLabel(hv_lk6, rs.Fields(6).Value, False)))~"},
    };
    for (const Case& c : cases)
        expectContains(page(c.page), QString::fromUtf8(c.text), c.page);
    // The label followed directly by a closing tag would mean that the generator had written it
    // into the HTML itself. It may appear only inside the VBScript array, from which the server
    // writes it.
    EXPECT_FALSE(add.contains("Admin | root</")) << "user values are written by the server";
    EXPECT_EQ(add.count("hv_v(6) = hv_Str((Session(\"EmployeeID\")))\n"), 2)
        << "the custom value is the server's, on the form and when it is posted";

    // The edit page: the stored password is never shown, an empty one keeps it, the read-only
    // field is not written.
    // (what is written is the table's write routine's: the fields by their place in the table)
    const QString edit = page("employeesedit.asp");
    // (in the table's description: the password a password (kind 1), the read-only field's rules
    // 2)
    expectContains(page("employeeswrite.asp"),
                   R"~(Array(5, "password", "Password", """Password""", 202, 1, )~", "password");
    // The edit form loads its fields from the record, and the password must be the exception.
    // Otherwise the stored value would be sent to the browser.
    EXPECT_FALSE(edit.contains("hv_v(4) = hv_Str(rs.Fields"));
    expectContains(page("customerswrite.asp"),
                   R"~(Array(4, "phone", "Phone", """Phone""", 202, 0, 2, )~", "read-only");
}

// Checks how stored values are shown: number and date formats, links, images, shortening and the
// totals under a list. The same field has a different rs.Fields number on the list and on the view
// page when the list leaves out the key, as with UnitPrice, which is 1 on the list and 2 on the
// view page.
TEST_F(GeneratorSettings, ViewTagsFormatsAndAggregates)
{
    // products' list: ProductName 0, UnitPrice 1, UnitsInStock 2, Discontinued 3.
    const BVPFieldPtr price = field("products", "UnitPrice");
    price->SetFldFormat("Currency");
    price->SetFldDigitNo(2);
    // This is the last argument of hv_FormatNumber, and the digit count is the third. The full
    // call becomes \"Currency\", 2, -2, -2, -1. UnitsInStock has neither set and gets -1, -2, -2,
    // -2, which shows the defaults.
    price->SetFldGroupDigits(-1);
    price->SetFldAlign("right");
    price->SetFldBold(true);
    price->SetFldAggregate("TOTAL");
    field("products", "UnitsInStock")->SetFldFormat("Number");
    field("products", "UnitsInStock")->SetFldAggregate("AVERAGE");
    field("products", "ProductName")->SetFldAggregate("TOTAL"); // not a number: no total
    // COUNT is allowed on a field that is not a number, and its result is written without a number
    // format, unlike TOTAL and AVERAGE, which take the format of their field.
    field("products", "Discontinued")->SetFldAggregate("COUNT");
    field("orders", "OrderDate")->SetFldFormat("Date/Time");
    field("orders", "OrderDate")->SetFldDTFormat(7);
    field("orders", "ShippedDate")->SetFldFormat("Date/Time");
    // The page must hold 0 for this field, while the valid 7 of OrderDate passes through
    // unchanged.
    field("orders", "ShippedDate")->SetFldDTFormat(42); // outside the list: the default
    field("orderdetails", "Discount")->SetFldFormat("Percent");
    const BVPFieldPtr email = field("customers", "Email");
    // The field links to itself. The lower case function has to apply in both places, so LCase
    // appears in the address and in the visible text. The finished address, prefix included, goes
    // through hv_SafeUrl and is then escaped for the attribute.
    email->SetFldHrefFld("Email");
    email->SetFldAPrefix("mailto:");
    email->SetFldTarget("_blank");
    // The tooltip comes from another field of the same record, so it becomes the title of a div
    // around the link and reads rs.Fields(2), not the email's own column.
    email->SetFldTooltipFld("ContactName");
    email->SetFldFormat("String");
    email->SetFldStringFunc("LCase");
    const BVPFieldPtr notes = field("customers", "Notes");
    notes->SetFldViewTag("IMAGE");
    notes->SetFldImageWidth(120);
    notes->SetFldAlt("Photo \"of\" <us>");
    // The folder is an expression with its own quotes, and it is placed in parentheses between the
    // site root and the stored file name. The img element is wrapped in a test for an empty value,
    // so a record without a picture gets no broken image.
    notes->SetFldUploadFolder("\"images/\"");
    // The limit applies on the list alone; the last case checks that the view page still shows the
    // full company name.
    field("customers", "CompanyName")->SetFldMemoMaxLength(12);
    // The order of the calls matters: hv_Html runs first and hv_Br works on its result. Turned
    // round, any markup added for the line breaks would itself be escaped and shown as text.
    field("customers", "ContactName")->SetFldMemoReplaceCrLf(true);

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    struct Case {
        const char* page;
        const char* text;
    };
    const Case cases[] = {
        {"productslist.asp",
         R"~(<div style="text-align: right; font-weight: bold"><%= hv_Html(hv_FormatNumber(rs.Fields(1).Value, "Currency", 2, -2, -2, -1)) %></div>)~"},
        {"productslist.asp", R"~(hv_FormatNumber(rs.Fields(2).Value, "Number", -1, -2, -2, -2))~"},
        {"productslist.asp", "\thv_Accumulate hv_agSum, hv_agCount, 1, rs.Fields(1).Value\n"},
        {"productslist.asp",
         R"~(Total: <%= hv_Html(hv_FormatNumber(hv_AggregateValue(hv_agSum(1), hv_agCount(1), "TOTAL"), "Currency", 2, -2, -2, -1)) %>)~"},
        {"productslist.asp",
         R"~(Average: <%= hv_Html(hv_FormatNumber(hv_AggregateValue(hv_agSum(2), hv_agCount(2), "AVERAGE"))~"},
        {"productslist.asp",
         R"~(Count: <%= hv_Html(hv_AggregateValue(hv_agSum(3), hv_agCount(3), "COUNT")) %>)~"},
        {"productsview.asp", R"~(hv_FormatNumber(rs.Fields(2).Value, "Currency", 2, -2, -2, -1))~"},
        {"orderslist.asp", R"~(hv_Html(hv_FormatDate(rs.Fields(2).Value, 7)))~"},
        {"orderslist.asp", R"~(hv_Html(hv_FormatDate(rs.Fields(3).Value, 0)))~"},
        {"orderdetailslist.asp",
         R"~(hv_FormatNumber(rs.Fields(4).Value, "Percent", -1, -2, -2, -2))~"},
        {"customersview.asp",
         R"~(<div title="<%= hv_Html(rs.Fields(2).Value) %>"><a href="<%= hv_Html(hv_SafeUrl("mailto:" & hv_Str(LCase(hv_Str(rs.Fields(3).Value))) & "")) %>" target="_blank"><%= hv_Html(LCase(hv_Str(rs.Fields(3).Value))) %></a></div>)~"},
        {"customersview.asp",
         R"~(<% If hv_Str(rs.Fields(7).Value) <> "" Then %><img src="<%= hv_Html(hv_SafeUrl(hv_RootUrl() & ("images/") & hv_Str(rs.Fields(7).Value))) %>" width="120" alt="Photo &quot;of&quot; &lt;us&gt;"><% End If %>)~"},
        {"customerslist.asp", R"~(hv_Html(hv_Truncate(rs.Fields(0).Value, 12)))~"},
        {"customerslist.asp", R"~(hv_Br(hv_Html(rs.Fields(1).Value)))~"},
        {"customersview.asp", R"~(<td><%= hv_Html(rs.Fields(1).Value) %></td>)~"}, // no truncation
    };
    for (const Case& c : cases)
        expectContains(page(c.page), QString::fromUtf8(c.text), c.page);
    // Column 0 is the product name, whose TOTAL is refused. No accumulator for it may appear in
    // the page, neither where values are added up nor in the footer.
    EXPECT_FALSE(page("productslist.asp").contains("hv_agSum(0)"));
}

// Follows search settings to the two pages that use them: the search page offers the controls, and
// the list page turns the query string into conditions. Parameter names are a prefix and the
// field's place in the table: for Country the values are z6 and y6 and the conjunction is c6; for
// City the chosen operator is so5.
TEST_F(GeneratorSettings, SearchOperatorsAndDefaults)
{
    // customers: CompanyName 1, City 5, Country 6 are on the search page.
    const BVPFieldPtr city = field("customers", "City");
    // The user picks the operator, so the list page takes so5 only through hv_Operator with a
    // fixed list of allowed words. The SQL operator is never copied straight from the request.
    city->SetFldSrchOpr("USER SELECT");
    // An expression of two parts, to show that the page keeps it as code in parentheses and
    // doesn't reduce it to a text.
    city->SetFldSrchDefault("\"Ber\" & \"lin\"");
    const BVPFieldPtr country = field("customers", "Country");
    country->SetFldSrchOpr("STARTS WITH");
    // With a second operator the condition takes two more values from the query string, the
    // conjunction and the second value. The search page therefore needs an AND choice for c6 and a
    // box for y6 as well.
    country->SetFldSrchOpr2("<>");
    country->SetFldSrchDefault2("\"FR\"");
    // An operator outside the known ones must not reach the SQL. The page falls back to LIKE.
    field("customers", "CompanyName")->SetFldSrchOpr("DROP TABLE"); // not an operator
    const BVPFieldPtr id = field("orders", "CustomerID");
    // BETWEEN needs two boxes, z1 and y1, joined by the word \"and\", and the operator is shown as
    // fixed text since the user doesn't choose it.
    id->SetFldSrchOpr("BETWEEN");
    const BVPFieldPtr discontinued = field("products", "Discontinued");
    discontinued->SetFldSearch(true);
    discontinued->SetFldSrchOpr("USER SELECT");
    // Extended search on the list page, two fields a row.
    table("customers")->SetTblExtendedBasicSearch(true);
    // Three fields at two a row make two rows. Only the first field of a row follows directly on
    // <tr>, so counting that pattern counts rows and not fields. ContactName comes first in the
    // table and opens the first row, whatever the order in the loop below.
    table("customers")->SetTblExtSearchFldPerRow(2);
    for (const char* f : {"City", "Country", "ContactName"})
        field("customers", f)->SetFldExtSearch(true);

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString list = page("customerslist.asp");
    expectContains(
        list,
        R"~(where = hv_FieldSearch(cmd, where, """City""", 202, hv_Operator(Request.QueryString("so5"), "=|<>|<|<=|>|>=|BETWEEN|LIKE|NOT LIKE|STARTS WITH|ENDS WITH|IS NULL|IS NOT NULL"), Request.QueryString("z5"))~",
        "user operator");
    expectContains(
        list,
        R"~(where = hv_FieldSearch(cmd, where, """Country""", 202, "STARTS WITH", Request.QueryString("z6"), Request.QueryString("c6"), "<>", Request.QueryString("y6")))~",
        "two operators");
    expectContains(list, R"~(""CompanyName""", 202, "LIKE")~", "unknown operator");
    // ContactName is on the extended search only.
    expectContains(list, R"~(""ContactName""", 202, "LIKE", Request.QueryString("z2"))~",
                   "extended");
    expectContains(list, "<tr><th><label for=\"z2\">ContactName</label></th>", "extended rows");
    EXPECT_EQ(list.count("<tr><th><label for="), 2) << "three fields, two a row";

    const QString search = page("customerssearch.asp");
    // The default is used through hv_QueryOr, so a value already in the query string wins and the
    // default fills the box only when there is none.
    expectContains(search, R"~(value="<%= hv_Html(hv_QueryOr("z5", ("Ber" & "lin"))) %>")~",
                   "default");
    expectContains(
        search,
        R"~(<select name="so5" class="hv-operator form-control input-sm"><option value="=")~",
        "operator list");
    expectContains(
        search,
        R"~(<option value="AND"<%= hv_Selected(Request.QueryString("c6"), "AND") %>>AND</option>)~",
        "conjunction");
    expectContains(search, R"~(value="<%= hv_Html(hv_QueryOr("y6", ("FR"))) %>")~", "default 2");
    expectContains(
        page("orderssearch.asp"),
        R"~(<span class="hv-operator">BETWEEN</span> <input type="text" id="z1" name="z1")~",
        "between");
    expectContains(page("orderssearch.asp"),
                   R"~(<span class="hv-between">and</span> <input type="text" id="y1")~",
                   "between");
    // A Boolean offers only equality (and no NULL tests when it is required).
    expectContains(page("productslist.asp"), R"~(hv_Operator(Request.QueryString("so4"), "=|<>"))~",
                   "boolean");
}

// The same rules must reach two places: attributes and script on the form for the browser, and the
// table's write routine for the server. The browser's checks can be bypassed, so the server's are
// the ones that count, and each kind is tested on its own field.
TEST_F(GeneratorSettings, ValidationOnTheClientAndOnTheServer)
{
    // employees' edit page: LastName x0, FirstName x1, Title x2, LoginName x3, Password x4,
    // UserLevel x5, ReportsTo x6, HireDate x7.
    auto set = [&](const char* name) { return field("employees", name); };
    set("LoginName")->SetFldValidate("EMAIL");
    set("LoginName")->SetFldRequired(true);
    set("LoginName")->SetFldErrorMsg("Use your \"mail\" <address>");
    set("LoginName")->SetFldCheckDuplicate(true);
    set("Password")->SetFldEditTag("PASSWORD");
    set("Password")->SetFldRequired(true);
    set("UserLevel")->SetFldValidate("RANGE");
    set("UserLevel")->SetFldMin("1");
    set("UserLevel")->SetFldMax("9");
    set("FirstName")->SetFldValidate("IsGoodName");
    set("FirstName")->SetFldServerValidateArgs("\"strict\"");
    set("FirstName")->SetFldClientValidateArgs("{strict: true}");
    set("Title")->SetFldValidate("REGEX");
    set("Title")->SetFldServerValidateArgs("\"^[A-Z]\"");
    set("Title")->SetFldClientValidateArgs("/^[A-Z]/");

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString edit = page("employeesedit.asp");
    // The write routine numbers fields by their place in the table and the form by their place on
    // the page. FirstName is thus Case 2 with hv_v(2) in employeeswrite.asp but x1 on the edit
    // page. The rule numbers add up: 40 for LoginName is 8 + 32, required and unique, and 280 for
    // Password contains both 8 and 16.
    struct Case {
        const char* page;
        const char* text;
    };
    // (the server's checks are the table's write routine's, the fields by their place in the
    // table: LastName 1, FirstName 2, Title 3, LoginName 4, Password 5, UserLevel 6, ReportsTo 7;
    // the standard ones in the table's description, the shared routine's: rules 8 required,
    // 32 unique, 64 the type's range, its validation kind and range, its size, its messages)
    const Case cases[] = {
        {"employeeswrite.asp",
         R"~(Array(4, "loginname", "LoginName", """LoginName""", 202, 0, 40, 200, "EMAIL", "", "", 32, 0, 0, "Use your ""mail"" <address>", "Use your ""mail"" <address>", "LoginName", )~"},
        {"employeeswrite.asp",
         R"~(Array(6, "userlevel", "UserLevel", """UserLevel""", 3, 0, 64, 3, "RANGE", "1", "9", 0, 0, 0, "", "", "UserLevel", )~"},
        // A validation function and a pattern are the routine's own code for the field.
        {"employeeswrite.asp", "\t\t\tCase 2\n\t\t\t\tIf hv_v(2) <> \"\" Then\n\t\t\t\t\tIf Not "
                               "IsGoodName(hv_v(2), (\"strict\")) Then"},
        {"employeeswrite.asp", R"~(If Not hv_IsValid(hv_v(3), "REGEX", ("^[A-Z]"), "") Then)~"},
        // An untyped number is checked by its type.
        {"employeeswrite.asp",
         R"~(Array(7, "reportsto", "ReportsTo", """ReportsTo""", 3, 0, 64, 3, "INTEGER", )~"},
        // The client checks the same.
        {"employeesedit.asp",
         R"~(name="x3" value="<%= hv_Html(hv_v(3)) %>" maxlength="32" required data-hv-required="1" data-hv-validate="EMAIL" data-hv-message="Use your &quot;mail&quot; &lt;address&gt;" class="form-control">)~"},
        {"employeesedit.asp", R"~(data-hv-validate="RANGE" data-hv-min="1" data-hv-max="9")~"},
        {"employeesedit.asp",
         "hv_ValidateArgs[\"x1\"] = ({strict: true});\nhv_ValidateArgs[\"x2\"] = (/^[A-Z]/);\n"},
        {"employeesedit.asp",
         R"~(<label class="col-sm-3 control-label" for="x3">LoginName<span class="hv-required">*</span></label>)~"},
        // (a required password (8) that an edit keeps when it is left empty (16))
        {"employeeswrite.asp",
         R"~(Array(5, "password", "Password", """Password""", 202, 1, 280, )~"},
    };
    for (const Case& c : cases)
        expectContains(page(c.page), QString::fromUtf8(c.text), c.page);
    // On the edit page an empty password keeps the stored one, so it is not required there.
    EXPECT_FALSE(edit.contains("If hv_v(4) = \"\" Then"));
    // Both names are prefixes, so the check finds the first call of each routine whatever its
    // ending. A write placed before the checks would store values that had not been validated.
    EXPECT_TRUE(edit.indexOf("hv_Write_employees_") > edit.indexOf("hv_Check_employees_"))
        << "the checks come before the update";
}

// Checks three uses of a lookup table: a select with a filter and an order, radio buttons that
// depend on another field, and suggestions for a text box. The pages that show or search these
// fields must use the same lookup rows.
TEST_F(GeneratorSettings, LookupTablesWithTheirFields)
{
    // orders' add page: CustomerID x0, EmployeeID x1.
    const BVPFieldPtr customer = field("orders", "CustomerID");
    customer->SetFldEditTag("SELECT");
    customer->SetFldLookupType("Table");
    customer->SetFldLinkTableName("customers");
    customer->SetFldLinkFld("CustomerID");
    customer->SetFldLinkDispFld1("CompanyName");
    customer->SetFldLinkDispFld2("City");
    // The filter is the developer's SQL, copied as it stands and put in parentheses after WHERE.
    customer->SetFldLinkFilter("Country = 'Germany'");
    // The lookup call gets two statements, the first without ORDER BY and the second with it. With
    // DISTINCT, standard SQL lets a query sort only by selected columns; CompanyName is selected
    // here because it is also displayed.
    customer->SetFldLinkOrderFld("CompanyName");
    customer->SetFldLinkOrderType("DESC");
    customer->SetFldLinkDistinct(true);
    // The employee list follows the chosen customer.
    const BVPFieldPtr employee = field("orders", "EmployeeID");
    employee->SetFldEditTag("RADIO");
    employee->SetFldLookupType("Table");
    employee->SetFldLinkTableName("employees");
    employee->SetFldLinkFld("EmployeeID");
    employee->SetFldLinkDispFld1("LastName");
    // The parent is a field of the orders form and the filter is a column of the lookup table.
    // ReportsTo is therefore added to the SELECT as column 2, after the value 0 and the label 1,
    // and the argument \"x0:2\" ties that column to control x0. The number after the labels' SQL
    // stays 1, so the extra column isn't shown as a label.
    employee->SetFldParentFld1("CustomerID");
    employee->SetFldFilterFld1("ReportsTo");
    // A TEXT field with a lookup suggests its values.
    const BVPFieldPtr name = field("orderdetails", "ProductID");
    // Neither an edit tag nor a lookup type is set for this field. Naming the table, the value and
    // the display field is enough to give the text box a datalist.
    name->SetFldLinkTableName("products");
    name->SetFldLinkFld("ProductID");
    name->SetFldLinkDispFld1("ProductName");

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    struct Case {
        const char* page;
        const char* text;
    };
    const Case cases[] = {
        {"ordersadd.asp",
         R"~(Dim hv_lk1: hv_lk1 = hv_BoundedLookupRows(conn, "SELECT DISTINCT ""CustomerID"", ""CompanyName"", ""City"" FROM ""customers"" WHERE (Country = 'Germany')", "SELECT DISTINCT ""CustomerID"", ""CompanyName"", ""City"" FROM ""customers"" WHERE (Country = 'Germany') ORDER BY ""CompanyName"" DESC", 2, "limit", 2000))~"},
        {"ordersadd.asp",
         R"~(<select id="x0" name="x0" required data-hv-required="1" data-hv-message="Please enter required field - CustomerID" class="form-control"><option value="">Please select</option><% hv_WriteOptions hv_lk1, hv_v(0), False, "" %></select>)~"},
        {"ordersadd.asp",
         R"~(hv_lk2 = hv_BoundedLookupRows(conn, "SELECT ""EmployeeID"", ""LastName"", ""ReportsTo"" FROM ""employees""", "SELECT ""EmployeeID"", ""LastName"", ""ReportsTo"" FROM ""employees""", 1, "limit", 2000))~"},
        {"ordersadd.asp",
         R"~(data-hv-parents="x0"><% hv_WriteChoices hv_lk2, "x1", "radio", hv_v(1), "x0:2" %>)~"},
        {"orderslist.asp", R"~(hv_Html(hv_LookupLabel(hv_lk1, rs.Fields(1).Value, False)))~"},
        {"ordersview.asp", R"~(hv_Html(hv_LookupLabel(hv_lk2, rs.Fields(2).Value, False)))~"},
        // The search page offers the lookup's options.
        {"orderssearch.asp",
         R"~(<select id="z1" name="z1" class="form-control input-sm"><option value=""></option><% hv_WriteOptions hv_lk1, Request.QueryString("z1"), False, "" %></select>)~"},
        {"orderssearch.asp", "<!--#include file=\"conn.asp\"-->"},
        {"orderdetailsadd.asp",
         R"~(><datalist id="x1_list"><% hv_WriteOptions hv_lk1, "", False, "" %></datalist>)~"},
        {"orderdetailsadd.asp",
         R"~(id="x1" name="x1" value="<%= hv_Html(hv_v(1)) %>" list="x1_list")~"},
    };
    for (const Case& c : cases)
        expectContains(page(c.page), QString::fromUtf8(c.text), c.page);
    // A search page without lookups needs no connection.
    EXPECT_FALSE(page("customerssearch.asp").contains("conn.asp"));
}

// Choosing a record in a lookup must copy other columns of that record into controls of the form.
// The columns have to be in the lookup's SELECT, the control must name its targets, and each
// option must carry the values.
TEST_F(GeneratorSettings, AutoFillTakesTheValuesOfTheChosenLookupRecord)
{
    // orderdetails' add page: OrderID x0, ProductID x1, UnitPrice x2, Quantity x3.
    const BVPFieldPtr product = field("orderdetails", "ProductID");
    product->SetFldEditTag("SELECT");
    product->SetFldLookupType("Table");
    product->SetFldLinkTableName("products");
    product->SetFldLinkFld("ProductID");
    product->SetFldLinkDispFld1("ProductName");
    product->SetFldAutoFill(true);
    // A target the object lacks and a pair without a source are left out.
    product->SetFldAutoFillTargetFields("UnitPrice||Missing||Quantity||Discount");
    // The two lists are matched by position after splitting at the double bars. UnitPrice takes
    // UnitPrice, Missing is not a field, Quantity has an empty source, and Discount takes
    // UnitsInStock. Two pairs remain, so the SELECT gains columns 2 and 3 and the page holds
    // \"=x2:2,=x4:3\". The leading = sets a fill apart from a parent, which is written as x0:2.
    product->SetFldAutoFillSourceFields("UnitPrice||ProductName||||UnitsInStock");
    // The order's customer list takes the city into a text box as the record is chosen.
    const BVPFieldPtr customer = field("orders", "CustomerID");
    customer->SetFldEditTag("RADIO");
    customer->SetFldLookupType("Table");
    customer->SetFldLinkTableName("customers");
    customer->SetFldLinkFld("CustomerID");
    customer->SetFldLinkDispFld1("CompanyName");
    customer->SetFldAutoFill(true);
    // Radio buttons take another route than a select, through hv_WriteChoices. The checks stop at
    // the start of the fill list, so they show that the list is there but not which control it
    // names.
    customer->SetFldAutoFillTargetFields("RequiredDate");
    customer->SetFldAutoFillSourceFields("City");

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString add = page("orderdetailsadd.asp");
    expectContains(
        add,
        R"~(hv_BoundedLookupRows(conn, "SELECT ""ProductID"", ""ProductName"", ""UnitPrice"", ""UnitsInStock"" FROM ""products""", "SELECT ""ProductID"", ""ProductName"", ""UnitPrice"", ""UnitsInStock"" FROM ""products""", 1, "limit", 2000))~",
        "orderdetailsadd.asp");
    expectContains(
        add,
        R"~(<select id="x1" name="x1" required data-hv-required="1" data-hv-message="Please enter required field - ProductID" class="form-control" data-hv-fills="x2,x4"><option value="">Please select</option><% hv_WriteOptions hv_lk1, hv_v(1), False, "=x2:2,=x4:3" %></select>)~",
        "orderdetailsadd.asp");
    expectContains(page("ordersadd.asp"), R"~(data-hv-fills=")~", "ordersadd.asp");
    expectContains(page("ordersadd.asp"),
                   R"~(hv_WriteChoices hv_lk1, "x0", "radio", hv_v(0), "=x)~", "ordersadd.asp");
    // The site script fills the controls, and the server writes the values as option data.
    const QString script = readText(destination() + "js/brimvale.js");
    EXPECT_TRUE(script.contains("data-hv-fill-")) << "site script";
    // Mid counts from 1, so starting at 2 drops the = in front of the control's name. The
    // attribute then ends in x2, and the site script looks for the same prefix.
    EXPECT_TRUE(sharedRoutines().contains("\" data-hv-fill-\" & Mid(pair(0), 2)"));

    // With auto fill off nothing is filled.
    product->SetFldAutoFill(false);
    const NodeRun again = generate();
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_FALSE(page("orderdetailsadd.asp").contains("data-hv-fills"));
    EXPECT_TRUE(page("orderdetailsadd.asp")
                    .contains(R"~("SELECT ""ProductID"", ""ProductName"" FROM ""products""")~"));
}

// Puts quotes, tags and script delimiters into settings. Texts must come out escaped for the place
// where they land, and expressions that can't be made harmless by escaping must stop the
// generation with an error. The two parts need separate runs because a refused setting changes the
// exit code.
TEST_F(GeneratorSettings, HostileSettingsAreEscapedOrRefused)
{
    const BVPTablePtr t = table("customers");
    t->SetTblMultiPageAdd(true);
    t->SetTblMultiPageLabels("\"</section><script>x</script>\"");
    field("customers", "City")->SetFldPageNo(2);
    field("customers", "Country")->SetFldEditTag("SELECT");
    // The values come to four texts: \"><script>, the img tag, %> and <%. ASP ends a script block
    // at %> even inside a string literal, so that text has to be written as \"%\" & \">\", which
    // joins to the same value when the page runs.
    field("customers", "Country")
        ->SetFldUserValues("\"\"\"><script>\",\"<img src=x onerror=alert(1)>\"|\"%>\",\"<%\"");
    field("customers", "Email")->SetFldAlt("\" onload=\"x");
    field("customers", "Email")->SetFldViewTag("IMAGE");
    field("customers", "Email")->SetFldTarget("\"><script>");

    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString add = page("customersadd.asp");
    EXPECT_FALSE(add.contains("<script>x")) << add.toStdString();
    expectContains(add, "&lt;/section&gt;&lt;script&gt;x&lt;/script&gt;", "page label");
    // User values enter the page as VBScript literals, written escaped by the server.
    expectContains(
        add,
        R"~(hv_PairRows(Array("""><script>", "<img src=x onerror=alert(1)>", "%" & ">", "<%")))~",
        "user values");
    expectContains(page("customersview.asp"), R"~(alt="&quot; onload=&quot;x")~", "alt");
    // Walks through all generated pages, not only those of customers, since one setting may reach
    // several pages.
    for (const QString& f : brimvale::test::filesUnder(destination()))
        if (f.endsWith(".asp")) {
            const QString text = page(f.toUtf8().constData());
            // "<%" inside a VBScript literal is harmless; count only the script blocks.
            QString blocks = text;
            blocks.replace("\"<%\"", "");
            expectBalancedScript(blocks, f);
        }

    // The developer's expressions must stay on one line inside their script block; a function
    // name must be a name. Each refused setting is an error naming the field, the other pages
    // are written.
    struct Case {
        // Each case applies its setting through a function, because the cases touch different
        // fields and the last one needs two calls.
        std::function<void()> set;
        const char* message;
    };
    const Case cases[] = {
        {[&] { field("customers", "City")->SetFldDefaultValue("\"a\" %> <b>"); },
         "Error: The default value of City holds a line break or a script delimiter"},
        {[&] { field("customers", "City")->SetFldSrchDefault("\"a\"\r\nEvil()"); },
         "Error: The search default value of City holds a line break or a script delimiter"},
        {[&] { field("customers", "Phone")->SetFldValidate("x(1) : Evil"); },
         "Error: The validation function of Phone is not a function name"},
        {[&] {
             // A client pattern is written into the page's own script element, which a browser
             // ends at the first </script> even within a JavaScript string. Quoting it would not
             // help, so it is refused.
             field("customers", "Phone")->SetFldValidate("REGEX");
             field("customers", "Phone")->SetFldClientValidateArgs("'</script><script>x'");
         },
         "Error: The client-side arguments of Phone holds"},
    };
    for (const Case& c : cases) {
        const BVPFieldPtr city = field("customers", "City");
        // Clears what an earlier case may have set. Without this a refused value would stay in the
        // project and the next run would fail for the old reason as well.
        city->SetFldDefaultValue("");
        city->SetFldSrchDefault("");
        field("customers", "Phone")->SetFldValidate("");
        field("customers", "Phone")->SetFldClientValidateArgs("");
        c.set();
        run = generate();
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_TRUE(run.output.contains(c.message)) << run.output.toStdString();
        // A refused setting must not stop the run: the exit code is 1, yet the list page of the
        // same table is still generated.
        EXPECT_TRUE(run.output.contains("Generating customerslist.asp...")) << c.message;
    }
}

// Follows a file field from the form to the stored name, then the choice of folder. The order of
// the upload folder checks matters, as each run changes what the one before had set.
TEST_F(GeneratorSettings, FileUploadsGoToTheUploadFolder)
{
    // employees: Title x2 takes a file; its name is stored.
    const BVPFieldPtr title = field("employees", "Title");
    title->SetFldEditTag("FILE");
    // Written unevenly on purpose, one extension without a dot and one with a space. The accept
    // attribute needs the uniform .gif,.jpg, while the server check gets the text as it was
    // entered.
    title->SetFldAllowedFileExt("gif, .jpg");
    title->SetFldMaxFileSize(100000);
    title->SetFldRequired(true);
    // A plain folder name without a slash. The page must save to \"uploads/\", because the file
    // name is appended to it.
    project()->SetUploadFolder("uploads");

    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString add = page("employeesadd.asp");
    struct Case {
        const char* page;
        const char* text;
    };
    // The file is saved only while hv_errors is empty, so a form with another mistake leaves no
    // file behind. The required check asks hv_UploadOf whether a file came, since a file field has
    // no ordinary posted value to test.
    const Case cases[] = {
        {"employeesadd.asp",
         R"~(class="hv-form form-horizontal" enctype="multipart/form-data" novalidate>)~"},
        {"employeesadd.asp",
         R"~(<input type="file" id="x2" name="x2" accept=".gif,.jpg" required)~"},
        {"employeesadd.asp",
         R"~(If IsEmpty(hv_UploadOf("x2")) Then hv_errors = hv_AddError(hv_errors, "Please enter required field - Title"))~"},
        {"employeesadd.asp",
         R"~(hv_errors = hv_CheckUpload(hv_errors, "x2", "gif, .jpg", 100000, "Title"))~"},
        {"employeesadd.asp",
         "\tIf hv_errors = \"\" Then\n\t\thv_v(2) = hv_SaveUpload(\"x2\", \"uploads/\")\n"},
        // Every posted value is read through the one reader of both form encodings.
        {"employeesadd.asp", "\thv_v(0) = hv_Form(\"x0\")\n"},
        // (the saved name goes to the write routine, which keeps the stored file without one)
        {"employeesedit.asp", "hv_d(\"!title\") = hv_v(2)"},
        // (an upload (kind 2) in the table's description: only the saved name is written)
        {"employeeswrite.asp", R"~(Array(3, "title", "Title", """Title""", 202, 2, )~"},
        {"employeesedit.asp", R"~(, "edit", Array(hv_Form("k0")), hv_d))~"},
    };
    for (const Case& c : cases)
        expectContains(page(c.page), QString::fromUtf8(c.text), c.page);
    // The form is sent as multipart/form-data, which the Request.Form collection of classic ASP
    // does not read. One direct use of it would give an empty value without any error.
    EXPECT_FALSE(add.contains("Request.Form"));
    EXPECT_FALSE(page("employeesedit.asp").contains("If IsEmpty(hv_UploadOf(\"x2\"))"))
        << "no upload on the edit page keeps the stored file";

    // The field's own folder wins; without any folder the page cannot be written.
    title->SetFldUploadFolder("\"files/\" & Session(\"user\")");
    ASSERT_EQ(generate().exitCode, 0);
    expectContains(page("employeesadd.asp"),
                   R"~(hv_SaveUpload("x2", ("files/" & Session("user"))))~", "own folder");
    // Both folders must be empty for the error. With the project's folder still set, the page
    // would fall back to it and the run would succeed.
    title->SetFldUploadFolder("");
    project()->SetUploadFolder("");
    run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("Error: The upload folder of Title is not set."))
        << run.output.toStdString();
}

// Three separate settings share one run: the default table, the marking of found words, and the
// link that adds a new option to a lookup.
TEST_F(GeneratorSettings, DefaultTableHighlightAndAddOption)
{
    table("products")->SetTblDefault(true);
    table("customers")->SetTblSearchHighlight(true);
    table("customers")->SetTblBasicSearch(true);
    field("customers", "CompanyName")->SetFldBasicSearch(true);
    const BVPFieldPtr customer = field("orders", "CustomerID");
    customer->SetFldEditTag("SELECT");
    customer->SetFldLinkTableName("customers");
    customer->SetFldLinkFld("CustomerID");
    customer->SetFldLinkDispFld1("CompanyName");
    customer->SetFldAllowAdd(true);
    // Moves the pages of orders into a subfolder while customers stays at the top. The add link
    // must therefore go up one level, to ../customersadd.asp, and the page itself is read from
    // sales/.
    table("orders")->SetTblOutputFolder("sales");

    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectContains(page("default.asp"), R"~(<% Response.Redirect "productslist.asp" %>)~",
                   "start page");
    // The attribute lists the query parameters whose words are to be marked: the quick search box
    // and the customers fields on the search page, which are 1, 5 and 6 by their place in the
    // table.
    expectContains(
        page("customerslist.asp"),
        R"~(<table class="table table-bordered table-hover hv-table" data-hv-highlight="<%= hv_Html(hv_HighlightWords("psearch,z1,z5,z6")) %>">)~",
        "highlight");
    EXPECT_FALSE(page("orderslist.asp").contains("data-hv-highlight"));
    expectContains(
        page("sales/ordersadd.asp"),
        R"~(</select><% End If %> <a class="hv-add-option" href="../customersadd.asp" target="_blank">Add</a>)~",
        "add option");

    // The project's own start page wins over the default table.
    project()->SetStartPage("welcome.asp");
    run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    expectContains(page("default.asp"), R"~(<% Response.Redirect "welcome.asp" %>)~",
                   "the project's start page");
}

// One table with options of its own and one that takes the project's are generated together, so
// each page is also the counterexample for the other: a setting that leaked across would break one
// of the checks.
TEST_F(GeneratorSettings, PageOptionsOfTheObjectOrOfTheProject)
{
    // customers: options of its own.
    const BVPTablePtr customers = table("customers");
    // The word all is accepted in lower case and written as ALL, and x is dropped, leaving
    // \"10,25,ALL\". The table sets no records per page itself, so its default is the project's
    // 15.
    customers->SetTblPageSizes("10,25,all,x");
    // The numbered pager has to know how many records there are, which is why the page must also
    // contain the hv_Count call.
    customers->SetTblPagerStyle(1);
    customers->SetTblBottomPager(true);
    customers->SetTblListPageExport(true);
    customers->SetTblExportCSV(true);
    customers->SetTblExportPrint(true);
    // Exporting all pages shows up as the constant True in the page's condition.
    customers->SetTblExportType("ALL");
    customers->SetTblExportOptionBtnDropdown(true);
    // orders: the global ones.
    const BVPTablePtr orders = table("orders");
    orders->SetTblOptionsUseGlobal(true);
    // Must lose against the project's 15, because the table was told to use the global options.
    orders->SetTblRecPerPage(5);
    orders->SetTblView(true);
    project()->SetRecordsPerPage(15);
    project()->SetPageLinkAtTop(true);
    project()->SetUseLinkButtons(true);
    // Three records a row can't be laid out as table rows, so the list becomes a grid and the
    // usual table element must be absent.
    project()->SetRecordsPerRow(3);
    project()->SetListExport(true);
    // Set on the project, so XML appears as the one format on the orders list and must not appear
    // on the customers list, which has its own print and csv.
    project()->SetExportXml(true);
    project()->SetScriptTimeout(300);

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString list = page("customerslist.asp");
    expectBalancedScript(list, "customerslist.asp");
    expectContains(list, R"~(hv_PageSize(Request.QueryString("size"), 15, "10,25,ALL"))~",
                   "sizes with ALL");
    expectContains(
        list,
        R"~(<option value="ALL"<%= hv_Selected(hv_SizeText(pageSize), "ALL") %>>All</option>)~",
        "ALL choice");
    expectContains(list, "hv_total = hv_Count(cmd)", "numbered pager reads the count");
    expectContains(list, "hv_NumericPager(start, pageSize, hv_total,", "numbered pager");
    expectContains(list,
                   R"~(hv_exportAs = hv_Operator(Request.QueryString("export"), "print|csv"))~",
                   "export formats");
    expectContains(list, "If hv_exportAs <> \"\" And True Then", "export of all pages");
    expectContains(list, "<details><summary>Export</summary>", "export dropdown");
    expectContains(list, R"~(href="?export=csv)~", "csv link");
    EXPECT_FALSE(list.contains("export=xml"));
    EXPECT_TRUE(list.contains("<table class=\"table table-bordered table-hover hv-table\""));

    const QString ordersList = page("orderslist.asp");
    expectBalancedScript(ordersList, "orderslist.asp");
    expectContains(ordersList, R"~(hv_PageSize(Request.QueryString("size"), 15, ""))~",
                   "global records per page");
    expectContains(ordersList, "<div class=\"hv-pager hv-pager-top\">", "global top pager");
    expectContains(ordersList, "class=\"hv-link hv-button btn btn-default\"",
                   "global link buttons");
    expectContains(ordersList, "grid-template-columns:repeat(3,", "three records per row");
    EXPECT_FALSE(ordersList.contains("<table class=\"table table-bordered table-hover hv-table\""));
    expectContains(ordersList, R"~(Request.QueryString("export"), "xml"))~", "global export");
    EXPECT_FALSE(ordersList.contains("hv_NumericPager("));

    const QString functions = sharedRoutines();
    expectContains(functions, "Server.ScriptTimeout = 300", "script timeout");
    expectContains(functions, "Response.CacheControl = \"no-cache\"", "no cache");
    // Mind the direction of this switch: the no-cache line is written while it is not set, as
    // checked above, and disappears once it is set to true.
    project()->SetNoCache(true);
    // Zero means that no time limit is assigned, not that a limit of 0 is written.
    project()->SetScriptTimeout(0);
    ASSERT_EQ(generate().exitCode, 0);
    EXPECT_FALSE(sharedRoutines().contains("no-cache"));
    // (the routines still read the page's limit, which bounds each statement too)
    EXPECT_FALSE(sharedRoutines().contains("Server.ScriptTimeout ="));
}
