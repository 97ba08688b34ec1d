// The option edits of the ASP and Generate pages write straight to the open project, and
// showing the pages refills them from it without writing back.

#include "LifecycleFixture.h"

#include "appearance/AspOptionsPage.h"
#include "appearance/CodePageBox.h"
#include "appearance/CodePageList.h"
#include "appearance/GlobalPageOptionsPage.h"
#include "appearance/HtmlPage.h"
#include "generation/GeneratePage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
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
    for (QWidget* item : {page.lciFileExt(), page.lciDefPage(), page.lciPublish()})
        EXPECT_TRUE(item->isHidden()) << item->objectName().toStdString();
    // "Clear project folder first" is offered, for a named project.
    EXPECT_FALSE(page.lciClearFolder()->isHidden());
    Trigger("FileNewItem");
    page.TabGenerateShow();
    EXPECT_TRUE(page.lciClearFolder()->isEnabled());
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

TEST_F(PageEditsTest, CodePageUploadAndMailBoxesWriteWhatTheyHold)
{
    shell::TMainForm& form = Start();
    appearance::AspOptionsPage& page = form.AspOptionsPage();
    Trigger("FileNewItem");
    BVPProjectPtr project = form.Project();

    // Code page: empty is 0; a text that is no number is refused.
    project->SetCodePage(0);
    page.TabASPShow();
    EXPECT_EQ(page.CbBxCodePage()->currentText(), "");
    page.CbBxCodePage()->setEditText("1252");
    EXPECT_EQ(project->CodePage(), 1252);
    page.CbBxCodePage()->setEditText("12x");
    EXPECT_EQ(m_messages.texts(), QStringList({"Codepage is not a valid number."}));
    EXPECT_EQ(project->CodePage(), 1252);
    page.CbBxCodePage()->setEditText("");
    EXPECT_EQ(project->CodePage(), 0);
    // The list: a row gives its code page and charset; "(None)" gives 0 and keeps the charset.
    project->SetCharset("iso-8859-1");
    page.CbBxCodePage()->ChooseRow(appearance::FindCharsetRow("utf-8"));
    EXPECT_EQ(page.CbBxCodePage()->currentText(), "65001");
    EXPECT_EQ(project->CodePage(), 65001);
    EXPECT_EQ(project->Charset(), "utf-8");
    page.CbBxCodePage()->ChooseRow(0);
    EXPECT_EQ(project->CodePage(), 0);
    EXPECT_EQ(project->Charset(), "utf-8");

    // The charset box of the HTML tab keeps the code page in step with a charset it knows.
    appearance::HtmlPage& html = form.HtmlPage();
    html.CbBxCharSet()->setEditText("windows-1252");
    EXPECT_EQ(project->CodePage(), 1252);
    html.CbBxCharSet()->setEditText("UTF-8");
    EXPECT_EQ(project->Charset(), "UTF-8");
    EXPECT_EQ(project->CodePage(), 0);

    // "No cache" is ticked while the project does not allow caching.
    project->SetNoCache(false);
    page.TabASPShow();
    EXPECT_TRUE(page.ChkBxNoCache()->isChecked());
    page.ChkBxNoCache()->click();
    EXPECT_TRUE(project->NoCache());

    // The upload folder is stored with "/" and one trailing "/", and shown so when left.
    page.Edit("edUploadPath")->setText(" files\\images ");
    EXPECT_EQ(project->UploadFolder(), "files/images/");
    emit page.Edit("edUploadPath")->editingFinished();
    EXPECT_EQ(page.Edit("edUploadPath")->text(), "files/images/");
    // No database: the max file size box is ignored.
    m_messages.clear();
    page.Edit("edMaxFileSize")->setText("abc");
    EXPECT_EQ(m_messages.count(), 0);

    // The SMTP port: empty is 0, "25a" is refused.
    page.Edit("edSMTPServerPort")->setText("587");
    EXPECT_EQ(project->SmtpServerPort(), 587);
    page.Edit("edSMTPServerPort")->setText("");
    EXPECT_EQ(project->SmtpServerPort(), 0);
    page.Edit("edSMTPServerPort")->setText("25a");
    EXPECT_EQ(m_messages.texts(), QStringList({"Port is not a valid integer."}));
    EXPECT_EQ(project->SmtpServerPort(), 0);
    page.Edit("edSMTPServerPassword")->setText("s3cret");
    EXPECT_EQ(project->SmtpPassword(), "s3cret");
    EXPECT_EQ(page.Edit("edSMTPServerPassword")->echoMode(), QLineEdit::Password);
}

