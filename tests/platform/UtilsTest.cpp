/*
 * Pins down the platform helpers for numbers, text, colours, trees, files, paths and child
 * processes, mostly by running tables of inputs against expected results. The pure helpers are
 * called on literals and share nothing. The file tests share a fixture that gives each test its
 * own temporary folder. The process tests start real programs from /bin, so they need a Unix-like
 * system, and the time-out test also depends on how fast the machine starts a child.
 */
#include "QtPrinters.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/PlatformError.h"
#include "platform/ProcessCapture.h"
#include "platform/TextRoutines.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DpiScale.h"
#include "platform/gui/ExecuteAndCapture.h"
#include "platform/gui/TreeSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <limits>

using namespace brimvale::platform;

namespace
{

TEST(Utils, VersionToInt)
{
    const std::pair<const char*, qint64> cases[] = {
        {"1.2.3.4", 102030004},
        {"5", 500000000},
        {"1.2.3.4beta", 102030004},
        {"x1.2", 0},
        {"", 0},
        {"2.0", 200000000},
        {"1.2.3", 102030000},
        {"1.100.0.0", 200000000},
        {"15.0.1", 1500010000},
        {"2018.0.5.7", 201800050007},
        {"99.1", 9901000000},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(VersionToInt(text), expected) << text;
    // 21.9 gives 2109000000, which still fits a signed 32-bit integer; 22.0 gives 2200000000,
    // which does not.
    EXPECT_LT(VersionToInt("21.9"), VersionToInt("22.0")); // beyond 32 bits, still ordered
    // A number too large for the result saturates at the maximum instead of wrapping round, so it
    // still compares as the newest version.
    EXPECT_EQ(VersionToInt("99999999999999999999.1"), std::numeric_limits<qint64>::max());
}

TEST(Utils, IntegerConversions)
{
    // Leading spaces are accepted, but a trailing space or a leading tab is not. Hex may use the
    // full 32 bits and is read as a bit pattern, so $FFFFFFFF is -1, while decimal 2147483648 is
    // out of range.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"42", 42},
        {" 42", 42},
        {"42 ", std::nullopt},
        {"$1F", 31},
        {"0x1f", 31},
        {"-$10", -16},
        {"+7", 7},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"$FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"1e3", std::nullopt},
        {"\t1", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The value is compared after a success alone; what a failed conversion leaves in it is
        // not part of the contract tested here.
        int value = 12345;
        EXPECT_EQ(TryTextToInt(text, value), expected.has_value()) << text;
        EXPECT_EQ(IsInteger(text), expected.has_value()) << text;
        if (expected) {
            EXPECT_EQ(value, *expected) << text;
        }
    }
    qint64 wide = 0;
    EXPECT_TRUE(TryTextToInt64("5000000000", wide));
    EXPECT_EQ(wide, 5000000000LL);
}

TEST(Utils, BooleansAndLeadingInt)
{
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");
    // "00" is true while "0" is false, so the rule is not simply whether the number differs from
    // zero. Text that is neither a number nor the word true is false.
    for (const char* yes : {"True", "TRUE", "true", "-1", "00", "1", "$1"})
        EXPECT_TRUE(TextToBool(yes)) << yes;
    for (const char* no : {"False", "false", "", "yes", "0", " 1x"})
        EXPECT_FALSE(TextToBool(no)) << no;

    // Digits count from the very first character: a sign, a space or $ in front gives 0, and 0x1F
    // stops at the x, leaving the 0.
    const std::pair<const char*, int> leading[] = {{"12abc", 12}, {"12", 12}, {"-5", 0},  {"", 0},
                                                   {" 7", 0},     {"$1F", 0}, {"0x1F", 0}};
    for (const auto& [text, expected] : leading)
        EXPECT_EQ(LeadingInt(text), expected) << text;
    EXPECT_EQ(IntIdentity(-3), -3);
}

TEST(Utils, IsFloat)
{
    // The decimal separator is a point whatever the locale, a space may lead but not trail, and an
    // exponent needs digits on both sides of the e.
    for (const char* yes : {"1", "1.5", " -2.5e3", ".5", "1.", "+3E-2"})
        EXPECT_TRUE(IsFloat(yes)) << yes;
    for (const char* no : {"", "1,5", "abc", "1.5 ", "e3", "1e", "nan", "inf"})
        EXPECT_FALSE(IsFloat(no)) << no;
}

TEST(Utils, GetTextBetween)
{
    // The markers are found without regard to letter case, but the result carries them as the
    // caller wrote them: <B> in the text comes back as <b>.
    EXPECT_EQ(GetTextBetween("a<B>x</b>c", "<b>", "</b>", true), "<b>x</b>");
    EXPECT_EQ(GetTextBetween("a<B>x</b>c", "<b>", "</b>", false), "x");
    EXPECT_EQ(GetTextBetween("abc", "x", "y", false), "");
    // A missing end marker means the rest of the text is taken, whereas a missing start marker
    // gives an empty result.
    EXPECT_EQ(GetTextBetween("key: value", "key:", "#", false), " value");
    EXPECT_EQ(GetTextBetween("ab<b>", "<b>", "</b>", true), "");
    EXPECT_EQ(GetTextBetween("", "<b>", "</b>", false), "");
    // An empty start marker finds nothing; it does not stand for the beginning of the text.
    EXPECT_EQ(GetTextBetween("abc", "", "c", false), "");
}

TEST(Utils, Colours)
{
    const QColor orange = HtmlToColor("#FF8000");
    EXPECT_EQ(orange, QColor(255, 128, 0));
    EXPECT_EQ(ColorToHtml(QColor(Qt::red)), "#FF0000");
    EXPECT_EQ(ColorToHtml(QColor(0xab, 0x0c, 0xde)), "#AB0CDE");
    // The three-digit form doubles each digit, so #abc is #aabbcc. Other lengths, such as two,
    // five or seven digits, give an invalid colour.
    EXPECT_EQ(HtmlToColor("#abc"), HtmlToColor("#aabbcc"));
    EXPECT_EQ(HtmlToColor("#aabbcc"), QColor(0xaa, 0xbb, 0xcc));
    for (const char* bad : {"zzz", "", "#", "#12345", "#GG0000", "#1234567", "#ff"})
        EXPECT_FALSE(HtmlToColor(bad).isValid()) << bad;
    // On failure the caller's colour stays as it was, so a default can be set before the call.
    QColor kept(Qt::blue);
    EXPECT_FALSE(TryHtmlToColor("", kept));
    EXPECT_EQ(kept, QColor(Qt::blue));
    EXPECT_TRUE(TryHtmlToColor("#00ff00", kept));
    EXPECT_EQ(kept, QColor(Qt::green));
    EXPECT_EQ(ColorToHtml(QColor()), "");
}

TEST(Utils, ListTextEscaping)
{
    EXPECT_EQ(EscapeListText("a=b,c"), "a&#61;b&#44;c");
    EXPECT_EQ(UnescapeListText("a&#61;b&#44;c"), "a=b,c");
    // Text that already holds an entity does not survive the round trip: x&#61;y comes back as
    // x=y.
    EXPECT_EQ(UnescapeListText(EscapeListText("x&#61;y")), "x=y");
}

TEST(Utils, DPIScale)
{
    // Sizes are relative to 96 dpi: 10 * 144 / 96 = 15. At 120 dpi the result is 12.5, and halves
    // round away from zero, giving 13 and -13.
    EXPECT_EQ(DPIScale(10, 144), 15);
    EXPECT_EQ(DPIScale(10, 120), 13);
    EXPECT_EQ(DPIScale(10, 96), 10);
    EXPECT_EQ(DPIScale(-10, 120), -13);
    // Without a dpi argument the result depends on the machine, so no exact value can be expected.
    EXPECT_GT(DPIScale(100), 0);
}

TEST(Utils, TreeSearches)
{
    QTreeWidget tree;
    for (const char* groupName : {"Group1", "Group2"}) {
        auto* group = new QTreeWidgetItem(&tree, QStringList{groupName});
        for (const char* suffix : {"a", "b"})
            new QTreeWidgetItem(group, QStringList{QString(groupName) + suffix});
    }
    // The index counts rows from the top, parents included: Group1 is 0, its children 1 and 2,
    // Group2 is 3 and Group2a is 4.
    EXPECT_EQ(FindTreeListNodeIndex(&tree, "group2A"), 4);
    EXPECT_EQ(FindTreeListNodeIndex(&tree, "Group1a"), 1);
    EXPECT_EQ(FindTreeListNodeIndex(&tree, "Group2"), -1) << "top-level rows are not compared";
    QTreeWidget empty;
    EXPECT_EQ(FindTreeListNodeIndex(&empty, "x"), -1);

    QTreeWidgetItem* group2 = FindTreeListNode(&tree, "GROUP2");
    ASSERT_NE(group2, nullptr);
    // The search covers one level: the children of the given item, or the top-level rows when none
    // is given. That is why the same text without a parent finds nothing.
    EXPECT_EQ(FindTreeListNode(&tree, "group2b", group2), group2->child(1));
    EXPECT_EQ(FindTreeListNode(&tree, "group2b"), nullptr);

    // The last argument decides whether the item found also becomes the current one; with false
    // the tree's selection must stay untouched.
    EXPECT_EQ(FindTreeNodeByText(&tree, nullptr, "group1", false), tree.topLevelItem(0));
    EXPECT_EQ(tree.currentItem(), nullptr);
    QTreeWidgetItem* found = FindTreeNodeByText(&tree, group2, "GROUP2A", true);
    EXPECT_EQ(found, group2->child(0));
    EXPECT_EQ(tree.currentItem(), found);
    EXPECT_EQ(FindTreeNodeByText(&tree, group2, "missing", true), nullptr);
}

// QTemporaryDir removes the folder with its contents when the test ends, so files made through the
// fixture need no clean-up.
class FileUtilsTest : public ::testing::Test
{
protected:
    // Creates the parent folders first, because QFile does not. The file is closed when the local
    // QFile goes out of scope, so the content is on disk before the caller gets the path.
    QString make(const QString& relative, const QByteArray& content = {})
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(FileUtilsTest, LoadUTF8File)
{
    // The byte order mark stays in the text as U+FEFF, each of the three line-end styles becomes
    // \r\n, and the bytes C3 A9 decode to one character.
    const QString path = make("a.txt", "\xEF\xBB\xBFline1\nline2\r\nline3\rend\xC3\xA9");
    EXPECT_EQ(LoadUTF8File(path),
              QString(QChar(0xFEFF)) + "line1\r\nline2\r\nline3\r\nend" + QChar(0xE9));
    EXPECT_THROW(LoadUTF8File(m_dir.filePath("missing.txt")), PlatformError);
}

TEST_F(FileUtilsTest, JoinExistingFiles)
{
    const QString plain = make("one.js");
    const QString spaced = make("with space/two \"q\".js");
    // Entries are separated by bars. The empty ones, those with no file behind them and the folder
    // at the end drop out, leaving two. The name with a space is quoted and its inner quotes are
    // doubled.
    const QString list = "|relative.js|" + plain + "||" + m_dir.filePath("missing.js") + "|" +
                         spaced + "|" + m_dir.path();
    EXPECT_EQ(JoinExistingFiles(list),
              plain + " \"" + m_dir.filePath("with space/two \"\"q\"\".js") + "\"");
    EXPECT_EQ(JoinExistingFiles("|missing|"), "");
}

TEST_F(FileUtilsTest, GetExactPathLeavesOtherPathsUnchanged)
{
    const QString file = make("Folder/File.TXT");
    EXPECT_EQ(GetExactPath(file), file);
    // A folder, a wildcard, a spelling in other letter case and an empty path come back exactly as
    // given.
    for (const QString& path : {m_dir.filePath("Folder"), m_dir.filePath("Folder/*.txt"),
                                m_dir.filePath("folder/file.txt"), QString()})
        EXPECT_EQ(GetExactPath(path), path);
}

TEST_F(FileUtilsTest, CreateTempFileAndJoinPath)
{
    // The prefix is cut to three characters, so bvpextra yields a name starting with bvp. The file
    // is created at once, empty, and the caller has to remove it.
    const QString first = CreateTempFile("bvpextra");
    const QString second = CreateTempFile("bvp");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    const QFileInfo info(first);
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
    EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith("bvp"));
    EXPECT_FALSE(info.fileName().startsWith("bvpe"));
    QFile::remove(first);
    QFile::remove(second);

    // Exactly one separator joins the parts, whether both, one or neither brings its own, and
    // backslashes become slashes. An empty part adds no separator.
    EXPECT_EQ(JoinPath("/base/", "src\\settings.xml"), "/base/src/settings.xml");
    EXPECT_EQ(JoinPath("/base", "/src/x"), "/base/src/x");
    EXPECT_EQ(JoinPath("/", "etc"), "/etc");
    EXPECT_EQ(JoinPath("", "a/b"), "a/b");
    EXPECT_EQ(JoinPath("/base/", ""), "/base/");
}

TEST(ExecuteAndCapture, CapturesMergedOutput)
{
    // Arguments reach the program directly, with no shell between, so the semicolon and $( ) are
    // printed as plain text.
    EXPECT_EQ(ExecuteAndCapture("/bin/echo", {"hello", "wörld; $(rm -rf /)"}),
              "hello wörld; $(rm -rf /)\n");
    const CaptureResult result =
        RunAndCapture("/bin/sh", {"-c", "printf out; printf err >&2; exit 3"});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, "outerr");
}

TEST(ExecuteAndCapture, RunsInTheWorkingFolderAndDecodesSplitCharacters)
{
    QTemporaryDir dir;
    // pwd prints the resolved path, hence the canonical form on the other side: the temporary
    // folder may be reached through a link.
    EXPECT_EQ(ExecuteAndCapture("/bin/pwd", {}, dir.path()).trimmed(),
              QFileInfo(dir.path()).canonicalFilePath());
    // "é" split over two writes with a pause between them.
    const QString output =
        ExecuteAndCapture("/bin/sh", {"-c", "printf '\\303'; sleep 0.3; printf '\\251'"});
    // Octal 303 and 251 are the bytes C3 A9. Decoding each read on its own would turn both halves
    // into replacement characters, so the bytes must be joined or the decoder must keep its state.
    EXPECT_EQ(output, QString(QChar(0xE9)));
}

TEST(ExecuteAndCapture, TimeoutAndStartFailure)
{
    // The output written before the time-out is kept. A loaded machine may start the child late:
    // the time-out doubles until the child's first line came before it (8 s at most).
    CaptureResult slow;
    for (int timeoutMs = 250; timeoutMs <= 8000; timeoutMs *= 2) {
        // exec lets sleep take over the shell's process, so ending the child ends the sleep as
        // well. A separate sleep could live on and hold the output pipe open.
        slow = RunAndCapture("/bin/sh", {"-c", "echo before; exec sleep 30"}, {}, timeoutMs);
        ASSERT_TRUE(slow.started);
        EXPECT_TRUE(slow.timedOut) << timeoutMs;
        EXPECT_EQ(slow.exitCode, -1);
        if (!slow.output.isEmpty())
            break;
    }
    EXPECT_EQ(slow.output, "before\n");

    // A program that cannot be started is reported through the result, not by an exception.
    const CaptureResult missing = RunAndCapture("/nonexistent/tool", {"x"});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.output, "");
    EXPECT_EQ(ExecuteAndCapture("/nonexistent/tool", {}), "");
}

} // namespace

TEST(Utils, OutputFolderStaysInsideTheApplicationRoot)
{
    struct Case {
        const char* folder;
        bool ok;
    };
    // What counts is where the path ends up, not whether it contains "..": a/../b stays inside,
    // a/../../b climbs out. Backslashes are separators too, and rooted, drive and server paths are
    // refused.
    for (const Case& c :
         {Case{"", true}, Case{"pages/custom", true}, Case{"a/../b", true}, Case{"./x", true},
          Case{"..", false}, Case{"a/../../b", false}, Case{"/etc", false},
          Case{"\\\\server\\share", false}, Case{"C:\\temp", false}, Case{"a\\..\\..", false}}) {
        QString message;
        EXPECT_EQ(CheckOutputFolder(QLatin1String(c.folder), message), c.ok) << c.folder;
        // The message is filled exactly when the folder is refused, so callers may show it without
        // a further check.
        EXPECT_EQ(message.isEmpty(), c.ok) << c.folder;
    }
}
