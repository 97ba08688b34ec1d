#include "appearance/CodeEditorDialog.h"
#include "appearance/HtmlPage.h"
#include "appearance/ThemeFile.h"
#include "appearance/ThemeGrid.h"
#include "engine/BVP.h"
#include "engine/BVPProject.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "support/ModalDialogs.h"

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
        m_page.chooseFile = [this](bool save, const QString& filter, const QString& folder) {
            m_asked << QString("%1 %2").arg(save ? "save" : "open", filter);
            m_folder = folder;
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
    QString m_folder;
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

TEST_F(ThemePageTest, UserStylesheetButtonsChooseAndEditTheFile)
{
    auto* css = m_page.findChild<QLineEdit*>("edCSS");
    QDir().mkpath(m_dir.filePath("styles"));
    const QString mine = m_dir.filePath("styles/mine.css");
    {
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("p { margin: 0; }");
    }

    // Choose: the dialog starts in the folder of the path shown, when it exists.
    css->setText(m_dir.filePath("styles/old.css"));
    m_chosen = mine;
    m_page.findChild<QToolButton*>("edCSSChooseButton")->click();
    EXPECT_EQ(m_asked.last(), "open Cascading Style Sheet (*.css)|*.CSS");
    EXPECT_EQ(m_folder, m_dir.filePath("styles"));
    EXPECT_EQ(Project().StyleSheet(), mine);
    css->setText(m_dir.filePath("gone/old.css"));
    m_chosen.clear(); // cancelled: the box keeps its path
    m_page.edCSSButtonClick(0);
    EXPECT_EQ(m_folder, "");
    EXPECT_EQ(Project().StyleSheet(), m_dir.filePath("gone/old.css"));

    // Edit: nothing for an empty box, the box for a missing file, else the code editor in CSS
    // mode, which saves the file on OK.
    int opened = 0;
    const auto editWith = [&](const QString& text) {
        brimvale::test::WhenDialogShown([&] { return m_page.findChild<TfrmCodeEditor*>(); },
                                        [&, text](QDialog*) {
                                            auto* editor = m_page.findChild<TfrmCodeEditor*>();
                                            ++opened;
                                            EXPECT_EQ(editor->Language(), TpsLanguage::psCSS);
                                            EXPECT_EQ(editor->smEditor()->text(),
                                                      "p { margin: 0; }");
                                            editor->smEditor()->setText(text);
                                            editor->done(QDialog::Accepted);
                                        });
    };
    auto* edit = m_page.findChild<QToolButton*>("edCSSEditButton");
    css->setText("   ");
    edit->click();
    EXPECT_EQ(m_messages.count(), 0);
    css->setText(m_dir.filePath("gone/old.css"));
    edit->click();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "File does not exist.");
    css->setText(" " + mine + " ");
    editWith("p { margin: 1px; }");
    edit->click();
    EXPECT_EQ(opened, 1);
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "p { margin: 1px; }");
    EXPECT_EQ(m_messages.count(), 1);

    // The logo's dialog starts in the folder of the stored logo as well.
    Project().SetHeaderLogo(mine);
    m_chosen.clear();
    m_page.edHeaderSiteLogoButtonClick();
    EXPECT_EQ(m_folder, m_dir.filePath("styles"));
}

TEST_F(ThemePageTest, TitleAndFooterButtonsOpenTheSiteTitleInEveryLanguage)
{
    QList<int> opened;
    m_page.showPropertyEditor = [&opened](int property) { opened << property; };
    m_page.findChild<QToolButton*>("EditHTMLTitleButton")->click();
    m_page.findChild<QToolButton*>("edFooterTextButton")->click();
    EXPECT_EQ(opened, QList<int>({7, 7}));
}

TEST_F(ThemePageTest, ShowingTheTabSelectsTheProjectsThemeOrTheProgramsDefault)
{
    // No theme name and no theme values: the program's default theme, applied.
    brimvale::platform::SettingsStore store(m_dir.filePath("15.0.ini"));
    m_page.SetSettings(&store);
    m_page.TabHTMLShow();
    EXPECT_EQ(m_page.cbTheme()->currentText(), "Silver");
    EXPECT_EQ(Project().Theme(), "Silver");
    EXPECT_EQ(m_engine->GetSetting("ThemeTextColor").toString(), "#222222");

    store.WriteString("Settings\\Project", "ApplicationTheme", "ocean");
    m_engine->NewProject("Other");
    m_page.TabHTMLShow();
    EXPECT_EQ(m_page.cbTheme()->currentText(), "Ocean");
    EXPECT_EQ(Project().Theme(), "Ocean");

    // Theme values without a name: nothing is selected and the editor shows the values.
    Project().SetTheme("");
    m_engine->SetSetting("ThemeTextColor", "#010203");
    m_page.TabHTMLShow();
    EXPECT_EQ(m_page.cbTheme()->currentIndex(), -1);
    EXPECT_EQ(Row("ThemeTextColor"), "#010203");
    EXPECT_EQ(Project().Theme(), "");

    // The header logo and the footer text can be edited.
    EXPECT_TRUE(m_page.findChild<QLineEdit*>("edHeaderSiteLogo")->isEnabled());
    EXPECT_TRUE(m_page.findChild<QLineEdit*>("edFooterText")->isEnabled());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(ThemePageTest, TheFamilyColoursAFirstGenerationWroteKeepTheDefaultTheme)
{
    // A first generation fills the family colours before the tab was ever shown: the project
    // has still chosen no theme of its own.
    ASSERT_TRUE(SetDefaultThemeSettings(*m_engine, Base()));
    ASSERT_FALSE(m_engine->GetSetting("ThemeBrandPrimary").toString().isEmpty());
    m_page.TabHTMLShow();
    EXPECT_EQ(m_page.cbTheme()->currentText(), "Silver");
    EXPECT_EQ(Project().Theme(), "Silver");
    EXPECT_EQ(m_engine->GetSetting("ThemeTableHeaderBgColor").toString(), "#d9d9d9");
}

TEST_F(ThemePageTest, ThePreviewGrowsWithThePageAndCannotBePushedOutOfSight)
{
    m_page.resize(900, 400);
    m_page.show();
    m_page.pcHTML()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QSplitter* splitter = m_page.splHTML();
    const int before = splitter->sizes().at(1);
    m_page.resize(900, 900);
    QCoreApplication::processEvents();
    EXPECT_GT(splitter->sizes().at(1), before + 100) << before;

    splitter->setSizes({900, 0});
    EXPECT_GE(splitter->sizes().at(1), 120);
    splitter->setSizes({0, 900});
    EXPECT_GT(splitter->sizes().at(0), 0);
}
