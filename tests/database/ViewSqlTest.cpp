/*
 * Checks the planning of view statements without any database. PlanView turns an action, a name, a
 * SELECT and a ViewContext into a ViewPlan, and the helpers flatten that plan into one line of
 * text, so that a test compares whole statements at once. Statements is for plans that change
 * something, Query for SHOW plans with their bound values. The remaining tests cover the functions
 * around the planner: extracting the SELECT from a stored definition, finding the dialect, and
 * building connection and session strings.
 */
#include "database/ViewSql.h"

#include <gtest/gtest.h>

using namespace brimvale::database;

namespace
{

// Gives a context the identifier quotes usual for its dialect and leaves the other fields at their
// defaults. Tests then change single fields, such as schema or productText, to reach one branch.
ViewContext Context(ViewDialect dialect)
{
    ViewContext c;
    c.dialect = dialect;
    switch (dialect) {
    case ViewDialect::MySql:
        c.quoteStart = c.quoteEnd = "`";
        break;
    case ViewDialect::SqlServer:
    case ViewDialect::Access:
        c.quoteStart = "[";
        c.quoteEnd = "]";
        break;
    // Keeps both quotes empty, which stands for a database whose quoting is unknown.
    case ViewDialect::Other:
        break;
    // Oracle, PostgreSQL and SQLite end up here with the standard double quote.
    default:
        c.quoteStart = c.quoteEnd = "\"";
        break;
    }
    return c;
}

// An error hides everything else in the plan. Otherwise statements are joined by " | " in the
// order they run, after "[tx] " if they need a transaction, so "[tx] A | B" means that A and B
// succeed or fail together.
std::string Statements(const ViewPlan& plan)
{
    if (!plan.error.isEmpty())
        return "error: " + plan.error.toStdString();
    return (plan.transaction ? "[tx] " : "") + plan.statements.join(" | ").toStdString();
}

// Writes the query, then " <- " and the bound values in order, so a test sees both the number of ?
// marks and what fills them. An unsupported SHOW is not an error: the plan has an empty error text
// and a cleared flag, hence the separate check.
std::string Query(const ViewPlan& plan)
{
    if (!plan.error.isEmpty())
        return "error: " + plan.error.toStdString();
    if (!plan.showSupported)
        return "unsupported";
    QStringList values;
    for (const QVariant& v : plan.query.values)
        values << v.toString();
    return plan.query.sql.toStdString() + " <- " + values.join(", ").toStdString();
}

struct StatementCase {
    ViewDialect dialect;
    const char* action;
    const char* expected;
};

TEST(ViewSql, StatementsPerKindAndAction)
{
    using D = ViewDialect;
    // The name v]x holds the closing bracket on purpose. Between [ and ] it must be doubled,
    // giving [v]]x], while in backticks or double quotes it is an ordinary character. Dialects
    // with their own ALTER VIEW or CREATE OR REPLACE need one statement; the others drop and
    // create inside a transaction. The last case shows that action names are matched by case.
    const StatementCase cases[] = {
        {D::SqlServer, "CREATE", "CREATE VIEW [v]]x] AS SELECT a FROM t"},
        {D::SqlServer, "ALTER", "ALTER VIEW [v]]x] AS SELECT a FROM t"},
        {D::SqlServer, "DROP", "DROP VIEW [v]]x]"},
        {D::MySql, "ALTER", "ALTER VIEW `v]x` AS SELECT a FROM t"},
        {D::Oracle, "CREATE", "CREATE VIEW \"v]x\" AS SELECT a FROM t"},
        {D::Oracle, "ALTER", "CREATE OR REPLACE VIEW \"v]x\" AS SELECT a FROM t"},
        {D::Oracle, "DROP", "DROP VIEW \"v]x\""},
        {D::PostgreSql, "ALTER", "[tx] DROP VIEW \"v]x\" | CREATE VIEW \"v]x\" AS SELECT a FROM t"},
        {D::Sqlite, "CREATE",
         "[tx] CREATE VIEW \"v]x\" AS SELECT a FROM t | SELECT * FROM \"v]x\" LIMIT 0"},
        {D::Sqlite, "ALTER",
         "[tx] DROP VIEW \"v]x\" | CREATE VIEW \"v]x\" AS SELECT a FROM t | SELECT * FROM "
         "\"v]x\" LIMIT 0"},
        {D::Access, "CREATE", "CREATE VIEW [v]]x] AS SELECT a FROM t"},
        {D::Access, "ALTER", "[tx] DROP VIEW [v]]x] | CREATE VIEW [v]]x] AS SELECT a FROM t"},
        {D::Access, "DROP", "DROP VIEW [v]]x]"},
        {D::MySql, "create", "error: Unknown view action \"create\"."},
    };
    for (const StatementCase& c : cases) {
        // The SELECT goes in with a final semicolon and none of the expected texts has one. The
        // same SELECT is passed for DROP, where it has no effect.
        EXPECT_EQ(Statements(PlanView(c.action, "v]x", "SELECT a FROM t;", Context(c.dialect))),
                  c.expected)
            << c.action << " " << int(c.dialect);
    }
}

TEST(ViewSql, NamesAreQuotedByTheDialectWhenTheDatabaseReportsNoQuotes)
{
    // With no quotes reported, the planner falls back on the dialect's own. Each backtick inside
    // the name is doubled and the apostrophe is left alone, as it means nothing between backticks.
    ViewContext c = Context(ViewDialect::MySql);
    c.quoteStart.clear();
    c.quoteEnd.clear();
    EXPECT_EQ(Statements(PlanView("DROP", "it's `x`", "", c)), "DROP VIEW `it's ``x```");

    // A kind without identifier quotes takes plain names only.
    const ViewContext other = Context(ViewDialect::Other);
    EXPECT_EQ(Statements(PlanView("DROP", "Orders_2", "", other)), "DROP VIEW Orders_2");
    // Nothing could quote this name, so writing it out would run the second statement. The plan
    // carries an error in place of statements.
    EXPECT_EQ(Statements(PlanView("DROP", "v; DROP TABLE t", "", other)),
              "error: The name cannot be written as a name of this database.");
}

TEST(ViewSql, TheSelectMustBeOneStatement)
{
    const ViewContext c = Context(ViewDialect::PostgreSql);
    // Refused at planning time, so no part of the text reaches a database.
    EXPECT_EQ(Statements(PlanView("CREATE", "v", "SELECT 1; DROP TABLE t", c)),
              "error: The view's SQL must be a single SELECT statement.");
    // Semicolons in literals, quoted names and comments, and a final one, are not separators.
    EXPECT_EQ(Statements(PlanView("CREATE", "v",
                                  "SELECT ';' AS \"a;b\" /* ; */ FROM t -- x; y\n ; -- end", c)),
              "CREATE VIEW \"v\" AS SELECT ';' AS \"a;b\" /* ; */ FROM t -- x; y\n  -- end");
    // MySQL reads a backslash in a literal as an escape: the quote after it does not end it.
    EXPECT_EQ(Statements(PlanView("CREATE", "v", "SELECT 'a\\'; b'", Context(ViewDialect::MySql))),
              "CREATE VIEW `v` AS SELECT 'a\\'; b'");
    EXPECT_FALSE(IsSingleStatement("SELECT 'a\\'; b'"));
    // Only one final semicolon is forgiven; a second counts as a separator even with nothing
    // behind it.
    EXPECT_FALSE(IsSingleStatement("SELECT 1;;"));
}

TEST(ViewSql, ShowQueriesBindTheNameAndSchemas)
{
    ViewContext pg = Context(ViewDialect::PostgreSql);
    pg.serverVersionNumber = 150004;
    // The schema field is a comma-separated list. Its entries are trimmed and blank ones skipped,
    // so these three parts give two ? marks, and the apostrophe is harmless in a bound value.
    pg.schema = "sales, , it's";
    EXPECT_EQ(Query(PlanView("SHOW", "it's\\v", "", pg)),
              "SELECT viewname, definition FROM pg_views WHERE viewname = ? AND schemaname NOT "
              "IN ('pg_catalog','information_schema') AND schemaname IN (?,?) <- it's\\v, sales, "
              "it's");
    // An old version number together with a blank schema leaves just the condition on the name. An
    // empty IN () list would be a syntax error in PostgreSQL.
    pg.serverVersionNumber = 70200;
    pg.schema = " ";
    EXPECT_EQ(Query(PlanView("SHOW", "v", "", pg)),
              "SELECT viewname, definition FROM pg_views WHERE viewname = ? <- v");

    ViewContext ms = Context(ViewDialect::SqlServer);
    ms.databaseName = "Shop";
    ms.schema = "dbo";
    // The schema is set for both SQL Server queries, yet only the second uses it: the product text
    // decides whether the TABLE_SCHEMA condition is added.
    ms.productText = "Microsoft SQL Server 2019";
    const std::string msBase = "SELECT TABLE_NAME, VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS "
                               "WHERE TABLE_CATALOG = ? AND TABLE_NAME = ?";
    EXPECT_EQ(Query(PlanView("SHOW", "v", "", ms)), msBase + " <- Shop, v");
    ms.productText = "Microsoft SQL Server 2005 - 9.00";
    EXPECT_EQ(Query(PlanView("SHOW", "v", "", ms)),
              msBase + " AND TABLE_SCHEMA = ? <- Shop, v, dbo");

    ViewContext ora = Context(ViewDialect::Oracle);
    EXPECT_EQ(Query(PlanView("SHOW", "V", "", ora)),
              "SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ? <- V");
    // The owner condition appears only once a schema is given; before that the name alone has to
    // match.
    ora.schema = "HR";
    EXPECT_EQ(Query(PlanView("SHOW", "V", "", ora)),
              "SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ? AND OWNER = ? <- V, HR");

    // SHOW CREATE VIEW takes an identifier, which cannot be a bound value. The name is quoted into
    // the text and the value list stays empty.
    EXPECT_EQ(Query(PlanView("SHOW", "it's", "", Context(ViewDialect::MySql))),
              "SHOW CREATE VIEW `it's` <- ");
    // SQLite treats view names as equal regardless of ASCII case, but = on text does not. COLLATE
    // NOCASE makes the lookup follow the naming rule.
    EXPECT_EQ(Query(PlanView("SHOW", "v", "", Context(ViewDialect::Sqlite))),
              "SELECT name, sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE "
              "NOCASE <- v");
    EXPECT_EQ(Query(PlanView("SHOW", "v", "", Context(ViewDialect::Access))), "unsupported");
    EXPECT_EQ(Query(PlanView("SHOW", "v", "", Context(ViewDialect::Other))), "unsupported");
}

struct ExtractCase {
    const char* text;
    const char* expected;
    bool mysql;
};

TEST(ViewSql, ExtractViewSelectKeepsLineBreaksLiteralsAndComments)
{
    // Only a CREATE VIEW prefix with its AS is removed. A CREATE TABLE, or a CREATE VIEW that
    // stops before AS, comes back unchanged. In the literal with \x0b the escape ends at the t,
    // which is no hex digit; a name starting with a to f there would be swallowed by the escape.
    const ExtractCase cases[] = {
        // MySQL's SHOW CREATE VIEW, with its clauses before VIEW.
        {"CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY DEFINER VIEW `v` AS "
         "select `t`.`a` AS `a` from `t`",
         "select `t`.`a` AS `a` from `t`", true},
        // A quoted name holding " AS " or " VIEW " does not end the prefix early.
        {"create view \"x AS y VIEW\" as\r\n  SELECT 1", "SELECT 1", false},
        // PostgreSQL's definition: leading blanks, line breaks and a final semicolon.
        {" SELECT t.a,\n    t.b\n   FROM t;", "SELECT t.a,\nt.b\nFROM t", false},
        // A "--" comment keeps the line break that ends it.
        {"CREATE VIEW v AS SELECT a -- the key\n\tFROM t", "SELECT a -- the key\nFROM t", false},
        // Blanks inside literals and comments stay; outside they collapse.
        {"SELECT  'a  b',\t\"c  d\" /* x\n  y */   FROM\x0bt",
         "SELECT 'a  b', \"c  d\" /* x\n  y */ FROM t", false},
        {"SELECT ';'  ;  ", "SELECT ';'", false},
        {"CREATE TABLE x AS SELECT 1", "CREATE TABLE x AS SELECT 1", false},
        {"CREATE VIEW v", "CREATE VIEW v", false},
        {"", "", false},
    };
    for (const ExtractCase& c : cases)
        EXPECT_EQ(ExtractViewSelect(c.text, c.mysql).toStdString(), c.expected) << c.text;
}

TEST(ViewSql, DialectOfKindAndProductText)
{
    EXPECT_EQ(ViewDialectOf(dbOther, "SQLite 3.40.1"), ViewDialect::Sqlite);
    // The product text is searched without regard to case, and only for kinds that do not name a
    // database themselves. With dbMySQL, as below, the same text changes nothing.
    EXPECT_EQ(ViewDialectOf(dbODBC, "sqlite 3.40.1"), ViewDialect::Sqlite);
    EXPECT_EQ(ViewDialectOf(dbODBC, "Firebird 4"), ViewDialect::Other);
    EXPECT_EQ(ViewDialectOf(dbMySQL, "SQLite"), ViewDialect::MySql);
    EXPECT_EQ(ViewDialectOf(dbMSSQL, ""), ViewDialect::SqlServer);
    EXPECT_EQ(ViewDialectOf(dbAccess, ""), ViewDialect::Access);
}

TEST(ViewSql, QueryBuilderSetupAndRoutes)
{
    // The kinds without a syntax of their own in the query builder (SQL Server CE, ODBC and the
    // rest) share qbSQL.
    const std::pair<TdbType, TqbType> types[] = {
        {dbAccess, qbAccess}, {dbMSSQL, qbMSSQL},           {dbMSSQLCE, qbSQL}, {dbMySQL, qbMySQL},
        {dbOracle, qbOracle}, {dbPostgreSQL, qbPostgreSQL}, {dbODBC, qbSQL},    {dbOther, qbSQL},
    };
    for (const auto& [kind, type] : types)
        EXPECT_EQ(QueryBuilderType(kind), type) << kind;

    // For "ODBC" the string is built from the parts and the last argument is not used. The test
    // with "odbc" further down gets that last argument back unchanged, so the comparison depends
    // on case.
    EXPECT_EQ(QueryBuilderConnectionString("ODBC", "pw", "web", "Shop", "ignored"),
              "Provider=MSDASQL.1;Password=pw;User ID=web;Data Source=Shop");
    // A password cannot add keys to the string.
    EXPECT_EQ(QueryBuilderConnectionString("ODBC", "p;Data Source=x", "web", "Shop", ""),
              "Provider=MSDASQL.1;Password=\"p;Data Source=x\";User ID=web;Data Source=Shop");
    EXPECT_EQ(QueryBuilderConnectionString("odbc", "pw", "web", "Shop", "Provider=X"),
              "Provider=X");

    // The three flags stand for MySQL, PostgreSQL and Oracle and are tried in that order, so the
    // first one set wins. The text "url" turns the direct route off even with a flag set, while an
    // empty text or "Direct" leaves it on; an empty result means no direct route.
    EXPECT_EQ(ViewRouteProvider(true, true, false, ""), "MySQL");
    EXPECT_EQ(ViewRouteProvider(false, true, true, "Direct"), "PostgreSQL");
    EXPECT_EQ(ViewRouteProvider(false, false, true, ""), "Oracle");
    EXPECT_EQ(ViewRouteProvider(true, false, false, "url"), "");
    EXPECT_EQ(ViewRouteProvider(false, false, false, ""), "");
}

TEST(ViewSql, OracleSessionSchema)
{
    // Blanks around a schema are kept inside the quotes, since a quoted Oracle name may contain
    // them. A schema made of blanks only counts as not set and gives no statement at all, as
    // checked below.
    EXPECT_EQ(OracleSessionSql(" HR ", dbOracle, "\"", "\""),
              "ALTER SESSION SET CURRENT_SCHEMA = \" HR \"");
    EXPECT_EQ(OracleSessionSql("a\"b", dbOracle, "\"", "\""),
              "ALTER SESSION SET CURRENT_SCHEMA = \"a\"\"b\"");
    EXPECT_EQ(OracleSessionSql("HR", dbOracle, "", ""), "ALTER SESSION SET CURRENT_SCHEMA = HR");
    // Without quotes, a schema that is not a plain name still cannot add SQL.
    EXPECT_EQ(OracleSessionSql("HR; DROP", dbOracle, "", ""),
              "ALTER SESSION SET CURRENT_SCHEMA = \"HR; DROP\"");
    EXPECT_EQ(OracleSessionSql("  ", dbOracle, "\"", "\""), "");
    // Other database kinds get an empty string, which tells the caller that there is nothing to
    // run.
    EXPECT_EQ(OracleSessionSql("HR", dbPostgreSQL, "\"", "\""), "");
}

} // namespace
