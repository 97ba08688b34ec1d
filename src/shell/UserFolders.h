#pragma once

#include <QString>

namespace brimvale::shell
{

// The folders of the user's own files: the user folder in the documents folder, the projects
// folder inside it and the template cache folders. Every path ends with "/" except the
// template cache folder.

// The product name with every "." and blank removed ("Brimvale").
QString ProductFolderName();

// The user's documents folder: the folder set with SetDocumentsFolder, else the environment
// value BRIMVALE_DOCUMENTS_FOLDER, else the platform's documents location. No trailing "/".
QString DocumentsFolder();
// Redirects the documents folder (tests); the empty text restores the default.
void SetDocumentsFolder(const QString& folder);

// The documents folder + "/Brimvale/".
QString GetUserFolder();
// The user folder + "Projects/".
QString GetProjectsFolder();
// The user folder + "Templates/" + the template package's file name without its extension,
// without trailing "/"; empty when the package has no file name (so no command ever acts on
// the whole "Templates" folder).
QString GetTemplateCacheFolder(const QString& templateFile);

// Creates the folder (and its parents) when it is missing; true when it exists afterwards.
bool ForceFolder(const QString& folder);

} // namespace brimvale::shell
