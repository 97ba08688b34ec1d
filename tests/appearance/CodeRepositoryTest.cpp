// The code repository: the item files of the base folder's "code/" and the window that lists
// those of the selected event's kind and hands an item to the event editor.

#include "appearance/CodeRepository.h"
#include "appearance/CodeItemFile.h"
#include "appearance/CodeRepositoryItems.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale::appearance;

namespace
{

// Packs the reader's awkward cases into one item: a lower-case "for" value, blank lines around the
// description, quotes, an ampersand and angle brackets inside CDATA, and a comment that splits the
// global code. The XML declaration must stay at the very start of the literal, or the file is no
// longer well-formed.
const char* const kServerItem = R"(<?xml version="1.0" encoding="utf-8"?>
<hv-code name="Log a line" version="1.2" type="Diagnostics" for="server" author="Ann">
  <description>

    Writes a line.
  </description>
  <code><![CDATA[hv_Log "x" & "<y>"]]></code>
  <globalcode>Sub hv_Log(t)<!-- split -->End Sub</globalcode>
</hv-code>)";

// Gives each test its own temporary base folder with nine files under "code/". Five are usable
// items: three for the server, one for the client and one template. The other four must not be
// listed: a foreign root element, an unknown "for" value, a truncated file and a file that is not
// ".xml". Adding or renaming an item here changes the lists the tests expect.
class CodeRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Write("code/log.xml", kServerItem);
        // The global code is two blanks, which has to count as none; the window test relies on
        // this to see the global-code tab hidden.
        Write("code/timer.xml",
              R"(<hv-code name="Timer" type="Diagnostics" for="Server"><code>t = Timer()</code>
                 <globalcode>  </globalcode></hv-code>)");
        Write("code/guard.xml",
              R"(<hv-code name="Guard" type="Security" for="Server"><code>g</code></hv-code>)");
        Write("code/focus.xml",
              R"(<hv-code name="Focus" type="Forms" for="Client"><code>f();</code></hv-code>)");
        // The "for" values differ in letter case across the files, so the lists come out right
        // only when case is ignored.
        Write("code/bold.xml",
              R"(<hv-code name="Bold" type="Layout" for="TEMPLATE"><code>b</code></hv-code>)");
        Write("code/foreign.xml", R"(<code name="Foreign" for="Server"><code>no</code></code>)");
        Write("code/other.xml", R"(<hv-code name="Other" for="Php"><code>no</code></hv-code>)");
        Write("code/broken.xml", R"(<hv-code name="Broken" for="Server"><code>)");
        Write("code/notes.txt", R"(<hv-code name="Text" for="Server"/>)");
    }
    void Write(const QString& name, const QByteArray& content)
    {
        // The temporary folder starts empty, so the first write has to create "code". An ASSERT
        // that fails here during SetUp is a fatal failure, and GoogleTest then skips the test
        // body.
        QDir().mkpath(QFileInfo(m_dir.filePath(name)).path());
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString Base() const { return m_dir.path() + "/"; }
    static QStringList Names(const std::vector<CodeRepositoryItem>& items)
    {
        QStringList names;
        for (const CodeRepositoryItem& item : items)
            names << item.Name;
        // Sorted so that the comparisons do not depend on the order in which the folder's files
        // are read.
        names.sort();
        return names;
    }

    QTemporaryDir m_dir;
};

// The group headings of the list with the names below each.
QStringList Groups(QTreeWidget* grid)
{
    QStringList groups;
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = grid->topLevelItem(i);
        QStringList names;
        for (int j = 0; j < group->childCount(); ++j)
            names << group->child(j)->text(0);
        // Names are sorted within a group, but the groups keep the order of the window, so that
        // order is part of what the tests compare.
        names.sort();
        groups << group->text(0) + ": " + names.join(",");
    }
    return groups;
}

} // namespace

