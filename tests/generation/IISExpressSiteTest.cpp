/*
 * Checks how the site entry for a web folder is found, added or changed in an
 * applicationhost.config, and how a browse request leads to a started program and an opened
 * address. The first fixture edits a configuration in a temporary folder, and the tests read the
 * result back by XPath. The second runs the browser with hooks that record what was opened and
 * started instead of doing it; its start hook listens on the fixture's port, so a test that
 * expects a page to open must set that port before it browses.
 */
#include "generation/IISExpressConfig.h"
#include "generation/SiteBrowser.h"
#include "platform/LocalPorts.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <memory>
#include <vector>

using namespace brimvale;
using namespace brimvale::generation;

namespace
{

// The settings section under which the browser tests store IISExpressPath and IISExpressPort.
const QString General = QStringLiteral("Settings\\General");

// Holds no site element, so the first one added gets id 1. The XML comment and the siteDefaults
// entry are markers: an edit that rebuilt the file rather than changing it would lose them.
const char* const EmptyConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- kept across edits -->
<configuration>
  <system.applicationHost>
    <sites>
      <siteDefaults><logFile directory="x" /></siteDefaults>
    </sites>
  </system.applicationHost>
</configuration>
)";

// Builds one complete site element with a single application and an http binding. Name and root go
// in without XML escaping, so they must not contain characters such as & or <.
QByteArray SiteXml(int id, const QString& name, const QString& root, int port)
{
    // Each arg call fills the lowest marker still left, so the calls must stay in the order name,
    // id, root, port. A name holding "%4" would itself be filled by a later call.
    return QStringLiteral(R"(<site name="%1" id="%2"><application path="/">
<virtualDirectory path="/" physicalPath="%3" /></application><bindings>
<binding protocol="http" bindingInformation="*:%4:localhost" /></bindings></site>)")
        .arg(name)
        .arg(id)
        .arg(root)
        .arg(port)
        .toUtf8();
}

// Creates the parent folders first and replaces an existing file. The failed assertion of a file
// that can't be opened leaves only this helper, not the calling test. The QFile closes on return,
// so the bytes are on disk before the code under test reads them.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened reads as empty, the same as a file without content, so compare
// against expected bytes rather than against an empty result.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts the given sites, in list order, just before the closing sites tag and so after
// siteDefaults. It relies on EmptyConfig holding that tag exactly once, since replace changes
// every occurrence.
QByteArray ConfigWith(const QList<QByteArray>& sites)
{
    QByteArray text = EmptyConfig;
    QByteArray inner;
    for (const QByteArray& site : sites)
        inner += site;
    text.replace("</sites>", inner + "</sites>");
    return text;
}

// A parsed snapshot of a configuration file. It is read once, in the constructor, so a test that
// edits the file again needs a new Doc to see the change.
struct Doc {
    explicit Doc(const QString& path)
    {
        // pugixml takes the path as bytes, hence encodeName. The parse result converts to true
        // only when the whole file was read and parsed, so ok covers a missing file as well as
        // malformed XML.
        ok = bool(doc.load_file(QFile::encodeName(path).constData(),
                                pugi::parse_default | pugi::parse_comments));
    }
    // The expression must select attributes, as in "//site/@name"; a selected element would give
    // an empty string. No match gives an empty list, so comparing with a one-entry list also
    // proves that there is exactly one such attribute.
    QStringList Values(const char* xpath) const
    {
        QStringList out;
        for (const pugi::xpath_node& n : doc.select_nodes(xpath))
            out << QString::fromUtf8(n.attribute().value());
        return out;
    }
    pugi::xml_document doc;
    bool ok = false;
};

