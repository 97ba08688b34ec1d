/*
 * Starts throwaway PostgreSQL and MariaDB servers for the tests, or attaches to servers that a
 * keeper process already runs. shared() chooses between the two once per process. A start looks
 * for the binaries, makes a temporary folder, fills a data folder there, launches the server,
 * polls it until it answers, then creates the test user and database. A step that fails leaves its
 * reason in the server's error text and no running process. Servers launched here are listed, so
 * that a test environment can stop them when the tests have run.
 */
#include "support/DbServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace brimvale::test
{

// Binding to port 0 lets the kernel pick an unused port, which getsockname then reads back. The
// socket is closed before the return, so that a server can bind the number itself. A failure on
// the way gives 0.
int FreeLocalPort()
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
    // The kernel stores the port in network byte order, hence ntohs: port 54321 (0xD431), read raw
    // on a little-endian machine, would come out as 12756 (0x31D4).
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool KeeperRunning(qint64 pid)
{
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM still means it
    // does, but under another account. The test for pid <= 0 comes first because kill() takes 0
    // and negative numbers as process groups.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    // A pid of a keeper that was killed may have gone to another program since.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    // The kernel separates the arguments with NUL bytes, so "/x/brimvale_test_servers\0keep\0"
    // splits into the program, "keep" and an empty last part. The program is compared by its
    // ending because it may have been started with a path.
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    return args.size() >= 2 && args.at(0).endsWith("brimvale_test_servers") && args.at(1) == "keep";
}

QString UniqueName(const char* prefix)
{
    // Id128 writes the UUID as 32 hex digits without braces or hyphens, and the first 10 are kept:
    // the result is the prefix and 10 characters from 0-9 and a-f, which needs no escaping in a
    // name.
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

namespace
{

// The account a server process runs as: the current one, or, for root, a service account.
struct ServiceAccount {
    // While this is false the two ids mean nothing and the child keeps the current account.
    bool change = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Only root can switch accounts, so any other user gets an unchanged account. For root, a name the
// system does not know also gives change == false, which PostgresServer::start() tells apart by
// checking geteuid() again.
ServiceAccount AccountFor(const char* name)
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

// Every child runs as the account and dies with the thread that started it, so a crashed test
// run leaves no server behind.
void PrepareChild(QProcess& process, const ServiceAccount& account)
{
    // This runs in the child between fork and exec, so it makes only plain system calls. The
    // account was looked up beforehand in the parent and is captured by value.
    process.setChildProcessModifier([account]() {
        if (account.change) {
            // The order matters: once setuid() has given up root, the groups could no longer be
            // changed. The death signal is requested after this block because Linux clears it when
            // a process changes its credentials. A child that cannot switch exits with 126 instead
            // of running the program as root.
            if (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 ||
                ::setuid(account.uid) != 0)
                ::_exit(126);
        }
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// Runs a program to its end; true when it exits with 0. The merged output goes to output.
bool RunTool(const QString& program, const QStringList& arguments, const ServiceAccount& account,
             QString* output = nullptr, const QString& workingDirectory = QString(),
             int timeoutMs = 120000)
{
    QProcess process;
    PrepareChild(process, account);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    const bool started = process.waitForStarted(10000);
    const bool finished = started && process.waitForFinished(timeoutMs);
    // A program that did not start and one that ran out of time both end here and count as
    // failures. The second wait collects the killed process, so whatever it had printed can still
    // be read below.
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // The exit code is only meaningful after a normal exit, so a crash is ruled out first.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString FindTool(const QStringList& names, const QStringList& extraDirs = QStringList())
{
    // Names take precedence over places: the first name is looked for in PATH and then in
    // extraDirs before the second name is tried at all. Callers therefore list the preferred name
    // first.
    for (const QString& name : names) {
        QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(name, extraDirs);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// True when every folder on the way to path may be entered by any account.
bool OpenToEveryone(const QString& path)
{
    // The walk starts at path itself and goes up: /tmp/a, then /tmp, then /. One folder without
    // the execute bit for others is enough to refuse, since another account could not pass through
    // it.
    QDir dir(QFileInfo(path).absoluteFilePath());
    for (;;) {
        struct stat st {
        };
        if (::stat(QFile::encodeName(dir.path()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (dir.isRoot())
            return true;
        dir.setPath(QFileInfo(dir.path()).path());
    }
}

// The servers file of the test run when there is one and its servers still run.
std::unique_ptr<QSettings> RunServersFile()
{
    // Null makes shared() start a server of its own. That happens when the variable is unset, the
    // file is gone, or the file remains from a keeper that no longer runs; a missing run/pid reads
    // as 0, which KeeperRunning() rejects.
    const QString path = qEnvironmentVariable(kServersFileVariable);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return nullptr;
    auto file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (!KeeperRunning(file->value(QStringLiteral("run/pid")).toLongLong()))
        return nullptr;
    return file;
}

// launch() adds a server here once it has answered. The pointers are not owned.
std::vector<DbServer*>& OwnServers()
{
    static std::vector<DbServer*> servers;
    return servers;
}

// Stops the servers this process started once its tests have run, while the application
// object still exists.
class DbServersEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        // stop() does not touch the list, so it can be walked directly. A server already stopped
        // has no process left and returns at once.
        for (DbServer* server : OwnServers())
            server->stop();
    }
};

// The comma expression gives a bool to initialise, so the registration happens during static
// initialisation, before the tests run. GoogleTest takes ownership of the environment and deletes
// it.
const bool kEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new DbServersEnvironment), true);

} // namespace

DbServer::DbServer()
    : m_user(QStringLiteral("brimvale_test")), m_password(QStringLiteral("Bv_test-pw1")),
      m_database(QStringLiteral("brimvale_test"))
{
    (void)kEnvironmentRegistered;
}

DbServer::~DbServer()
{
    stop();
    OwnServers().erase(std::remove(OwnServers().begin(), OwnServers().end(), this),
                       OwnServers().end());
}

// For an attached server this is the state recorded when the servers file was written, not a new
// check. For an own server it is the state QProcess holds.
bool DbServer::running() const
{
    if (m_attached)
        return m_attachedRunning;
    return m_server && m_server->state() == QProcess::Running;
}

// An attached server has no m_server here, so its process is left alone. An own server gets its
// kind's stop signal and 20 seconds, then a kill. The folder, port and arguments stay, which is
// what lets restart() bring back the same data.
void DbServer::stop()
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

// The keys must match those read in attach(), since a key missing there silently becomes an empty
// string, 0 or false. The folder is not recorded, so folder() and logPath() say nothing about an
// attached server's files.
void DbServer::writeTo(QSettings& file, const QString& group) const
{
    file.beginGroup(group);
    file.setValue(QStringLiteral("binariesFound"), m_binariesFound);
    file.setValue(QStringLiteral("running"), running());
    file.setValue(QStringLiteral("error"), m_error);
    file.setValue(QStringLiteral("port"), m_port);
    file.setValue(QStringLiteral("socket"), m_socket);
    file.setValue(QStringLiteral("client"), m_client);
    file.setValue(QStringLiteral("user"), m_user);
    file.setValue(QStringLiteral("password"), m_password);
    file.setValue(QStringLiteral("database"), m_database);
    file.endGroup();
}

void DbServer::attach(const QSettings& file, const QString& group)
{
    // The file is const and beginGroup() is not, so the group is written into each key: "postgres"
    // and "port" give "postgres/port".
    auto value = [&](const char* key) {
        return file.value(group + QLatin1Char('/') + QLatin1String(key));
    };
    m_attached = true;
    m_binariesFound = value("binariesFound").toBool();
    m_attachedRunning = value("running").toBool();
    m_error = value("error").toString();
    m_port = value("port").toInt();
    m_socket = value("socket").toString();
    m_client = value("client").toString();
    m_user = value("user").toString();
    m_password = value("password").toString();
    m_database = value("database").toString();
}

bool DbServer::makeFolder(const QString& parent)
{
    // A socket path has room for about a hundred bytes, and PostgreSQL, started as another
    // account by root, must be able to reach its folder.
    QString base = parent;
    // The limit of 60 leaves room for what is added: "/db-XXXXXX" (10) and "/mysqld.sock" (12)
    // make 82 characters, and PostgreSQL's "/.s.PGSQL.54321" (15) makes 85. A parent that is
    // empty, too long, impossible to create, or closed to other accounts when running as root is
    // replaced by the system's temporary folder.
    if (base.isEmpty() || base.size() > 60 || !QDir().mkpath(base) ||
        (::geteuid() == 0 && !OpenToEveryone(base)))
        base = QDir::tempPath();
    // QTemporaryDir deletes the folder with all its contents when it is destroyed, so it has to
    // outlive the server that works in it.
    m_dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/db-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder in ") + base;
        return false;
    }
    return true;
}

QString DbServer::folder() const
{
    return m_dir ? m_dir->path() : QString();
}

QString DbServer::logPath() const
{
    return m_dir ? m_dir->filePath(QStringLiteral("server.log")) : QString();
}

// Sends the signal without waiting. m_server stays in place, so a later stop() can still wait for
// the process and release it.
void DbServer::stopNow() const
{
    if (m_pid > 0)
        ::kill(static_cast<pid_t>(m_pid), m_stopSignal);
}

// Runs the stored command line again on the same data folder and port, so the test user and
// database are still there and the set-up in start() is not repeated. It refuses for an attached
// server, which another process owns, and for one that was never launched.
bool DbServer::restart()
{
    if (m_attached || m_program.isEmpty())
        return false;
    stop();
    m_error.clear();
    return launch(m_program, m_arguments, m_asPostgres, m_ready);
}

// Needs makeFolder() to have succeeded, because the log and the working directory are in that
// folder.
bool DbServer::launch(const QString& program, const QStringList& arguments, bool asPostgres,
                      const std::function<bool()>& ready)
{
    // The command is remembered for restart(), which passes these very members back in; assigning
    // them to themselves changes nothing.
    m_program = program;
    m_arguments = arguments;
    m_asPostgres = asPostgres;
    m_ready = ready;
    m_server = std::make_unique<QProcess>();
    PrepareChild(*m_server, asPostgres ? AccountFor("postgres") : ServiceAccount());
    m_server->setStandardInputFile(QProcess::nullDevice());
    // Standard output truncates the log at each launch and standard error is appended to the same
    // file, so fail() does not quote an earlier run.
    m_server->setStandardOutputFile(logPath());
    m_server->setStandardErrorFile(logPath(), QIODevice::Append);
    m_server->setWorkingDirectory(folder());
    m_server->start(program, arguments);
    if (!m_server->waitForStarted(10000))
        return fail(QStringLiteral("cannot start ") + program);
    m_pid = m_server->processId();
    QElapsedTimer timer;
    timer.start();
    // The minute is checked between probes only, and a slow ready() can carry the wait beyond it.
    while (timer.elapsed() < 60000) {
        if (m_server->state() != QProcess::Running)
            return fail(QStringLiteral("the server stopped at start-up"));
        if (ready()) {
            // restart() comes through here again, so the server is added only if it is not yet
            // listed.
            if (std::find(OwnServers().begin(), OwnServers().end(), this) == OwnServers().end())
                OwnServers().push_back(this);
            return true;
        }
        QThread::msleep(20);
    }
    return fail(QStringLiteral("the server did not accept connections in time"));
}

// Puts the last 2000 characters of the server's log after the message, kills a process that still
// runs and drops it, so running() is false afterwards. The constant false lets launch() return it
// directly.
bool DbServer::fail(const QString& message)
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

// PostgreSQL

PostgresServer& PostgresServer::shared()
{
    // Function-local statics make this happen once per process. A failed start is not tried again:
    // later callers get the same object with its error text.
    static PostgresServer server;
    static const bool made = [] {
        if (const auto file = RunServersFile())
            server.attach(*file, QStringLiteral("postgres"));
        else
            server.start(QDir::tempPath());
        return true;
    }();
    (void)made;
    return server;
}

PostgresServer::PostgresServer(const QString& parent)
{
    start(parent);
}

// Connects through the socket folder, where initdb was told to trust local connections, so no
// password is needed. -X keeps a user's psqlrc from changing the session. Error text ends up in
// output as well, since RunTool merges both channels.
bool PostgresServer::adminSql(const QString& sql, QString* output) const
{
    return RunTool(m_client,
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                    QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                    m_socket, QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
                    QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("postgres"),
                    QStringLiteral("-c"), sql},
                   ServiceAccount(), output, QString(), 30000);
}

namespace
{

QString PostgresBinDir()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Versions are compared as numbers, newest first: as text, "9.6" would come before "16".
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        // A version folder may hold only the client tools, so it is taken only when all four
        // programs used here are in it.
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/postgres")) &&
            QFile::exists(bin + QStringLiteral("/pg_isready")) &&
            QFile::exists(bin + QStringLiteral("/psql")))
            return bin;
    }
    const QString initdb = FindTool({QStringLiteral("initdb")});
    return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

} // namespace

void PostgresServer::start(const QString& parent)
{
    // Immediate shutdown: the data is thrown away, and open sessions do not hold it up.
    m_stopSignal = SIGQUIT;
    m_bin = PostgresBinDir();
    // This stays true when a later step fails, so "not installed" can be told from "installed but
    // did not start".
    m_binariesFound = !m_bin.isEmpty();
    if (!m_binariesFound) {
        m_error = QStringLiteral("PostgreSQL server binaries not installed");
        return;
    }
    m_client = m_bin + QStringLiteral("/psql");
    const ServiceAccount account = AccountFor("postgres");
    // PostgreSQL refuses to run as root, so without a service account to switch to there is no
    // point in going on.
    if (::geteuid() == 0 && !account.change) {
        m_error = QStringLiteral("running as root, but there is no postgres account");
        return;
    }
    if (!makeFolder(parent))
        return;
    // For PostgreSQL this is the folder holding the socket, as psql's -h expects; for MariaDB the
    // same member is the socket file itself.
    m_socket = folder();
    // The folder was created by root for root alone; initdb and the server run as postgres and
    // must be able to write in it.
    if (account.change &&
        ::chown(QFile::encodeName(folder()).constData(), account.uid, account.gid) != 0) {
        m_error = QStringLiteral("cannot hand the temporary folder to postgres");
        return;
    }
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QString output;
    // Trust on the socket serves adminSql(), while connections over TCP need the password of the
    // test user. The server flags below give up durability for speed, as --no-sync does here.
    if (!RunTool(m_bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                  QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync")},
                 account, &output, folder())) {
        m_error = QStringLiteral("initdb failed:\n") + output.right(2000);
        return;
    }
    // The number also matters for the socket, whose file name contains it, so psql and pg_isready
    // need it even when they are given a folder.
    m_port = FreeLocalPort();
    // Tests of several processes share one server: room for all their sessions.
    const QStringList arguments = {QStringLiteral("-D"), data,
                                   QStringLiteral("-p"), QString::number(m_port),
                                   QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("-k"), folder(),
                                   QStringLiteral("-c"), QStringLiteral("fsync=off"),
                                   QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"),
                                   QStringLiteral("-c"), QStringLiteral("full_page_writes=off"),
                                   QStringLiteral("-c"), QStringLiteral("shared_buffers=16MB"),
                                   QStringLiteral("-c"), QStringLiteral("max_connections=100")};
    const QString isReady = m_bin + QStringLiteral("/pg_isready");
    const QStringList readyArgs = {QStringLiteral("-q"), QStringLiteral("-h"), folder(),
                                   QStringLiteral("-p"), QString::number(m_port)};
    // The probe copies its strings because launch() keeps it in m_ready, and restart() calls it
    // long after start() has returned.
    if (!launch(m_bin + QStringLiteral("/postgres"), arguments, true,
                [isReady, readyArgs] { return RunTool(isReady, readyArgs, ServiceAccount()); }))
        return;
    // Two calls, because psql sends one -c string as a single transaction and CREATE DATABASE
    // cannot run inside one. The role comes first since it is to own the database.
    if (!adminSql(
            QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%2'").arg(m_user, m_password),
            &output) ||
        !adminSql(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(m_database, m_user), &output))
        fail(QStringLiteral("cannot create the test user and database:\n") + output);
}

// MariaDB

MariaDbServer& MariaDbServer::shared()
{
    static MariaDbServer server;
    static const bool made = [] {
        if (const auto file = RunServersFile())
            server.attach(*file, QStringLiteral("mariadb"));
        else
            server.start(QDir::tempPath());
        return true;
    }();
    (void)made;
    return server;
}

MariaDbServer::MariaDbServer(const QString& parent)
{
    start(parent);
}

bool MariaDbServer::adminSql(const QString& sql, QString* output) const
{
    return RunTool(m_client,
                   {QStringLiteral("--no-defaults"), QStringLiteral("-S"), m_socket,
                    QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("-N"),
                    QStringLiteral("-B"), QStringLiteral("-e"), sql},
                   ServiceAccount(), output, QString(), 30000);
}

void MariaDbServer::start(const QString& parent)
{
    m_stopSignal = SIGKILL; // the data is thrown away with the folder
    const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/libexec"),
                              QStringLiteral("/usr/local/sbin")};
    // The sbin folders are often missing from an ordinary user's PATH. The mysql names are the
    // older ones, still found on some systems.
    m_install =
        FindTool({QStringLiteral("mariadb-install-db"), QStringLiteral("mysql_install_db")}, sbin);
    m_serverBin = FindTool({QStringLiteral("mariadbd"), QStringLiteral("mysqld")}, sbin);
    m_client = FindTool({QStringLiteral("mariadb"), QStringLiteral("mysql")});
    m_binariesFound = !m_install.isEmpty() && !m_serverBin.isEmpty() && !m_client.isEmpty();
    if (!m_binariesFound) {
        m_error = QStringLiteral("MariaDB server binaries not installed");
        return;
    }
    if (!makeFolder(parent))
        return;
    m_socket = m_dir->filePath(QStringLiteral("mysqld.sock"));
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QStringList common = {QStringLiteral("--datadir=") + data,
                          QStringLiteral("--innodb-buffer-pool-size=16M"),
                          QStringLiteral("--innodb-log-file-size=8M"),
                          QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                          // Its own temporary folder: a starting server clears the
                          // temporary tables it finds there, also those of another one.
                          QStringLiteral("--tmpdir=") + folder()};
    // The server refuses to run as root unless it is told to by name.
    if (::geteuid() == 0)
        common << QStringLiteral("--user=root");
    QString output;
    // --no-defaults is only accepted as the first argument, so it goes before the common ones here
    // and in the launch below. The "normal" method gives root an empty password instead of tying
    // it to the system's root account, so adminSql() can log in from any account.
    const QStringList install = {QStringLiteral("--no-defaults"),
                                 QStringLiteral("--auth-root-authentication-method=normal"),
                                 QStringLiteral("--skip-test-db")};
    if (!RunTool(m_install, install + common, ServiceAccount(), &output, folder())) {
        m_error = QStringLiteral("mariadb-install-db failed:\n") + output.right(2000);
        return;
    }
    m_port = FreeLocalPort();
    const QStringList arguments =
        QStringList{QStringLiteral("--no-defaults")} + common +
        QStringList{QStringLiteral("--port=") + QString::number(m_port),
                    QStringLiteral("--bind-address=127.0.0.1"),
                    QStringLiteral("--socket=") + m_socket,
                    QStringLiteral("--pid-file=") + m_dir->filePath(QStringLiteral("mysqld.pid")),
                    QStringLiteral("--skip-name-resolve"),
                    QStringLiteral("--skip-log-bin"),
                    QStringLiteral("--max-connections=200"),
                    QStringLiteral("--log-error=") + logPath()};
    if (!launch(m_serverBin, arguments, false,
                [this] { return adminSql(QStringLiteral("SELECT 1")); }))
        return;
    // The three values are filled in together. The '%' after the @ is MariaDB's wildcard for any
    // host; with no digit after it, arg() leaves it as it is.
    const QString sql =
        QStringLiteral("CREATE DATABASE %1; CREATE USER '%2'@'%' IDENTIFIED BY '%3'; "
                       "GRANT ALL PRIVILEGES ON *.* TO '%2'@'%' WITH GRANT OPTION;")
            .arg(m_database, m_user, m_password);
    // The server already runs and is listed at this point. fail() stops it, so tests do not meet a
    // server without their user and database.
    if (!adminSql(sql, &output))
        fail(QStringLiteral("cannot create the test user and database:\n") + output);
}

void RunStatements(const QString& driver, const DbServer& server, const QString& database,
                   const QStringList& statements)
{
    // A fresh name for each call keeps this connection apart from others open in the process.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block ends the life of db and the query before removeDatabase(), which
        // otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setHostName(server.host());
        db.setPort(server.port());
        db.setUserName(server.user());
        db.setPassword(server.password());
        db.setDatabaseName(database);
        if (!db.open()) {
            ADD_FAILURE() << db.lastError().text().toStdString();
        } else {
            QSqlQuery q(db);
            for (const QString& s : statements) {
                // A failed statement is reported as a test failure, but the ones after it still
                // run.
                if (!q.exec(s))
                    ADD_FAILURE() << s.toStdString() << ": " << q.lastError().text().toStdString();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace brimvale::test
