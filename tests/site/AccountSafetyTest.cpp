// The accounts of the generated site hold against an outsider and a low-level user: the
// remembered sign-in, the session's binding to its browser, the profile field, the links in
// mails, failed logins, the e-mail export and the login's return address, each shown by running
// the demo's pages.

#include "site/DemoPages.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

using namespace brimvale;
using namespace brimvale::test;

namespace
{

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

class AccountSafety : public DemoLogin
{
protected:
    // The value of a cookie the answer sets ("" when none).
    static QString setCookie(const site::PageResponse& r, const QString& name)
    {
        for (const QString& h : r.headers)
            if (h.startsWith(QStringLiteral("Set-Cookie: ") + name + QLatin1Char('=')))
                return h.mid(12 + name.size() + 1).section(QLatin1Char(';'), 0, 0);
        return {};
    }
    bool signedIn() const
    {
        return m_runner->sessionText(QStringLiteral("hv_Status")) == QLatin1String("login");
    }

    // A request of the page with the cookies and server values given beside the browser's own.
    site::PageResponse request(const char* page, const NameValues& cookies,
                               const NameValues& serverVars = {}, const NameValues& form = {},
                               const NameValues& query = {})
    {
        site::PageRequest r;
        r.page = QStringLiteral("demo/") + QLatin1String(page);
        r.cookies = cookies;
        r.serverVars = serverVars;
        r.query = query;
        if (!form.isEmpty()) {
            takeToken(page, form, query);
            r.method = QStringLiteral("POST");
            r.form = withToken(form);
        }
        return m_runner->run(r);
    }
    site::PageResponse remembered(const QString& cookie)
    {
        return request("login.asp", {{QStringLiteral("hv_remember"), cookie}});
    }
    site::PageResponse loginFrom(const char* address, const char* name, const char* password)
    {
        return request("login.asp", {}, {{QStringLiteral("REMOTE_ADDR"), QLatin1String(address)}},
                       {{"username", name}, {"password", password}});
    }

    // Password recovery by e-mail; the e-mail addresses are kept in FirstName.
    void withRecovery()
    {
        withAccounts("Both");
        project()->SetPasswordRecoveryPage(true);
        project()->SetEmailField(QStringLiteral("FirstName"));
        project()->SetSenderEmail(QStringLiteral("site@example.com"));
        scalar(QStringLiteral("UPDATE employees SET FirstName = LoginName || '@example.com'"));
    }
    // The link of the one mail a page sent: its address and its token.
    static QRegularExpressionMatch mailedLink(const site::PageResponse& r)
    {
        return QRegularExpression(QStringLiteral("href=\"([^\"]*resetpwd\\.asp)\\?u=([^&\"]+)&amp;"
                                                 "t=([0-9a-f]+)\""))
            .match(r.mails.value(0).html);
    }
};

} // namespace

// ---- Remembered sign-in

TEST_F(AccountSafety, ARememberedSignInKeepsItsKindOfAccountAndEndsAtLogout)
{
    withAccounts("Both");
    project()->SetLoginOptions(QStringLiteral("AUTO"));
    // An account of the table named like the hard-coded administrator, in other letters.
    scalar(QStringLiteral("INSERT INTO employees (LastName, FirstName, LoginName, Password, "
                          "UserLevel) VALUES ('Imposter', 'Ivo', 'Root', 'ivo-pw', 1)"));
    start();
    site::PageResponse r =
        post("login.asp", {{"username", "Root"}, {"password", "ivo-pw"}, {"rememberme", "1"}});
    ASSERT_EQ(r.status, 302) << r.body.toStdString();
    const QString root = setCookie(r, QStringLiteral("hv_remember"));
    ASSERT_TRUE(root.startsWith(QLatin1String("u."))) << root.toStdString();
    // The cookie alone signs in the table's account with its own level, never as the
    // administrator, and made out as the administrator's kind it signs in nobody.
    m_runner->clearSession();
    r = remembered(root);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_UserLevel")), QStringLiteral("1"));
    m_runner->clearSession();
    r = remembered(QStringLiteral("h") + root.mid(1));
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(signedIn());

    // A logout ends the user's remembered sign-ins, a cookie saved before it among them.
    m_runner->clearSession();
    r = post("login.asp", {{"username", "chidi"}, {"password", "demo-chidi"}, {"rememberme", "1"}});
    const QString saved = setCookie(r, QStringLiteral("hv_remember"));
    ASSERT_FALSE(saved.isEmpty());
    m_runner->clearSession();
    r = post("login.asp", {{"username", "chidi"}, {"password", "demo-chidi"}, {"rememberme", "1"}});
    const QString latest = setCookie(r, QStringLiteral("hv_remember"));
    EXPECT_EQ(post("logout.asp", {}).status, 302);
    for (const QString& cookie : {saved, latest}) {
        m_runner->clearSession();
        r = remembered(cookie);
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 200);
        EXPECT_FALSE(signedIn());
    }
    // The next sign-in with "Remember me" is remembered again.
    m_runner->clearSession();
    r = post("login.asp", {{"username", "chidi"}, {"password", "demo-chidi"}, {"rememberme", "1"}});
    const QString again = setCookie(r, QStringLiteral("hv_remember"));
    m_runner->clearSession();
    EXPECT_EQ(remembered(again).status, 302);
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_UserName")), QStringLiteral("chidi"));
    expectSiteCompiles();
}