// Gives each test its own temporary folder, so the configuration file does not exist until the
// test writes it. Root only names a folder below it and creates nothing.
class IISExpressConfigTest : public ::testing::Test
{
protected:
    QString Config() const { return m_dir.filePath("applicationhost.config"); }
    QString Root(const QString& name) const { return m_dir.filePath(name); }
    IISExpressSite Ensure(const QString& root, const QString& storedPort = {},
                          QString freePort = QStringLiteral("50000"))
    {
        IISExpressSiteOptions options;
        options.applicationRoot = root;
        options.storedPort = storedPort;
        return EnsureIISExpressSite(Config(), options, [&](const QList<int>& used) {
            m_asked.push_back(used);
            return freePort;
        });
    }

    QTemporaryDir m_dir;
    // One entry for each time a free port was asked for, holding the ports reported as used. Empty
    // means that the site or the stored port settled the matter without a search.
    std::vector<QList<int>> m_asked;
};

} // namespace

TEST(IISExpressTexts, BindingsSiteParametersAndAddressPaths)
{
    // The port is the part between the two colons, and the address before it may be missing. A
    // part that is not a number gives an empty string rather than an error.
    EXPECT_EQ(BindingPort("*:50123:localhost"), "50123");
    EXPECT_EQ(BindingPort(":8080:"), "8080");
    EXPECT_EQ(BindingPort("*:abc:localhost"), "");
    EXPECT_EQ(BindingInformation("50001"), "*:50001:localhost");

    // Letters, digits and the underscore stay bare, while a blank or a hyphen makes the command
    // line text quoted. SiteArguments adds no quotes, because each list entry already reaches the
    // program as one argument.
    EXPECT_EQ(SiteParameter("WebSite3"), "/site:WebSite3");
    EXPECT_EQ(SiteParameter("My_Site"), "/site:My_Site");
    EXPECT_EQ(SiteParameter("My Site"), "/site:\"My Site\"");
    EXPECT_EQ(SiteParameter("my-site"), "/site:\"my-site\"");
    EXPECT_EQ(SiteArguments("My Site"), QStringList{"/site:My Site"});

    struct Case {
        const char* root;
        const char* destination;
        const char* path;
    };
    // The address is what remains of the destination below the root, after blanks and trailing
    // slashes are dropped: "/w/site/a/b/" under " /w/site " gives "/a/b/". "/w/siteX" shares the
    // text of "/w/site" but is another folder, so like any destination outside the root it falls
    // back to "/".
    for (const Case& c :
         {Case{"/w/site", "/w/site", "/"}, Case{"/w/site/", "/w/site/admin", "/admin/"},
          Case{" /w/site ", "/w/site/a/b/", "/a/b/"}, Case{"/w/site", "/w/other", "/"},
          Case{"/w/site", "/w/siteX", "/"}, Case{"C:\\w\\site", "C:\\w\\site\\admin", "/admin/"}})
        EXPECT_EQ(SiteAddressPath(c.root, c.destination), c.path) << c.root << " " << c.destination;
}

TEST(LocalPorts, ABoundPortIsNotFreeAndIsSkipped)
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, so the test does not depend on a fixed number
    // being available.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int taken = server.serverPort();
    EXPECT_FALSE(platform::IsPortFree("127.0.0.1", taken));
    // An address that can't be parsed counts as not free, so a caller never takes such a port.
    EXPECT_FALSE(platform::IsPortFree("not an address", 50000));
    // The first free one of a range that starts at the taken port; used ports are skipped.
    const QString next = platform::FindFreePort({}, taken, taken + 20);
    ASSERT_FALSE(next.isEmpty());
    EXPECT_GT(next.toInt(), taken);
    // Listing the port just found as used pushes the search beyond it, although nothing listens
    // there.
    const QString after = platform::FindFreePort({next.toInt()}, taken, taken + 20);
    EXPECT_GT(after.toInt(), next.toInt());
    // The range holds only the taken port, so the search ends with an empty string.
    EXPECT_EQ(platform::FindFreePort({}, taken, taken), "");
    server.close();
    EXPECT_TRUE(platform::IsPortFree("127.0.0.1", taken));

    EXPECT_EQ(platform::PortNumber("50000"), 50000);
    EXPECT_EQ(platform::PortNumber(" 80 "), 80);
    // Zero stands for "no valid port". Text that merely starts with digits, such as "12a" or
    // "1e3", is refused whole rather than cut to its leading number, while surrounding blanks, as
    // in " 80 ", are accepted.
    for (const char* bad : {"", "0", "65536", "12a", "-5", "1e3"})
        EXPECT_EQ(platform::PortNumber(bad), 0) << bad;
}

