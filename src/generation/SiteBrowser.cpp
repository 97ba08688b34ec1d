/*
 * Finds the address of a freshly generated site and opens it in the browser. For a web server of
 * the user's own the address is taken from the request; otherwise IIS Express is located, its
 * configuration file is made to exist, a site entry and port are ensured, and the program is
 * started if needed, in that order because each step uses the result of the one before. Waiting is
 * done by polling in a nested event loop, and contact with the browser, the server process and its
 * port goes through replaceable hooks.
 */
#include "generation/SiteBrowser.h"

#include "generation/IISExpressConfig.h"
#include "platform/LocalPorts.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>

namespace brimvale::generation
{

namespace
{

const QString GeneralSection = QStringLiteral("Settings\\General");

// The trailing slash makes a prefix test respect folder borders: "/srv/site/" is no prefix of
// "/srv/site2/", though "/srv/site" is one of "/srv/site2". An empty path becomes "/".
QString WithSlash(QString path)
{
    path.replace('\\', '/');
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

// Waits without freezing the window. Other events are handled meanwhile, so the user can act while
// Browse is still under way.
void Pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Fills in just the hooks left empty, so a test can replace one and keep the others.
SiteBrowser::Hooks WithDefaults(SiteBrowser::Hooks hooks)
{
    if (!hooks.open)
        hooks.open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!hooks.start)
        hooks.start = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
        };
    if (!hooks.served)
        hooks.served = [](int port) {
            return !platform::IsPortFree(QStringLiteral("127.0.0.1"), port);
        };
    return hooks;
}

} // namespace

QString SiteAddressPath(const QString& applicationRoot, const QString& destinationFolder)
{
    const QString root = WithSlash(applicationRoot.trimmed());
    const QString destination = WithSlash(destinationFolder.trimmed());
    QString path;
    // With root "/srv/site" and destination "/srv/site/admin" the first ten characters are cut
    // off, leaving "admin/", which becomes "/admin/" below. Equal paths fail the size test and
    // give "/". The comparison is case-sensitive.
    if (destination.size() > root.size() && destination.startsWith(root))
        path = destination.mid(root.size());
    if (!path.startsWith('/'))
        path.prepend('/');
    return path;
}

QString SiteParameter(const QString& siteName)
{
    const bool bare =
        !siteName.isEmpty() && std::all_of(siteName.begin(), siteName.end(), [](QChar c) {
            // isLetterOrNumber also accepts letters outside ASCII, so the limit of 128 is needed
            // to have such names quoted. Shop_1 stays bare; "My Site" and an empty name get
            // quotes.
            return c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber());
        });
    return QStringLiteral("/site:") + (bare ? siteName : '"' + siteName + '"');
}

QStringList SiteArguments(const QString& siteName)
{
    return {QStringLiteral("/site:") + siteName};
}

SiteBrowser::SiteBrowser(platform::SettingsStore& settings) : SiteBrowser(settings, Hooks{}) {}

SiteBrowser::SiteBrowser(platform::SettingsStore& settings, Hooks hooks)
    : m_settings(settings), m_hooks(WithDefaults(std::move(hooks))),
      m_configPath(DefaultApplicationHostConfig())
{
}

// Checks before the first pause, so a condition that already holds costs no time. At the default
// 500 ms the ten pauses add up to about five seconds, and a last check follows the final pause.
bool SiteBrowser::WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10; ++i) {
        if (condition())
            return true;
        Pause(m_hooks.pollMilliseconds);
    }
    return condition();
}

QString SiteBrowser::FindIISExpress()
{
    const QString stored = m_settings.ReadString(GeneralSection, QStringLiteral("IISExpressPath"));
    QStringList candidates{stored};
    if (!m_programFiles.isEmpty())
        candidates << WithSlash(m_programFiles) + QStringLiteral("IIS Express/iisexpress.exe")
                   << WithSlash(m_programFiles) +
                          QStringLiteral("Microsoft WebMatrix/iisexpress.exe");
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty() || !QFileInfo(candidate).isFile())
            continue;
        // A program found in Program Files is remembered only if nothing was stored. A stored path
        // that names no file is left as it is, and the search runs again next time.
        if (stored.isEmpty())
            m_settings.WriteString(GeneralSection, QStringLiteral("IISExpressPath"), candidate);
        return candidate;
    }
    return {};
}

QUrl SiteBrowser::Browse(const BrowseRequest& request)
{
    QUrl target;
    if (request.webServer == 1) {
        const QString text = request.testingUrl.trimmed();
        // A blank testing address leaves the target empty, so no browser is opened.
        if (!text.isEmpty())
            target = QUrl::fromUserInput(text);
    } else {
        const QString program = FindIISExpress();
        if (program.isEmpty()) {
            ::ShowError(QStringLiteral(
                "IIS Express not found. Please install IIS Express. If it is already installed, "
                "click Tools -> Advanced Settings\r\nand enter the path of iisexpress.exe."));
            return {};
        }
        const QString addressPath =
            SiteAddressPath(request.applicationRoot, request.destinationFolder);

        if (!QFileInfo::exists(m_configPath)) {
            // The first run of IIS Express writes its configuration file.
            QProcess runner;
            runner.setWorkingDirectory(QFileInfo(program).absolutePath());
            runner.start(program, QStringList());
            WaitFor([this] { return QFileInfo::exists(m_configPath); });
            // This instance was needed just for the file. It is ended, with up to three seconds to
            // go, before its QProcess is destroyed; the site itself is started further down
            // through the start hook.
            if (runner.state() != QProcess::NotRunning) {
                runner.kill();
                runner.waitForFinished(3000);
            }
            if (!QFileInfo::exists(m_configPath)) {
                ::ShowError(QDir::toNativeSeparators(m_configPath) + QStringLiteral(" not found."));
                return {};
            }
        }

        IISExpressSiteOptions options;
        options.applicationRoot = request.applicationRoot;
        options.storedPort =
            m_settings.ReadString(GeneralSection, QStringLiteral("IISExpressPort"));
        options.extensionFolder = m_settings.ReadString(
            GeneralSection, QStringLiteral("ExtensionFolder"), QStringLiteral("ext"));
        const IISExpressSite site =
            EnsureIISExpressSite(m_configPath, options, [](const QList<int>& used) {
                return platform::FindFreePort(used);
            });
        if (!site.error.isEmpty()) {
            ::ShowError(site.error);
            return {};
        }
        // The port of the first site created becomes the stored one. A port that the developer has
        // set is never overwritten here.
        if (site.created && options.storedPort.trimmed().isEmpty())
            m_settings.WriteString(GeneralSection, QStringLiteral("IISExpressPort"), site.port);

        const int port = platform::PortNumber(site.port);
        if (port == 0) {
            ::ShowError(QStringLiteral("The IIS Express site \"") + site.name +
                        QStringLiteral("\" has no valid port."));
            return {};
        }
        // Started when nothing serves the site's port (IIS Express may run for other sites) or
        // when its configuration changed; then given five seconds to take the port.
        if (!m_hooks.served(port) || site.changed) {
            // If the start fails there is nothing to wait for. If the port was served already and
            // just the configuration changed, the wait returns at its first check.
            if (m_hooks.start(program, SiteArguments(site.name)))
                WaitFor([&] { return m_hooks.served(port); });
        }
        // Asked again because this point is also reached when nothing had to be started. If the
        // port is still not served, the target stays empty.
        if (m_hooks.served(port))
            target = QUrl(QStringLiteral("http://localhost:") + site.port + addressPath);
    }
    if (target.isValid() && !target.isEmpty())
        m_hooks.open(target);
    return target;
}

} // namespace brimvale::generation
