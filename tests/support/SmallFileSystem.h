#pragma once

// A real file system of a few kilobytes for the tests of a full disk and a read-only one: a
// tmpfs of the given size, mounted in a mount namespace of the test's thread's own, so that no
// other program sees it and it goes with the process whatever happens. Mounting needs the
// system's right to (root); without it mounted() is false and error() says why.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace brimvale::test
{

class SmallFileSystem
{
public:
    explicit SmallFileSystem(qint64 bytes)
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_error = QStringLiteral("a mount namespace of its own: ") +
                      QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const QByteArray options = "size=" + QByteArray::number((bytes + 1023) / 1024) + "k";
        if (::mount("brimvale-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            m_error = QStringLiteral("mounting a small file system: ") +
                      QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    qint64 freeBytes() const
    {
        struct statvfs st {
        };
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &st) != 0)
            return -1;
        return qint64(st.f_bavail) * qint64(st.f_frsize);
    }

    // Makes a filler file ("filler" in the root) as large as it must be for `bytes` to stay
    // free (the file system counts whole pages: the rest is rounded down to one). False when
    // that cannot be.
    bool leaveFree(qint64 bytes)
    {
        const QString filler = m_dir.filePath(QStringLiteral("filler"));
        QFile::remove(filler);
        const qint64 room = freeBytes() - bytes;
        if (room < 0)
            return false;
        const int fd = ::open(QFile::encodeName(filler).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        qint64 written = 0;
        while (written < room) {
            const ssize_t n = ::write(fd, block.constData(),
                                      size_t(std::min<qint64>(block.size(), room - written)));
            if (n <= 0)
                break;
            written += n;
        }
        ::close(fd);
        return written == room && freeBytes() <= bytes && freeBytes() > bytes - 4096;
    }

    // Makes the whole file system read-only, as a share mounted so is.
    bool remountReadOnly()
    {
        return m_mounted && ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                                    MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

} // namespace brimvale::test
