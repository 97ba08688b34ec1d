#pragma once

// A small music-store database made on SQLite, PostgreSQL or MariaDB, with the shapes that
// broke generated sites: a self-reference (employees), a composite key (tracks), a decimal
// column, a long text, Unicode and dates (albums), a master with details (albums and tracks)
// and a text key (genres). Also the project the workbench makes of it, as a user would:
// connected, every table and field ticked, generated into a web root.
//
// Free of GoogleTest, so that the benchmarks use it too: each step returns what went wrong.

#include "engine/BVP.h"
#include "engine/BVPRelationship.h"
#include "support/DbServers.h"
#include "support/OdbcEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

namespace brimvale::test
{

enum class DbKind { Sqlite, Postgres, MariaDb };

inline const char* KindName(DbKind kind)
{
    return kind == DbKind::Sqlite ? "SQLite" : kind == DbKind::Postgres ? "PostgreSQL" : "MariaDB";
}

// The album titles of the fixture: "Album 01" to "Album <n>", with a Unicode title first and a
// record the table's filter hides.
inline QString AlbumTitle(int id)
{
    if (id == 1)
        return QString::fromUtf8(
            "\xc3\x86r\xc3\xb8 \xe2\x80\x93 Caf\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac");
    if (id == 13)
        return QStringLiteral("Hidden");
    return QStringLiteral("Album %1").arg(id, 2, 10, QLatin1Char('0'));
}

// The text of album 2's notes: longer than any text box.
inline QString LongNotes()
{
    QString s;
    for (int i = 0; s.size() < 3000; ++i)
        s += QStringLiteral("verse %1 of a long liner note; ").arg(i);
    return s;
}

// The genres' text keys: each a value that breaks SQL put together by hand.
inline QStringList HostileKeys()
{
    return {QStringLiteral("it's"), QStringLiteral("' OR '1'='1"), QStringLiteral("%>")};
}

class KindDatabase
{
public:
    // albums: how many albums to make (the benchmark makes many more than the tests).
    KindDatabase(DbKind kind, const QString& folder, int albums = 25)
        : m_kind(kind), m_folder(folder), m_albums(albums)
    {
    }
    ~KindDatabase()
    {
        if (!m_native.isEmpty()) {
            QSqlDatabase::database(m_native, false).close();
            QSqlDatabase::removeDatabase(m_native);
        }
        if (!m_databaseName.isEmpty())
            onServer(
                m_kind == DbKind::Postgres
                    ? QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_databaseName)
                    : QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_databaseName));
    }

    DbKind kind() const { return m_kind; }
    // Why the kind cannot run here (a server's binaries or an ODBC driver missing): skip.
    QString unavailable() const
    {
        if (!OdbcEnvironment::instance().driverAvailable())
            return QStringLiteral("the SQLite ODBC driver does not load: ") +
                   OdbcDriverProblem(OdbcEnvironment::driverLibrary());
        if (m_kind == DbKind::Postgres) {
            if (!PostgresServer::shared().binariesFound())
                return PostgresServer::shared().error();
            if (!OdbcDriverInstalled(QStringLiteral("psqlodbcw.so")))
                return QStringLiteral("the PostgreSQL ODBC driver does not load: ") +
                       OdbcDriverProblem(OdbcDriverPath(QStringLiteral("psqlodbcw.so")));
        }
        if (m_kind == DbKind::MariaDb) {
            if (!MariaDbServer::shared().binariesFound())
                return MariaDbServer::shared().error();
            if (!OdbcDriverInstalled(QStringLiteral("libmaodbc.so")))
                return QStringLiteral("the MariaDB ODBC driver does not load: ") +
                       OdbcDriverProblem(OdbcDriverPath(QStringLiteral("libmaodbc.so")));
        }
        return {};
    }

    // Makes the database and fills it; the error, or "".
    QString create()
    {
        if (m_kind == DbKind::Sqlite) {
            m_file = QDir(m_folder).filePath(QStringLiteral("music.db"));
        } else {
            const DbServer& s = server();
            if (!s.running())
                return s.error();
            m_databaseName = UniqueName("bv_music_");
            const QString error = onServer(
                m_kind == DbKind::Postgres
                    ? QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(m_databaseName)
                    : QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4")
                          .arg(m_databaseName));
            if (!error.isEmpty())
                return QStringLiteral("cannot create the database: ") + error;
        }
        QSqlDatabase db = native();
        if (!db.isOpen())
            return QStringLiteral("cannot open the database: ") + db.lastError().text();
        QSqlQuery q(db);
        for (const QString& statement : schema())
            if (!q.exec(statement))
                return statement + QStringLiteral(": ") + q.lastError().text();
        db.transaction();
        if (!fill(q))
            return q.lastError().text();
        db.commit();
        return {};
    }

    // The ODBC connection string the pages' statements run on.
    QString odbcConnection() const
    {
        if (m_kind == DbKind::Sqlite)
            return OdbcEnvironment::connectionString(m_file);
        const DbServer& s = server();
        return QStringLiteral("Driver={%1};Server=%2;Port=%3;Database=%4;Uid=%5;Pwd=%6")
            .arg(m_kind == DbKind::Postgres ? QStringLiteral("PostgreSQL Unicode")
                                            : QStringLiteral("MariaDB Unicode"),
                 s.host(), QString::number(s.port()), m_databaseName, s.user(), s.password());
    }

    // A connection of the test's own, through the kind's native driver.
    QSqlDatabase native()
    {
        if (!m_native.isEmpty())
            return QSqlDatabase::database(m_native);
        m_native = QStringLiteral("kind-db-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        QSqlDatabase db =
            QSqlDatabase::addDatabase(m_kind == DbKind::Sqlite     ? QStringLiteral("QSQLITE")
                                      : m_kind == DbKind::Postgres ? QStringLiteral("QPSQL")
                                                                   : QStringLiteral("QMYSQL"),
                                      m_native);
        if (m_kind == DbKind::Sqlite) {
            db.setDatabaseName(m_file);
        } else {
            const DbServer& s = server();
            db.setHostName(s.host());
            db.setPort(s.port());
            db.setUserName(s.user());
            db.setPassword(s.password());
            db.setDatabaseName(m_databaseName);
            if (m_kind == DbKind::MariaDb)
                db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
        }
        db.open();
        if (m_kind == DbKind::Sqlite)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        if (m_kind == DbKind::MariaDb)
            QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
        return db;
    }

    // The first column of the first row of a query, as text ("" when none).
    QString text(const QString& sql)
    {
        QSqlQuery q(native());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision); // exact numbers as their digits
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0).toString();
    }

    // Connects a new project of the engine to the database, as the Database page does.
    bool connect(BVP& engine, QString* error) const
    {
        engine.NewProject(QStringLiteral("music"));
        bool ok = false;
        if (m_kind == DbKind::Sqlite) {
            ok = engine.ConnectDatabase(
                QString(), QStringLiteral("CONNECTIONSTRING"), QStringLiteral("db"), QString(),
                false, QStringLiteral("Driver={SQLite3};Database=") + m_file, QString(), QString(),
                QString(), QString(), QString(), QString(), QString(), QString(), QString());
        } else {
            const DbServer& s = server();
            ok = engine.ConnectDatabase(m_databaseName,
                                        m_kind == DbKind::Postgres ? QStringLiteral("PostgreSQL")
                                                                   : QStringLiteral("MySQL"),
                                        QString(), QString(), false, QString(), QString(), s.host(),
                                        QString::number(s.port()), s.user(), s.password(),
                                        QString(), QString(), QString(), QString());
        }
        if (!ok)
            *error = engine.LastError();
        // The site's own connection string for a server (the pages' statements run on the
        // harness's connection all the same).
        else if (m_kind != DbKind::Sqlite)
            engine.Project()->Database()->SetConnectionString(odbcConnection());
        return ok;
    }

    QString file() const { return m_file; }

