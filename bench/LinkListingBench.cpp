// Listing the tables of a linked PostgreSQL database of 1,000 tables (20 in smoke mode) as the
// linked tables dialog does (connect through psqlODBC, the driver's table list, names
// unquoted, one row per table in the dialog's list), against the bare catalog query through
// the same driver: connect, one query over pg_class for the tables and views, rows fetched.
// The server is one of the test servers (started here, on 127.0.0.1 and a free port); the
// data source lies in a temporary odbc.ini.

#include "BenchSupport.h"

#include "database/LinkTablesDialog.h"
#include "engine/BVP.h"
#include "engine/DbConnection.h"
#include "platform/ConnectionString.h"
#include "platform/gui/MessageService.h"
#include "support/DbServers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace brimvale;

namespace
{

// The data sources of this run: set before the driver manager reads its configuration.
QTemporaryDir& OdbcFolder()
{
    static QTemporaryDir folder;
    return folder;
}
const bool kOdbcIniSet = [] {
    qputenv("ODBCINI", QFile::encodeName(OdbcFolder().filePath(QStringLiteral("odbc.ini"))));
    return true;
}();

const char* const kDsn = "bv_bench_link";
const char* const kDatabase = "bv_link_bench";

class LinkServer
{
public:
    static LinkServer& instance()
    {
        return bench::Fixture<LinkServer>(
            "link-postgres", [] { return std::unique_ptr<LinkServer>(new LinkServer); });
    }

    const QString& error() const { return m_error; }
    QString connectionString() const
    {
        return QStringLiteral("DSN=%1;UID=%2;PWD=%3")
            .arg(QLatin1String(kDsn), m_server->user(), m_server->password());
    }
    const BVPPtr& engine() const { return m_engine; }

private:
    LinkServer()
    {
        m_server = std::make_unique<test::PostgresServer>(m_dir.path());
        if (!m_server->running()) {
            m_error = m_server->error();
            return;
        }
        const QString make =
            QStringLiteral("DO $$ BEGIN FOR t IN 0..%1 LOOP EXECUTE format('CREATE TABLE t%s (id "
                           "serial PRIMARY KEY, c1 varchar(50), c2 integer)', t); END LOOP; END "
                           "$$")
                .arg(bench::BaseTableCount() - 1);
        if (!m_server->adminSql(QStringLiteral("CREATE DATABASE %1 OWNER %2")
                                    .arg(QLatin1String(kDatabase), m_server->user()))) {
            m_error = QStringLiteral("cannot create the database");
            return;
        }
        const QString setup = QStringLiteral("link-bench-setup");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), setup);
            db.setHostName(m_server->host());
            db.setPort(m_server->port());
            db.setDatabaseName(QLatin1String(kDatabase));
            db.setUserName(m_server->user());
            db.setPassword(m_server->password());
            QSqlQuery q(db);
            if (!db.open() || !q.exec(make))
                m_error = db.lastError().text() + q.lastError().text();
        }
        QSqlDatabase::removeDatabase(setup);
        if (!m_error.isEmpty())
            return;
        QFile ini(OdbcFolder().filePath(QStringLiteral("odbc.ini")));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = QStringLiteral("cannot write odbc.ini");
            return;
        }
        ini.write(QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\n"
                                 "Database=%4\n")
                      .arg(QLatin1String(kDsn), m_server->host())
                      .arg(m_server->port())
                      .arg(QLatin1String(kDatabase))
                      .toUtf8());
        ini.close();

        // A project with the database linked, as the connection dialog registers it.
        m_engine = std::make_shared<BVP>();
        m_engine->NewProject(QStringLiteral("bench"));
        engine::TConnectionInfo info;
        info.dbName = QString::fromLatin1(kDsn).toUpper();
        info.dbType = QStringLiteral("ODBC");
        info.dbUID = m_server->user();
        info.dbPWD = m_server->password();
        info.dbConnStr = connectionString();
        if (m_engine->NewLinkDatabase(info).isEmpty())
            m_error = m_engine->LastError();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::PostgresServer> m_server;
    BVPPtr m_engine;
    QString m_error;
};

bool ready(benchmark::State& state)
{
    if (!kOdbcIniSet || !LinkServer::instance().error().isEmpty()) {
        state.SkipWithError(qPrintable(LinkServer::instance().error()));
        return false;
    }
    return true;
}

// Connect through the same driver, run the catalog query, fetch the rows.
int bareCatalog()
{
    static int counter = 0;
    const QString name = QStringLiteral("link-bench-%1").arg(++counter);
    int rows = 0;
    {
        // The connection set up as the listing sets it up: the same driver, the same options.
        platform::QtSqlConnectionParams params;
        QString error;
        platform::ToQtSqlConnection(LinkServer::instance().connectionString(), params, error);
        QSqlDatabase db = engine::AddQtSqlDatabase(params, name);
        if (db.open()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(QStringLiteral(
                "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON "
                "n.oid = c.relnamespace WHERE c.relkind IN ('r', 'v', 'm', 'f', 'p') AND "
                "n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE "
                "'pg_toast%'"));
            while (q.next())
                ++rows;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

struct ListingDialog {
    ListingDialog() : scope(messages)
    {
        database::LinkDialogHost host;
        host.engine = [] { return LinkServer::instance().engine(); };
        dialog = std::make_unique<database::TfrmLinkTable>(host);
        dialog->FillDatabaseList();
    }
    int list()
    {
        if (dialog->edDatabase()->currentIndex() != 0)
            dialog->edDatabase()->setCurrentIndex(0);
        else
            dialog->edDatabaseChange();
        return dialog->tlTables()->topLevelItemCount();
    }
    RecordingMessageService messages; // a failure must not wait for a click
    ScopedMessageService scope;
    std::unique_ptr<database::TfrmLinkTable> dialog;
};

void BM_LinkListing_Postgres(benchmark::State& state)
{
    if (!ready(state))
        return;
    ListingDialog d;
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = d.list());
    state.counters["tables"] = rows;
}

void BM_LinkCatalogBare_Postgres(benchmark::State& state)
{
    if (!ready(state))
        return;
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = bareCatalog());
    state.counters["tables"] = rows;
}

// Both in the same loop; manual time is the listing's.
void BM_LinkListingRatio_Postgres(benchmark::State& state)
{
    if (!ready(state))
        return;
    ListingDialog d;
    double list = 0;
    double bare = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareCatalog());
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(d.list());
        const auto t2 = std::chrono::steady_clock::now();
        bare += std::chrono::duration<double>(t1 - t0).count();
        const double l = std::chrono::duration<double>(t2 - t1).count();
        list += l;
        state.SetIterationTime(l);
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = bare * 1000 / n;
    state.counters["list_ms"] = list * 1000 / n;
    state.counters["ratio"] = bare > 0 ? list / bare : 0;
}

} // namespace

BENCHMARK(BM_LinkListing_Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkCatalogBare_Postgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkListingRatio_Postgres)->Unit(benchmark::kMillisecond)->UseManualTime();
