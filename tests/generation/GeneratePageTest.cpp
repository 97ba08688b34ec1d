/*
 * Tests the rules behind the Generate page as plain functions, then the page itself through its
 * widgets. TabGenerateShow() loads the project into the widgets, and from then on an edit or click
 * goes straight into the project, so the tests change a widget and read the project, or the other
 * way round. The page reaches its surroundings through host callbacks that return fixture members;
 * a test sets those members before the action that asks for them.
 */
#include "QtPrinters.h"

#include "engine/BVP.h"
#include "generation/GeneratePage.h"
#include "generation/GenerateRules.h"
#include "platform/PlatformError.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale::generation;

// Folders are compared without regard to case, outer blanks or a final slash, and the root counts
// as being under itself. The match must end at a folder boundary: "/srv/site2" begins with
// "/srv/site" but is a different folder.
TEST(GenerateRulesTest, IsUnderRoot)
{
    struct Case {
        const char* folder;
        const char* root;
        bool under;
    };
    const Case cases[] = {
        {"C:\\site\\admin", "C:\\site", true},
        {"C:\\SITE\\admin\\", "c:\\site\\", true},
        {" /srv/site/admin ", "/srv/site/", true},
        {"/srv/site", "/srv/site/", true},
        {"/srv/site/", "/srv/site", true},
        {"/srv/site2", "/srv/site", false},
        {"/srv", "/srv/site", false},
        {"/other/site", "/srv/site", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUnderRoot(c.folder, c.root), c.under) << c.folder << " in " << c.root;
}

// Returns the destination to use after the root was edited, or nothing if the present one should
// stay. "/srv/site/x" is just one letter longer than "/srv/site/", as when the last letter of a
// shared path is deleted, so it follows; "/srv/site/admin" is a subfolder of its own and stays. A
// destination outside the root follows too.
TEST(GenerateRulesTest, DestinationFollowsTheRoot)
{
    EXPECT_EQ(FollowedDestination("/srv/sit", "/srv/site"), QString("/srv/site"));
    EXPECT_EQ(FollowedDestination("/srv/site/x", "/srv/site/"), QString("/srv/site/"));
    EXPECT_EQ(FollowedDestination("/srv/site/admin", "/srv/site"), std::nullopt);
    EXPECT_EQ(FollowedDestination("/elsewhere", "/srv/site"), QString("/srv/site"));
}

TEST(GenerateRulesTest, NamesModesAndTemplates)
{
    EXPECT_EQ(DefaultSiteFolder("/home/u/Brimvale2018/", " Shop "),
              "/home/u/Brimvale2018/WebSites/Shop/");
    // A blank project name adds no folder, so the result is the WebSites folder itself and not a
    // path with a doubled slash.
    EXPECT_EQ(DefaultSiteFolder("/home/u/B/", ""), "/home/u/B/WebSites/");
    EXPECT_TRUE(IsUnsetDestination("", "/home/u/B/"));
    // The bare WebSites folder counts as unset, in any letter case and without its final slash. A
    // project folder inside it is a real choice.
    EXPECT_TRUE(IsUnsetDestination("/HOME/u/b/websites", "/home/u/B/"));
    EXPECT_FALSE(IsUnsetDestination("/home/u/B/WebSites/Shop", "/home/u/B/"));
    // Name and index must convert back to each other for all four entries of the list.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(OutputFileNameIndex(OutputFileNameMode(i)), i);
    EXPECT_EQ(OutputFileNameMode(0), "Original");
    // The names are matched with their case: "prefix" is not recognised and falls back to 0, which
    // is "Original".
    EXPECT_EQ(OutputFileNameIndex("prefix"), 0);
    // An empty result means that the text is acceptable; otherwise the result is the message to
    // show.
    EXPECT_EQ(OutputNamePartError("_x"), "");
    EXPECT_EQ(OutputNamePartError("a|b"), "Prefix/Infix/Suffix cannot contain \\ / : * ? \" < > |");
    EXPECT_EQ(TemplateOrDefault("", "/opt/bv"), "/opt/bv/templates/brmv20180.zip");
    EXPECT_EQ(TemplateOrDefault("/t/x.zip", "/opt/bv"), "/t/x.zip");
    // The first check throws on this platform, while the second answers false in the same place,
    // so it can be called without a handler.
    EXPECT_THROW(IsJScriptInstalled(), brimvale::platform::PlatformError);
    EXPECT_FALSE(IsScriptRuntimeInstalled());
}

namespace
{

// Connects a real page and engine to a temporary user folder. The file and folder choosers open no
// dialog: they note what they were asked in m_asked and return m_choice.
class GeneratePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine->NewProject("Shop");
        GeneratePageHost host;
        // The callbacks read the members at each call, so a test can change the project name,
        // template or choice after SetUp() has handed the host over.
        host.engine = [this] { return m_engine; };
        host.projectName = [this] { return m_name; };
        host.userFolder = [this] { return m_user.path() + "/"; };
        host.storedTemplate = [this] { return m_storedTemplate; };
        host.chooseFile = [this](const QString& filter, const QString& folder) {
            // Two entries for each request, filter or title first and then the starting folder.
            m_asked << filter << folder;
            return m_choice;
        };
        host.chooseFolder = [this](const QString& title, const QString& root) {
            m_asked << title << root;
            return m_choice;
        };
        m_page.SetHost(std::move(host));
    }
    BVPProjectPtr Project() const { return m_engine->Project(); }
    QString Site() const { return m_user.path() + "/WebSites/Shop/"; }

    BVPPtr m_engine = std::make_shared<BVP>();
    QString m_name = "Shop";
    QTemporaryDir m_user;
    QString m_storedTemplate;
    QString m_choice;
    QStringList m_asked;
    RecordingMessageService m_messages;
    ScopedMessageService m_scope{m_messages};
    // Declared last so that it is destroyed first: its host callbacks use the members above.
    GeneratePage m_page;
};

} // namespace

