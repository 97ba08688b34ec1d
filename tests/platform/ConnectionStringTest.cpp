/*
 * Splits connection strings into pairs, quotes values for them, hides their passwords and turns
 * them into the parameters of a Qt database driver. Quoting and parsing are checked against each
 * other: what OdbcPair or QuoteAdoValue writes, ConnectionStringValue must read back. Port numbers
 * are covered too, both as read for a connection and as checked for a page.
 */
#include "platform/ConnectionString.h"

#include <gtest/gtest.h>

using namespace brimvale::platform;

namespace
{

TEST(ConnectionString, ParsesBracedAndQuotedValues)
{
    // Empty parts and parts without an equals sign, such as junk, give no pair, so three remain.
    // Inside braces a semicolon does not end the value and a doubled closing brace stands for one.
    const auto pairs = ParseConnectionString(" Driver={SQLite3};PWD={a;b}}c};;junk; Database = x ");
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[0].key.trimmed(), "Driver");
    EXPECT_EQ(pairs[0].value, "SQLite3");
    EXPECT_EQ(pairs[1].value, "a;b}c");
    // raw keeps the pair as it was written, with its braces and the doubled one.
    EXPECT_EQ(pairs[1].raw, "PWD={a;b}}c}");
    EXPECT_EQ(pairs[2].key.trimmed(), "Database");
    EXPECT_EQ(pairs[2].value.trimmed(), "x");
    // Keys are compared without regard to case or to blanks around them.
    EXPECT_EQ(ConnectionStringValue("Driver=a;PROVIDER=SQLite", "provider"), "SQLite");
    EXPECT_EQ(ConnectionStringValue("Driver=a; Provider =SQLite", "Provider"), "SQLite");
    EXPECT_EQ(ConnectionStringValue("Driver=a", "Provider"), "");
}

// Every quoted value reads back as it was, whatever it holds.
TEST(ConnectionString, QuotedValuesReadBackIntact)
{
    // Characters that could end a value too early or get lost: separators, braces, both kinds of
    // quotes, and blanks at the edges.
    const QString values[] = {"p;w", "a=b", "x}y", "{z", "q\"uo'te", " edge ", "}}", "{}", "@!*?"};
    for (const QString& v : values) {
        const QString odbc = "DSN=d;" + OdbcPair("PWD", v) + ";UID=u";
        EXPECT_EQ(ConnectionStringValue(odbc, "PWD"), v) << odbc.toStdString();
        // The pair behind the password shows that the quoted value ended in the right place; a
        // value that ran on would swallow UID.
        EXPECT_EQ(ConnectionStringValue(odbc, "UID"), "u") << odbc.toStdString();
        const QString ado = "Provider=p;Password=" + QuoteAdoValue(v) + ";User Id=u";
        EXPECT_EQ(ConnectionStringValue(ado, "Password"), v) << ado.toStdString();
        EXPECT_EQ(ConnectionStringValue(ado, "User Id"), "u") << ado.toStdString();
    }
    EXPECT_EQ(OdbcDriverValue("a}b"), "{a}}b}");
}

// A driver's message keeps its reason; only the password inside it is masked.
TEST(ConnectionString, MessagesKeepTheirReasonWithThePasswordMasked)
{
    EXPECT_EQ(MaskSecrets("login failed for s3cret", {"s3cret"}), "login failed for ****");
    // The empty secret has to be skipped, since an empty text matches at every position.
    EXPECT_EQ(MaskSecrets("login failed", {"s3cret", ""}), "login failed");
    // The longer secret first, so no part of it is left.
    EXPECT_EQ(MaskSecrets("bad ab;cd and ab", {"ab", "ab;cd"}), "bad **** and ****");
    // A braced password is listed twice, bare and as written, so a message that repeats either
    // form can be masked.
    const QStringList secrets = ConnectionStringSecrets("Driver=X;PWD={p;w};Password=other;UID=u");
    EXPECT_TRUE(secrets.contains("p;w"));
    EXPECT_TRUE(secrets.contains("{p;w}"));
    EXPECT_TRUE(secrets.contains("other"));
    EXPECT_FALSE(secrets.contains("u"));
}

TEST(ConnectionString, PortsAreWholeNumbersInRange)
{
    int port = 0;
    QString error;
    // Blank text is no error; it takes the default passed as second argument.
    EXPECT_TRUE(ReadPort(" ", 5432, port, error));
    EXPECT_EQ(port, 5432);
    EXPECT_TRUE(ReadPort("3307", 3306, port, error));
    EXPECT_EQ(port, 3307);
    // Plain digits outside the range get the range message; a sign or a letter makes the text no
    // integer at all.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"0", "Port number must be from 1 to 65535: \"0\"."},
        {"70000", "Port number must be from 1 to 65535: \"70000\"."},
        {"-5", "Port number is not a valid integer: \"-5\"."},
        {"12a", "Port number is not a valid integer: \"12a\"."},
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(ReadPort(c.text, 1, port, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // Here -5 counts as a number out of range, while ReadPort reports the same text as no integer.
    // Both refuse it.
    EXPECT_EQ(PortError("-5"), "Port number must be from 1 to 65535");
    // What the page's check lets through, the connection takes: no sign.
    EXPECT_EQ(PortError("+5"), "Port number is not a valid integer");
    EXPECT_FALSE(ReadPort("+5", 1, port, error));
}

// The SQLite ODBC driver's relative file is resolved against the project's folder, and the
// driver waits a few seconds for a lock, not its 100.
TEST(ConnectionString, RelativeSqliteFilesFollowTheBaseFolder)
{
    QtSqlTranslation how;
    how.nativeDrivers = false;
    how.baseFolder = "/srv/projects/demo";
    QtSqlConnectionParams p;
    QString error;
    ASSERT_TRUE(ToQtSqlConnection("Driver={SQLite3};Database=demo.db", p, error, how));
    EXPECT_EQ(p.driver, "QODBC");
    EXPECT_EQ(p.database, "Driver={SQLite3};Database=/srv/projects/demo/demo.db;Timeout=3000");
    // An absolute file stays as it is, and a Timeout already in the string is neither replaced nor
    // repeated.
    ASSERT_TRUE(
        ToQtSqlConnection("Driver={SQLite3};Database=/data/x.db;Timeout=9000", p, error, how));
    EXPECT_EQ(p.database, "Driver={SQLite3};Database=/data/x.db;Timeout=9000");
    // The provider form goes to Qt's own SQLite driver even with nativeDrivers off, and database
    // is then just the resolved path.
    ASSERT_TRUE(ToQtSqlConnection("Provider=SQLite;Data Source=data/x.db", p, error, how));
    EXPECT_EQ(p.driver, "QSQLITE");
    EXPECT_EQ(p.database, "/srv/projects/demo/data/x.db");
}

} // namespace
