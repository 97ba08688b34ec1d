/*
 * Checks lists of recently used entries: their order in memory, how they are kept in a settings
 * section, and how passwords are taken out of connection strings before they are stored. A list
 * belongs to one section and has a capacity. Save writes the entries as H0, H1 and so on with the
 * newest first, and Load reads them back in that order.
 */
#include "platform/MruList.h"
#include "QtPrinters.h"
#include "platform/ConnectionString.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brimvale::platform;

namespace
{

class MruListTest : public ::testing::Test
{
protected:
    // Has to come before m_store, whose initialiser uses the folder; it is also removed only after
    // the store is gone.
    QTemporaryDir m_dir;
    SettingsStore m_store{m_dir.filePath("settings.ini")};
};

TEST(MruAdd, PutsInFrontRemovesTheOlderCopyAndCuts)
{
    EXPECT_EQ(MruAdd({"a", "b", "c"}, "b", 10), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(MruAdd({"a", "b", "c"}, "d", 3), (QStringList{"d", "a", "b"}));
    // A blank entry is ignored and leaves the list as it was.
    EXPECT_EQ(MruAdd({"a"}, "  ", 3), QStringList{"a"});
    // Entries are compared with regard to case, so two paths that differ only in one letter's case
    // are both kept.
    EXPECT_EQ(MruAdd({"/p/A.bvp"}, "/p/a.bvp", 3), (QStringList{"/p/a.bvp", "/p/A.bvp"}));
}

TEST_F(MruListTest, TwelveEntriesWithCapacityTenLeaveNoStaleValues)
{
    // Fills two values more than the capacity, so H10 and H11 would survive a Save that merely
    // overwrites.
    for (int i = 0; i < 12; ++i)
        m_store.WriteString(mru::ProjectList, QStringLiteral("H%1").arg(i), "old");
    MruList list(mru::ProjectList, 10);
    // Counting down leaves p0 in front. The list is full after p2; adding p1 then drops p11, and
    // adding p0 drops p10.
    for (int i = 11; i >= 0; --i)
        list.Add(QStringLiteral("/projects/p%1.bvp").arg(i));
    list.Save(m_store);

    EXPECT_EQ(m_store.ValueNames(mru::ProjectList).size(), 10);
    EXPECT_EQ(m_store.ReadString(mru::ProjectList, "H0"), "/projects/p0.bvp");
    EXPECT_EQ(m_store.ReadString(mru::ProjectList, "H9"), "/projects/p9.bvp");
    EXPECT_FALSE(m_store.ValueExists(mru::ProjectList, "H10"));
    EXPECT_FALSE(m_store.ValueExists(mru::ProjectList, "H11"));

    MruList loaded(mru::ProjectList, 10);
    loaded.Load(m_store);
    EXPECT_EQ(loaded.Items(), list.Items());
}

TEST_F(MruListTest, ShorterListClearsTheSectionAndLoadStopsAtAGap)
{
    MruList list(mru::DbList, 4);
    list.SetItems({"/a.db", "/b.db", "/c.db"});
    list.Save(m_store);
    list.SetItems({"/z.db"});
    list.Save(m_store);
    // H1 and H2 of the longer list must be gone, or the next Load would bring them back.
    EXPECT_EQ(m_store.ValueNames(mru::DbList), QStringList{"H0"});

    m_store.WriteString(mru::UrlList, "H0", "http://a/");
    m_store.WriteString(mru::UrlList, "H2", "http://c/");
    MruList urls(mru::UrlList, 4);
    urls.Load(m_store);
    // H1 is missing, so reading ends there and the entry under H2 is not picked up.
    EXPECT_EQ(urls.Items(), QStringList{"http://a/"});
}

TEST_F(MruListTest, ConnectionStringListsNeverStoreAPassword)
{
    for (const char* section : {mru::ConnStrList, mru::DialogConnStrList}) {
        MruList list(section, 4);
        EXPECT_TRUE(list.StripsPasswords());
        list.Add("Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=s3cret;");
        // The braced password holds a semicolon; cutting at the first one would leave the rest of
        // the password in the stored text.
        list.Add("Driver={PostgreSQL};Server=h;UID=u;PWD={p;w=d}");
        list.Save(m_store);
        const QString stored0 = m_store.ReadString(section, "H0");
        const QString stored1 = m_store.ReadString(section, "H1");
        // Added last, so it comes first. The semicolon before PWD goes with it, while the other
        // string keeps its final one.
        EXPECT_EQ(stored0, "Driver={PostgreSQL};Server=h;UID=u");
        EXPECT_EQ(stored1, "Provider=SQLOLEDB;Data Source=srv;User ID=sa;");
    }
    // An old file that still holds one: loading cleans it, the next save drops it.
    m_store.EraseSection(mru::ConnStrList);
    m_store.WriteString(mru::ConnStrList, "H0", "DSN=x;pwd=old");
    MruList list(mru::ConnStrList, 10);
    list.Load(m_store);
    EXPECT_EQ(list.Items(), QStringList{"DSN=x"});
    // Other lists keep entries as they are.
    EXPECT_FALSE(MruList(mru::ServerList, 10).StripsPasswords());
}

// One input with two results: the password pair removed, and the pair kept with its value replaced
// by stars.
struct StripCase {
    const char* input;
    const char* stripped;
    const char* masked;
};

TEST(ConnectionStringSecrets, RemovesEveryFormOfPassword)
{
    // Keys match in any case, and a longer key such as "Jet OLEDB:Database Password" counts too.
    // Values are not searched, so UID=pwd stays. A quote that is never closed runs to the end of
    // the text, which is why the UID behind it disappears with the password. Masking keeps the key
    // and the blanks before the equals sign as written.
    const StripCase cases[] = {
        {"DSN=a;UID=u;PWD=x", "DSN=a;UID=u", "DSN=a;UID=u;PWD=****"},
        {"pwd=x;DSN=a", "DSN=a", "pwd=****;DSN=a"},
        {"DSN=a; Password = \"x;y\"\"z\" ;UID=u", "DSN=a;UID=u", "DSN=a; Password =****;UID=u"},
        {"Driver={SQL Server};Pwd={a;}}b};Server=s", "Driver={SQL Server};Server=s",
         "Driver={SQL Server};Pwd=****;Server=s"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password='p;q';Data Source=f",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=f",
         "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=****;Data Source=f"},
        {"PASSWORD=x;", "", "PASSWORD=****;"},
        {"Data Source={a=b;c};UID=pwd", "Data Source={a=b;c};UID=pwd",
         "Data Source={a=b;c};UID=pwd"},
        {"Server=s;PWD=\"unterminated;UID=u", "Server=s", "Server=s;PWD=****"},
        {"", "", ""},
    };
    for (const StripCase& c : cases) {
        EXPECT_EQ(StripConnectionStringPassword(c.input), c.stripped) << c.input;
        EXPECT_EQ(MaskConnectionStringPassword(c.input), c.masked) << c.input;
    }
}

} // namespace