// A new project has neither folders nor a template. Showing the page fills them in, and the
// defaults must reach the project as well as the edit fields.
TEST_F(GeneratePageTest, NewProjectGetsTheDefaultSiteFolderAndTemplate)
{
    m_storedTemplate = "/opt/bv/templates/brmv20180.zip";
    m_page.TabGenerateShow();
    EXPECT_EQ(m_page.edAppRoot()->text(), Site());
    EXPECT_EQ(m_page.BrowEditDestFolder()->text(), Site());
    EXPECT_EQ(Project()->ApplicationRoot(), Site());
    EXPECT_EQ(Project()->DestinationFolder(), Site());
    EXPECT_EQ(Project()->TemplateFile(), m_storedTemplate);
    EXPECT_EQ(m_page.TemplateFileOpenEdit()->text(), m_storedTemplate);
    EXPECT_FALSE(m_page.BtnGenerate()->isEnabled()); // no database
    EXPECT_TRUE(m_page.lciBrowse()->isEnabled());

    // A destination of its own stays when the page is shown again.
    Project()->SetDestinationFolder("/srv/www/shop/");
    m_page.TabGenerateShow();
    EXPECT_EQ(m_page.BrowEditDestFolder()->text(), "/srv/www/shop/");
    EXPECT_EQ(Project()->DestinationFolder(), "/srv/www/shop/");

    // A name of blanks counts as no name, which turns off browsing and clearing the folder.
    m_name = "  ";
    m_page.TabGenerateShow();
    EXPECT_FALSE(m_page.lciBrowse()->isEnabled());
    EXPECT_FALSE(m_page.lciClearFolder()->isEnabled());
}

// Sends the rule for following the root through the real edit fields, where every change of the
// root must also move the destination in the project.
TEST_F(GeneratePageTest, DestinationFollowsTheRootLetterByLetter)
{
    Project()->SetApplicationRoot("/srv/site/x");
    Project()->SetDestinationFolder("/srv/site/x");
    m_page.TabGenerateShow();
    // The last letter is deleted from a path that both fields share, so the destination goes
    // along.
    m_page.edAppRoot()->setText("/srv/site/");
    EXPECT_EQ(m_page.BrowEditDestFolder()->text(), "/srv/site/");
    m_page.edAppRoot()->setText("/srv/sit");
    EXPECT_EQ(Project()->DestinationFolder(), "/srv/sit");
    EXPECT_EQ(Project()->ApplicationRoot(), "/srv/sit");

    // Now the destination is a subfolder chosen on purpose. Editing the root to "/srv/sit/" still
    // contains it, so it must not be overwritten.
    m_page.BrowEditDestFolder()->setText("/srv/sit/admin");
    m_page.edAppRoot()->setText("/srv/sit/");
    EXPECT_EQ(Project()->DestinationFolder(), "/srv/sit/admin");
}

