// Setting-definition documents and the setting dialog built from them: rows, editors, values
// from the store and the engine, check-box mode, search, the copy modes and the OK checks.

#include "configuration/SettingDialog.h"
#include "configuration/SettingDefinition.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale;
using namespace brimvale::configuration;
using platform::PropertyGridRow;
using platform::PropertyKind;

namespace
{

// Lets the search timer run out, as the user's pause would.
void WaitForTimer(QTimer* timer)
{
    // A QTimer fires from the event loop, so events must be processed while waiting. The limit of
    // five seconds ends the wait if the timer does not stop; the function reports nothing in that
    // case, so the caller has to check the outcome itself.
    QElapsedTimer clock;
    clock.start();
    while (timer->isActive() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Wraps sections into a complete document. The declaration stands at the very start because
// IsSettingDocumentText refuses a leading blank, and LoadFromFile accepts such a text as well as a
// path. The body is inserted unescaped and must be well-formed XML itself.
QString Doc(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\"?><hv-setting name=\"t\">") + body +
           QStringLiteral("</hv-setting>");
}

// Gives each test its own engine, settings store and folder, joined in m_services, through which
// the dialog reaches them. Messages go to a recorder, so a refused OK can be read back and does
// not wait for a user.
class SettingDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<platform::SettingsStore>(m_dir.filePath("15.0.ini"));
        m_engine->NewProject("demo");
        m_services.engine = [this] { return m_engine; };
        m_services.store = m_store.get();
        m_services.fieldNames = [this](const QString& table) {
            // The name is lowered before the lookup, so tests must insert their keys in lower
            // case. An unknown table answers with one empty entry, which the dialog takes as
            // fields that cannot be listed.
            return m_fields.value(table.toLower(), QStringList{QString()});
        };
        m_services.baseFolder = m_dir.path() + '/';
    }

    // The services are passed to the constructor, so a test sets extra callbacks, such as openHelp
    // or currentTable, before it calls this.
    std::unique_ptr<TfrmSetting>
    Dialog(TfrmSetting::SearchPane search = TfrmSetting::SearchPane::None)
    {
        return std::make_unique<TfrmSetting>(nullptr, m_services, search);
    }

    // Creates missing folders first, so a name may contain a subfolder. EXPECT is used because
    // ASSERT cannot leave a function that returns a value. The file is closed, and so written out,
    // when the function returns.
    QString Write(const QString& name, const QString& text)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // The folder comes before the store in this list, so the store is destroyed first and its
    // file's folder still exists at that moment.
    QTemporaryDir m_dir;
    std::unique_ptr<platform::SettingsStore> m_store;
    BVPPtr m_engine = std::make_shared<BVP>();
    SettingDialogServices m_services;
    QHash<QString, QStringList> m_fields;
    RecordingMessageService m_messages;
    // Must follow m_messages: it refers to the recorder and has to be destroyed before it.
    ScopedMessageService m_scoped{m_messages};
};

} // namespace

TEST(SettingDefinition, BindingReadsAttributesAndRules)
{
    const IXMLHvsettingType doc = GetHvsetting(
        Doc("<section name=\"List-Page Options\">"
            "<setting name=\"A\" id=\"a\" type=\"integer\" min=\"1.5\" max=\"9\"/>"
            "<setting name=\"B\" id=\"b\" type=\"Boolean\" hidden=\"1\"/>"
            "<setting name=\"C\" id=\"c\" type=\"BOOLEAN\" hidden=\"false\" options=\"x,y\"/>"
            "<setting name=\"D\" id=\"d\" type=\"image\" hidden=\"\"/>"
            "<setting name=\"E\" id=\"e\" type=\"DOUBLE\" hidden=\"yes\"/>"
            "<setting name=\"F\" id=\"f\" hidden=\"0\"/>"
            "</section>"));
    ASSERT_EQ(doc->Count(), 1);
    const TXMLSectionType section = doc->Section(0);
    // The row name of a section drops the hyphen and the blank, since a row name has to pass
    // IsRowName.
    EXPECT_EQ(SectionRowName(section.Name()), "ListPageOptions");
    ASSERT_EQ(section.Count(), 6);
    EXPECT_DOUBLE_EQ(section.Setting(0).Min(), 1.5);
    EXPECT_TRUE(section.Setting(0).Has("max"));
    EXPECT_FALSE(section.Setting(1).Has("max"));
    // Types are matched without regard to case. C is a BOOLEAN but also has options, and the
    // options win, so it counts as text. DOUBLE and a missing type give text too.
    const int kinds[] = {KindInteger, KindBoolean, KindText, KindImage, KindText, KindText};
    // The attribute hides a setting by being present, even when empty; of the values here just "0"
    // and "false" keep the setting visible, and so does leaving the attribute out, as in A.
    const bool hidden[] = {false, true, false, true, true, false};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(SettingKind(section.Setting(i)), kinds[i]) << i;
        EXPECT_EQ(IsHiddenSetting(section.Setting(i)), hidden[i]) << i;
    }
    // Options in comma text: a blank ends an item unless it is quoted.
    TXMLSettingType options = doc->Section(0).Add();
    options.SetOptions("a b,c");
    EXPECT_EQ(SettingOptions(options), (QStringList{"a", "b", "c"}));
    options.SetOptions("\"a b\",c");
    EXPECT_EQ(SettingOptions(options), (QStringList{"a b", "c"}));
    // Six settings from the text and the one added above. Section returns a handle to the node and
    // not a detached copy, so Add changed the document itself.
    EXPECT_EQ(doc->Section(0).Count(), 7);
    EXPECT_EQ(doc->Insert(0).Name(), "");
    EXPECT_EQ(doc->Count(), 2);

    // The declaration is recognized in either letter case, but it has to begin at the first
    // character.
    EXPECT_TRUE(IsSettingDocumentText("<?XML version=\"1.0\"?><x/>"));
    EXPECT_FALSE(IsSettingDocumentText(" <?xml"));
    EXPECT_TRUE(IsRowName("_a1"));
    EXPECT_FALSE(IsRowName("1a"));
    EXPECT_FALSE(IsRowName("a b"));
    EXPECT_FALSE(IsRowName(""));
}

