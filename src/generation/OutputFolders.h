#pragma once

#include "engine/SiteFolders.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace brimvale::generation
{

// The rules that place the site's folders below the application root (engine/SiteFolders.h).
using engine::IsAbsoluteFolderPath;
using engine::IsUrlFolder;
using engine::NormalizedRoot;
using engine::ResolveConfiguredFolder;
using engine::ResolvedFolder;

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

} // namespace brimvale::generation
