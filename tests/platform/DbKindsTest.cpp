/*
 * Works out which kind of database is meant and checks the helpers around that: quoting of names,
 * folder paths and the type names that are stored. The kind selects the quote characters,
 * QuotedName applies them, and UnquotedName must undo the result. Most tests run over a table with
 * one input and its expected result per row, and a failure prints the input, so a new rule usually
 * needs just a new row.
 */
#include "platform/DbKinds.h"

#include <gtest/gtest.h>

using namespace brimvale::platform;

namespace
{

struct DbTypeCase {
    int count;
    const char* version;
    const char* type;
    TdbType expected;
};

TEST(DbKinds, GetDbTypeLetsTheProductTextDecideBeforeTheStoredType)
{
    // With count 0 the answer is dbOther whatever the texts say. Where both texts are filled, the
    // version text wins: MariaDB with stored type ODBC is dbMySQL, not dbODBC. MySQL is also
    // recognised ahead of SQL Server when one text names both. SQLite has no kind of its own, so
    // it becomes dbODBC if its text mentions ODBC and dbOther if not.
    const DbTypeCase cases[] = {
        {0, "MySQL 8.0", "MySQL", dbOther},
        {1, "", "", dbOther},
        {1, "", "mysql", dbMySQL},
        {1, "10.11.6-MariaDB", "ODBC", dbMySQL},
        {1, "MariaDB", "CONNECTIONSTRING", dbMySQL},
        {1, "Microsoft SQL Server over MySQL", "", dbMySQL},
        {1, "", "PostgreSQL", dbPostgreSQL},
        {1, "PostgreSQL 15.4 on x86_64", "ODBC", dbPostgreSQL},
        {1, "Microsoft JET 4.0", "CONNECTIONSTRING", dbAccess},
        {1, "", "access", dbAccess},
        {1, "Microsoft SQL Server 2019", "CONNECTIONSTRING", dbMSSQL},
        {1, "", "Microsoft SQL Server", dbOther},
        {1, "Oracle Database 19c", "", dbOracle},
        {1, "", "ORACLE", dbOracle},
        {1, "SQLite ODBC 0.9998", "", dbODBC},
        {1, "", "ODBC", dbODBC},
        {1, "SQLite 3", "CONNECTIONSTRING", dbOther},
    };
    for (const DbTypeCase& c : cases)
        EXPECT_EQ(GetDbType(c.count, c.version, c.type), c.expected)
            << c.version << " / " << c.type;
}

TEST(DbKinds, OrdinalsAreFixed)
{
    // Inserting a kind between the existing ones would shift the later numbers and fail here.
    EXPECT_EQ(int(dbAccess), 0);
    EXPECT_EQ(int(dbMSSQLCE), 2);
    EXPECT_EQ(int(dbPostgreSQL), 5);
    EXPECT_EQ(int(dbOther), 7);
}

TEST(DbKinds, KindTestsAnswerForThePageAndForTheConnectedDatabase)
{
    // The page's choice counts even without a connected database, but only spelled exactly.
    EXPECT_TRUE(IsMySQL("MySQL", 0, false, ""));
    EXPECT_FALSE(IsMySQL("mysql", 0, false, "MySQL"));
    EXPECT_TRUE(IsPostgreSQL("PostgreSQL", 0, false, ""));
    EXPECT_TRUE(IsOracle("Oracle", 0, false, ""));
    EXPECT_TRUE(IsMSSQL("Microsoft SQL Server", 0, false, ""));
    // Otherwise the connected database's stored type decides.
    EXPECT_TRUE(IsMySQL("ODBC", 1, true, "mysql"));
    // Both conditions are needed: this row lacks the connected flag, the next one the count.
    EXPECT_FALSE(IsMySQL("ODBC", 1, false, "MySQL"));
    EXPECT_FALSE(IsMySQL("ODBC", 0, true, "MySQL"));
    // The stored type has to match as a whole, apart from case, so a version behind the name is
    // too much.
    EXPECT_FALSE(IsMySQL("ODBC", 1, true, "MySQL 8"));
    EXPECT_TRUE(IsPostgreSQL("", 1, true, "postgresql"));
    EXPECT_TRUE(IsOracle("", 1, true, "ORACLE"));
    // SQL Server differs: its stored type may carry a version year, but the name without
    // "Microsoft" is not enough.
    EXPECT_TRUE(IsMSSQL("ODBC", 1, true, "Microsoft SQL Server 2008"));
    EXPECT_FALSE(IsMSSQL("ODBC", 1, true, "SQL Server"));
}

struct QuoteCase {
    const char* setting;
    TdbType kind;
    const char* start;
    const char* end;
};

TEST(DbKinds, GetSQLQuoteTakesTheSettingFirstThenTheKind)
{
    // A recognised setting beats the kind: "bracket" gives brackets on MySQL, whose own quote is
    // the backquote. If the setting names both Double and Bracket, brackets win. An empty setting
    // or "Default" leaves the choice to the kind, and a kind without a quote of its own gives two
    // empty strings.
    const QuoteCase cases[] = {
        {"bracket", dbMySQL, "[", "]"}, {"DoubleQuote", dbMSSQL, "\"", "\""},
        {"Single", dbOther, "'", "'"},  {"BackQuote", dbAccess, "`", "`"},
        {"None", dbMSSQL, "", ""},      {"Double or Bracket", dbOther, "[", "]"},
        {"", dbAccess, "[", "]"},       {"", dbMSSQL, "[", "]"},
        {"", dbMySQL, "`", "`"},        {"", dbOracle, "\"", "\""},
        {"", dbPostgreSQL, "\"", "\""}, {"Default", dbODBC, "", ""},
        {"", dbMSSQLCE, "", ""},        {"", dbOther, "", ""},
    };
    for (const QuoteCase& c : cases) {
        // Starting values that no row expects, so a call that leaves them untouched fails even
        // where empty quotes are right.
        QString start = "x", end = "y";
        GetSQLQuote(c.setting, c.kind, start, end);
        EXPECT_EQ(start, QString(c.start)) << c.setting << " " << c.kind;
        EXPECT_EQ(end, QString(c.end)) << c.setting << " " << c.kind;
    }
}

// Used in both directions: for UnquotedName the last field holds the bare name that should come
// out.
struct NameCase {
    const char* start;
    const char* end;
    const char* name;
    const char* quoted;
};

TEST(DbKinds, QuotedNameDoublesTheClosingQuote)
{
    // Only the closing quote is doubled, so a]b becomes [a]]b] but a[b just [a[b]. A closing quote
    // of two characters is doubled as a unit. Without quotes the name stays as it is, and an empty
    // name still gets its pair.
    const NameCase cases[] = {
        {"[", "]", "a]b", "[a]]b]"},
        {"[", "]", "a[b", "[a[b]"},
        {"`", "`", "a`b", "`a``b`"},
        {"\"", "\"", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"", "", "a b", "a b"},
        {"[", "]", "", "[]"},
        {"<<", ">>", "a>>b", "<<a>>>>b>>"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(QuotedName(c.name, c.start, c.end), QString(c.quoted)) << c.name;
}

TEST(DbKinds, UnquotedNameUndoesQuotedNameAndLeavesOtherNamesAlone)
{
    // Nothing is removed unless both ends are quoted. A lone backquote matches start and end at
    // once, yet one character cannot serve as both, so it stays.
    const NameCase cases[] = {
        // {start, end, name, result}
        {"[", "]", "[a]]b]", "a]b"},
        {"[", "]", "[ab", "[ab"},
        {"[", "]", "ab]", "ab]"},
        {"[", "]", "", ""},
        {"`", "`", "`a``b`", "a`b"},
        {"`", "`", "`", "`"},
        {"\"", "\"", "plain", "plain"},
        // A quote of more than one character never matches a single first character.
        {"<<", ">>", "<<a>>", "<<a>>"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(UnquotedName(c.name, c.start, c.end), QString(c.quoted)) << c.name;
    // [y] already looks quoted: it becomes [[y]]], and taking off one layer gives [y] again.
    for (const char* name : {"a]b", "x", "[y]", ""})
        EXPECT_EQ(UnquotedName(QuotedName(name, "[", "]"), "[", "]"), QString(name));
}

TEST(DbKinds, CleanPathNormalisesFolders)
{
    // In relative paths both slashes turn into the given delimiter and runs of them collapse.
    // Drive and server paths written with backslashes keep them whatever the delimiter is, and the
    // two slashes after "http:" survive. Outer blanks and one pair of enclosing quotes are
    // dropped. A result that is not empty ends in one delimiter, while a path of slashes alone
    // becomes empty.
    const struct {
        const char* path;
        const char* delimiter;
        const char* expected;
    } cases[] = {
        {"data\\db", "/", "data/db/"},
        {"data\\\\db", "/", "data/db/"},
        {"C:\\site\\db", "/", "C:\\site\\db\\"},
        {"C:/site/db", "/", "C:/site/db/"},
        {"'db/'", "\\", "db\\"},
        {"  \"../db\"  ", "/", "../db/"},
        {"\"a\"\"b\"", "/", "a\"b/"},
        {"", "/", ""},
        {"///", "/", ""},
        {"db//sub///", "/", "db/sub/"},
        {"\\\\server\\share\\db", "/", "\\\\server\\share\\db\\"},
        {"\\\\?\\C:\\long\\path", "/", "\\\\?\\C:\\long\\path\\"},
        {"http://host//x", "/", "http://host/x/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanPath(c.path, c.delimiter), QString(c.expected)) << c.path;
}

TEST(DbKinds, IsAbsolutePathAcceptsDrivesAndUncPaths)
{
    for (const char* yes : {"C:\\", "c:\\x", "\\\\?\\D:\\x", "\\\\srv\\share", "\\\\srv\\share\\a",
                            "\\\\?\\UNC\\srv\\share\\a"})
        EXPECT_TRUE(IsAbsolutePath(yes)) << yes;
    // The rule knows Windows forms only, so /usr/x is refused on every platform, as are forward
    // slashes after a drive and a server without a share.
    for (const char* no :
         {"", "C:", "C:/x", "C:x", "db\\x", "/usr/x", "\\\\srv", "\\\\srv\\", "\\x", "1:\\x"})
        EXPECT_FALSE(IsAbsolutePath(no)) << no;
}

TEST(DbKinds, RemoveEnclosingQuotes)
{
    // Text behind the closing quote is dropped, and a doubled quote inside becomes one. Without a
    // closing quote the text comes back unchanged: in the last row the two final quotes count as
    // one doubled quote, so the text is still open.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\"abc\"", "abc"},     {"\"a\"\"b\" & x", "a\"b"},
        {"\"\"", ""},           {"\"open", "\"open"},
        {"abc", "abc"},         {"", ""},
        {"\"a\"\"", "\"a\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveEnclosingQuotes(c.text, u'"'), QString(c.expected)) << c.text;
}

} // namespace

namespace
{

// Every entry of the page's list is stored as a type the engine reads back as the same kind.
TEST(DbKinds, TheListAndTheStoredTypesAreOneVocabulary)
{
    using namespace brimvale::platform::dbtype;
    const struct {
        const QString& list;
        const QString& stored;
    } pairs[] = {{ListAccess, StoredAccess}, {ListSqlServer, StoredSqlServer},
                 {ListMySql, StoredMySql},   {ListOracle, StoredOracle},
                 {ListOdbc, StoredOdbc},     {ListConnStr, StoredConnStr}};
    for (const auto& p : pairs)
        EXPECT_EQ(StoredDatabaseType(p.list), p.stored) << p.list.toStdString();
    // These two names have no stored type to map to and give an empty text, although
    // StoredPostgreSql itself is understood by GetDbType below.
    EXPECT_EQ(StoredDatabaseType(QStringLiteral("PostgreSQL")), QString());
    EXPECT_EQ(StoredDatabaseType(QStringLiteral("SQLite")), QString());
    EXPECT_TRUE(IsSqlServerType(QStringLiteral("microsoft sql server 2008")));
    // The comparison ignores case and the leading blank.
    EXPECT_TRUE(IsStoredType(QStringLiteral(" connectionstring"), StoredConnStr));
    EXPECT_EQ(GetDbType(1, QString(), StoredPostgreSql), dbPostgreSQL);
}

} // namespace