// A remembered sign-in ends after its last day: a cookie made as the site makes them, with the
// site's own keys, for a day that has passed signs nobody in; for today it still does. Nor does
// one for a reference of more parts than the record's key has (the series kept in the record's
// profile, which a reference read by its first part alone would find).
TEST_F(AccountSafety, ARememberedSignInEndsAfterItsLastDay)
{
    withAccounts("Both");
    project()->SetLoginOptions(QStringLiteral("AUTO"));
    project()->Database()->SetProfileField(QStringLiteral("Title"));
    project()->SetChangePasswordPage(true);
    start();
    site::PageResponse r =
        post("login.asp", {{"username", "chidi"}, {"password", "demo-chidi"}, {"rememberme", "1"}});
    ASSERT_EQ(r.status, 302) << r.body.toStdString();
    const QStringList parts = setCookie(r, QStringLiteral("hv_remember")).split(QLatin1Char('.'));
    ASSERT_EQ(parts.size(), 6);
    // The site's keys, from its pages; the account's key, its series and its token, from the
    // cookie.
    QString keys;
    QDirIterator it(webRoot(), {QStringLiteral("*.asp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    static const QRegularExpression digest(QStringLiteral(
        R"re(hv_RememberDigest = hv_RememberHash\("([0-9a-f]+)" & hv_RememberHash\("([0-9a-f]+)")re"));
    QRegularExpressionMatch m;
    while (!m.hasMatch() && it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            m = digest.match(QString::fromUtf8(f.readAll()));
    }
    ASSERT_TRUE(m.hasMatch());
    QString key;
    for (qsizetype i = 0; i + 4 <= parts[1].size(); i += 4)
        key += QChar(parts[1].mid(i, 4).toUShort(nullptr, 16));
    EXPECT_EQ(key, scalar(QStringLiteral("SELECT EmployeeID FROM employees WHERE LoginName = "
                                         "'chidi'"))
                       .toString());
    const auto cookieFor = [&](const QDate& day, const QString& account) {
        const QString d = day.toString(QStringLiteral("yyyyMMdd"));
        QString hex;
        for (const QChar c : account)
            hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        return QStringLiteral("u.") + hex + QLatin1Char('.') + d + QLatin1Char('.') + parts[3] +
               QLatin1Char('.') + parts[4] + QLatin1Char('.') +
               md5Hex(m.captured(1) +
                      md5Hex(m.captured(2) + QStringLiteral("|u:") + account + QLatin1Char('|') +
                             d + QLatin1Char('|') + md5Hex(QStringLiteral("demo-chidi")) +
                             QLatin1Char('|') + parts[3] + QLatin1Char('|') + parts[4]));
    };
    // (made so, the site's own cookie is the same)
    ASSERT_EQ(cookieFor(QDate::fromString(parts[2], QStringLiteral("yyyyMMdd")), key),
              parts.join(QLatin1Char('.')));
    const QString twoParts = key + QStringLiteral("\t0");
    for (const auto& [day, account, taken] :
         {std::tuple{QDate::currentDate().addDays(-1), key, false},
          {QDate::currentDate().addDays(-400), key, false},
          {QDate::currentDate(), twoParts, false},
          {QDate::currentDate(), key, true}}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString() + " " + account.toStdString());
        m_runner->clearSession();
        r = remembered(cookieFor(day, account));
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, taken ? 302 : 200);
        EXPECT_EQ(signedIn(), taken);
    }
}

// ---- Sessions