TEST_F(IISExpressConfigTest, FirstSiteIsAddedOnAFreePortAndTheFileKeepsTheRest)
{
    Write(Config(), EmptyConfig);
    // The trailing slash must not reach the file: physicalPath is expected below without it, so
    // that later lookups by folder can match.
    const IISExpressSite site = Ensure(Root("shop") + "/");
    ASSERT_TRUE(site.error.isEmpty()) << site.error.toStdString();
    EXPECT_TRUE(site.created);
    EXPECT_TRUE(site.changed);
    // The name is built from the new id, which is 1 in a configuration without sites.
    EXPECT_EQ(site.name, "WebSite1");
    EXPECT_EQ(site.port, "50000");

    Doc doc(Config());
    ASSERT_TRUE(doc.ok);
    EXPECT_EQ(doc.Values("/configuration/system.applicationHost/sites/site/@id"), QStringList{"1"});
    EXPECT_EQ(doc.Values("//site/@name"), QStringList{"WebSite1"});
    EXPECT_EQ(doc.Values("//site/application/@path"), QStringList{"/"});
    EXPECT_EQ(doc.Values("//site/application/virtualDirectory/@path"), QStringList{"/"});
    EXPECT_EQ(doc.Values("//site/application/virtualDirectory/@physicalPath"),
              QStringList{Root("shop")});
    EXPECT_EQ(doc.Values("//site/bindings/binding/@protocol"), QStringList{"http"});
    EXPECT_EQ(doc.Values("//site/bindings/binding/@bindingInformation"),
              QStringList{"*:50000:localhost"});
    // The comment and the site defaults are still there.
    EXPECT_TRUE(Read(Config()).contains("kept across edits"));
    EXPECT_EQ(doc.Values("//siteDefaults/logFile/@directory"), QStringList{"x"});
}

TEST_F(IISExpressConfigTest, SecondBrowseReusesTheSiteWithoutWriting)
{
    Write(Config(), ConfigWith({SiteXml(4, "Shop", Root("shop"), 50007)}));
    const QByteArray before = Read(Config());
    // Blanks and a trailing slash around the root must still match the stored physicalPath;
    // otherwise a second site for the same folder would be added.
    const IISExpressSite site = Ensure(" " + Root("shop") + "/ ");
    EXPECT_TRUE(site.error.isEmpty());
    EXPECT_FALSE(site.created);
    EXPECT_FALSE(site.changed);
    EXPECT_EQ(site.name, "Shop");
    EXPECT_EQ(site.port, "50007");
    // Compared byte for byte, because a file saved again could hold the same data in another
    // layout.
    EXPECT_EQ(Read(Config()), before);
    EXPECT_TRUE(m_asked.empty());
}

