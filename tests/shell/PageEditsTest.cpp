// The option edits of the ASP and Generate pages write straight to the open project, and
// showing the pages refills them from it without writing back.

#include "LifecycleFixture.h"

#include "appearance/AspOptionsPage.h"
#include "generation/GeneratePage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace brimvale;
using brimvale::test::ShellWindowTest;

namespace
{

using PageEditsTest = ShellWindowTest;

TEST_F(PageEditsTest, AspOptionsWriteToTheProject)
{
    shell::TMainForm& form = Start();
    appearance::AspOptionsPage& page = form.AspOptionsPage();
    EXPECT_EQ(page.pcOptions()->currentWidget(), page.TabASPGeneralOptions());
    EXPECT_EQ(page.cbSMTPSecure()->parentWidget(), page.TabEmailSettings());
    // Without a project the edits go nowhere and nothing fails.
    page.cbSortTypeGlobal()->setCurrentIndex(1);
    Trigger("FileNewItem");
    BVPProjectPtr project = form.Project();

    page.cbSMTPSecure()->setCurrentText("SSL");
    EXPECT_EQ(project->SmtpSecure(), "ssl");
    page.cbSMTPSecure()->setCurrentText("TLS");
    EXPECT_EQ(project->SmtpSecure(), "tls");
    page.cbSortTypeGlobal()->setCurrentIndex(2);
    EXPECT_EQ(project->SortType(), 2);
    page.cbSortTypeGlobal()->setCurrentText("None");
    EXPECT_EQ(project->SortType(), 0);
    page.chkOptionExplicit()->click();
    EXPECT_TRUE(project->OptionExplicit());
    page.chkOptionExplicit()->click();
    EXPECT_FALSE(project->OptionExplicit());

    // Showing the tab fills it from the project, without writing back.
    project->SetSmtpSecure("ssl");
    project->SetSortType(1);
    project->SetOptionExplicit(true);
    form.Engine()->Project()->state()->modified = false;
    page.TabASPShow();
    EXPECT_EQ(page.cbSMTPSecure()->currentText(), "SSL");
    EXPECT_EQ(page.cbSortTypeGlobal()->currentText(), "Single column");
    EXPECT_TRUE(page.chkOptionExplicit()->isChecked());
    EXPECT_FALSE(form.Engine()->Modified());
}

TEST_F(PageEditsTest, GeneratePageStartPageTestingAddressAndClearFolder)
{
    shell::TMainForm& form = Start();
    generation::GeneratePage& page = form.GeneratePage();
    for (QWidget* item :
         {page.lciFileExt(), page.lciDefPage(), page.lciPublish(), page.lciClearFolder()})
        EXPECT_TRUE(item->isHidden()) << item->objectName().toStdString();
    Trigger("FileNewItem");
    BVPProjectPtr project = form.Project();

    page.edStartPage()->setText(" customerslist.asp ");
    EXPECT_EQ(project->StartPage(), " customerslist.asp "); // as typed
    page.edTestingURL()->setText("  http://localhost:8080/shop/ ");
    EXPECT_EQ(project->TestingUrl(), "http://localhost:8080/shop/");
    page.chkClearFolder()->click();
    EXPECT_EQ(form.Engine()->GetSetting("ClearFolder").toInt(), 1);
    page.chkClearFolder()->click();
    EXPECT_EQ(form.Engine()->GetSetting("ClearFolder").toInt(), 0);

    // Showing the tab fills it from the project, without writing back (a template and a
    // destination of its own: a new project's defaults are written when the tab first shows).
    project->SetTemplateFile(Path("brmv20180.zip"));
    project->SetDestinationFolder(Path("site/"));
    project->SetStartPage("orderslist.asp");
    project->SetTestingUrl("http://example.test/");
    project->SetWebServer(2);
    project->SetBrowseAfterGeneration(true);
    form.Engine()->SetSetting("ClearFolder", 1);
    project->state()->modified = false;
    page.TabGenerateShow();
    EXPECT_EQ(page.edStartPage()->text(), "orderslist.asp");
    EXPECT_EQ(page.edTestingURL()->text(), "http://example.test/");
    EXPECT_TRUE(page.chkClearFolder()->isChecked());
    EXPECT_TRUE(page.WebServerButtons()->button(1)->isChecked());
    EXPECT_TRUE(page.edTestingURL()->isEnabled());
    EXPECT_FALSE(form.Engine()->Modified());
}

} // namespace
