#pragma once

#include <QString>

class BVPDatabase;
class BVPLinkDatabase;

namespace brimvale::engine
{

// Where the generator's parts live, relative to the folder of the installed program.

// The generator module the generation script loads:
// <install folder>/node/node_modules/brimvale/brimvale.js.
QString GeneratorModuleFile(const QString& installFolder);
// The template cache of a package: <user folder>/Templates/<package name without extension>,
// without trailing "/"; empty when the package has no file name.
QString TemplateCacheFolder(const QString& userFolder, const QString& templateFile);

// Where the workbench finds a database file its connection names, and where the site lies: a
// SQLite file named relative to the project is the one beside the project file.
struct SiteDatabasePlace {
    QString projectFolder;
    QString applicationRoot;
};

// The VBScript string expression the generated site opens the database with (quotes included):
// built from the Access file and folder for an Access database, else the stored connection
// string as one string literal; empty when the database has neither. A SQLite file is the one
// the workbench opens, named from the application root (as it stands when it is a Windows path),
// and is never created by the site; without a place, a relative one lies in the site's folder.
QString SiteConnectionExpression(const BVPDatabase& db, const SiteDatabasePlace& place = {});
// The same for a linked database, which the pages of its linked tables open.
QString SiteConnectionExpression(const BVPLinkDatabase& db, const SiteDatabasePlace& place = {});
// The SQLite database file the site opens, as the workbench reaches it: empty when the database
// is no SQLite file of a connection string.
QString SiteDatabaseFile(const BVPDatabase& db, const SiteDatabasePlace& place);

} // namespace brimvale::engine
