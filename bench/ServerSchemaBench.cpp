// Schema reading of a 1,000-table PostgreSQL database (10 columns each, a few views; 20 tables
// in smoke mode) through
// QPSQL, against the bare catalog statements the reader runs, through the same driver on the
// same connection (rows fetched, nothing else done). The server is started here, on 127.0.0.1
// and a free port in a temporary folder (as the "postgres" account when run as root); the
// benchmarks skip when PostgreSQL's binaries are not installed. The reading benchmarks run on
// one connection (argument 0) and on a fresh connection per run (argument 1).

#include "BenchSupport.h"

#include "engine/DbConnection.h"
#include "engine/SchemaPostgres.h"
#include "engine/SchemaReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace brimvale::engine;

namespace
{

// View vN selects from tN, so there must be at least this many tables; otherwise the statement
// that builds the schema fails as a whole.
constexpr int kViews = 10;
// Goes unquoted into CREATE ROLE, where PostgreSQL folds names to lower case, while the connection
// uses it as written. It must therefore stay lower case; the same holds for kDatabase.
const char* const kUser = "bv_bench";
// Pasted between single quotes in CREATE ROLE, so it must not contain one.
const char* const kPassword = "Bv_bench-pw1";
const char* const kDatabase = "bv_bench";

// Binds to port 0, which makes the kernel pick an unused port, and reads the choice back with
// getsockname(). The socket is closed so that the server can bind the port. Returns 0 on failure.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// A PostgreSQL server for the run of the benchmarks.
class BenchServer
{
public:
    static BenchServer& instance()
    {
        // The constructor is private, so std::make_unique could not reach it; the lambda, written
        // inside a member, can.
        return brimvale::bench::Fixture<BenchServer>(
            "postgres-server", [] { return std::unique_ptr<BenchServer>(new BenchServer); });
    }
    ~BenchServer()
    {
        // SIGINT asks PostgreSQL for a fast shutdown, which drops open sessions instead of waiting
        // for them. The wait lets the server finish with its data folder before m_dir is deleted.
        if (m_server.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_server.processId()), SIGINT);
            m_server.waitForFinished(20000);
        }
    }

    // Empty means the server runs and the tables exist. The constructor reports every failure
    // here, so this must be checked before values() is used.
    const QString& error() const { return m_error; }
    int port() const { return m_port; }

