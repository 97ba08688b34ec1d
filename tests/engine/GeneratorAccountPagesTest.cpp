#include "GeneratorRunSupport.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <functional>

// The account pages of a site with a user table (registration, activation, change of password,
// recovery by a reset link, the login's CAPTCHA and lock), and the list, view and edit page
// options beyond the basic ones (multiple delete, previous/next record, e-mail export).

using brimvale::test::DemoGeneratorRun;
using brimvale::test::expectContains;
using brimvale::test::filesUnder;
using brimvale::test::NodeRun;
using brimvale::test::readText;

namespace
{

const char* const AccountPages[] = {"register.asp",  "activate.asp", "changepwd.asp",
                                    "forgotpwd.asp", "resetpwd.asp", "account.asp"};

} // namespace

class GeneratorAccountPages : public DemoGeneratorRun
{
protected:
    // A site whose users log in from the employees table, with every account page on.
    void setUpAccounts()
    {
        const BVPProjectPtr p = project();
        p->SetSecurityType("Both");
        p->SetAdminUserName("admin");
        p->SetAdminPassword("adm1n-pw");
        p->SetSecurityTable("employees");
        p->SetLoginNameField("LoginName");
        p->SetPasswordField("Password");
        p->SetPasswordEncryption(true);
        p->Database()->SetUserLevelField("UserLevel");
        p->Database()->SetProfileField("Title");
        p->SetEmailField("HireDate");
        p->SetActivatedField("ReportsTo");
        p->SetSenderEmail("site@example.com");
        p->SetSmtpServer("mail.example.com");
        p->SetSmtpUserName("mailer");
        p->SetSmtpPassword("smtp-s3cret");
        p->SetRegisterPage(true);
        p->SetRegisterPageConfirm(true);
        p->SetRegisterPageEmail(true);
        p->SetRegisterPageActivate(true);
        p->SetRegisterPageCaptcha(true);
        p->SetChangePasswordPage(true);
        p->SetChangePasswordEmail(true);
        p->SetPasswordRecoveryPage(true);
        p->SetCheckLoginRetry(true);
        p->SetMaxLoginRetry(3);
        p->SetLoginRetryTimeWindow(10);
        p->SetLoginPageCaptcha(true);
        // The user level and the activated field are marked too: the form must leave them out.
        for (const char* name : {"LastName", "FirstName", "LoginName", "Password", "HireDate",
                                 "UserLevel", "ReportsTo"})
            field("employees", name)->SetFldRegister(true);
        field("employees", "LastName")->SetFldCaption("Last <Name> \"x\"");
    }
};

TEST_F(GeneratorAccountPages, WithoutTheOptionsNoAccountPageIsWritten)
{
    project()->SetSecurityType("Hard Code");
    project()->SetAdminUserName("admin");
    project()->SetAdminPassword("pw");
    ASSERT_EQ(generate().exitCode, 0);
    for (const char* name : AccountPages)
        EXPECT_FALSE(QFileInfo::exists(destination() + name)) << name;
    const QString login = page("login.asp");
    EXPECT_FALSE(login.contains("account.asp"));
    EXPECT_TRUE(login.contains("Function hv_SamePassword(a, b, caseSensitive)"));
    EXPECT_FALSE(sharedRoutines().contains("hv_SendMail"));
    EXPECT_FALSE(page("header.asp").contains("changepwd.asp"));
}

