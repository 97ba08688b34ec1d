// The accounts of a user table hold on every database kind, whether the kind tells letter case
// apart or not: a login name is one account whatever its case, an account's state (its links,
// its remembered sign-ins) belongs to its record, a session follows its record's level and
// ends with it, and a remembered sign-in is renewed at each use. Each is shown by running the
// pages of a site with registration, password recovery and "Remember me" on, without and with a
// profile field.

#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "support/KindDatabases.h"
#include "support/KindSite.h"
#include "support/MissingTool.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

using namespace brimvale;
using namespace brimvale::test;
using site::NameValues;
using site::PageResponse;

namespace
{

// The site's accounts: without a profile field (their state in the server's memory), or with
// one (in the record).
struct Accounts {
    DbKind kind;
    bool profile;
};

void PrintTo(const Accounts& a, std::ostream* os)
{
    *os << KindName(a.kind) << (a.profile ? " with a profile field" : " without a profile field");
}

std::string AccountsLabel(const ::testing::TestParamInfo<Accounts>& info)
{
    return std::string(KindName(info.param.kind)) +
           (info.param.profile ? "WithProfile" : "WithoutProfile");
}

class AccountKinds : public ::testing::TestWithParam<Accounts>
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            BRIMVALE_MISSING_TOOL("node");
        m_db = std::make_unique<KindDatabase>(GetParam().kind, m_dir.path());
        if (const QString why = m_db->unavailable(); !why.isEmpty())
            BRIMVALE_MISSING_TOOL(why.toStdString());
        const QString error = m_db->create();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The user table: the administrator of the table (level -1) and a clerk (level 1).
        const DbKind kind = GetParam().kind;
        const QString key = kind == DbKind::Postgres
                                ? QStringLiteral("member_id SERIAL PRIMARY KEY")
                            : kind == DbKind::MariaDb
                                ? QStringLiteral("member_id INT AUTO_INCREMENT PRIMARY KEY")
                                : QStringLiteral("member_id INTEGER PRIMARY KEY AUTOINCREMENT");
        exec(QStringLiteral("CREATE TABLE members (%1, login VARCHAR(40) NOT NULL, pwd VARCHAR(64) "
                            "NOT NULL, level INT NULL, email VARCHAR(80) NULL, profile TEXT NULL)")
                 .arg(key) +
             (kind == DbKind::MariaDb ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                                      : QString()));
        exec(QStringLiteral("INSERT INTO members (login, pwd, level, email) VALUES ('admin', "
                            "'admin-pw', -1, 'admin@example.com')"));
        exec(QStringLiteral("INSERT INTO members (login, pwd, level, email) VALUES ('chidi', "
                            "'chidi-pw', 1, 'chidi@example.com')"));
        QString connectError;
        ASSERT_TRUE(m_db->connect(m_engine, &connectError)) << connectError.toStdString();
        TickEverything(m_engine, m_dir.path());