private:
    BenchServer()
    {
        QDir root(QStringLiteral("/usr/lib/postgresql"));
        // Entries come sorted by name and the last one with an initdb wins: with 15 and 16
        // installed, 16 is used.
        for (const QString& v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (QFile::exists(root.filePath(v + QStringLiteral("/bin/initdb"))))
                m_bin = root.filePath(v + QStringLiteral("/bin"));
        }
        if (m_bin.isEmpty()) {
            m_error = QStringLiteral("PostgreSQL server binaries not installed");
            return;
        }
        // initdb and postgres refuse to run as root, so in that case they are started under the
        // postgres account.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) {
                m_error = QStringLiteral("running as root, but there is no postgres account");
                return;
            }
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
            m_change = true;
            // The temporary folder belongs to root at this point; the service account must own it
            // to create the data folder and the socket in it.
            if (::chown(QFile::encodeName(m_dir.path()).constData(), m_uid, m_gid) != 0) {
                m_error = QStringLiteral("cannot hand the folder to postgres");
                return;
            }
        }
        start();
    }

    // Sets up what the child does between fork and exec. The values are captured as copies, so the
    // modifier does not reach back into this object.
    void prepare(QProcess& p)
    {
        const bool change = m_change;
        const uid_t uid = m_uid;
        const gid_t gid = m_gid;
        // The order matters: groups first, user last, because after setuid() the process no longer
        // has the right to change its groups. If any step fails, the child exits with 126 and
        // never runs the program with the wrong rights.
        p.setChildProcessModifier([change, uid, gid]() {
            if (change &&
                (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(126);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
    }

    // Runs a program to its end and returns true only on a normal exit with code 0. On failure
    // m_error is set; on success it is left as it was, so an earlier message stays.
    bool run(const QString& program, const QStringList& args, bool asService)
    {
        QProcess p;
        if (asService)
            prepare(p);
        // Merged, so that the error output ends up in the message built from readAll() below.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir.path());
        p.start(program, args);
        // Up to 10 seconds to start and 120 to finish; after that the process is killed and
        // reaped, so it does not outlive the call.
        if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(5000);
            m_error = program + QStringLiteral(" did not finish");
            return false;
        }
        // The exit code is only meaningful after a normal exit, so a crash is tested for
        // separately.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return true;
    }

    // Connects as the superuser through the Unix socket: a host that is an absolute path is taken
    // as the socket folder. Local connections are set to trust by initdb, so no password or change
    // of account is needed. -X skips any personal psql settings.
    bool psql(const QString& sql)
    {
        return run(m_bin + QStringLiteral("/psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_dir.path(),
                    QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
                    QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("postgres"),
                    QStringLiteral("-c"), sql},
                   false);
    }

    // The steps depend on each other: data folder, server process, readiness, role and database,
    // then the tables. The first failure returns with m_error set.
    void start()
    {
        const QString data = m_dir.filePath(QStringLiteral("data"));
        // Connections on the socket need no password, while TCP ones must authenticate with SCRAM;
        // the benchmarks connect over TCP and so need kPassword.
        if (!run(m_bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("postgres"),
                  QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=scram-sha-256"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync")},
                 true))
            return;
        // Asked for after initdb, directly before the server starts, because freePort() does not
        // hold the port.
        m_port = freePort();
        prepare(m_server);
        // Standard output truncates the log and standard error appends to it, so both share one
        // file.
        m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
        m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")),
                                      QIODevice::Append);
        // -k puts the socket into the temporary folder, the same path that psql() and pg_isready
        // pass as host. With fsync off a crash could lose data, which is no loss in a database
        // thrown away after the run.
        m_server.start(m_bin + QStringLiteral("/postgres"),
                       {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(m_port),
                        QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-k"),
                        m_dir.path(), QStringLiteral("-c"), QStringLiteral("fsync=off"),
                        QStringLiteral("-c"), QStringLiteral("synchronous_commit=off")});
        QElapsedTimer timer;
        timer.start();
        bool ready = false;
        // Stops on whichever comes first: the server accepts connections, 60 seconds pass, or the
        // process ends, as it does at once when it cannot start.
        while (!ready && timer.elapsed() < 60000 && m_server.state() != QProcess::NotRunning) {
            ready = run(m_bin + QStringLiteral("/pg_isready"),
                        {QStringLiteral("-q"), QStringLiteral("-h"), m_dir.path(),
                         QStringLiteral("-p"), QString::number(m_port)},
                        false);
            if (!ready)
                QThread::msleep(50);
        }
        if (!ready) {
            m_error = QStringLiteral("the server did not start");
            return;
        }
        m_error.clear(); // the polls that came too early
        // The tables are made by the server itself: one statement.
        const QString make =
            QStringLiteral(
                "DO $$ BEGIN FOR t IN 0..%1 LOOP EXECUTE format('CREATE TABLE t%s (id serial "
                "PRIMARY KEY, c1 varchar(50) NOT NULL DEFAULT ''x'', c2 integer, c3 text, c4 "
                "numeric(10,2), c5 date, c6 timestamp, c7 boolean, c8 bytea, c9 float8)', t); "
                "END LOOP; FOR v IN 0..%2 LOOP EXECUTE format('CREATE VIEW v%s AS SELECT id, c1, "
                "c2 "
                "FROM t%s', v, v); END LOOP; END $$")
                .arg(brimvale::bench::BaseTableCount() - 1)
                .arg(kViews - 1);
        // Two separate psql calls, since CREATE DATABASE cannot run in a transaction block and
        // several statements in one -c string would form one. Owning the database gives the role
        // the right to create the tables in it.
        if (!psql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kUser, kPassword)) ||
            !psql(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(kDatabase, kUser)))
            return;
        // Opened with the same values as the benchmarks, so a login problem appears here and makes
        // them all skip.
        DbConnection c;
        if (!c.open(values())) {
            m_error = c.errorText();
            return;
        }
        // The loops in the DO block include their upper bound, hence the - 1 on both counts: 20
        // tables are t0 to t19. The %s marks are left alone by arg() and filled by format() on the
        // server. An error undoes the whole block.
        QSqlQuery q(c.database());
        if (!q.exec(make))
            m_error = q.lastError().text();
    }

public:
    TConnectionInfo values() const
    {
        TConnectionInfo v;
        v.dbType = QStringLiteral("PostgreSQL");
        v.dbHost = QStringLiteral("127.0.0.1");
        v.dbPort = QString::number(m_port);
        v.dbName = QLatin1String(kDatabase);
        v.dbUID = QLatin1String(kUser);
        v.dbPWD = QLatin1String(kPassword);
        return v;
    }

private:
    // Declared before m_server and so destroyed after it: the folder is removed only once the
    // process object is gone.
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_bin;
    QString m_error;
    int m_port = 0;
    // Set when running as root; m_uid and m_gid have meaning only then.
    bool m_change = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

