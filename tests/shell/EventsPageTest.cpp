// The Code tab over a real SQLite project: the event tree from a code base file, the storing
// of event code under its six-part key, the per-object refiltering and the editor commands.

#include "appearance/EventsPage.h"
#include "appearance/CodeRepository.h"
#include "appearance/EventRules.h"
#include "appearance/VBScriptLexer.h"
#include "engine/BVP.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "support/OdbcEnvironment.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace brimvale::appearance;
using brimvale::test::OdbcEnvironment;

namespace
{

// The customscripts elements give the event tree and the Code elements the default code. Some
// entries are there to trip the lookup: Page_Load has two defaults, Page_Loading has one only in
// JavaScript, Broken has its text split by a comment, and Header has code although it is a
// template.
const char* const kCodeBase = R"(<brimvale.codebase>
  <customscripts type="Server" desc="Server Events">
    <scriptcode type="Global" desc="Global">
      <scripts for="All Pages" id=""><script name="Global Code"/><script name="Page_Loading"/></scripts>
    </scriptcode>
    <scriptcode type="Table" desc="Table-Specific">
      <scripts for="Common" id="common"><script name="Page_Load"/></scripts>
      <scripts for="Report" id="report"><script name="Page_Load"/></scripts>
      <scripts for="Custom File" id="custom"><script name="Page_Load"/></scripts>
    </scriptcode>
  </customscripts>
  <customscripts type="Client" desc="Client Scripts">
    <scriptcode type="Table" desc="Table-Specific">
      <scripts for="List Page" id="list"><script name="Startup Script"/></scripts>
    </scriptcode>
  </customscripts>
  <customscripts type="Template" desc="Custom Templates">
    <scriptcode type="Table" desc="Table-Specific">
      <scripts for="List Page" id="list"><script name="Header"/></scripts>
    </scriptcode>
  </customscripts>
  <Code ScriptType="Server" CodeType="Table" Name="Page_Load" Language="VBScript">

Sub Page_Load()
End Sub

  </Code>
  <Code ScriptType="Server" CodeType="Table" Name="Page_Load" Language="VBScript">second</Code>
  <Code ScriptType="Server" CodeType="Global" Name="Page_Loading" Language="JavaScript">js</Code>
  <Code ScriptType="Client" CodeType="Table" Name="Startup Script" Language="JavaScript"><![CDATA[// start]]></Code>
  <Code ScriptType="Client" CodeType="Global" Name="Broken" Language="JavaScript">a<!-- c -->b</Code>
  <Code ScriptType="Template" CodeType="Table" Name="Header" Language="VBScript">never</Code>
</brimvale.codebase>)";

// Two tables and a view, so that tests can switch between objects of the same kind and of
// different kinds. zProductName has its prefix so that a match in the middle of a name can be told
// from one at its start.
const char* const kShopSql = R"sql(
CREATE TABLE products (ProductID INTEGER PRIMARY KEY, ProductName VARCHAR(40), Price NUMERIC);
CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, zProductName VARCHAR(40));
CREATE VIEW cheap AS SELECT ProductID, ProductName FROM products WHERE Price < 10;
)sql";