        auto p = m_engine.Project();
        p->SetSecurityType(QStringLiteral("Use Table"));
        p->SetSecurityTable(QStringLiteral("members"));
        p->SetLoginNameField(QStringLiteral("login"));
        p->SetPasswordField(QStringLiteral("pwd"));
        p->Database()->SetUserLevelField(QStringLiteral("level"));
        p->Database()->SetUserLevels(QStringLiteral("0,\"Default\",0;1,\"Clerk\",13"));
        if (GetParam().profile)
            p->Database()->SetProfileField(QStringLiteral("profile"));
        p->SetRegisterPage(true);
        p->SetPasswordRecoveryPage(true);
        p->SetEmailField(QStringLiteral("email"));
        p->SetSenderEmail(QStringLiteral("site@example.com"));
        p->SetLoginOptions(QStringLiteral("AUTO"));
        for (const char* f : {"login", "pwd", "email"})
            field("members", f)->SetFldRegister(true);
        field("members", "pwd")
            ->SetProperty(QStringLiteral("FldEditTag"), QStringLiteral("PASSWORD"));
        // Clerks may list, add and edit the members and the albums.
        for (const char* t : {"members", "albums"})
            table(t)->SetProperty(QStringLiteral("TblSecurity"),
                                  QStringLiteral("0,\"Default\",0;1,\"Clerk\",13"));
        const QString generated = GenerateSite(m_engine);
        ASSERT_TRUE(generated.isEmpty()) << generated.toStdString();
        m_runner = std::make_unique<site::PageRunner>(webRoot(), m_db->odbcConnection());
    }
    void TearDown() override
    {
        m_runner.reset();
        m_db.reset();
    }

    BVPTablePtr table(const char* name) const
    {
        return m_engine.Project()->Database()->Tables()->Find(QString::fromLatin1(name));
    }
    BVPFieldPtr field(const char* t, const char* f) const
    {
        return table(t)->Fields()->Item(QString::fromLatin1(f));
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(m_db->native());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QString text(const QString& sql) { return m_db->text(sql); }
    QString webRoot() const { return m_dir.filePath(QStringLiteral("site")); }
    // (by the account's address: MariaDB finds a name in any letters)
    QString password(const char* login)
    {
        return text(
            QStringLiteral("SELECT pwd FROM members WHERE email = '%1@example.com'").arg(login));
    }

    PageResponse get(const QString& page, const NameValues& query = {})
    {
        return m_runner->get(QStringLiteral("music/") + page, query);
    }
    // A post from the page's own form, with the visit's form token.
    PageResponse post(const QString& page, NameValues form, const NameValues& query = {})
    {
        if (m_runner->sessionText(QStringLiteral("hv_FormToken")).isEmpty())
            get(page, query);
        form.append(
            {QStringLiteral("hv_token"), m_runner->sessionText(QStringLiteral("hv_FormToken"))});
        return m_runner->post(QStringLiteral("music/") + page, form, query);
    }
    PageResponse login(const QString& name, const QString& password, bool remember = false)
    {
        m_runner->clearSession();
        NameValues form{{QStringLiteral("username"), name}, {QStringLiteral("password"), password}};
        if (remember)
            form.append({QStringLiteral("rememberme"), QStringLiteral("1")});
        return post(QStringLiteral("login.asp"), form);
    }
    PageResponse registerAs(const QString& name, const QString& email)
    {
        m_runner->clearSession();
        return post(QStringLiteral("register.asp"),
                    {{QStringLiteral("x0"), name},
                     {QStringLiteral("x1"), QStringLiteral("Eve-pw-123")},
                     {QStringLiteral("c1"), QStringLiteral("Eve-pw-123")},
                     {QStringLiteral("x2"), email}});
    }
    bool signedIn() const
    {
        return m_runner->sessionText(QStringLiteral("hv_Status")) == QLatin1String("login");
    }
    // The reset link mailed for an address: its name and its token.
    QPair<QString, QString> resetLink(const QString& email)
    {
        m_runner->clearSession();
        const PageResponse r =
            post(QStringLiteral("forgotpwd.asp"), {{QStringLiteral("email"), email}});
        EXPECT_PAGE_RAN(r);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("resetpwd\\.asp\\?u=([^&\"]+)&amp;t=([0-9a-f]+)\""))
                .match(r.mails.value(0).html);
        return m.hasMatch() ? qMakePair(m.captured(1), m.captured(2)) : QPair<QString, QString>();
    }
    PageResponse reset(const QString& name, const QString& token, const QString& password)
    {
        m_runner->clearSession();
        const NameValues query{{QStringLiteral("u"), name}, {QStringLiteral("t"), token}};
        NameValues form = query;
        form.append({QStringLiteral("newpassword"), password});
        form.append({QStringLiteral("confirmpassword"), password});
        return post(QStringLiteral("resetpwd.asp"), form, query);
    }
    static QString setCookie(const PageResponse& r, const QString& name)
    {
        for (const QString& h : r.headers)
            if (h.startsWith(QStringLiteral("Set-Cookie: ") + name + QLatin1Char('=')))
                return h.mid(12 + name.size() + 1).section(QLatin1Char(';'), 0, 0);
        return {};
    }
    PageResponse remembered(const QString& cookie)
    {
        m_runner->clearSession();
        site::PageRequest r;
        r.page = QStringLiteral("music/login.asp");
        r.cookies = {{QStringLiteral("hv_remember"), cookie}};
        return m_runner->run(r);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<KindDatabase> m_db;
    BVP m_engine;
    std::unique_ptr<site::PageRunner> m_runner;
};

} // namespace

