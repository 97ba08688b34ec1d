/*
 * Checks how themes are found on disk, read, written and merged into a project's settings, mostly
 * on small XML files in a temporary folder and once on the shipped ones. The code under test gets
 * a base path that ends in a slash and looks in "themes/" below it. Listing leaves out the family
 * files, bootstrap and adminlte, while loading by path still reads them. Those families supply the
 * colours a project lacks. An exported theme is compared as text and then loaded again, so writing
 * and reading have to agree.
 */
#include "appearance/ThemeFile.h"
#include "appearance/ThemeList.h"
#include "engine/BVP.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale::appearance;

namespace
{

class ThemeFilesTest : public ::testing::Test
{
protected:
    QString Base() const { return m_dir.path() + "/"; }
    void Write(const QString& name, const QByteArray& content)
    {
        // Opening a file for writing does not create its folder, so the path is made first.
        QDir().mkpath(QFileInfo(m_dir.filePath(name)).path());
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray Read(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        // A file that cannot be opened reads as empty, so a comparison with expected text fails on
        // it.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

QStringList Names(const std::vector<TTheme>& themes)
{
    QStringList names;
    for (const TTheme& theme : themes)
        names << theme.Name;
    return names;
}

} // namespace

TEST_F(ThemeFilesTest, PickerListsThemesOnlyOncePerNameWithoutTheFamilies)
{
    // The root element has to be exactly "theme": neither this one nor "Theme" in the next file is
    // listed.
    Write("themes/theme.xml", "<hv-theme><category name=\"A\"/></hv-theme>");
    Write("themes/capital.xml", "<Theme name=\"Capital\"/>");
    // The families are recognised by their name without outer blanks and without regard to case.
    // "Bootstrap Blue" merely begins like one and is listed.
    Write("themes/bootstrap.xml", "<theme name=\" bootstrap \"/>");
    Write("themes/lte.xml", "<theme name=\"ADMINLTE\"/>");
    Write("themes/bsblue.xml", "<theme name=\"Bootstrap Blue\"/>");
    Write("themes/ocean.xml", "<theme name=\"Ocean\"/>");
    Write("themes/ocean2.xml", "<theme name=\"OCEAN\"/>");
    Write("themes/broken.xml", "<theme name=\"Broken\"");
    Write("themes/amber.xml", "<theme name=\"amber\"><style id=\"x\" value=\"1\"/></theme>");
    Write("themes/notes.txt", "<theme name=\"Text\"/>");

    const std::vector<TTheme> themes = ListThemes(Base());
    ASSERT_EQ(themes.size(), 3u);
    EXPECT_EQ(themes[0].Name, "amber");
    EXPECT_EQ(themes[0].XmlFile, Base() + "themes/amber.xml");
    EXPECT_EQ(themes[1].Name, "Bootstrap Blue");
    // Compared in lower case, because it is left open which of "Ocean" and "OCEAN" is kept.
    EXPECT_EQ(themes[2].Name.toLower(), "ocean");
}

TEST_F(ThemeFilesTest, ShippedThemesAreListedAndComplete)
{
    const QString base = QStringLiteral(BRIMVALE_SOURCE_DIR "/base/");
    EXPECT_EQ(Names(ListThemes(base)), (QStringList{"Charcoal", "Ocean", "Silver"}));
    for (const char* family : {"themes/bootstrap.xml", "themes/adminlte.xml"})
        EXPECT_EQ(LoadTheme(base + family).Count(), 5) << family;
}

TEST_F(ThemeFilesTest, ExportWritesAnIndentedFileThatReadsBack)
{
    TXMLThemeType theme = CreateThemeDocument();
    theme.Add("ThemeTextColor", "#13324a");
    theme.Insert(0, "ThemeFont", "Verdana & Co");
    theme.Name = "mine";
    theme.Version = "2018.0.5";
    const QString file = ThemeExportFileName(m_dir.filePath("mine.txt"));
    EXPECT_EQ(file, m_dir.filePath("mine.xml"));
    // The dot in the folder name is no extension, so ".xml" is added behind "theme".
    EXPECT_EQ(ThemeExportFileName("/a.b/theme"), "/a.b/theme.xml");
    Write("mine.xml", "old content that is longer than the new one ........................");

    SaveThemeDocument(theme, file);
    EXPECT_EQ(Read("mine.xml"),
              QByteArray("<?xml version=\"1.0\"?>\n"
                         "<theme name=\"mine\" version=\"2018.0.5\" author=\"\">\n"
                         "  <style id=\"ThemeFont\" value=\"Verdana &amp; Co\" />\n"
                         "  <style id=\"ThemeTextColor\" value=\"#13324a\" />\n"
                         "</theme>\n"));
    const TXMLThemeType back = LoadTheme(file);
    EXPECT_EQ(back.Name, "mine");
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Styles[0].Value, "Verdana & Co");
    EXPECT_EQ(back.Styles[1].Id, "ThemeTextColor");

    EXPECT_THROW(LoadTheme(m_dir.filePath("missing.xml")), brimvale::platform::PlatformError);
    // Saving does not create missing folders; it throws instead.
    EXPECT_THROW(SaveThemeDocument(theme, m_dir.filePath("no/such/folder/x.xml")),
                 brimvale::platform::PlatformError);
}

TEST_F(ThemeFilesTest, MissingColoursAreFilledFromTheFamilyFiles)
{
    Write("themes/bootstrap.xml", R"(<theme name="Bootstrap">
  <style id="ThemeBrandPrimary" value="#111111"/><style id="ThemeBrandSuccess" value="#222222"/>
  <style id="ThemeBrandInfo" value="#333333"/><style id="ThemeBrandWarning" value="#444444"/>
  <style id="ThemeBrandDanger" value=" #555555"/><style id="ThemeExtra" value="x"/></theme>)");
    BVP engine;
    engine.NewProject("Shop");
    for (const QString& name : BrandColorSettings())
        engine.SetSetting(name, "#abcdef");
    // A value of blanks counts as missing, so this one entry makes the whole set of brand colours
    // incomplete.
    engine.SetSetting("ThemeBrandDanger", "  ");
    for (const QString& name : AdminLteColorSettings())
        engine.SetSetting(name, "#010101");
    EXPECT_FALSE(HasBrandColors(engine));
    EXPECT_TRUE(HasAdminLteColors(engine));

    // Every style of the family file is written, not only the missing one.
    EXPECT_TRUE(SetDefaultThemeSettings(engine, Base()));
    EXPECT_EQ(engine.GetSetting("ThemeBrandPrimary").toString(), "#111111");
    EXPECT_EQ(engine.GetSetting("ThemeBrandDanger").toString(), " #555555");
    EXPECT_EQ(engine.GetSetting("ThemeExtra").toString(), "x");

    // Without "themes/adminlte.xml" incomplete layout colours stay incomplete.
    engine.SetSetting("ThemeYellow", "");
    // The brand colours are complete by now and there is no file for the other family, so nothing
    // can be filled and the result is false.
    EXPECT_FALSE(SetDefaultThemeSettings(engine, Base()));
    EXPECT_TRUE(engine.GetSetting("ThemeYellow").toString().isEmpty());
}