TEST_F(AccountSafety, ASignInNeedsTheFormsTokenAndHoldsOnlyWithItsOwnCookie)
{
    secure("Both");
    get("login.asp");
    site::PageResponse r = postForged("login.asp", {{"username", "root"}, {"password", "r00t-pw"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_FALSE(signedIn());
    EXPECT_TRUE(r.body.contains(QLatin1String("This form has expired"))) << r.body.toStdString();

    // Each sign-in sets a new random cookie that its session keeps.
    QString previous;
    for (const QString& other : {QString(), QStringLiteral("0").repeated(64)}) {
        SCOPED_TRACE(other.toStdString());
        r = login("root", "r00t-pw");
        ASSERT_EQ(r.status, 302) << r.body.toStdString();
        const QString key = setCookie(r, QStringLiteral("hv_signin"));
        EXPECT_EQ(key.size(), 64);
        EXPECT_NE(key, previous);
        previous = key;
        EXPECT_TRUE(r.headers.join('\n').contains(QLatin1String("hv_signin=") + key +
                                                  QLatin1String("; Path=/; HttpOnly")));
        EXPECT_EQ(get("customersadd.asp").status, 200);
        // The same session, reached by a browser without that cookie (its ID planted or
        // taken), is signed out.
        r = request("customersadd.asp", {{QStringLiteral("hv_signin"), other}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302);
        EXPECT_TRUE(r.location.startsWith(QLatin1String("login.asp"))) << r.location.toStdString();
        EXPECT_FALSE(signedIn());
    }
}

// ---- The profile field and the links in mails

TEST_F(AccountSafety, TheProfileFieldIsNeverShownAndItsTokensAreKeptHashed)
{
    withRecovery();
    project()->Database()->SetProfileField(QStringLiteral("Title"));
    project()->SetPasswordEncryption(false);
    auto employees = table("employees");
    employees->SetProperty(QStringLiteral("TblSecurity"),
                           QStringLiteral("0,\"Default\",0;1,\"Clerk\",104"));
    employees->SetProperty(QStringLiteral("TblSearch"), true);
    employees->SetProperty(QStringLiteral("TblListPageExport"), true);
    employees->SetProperty(QStringLiteral("TblExportCSV"), true);
    employees->SetProperty(QStringLiteral("TblBasicSearch"), true);
    for (const char* name : {"LastName", "Title"}) {
        field("employees", name)->SetProperty(QStringLiteral("FldBasicSearch"), true);
        field("employees", name)->SetProperty(QStringLiteral("FldExport"), true);
        field("employees", name)->SetProperty(QStringLiteral("FldList"), true);
        field("employees", name)->SetProperty(QStringLiteral("FldView"), true);
        field("employees", name)->SetProperty(QStringLiteral("FldSearch"), true);
    }
    start();

    // Anybody may have a reset link mailed to the administrator's account.
    site::PageResponse r = post("forgotpwd.asp", {{"email", "admin@example.com"}});
    EXPECT_PAGE_RAN(r);
    const QRegularExpressionMatch link = mailedLink(r);
    ASSERT_TRUE(link.hasMatch()) << r.mails.value(0).html.toStdString();
    const QString token = link.captured(3);
    const QString profile =
        scalar(QStringLiteral("SELECT Title FROM employees WHERE EmployeeID = 1")).toString();
    EXPECT_FALSE(profile.contains(token)) << profile.toStdString();
    EXPECT_TRUE(profile.contains(QLatin1String("ResetToken=") + md5Hex(token)))
        << profile.toStdString();

    // A clerk who may list, view and search the accounts reads nothing of it.
    ASSERT_EQ(login("chidi", "demo-chidi").status, 302);
    for (const auto& [page, query] :
         {std::pair{"employeeslist.asp", NameValues{}},
          {"employeeslist.asp", NameValues{{"export", "csv"}}},
          {"employeeslist.asp", NameValues{{"psearch", "Manager"}, {"psearchtype", "OR"}}},
          {"employeesview.asp", NameValues{{"k0", "1"}}},
          {"employeessearch.asp", NameValues{}}}) {
        SCOPED_TRACE(page);
        r = get(page, query);
        EXPECT_PAGE_RAN(r);
        for (const QString& secret :
             {md5Hex(token), QStringLiteral("ResetToken"), QStringLiteral("Sales Manager")})
            EXPECT_FALSE(r.body.contains(secret)) << r.body.toStdString();
    }
    r = get("employeeslist.asp", {{"psearch", "Manager"}, {"psearchtype", "OR"}});
    EXPECT_FALSE(r.body.contains(QLatin1String("Lindqvist"))) << r.body.toStdString();
    // Nor does the administrator's edit form carry it.
    ASSERT_EQ(login("root", "r00t-pw").status, 302);
    r = get("employeesedit.asp", {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    EXPECT_FALSE(r.body.contains(QLatin1String("Sales Representative"))) << r.body.toStdString();

    // The mailed link still sets the password, once.
    m_runner->clearSession();
    const NameValues query{{QStringLiteral("u"), link.captured(2)}, {QStringLiteral("t"), token}};
    NameValues form = query;
    form.append({QStringLiteral("newpassword"), QStringLiteral("Fresh-Start-1")});
    form.append({QStringLiteral("confirmpassword"), QStringLiteral("Fresh-Start-1")});
    r = post("resetpwd.asp", form, query);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Password FROM employees WHERE EmployeeID = 1")),
              QStringLiteral("Fresh-Start-1"))
        << r.body.toStdString();
    expectSiteCompiles();
}

TEST_F(AccountSafety, AMailedLinkIsOnTheSitesOwnAddressWhateverHostTheRequestNames)
{
    const NameValues forged{{QStringLiteral("SERVER_NAME"), QStringLiteral("evil.example")},
                            {QStringLiteral("HTTP_HOST"), QStringLiteral("evil.example")}};
    for (const auto& [testingUrl, expected] :
         {std::pair{"", "http://127.0.0.1/demo/resetpwd.asp"},
          {"https://shop.example.com:8443/app/",
           "https://shop.example.com:8443/demo/resetpwd.asp"}}) {
        SCOPED_TRACE(testingUrl);
        withRecovery();
        project()->SetTestingUrl(QLatin1String(testingUrl));
        start();
        const site::PageResponse r =
            request("forgotpwd.asp", {}, forged, {{"email", "chidi@example.com"}});
        EXPECT_PAGE_RAN(r);
        const QRegularExpressionMatch link = mailedLink(r);
        ASSERT_TRUE(link.hasMatch()) << r.mails.value(0).html.toStdString();
        EXPECT_EQ(link.captured(1), QLatin1String(expected));
        EXPECT_FALSE(r.mails.value(0).html.contains(QLatin1String("evil.example")));
    }
}

// ---- Passwords

TEST_F(AccountSafety, TheChangeOfPasswordTakesTheCurrentPasswordNeverItsHash)
{
    withAccounts("Use Table");
    project()->SetPasswordEncryption(true);
    project()->SetChangePasswordPage(true);
    scalar(QStringLiteral("UPDATE employees SET Password = '%1' WHERE LoginName = 'chidi'")
               .arg(md5Hex(QStringLiteral("demo-chidi"))));
    start();
    ASSERT_EQ(login("chidi", "demo-chidi").status, 302);
    const auto change = [this](const QString& current) {
        return post("changepwd.asp", {{"oldpassword", current},
                                      {"newpassword", "Quay-Lights-8"},
                                      {"confirmpassword", "Quay-Lights-8"}});
    };
    site::PageResponse r = change(md5Hex(QStringLiteral("demo-chidi")));
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("The current password is not correct.")))
        << r.body.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Password FROM employees WHERE LoginName = 'chidi'")),
              md5Hex(QStringLiteral("demo-chidi")));
    r = change(QStringLiteral("demo-chidi"));
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Your password has been changed.")))
        << r.body.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Password FROM employees WHERE LoginName = 'chidi'")),
              md5Hex(QStringLiteral("Quay-Lights-8")));
}

TEST_F(AccountSafety, FailedLoginsLockAnAccountForTheirAddressOnlyAndUnknownNamesLeaveNothing)
{
    withAccounts("Both");
    project()->SetCheckLoginRetry(true);
    project()->SetMaxLoginRetry(3);
    project()->SetLoginRetryTimeWindow(10);
    start();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(loginFrom("10.0.0.9", "chidi", "guess").status, 302);
    site::PageResponse r = loginFrom("10.0.0.9", "chidi", "demo-chidi");
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Too many failed attempts"))) << r.body.toStdString();
    // The account's owner, elsewhere, still signs in.
    m_runner->clearSession();
    EXPECT_EQ(loginFrom("192.0.2.7", "chidi", "demo-chidi").status, 302);

    // Names that are no account are refused and leave no state behind.
    const auto states = [this] {
        int n = 0;
        for (auto it = m_runner->application().begin(); it != m_runner->application().end(); ++it)
            n += it.key().startsWith(QLatin1String("hv_UserState_"), Qt::CaseInsensitive) ? 1 : 0;
        return n;
    };
    const int before = states();
    for (const char* name : {"nobody", "nobody2", "ghost"})
        for (int i = 0; i < 2; ++i)
            EXPECT_NE(loginFrom("10.0.0.9", name, "guess").status, 302);
    EXPECT_EQ(states(), before);
}

// The hard-coded administrator is one account whatever the letters of its name: failed logins
// in other letters count against it, and lock it for their address.
TEST_F(AccountSafety, TheAdministratorsFailedLoginsCountInAnyLetterCase)
{
    withAccounts("Hard Code");
    project()->SetCheckLoginRetry(true);
    project()->SetMaxLoginRetry(3);
    project()->SetLoginRetryTimeWindow(10);
    start();
    for (const char* name : {"ROOT", "Root", "rOOt"})
        EXPECT_NE(loginFrom("10.0.0.9", name, "guess").status, 302) << name;
    const site::PageResponse r = loginFrom("10.0.0.9", "root", "r00t-pw");
    EXPECT_PAGE_RAN(r);
    EXPECT_NE(r.status, 302);
    EXPECT_TRUE(r.body.contains(QLatin1String("Too many failed attempts"))) << r.body.toStdString();
}

// A password of the user table older than the site's days sends its user to the change of
// password at the login; a younger one does not, nor does the hard-coded administrator, whose
// password the site never ages.
TEST_F(AccountSafety, AnAccountsPasswordExpiresAfterTheSitesDays)
{
    withAccounts("Both");
    project()->Database()->SetProfileField(QStringLiteral("Title"));
    project()->SetChangePasswordPage(true);
    project()->SetPasswordExpiry(true);
    project()->SetPasswordExpiryDays(30);
    start();
    // (the time of the last change as the site keeps it: seconds since 2000)
    const qint64 now =
        QDateTime(QDate(2000, 1, 1), QTime(0, 0)).secsTo(QDateTime::currentDateTime());
    const auto changedDaysAgo = [&](const char* login, int days) {
        scalar(QStringLiteral("UPDATE employees SET Title = 'PasswordChangedTime=%1' WHERE "
                              "LoginName = '%2'")
                   .arg(now - qint64(days) * 86400)
                   .arg(QLatin1String(login)));
    };
    changedDaysAgo("chidi", 31);
    changedDaysAgo("lucie", 29);
    for (const auto& [name, password, expired] : {std::tuple{"chidi", "demo-chidi", true},
                                                  {"lucie", "demo-lucie", false},
                                                  {"root", "r00t-pw", false}}) {
        SCOPED_TRACE(name);
        m_runner->clearSession();
        const site::PageResponse r = login(name, password);
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302);
        EXPECT_EQ(r.location.contains(QLatin1String("changepwd.asp?expired=1")), expired)
            << r.location.toStdString();
    }
}