TEST_F(IISExpressConfigTest, NewSiteTakesTheNextIdAndAvoidsUsedPorts)
{
    Write(Config(),
          ConfigWith({SiteXml(3, "A", Root("a"), 50000), SiteXml(7, "B", Root("b"), 50001)}));
    // The stored port is taken by site A: the new site asks for a free one instead.
    const IISExpressSite site = Ensure(Root("c"), "50000", "50002");
    ASSERT_TRUE(site.error.isEmpty());
    // The new id is one above the highest, 7 + 1 = 8; the free numbers below 7 are not filled.
    EXPECT_EQ(site.name, "WebSite8");
    EXPECT_EQ(site.port, "50002");
    ASSERT_EQ(m_asked.size(), 1u);
    // The search is handed the ports of all the sites already in the file, so it can avoid them
    // even when nothing is listening on them yet.
    EXPECT_EQ(m_asked[0], (QList<int>{50000, 50001}));

    // A stored port nobody uses is taken as it is.
    const IISExpressSite d = Ensure(Root("d"), "51000");
    EXPECT_EQ(d.port, "51000");
    EXPECT_EQ(d.name, "WebSite9");
    // Still one entry: the stored port 51000 was used by no site, so the second call made no
    // search.
    EXPECT_EQ(m_asked.size(), 1u);
}

TEST_F(IISExpressConfigTest, StoredPortIsAppliedToTheSiteOnlyWhenNoOtherSiteUsesIt)
{
    Write(Config(),
          ConfigWith({SiteXml(1, "A", Root("a"), 50000), SiteXml(2, "B", Root("b"), 50001)}));
    // Site B would share the port of site A: it keeps its own.
    IISExpressSite b = Ensure(Root("b"), "50000");
    EXPECT_EQ(b.port, "50001");
    EXPECT_FALSE(b.changed);
    // A port nobody uses rewrites the binding.
    b = Ensure(Root("b"), "50555");
    EXPECT_EQ(b.port, "50555");
    EXPECT_TRUE(b.changed);
    // Loaded after both calls, since Doc does not follow the file. Site B moved from 50001 to
    // 50555 while site A kept 50000, which shows that only the matching site's binding is
    // rewritten.
    Doc doc(Config());
    EXPECT_EQ(doc.Values("//site[@name='B']/bindings/binding/@bindingInformation"),
              QStringList{"*:50555:localhost"});
    EXPECT_EQ(doc.Values("//site[@name='A']/bindings/binding/@bindingInformation"),
              QStringList{"*:50000:localhost"});
}

TEST_F(IISExpressConfigTest, ExtensionFolderWithWebConfigGetsItsApplicationAndPool)
{
    Write(Config(), ConfigWith({SiteXml(1, "A", Root("a"), 50000)}));
    // The web.config is what makes the subfolder count as an application of its own; writing it
    // also creates the site's folder.
    Write(Root("a") + "/ext/web.config", "<configuration/>");
    IISExpressSite site = Ensure(Root("a"));
    // The site itself was already there, so changed is set here by the added application alone.
    EXPECT_TRUE(site.changed);
    Doc doc(Config());
    EXPECT_EQ(doc.Values("//site/application[2]/@path"), QStringList{"/ext"});
    EXPECT_EQ(doc.Values("//site/application[2]/@applicationPool"),
              QStringList{"Clr2IntegratedAppPool"});
    EXPECT_EQ(doc.Values("//site/application[2]/virtualDirectory/@physicalPath"),
              QStringList{Root("a") + "/ext"});
    // Inserted before the bindings.
    EXPECT_EQ(QString(doc.doc.select_node("//site/application[2]").node().next_sibling().name()),
              "bindings");

    // Nothing new the next time; a request validation mode switches the pool to CLR 4.
    EXPECT_FALSE(Ensure(Root("a")).changed);
    Write(
        Root("a") + "/ext/web.config",
        R"(<configuration><system.web><httpRuntime requestValidationMode="2.0"/></system.web></configuration>)");
    // The application exists by now, so the change is to its pool only. The count of two paths
    // below proves that the entry was updated and no third application was added.
    EXPECT_TRUE(Ensure(Root("a")).changed);
    Doc again(Config());
    EXPECT_EQ(again.Values("//site/application[@path='/ext']/@applicationPool"),
              QStringList{"Clr4IntegratedAppPool"});
    EXPECT_EQ(again.Values("//site/application/@path").size(), 2);
}

