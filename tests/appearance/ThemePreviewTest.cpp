// The theme preview: the page built from the template and the compiled theme stylesheet, and
// the rebuilds the HTML tab asks for (collected by its 250 ms timer, none for a project
// without a database, none when the stylesheet does not compile).

#include "appearance/ThemePreview.h"
#include "appearance/HtmlPage.h"
#include "appearance/ThemePreviewBrowser.h"
#include "engine/BVP.h"
#include "engine/BVPProject.h"
#include "platform/gui/MessageService.h"
#include "support/MissingTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale::appearance;

namespace
{

// Creates the parent folders first, so nested fixture paths work. The ASSERT returns only from
// this helper: a failed open marks the test as failed, but the caller goes on.
void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QString Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Lets the event loop run until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the first pass, so one that already holds returns at once. It
    // runs several times and should have no side effects.
    while (!condition() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return condition();
}

// The condition never holds, so the event loop runs for the whole time; the tests use this to show
// that something did not happen.
void Pump(int milliseconds)
{
    WaitFor([] { return false; }, milliseconds);
}

} // namespace

TEST(ThemePreviewPage, MarkersAreReplacedByTheStylesheetsAndTheSkin)
{
    // The links carry only the file name, so the page looks for both stylesheets beside itself.
    // The project's link follows the theme's, so its rules win where both are equally specific.
    // The quotes in the skin are escaped and cannot end the class attribute.
    const QString page = BuildThemePreviewPage(
        "<head><!--style--><!--STYLESHEET--></head><body class=\"{ThemeSkinClass}\">", "a{}",
        "/tmp/x/theme1.css", "/home/u/my site.css", "skin-blue \"x\"");
    EXPECT_EQ(page, "<head><style>a{}</style><link rel=\"stylesheet\" type=\"text/css\" "
                    "href=\"theme1.css\"><link rel=\"stylesheet\" type=\"text/css\" "
                    "href=\"my site.css\"></head><body class=\"skin-blue &quot;x&quot;\">");
    // Without a stylesheet of the project's own the comment stays.
    EXPECT_TRUE(BuildThemePreviewPage("<!--STYLESHEET-->", "", "t.css", "", "")
                    .contains("<!--STYLESHEET-->"));
    EXPECT_EQ(ThemePreviewPageName("Brimvale"), "brimvale_preview.html");
    EXPECT_EQ(ThemePreviewPageName("Brim Vale 2.0"), "brimvale20_preview.html");
}

TEST(ThemePreviewPage, SourcesStylesAndTheStylesView)
{
    ThemePreviewSources sources;
    // The sources are joined in list order with CR LF, so the one that defines $c must stand
    // before the one that uses it; $c itself is left for the Sass compiler.
    sources.stylesheets = {"$c: {ThemeTextColor};", "body { color: $c; }"};
    // Only the variables are filled.
    EXPECT_EQ(ThemePreviewScss(sources,
                               [](const QString& text) {
                                   return QString(text).replace("{ThemeTextColor}", "#FF0000");
                               }),
              "$c: #FF0000;\r\nbody { color: $c; }");
    // The marked system block moves to the front without its markers, then comes a blank line,
    // then the rest. The two line breaks between p{} and h1{} are those that stood around the
    // block.
    EXPECT_EQ(SystemAndUserStyles("p{}\n/*BEGIN_SYSTEM_STYLES*/\nbody{}\n/*END_SYSTEM_STYLES*/\n"
                                  "h1{}\n"),
              "body{}\r\n\r\np{}\n\nh1{}");
    EXPECT_EQ(SystemAndUserStyles(" body{} "), "body{}");

    QTemporaryDir base;
    Write(base.filePath("themes/preview/bootstrap.min.css"), "b{}");
    Write(base.filePath("themes/preview/_all-skins.min.css"), "s{}");
    EXPECT_EQ(ThemePreviewFrameworkStyles(base.path() + "/"), "b{}s{}");
    EXPECT_EQ(ThemePreviewFrameworkStyles(base.filePath("none") + "/"), "");
}

