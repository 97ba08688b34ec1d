/*
 * Builds the paths of the generator module and of a package's template cache by joining text only;
 * nothing is looked up on disk or created.
 */
#include "engine/GeneratorPaths.h"

#include <QFileInfo>

namespace brimvale::engine
{

namespace
{

QString withSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith('/') || folder.endsWith('\\'))
        return folder;
    return folder + '/';
}

} // namespace

QString GeneratorModuleFile(const QString& installFolder)
{
    return withSlash(installFolder) + QStringLiteral("node/node_modules/brimvale/brimvale.js");
}

QString TemplateCacheFolder(const QString& userFolder, const QString& templateFile)
{
    QString file = templateFile.trimmed();
    file.replace('\\', '/');
    // Only the last extension goes: "C:\Sites\shop.v2.xml" gives "shop.v2".
    const QString name = QFileInfo(file).completeBaseName();
    if (name.isEmpty())
        return {};
    return withSlash(userFolder) + QStringLiteral("Templates/") + name;
}

} // namespace brimvale::engine
