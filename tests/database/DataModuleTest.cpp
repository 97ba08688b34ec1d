// The database data module on the real servers and on SQLite: schema lists, view
// definitions, linked-table names, row writes and the failures of opening.

#include "database/DataModule.h"

#include "support/DbServers.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace brimvale::database;
using brimvale::test::MariaDbServer;
using brimvale::test::PostgresServer;
using brimvale::test::UniqueName;

namespace
{

// Everything one provider must do: the tables, a view, the user-level rows.
void ExerciseProvider(TdmUniDac& dm, const QString& schemaForViews)
{
    // Quoting is done for whichever provider is open. The names need it: "User Levels" holds a
    // space, and PostgreSQL would fold an unquoted UserLevelID to lower case.
    auto q = [&](const QString& name) {
        return TdmUniDac::QuoteIdentifier(dm.ProviderName(), name);
    };
    const QString levels = q("User Levels");
    const QString id = q("UserLevelID");
    const QString levelName = q("UserLevelName");
    ASSERT_TRUE(dm.Execute("CREATE TABLE " + levels + " (" + id + " INTEGER PRIMARY KEY, " +
                           levelName + " VARCHAR(80))"))
        << dm.ErrorText().toStdString();
    // The view's own name is all lower case and unquoted, so PostgreSQL's folding leaves it
    // unchanged and the lookups below can use the same spelling everywhere.
    ASSERT_TRUE(dm.Execute("CREATE VIEW level_names AS SELECT " + levelName + " FROM " + levels))
        << dm.ErrorText().toStdString();

    QStringList tables;
    // Views have to appear in the same list as the tables; the count of 2 in the PostgreSQL test
    // rests on that.
    ASSERT_TRUE(dm.TableNames(QString(), tables)) << dm.ErrorText().toStdString();
    EXPECT_TRUE(tables.contains("User Levels")) << tables.join(",").toStdString();
    EXPECT_TRUE(tables.contains("level_names")) << tables.join(",").toStdString();

    QString definition;
    bool found = false;
    ASSERT_TRUE(dm.ViewDefinition("level_names", schemaForViews, definition, found))
        << dm.ErrorText().toStdString();
    EXPECT_TRUE(found);
    // A server may return its own rewriting of the SELECT, so only the column name is looked for,
    // in any letter case.
    EXPECT_TRUE(definition.contains("UserLevelName", Qt::CaseInsensitive))
        << definition.toStdString();
    // A name that would end a quoted text only finds nothing.
    if (dm.ProviderName() != "MySQL") {
        // The call has to succeed with nothing found. As found is still true from the lookup
        // above, the false also shows that the call resets it. MySQL is left out because an
        // unknown view is a failure there, as the MariaDB test checks.
        ASSERT_TRUE(dm.ViewDefinition("x' OR '1'='1", schemaForViews, definition, found));
        EXPECT_FALSE(found);
    }

    // Upsert: added once, then updated; a value with a quote is bound, not spliced.
    const QList<FieldValue> key{{"UserLevelID", -2}};
    // No row has the key -2 yet, so this call inserts; the next one meets the same key and must
    // update.
    ASSERT_TRUE(dm.UpsertRow(QString(), "User Levels", key, {{"UserLevelName", "Anon'ymous"}}))
        << dm.ErrorText().toStdString();
    ASSERT_TRUE(dm.UpsertRow(QString(), "User Levels", key, {{"UserLevelName", "Anonymous"}}))
        << dm.ErrorText().toStdString();
    QStringList names;
    ASSERT_TRUE(dm.QueryColumn("SELECT " + levelName + " FROM " + levels, {}, names));
    // Comparing the whole column with a one-element list catches a second row as well as a first
    // value left in place.
    EXPECT_EQ(names, QStringList{"Anonymous"});
}

} // namespace

