/*
 * Runs view statements against live databases and checks what the views then return. The fixture
 * opens one connection per test, picked by the test parameter, and fills a ViewDatabase with
 * matching facts (kind, quotes, version text). Each step then goes through doView, which builds a
 * ViewSqlRunner over that connection, while rows reads the view back with a plain query, so the
 * runner's own answer is not the only evidence. Tables and views carry a random suffix because the
 * PostgreSQL and MariaDB servers are shared, and TearDown drops them again. The two tests at the
 * end use no fixture: they call the route functions, which are handed connection details in place
 * of an open connection.
 */
#include "database/DataModule.h"
#include "database/ViewSqlRoutes.h"
#include "database/ViewSqlRunner.h"
#include "platform/gui/MessageService.h"

#include "support/DbServers.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

using namespace brimvale::database;
using namespace brimvale::test;

namespace
{

// The errors the view work gave back, read as the message boxes the page shows for them.
struct ErrorLog {
    struct Entry {
        QString text;
    };
    QStringList errors;
    // Qt's list size is cast to int so that the tests can compare it with plain int literals.
    int count() const { return int(errors.size()); }
    // An empty log gives an entry with empty text, so a test can read it without checking the
    // count first.
    Entry last() const { return {errors.isEmpty() ? QString() : errors.last()}; }
    QStringList texts() const { return errors; }
};

// Creates, alters, reads back and drops views for real, on each database the workbench runs
// view SQL on: SQLite (its own driver and through ODBC), PostgreSQL and MariaDB.
class ViewSqlServers : public ::testing::TestWithParam<const char*>
{
protected:
    // Opens the connection, describes it in m_database, and only then creates the table with its
    // two rows. A failed ASSERT here returns early and skips the test body, but GoogleTest still
    // calls TearDown, which therefore has to cope with a connection that was never added or
    // opened.
    void SetUp() override
    {
        const std::string kind = GetParam();
        // Qt keeps connections in one registry per process, and adding a second one under a used
        // name replaces the first. A fresh UUID for each test rules that out.
        m_connection = QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase db;
        if (kind == "sqlite" || kind == "sqlite-odbc") {
            ASSERT_TRUE(m_dir.isValid());
            const QString file = m_dir.filePath("views.db");
            if (kind == "sqlite") {
                db = QSqlDatabase::addDatabase("QSQLITE", m_connection);
                db.setDatabaseName(file);
            } else {
                REQUIRE_SQLITE_DRIVER();
                ASSERT_FALSE(OdbcTestConfig().isEmpty());
                db = QSqlDatabase::addDatabase("QODBC", m_connection);
                // QODBC accepts a whole connection string as the database name, so this case needs
                // no registered data source.
                db.setDatabaseName("Driver=SQLite3;Database=" + file);
            }
            // Neither kind says SQLite by itself. The dialect is found from productText, which is
            // set further down from sqlite_version(); without that text the views would be planned
            // for a database of unknown kind.
            m_database.kind = kind == "sqlite" ? dbOther : dbODBC;
            m_database.quoteStart = m_database.quoteEnd = "\"";
        } else {
            // The two servers are different classes, and the conditional operator needs a common
            // type. Casting one side to DbServer& lets the other convert to the same base, so the
            // result binds as a reference and nothing is copied.
            DbServer& server = kind == "postgres" ? static_cast<DbServer&>(PostgresServer::shared())
                                                  : MariaDbServer::shared();
            REQUIRE_SERVER(server);
            db = QSqlDatabase::addDatabase(kind == "postgres" ? "QPSQL" : "QMYSQL", m_connection);
            db.setHostName(server.host());
            db.setPort(server.port());
            db.setUserName(server.user());
            db.setPassword(server.password());
            db.setDatabaseName(server.database());
            m_database.host = server.host();
            m_database.port = QString::number(server.port());
            m_database.userId = server.user();
            m_database.password = server.password();
            m_database.databaseName = server.database();
            m_database.kind = kind == "postgres" ? dbPostgreSQL : dbMySQL;
            // PostgreSQL quotes names with double quotes, MariaDB by default with backticks. rows
            // and TearDown quote with these same values, so they address the very view the runner
            // made.
            m_database.quoteStart = m_database.quoteEnd = kind == "postgres" ? "\"" : "`";
        }
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery version(db);
        if (kind == "postgres") {
            // This setting is the version as one plain number, such as 150004 for 15.4, which can
            // be compared without parsing a version text.
            ASSERT_TRUE(version.exec("SELECT current_setting('server_version_num')"));
            ASSERT_TRUE(version.next());
            m_database.productText = "PostgreSQL";
            m_database.serverVersionNumber = version.value(0).toString();
            m_database.schema = "public";
        } else if (kind == "mariadb") {
            // MariaDB gets a fixed text, so the version query stays unused for it; the kind
            // dbMySQL already decides the dialect, whatever the text says.
            m_database.productText = "MySQL 10";
        } else {
            ASSERT_TRUE(version.exec("SELECT sqlite_version()"));
            ASSERT_TRUE(version.next());
            m_database.productText = "SQLite " + version.value(0).toString();
        }
        // Eight lower-case hex digits. Being lower case matters for the table: it is written
        // without quotes, and PostgreSQL folds unquoted names to lower case, so "items_1a2b3c4d"
        // means the same name quoted or not.
        m_suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
        m_table = "items_" + m_suffix;
        exec("CREATE TABLE " + m_table + " (id INTEGER, name VARCHAR(20))");
        exec("INSERT INTO " + m_table + " VALUES (1, 'one')");
        exec("INSERT INTO " + m_table + " VALUES (2, 'two')");
        // Comes last, once the setup queries are through, and takes m_shown, the recorder whose
        // count doView checks.
        m_scoped = std::make_unique<ScopedMessageService>(m_shown);
    }