// Registering or renaming to a name that differs from an account's only in letter case (or in
// blanks around it) is refused; the name signs in the one account it spells, in any case.
TEST_P(AccountKinds, ALoginNameIsOneAccountWhateverItsLetterCase)
{
    for (const char* name : {"ADMIN", "Admin", " admin ", "cHiDi"}) {
        SCOPED_TRACE(name);
        const PageResponse r =
            registerAs(QString::fromLatin1(name), QStringLiteral("eve@example.com"));
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("This user name is already taken.")))
            << r.body.toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM members")), QStringLiteral("2"));
    PageResponse r = registerAs(QStringLiteral("eve"), QStringLiteral("eve@example.com"));
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Your account has been registered.")))
        << r.body.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM members")), QStringLiteral("3"));

    // The clerk, who may edit the members, renames an account to the administrator's name in
    // other letters: refused, in the table's one write routine.
    ASSERT_EQ(login(QStringLiteral("CHIDI"), QStringLiteral("chidi-pw")).status, 302);
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_UserName")), QStringLiteral("chidi"));
    const QString eve = text(QStringLiteral("SELECT member_id FROM members WHERE login = 'eve'"));
    const QString chidi =
        text(QStringLiteral("SELECT member_id FROM members WHERE login = 'chidi'"));
    for (const QString& id : {eve, chidi}) {
        r = get(QStringLiteral("membersedit.asp"), {{QStringLiteral("k0"), id}});
        EXPECT_PAGE_RAN(r);
        // (the login's box, whatever its number on the form)
        const QString box =
            QRegularExpression(QStringLiteral("name=\"(x\\d+)\" value=\"(eve|chidi)\""))
                .match(r.body)
                .captured(1);
        ASSERT_FALSE(box.isEmpty()) << r.body.toStdString();
        r = post(QStringLiteral("membersedit.asp"),
                 {{QStringLiteral("k0"), id}, {box, QStringLiteral("Admin")}},
                 {{QStringLiteral("k0"), id}});
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("This user name is already taken.")))
            << r.body.toStdString();
        if (id == eve) { // another's name with blanks around it
            r = post(QStringLiteral("membersedit.asp"),
                     {{QStringLiteral("k0"), id}, {box, QStringLiteral(" chidi ")}},
                     {{QStringLiteral("k0"), id}});
            EXPECT_PAGE_RAN(r);
            EXPECT_TRUE(r.body.contains(QLatin1String("This user name is already taken.")))
                << r.body.toStdString();
        }
        // Its own name in other letters is its own.
        r = post(QStringLiteral("membersedit.asp"),
                 {{QStringLiteral("k0"), id},
                  {box, id == eve ? QStringLiteral("Eve") : QStringLiteral("Chidi")}},
                 {{QStringLiteral("k0"), id}});
        EXPECT_PAGE_RAN(r);
        EXPECT_EQ(r.status, 302) << r.body.toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM members WHERE LOWER(login) = 'admin'")),
              QStringLiteral("1"));

    // Two records the database already holds that differ only in case: neither is reached by
    // the name alone, neither signs in nor gets a reset link.
    exec(QStringLiteral("INSERT INTO members (login, pwd, level, email) VALUES ('CHIDI', "
                        "'twin-pw', 1, 'twin@example.com')"));
    for (const auto& [name, pw] : {std::pair{"chidi", "chidi-pw"}, {"CHIDI", "twin-pw"}}) {
        SCOPED_TRACE(name);
        r = login(QString::fromLatin1(name), QString::fromLatin1(pw));
        EXPECT_PAGE_RAN(r);
        EXPECT_NE(r.status, 302);
        EXPECT_FALSE(signedIn());
    }
    EXPECT_TRUE(resetLink(QStringLiteral("twin@example.com")).first.isEmpty());
    EXPECT_EQ(login(QStringLiteral("ADMIN"), QStringLiteral("admin-pw")).status, 302);

    const site::CompileReport report = site::CompileSite(webRoot());
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
}