class ThemePreviewRebuildTest : public ::testing::Test
{
protected:
    // The files must be in place before LoadPreview reads the folder. A failed ASSERT in SetUp
    // keeps the test body from running, so the tests can rely on an available preview.
    void SetUp() override
    {
        Write(m_base.filePath("themes/preview/hv.htm"),
              "<html><head><!--STYLE--><!--STYLESHEET--></head><body></body></html>");
        Write(m_base.filePath("themes/variables.scss"), "$hv-text: {ThemeTextColor};");
        Write(m_base.filePath("themes/hv.scss"), "body { color: $hv-text; }");
        m_page.SetEngine([this] { return m_engine; });
        m_page.LoadPreview(m_base.path() + "/");
        ASSERT_TRUE(m_page.Preview().available);
        // Takes the place of the real compiler. The SCSS is recorded before m_compiles is looked
        // at, so failed compiles are counted too, and a failed one writes no file.
        m_page.compileStyles = [this](const QString& scss, const QString& cssFile) {
            m_compiled << scss;
            if (!m_compiles)
                return false;
            QFile file(cssFile);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write("/*BEGIN_SYSTEM_STYLES*/body{color:red}/*END_SYSTEM_STYLES*/");
            return true;
        };
        QObject::connect(&m_page, &HtmlPage::PreviewRebuilt, &m_page,
                         [this](const QString& file) { m_pages << file; });
    }

    // Members are destroyed in reverse order, so the engine and the message service outlive the
    // page. m_messages has to come before m_scope, which is built from it.
    QTemporaryDir m_base;
    std::shared_ptr<BVP> m_engine = std::make_shared<BVP>();
    RecordingMessageService m_messages;
    ScopedMessageService m_scope{m_messages};
    HtmlPage m_page;
    QStringList m_compiled;
    QStringList m_pages;
    bool m_compiles = true;
};

