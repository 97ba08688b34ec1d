#pragma once

// Test fixture for database tests: a private unixODBC configuration (odbcinst.ini with the
// drivers installed here under the names the workbench uses: "SQLite3", "PostgreSQL Unicode",
// "MariaDB Unicode"; odbc.ini with the data source "bv_sqlite", whose file "dsn.db" lies in the
// same folder, and those the tests add) and SQLite database files made from SQL text, all
// inside one temporary folder that lives as long as the test process.
//
// unixODBC reads ODBCSYSINI/ODBCINI/ODBCINSTINI once and caches what it read, so the
// environment is set once per process, before the first test runs (a gtest global environment
// registered by including this header) and again on first use, whichever comes first.

#include "support/MissingTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

// Ends the test as for a missing tool when the SQLite ODBC driver is not installed or does not
// load (in SetUp, or in the test before anything that connects through it).
#define REQUIRE_SQLITE_DRIVER()                                                                    \
    do {                                                                                           \
        if (!::brimvale::test::OdbcEnvironment::instance().driverAvailable())                      \
            BRIMVALE_MISSING_TOOL("the SQLite ODBC driver does not load: " +                       \
                                  ::brimvale::test::OdbcDriverProblem(                             \
                                      ::brimvale::test::OdbcEnvironment::driverLibrary())          \
                                      .toStdString());                                             \
    } while (false)

namespace brimvale::test
{

// Where the ODBC drivers of this machine lie.
inline QString OdbcDriverPath(const QString& file)
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/") + file;
}

// Why the driver's library at `path` is of no use to a test: not there, or the loader's reason
// it does not load (one whose own libraries are missing is no more use than one not installed;
// the test ends with BRIMVALE_MISSING_TOOL). Empty when it loads.
inline QString OdbcDriverProblem(const QString& path)
{
    static std::mutex mutex;
    static QHash<QString, QString> known;
    std::lock_guard lock(mutex);
    if (const auto it = known.constFind(path); it != known.cend())
        return *it;
    QString problem;
    if (!QFileInfo::exists(path)) {
        problem = path + QStringLiteral(" is not installed");
    } else {
        // (the library stays loaded: the driver manager loads it again for the connections)
        QLibrary library(path);
        if (!library.load())
            problem = library.errorString();
    }
    known.insert(path, problem);
    return problem;
}

// True when the driver's library lies at `path` and loads.
inline bool OdbcDriverLoads(const QString& path)
{
    return OdbcDriverProblem(path).isEmpty();
}

inline bool OdbcDriverInstalled(const QString& file)
{
    return OdbcDriverLoads(OdbcDriverPath(file));
}

class OdbcEnvironment
{
public:
    static constexpr const char* kDriverName = "SQLite3";
    // The variable that names another file as the SQLite driver's library: one that does not
    // load shows what the tests do on a machine whose driver is broken.
    static constexpr const char* kDriverLibraryVariable = "BRIMVALE_TEST_SQLITE_DRIVER";
    // The data source every process has.
    static constexpr const char* kSqliteDataSource = "bv_sqlite";

    static OdbcEnvironment& instance()
    {
        static OdbcEnvironment env;
        return env;
    }

    // The SQLite ODBC driver's library, as the private odbcinst.ini names it.
    static QString driverLibrary()
    {
        const QString chosen = qEnvironmentVariable(kDriverLibraryVariable);
        return chosen.isEmpty() ? OdbcDriverPath(QStringLiteral("libsqlite3odbc.so")) : chosen;
    }
    // False when the SQLite ODBC driver is not installed or does not load (tests end with
    // BRIMVALE_MISSING_TOOL, see REQUIRE_SQLITE_DRIVER).
    bool driverAvailable() const { return OdbcDriverLoads(driverLibrary()); }
    QString folder() const { return m_dir.path(); }
    QString odbcIniPath() const { return m_dir.filePath(QStringLiteral("odbc.ini")); }
    QString odbcInstIniPath() const { return m_dir.filePath(QStringLiteral("odbcinst.ini")); }

    // "Driver=SQLite3;Database=<file>"
    static QString connectionString(const QString& databaseFile)
    {
        return QStringLiteral("Driver=%1;Database=%2")
            .arg(QLatin1String(kDriverName), databaseFile);
    }

    // Adds (or replaces) a data source in odbc.ini that opens `databaseFile` with the SQLite3
    // driver. Use a name not used before in the process: the driver manager may have cached
    // an earlier answer.
    void addDataSource(const QString& name, const QString& databaseFile)
    {
        std::lock_guard lock(m_mutex);
        m_dataSources.removeIf([&](const QStringList& ds) { return ds.value(0) == name; });
        m_dataSources.append(QStringList{name, databaseFile});
        writeOdbcIni();
    }

