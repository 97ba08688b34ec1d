#pragma once

#include <QString>

namespace brimvale::platform
{

// a + "/" + b with exactly one separator between them; an empty part gives the other one.
// Backslashes in b (paths as definition files write them) become "/".
QString JoinPath(const QString& a, const QString& b);

// The path of an existing file with every component spelled as on disk. A path containing
// "*" or "?", or one that does not name an existing file (a folder does not count), comes back
// unchanged.
QString GetExactPath(const QString& path);

// Whether a folder given relative to the application root stays inside it: relative, and no
// ".." climbs above it. `message` says why not.
bool CheckOutputFolder(const QString& folder, QString& message);

} // namespace brimvale::platform
