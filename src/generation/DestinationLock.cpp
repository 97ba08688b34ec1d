#include "generation/DestinationLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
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

// Whether a running node runs a generation: its command line names the generator's module or a
// run's script, as the workbench and the generator start one.
bool RunsAGeneration(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    return std::any_of(
        arguments.begin() + (arguments.isEmpty() ? 0 : 1), arguments.end(),
        [](const QByteArray& a) { return a.endsWith("/generate.js") || a.contains("brimvale"); });
}

// Whether the process started after the lock file was last written (by more than the moment
// the file's time and the process's may differ): then it cannot be the process that wrote it.
bool StartedAfterWriting(qint64 pid, const QString& file)
{
    bool ok = false;
    const qint64 ticks = ProcessStart(pid).toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec boot{};
    const QFileInfo info(file);
    if (!ok || perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || !info.exists())
        return false;
    // (both on the clock since the system started: the process's start, the file's writing)
    const qint64 nowMs = qint64(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000;
    const qint64 writtenMs = nowMs - info.lastModified().msecsTo(QDateTime::currentDateTime());
    const qint64 startedMs = ticks * 1000 / perSecond;
    return startedMs > writtenMs + 1000;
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
// start is held only by a running generation or workbench that had started when the lock was
// written.
bool OwnerRuns(const LockOwner& owner, const QString& file)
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
    if (StartedAfterWriting(owner.pid, file))
        return false;
    const QString name = ProcessName(owner.pid);
    if (name == QStringLiteral("node") || name == QStringLiteral("nodejs"))
        return RunsAGeneration(owner.pid);
    return name == QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
}

bool Stale(const QString& file, const LockOwner& owner)
{
    if (owner.pid > 0)
        return !OwnerRuns(owner, file);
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
