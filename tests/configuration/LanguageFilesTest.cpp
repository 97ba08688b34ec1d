// The language-file list, the locale file's reading and writing, and the user-value rows of
// the caption editor.

#include "configuration/CaptionEditor.h"
#include "configuration/LanguageFile.h"
#include "configuration/LocaleFile.h"
#include "engine/BVP.h"
#include "platform/PlatformError.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale;
using namespace brimvale::configuration;
using platform::PropertyGrid;
using platform::PropertyKind;

namespace
{

// Checks how language files are found and loaded, how locale values pass between JSON and a
// property grid, and how user values are split into captions. The fixture serves the first part:
// it creates a temporary languages folder and a project, Write puts files there, and
// GetLanguageFiles then reads the folder, may update the project's language settings and reports
// through the recorded messages. The locale tests need no folder: ApplyLocaleValues fills a small
// grid and BuildLocaleJson turns one back into text.
class LanguageFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no case goes on without
        // its folder.
        ASSERT_TRUE(m_dir.isValid());
        // Write opens files inside this folder, and QFile does not create missing directories.
        QDir().mkpath(m_dir.filePath("languages"));
        m_engine.NewProject("demo");
    }
    void Write(const QString& name, const QByteArray& text = "<hv-language id=\"x\"/>")
    {
        QFile file(m_dir.filePath("languages/" + name));
        // An ASSERT in a helper leaves just the helper; the calling test carries on after the
        // recorded failure.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the end of Write, so the text is on disk
        // before a test reads it.
        file.write(text);
    }
    QString Base() const { return m_dir.path() + "/"; }

    QTemporaryDir m_dir;
    BVP m_engine;
    RecordingMessageService m_messages;
    // Must stay below m_messages, from which it is built. Members are destroyed in reverse order,
    // so the scope ends while the recorder still exists.
    ScopedMessageService m_scoped{m_messages};
};

} // namespace

TEST_F(LanguageFilesTest, ListIsSortedWithoutCaseAndMarksTheProjectsChoice)
{
    // A case-sensitive sort would put German.xml and Zulu.xml before alpha.xml. The text file has
    // to be left out.
    for (const char* name : {"b.xml", "Zulu.xml", "German.xml", "alpha.xml", "notes.txt"})
        Write(name);
    m_engine.Project()->SetLanguageFiles("german.xml,missing.xml");
    const LanguageFileList list = GetLanguageFiles(Base(), m_engine.Project());
    EXPECT_EQ(list.Files, QStringList({"alpha.xml", "b.xml", "German.xml", "Zulu.xml"}));
    // Props runs parallel to Files, so index 2 is German.xml. The ASSERT stops the test before
    // at() could go past the end.
    ASSERT_EQ(list.Props.size(), 4);
    EXPECT_TRUE(list.Props.at(2).Selected);
    EXPECT_FALSE(list.Props.at(0).Selected);
    // The project's entry is "german.xml", but the result carries the spelling found on disk.
    EXPECT_EQ(list.Props.at(2).XmlFile, "German.xml");
    // Write puts id="x" into the file, so an empty Id shows that listing does not fill it in from
    // there.
    EXPECT_TRUE(list.Props.at(2).Id.isEmpty());
    // The stale name stays until the Languages dialog writes the list again.
    EXPECT_EQ(m_engine.Project()->LanguageFiles(), "german.xml,missing.xml");
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(LanguageFilesTest, ASingleFileBecomesTheOnlyAndDefaultLanguage)
{
    Write("My Language.xml");
    m_engine.Project()->SetLanguageFiles("other.xml");
    m_engine.Project()->SetDefaultLanguage("other.xml");
    const LanguageFileList list = GetLanguageFiles(Base(), m_engine.Project());
    // The name contains a space and is therefore quoted in the list, while the default language
    // below holds the bare name. With several files, as in the test above, the project's list
    // stays untouched.
    EXPECT_EQ(m_engine.Project()->LanguageFiles(), "\"My Language.xml\"");
    EXPECT_EQ(m_engine.Project()->DefaultLanguage(), "My Language.xml");
    ASSERT_EQ(list.Props.size(), 1);
    EXPECT_TRUE(list.Props.first().Selected);
}

TEST_F(LanguageFilesTest, AnEmptyFolderIsReportedUnlessQuiet)
{
    // The quiet call comes first, so the count of 0 still holds before the second call adds its
    // message.
    EXPECT_TRUE(GetLanguageFiles(Base(), m_engine.Project(), true).Files.isEmpty());
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_TRUE(GetLanguageFiles(Base(), m_engine.Project()).Files.isEmpty());
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "Language files not found in " + Base() + "languages/.");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
}

TEST_F(LanguageFilesTest, LoadHvlanguageBindsAttributesAndPhrases)
{
    // The literal is split after \xa7 because a hexadecimal escape takes in every hex digit that
    // follows, and the "a" of "ais" is one.
    Write("fr.xml", "<hv-language id=\"fr\" name=\"Fran\xc3\xa7"
                    "ais\" desc=\"French\">"
                    "<phrase id=\"Add\" value=\"Ajouter\" client=\"1\"/><phrase id=\"Edit\"/>"
                    "</hv-language>");
    Write("broken.xml", "<hv-language");
    const auto language = LoadHvlanguage(m_dir.filePath("languages/fr.xml"));
    ASSERT_TRUE(language);
    EXPECT_EQ(language->NodeName, "hv-language");
    EXPECT_EQ(language->Name, QString::fromUtf8("Fran\xc3\xa7"
                                                "ais"));
    EXPECT_EQ(language->Desc, "French");
    // A missing attribute reads as an empty text and does not make loading fail; the second
    // phrase, without a value, shows the same.
    EXPECT_TRUE(language->Author.isEmpty());
    ASSERT_EQ(language->Phrases.size(), 2);
    EXPECT_EQ(language->Phrases.at(0).Value, "Ajouter");
    EXPECT_EQ(language->Phrases.at(0).Client, "1");
    EXPECT_TRUE(language->Phrases.at(1).Value.isEmpty());
    // Malformed XML and a missing file both end in an empty result, so callers must test it before
    // use.
    EXPECT_FALSE(LoadHvlanguage(m_dir.filePath("languages/broken.xml")));
    EXPECT_FALSE(LoadHvlanguage(m_dir.filePath("languages/none.xml")));
}