TEST(SettingDefinition, BadDocumentsNameTheFileAndTheEntry)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("none.xml");
    try {
        LoadHvsetting(missing);
        FAIL();
    } catch (const platform::PlatformError& error) {
        EXPECT_EQ(error.message(), "File " + missing + " not found.");
    }
    // Runs both stages, parsing and the check of row names, and returns the text of the first
    // error, or an empty text if neither stage throws. "x.xml" serves as the name in messages; no
    // such file is read. The list holds names already taken, here that of the grid.
    const auto message = [](const QString& text) {
        try {
            const IXMLHvsettingType doc = GetHvsetting(text, "x.xml");
            CheckRowNames(*doc, "x.xml", {"vgSetting"});
        } catch (const platform::PlatformError& error) {
            return error.message();
        }
        return QString();
    };
    // Just the beginning is compared, because the rest is the XML parser's own wording.
    EXPECT_TRUE(message("<?xml version=\"1.0\"?><hv-setting><section")
                    .startsWith("Failed to load x.xml: "));
    EXPECT_EQ(message("<?xml version=\"1.0\"?><theme/>"),
              "Failed to load x.xml: the document element is \"theme\", not \"hv-setting\".");
    EXPECT_TRUE(message(Doc("<section name=\"A\"><setting name=\"N\" id=\"my id\"/></section>"))
                    .contains("\"my id\""));
    EXPECT_TRUE(message(Doc("<section name=\"A\"><setting id=\"vgSetting\"/></section>"))
                    .contains("vgSetting"));
    // A section name matters only when it becomes a category row; a hidden setting is no row.
    EXPECT_TRUE(message(Doc("<section name=\"1st\"/><section name=\"B\"/>")).contains("\"1st\""));
    // With a single section no category row is made, so the name "1st" does no harm, and "bad id"
    // passes because its setting is hidden.
    EXPECT_EQ(message(Doc("<section name=\"1st\"><setting id=\"a\"/>"
                          "<setting id=\"bad id\" hidden=\"1\"/></section>")),
              "");
}