TEST_F(IISExpressConfigTest, BadFilesAreReportedAndNotOverwritten)
{
    // Three ways to fail are covered: text that isn't XML, sound XML without a sites element, and
    // a good file for which no port can be found. In each case the file must keep its exact bytes,
    // because it may hold other sites.
    Write(Config(), "this is <not xml");
    IISExpressSite site = Ensure(Root("a"));
    EXPECT_TRUE(site.error.contains("is not a valid configuration file"))
        << site.error.toStdString();
    EXPECT_EQ(Read(Config()), "this is <not xml");

    Write(Config(), "<configuration/>");
    site = Ensure(Root("a"));
    EXPECT_TRUE(site.error.contains("holds no list of sites"));
    EXPECT_EQ(Read(Config()), "<configuration/>");

    Write(Config(), EmptyConfig);
    site = Ensure(Root("a"), {}, QString());
    EXPECT_EQ(site.error, "Failed to find a free port for IIS Express. Please click Tools -> "
                          "Advanced Settings and enter an available port on your PC.");
    EXPECT_EQ(Read(Config()), EmptyConfig);
}

namespace
{

// A browse run with a fake IIS Express: "starting" it opens a listener on the site's port.
class SiteBrowserTest : public ::testing::Test
{
protected:
    // The program is an empty file: it only has to exist to be found, as the start hook never runs
    // it. Tests that need it must still store its path as IISExpressPath.
    void SetUp() override
    {
        m_settings = std::make_unique<platform::SettingsStore>(m_dir.filePath("settings.ini"));
        m_program = m_dir.filePath("iisexpress.exe");
        Write(m_program, "");
    }

    // The hooks read m_port when they run, not when they are made, so a test may set it after this
    // call but before Browse. serveOnStart is captured by copy because the hooks outlive this
    // function.
    SiteBrowser Browser(bool serveOnStart = true, int pollMilliseconds = 10)
    {
        SiteBrowser::Hooks hooks;
        hooks.open = [this](const QUrl& url) { m_opened << url; };
        hooks.start = [this, serveOnStart](const QString& program, const QStringList& args) {
            // Arguments are joined with '|' so that one argument holding a blank, "/site:My Site",
            // can be told apart from two arguments.
            m_started << program + " " + args.join('|');
            if (serveOnStart) {
                auto server = std::make_unique<QTcpServer>();
                server->listen(QHostAddress::LocalHost, quint16(m_port));
                // The listener has to outlive the hook: as a local it would close on return, and
                // the port would look unserved to the polling that follows.
                m_servers.push_back(std::move(server));
            }
            // Reports success even when nothing listens, which plays a program that starts but
            // never serves its site.
            return true;
        };
        hooks.pollMilliseconds = pollMilliseconds;
        SiteBrowser browser(*m_settings, hooks);
        browser.SetConfigPath(m_dir.filePath("IISExpress/config/applicationhost.config"));
        return browser;
    }

    // A port of the system's ephemeral range that nothing serves, stored as IISExpressPort, so
    // tests running side by side do not meet on the first free port from 50000.
    void StoreOwnPort()
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        // The number is read before the close, since a server that isn't listening reports port 0.
        // The close then frees the port for the start hook.
        m_port = probe.serverPort();
        probe.close();
        m_settings->WriteString(General, "IISExpressPort", QString::number(m_port));
    }

    // Without a destination the request is for the application root itself, so the expected
    // address path is "/".
    BrowseRequest Request(const QString& destination = {}) const
    {
        BrowseRequest request;
        request.applicationRoot = m_dir.filePath("site");
        request.destinationFolder = destination.isEmpty() ? request.applicationRoot : destination;
        return request;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::SettingsStore> m_settings;
    QString m_program;
    int m_port = 0;
    QStringList m_started;
    QList<QUrl> m_opened;
    std::vector<std::unique_ptr<QTcpServer>> m_servers;
    RecordingMessageService m_messages;
    // Declared after m_messages so that it is built once the recorder exists and is destroyed
    // before it.
    ScopedMessageService m_scope{m_messages};
};

} // namespace

