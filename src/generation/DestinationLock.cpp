#include "generation/DestinationLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace brimvale::generation
{

namespace
{

constexpr qint64 EmptyLockMilliseconds = 5000;

// The path as it is on disk for a path that need not exist yet.
QString RealPath(QString path)
{
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    QString existing = path;
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf('/');
        if (slash <= 0)
            return path;
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The process a lock names: > 0; 0 for an empty or unreadable lock; -1 when it is gone.
qint64 LockOwner(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return f.exists() ? 0 : -1;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const qint64 pid = doc.object().value(QStringLiteral("pid")).toInteger();
    return pid > 0 ? pid : 0;
}

bool Stale(const QString& file, qint64 owner)
{
    if (owner > 0)
        return !ProcessRuns(owner);
    return QFileInfo(file).lastModified().msecsTo(QDateTime::currentDateTime()) >
           EmptyLockMilliseconds;
}

} // namespace

QString DestinationLock::LockFile(const QString& destination)
{
    const QString real = RealPath(destination);
    const QFileInfo info(real);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() +
           QStringLiteral(".brimvale.lock");
}

bool DestinationLock::TryLock(const QString& destination, qint64* owner)
{
    if (Locked())
        return true;
    const QString file = LockFile(destination);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray path = QFile::encodeName(file);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const QByteArray text =
                "{\"pid\":" + QByteArray::number(QCoreApplication::applicationPid()) + '}';
            const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
            ::close(fd);
            if (!written) {
                ::unlink(path.constData());
                return false;
            }
            m_file = file;
            return true;
        }
        if (errno != EEXIST)
            return false;
        const qint64 pid = LockOwner(file);
        if (pid < 0)
            continue; // released meanwhile
        if (!Stale(file, pid)) {
            if (owner)
                *owner = pid;
            return false;
        }
        // Moved aside first, so of two that found it stale only one removes it; a lock taken
        // meanwhile goes back.
        const QString aside = file + '.' + QString::number(QCoreApplication::applicationPid()) +
                              QStringLiteral(".stale");
        if (::rename(path.constData(), QFile::encodeName(aside).constData()) != 0)
            continue;
        const qint64 moved = LockOwner(aside);
        if (!(moved < 0 || Stale(aside, moved) || (moved == 0 && pid == 0)))
            ::link(QFile::encodeName(aside).constData(), path.constData());
        QFile::remove(aside);
    }
    if (owner)
        *owner = 0;
    return false;
}

void DestinationLock::Unlock()
{
    if (m_file.isEmpty())
        return;
    if (LockOwner(m_file) == QCoreApplication::applicationPid())
        QFile::remove(m_file);
    m_file.clear();
}

} // namespace brimvale::generation