// Checks the reader alone, one file at a time: it reports values as the file has them and throws
// for a file it cannot read. Choosing which files are items is left to LoadCodeItems.
TEST_F(CodeRepositoryTest, ReaderTakesEveryValueAndNamesTheFileItCannotRead)
{
    const auto code = LoadHvcode(m_dir.filePath("code/log.xml"));
    EXPECT_EQ(code->NodeName(), "hv-code");
    EXPECT_EQ(code->GetName(), "Log a line");
    EXPECT_EQ(code->GetVersion(), "1.2");
    EXPECT_EQ(code->GetType(), "Diagnostics");
    EXPECT_EQ(code->GetFor(), "server");
    EXPECT_EQ(code->GetAuthor(), "Ann");
    // Trimmed here, so this line does not settle whether the reader keeps the blank lines around
    // the text.
    EXPECT_EQ(code->GetDescription().trimmed(), "Writes a line.");
    EXPECT_EQ(code->GetCode(), "hv_Log \"x\" & \"<y>\"");
    // A comment inside an element does not cut its text short.
    EXPECT_EQ(code->GetGlobalcode(), "Sub hv_Log(t)End Sub");
    // Missing attributes and elements read as empty.
    const auto guard = LoadHvcode(m_dir.filePath("code/guard.xml"));
    EXPECT_EQ(guard->GetVersion(), "");
    EXPECT_EQ(guard->GetDescription(), "");
    // A foreign root element is no error for the reader; its node name is what tells such a file
    // apart.
    EXPECT_EQ(LoadHvcode(m_dir.filePath("code/foreign.xml"))->NodeName(), "code");

    struct Case {
        QString file;
        QString message;
    } cases[] = {
        {m_dir.filePath("code/missing.xml"),
         "File " + m_dir.filePath("code/missing.xml") + " not found."},
        {m_dir.filePath("code/broken.xml"), "Failed to load " + m_dir.filePath("code/broken.xml")},
    };
    for (const Case& c : cases) {
        try {
            LoadHvcode(c.file);
            // Reached only when LoadHvcode did not throw. The failure is not fatal, so the next
            // case still runs.
            ADD_FAILURE() << "no error for " << c.file.toStdString();
        } catch (const brimvale::platform::PlatformError& e) {
            // Only the start of the message is compared, which leaves room for further detail
            // after the file name.
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
    }
}

// Checks the step above the reader: a file the reader throws on, or one that is not an item of the
// wanted kind, is left out without an error reaching the caller.
TEST_F(CodeRepositoryTest, ItemsOfAKindSkipForeignAndBrokenFiles)
{
    const std::vector<CodeRepositoryItem> server = LoadCodeItems(m_dir.filePath("code"), ckServer);
    EXPECT_EQ(Names(server), QStringList({"Guard", "Log a line", "Timer"}));
    // Rows are numbered from 0 in the order of the filling.
    for (size_t i = 0; i < server.size(); ++i)
        EXPECT_EQ(server[i].ID, int(i));
    // Found by name, because the position of an item in the list is not fixed.
    for (const CodeRepositoryItem& item : server) {
        if (item.Name != "Log a line")
            continue;
        // Compared without trimming: the loaded item must already have lost the blank lines that
        // surround the text in the file.
        EXPECT_EQ(item.Description, "Writes a line.");
        EXPECT_EQ(item.File, "log.xml");
        EXPECT_EQ(item.Author, "Ann");
        EXPECT_FALSE(item.Enabled);
    }
    EXPECT_EQ(Names(LoadCodeItems(m_dir.filePath("code"), ckClient)), QStringList({"Focus"}));
    EXPECT_EQ(Names(LoadCodeItems(m_dir.filePath("code"), ckTemplate)), QStringList({"Bold"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(LoadCodeItems(m_dir.filePath("nothing"), ckServer).empty());

    EXPECT_EQ(CodeKindOfLanguage("javascript"), ckClient);
    EXPECT_EQ(CodeKindOfLanguage("Template"), ckTemplate);
    EXPECT_EQ(CodeKindOfLanguage("VBScript"), ckServer);
    EXPECT_FALSE(HasGlobalCode(" \r\n\t"));
}

// Drives the window through one continuous session, so the order of the steps matters: later
// checks build on the kind, the files and the visibility left by earlier ones.
TEST_F(CodeRepositoryTest, WindowListsTheKindGroupsByTypeAndHandsAnItemOver)
{
    // Declared before the window so that it outlives it, since the host holds just a pointer. The
    // file lies in the temporary folder, so the test leaves the user's settings alone.
    brimvale::platform::SettingsStore settings(m_dir.filePath("settings.ini"));
    int pasted = 0;
    int shown = 0;
    QStringList globalCodes;
    QString clipboardAtPaste;
    CodeRepositoryHost host;
    host.baseFolder = [this] { return Base(); };
    host.showEventsPage = [&] { ++shown; };
    host.pasteIntoEditor = [&] {
        ++pasted;
        // Captured at the moment of the call, which proves that the code is on the clipboard
        // before the editor is told to paste. Reading it after the click would not show that
        // order.
        clipboardAtPaste = QGuiApplication::clipboard()->text();
    };
    host.addGlobalCode = [&](const QString& code) { globalCodes << code; };
    host.settings = &settings;

    TfrmCodeRepository window(host);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Code Repository");
    // No kind has been set yet, so this also pins down that the window starts with the server
    // items.
    EXPECT_EQ(Groups(window.dgExt()),
              QStringList({"Type: Diagnostics: Log a line,Timer", "Type: Security: Guard"}));
    EXPECT_TRUE(window.btnAddToEditor()->isEnabled());
    EXPECT_FALSE(window.btnAddToEditor()->isDefault());
    EXPECT_FALSE(window.btnAddToEditor()->autoDefault());
    EXPECT_EQ(window.PageControl1()->currentWidget(), window.tsDescription());

    // The global-code tab shows only for an item that has global code; hidden while active,
    // it gives way to the code tab.
    QTabWidget* tabs = window.PageControl1();
    // Hiding a tab in a QTabWidget does not shift the indexes, so this one stays valid through the
    // checks below.
    const int globalTab = tabs->indexOf(window.tsGlobalCode());
    // Looks an item up by name in the current list, as its number depends on the order of loading;
    // -1 means it is not there.
    const auto idOf = [&window](const char* name) {
        for (const CodeRepositoryItem& item : window.Items())
            if (item.Name == QLatin1String(name))
                return item.ID;
        return -1;
    };
    window.SelectItem(idOf("Log a line"));
    EXPECT_TRUE(tabs->isTabVisible(globalTab));
    EXPECT_EQ(window.mmCode()->toPlainText(), "hv_Log \"x\" & \"<y>\"");
    EXPECT_EQ(window.mmDescription()->toPlainText(), "Writes a line.");
    // The global-code tab has to be the active one before the switch to Timer, otherwise the move
    // to the code tab would not be exercised.
    tabs->setCurrentWidget(window.tsGlobalCode());
    window.SelectItem(idOf("Timer")); // blank global code
    EXPECT_FALSE(tabs->isTabVisible(globalTab));
    EXPECT_EQ(tabs->currentWidget(), window.tsCode());

    window.SelectItem(idOf("Log a line"));
    window.btnAddToEditor()->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(pasted, 1);
    EXPECT_EQ(clipboardAtPaste, "hv_Log \"x\" & \"<y>\"");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hv_Log \"x\" & \"<y>\"");
    // The global code takes its own callback and is handed over once, with the XML comment gone
    // from the text.
    EXPECT_EQ(globalCodes, QStringList({"Sub hv_Log(t)End Sub"}));
    EXPECT_TRUE(window.isVisible()) << "the window stays open for further items";

    // The event tree's kind message: a new kind reloads, the same kind does not.
    window.WMSetKind(ckClient);
    EXPECT_EQ(Groups(window.dgExt()), QStringList({"Type: Forms: Focus"}));
    // Written while the client items are already loaded: the count staying at 1 shows that the
    // same kind did not read the folder again. The item has no code element and is still listed
    // later.
    Write("code/second.xml", R"(<hv-code name="Second" type="Forms" for="Client"/>)");
    window.WMSetKind(ckClient);
    EXPECT_EQ(window.Items().size(), 1u);
    // Showing the window again reads the folder again.
    window.btnClose()->click();
    EXPECT_FALSE(window.isVisible());
    window.show();
    EXPECT_EQ(Groups(window.dgExt()), QStringList({"Type: Forms: Focus,Second"}));

    // Enabling one item clears the others of its type.
    window.SetItemEnabled(0, true);
    window.SetItemEnabled(1, true);
    EXPECT_FALSE(window.Items()[0].Enabled);
    EXPECT_TRUE(window.Items()[1].Enabled);
    window.close();
    // Only the presence of the value is checked, not its content.
    EXPECT_FALSE(settings.ReadString("Common", "CodeRepositoryForm", "").isEmpty());
}

// Runs the loader over the real item folder of the source tree, so a faulty item added there fails
// this test.
TEST_F(CodeRepositoryTest, TheProgramsOwnItemsAreReadable)
{
    const QString folder = QStringLiteral(BRIMVALE_SOURCE_DIR "/base/code");
    int count = 0;
    for (int kind : {ckServer, ckClient, ckTemplate}) {
        const std::vector<CodeRepositoryItem> items = LoadCodeItems(folder, kind);
        EXPECT_FALSE(items.empty()) << CodeKindText(kind).toStdString();
        for (const CodeRepositoryItem& item : items)
            EXPECT_FALSE(item.Code.trimmed().isEmpty()) << item.File.toStdString();
        count += int(items.size());
    }
    // LoadCodeItems drops unreadable files silently, so the totals are compared: with 30 files and
    // one of them broken, the kinds add up to 29 and the test fails. A misspelt "for" value shows
    // up in the same way.
    EXPECT_EQ(count, int(QDir(folder).entryList({"*.xml"}, QDir::Files).size()));
}
