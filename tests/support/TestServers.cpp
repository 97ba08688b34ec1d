// Starts the PostgreSQL and MariaDB servers of a test run and stops them again.
//
//     brimvale_test_servers start <folder>   starts both, writes <folder>/servers.ini, returns
//     brimvale_test_servers stop <folder>    stops them and removes their data
//
// "start" leaves a keeper process behind that owns the servers: it writes the file once both
// answer, and stops them when "stop" asks or when the process that ran "start" (ctest) is gone,
// so an interrupted run leaves no server behind. Their data lies in a temporary folder inside
// <folder>.

#include "support/DbServers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

#include <signal.h>
#include <unistd.h>

using namespace brimvale::test;

namespace
{

volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int)
{
    g_stopRequested = 1;
}

bool Alive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

QString ServersFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("servers.ini"));
}

QString KeeperPidFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("keeper.pid"));
}

pid_t ReadPid(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<pid_t>(file.readAll().trimmed().toLongLong());
}

void Print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Asks the keeper to stop its servers and waits until it is gone.
bool StopKeeper(const QString& folder)
{
    const pid_t pid = ReadPid(KeeperPidFile(folder));
    if (KeeperRunning(pid)) {
        ::kill(pid, SIGTERM);
        QElapsedTimer timer;
        timer.start();
        // The keeper removes its pid file last; it may stay a zombie a while longer.
        const auto running = [&] {
            return KeeperRunning(pid) && QFileInfo::exists(KeeperPidFile(folder));
        };
        while (running() && timer.elapsed() < 60000)
            QThread::msleep(20);
        if (running()) {
            Print(QStringLiteral("the server keeper %1 did not stop").arg(pid));
            return false;
        }
    }
    QFile::remove(ServersFile(folder));
    QFile::remove(KeeperPidFile(folder));
    return true;
}

// Starts one server on a thread of its own, which keeps it until stop is set: a server dies
// with the thread that started it.
template <typename Server>
void KeepServer(const QString& folder, const QString& group, QSettings& file, std::mutex& mutex,
                std::latch& started, const std::atomic_bool& stop)
{
    Server server(folder);
    {
        std::lock_guard lock(mutex);
        server.writeTo(file, group);
    }
    started.count_down();
    while (!stop)
        QThread::msleep(50);
}

int Keep(const QString& folder, pid_t watched)
{
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGHUP, RequestStop);
    const QString path = ServersFile(folder);
    const QString partial = path + QStringLiteral(".new");
    QFile::remove(partial);
    std::atomic_bool stop = false;
    {
        QSettings file(partial, QSettings::IniFormat);
        file.setValue(QStringLiteral("run/pid"), static_cast<qlonglong>(::getpid()));
        std::mutex mutex;
        std::latch started(2);
        std::thread postgres(KeepServer<PostgresServer>, folder, QStringLiteral("postgres"),
                             std::ref(file), std::ref(mutex), std::ref(started), std::cref(stop));
        std::thread mariadb(KeepServer<MariaDbServer>, folder, QStringLiteral("mariadb"),
                            std::ref(file), std::ref(mutex), std::ref(started), std::cref(stop));
        started.wait();
        file.sync();
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
        const bool written = QFile::rename(partial, path);
        while (written && !g_stopRequested && Alive(watched))
            QThread::msleep(100);
        QFile::remove(path);
        stop = true;
        postgres.join();
        mariadb.join();
    }
    QFile::remove(partial);
    QFile::remove(KeeperPidFile(folder));
    return 0;
}

int Start(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        Print(QStringLiteral("cannot make ") + folder);
        return 1;
    }
    // A keeper of an earlier run that is still there, and the data of one that was killed.
    if (!StopKeeper(folder))
        return 1;
    QDir dir(folder);
    for (const QString& old : dir.entryList({QStringLiteral("db-*")}, QDir::Dirs | QDir::Hidden))
        QDir(dir.filePath(old)).removeRecursively();
    QProcess keeper;
    keeper.setProgram(QCoreApplication::applicationFilePath());
    keeper.setArguments({QStringLiteral("keep"), folder, QString::number(::getppid())});
    keeper.setStandardInputFile(QProcess::nullDevice());
    keeper.setStandardOutputFile(QDir(folder).filePath(QStringLiteral("keeper.log")));
    keeper.setStandardErrorFile(QDir(folder).filePath(QStringLiteral("keeper.log")),
                                QIODevice::Append);
    qint64 pid = 0;
    if (!keeper.startDetached(&pid)) {
        Print(QStringLiteral("cannot start the server keeper"));
        return 1;
    }
    {
        QFile file(KeeperPidFile(folder));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(pid));
    }
    QElapsedTimer timer;
    timer.start();
    const QString path = ServersFile(folder);
    while (!QFileInfo::exists(path)) {
        if (!KeeperRunning(pid) || timer.elapsed() > 240000) {
            Print(QStringLiteral("the server keeper ended without starting the servers"));
            StopKeeper(folder);
            return 1;
        }
        QThread::msleep(20);
    }
    QSettings file(path, QSettings::IniFormat);
    for (const char* server : {"postgres", "mariadb"}) {
        file.beginGroup(QLatin1String(server));
        if (file.value(QStringLiteral("running")).toBool())
            Print(QStringLiteral("%1: 127.0.0.1:%2")
                      .arg(QLatin1String(server), file.value(QStringLiteral("port")).toString()));
        else
            Print(QStringLiteral("%1: %2").arg(QLatin1String(server),
                                               file.value(QStringLiteral("error")).toString()));
        file.endGroup();
    }
    Print(QStringLiteral("servers file: ") + path);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString command = args.value(1);
    const QString folder = QFileInfo(args.value(2)).absoluteFilePath();
    if (args.size() >= 3 && command == QLatin1String("start"))
        return Start(folder);
    if (args.size() >= 3 && command == QLatin1String("stop"))
        return StopKeeper(folder) ? 0 : 1;
    if (args.size() >= 4 && command == QLatin1String("keep"))
        return Keep(folder, static_cast<pid_t>(args.value(3).toLongLong()));
    Print(QStringLiteral("usage: brimvale_test_servers start|stop <folder>"));
    return 2;
}