// Runs the page against a real project and database, with the callbacks in place of the main
// window. Tests go through Select to change the object, Node to reach a tree entry, Type to edit
// and store, and Stored to read what the project then holds.
class EventsPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(m_dir.filePath("base/src"));
        // LoadCodeBase is given only the base folder, with a trailing slash, and finds this file
        // below it, so the relative path and name must stay as they are.
        QFile file(m_dir.filePath("base/src/aspcodebase.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kCodeBase);
        file.close();

        const QString db = OdbcEnvironment::instance().createSqliteDatabase(kShopSql);
        m_engine->NewProject(QStringLiteral("shop"));
        ASSERT_TRUE(m_engine->ConnectDatabase(
            QString(), QStringLiteral("SQLITE"), "db", db, false, QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString()))
            << m_engine->LastError().toStdString();

        EventsPageContext c;
        // The callbacks read the members each time they are called, so a test changes what the
        // page sees by assigning m_table or m_engine, without setting the context again.
        c.engine = [this] { return m_engine; };
        c.currentTable = [this] { return m_table; };
        // Setting counts up and going to a bookmark counts down, so zero means that neither was
        // called or both were called equally often.
        c.setBookmark = [this] { ++m_bookmarks; };
        c.gotoBookmark = [this] { --m_bookmarks; };
        m_page.SetContext(c);
        m_page.LoadCodeBase(m_dir.filePath("base") + "/");
    }

    void Select(const QString& object)
    {
        // The table has to be assigned before ObjectSelected, because the page asks for the
        // current table through its callback.
        m_table = m_engine->Project()->Database()->Table(object);
        ASSERT_NE(m_table, nullptr) << object.toStdString();
        m_page.ObjectSelected();
    }
    // The node at a path of captions.
    QTreeWidgetItem* Node(const QStringList& path) const
    {
        // A null node stands for the root of the tree, where the children are the top-level items.
        QTreeWidgetItem* node = nullptr;
        for (const QString& caption : path) {
            const int count = node ? node->childCount() : m_page.tvEvents()->topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* child = node ? node->child(i) : m_page.tvEvents()->topLevelItem(i);
                if (child->text(0) == caption)
                    next = child;
            }
            // An entry filtered out for the current object ends here too, so null can mean "not
            // shown" as well as "misspelt".
            if (!next)
                return nullptr;
            node = next;
        }
        return node;
    }
    QStringList Children(const QStringList& path) const
    {
        // A missing node and a node without children both give an empty list.
        QStringList captions;
        if (QTreeWidgetItem* node = Node(path)) {
            for (int i = 0; i < node->childCount(); ++i)
                captions << node->child(i)->text(0);
        }
        return captions;
    }
    void Type(const QString& text)
    {
        m_page.smEvent()->setText(text);
        // The flag is set by hand so that storing does not depend on what setText does to it.
        // SaveEventCode(false) then stores the way the timer does, leaving the flag set.
        m_page.smEvent()->setModified(true);
        m_page.SaveEventCode(false);
    }
    QString Stored(const CodeKey& k) const
    {
        const BVPProjectPtr p = m_engine->Project();
        // The marker keeps "nothing stored" apart from code that is stored but empty.
        if (!p->CodeExists(k.scriptType, k.codeType, k.name, k.id, k.table, k.field))
            return QStringLiteral("<none>");
        return p->Code(k.scriptType, k.codeType, k.name, k.id, k.table, k.field)->Code();
    }
    // Asks the page whether the entry has code of its own for the current object; the font in the
    // tree is not looked at.
    bool Bold(QTreeWidgetItem* leaf) { return m_page.HasOwnCode(*EventsPage::EntryOf(leaf)); }

    // The order of these members matters: m_settings takes its path from m_dir, and m_page takes
    // m_settings. Destruction runs the other way, so the page goes first, while the engine its
    // callbacks use still exists.
    QTemporaryDir m_dir;
    brimvale::platform::SettingsStore m_settings{m_dir.filePath("settings.ini")};
    BVPPtr m_engine = std::make_shared<BVP>();
    BVPTablePtr m_table;
    int m_bookmarks = 0;
    EventsPage m_page{m_settings};
    const QStringList m_pageLoad{"Server Events", "Table-Specific", "Common", "Page_Load"};
};

} // namespace

