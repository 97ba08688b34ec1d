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

// The VBScript string expression the generated site opens the database with (quotes included):
// built from the Access file and folder for an Access database, else the stored connection
// string as one string literal; empty when the database has neither.
QString SiteConnectionExpression(const BVPDatabase& db);
// The same for a linked database, which the pages of its linked tables open.
QString SiteConnectionExpression(const BVPLinkDatabase& db);

} // namespace brimvale::engine