namespace
{

// A locale grid like the one the definition file builds: a category, text, check and spin rows.
struct LocaleGrid {
    PropertyGrid grid;
    // The row names are the member names of the JSON, and the order of the rows here fixes the
    // order in which BuildLocaleJson writes them.
    LocaleGrid()
    {
        auto* category = grid.AddRow(nullptr, "Locale", PropertyKind::Category, "Locale");
        grid.AddRow(category, "decimal_point", PropertyKind::Text, "Decimal point");
        grid.AddRow(category, "use_grouping", PropertyKind::Check, "Grouping");
        grid.AddRow(category, "digits", PropertyKind::Spin, "Digits");
        grid.AddRow(category, "time_zone", PropertyKind::Text, "Time zone");
    }
    QString Text(const char* row) const { return grid.Row(row)->Text(); }
};

} // namespace

TEST(LocaleFileTest, ValuesReadByRowKind)
{
    // A check row takes 1 and 0 as well as true and false, and a number in a text row becomes its
    // digits. Null and absent members leave the row empty, and text that is no JSON at all is
    // passed over without an error.
    const struct {
        const char* json;
        const char* decimal;
        const char* grouping;
        const char* digits;
    } cases[] = {
        {R"({"decimal_point":",","use_grouping":1,"digits":2})", ",", "True", "2"},
        {R"({"decimal_point":",","use_grouping":0,"digits":3})", ",", "False", "3"},
        {R"({"use_grouping":true,"decimal_point":5})", "5", "True", ""},
        {R"({"use_grouping":false,"decimal_point":null})", "", "False", ""},
        {R"({"unknown":"x"})", "", "", ""},
        {"not json at all", "", "", ""},
    };
    for (const auto& c : cases) {
        // A new grid for each case, or a value from the previous one could hide a row that was not
        // set.
        LocaleGrid locale;
        ApplyLocaleValues(c.json, locale.grid);
        EXPECT_EQ(locale.Text("decimal_point"), c.decimal) << c.json;
        EXPECT_EQ(locale.Text("use_grouping"), c.grouping) << c.json;
        EXPECT_EQ(locale.Text("digits"), c.digits) << c.json;
    }
}

TEST(LocaleFileTest, ANonObjectIsAnErrorAndSetsNothing)
{
    LocaleGrid locale;
    // This is valid JSON of the wrong shape, and it throws, unlike the unparsable text in the
    // cases above.
    EXPECT_THROW(ApplyLocaleValues(R"(["decimal_point", ","])", locale.grid),
                 platform::PlatformError);
    EXPECT_TRUE(locale.Text("decimal_point").isEmpty());
}

TEST(LocaleFileTest, WrittenCompactInRowOrderWithoutUnknownMembers)
{
    LocaleGrid locale;
    ApplyLocaleValues(R"({ "time_zone" : "Europe/Paris", "extra" : 1,
                           "use_grouping": 1, "digits": 2, "decimal_point": "\"," })",
                      locale.grid);
    // decimal_point comes last in the input but first here, since the grid sets the order. The
    // member "extra" has no row and is dropped, and the category row is not written.
    EXPECT_EQ(BuildLocaleJson(locale.grid),
              R"({"decimal_point":"\",","use_grouping":1,"digits":2,"time_zone":"Europe/Paris"})");
    // A cleared check is written as the number 0 and an empty text as null; neither member is left
    // out.
    locale.grid.Row("use_grouping")->SetValue(false);
    locale.grid.Row("time_zone")->SetValue(QString());
    EXPECT_EQ(BuildLocaleJson(locale.grid),
              R"({"decimal_point":"\",","use_grouping":0,"digits":2,"time_zone":null})");
    PropertyGrid empty;
    // Without rows the result is an empty text, not an empty object.
    EXPECT_TRUE(BuildLocaleJson(empty).isEmpty());
}

TEST(CaptionEditorRulesTest, UserValuesKeepTheirNumberAcrossSkippedItems)
{
    // An item needs exactly a value and a label. "novalue" and "x,y,z" are skipped but still use
    // up numbers 2 and 4, while the empty item between two bars uses none, which gives 1, 3 and 5.
    // Commas inside quotes do not split, and the outer line breaks are dropped.
    const QList<UserValueCaption> items =
        UserValueCaptions("\r\n\"1\",One|novalue||\"a,b\",\"Two, too\"|x,y,z|3,Three\n");
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).Number, 1);
    EXPECT_EQ(items.at(0).Value, "1");
    EXPECT_EQ(items.at(0).Label, "One");
    EXPECT_EQ(items.at(1).Number, 3);
    EXPECT_EQ(items.at(1).Value, "a,b");
    EXPECT_EQ(items.at(1).Label, "Two, too");
    EXPECT_EQ(items.at(2).Number, 5);
    EXPECT_EQ(items.at(2).Label, "Three");
}