TEST_F(SettingDialogTest, RowsEditorsAndValuesBySection)
{
    // The section decides where a value comes from: General is read from the store under
    // Settings/General, Project from the engine's settings. "abc" is stored for an integer setting
    // to see what an unreadable number shows.
    m_store->WriteDword("Settings/General", "Count", 7);
    m_store->WriteString("Settings/General", "Ratio", "0.5");
    m_store->WriteString("Settings/General", "Junk", "abc");
    m_store->WriteString("Settings/General", "Flag", "True");
    m_engine->SetSetting("ProjName", "demo");
    m_engine->SetSetting("On", "1");
    const QString text =
        Doc("<section name=\"General\">"
            "<setting name=\"Count\" id=\"Count\" type=\"INTEGER\" min=\"0\" max=\"100\"/>"
            "<setting name=\"Missing\" id=\"Missing\" type=\"INTEGER\"/>"
            "<setting name=\"Junk\" id=\"Junk\" type=\"INTEGER\" min=\"5\"/>"
            "<setting name=\"Ratio\" id=\"Ratio\" type=\"FLOAT\"/>"
            "<setting name=\"Flag\" id=\"Flag\" type=\"BOOLEAN\"/>"
            "<setting name=\"Font\" id=\"Font\" type=\"FONT\"/>"
            "<setting name=\"Count again\" id=\"Count\"/>"
            "</section>"
            "<section name=\"Project\">"
            "<setting name=\"Name\" id=\"ProjName\"/>"
            "<setting name=\"On\" id=\"On\" type=\"Boolean\"/>"
            "<setting name=\"Off\" id=\"Off\" type=\"BOOLEAN\" value=\"0\"/>"
            "<setting name=\"Default\" id=\"Dflt\" type=\"BOOLEAN\" value=\"False\"/>"
            "<setting name=\"Kind\" id=\"Kind\" options=\"a,b\" type=\"INTEGER\" value=\"b\"/>"
            "<setting name=\"Range\" id=\"Range\" type=\"INTEGER\" min=\"9\" max=\"3\"/>"
            "</section>"
            "<section name=\"Other\"><setting name=\"Free\" id=\"Free\" value=\"x\"/></section>");
    auto dialog = Dialog();
    dialog->LoadFromFile(text, false);
    const auto* grid = dialog->vgSetting();
    EXPECT_EQ(dialog->rSourceTable(), nullptr); // the design-time rows are gone
    ASSERT_NE(grid->Row("General"), nullptr);
    EXPECT_TRUE(grid->Row("General")->IsCategory());
    struct Case {
        const char* id;
        PropertyKind kind;
        int tag;
        const char* text;
    };
    // Missing has no stored value and Junk an unreadable one: both stay empty, and Junk does not
    // jump to its minimum of 5. A stored "1" shows as True. Kind is an INTEGER with options and so
    // becomes a list, not a spin box. Free belongs to neither General nor Project and stays empty
    // despite its value attribute.
    const Case cases[] = {
        {"Count", PropertyKind::Spin, 3, "7"},       {"Missing", PropertyKind::Spin, 3, ""},
        {"Junk", PropertyKind::Spin, 3, ""},         {"Ratio", PropertyKind::Text, 0, "0.5"},
        {"Flag", PropertyKind::Check, 4, "True"},    {"Font", PropertyKind::FontList, 0, ""},
        {"ProjName", PropertyKind::Text, 0, "demo"}, {"On", PropertyKind::Check, 4, "True"},
        {"Off", PropertyKind::Check, 4, "False"},    {"Dflt", PropertyKind::Check, 4, "True"},
        {"Kind", PropertyKind::FixedList, 0, "b"},   {"Free", PropertyKind::Text, 0, ""},
    };
    for (const Case& c : cases) {
        PropertyGridRow* row = grid->Row(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->Kind(), c.kind) << c.id;
        EXPECT_EQ(row->Tag(), c.tag) << c.id;
        EXPECT_EQ(row->Text(), c.text) << c.id;
        EXPECT_TRUE(row->ClearsOnDelete()) << c.id;
    }
    EXPECT_EQ(grid->Row("Count")->Caption(), "Count"); // the first of two equal ids wins
    EXPECT_EQ(grid->Row("Count")->Maximum(), 100);
    EXPECT_EQ(grid->Row("Junk")->Minimum(), 5);
    EXPECT_EQ(grid->Row("Junk")->Maximum(), INT_MAX);  // one bound keeps the other open
    EXPECT_EQ(grid->Row("Range")->Minimum(), INT_MIN); // max not above min drops both
    EXPECT_EQ(grid->Row("Range")->Maximum(), INT_MAX);
    EXPECT_EQ(TfrmSetting::SectionOf(grid->Row("Flag")), "General");
    // GridTag follows the second argument of LoadFromFile: 0 without check-box mode, 1 with it.
    EXPECT_EQ(dialog->GridTag(), 0);

    // One section: top-level rows, loaded from the store.
    dialog->LoadFromFile(Doc("<section name=\"General\"><setting id=\"Count\" type=\"INTEGER\"/>"
                             "</section>"),
                         false);
    // The same dialog is loaded again, so a single row also proves that the rows of the first
    // document are gone.
    ASSERT_EQ(grid->Rows().size(), 1u);
    // Without a category row the section name is not visible in the grid, yet it still selects the
    // store, as the 7 shows.
    EXPECT_EQ(grid->Rows().front()->Category(), nullptr);
    EXPECT_EQ(grid->Rows().front()->Text(), "7");
    // Without a project the engine rows show their defaults.
    m_engine->ClearProject();
    dialog->LoadFromFile(text, false);
    // ProjName declares no default and is empty; Off falls back to its value "0", shown as False.
    EXPECT_EQ(grid->Row("ProjName")->Text(), "");
    EXPECT_EQ(grid->Row("Off")->Text(), "False");
}