    // Adds (or replaces) a data source of another driver, with its own "key=value" lines
    // ("Driver=PostgreSQL Unicode", "Servername=127.0.0.1", ...).
    void addDriverDataSource(const QString& name, const QStringList& keyLines)
    {
        std::lock_guard lock(m_mutex);
        m_dataSources.removeIf([&](const QStringList& ds) { return ds.value(0) == name; });
        m_dataSources.append(QStringList{name, QString()} + keyLines);
        writeOdbcIni();
    }

    // A new SQLite file in the temporary folder, made by running the statements of `sql`
    // (separated by ";" outside quotes and comments). Fails the current test on an error.
    QString createSqliteDatabase(const QString& sql, const QString& fileName = QString())
    {
        const QString name =
            fileName.isEmpty()
                ? QStringLiteral("db-%1.sqlite").arg(QUuid::createUuid().toString(QUuid::Id128))
                : fileName;
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        runSql(path, sql);
        return path;
    }

    // Runs the statements of `sql` on an SQLite file (created when missing).
    static void runSql(const QString& path, const QString& sql)
    {
        const QString connection =
            QStringLiteral("odbc-env-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            if (!db.open()) {
                ADD_FAILURE() << "cannot create " << path.toStdString() << ": "
                              << db.lastError().text().toStdString();
            } else {
                QSqlQuery q(db);
                db.transaction();
                for (const QString& statement : splitStatements(sql)) {
                    if (!q.exec(statement))
                        ADD_FAILURE() << statement.toStdString() << ": "
                                      << q.lastError().text().toStdString();
                }
                db.commit();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    static QStringList splitStatements(const QString& sql)
    {
        QStringList statements;
        QString current;
        QChar quote;
        bool lineComment = false;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            if (lineComment) {
                if (c == u'\n')
                    lineComment = false;
                continue;
            }
            if (!quote.isNull()) {
                current += c;
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-') {
                lineComment = true;
                continue;
            }
            if (c == u'\'' || c == u'"' || c == u'`') {
                quote = c;
            } else if (c == u'[') {
                quote = u']';
            } else if (c == u';') {
                if (!current.trimmed().isEmpty())
                    statements << current.trimmed();
                current.clear();
                continue;
            }
            current += c;
        }
        if (!current.trimmed().isEmpty())
            statements << current.trimmed();
        return statements;
    }

private:
    OdbcEnvironment()
    {
        m_dataSources.append(QStringList{QLatin1String(kSqliteDataSource),
                                         m_dir.filePath(QStringLiteral("dsn.db"))});
        writeOdbcInstIni();
        writeOdbcIni();
        const QByteArray dir = QFile::encodeName(m_dir.path());
        qputenv("ODBCSYSINI", dir);
        qputenv("ODBCINSTINI", "odbcinst.ini");
        qputenv("ODBCINI", QFile::encodeName(odbcIniPath()));
    }

    void writeOdbcInstIni()
    {
        QFile f(odbcInstIniPath());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(QStringLiteral("[%1]\nDescription=SQLite3 ODBC Driver\nDriver=%2\n"
                                   "Setup=%2\nUsageCount=1\n\n"
                                   "[PostgreSQL Unicode]\nDriver=%3\n\n"
                                   "[MariaDB Unicode]\nDriver=%4\n")
                        .arg(QLatin1String(kDriverName), driverLibrary(),
                             OdbcDriverPath("psqlodbcw.so"), OdbcDriverPath("libmaodbc.so"))
                        .toUtf8());
        }
    }

    void writeOdbcIni()
    {
        QString text;
        for (const QStringList& ds : m_dataSources) {
            if (ds.size() > 2) {
                text += QStringLiteral("[%1]\n%2\n\n").arg(ds.value(0), ds.mid(2).join(u'\n'));
                continue;
            }
            text += QStringLiteral("[%1]\nDriver=%2\nDatabase=%3\n\n")
                        .arg(ds.value(0), QLatin1String(kDriverName), ds.value(1));
        }
        QFile f(odbcIniPath());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    std::mutex m_mutex;
    QList<QStringList> m_dataSources;
};

// Sets the environment before the first test of the process runs.
class OdbcGlobalEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { OdbcEnvironment::instance(); }
};

// The folder of the private configuration, set up on first use ("dsn.db" of "bv_sqlite" lies
// in it); empty when it could not be written.
inline QString OdbcTestConfig()
{
    const OdbcEnvironment& env = OdbcEnvironment::instance();
    return QFileInfo::exists(env.odbcInstIniPath()) ? env.folder() : QString();
}

inline const bool kOdbcEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new OdbcGlobalEnvironment), true);

} // namespace brimvale::test
