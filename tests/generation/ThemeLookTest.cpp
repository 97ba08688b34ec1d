/*
 * Runs the stylesheet post step for a temporary site and reads back the CSS it writes. The fixture
 * copies two theme sources into the site folder, starts a project and offers compile(), which
 * hands RunPostSteps one callback that completes the project's theme settings and one that
 * replaces placeholders with them. A test changes m_engine first and calls compile() afterwards,
 * because the settings are read through those callbacks during the run. The CSS comes back as
 * text, while messages gather in m_console.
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

// Every row of the theme editor shapes the site's compiled stylesheet, a project without a theme
// of its own is compiled with the default theme, and a value the stylesheet cannot use stops the
// compile with a line naming its setting.

namespace
{

// The closing slash is needed, since relative names such as themes/theme.xml are appended
// directly.
const QString Base = QStringLiteral(BRIMVALE_SOURCE_DIR "/base/");

class Lines : public ConsoleOutput
{
public:
    // The font type is dropped, so tests compare message text alone, one list entry for each call.
    void AddMessageToConsole(const QString& text, TFontType) override { lines << text; }
    QStringList lines;
};

class ThemeLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BRIMVALE_REQUIRE_SASSC();
        // QFile::copy creates no folders, so this one has to exist before the sources are copied.
        QDir().mkpath(m_dir.filePath("themes"));
        // A failed copy leaves SetUp before the project is created, and GoogleTest then does not
        // run the test body.
        for (const char* file : {"variables.scss", "hv.scss"})
            ASSERT_TRUE(QFile::copy(
                QStringLiteral(BRIMVALE_SOURCE_DIR "/templates/brmv20180/themes/") + file,
                m_dir.filePath(QStringLiteral("themes/") + file)));
        m_engine.NewProject("Shop");
    }
    QStringList rowIds() const
    {
        QStringList ids;
        for (const appearance::ThemeRow& row : m_rows.Rows())
            if (!row.category)
                ids << row.id;
        return ids;
    }
    // Compiles the site's stylesheet as a generation does; empty when nothing was written.
    QString compile()
    {
        PostStepHost host;
        host.console = &m_console;
        // The default theme is tried before the remaining defaults are filled in. Its result is
        // ignored because false is no error: a project with values of its own gets false and keeps
        // them. What the callback reports comes from SetDefaultThemeSettings alone.
        host.themeSettingsComplete = [this] {
            appearance::ApplyDefaultTheme(m_engine, Base, QStringLiteral("Silver"), rowIds());
            return appearance::SetDefaultThemeSettings(m_engine, Base);
        };
        // The source is built anew on each call, so a setting or font changed between two compiles
        // reaches the next one.
        host.replaceThemeVariables = [this](const QString& text) {
            appearance::ThemeVariableSource source;
            source.rows = &m_rows;
            source.setting = [this](const QString& name) { return m_engine.GetSetting(name); };
            source.fontName = m_engine.Project()->FontName();
            source.fontSize = m_engine.Project()->FontSize();
            return appearance::ReplaceThemeVariables(text, source);
        };
        PostStepSettings settings;
        // The expected strings contain line breaks and indents, which compressed CSS would not
        // have.
        settings.compressCss = false;
        const QString out = m_dir.filePath("site/css/brimvale.css");
        // Without this, a failed run would leave the previous stylesheet behind and it would be
        // taken for new output.
        QFile::remove(out);
        const std::vector<OutputEntry> entries = {{"@css", "brimvale.css", out, true}};
        // The outcome is not checked here: a missing file stands for failure, and m_console holds
        // the messages.
        RunPostSteps(entries, settings, {NodeFolder(), m_dir.path(), "Shop"}, host);
        return QFile::exists(out) ? ReadFile(out) : QString();
    }

    QTemporaryDir m_dir;
    const appearance::ThemeRows m_rows{appearance::BuildThemeRows(
        appearance::LoadThemeEditorRows(Base + QStringLiteral("themes/theme.xml")))};
    BVP m_engine;
    Lines m_console;
};

} // namespace

TEST_F(ThemeLook, AProjectWithoutAThemeIsCompiledWithTheDefaultTheme)
{
    // An earlier compile wrote the family colours: they are no theme of the project's own.
    ASSERT_TRUE(appearance::SetDefaultThemeSettings(m_engine, Base));
    const QString css = compile();
    EXPECT_EQ(m_engine.Project()->Theme(), "Silver");
    EXPECT_TRUE(css.contains("background-color: #d9d9d9")) << css.toStdString();
    EXPECT_TRUE(css.contains("a {\n  color: #1a5fb4; }")) << css.toStdString();

    // A project with values of its own keeps them.
    BVP other;
    other.NewProject("Own");
    // A single value is enough for ApplyDefaultTheme to return false and leave the theme name
    // empty.
    other.SetSetting("ThemeTextColor", "#101010");
    EXPECT_FALSE(appearance::ApplyDefaultTheme(other, Base, "Silver", rowIds()));
    EXPECT_TRUE(other.Project()->Theme().isEmpty());
}

TEST_F(ThemeLook, EveryThemeRowChangesTheCompiledStylesheet)
{
    struct Case {
        const char* id;
        const char* value;
        const char* expected;
    };
    // Each colour is used for one row only, so a match points to its setting: #0a0201 is given to
    // ThemeBrandPrimary and to no other row.
    const Case cases[] = {
        {"ThemeBodyBgColor", "#0a0101",
         ".layout-top-nav .content-wrapper {\n  background-color: #0a0101; }"},
        {"ThemeTextColor", "#0a0102", "color: #0a0102;"},
        {"ThemeLinkColor", "#0a0103", "a {\n  color: #0a0103; }"},
        {"ThemeRoundedCorners", "0", "border-radius: 0;"},
        {"ThemeBorderRadius", "11", "border-radius: 11px;"},
        {"ThemeLineHeight", "2.25", "line-height: 2.25;"},
        {"ThemeHeaderFont", "Georgia", ".main-header .navbar-brand {\n  font-family: Georgia; }"},
        {"ThemeSkinClass", "skin-red", ".skin-red .main-header .navbar"},
        {"ThemeHeaderLogo", "../images/brand.png", "url(\"../images/brand.png\")"},
        {"ThemeBrandPrimary", "#0a0201", "#0a0201"},
        {"ThemeBrandSuccess", "#0a0202", "#0a0202"},
        {"ThemeBrandInfo", "#0a0203", "#0a0203"},
        {"ThemeBrandWarning", "#0a0204", "#0a0204"},
        {"ThemeBrandDanger", "#0a0205", "#0a0205"},
        {"ThemeLightBlue", "#0a0301", "#0a0301"},
        {"ThemeRed", "#0a0302", "#0a0302"},
        {"ThemeGreen", "#0a0303", "#0a0303"},
        {"ThemeAqua", "#0a0304", "#0a0304"},
        {"ThemeYellow", "#0a0305", "#0a0305"},
        {"ThemeTableHeaderBgColor", "#0a0401", "background-color: #0a0401;"},
        {"ThemeTableHeaderColor", "#0a0402", "color: #0a0402;"},
        {"ThemeTableRowBgColor", "#0a0403", "background-color: #0a0403;"},
        {"ThemeTableAltRowBgColor", "#0a0404", "background-color: #0a0404;"},
        {"ThemeTableBorderColor", "#0a0405", "border-color: #0a0405;"},
    };
    // Each row of the editor is one case.
    QStringList covered;
    for (const Case& c : cases)
        covered << QString::fromLatin1(c.id);
    // Both lists are sorted because the cases need not follow the editor's order. The comparison
    // then fails on a row without a case, a case without a row or a case listed twice.
    QStringList ids = rowIds();
    ids.sort();
    covered.sort();
    EXPECT_EQ(ids, covered);

    // This compile also gives the project the default theme, so the values saved in the loop are
    // that theme's.
    const QString silver = compile();
    ASSERT_FALSE(silver.isEmpty()) << m_console.lines.join('\n').toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The text must be absent beforehand, or finding it after the change would prove nothing.
        EXPECT_FALSE(silver.contains(QLatin1String(c.expected)));
        const QString before = m_engine.GetSetting(c.id).toString();
        m_engine.SetSetting(c.id, c.value);
        const QString css = compile();
        EXPECT_TRUE(css.contains(QLatin1String(c.expected))) << css.toStdString();
        // Puts the old value back so that one setting differs at a time. Otherwise
        // ThemeRoundedCorners would still be 0 when ThemeBorderRadius is tried with 11.
        m_engine.SetSetting(c.id, before);
    }
}

TEST_F(ThemeLook, AValueTheStylesheetCannotUseIsAnErrorLineNamingItsSetting)
{
    struct Case {
        const char* id;
        const char* value;
        const char* line;
    };
    // 4px is refused as a number, while 25 is a number above the limit of 20 and gets the message
    // with the range. The text red;}body{x:y starts with a colour name but would close the rule
    // and open another, so a valid beginning is not enough.
    const Case cases[] = {
        {"ThemeBorderRadius", "4px",
         "Error: The theme setting ThemeBorderRadius (\"4px\") of the project is not a number."},
        {"ThemeBorderRadius", "25",
         "Error: The theme setting ThemeBorderRadius (\"25\") of the project is not a number "
         "from 0 to 20."},
        {"ThemeRoundedCorners", "yes",
         "Error: The theme setting ThemeRoundedCorners (\"yes\") of the project is not 1 or 0."},
        {"ThemeTextColor", "red;}body{x:y",
         "Error: The theme setting ThemeTextColor (\"red;}body{x:y\") of the project is not a "
         "colour."},
        {"ThemeTableBorderColor", "red;}body{x:y",
         "Error: The theme setting ThemeTableBorderColor (\"red;}body{x:y\") of the project is "
         "not a colour."},
        {"ThemeHeaderLogo", "a.png)x",
         "Error: The theme setting ThemeHeaderLogo (\"a.png)x\") of the project is not an image "
         "address."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // ThemeBorderRadius comes twice, and lines left from an earlier case must not count for
        // this one.
        m_console.lines.clear();
        m_engine.SetSetting(c.id, c.value);
        EXPECT_TRUE(compile().isEmpty()) << "no half-written stylesheet";
        EXPECT_TRUE(m_console.lines.contains(QLatin1String(c.line)))
            << m_console.lines.join('\n').toStdString();
        // Emptying the setting keeps this bad value from stopping the next case's compile.
        m_engine.SetSetting(c.id, "");
    }
}
