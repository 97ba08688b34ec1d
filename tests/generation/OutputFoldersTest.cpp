/*
 * Checks the folder step of generation: how configured folder texts are resolved against the
 * application root, which folders are then created, and which rights commands are worded for
 * Windows. Mostly these are tables of inputs and expected texts; creating folders is tried on a
 * temporary tree. The last tests cover how Node's command line is built and how missing tools are
 * reported.
 */
#include "GenerationTestSupport.h"

#include "generation/NodeTools.h"
#include "generation/OutputFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale::generation;

// A folder is judged after its steps are worked out: "audit/./logs/../trail" stays inside, while
// "uploads/../../etc" climbs past the root to "/etc". "/site2" only shares its first letters with
// "/site" and is outside. With an empty root nothing counts as inside.
TEST(OutputFoldersTest, ConfiguredFoldersResolveBelowTheRoot)
{
    struct Case {
        const char* configured;
        const char* path;
        bool inside;
    };
    const Case cases[] = {
        {"~/uploads/images", "/site/uploads/images", true},
        {"~\\~/uploads\\images\\", "/site/uploads/images", true},
        {"audit/./logs/../trail", "/site/audit/trail", true},
        {".", "/site", true},
        {"../outside", "/outside", false},
        {"uploads/../../etc", "/etc", false},
        {"..\\..\\tmp", "/../tmp", false},
        {"../site2", "/site2", false},
    };
    for (const Case& c : cases) {
        const ResolvedFolder folder = ResolveConfiguredFolder("/site/", c.configured);
        EXPECT_EQ(folder.path, c.path) << c.configured;
        EXPECT_EQ(folder.inside, c.inside) << c.configured;
    }
    EXPECT_FALSE(ResolveConfiguredFolder("", "uploads").inside);
}

TEST(OutputFoldersTest, AbsoluteAndAddressFolders)
{
    for (const char* path :
         {"C:\\data\\", "\\\\?\\C:\\data", "\\\\server\\share", "/var/db", "d:/db"})
        EXPECT_TRUE(IsAbsoluteFolderPath(path)) << path;
    // "C:db" names a drive but no starting slash, so Windows takes it relative to that drive's
    // current folder.
    for (const char* path : {"db", "..\\db", "C:db", ""})
        EXPECT_FALSE(IsAbsoluteFolderPath(path)) << path;
    EXPECT_TRUE(IsUrlFolder("https://cdn.example/uploads"));
    EXPECT_TRUE(IsUrlFolder("my_store2://x"));
    // The part before "://" may hold letters, digits and underscores, as in "my_store2", but no
    // blank.
    EXPECT_FALSE(IsUrlFolder("up loads://x"));
    EXPECT_FALSE(IsUrlFolder("~/uploads"));
}

TEST(OutputFoldersTest, WindowsRightsCommandLinesAsText)
{
    // Empty user and rights fall back to Users and (OI)(CI)(IO)(F). Slashes are turned and the
    // last one is dropped, as a backslash before the closing quote could be read as escaping it.
    const RightsCommand vista = FolderRightsCommand("C:/site/uploads/", "", "");
    EXPECT_EQ(vista.program, "icacls.exe");
    EXPECT_EQ(vista.parameters, "\"C:\\site\\uploads\" /grant Users:(OI)(CI)(IO)(F)");
    // The last argument selects the older cacls form, in which "(F)" becomes a plain "f" after the
    // user.
    const RightsCommand old = FolderRightsCommand("C:\\site\\db\\", "Everyone", "(F)", false);
    EXPECT_EQ(old.program, "cacls.exe");
    EXPECT_EQ(old.parameters, "\"C:\\site\\db\" /t /e /c /g Everyone:f");
    const std::vector<RightsCommand> temp = AccessTempFolderCommands("C:\\Windows\\Temp");
    ASSERT_EQ(temp.size(), 2u);
    EXPECT_EQ(temp[0].parameters, "\"C:\\Windows\\Temp\" /grant Users:(CI)(S,WD,AD,X)");
    // CREATOR OWNER holds a blank and so needs its own quotes.
    EXPECT_EQ(temp[1].parameters, "\"C:\\Windows\\Temp\" /grant \"CREATOR OWNER\":(OI)(CI)(IO)(F)");
    EXPECT_EQ(GrantFolderRights("/site/uploads/"),
              "Folder /site/uploads keeps the user's permissions (on Windows: icacls.exe "
              "\"\\site\\uploads\" /grant Users:(OI)(CI)(IO)(F)).");
}