// A deleted account takes its remembered sign-ins with it: a record given its key later is not
// signed in by the old cookie.
TEST_F(AccountSafety, ADeletedAccountsRememberedSignInSignsInNoRecordGivenItsKey)
{
    withAccounts("Both");
    project()->SetLoginOptions(QStringLiteral("AUTO"));
    table("employees")->SetProperty(QStringLiteral("TblDelete"), true);
    start();
    site::PageResponse r =
        post("login.asp", {{"username", "chidi"}, {"password", "demo-chidi"}, {"rememberme", "1"}});
    const QString cookie = setCookie(r, QStringLiteral("hv_remember"));
    ASSERT_FALSE(cookie.isEmpty());
    // (the new record holds the same password, to which a remembered sign-in is bound)
    const QString stored =
        scalar(QStringLiteral("SELECT Password FROM employees WHERE EmployeeID = 2")).toString();
    scalar(QStringLiteral("UPDATE orders SET EmployeeID = NULL WHERE EmployeeID = 2"));
    m_runner->clearSession();
    ASSERT_EQ(login("root", "r00t-pw").status, 302);
    r = post("employeesdelete.asp", {{"k0", "2"}}, {{"k0", "2"}});
    EXPECT_PAGE_RAN(r);
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM employees WHERE EmployeeID = 2")), 0);
    scalar(QStringLiteral("INSERT INTO employees (EmployeeID, LastName, FirstName, LoginName, "
                          "Password, UserLevel) VALUES (2, 'Newcomer', 'Nia', 'nia', '%1', 1)")
               .arg(stored));
    m_runner->clearSession();
    r = remembered(cookie);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(signedIn());
}