TEST_F(SettingDialogTest, CheckBoxModeMarksEditedRowsAndTogglesOnlyNestedPictures)
{
    const QString file =
        Write("field.xml", Doc("<section name=\"View Tag\">"
                               "<setting name=\"Bold\" id=\"FldBold\" type=\"BOOLEAN\"/>"
                               "<setting name=\"Caption\" id=\"FldCaption\"/></section>"
                               "<section name=\"List\">"
                               "<setting name=\"Width\" id=\"FldWidth\"/></section>"));
    auto dialog = Dialog();
    // The window title selects the check that CanClose makes. With this one, at least one row has
    // to be marked.
    dialog->setWindowTitle("Set Field Properties for Selected Fields");
    dialog->LoadFromFile(file, true);
    auto* grid = dialog->vgSetting();
    EXPECT_EQ(dialog->GridTag(), 1);
    PropertyGridRow* bold = grid->Row("FldBold");
    PropertyGridRow* caption = grid->Row("FldCaption");
    ASSERT_NE(bold, nullptr);
    // In check-box mode a Boolean is a list of True and False and not the check box it gets
    // otherwise; the mark lies in the row's picture, where 0 is unmarked and 1 is marked.
    EXPECT_EQ(bold->Kind(), PropertyKind::FixedList);
    EXPECT_EQ(bold->Items(), (QStringList{"True", "False"}));
    EXPECT_EQ(grid->Row("ViewTag")->Caption(), "View Tag");
    for (PropertyGridRow* row : {bold, caption, grid->Row("FldWidth")})
        EXPECT_EQ(row->ImageIndex(), 0);

    // Nothing checked: OK is refused.
    EXPECT_FALSE(dialog->CanClose());
    EXPECT_EQ(m_messages.last().text, "No field properties are selected.");
    // Editing sets the mark by itself and deleting the text removes it, so a user need not click
    // the picture.
    caption->TypeText("Name");
    EXPECT_EQ(caption->ImageIndex(), 1);
    caption->PressDelete();
    EXPECT_EQ(caption->ImageIndex(), 0);
    bold->PickItem("True");
    EXPECT_EQ(bold->ImageIndex(), 1);
    bold->ClickImage();
    EXPECT_EQ(bold->ImageIndex(), 0);

    // The left button released over the picture of the focused row toggles it.
    grid->SetFocusedRow(bold);
    QTreeWidget* tree = grid->Tree();
    // The dialog is not shown in this test, so the tree gets a size here before the row's
    // rectangle is asked for.
    tree->resize(400, 300);
    const QRect rect = tree->visualItemRect(tree->currentItem());
    // The row is nested under a category, so its picture begins after two steps of indentation,
    // and six more pixels land inside it: with an indentation of 20, x would be 46. The height is
    // the middle of the row.
    const QPointF at(tree->indentation() * 2 + 6, rect.center().y());
    QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Item views receive their mouse events on the viewport, so the event is sent there and not to
    // the tree. Bold was unmarked by ClickImage above; the release marks it again.
    QCoreApplication::sendEvent(tree->viewport(), &release);
    EXPECT_EQ(bold->ImageIndex(), 1);
    EXPECT_TRUE(dialog->CanClose());

    // A one-section file has top-level rows: their pictures do not toggle.
    dialog->LoadFromFile(Doc("<section name=\"A\"><setting id=\"FldBold\"/></section>"), true);
    PropertyGridRow* top = grid->Row("FldBold");
    top->ClickImage();
    EXPECT_EQ(top->ImageIndex(), 0);
    // Typing still marks a top-level row; it is the click on the picture that has no effect there.
    top->TypeText("x");
    EXPECT_EQ(top->ImageIndex(), 1);
}

TEST_F(SettingDialogTest, SearchFiltersCaptionsOnlyWithTheSearchPane)
{
    // Without the pane its widgets do not exist, so code that uses edSearch has to expect a null
    // pointer.
    EXPECT_EQ(Dialog()->edSearch(), nullptr);
    EXPECT_EQ(Dialog()->findChild<QWidget*>("spSearch"), nullptr);
    auto dialog = Dialog(TfrmSetting::SearchPane::Shown);
    dialog->LoadFromFile(Doc("<section name=\"Fonts\"><setting name=\"Base Font\" id=\"a\"/>"
                             "<setting name=\"Size\" id=\"b\"/></section>"
                             "<section name=\"Other\"><setting name=\"FONT colour\" id=\"c\"/>"
                             "</section>"),
                         false);
    ASSERT_NE(dialog->edSearch(), nullptr);
    EXPECT_FALSE(dialog->btnClear()->isEnabled());
    EXPECT_EQ(dialog->Timer1()->interval(), 200);
    // A new text starts the timer, and the filter runs when it fires. Row visibility must
    // therefore not be read before the wait.
    dialog->edSearch()->setText("font");
    EXPECT_TRUE(dialog->Timer1()->isActive());
    WaitForTimer(dialog->Timer1());
    // WaitForTimer also returns after its limit; this check tells a timer that has stopped from
    // one that ran out of patience. It also shows that the timer does not repeat.
    EXPECT_FALSE(dialog->Timer1()->isActive());
    const auto* grid = dialog->vgSetting();
    // Captions are searched without regard to case, so "font" finds "Base Font" and "FONT colour".
    // Size is hidden although its section is called Fonts: a matching category does not bring its
    // rows along.
    EXPECT_TRUE(grid->Row("a")->IsVisible());
    EXPECT_FALSE(grid->Row("b")->IsVisible());
    EXPECT_TRUE(grid->Row("c")->IsVisible());
    EXPECT_TRUE(grid->Row("Fonts")->IsVisible());
    // The caption "Other" does not match; the category stays because one of its rows does.
    EXPECT_TRUE(grid->Row("Other")->IsVisible());
    EXPECT_TRUE(dialog->btnClear()->isEnabled());
    // Clearing takes the same way through the timer, hence the second wait before the rows are
    // read.
    dialog->btnClear()->click();
    WaitForTimer(dialog->Timer1());
    EXPECT_TRUE(grid->Row("b")->IsVisible());
    EXPECT_FALSE(dialog->btnClear()->isEnabled());
}

