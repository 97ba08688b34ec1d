/*
 * Settles the folders used at start-up: where the definition files lie and which folder supplies
 * node. BaseFolder reads the settings store, while ChooseNodeFolder cleans the configured path,
 * tests it on disk and falls back to the caller's current folder. Nothing is kept between calls,
 * and problems come back as text in the result.
 */
#include "shell/StartupPaths.h"

#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QFileInfo>

namespace brimvale::shell
{

QString BaseFolder(const platform::SettingsStore& store, const QString& programFolder)
{
    QString folder = store.ValueExists("Settings\\General", "GitPath")
                         ? store.ReadString("Settings\\General", "GitPath")
                         : programFolder;
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

bool NodeExecutableExists(const QString& folder)
{
    // isFile() follows the path to a real file, so a folder that is itself called "node" does not
    // count.
    for (const char* name : {"node", "node.exe"}) {
        const QFileInfo info(platform::JoinPath(folder, QString::fromLatin1(name)));
        if (info.isFile())
            return true;
    }
    return false;
}

QString WithoutTrailingSeparator(const QString& folder)
{
    QString result = folder;
    // The size test stops at one character, so "/opt/node//" becomes "/opt/node" in two passes
    // while "/" survives.
    while (result.size() > 1 && (result.endsWith('/') || result.endsWith('\\')))
        result.chop(1);
    return result;
}

NodeFolderChoice ChooseNodeFolder(const QString& configured, const QString& current)
{
    // Trimming comes first, because a blank after the last separator would hide it from the
    // stripping.
    const QString folder = WithoutTrailingSeparator(configured.trimmed());
    // Nothing configured is no error: the current folder stays and the error text is empty.
    if (folder.isEmpty())
        return {current, {}};
    if (NodeExecutableExists(folder))
        return {folder, {}};
    return {current, QStringLiteral("node.exe not found in ") + folder + '.'};
}

QString DefaultNodeFolder(const QString& programFolder)
{
    return platform::JoinPath(programFolder, QStringLiteral("node"));
}

} // namespace brimvale::shell
