#include "site/DemoSite.h"
#include "site/PageRunner.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace brimvale;
using site::NameValues;

class DemoPages : public test::DemoSite
{
protected:
    void SetUp() override
    {
        DemoSite::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        generateSite();
        m_runner = std::make_unique<site::PageRunner>(webRoot(), databaseConnection());
    }

    site::PageResponse get(const char* page, const NameValues& query = {})
    {
        return m_runner->get(QStringLiteral("demo/") + QLatin1String(page), query);
    }
    site::PageResponse post(const char* page, const NameValues& form, const NameValues& query = {})
    {
        return m_runner->post(QStringLiteral("demo/") + QLatin1String(page), form, query);
    }

    std::unique_ptr<site::PageRunner> m_runner;
};

TEST_F(DemoPages, TheCustomerListShowsTheDemosCustomers)
{
    const site::PageResponse r = get("customerslist.asp");
    EXPECT_PAGE_RAN(r);
    EXPECT_EQ(r.status, 200);
    for (const char* name :
         {"Alder &amp; Finch", "Harbour Provisions", "North Quay Traders", "Blue Mill Foods"})
        EXPECT_TRUE(r.body.contains(QLatin1String(name))) << name << "\n" << r.body.toStdString();
}
