// The developer's server events, client scripts and custom templates, and the project's ASP
// options, each set on the demo and shown in the generated site: behaviour by running the
// pages, appearance by reading them.

#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace brimvale;
using namespace brimvale::test;

// Runs a table of cases, each of which sets something on the demo project and then checks what the
// generated site does with it. The parameterised test calls the case's set step, then start(), or
// generate() where a refusal is expected, and last the check step. Settings have to be in place
// before generation, because the checks look at finished pages. Event code often leaves its trace
// in the session or the page body, where the check finds it through the fixture's runner. A
// separate test runs the site's own form script in Node against a small imitation of the browser's
// objects.
class EventsAndOptions;

namespace
{

// The two steps take the fixture by reference, for which its forward declaration is enough. The
// table can thus be written as data, and the test that walks through it stays the same when a case
// is added.
struct Case {
    const char* name;
    std::function<void(EventsAndOptions&)> set;
    std::function<void(EventsAndOptions&)> check;
    // The generation's error line, for a setting the site cannot use.
    const char* refusal = nullptr;
};

// GoogleTest finds this function by the type's namespace and prints a case by its name instead of
// its raw bytes, so it has to stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Makes data of an exact length that begins with the PNG signature: picture(17) is the 8 signature
// bytes and 9 fillers. A size below 8 still gives the 8 bytes.
QByteArray picture(int size)
{
    QByteArray data("\x89PNG\r\n\x1a\n", 8);
    data.append(QByteArray(std::max(0, size - 8), 'x'));
    return data;
}

} // namespace

// The using lines make the inherited helpers public here, because the cases are lambdas outside
// the class and could not call protected ones.
class EventsAndOptions : public DemoLogin, public ::testing::WithParamInterface<Case>
{
public:
    using DemoLogin::field;
    using DemoLogin::get;
    using DemoLogin::login;
    using DemoLogin::post;
    using DemoLogin::project;
    using DemoLogin::scalar;
    using DemoLogin::secure;
    using DemoLogin::start;
    using DemoLogin::table;

