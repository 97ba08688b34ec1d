#pragma once

// The demo's site run page by page: the fixtures of the page run tests.

#include "generation/QtPrinters.h"
#include "site/DemoSite.h"
#include "site/PageRunner.h"
#include "site/SiteCompiler.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace brimvale::test
{

using site::NameValues;

// The demo's site, generated with what a test sets first, run page by page on its own copy of
// the demo database.
class DemoPages : public DemoSite
{
protected:
    void SetUp() override
    {
        DemoSite::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // (the pages run their statements through it)
        REQUIRE_SQLITE_DRIVER();
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                         QUuid::createUuid().toString(QUuid::Id128));
        m_db.setDatabaseName(databaseFile());
        ASSERT_TRUE(m_db.open());
    }
    void TearDown() override
    {
        const QString name = m_db.connectionName();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        DemoSite::TearDown();
    }

    // Generates the site with the settings made so far, and starts a visitor on it.
    void start()
    {
        generateSite();
        m_runner = std::make_unique<site::PageRunner>(webRoot(), databaseConnection());
    }

    site::PageResponse get(const char* page, const NameValues& query = {})
    {
        return m_runner->get(QStringLiteral("demo/") + QLatin1String(page), query);
    }
    // A post from the page's own form: it carries the visit's form token, which a first look
    // at the page gives a visitor who has none yet.
    site::PageResponse post(const char* page, const NameValues& form, const NameValues& query = {})
    {
        takeToken(page, form, query);
        return postForged(page, withToken(form), query);
    }
    // The visit's form token, from a look at the page (for the query, else for the record the
    // form names by its keys, else plain) when the visitor has none yet.
    void takeToken(const char* page, const NameValues& form, const NameValues& query = {})
    {
        if (formToken().isEmpty())
            get(page, query);
        if (formToken().isEmpty()) { // a record's page, opened for the record's keys
            NameValues keys;
            for (const auto& [name, value] : form)
                if (name.size() > 1 && name[0] == QLatin1Char('k') && name[1].isDigit())
                    keys.append({name, value});
            if (!keys.isEmpty())
                get(page, keys);
        }
        if (formToken().isEmpty()) // a page that only takes posts, as the e-mail export
            get(page);
    }
    // A post as another site's page would make it: only what the test gives.
    site::PageResponse postForged(const char* page, const NameValues& form,
                                  const NameValues& query = {})
    {
        return m_runner->post(QStringLiteral("demo/") + QLatin1String(page), form, query);
    }
    QString formToken() const { return m_runner->sessionText(QStringLiteral("hv_FormToken")); }
    NameValues withToken(NameValues form) const
    {
        form.append({QStringLiteral("hv_token"), formToken()});
        return form;
    }

    // A login of the hard-coded administrator ("root") and of the employees' accounts, with
    // their user levels.
    void withAccounts(const char* type)
    {
        auto p = project();
        p->SetSecurityType(QString::fromLatin1(type));
        p->SetAdminUserName(QStringLiteral("root"));
        p->SetAdminPassword(QStringLiteral("r00t-pw"));
        p->SetSecurityTable(QStringLiteral("employees"));
        p->SetLoginNameField(QStringLiteral("LoginName"));
        p->SetPasswordField(QStringLiteral("Password"));
        p->Database()->SetUserLevelField(QStringLiteral("UserLevel"));
    }

    // Every page of the site as generated compiles.
    void expectSiteCompiles()
    {
        const site::CompileReport report = site::CompileSite(webRoot());
        ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
        EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
    }

    QVariant scalar(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    int customerCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(); }
    // Removes the order lines of the orders `where` selects (and with `orders`, those orders),
    // so that the site, which keeps the database's foreign keys, may delete them (or their
    // customers).
    void freeOrders(const QString& where, bool orders = false)
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("DELETE FROM orderdetails WHERE OrderID IN (SELECT OrderID FROM "
                              "orders WHERE %1)")
                   .arg(where));
        if (orders)
            q.exec(QStringLiteral("DELETE FROM orders WHERE ") + where);
    }

    // The customers' names in the order the page shows them.
    static QStringList shownCompanies(const QString& body)
    {
        static const QStringList all{
            QStringLiteral("Alder &amp; Finch"), QStringLiteral("Harbour Provisions"),
            QStringLiteral("North Quay Traders"), QStringLiteral("Blue Mill Foods")};
        QList<QPair<qsizetype, QString>> at;
        for (const QString& name : all)
            if (const qsizetype i = body.indexOf(name); i >= 0)
                at.append({i, name});
        std::sort(at.begin(), at.end());
        QStringList out;
        for (const auto& p : at)
            out << p.second;
        return out;
    }

    QSqlDatabase m_db;
    std::unique_ptr<site::PageRunner> m_runner;
};

// Security: the hard-coded administrator and the accounts of the employees table, whose level 1
// may list the customers but not add one.
class DemoLogin : public DemoPages
{
protected:
    void secure(const char* type)
    {
        withAccounts(type);
        table("customers")
            ->SetProperty(QStringLiteral("TblSecurity"),
                          QStringLiteral("0,\"Default\",0;1,\"Clerk\",8"));
        start();
    }

    site::PageResponse login(const char* name, const char* password)
    {
        return post("login.asp", {{"username", name}, {"password", password}});
    }
};

} // namespace brimvale::test
