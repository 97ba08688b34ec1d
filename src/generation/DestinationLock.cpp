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

// When a process started, as the system counts it ("" where the system does not say): with the
// process id it names one process, where the id alone may by now name another.
QString ProcessStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // (the fields after the command's name, which may hold anything, in parentheses)
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}

// The name the system gives a running process's program.
QString ProcessName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed())
                                          : QString();
}

bool ProcessRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

struct LockOwner {
    qint64 pid = 0; // > 0; 0 for an empty or unreadable lock; -1 when the lock is gone
    QString start;  // when the process started, where the lock says
};

LockOwner ReadLock(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {f.exists() ? 0 : -1, {}};
    const QJsonObject lock = QJsonDocument::fromJson(f.readAll()).object();
    const qint64 pid = lock.value(QStringLiteral("pid")).toInteger();
    return {pid > 0 ? pid : 0, lock.value(QStringLiteral("start")).toString()};
}

// Whether the process that took a lock still holds it. A lock names its process by id and start,
// so an id the system has since given to another process holds nothing; a lock that names no
// start is held only by a running generator or workbench.
bool OwnerRuns(const LockOwner& owner)
{
    if (!ProcessRuns(owner.pid))
        return false;
    if (owner.pid == QCoreApplication::applicationPid())
        return true;
    const QString start = ProcessStart(owner.pid);
    if (start.isEmpty())
        return true; // the system does not say more
    if (!owner.start.isEmpty())
        return owner.start == start;
    const QString name = ProcessName(owner.pid);
    return name == QStringLiteral("node") || name == QStringLiteral("nodejs") ||
           name == QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
}

bool Stale(const QString& file, const LockOwner& owner)
{
    if (owner.pid > 0)
        return !OwnerRuns(owner);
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

QByteArray DestinationLock::LockText(qint64 pid)
{
    return "{\"pid\":" + QByteArray::number(pid) + ",\"start\":\"" + ProcessStart(pid).toLatin1() +
           "\"}";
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
            const QByteArray text = LockText(QCoreApplication::applicationPid());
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
        const LockOwner held = ReadLock(file);
        if (held.pid < 0)
            continue; // released meanwhile
        if (!Stale(file, held)) {
            if (owner)
                *owner = held.pid;
            return false;
        }
        // Moved aside first, so of two that found it stale only one removes it; a lock taken
        // meanwhile goes back.
        const QString aside = file + '.' + QString::number(QCoreApplication::applicationPid()) +
                              QStringLiteral(".stale");
        if (::rename(path.constData(), QFile::encodeName(aside).constData()) != 0)
            continue;
        const LockOwner moved = ReadLock(aside);
        if (!(moved.pid < 0 || Stale(aside, moved) || (moved.pid == 0 && held.pid == 0)))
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
    if (ReadLock(m_file).pid == QCoreApplication::applicationPid())
        QFile::remove(m_file);
    m_file.clear();
}

} // namespace brimvale::generation
