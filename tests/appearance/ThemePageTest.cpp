#include "appearance/HtmlPage.h"
#include "appearance/ThemeGrid.h"
#include "engine/BVP.h"
#include "engine/BVPProject.h"
#include "platform/gui/MessageService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale::appearance;

namespace
{

// The theme tab over the shipped theme files, with an open project.
class ThemePageTest : public ::testing::Test
{
protected:
    ThemePageTest() : m_scoped(m_messages)
    {
        const QString shipped = QStringLiteral(BRIMVALE_SOURCE_DIR "/base/themes");
        QDir().mkpath(m_dir.filePath("themes"));
        for (const QString& file : QDir(shipped).entryList({"*.xml"}, QDir::Files))
            QFile::copy(shipped + "/" + file, m_dir.filePath("themes/" + file));
        m_engine->NewProject("Shop");
        m_page.SetEngine([this] { return m_engine; });
        m_page.LoadThemeEditor(Base());
        m_page.LoadThemeList(Base());
        m_page.chooseFile = [this](bool save, const QString& filter) {
            m_asked << QString("%1 %2").arg(save ? "save" : "open", filter);
            return m_chosen;
        };
    }
    QString Base() const { return m_dir.path() + "/"; }
    void Choose(const QString& name)
    {
        m_page.cbTheme()->setCurrentIndex(m_page.cbTheme()->findText(name));
        m_page.cbThemeChange();
    }
    QString Row(const QString& id) const { return m_page.ThemeEditor()->GetThemeRowValue(id); }
    BVPProject& Project() { return *m_engine->Project(); }

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    ScopedMessageService m_scoped;
    BVPPtr m_engine = std::make_shared<BVP>();
    HtmlPage m_page;
    QString m_chosen;
    QStringList m_asked;
};

} // namespace

TEST_F(ThemePageTest, ChoosingAThemeFillsTheEditorAndTheProject)
{
    ASSERT_EQ(m_page.cbTheme()->count(), 3);
    Choose("Ocean");
    EXPECT_EQ(Project().Theme(), "Ocean");
    EXPECT_EQ(Row("ThemeTextColor"), "#13324a");
    EXPECT_EQ(Row("ThemeTableHeaderColor"), "#ffffff");
    EXPECT_EQ(Row("ThemeSkinClass"), "skin-blue");
    EXPECT_EQ(Row("ThemeBrandPrimary"), "#337ab7"); // from the family file
    EXPECT_EQ(Row("ThemeYellow"), "#f39c12");
    // The values reach the project's settings; equal to the file, the theme stays chosen.
    EXPECT_EQ(m_engine->GetSetting("ThemeTextColor").toString(), "#13324a");
    EXPECT_EQ(m_engine->GetSetting("ThemeRoundedCorners").toString(), "1");
    EXPECT_EQ(m_page.cbTheme()->currentText(), "Ocean");

    // A value that differs from the file makes the theme a custom one.
    m_page.ThemeEditor()->SetThemeRowText("ThemeLinkColor", "#000");
    m_page.UpdatePreview();
    EXPECT_EQ(m_page.cbTheme()->currentIndex(), -1);
    EXPECT_EQ(Project().Theme(), "");
    EXPECT_EQ(m_engine->GetSetting("ThemeLinkColor").toString(), "#000000");
    EXPECT_EQ(m_messages.count(), 0);

    // A chosen theme whose file went away: the box, the name kept, the editor unchanged.
    Choose("Silver");
    QFile::remove(m_dir.filePath("themes/charcoal.xml"));
    Choose("Charcoal");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "File " + Base() + "themes/charcoal.xml not found,");
    EXPECT_EQ(Project().Theme(), "Charcoal");
    EXPECT_EQ(Row("ThemeTextColor"), "#222222");
}

TEST_F(ThemePageTest, ImportAndExport)
{
    Choose("Silver");
    m_chosen = m_dir.filePath("out/mine.txt");
    QDir().mkpath(m_dir.filePath("out"));
    m_page.btnExportThemeClick();
    const TXMLThemeType exported = LoadTheme(m_dir.filePath("out/mine.xml"));
    EXPECT_EQ(exported.Name, "mine");
    EXPECT_EQ(exported.Version, "2018.0.5");
    ASSERT_GT(exported.Count(), 0);
    EXPECT_EQ(exported.Styles[0].Id, "ThemeBodyBgColor");
    EXPECT_EQ(exported.Styles[0].Value, "#ffffff");

    QFile file(m_dir.filePath("out/import.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<anything><style id="themetextcolor" value="#fff"/><style id="NoRow" value="1"/>
      </anything>)");
    file.close();
    m_chosen = file.fileName();
    m_page.btnImportThemeClick();
    EXPECT_EQ(Row("ThemeTextColor"), "#ffffff");
    EXPECT_EQ(Row("ThemeBodyBgColor"), "#ffffff"); // rows no style names keep their value
    EXPECT_EQ(m_page.cbTheme()->currentIndex(), -1);
    EXPECT_EQ(Project().Theme(), "");

    m_chosen = m_dir.filePath("out/none.xml");
    m_page.btnImportThemeClick();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "File " + m_chosen + " does not exist.");
    m_chosen.clear();
    m_page.btnExportThemeClick(); // cancel writes nothing
    EXPECT_EQ(m_asked.last(), "save XML Files (*.xml)|*.XML");
}

TEST_F(ThemePageTest, GeneralAndStylePagesShowAndStoreTheProjectsValues)
{
    // A font size that is no number is shown and stored as "14"; one with a decimal point stays.
    for (const auto& [stored, shown] : std::initializer_list<std::pair<const char*, const char*>>{
             {"", "14"}, {"big", "14"}, {"12.5", "12.5"}}) {
        Project().SetFontSize(stored);
        m_page.TabHTMLShow();
        EXPECT_EQ(m_page.findChild<QLineEdit*>("CbBxFontSize")->text(), shown) << stored;
        EXPECT_EQ(Project().FontSize(), shown) << stored;
    }

    Project().SetUserStyles("h1 { color: red; }");
    m_page.TabHTMLShow();
    EXPECT_EQ(m_page.mmUserStyles()->toPlainText(), "h1 { color: red; }");

    // Each edit goes to the project at once; the stylesheet path loses its blanks.
    m_page.findChild<QLineEdit*>("EditHTMLTitle")->setText(" Shop ");
    m_page.findChild<QLineEdit*>("edFooterText")->setText("(c) Shop");
    m_page.findChild<QLineEdit*>("edCSS")->setText("  css/mine.css ");
    EXPECT_EQ(Project().HtmlTitle(), " Shop ");
    EXPECT_EQ(Project().FooterText(), "(c) Shop");
    EXPECT_EQ(Project().StyleSheet(), "css/mine.css");

    // The site icon comes from the file dialog.
    m_chosen = m_dir.filePath("Logo.png");
    m_page.edSiteIconButtonClick();
    EXPECT_EQ(Project().SiteIcon(), m_chosen);
    EXPECT_EQ(m_asked.last(), "open Icon files (*.ico)|*.ICO");

    // "Compile styles" only on the "User" page; it stores the user styles.
    auto* compile = m_page.findChild<QPushButton*>("btnCompileUserStyles");
    EXPECT_FALSE(compile->isEnabled());
    m_page.pcStyles()->setCurrentWidget(m_page.findChild<QWidget*>("tsUserStyles"));
    EXPECT_TRUE(compile->isEnabled());
    m_page.mmUserStyles()->setPlainText("p { margin: 0; }");
    compile->click();
    EXPECT_EQ(Project().UserStyles(), "p { margin: 0; }");
}