// A reset link sets the password of the record its token was made for, whatever name it is
// used with: another visitor's own token changes no password of the administrator.
TEST_P(AccountKinds, AResetLinkSetsOnlyThePasswordOfTheRecordItWasMadeFor)
{
    // A record beside the administrator's whose name differs only in case (made before the
    // site refused such names), with another visitor's address: it gets no link, and nothing
    // opens the administrator's record.
    exec(QStringLiteral("INSERT INTO members (login, pwd, level, email) VALUES ('ADMIN', "
                        "'mallory-pw', 0, 'mallory@example.com')"));
    const auto [twinName, twinToken] = resetLink(QStringLiteral("mallory@example.com"));
    EXPECT_TRUE(twinToken.isEmpty()) << twinName.toStdString();
    for (const char* other : {"admin", "ADMIN"})
        reset(QString::fromLatin1(other), twinToken, QStringLiteral("Taken-0ver"));
    EXPECT_EQ(password("admin"), QStringLiteral("admin-pw"));
    exec(QStringLiteral("DELETE FROM members WHERE email = 'mallory@example.com'"));

    // A visitor's own link, used with the administrator's name or another's.
    ASSERT_TRUE(registerAs(QStringLiteral("eve"), QStringLiteral("eve@example.com")).ok());
    const auto [name, token] = resetLink(QStringLiteral("eve@example.com"));
    ASSERT_EQ(name, QStringLiteral("eve"));
    for (const char* other : {"admin", "ADMIN", "chidi"}) {
        SCOPED_TRACE(other);
        const PageResponse r =
            reset(QString::fromLatin1(other), token, QStringLiteral("Taken-0ver"));
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("This link is not valid or has expired.")))
            << r.body.toStdString();
    }
    EXPECT_EQ(password("admin"), QStringLiteral("admin-pw"));
    EXPECT_EQ(password("chidi"), QStringLiteral("chidi-pw"));
    EXPECT_NE(login(QStringLiteral("admin"), QStringLiteral("Taken-0ver")).status, 302);
    // Its own record's, in any letters, once.
    PageResponse r = reset(QStringLiteral("EVE"), token, QStringLiteral("Fresh-Start-1"));
    EXPECT_PAGE_RAN(r);
    EXPECT_TRUE(r.body.contains(QLatin1String("Your password has been changed.")))
        << r.body.toStdString();
    EXPECT_EQ(password("eve"), QStringLiteral("Fresh-Start-1"));
    r = reset(QStringLiteral("eve"), token, QStringLiteral("Again-2"));
    EXPECT_TRUE(r.body.contains(QLatin1String("This link is not valid or has expired.")));
    EXPECT_EQ(password("eve"), QStringLiteral("Fresh-Start-1"));

    // The link of an account the administrator deletes opens no record given its key later.
    const QString eveId =
        text(QStringLiteral("SELECT member_id FROM members WHERE email = 'eve@example.com'"));
    const QString later = resetLink(QStringLiteral("eve@example.com")).second;
    ASSERT_FALSE(later.isEmpty());
    ASSERT_EQ(login(QStringLiteral("admin"), QStringLiteral("admin-pw")).status, 302);
    r = post(QStringLiteral("membersdelete.asp"), {{QStringLiteral("k0"), eveId}},
             {{QStringLiteral("k0"), eveId}});
    EXPECT_PAGE_RAN(r);
    ASSERT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM members WHERE email = 'eve@example.com'")),
              QStringLiteral("0"))
        << r.body.toStdString();
    exec(QStringLiteral("INSERT INTO members (member_id, login, pwd, level, email) VALUES (%1, "
                        "'frank', 'frank-pw', 0, 'frank@example.com')")
             .arg(eveId));
    for (const char* other : {"frank", "eve"}) {
        SCOPED_TRACE(other);
        r = reset(QString::fromLatin1(other), later, QStringLiteral("Taken-0ver"));
        EXPECT_PAGE_RAN(r);
        EXPECT_TRUE(r.body.contains(QLatin1String("This link is not valid or has expired.")))
            << r.body.toStdString();
    }
    EXPECT_EQ(password("frank"), QStringLiteral("frank-pw"));
}

