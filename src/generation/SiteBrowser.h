#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::generation
{

// The address path of the destination on the site of the application root: "/" for the root
// itself (or a destination that is not below it), "/admin/" for a folder admin directly below.
// Both paths are compared as typed, with a trailing separator and "\" read as "/".
QString SiteAddressPath(const QString& applicationRoot, const QString& destinationFolder);

// The parameter that names the site on IIS Express's command line: "/site:" and the name, in
// double quotes unless it holds only letters, digits and underscores.
// (The command-line text; a started program gets SiteArguments, one argument per item, which
// needs no quotes.)
QString SiteParameter(const QString& siteName);
QStringList SiteArguments(const QString& siteName);

// What the browse step needs of the Generate page.
struct BrowseRequest {
    int webServer = 0; // 0 "IIS Express", 1 "Other"
    QString testingUrl;
    QString applicationRoot;
    QString destinationFolder;
};

// Opens the generated site after a clean run: the testing address for the web server "Other";
// for "IIS Express" a site of the application root in the developer's configuration, IIS
// Express started for it when nothing serves its port yet (or its configuration changed), and
// the destination's address on that port. Every failure ends in an error box and no browser.
//
// The outside world goes through the hooks, so tests replace the browser and the processes.
class SiteBrowser
{
public:
    struct Hooks {
        // Opens an address in the default browser (default: QDesktopServices::openUrl).
        std::function<void(const QUrl&)> open;
        // Starts a program that keeps running after us (default: QProcess::startDetached).
        std::function<bool(const QString& program, const QStringList& arguments)> start;
        // Whether something serves the local port (default: it cannot be bound on 127.0.0.1).
        std::function<bool(int port)> served;
        // How long each of the ten waits for the configuration file and the server lasts.
        int pollMilliseconds = 500;
    };

    explicit SiteBrowser(platform::SettingsStore& settings);
    SiteBrowser(platform::SettingsStore& settings, Hooks hooks);

    // Default: DefaultApplicationHostConfig().
    void SetConfigPath(const QString& path) { m_configPath = path; }
    const QString& ConfigPath() const { return m_configPath; }
    // The Program Files folder searched for IIS Express when the stored path names no file;
    // empty (as on a machine without one): only the stored path counts.
    void SetProgramFilesFolder(const QString& folder) { m_programFiles = folder; }

    // The browse step; returns the address it opened (empty when none).
    QUrl Browse(const BrowseRequest& request);

    // The IIS Express program: the stored path, else the Program Files candidates; empty when
    // none exists. An empty stored path receives the program found.
    QString FindIISExpress();

private:
    bool WaitFor(const std::function<bool()>& condition);

    platform::SettingsStore& m_settings;
    Hooks m_hooks;
    QString m_configPath;
    QString m_programFiles;
};

} // namespace brimvale::generation
