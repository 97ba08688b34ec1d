/*
 * Composes folder paths as text from the documents folder; ForceFolder is the one function here
 * that creates anything on disk. Apart from the override nothing is cached, so a changed override
 * or environment value shows in the next call.
 */
#include "shell/UserFolders.h"

#include "shell/ProductInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace brimvale::shell
{

namespace
{

QString& DocumentsOverride()
{
    static QString folder;
    return folder;
}

QString WithoutTrailingSlash(QString folder)
{
    // Stops at one character so that a root of "/" survives; "/home/docs//" becomes "/home/docs".
    while (folder.size() > 1 && (folder.endsWith('/') || folder.endsWith('\\')))
        folder.chop(1);
    return folder;
}

} // namespace

QString ProductFolderName()
{
    QString name = QString::fromLatin1(product::Name);
    name.remove('.');
    name.remove(' ');
    return name;
}

QString DocumentsFolder()
{
    if (!DocumentsOverride().isEmpty())
        return WithoutTrailingSlash(DocumentsOverride());
    const QString fromEnvironment = qEnvironmentVariable("BRIMVALE_DOCUMENTS_FOLDER");
    if (!fromEnvironment.isEmpty())
        return WithoutTrailingSlash(fromEnvironment);
    return WithoutTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void SetDocumentsFolder(const QString& folder)
{
    DocumentsOverride() = folder;
}

QString GetUserFolder()
{
    return DocumentsFolder() + '/' + ProductFolderName() + '/';
}

QString GetProjectsFolder()
{
    return GetUserFolder() + QStringLiteral("Projects/");
}

QString GetTemplateCacheFolder(const QString& templateFile)
{
    // Backslashes are turned first because QFileInfo does not split on them on every platform. The
    // cut is at the last dot: "packs\shop.v2.zip" gives "shop.v2", while ".zip" gives an empty
    // name.
    const QString name = QFileInfo(QString(templateFile).replace('\\', '/')).completeBaseName();
    if (name.isEmpty())
        return QString();
    return GetUserFolder() + QStringLiteral("Templates/") + name;
}

bool ForceFolder(const QString& folder)
{
    // mkpath also succeeds for a folder that already exists.
    return !folder.isEmpty() && QDir().mkpath(folder);
}

} // namespace brimvale::shell
