// The one write path: every page and part that writes or deletes a record of a table goes
// through the table's routine, so a write the routine refuses is refused on every path. A table
// of cases runs each path with each forbidden write and finds nothing written; a site with every
// table, field and security setting on at once compiles and runs its pages.

#include "engine/BVPRelationship.h"
#include "site/DemoPages.h"
#include "site/SiteCompiler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <map>

namespace brimvale::test
{
namespace
{

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The hashes of the demo's passwords, as the hashing site keeps them.
void hashPasswords(QSqlDatabase& db)
{
    for (const char* name : {"admin", "chidi", "lucie"})
        QSqlQuery(db).exec(
            QStringLiteral("UPDATE employees SET Password = '%1' WHERE LoginName = '%2'")
                .arg(md5Hex(QStringLiteral("demo-") + QLatin1String(name)), QLatin1String(name)));
}

// The demo with the employees as accounts (hashed passwords, levels, registration), the orders
// owned by the employee who took them and edited as the customers' details, and every path that
// writes a record on: grid and inline editing, multiple update and delete, add-option.
class WritePath : public DemoLogin
{
protected:
    void configure()
    {
        withAccounts("Both");
        auto p = project();
        p->SetProperty(QStringLiteral("PasswordEncryption"), true);
        p->SetProperty(QStringLiteral("DeleteUploadedFiles"), true);
        p->SetRegisterPage(true);
        p->Database()->SetUserLevels(QStringLiteral("0,\"Default\",0;1,\"Clerk\",111"));
        p->Database()->SetUserIdField(QStringLiteral("EmployeeID"));
        // Clerks may add, edit, delete and list the employees and the customers, and do all on
        // their own orders.
        for (const char* t : {"employees", "customers", "orders"})
            table(t)->SetProperty(QStringLiteral("TblSecurity"),
                                  QStringLiteral("0,\"Default\",0;1,\"Clerk\",111"));
        for (const char* t : {"employees", "orders", "customers"})
            for (const char* s : {"TblGridEdit", "TblGridAdd", "TblInlineEdit", "TblInlineAdd",
                                  "TblMultiUpdate", "TblMultiDelete", "TblCopy"})
                table(t)->SetProperty(QLatin1String(s), true);
        for (const char* name : {"LoginName", "Password", "LastName", "FirstName"})
            field("employees", name)->SetFldRegister(true);
        for (const char* name : {"LoginName", "UserLevel", "ReportsTo"})
            set("employees", name, "FldList", true);
        // The title is HTML, the hire date the server's.
        set("employees", "Title", "FldEditTag", "TEXTAREA");
        set("employees", "Title", "FldTAEditor", true);
        set("employees", "HireDate", "FldAutoUpdateValue", "NOW");
        for (const char* name : {"UserLevel", "Title", "LastName", "HireDate", "Password"})
            set("employees", name, "FldMultiUpdate", true);
        // The orders' employee is a lookup that adds employees: the add-option page.
        set("orders", "EmployeeID", "FldEditTag", "SELECT");
        set("orders", "EmployeeID", "FldLookupType", "Table");
        set("orders", "EmployeeID", "FldLinkTableName", "employees");
        set("orders", "EmployeeID", "FldLinkFld", "EmployeeID");
        set("orders", "EmployeeID", "FldLinkDispFld1", "LastName");
        set("orders", "EmployeeID", "FldAllowAdd", true);
        table("employees")->SetProperty(QStringLiteral("TblAddOption"), true);
        for (const char* name :
             {"LastName", "FirstName", "LoginName", "Password", "UserLevel", "HireDate", "Title"})
            set("employees", name, "FldAddOption", true);
        table("orders")->SetProperty(QStringLiteral("TblUserIDFld"), QStringLiteral("EmployeeID"));
        set("orders", "Freight", "FldMultiUpdate", true);
        // The customers' notes are an uploaded file.
        set("customers", "Notes", "FldEditTag", "FILE");
        set("customers", "Notes", "FldUploadFolder", "\"uploads/\"");
        set("customers", "Notes", "FldMultiUpdate", true);
        // The orders are the customers' details, added and edited with them.
        ASSERT_TRUE(p->AddRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
        p->FindRelationship(QStringLiteral("customers"), QStringLiteral("orders"))
            ->SetFields(QStringLiteral("CustomerID"), QStringLiteral("CustomerID"));
        for (const char* s : {"TblDetailAdd", "TblDetailEdit", "TblDetailView"})
            table("orders")->SetProperty(QLatin1String(s), true);
    }
    void set(const char* table, const char* name, const char* setting, const QVariant& value)
    {
        field(table, name)->SetProperty(QLatin1String(setting), value);
    }

    // A new visitor signed in with the account (none for "").
    void signIn(const QString& name)
    {
        m_runner = std::make_unique<site::PageRunner>(webRoot(), databaseConnection());
        if (name.isEmpty())
            return;
        const QString password = name == QLatin1String("root") ? QStringLiteral("r00t-pw")
                                                               : QStringLiteral("demo-") + name;
        // (the login page's question answered where it asks one)
        get("login.asp");
        NameValues form{{QStringLiteral("username"), name}, {QStringLiteral("password"), password}};
        const QString answer = m_runner->sessionText(QStringLiteral("hv_Captcha"));
        if (!answer.isEmpty())
            form.append({QStringLiteral("hv_captcha"), answer});
        const site::PageResponse r = post("login.asp", form);
        ASSERT_EQ(r.status, 302) << name.toStdString() << r.body.toStdString();
        // The visit's form token, from the list that posts to the update and delete pages.
        get("employeeslist.asp");
    }

    QString text(const QString& sql) { return scalar(sql).toString(); }
    // Every row of the demo's written tables, as one text: what a refused write must leave.
    QString everything()
    {
        QString out;
        for (const char* sql : {"SELECT * FROM employees ORDER BY EmployeeID",
                                "SELECT * FROM orders ORDER BY OrderID",
                                "SELECT * FROM customers ORDER BY CustomerID"}) {
            QSqlQuery q(m_db);
            if (!q.exec(QLatin1String(sql)))
                return QStringLiteral("error");
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }
};

// One forbidden write on one path: who posts what to which page; afterwards the check finds
// the database as it was (`changes` names what a path may write beside the refused value; its
// query must still give `kept`).
struct Refused {
    const char* name;
    const char* user; // "" for a visitor who is not signed in
    const char* page;
    NameValues query;
    NameValues form;
    const char* check; // SQL whose value must stay `kept`, or nullptr: nothing at all changes
    const char* kept;
};

const QString kHash = md5Hex(QStringLiteral("Hash-Pw1"));

// The employees' controls: add and edit pages x0 LastName, x1 FirstName, x2 Title, x3 LoginName,
// x4 Password, x5 UserLevel, x6 ReportsTo; the grid rows' x0 LastName ... x2 Title, x3 LoginName,
// x4 UserLevel, x5 ReportsTo; the update page names each field by its position in the table.
const Refused kCases[] = {
    // A level set by a user who is not the administrator.
    {"add: level",
     "chidi",
     "employeesadd.asp",
     {},
     {{"x0", "Ny"}, {"x1", "Boss"}, {"x3", "boss"}, {"x4", "Boss-Pw1"}, {"x5", "-1"}},
     "SELECT COUNT(*) FROM employees WHERE LoginName = 'boss'",
     "0"},
    {"edit: level",
     "chidi",
     "employeesedit.asp",
     {},
     {{"k0", "3"}, {"x0", "Moreau"}, {"x1", "Lucie"}, {"x3", "lucie"}, {"x5", "-1"}},
     "SELECT UserLevel FROM employees WHERE EmployeeID = 3",
     "1"},
    {"grid edit: level",
     "chidi",
     "employeeslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"},
      {"hv_rows", "1"},
      {"k0_1", "3"},
      {"x0_1", "Moreau"},
      {"x1_1", "Lucie"},
      {"x3_1", "lucie"},
      {"x4_1", "-1"}},
     "SELECT UserLevel FROM employees WHERE EmployeeID = 3",
     "1"},
    {"grid add: level",
     "chidi",
     "employeeslist.asp",
     {{"a", "gridadd"}},
     {{"hv_gridaction", "insert"},
      {"hv_rows", "1"},
      {"x0_1", "Ny"},
      {"x1_1", "Boss"},
      {"x3_1", "boss"},
      {"x4_1", "-1"}},
     "SELECT COUNT(*) FROM employees WHERE LoginName = 'boss'",
     "0"},
    {"multiple update: level",
     "chidi",
     "employeesupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "3"}, {"hv_key", "2"}, {"x6", "-1"}, {"hv_c_6", "1"}},
     "SELECT COUNT(*) FROM employees WHERE UserLevel = -1",
     "1"},
    {"add-option: level",
     "chidi",
     "employeesaddopt.asp",
     {},
     {{"x0", "Ny"},
      {"x1", "Boss"},
      {"x2", "Title"},
      {"x3", "boss"},
      {"x4", "Boss-Pw1"},
      {"x5", "-1"}},
     "SELECT COUNT(*) FROM employees WHERE UserLevel = -1",
     "1"},
    // An administrator's account, changed by a user who is not the administrator.
    {"edit: administrator's account",
     "chidi",
     "employeesedit.asp",
     {},
     {{"k0", "1"}, {"x0", "Taken"}, {"x1", "Anna"}, {"x3", "admin"}, {"x4", "Taken-Pw1"}},
     nullptr,
     nullptr},
    {"grid edit: administrator's account",
     "chidi",
     "employeeslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"},
      {"hv_rows", "1"},
      {"k0_1", "1"},
      {"x0_1", "Taken"},
      {"x1_1", "Anna"},
      {"x3_1", "admin"}},
     nullptr,
     nullptr},
    {"multiple update: administrator's account",
     "chidi",
     "employeesupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "1"}, {"x1", "Taken"}, {"hv_c_1", "1"}},
     "SELECT LastName FROM employees WHERE EmployeeID = 1",
     "Lindqvist"},
    {"multiple delete: administrator's account",
     "chidi",
     "employeesdelete.asp",
     {},
     {{"hv_multi", "1"}, {"hv_key", "1"}},
     "SELECT COUNT(*) FROM employees WHERE EmployeeID = 1",
     "1"},
    {"delete: administrator's account",
     "chidi",
     "employeesdelete.asp",
     {},
     {{"k0", "1"}},
     "SELECT COUNT(*) FROM employees WHERE EmployeeID = 1",
     "1"},
    // A login name the hard-coded administrator has, in any letter case.
    {"registration: the administrator's name",
     "",
     "register.asp",
     {},
     {{"x0", "Ny"}, {"x1", "Boss"}, {"x2", "Root"}, {"x3", "Boss-Pw1"}, {"c3", "Boss-Pw1"}},
     "SELECT COUNT(*) FROM employees WHERE LOWER(LoginName) = 'root'",
     "0"},
    {"add: the administrator's name",
     "chidi",
     "employeesadd.asp",
     {},
     {{"x0", "Ny"}, {"x1", "Boss"}, {"x3", "ROOT"}, {"x4", "Boss-Pw1"}},
     "SELECT COUNT(*) FROM employees WHERE LOWER(LoginName) = 'root'",
     "0"},
    {"edit: the administrator's name",
     "chidi",
     "employeesedit.asp",
     {},
     {{"k0", "3"}, {"x0", "Moreau"}, {"x1", "Lucie"}, {"x3", "rOOt"}},
     "SELECT LoginName FROM employees WHERE EmployeeID = 3",
     "lucie"},
    // Another owner's record: Lucie's order 2, changed or deleted by Chidi.
    {"edit: another's order",
     "chidi",
     "ordersedit.asp",
     {},
     {{"k0", "2"}, {"x0", "2"}, {"x5", "99"}},
     nullptr,
     nullptr},
    {"grid edit: another's order",
     "chidi",
     "orderslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"}, {"hv_rows", "1"}, {"k0_1", "2"}, {"x0_1", "2"}, {"x3_1", "99"}},
     nullptr,
     nullptr},
    {"multiple update: another's order",
     "chidi",
     "ordersupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "2"}, {"x6", "99"}, {"hv_c_6", "1"}},
     nullptr,
     nullptr},
    {"multiple delete: another's order",
     "chidi",
     "ordersdelete.asp",
     {},
     {{"hv_multi", "1"}, {"hv_key", "2"}},
     nullptr,
     nullptr},
    {"detail edit: another's order",
     "chidi",
     "customersedit.asp",
     {},
     {{"k0", "2"},
      {"x0", "Harbour Provisions"},
      {"e0rows", "1"},
      {"e0k0_1", "2"},
      {"e0x3_1", "99"}},
     "SELECT Freight FROM orders WHERE OrderID = 2",
     "11.61"},
    {"add: an order in another's name",
     "chidi",
     "ordersadd.asp",
     {},
     {{"x0", "1"}, {"x1", "3"}, {"x5", "5"}},
     "SELECT COUNT(*) FROM orders WHERE EmployeeID = 3",
     "2"},
    {"detail add: an order in another's name",
     "chidi",
     "customersadd.asp",
     {},
     {{"x0", "Detail Co"}, {"d0x3_1", "5"}},
     "SELECT COUNT(*) FROM orders WHERE EmployeeID = 3",
     "2"},
    // Raw HTML into the HTML editor's field.
    {"grid edit: editor HTML",
     "root",
     "employeeslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"},
      {"hv_rows", "1"},
      {"k0_1", "3"},
      {"x0_1", "Moreau"},
      {"x1_1", "Lucie"},
      {"x2_1", "<img src=x onerror=alert(1)>"},
      {"x3_1", "lucie"},
      {"x4_1", "1"}},
     "SELECT COUNT(*) FROM employees WHERE Title LIKE '%onerror%'",
     "0"},
    {"multiple update: editor HTML",
     "root",
     "employeesupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "3"}, {"x3", "<script>alert(1)</script>"}, {"hv_c_3", "1"}},
     "SELECT COUNT(*) FROM employees WHERE Title LIKE '%<script%'",
     "0"},
    {"add-option: editor HTML",
     "root",
     "employeesaddopt.asp",
     {},
     {{"x0", "Ny"},
      {"x1", "Html"},
      {"x2", "<img src=x onerror=alert(1)>"},
      {"x3", "html"},
      {"x4", "Html-Pw1"},
      {"x5", "1"}},
     "SELECT COUNT(*) FROM employees WHERE Title LIKE '%onerror%'",
     "0"},
    // A posted value of a field the server sets.
    {"multiple update: server-set value",
     "root",
     "employeesupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "3"}, {"x8", "1999-01-01"}, {"hv_c_8", "1"}},
     "SELECT COUNT(*) FROM employees WHERE HireDate LIKE '1999%'",
     "0"},
    {"add-option: server-set value",
     "root",
     "employeesaddopt.asp",
     {},
     {{"x0", "Ny"},
      {"x1", "Stamp"},
      {"x3", "stamp"},
      {"x4", "Stamp-Pw1"},
      {"x5", "1"},
      {"x6", "1999-01-01"}},
     "SELECT COUNT(*) FROM employees WHERE HireDate LIKE '1999%'",
     "0"},
    // A posted hash in place of a password.
    {"add-option: posted hash",
     "root",
     "employeesaddopt.asp",
     {},
     {{"x0", "Ny"}, {"x1", "Hash"}, {"x3", "hash"}, {"x4", "KHASH"}, {"x5", "1"}},
     "SELECT COUNT(*) FROM employees WHERE Password = 'KHASH'",
     "0"},
    {"multiple update: posted hash",
     "root",
     "employeesupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "3"}, {"x5", "KHASH"}, {"hv_c_5", "1"}},
     "SELECT COUNT(*) FROM employees WHERE Password = 'KHASH'",
     "0"},
    // A file name typed in where the upload routine alone names files.
    {"multiple update: typed file name",
     "root",
     "customersupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "2"}, {"x7", "web.config"}, {"hv_c_7", "1"}},
     "SELECT COUNT(*) FROM customers WHERE Notes = 'web.config'",
     "0"},
    {"edit: typed file name",
     "root",
     "customersedit.asp",
     {},
     {{"k0", "2"}, {"x0", "Harbour Provisions"}, {"x6", "notes-1.txt"}},
     "SELECT COUNT(*) FROM customers WHERE CustomerID = 2 AND Notes IS NOT NULL",
     "0"},
};

