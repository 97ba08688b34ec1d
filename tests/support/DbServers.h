#pragma once

// Real database servers for the tests: PostgreSQL and MariaDB, each started once per test
// executable on 127.0.0.1 and a free port, with its data in a temporary folder, and stopped
// when the tests end. A test that needs one writes
//
//     auto& pg = brimvale::test::PostgresServer::shared();
//     if (!pg.binariesFound())
//         GTEST_SKIP() << pg.error();
//     ASSERT_TRUE(pg.running()) << pg.error();
//
// and connects with host(), port(), user(), password() and database(). The test user may
// create databases and users of its own. As root, PostgreSQL runs as the "postgres" account
// (its tools refuse to run as root); MariaDB is told to run as root.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace brimvale::test
{

// A port on 127.0.0.1 that nothing listens on right now.
inline int FreeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// The account a server process runs as: the current one, or, for root, a service account.
struct ServiceAccount {
    bool change = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

inline ServiceAccount AccountFor(const char* name)
{
    ServiceAccount account;
    if (::geteuid() != 0)
        return account;
    if (const passwd* pw = ::getpwnam(name)) {
        account.change = true;
        account.uid = pw->pw_uid;
        account.gid = pw->pw_gid;
    }
    return account;
}

// Every child runs as the account and dies with the test process, so a crashed test run
// leaves no server behind.
inline void PrepareChild(QProcess& process, const ServiceAccount& account)
{
    process.setChildProcessModifier([account]() {
        if (account.change) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 ||
                ::setuid(account.uid) != 0)
                ::_exit(126);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// Runs a program to its end; true when it exits with 0. The merged output goes to output.
inline bool RunTool(const QString& program, const QStringList& arguments,
                    const ServiceAccount& account, QString* output = nullptr,
                    const QString& workingDirectory = QString(), int timeoutMs = 120000)
{
    QProcess process;
    PrepareChild(process, account);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    const bool started = process.waitForStarted(10000);
    const bool finished = started && process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline QString FindTool(const QStringList& names, const QStringList& extraDirs = QStringList())
{
    for (const QString& name : names) {
        QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(name, extraDirs);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

class DbServer;

inline std::vector<DbServer*>& StartedServers()
{
    static std::vector<DbServer*> servers;
    return servers;
}

// What both servers share: the temporary folder, the server process and the connection
// values.
class DbServer
{
public:
    virtual ~DbServer() { stop(); }
    DbServer(const DbServer&) = delete;
    DbServer& operator=(const DbServer&) = delete;

    bool binariesFound() const { return m_binariesFound; }
    bool running() const { return m_server && m_server->state() == QProcess::Running; }
    // Why the server is not running (or which binaries are missing).
    QString error() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("brimvale_test"); }
    QString password() const { return QStringLiteral("Bv_test-pw1"); }
    QString database() const { return QStringLiteral("brimvale_test"); }

    // Runs SQL as the server's administrator through the local socket.
    virtual bool adminSql(const QString& sql, QString* output = nullptr) const = 0;

    void stop()
    {
        if (!m_server)
            return;
        if (m_server->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_server->processId()), m_stopSignal);
            if (!m_server->waitForFinished(20000)) {
                m_server->kill();
                m_server->waitForFinished(5000);
            }
        }
        m_server.reset();
    }

protected:
    DbServer() { StartedServers().push_back(this); }

    // Starts the server process and waits until ready() answers; kills it on failure.
    bool launch(const QString& program, const QStringList& arguments, const ServiceAccount& account,
                const std::function<bool()>& ready)
    {
        m_server = std::make_unique<QProcess>();
        PrepareChild(*m_server, account);
        m_server->setStandardOutputFile(logPath());
        m_server->setStandardErrorFile(logPath(), QIODevice::Append);
        m_server->setWorkingDirectory(m_dir.path());
        m_server->start(program, arguments);
        if (!m_server->waitForStarted(10000))
            return fail(QStringLiteral("cannot start ") + program);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            if (m_server->state() != QProcess::Running)
                return fail(QStringLiteral("the server stopped at start-up"));
            if (ready())
                return true;
            QThread::msleep(50);
        }
        return fail(QStringLiteral("the server did not accept connections in time"));
    }

    bool fail(const QString& message)
    {
        QFile log(logPath());
        QString tail;
        if (log.open(QIODevice::ReadOnly))
            tail = QString::fromLocal8Bit(log.readAll()).right(2000);
        m_error = message + (tail.isEmpty() ? QString() : QStringLiteral("\n") + tail);
        if (m_server && m_server->state() != QProcess::NotRunning) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
        m_server.reset();
        return false;
    }

    QString logPath() const { return m_dir.filePath(QStringLiteral("server.log")); }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    bool m_binariesFound = false;
    QString m_error;
    int m_port = 0;
    int m_stopSignal = SIGTERM;
};

class PostgresServer : public DbServer
{
public:
    static PostgresServer& shared()
    {
        static PostgresServer server;
        return server;
    }

    bool adminSql(const QString& sql, QString* output = nullptr) const override
    {
        return RunTool(m_bin + QStringLiteral("/psql"),
                       {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                        QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"),
                        QString::number(m_port), QStringLiteral("-U"), QStringLiteral("postgres"),
                        QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                        sql},
                       ServiceAccount(), output, m_dir.path(), 30000);
    }

private:
    PostgresServer()
    {
        m_stopSignal = SIGINT; // fast shutdown: open sessions do not hold it up
        m_bin = findBinDir();
        m_binariesFound = !m_bin.isEmpty();
        if (!m_binariesFound) {
            m_error = QStringLiteral("PostgreSQL server binaries not installed");
            return;
        }
        start();
    }

    static QString findBinDir()
    {
        QDir root(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
        for (const QString& v : versions) {
            const QString bin = root.filePath(v + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")) &&
                QFile::exists(bin + QStringLiteral("/postgres")) &&
                QFile::exists(bin + QStringLiteral("/pg_isready")) &&
                QFile::exists(bin + QStringLiteral("/psql")))
                return bin;
        }
        const QString initdb = FindTool({QStringLiteral("initdb")});
        return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
    }

    void start()
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        const ServiceAccount account = AccountFor("postgres");
        if (::geteuid() == 0 && !account.change) {
            m_error = QStringLiteral("running as root, but there is no postgres account");
            return;
        }
        if (account.change &&
            ::chown(QFile::encodeName(m_dir.path()).constData(), account.uid, account.gid) != 0) {
            m_error = QStringLiteral("cannot hand the temporary folder to postgres");
            return;
        }
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QString output;
        if (!RunTool(m_bin + QStringLiteral("/initdb"),
                     {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                      QStringLiteral("--auth-local=trust"),
                      QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"),
                      QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                      QStringLiteral("--no-sync")},
                     account, &output, m_dir.path())) {
            m_error = QStringLiteral("initdb failed:\n") + output.right(2000);
            return;
        }
        m_port = FreeLocalPort();
        const QStringList arguments = {
            QStringLiteral("-D"), data,
            QStringLiteral("-p"), QString::number(m_port),
            QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
            QStringLiteral("-k"), m_dir.path(),
            QStringLiteral("-c"), QStringLiteral("fsync=off"),
            QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"),
            QStringLiteral("-c"), QStringLiteral("full_page_writes=off"),
            QStringLiteral("-c"), QStringLiteral("shared_buffers=16MB"),
            QStringLiteral("-c"), QStringLiteral("max_connections=40")};
        const QString isReady = m_bin + QStringLiteral("/pg_isready");
        const QStringList readyArgs = {QStringLiteral("-q"), QStringLiteral("-h"), m_dir.path(),
                                       QStringLiteral("-p"), QString::number(m_port)};
        if (!launch(m_bin + QStringLiteral("/postgres"), arguments, account,
                    [&] { return RunTool(isReady, readyArgs, ServiceAccount()); }))
            return;
        const QString role = user();
        const QString pw = password();
        if (!adminSql(QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%2'").arg(role, pw),
                      &output) ||
            !adminSql(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database(), role),
                      &output)) {
            fail(QStringLiteral("cannot create the test user and database:\n") + output);
        }
    }

    QString m_bin;
};

class MariaDbServer : public DbServer
{
public:
    static MariaDbServer& shared()
    {
        static MariaDbServer server;
        return server;
    }

    bool adminSql(const QString& sql, QString* output = nullptr) const override
    {
        return RunTool(m_client,
                       {QStringLiteral("--no-defaults"), QStringLiteral("-S"), socketPath(),
                        QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("-N"),
                        QStringLiteral("-B"), QStringLiteral("-e"), sql},
                       ServiceAccount(), output, m_dir.path(), 30000);
    }

private:
    MariaDbServer()
    {
        const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec"),
                                  QStringLiteral("/usr/local/sbin")};
        m_install = FindTool(
            {QStringLiteral("mariadb-install-db"), QStringLiteral("mysql_install_db")}, sbin);
        m_serverBin = FindTool({QStringLiteral("mariadbd"), QStringLiteral("mysqld")}, sbin);
        m_client = FindTool({QStringLiteral("mariadb"), QStringLiteral("mysql")});
        m_binariesFound = !m_install.isEmpty() && !m_serverBin.isEmpty() && !m_client.isEmpty();
        if (!m_binariesFound) {
            m_error = QStringLiteral("MariaDB server binaries not installed");
            return;
        }
        start();
    }

    QString socketPath() const { return m_dir.filePath(QStringLiteral("mysqld.sock")); }

    void start()
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return;
        }
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QStringList common = {QStringLiteral("--datadir=") + data,
                              QStringLiteral("--innodb-buffer-pool-size=16M"),
                              QStringLiteral("--innodb-log-file-size=8M"),
                              QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                              // Its own temporary folder: a starting server clears the
                              // temporary tables it finds there, also those of another one.
                              QStringLiteral("--tmpdir=") + m_dir.path()};
        if (::geteuid() == 0)
            common << QStringLiteral("--user=root");
        QString output;
        QStringList install = {QStringLiteral("--no-defaults"),
                               QStringLiteral("--auth-root-authentication-method=normal"),
                               QStringLiteral("--skip-test-db")};
        if (!RunTool(m_install, install + common, ServiceAccount(), &output, m_dir.path())) {
            m_error = QStringLiteral("mariadb-install-db failed:\n") + output.right(2000);
            return;
        }
        m_port = FreeLocalPort();
        const QStringList arguments =
            QStringList{QStringLiteral("--no-defaults")} + common +
            QStringList{QStringLiteral("--port=") + QString::number(m_port),
                        QStringLiteral("--bind-address=127.0.0.1"),
                        QStringLiteral("--socket=") + socketPath(),
                        QStringLiteral("--pid-file=") +
                            m_dir.filePath(QStringLiteral("mysqld.pid")),
                        QStringLiteral("--skip-name-resolve"),
                        QStringLiteral("--skip-log-bin"),
                        QStringLiteral("--log-error=") + logPath()};
        if (!launch(m_serverBin, arguments, ServiceAccount(),
                    [&] { return adminSql(QStringLiteral("SELECT 1")); }))
            return;
        const QString sql =
            QStringLiteral("CREATE DATABASE %1; CREATE USER '%2'@'%' IDENTIFIED BY '%3'; "
                           "GRANT ALL PRIVILEGES ON *.* TO '%2'@'%' WITH GRANT OPTION;")
                .arg(database(), user(), password());
        if (!adminSql(sql, &output))
            fail(QStringLiteral("cannot create the test user and database:\n") + output);
    }

    QString m_install;
    QString m_serverBin;
    QString m_client;
};

// Stops every server that was started once the tests have run, while the application object
// still exists.
class DbServersEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        for (DbServer* server : StartedServers())
            server->stop();
    }
};

inline ::testing::Environment* const kDbServersEnvironment =
    ::testing::AddGlobalTestEnvironment(new DbServersEnvironment);

} // namespace brimvale::test
