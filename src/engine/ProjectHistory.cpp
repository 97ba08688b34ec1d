/*
 * Keeps numbered copies of a project file in a folder beside it. The file names hold the number
 * and time, with no separate index: parseVersion reads them back, and files with other names are
 * passed over. keep relies on the descending order that list returns, taking the next number from
 * the front and pruning from the tail once the new copy has been read back. resolve applies the
 * same name check before it hands out a path.
 */
#include "engine/ProjectHistory.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brimvale::engine
{

namespace
{

const QRegularExpression& versionName()
{
    // At most nine digits keep toInt in range: 999999999 still fits an int.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,9})_(\\d{8}-\\d{6})\\.bvp$"));
    return re;
}

bool parseVersion(const QFileInfo& info, ProjectHistory::Version& out)
{
    const QRegularExpressionMatch m = versionName().match(info.fileName());
    // out stays untouched on failure. The pattern checks digits only: a month of 13 matches, and
    // savedAt is then an invalid QDateTime.
    if (!m.hasMatch() || !info.isFile())
        return false;
    out.filePath = info.absoluteFilePath();
    out.number = m.captured(1).toInt();
    out.savedAt = QDateTime::fromString(m.captured(2), QStringLiteral("yyyyMMdd-HHmmss"));
    return true;
}

} // namespace

QString ProjectHistory::folderFor(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    return QDir(info.absolutePath()).filePath(info.fileName() + QStringLiteral(".history"));
}

std::vector<ProjectHistory::Version> ProjectHistory::list(const QString& projectFile)
{
    std::vector<Version> versions;
    const QDir dir(folderFor(projectFile));
    if (!dir.exists())
        return versions;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : entries) {
        Version v;
        if (parseVersion(info, v))
            versions.push_back(v);
    }
    // The directory order is by text, which puts 10_ before 2_, so the numbers are compared as
    // integers.
    std::sort(versions.begin(), versions.end(),
              [](const Version& a, const Version& b) { return a.number > b.number; });
    return versions;
}

bool ProjectHistory::keep(const QString& projectFile, int maxCount, QString& error,
                          QString* created)
{
    const QFileInfo info(projectFile);
    if (!info.exists())
        return true;
    std::vector<Version> versions = list(projectFile);
    if (maxCount > 0) {
        const QString folder = folderFor(projectFile);
        QDir dir;
        errno = 0;
        if (!dir.mkpath(folder)) {
            error = QStringLiteral("Cannot create the version folder \"%1\"").arg(folder) +
                    (errno ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))
                           : QString()) +
                    u'.';
            return false;
        }
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        // Numbers continue from the highest one present: with 7, 6 and 5 kept, the next is 8. An
        // emptied history starts at 1 again.
        const int number = versions.empty() ? 1 : versions.front().number + 1;
        const QString name =
            QStringLiteral("%1_%2.bvp")
                .arg(number)
                .arg(info.lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        const QString target = QDir(folder).filePath(name);

        // The whole file first: what is kept is exactly what was read.
        QFile source(projectFile);
        errno = 0;
        if (!source.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Cannot read \"%1\": %2")
                        .arg(projectFile, platform::FileErrorReason(source, errno));
            return false;
        }
        const QByteArray data = source.readAll();
        // readAll returns whatever it got before an error, so a short read must be caught here,
        // before it is stored as a version.
        if (source.error() != QFileDevice::NoError || data.size() != source.size()) {
            error = QStringLiteral("Cannot read \"%1\": %2")
                        .arg(projectFile, platform::FileErrorReason(source, errno));
            return false;
        }
        source.close();
        // Written whole or not at all (a full disk cuts a write short), then read back.
        QSaveFile out(target);
        errno = 0;
        if (!out.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("Cannot write \"%1\": %2")
                        .arg(target, platform::FileErrorReason(out, errno));
            return false;
        }
        // Set before the first byte is written, so the contents are not put into a file with wider
        // permissions.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        errno = 0;
        QString reason;
        bool whole = out.write(data) == data.size();
        if (!whole) {
            reason = platform::FileErrorReason(out, errno);
            out.cancelWriting();
        } else {
            whole = platform::CommitSaveFile(out, reason);
        }
        if (!whole) {
            error = QStringLiteral("Cannot write \"%1\": %2").arg(target, reason);
            return false;
        }
        QFile written(target);
        // On a mismatch the copy is deleted, so list does not offer it, and the return comes
        // before the pruning, so the older versions stay.
        if (!written.open(QIODevice::ReadOnly) || written.readAll() != data) {
            written.close();
            QFile::remove(target);
            error = QStringLiteral("The version \"%1\" does not read back as the file it keeps.")
                        .arg(target);
            return false;
        }
        if (created)
            *created = target;
        Version v;
        parseVersion(QFileInfo(target), v);
        // The list was read before this copy existed; adding it at the front keeps the order and
        // counts it towards maxCount.
        versions.insert(versions.begin(), v);
    }
    // Without the clamp a negative count would become a huge size_t and prune nothing. With
    // maxCount 3 and versions 8, 7, 6, 5 the loop starts at index 3 and removes 5.
    const size_t keepCount = size_t(std::max(maxCount, 0));
    for (size_t i = keepCount; i < versions.size(); ++i)
        QFile::remove(versions[i].filePath);
    return true;
}

QString ProjectHistory::resolve(const QString& projectFile, const QString& versionFile)
{
    if (versionFile.isEmpty())
        return QString();
    const QString folder = QFileInfo(folderFor(projectFile)).absoluteFilePath();
    const QFileInfo given(versionFile);
    const QString path =
        given.isAbsolute() ? given.absoluteFilePath() : QDir(folder).absoluteFilePath(versionFile);
    // Folding ".." first makes the folder comparison meaningful: for "/p/shop.bvp" the name
    // "../shop.bvp" becomes "/p/shop.bvp", whose folder "/p" is not the history folder.
    const QFileInfo info(QDir::cleanPath(path));
    // Only a version file directly inside the history folder: no other folder, no link out.
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(folder) || info.isSymLink())
        return QString();
    Version v;
    // This also fails when the file no longer exists, as for a version pruned since it was listed.
    if (!parseVersion(info, v))
        return QString();
    return info.absoluteFilePath();
}

} // namespace brimvale::engine