TEST_F(SiteBrowserTest, OtherServerOpensTheTestingAddressOrNothing)
{
    SiteBrowser browser = Browser();
    BrowseRequest request = Request();
    // With this value the browser uses testingUrl, trimmed, and leaves IIS Express alone. Blank
    // text opens nothing and shows no message, so m_opened keeps the single entry of the first
    // call.
    request.webServer = 1;
    request.testingUrl = "  http://intranet.test/shop/  ";
    EXPECT_EQ(browser.Browse(request), QUrl("http://intranet.test/shop/"));
    request.testingUrl = "   ";
    EXPECT_TRUE(browser.Browse(request).isEmpty());
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl("http://intranet.test/shop/")}));
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(SiteBrowserTest, MissingIISExpressShowsItsMessage)
{
    SiteBrowser browser = Browser();
    // A stored path that leads to no file ends in the message; the browse stops before anything is
    // opened.
    m_settings->WriteString(General, "IISExpressPath", m_dir.filePath("nowhere/iisexpress.exe"));
    EXPECT_TRUE(browser.Browse(Request()).isEmpty());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "IIS Express not found. Please install IIS Express. If it is already installed, "
              "click Tools -> Advanced Settings\r\nand enter the path of iisexpress.exe.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_TRUE(m_opened.isEmpty());

    // Found under the Program Files folder: the path is stored when none was.
    m_settings->WriteString(General, "IISExpressPath", "");
    Write(m_dir.filePath("pf/IIS Express/iisexpress.exe"), "");
    // Points the lookup at the test's own folder. With an empty stored path the program is found
    // in "IIS Express" below it, and the setting is filled for the next time.
    browser.SetProgramFilesFolder(m_dir.filePath("pf"));
    EXPECT_EQ(browser.FindIISExpress(), m_dir.filePath("pf/IIS Express/iisexpress.exe"));
    EXPECT_EQ(m_settings->ReadString(General, "IISExpressPath"),
              m_dir.filePath("pf/IIS Express/iisexpress.exe"));
}

TEST_F(SiteBrowserTest, FirstBrowseCreatesTheSiteStoresThePortStartsAndOpens)
{
    m_settings->WriteString(General, "IISExpressPath", m_program);
    const QString configPath = m_dir.filePath("IISExpress/config/applicationhost.config");
    Write(configPath, EmptyConfig);
    SiteBrowser browser = Browser();
    // The port the site will get: the first free one from 50000.
    m_port = platform::FindFreePort({}).toInt();
    // The destination is the admin folder below the root, so the address ends in "/admin/" while
    // the site is still created for the root.
    const QUrl opened = browser.Browse(Request(m_dir.filePath("site/admin")));
    EXPECT_EQ(opened, QUrl(QString("http://localhost:%1/admin/").arg(m_port)));
    EXPECT_EQ(m_opened, QList<QUrl>{opened});
    EXPECT_EQ(m_started, QStringList{m_program + " /site:WebSite1"});
    EXPECT_EQ(m_settings->ReadString(General, "IISExpressPort"), QString::number(m_port));
    EXPECT_EQ(m_messages.count(), 0);

    // Again: IIS Express serves the site's port and nothing changed, so it is not started again.
    EXPECT_EQ(browser.Browse(Request()), QUrl(QString("http://localhost:%1/").arg(m_port)));
    EXPECT_EQ(m_started.size(), 1);
}