bool openOrSkip(benchmark::State& state, DbConnection& c)
{
    // The first call in the process starts the server; later ones get the same instance, and the
    // same error if that start failed.
    BenchServer& server = BenchServer::instance();
    if (!server.error().isEmpty()) {
        state.SkipWithError(qPrintable(server.error()));
        return false;
    }
    if (!c.open(server.values())) {
        state.SkipWithError(qPrintable(c.errorText()));
        return false;
    }
    return true;
}

// The reader's own statements, rows fetched and nothing else done.
size_t bareCatalog(const QSqlDatabase& db)
{
    // The list is fetched once, so building it does not count in later iterations.
    static const QStringList statements = PostgresSchema::allTablesStatements();
    size_t rows = 0;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(statements.at(i));
        q.addBindValue(QStringLiteral("public"));
        // The first statement takes the schema name twice, the others once. The bound values must
        // match the placeholders, so a change to allTablesStatements() has to be followed here.
        if (i == 0)
            q.addBindValue(QStringLiteral("public"));
        q.exec();
        while (q.next())
            ++rows;
    }
    return rows;
}

// Returns the number of fields read, or 0 when the read fails, so a "fields" counter of 0 points
// to a failed or skipped benchmark.
size_t fullRead(const DbConnection& c)
{
    SchemaReader reader(c);
    std::vector<SchemaTable> tables;
    if (!reader.readAllTables(tables))
        return 0;
    size_t fields = 0;
    for (const auto& t : tables)
        fields += t.fields.size();
    return fields;
}

// Runs `work` on one connection for every run (argument 0) or on a fresh one per run (1).
template <typename Work> void readLoop(benchmark::State& state, Work work)
{
    const bool fresh = state.range(0) != 0;
    DbConnection shared;
    if (!fresh && !openOrSkip(state, shared))
        return;
    for (auto _ : state) {
        if (!fresh) {
            work(shared);
            continue;
        }
        // Built and destroyed within the iteration, so the login to the server is part of the
        // measured time.
        DbConnection c;
        if (!openOrSkip(state, c))
            break;
        work(c);
    }
}

void BM_SchemaRead_Postgres(benchmark::State& state)
{
    size_t fields = 0;
    // The lambda captures by reference, so fields keeps the count of the last run for the counter
    // below.
    readLoop(state, [&](const DbConnection& c) { benchmark::DoNotOptimize(fields = fullRead(c)); });
    state.counters["fields"] = double(fields);
}

void BM_CatalogBare_Postgres(benchmark::State& state)
{
    DbConnection c;
    if (!openOrSkip(state, c))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(bareCatalog(c.database()));
}

// Full read and bare catalog in the same loop; manual time is the full read's.
void BM_SchemaRatio_Postgres(benchmark::State& state)
{
    DbConnection c;
    if (!openOrSkip(state, c))
        return;
    double fullSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        // The bare catalog runs first and the full read second on one connection, so both meet the
        // same server session.
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareCatalog(c.database()));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fullRead(c));
        const auto t2 = std::chrono::steady_clock::now();
        const double b = std::chrono::duration<double>(t1 - t0).count();
        const double f = std::chrono::duration<double>(t2 - t1).count();
        bareSeconds += b;
        fullSeconds += f;
        state.SetIterationTime(f);
    }
    state.counters["bare_ms"] = benchmark::Counter(bareSeconds * 1000 / double(state.iterations()));
    state.counters["full_ms"] = benchmark::Counter(fullSeconds * 1000 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(bareSeconds > 0 ? fullSeconds / bareSeconds : 0);
}

// One table on demand (dynamic loading) in the 1,000-table database.
void BM_SchemaReadOneTable_Postgres(benchmark::State& state)
{
    // Made once outside the loop, so building the name is not timed: t500 of 1,000 tables, t10 of
    // 20.
    const QString name = QStringLiteral("t%1").arg(brimvale::bench::BaseTableCount() / 2);
    readLoop(state, [&](const DbConnection& c) {
        SchemaReader reader(c);
        SchemaTable t;
        benchmark::DoNotOptimize(reader.readTable(name, t));
    });
}

} // namespace

BENCHMARK(BM_SchemaRead_Postgres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogBare_Postgres)->Unit(benchmark::kMillisecond);
// Manual time is required here, as the loop also runs the bare catalog, which must not count
// towards the reported time.
BENCHMARK(BM_SchemaRatio_Postgres)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SchemaReadOneTable_Postgres)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