TEST_F(SettingDialogTest, LanguageFilesAndAuditTrailNodes)
{
    // Two usable files, one that is cut off and one with another document element. A fifth name,
    // gone.xml, is passed below without being written. The last three must not stop the others
    // from loading.
    Write("languages/english.xml", "<hv-language name=\"English\"/>");
    Write("languages/broken.xml", "<hv-language name=");
    Write("languages/other.xml", "<phrases name=\"Other\"/>");
    Write("languages/german.xml", "<hv-language name=\"Deutsch\"/>");
    const TLangProp german{"de", "German", "german.xml", true};
    auto dialog = Dialog();
    dialog->setWindowTitle("Languages");
    // The second list runs parallel to the file names: a null entry has no known properties, and
    // german belongs to index 3. It may be shorter than the first, as the fifth file has no entry
    // here.
    dialog->LoadFromFiles({"english.xml", "broken.xml", "other.xml", "german.xml", "gone.xml"},
                          {nullptr, nullptr, nullptr, &german});
    EXPECT_EQ(dialog->FHelp, "tools.htm#lang");
    const auto* grid = dialog->vgSetting();
    ASSERT_EQ(grid->Rows().size(), 2u);
    // A row is named after the index of its file, not after its place in the grid, so skipped
    // files leave a gap between _0 and _3.
    EXPECT_EQ(grid->Row("_0")->Caption(), "English");
    EXPECT_EQ(grid->Row("_0")->Text(), "");
    // The caption is the name in the file, "Deutsch", and not the "German" held in the language
    // properties. Those supply the check, which is True here.
    EXPECT_EQ(grid->Row("_3")->Caption(), "Deutsch");
    EXPECT_EQ(grid->Row("_3")->Text(), "True");
    EXPECT_EQ(grid->Row("_3")->ImageIndex(), 5);
    // Unchecks the one language that was on, which leaves nothing selected and makes CanClose
    // refuse.
    grid->Row("_3")->ClickCheck();
    EXPECT_FALSE(dialog->CanClose());
    EXPECT_EQ(m_messages.last().text, "No languages are selected.");
    grid->Row("_0")->ClickCheck();
    EXPECT_TRUE(dialog->CanClose());

    // Must live as long as the node set below: pugixml nodes refer to their document and do not
    // own any of it.
    pugi::xml_document sql;
    ASSERT_TRUE(
        sql.load_string("<statements><statement id=\"AuditTrail\">"
                        "<field id=\"AuditDate\" desc=\"Date/Time\"/>"
                        "<field id=\"AuditUser\" desc=\"User\"/></statement></statements>"));
    const pugi::xpath_node_set nodes =
        sql.select_nodes("statements/statement[@id=\"AuditTrail\"]/field");
    // The two settings prepare different outcomes: DATETIME differs from the listed DateTime in
    // case alone, while "gone" is not a field of the table at all.
    m_engine->SetSetting("AuditDate", "DATETIME");
    m_engine->SetSetting("AuditUser", "gone");
    // A table whose fields cannot be listed: text rows, nothing cleared.
    m_engine->Project()->SetAuditTrailTable("audit");
    dialog->LoadFromNodes(nodes);
    EXPECT_EQ(dialog->FHelp, "aspsetup.htm#audit");
    EXPECT_EQ(grid->Row("AuditUser")->Kind(), PropertyKind::Text);
    EXPECT_EQ(grid->Row("AuditUser")->Text(), "gone");
    EXPECT_EQ(m_engine->GetSetting("AuditUser").toString(), "gone");
    // A listed table: completing lists; a stale name is emptied in the engine at once.
    m_fields.insert("audit", {"", "DateTime", "User"});
    dialog->LoadFromNodes(nodes);
    EXPECT_EQ(grid->Row("AuditDate")->Kind(), PropertyKind::CompletingList);
    EXPECT_EQ(grid->Row("AuditDate")->Caption(), "Date/Time");
    EXPECT_EQ(grid->Row("AuditDate")->Text(), "DateTime");
    EXPECT_EQ(grid->Row("AuditUser")->Text(), "");
    EXPECT_EQ(m_engine->GetSetting("AuditUser").toString(), "");
    // The match ignores case and the row shows the table's spelling, but loading does not write
    // that back; the engine keeps DATETIME until the dialog's values are stored.
    EXPECT_EQ(m_engine->GetSetting("AuditDate").toString(), "DATETIME");
}