// ---- The e-mail export

TEST_F(AccountSafety, TheEmailExportNeedsASignedInUserAndSendsABoundedNumber)
{
    withAccounts("Both");
    project()->SetSenderEmail(QStringLiteral("site@example.com"));
    auto customers = table("customers");
    customers->SetProperty(QStringLiteral("TblAnonymousPermission"), 8);
    customers->SetProperty(QStringLiteral("TblListPageExport"), true);
    customers->SetProperty(QStringLiteral("TblExportEmail"), true);
    start();
    const NameValues mail{{"hv_recipient", "someone@example.net"},
                          {"hv_subject", "Prize"},
                          {"hv_message", "Click here"}};
    const NameValues query{{"export", "email"}};
    site::PageResponse r = post("customerslist.asp", mail, query);
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.location.contains(QLatin1String("mailed=3"))) << r.location.toStdString();
    EXPECT_TRUE(r.mails.isEmpty());

    ASSERT_EQ(login("root", "r00t-pw").status, 302);
    int sent = 0;
    for (int i = 0; i < 12; ++i) {
        r = post("customerslist.asp", mail, query);
        EXPECT_PAGE_RAN(r);
        sent += int(r.mails.size());
    }
    EXPECT_EQ(sent, 10);
    EXPECT_TRUE(r.location.contains(QLatin1String("mailed=4"))) << r.location.toStdString();
    r = get("customerslist.asp", {{"mailed", "4"}});
    EXPECT_TRUE(r.body.contains(QLatin1String("No more messages can be sent today.")));
}

