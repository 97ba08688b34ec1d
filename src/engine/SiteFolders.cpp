/*
 * Turns folder settings written in mixed styles into clean forward-slash paths and decides whether
 * they lie inside a root. ResolveConfiguredFolder is the core: SiteFolderBelowRoot runs it against
 * a made-up root to get a relative folder, and ProjectKeptPaths runs it against the project's real
 * folders to list the paths to keep. The work is on path text, so the folders need not exist.
 */
#include "engine/SiteFolders.h"

#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "platform/ConnectionString.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace brimvale::engine
{

namespace
{

QString Slashes(QString text)
{
    text.replace('\\', '/');
    return text;
}

// Loops because the prefix may be repeated: "~/~/files" becomes "files". A lone "~" stays.
QString StrippedTilde(QString folder)
{
    while (folder.startsWith(QStringLiteral("~\\")) || folder.startsWith(QStringLiteral("~/")))
        folder = folder.mid(2);
    return folder;
}

} // namespace

QString NormalizedRoot(const QString& root)
{
    QString result = Slashes(root.trimmed());
    if (result.isEmpty())
        return result;
    // cleanPath drops a trailing slash except on a bare root, so one is added back: "C:\site\.\"
    // gives "C:/site/" and "/" stays "/".
    result = QDir::cleanPath(result);
    if (!result.endsWith('/'))
        result += '/';
    return result;
}

bool IsAbsoluteFolderPath(const QString& path)
{
    if (path.startsWith(QStringLiteral("\\\\")) || path.startsWith('/'))
        return true;
    QString rest = path;
    if (rest.startsWith(QStringLiteral("\\\\?\\")))
        rest = rest.mid(4);
    // "C:\data" is absolute; "C:data", relative to the drive's current folder, is not.
    return rest.size() >= 3 && rest.at(0).isLetter() && rest.at(1) == ':' &&
           (rest.at(2) == '\\' || rest.at(2) == '/');
}

bool IsUrlFolder(const QString& folder)
{
    static const QRegularExpression url(QStringLiteral("^\\w+://"));
    return url.match(folder).hasMatch();
}

ResolvedFolder ResolveConfiguredFolder(const QString& root, const QString& configured)
{
    const QString base = NormalizedRoot(root);
    ResolvedFolder result;
    // A leading slash does not escape the root: with "/srv/site", "/up" gives "/srv/site/up". Only
    // ".." climbs out, so "../up" gives "/srv/up" with inside false.
    result.path = QDir::cleanPath(base + Slashes(StrippedTilde(configured)));
    // The cleaned path of the root itself has no trailing slash, so it is compared with bare. The
    // slash kept in base stops "/srv/site2" from matching "/srv/site/".
    const QString bare = base.size() > 1 ? base.chopped(1) : base;
    result.inside = !base.isEmpty() && (result.path == bare || result.path.startsWith(base));
    return result;
}

QString SiteFolderBelowRoot(const QString& configured)
{
    const QString text = configured.trimmed();
    if (text.isEmpty())
        return {};
    if (IsUrlFolder(text))
        return text;
    // The same resolution as the folder step's, below a root of its own.
    const QString root = QStringLiteral("/r/");
    const ResolvedFolder resolved = ResolveConfiguredFolder(root, text);
    // The second test drops the root itself: "." resolves to "/r", which is inside but has no
    // folder name to return.
    if (!resolved.inside || !resolved.path.startsWith(root))
        return {};
    return resolved.path.mid(root.size()) + '/';
}

QStringList ProjectKeptPaths(const BVPProject& project)
{
    QStringList paths;
    const QString root = project.ApplicationRoot();
    const QString projectFile = project.FileName().trimmed();
    const QString projectFolder =
        projectFile.isEmpty() ? QString() : QFileInfo(projectFile).absolutePath();
    if (!projectFile.isEmpty())
        paths << QFileInfo(projectFile).absoluteFilePath();
    const auto belowRoot = [&](const QString& folder) {
        // Without a root the result would be a relative path, so nothing is added.
        if (!folder.trimmed().isEmpty() && !IsUrlFolder(folder.trimmed()) &&
            !NormalizedRoot(root).isEmpty())
            paths << ResolveConfiguredFolder(root, folder.trimmed()).path;
    };
    const auto asFile = [&](QString file) {
        file = Slashes(file.trimmed());
        if (file.isEmpty())
            return;
        if (QDir::isAbsolutePath(file)) {
            paths << QDir::cleanPath(file);
            return;
        }
        // A relative file may be meant from the project file's folder or from the site root, so
        // both candidates are kept.
        if (!projectFolder.isEmpty())
            paths << QDir::cleanPath(projectFolder + '/' + file);
        belowRoot(file);
    };
    if (const BVPDatabasePtr db = project.Database()) {
        if (!IsAbsoluteFolderPath(db->DatabasePath()))
            belowRoot(db->DatabasePath());
        asFile(db->PhysicalPath());
        const QList<platform::ConnStrPair> pairs =
            platform::ParseConnectionString(db->ConnectionString());
        asFile(platform::LookupValue(pairs, {"Database", "DBQ", "Data Source"}));
    }
    belowRoot(project.UploadFolder());
    belowRoot(project.AuditTrailFolder());
    // Pages of earlier versions saved visitors' files and the audit trail below the destination
    // when it lay below the root: what they left there is kept too.
    const QString destination = project.DestinationFolder().trimmed();
    for (const QString& folder : {project.UploadFolder(), project.AuditTrailFolder()})
        if (!destination.isEmpty() && !folder.trimmed().isEmpty() && !IsUrlFolder(folder.trimmed()))
            paths << ResolveConfiguredFolder(destination, folder.trimmed()).path;
    // the counts the pages keep for themselves (the e-mail export's day)
    belowRoot(QStringLiteral("hv_data"));
    // The same path can come in by several routes, for example when the destination is the root.
    paths.removeDuplicates();
    return paths;
}

} // namespace brimvale::engine
