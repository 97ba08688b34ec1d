#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace brimvale::engine
{

// Saved versions of a project file.
//
// Each save keeps the file it replaces as a version in the folder "<project file>.history"
// beside it ("shop.bvp" keeps its versions in "shop.bvp.history/"), named
// "<version number>_<yyyyMMdd-HHmmss>.bvp": the number counts up from 1 and the time is when
// that version had been saved. Only the newest `maxCount` versions are kept. The folder and
// the versions are readable by their owner only, as the project file is.
class ProjectHistory
{
public:
    struct Version {
        QString filePath; // full path of the version file
        int number = 0;
        QDateTime savedAt;
    };

    static QString folderFor(const QString& projectFile);

    // The versions of a project file, newest first.
    static std::vector<Version> list(const QString& projectFile);

    // Copies the current project file into the history as the next version and removes the
    // oldest versions beyond `maxCount` (0 or less keeps none). Nothing to do (true) when the
    // project file does not exist yet. On failure returns false with `error` set; the
    // project file itself is never touched. `created` receives the new version's path.
    static bool keep(const QString& projectFile, int maxCount, QString& error,
                     QString* created = nullptr);

    // The version file named `versionFile` (a full path or a bare file name) of the project,
    // or the empty text when it is not a version file inside the project's history folder.
    static QString resolve(const QString& projectFile, const QString& versionFile);
};

} // namespace brimvale::engine