// On a site without a login anybody may mail a list, so the limit is the client address's and
// the site's, for the day, whatever session asks: a new session from the same address sends
// nothing more, another address sends until the site's own limit. The counts are kept in a
// file below the application root that no request may read.
TEST_F(AccountSafety, WithoutALoginTheEmailExportIsBoundedPerAddressAndForTheSite)
{
    project()->SetSenderEmail(QStringLiteral("site@example.com"));
    auto customers = table("customers");
    customers->SetProperty(QStringLiteral("TblListPageExport"), true);
    customers->SetProperty(QStringLiteral("TblExportEmail"), true);
    start();
    const NameValues query{{"export", "email"}};
    const auto send = [&](const char* address, const char* to = "someone@example.net") {
        const site::PageResponse r = request(
            "customerslist.asp", {}, {{QStringLiteral("REMOTE_ADDR"), QLatin1String(address)}},
            {{"hv_recipient", to}, {"hv_subject", "Prize"}, {"hv_message", "Click"}}, query);
        EXPECT_PAGE_RAN(r);
        return r;
    };
    // (a wrong address is answered as such and costs nothing)
    EXPECT_TRUE(send("10.1.1.1", "not an address").location.contains(QLatin1String("mailed=2")));
    int sent = 0;
    for (int i = 0; i < 10; ++i)
        sent += int(send("10.1.1.1").mails.size());
    EXPECT_EQ(sent, 10);
    site::PageResponse r = send("10.1.1.1");
    EXPECT_TRUE(r.mails.isEmpty());
    EXPECT_TRUE(r.location.contains(QLatin1String("mailed=4"))) << r.location.toStdString();
    m_runner->clearSession();
    r = send("10.1.1.1");
    EXPECT_TRUE(r.mails.isEmpty()) << "a new session from the same address";
    EXPECT_TRUE(r.location.contains(QLatin1String("mailed=4"))) << r.location.toStdString();
    EXPECT_EQ(send("10.2.2.2").mails.size(), 1);

    // The file: the day's counts, and rules that serve none of it.
    // (in the application root's folder "hv_data")
    QDirIterator found(webRoot(), {QStringLiteral("hv_data")}, QDir::Dirs,
                       QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext());
    const QString folder = found.next() + QLatin1Char('/');
    QFile counts(folder + QStringLiteral("mailcount.txt"));
    ASSERT_TRUE(counts.open(QIODevice::ReadOnly));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(counts.readAll().constData() + 2),
                           (counts.size() - 2) / 2);
    counts.close();
    // (the server's day, whatever the clock of the test says)
    const QString today = text.section(QLatin1Char('\r'), 0, 0).mid(4);
    EXPECT_TRUE(QDate::fromString(today, QStringLiteral("yyyyMMdd")).isValid())
        << text.toStdString();
    EXPECT_EQ(text,
              QStringLiteral("day\t%1\r\n*\t11\r\n10.1.1.1\t10\r\n10.2.2.2\t1\r\n").arg(today));
    QFile rules(folder + QStringLiteral("web.config"));
    ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rules.readAll().contains("never served"));

    // The site's limit holds for every address; the counts of another day are over.
    const auto store = [&](const QString& day, int site) {
        QFile out(folder + QStringLiteral("mailcount.txt"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const QString t = QStringLiteral("day\t%1\r\n*\t%2\r\n10.1.1.1\t10\r\n").arg(day).arg(site);
        out.write("\xff\xfe");
        out.write(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    };
    store(today, 99);
    EXPECT_EQ(send("10.3.3.3").mails.size(), 1);
    r = send("10.4.4.4");
    EXPECT_TRUE(r.mails.isEmpty()) << "the site's hundredth message was the last";
    EXPECT_TRUE(r.location.contains(QLatin1String("mailed=4"))) << r.location.toStdString();
    store(QStringLiteral("20000101"), 100);
    EXPECT_EQ(send("10.1.1.1").mails.size(), 1);
}

// The limit of one address holds for one IPv6 host, which may take any address of its /64;
// an IPv4 address written the IPv6 way is that IPv4 address.
TEST_F(AccountSafety, TheEmailExportCountsAnIPv6AddressByItsNetwork)
{
    project()->SetSenderEmail(QStringLiteral("site@example.com"));
    auto customers = table("customers");
    customers->SetProperty(QStringLiteral("TblListPageExport"), true);
    customers->SetProperty(QStringLiteral("TblExportEmail"), true);
    start();
    const auto send = [&](const QString& address) {
        const site::PageResponse r =
            request("customerslist.asp", {}, {{QStringLiteral("REMOTE_ADDR"), address}},
                    {{"hv_recipient", "someone@example.net"}, {"hv_subject", "Prize"}},
                    {{"export", "email"}});
        EXPECT_PAGE_RAN(r);
        return int(r.mails.size());
    };
    int sent = 0;
    for (int i = 0; i < 9; ++i)
        sent += send(QStringLiteral("2001:db8:1:2::%1").arg(i + 1, 0, 16));
    sent += send(QStringLiteral("2001:0DB8:0001:0002:abcd:0:0:9%eth0"));
    EXPECT_EQ(sent, 10);
    for (const char* same : {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::10.0.0.1"})
        EXPECT_EQ(send(QLatin1String(same)), 0) << same;
    for (const char* other : {"2001:db8:1:3::1", "2001:db8::1:2:0:1", "2001:db9:1:2::1"})
        EXPECT_EQ(send(QLatin1String(other)), 1) << other;
    sent = 0;
    for (int i = 0; i < 9; ++i)
        sent += send(QStringLiteral("10.7.7.7"));
    EXPECT_EQ(sent, 9);
    EXPECT_EQ(send(QStringLiteral("::ffff:10.7.7.7")), 1);
    EXPECT_EQ(send(QStringLiteral("::FFFF:a07:707")), 0) << "the IPv4 address's eleventh";
}

// The counts file is read as it is written, and what cannot be read stops the e-mail export
// for the day instead of starting the counts afresh; a write ends whole or leaves the last
// counts.
TEST_F(AccountSafety, TheEmailExportTakesAnUnreadableCountsFileForTheDaysLimit)
{
    project()->SetSenderEmail(QStringLiteral("site@example.com"));
    auto customers = table("customers");
    customers->SetProperty(QStringLiteral("TblListPageExport"), true);
    customers->SetProperty(QStringLiteral("TblExportEmail"), true);
    start();
    const auto send = [&]() {
        const site::PageResponse r = request(
            "customerslist.asp", {}, {{QStringLiteral("REMOTE_ADDR"), QStringLiteral("10.5.5.5")}},
            {{"hv_recipient", "someone@example.net"}, {"hv_subject", "Prize"}},
            {{"export", "email"}});
        EXPECT_PAGE_RAN(r);
        return int(r.mails.size());
    };
    ASSERT_EQ(send(), 1);
    QDirIterator found(webRoot(), {QStringLiteral("hv_data")}, QDir::Dirs,
                       QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext());
    const QString folder = found.next() + QLatin1Char('/');
    const QString path = folder + QStringLiteral("mailcount.txt");
    const QString fresh = folder + QStringLiteral("mailcount.new");
    const auto read = [](const QString& file) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray b = in.readAll();
        if (!b.startsWith("\xff\xfe"))
            return QStringLiteral("(not UTF-16)");
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2),
                                  (b.size() - 2) / 2);
    };
    const QString today = read(path).section(QLatin1Char('\r'), 0, 0).mid(4);
    ASSERT_EQ(today.size(), 8) << read(path).toStdString();
    const auto utf16 = [](const QString& t) {
        return QByteArray("\xff\xfe") +
               QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    };
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    const QString day = QStringLiteral("day\t") + today + QStringLiteral("\r\n");
    const struct {
        const char* what;
        QByteArray file;
    } unreadable[] = {
        {"an empty file", {}},
        {"a file of one byte character set", (day + "*\t1\r\n").toLatin1()},
        {"lines ended by LF alone", utf16(QString(day).replace("\r\n", "\n") + "*\t1\n")},
        {"a write cut short", utf16(day + "*\t4\r\n10.1.1.1\t4")},
        {"a write cut short inside a character", utf16(day + "*\t4\r\n").chopped(1)},
        {"a negative count", utf16(day + "*\t-1000\r\n10.5.5.5\t1\r\n")},
        {"a negative count of the address", utf16(day + "*\t2\r\n10.5.5.5\t-50\r\n")},
        {"a count beyond the numbers", utf16(day + "*\t1e10\r\n")},
        {"a count of ten digits", utf16(day + "*\t9999999999\r\n")},
        {"no count of the site", utf16(day + "10.5.5.5\t1\r\n")},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.what);
        write(path, c.file);
        EXPECT_EQ(send(), 0);
        EXPECT_EQ(QFile(path).size(), c.file.size()) << "the file is left as it is";
    }

    // Once the day of its last change is over, a file that cannot be read counts no more.
    write(path, (day + "*\t1\r\n").toLatin1());
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                    QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(send(), 1);
    EXPECT_EQ(read(path), day + QStringLiteral("*\t1\r\n10.5.5.5\t1\r\n"));

    // A write cut short beside the file leaves its counts; one that ended before it took the
    // new file's place is taken up.
    write(path, utf16(day + "*\t7\r\n10.5.5.5\t3\r\n"));
    write(fresh, utf16(day + "*\t1"));
    EXPECT_EQ(send(), 1);
    EXPECT_EQ(read(path), day + QStringLiteral("*\t8\r\n10.5.5.5\t4\r\n"));
    EXPECT_FALSE(QFile::exists(fresh));
    QFile::remove(path);
    write(fresh, utf16(day + "*\t100\r\n"));
    EXPECT_EQ(send(), 0) << "the site's day's messages were used up";
    EXPECT_EQ(read(path), day + QStringLiteral("*\t100\r\n"));
}