TEST_F(SettingDialogTest, CopyFieldSettingsRowsFollowBothTables)
{
    // The leading empty entry is the choice of no field. The two tables share a key and a price
    // field in different letter case, so the matching below has to ignore case.
    m_fields.insert("products", {"", "ProductID", "UnitPrice", "Name"});
    m_fields.insert("orderdetails", {"", "OrderID", "productid", "unitprice", "Qty"});
    QStringList topics;
    m_services.openHelp = [&](const QString& topic) { topics << topic; };
    auto dialog = Dialog();
    dialog->setWindowTitle("Copy Field Settings");
    // The help topic follows the window title at once; no document has to be loaded first.
    EXPECT_EQ(dialog->FHelp, "tools.htm#copy");
    dialog->DlgButtons()->button(QDialogButtonBox::Help)->click();
    EXPECT_EQ(topics, QStringList{"tools.htm#copy"});
    const QStringList tables{"", "products", "orderdetails"};
    dialog->rSourceTable()->SetItems(tables);
    dialog->rTargetTable()->SetItems(tables);
    // The checks come in a fixed order: source, target, then whether the two are the same. Each
    // step below meets one condition more, so the next message appears. A refusal also moves the
    // focus to the row at fault.
    EXPECT_FALSE(dialog->CanClose());
    EXPECT_EQ(m_messages.last().text, "Missing source table.");
    EXPECT_EQ(dialog->vgSetting()->FocusedRow(), dialog->rSourceTable());
    dialog->rSourceTable()->PickItem("products");
    EXPECT_FALSE(dialog->CanClose());
    EXPECT_EQ(m_messages.last().text, "Missing target table.");
    dialog->rTargetTable()->PickItem("products");
    EXPECT_FALSE(dialog->CanClose());
    EXPECT_EQ(m_messages.last().text,
              "Source table and target table should not be the same table.");

    dialog->rTargetTable()->PickItem("orderdetails");
    // Choosing a target makes one child row for each of its named fields; the empty entry is left
    // out, so five entries give four rows.
    const auto children = dialog->vgSetting()->ChildRows(dialog->rTargetTable());
    ASSERT_EQ(children.size(), 4u);
    QStringList shown;
    for (PropertyGridRow* row : children)
        shown << row->Caption() + "=" + row->Text();
    // The caption is the target field and the text the source field of the same name, in the
    // source's spelling. OrderID and Qty have no counterpart and stay empty, and the source's own
    // Name makes no row.
    EXPECT_EQ(shown,
              (QStringList{"OrderID=", "productid=ProductID", "unitprice=UnitPrice", "Qty="}));
    EXPECT_EQ(children[0]->Items(), m_fields.value("products"));
    EXPECT_EQ(children[0]->Kind(), PropertyKind::CompletingList);
    EXPECT_TRUE(dialog->CanClose());
    // No source: the rows stay, empty and without choices.
    dialog->rSourceTable()->PickItem("");
    EXPECT_EQ(dialog->vgSetting()->ChildRows(dialog->rTargetTable()).size(), 4u);
    // Changing the source updates the existing rows, so the pointers in children still hold.
    // Choosing another target below replaces the rows, and children must not be used after that.
    EXPECT_EQ(children[1]->Text(), "");
    EXPECT_TRUE(children[1]->Items().isEmpty());
    // Another target replaces the rows.
    dialog->rTargetTable()->PickItem("products");
    EXPECT_EQ(dialog->vgSetting()->ChildRows(dialog->rTargetTable()).size(), 3u);

    // Copy Table Settings takes OK as it is.
    auto table = Dialog();
    table->setWindowTitle("Copy Table Settings");
    table->rTargetTable()->SetItems(tables);
    table->rTargetTable()->PickItem("products");
    // Under this title a target brings no field rows, and CanClose agrees although no source was
    // chosen.
    EXPECT_TRUE(table->vgSetting()->ChildRows(table->rTargetTable()).empty());
    EXPECT_TRUE(table->CanClose());
}