    void TearDown() override
    {
        // m_shown is declared after m_scoped, so it would be destroyed first. Resetting here ends
        // the scoped object while the recorder it was given still exists.
        m_scoped.reset();
        {
            // The false asks for the connection without opening it. If SetUp stopped before adding
            // one, this yields an invalid object whose isOpen() is false, and the drops are
            // skipped. The surrounding block makes db and q go out of scope before removeDatabase,
            // which warns about a connection still in use otherwise.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            if (db.isOpen()) {
                QSqlQuery q(db);
                // Views go before the table, since PostgreSQL refuses to drop a table that a view
                // depends on. m_views also holds views that a test already dropped or never
                // managed to create; their DROP fails, and the result is ignored on purpose of the
                // loop being a cleanup.
                for (const QString& view : m_views)
                    q.exec("DROP VIEW " +
                           QuotedName(view, m_database.quoteStart, m_database.quoteEnd));
                q.exec("DROP TABLE " + m_table);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }

    // ASSERT_TRUE can only be used in a function returning void. When it fails it leaves this
    // function and marks the test as failed; it does not return from the caller.
    void exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // The first column of every row of the view, joined by ",", or "error" when it fails.
    QString rows(const QString& view)
    {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        // ORDER BY 1 sorts on the first column, because SQL promises no row order without it and
        // the tests compare the joined text exactly. An existing view without rows gives an empty
        // string, which stays distinct from "error".
        if (!q.exec("SELECT * FROM " +
                    QuotedName(view, m_database.quoteStart, m_database.quoteEnd) + " ORDER BY 1"))
            return "error";
        QStringList values;
        while (q.next())
            values << q.value(0).toString();
        return values.join(",");
    }

    // Both strings are passed by reference since SHOW hands the definition back through sql. Each
    // call builds its own runner, so nothing but the database carries over from one action to the
    // next.
    bool doView(const QString& action, QString& name, QString& sql)
    {
        ViewSqlRunner runner(QSqlDatabase::database(m_connection, false),
                             ViewContextOf(m_database));
        // Noted before the run, so that a CREATE which fails half way is still cleaned up if it
        // left a view behind.
        if (action == "CREATE")
            m_views << name;
        const bool ok = runner.DoView(action, name, sql);
        // Only a failure that comes with a text is logged, so a test that counts messages also
        // proves that the failure was explained.
        if (!ok && !runner.ErrorText().isEmpty())
            m_messages.errors << runner.ErrorText();
        // Checked after each action: the runner must report through ErrorText and leave showing it
        // to its caller.
        EXPECT_EQ(m_shown.count(), 0);
        return ok;
    }

    QString view(const QString& stem) const { return stem + "_" + m_suffix; }

    QTemporaryDir m_dir;
    QString m_connection;
    QString m_suffix;
    QString m_table;
    QStringList m_views;
    ViewDatabase m_database;
    ErrorLog m_messages;
    std::unique_ptr<ScopedMessageService> m_scoped;
    RecordingMessageService m_shown; // the view work itself shows nothing
};

TEST_P(ViewSqlServers, CreateAlterShowAndDrop)
{
    QString name = view("Item_View");
    // The final semicolon is deliberate. It must be dropped before the SELECT is put into a
    // statement, not taken for the start of a second one.
    QString sql = "SELECT id, name FROM " + m_table + ";";
    ASSERT_TRUE(doView("CREATE", name, sql)) << m_messages.texts().join("\n").toStdString();
    // The name is passed by reference, so this makes sure that its mixed case comes back
    // untouched.
    EXPECT_EQ(name, view("Item_View"));
    EXPECT_EQ(rows(name), "1,2");

    // The new SELECT has other columns: the view is replaced all the same.
    sql = "SELECT name FROM " + m_table + " WHERE id > 1";
    // Only the row (2, 'two') has an id above 1, and the first column is now the name, so rows
    // gives "two".
    ASSERT_TRUE(doView("ALTER", name, sql)) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(rows(name), "two");

    QString shown;
    ASSERT_TRUE(doView("SHOW", name, shown)) << m_messages.texts().join("\n").toStdString();
    EXPECT_TRUE(shown.contains(m_table)) << shown.toStdString();
    // Some databases store the whole CREATE VIEW statement, SQLite among them. SHOW must cut it
    // down to the SELECT, otherwise the ALTER below would nest one CREATE in another.
    EXPECT_FALSE(shown.startsWith("CREATE", Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_FALSE(shown.endsWith(";")) << shown.toStdString();
    // What SHOW gives back creates the same view again.
    ASSERT_TRUE(doView("ALTER", name, shown)) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(rows(name), "two");

    QString none;
    ASSERT_TRUE(doView("DROP", name, none)) << m_messages.texts().join("\n").toStdString();
    // Selecting from the dropped view fails, and rows turns that into "error" without touching
    // m_messages. The count of zero on the next line therefore speaks for the four actions alone.
    EXPECT_EQ(rows(name), "error");
    EXPECT_EQ(m_messages.count(), 0);

    // A view that is not there is a failure, reported with its name.
    shown = "old";
    EXPECT_FALSE(doView("SHOW", name, shown));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith(name + ": "))
        << m_messages.last().text.toStdString();
    // A failed SHOW leaves the caller's text as it was, so an editor's content would not be lost
    // to an empty answer.
    EXPECT_EQ(shown, "old");
}

TEST_P(ViewSqlServers, RejectedSqlLeavesTheOldViewAndNothingHalfMade)
{
    QString name = view("kept");
    QString sql = "SELECT id FROM " + m_table;
    ASSERT_TRUE(doView("CREATE", name, sql)) << m_messages.texts().join("\n").toStdString();

    QString broken = "SELECT no_such_column FROM " + m_table;
    // The danger differs by database. PostgreSQL and SQLite replace a view by DROP and CREATE, so
    // a rejected CREATE has to roll the DROP back too. SQLite moreover accepts a view over an
    // unknown column and fails only when it is read, which is why its plan ends with a SELECT that
    // fetches no rows.
    EXPECT_FALSE(doView("ALTER", name, broken));
    ASSERT_EQ(m_messages.count(), 1);
    const QString message = m_messages.last().text;
    EXPECT_TRUE(message.startsWith(name + ": ")) << message.toStdString();
    EXPECT_TRUE(message.contains("no_such_column")) << message.toStdString();
    EXPECT_EQ(rows(name), "1,2");

    QString other = view("never");
    // On SQLite the CREATE itself succeeds and the probing SELECT fails, so without a rollback a
    // broken view would stay. rows cannot tell a broken view from a missing one: both read as
    // "error".
    EXPECT_FALSE(doView("CREATE", other, broken));
    EXPECT_EQ(m_messages.count(), 2);
    EXPECT_EQ(rows(other), "error");

    // A second statement behind the SELECT is refused before anything runs.
    QString twice = "SELECT id FROM " + m_table + "; DROP TABLE " + m_table;
    EXPECT_FALSE(doView("ALTER", name, twice));
    // The view reads from m_table, so "1,2" shows both that the view is unchanged and that the
    // table was not dropped.
    EXPECT_EQ(rows(name), "1,2");
}

TEST_P(ViewSqlServers, NameWithApostropheAndBackslash)
{
    // The C++ literal stands for it's\v. The apostrophe would end a string literal and the
    // backslash is an escape in MariaDB literals, so a name pasted into a lookup query as plain
    // text would break here.
    QString name = view("it's\\v");
    QString sql = "SELECT id FROM " + m_table;
    ASSERT_TRUE(doView("CREATE", name, sql)) << m_messages.texts().join("\n").toStdString();
    QString shown;
    ASSERT_TRUE(doView("SHOW", name, shown)) << m_messages.texts().join("\n").toStdString();
    EXPECT_TRUE(shown.contains(m_table)) << shown.toStdString();
    // DROP ignores the sql argument, so the text left from SHOW can be passed again.
    ASSERT_TRUE(doView("DROP", name, shown)) << m_messages.texts().join("\n").toStdString();
    EXPECT_FALSE(doView("SHOW", name, shown));
}

TEST_P(ViewSqlServers, CommentInTheDefinitionSurvivesTheRoundTrip)
{
    QString name = view("commented");
    // The line break after the comment is part of the meaning. Folded into a blank, it would pull
    // "name FROM ..." into the comment and leave an incomplete SELECT.
    QString sql = "SELECT id, -- the key\n  name FROM " + m_table + "\nWHERE id = 1";
    ASSERT_TRUE(doView("CREATE", name, sql)) << m_messages.texts().join("\n").toStdString();
    QString shown;
    ASSERT_TRUE(doView("SHOW", name, shown)) << m_messages.texts().join("\n").toStdString();
    // SQLite keeps the definition as written, its comment too; PostgreSQL and MariaDB keep the
    // parsed query only, without it.
    const bool keepsText = std::string(GetParam()).starts_with("sqlite");
    EXPECT_EQ(shown.contains("-- the key\n"), keepsText) << shown.toStdString();
    ASSERT_TRUE(doView("ALTER", name, shown)) << shown.toStdString() << "\n"
                                              << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(rows(name), "1");
}

INSTANTIATE_TEST_SUITE_P(Databases, ViewSqlServers,
                         ::testing::Values("sqlite", "sqlite-odbc", "postgres", "mariadb"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "sqlite-odbc" becomes "sqlite_odbc".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The two routes open their own connections from the project's values.
TEST(ViewSqlRoutes, ConnectionStringRouteOnSqlite)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("route.db");
    {
        // The setup has a named connection of its own, closed and out of scope before it is
        // removed, so the route below starts with no connection from this test on the file.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "view-route-setup");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("CREATE TABLE t (a INTEGER)");
        db.close();
    }
    QSqlDatabase::removeDatabase("view-route-setup");

    ErrorLog messages;
    QString error;
    ViewDatabase database;
    // Calls the route and logs its error text whenever there is one, whatever the result. A
    // success that left a text behind would thus show up in the count.
    auto route = [&](const QString& connStr, const char* action, QString& name, QString& sql) {
        const bool ok = DoViewOnConnectionString(connStr, database, action, name, sql, error);
        if (!error.isEmpty())
            messages.errors << error;
        return ok;
    };
    database.kind = dbOther;
    database.productText = "SQLite 3";
    database.quoteStart = database.quoteEnd = "\"";
    const QString connStr = "Driver=SQLite3;Database=" + file;
    QString name = "v";
    QString sql = "SELECT a FROM t";
    EXPECT_TRUE(route(connStr, "CREATE", name, sql));
    QString shown;
    EXPECT_TRUE(route(connStr, "SHOW", name, shown));
    // SQLite stores the statement text, so what comes back is the SELECT exactly as typed.
    EXPECT_EQ(shown, "SELECT a FROM t");
    EXPECT_TRUE(route(connStr, "DROP", name, shown));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("\n").toStdString();

    // A connection string that opens nothing is reported under the view's name.
    EXPECT_FALSE(route("Nothing=1", "DROP", name, shown));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith("v: ")) << messages.last().text.toStdString();
}

TEST(ViewSqlRoutes, DirectRouteOnPostgresThroughTheDataModule)
{
    PostgresServer& server = PostgresServer::shared();
    REQUIRE_SERVER(server);
    ErrorLog messages;
    QString error;
    ViewDatabase database;
    TdmUniDac module;
    // Same pattern as for the connection string, but the connection is made through the module,
    // from the host, port and login held in database. Those are captured by reference, so changes
    // made below take effect on the next call.
    auto direct = [&](const char* action, QString& name, QString& sql) {
        const bool ok = DoViewDirect(module, "PostgreSQL", database, action, name, sql, error);
        if (!error.isEmpty())
            messages.errors << error;
        return ok;
    };
    database.kind = dbPostgreSQL;
    database.productText = "PostgreSQL";
    // A fixed number here, not one asked from the server; it makes the planner take the path for
    // PostgreSQL versions that have schemas.
    database.serverVersionNumber = "150000";
    database.host = server.host();
    database.port = QString::number(server.port());
    database.userId = server.user();
    database.password = server.password();
    database.databaseName = server.database();
    database.quoteStart = database.quoteEnd = "\"";
    QString name = "route_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QString sql = "SELECT 1 AS one";
    ASSERT_TRUE(direct("CREATE", name, sql)) << messages.texts().join("\n").toStdString();
    // The route has to close the module again after its work, or the next call would find the
    // previous login still open.
    EXPECT_FALSE(module.IsOpen());
    QString shown;
    EXPECT_TRUE(direct("SHOW", name, shown));
    // PostgreSQL prints definitions with a leading blank and a final semicolon; both must be gone
    // for this to match.
    EXPECT_EQ(shown, "SELECT 1 AS one");
    EXPECT_TRUE(direct("DROP", name, shown));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("\n").toStdString();

    // A login that fails is reported under the view's name, without the password.
    database.password = "wrong-Secret-1";
    EXPECT_FALSE(direct("DROP", name, shown));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith(name + ": ")) << messages.last().text.toStdString();
    EXPECT_FALSE(messages.last().text.contains("wrong-Secret-1"));
}

} // namespace