private:
    // Runs a statement as the test user on the server's own database; the error, or "".
    QString onServer(const QString& sql) const
    {
        const DbServer& s = server();
        const QString name = QUuid::createUuid().toString(QUuid::Id128);
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                m_kind == DbKind::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QMYSQL"),
                name);
            db.setHostName(s.host());
            db.setPort(s.port());
            db.setUserName(s.user());
            db.setPassword(s.password());
            db.setDatabaseName(s.database());
            if (!db.open())
                error = db.lastError().text();
            else if (QSqlQuery q(db); !q.exec(sql))
                error = q.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return error;
    }

    const DbServer& server() const
    {
        if (m_kind == DbKind::Postgres)
            return PostgresServer::shared();
        return MariaDbServer::shared();
    }

    QStringList schema() const
    {
        const bool pg = m_kind == DbKind::Postgres;
        const bool my = m_kind == DbKind::MariaDb;
        const QString engine = my ? QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4") : "";
        const QString autoKey = pg   ? QStringLiteral("album_id SERIAL PRIMARY KEY")
                                : my ? QStringLiteral("album_id INT AUTO_INCREMENT PRIMARY KEY")
                                     : QStringLiteral("album_id INTEGER PRIMARY KEY AUTOINCREMENT");
        return {
            QStringLiteral("CREATE TABLE employees (emp_id INT NOT NULL PRIMARY KEY, name "
                           "VARCHAR(40) NOT NULL, reports_to INT NULL, FOREIGN KEY (reports_to) "
                           "REFERENCES employees (emp_id))") +
                engine,
            QStringLiteral("CREATE TABLE albums (%1, title VARCHAR(160) NOT NULL, price "
                           "DECIMAL(18,3) NULL, released DATE NULL, notes TEXT NULL, "
                           "in_stock BOOLEAN NULL)")
                    .arg(autoKey) +
                engine,
            QStringLiteral("CREATE TABLE tracks (album_id INT NOT NULL, track_no INT NOT NULL, "
                           "name VARCHAR(120) NOT NULL, PRIMARY KEY (album_id, track_no), "
                           "FOREIGN KEY (album_id) REFERENCES albums (album_id))") +
                engine,
            QStringLiteral("CREATE TABLE genres (code VARCHAR(20) NOT NULL PRIMARY KEY, label "
                           "VARCHAR(60) NOT NULL)") +
                engine,
        };
    }

    bool fill(QSqlQuery& q) const
    {
        auto run = [&](const QString& sql, const QVariantList& values) {
            if (!q.prepare(sql))
                return false;
            for (const QVariant& v : values)
                q.addBindValue(v);
            return q.exec();
        };
        for (const auto& [id, name, boss] :
             {std::tuple{1, "Ada Lund", 0}, std::tuple{2, "Bo Strand", 1},
              std::tuple{3, "Cy Berg", 2}})
            if (!run(QStringLiteral("INSERT INTO employees (emp_id, name, reports_to) VALUES (?, "
                                    "?, ?)"),
                     {id, QString::fromLatin1(name),
                      boss ? QVariant(boss) : QVariant(QMetaType::fromType<int>())}))
                return false;
        const bool explicitKeys = m_kind != DbKind::Postgres;
        // Many albums (the benchmark's and a large export's) are made by the database itself.
        if (m_albums > 200 && m_kind == DbKind::MariaDb)
            return q.exec(QStringLiteral("INSERT INTO albums (album_id, title, price, released, "
                                         "notes) SELECT seq, CONCAT('Album ', seq), seq * 3 + "
                                         "0.5, '2001-01-01', 'note' FROM seq_1_to_%1")
                              .arg(m_albums));
        if (m_albums > 200)
            return q.exec(
                m_kind == DbKind::Postgres
                    ? QStringLiteral("INSERT INTO albums (title, price, released, notes) SELECT "
                                     "'Album ' || i, i * 3 + 0.5, DATE '2001-01-01', 'note' FROM "
                                     "generate_series(1, %1) i")
                          .arg(m_albums)
                    : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < %1) INSERT INTO albums (album_id, title, "
                                     "price, released, notes) SELECT i, 'Album ' || i, i * 3 + "
                                     "0.5, '2001-01-01', 'note' FROM n")
                          .arg(m_albums));
        for (int id = 1; id <= m_albums; ++id) {
            const QString price =
                QStringLiteral("%1.%2").arg(id * 3).arg(id % 1000, 3, 10, QLatin1Char('0'));
            const QString released = QStringLiteral("2001-%1-%2")
                                         .arg(1 + id % 12, 2, 10, QLatin1Char('0'))
                                         .arg(1 + id % 28, 2, 10, QLatin1Char('0'));
            const QVariantList values{AlbumTitle(id), price, released,
                                      id == 2 ? LongNotes() : QStringLiteral("note %1").arg(id)};
            if (explicitKeys) {
                if (!run(QStringLiteral("INSERT INTO albums (album_id, title, price, released, "
                                        "notes) VALUES (?, ?, ?, ?, ?)"),
                         QVariantList{id} + values))
                    return false;
            } else if (!run(QStringLiteral("INSERT INTO albums (title, price, released, notes) "
                                           "VALUES (?, ?, CAST(? AS DATE), ?)"),
                            values)) {
                return false;
            }
        }
        for (const auto& [album, no, name] :
             {std::tuple{1, 1, "Love Me Do"}, std::tuple{1, 2, "LOVE Song"},
              std::tuple{1, 3, "Lovely Day"}, std::tuple{2, 1, "Hate Mail"},
              std::tuple{2, 2, "Endless love"}, std::tuple{3, 1, "Quiet"}})
            if (!run(QStringLiteral("INSERT INTO tracks (album_id, track_no, name) VALUES (?, ?, "
                                    "?)"),
                     {album, no, QString::fromLatin1(name)}))
                return false;
        const QStringList keys = HostileKeys();
        const QStringList labels{QStringLiteral("Label of it's"), QStringLiteral("Label of or"),
                                 QStringLiteral("Label of script end %>")};
        for (int i = 0; i < keys.size(); ++i)
            if (!run(QStringLiteral("INSERT INTO genres (code, label) VALUES (?, ?)"),
                     {keys[i], labels[i]}))
                return false;
        if (!run(QStringLiteral("INSERT INTO genres (code, label) VALUES (?, ?)"),
                 {QStringLiteral("plain"), QStringLiteral("Plain label")}))
            return false;
        return true;
    }

    DbKind m_kind;
    QString m_folder;
    int m_albums;
    QString m_file;
    QString m_databaseName;
    QString m_native;
};