TEST_F(SettingDialogTest, CustomFileAndCustomFieldNames)
{
    const BVPTablesPtr tables = m_engine->Project()->Database()->Tables();
    tables->Add("orders", "TABLE");
    const BVPTablePtr notes = tables->Add("notes.asp", "REPORT");
    notes->SetTblCustomType("custom");
    int bookmarks = 0;
    // Setting a bookmark counts up and returning to it counts down, so a balance of 0 after
    // CanClose means that each bookmark set was also returned to, and the table list is back where
    // it was.
    m_services.setBookmark = [&] { ++bookmarks; };
    m_services.gotoBookmark = [&] { --bookmarks; };
    m_services.currentTable = [&] { return notes; };
    m_fields.insert("notes.asp", {"", "Title"});
    const QString fileDoc = Doc("<section><setting name=\"File Name\" id=\"FileName\"/>"
                                "<setting name=\"Show\" id=\"Show\" type=\"Boolean\"/></section>");
    struct Case {
        const char* name;
        int tag;
        const char* message;
    };
    // A name may hold blanks, dots and hyphens, but no slash or colon, and not just dots and
    // blanks. Existing tables are compared without regard to case. Tag 0 adds a file and tag 1
    // edits the current table, which is why "Notes.ASP" is refused first and then accepted, while
    // "orders" is still taken.
    const Case cases[] = {
        {"my page.v-1.asp", 0, ""},
        {"a/b.asp", 0, "Invalid file name. Please use alphanumeric characters only."},
        {"c:x", 0, "Invalid file name. Please use alphanumeric characters only."},
        {"..", 0, "Invalid file name. Please use alphanumeric characters only."},
        {" . ", 0, "Invalid file name. Please use alphanumeric characters only."},
        {"", 0, "Invalid file name. Please use alphanumeric characters only."},
        {"ORDERS", 0, "File name already exists."},
        {"Notes.ASP", 0, "File name already exists."},
        {"Notes.ASP", 1, ""}, // editing the file itself
        {"orders", 1, "File name already exists."},
    };
    for (const Case& c : cases) {
        auto dialog = Dialog();
        dialog->setWindowTitle("Custom File");
        dialog->LoadFromFile(fileDoc, false);
        EXPECT_EQ(dialog->vgSetting()->Row("Show")->Kind(), PropertyKind::Check);
        dialog->Tag = c.tag;
        dialog->vgSetting()->Row("FileName")->SetValue(QString::fromUtf8(c.name));
        m_messages.clear();
        // An empty expected message stands for a dialog that may close; the next line then also
        // demands that no message text was shown.
        EXPECT_EQ(dialog->CanClose(), *c.message == 0) << c.name;
        EXPECT_EQ(m_messages.count() ? m_messages.last().text : QString(), c.message) << c.name;
        EXPECT_EQ(bookmarks, 0);
    }

    // A folder outside the application root keeps the dialog open with what was typed.
    const QString folderDoc =
        Doc("<section><setting name=\"File Name\" id=\"FileName\"/>"
            "<setting name=\"Output folder\" id=\"OutputFolder\"/></section>");
    // The path is judged after its dots are resolved: pages/../custom ends in custom, inside the
    // root, while ../outside climbs above it. An absolute path is refused with a message of its
    // own.
    for (const auto& [folder, message] : std::initializer_list<std::pair<const char*, const char*>>{
             {"pages/../custom", ""},
             {"../outside", "The output folder must stay inside the application root."},
             {"/var/www", "The output folder must be relative to the application root."}}) {
        auto dialog = Dialog();
        dialog->setWindowTitle("Custom File");
        dialog->LoadFromFile(folderDoc, false);
        dialog->vgSetting()->Row("FileName")->SetValue(QStringLiteral("about.asp"));
        dialog->vgSetting()->Row("OutputFolder")->SetValue(QString::fromUtf8(folder));
        m_messages.clear();
        EXPECT_EQ(dialog->CanClose(), *message == 0) << folder;
        EXPECT_EQ(m_messages.count() ? m_messages.last().text : QString(), message) << folder;
    }

    const QString fieldDoc = Doc("<section><setting name=\"Field Name\" id=\"FldName\"/>"
                                 "<setting name=\"Caption\" id=\"FldCaption\"/>"
                                 "<setting name=\"Expression\" id=\"FldSQL\"/></section>");
    // A name of blanks counts as missing, whereas a blank inside a name is invalid, stricter than
    // for file names. "title" collides with the Title listed for notes.asp, the current table.
    // Total_2 passes although the Expression row is empty.
    const std::pair<const char*, const char*> fieldCases[] = {
        {"  ", "Please enter field name."},
        {"my field", "Invalid field name. Please use alphanumeric characters only."},
        {"title", "Field 'title' already exists."},
        {"Total_2", ""},
    };
    for (const auto& [name, message] : fieldCases) {
        auto dialog = Dialog();
        dialog->setWindowTitle("Add Custom Field");
        dialog->LoadFromFile(fieldDoc, false);
        ASSERT_EQ(dialog->vgSetting()->Rows().size(), 3u);
        dialog->vgSetting()->Row("FldName")->SetValue(QString::fromUtf8(name));
        m_messages.clear();
        EXPECT_EQ(dialog->CanClose(), *message == 0) << name;
        EXPECT_EQ(m_messages.count() ? m_messages.last().text : QString(), message) << name;
    }
}