TEST(OutputFoldersTest, FoldersAreCreatedInsideTheRootOnly)
{
    QTemporaryDir temp;
    const QString root = temp.filePath("site") + '/';
    ASSERT_TRUE(QDir().mkpath(root));

    OutputFolderValues values;
    values.databasePath = "db\\data";
    values.uploadFolder = " ~/uploads/images ";
    // An address is not a folder on disk, so it is passed over without an error: two folders and
    // two reports are expected from three values.
    values.auditTrailFolder = "https://logs.example/trail";
    const OutputFolderResult made = PrepareOutputFolders(root, values);
    EXPECT_TRUE(made.ok()) << made.error.toStdString();
    EXPECT_EQ(made.created, (QStringList{root + "db/data", root + "uploads/images"}));
    EXPECT_EQ(made.reports.size(), 2);
    EXPECT_TRUE(QFileInfo(root + "uploads/images").isDir());
    EXPECT_EQ(PrepareOutputFolders(root, values).created, QStringList()); // already there

    OutputFolderValues absolute;
    // An absolute path is left for others to create; it is neither made nor reported as created.
    absolute.databasePath = temp.filePath("elsewhere");
    EXPECT_TRUE(PrepareOutputFolders(root, absolute).created.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("elsewhere")));

    OutputFolderValues escaping;
    escaping.uploadFolder = "uploads";
    escaping.auditTrailFolder = "../../escaped";
    const OutputFolderResult refused = PrepareOutputFolders(root, escaping);
    // The error quotes the folder as it was configured, not as it was resolved.
    EXPECT_EQ(refused.error, "The folder ../../escaped is outside the application root " +
                                 temp.filePath("site") + ".");
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("escaped")));
    // From the root, two steps up lead to the parent of the temporary folder, so that place is
    // checked as well as the one inside it.
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(temp.path() + "/../escaped")));

    // A link below the root that leads out of it is outside too; nothing is made through it.
    ASSERT_TRUE(QDir().mkpath(temp.filePath("elsewhere")));
    // By its text, "linked/uploads" lies below the root; only following the link shows that it
    // leads elsewhere.
    ASSERT_TRUE(QFile::link(temp.filePath("elsewhere"), root + "linked"));
    OutputFolderValues linked;
    linked.uploadFolder = "linked/uploads";
    EXPECT_EQ(PrepareOutputFolders(root, linked).error,
              "The folder linked/uploads is outside the application root " + temp.filePath("site") +
                  ".");
    EXPECT_FALSE(QFileInfo::exists(temp.filePath("elsewhere/uploads")));

    // An ordinary file stands where a parent folder is needed, so creating "blocked/sub" fails
    // even though the path is inside the root.
    QFile blocker(root + "blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    OutputFolderValues blocked;
    blocked.uploadFolder = "blocked/sub";
    EXPECT_EQ(PrepareOutputFolders(root, blocked).error,
              "Failed to create " + root + "blocked/sub");
}

TEST(OutputFoldersTest, SiteFoldersAreGivenToThePagesRelativeToTheRoot)
{
    // As the folder step places them: the pages write where the workbench creates.
    struct Case {
        const char* configured;
        const char* below;
    };
    const Case cases[] = {
        {"", ""},
        {"uploads", "uploads/"},
        {"  ~/uploads/images/ ", "uploads/images/"},
        {"~\\~/uploads\\images", "uploads/images/"},
        {"/uploads", "uploads/"},
        {"a/../logs/./x", "logs/x/"},
        {".", ""},
        {"../outside", ""},
        {"uploads/../../x", ""},
        {"http://cdn.example/files/", "http://cdn.example/files/"},
    };
    // Both functions must agree: "~\\~/uploads\\images" gives "uploads/images/" here and
    // "/site/uploads/images" there. Cases with an empty result or an address have no folder to
    // compare. The trace names the failing input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        EXPECT_EQ(brimvale::engine::SiteFolderBelowRoot(QString::fromUtf8(c.configured)),
                  QString::fromUtf8(c.below));
        // The folder step creates the same folder below the root.
        if (*c.below && !IsUrlFolder(QString::fromUtf8(c.below)))
            EXPECT_EQ(
                ResolveConfiguredFolder("/site/", QString::fromUtf8(c.configured).trimmed()).path +
                    '/',
                "/site/" + QString::fromUtf8(c.below));
    }
}

TEST(NodeArgumentsTest, OnlyTheLeadingNumberReachesNode)
{
    struct Case {
        QVariant size;
        QVariant gc;
        QStringList expected;
    };
    const Case cases[] = {
        {QVariant(), QVariant(), {"gen.js"}},
        {QVariant("4096"), QVariant(), {"--max-old-space-size=4096", "gen.js"}},
        {QVariant("2048 --inspect=0.0.0.0"),
         QVariant("True"),
         {"--max-old-space-size=2048", "--expose-gc", "gen.js"}},
        {QVariant("\"; rm -rf /"), QVariant("False"), {"gen.js"}},
        {QVariant("0"), QVariant("1"), {"--expose-gc", "gen.js"}},
        {QVariant("-5"), QVariant("0"), {"gen.js"}},
        {QVariant(1024), QVariant(true), {"--max-old-space-size=1024", "--expose-gc", "gen.js"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeArguments(c.size, c.gc, "gen.js"), c.expected)
            << c.size.toString().toStdString();
}

TEST(NodeArgumentsTest, MissingProgramsAreNamed)
{
    // An empty folder stands for an installation without tools: the lookups return empty strings,
    // and the texts name both the tool and the folder searched.
    QTemporaryDir empty;
    EXPECT_TRUE(NodeProgram(empty.path()).isEmpty());
    EXPECT_EQ(NodeNotFoundText(empty.path()), "node not found in " + empty.path() + ".");
    EXPECT_TRUE(NodeToolScript(empty.path(), UglifyJs).isEmpty());
    EXPECT_EQ(NodeToolNotFoundText(empty.path(), UglifyJs),
              "uglify-js not found in " + empty.path() + ".");
}
