/*
 * Finds or adds the IIS Express site of an application root in the configuration XML.
 * EnsureIISExpressSite loads the file into a pugixml tree, looks the site up by its physical path,
 * settles its port, then lets UpdateExtensionApplication add or correct the extension folder's
 * application. All edits stay in memory until one save at the end, so an error found earlier
 * leaves the file untouched. The port search is passed in by the caller, which receives the ports
 * already taken.
 */
#include "generation/IISExpressConfig.h"

#include "platform/LocalPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <pugixml.hpp>

#include <sstream>

namespace brimvale::generation
{

namespace
{

const char* const SitesPath = "/configuration/system.applicationHost/sites";
// The default options drop the declaration, comments, processing instructions and doctype. The
// whole document is written back on save, so without these flags they would vanish from the user's
// file.
const unsigned ParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                              pugi::parse_pi | pugi::parse_doctype;

QString Attr(const pugi::xml_node& node, const char* name)
{
    // pugixml answers an empty text for a missing node or attribute, so callers can chain lookups
    // without testing each step.
    return QString::fromUtf8(node.attribute(name).value());
}

// The node is a handle passed by value; setting the attribute still changes the document's tree.
void SetAttr(pugi::xml_node node, const char* name, const QString& value)
{
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr)
        attr = node.append_attribute(name);
    attr.set_value(value.toUtf8().constData());
}

QString SitePort(const pugi::xml_node& site)
{
    // Only the site's first binding counts; a site without one gives an empty port.
    return BindingPort(Attr(site.select_node("./bindings/binding").node(), "bindingInformation"));
}

QString RequestValidationPool(const QString& webConfig)
{
    pugi::xml_document doc;
    if (!doc.load_file(QFile::encodeName(webConfig).constData()))
        return QStringLiteral("Clr2IntegratedAppPool");
    const pugi::xml_node runtime = doc.select_node("/configuration/system.web/httpRuntime").node();
    // Any non-empty requestValidationMode selects the Clr4 pool. A missing httpRuntime element and
    // a file that does not load both end in the Clr2 pool.
    return runtime && !Attr(runtime, "requestValidationMode").isEmpty()
               ? QStringLiteral("Clr4IntegratedAppPool")
               : QStringLiteral("Clr2IntegratedAppPool");
}

// Adds or updates the extension folder's application of the site; true when it changed.
bool UpdateExtensionApplication(pugi::xml_node site, const QString& physicalPath,
                                const QString& extensionFolder)
{
    // For "C:/app" and "ext" the application path is "/ext", the folder "C:/app/ext" and the file
    // looked for "C:/app/ext/web.config".
    const QString appPath = '/' + extensionFolder;
    const QString folder = physicalPath + appPath;
    const QString webConfig = folder + QStringLiteral("/web.config");
    // Without a web.config nothing is added, and an application already listed is left as it is.
    if (!QFileInfo(webConfig).isFile())
        return false;
    bool changed = false;
    pugi::xml_node application;
    for (const pugi::xpath_node& candidate : site.select_nodes("./application")) {
        const pugi::xml_node node = candidate.node();
        // Path and folder must both match exactly; an "/ext" application that points elsewhere is
        // not reused.
        if (Attr(node, "path") == appPath &&
            Attr(node.child("virtualDirectory"), "physicalPath") == folder) {
            application = node;
            break;
        }
    }
    if (!application) {
        // Placed ahead of the bindings but behind the applications before them. In a site built by
        // EnsureIISExpressSite the root application therefore stays first, and the site lookup
        // depends on that.
        const pugi::xml_node bindings = site.child("bindings");
        application = bindings ? site.insert_child_before("application", bindings)
                               : site.append_child("application");
        SetAttr(application, "path", appPath);
        SetAttr(application, "applicationPool", QStringLiteral("Clr2IntegratedAppPool"));
        pugi::xml_node directory = application.append_child("virtualDirectory");
        SetAttr(directory, "path", QStringLiteral("/"));
        SetAttr(directory, "physicalPath", folder);
        changed = true;
    }
    const QString pool = RequestValidationPool(webConfig);
    // Applies to found and new applications alike, so the pool follows a later change of
    // web.config; an equal pool does not cause a save.
    if (Attr(application, "applicationPool") != pool) {
        SetAttr(application, "applicationPool", pool);
        changed = true;
    }
    return changed;
}

QString SaveDocument(const pugi::xml_document& doc, const QString& path)
{
    // The text is complete in memory before the file is opened, which lets the write be checked
    // against its full size.
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = text.str();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write keeps the previous configuration.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !out.commit())
        return QStringLiteral("Failed to write ") + QDir::toNativeSeparators(path) +
               QStringLiteral(": ") + out.errorString();
    return {};
}

} // namespace

QString DefaultApplicationHostConfig()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/IISExpress/config/applicationhost.config");
}

