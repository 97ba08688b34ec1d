#include "site/DemoSite.h"
#include "site/SiteCompiler.h"

using namespace brimvale;

class DemoSiteCompile : public test::DemoSite
{
};

TEST_F(DemoSiteCompile, EveryPageOfTheDemoCompiles)
{
    generateSite();
    const site::CompileReport report = site::CompileSite(webRoot());
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_GE(report.pages.size(), 30);
    EXPECT_TRUE(report.problems.isEmpty()) << report.text().toStdString();
}
