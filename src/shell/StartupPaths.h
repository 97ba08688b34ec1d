#pragma once

#include <QString>

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::shell
{

// The folder of the definition files: "Settings\General" GitPath, the program's folder when
// the value is missing. It always ends with "/" (an existing but empty value gives "/").
QString BaseFolder(const platform::SettingsStore& store, const QString& programFolder);

// True when the folder holds the node executable ("node", or "node.exe" as on Windows).
bool NodeExecutableExists(const QString& folder);

// The folder without its trailing separators ("/" stays "/").
QString WithoutTrailingSeparator(const QString& folder);

// The node folder by the start-up rule: "node" in the program's folder, or the configured
// folder (trimmed) when the node executable exists there. A configured folder without it is
// reported in `error` as "node.exe not found in <folder>." and the default is kept.
struct NodeFolderChoice {
    QString folder;
    QString error;
};
NodeFolderChoice ChooseNodeFolder(const QString& configured, const QString& current);

// "node" in the program's folder.
QString DefaultNodeFolder(const QString& programFolder);

} // namespace brimvale::shell