// Works depth by depth: first four spaces right after a line break become a tab, then four spaces
// after one tab, and so on until a depth has no match. In the first case, the eight spaces before
// c need two rounds. In "a\n\t    b" depth 0 finds nothing, so depth 1 is never tried.
TEST(EventRulesTest, SpacesToTabs)
{
    struct Case {
        QString text, expected;
    } cases[] = {
        {"a\n    b\n        c", "a\n\tb\n\t\tc"},
        {"a\n  b", "a\n  b"},                         // fewer spaces than a unit stay
        {"    first\nx", "    first\nx"},             // the first line is never converted
        {"a\n\t    b", "a\n\t    b"},                 // no depth-0 occurrence: nothing at all
        {"a\n    b\n\t\t    c", "a\n\tb\n\t\t    c"}, // stops at the first depth without one
        {"a\n     b", "a\n\t b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpacesToTabs(c.text), c.expected) << c.text.toStdString();
}

TEST(EventRulesTest, KeysLanguagesAndSubGroups)
{
    // The script type is matched without regard to case, and an empty type gives VBScript.
    EXPECT_EQ(EventLanguage("client"), "JavaScript");
    EXPECT_EQ(EventLanguage("TEMPLATE"), "Template");
    EXPECT_EQ(EventLanguage("Server"), "VBScript");
    EXPECT_EQ(EventLanguage(""), "VBScript");

    // The entry lists the id before the name, while the key has the name before the id, so the two
    // are easy to swap.
    const TCustomScript perObject{"Server", "Table", "list", "Page_Load", {}, {}};
    EXPECT_EQ(EntryKey(perObject, "products"),
              (CodeKey{"Server", "Table", "Page_Load", "list", "products", ""}));
    const TCustomScript global{"Server", "table", "", "Page_Loading", {}, {}};
    EXPECT_EQ(EntryKey(global, "products").table, ""); // "Table" is compared exactly

    // "custom" is compared exactly, in both directions: "Custom" is shown for a table and is not
    // shown for a custom file. "Report", on the other hand, matches a report despite its capital.
    // A report with an unknown custom kind does not get the report group.
    struct Case {
        const char* type;
        const char* custom;
        const char* id;
        bool applies;
    } cases[] = {
        {"TABLE", "", "common", true},
        {"TABLE", "", "report", false},
        {"TABLE", "", "custom", false},
        {"TABLE", "", "Custom", true},
        {"VIEW", "", "", true},
        {"REPORT", "", "Report", true},
        {"REPORT", "", "common", false},
        {"REPORT", "custom", "custom", true},
        {"REPORT", "custom", "Custom", false},
        {"REPORT", "other", "report", false},
        {"LINKTABLE", "", "list", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubGroupApplies(c.type, c.custom, c.id), c.applies)
            << c.type << "/" << c.custom << "/" << c.id;
    EXPECT_EQ(ObjectCategory("REPORT", "custom"), 5);
    EXPECT_EQ(ObjectCategory("REPORT", "x"), 0);
}

TEST(EventRulesTest, DefaultComparisonGlobalCodeAndPlaceholders)
{
    // Blank code counts as default whatever the default is. Otherwise line ends and blank lines
    // are ignored, but a different name is a real change.
    EXPECT_TRUE(IsDefaultOrBlank(" \r\n\t", "x"));
    EXPECT_TRUE(IsDefaultOrBlank("Sub A()\r\n\t\r\nEnd Sub\r\n", "Sub A()\nEnd Sub"));
    EXPECT_FALSE(IsDefaultOrBlank("Sub B()", "Sub A()"));

    // The addition is trimmed, then joined after one blank line: "a" and "g()\n" give
    // "a\r\n\r\ng()". Nullopt means that the text is already there and nothing needs storing.
    EXPECT_EQ(AppendedGlobalCode("", "  f()  "), std::optional<QString>("f()"));
    EXPECT_EQ(AppendedGlobalCode("a\r\nf()", "f()"), std::nullopt);
    EXPECT_EQ(AppendedGlobalCode("a", "g()\n"), std::optional<QString>("a\r\n\r\ng()"));

    const QStringList names{"ProductName", "zPrice", "Price", "OrderID"};
    // The typed text may occur anywhere in a name and in any case, so "pr" finds zPrice too, and
    // the field order is kept. Empty text matches all four names.
    EXPECT_EQ(FieldPlaceholders(names, "pr"),
              (QStringList{"{{{ProductName}}}", "{{{zPrice}}}", "{{{Price}}}"}));
    EXPECT_EQ(FieldPlaceholders(names, "").size(), 4);
}

TEST_F(EventsPageTest, DefaultCodeByLanguageFirstMatchAndTrimmed)
{
    const TCodeBase& base = *m_page.CodeBase();
    // The first of the two Page_Load defaults wins, and the blank lines around it in the file are
    // trimmed.
    EXPECT_EQ(base.DefaultCodeFor("Server", "Table", "Page_Load", "VBScript"),
              "Sub Page_Load()\nEnd Sub");
    // Only a JavaScript default exists for this VBScript entry.
    EXPECT_EQ(base.DefaultCodeFor("Server", "Global", "Page_Loading", "VBScript"), "");
    // CDATA is read as ordinary text.
    EXPECT_EQ(base.DefaultCodeFor("Client", "Table", "Startup Script", "JavaScript"), "// start");
    // Unlike EventLanguage, this lookup is case-sensitive, and a miss gives an empty string
    // instead of an error.
    EXPECT_EQ(base.DefaultCodeFor("client", "Table", "Startup Script", "JavaScript"), "");
    // A comment splits this element's content into separate nodes. The lookup throws instead of
    // returning "a" or "b" alone as the default.
    EXPECT_THROW(base.DefaultCodeFor("Client", "Global", "Broken", "JavaScript"),
                 brimvale::platform::PlatformError);

    // Custom templates have no default code, whatever the file holds.
    Select("products");
    m_page.tvEvents()->setCurrentItem(
        Node({"Custom Templates", "Table-Specific", "List Page", "Header"}));
    EXPECT_EQ(m_page.GetEventLang(), "Template");
    // The file does hold "never" for this entry, so the empty editor shows that the template rule
    // comes before the lookup.
    EXPECT_EQ(m_page.smEvent()->text(), "");
}

TEST_F(EventsPageTest, StartsReadOnlyAndSelectingAnObjectShowsItsEntry)
{
    // Loading selects the first top-level group. A group has no code, so the editor is locked and
    // Clear is disabled, and the language falls back to VBScript.
    EXPECT_EQ(m_page.tvEvents()->currentItem(), m_page.tvEvents()->topLevelItem(0));
    EXPECT_TRUE(m_page.smEvent()->isReadOnly());
    EXPECT_FALSE(m_page.Command("dxBarBtnClear")->isEnabled());
    EXPECT_EQ(m_page.GetEventLang(), "VBScript");
    EXPECT_EQ(m_page.GetEventType(), "");

    // All sub-groups until the first object is selected; a table keeps neither report nor
    // custom-file sub-groups.
    EXPECT_EQ(Children({"Server Events", "Table-Specific"}),
              (QStringList{"Common", "Report", "Custom File"}));
    Select("products");
    EXPECT_EQ(m_page.BuiltForKind(), 1);
    EXPECT_EQ(Children({"Server Events", "Table-Specific"}), (QStringList{"Common"}));

    // The selection runs down through the nodes with one child.
    m_page.tvEvents()->setCurrentItem(Node({"Client Scripts"}));
    Select("orders");
    // Client Scripts, Table-Specific and List Page each have a single child, so selecting the
    // object leads from the group straight to the leaf, which can be edited.
    EXPECT_EQ(m_page.tvEvents()->currentItem()->text(0), "Startup Script");
    EXPECT_FALSE(m_page.smEvent()->isReadOnly());
    EXPECT_TRUE(m_page.Command("dxBarBtnClear")->isEnabled());
    EXPECT_EQ(m_page.smEvent()->text(), "// start");
    // Showing an entry is not an edit. A modified flag here could store code nobody typed, and an
    // undo step could bring back the text of the entry shown before.
    EXPECT_FALSE(m_page.smEvent()->isModified());
    EXPECT_FALSE(m_page.smEvent()->isUndoAvailable());
}

TEST_F(EventsPageTest, EachEventLanguageIsShownInItsScheme)
{
    Select("products");
    // Selecting the entry is what switches the lexer, so the helper has to select before it asks.
    // A missing lexer gives a marker, not a null access.
    const auto schemeOf = [this](const QStringList& path) {
        m_page.tvEvents()->setCurrentItem(Node(path));
        QsciLexer* lexer = m_page.smEvent()->lexer();
        return lexer ? QString::fromLatin1(lexer->language()) : QStringLiteral("<none>");
    };
    EXPECT_EQ(schemeOf(m_pageLoad), "VB");
    // The server code is coloured: "Sub" of the default code is a keyword.
    m_page.smEvent()->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    // Styles are normally worked out when the editor paints, and this page is never shown, so the
    // call above colours the whole text first. Position 0 is the S of "Sub".
    EXPECT_EQ(m_page.smEvent()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0),
              long(brimvale::appearance::VBStyle::Keyword));
    EXPECT_EQ(schemeOf({"Client Scripts", "Table-Specific", "List Page", "Startup Script"}),
              "JavaScript");
    EXPECT_EQ(schemeOf({"Custom Templates", "Table-Specific", "List Page", "Header"}), "HTML");
    // Going back to the first entry must bring the VBScript colours back after the other two
    // schemes.
    EXPECT_EQ(schemeOf(m_pageLoad), "VB");
    // A lexer has its own fonts, which override the editor's, so they have to be set to match
    // whenever the scheme changes.
    EXPECT_EQ(m_page.smEvent()->lexer()->font(0).family(), m_page.smEvent()->font().family());
}

TEST_F(EventsPageTest, CodeIsStoredPerObjectUnlessItIsTheDefault)
{
    Select("products");
    m_page.tvEvents()->setCurrentItem(Node(m_pageLoad));
    // The pointer stays usable through this test because products and orders are both tables, so
    // the tree is not rebuilt between them.
    QTreeWidgetItem* leaf = m_page.tvEvents()->currentItem();
    EXPECT_EQ(m_page.smEvent()->text(), "Sub Page_Load()\nEnd Sub");
    const CodeKey products{"Server", "Table", "Page_Load", "common", "products", ""};

    // The default with other indentation and blank lines is not stored.
    Type("Sub Page_Load()\n\n    End Sub\n");
    // Storing a default that differs only in layout would mark the entry as changed for no reason.
    EXPECT_EQ(Stored(products), "<none>");
    EXPECT_TRUE(m_page.smEvent()->isModified());

    Type("Sub Page_Load()\n    x = 1\n  y = 2\nEnd Sub");
    // Four spaces become a tab, the two before y stay, every line end becomes CRLF and the last
    // line gets one.
    EXPECT_EQ(Stored(products), "Sub Page_Load()\r\n\tx = 1\r\n  y = 2\r\nEnd Sub\r\n");
    EXPECT_TRUE(Bold(leaf));

    // Another table shows its own code for the same entry, without refiltering.
    Select("orders");
    EXPECT_EQ(m_page.tvEvents()->currentItem(), leaf);
    EXPECT_EQ(m_page.smEvent()->text(), "Sub Page_Load()\nEnd Sub");
    // The same leaf answers for the object selected at the moment, so it loses its mark here
    // although products still has its code.
    EXPECT_FALSE(Bold(leaf));
    Select("products");
    EXPECT_TRUE(m_page.smEvent()->text().contains("x = 1"));

    // Typing the default again deletes what was stored; so does deleting all text.
    Type("Sub Page_Load()\r\nEnd Sub");
    EXPECT_EQ(Stored(products), "<none>");
    EXPECT_FALSE(Bold(leaf));
    // Something has to be stored first, or the empty text after it would have nothing to delete.
    Type("other");
    Type("");
    EXPECT_EQ(Stored(products), "<none>");
}

// Covers the ways code gets stored without a command, and then what a change of object kind does
// to the tree and the selection.
TEST_F(EventsPageTest, TimerAndFocusStoreAndAViewRefilters)
{
    Select("products");
    m_page.tvEvents()->setCurrentItem(Node(m_pageLoad));
    // No save is called here: the change itself has to start Timer3, which stores the code later.
    m_page.smEvent()->setText("Sub Page_Load()\nx\nEnd Sub");
    EXPECT_TRUE(m_page.Timer3()->isActive());
    QElapsedTimer clock;
    clock.start();
    // Waits for the timer to stop, for at most about five seconds, so a store that never comes
    // fails the checks below instead of hanging the test.
    while (m_page.Timer3()->isActive() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const CodeKey products{"Server", "Table", "Page_Load", "common", "products", ""};
    EXPECT_EQ(Stored(products), "Sub Page_Load()\r\nx\r\nEnd Sub\r\n");
    // After a store by the timer the modified flag stays; leaving the editor clears it.
    EXPECT_TRUE(m_page.smEvent()->isModified());
    // True stands for leaving the editor: the code is stored and the modified flag is cleared.
    m_page.SaveEventCode(true);
    EXPECT_FALSE(m_page.smEvent()->isModified());

    // The view refilters: the removed selection falls back to the first node of the tree.
    Select("cheap");
    // A view is another kind of object than a table, so the tree is built again. Items fetched
    // before this point must not be used, which is why the paths are looked up again below.
    EXPECT_EQ(m_page.BuiltForKind(), 2);
    EXPECT_EQ(m_page.tvEvents()->currentItem(), Node({"Server Events"}));
    EXPECT_TRUE(m_page.smEvent()->isReadOnly());
    m_page.tvEvents()->setCurrentItem(Node(m_pageLoad));
    // Code is keyed by object name, so the view shows the default although products has stored
    // code for the same entry.
    EXPECT_EQ(m_page.smEvent()->text(), "Sub Page_Load()\nEnd Sub");

    // A custom template has no default: any text is kept and the leaf is bold.
    QTreeWidgetItem* header = Node({"Custom Templates", "Table-Specific", "List Page", "Header"});
    m_page.tvEvents()->setCurrentItem(header);
    Type("<h1>x</h1>");
    // The entry belongs to the view selected last, so its name is in the key, and CRLF is added as
    // for typed event code.
    EXPECT_EQ(Stored({"Template", "Table", "Header", "list", "cheap", ""}), "<h1>x</h1>\r\n");
    EXPECT_TRUE(Bold(header));
}

TEST_F(EventsPageTest, ClearGlobalCodeAndCompletion)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    Select("products");
    m_page.tvEvents()->setCurrentItem(Node(m_pageLoad));
    Type("Sub Page_Load()\n\tmine\nEnd Sub");
    const CodeKey products{"Server", "Table", "Page_Load", "common", "products", ""};

    // The answer has to be queued before the click, because the question is asked inside it.
    messages.answer(mrNo);
    m_page.dxBarBtnClearClick();
    EXPECT_NE(Stored(products), "<none>");
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().text,
              "Are you sure you want to clear? This action cannot be undone.");
    messages.answer(mrYes);
    // Yes deletes the stored code and shows the default again. The undo history is emptied as
    // well, so Ctrl+Z cannot bring back what the message called final.
    m_page.dxBarBtnClearClick();
    EXPECT_EQ(Stored(products), "<none>");
    EXPECT_EQ(m_page.smEvent()->text(), "Sub Page_Load()\nEnd Sub");
    EXPECT_FALSE(m_page.smEvent()->isUndoAvailable());
    EXPECT_FALSE(m_page.Busy());

    // The first call stores the trimmed text, the second finds it already there and adds nothing,
    // and the third goes in after a blank line. No line break is added at the end, unlike for
    // typed code.
    m_page.AddGlobalCode("  Function F()\r\nEnd Function\r\n");
    m_page.AddGlobalCode("Function F()\r\nEnd Function");
    m_page.AddGlobalCode("Dim g");
    EXPECT_EQ(Stored({"Server", "Global", "Global Code", "", "", ""}),
              "Function F()\r\nEnd Function\r\n\r\nDim g");

    QStringList items;
    // The opening braces alone match every field of the table, in column order.
    ASSERT_TRUE(m_page.smEventFillCompletionList(items, "{{{"));
    EXPECT_EQ(items, (QStringList{"{{{ProductID}}}", "{{{ProductName}}}", "{{{Price}}}"}));
    Select("orders");
    // The list is replaced, not added to: only the field of orders is left, matched in the middle
    // of its name.
    ASSERT_TRUE(m_page.smEventFillCompletionList(items, "Prod"));
    EXPECT_EQ(items, (QStringList{"{{{zProductName}}}"}));
    EXPECT_EQ(m_bookmarks, 0);
    // The page sees the missing table through its callback and must refuse, not read the fields of
    // a null table.
    m_table = nullptr;
    EXPECT_FALSE(m_page.smEventFillCompletionList(items, ""));
}

TEST_F(EventsPageTest, FindNextRepeatsFindOrReplaceAndWordWrapIsKept)
{
    Select("products");
    m_page.tvEvents()->setCurrentItem(Node(m_pageLoad));
    m_page.smEvent()->setText("one two one two");
    // Without a search text there is nothing to repeat, so the call returns false instead of
    // matching the empty string.
    EXPECT_FALSE(m_page.RepeatSearch()); // no search yet

    // This is a reference to the page's own search, so the assignments below take effect without
    // the search dialog.
    EditorSearch& search = m_page.LastSearch();
    search.mode = EditorSearch::Mode::Find;
    search.text = "two";
    ASSERT_TRUE(m_page.RepeatSearch());
    EXPECT_EQ(m_page.smEvent()->selectedText(), "two");
    // The find has left the first "two" selected. Two calls in replace mode then change both
    // matches, and the third finds none left and returns false.
    search.mode = EditorSearch::Mode::Replace;
    search.replacement = "2";
    EXPECT_TRUE(m_page.RepeatSearch());
    EXPECT_TRUE(m_page.RepeatSearch());
    EXPECT_EQ(m_page.smEvent()->text(), "one 2 one 2");
    EXPECT_FALSE(m_page.RepeatSearch());

    m_page.dxBarBtnWordWrap()->trigger();
    EXPECT_EQ(m_page.smEvent()->wrapMode(), QsciScintilla::WrapWord);
    // A second page over the same settings shows that the choice is saved when it is toggled and
    // read back on construction.
    EventsPage again(m_settings);
    EXPECT_TRUE(again.dxBarBtnWordWrap()->isChecked());
    EXPECT_EQ(again.smEvent()->wrapMode(), QsciScintilla::WrapWord);
}

// Follows one item from its file through the repository window into the editor and the project,
// then checks that the window keeps up with the tree.
TEST_F(EventsPageTest, CodeRepositoryAddsItsItemToTheEditorAndFollowsTheTree)
{
    QDir().mkpath(m_dir.filePath("base/code"));
    // The file is closed when the lambda returns, so its content is on disk before the page looks
    // for it.
    const auto write = [this](const char* name, const char* text) {
        QFile file(m_dir.filePath(QStringLiteral("base/code/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // This item is for Server and has global code, while the next one is for Client and has none,
    // so the kind shown decides which single item is listed.
    write("log.xml", R"(<hv-code name="Log" type="Tools" for="Server"><code>hv_Log "x"</code>
                       <globalcode>
Sub hv_Log(t)
End Sub
</globalcode></hv-code>)");
    write("focus.xml",
          R"(<hv-code name="Focus" type="Forms" for="Client"><code>f();</code></hv-code>)");
    // This replaces the fixture's whole context, so the engine and table callbacks have to be
    // given again. The repository also needs the base folder and a way to bring the page to the
    // front.
    EventsPageContext c;
    c.engine = [this] { return m_engine; };
    c.currentTable = [this] { return m_table; };
    c.baseFolder = [this] { return m_dir.filePath("base") + "/"; };
    int pageShown = 0;
    c.showPage = [&pageShown] { ++pageShown; };
    m_page.SetContext(c);

    Select("products");
    m_page.tvEvents()->setCurrentItem(Node(m_pageLoad));
    QAction* command = m_page.Command("dxBarBtnCodeRepository");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), "Code &Repository...");
    EXPECT_TRUE(m_page.tbEvent()->actions().contains(command));
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    TfrmCodeRepository* window = m_page.CodeRepository();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Kind(), 0);
    ASSERT_EQ(window->Items().size(), 1u);

    // The item's code goes in at the caret; its global code into the Server global code once.
    m_page.smEvent()->setCursorPosition(0, 0);
    // The caret ends up after the inserted code, so a second click puts the same code right behind
    // the first. The global code is already there by then and is not added again.
    window->btnAddToEditor()->click();
    window->btnAddToEditor()->click();
    EXPECT_EQ(pageShown, 2);
    EXPECT_TRUE(m_page.smEvent()->text().startsWith("hv_Log \"x\"hv_Log \"x\"Sub Page_Load()"))
        << m_page.smEvent()->text().toStdString();
    // The text is trimmed but keeps the line feeds of its file, as it does not go through the
    // conversion for typed code.
    EXPECT_EQ(Stored(GlobalCodeKey("Server")), "Sub hv_Log(t)\nEnd Sub");
    // The inserted code counts as an ordinary edit, so it reaches the project through the normal
    // save.
    m_page.SaveEventCode(true);
    EXPECT_TRUE(Stored({"Server", "Table", "Page_Load", "common", "products", ""})
                    .startsWith("hv_Log \"x\"hv_Log \"x\"Sub Page_Load()"));

    // A client script selected in the tree lists the client items once the change is done.
    m_page.tvEvents()->setCurrentItem(
        Node({"Client Scripts", "Table-Specific", "List Page", "Startup Script"}));
    // The window still shows the server items right after the selection, because its update waits
    // in the event queue until processEvents runs it.
    EXPECT_EQ(window->Kind(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Kind(), 1);
    ASSERT_EQ(window->Items().size(), 1u);
    EXPECT_EQ(window->Items()[0].Name, "Focus");

    // Closed, it is hidden; the command shows the same window again.
    window->btnClose()->click();
    EXPECT_FALSE(window->isVisible());
    command->trigger();
    // The page keeps one window and shows it again, so a pointer to it stays good after Close.
    EXPECT_EQ(m_page.CodeRepository(), window);
    EXPECT_TRUE(window->isVisible());
    window->close();
}