TEST_F(GeneratePageTest, OutputFileNamePartRefusesFileNameCharacters)
{
    Project()->SetOutputFileNameMode("Suffix");
    Project()->SetOutputFileNamePart("_v2");
    m_page.TabGenerateShow();
    // "Suffix" is the last of the four modes, index 3. The part field is enabled for it and is
    // disabled again for "Original" at the end of the test.
    EXPECT_EQ(m_page.cbOutputFileName()->currentIndex(), 3);
    EXPECT_TRUE(m_page.lciOutFileExt()->isEnabled());
    EXPECT_EQ(m_page.EditOutFileExt()->text(), "_v2");

    m_page.EditOutFileExt()->setText("_v2/");
    // One message only: putting the old text back is itself a change of the field and must not
    // raise a second one.
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Prefix/Infix/Suffix cannot contain \\ / : * ? \" < > |");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_EQ(m_page.EditOutFileExt()->text(), "_v2");
    // The cursor goes to the end of the restored text, which has 3 characters, so typing can go on
    // there.
    EXPECT_EQ(m_page.EditOutFileExt()->cursorPosition(), 3);
    m_page.EditOutFileExt()->setText("_v3");
    EXPECT_EQ(Project()->OutputFileNamePart(), "_v3");

    m_page.cbOutputFileName()->setCurrentIndex(0);
    EXPECT_EQ(Project()->OutputFileNameMode(), "Original");
    EXPECT_FALSE(m_page.lciOutFileExt()->isEnabled());
}

TEST_F(GeneratePageTest, ChecksAndTheTestingAddress)
{
    Project()->SetWebServer(2);
    m_page.TabGenerateShow();
    // The project counts web servers from 1 and the button group from 0, so server 2 is button 1.
    EXPECT_EQ(m_page.WebServerButtons()->checkedId(), 1);
    m_page.chkbxBrowse()->click();
    EXPECT_TRUE(Project()->BrowseAfterGeneration());
    EXPECT_TRUE(m_page.edTestingURL()->isEnabled());
    m_page.chkbxBrowse()->click();
    // The server has not changed; unticking the browse box is enough to disable the address.
    EXPECT_FALSE(m_page.edTestingURL()->isEnabled());
    m_page.chkbxLowercase()->click();
    EXPECT_TRUE(Project()->LowercaseFileNames());
}

// The address field needs both the second server and browsing. Each choice must update it at once,
// so the loop makes them in both orders and checks that the first alone is not enough.
TEST_F(GeneratePageTest, TheTestingAddressEnablesAsSoonAsOtherAndBrowsingAreChosen)
{
    Project()->SetWebServer(1);
    m_page.TabGenerateShow();
    EXPECT_FALSE(m_page.edTestingURL()->isEnabled());
    // Either order of the two choices; the page is not shown again in between.
    for (const bool otherFirst : {true, false}) {
        SCOPED_TRACE(otherFirst ? "Other, then Browse" : "Browse, then Other");
        if (otherFirst) {
            m_page.WebServerButtons()->button(1)->click();
            EXPECT_FALSE(m_page.edTestingURL()->isEnabled());
            m_page.chkbxBrowse()->click();
        } else {
            m_page.chkbxBrowse()->click();
            EXPECT_FALSE(m_page.edTestingURL()->isEnabled());
            m_page.WebServerButtons()->button(1)->click();
        }
        EXPECT_EQ(Project()->WebServer(), 2);
        EXPECT_TRUE(m_page.edTestingURL()->isEnabled());
        // Leaving that server disables the address although browsing is still ticked. The click on
        // the browse box below then unticks it, so the second pass starts from the same state as
        // the first.
        m_page.WebServerButtons()->button(0)->click();
        EXPECT_FALSE(m_page.edTestingURL()->isEnabled());
        m_page.chkbxBrowse()->click();
        EXPECT_FALSE(Project()->BrowseAfterGeneration());
    }
}

TEST_F(GeneratePageTest, ChoosingTheTemplateAndTheFolders)
{
    QTemporaryDir folder;
    m_page.TabGenerateShow();
    // The dialog must open where the present template lies, so the starting folder expected below
    // is the folder of old.zip.
    m_page.TemplateFileOpenEdit()->setText(folder.filePath("old.zip"));
    // Set before the action is triggered, because the chooser callback returns it during that
    // call.
    m_choice = folder.filePath("new.zip");
    m_page.TemplateSource1()->trigger();
    EXPECT_EQ(m_asked, (QStringList{"Zip file (*.zip *.ZIP)", folder.path()}));
    EXPECT_EQ(Project()->TemplateFile(), m_choice);
    EXPECT_EQ(m_page.TemplateFileOpenEdit()->text(), m_choice);

    m_asked.clear();
    // Gives the folder dialog its starting point: it is expected to open in the root just entered.
    m_page.edAppRoot()->setText(folder.path());
    m_choice = folder.path() + "/admin";
    m_page.DestinationFolder1()->trigger();
    EXPECT_EQ(m_asked, (QStringList{"Select destination folder", folder.path()}));
    EXPECT_EQ(Project()->DestinationFolder(), m_choice);

    m_asked.clear();
    // An empty choice stands for a cancelled dialog. The root entered above must survive it, in
    // contrast to the two choices before, which were stored.
    m_choice.clear();
    m_page.edAppRootButtonClick();
    EXPECT_EQ(m_asked, (QStringList{"Select application root folder", ""}));
    EXPECT_EQ(Project()->ApplicationRoot(), folder.path());
}
