/*
 * Checks a settings store kept in an ini file: what comes back after a write, when the default
 * stands in and when a call throws. Each test has its own temporary folder and a store on a path
 * in it where no file exists yet. A test either writes through the store or puts hand-made content
 * into the file, which the store must pick up although it was created earlier. Text, integer and
 * boolean reads throw PlatformError on raw bytes, while the direct reads fall back to the default.
 */
#include "platform/SettingsStore.h"
#include "QtPrinters.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brimvale::platform;

namespace
{

// A section of two levels: in the file its values stand under [Settings] with names that begin
// with General\. The plain section "General" used by some tests is another one, stored under
// [%General].
const QString General = QStringLiteral("Settings\\General");

// The folder is declared before the store because the store's initializer calls path(), which
// reads it. The reverse order of destruction also ends the store before the folder is removed.
class SettingsStoreTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("Brimvale/15.0.ini")); }
    // Replaces the file with hand-written content.
    void writeFile(const QByteArray& content)
    {
        // Opening a file for writing does not create its folder, and the one in path() does not
        // exist at the start of a test.
        QDir().mkpath(QFileInfo(path()).path());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QByteArray fileContent() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    SettingsStore m_store{path()};
};

// Without a default argument a text read gives an empty string. The boolean is read with both
// defaults to show that the answer is the default and not a fixed value.
TEST_F(SettingsStoreTest, EmptyStoreGivesEveryDefault)
{
    EXPECT_EQ(m_store.ReadString(General, "GitPath", "/opt/app/"), "/opt/app/");
    EXPECT_EQ(m_store.ReadString(General, "NodePath"), "");
    EXPECT_EQ(m_store.ReadString(General, "UpdateTemplateOnStart", "True"), "True");
    EXPECT_FALSE(m_store.ReadBool(General, "WordWrap", false));
    EXPECT_TRUE(m_store.ReadBool(General, "WordWrap", true));
    EXPECT_EQ(m_store.ReadInteger("General", "MaxProjectBackupCount", 50), 50);
    EXPECT_FALSE(m_store.KeyExists("Menu"));
    EXPECT_FALSE(QFile::exists(path())) << "reading must not create the file";
}

// What counts is whether the value exists, not whether it is empty: a path the user has cleared
// must not turn back into the default.
TEST_F(SettingsStoreTest, AnExistingEmptyValueIsNotReplacedByTheDefault)
{
    m_store.WriteString(General, "GitPath", "");
    EXPECT_EQ(m_store.ReadString(General, "GitPath", "/opt/app/"), "");
    EXPECT_TRUE(m_store.ValueExists(General, "GitPath"));
}

// The texts hold characters with a meaning in an ini file, such as commas, semicolons, quotes, a
// leading @, percent signs and line breaks. The store has to escape them so that connection
// strings survive unchanged.
TEST_F(SettingsStoreTest, TextsComeBackExactly)
{
    const QStringList texts = {
        "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\\db\\a,b.accdb;Persist Security "
        "Info=False",
        "Driver={SQLite3 ODBC Driver};Database=/tmp/x, y.db;",
        "a,b,c",
        "  leading and trailing  ",
        "\"quoted\" and 'single'",
        "@start",
        "line1\nline2",
        "Ünïcode ✓",
        "%20percent",
        "=equals=",
    };
    for (const QString& text : texts) {
        m_store.WriteString("ConnStrMRUList", "H0", text);
        EXPECT_EQ(m_store.ReadString("ConnStrMRUList", "H0"), text);
    }
}

TEST_F(SettingsStoreTest, SectionsAcceptEitherSeparatorAndNamesIgnoreCase)
{
    m_store.WriteString("Settings/General", "NodePath", "/usr/lib/node");
    EXPECT_EQ(m_store.ReadString(General, "NodePath"), "/usr/lib/node");
    EXPECT_EQ(m_store.ReadString("settings\\GENERAL", "nodepath"), "/usr/lib/node");
    // A write in another spelling replaces the value instead of adding a second one.
    m_store.WriteString("SETTINGS\\general", "NODEPATH", "/other");
    EXPECT_EQ(m_store.ReadString(General, "NodePath"), "/other");
    // One name is left, in the spelling of the first write, although the last write used capitals.
    EXPECT_EQ(m_store.ValueNames(General), QStringList{"NodePath"});
}

// A second store on the same file stands in for another running program. The first one wrote 2
// itself and must still answer 3, so it may not rely on what it remembers.
TEST_F(SettingsStoreTest, ReadsSeeChangesMadeByOthers)
{
    m_store.WriteInteger("Common", "Palette", 2);
    SettingsStore other(path());
    other.WriteInteger("Common", "Palette", 3);
    EXPECT_EQ(m_store.ReadInteger("Common", "Palette", 0), 3);
}