TEST_F(GeneratorAccountPages, EveryAccountPageIsWrittenFromTheLoginOptions)
{
    setUpAccounts();
    table("customers")->SetTblListPageExport(true);
    table("customers")->SetTblExportEmail(true);
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const char* name : AccountPages) {
        const QString text = page(name);
        ASSERT_FALSE(text.isEmpty()) << name << filesUnder(destination()).join(' ').toStdString();
        EXPECT_EQ(text.count("<%"), text.count("%>")) << name;
        EXPECT_FALSE(text.contains("{{")) << name;
    }

    // Registration: the marked fields but the level and activated fields, bound as parameters,
    // the new account stored not activated with its password hashed, the login name unique.
    const QString reg = page("register.asp");
    // (the account goes through the user table's write routine, which binds the values, hashes
    // the password and sets the level)
    for (const char* entry : {"hv_d(\"lastname\") = hv_v(0)", "hv_d(\"firstname\") = hv_v(1)",
                              "hv_d(\"loginname\") = hv_v(2)", "hv_d(\"password\") = hv_v(3)",
                              "hv_d(\"hiredate\") = hv_v(4)", "hv_d(\"!reportsto\") = \"0\""})
        expectContains(reg, QString::fromLatin1(entry), "register");
    expectContains(reg, "(conn, \"register\", Array(), hv_d)", "register");
    expectContains(reg, "<!--#include file=\"employeeswrite.asp\"-->", "register");
    EXPECT_FALSE(reg.contains("userlevel")) << "the level is the site's to set";
    // (the table's description: the password field 5 a password (kind 1) stored hashed (4),
    // masked in the audit trail (256), kept when left empty on an edit (16), required (8))
    expectContains(page("employeeswrite.asp"),
                   R"(Array(5, "password", "Password", """Password""", 202, 1, 284, )", "write");
    // (a name taken in other letters is the write routine's to refuse, with the other writes')
    EXPECT_FALSE(reg.contains("hv_NamedUsers"));
    expectContains(
        reg,
        R"(<label class="col-sm-3 control-label" for="x0">Last &lt;Name&gt; &quot;x&quot;<span)",
        "register");
    expectContains(reg, R"(hv_AddError(hv_errors, "Please enter " & "Last <Name> ""x""" & "."))",
                   "register");
    expectContains(reg, R"(<input type="password" id="c3" name="c3")", "register");
    expectContains(reg, "data-hv-confirm=\"1\"", "register");
    expectContains(reg, "hv_CaptchaHtml()", "register");
    expectContains(reg, "hv_LinkUrl(\"activate.asp\", n, hv_NewLink(a, \"ActivateToken\"))",
                   "register");

    // Recovery mails a one-time link; it never reads the stored password.
    const QString forgot = page("forgotpwd.asp");
    expectContains(
        forgot,
        R"(hv_Command(conn, "SELECT ""LoginName"", ""HireDate"" FROM ""employees"" WHERE ""HireDate"" = ?"))",
        "forgot");
    expectContains(forgot, "hv_NewLink(hv_ref, \"ResetToken\")", "forgot");
    EXPECT_FALSE(forgot.contains("\"\"Password\"\""));
    expectContains(page("resetpwd.asp"), "hv_LinkValid(hv_ref, \"ResetToken\", hv_token)", "reset");
    expectContains(page("activate.asp"), "hv_Activate hv_ref", "activate");
    expectContains(
        page("account.asp"),
        R"(hv_Command(conn, "UPDATE ""employees"" SET ""ReportsTo"" = ? WHERE ""EmployeeID"" = ?"))",
        "activate");
    expectContains(page("changepwd.asp"),
                   "hv_PasswordMatches(hv_ref, hv_Str(Request.Form(\"oldpassword\")))", "change");

    // The login: CAPTCHA, the lock after three failures in ten minutes, activation; the state in
    // the profile field.
    const QString login = page("login.asp");
    expectContains(login, "<!--#include file=\"account.asp\"-->", "login");
    expectContains(login, "hv_error = hv_CheckedLogin(hv_name, hv_Str(Request.Form(\"password\")))",
                   "login");
    expectContains(login, "<a href=\"register.asp\">Register</a>", "login");
    expectContains(login, "<a href=\"forgotpwd.asp\">Forgot password</a>", "login");
    EXPECT_FALSE(login.contains("Function hv_SamePassword")) << "account.asp holds it";
    const QString account = page("account.asp");
    expectContains(account, "Function hv_SamePassword(a, b, caseSensitive)", "account");
    expectContains(sharedRoutines(), "Function hv_Md5(s)", "functions");
    expectContains(account, "hv_LoginLocked = (CLng(e(1)) >= 3)", "account");
    expectContains(account, "If hv_Seconds() - CDbl(e(2)) > 10 * 60 Then Exit Function", "account");
    expectContains(
        account,
        R"(hv_Command(conn, "UPDATE ""employees"" SET ""Title"" = ? WHERE ""EmployeeID"" = ?"))",
        "account");
    expectContains(account, "If Not hv_IsActivated(a) Then", "account");
    // Link tokens are kept hashed, like the passwords.
    expectContains(account, "hv_SetUserState n, key, hv_KeptToken(t) & \":\" & hv_Seconds()",
                   "account");
    expectContains(account, "hv_KeptToken = hv_Md5(t)", "account");
    expectContains(page("header.asp"), "changepwd.asp", "header");

    // Mail goes through the project's server; its password is in the one include that sends (the
    // mail group of the shared routines).
    const QString functions = sharedRoutines();
    expectContains(functions, "Server.CreateObject(\"CDO.Message\")", "functions");
    expectContains(functions, ".Item(base & \"smtpserver\") = \"mail.example.com\"", "functions");
    // Visitors who are not signed in cannot have the site mail a list anywhere.
    expectContains(functions,
                   "If hv_UserLevelId() = -2 Then Response.Redirect back & \"&mailed=3\"",
                   "functions");
    for (const QString& f : filesUnder(destination())) {
        const QString text = readText(destination() + f);
        if (f != "functions-mail.asp") {
            EXPECT_FALSE(text.contains("smtp-s3cret")) << f.toStdString();
        }
        if (f != "login.asp") {
            EXPECT_FALSE(text.contains("adm1n-pw")) << f.toStdString();
        }
    }
}

