/*
 * Lists ODBC drivers and data sources and reads their settings through registry-style keys, all
 * from ini files written by the test. The suite writes three files and points the driver manager
 * at them through environment variables before the first query. The tests then compare the answers
 * with the text of those files.
 */
#include "platform/OdbcInventory.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brimvale::platform;

namespace
{

// ASSERT_TRUE needs a function that returns void. On failure it leaves only this function, and the
// caller goes on.
void writeText(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The driver manager reads its ini files once per process, so one configuration serves every
// test here; it is set before the first ODBC call.
class OdbcInventoryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Static, so the folder outlives this function and is still there when the tests read the
        // files.
        static QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        writeText(folder.filePath("odbcinst.ini"),
                  "[SQLite3]\n"
                  "Description=SQLite3 ODBC Driver\n"
                  "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                  "\n"
                  "[Other Driver]\n"
                  "Driver=/opt/other/libother.so\n");
        writeText(folder.filePath("odbc.ini"),
                  "[SystemDsn]\nDriver=SQLite3\nDatabase=/tmp/system.db\n");
        writeText(folder.filePath("user-odbc.ini"),
                  "[UserDsn]\nDriver=Other Driver\nDatabase=/tmp/user.db\n");
        // ODBCSYSINI names the folder that holds odbcinst.ini and odbc.ini, while ODBCINI names
        // one file, the user's own data sources. They have to be set apart for both kinds to be
        // found.
        qputenv("ODBCSYSINI", QFile::encodeName(folder.path()));
        qputenv("ODBCINI", QFile::encodeName(folder.filePath("user-odbc.ini")));
    }
};

TEST_F(OdbcInventoryTest, ListsDriversAndDataSources)
{
    // The drivers come in the order of the ini file, not sorted by name.
    EXPECT_EQ(OdbcDriverNames(), (QStringList{"SQLite3", "Other Driver"}));
    // Data sources are only searched for, so their order does not matter here.
    const QStringList sources = OdbcDataSourceNames();
    EXPECT_TRUE(sources.contains("SystemDsn")) << sources.join(",").toStdString();
    EXPECT_TRUE(sources.contains("UserDsn")) << sources.join(",").toStdString();
    EXPECT_EQ(OdbcDriverLibrary("SQLite3"), "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    EXPECT_EQ(OdbcDriverLibrary("Missing Driver"), "");
}

TEST_F(OdbcInventoryTest, RegistryKeyFormsMapOntoTheIniFiles)
{
    const char* const driversKey = "SOFTWARE\\ODBC\\ODBCINST.INI\\";
    EXPECT_EQ(ReadLocalMachineString(QString(driversKey) + "Other Driver", "Driver"),
              "/opt/other/libother.so");
    // The key is matched without regard to case.
    EXPECT_EQ(ReadLocalMachineString("software\\odbc\\odbcinst.ini\\SQLite3", "Description"),
              "SQLite3 ODBC Driver");
    // The ini file has no section "ODBC Drivers"; the answer is made up from the list of drivers,
    // as the registry would hold it.
    EXPECT_EQ(ReadLocalMachineString(QString(driversKey) + "ODBC Drivers", "SQLite3"), "Installed");
    EXPECT_EQ(ReadLocalMachineString(QString(driversKey) + "ODBC Drivers", "Nope"), "");
    EXPECT_EQ(ReadLocalMachineString("SOFTWARE\\ODBC\\ODBC.INI\\SystemDsn", "Database"),
              "/tmp/system.db");
    // Likewise a key without a section of its own: the value of a data source is the name of its
    // driver.
    EXPECT_EQ(ReadLocalMachineString("SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources", "SystemDsn"),
              "SQLite3");
    EXPECT_EQ(ReadLocalMachineString(QString(driversKey) + "SQLite3", "Missing"), "");
    // A key outside the ODBC branches gives an empty text and no error, and so does a level below
    // a driver.
    EXPECT_EQ(ReadLocalMachineString("SOFTWARE\\Microsoft\\Windows", "ProgramFilesDir"), "");
    EXPECT_EQ(ReadLocalMachineString(QString(driversKey) + "SQLite3\\Sub", "Driver"), "");
}

} // namespace