// Booleans are stored as "1" and "0" and not as words, which matters to anyone who reads the same
// value as text.
TEST_F(SettingsStoreTest, FormsOfWrittenValues)
{
    m_store.WriteInteger("General", "MaxProjectBackupCount", -7);
    m_store.WriteBool(General, "WordWrap", true);
    m_store.WriteBool(General, "FilterMenuItems", false);
    EXPECT_EQ(m_store.ReadString("General", "MaxProjectBackupCount"), "-7");
    EXPECT_EQ(m_store.ReadString(General, "WordWrap"), "1");
    EXPECT_EQ(m_store.ReadString(General, "FilterMenuItems"), "0");
    EXPECT_TRUE(m_store.ReadBool(General, "WordWrap", false));
    EXPECT_FALSE(m_store.ReadBool(General, "FilterMenuItems", true));
}

// One stored text with the result expected from each of the two readers.
struct NumberCase {
    const char* stored;
    int asInteger; // with default 99
    int asBool;    // 1 true, 0 false, -1 the default
};

// An integer may have a sign, a leading space or a hexadecimal prefix, so "$1F" gives 31. A
// trailing space, a fraction or a number too large for an int gives the default. A boolean is true
// for a nonzero number, then accepts True and False in any case, and otherwise gives the default.
TEST_F(SettingsStoreTest, IntegerAndBooleanReadingRules)
{
    const NumberCase cases[] = {
        {"0", 0, 0},
        {"1", 1, 1},
        {"-1", -1, 1},
        {"104", 104, 1},
        {"+5", 5, 1},
        {"$1F", 31, 1},
        {"0x10", 16, 1},
        {" 42", 42, 1},
        {"True", 99, 1},
        {"FALSE", 99, 0},
        {"true", 99, 1},
        {"42 ", 99, -1},
        {"", 99, -1},
        {"abc", 99, -1},
        {"1.5", 99, -1},
        {"99999999999", 99, -1},
        {"@ByteArray", 99, -1},
    };
    for (const NumberCase& c : cases) {
        m_store.WriteString("General", "Value", c.stored);
        EXPECT_EQ(m_store.ReadInteger("General", "Value", 99), c.asInteger) << c.stored;
        // With a single default, a wrong fixed answer could match by chance; for "abc" the result
        // has to follow both.
        for (const bool fallback : {false, true}) {
            const bool expected = c.asBool < 0 ? fallback : c.asBool == 1;
            EXPECT_EQ(m_store.ReadBool("General", "Value", fallback), expected)
                << c.stored << " default " << fallback;
        }
    }
}

TEST_F(SettingsStoreTest, JunkFileGivesTheDefaults)
{
    // The broken lines come before a good section to show that reading goes on after them. "1O4"
    // contains the letter O and is no number, so its default applies, while the path beside it is
    // still read.
    writeFile("garbage without section\n[Settings\n\x01\x02\xff\n"
              "[Settings]\nGeneral\\WordWrap=maybe\nGeneral\\DefaultUserIDAllow=1O4\n"
              "General\\GitPath=/kept/\n[%General]\nMaxProjectBackupCount=fifty\n");
    EXPECT_FALSE(m_store.ReadBool(General, "WordWrap", false));
    EXPECT_EQ(m_store.ReadInteger(General, "DefaultUserIDAllow", 104), 104);
    EXPECT_EQ(m_store.ReadInteger("General", "MaxProjectBackupCount", 50), 50);
    EXPECT_EQ(m_store.ReadString(General, "GitPath", "/default/"), "/kept/");
    // The store stays usable: a write goes through and the readable value survives.
    m_store.WriteBool(General, "WordWrap", true);
    EXPECT_TRUE(m_store.ReadBool(General, "WordWrap", false));
    EXPECT_EQ(m_store.ReadString(General, "GitPath"), "/kept/");
}

// QSettings takes unquoted commas in a file as a list of strings. The store has to join the parts
// again, or a list typed by hand would be lost to a text read.
TEST_F(SettingsStoreTest, HandWrittenCommaListReadsAsOneText)
{
    writeFile("[Settings]\nGeneral\\CustomValidationFunctions=IsEmail,IsZip,IsPhone\n");
    EXPECT_EQ(m_store.ReadString(General, "CustomValidationFunctions"), "IsEmail,IsZip,IsPhone");
}

// @ByteArray(...) is how QSettings writes raw bytes. These three readers report it as an error
// instead of giving the default, so callers must expect an exception for such a value.
TEST_F(SettingsStoreTest, RawDataIsAnInvalidTypeForTextReads)
{
    writeFile("[Settings]\nGeneral\\Blob=@ByteArray(\\x1\\x2)\n");
    try {
        m_store.ReadString(General, "Blob");
        FAIL() << "expected an error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "Invalid data type for 'Blob'");
    }
    EXPECT_THROW(m_store.ReadInteger(General, "Blob", 0), PlatformError);
    EXPECT_THROW(m_store.ReadBool(General, "Blob", false), PlatformError);
}