TEST_F(ThemePreviewRebuildTest, TenRequestsLeadToOneRebuild)
{
    // No project open: the defaults are being edited, and the preview follows them.
    for (int i = 0; i < 10; ++i)
        m_page.UpdatePreview();
    // The ten calls ran without the event loop, so the timer could not fire between them and is
    // still pending here.
    EXPECT_TRUE(m_page.Timer5()->isActive());
    EXPECT_EQ(m_page.Timer5()->interval(), 250);
    ASSERT_TRUE(WaitFor([this] { return m_pages.size() == 1; }, 3000));
    // Longer than the 250 ms interval, so a second rebuild would have shown up by now.
    Pump(400);
    EXPECT_EQ(m_pages.size(), 1);
    ASSERT_EQ(m_compiled.size(), 1);
    // The variables filled from the theme (there are no values here), then the stylesheet.
    EXPECT_EQ(m_compiled[0], "$hv-text: ;\r\nbody { color: $hv-text; }");

    const QString page = Read(m_pages[0]);
    EXPECT_TRUE(m_pages[0].endsWith("/brimvale_preview.html"));
    EXPECT_TRUE(page.contains("<link rel=\"stylesheet\" type=\"text/css\" href=\"theme"));
    EXPECT_TRUE(page.contains("<!--STYLESHEET-->"));
    // The compiled text has a system block and nothing else, so only the blank line follows it.
    // The editor gives each line break back as a single \n.
    EXPECT_EQ(m_page.mmStyles()->toPlainText(), "body{color:red}\n\n");
    // The files are in a folder of the program's own.
    EXPECT_EQ(QFileInfo(m_pages[0]).path() + "/", m_page.PreviewFolder());
    EXPECT_TRUE(QDir(m_page.PreviewFolder()).dirName().startsWith("brimvale-preview-"));
    // QFileDevice::Permissions() is the empty set: other users get no right to list, change or
    // enter the folder.
    EXPECT_EQ(QFile(m_page.PreviewFolder()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

TEST_F(ThemePreviewRebuildTest, AProjectWithoutADatabaseAsksForNone)
{
    // With no project open a request starts the timer; a new project without a database does not
    // get that far.
    m_engine->NewProject("p");
    m_page.UpdatePreview();
    EXPECT_FALSE(m_page.Timer5()->isActive());
    Pump(350);
    EXPECT_TRUE(m_pages.isEmpty());
}

TEST_F(ThemePreviewRebuildTest, AFailedCompileKeepsThePageAndTheProjectStylesheetIsCopied)
{
    QTemporaryDir own;
    Write(own.filePath("site.css"), "p { margin: 0 }");
    m_engine->NewProject("p");
    m_engine->Project()->SetStyleSheet(own.filePath("site.css"));
    // Rebuilds within the call, without the timer, and also for a project without a database, for
    // which UpdatePreview starts nothing.
    m_page.ShowThemePreview();
    ASSERT_EQ(m_pages.size(), 1);
    const QString first = Read(m_pages[0]);
    EXPECT_TRUE(first.contains("href=\"site.css\""));
    EXPECT_EQ(Read(m_page.PreviewFolder() + "site.css"), "p { margin: 0 }");
    // An edited project stylesheet shows at the next rebuild.
    Write(own.filePath("site.css"), "p { margin: 1px }");
    m_page.ShowThemePreview();
    EXPECT_EQ(Read(m_page.PreviewFolder() + "site.css"), "p { margin: 1px }");
    const QStringList css = QDir(m_page.PreviewFolder()).entryList({"theme*.css"});
    EXPECT_EQ(css.size(), 1) << css.join(",").toStdString(); // the earlier one is removed

    m_compiles = false;
    // The failed compile sends no PreviewRebuilt, so the count stays at 2, and the page and the
    // stylesheet it links to are those of the last good build.
    m_page.ShowThemePreview();
    EXPECT_EQ(m_pages.size(), 2);
    EXPECT_EQ(Read(m_pages[1]), Read(m_page.PreviewFolder() + "brimvale_preview.html"));
    EXPECT_EQ(QDir(m_page.PreviewFolder()).entryList({"theme*.css"}), css);
}

TEST(ThemePreviewBrowser, WithoutAPreparedBrowserThePanelSaysSo)
{
    // The tests' application is not prepared for the browser, so none is made.
    ThemePreviewBrowser browser;
    // PrepareWebEngine, called in the next test, can change this answer for the process, so this
    // test has to come before it.
    EXPECT_FALSE(ThemePreviewBrowser::Supported());
    EXPECT_EQ(browser.findChild<QLabel*>("lbNoBrowser")->text(), "Internet Explorer not installed");
    browser.ShowFile("/nowhere.html");
    EXPECT_EQ(browser.View(), nullptr);
}

TEST(ThemePreviewBrowser, ShowsAPageAndReloadsIt)
{
    PrepareWebEngine();
    if (!ThemePreviewBrowser::Supported())
        BRIMVALE_MISSING_TOOL("built without the browser (Qt WebEngine)");
    QTemporaryDir folder;
    const QString page = folder.filePath("brimvale_preview.html");
    Write(page, "<html><body><p>One</p></body></html>");
    ThemePreviewBrowser browser;
    browser.resize(400, 300);
    browser.show();
    // A count rather than a flag, so that the reload can be told from the first load.
    int loads = 0;
    bool ok = false;
    QObject::connect(&browser, &ThemePreviewBrowser::LoadFinished, &browser, [&](bool done) {
        ++loads;
        ok = done;
    });
    browser.ShowFile(page);
    ASSERT_NE(browser.View(), nullptr);
    EXPECT_EQ(browser.Location(), page);
    ASSERT_TRUE(WaitFor([&] { return loads == 1; }, 60000)) << "the page did not load";
    EXPECT_TRUE(ok);
    // The same page again is reloaded, not navigated to anew.
    Write(page, "<html><body><p>Two</p></body></html>");
    browser.ShowFile(page);
    ASSERT_TRUE(WaitFor([&] { return loads == 2; }, 60000)) << "the page did not reload";
    EXPECT_TRUE(ok);
}

TEST_F(ThemePreviewRebuildTest, CompileStylesRebuildsAtOnceWithTheUserStylesAndShowsTheSystemPage)
{
    m_engine->NewProject("p");
    m_page.pcStyles()->setCurrentWidget(m_page.findChild<QWidget*>("tsUserStyles"));
    m_page.mmUserStyles()->setPlainText("h1 { color: blue; }");
    m_page.findChild<QPushButton*>("btnCompileUserStyles")->click();
    ASSERT_EQ(m_pages.size(), 1); // no wait for the timer
    EXPECT_EQ(m_engine->Project()->UserStyles(), "h1 { color: blue; }");
    ASSERT_EQ(m_compiled.size(), 1);
    // The user styles go after the theme's SCSS, so they can use its variables and override its
    // rules. The variables line at the start is not part of this check.
    EXPECT_TRUE(m_compiled[0].endsWith("body { color: $hv-text; }\r\n/*BEGIN_USER_STYLES*/\r\n"
                                       "h1 { color: blue; }\r\n/*END_USER_STYLES*/\r\n"))
        << m_compiled[0].toStdString();
    EXPECT_EQ(m_page.pcStyles()->currentWidget()->objectName(), "tsSystemStyles");
    EXPECT_FALSE(m_page.findChild<QPushButton*>("btnCompileUserStyles")->isEnabled());

    // Without user styles the stylesheet is the theme's alone.
    m_page.mmUserStyles()->setPlainText("  ");
    // Blank text counts as no user styles, so no markers are added. Called directly, the handler
    // runs whatever the button's state; click() does nothing on a disabled button.
    m_page.btnCompileUserStylesClick();
    EXPECT_EQ(m_compiled.last(), "$hv-text: ;\r\nbody { color: $hv-text; }");
}
