/*
 * Follows one project's theme values through a single run of the post steps into the finished CSS.
 * Colours and fonts are set on the engine, the two host callbacks complete the settings and
 * replace the placeholders, and the test then searches the written file. It also looks at the
 * engine afterwards, because completing the settings writes into the project itself.
 */
#include "GenerationTestSupport.h"

#include "appearance/ThemeEditorDefinition.h"
#include "appearance/ThemeFile.h"
#include "appearance/ThemeRows.h"
#include "engine/BVP.h"
#include "engine/BVPProject.h"
#include "generation/PostSteps.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::generation;
using brimvale::generation::test::NodeFolder;
using brimvale::generation::test::ReadFile;

// The site's stylesheet is compiled from the template's theme sources with the project's theme
// values in place of their placeholders.
TEST(ThemeStylesheetTest, ProjectThemeValuesReachTheSiteStylesheet)
{
    BRIMVALE_REQUIRE_SASSC();
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("themes"));
    for (const char* file : {"variables.scss", "hv.scss"})
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(BRIMVALE_SOURCE_DIR "/templates/brmv20180/themes/") + file,
                        dir.filePath(QStringLiteral("themes/") + file)));
    const appearance::ThemeRows rows(appearance::BuildThemeRows(appearance::LoadThemeEditorRows(
        QStringLiteral(BRIMVALE_SOURCE_DIR "/base/themes/theme.xml"))));

    BVP engine;
    engine.NewProject("Shop");
    engine.SetSetting("ThemeTextColor", "#13324a");
    // The empty link colour is deliberate: the rule for links is expected to say inherit instead
    // of losing its value.
    engine.SetSetting("ThemeLinkColor", "");
    engine.SetSetting("ThemeBodyBgColor", "#f4f9fc");
    // The list is split at the comma and each name quoted on its own, giving "Verdana", "Tahoma"
    // in the CSS. The size 13 is given without a unit and comes out as 13px.
    engine.Project()->SetFontName("Verdana,Tahoma");
    engine.Project()->SetFontSize("13");
    PostStepHost host;
    // No default theme is applied here, so the empty link colour is not replaced by a theme's.
    host.themeSettingsComplete = [&engine] {
        return appearance::SetDefaultThemeSettings(engine,
                                                   QStringLiteral(BRIMVALE_SOURCE_DIR "/base/"));
    };
    // The lambda refers to engine and rows, which are declared before host and so outlive it.
    host.replaceThemeVariables = [&](const QString& text) {
        appearance::ThemeVariableSource source;
        source.rows = &rows;
        source.setting = [&engine](const QString& name) { return engine.GetSetting(name); };
        source.fontName = engine.Project()->FontName();
        source.fontSize = engine.Project()->FontSize();
        return appearance::ReplaceThemeVariables(text, source);
    };
    PostStepSettings settings;
    // The check on the link rule includes its line break and indent, so the output must stay
    // uncompressed.
    settings.compressCss = false;
    const QString out = dir.filePath("site/css/hv.css");
    const std::vector<OutputEntry> entries = {{"@css", "hv.css", out, true}};
    EXPECT_EQ(RunPostSteps(entries, settings, {NodeFolder(), dir.path(), "Shop"}, host),
              PostStepsOutcome::Completed);

    const QString css = ReadFile(out);
    EXPECT_TRUE(css.contains("font-family: \"Verdana\", \"Tahoma\";")) << css.toStdString();
    EXPECT_TRUE(css.contains("font-size: 13px;")) << css.toStdString();
    EXPECT_TRUE(css.contains("color: #13324a;")) << css.toStdString();
    EXPECT_TRUE(css.contains("background: #f4f9fc;")) << css.toStdString();
    EXPECT_TRUE(css.contains("a {\n  color: inherit; }")) << css.toStdString();
    // The brand colours were filled in from the family file on the way.
    EXPECT_EQ(engine.GetSetting("ThemeBrandPrimary").toString(), "#337ab7");
}