TEST(DataModule, PostgreSqlListsViewsTablesAndRows)
{
    auto& pg = PostgresServer::shared();
    REQUIRE_SERVER(pg);
    // The server is shared between tests, so the schema gets a name of its own.
    const QString schema = UniqueName("dm_");
    TdmUniDac dm;
    ASSERT_TRUE(dm.Open("PostgreSQL", pg.host(), "", pg.database(), pg.password(), pg.user(),
                        QString::number(pg.port())))
        << dm.ErrorText().toStdString();
    // The schema must exist before a connection can name it as its default, hence one open without
    // it and a second one with it.
    ASSERT_TRUE(dm.Execute("CREATE SCHEMA " + schema));
    dm.Close();
    EXPECT_FALSE(dm.IsOpen());

    // The schema option makes it the default schema of the connection.
    ASSERT_TRUE(dm.Open("PostgreSQL", pg.host(), schema, pg.database(), pg.password(), pg.user(),
                        QString::number(pg.port())))
        << dm.ErrorText().toStdString();
    QStringList schemas;
    ASSERT_TRUE(dm.SchemaNames(schemas));
    EXPECT_TRUE(schemas.contains(schema));
    EXPECT_TRUE(schemas.contains("public"));
    EXPECT_FALSE(schemas.contains("pg_catalog"));
    ExerciseProvider(dm, schema);

    QStringList onlyThere;
    // The schema is given in upper case to show that its case does not matter. The two names
    // expected are the table and the view made by ExerciseProvider.
    ASSERT_TRUE(dm.TableNames(schema.toUpper(), onlyThere));
    EXPECT_EQ(onlyThere.size(), 2) << onlyThere.join(",").toStdString();
    dm.Close();
}

TEST(DataModule, MariaDbListsViewsTablesAndRows)
{
    auto& my = MariaDbServer::shared();
    REQUIRE_SERVER(my);
    const QString database = UniqueName("dm_");
    // The database is made over the administrator's connection because the module opens straight
    // into it.
    ASSERT_TRUE(my.adminSql("CREATE DATABASE " + database));
    TdmUniDac dm;
    ASSERT_TRUE(dm.Open("MySQL", my.host(), "", database, my.password(), my.user(),
                        QString::number(my.port())))
        << dm.ErrorText().toStdString();
    QStringList schemas;
    ASSERT_TRUE(dm.SchemaNames(schemas));
    EXPECT_TRUE(schemas.contains(database));
    // The server's own system database must be kept out of the list.
    EXPECT_FALSE(schemas.contains("mysql"));
    ExerciseProvider(dm, QString());
    QString definition;
    bool found = false;
    EXPECT_FALSE(dm.ViewDefinition("no_such_view", QString(), definition, found));
    EXPECT_FALSE(dm.ErrorText().isEmpty());
}

TEST(DataModule, SqliteFileForLocalWork)
{
    // Declared before the module, so the module is destroyed first and the directory is removed
    // after it.
    QTemporaryDir dir;
    TdmUniDac dm;
    ASSERT_TRUE(dm.Open("SQLite", "", "", dir.filePath("local.db"), "", "", ""))
        << dm.ErrorText().toStdString();
    {
        // (the database's foreign keys are kept)
        QSqlQuery q(dm.Connection());
        // SQLite normally starts each connection with foreign keys off, so a 1 here comes from
        // what Open did.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA foreign_keys")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    ExerciseProvider(dm, QString());
}

TEST(DataModule, FailuresOfOpeningAreTextsWithoutThePassword)
{
    TdmUniDac dm;
    // These first two failures need no server: the port text is not a number, and the second
    // provider is unknown.
    EXPECT_FALSE(dm.Open("MySQL", "127.0.0.1", "", "x", "pw", "u", "port"));
    EXPECT_EQ(dm.ErrorText(), "Port number is not a valid integer: \"port\".");
    EXPECT_FALSE(dm.Open("Informix", "db", "", "x", "pw", "u", ""));
    EXPECT_EQ(dm.ErrorText(), "The provider 'Informix' is not supported.");

    auto& my = MariaDbServer::shared();
    if (!my.binariesFound() || !my.running())
        return;
    // Opening twice closes the first connection; a failed open leaves nothing open.
    ASSERT_TRUE(
        dm.Open("MySQL", my.host(), "", "", my.password(), my.user(), QString::number(my.port())));
    // The name is kept so that Qt's connection registry can be asked, after the second Open,
    // whether the first connection has gone.
    const QString first = dm.Connection().connectionName();
    ASSERT_TRUE(
        dm.Open("MySQL", my.host(), "", "", my.password(), my.user(), QString::number(my.port())));
    EXPECT_FALSE(QSqlDatabase::contains(first));
    const QString secret = "Wr0ng-secret";
    // The second connection is still open at this point, so IsOpen turning false shows that a
    // failed Open gives up the earlier connection too.
    EXPECT_FALSE(
        dm.Open("MySQL", my.host(), "", "", secret, my.user(), QString::number(my.port())));
    EXPECT_FALSE(dm.IsOpen());
    EXPECT_FALSE(dm.ErrorText().isEmpty());
    EXPECT_FALSE(dm.ErrorText().contains(secret)) << dm.ErrorText().toStdString();
}