TEST_F(PageEditsTest, GlobalPageOptionsWriteAndShowTheProjectsDefaults)
{
    shell::TMainForm& form = Start();
    appearance::AspOptionsPage& page = form.AspOptionsPage();
    appearance::GlobalPageOptionsPage& global = *page.GlobalOptions();
    Trigger("FileNewItem");
    BVPProjectPtr project = form.Project();
    project->SetPagerStyle(0);
    project->SetRecordsPerPage(0);
    project->SetExportPdf(true);
    project->SetExportType("page");
    project->state()->modified = false;
    m_messages.clear();
    page.TabASPShow();
    EXPECT_EQ(global.cbPagerStyleGlobal()->currentIndex(), -1);
    EXPECT_EQ(global.cbExportType()->currentIndex(), -1);
    EXPECT_EQ(project->RecordsPerPage(), 0);
    EXPECT_FALSE(form.Engine()->Modified());
    EXPECT_EQ(m_messages.count(), 0); // no PDF note while the tab is filled

    global.cbPagerStyleGlobal()->setCurrentText("NextPrev");
    EXPECT_EQ(project->PagerStyle(), 2);
    global.edPageSizesGlobal()->setText("10, 20, 50, ALL");
    EXPECT_EQ(project->PageSizes(), "10,20,50,ALL");
    global.edRecPerRowGlobal()->setCurrentText("3");
    EXPECT_EQ(project->RecordsPerRow(), 3);
    global.edRecPerRowGlobal()->setCurrentText("3x");
    EXPECT_EQ(project->RecordsPerRow(), 0);
    global.edRecPerPageGlobal()->setValue(-1);
    EXPECT_EQ(project->RecordsPerPage(), -1);
    global.cbMultiPageType()->setCurrentText("Pills");
    EXPECT_EQ(project->MultiPageType(), "Pills");
    page.Check("chkLinkButton")->click();
    EXPECT_TRUE(project->UseLinkButtons());
    page.Check("chkViewExport")->click();
    EXPECT_TRUE(project->ViewExport());

    // Export type: the note on "Selected records" is only a notice.
    global.cbExportType()->setCurrentIndex(2);
    emit global.cbExportType()->activated(2);
    EXPECT_EQ(project->ExportType(), "SELECTED");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Note that 'Selected records' export type"));

    // PDF: the note before a tick; silenced, ticking stores without it.
    QCheckBox* pdf = page.Check("chkExportPdfGlobal");
    pdf->click(); // unticked: no note
    EXPECT_FALSE(project->ExportPdf());
    m_messages.clear();
    m_messages.answer(mrOk, true);
    pdf->click();
    EXPECT_TRUE(project->ExportPdf());
    EXPECT_EQ(m_messages.count(), 1);
    pdf->click();
    pdf->click();
    EXPECT_TRUE(project->ExportPdf());
    EXPECT_EQ(m_messages.count(), 1);
}

TEST_F(PageEditsTest, PageCommandsBringTheirPagesForward)
{
    shell::TMainForm& form = Start();
    form.show();
    appearance::AspOptionsPage& page = form.AspOptionsPage();
    Trigger("dxBarBtnEmailSettings");
    EXPECT_EQ(form.PageControl2()->currentWidget(), &page);
    EXPECT_EQ(page.pcOptions()->currentWidget(), page.TabEmailSettings());
    Trigger("dxBarBtnScriptListOption");
    EXPECT_EQ(page.pcOptions()->currentWidget(), page.TabListPageGlobalOptions());
    Trigger("dxBarBtnTbl");
    EXPECT_EQ(form.PageControl2()->currentWidget(), &form.HtmlPage());
    EXPECT_EQ(form.HtmlPage().pcHTML()->currentWidget(), form.HtmlPage().TabTheme());
    Trigger("dxBarBtnCodeGeneral");
    EXPECT_EQ(form.PageControl2()->currentWidget(), &page);
    EXPECT_EQ(page.pcOptions()->currentWidget(), page.TabASPGeneralOptions());
}

} // namespace
