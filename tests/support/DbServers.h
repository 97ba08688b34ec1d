#pragma once

#include "support/MissingTool.h"

// Real database servers for the tests: PostgreSQL and MariaDB on 127.0.0.1 and a free port,
// with their data in a temporary folder.
//
// Under ctest the servers start once per run: the "TestServers.Start" test (a fixture that
// every test of a subsystem with server tests requires) runs brimvale_test_servers, which
// starts both and writes their ports and logins to the file that BRIMVALE_TEST_SERVERS names;
// "TestServers.Stop" stops them at the end. A test executable run by hand, without that file,
// starts its own servers on first use and stops them when its tests end.
//
// A test that needs one writes
//
//     auto& pg = brimvale::test::PostgresServer::shared();
//     REQUIRE_SERVER(pg); // skips when the binaries are absent, fails when it did not start
//
// and connects with host(), port(), user(), password() and database(). The test user may
// create databases and users of its own. The servers are shared by every test of the run,
// which may run at the same time in other processes: what a test creates gets a name of its
// own (UniqueName), and a test never drops what it did not create. As root, PostgreSQL runs as
// the "postgres" account (its tools refuse to run as root); MariaDB is told to run as root.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QProcess;
class QSettings;
class QTemporaryDir;

#define REQUIRE_SERVER(server)                                                                     \
    if (!(server).binariesFound())                                                                 \
        BRIMVALE_MISSING_TOOL((server).error().toStdString());                                     \
    ASSERT_TRUE((server).running()) << (server).error().toStdString()

namespace brimvale::test
{

// The variable that names the file of the run's servers.
inline constexpr const char* kServersFileVariable = "BRIMVALE_TEST_SERVERS";

// A port on 127.0.0.1 that nothing listens on right now.
int FreeLocalPort();

// True when pid is a running keeper of a run's servers ("brimvale_test_servers keep").
bool KeeperRunning(qint64 pid);

// prefix followed by ten hex digits: a name no other test of the run uses.
QString UniqueName(const char* prefix);

// What both servers share: the server process (when this process started it) and the
// connection values.
class DbServer
{
public:
    virtual ~DbServer();
    DbServer(const DbServer&) = delete;
    DbServer& operator=(const DbServer&) = delete;

    bool binariesFound() const { return m_binariesFound; }
    bool running() const;
    // Why the server is not running (or which binaries are missing).
    QString error() const { return m_error; }
    // True when the server belongs to the test run rather than to this process.
    bool attached() const { return m_attached; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString database() const { return m_database; }

    // Runs SQL as the server's administrator through the local socket.
    virtual bool adminSql(const QString& sql, QString* output = nullptr) const = 0;

    // Stops a server this process started; one of the run is left alone.
    void stop();
    // Sends a server this process started its stop signal and returns at once, as a server
    // that goes down while it is used does; safe from another thread while the test's own
    // thread reads from the server. restart() then starts it again on its data and port.
    void stopNow() const;
    bool restart();

    // Writes what a test needs to reach the server into a group of the servers file.
    void writeTo(QSettings& file, const QString& group) const;

protected:
    DbServer();

    // Takes the values of a server of the run from a group of the servers file.
    void attach(const QSettings& file, const QString& group);
    // A new temporary folder inside parent for the server's data and socket.
    bool makeFolder(const QString& parent);
    // Starts the server process and waits until ready() answers; kills it on failure.
    // As root, asPostgres runs it as the "postgres" account.
    bool launch(const QString& program, const QStringList& arguments, bool asPostgres,
                const std::function<bool()>& ready);
    bool fail(const QString& message);
    QString folder() const;
    QString logPath() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_server;
    bool m_binariesFound = false;
    bool m_attached = false;
    bool m_attachedRunning = false;
    QString m_error;
    int m_port = 0;
    // PostgreSQL: the socket folder; MariaDB: the socket file.
    QString m_socket;
    // The command-line client that runs adminSql.
    QString m_client;
    QString m_user;
    QString m_password;
    QString m_database;
    int m_stopSignal = 15; // SIGTERM
    // How launch() last started the server, for restart().
    QString m_program;
    QStringList m_arguments;
    bool m_asPostgres = false;
    std::function<bool()> m_ready;
    qint64 m_pid = 0;
};

class PostgresServer : public DbServer
{
public:
    // The run's server, or one of this process's own when the run has none.
    static PostgresServer& shared();
    // A server of its own, with its data in a new folder inside parent.
    explicit PostgresServer(const QString& parent);

    bool adminSql(const QString& sql, QString* output = nullptr) const override;

private:
    PostgresServer() = default;
    void start(const QString& parent);

    QString m_bin;
};

class MariaDbServer : public DbServer
{
public:
    static MariaDbServer& shared();
    explicit MariaDbServer(const QString& parent);

    bool adminSql(const QString& sql, QString* output = nullptr) const override;

private:
    MariaDbServer() = default;
    void start(const QString& parent);

    QString m_install;
    QString m_serverBin;
};

// Runs statements as the test user on one database of the server; fails the test on error.
void RunStatements(const QString& driver, const DbServer& server, const QString& database,
                   const QStringList& statements);

} // namespace brimvale::test
