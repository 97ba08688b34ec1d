// What the table's write routine refuses and where an added record leads: a value the database
// would refuse (an empty NOT NULL column, a text longer than its column, a duplicate of a unique
// column, a value outside a forced lookup) is answered with the field's message, the form keeps
// what was typed and nothing is written; after an add the page the table names opens the new
// record. Each case is a page run followed by a look at the database.

#include "site/DemoPages.h"

#include <QFile>

#include <cctype>
#include <functional>

using namespace brimvale;
using namespace brimvale::test;

class WriteRefusals;

namespace
{

struct Case {
    const char* name;
    std::function<void(WriteRefusals&)> set;
    const char* page;
    NameValues query;
    NameValues form;
    // The page answers with a redirect whose address holds `answer`, else with a page whose
    // text holds it (and every typed value listed in `kept`).
    bool redirect;
    QString answer;
    QStringList kept;
    // SQL whose value the database then gives.
    const char* check;
    QString expected;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

const QString kLong = QString(41, QLatin1Char('a'));
// 40 characters in 41 UTF-16 units: the last one is beyond the Basic Multilingual Plane.
const QString kFull = QString(39, QLatin1Char('b')) + QString::fromUtf8("\xF0\x9F\x8D\x8B");

} // namespace

class WriteRefusals : public DemoPages, public ::testing::WithParamInterface<Case>
{
public:
    using DemoPages::field;
    using DemoPages::project;
    using DemoPages::table;
    void set(const char* table, const char* name, const char* setting, const QVariant& value)
    {
        field(table, name)->SetProperty(QLatin1String(setting), value);
    }
    // A text box whose values come from a lookup table.
    void textLookup(const char* table, const char* name, const char* linkTable,
                    const char* linkField, const char* display, bool force)
    {
        set(table, name, "FldEditTag", "TEXT");
        set(table, name, "FldLookupType", "Table");
        set(table, name, "FldLinkTableName", linkTable);
        set(table, name, "FldLinkFld", linkField);
        set(table, name, "FldLinkDispFld1", display);
        set(table, name, "FldForceSelection", force);
    }
};

TEST_P(WriteRefusals, PageRun)
{
    const Case& c = GetParam();
    if (c.set)
        c.set(*this);
    start();
    // (the visit's form token, for a page that only takes posts: from its table's list)
    if (QByteArray(c.page).endsWith("update.asp"))
        get(QByteArray(c.page).replace("update.asp", "list.asp").constData());
    const site::PageResponse r = post(c.page, c.form, c.query);
    EXPECT_PAGE_RAN(r);
    if (c.redirect) {
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
        EXPECT_TRUE(r.location.contains(c.answer)) << r.location.toStdString();
    } else {
        EXPECT_NE(r.status, 302) << r.location.toStdString();
        // (a message of the page's list, not the control's own for the browser)
        EXPECT_TRUE(r.body.contains(QStringLiteral("<li>") + c.answer)) << r.body.toStdString();
        for (const QString& typed : c.kept)
            EXPECT_TRUE(r.body.contains(QStringLiteral("value=\"") + typed + QLatin1Char('"')))
                << typed.toStdString();
        EXPECT_FALSE(r.body.contains(QLatin1String("constraint")))
            << "the database's own text is not shown";
    }
    EXPECT_EQ(scalar(QLatin1String(c.check)).toString(), c.expected);
}

namespace
{

const QString kRequired = QStringLiteral("Please enter required field - CompanyName");
const QString kTooLongName = QStringLiteral("Too long (at most 40 characters) - CompanyName");
const QString kNotAccepted = QStringLiteral("The database did not accept the change");

const Case kCases[] = {
    {"server-side validation off: an empty NOT NULL column is still required",
     [](WriteRefusals& t) { t.project()->SetServerSideValidation(false); },
     "customersadd.asp",
     {},
     {{"x0", ""}, {"x1", "Kept Contact"}},
     false,
     kRequired,
     {QStringLiteral("Kept Contact")},
     "SELECT COUNT(*) FROM customers",
     QStringLiteral("4")},
    {"server-side validation off: an optional column may stay empty",
     [](WriteRefusals& t) { t.project()->SetServerSideValidation(false); },
     "customersadd.asp",
     {},
     {{"x0", "No Contact Ltd"}, {"x1", ""}},
     true,
     QStringLiteral("customerslist.asp"),
     {},
     "SELECT COUNT(*) FROM customers WHERE CompanyName = 'No Contact Ltd'",
     QStringLiteral("1")},
    // After add: the new record's page, by the key the database gave it.
    {"after add the view page: the new record's view",
     [](WriteRefusals& t) {
         t.table("customers")
             ->SetProperty(QStringLiteral("TblReturnOnAdd"), QStringLiteral("_VIEW"));
     },
     "customersadd.asp",
     {},
     {{"x0", "Fjord & Fern"}},
     true,
     QStringLiteral("customersview.asp?k0=5"),
     {},
     "SELECT CompanyName FROM customers WHERE CustomerID = 5",
     QStringLiteral("Fjord & Fern")},
    {"after add the edit page: the new record's edit page",
     [](WriteRefusals& t) {
         t.table("orders")->SetProperty(QStringLiteral("TblReturnOnAdd"), QStringLiteral("_EDIT"));
     },
     "ordersadd.asp",
     {},
     {{"x0", "2"}, {"x5", "8.5"}},
     true,
     QStringLiteral("ordersedit.asp?k0="),
     {},
     "SELECT COUNT(*) FROM orders WHERE CustomerID = 2 AND Freight = 8.5",
     QStringLiteral("1")},
    // Force selection: a text box takes only a value of its lookup's list; without it the list
    // only suggests.
    {"force selection: a value outside the list is refused",
     [](WriteRefusals& t) { t.textLookup("customers", "City", "customers", "City", "City", true); },
     "customersadd.asp",
     {},
     {{"x0", "Oslo Co"}, {"x4", "Oslo"}},
     false,
     QStringLiteral("Incorrect value - City"),
     {QStringLiteral("Oslo Co"), QStringLiteral("Oslo")},
     "SELECT COUNT(*) FROM customers",
     QStringLiteral("4")},
    {"force selection: a value of the list is taken",
     [](WriteRefusals& t) { t.textLookup("customers", "City", "customers", "City", "City", true); },
     "customersadd.asp",
     {},
     {{"x0", "Berlin Co"}, {"x4", "Berlin"}},
     true,
     QStringLiteral("customerslist.asp"),
     {},
     "SELECT City FROM customers WHERE CompanyName = 'Berlin Co'",
     QStringLiteral("Berlin")},
    {"no forced selection: the list only suggests",
     [](WriteRefusals& t) {
         t.textLookup("customers", "City", "customers", "City", "City", false);
     },
     "customersadd.asp",
     {},
     {{"x0", "Oslo Co"}, {"x4", "Oslo"}},
     true,
     QStringLiteral("customerslist.asp"),
     {},
     "SELECT City FROM customers WHERE CompanyName = 'Oslo Co'",
     QStringLiteral("Oslo")},
    {"force selection on a key: a customer that does not exist is refused",
     [](WriteRefusals& t) {
         t.textLookup("orders", "CustomerID", "customers", "CustomerID", "CompanyName", true);
     },
     "ordersadd.asp",
     {},
     {{"x0", "999"}, {"x5", "5"}},
     false,
     QStringLiteral("Incorrect value - CustomerID"),
     {QStringLiteral("999")},
     "SELECT COUNT(*) FROM orders WHERE CustomerID = 999",
     QStringLiteral("0")},
    // A text no longer than its column, on every path through the write routine.
    {"add: a text longer than its column",
     nullptr,
     "customersadd.asp",
     {},
     {{"x0", kLong}, {"x1", "Kept Contact"}},
     false,
     kTooLongName,
     {kLong, QStringLiteral("Kept Contact")},
     "SELECT COUNT(*) FROM customers",
     QStringLiteral("4")},
    {"add: a text longer than its column, with the field's own message",
     [](WriteRefusals& t) { t.set("customers", "CompanyName", "FldErrorMsg", "Name the company"); },
     "customersadd.asp",
     {},
     {{"x0", kLong}},
     false,
     QStringLiteral("Name the company (at most 40 characters)"),
     {kLong},
     "SELECT COUNT(*) FROM customers",
     QStringLiteral("4")},
    {"add: a text as long as its column, counted in characters",
     nullptr,
     "customersadd.asp",
     {},
     {{"x0", kFull}},
     true,
     QStringLiteral("customerslist.asp"),
     {},
     "SELECT length(CompanyName) FROM customers WHERE CustomerID = 5",
     QStringLiteral("40")},
    {"edit: a text longer than its column keeps the record",
     nullptr,
     "customersedit.asp",
     {},
     {{"k0", "1"}, {"x0", kLong}, {"x1", "Other Contact"}},
     false,
     kTooLongName,
     {kLong, QStringLiteral("Other Contact")},
     "SELECT CompanyName || '/' || ContactName FROM customers WHERE CustomerID = 1",
     QStringLiteral("Alder & Finch/Mara Alder")},
    {"grid edit: one row too long leaves every row as it was",
     [](WriteRefusals& t) {
         t.table("products")->SetProperty(QStringLiteral("TblGridEdit"), true);
     },
     "productslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"},
      {"hv_rows", "2"},
      {"k0_1", "1"},
      {"x0_1", "Spiced Chai"},
      {"x1_1", "19.5"},
      {"x2_1", "40"},
      {"k0_2", "2"},
      {"x0_2", kLong},
      {"x1_2", "10"},
      {"x2_2", "1"}},
     false,
     QStringLiteral("Too long (at most 40 characters) - ProductName"),
     {},
     "SELECT group_concat(ProductName, '/') FROM (SELECT ProductName FROM products "
     "WHERE ProductID <= 2 ORDER BY ProductID)",
     QStringLiteral("Spiced Tea/Barley Syrup")},
    // The database's own refusal: the field it names, and the general message.
    {"add: a duplicate of a unique column",
     nullptr,
     "employeesadd.asp",
     {},
     {{"x0", "Ny"}, {"x1", "Nils"}, {"x3", "chidi"}, {"x4", "Nils-Pw1"}},
     false,
     QStringLiteral("Duplicate value - LoginName"),
     {QStringLiteral("Ny"), QStringLiteral("Nils"), QStringLiteral("chidi")},
     "SELECT COUNT(*) FROM employees",
     QStringLiteral("3")},
    {"edit: a duplicate of a unique column",
     nullptr,
     "employeesedit.asp",
     {},
     {{"k0", "3"}, {"x0", "Moreau-Blanc"}, {"x1", "Lucie"}, {"x3", "chidi"}, {"x4", "x"}},
     false,
     kNotAccepted,
     {QStringLiteral("Moreau-Blanc"), QStringLiteral("chidi")},
     "SELECT LastName || '/' || LoginName FROM employees WHERE EmployeeID = 3",
     QStringLiteral("Moreau/lucie")},
    {"multiple update: one login name for two accounts",
     [](WriteRefusals& t) {
         t.table("employees")->SetProperty(QStringLiteral("TblMultiUpdate"), true);
         t.set("employees", "LoginName", "FldMultiUpdate", true);
     },
     "employeesupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "2"}, {"hv_key", "3"}, {"x4", "same"}, {"hv_c_4", "1"}},
     false,
     QStringLiteral("Duplicate value - LoginName"),
     {},
     "SELECT group_concat(LoginName, '/') FROM (SELECT LoginName FROM employees ORDER BY "
     "EmployeeID)",
     QStringLiteral("admin/chidi/lucie")},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, WriteRefusals, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// The database's own text of a refusal, as each kind words it, names the field whose message
// the page shows; a text that names no column, or names one only inside another word, gives the
// general message alone.
TEST_F(DemoPages, ARefusalsTextNamesTheFieldsOfItsColumns)
{
    start();
    QFile page(webRoot() + QStringLiteral("/demo/refusal.asp"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(
        "<%@ Language=\"VBScript\" CodePage=\"65001\" %>\n"
        "<% Dim hv_PageToDest: hv_PageToDest = \"\" %>\n"
        "<!--#include file=\"functions-all.asp\"-->\n"
        "<% hv_WriteFailed = \"general\": hv_WriteRefusal = Request.QueryString(\"t\")\n"
        "Response.Write Replace(hv_RefusedWrite(\"\", Array(\"CompanyName\", \"Login\\.Name\"), "
        "Array(\"bad company\", \"bad login\"), Array(\"same company\", \"same login\")), "
        "vbLf, \"|\") %>\n");
    page.close();
    const std::pair<const char*, const char*> cases[] = {
        // SQLite
        {"[SQLite]NOT NULL constraint failed: customers.CompanyName (19)", "bad company|general"},
        {"[SQLite]UNIQUE constraint failed: t.CompanyName, t.Login.Name (19)",
         "same company|same login|general"},
        {"[SQLite]FOREIGN KEY constraint failed (19)", "general"},
        // MariaDB
        {"[ma-3.1.20][10.11.6-MariaDB]Duplicate entry 'x' for key 'Login.Name'",
         "same login|general"},
        {"[ma-3.1.20][10.11.6-MariaDB]Data too long for column 'CompanyName' at row 1",
         "bad company|general"},
        {"[ma-3.1.20]Cannot add or update a child row: a foreign key constraint fails "
         "(`demo`.`orders`, CONSTRAINT `fk` FOREIGN KEY (`CompanyName`) REFERENCES `c` (`id`))",
         "bad company|general"},
        // PostgreSQL
        {"ERROR: null value in column \"companyname\" of relation \"customers\" violates "
         "not-null constraint",
         "bad company|general"},
        {"ERROR: duplicate key value violates unique constraint \"customers_companyname_key\"",
         "general"},
        // As the servers' drivers word them (captured through the harness)
        {"[SQLite]UNIQUE constraint failed: customers.CompanyName (19)", "same company|general"},
        {"ERROR: duplicate key value violates unique constraint \"t_pkey\"\nDETAIL: Key "
         "(companyname, login.name)=(Login.Name, x) already exists.;\nError while executing the "
         "query",
         "same company|same login|general"},
        {"ERROR: insert or update on table \"t\" violates foreign key constraint \"t_fkey\"\n"
         "DETAIL: Key (companyname)=(9) is not present in table \"c\".;\nError while executing "
         "the query",
         "bad company|general"},
        {"ERROR: null value in column \"x\" of relation \"t\" violates not-null constraint\n"
         "DETAIL: Failing row contains (1, CompanyName, null).;\nError while executing the query",
         "general"},
        {"[ma-3.1.15][10.11.19-MariaDB-0+deb12u1]Duplicate entry 'CompanyName' for key "
         "'PRIMARY'",
         "general"},
        {"[ma-3.1.15][10.11.19-MariaDB-0+deb12u1]Out of range value for column 'CompanyName' at "
         "row 1",
         "bad company|general"},
        {"[ma-3.1.15][10.11.19-MariaDB-0+deb12u1]Column 'CompanyName' cannot be null",
         "bad company|general"},
        // SQL Server
        {"[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]String or binary data would be "
         "truncated in table 'demo.dbo.customers', column 'CompanyName'.",
         "bad company|general"},
        {"ERROR: value too long for type character varying(40)", "general"},
        {"column OtherCompanyName is refused", "general"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const site::PageResponse r = get("refusal.asp", {{"t", text}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.body.trimmed(), QLatin1String(expected));
    }
}

// A refusal because other records refer to the record, as each kind words it: a delete cannot
// be done, a key cannot be changed; a child's missing parent is no such refusal, and SQLite's
// text tells that apart only for a delete (an UPDATE is told apart by the database itself, which
// a statement of no database here cannot be).
TEST_F(DemoPages, ARefusalOfARecordInUseIsToldByItsStatement)
{
    start();
    QFile page(webRoot() + QStringLiteral("/demo/inuse.asp"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<%@ Language=\"VBScript\" CodePage=\"65001\" %>\n"
               "<% Dim hv_PageToDest: hv_PageToDest = \"\" %>\n"
               "<!--#include file=\"functions-all.asp\"-->\n"
               "<% Dim c: Set c = Server.CreateObject(\"ADODB.Command\")\n"
               "c.CommandText = Request.QueryString(\"s\")\n"
               "Response.Write Left(hv_InUseRefusal(c, Request.QueryString(\"t\")) & \"-\", "
               "30) %>\n");
    page.close();
    const QString deleted = QStringLiteral("Other records use this record,");
    const QString changed = QStringLiteral("Other records use this record'");
    const struct {
        const char* sql;
        const char* text;
        QString expected;
    } cases[] = {
        {"DELETE FROM albums WHERE album_id = ?", "[SQLite]FOREIGN KEY constraint failed (19)",
         deleted},
        {"UPDATE employees SET emp_id = ? WHERE emp_id = ?",
         "[SQLite]FOREIGN KEY constraint failed (19)", QString()},
        {"DELETE FROM albums WHERE album_id = ?",
         "ERROR: update or delete on table \"albums\" violates foreign key constraint "
         "\"tracks_album_id_fkey\" on table \"tracks\"\nDETAIL: Key (album_id)=(1) is still "
         "referenced from table \"tracks\".",
         deleted},
        {"UPDATE employees SET emp_id = ? WHERE emp_id = ?",
         "ERROR: update or delete on table \"employees\" violates foreign key constraint "
         "\"employees_reports_to_fkey\" on table \"employees\"\nDETAIL: Key (emp_id)=(1) is "
         "still referenced from table \"employees\".",
         changed},
        {"UPDATE tracks SET album_id = ? WHERE album_id = ?",
         "ERROR: insert or update on table \"tracks\" violates foreign key constraint "
         "\"tracks_album_id_fkey\"\nDETAIL: Key (album_id)=(9) is not present in table "
         "\"albums\".",
         QString()},
        {"UPDATE employees SET emp_id = ? WHERE emp_id = ?",
         "[ma-3.1.20]Cannot delete or update a parent row: a foreign key constraint fails "
         "(`m`.`employees`, CONSTRAINT `employees_ibfk_1` FOREIGN KEY (`reports_to`) REFERENCES "
         "`employees` (`emp_id`))",
         changed},
        {"INSERT INTO tracks (album_id) VALUES (?)",
         "[ma-3.1.20]Cannot add or update a child row: a foreign key constraint fails", QString()},
        {"DELETE FROM genres WHERE code = ?", "[SQLite]UNIQUE constraint failed: genres.code (19)",
         QString()},
        // SQL Server and Access through their ODBC drivers
        {"DELETE FROM albums WHERE album_id = ?",
         "[Microsoft][ODBC SQL Server Driver][SQL Server]The DELETE statement conflicted with the "
         "REFERENCE constraint \"FK_tracks_albums\". The conflict occurred in database \"m\", "
         "table \"dbo.tracks\", column 'album_id'.",
         deleted},
        {"UPDATE employees SET emp_id = ? WHERE emp_id = ?",
         "[Microsoft][ODBC SQL Server Driver][SQL Server]The UPDATE statement conflicted with the "
         "REFERENCE constraint \"FK_employees_boss\". The conflict occurred in database \"m\", "
         "table \"dbo.employees\", column 'reports_to'.",
         changed},
        {"UPDATE tracks SET album_id = ? WHERE album_id = ?",
         "[Microsoft][ODBC SQL Server Driver][SQL Server]The UPDATE statement conflicted with the "
         "FOREIGN KEY constraint \"FK_tracks_albums\".",
         QString()},
        {"DELETE FROM albums WHERE album_id = ?",
         "[Microsoft][ODBC Microsoft Access Driver] The record cannot be deleted or changed "
         "because table 'tracks' includes related records.",
         deleted},
        {"UPDATE employees SET emp_id = ? WHERE emp_id = ?",
         "[Microsoft][ODBC Microsoft Access Driver] The record cannot be deleted or changed "
         "because table 'employees' includes related records.",
         changed},
        {"UPDATE tracks SET album_id = ? WHERE album_id = ?",
         "[Microsoft][ODBC Microsoft Access Driver] You cannot add or change a record because a "
         "related record is required in table 'albums'.",
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const site::PageResponse r = get("inuse.asp", {{"s", c.sql}, {"t", c.text}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.body.trimmed(), c.expected.isEmpty() ? QStringLiteral("-") : c.expected);
    }
}

// Of the writes of one form, the first refusal's message is the one shown: a later refusal of
// another kind does not replace it, whichever comes first.
TEST_F(DemoPages, TheFirstRefusalsMessageIsKept)
{
    start();
    QFile page(webRoot() + QStringLiteral("/demo/refusals.asp"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // (a DELETE whose refusal names a foreign key is a record in use; any other a plain one)
    page.write("<%@ Language=\"VBScript\" CodePage=\"65001\" %>\n"
               "<!--#include file=\"functions-all.asp\"-->\n"
               "<!--#include file=\"conn.asp\"-->\n"
               "<% Dim conn, s: Set conn = hv_OpenConnection()\n"
               "hv_WriteFailed = \"\": hv_WriteInUse = False\n"
               "For Each s In Split(Request.QueryString(\"s\"), \"|\")\n"
               "hv_RunWrite hv_Command(conn, s)\n"
               "Next\n"
               "Response.Write Left(hv_WriteFailed, 30) & \"/\" & hv_WriteInUse\n"
               "conn.Close %>\n");
    page.close();
    const QString inUse = QStringLiteral("DELETE FROM \"foreign key\" WHERE 1 = 1");
    const QString plain = QStringLiteral("UPDATE no_such_table SET a = 1");
    const struct {
        QString statements;
        QString expected;
    } cases[] = {
        {inUse, QStringLiteral("Other records use this record,/True")},
        {plain, QStringLiteral("The database did not accept th/False")},
        {inUse + "|" + plain, QStringLiteral("Other records use this record,/True")},
        {plain + "|" + inUse, QStringLiteral("The database did not accept th/False")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements.toStdString());
        const site::PageResponse r = get("refusals.asp", {{"s", c.statements}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.body.trimmed(), c.expected);
    }
}

// The form shown again after a refusal marks each refused field: its group gets the framework's
// error class and its own message goes into its help block, beside the page's list; a field that
// was not refused stays unmarked.
TEST_F(WriteRefusals, ARefusedFieldIsMarkedOnTheForm)
{
    textLookup("customers", "City", "customers", "City", "City", true);
    start();
    struct Marked {
        const char* name;
        const char* page;
        NameValues form;
        const char* field;
        QString message;
        // (the one field marked; a database's refusal marks each field its text names)
        bool alone = true;
    };
    const Marked cases[] = {
        {"required", "customersadd.asp", {{"x0", ""}, {"x1", "Kept"}}, "x0", kRequired},
        {"too long, edit page",
         "customersedit.asp",
         {{"k0", "1"}, {"x0", kLong}},
         "x0",
         kTooLongName},
        {"outside a forced lookup",
         "customersadd.asp",
         {{"x0", "Oslo Co"}, {"x4", "Oslo"}},
         "x4",
         QStringLiteral("Incorrect value - City")},
        {"not a number",
         "ordersadd.asp",
         {{"x0", "2"}, {"x5", "much"}},
         "x5",
         QStringLiteral("Incorrect value - Freight")},
        {"the database's refusal naming its column",
         "employeesadd.asp",
         {{"x0", "Ny"}, {"x1", "Nils"}, {"x3", "chidi"}, {"x4", "Nils-Pw1"}},
         "x3",
         QStringLiteral("Duplicate value - LoginName"),
         false},
    };
    const QString group =
        QStringLiteral("<div class=\"form-group has-error\"><label class=\"col-sm-3 "
                       "control-label\" for=\"%1\">");
    const QString help = QStringLiteral("<span class=\"help-block hv-field-message\">");
    for (const Marked& c : cases) {
        SCOPED_TRACE(c.name);
        const site::PageResponse r = post(c.page, c.form);
        EXPECT_PAGE_RAN(r);
        ASSERT_NE(r.status, 302) << r.location.toStdString();
        EXPECT_TRUE(r.body.contains(QStringLiteral("<li>") + c.message)) << r.body.toStdString();
        const qsizetype at = r.body.indexOf(group.arg(QLatin1String(c.field)));
        ASSERT_GE(at, 0) << r.body.toStdString();
        const qsizetype from = r.body.indexOf(help, at) + help.size();
        ASSERT_GE(from, help.size());
        EXPECT_EQ(r.body.mid(from, r.body.indexOf(QLatin1String("</span>"), from) - from),
                  c.message);
        if (c.alone)
            EXPECT_EQ(r.body.count(QLatin1String("form-group has-error")), 1)
                << r.body.toStdString();
    }
}