    void code(const char* scriptType, const char* codeType, const char* name, const char* id,
              const char* object, const QString& text)
    {
        // The entry must be added before it can be looked up and given its text, and both calls
        // must use the same five keys. A failed add ends this function before the lookup.
        ASSERT_TRUE(project()->AddCode(scriptType, codeType, name, id, object, ""));
        project()->Code(scriptType, codeType, name, id, object, "")->SetCode(text);
    }
    void serverEvent(const char* name, const char* id, const QString& text)
    {
        code("Server", "Table", name, id, "customers", text);
    }
    int customers() { return customerCount(); }
    // Reads the page's source as generated, without running it, for things that do not show in a
    // response, such as a directive. A page that cannot be opened gives an empty text.
    QString page(const QString& name) const
    {
        QFile f(webRoot() + QStringLiteral("/demo/") + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool exists(const QString& name) const
    {
        return QFileInfo::exists(webRoot() + QStringLiteral("/demo/") + name);
    }
    QString root() const { return webRoot(); }
    NodeRun generateRun() { return generate(); }
    site::PageRunner& runner() { return *m_runner; }
    // The hard-coded administrator and the employees' accounts, as the login tests have them.
    void withLogin() { withAccounts("Both"); }
    // The cookie a response sets, from its Set-Cookie header ("" when none).
    static QString setCookie(const site::PageResponse& r, const QString& name)
    {
        // The number 12 is the length of "Set-Cookie: ", and the 1 is for the equals sign. For
        // hv_remember, with its 11 letters, the value starts at 24, and the section call cuts it
        // at the first semicolon, so "a.b; Path=/" gives "a.b".
        for (const QString& h : r.headers)
            if (h.startsWith(QStringLiteral("Set-Cookie: ") + name + QLatin1Char('=')))
                return h.mid(12 + name.size() + 1).section(QLatin1Char(';'), 0, 0);
        return {};
    }
    // Builds the request by hand to add the one cookie. The runner's session still counts, so a
    // check that the cookie alone signs in has to clear the session first.
    site::PageResponse getWithCookie(const char* pageName, const QString& name,
                                     const QString& value)
    {
        site::PageRequest request;
        request.page = QStringLiteral("demo/") + QLatin1String(pageName);
        request.cookies = {{name, value}};
        return m_runner->run(request);
    }

    // The customer's notes kept as an uploaded picture in "uploads/".
    void notesAsUpload()
    {
        auto notes = field("customers", "Notes");
        notes->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("FILE"));
        notes->SetProperty(QStringLiteral("FldAllowedFileExt"), QStringLiteral("png"));
        // The inner quotes are part of the property's value: the folder is given as a quoted
        // expression, not as a bare path.
        notes->SetProperty(QStringLiteral("FldUploadFolder"), QStringLiteral("\"uploads/\""));
    }
    site::PageResponse upload(const char* pageName, const NameValues& form, const QString& file,
                              const QByteArray& data)
    {
        // The token is taken for this page and form before withToken() adds it to what is posted,
        // so the two calls have to stay in this order.
        takeToken(pageName, form);
        site::PageRequest request;
        request.method = QStringLiteral("POST");
        request.page = QStringLiteral("demo/") + QLatin1String(pageName);
        request.form = withToken(form);
        // x6 is the control of the customer's Notes field, which notesAsUpload() turns into a file
        // box. A case has to call that in its set step before it uploads here.
        request.uploads = {{QStringLiteral("x6"), file, QStringLiteral("image/png"), data}};
        return m_runner->run(request);
    }
    bool uploaded(const char* file) const
    {
        return QFileInfo::exists(webRoot() + QStringLiteral("/demo/uploads/") +
                                 QLatin1String(file));
    }
    // The text of the audit trail's log files.
    QString auditLog() const { return site::AuditTrailText(webRoot()); }
};

namespace
{

const QString unloaded = QStringLiteral("Response.Write \"unloaded\"");

// The test's name is built from a case's position here, so a case put in the middle renumbers
// those after it. The strings given to code() are ASP or browser script that ends up in the
// generated pages.
const Case cases[] = {
    {"Page_Unload runs after the object's page",
     [](EventsAndOptions& t) {
         // Besides writing its word, the event adds one plus sign to a session value at each run,
         // so a check can count the runs even when the page redirects and its body is of no use.
         t.serverEvent("Page_Unload", "common",
                       unloaded + "\r\nSession(\"unloads\") = Session(\"unloads\") & \"+\"");
     },
     [](EventsAndOptions& t) {
         const site::PageResponse r = t.get("customerslist.asp");
         EXPECT_PAGE_RAN(r);
         // A text that is not found has position -1, so a page without the word fails this
         // comparison as well.
         EXPECT_GT(r.body.indexOf(QLatin1String("unloaded")),
                   r.body.indexOf(QLatin1String("</table>")))
             << r.body.toStdString();
         for (const char* p : {"customersview.asp", "customersedit.asp"}) {
             const site::PageResponse v = t.get(p, {{"k0", "1"}});
             EXPECT_PAGE_RAN(v);
             EXPECT_TRUE(v.body.contains(QLatin1String("unloaded"))) << p;
         }
         // Another object's pages do not run it.
         EXPECT_FALSE(t.get("orderslist.asp").body.contains(QLatin1String("unloaded")));
         // A form page that sends the visitor on after its write runs it before it does.
         t.runner().session().remove(QStringLiteral("unloads"));
         const site::PageResponse added = t.post("customersadd.asp", {{"x0", "Unload Ltd"}});
         EXPECT_PAGE_RAN(added);
         EXPECT_EQ(added.status, 302);
         // The views above had already left their marks, which is why the value was removed before
         // the post. One plus sign now means that the event ran once since then, redirect
         // included.
         EXPECT_EQ(t.runner().sessionText("unloads"), QStringLiteral("+"));
     }},
    {"Among the events of many tables each page runs its own table's, named in any letter case",
     [](EventsAndOptions& t) {
         // (enough codes that the generator looks them up by table)
         for (const char* other : {"products", "employees", "orderdetails", "orderlist",
                                   "productsales", "archive_1", "archive_2", "archive_3"}) {
             // Each table's code writes that table's name, so a page that runs the code of another
             // table shows it in its body.
             t.code("Server", "Table", "Row_Rendering", "list", other,
                    QStringLiteral("Response.Write \"[row-%1]\"").arg(QLatin1String(other)));
             t.code("Server", "Table", "Page_Load", "common", other,
                    QStringLiteral("Response.Write \"[load-%1]\"").arg(QLatin1String(other)));
         }
         t.code("Server", "Table", "Row_Rendering", "list", "CUSTOMERS",
                "Response.Write \"[row-customers]\"");
         // Of two codes of one event and table, the first counts.
         t.code("Server", "Table", "Row_Rendering", "list", "Customers",
                "Response.Write \"[second]\"");
         // orders gets a Page_Load and no Row_Rendering, the reverse of customers. Each of the two
         // pages can then be checked for the event it should not have.
         t.code("Server", "Table", "Page_Load", "common", "Orders",
                "Response.Write \"[load-orders]\"");
     },
     [](EventsAndOptions& t) {
         const site::PageResponse customers = t.get("customerslist.asp");
         EXPECT_PAGE_RAN(customers);
         const QString body = customers.body;
         EXPECT_TRUE(body.contains(QLatin1String("[row-customers]"))) << body.toStdString();
         // customers has no Page_Load of its own, so the bare prefix "[load-" is enough to catch
         // one from whichever table.
         for (const char* absent : {"[second]", "[row-products]", "[load-"})
             EXPECT_FALSE(body.contains(QLatin1String(absent))) << absent;
         const site::PageResponse products = t.get("productslist.asp");
         EXPECT_PAGE_RAN(products);
         EXPECT_TRUE(products.body.contains(QLatin1String("[row-products]")));
         EXPECT_TRUE(products.body.contains(QLatin1String("[load-products]")));
         EXPECT_FALSE(products.body.contains(QLatin1String("[row-customers]")));
         const site::PageResponse orders = t.get("orderslist.asp");
         EXPECT_PAGE_RAN(orders);
         EXPECT_TRUE(orders.body.contains(QLatin1String("[load-orders]")));
         EXPECT_FALSE(orders.body.contains(QLatin1String("[row-")));
     }},
    {"Page_Loading and Page_Unloaded run around every page, in either form of their code",
     [](EventsAndOptions& t) {
         t.code("Server", "Global", "Page_Loading", "", "", "Response.Write \"[loading]\"");
         // This event is written as a whole Sub and the one above as a bare statement, which
         // covers both forms that a developer may use.
         t.code("Server", "Global", "Page_Unloaded", "", "",
                "Sub Page_Unloaded()\r\n\tResponse.Write \"[unloaded]\"\r\nEnd Sub\r\n");
     },
     [](EventsAndOptions& t) {
         for (const char* p : {"customerslist.asp", "orderslist.asp", "customersadd.asp"}) {
             const site::PageResponse r = t.get(p);
             EXPECT_PAGE_RAN(r);
             const qsizetype loading = r.body.indexOf(QLatin1String("[loading]"));
             // Checked on its own because a text that is not found has position -1, which would
             // pass the comparison with the heading below.
             EXPECT_GE(loading, 0) << p;
             EXPECT_LT(loading, r.body.indexOf(QLatin1String("<h1")));
             EXPECT_GT(r.body.indexOf(QLatin1String("[unloaded]")),
                       r.body.indexOf(QLatin1String("</html>")))
                 << p;
         }
     }},
    {"Recordset_Selecting narrows the list, Recordset_Selected and Row_Rendering see its rows",
     [](EventsAndOptions& t) {
         // The Sub changes its sFilter argument, and that is how the condition gets back to the
         // page. hv_AndWhere joins it to the filter already there, so an existing condition is
         // kept.
         t.serverEvent("Recordset_Selecting", "list",
                       "Sub Recordset_Selecting(sFilter)\r\n\tsFilter = hv_AndWhere(sFilter, "
                       "\"City <> 'Tokyo'\")\r\nEnd Sub");
         t.serverEvent("Recordset_Selected", "list",
                       "If Not rs.EOF Then Response.Write \"[selected]\"");
         t.serverEvent("Row_Rendering", "list", "Response.Write \"[row]\"");
     },
     [](EventsAndOptions& t) {
         const site::PageResponse r = t.get("customerslist.asp");
         EXPECT_PAGE_RAN(r);
         // The expected number comes from the database instead of being written here. It must be
         // below the demo's 4 customers, since otherwise an event that filtered nothing would pass
         // too. One "[row]" is then expected for each record shown.
         const int shown = t.scalar("SELECT COUNT(*) FROM customers WHERE City <> 'Tokyo'").toInt();
         EXPECT_LT(shown, 4);
         EXPECT_EQ(r.body.count(QLatin1String("[row]")), shown) << r.body.toStdString();
         EXPECT_TRUE(r.body.contains(QLatin1String("[selected]")));
     }},
    {"Row_Inserting returning False inserts nothing; Row_Inserted follows an insert",
     [](EventsAndOptions& t) {
         // A VBScript function returns what is assigned to its own name. hv_v(0) is the value
         // posted as x0, so this refuses one company name and lets the other through.
         t.serverEvent("Row_Inserting", "form",
                       "If hv_v(0) = \"Blocked Ltd\" Then Row_Inserting = False");
         t.serverEvent("Row_Inserted", "form", "Session(\"inserted\") = \"yes\"");
     },
     [](EventsAndOptions& t) {
         site::PageResponse r = t.post("customersadd.asp", {{"x0", "Blocked Ltd"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_NE(r.status, 302);
         EXPECT_TRUE(r.body.contains(QLatin1String("Insert cancelled"))) << r.body.toStdString();
         EXPECT_EQ(t.customers(), 4);
         // An insert that was cancelled must not reach Row_Inserted, so its session mark has to be
         // empty before the second post sets it.
         EXPECT_TRUE(t.runner().sessionText("inserted").isEmpty());
         r = t.post("customersadd.asp", {{"x0", "Welcome Ltd"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302);
         EXPECT_EQ(t.customers(), 5);
         EXPECT_EQ(t.runner().sessionText("inserted"), QStringLiteral("yes"));
     }},
    {"Row_Updating returning False changes nothing",
     [](EventsAndOptions& t) {
         t.serverEvent("Row_Updating", "form",
                       "Function Row_Updating()\r\n\tRow_Updating = False\r\nEnd Function");
     },
     [](EventsAndOptions& t) {
         // The name is read before the post, so the comparison afterwards does not depend on what
         // the demo calls customer 1.
         const QString before =
             t.scalar("SELECT CompanyName FROM customers WHERE CustomerID = 1").toString();
         const site::PageResponse r =
             t.post("customersedit.asp", {{"k0", "1"}, {"x0", "Renamed Ltd"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_NE(r.status, 302);
         EXPECT_TRUE(r.body.contains(QLatin1String("Update cancelled"))) << r.body.toStdString();
         EXPECT_EQ(t.scalar("SELECT CompanyName FROM customers WHERE CustomerID = 1").toString(),
                   before);
     }},
    {"Row_Deleting returning False keeps the record; Row_Deleted follows a delete",
     [](EventsAndOptions& t) {
         // Keeps the k0 of the request. The multiple delete sends hv_key instead, so the last
         // check can expect the 2 of the single delete.
         t.serverEvent("Row_Deleted", "delete", "Session(\"deleted\") = Request.Form(\"k0\")");
         // Refuses customer 1 when deleted singly and customer 3 when deleted from the list, as
         // the two ways send the key under different names. Customers 2 and 4 remain to show a
         // delete that goes through each way.
         t.serverEvent("Row_Deleting", "delete",
                       "If Request.Form(\"k0\") = \"1\" Or Request.Form(\"hv_key\") = \"3\" Then "
                       "Row_Deleting = False");
         t.table("customers")->SetProperty(QStringLiteral("TblMultiDelete"), true);
     },
     [](EventsAndOptions& t) {
         const auto has = [&t](int id) {
             return t.scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE CustomerID = %1")
                                 .arg(id))
                        .toInt() == 1;
         };
         // Empties orders first, so that no order refers to a customer that is about to be
         // deleted. The helper is used here to run a statement, and its result is not needed.
         t.scalar("DELETE FROM orders");
         site::PageResponse r = t.post("customersdelete.asp", {{"k0", "1"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_TRUE(has(1));
         EXPECT_TRUE(t.runner().sessionText("deleted").isEmpty());
         // The list page's multiple delete asks it for each record too.
         r = t.post("customersdelete.asp", {{"hv_multi", "1"}, {"hv_key", "3"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_TRUE(has(3));
         r = t.post("customersdelete.asp", {{"hv_multi", "1"}, {"hv_key", "4"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_FALSE(has(4));
         r = t.post("customersdelete.asp", {{"k0", "2"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_FALSE(has(2));
         EXPECT_EQ(t.runner().sessionText("deleted"), QStringLiteral("2"));
     }},
    {"Client scripts and the Header and Footer templates are placed in their pages",
     [](EventsAndOptions& t) {
         t.code("Client", "Table", "Form_CustomValidate", "form", "customers",
                "if (form.x0.value === 'x') return false;");
         t.code("Client", "Table", "Startup Script", "list", "customers", "hvListStarted();");
         t.code("Client", "Table", "Startup Script", "form", "customers", "hvFormStarted();");
         // The word is put together by an ASP expression, so finding "Header" in the response
         // shows that the template was run and not just copied into the page.
         t.code("Template", "Table", "Header", "list", "customers",
                "<p class=\"my-head\"><%= \"Head\" & \"er\" %></p>");
         t.code("Template", "Table", "Footer", "view", "customers", "<p>My footer</p>");
     },
     [](EventsAndOptions& t) {
         site::PageResponse r = t.get("customerslist.asp");
         EXPECT_PAGE_RAN(r);
         EXPECT_LT(r.body.indexOf(QLatin1String("<p class=\"my-head\">Header</p>")),
                   r.body.indexOf(QLatin1String("<h1")));
         // Goes with the comparison above, which a header that is not there would pass with its
         // position of -1.
         EXPECT_GE(r.body.indexOf(QLatin1String("<p class=\"my-head\">")), 0);
         EXPECT_TRUE(r.body.contains(QLatin1String("hvListStarted();")));
         EXPECT_FALSE(r.body.contains(QLatin1String("hvFormStarted();")));
         r = t.get("customersadd.asp");
         EXPECT_PAGE_RAN(r);
         // The developer gave the body alone, and the page has to wrap it in a function that takes
         // the form. The attribute checked next is what tells the site's script that the form has
         // a check of its own.
         EXPECT_TRUE(r.body.contains(QLatin1String("function Form_CustomValidate(form) {\n"
                                                   "if (form.x0.value === 'x') return false;")));
         EXPECT_TRUE(r.body.contains(QLatin1String("data-hv-custom-validate=\"1\"")));
         EXPECT_TRUE(r.body.contains(QLatin1String("hvFormStarted();")));
         r = t.get("customersview.asp", {{"k0", "1"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_LT(r.body.indexOf(QLatin1String("<p>My footer</p>")),
                   r.body.indexOf(QLatin1String("<footer")));
         EXPECT_GE(r.body.indexOf(QLatin1String("<p>My footer</p>")), 0);
         // The header was set for the list page alone, so the view page, which has a footer of its
         // own, must not show it.
         EXPECT_FALSE(r.body.contains(QLatin1String("my-head")));
     }},
    {"Client-side validation off: the form is sent unchecked",
     [](EventsAndOptions& t) { t.project()->SetClientSideValidation(false); },
     [](EventsAndOptions& t) {
         // The switch is an attribute for the browser's script to read, so the page's source is
         // enough here. What the script does with it is tested with SiteScriptForms.
         EXPECT_TRUE(t.page("customersadd.asp").contains("data-hv-novalidate=\"1\""));
         EXPECT_TRUE(t.page("customersedit.asp").contains("data-hv-novalidate=\"1\""));
     }},
    {"Client-side validation on (the default): the form is checked", [](EventsAndOptions&) {},
     [](EventsAndOptions& t) {
         EXPECT_FALSE(t.page("customersadd.asp").contains("data-hv-novalidate"));
     }},
    {"Server-side validation off: a required field left empty is taken, a number still checked",
     [](EventsAndOptions& t) {
         t.project()->SetServerSideValidation(false);
         // The field is made required as in the next case, so the two differ in the switch alone
         // and the same post gives opposite results.
         t.field("customers", "ContactName")->SetProperty(QStringLiteral("FldRequired"), true);
     },
     [](EventsAndOptions& t) {
         const site::PageResponse r =
             t.post("customersadd.asp", {{"x0", "No Contact Ltd"}, {"x1", ""}});
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302) << r.body.toStdString();
         EXPECT_EQ(t.customers(), 5);
     }},
    {"Server-side validation on (the default): a required field left empty is refused",
     [](EventsAndOptions& t) {
         t.field("customers", "ContactName")->SetProperty(QStringLiteral("FldRequired"), true);
     },
     [](EventsAndOptions& t) {
         const site::PageResponse r =
             t.post("customersadd.asp", {{"x0", "No Contact Ltd"}, {"x1", ""}});
         EXPECT_PAGE_RAN(r);
         EXPECT_NE(r.status, 302);
         EXPECT_EQ(t.customers(), 4);
     }},
    {"The maximum file size refuses a larger upload where the field sets none",
     [](EventsAndOptions& t) {
         t.notesAsUpload();
         // The limit is in bytes and set for the whole database, as notesAsUpload() gives the
         // field none. It is inclusive: the 17-byte picture is refused and the 16-byte one is
         // stored.
         t.project()->Database()->SetMaxFileSize(16);
     },
     [](EventsAndOptions& t) {
         site::PageResponse r =
             t.upload("customersadd.asp", {{"x0", "Big Ltd"}}, "big.png", picture(17));
         EXPECT_PAGE_RAN(r);
         EXPECT_TRUE(r.body.contains(QLatin1String("File is too large"))) << r.body.toStdString();
         // The refusal concerns the whole record, not just its file, so the number of customers
         // must still be the demo's 4.
         EXPECT_EQ(t.customers(), 4);
         r = t.upload("customersadd.asp", {{"x0", "Small Ltd"}}, "small.png", picture(16));
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302);
         EXPECT_TRUE(t.uploaded("small.png"));
     }},
    {"Delete file on update/delete removes the replaced and the deleted record's files",
     [](EventsAndOptions& t) {
         t.notesAsUpload();
         t.project()->SetDeleteUploadedFiles(true);
     },
     [](EventsAndOptions& t) {
         // Asserted, because the steps that follow look for this record and its file and would
         // tell nothing if the first upload had failed.
         ASSERT_EQ(
             t.upload("customersadd.asp", {{"x0", "Files Ltd"}}, "one.png", picture(12)).status,
             302);
         // The new record's key was not part of the post, so it is looked up by the company name
         // just added.
         const QString id =
             t.scalar("SELECT CustomerID FROM customers WHERE CompanyName = 'Files Ltd'")
                 .toString();
         ASSERT_TRUE(t.uploaded("one.png"));
         // An edit without a new file keeps it; one with a new file replaces it.
         site::PageResponse r = t.post("customersedit.asp", {{"k0", id}, {"x0", "Files Ltd"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_TRUE(t.uploaded("one.png"));
         // The replacement has another name, so the old file's removal and the new file's arrival
         // can be told apart in the folder.
         r = t.upload("customersedit.asp", {{"k0", id}, {"x0", "Files Ltd"}}, "two.png",
                      picture(12));
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302) << r.body.toStdString();
         EXPECT_FALSE(t.uploaded("one.png"));
         EXPECT_TRUE(t.uploaded("two.png"));
         r = t.post("customersdelete.asp", {{"k0", id}});
         EXPECT_PAGE_RAN(r);
         EXPECT_FALSE(t.uploaded("two.png"));
     }},
    {"The global Multi-Page type shapes a table's multi-page form",
     [](EventsAndOptions& t) {
         t.project()->SetMultiPageType(QStringLiteral("Accordion"));
         t.table("customers")->SetProperty(QStringLiteral("TblMultiPageAdd"), true);
         // City moves to page 2 and the other fields stay where they were, so two sections are
         // expected. The table asks for several pages but sets no type, which leaves the choice to
         // the project's Accordion.
         t.field("customers", "City")->SetProperty(QStringLiteral("FldPageNo"), 2);
     },
     [](EventsAndOptions& t) {
         const site::PageResponse r = t.get("customersadd.asp");
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.body.count(QLatin1String("<details class=\"hv-page\"")), 2)
             << r.body.toStdString();
     }},
    {"An event whose code would end the page's script is refused: no page is written",
     [](EventsAndOptions& t) {
         // In ASP the delimiter ends the script block even within a quoted string, so what follows
         // it would be sent as page text.
         t.serverEvent("Page_Unload", "common", "Response.Write \"%>\"");
         t.serverEvent("Row_Inserting", "form", "Sub Row_Inserting()\r\nEnd Sub");
     },
     [](EventsAndOptions& t) {
         EXPECT_FALSE(t.exists("customerslist.asp"));
         EXPECT_FALSE(t.exists("customersadd.asp"));
         // orders has no event here, yet its page is not written either: one refused code stops
         // the whole generation.
         EXPECT_FALSE(t.exists("orderslist.asp"));
     },
     "Error: The server event Page_Unload of customers holds a script delimiter"},
    {"A client script that would end its script element is refused",
     [](EventsAndOptions& t) {
         // A browser ends a script element at the first closing tag, even when it stands inside a
         // JavaScript string, so quoting does not help.
         t.code("Client", "Table", "Form_CustomValidate", "form", "customers",
                "alert('</script><script>x()');");
     },
     [](EventsAndOptions& t) {
         EXPECT_FALSE(t.exists("customersadd.asp"));
         EXPECT_FALSE(t.exists("customerslist.asp"));
     },
     "Error: The client script Form_CustomValidate of customers holds \"</script\""},
    {"A template whose script block is not closed is refused",
     [](EventsAndOptions& t) {
         // The expression is opened and not closed, so the rest of the page would be read as
         // script.
         t.code("Template", "Table", "Header", "list", "orders", "<p><%= Now() </p>");
     },
     [](EventsAndOptions& t) {
         EXPECT_FALSE(t.exists("orderslist.asp"));
         EXPECT_FALSE(t.exists("ordersview.asp"));
     },
     "Error: The list page Header template of orders opens or closes a script block"},
    {"Option Explicit: every page declares what it uses, and runs",
     [](EventsAndOptions& t) {
         // With this option VBScript stops at a name that was not declared. The settings below
         // switch on sign-in, the audit trail, uploads and events together, so that the code for
         // each of them is put to the same test.
         t.project()->SetOptionExplicit(true);
         t.withLogin();
         t.project()->SetLoginOptions(QStringLiteral("AUTO"));
         t.project()->SetAuditTrailLoginLogout(true);
         t.project()->SetAuditTrailFolder(QStringLiteral("logs/"));
         t.project()->SetDeleteUploadedFiles(true);
         t.notesAsUpload();
         t.table("customers")->SetProperty(QStringLiteral("TblAuditTrail"), true);
         t.serverEvent("Page_Unload", "common", unloaded);
         // The event declares a variable of its own, which must not clash with the names that the
         // page around it declares.
         t.serverEvent("Row_Inserting", "form", "Dim ok: ok = True: Row_Inserting = ok");
         t.serverEvent("Row_Deleting", "delete", "Row_Deleting = True");
         // Assigns the filter to itself, which changes nothing but fails if the name is not
         // declared where the event's code runs.
         t.serverEvent("Recordset_Selecting", "list", "sFilter = sFilter");
         t.code("Server", "Global", "Page_Loading", "", "", "Dim hv_mine: hv_mine = 1");
         // A name the developer forgot to declare is refused where it runs.
         t.code("Server", "Table", "Page_Unload", "common", "orders", "hv_forgotten = 1");
     },
     [](EventsAndOptions& t) {
         EXPECT_TRUE(t.page("customerslist.asp").contains("<% Option Explicit %>"));
         // Compiling comes first and finds nothing wrong, not even hv_forgotten, because VBScript
         // notices an undeclared name when the line runs. That is why the pages are also requested
         // one by one below.
         const site::CompileReport report = site::CompileSite(t.root());
         ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
         EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
         site::PageResponse r = t.post(
             "login.asp", {{"username", "root"}, {"password", "r00t-pw"}, {"rememberme", "1"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302);
         r = t.get("orderslist.asp");
         EXPECT_FALSE(r.ok());
         // The problem must name the page that the developer has to look at, so the path is
         // checked and not merely the failure.
         EXPECT_TRUE(r.problemText().contains(QLatin1String("demo/orderslist.asp:")))
             << r.problemText().toStdString();
         for (const char* p : {"customerslist.asp", "customersadd.asp", "customerssearch.asp",
                               "default.asp", "productslist.asp"}) {
             r = t.get(p);
             EXPECT_PAGE_RAN(r) << p;
         }
         // These pages work on one record and so get the key of customer 1, unlike the group
         // above, which is opened without one.
         for (const char* p : {"customersview.asp", "customersedit.asp", "customersdelete.asp"}) {
             r = t.get(p, {{"k0", "1"}});
             EXPECT_PAGE_RAN(r) << p;
         }
         // Adds a record with a file, replaces the file and deletes the record, so that the code
         // which stores and removes uploads also runs with the option on.
         r = t.upload("customersadd.asp", {{"x0", "Strict Ltd"}}, "strict.png", picture(12));
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302);
         const QString id =
             t.scalar("SELECT CustomerID FROM customers WHERE CompanyName = 'Strict Ltd'")
                 .toString();
         r = t.upload("customersedit.asp", {{"k0", id}, {"x0", "Strict Ltd"}}, "strict2.png",
                      picture(12));
         EXPECT_PAGE_RAN(r);
         r = t.post("customersdelete.asp", {{"k0", id}});
         EXPECT_PAGE_RAN(r);
         r = t.post("logout.asp", {});
         EXPECT_PAGE_RAN(r);
     }},
    {"Option Explicit with every account page and a remembered sign-in",
     [](EventsAndOptions& t) {
         t.project()->SetOptionExplicit(true);
         t.withLogin();
         auto p = t.project();
         p->SetLoginOptions(QStringLiteral("AUTO"));
         p->SetPasswordEncryption(true);
         // The demo has no fields meant for these purposes, so existing ones are lent to them. The
         // check opens the account pages and signs in with the hard-coded administrator, so what
         // those fields hold does not matter.
         p->Database()->SetProfileField(QStringLiteral("Title"));
         p->SetEmailField(QStringLiteral("HireDate"));
         p->SetActivatedField(QStringLiteral("ReportsTo"));
         p->SetSenderEmail(QStringLiteral("site@example.com"));
         p->SetRegisterPage(true);
         p->SetRegisterPageEmail(true);
         p->SetRegisterPageActivate(true);
         p->SetChangePasswordPage(true);
         p->SetPasswordRecoveryPage(true);
         p->SetCheckLoginRetry(true);
         p->SetMaxLoginRetry(3);
         p->SetNoConcurrentLogin(true);
         p->SetConcurrentUserSessionCount(2);
         p->SetPasswordExpiry(true);
         p->SetPasswordExpiryDays(30);
         // The fields offered on the registration page, among them HireDate, which serves as the
         // e-mail field here.
         for (const char* name : {"LastName", "FirstName", "LoginName", "Password", "HireDate"})
             t.field("employees", name)->SetFldRegister(true);
     },
     [](EventsAndOptions& t) {
         // Opened without a sign-in and without parameters: the point is that each page runs with
         // its names declared, not what it then shows.
         for (const char* p : {"login.asp", "register.asp", "forgotpwd.asp", "resetpwd.asp",
                               "activate.asp", "changepwd.asp"}) {
             const site::PageResponse r = t.get(p);
             EXPECT_PAGE_RAN(r) << p;
         }
         site::PageResponse r = t.post(
             "login.asp", {{"username", "root"}, {"password", "r00t-pw"}, {"rememberme", "1"}});
         EXPECT_PAGE_RAN(r);
         const QString cookie = EventsAndOptions::setCookie(r, "hv_remember");
         EXPECT_FALSE(cookie.isEmpty()) << r.body.toStdString();
         // With the session gone, the cookie is all that can sign the visitor in. A redirect (302)
         // means that it did, and the login form (200) that it did not.
         t.runner().clearSession();
         r = t.getWithCookie("login.asp", "hv_remember", cookie);
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302);
         // After the logout the cookie saved before it signs in no more.
         r = t.post("logout.asp", {});
         EXPECT_PAGE_RAN(r);
         t.runner().clearSession();
         r = t.getWithCookie("login.asp", "hv_remember", cookie);
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 200);
     }},
    {"Track login/logout activities records each sign-in and sign-out",
     [](EventsAndOptions& t) {
         t.withLogin();
         t.project()->SetAuditTrailLoginLogout(true);
         t.project()->SetAuditTrailFolder(QStringLiteral("logs/"));
     },
     [](EventsAndOptions& t) {
         site::PageResponse r = t.post("login.asp", {{"username", "root"}, {"password", "wrong"}});
         EXPECT_PAGE_RAN(r);
         // The log's columns are separated by tabs, so the tabs around the word match a column
         // that holds just that. A wrong password must leave no such entry.
         EXPECT_FALSE(t.auditLog().contains(QLatin1String("\tlogin\t")));
         r = t.post("login.asp", {{"username", "root"}, {"password", "r00t-pw"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302);
         // The three tabs leave two empty columns between the action and the user's name.
         EXPECT_TRUE(t.auditLog().contains(QLatin1String("\tlogin\t\t\troot\t")))
             << t.auditLog().toStdString();
         r = t.post("logout.asp", {});
         EXPECT_PAGE_RAN(r);
         EXPECT_TRUE(t.auditLog().contains(QLatin1String("\tlogout\t\t\troot\t")))
             << t.auditLog().toStdString();
     }},
    {"Track login/logout activities without a log folder is refused for the login pages",
     [](EventsAndOptions& t) {
         t.withLogin();
         // Set as in the case before but without a folder, which is the one thing that makes the
         // generation refuse it.
         t.project()->SetAuditTrailLoginLogout(true);
     },
     [](EventsAndOptions& t) {
         EXPECT_FALSE(t.exists("login.asp"));
         EXPECT_FALSE(t.exists("customerslist.asp"));
     },
     "Error: The audit trail folder is not set. (Track login/logout activities)"},
    {"Remember me signs the user in again from its cookie, and only from an untouched one",
     [](EventsAndOptions& t) {
         t.withLogin();
         t.project()->SetLoginOptions(QStringLiteral("AUTO"));
     },
     [](EventsAndOptions& t) {
         site::PageResponse r = t.get("login.asp");
         EXPECT_PAGE_RAN(r);
         EXPECT_TRUE(r.body.contains(QLatin1String("name=\"rememberme\""))) << r.body.toStdString();
         // Not ticked: no cookie.
         r = t.post("login.asp", {{"username", "root"}, {"password", "r00t-pw"}});
         EXPECT_EQ(r.status, 302);
         EXPECT_TRUE(EventsAndOptions::setCookie(r, "hv_remember").isEmpty());
         // The sign-in just made would still be in the session and hide what the next one does.
         t.runner().clearSession();
         r = t.post("login.asp",
                    {{"username", "root"}, {"password", "r00t-pw"}, {"rememberme", "1"}});
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302);
         const QString cookie = EventsAndOptions::setCookie(r, "hv_remember");
         ASSERT_FALSE(cookie.isEmpty()) << r.headers.join('\n').toStdString();
         EXPECT_TRUE(r.headers.join('\n').contains(QLatin1String("HttpOnly")));
         // The cookie must not carry the password, of which this is the beginning.
         EXPECT_FALSE(cookie.contains(QLatin1String("r00t")));
         const auto signedIn = [&t] { return t.runner().sessionText("hv_Status") == "login"; };
         // A new visit with the cookie is signed in and sent on.
         t.runner().clearSession();
         r = t.getWithCookie("login.asp", "hv_remember", cookie);
         EXPECT_PAGE_RAN(r);
         EXPECT_EQ(r.status, 302);
         EXPECT_TRUE(signedIn());
         // The hard-coded administrator has level -1. Finding it shows that the cookie brings back
         // the user's rights and not just the signed-in state.
         EXPECT_EQ(t.runner().sessionText("hv_UserLevel"), QStringLiteral("-1"));
         // A changed digest or another name is not.
         QString tampered = cookie;
         // Changes the last character, which belongs to the digest, to one that surely differs: a
         // 0 becomes 1, and whatever else becomes 0.
         tampered[tampered.size() - 1] =
             tampered.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
         // (the cookie: kind "h" or "u", the account's key in hexadecimal (none for "h"), the
         // last day, the series, the token, the digest)
         const QStringList parts = cookie.split(QLatin1Char('.'));
         // Asserted, because the parts up to index 5 are used below to build the altered cookies.
         ASSERT_EQ(parts.size(), 6) << cookie.toStdString();
         EXPECT_EQ(parts[0], QStringLiteral("h"));
         // Puts a key where this kind has none and keeps the old digest, which then no longer fits
         // the rest.
         const QString otherName =
             QStringList{parts[0], QStringLiteral("0032"), parts[2], parts[3], parts[4], parts[5]}
                 .join(QLatin1Char('.'));
         // Swaps the first letter from h to u, so that the cookie claims to be an account's and
         // not the administrator's.
         const QString otherKind = QStringLiteral("u") + cookie.mid(1);
         // The last two are a text with too few parts and an empty one. Both must lead to the
         // plain login form without an error on the page.
         for (const QString& bad :
              {tampered, otherName, otherKind, QStringLiteral("x.y.z"), QString()}) {
             t.runner().clearSession();
             r = t.getWithCookie("login.asp", "hv_remember", bad);
             EXPECT_PAGE_RAN(r);
             EXPECT_EQ(r.status, 200) << bad.toStdString();
             EXPECT_FALSE(signedIn()) << bad.toStdString();
         }
         // An account's cookie ends with its password.
         t.runner().clearSession();
         r = t.post("login.asp",
                    {{"username", "chidi"}, {"password", "demo-chidi"}, {"rememberme", "1"}});
         EXPECT_EQ(r.status, 302);
         const QString chidi = EventsAndOptions::setCookie(r, "hv_remember");
         t.runner().clearSession();
         // Shows that the cookie works before the password changes. Without this step the refusal
         // after the update could have some other cause.
         EXPECT_EQ(t.getWithCookie("login.asp", "hv_remember", chidi).status, 302);
         t.scalar("UPDATE employees SET Password = 'changed' WHERE LoginName = 'chidi'");
         t.runner().clearSession();
         EXPECT_EQ(t.getWithCookie("login.asp", "hv_remember", chidi).status, 200);
         EXPECT_FALSE(signedIn());
         // Logging out removes the cookie.
         r = t.post("logout.asp", {});
         EXPECT_TRUE(r.headers.join('\n').contains(QLatin1String("hv_remember=; Max-Age=0")));
     }},
    {"The e-mail recipient fills the e-mail export's address",
     [](EventsAndOptions& t) {
         // The ampersand is there to be escaped: in the page's attribute it must appear as an
         // entity.
         t.project()->SetRecipientEmail(QStringLiteral("sales&co@example.com"));
         t.project()->SetSenderEmail(QStringLiteral("site@example.com"));
         t.table("customers")->SetProperty(QStringLiteral("TblListPageExport"), true);
         t.table("customers")->SetProperty(QStringLiteral("TblExportEmail"), true);
     },
     [](EventsAndOptions& t) {
         const site::PageResponse r = t.get("customerslist.asp");
         EXPECT_PAGE_RAN(r);
         EXPECT_TRUE(r.body.contains(
             QLatin1String("name=\"hv_recipient\" value=\"sales&amp;co@example.com\"")))
             << r.body.toStdString();
     }},
};

} // namespace

TEST_P(EventsAndOptions, ReachTheSite)
{
    GetParam().set(*this);
    if (const char* refusal = GetParam().refusal) {
        // A refused setting must end the generation with exit code 1 and the expected line.
        // start() is not called, and the check step then looks at which pages were left unwritten.
        const NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains(QLatin1String(refusal))) << run.output.toStdString();
    } else {
        start();
    }
    // An assertion that fails in the set step or in start() leaves just that function. Without
    // this test the check would go on against a site that may not be there.
    if (!HasFatalFailure())
        GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Settings, EventsAndOptions, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // The cases' own names hold spaces and punctuation, which GoogleTest
                             // does not allow in a test's name, so the index is used. PrintTo
                             // still shows the full name beside it.
                             return "Case" + std::to_string(info.index);
                         });

// The site script with one form of one required box: the client-side switch lets the form go
// unchecked, and the form's own check (Form_CustomValidate) can keep it, in either case.
class SiteScriptForms : public EventsAndOptions
{
};

// Has the fixture's helpers but no parameter, so GetParam() must not be called here.
TEST_F(SiteScriptForms, FollowTheSwitchAndTheFormsOwnCheck)
{
    start();
    // Gives the script the few browser objects it asks for. Listeners are collected in arrays, so
    // ready() and submit() can fire them by hand. The form has one required control, and its
    // attributes are read from attrs at each call, which lets the cases change them between
    // submits.
    static const char* const harness = R"~(
var readies = [], submits = [], attrs = {}, custom = null;
function ready() { readies.forEach(function (f) { f(); }); }
function submit(e) { submits.forEach(function (f) { f(e); }); }
var control = { id: 'x0', value: '', classList: { contains: function () { return false; }, toggle: function () {} },
  hasAttribute: function (n) { return n === 'data-hv-required'; },
  getAttribute: function (n) { return n === 'data-hv-message' ? 'Required' : null; } };
var form = { querySelector: function () { return null; }, querySelectorAll: function () { return [control]; },
  getAttribute: function (n) { return n in attrs ? attrs[n] : null; },
  addEventListener: function (t, f) { if (t === 'submit') submits.push(f); } };
var document = { querySelectorAll: function (s) { return s === 'form.hv-form' ? [form] : []; },
  addEventListener: function (t, f) { if (t === 'DOMContentLoaded') readies.push(f); } };
var window = { alert: function () {}, confirm: function () { return true; }, location: { pathname: '/x.asp' } };
)~";
    // Each row sets the attributes, the form's own function and the box's value, then submits and
    // notes whether preventDefault was called. In [true, '', false, true] the switch lets the
    // empty box pass, but the function's false still stops the form. An answer of undefined counts
    // as consent. The function also compares its argument with the form, so a call with something
    // else would return true and fail that row.
    static const char* const cases = R"~(
ready();
var out = [];
// novalidate, value, the form's own answer (null: none), refused
[[false, '', null, true], [false, 'v', null, false], [true, '', null, false],
 [false, 'v', false, true], [true, '', false, true], [true, '', true, false],
 [false, 'v', undefined, false]].forEach(function (c) {
  attrs = {};
  if (c[0]) attrs['data-hv-novalidate'] = '1';
  if (c[2] !== null) attrs['data-hv-custom-validate'] = '1';
  window.Form_CustomValidate = c[2] === null ? undefined : function (f) { return f === form ? c[2] : true; };
  control.value = c[1];
  var refused = false;
  submit({ preventDefault: function () { refused = true; } });
  if (refused !== c[3]) out.push(JSON.stringify(c));
});
console.log(out.join('\n') || 'ok');
)~";
    QFile file(m_dir.filePath(QStringLiteral("forms.js")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QFile script(root() + QStringLiteral("/demo/js/brimvale.js"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // The order matters: the objects must exist when the site's script loads and registers its
    // listeners, and the cases need those listeners. All three share one file and so one scope.
    file.write(QByteArray(harness) + script.readAll() + cases);
    // Closing writes out what is still buffered, so that Node reads the complete file.
    file.close();
    const NodeRun check = runNode({file.fileName()});
    // An exception in the script ends Node with another code, which is reported apart from the
    // rows that were judged wrongly.
    ASSERT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_EQ(check.output.trimmed(), "ok") << "wrongly judged:\n" << check.output.toStdString();
}