TEST_F(GeneratorAccountPages, SettingsThePagesCannotBeBuiltFromAreAnErrorLineAndNothingIsWritten)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* error;
    };
    const Case cases[] = {
        {"no sender", [this] { project()->SetSenderEmail(""); },
         "Error: The account pages send e-mail, but no sender e-mail address is set."},
        {"no e-mail field", [this] { project()->SetEmailField(""); },
         "Error: The account pages send e-mail, but no e-mail field of the user table employees "
         "is set."},
        {"login name not on the form",
         [this] { field("employees", "LoginName")->SetFldRegister(false); },
         "Error: The registration page of employees needs the login name and password fields "
         "among its fields."},
        {"expiry without the change-password page",
         [this] {
             project()->SetPasswordExpiry(true);
             project()->SetPasswordExpiryDays(30);
             project()->SetChangePasswordPage(false);
         },
         "Error: Password expiry sends users to the change password page, but that page is not "
         "enabled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUpAccounts();
        c.change();
        const NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains(c.error)) << run.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(destination() + "register.asp"));
        EXPECT_FALSE(QFileInfo::exists(destination() + "login.asp"));
        EXPECT_FALSE(QFileInfo::exists(destination() + "customerslist.asp"));
        QDir(destination()).removeRecursively();
    }
}

