/*
 * Turns the project's configured folders into existing folders below the application root and
 * reports the Windows rights command for each. A configured path is resolved, tested against the
 * root both as written and as found on disk, and only then created. The command builders only
 * compose text; nothing here runs them.
 */
#include "generation/OutputFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace brimvale::generation
{

namespace
{

// The last character is kept even when it is a separator, so "/" stays "/" while "/site//" becomes
// "/site".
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
    // The root's closing slash keeps siblings out: with "/srv/site/" the path "/srv/site/files"
    // matches and "/srv/site2" does not.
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
        // Each missing part is put in front of those already cut off. For "/srv/site/a/b" where
        // only "/srv/site" exists, the rest grows from "/b" to "/a/b" and is then joined to the
        // real path of "/srv/site".
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

} // namespace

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
    // The older tool gets full control ("f") whatever rights were passed; they count only for
    // icacls.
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
    // The database path is skipped when it is absolute, the other two when they are URLs. Empty
    // values are skipped as well, so a project without folders succeeds with an empty result.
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
        // This test has to stand before mkpath, which would otherwise create folders outside the
        // root. The root itself is accepted as a folder.
        if (!resolved.inside || !IsWithin(RealPathOf(resolved.path), realRoot + '/', true)) {
            result.error = QStringLiteral("The folder ") + configured +
                           QStringLiteral(" is outside the application root ") +
                           WithoutTrailing(NormalizedRoot(root)) + '.';
            // Folders made for earlier entries stay on disk and remain listed in the result.
            return result;
        }
        if (!QFileInfo(resolved.path).isDir()) {
            if (!QDir().mkpath(resolved.path)) {
                result.error = QStringLiteral("Failed to create ") + resolved.path;
                return result;
            }
            result.created << resolved.path;
        }
        // Folders that existed before are reported too, though they are not listed as created.
        result.reports << GrantFolderRights(resolved.path);
    }
    return result;
}

} // namespace brimvale::generation