// A running session has its record's level at each request, and ends with its record.
TEST_P(AccountKinds, ASessionFollowsItsRecordsLevelAndEndsWithIt)
{
    ASSERT_EQ(login(QStringLiteral("chidi"), QStringLiteral("chidi-pw")).status, 302);
    PageResponse r = get(QStringLiteral("albumsadd.asp"));
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    exec(QStringLiteral("UPDATE members SET level = 0 WHERE login = 'chidi'"));
    r = get(QStringLiteral("albumsadd.asp"));
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 403);
    EXPECT_TRUE(signedIn());
    exec(QStringLiteral("UPDATE members SET level = 1 WHERE login = 'chidi'"));
    EXPECT_EQ(get(QStringLiteral("albumsadd.asp")).status, 200);
    exec(QStringLiteral("DELETE FROM members WHERE login = 'chidi'"));
    r = get(QStringLiteral("albumsadd.asp"));
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_TRUE(r.location.startsWith(QLatin1String("login.asp"))) << r.location.toStdString();
    EXPECT_FALSE(signedIn());
}

// A remembered sign-in is renewed at each use; the cookie used before is refused, and its use
// ends the series, the renewed cookie with it. Another series of the account stays.
TEST_P(AccountKinds, ARememberedSignInIsRenewedAtEachUseAndACopyEndsItsSeries)
{
    PageResponse r = login(QStringLiteral("chidi"), QStringLiteral("chidi-pw"), true);
    ASSERT_EQ(r.status, 302);
    const QString first = setCookie(r, QStringLiteral("hv_remember"));
    ASSERT_FALSE(first.isEmpty());
    r = login(QStringLiteral("chidi"), QStringLiteral("chidi-pw"), true);
    const QString otherDevice = setCookie(r, QStringLiteral("hv_remember"));

    r = remembered(first);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(m_runner->sessionText(QStringLiteral("hv_UserName")), QStringLiteral("chidi"));
    const QString renewed = setCookie(r, QStringLiteral("hv_remember"));
    EXPECT_FALSE(renewed.isEmpty());
    EXPECT_NE(renewed, first);
    // The copy of the first cookie: refused, and the series ends.
    r = remembered(first);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(signedIn());
    r = remembered(renewed);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(signedIn());
    // (the other device's sign-in is a series of its own)
    r = remembered(otherDevice);
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 302);
    EXPECT_TRUE(signedIn());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AccountKinds,
    ::testing::Values(Accounts{DbKind::Sqlite, false}, Accounts{DbKind::Sqlite, true},
                      Accounts{DbKind::Postgres, false}, Accounts{DbKind::Postgres, true},
                      Accounts{DbKind::MariaDb, false}, Accounts{DbKind::MariaDb, true}),
    AccountsLabel);