// ---- The login's return address

TEST_F(AccountSafety, TheLoginReturnsOnlyToAPathOfTheSiteFromTheQueryOrTheForm)
{
    secure("Hard Code");
    const auto returnTo = [this](const QString& address) {
        m_runner->clearSession();
        return post("login.asp", {{QStringLiteral("username"), QStringLiteral("root")},
                                  {QStringLiteral("password"), QStringLiteral("r00t-pw")},
                                  {QStringLiteral("return"), address}});
    };
    for (const char* bad :
         {"//evil.example/demo/", "/\\evil.example/", "https://evil.example/", "javascript:x()",
          "/demo/customerslist.asp\r\nSet-Cookie: a=b", "/demo/x\ty", "/demo/\x7f"}) {
        SCOPED_TRACE(bad);
        const site::PageResponse r = returnTo(QString::fromLatin1(bad));
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302);
        EXPECT_EQ(r.location, QStringLiteral("default.asp"));
    }
    EXPECT_EQ(returnTo(QStringLiteral("/demo/customerslist.asp?start=3")).location,
              QStringLiteral("/demo/customerslist.asp?start=3"));
    // The address of the login page's link is taken; one in a cookie is not.
    m_runner->clearSession();
    site::PageResponse r = get("login.asp", {{"return", "/demo/orderslist.asp"}});
    EXPECT_TRUE(r.body.contains(QLatin1String("value=\"/demo/orderslist.asp\"")))
        << r.body.toStdString();
    m_runner->clearSession();
    get("login.asp");
    r = request("login.asp", {{QStringLiteral("return"), QStringLiteral("/demo/orderslist.asp")}},
                {}, {{"username", "root"}, {"password", "r00t-pw"}});
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(r.location, QStringLiteral("default.asp"));
}
