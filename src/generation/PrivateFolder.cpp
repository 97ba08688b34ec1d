/*
 * Creates a work folder that only the current user can enter, and removes it again with its
 * content. The constructor makes the folder, sets its rights, remembers its device and inode
 * numbers and then checks the result. Remove compares those numbers before it deletes, so a
 * different folder under the same path is not emptied. After a failed construction the path is
 * empty and the error text is set.
 */
#include "generation/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brimvale::generation
{

namespace
{

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Removes what the open folder holds, never following a link: a link is removed as the link
// it is, a folder is entered only through a handle opened without following one.
bool RemoveContent(int folder)
{
    // fdopendir takes over its descriptor and closedir closes it. The duplicate leaves the
    // caller's handle open for the calls below.
    const int listed = dup(folder);
    if (listed < 0)
        return false;
    DIR* dir = fdopendir(listed);
    if (!dir) {
        close(listed);
        return false;
    }
    QList<QByteArray> names;
    // Names are collected before the first deletion, because changing a folder while readdir walks
    // it can make entries come up unpredictably.
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    closedir(dir);

    bool removed = true;
    for (const QByteArray& name : names) {
        struct stat st;
        if (fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that has vanished since the listing counts as removed.
            removed = removed && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub =
                openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                removed = false;
                continue;
            }
            // The recursive call stands first in the expression, so it still runs after an earlier
            // failure. One stubborn entry does not keep the others from being removed.
            removed = RemoveContent(sub) && removed;
            close(sub);
            if (unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0)
                removed = false;
        } else if (unlinkat(folder, name.constData(), 0) != 0) {
            removed = false;
        }
    }
    return removed;
}

} // namespace

QString PrivateFolderError(const QString& path)
{
    struct stat st;
    // lstat looks at the link itself, which the next test needs; stat would describe the link's
    // target.
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Native(path) + QStringLiteral(": ") + SystemReason();
    if (S_ISLNK(st.st_mode))
        return Native(path) + QStringLiteral(" is a link.");
    if (!S_ISDIR(st.st_mode))
        return Native(path) + QStringLiteral(" is not a folder.");
    if (st.st_uid != geteuid())
        return Native(path) + QStringLiteral(" belongs to another user.");
    // Any group or other bit is refused: mode 0700 passes, 0750 does not.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return Native(path) + QStringLiteral(" is open to other users.");
    return {};
}

PrivateFolder::PrivateFolder(const QString& parent, const QString& prefix)
{
    QString stem;
    // Takes at most three characters and replaces those other than ASCII letters and digits, so
    // "a/bc" gives "a_b" and cannot add a path separator.
    for (const QChar c : prefix.left(3))
        stem += c.isLetterOrNumber() && c.unicode() < 128 ? c : QChar('_');
    QByteArray pattern = QFile::encodeName(QDir(parent).filePath(stem + QStringLiteral("XXXXXX")));
    // mkdtemp needs the six closing X characters and overwrites them in place, so afterwards the
    // pattern holds the real path.
    if (!mkdtemp(pattern.data())) {
        m_error = QStringLiteral("Failed to create a work folder in ") + Native(parent) +
                  QStringLiteral(": ") + SystemReason();
        return;
    }
    const QString made = QFile::decodeName(pattern);
    const int fd = open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    // The rights and identity are taken through the open handle, so both belong to the same folder
    // even if the path changes meanwhile.
    if (fd < 0 || fchmod(fd, S_IRWXU) != 0 || fstat(fd, &st) != 0) {
        m_error = QStringLiteral("Failed to create a work folder in ") + Native(parent) +
                  QStringLiteral(": ") + SystemReason();
        if (fd >= 0)
            close(fd);
        rmdir(pattern.constData());
        return;
    }
    close(fd);
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_path = made;
    // A file system that keeps no owners or rights cannot give a private folder.
    if (const QString error = PrivateFolderError(made); !error.isEmpty()) {
        m_error = QStringLiteral("The work folder cannot be made private: ") + error;
        Remove();
    }
}

bool PrivateFolder::Remove()
{
    if (m_path.isEmpty())
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    // Cleared before any deletion, so a second call returns true at once, even if this one fails.
    m_path.clear();
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    // Another folder in its place is left alone, whoever put it there.
    if (fstat(fd, &st) != 0 || st.st_dev != m_device || st.st_ino != m_inode) {
        close(fd);
        return false;
    }
    const bool removed = RemoveContent(fd);
    close(fd);
    // rmdir refuses a folder that still holds something, so leftovers from RemoveContent also show
    // up here as a failure.
    return rmdir(path.constData()) == 0 && removed;
}

} // namespace brimvale::generation