QString BindingPort(const QString& bindingInformation)
{
    // Both colons are required: "*:8080" gives no port.
    static const QRegularExpression port(QStringLiteral(":(\\d+):"));
    const QRegularExpressionMatch match = port.match(bindingInformation);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString BindingInformation(const QString& port)
{
    return QStringLiteral("*:") + port + QStringLiteral(":localhost");
}

QString SitePhysicalPath(const QString& applicationRoot)
{
    QString path = applicationRoot.trimmed();
    // The length test keeps a lone "/" from becoming empty. One separator at most is removed.
    if (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\')))
        path.chop(1);
    return path;
}

IISExpressSite EnsureIISExpressSite(const QString& configPath, const IISExpressSiteOptions& options,
                                    const std::function<QString(const QList<int>&)>& findFreePort)
{
    IISExpressSite result;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_file(QFile::encodeName(configPath).constData(), ParseOptions);
    // A missing or unreadable file ends here too, not only malformed XML.
    if (!parsed) {
        result.error = QDir::toNativeSeparators(configPath) +
                       QStringLiteral(" is not a valid configuration file: ") +
                       QString::fromUtf8(parsed.description());
        return result;
    }
    pugi::xml_node sites = doc.select_node(SitesPath).node();
    if (!sites) {
        result.error =
            QDir::toNativeSeparators(configPath) + QStringLiteral(" holds no list of sites.");
        return result;
    }

    const QString physicalPath = SitePhysicalPath(options.applicationRoot);
    // A stored text for which PortNumber gives 0 is treated as no stored port, so toInt() below
    // works on an accepted number.
    const QString storedPort =
        platform::PortNumber(options.storedPort) ? options.storedPort.trimmed() : QString();
    // Collected before a site is added, so the port and id searches below see just the sites the
    // file came with.
    const pugi::xpath_node_set all = sites.select_nodes("./site");

    pugi::xml_node site;
    for (const pugi::xpath_node& candidate : all) {
        // The first virtual directory in the site stands for its root, and the first site that
        // matches wins.
        if (Attr(candidate.node().select_node("./application/virtualDirectory").node(),
                 "physicalPath") == physicalPath) {
            site = candidate.node();
            break;
        }
    }
    // The ports of every site but `except`.
    auto usedPorts = [&](const pugi::xml_node& except) {
        // Sites without a usable port add nothing to the list.
        QList<int> used;
        for (const pugi::xpath_node& other : all)
            if (other.node() != except)
                if (const int port = platform::PortNumber(SitePort(other.node())))
                    used << port;
        return used;
    };

    if (site) {
        result.name = Attr(site, "name");
        result.port = SitePort(site);
        // With the site on 50001 and 50002 stored, the site moves to 50002; if another site holds
        // 50002, it silently stays on 50001.
        if (!storedPort.isEmpty() && storedPort != result.port &&
            !usedPorts(site).contains(storedPort.toInt())) {
            pugi::xml_node binding = site.select_node("./bindings/binding").node();
            if (!binding) {
                pugi::xml_node bindings = site.child("bindings");
                if (!bindings)
                    bindings = site.append_child("bindings");
                binding = bindings.append_child("binding");
                SetAttr(binding, "protocol", QStringLiteral("http"));
            }
            // Replaces the whole value, so a different host name in the old binding becomes
            // "localhost".
            SetAttr(binding, "bindingInformation", BindingInformation(storedPort));
            result.port = storedPort;
            result.changed = true;
        }
    } else {
        // A null node equals none of the sites, so no port is left out.
        const QList<int> used = usedPorts(pugi::xml_node());
        int highestId = 0;
        // Ids 1, 2 and 7 give the new site id 8 and the name "WebSite8". An id that is not a
        // number counts as 0, and an empty list starts at 1.
        for (const pugi::xpath_node& other : all)
            highestId = qMax(highestId, Attr(other.node(), "id").trimmed().toInt());
        QString port = storedPort;
        if (port.isEmpty() || used.contains(port.toInt()))
            port = findFreePort(used);
        // Tested before any node is appended, so giving up here leaves nothing half built.
        if (port.isEmpty()) {
            result.error = QStringLiteral(
                "Failed to find a free port for IIS Express. Please click Tools -> Advanced "
                "Settings and enter an available port on your PC.");
            return result;
        }
        const int id = highestId + 1;
        site = sites.append_child("site");
        SetAttr(site, "id", QString::number(id));
        SetAttr(site, "name", QStringLiteral("WebSite") + QString::number(id));
        pugi::xml_node application = site.append_child("application");
        SetAttr(application, "path", QStringLiteral("/"));
        pugi::xml_node directory = application.append_child("virtualDirectory");
        SetAttr(directory, "path", QStringLiteral("/"));
        SetAttr(directory, "physicalPath", physicalPath);
        pugi::xml_node binding = site.append_child("bindings").append_child("binding");
        SetAttr(binding, "protocol", QStringLiteral("http"));
        SetAttr(binding, "bindingInformation", BindingInformation(port));
        result.name = Attr(site, "name");
        result.port = port;
        result.created = true;
        result.changed = true;
    }

    const QString extension =
        options.extensionFolder.isEmpty() ? QStringLiteral("ext") : options.extensionFolder;
    // Needs the site from either branch above and must precede the save, so that all edits go out
    // in one write.
    if (UpdateExtensionApplication(site, physicalPath, extension))
        result.changed = true;

    if (result.changed) {
        const QString error = SaveDocument(doc, configPath);
        if (!error.isEmpty()) {
            result.error = error;
            // The edits never reached the file, so they are not reported as a change; name and
            // port remain filled, and callers have to look at error first.
            result.changed = false;
        }
    }
    return result;
}

} // namespace brimvale::generation
