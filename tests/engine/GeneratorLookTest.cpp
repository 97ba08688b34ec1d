#include "GeneratorRunSupport.h"

#include <QFileInfo>

// The site's look as the generator writes it: the frameworks' stylesheets with the header, the
// admin layout's skin on every page's body, and a skin the layout does not know refused.

using brimvale::test::DemoGeneratorRun;
using brimvale::test::NodeRun;
using brimvale::test::readText;

class GeneratorLook : public DemoGeneratorRun
{
};

TEST_F(GeneratorLook, TheHeaderCarriesTheSkinAndTheFrameworksStylesheets)
{
    project()->SetSetting("ThemeSkinClass", "skin-purple");
    NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString header = page("header.asp");
    EXPECT_TRUE(header.contains("<body class=\"hold-transition skin-purple layout-top-nav\">"))
        << header.toStdString();
    // Linked in this order, before the theme's stylesheet, and written with the site.
    qsizetype at = 0;
    for (const char* css : {"css/bootstrap.min.css", "css/AdminLTE-without-plugins.min.css",
                            "css/_all-skins.min.css", "css/brimvale.css"}) {
        const qsizetype found = header.indexOf(QLatin1String(css), at);
        EXPECT_GT(found, at) << css;
        at = std::max(at, found);
    }
    for (const char* css :
         {"bootstrap.min.css", "AdminLTE-without-plugins.min.css", "_all-skins.min.css"}) {
        const QString text = readText(destination() + "css/" + css);
        EXPECT_TRUE(text.startsWith("/*!")) << css << ": keeps its licence header";
        EXPECT_FALSE(text.contains("fonts.googleapis.com")) << css << ": fetches nothing";
    }

    // "none" (or nothing) is no skin at all.
    project()->SetSetting("ThemeSkinClass", "none");
    run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(page("header.asp").contains("<body class=\"hold-transition layout-top-nav\">"));
}

TEST_F(GeneratorLook, ASkinTheLayoutDoesNotKnowIsAnErrorLineAndNothingIsWritten)
{
    project()->SetSetting("ThemeSkinClass", "skin-blue\"><script>x()</script>");
    const NodeRun run = generate();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(
        "Error: The theme setting ThemeSkinClass (\"skin-blue\"><script>x()</script>\") of the "
        "project is no skin of the admin layout"))
        << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(destination() + "header.asp"));
    EXPECT_FALSE(QFileInfo::exists(destination() + "customerslist.asp"));
}