void PrintTo(const Refused& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedWrites : public WritePath, public ::testing::WithParamInterface<Refused>
{
};

TEST_P(RefusedWrites, WriteNothing)
{
    const Refused& c = GetParam();
    configure();
    start();
    hashPasswords(m_db);
    // Customer 1's notes are a stored upload whose name another record holds too.
    QDir(webRoot()).mkpath(QStringLiteral("demo/uploads"));
    for (const char* name : {"notes-1.txt", "web.config"}) {
        QFile f(webRoot() + QStringLiteral("/demo/uploads/") + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    QSqlQuery(m_db).exec(
        QStringLiteral("UPDATE customers SET Notes = 'notes-1.txt' WHERE CustomerID IN (1, 3)"));
    signIn(QLatin1String(c.user));
    const QString before = everything();
    NameValues form = c.form;
    for (auto& [name, value] : form)
        value.replace(QLatin1String("KHASH"), kHash);
    const site::PageResponse r = post(c.page, form, c.query);
    EXPECT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
    // (the post reached the page: it carried the form's token)
    EXPECT_FALSE(r.body.contains(QLatin1String("This form has expired"))) << r.body.toStdString();
    if (c.check) {
        const QString sql = QString::fromLatin1(c.check).replace(QLatin1String("KHASH"), kHash);
        EXPECT_EQ(text(sql), QLatin1String(c.kept)) << r.status << r.body.toStdString();
    } else {
        EXPECT_EQ(everything(), before) << r.status << r.body.toStdString();
    }
    // No file of the upload folder is removed.
    for (const char* name : {"notes-1.txt", "web.config"})
        EXPECT_TRUE(
            QFile::exists(webRoot() + QStringLiteral("/demo/uploads/") + QLatin1String(name)))
            << name;
}

// "Delete file on update/delete": a replaced or deleted record's file is removed only when no
// other record holds its name.
TEST_F(WritePath, AFileGoesOnlyWithTheLastRecordThatHoldsIt)
{
    configure();
    start();
    hashPasswords(m_db);
    const QString folder = webRoot() + QStringLiteral("/demo/uploads/");
    QDir(webRoot()).mkpath(QStringLiteral("demo/uploads"));
    {
        QFile f(folder + QStringLiteral("notes-1.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("shared");
    }
    QSqlQuery(m_db).exec(
        QStringLiteral("UPDATE customers SET Notes = 'notes-1.txt' WHERE CustomerID IN (1, 3)"));
    signIn(QStringLiteral("root"));
    takeToken("customersedit.asp", {{"k0", "1"}});
    site::PageRequest request;
    request.method = QStringLiteral("POST");
    request.page = QStringLiteral("demo/customersedit.asp");
    request.form = withToken({{"k0", "1"}, {"x0", "Alder & Finch"}});
    request.uploads = {
        {QStringLiteral("x6"), QStringLiteral("new.txt"), QStringLiteral("text/plain"), "new"}};
    site::PageResponse r = m_runner->run(request);
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT Notes FROM customers WHERE CustomerID = 1")),
              QStringLiteral("new.txt"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("new.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("notes-1.txt"))); // customer 3's still
    // The last record that holds it takes it along; a multiple delete as well.
    freeOrders(QStringLiteral("CustomerID IN (1, 3)"), true);
    r = post("customersdelete.asp", {{"k0", "3"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("notes-1.txt")));
    r = post("customersdelete.asp", {{"hv_multi", "1"}, {"hv_key", "1"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("new.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("web.config")));
}

// The profile field keeps the site's own state of a user: no form writes it, the
// administrator's neither.
TEST_F(WritePath, TheProfileFieldIsNeverTakenFromAForm)
{
    configure();
    set("employees", "Title", "FldTAEditor", false);
    project()->Database()->SetProfileField(QStringLiteral("Title"));
    start();
    hashPasswords(m_db);
    signIn(QStringLiteral("root"));
    const QString title = QStringLiteral("SELECT Title FROM employees WHERE EmployeeID = 3");
    const QString before = text(title);
    EXPECT_EQ(
        post("employeesupdate.asp",
             {{"hv_step", "update"}, {"hv_key", "3"}, {"x3", "ResetToken=forged"}, {"hv_c_3", "1"}})
            .status,
        302);
    EXPECT_EQ(post("employeesedit.asp", {{"k0", "3"},
                                         {"x0", "Moreau"},
                                         {"x1", "Lucie"},
                                         {"x2", "ResetToken=forged"},
                                         {"x3", "lucie"},
                                         {"x5", "1"}})
                  .status,
              302);
    EXPECT_EQ(text(title), before);
}

// The writes of one form are kept together or undone together: a grid's rows, a record with
// its details. Here the database refuses the second row (the order has that product already).
TEST_F(WritePath, AFormsWritesAreKeptTogetherOrNotAtAll)
{
    configure();
    table("orderdetails")->SetProperty(QStringLiteral("TblGridAdd"), true);
    table("orderdetails")->SetProperty(QStringLiteral("TblDetailAdd"), true);
    ASSERT_TRUE(
        project()->AddRelationship(QStringLiteral("orders"), QStringLiteral("orderdetails")));
    project()
        ->FindRelationship(QStringLiteral("orders"), QStringLiteral("orderdetails"))
        ->SetFields(QStringLiteral("OrderID"), QStringLiteral("OrderID"));
    start();
    hashPasswords(m_db);
    signIn(QStringLiteral("root"));
    const auto count = [&](const char* sql) { return scalar(QLatin1String(sql)).toInt(); };
    const int details = count("SELECT COUNT(*) FROM orderdetails");
    site::PageResponse r = post("orderdetailslist.asp",
                                {{"hv_gridaction", "insert"},
                                 {"hv_rows", "2"},
                                 {"x0_1", "2"},
                                 {"x1_1", "5"},
                                 {"x2_1", "40"},
                                 {"x3_1", "1"},
                                 {"x4_1", "0"},
                                 {"x0_2", "2"},
                                 {"x1_2", "2"},
                                 {"x2_2", "10"},
                                 {"x3_2", "1"},
                                 {"x4_2", "0"}},
                                {{"a", "gridadd"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("The database did not accept the change")))
        << r.body.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM orderdetails"), details);

    const int orders = count("SELECT COUNT(*) FROM orders");
    r = post("ordersadd.asp", {{"x0", "1"},
                               {"x1", "2"},
                               {"x5", "7"},
                               {"d0x0_1", "1"},
                               {"d0x1_1", "18"},
                               {"d0x2_1", "1"},
                               {"d0x3_1", "0"},
                               {"d0x0_2", "1"},
                               {"d0x1_2", "18"},
                               {"d0x2_2", "2"},
                               {"d0x3_2", "0"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("The database did not accept the change")))
        << r.body.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), orders);
    EXPECT_EQ(count("SELECT COUNT(*) FROM orderdetails"), details);
    // Rows the database takes are all kept.
    r = post("ordersadd.asp", {{"x0", "1"},
                               {"x1", "2"},
                               {"x5", "7"},
                               {"d0x0_1", "1"},
                               {"d0x1_1", "18"},
                               {"d0x2_1", "1"},
                               {"d0x3_1", "0"},
                               {"d0x0_2", "2"},
                               {"d0x1_2", "10"},
                               {"d0x2_2", "2"},
                               {"d0x3_2", "0"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM orders"), orders + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM orderdetails"), details + 2);
}

// A write file only for a table some page writes to: a detail whose own page is its list has
// one for its master's add page, which writes its rows through it; a table with a list page
// alone has none, and no page includes a missing file.
TEST_F(WritePath, OnlyATableSomePageWritesToHasAWriteFile)
{
    configure();
    for (const char* t : {"orderdetails", "products"})
        for (const char* s : {"TblView", "TblAdd", "TblEdit", "TblDelete"})
            table(t)->SetProperty(QLatin1String(s), false);
    table("orderdetails")->SetProperty(QStringLiteral("TblDetailAdd"), true);
    ASSERT_TRUE(
        project()->AddRelationship(QStringLiteral("orders"), QStringLiteral("orderdetails")));
    project()
        ->FindRelationship(QStringLiteral("orders"), QStringLiteral("orderdetails"))
        ->SetFields(QStringLiteral("OrderID"), QStringLiteral("OrderID"));
    start();
    const QString folder = webRoot() + QStringLiteral("/demo/");
    EXPECT_TRUE(QFileInfo::exists(folder + "orderdetailslist.asp"));
    EXPECT_FALSE(QFileInfo::exists(folder + "orderdetailsadd.asp"));
    EXPECT_TRUE(QFileInfo::exists(folder + "orderdetailswrite.asp"));
    EXPECT_TRUE(QFileInfo::exists(folder + "productslist.asp"));
    EXPECT_FALSE(QFileInfo::exists(folder + "productswrite.asp"));
    for (const char* written : {"customers", "orders", "employees"})
        EXPECT_TRUE(QFileInfo::exists(folder + written + "write.asp")) << written;
    expectSiteCompiles();
    hashPasswords(m_db);
    signIn(QStringLiteral("root"));
    const auto count = [&](const char* sql) { return scalar(QLatin1String(sql)).toInt(); };
    const int details = count("SELECT COUNT(*) FROM orderdetails");
    const site::PageResponse r = post("ordersadd.asp", {{"x0", "1"},
                                                        {"x1", "2"},
                                                        {"x5", "7"},
                                                        {"d0x0_1", "1"},
                                                        {"d0x1_1", "18"},
                                                        {"d0x2_1", "1"},
                                                        {"d0x3_1", "0"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM orderdetails"), details + 1);
}

// The user table's accounts go through its write routine also when none of its own pages writes
// (its list alone): the registration's password is stored hashed.
TEST_F(WritePath, RegistrationWritesThroughTheUserTablesRoutineWithoutItsForms)
{
    withAccounts("Both");
    project()->SetProperty(QStringLiteral("PasswordEncryption"), true);
    project()->SetRegisterPage(true);
    for (const char* name : {"LastName", "FirstName", "LoginName", "Password"})
        field("employees", name)->SetFldRegister(true);
    for (const char* s : {"TblView", "TblAdd", "TblEdit", "TblDelete"})
        table("employees")->SetProperty(QLatin1String(s), false);
    // A column the database fills (as a generated one reads) is never offered; one whose driver
    // can only say it may be updatable is written.
    field("employees", "Title")->SetFldRegister(true);
    field("employees", "Title")->SetFldAttributes(0);
    field("employees", "FirstName")->SetFldAttributes(0x8);
    start();
    static const QRegularExpression titleLabel(
        QStringLiteral(R"(<label class="[^"]*" for="x\d+">Title\b)"));
    EXPECT_FALSE(get("register.asp").body.contains(titleLabel));
    EXPECT_TRUE(QFileInfo::exists(webRoot() + QStringLiteral("/demo/employeeswrite.asp")));
    expectSiteCompiles();
    m_runner = std::make_unique<site::PageRunner>(webRoot(), databaseConnection());
    const site::PageResponse r = post("register.asp", {{"x0", "Brandt"},
                                                       {"x1", "Jonas"},
                                                       {"x2", "jonas"},
                                                       {"x3", "Jonas-Pw1"},
                                                       {"c3", "Jonas-Pw1"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Password FROM employees WHERE LoginName = 'jonas'"))
                  .toString(),
              md5Hex(QStringLiteral("Jonas-Pw1")))
        << r.body.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT FirstName FROM employees WHERE LoginName = 'jonas'"))
                  .toString(),
              QStringLiteral("Jonas"));
}

// A lookup takes a value of its list only: a word for its integer, or a number that none of its
// records has, gets the field's message and writes nothing.
TEST_F(WritePath, ALookupTakesOnlyAValueOfItsList)
{
    configure();
    start();
    hashPasswords(m_db);
    signIn(QStringLiteral("root"));
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt();
    for (const char* employee : {"Chidi", "99"}) {
        SCOPED_TRACE(employee);
        const site::PageResponse r =
            post("ordersadd.asp", {{"x0", "1"}, {"x1", employee}, {"x5", "5"}});
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        EXPECT_TRUE(r.body.contains(QLatin1String("Incorrect value - EmployeeID")))
            << r.body.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders")).toInt(), before);
    }
    const site::PageResponse r = post("ordersadd.asp", {{"x0", "1"}, {"x1", "3"}, {"x5", "5"}});
    EXPECT_EQ(r.status, 302) << r.body.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM orders WHERE EmployeeID = 3")).toInt(),
              3);
}

// Every path's write leaves an audit entry that names the signed-in user and the address.
TEST_F(WritePath, EveryPathsWriteIsAuditedWithTheSignedInUser)
{
    configure();
    project()->SetProperty(QStringLiteral("AuditTrailFolder"), QStringLiteral("logs/"));
    table("employees")->SetProperty(QStringLiteral("TblAuditTrail"), true);
    start();
    hashPasswords(m_db);
    signIn(QStringLiteral("chidi"));
    EXPECT_EQ(post("employeesupdate.asp",
                   {{"hv_step", "update"}, {"hv_key", "2"}, {"x1", "Okafor-M"}, {"hv_c_1", "1"}})
                  .status,
              302);
    EXPECT_EQ(post("employeeslist.asp",
                   {{"hv_gridaction", "update"},
                    {"hv_rows", "1"},
                    {"k0_1", "3"},
                    {"x0_1", "Moreau-G"},
                    {"x1_1", "Lucie"},
                    {"x3_1", "lucie"}},
                   {{"a", "gridedit"}})
                  .status,
              302);
    site::PageResponse r =
        post("employeesaddopt.asp",
             {{"x0", "Option"}, {"x1", "Added"}, {"x3", "option"}, {"x4", "Option-Pw1"}});
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    const QString id =
        text(QStringLiteral("SELECT EmployeeID FROM employees WHERE LoginName = 'option'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(post("employeesdelete.asp", {{"hv_multi", "1"}, {"hv_key", id}}).status, 302);
    const QString log = site::AuditTrailText(webRoot());
    for (const QString& entry :
         {QStringLiteral("chidi (127.0.0.1)\tU\temployees\tLastName\t2\tOkafor\tOkafor-M"),
          QStringLiteral("chidi (127.0.0.1)\tU\temployees\tLastName\t3\tMoreau\tMoreau-G"),
          QStringLiteral("chidi (127.0.0.1)\tA\temployees\tLastName\t") + id +
              QStringLiteral("\t\tOption"),
          QStringLiteral("chidi (127.0.0.1)\tD\temployees\tLastName\t") + id +
              QStringLiteral("\tOption\t")})
        EXPECT_TRUE(log.contains(entry)) << entry.toStdString() << "\n" << log.toStdString();
    // A password is recorded as set, never with its value.
    EXPECT_FALSE(log.contains(QLatin1String("Option-Pw1")));
}

// Every table, field and security setting on at once: the pages compile, and the list, add, edit
// and account pages run without an error (settings that pass one by one can clash together).
// The compile and each visitor's walk are tests of their own, each on its own generation: one
// test would take minutes on a loaded machine.
class EverySettingAtOnce : public WritePath
{
protected:
    void SetUp() override
    {
        WritePath::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        configure();
        auto p = project();
        for (const char* s :
             {"LoginPageCaptcha", "RegisterPageCaptcha", "ChangePasswordPage",
              "ChangePasswordCaptcha", "PasswordRecoveryPage", "ForgotPasswordCaptcha",
              "CheckLoginRetry", "NoConcurrentLogin", "AuditTrailLoginLogout"})
            p->SetProperty(QLatin1String(s), true);
        p->SetProperty(QStringLiteral("MaxLoginRetry"), 3);
        p->SetProperty(QStringLiteral("EmailField"), QStringLiteral("Title"));
        field("employees", "Title")->SetFldRegister(true);
        p->SetProperty(QStringLiteral("SenderEmail"), QStringLiteral("site@example.com"));
        p->SetProperty(QStringLiteral("RecipientEmail"), QStringLiteral("office@example.com"));
        p->SetProperty(QStringLiteral("AuditTrailFolder"), QStringLiteral("logs/"));
        for (const char* t : {"employees", "customers", "orders", "products"})
            for (const char* s : {"TblAddCaptcha", "TblEditCaptcha", "TblCheckConcurrentUpdate",
                                  "TblDetailShowCount", "TblAuditTrail", "TblSendMailOnAdd",
                                  "TblSendMailOnEdit", "TblViewPagePager", "TblEditPagePager",
                                  "TblBasicSearch", "TblShowMultipleDetails"})
                table(t)->SetProperty(QLatin1String(s), true);
        start();
        hashPasswords(m_db);
    }

    // The list, add, edit and account pages, as the visitor sees them.
    void walk(const char* user)
    {
        signIn(QLatin1String(user));
        for (const char* page :
             {"employeeslist.asp", "employeesadd.asp", "customerslist.asp", "customersadd.asp",
              "orderslist.asp", "ordersadd.asp", "productslist.asp", "productsadd.asp", "login.asp",
              "register.asp", "forgotpwd.asp", "changepwd.asp"}) {
            SCOPED_TRACE(page);
            const site::PageResponse r = get(page);
            EXPECT_PAGE_RAN(r);
            EXPECT_LT(r.status, 500) << r.body.toStdString();
        }
        for (const auto& [page, key] : {std::pair{"employeesedit.asp", "2"},
                                        {"customersedit.asp", "2"},
                                        {"ordersedit.asp", "1"},
                                        {"productsedit.asp", "1"}}) {
            SCOPED_TRACE(page);
            const site::PageResponse r = get(page, {{"k0", key}});
            EXPECT_PAGE_RAN(r);
            EXPECT_LT(r.status, 500) << r.body.toStdString();
        }
    }
};

TEST_F(EverySettingAtOnce, Compiles)
{
    expectSiteCompiles();
}

// The visitor who has not signed in, an employee and the administrator.
TEST_F(EverySettingAtOnce, PagesRunSignedOut)
{
    walk("");
}

TEST_F(EverySettingAtOnce, PagesRunForAnEmployee)
{
    walk("chidi");
}

TEST_F(EverySettingAtOnce, PagesRunForTheAdministrator)
{
    walk("root");
}

// The guards of the write routine, each on the paths that reach it: the table's right (also
// where the routine is called by the developer's own code, which no page guard stands before),
// the owner, the table's filter, a read-only field and "Check duplicate". One generated site
// runs every case, on the database as the setup left it.
//
// The customers hide customer 4 by their filter, keep their country as it was added (read-only)
// and take no city twice; customer 5 has only orders 5 (Lucie's) and 6 (Chidi's), which have no
// lines. Lucie is an
// "Adder" here: she may add, list and view orders, never change or delete them.
class WriteGuards : public WritePath
{
protected:
    void configure()
    {
        WritePath::configure();
        project()->Database()->SetUserLevels(
            QStringLiteral("0,\"Default\",0;1,\"Clerk\",111;2,\"Adder\",41"));
        table("customers")
            ->SetProperty(QStringLiteral("TblSecurity"),
                          QStringLiteral("0,\"Default\",0;1,\"Clerk\",111;2,\"Adder\",111"));
        table("orders")->SetProperty(
            QStringLiteral("TblSecurity"),
            QStringLiteral("0,\"Default\",0;1,\"Clerk\",111;2,\"Adder\",41"));
        table("customers")
            ->SetProperty(QStringLiteral("TblFilter"), QStringLiteral("\"CustomerID <> 4\""));
        set("customers", "City", "FldCheckDuplicate", true);
        set("customers", "City", "FldMultiUpdate", true);
        set("customers", "Country", "FldReadOnly", true);
        set("customers", "Country", "FldMultiUpdate", true);
        for (const char* s : {"TblGridEdit", "TblGridAdd", "TblInlineEdit", "TblMultiUpdate"})
            table("customers")->SetProperty(QLatin1String(s), true);
        // The developer's own code on the orders' list writes and deletes through the routine
        // (named as the table's write file names it).
        ASSERT_TRUE(project()->AddCode("Server", "Table", "Page_Load", "common", "orders", ""));
        project()
            ->Code("Server", "Table", "Page_Load", "common", "orders", "")
            ->SetCode(QStringLiteral(
                "Sub Page_Load()\n"
                "\tDim probeConn, probeValues, probeKey\n"
                "\tIf Request.QueryString(\"probe\") = \"\" Then Exit Sub\n"
                "\tprobeKey = Array(CLng(Request.QueryString(\"key\")))\n"
                "\tSet probeConn = hv_OpenConnection()\n"
                "\tSet probeValues = hv_NewValues()\n"
                "\tprobeValues(\"freight\") = \"99\"\n"
                "\tIf Request.QueryString(\"probe\") = \"edit\" Then Response.Write \"[probe:\" & "
                "hv_Write_orders_dz4kbw(probeConn, \"edit\", probeKey, probeValues) & \"]\"\n"
                "\tIf Request.QueryString(\"probe\") = \"delete\" Then Response.Write \"[probe:\" "
                "& "
                "hv_Delete_orders_dz4kbw(probeConn, probeKey) & \"]\"\n"
                "\tprobeConn.Close\n"
                "End Sub"));
    }
    // The database every case starts from.
    void prepare()
    {
        hashPasswords(m_db);
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("UPDATE employees SET UserLevel = 2 WHERE LoginName = 'lucie'"));
        q.exec(QStringLiteral("INSERT INTO customers (CompanyName, City, Country) VALUES "
                              "('Spare Co', 'Bergen', 'Norway')"));
        q.exec(QStringLiteral("INSERT INTO orders (CustomerID, EmployeeID, Freight) VALUES "
                              "(5, 3, 7.5), (5, 2, 8.5)"));
        m_snapshot = m_dir.filePath(QStringLiteral("snapshot.db"));
        ASSERT_TRUE(q.exec(QStringLiteral("VACUUM INTO '%1'").arg(m_snapshot)))
            << q.lastError().text().toStdString();
    }
    // Back to the database as prepare() left it (the pages' connections may stay open).
    void restore()
    {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QStringLiteral("ATTACH DATABASE '%1' AS kept").arg(m_snapshot)));
        for (const char* t :
             {"orderdetails", "orders", "customers", "employees", "products", "sqlite_sequence"}) {
            ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM main.%1").arg(QLatin1String(t))));
            ASSERT_TRUE(q.exec(
                QStringLiteral("INSERT INTO main.%1 SELECT * FROM kept.%1").arg(QLatin1String(t))));
        }
        ASSERT_TRUE(q.exec(QStringLiteral("DETACH DATABASE kept")));
    }
    // The visitor signed in with the account, kept from one case to the next.
    void visitAs(const QString& name)
    {
        auto& kept = m_visitors[name];
        if (!kept) {
            signIn(name);
            kept = std::move(m_runner);
        }
        m_runner.swap(kept);
    }
    void leave(const QString& name) { m_runner.swap(m_visitors[name]); }

    QString m_snapshot;
    std::map<QString, std::unique_ptr<site::PageRunner>> m_visitors;
};

struct Guarded {
    const char* name;
    const char* user;
    const char* page;
    NameValues query;
    NameValues form; // empty: a plain look at the page
    // SQL whose value the case must leave `kept` (the guarded value), and, for a write that
    // is taken, SQL that must give `written`.
    const char* check;
    const char* kept;
    const char* done = nullptr;
    const char* written = nullptr;
    // A text the answer must hold ("" none), and whether it redirects (1: a taken write; 0: the
    // form shown again; -1: either, for a forged post that changes nothing).
    const char* shown = "";
    int redirect = 0;
};

const char kNoRight[] = "You do not have permission to use this page.";

const Guarded kGuarded[] = {
    // The table's right: the developer's code calls the routine where no page guard stands.
    {"right: edit by code without the edit right",
     "lucie",
     "orderslist.asp",
     {{"probe", "edit"}, {"key", "5"}},
     {},
     "SELECT Freight FROM orders WHERE OrderID = 5",
     "7.5",
     nullptr,
     nullptr,
     kNoRight},
    {"right: delete by code without the delete right",
     "lucie",
     "orderslist.asp",
     {{"probe", "delete"}, {"key", "5"}},
     {},
     "SELECT COUNT(*) FROM orders WHERE OrderID = 5",
     "1",
     nullptr,
     nullptr,
     kNoRight},
    {"right: edit by code with the edit right",
     "chidi",
     "orderslist.asp",
     {{"probe", "edit"}, {"key", "1"}},
     {},
     "SELECT COUNT(*) FROM orders WHERE OrderID = 1",
     "1",
     "SELECT Freight FROM orders WHERE OrderID = 1",
     "99",
     "[probe:]"},
    {"right: delete by code with the delete right",
     "chidi",
     "orderslist.asp",
     {{"probe", "delete"}, {"key", "6"}},
     {},
     "SELECT COUNT(*) FROM orders WHERE OrderID = 6",
     "0",
     nullptr,
     nullptr,
     "[probe:]"},
    // The right on the pages' paths.
    {"right: grid edit without the edit right",
     "lucie",
     "orderslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"}, {"hv_rows", "1"}, {"k0_1", "5"}, {"x0_1", "5"}, {"x3_1", "99"}},
     "SELECT Freight FROM orders WHERE OrderID = 5",
     "7.5",
     nullptr,
     nullptr,
     "",
     -1},
    {"right: edit page without the edit right",
     "lucie",
     "ordersedit.asp",
     {},
     {{"k0", "5"}, {"x0", "5"}, {"x5", "99"}},
     "SELECT Freight FROM orders WHERE OrderID = 5",
     "7.5",
     nullptr,
     nullptr,
     "",
     -1},
    {"right: detail edit without the edit right",
     "lucie",
     "customersedit.asp",
     {},
     {{"k0", "5"},
      {"x0", "Spare Co"},
      {"x4", "Bergen"},
      {"e0rows", "1"},
      {"e0k0_1", "5"},
      {"e0x3_1", "99"}},
     "SELECT Freight FROM orders WHERE OrderID = 5",
     "7.5",
     nullptr,
     nullptr,
     "",
     -1},
    {"right: multiple delete without the delete right",
     "lucie",
     "ordersdelete.asp",
     {},
     {{"hv_multi", "1"}, {"hv_key", "5"}},
     "SELECT COUNT(*) FROM orders WHERE OrderID = 5",
     "1",
     nullptr,
     nullptr,
     "",
     -1},
    // The owner: another's order is refused with the refusal's message, not taken as written.
    {"owner: edit page",
     "chidi",
     "ordersedit.asp",
     {},
     {{"k0", "2"}, {"x0", "2"}, {"x5", "99"}},
     "SELECT Freight FROM orders WHERE OrderID = 2",
     "11.61",
     nullptr,
     nullptr,
     kNoRight},
    {"owner: grid edit",
     "chidi",
     "orderslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"}, {"hv_rows", "1"}, {"k0_1", "2"}, {"x0_1", "2"}, {"x3_1", "99"}},
     "SELECT Freight FROM orders WHERE OrderID = 2",
     "11.61",
     nullptr,
     nullptr,
     kNoRight},
    // The filter: a record it hides is not changed on any path.
    {"filter: edit page",
     "chidi",
     "customersedit.asp",
     {},
     {{"k0", "4"}, {"x0", "Hidden Co"}, {"x4", "Tokyo"}},
     "SELECT CompanyName FROM customers WHERE CustomerID = 4",
     "Blue Mill Foods",
     nullptr,
     nullptr,
     "",
     -1},
    {"filter: grid edit",
     "chidi",
     "customerslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"},
      {"hv_rows", "1"},
      {"k0_1", "4"},
      {"x0_1", "Hidden Co"},
      {"x2_1", "Tokyo"}},
     "SELECT CompanyName FROM customers WHERE CustomerID = 4",
     "Blue Mill Foods",
     nullptr,
     nullptr,
     "",
     -1},
    {"filter: multiple update",
     "chidi",
     "customersupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "4"}, {"x5", "Kyoto"}, {"hv_c_5", "1"}},
     "SELECT City FROM customers WHERE CustomerID = 4",
     "Tokyo",
     nullptr,
     nullptr,
     "",
     -1},
    // A read-only field keeps its value on edit, and is written when the record is added.
    {"read-only: edit page",
     "chidi",
     "customersedit.asp",
     {},
     {{"k0", "2"},
      {"x0", "Harbour Provisions"},
      {"x1", "Tom R"},
      {"x4", "Mexico City"},
      {"x5", "Nowhere"}},
     "SELECT Country FROM customers WHERE CustomerID = 2",
     "Mexico",
     "SELECT ContactName FROM customers WHERE CustomerID = 2",
     "Tom R",
     "",
     1},
    {"read-only: grid edit",
     "chidi",
     "customerslist.asp",
     {{"a", "gridedit"}},
     {{"hv_gridaction", "update"},
      {"hv_rows", "1"},
      {"k0_1", "2"},
      {"x0_1", "Harbour Provisions"},
      {"x1_1", "Tom R"},
      {"x2_1", "Mexico City"},
      {"x3_1", "Nowhere"}},
     "SELECT Country FROM customers WHERE CustomerID = 2",
     "Mexico",
     "SELECT ContactName FROM customers WHERE CustomerID = 2",
     "Tom R",
     "",
     1},
    {"read-only: multiple update",
     "chidi",
     "customersupdate.asp",
     {},
     {{"hv_step", "update"},
      {"hv_key", "2"},
      {"x6", "Nowhere"},
      {"hv_c_6", "1"},
      {"x5", "Acapulco"},
      {"hv_c_5", "1"}},
     "SELECT Country FROM customers WHERE CustomerID = 2",
     "Mexico",
     "SELECT City FROM customers WHERE CustomerID = 2",
     "Acapulco",
     "",
     1},
    {"read-only: add page",
     "chidi",
     "customersadd.asp",
     {},
     {{"x0", "New Co"}, {"x4", "Turku"}, {"x5", "Finland"}},
     "SELECT COUNT(*) FROM customers",
     "6",
     "SELECT Country FROM customers WHERE CompanyName = 'New Co'",
     "Finland",
     "",
     1},
    // "Check duplicate": a city another customer has is refused, the record's own is kept.
    {"duplicate: add page",
     "chidi",
     "customersadd.asp",
     {},
     {{"x0", "Twin Co"}, {"x4", "Berlin"}},
     "SELECT COUNT(*) FROM customers WHERE City = 'Berlin'",
     "1",
     nullptr,
     nullptr,
     "Duplicate value - City"},
    {"duplicate: edit page",
     "chidi",
     "customersedit.asp",
     {},
     {{"k0", "2"}, {"x0", "Harbour Provisions"}, {"x4", "Berlin"}},
     "SELECT City FROM customers WHERE CustomerID = 2",
     "Mexico City",
     nullptr,
     nullptr,
     "Duplicate value - City"},
    {"duplicate: grid add",
     "chidi",
     "customerslist.asp",
     {{"a", "gridadd"}},
     {{"hv_gridaction", "insert"}, {"hv_rows", "1"}, {"x0_1", "Twin Co"}, {"x2_1", "Berlin"}},
     "SELECT COUNT(*) FROM customers WHERE City = 'Berlin'",
     "1",
     nullptr,
     nullptr,
     "Duplicate value - City"},
    {"duplicate: the record's own value",
     "chidi",
     "customersedit.asp",
     {},
     {{"k0", "1"}, {"x0", "Alder & Finch"}, {"x1", "Mara A"}, {"x4", "Berlin"}},
     "SELECT COUNT(*) FROM customers WHERE City = 'Berlin'",
     "1",
     "SELECT ContactName FROM customers WHERE CustomerID = 1",
     "Mara A",
     "",
     1},
    // Two rows of one grid with the same new city: the second is refused, and the first is
    // undone with it (the form's writes are kept together or not at all).
    {"duplicate: two rows of one grid",
     "chidi",
     "customerslist.asp",
     {{"a", "gridadd"}},
     {{"hv_gridaction", "insert"},
      {"hv_rows", "2"},
      {"x0_1", "One Co"},
      {"x2_1", "Oslo"},
      {"x0_2", "Two Co"},
      {"x2_2", "Oslo"}},
     "SELECT COUNT(*) FROM customers WHERE City = 'Oslo'",
     "0",
     nullptr,
     nullptr,
     "Duplicate value - City"},
    // Two records of one multiple update given the same new city: the second is refused, and
    // the first is undone with it, where a record the user may not change is only left out.
    {"duplicate: two records of one multiple update",
     "chidi",
     "customersupdate.asp",
     {},
     {{"hv_step", "update"}, {"hv_key", "2"}, {"hv_key", "3"}, {"x5", "Oslo"}, {"hv_c_5", "1"}},
     "SELECT COUNT(*) FROM customers WHERE City = 'Oslo'",
     "0",
     nullptr,
     nullptr,
     "Duplicate value - City"},
};

TEST_F(WriteGuards, EachGuardHoldsOnEveryPathToTheRoutine)
{
    configure();
    start();
    prepare();
    for (const Guarded& c : kGuarded) {
        SCOPED_TRACE(c.name);
        restore();
        const QString user = QLatin1String(c.user);
        visitAs(user);
        const site::PageResponse r =
            c.form.isEmpty() ? get(c.page, c.query) : post(c.page, c.form, c.query);
        leave(user);
        EXPECT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
        EXPECT_FALSE(r.body.contains(QLatin1String("This form has expired")));
        EXPECT_EQ(text(QLatin1String(c.check)), QLatin1String(c.kept))
            << r.status << r.body.toStdString();
        if (c.done)
            EXPECT_EQ(text(QLatin1String(c.done)), QLatin1String(c.written))
                << r.status << r.body.toStdString();
        if (*c.shown)
            EXPECT_TRUE(r.body.contains(QLatin1String(c.shown))) << r.body.toStdString();
        EXPECT_PAGE_RAN(r);
        if (c.redirect >= 0)
            EXPECT_EQ(r.status == 302, c.redirect == 1) << r.status << r.body.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, RefusedWrites, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             QString n = QString::fromLatin1(info.param.name);
                             n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                       QStringLiteral("_"));
                             return n.toStdString();
                         });

} // namespace
} // namespace brimvale::test