// Ticks every table and every field's pages, as a user does before a first generation, and sets
// the project up for generation into `webRoot`/music/.
inline void TickEverything(BVP& engine, const QString& folder)
{
    auto project = engine.Project();
    auto tables = project->Database()->Tables();
    for (int i = 0; i < tables->Count(); ++i) {
        auto t = tables->Item(i);
        engine.LoadTable(t->TblName());
        for (const char* page :
             {"TblGen", "TblView", "TblAdd", "TblEdit", "TblDelete", "TblSearch"})
            t->SetProperty(QLatin1String(page), true);
        // (on page options of its own, which the tests set)
        t->SetTblOptionsUseGlobal(false);
        auto fields = t->Fields();
        for (int j = 0; j < fields->Count(); ++j)
            for (const char* page : {"FldList", "FldView", "FldAdd", "FldEdit", "FldSearch"})
                fields->Item(j)->SetProperty(QLatin1String(page), true);
    }
    engine.SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
    engine.SetUserFolder(QDir(folder).filePath(QStringLiteral("user")));
    project->SetTemplateFile(QStringLiteral(BRIMVALE_PROGRAM_DIR "/templates/brmv20180.zip"));
    project->SetApplicationRoot(QDir(folder).filePath(QStringLiteral("site")));
    project->SetDestinationFolder(QDir(folder).filePath(QStringLiteral("site/music")) + '/');
}

// Writes the generation script and runs the generator; the generator's output on failure (and
// in `output`, when given, whatever the run printed).
inline QString GenerateSite(BVP& engine, QString* output = nullptr)
{
    if (!engine.UpdateOutputFiles())
        return engine.LastError();
    const QString script = engine.CreateScript();
    if (script.isEmpty())
        return engine.LastError();
    QProcess node;
    node.setProcessChannelMode(QProcess::MergedChannels);
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")), {script});
    if (!node.waitForFinished(180000))
        return QStringLiteral("the generator did not end");
    const QString printed = QString::fromUtf8(node.readAll());
    if (output)
        *output = printed;
    if (node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
        return printed.isEmpty() ? QStringLiteral("the generator failed") : printed;
    return {};
}

} // namespace brimvale::test