TEST_F(GeneratorAccountPages, ListViewAndEditPagesFollowTheirPageOptions)
{
    const BVPTablePtr customers = table("customers");
    customers->SetTblMultiDelete(true);
    customers->SetTblViewPagePager(true);
    customers->SetTblListPageExport(true);
    customers->SetTblExportCSV(true);
    customers->SetTblExportEmail(true);
    customers->SetTblExportPDF(true);
    customers->SetTblAuditTrail(true);
    project()->SetAuditTrailFolder("logs/");
    project()->SetSenderEmail("site@example.com");
    // The order details take the options from the project: two keys.
    table("orderdetails")->SetTblOptionsUseGlobal(true);
    project()->SetMultipleDelete(true);
    project()->SetEditPaging(true);
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // Multiple delete: a check box per record with its keys, posted to the delete page, which
    // deletes each record by parameters under the audit trail.
    const QString list = page("customerslist.asp");
    expectContains(list, R"(<form id="hv-multi-delete" method="post" action="customersdelete.asp")",
                   "list");
    expectContains(
        list,
        R"(value="<%= hv_Html(hv_KeyText(Array(rs.Fields(4).Value))) %>" form="hv-multi-delete")",
        "list");
    expectContains(list,
                   R"(hv_exportAs = hv_Operator(Request.QueryString("export"), "csv|pdf|email"))",
                   "list");
    // PDF: the page writes the file itself, no component needed.
    expectContains(list, "If hv_exportAs = \"pdf\" Then hv_ExportPdf rs, \"customers\"", "list");
    expectContains(list, "<a class=\"hv-export-pdf\" href=\"?export=pdf", "list");
    expectContains(list, "If hv_exportAs = \"email\" Then hv_EmailExport rs, \"customers\"",
                   "list");
    expectContains(
        list, "<input type=\"email\" id=\"hv_recipient\" name=\"hv_recipient\" required>", "list");
    expectContains(list, R"(<input type="hidden" name="hv_multi" value="1">)", "list");
    const QString del = page("customersdelete.asp");
    // Only the list's form deletes a selection; a post without it is the one-record delete.
    expectContains(del, R"(And Request.Form("hv_multi") = "1" Then)", "delete");
    expectContains(del, "hv_keyValues = hv_SplitKey(Request.Form(\"hv_key\").Item(hv_item), 1)",
                   "delete");
    // (each record through the table's delete routine, which binds its keys and audits it)
    expectContains(del, "hv_refused = hv_Delete_customers_", "delete");
    expectContains(del, "(conn, hv_keys)", "delete");
    const QString write = page("customerswrite.asp");
    // (its key a parameter of type 3, its audit entries on the routine's connection)
    expectContains(write, R"(f, Array(Array("""CustomerID""", 3, 0, True)), "", "", 0, 0, 1, )",
                   "write");
    expectContains(write, "hv_WR_Delete(conn, hv_Table_customers_", "write");
    EXPECT_EQ(del.count("<%"), del.count("%>"));
    const QString details = page("orderdetailslist.asp");
    expectContains(details, "hv_KeyText(Array(rs.Fields(", "orderdetails list");
    expectContains(page("orderdetailsdelete.asp"),
                   "hv_SplitKey(Request.Form(\"hv_key\").Item(hv_item), 2)", "orderdetails delete");

    // Previous and next record: the neighbours in key order, the keys as parameters.
    expectContains(
        page("customersview.asp"),
        R"(hv_NeighbourQuery(conn, "SELECT ""CustomerID"" FROM ""customers"" WHERE )"
        R"(((""CustomerID"" < ?)) ORDER BY ""CustomerID"" DESC", Array(3), Array(hv_Request("k0"))))",
        "view");
    EXPECT_FALSE(page("customersedit.asp").contains("hv_NeighbourQuery")) << "not asked for";
    expectContains(page("orderdetailsedit.asp"),
                   R"(WHERE ((""OrderID"" > ?) OR (""OrderID"" = ? AND ""ProductID"" > ?)) )"
                   R"(ORDER BY ""OrderID"" ASC, ""ProductID"" ASC", Array(3, 3, 3), )"
                   R"(Array(hv_Request("k0"), hv_Request("k0"), hv_Request("k1"))))",
                   "orderdetails edit");
    const QString functions = sharedRoutines();
    EXPECT_FALSE(functions.contains("mailed=3")) << "no login on this site";
    for (const char* helper :
         {"Function hv_KeyText(keys)", "Function hv_SplitKey(v, count)",
          "Function hv_NeighbourQuery(conn, sql, types, values)", "Sub hv_EmailExport(",
          "Function hv_SendMail(", "Sub hv_ExportPdf(rs, name, captions, columns, count)"})
        expectContains(functions, helper, "functions");
    EXPECT_FALSE(page("productslist.asp").contains("hv-multi-delete"));
}

TEST_F(GeneratorAccountPages, SessionLimitPasswordExpiryAndAccountActionsAreWrittenWhenSet)
{
    setUpAccounts();
    const BVPProjectPtr p = project();
    p->SetNoConcurrentLogin(true);
    p->SetConcurrentUserSessionCount(2);
    p->SetConcurrentUserTimeout(30);
    p->SetPasswordExpiry(true);
    p->SetPasswordExpiryDays(45);
    p->SetResetConcurrentUser(true);
    p->SetResetLoginRetry(true);
    p->SetSetPasswordExpired(true);
    p->SetResendRegisterEmail(true);
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString& f : filesUnder(destination())) {
        if (!f.endsWith(".asp"))
            continue;
        const QString text = readText(destination() + f);
        EXPECT_EQ(text.count("<%"), text.count("%>")) << f.toStdString();
        EXPECT_FALSE(text.contains("{{")) << f.toStdString();
    }

    // The open sessions and the password's age are kept in the profile field.
    const QString account = page("account.asp");
    expectContains(account, "If UBound(Split(s, \"|\")) + 1 >= 2 Then Exit Function", "account");
    expectContains(account, "If hv_Seconds() - CDbl(parts(1)) <= 30 * 60 Then", "account");
    expectContains(account, "hv_PasswordExpired = (hv_Seconds() - CDbl(changed) > 45 * 86400)",
                   "account");
    expectContains(account, "If Not hv_OpenSession(a) Then", "account");
    expectContains(account, "hv_SetUserState n, \"PasswordChangedTime\", hv_Seconds()", "account");
    expectContains(
        account,
        R"(hv_Command(conn, "UPDATE ""employees"" SET ""Title"" = ? WHERE ""EmployeeID"" = ?"))",
        "account");
    // Session tokens are kept hashed like the link tokens.
    expectContains(account, "s & hv_KeptToken(t) & \":\" & hv_Seconds()", "account");

    // Every object page checks the session and sends an expired password to be changed; the
    // login goes there first.
    const QString functions = sharedRoutines();
    expectContains(functions, "\tIf Not hv_SessionOpen() Then\n\t\tSession.Contents.RemoveAll",
                   "functions");
    expectContains(functions,
                   "If Session(\"hv_PasswordExpired\") = True Then Response.Redirect hv_PageToDest "
                   "& \"changepwd.asp?expired=1\"",
                   "functions");
    for (const char* name : {"customerslist.asp", "customersview.asp", "customersedit.asp",
                             "customersadd.asp", "customersdelete.asp", "customerssearch.asp"}) {
        const QString text = page(name);
        EXPECT_EQ(text.count("<!--#include file=\"account.asp\"-->"), 1) << name;
        EXPECT_EQ(text.count("<!--#include file=\"conn.asp\"-->"), 1) << name;
    }
    expectContains(page("login.asp"),
                   "If hv_error = \"\" And Session(\"hv_PasswordExpired\") = True Then "
                   "Response.Redirect \"changepwd.asp?expired=1\"",
                   "login");
    expectContains(page("changepwd.asp"), "Session(\"hv_PasswordExpired\") = False", "change");
    const QString logout = page("logout.asp");
    expectContains(logout, "<!--#include file=\"account.asp\"-->", "logout");
    EXPECT_LT(logout.indexOf("hv_CloseSession"), logout.indexOf("Session.Contents.RemoveAll"));

    // The user table's list page: the administrator's buttons post the action with the
    // record's login name, escaped for the attribute; other list pages have none.
    const QString users = page("employeeslist.asp");
    expectContains(users, R"(<form id="hv-user-actions" method="post" action="useractions.asp">)",
                   "employees list");
    expectContains(users, "hv_admin = (hv_exportAs = \"\" And hv_UserLevelId() = -1)",
                   "employees list");
    const QRegularExpression button(
        R"re(<button type="submit" form="hv-user-actions" name="hv_do" value="(\w+):<%= hv_Html\(hv_Str\(rs\.Fields\((\d+)\)\.Value\)\) %>" class="btn btn-default btn-xs">)re");
    QStringList keys;
    QSet<QString> columns;
    for (auto it = button.globalMatch(users); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        keys << m.captured(1);
        columns << m.captured(2);
    }
    EXPECT_EQ(keys, QStringList({"sessions", "retry", "expire", "resend"}));
    ASSERT_EQ(columns.size(), 1);
    const QString select = users.mid(users.indexOf("sql = \"SELECT "));
    const QStringList selected =
        select.mid(13, select.indexOf(" FROM ") - 13).split(", ", Qt::SkipEmptyParts);
    const int column = columns.begin()->toInt();
    ASSERT_LT(column, selected.size());
    EXPECT_EQ(selected.at(column), "\"\"LoginName\"\"");
    EXPECT_FALSE(page("customerslist.asp").contains("hv-user-actions"));

    // The actions: for the administrator only, by POST, on an account the table holds.
    const QString actions = page("useractions.asp");
    const qsizetype guard = actions.indexOf("If hv_UserLevelId() <> -1 Then");
    ASSERT_GE(guard, 0);
    EXPECT_LT(actions.indexOf("REQUEST_METHOD\") <> \"POST\""), guard);
    EXPECT_LT(guard, actions.indexOf("Select Case hv_action"));
    expectContains(actions, "hv_ref = hv_UserRef(hv_name)", "actions");
    expectContains(actions, "If hv_ref = \"\" Then", "actions");
    expectContains(actions, "hv_SetUserState hv_ref, \"LoginSessions\", \"\"", "actions");
    expectContains(actions, "hv_SetUserState hv_ref, \"LoginRetry\", \"\"", "actions");
    expectContains(actions, "hv_SetUserState hv_ref, \"PasswordExpired\", \"1\"", "actions");
    expectContains(actions, "hv_message = hv_RegisterMail(hv_name, hv_ref, hv_UserEmail(hv_ref))",
                   "actions");
    expectContains(actions, "<%= hv_Html(hv_message) %>", "actions");
    expectContains(actions, "hv_return = hv_ReturnUrl(Request.Form(\"return\"))", "actions");
    EXPECT_EQ(actions.count("Function hv_RegisterMail(n, a, address)"), 1);
    EXPECT_EQ(page("register.asp").count("Function hv_RegisterMail(n, a, address)"), 1);
}

TEST_F(GeneratorAccountPages, OptionsWithoutTheirFeatureLeaveThePagesAsTheyWere)
{
    const auto pages = [this] {
        const NodeRun run = generate();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        QMap<QString, QString> out;
        for (const QString& f : filesUnder(destination()))
            out.insert(f, readText(destination() + f));
        QDir(destination()).removeRecursively();
        return out;
    };
    setUpAccounts();
    const QMap<QString, QString> before = pages();
    ASSERT_FALSE(before.isEmpty());
    const BVPProjectPtr p = project();
    // The list actions need their features; a limit, a timeout or days alone change nothing,
    // and no expiry without days.
    p->SetCheckLoginRetry(false);
    p->SetRegisterPageEmail(false);
    p->SetRegisterPageActivate(false);
    const QMap<QString, QString> withoutFeatures = pages();
    p->SetResetConcurrentUser(true);
    p->SetResetLoginRetry(true);
    p->SetSetPasswordExpired(true);
    p->SetResendRegisterEmail(true);
    p->SetConcurrentUserSessionCount(3);
    p->SetConcurrentUserTimeout(5);
    p->SetPasswordExpiry(true);
    p->SetPasswordExpiryDays(0);
    const QMap<QString, QString> after = pages();
    EXPECT_FALSE(after.contains("useractions.asp"));
    EXPECT_EQ(after.keys(), withoutFeatures.keys());
    for (auto it = withoutFeatures.cbegin(); it != withoutFeatures.cend(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString();
    EXPECT_NE(before.value("account.asp"), withoutFeatures.value("account.asp"));
}
