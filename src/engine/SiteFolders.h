#pragma once

#include <QString>
#include <QStringList>

class BVPProject;

namespace brimvale::engine
{

// The folders the generated site writes into at run time (the upload folder, the audit-trail
// folder, a file database's folder) lie below the application root. These rules place them; the
// folder step of the generation creates them by them, the generator writes them into the pages
// and a clear of the destination keeps them.

// The application root as the generation uses it: trimmed, "/" separators, one trailing "/".
QString NormalizedRoot(const QString& root);

// True for a database path the folder step leaves alone: a UNC path, a Windows drive path
// ("C:\...", also after "\\?\") or a path that starts with "/".
bool IsAbsoluteFolderPath(const QString& path);

// True for a folder text that is an address ("scheme://..."), which is neither created nor
// granted.
bool IsUrlFolder(const QString& folder);

// A configured folder resolved below the application root: leading "~\" and "~/" pairs
// removed, "\" taken as "/", the root put in front and "." and ".." resolved. `inside` is
// false when the result is not the root or a folder below it.
struct ResolvedFolder {
    QString path;
    bool inside = false;
};
ResolvedFolder ResolveConfiguredFolder(const QString& root, const QString& configured);

// A configured site folder (upload or audit trail) as the pages take it: relative to the
// application root, "/"-separated, ending with "/" ("uploads/images/"). An address is given
// back as it stands (the pages refuse to write there); empty for an empty text, for the root
// itself and for a folder that leads out of the root.
QString SiteFolderBelowRoot(const QString& configured);

// What the project keeps in its folders and a clear of the destination leaves alone, as
// absolute paths: the project file, the database (its folder below the root, its physical path
// and the file its connection string names, beside the project file or below the root) and the
// upload and audit-trail folders below the root (and those of the same names below the
// destination, where earlier pages saved them), and the folder of the counts the pages keep
// (`hv_data`).
QStringList ProjectKeptPaths(const BVPProject& project);

} // namespace brimvale::engine