TEST_F(SettingDialogTest, AdvancedSettingsNeedsAWholeNumberInEveryGeneralIntegerRow)
{
    auto dialog = Dialog(TfrmSetting::SearchPane::Shown);
    dialog->setWindowTitle("Advanced Settings");
    dialog->LoadFromFile(Doc("<section name=\"General\">"
                             "<setting name=\"Default user\" id=\"DefaultUserIDAllow\" "
                             "type=\"INTEGER\"/></section>"
                             "<section name=\"Project\">"
                             "<setting name=\"Space\" id=\"Space\" type=\"INTEGER\"/></section>"),
                         false);
    PropertyGridRow* row = dialog->vgSetting()->Row("DefaultUserIDAllow");
    // Empty and not stored: nothing to store, the reader's default stays.
    EXPECT_TRUE(dialog->CanClose());
    // The message names the row by its caption, not by its id, and the focus moves there so that
    // the user can correct it.
    row->TypeText("12a");
    EXPECT_FALSE(dialog->CanClose());
    EXPECT_EQ(m_messages.last().text, "Please enter a whole number for \"Default user\".");
    EXPECT_EQ(dialog->vgSetting()->FocusedRow(), row);
    row->TypeText("104");
    EXPECT_TRUE(dialog->CanClose()); // the project's empty row is stored as text
    // A stored number cleared: refused.
    m_store->WriteDword("Settings/General", "DefaultUserIDAllow", 104);
    row->PressDelete();
    m_messages.clear();
    EXPECT_FALSE(dialog->CanClose());
    EXPECT_EQ(m_messages.count(), 1);
}

TEST_F(SettingDialogTest, EnterInARowEndsTheEditAndKeepsTheDialogOpen)
{
    auto dialog = Dialog(TfrmSetting::SearchPane::Shown);
    dialog->LoadFromFile(Doc("<section name=\"General\">"
                             "<setting name=\"Default user\" id=\"DefaultUserIDAllow\" "
                             "type=\"INTEGER\"/></section>"),
                         false);
    dialog->show();
    // In a QDialog, Return presses the default button. If OK were the default, ending an edit with
    // Return could close the dialog.
    EXPECT_FALSE(dialog->DlgButtons()->button(QDialogButtonBox::Ok)->isDefault());
    PropertyGridRow* row = dialog->vgSetting()->Row("DefaultUserIDAllow");
    dialog->vgSetting()->SetFocusedRow(row);
    row->TypeText("105");
    ASSERT_NE(row->Editor(), nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(row->Editor(), &enter);
    // Lets queued events run first, so that a close requested with a delay would be noticed by the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    // Rejected is 0 and also the result a dialog starts with, so this shows that it was not
    // accepted.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(row->EditText(), "105");
}

TEST_F(SettingDialogTest, TheShippedDefinitionFilesLoad)
{
    // The macro has to expand to a string literal, as it is joined with the path by the compiler.
    // The files are the real ones in the source tree, so an edit there can make this test fail.
    const QString folder = QStringLiteral(BRIMVALE_SOURCE_DIR "/base/src/");
    for (const char* name : {"settings.xml", "field.xml", "locale.xml"}) {
        auto dialog = Dialog();
        EXPECT_NO_THROW(dialog->LoadFromFile(folder + name, false)) << name;
        EXPECT_GT(dialog->vgSetting()->Rows().size(), 3u) << name;
    }
    auto dialog = Dialog();
    dialog->LoadFromFile(folder + "settings.xml", false);
    // The section decides which storage a row uses, so moving one of these ids out of General
    // would change where its value is read from.
    for (const char* id :
         {"AutoUpdateValues", "CustomValidationFunctions", "NodePath", "MoveToRecycleBin"})
        EXPECT_EQ(TfrmSetting::SectionOf(dialog->vgSetting()->Row(id)), "General") << id;
    EXPECT_EQ(TfrmSetting::SectionOf(dialog->vgSetting()->Row("ProjName")), "Project");
    // Every field-file id is a field property the engine declares.
    dialog->LoadFromFile(folder + "field.xml", true);
    // A separate engine supplies a plain field to compare with; m_engine keeps its project
    // unchanged.
    BVP engine;
    engine.NewProject("p");
    const BVPFieldPtr field =
        engine.Project()->Database()->Tables()->Add("t", "TABLE")->Fields()->Add("f");
    // A row's object name is the id of its setting. Category rows are skipped because theirs comes
    // from the section name, which is not a field property.
    for (PropertyGridRow* row : dialog->vgSetting()->Rows()) {
        if (!row->IsCategory()) {
            EXPECT_TRUE(field->HasProperty(row->objectName())) << row->objectName().toStdString();
        }
    }
}