TEST_F(SiteBrowserTest, StartedWhenAnotherSiteIsServedButNotThisOne)
{
    m_settings->WriteString(General, "IISExpressPath", m_program);
    // Stays open during the whole test, so a check that was content with any served site would
    // wrongly skip the start. The port of the second server is only borrowed and then freed for
    // the start hook.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    QTcpServer mine;
    ASSERT_TRUE(mine.listen(QHostAddress::LocalHost, 0));
    m_port = mine.serverPort();
    mine.close();
    const QString configPath = m_dir.filePath("IISExpress/config/applicationhost.config");
    Write(configPath, ConfigWith({SiteXml(1, "Other", m_dir.filePath("other"), other.serverPort()),
                                  SiteXml(2, "My Site", m_dir.filePath("site"), m_port)}));
    SiteBrowser browser = Browser();
    EXPECT_EQ(browser.Browse(Request()), QUrl(QString("http://localhost:%1/").arg(m_port)));
    EXPECT_EQ(m_started, QStringList{m_program + " /site:My Site"});
}

TEST_F(SiteBrowserTest, NothingIsOpenedWhenIISExpressNeverServesThePort)
{
    m_settings->WriteString(General, "IISExpressPath", m_program);
    Write(m_dir.filePath("IISExpress/config/applicationhost.config"), EmptyConfig);
    StoreOwnPort();
    // The start is reported as successful but no listener appears, so the wait for the port runs
    // out. The program was started once, and the browse ends without an address and without a
    // message.
    SiteBrowser browser = Browser(false);
    EXPECT_TRUE(browser.Browse(Request()).isEmpty());
    EXPECT_EQ(m_started.size(), 1);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(SiteBrowserTest, MissingConfigurationIsCreatedByAFirstRunOrReported)
{
    // A program that writes the configuration file when it runs, as IIS Express does.
    const QString configPath = m_dir.filePath("IISExpress/config/applicationhost.config");
    const QString script = m_dir.filePath("fake-iisexpress.sh");
    // The script writes to a .tmp file and renames it, so a waiting reader never sees half a
    // configuration. The quoted 'EOF' stops the shell from expanding the text, and EmptyConfig's
    // final line break puts the closing EOF on its own line. The sleep keeps the program running
    // after the file is there.
    Write(script, QStringLiteral("#!/bin/sh\nmkdir -p '%1'\ncat > '%2.tmp' <<'EOF'\n%3EOF\n"
                                 "mv '%2.tmp' '%2'\nsleep 30\n")
                      .arg(QFileInfo(configPath).absolutePath(), configPath, EmptyConfig)
                      .toUtf8());
    // The owner's execute right is needed because this script really runs: the start hook only
    // records, so nothing else could create the configuration.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    m_settings->WriteString(General, "IISExpressPath", script);
    // A real program is waited for: on a busy machine the script needs more than the ten short
    // polls of the other cases.
    SiteBrowser browser = Browser(true, 200);
    StoreOwnPort();
    EXPECT_FALSE(browser.Browse(Request()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(configPath));
    EXPECT_EQ(m_messages.count(), 0);

    // A program that never writes it: "<path> not found.".
    QFile::remove(configPath);
    // This program ends at once without writing anything, so the wait for the file must give up
    // and name the missing path.
    Write(m_program, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    m_settings->WriteString(General, "IISExpressPath", m_program);
    EXPECT_TRUE(browser.Browse(Request()).isEmpty());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, QDir::toNativeSeparators(configPath) + " not found.");
}

TEST_F(SiteBrowserTest, BrokenConfigurationIsAnErrorBox)
{
    m_settings->WriteString(General, "IISExpressPath", m_program);
    const QString configPath = m_dir.filePath("IISExpress/config/applicationhost.config");
    Write(configPath, "<configuration><oops>");
    SiteBrowser browser = Browser();
    EXPECT_TRUE(browser.Browse(Request()).isEmpty());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.contains("is not a valid configuration file"));
    EXPECT_EQ(Read(configPath), "<configuration><oops>");
    // The configuration is checked before the program is started, so a file that can't be parsed
    // leads to one message and no start.
    EXPECT_TRUE(m_started.isEmpty());
}