TEST_F(SettingsStoreTest, RefusedWriteFails)
{
    // The file's folder would have to be created below a plain file: the write cannot land.
    const QString blocker = m_dir.filePath("blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SettingsStore store(blocker + "/Brimvale/15.0.ini");
    try {
        store.WriteString(General, "NodePath", "/b/");
        FAIL() << "expected an error";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "Failed to set data for 'NodePath'");
    }
    // The value that could not be written must not linger in memory, or this read would return
    // "/b/" as if it had been saved.
    EXPECT_EQ(store.ReadString(General, "NodePath", "none"), "none");
}

// DeleteKey removes one value, ignores case and accepts a name that does not exist. A section
// lasts only as long as it holds a value, so deleting the last one makes KeyExists false.
TEST_F(SettingsStoreTest, DeleteKeyAndKeyExists)
{
    m_store.WriteString("Tables", "DefaultRowHeight", "40");
    m_store.WriteString("Tables", "State", "x");
    EXPECT_TRUE(m_store.KeyExists("Tables"));
    m_store.DeleteKey("Tables", "defaultrowheight");
    m_store.DeleteKey("Tables", "Missing");
    EXPECT_FALSE(m_store.ValueExists("Tables", "DefaultRowHeight"));
    EXPECT_TRUE(m_store.ValueExists("Tables", "State"));
    m_store.DeleteKey("Tables", "State");
    EXPECT_FALSE(m_store.KeyExists("Tables"));
}

TEST_F(SettingsStoreTest, DwordWriteIsReadByEveryReader)
{
    m_store.WriteDword(General, "DefaultUserIDAllow", 104);
    m_store.WriteDword(General, "Zero", 0);
    EXPECT_EQ(m_store.ReadInteger(General, "DefaultUserIDAllow", 0), 104);
    EXPECT_EQ(m_store.ReadIntegerDirect(General, "DefaultUserIDAllow", 0), 104);
    EXPECT_EQ(m_store.ReadString(General, "DefaultUserIDAllow"), "104");
    EXPECT_TRUE(m_store.ReadBool(General, "DefaultUserIDAllow", false));
    EXPECT_FALSE(m_store.ReadBool(General, "Zero", true));
    // The same after the file has been read anew by another store object.
    SettingsStore fresh(path());
    // This write makes the second store save a file whose number it did not write itself. The
    // number must come through in a form that both integer readers still accept.
    fresh.WriteString("Other", "Touch", "1");
    EXPECT_EQ(fresh.ReadInteger(General, "DefaultUserIDAllow", 0), 104);
    EXPECT_EQ(fresh.ReadIntegerDirect(General, "DefaultUserIDAllow", 0), 104);
}

// Direct reads take text as well as raw bytes, lowest byte first: the four bytes starting with 10
// hex give 16. Integers may exceed 32 bits, as 5000000000 does. Text that is only partly a number,
// or has a decimal comma, gives the default.
TEST_F(SettingsStoreTest, DirectReadsAcceptTheirFormsAndNeverFail)
{
    writeFile("[Settings]\n"
              "General\\Text=123\n"
              "General\\Big=5000000000\n"
              "General\\Raw4=@ByteArray(\\x10\\0\\0\\0)\n"
              "General\\Raw8=@ByteArray(\\0\\0\\0\\0\\0\\0\\xf8?)\n"
              "General\\Junk=12abc\n"
              "General\\Float=2.5\n"
              "General\\Comma=2,5\n");
    EXPECT_EQ(m_store.ReadIntegerDirect(General, "Text", -1), 123);
    EXPECT_EQ(m_store.ReadIntegerDirect(General, "Big", -1), 5000000000LL);
    EXPECT_EQ(m_store.ReadIntegerDirect(General, "Raw4", -1), 16);
    EXPECT_EQ(m_store.ReadIntegerDirect(General, "Junk", -1), -1);
    EXPECT_EQ(m_store.ReadIntegerDirect(General, "Missing", -1), -1);
    EXPECT_DOUBLE_EQ(m_store.ReadFloatDirect(General, "Float", -1), 2.5);
    EXPECT_DOUBLE_EQ(m_store.ReadFloatDirect(General, "Raw8", -1), 1.5);
    EXPECT_DOUBLE_EQ(m_store.ReadFloatDirect(General, "Comma", -1), -1);
    EXPECT_DOUBLE_EQ(m_store.ReadFloatDirect(General, "Junk", -1), -1);
    EXPECT_DOUBLE_EQ(m_store.ReadFloatDirect(General, "Missing", 7), 7);
}

// Only the end is compared, because the configuration folder depends on the user and the system.
TEST(SettingsStorePath, DefaultPathIsTheVersionedFileInTheConfigFolder)
{
    EXPECT_TRUE(SettingsStore::DefaultPath().endsWith("/Brimvale/15.0.ini"));
}

} // namespace
