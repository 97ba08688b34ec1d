#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace brimvale::generation
{

// The developer's IIS Express configuration: <documents>/IISExpress/config/applicationhost.config.
QString DefaultApplicationHostConfig();

// The first number between two colons of a binding's "bindingInformation" ("*:50001:localhost"
// gives "50001"); empty when there is none.
QString BindingPort(const QString& bindingInformation);
// "*:" + port + ":localhost".
QString BindingInformation(const QString& port);

// The application root as the configuration holds it: trimmed, without its trailing "/" or "\".
QString SitePhysicalPath(const QString& applicationRoot);

// What a site for an application root needs.
struct IISExpressSiteOptions {
    QString applicationRoot;                         // as typed on the Generate page
    QString storedPort;                              // the stored IISExpressPort; empty: none
    QString extensionFolder = QStringLiteral("ext"); // the stored ExtensionFolder
};

// The outcome of EnsureIISExpressSite.
struct IISExpressSite {
    QString error;        // not empty: the step failed and the file was not written
    QString name;         // the site's "name"
    QString port;         // the port it is bound to
    bool created = false; // a new site was added
    bool changed = false; // the file was changed and saved
};

// Makes sure the configuration file holds a site whose root application's virtual directory is
// the application root, bound to a local port, with an application for the extension folder
// when that folder has a web.config; saves the file (atomically) when something changed.
//
// An existing site keeps its port unless a stored port differs and no other site of the file
// uses it (two sites never share one port). A new site takes the stored port unless another
// site uses it, else findFreePort(used ports); an empty answer is the "no free port" error.
// A file that is not XML, or has no sites list, is an error and is left as it is.
IISExpressSite EnsureIISExpressSite(const QString& configPath, const IISExpressSiteOptions& options,
                                    const std::function<QString(const QList<int>&)>& findFreePort);

} // namespace brimvale::generation
