#include "generation/OutputFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace brimvale::generation
{

namespace
{

QString Slashes(QString text)
{
    text.replace('\\', '/');
    return text;
}

QString WithoutTrailing(QString path)
{
    while (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\')))
        path.chop(1);
    return path;
}

// Below (or equal to, when allowed) the root, both clean and with "/" separators.
bool IsWithin(const QString& cleanPath, const QString& rootWithSlash, bool allowRoot)
{
    const QString root = WithoutTrailing(rootWithSlash);
    if (cleanPath == root)
        return allowRoot;
    return cleanPath.startsWith(rootWithSlash);
}

// The path as the system resolves it (links followed), for a path that need not exist yet: the
// real path of its deepest existing ancestor, followed by the rest.
QString RealPathOf(const QString& cleanPath)
{
    QString existing = cleanPath;
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf('/');
        if (slash <= 0)
            return cleanPath;
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

} // namespace

QString NormalizedRoot(const QString& root)
{
    QString result = Slashes(root.trimmed());
    if (result.isEmpty())
        return result;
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
    QString folder = configured;
    while (folder.startsWith(QStringLiteral("~\\")) || folder.startsWith(QStringLiteral("~/")))
        folder = folder.mid(2);
    const QString base = NormalizedRoot(root);
    ResolvedFolder result;
    result.path = QDir::cleanPath(base + Slashes(folder));
    result.inside = !base.isEmpty() && IsWithin(result.path, base, true);
    return result;
}

RightsCommand FolderRightsCommand(const QString& folder, const QString& account,
                                  const QString& rights, bool vistaOrLater)
{
    const QString who = account.isEmpty() ? QStringLiteral("Users") : account;
    const QString what = rights.isEmpty() ? QStringLiteral("(OI)(CI)(IO)(F)") : rights;
    QString path = WithoutTrailing(folder);
    path.replace('/', '\\');
    const QString quoted = '"' + path + '"';
    if (vistaOrLater)
        return {QStringLiteral("icacls.exe"),
                quoted + QStringLiteral(" /grant ") + who + ':' + what};
    return {QStringLiteral("cacls.exe"), quoted + QStringLiteral(" /t /e /c /g ") + who + ":f"};
}

std::vector<RightsCommand> AccessTempFolderCommands(const QString& tempFolder)
{
    return {FolderRightsCommand(tempFolder, QString(), QStringLiteral("(CI)(S,WD,AD,X)")),
            FolderRightsCommand(tempFolder, QStringLiteral("\"CREATOR OWNER\""),
                                QStringLiteral("(OI)(CI)(IO)(F)"))};
}

QString GrantFolderRights(const QString& folder, const QString& account, const QString& rights)
{
    const RightsCommand command = FolderRightsCommand(folder, account, rights);
    return QStringLiteral("Folder ") + WithoutTrailing(folder) +
           QStringLiteral(" keeps the user's permissions (on Windows: ") + command.program + ' ' +
           command.parameters + ").";
}

OutputFolderResult PrepareOutputFolders(const QString& root, const OutputFolderValues& values)
{
    OutputFolderResult result;
    QStringList folders;
    if (!values.databasePath.isEmpty() && !IsAbsoluteFolderPath(values.databasePath))
        folders << values.databasePath;
    for (const QString& folder : {values.uploadFolder.trimmed(), values.auditTrailFolder.trimmed()})
        if (!folder.isEmpty() && !IsUrlFolder(folder))
            folders << folder;

    for (const QString& configured : folders) {
        const ResolvedFolder resolved = ResolveConfiguredFolder(root, configured);
        // Also as the folders are on disk, so a link below the root cannot lead outside it.
        const QString realRoot = RealPathOf(WithoutTrailing(NormalizedRoot(root)));
        if (!resolved.inside || !IsWithin(RealPathOf(resolved.path), realRoot + '/', true)) {
            result.error = QStringLiteral("The folder ") + configured +
                           QStringLiteral(" is outside the application root ") +
                           WithoutTrailing(NormalizedRoot(root)) + '.';
            return result;
        }
        if (!QFileInfo(resolved.path).isDir()) {
            if (!QDir().mkpath(resolved.path)) {
                result.error = QStringLiteral("Failed to create ") + resolved.path;
                return result;
            }
            result.created << resolved.path;
        }
        result.reports << GrantFolderRights(resolved.path);
    }
    return result;
}

bool ClearDestinationFolder(const QString& destination, const QString& root, QString* error,
                            const QStringList& keep, QStringList* kept)
{
    const QString base = NormalizedRoot(root);
    const QString folder = QDir::cleanPath(Slashes(destination.trimmed()));
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (base.isEmpty() || folder.isEmpty() || !IsWithin(folder, base, false))
        return refuse(QStringLiteral("The folder ") + folder +
                      QStringLiteral(" is not below the application root and is not cleared."));
    // The same test on the folders as they are on disk, so a link cannot lead outside.
    const QString realBase = QFileInfo(base).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty())
        return refuse(QStringLiteral("The folder ") + folder + QStringLiteral(" does not exist."));
    if (realBase.isEmpty() || !IsWithin(realFolder, realBase + '/', false))
        return refuse(QStringLiteral("The folder ") + folder +
                      QStringLiteral(" is not below the application root and is not cleared."));
    QStringList keptPaths;
    for (const QString& path : keep)
        if (!path.trimmed().isEmpty())
            keptPaths << RealPathOf(QDir::cleanPath(Slashes(path.trimmed())));
    QDir dir(realFolder);
    bool ok = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        const bool holdsKept =
            std::any_of(keptPaths.begin(), keptPaths.end(),
                        [&](const QString& k) { return IsWithin(k, path + '/', true); });
        if (holdsKept) {
            if (kept)
                *kept << path;
            continue;
        }
        if (entry.isDir() && !entry.isSymLink())
            ok = QDir(entry.absoluteFilePath()).removeRecursively() && ok;
        else
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
    }
    if (!ok)
        return refuse(QStringLiteral("Failed to clear ") + folder);
    return true;
}

} // namespace brimvale::generation
