#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace brimvale::generation
{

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

// A Windows command line of the rights step: the program and its parameters as one text.
struct RightsCommand {
    QString program;
    QString parameters;
};

// The grant of a folder as Windows runs it. Windows Vista and later: icacls.exe with
// "\"<folder>\" /grant <account>:<rights>"; before: cacls.exe with
// "\"<folder>\" /t /e /c /g <account>:f". An empty account is "Users", empty rights are
// "(OI)(CI)(IO)(F)"; the folder's trailing separator is removed and it is written with "\".
RightsCommand FolderRightsCommand(const QString& folder, const QString& account,
                                  const QString& rights, bool vistaOrLater = true);

// The two grants of the Windows temporary folder for an Access database.
std::vector<RightsCommand> AccessTempFolderCommands(const QString& tempFolder);

// The rights step on this system: the folder keeps the permissions it was created with (the
// user's); the result says so and names the Windows command that would grant the rights.
QString GrantFolderRights(const QString& folder, const QString& account = QString(),
                          const QString& rights = QString());

// The values the folder steps read from the project.
struct OutputFolderValues {
    QString databasePath;     // the database folder, relative to the root
    QString uploadFolder;     // the upload folder of file fields
    QString auditTrailFolder; // the audit-trail folder
};

// What the folder steps did: the folders created, the rights reports, and the first error
// ("Failed to create <folder>" or a folder outside the root); the steps stop at an error.
struct OutputFolderResult {
    QStringList created;
    QStringList reports;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Creates the database, upload and audit-trail folders below the root when they are missing
// (with all missing parents) and runs the rights step on each. A folder that resolves outside
// the root is an error and nothing is created for it.
OutputFolderResult PrepareOutputFolders(const QString& root, const OutputFolderValues& values);

// Clears the destination before a generation ("ClearFolder"): removes what it holds, keeping
// the folder. Refused (false with `error`) for a folder that is not strictly below the root,
// for the root itself and for a folder that does not exist. An entry that is one of the `keep`
// paths, or a folder holding one, stays as it is (its path is added to `kept`).
bool ClearDestinationFolder(const QString& destination, const QString& root, QString* error,
                            const QStringList& keep = {}, QStringList* kept = nullptr);

} // namespace brimvale::generation
