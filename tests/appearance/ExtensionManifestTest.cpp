// The extension manifests, their setting definitions and the rules the extensions dialog
// applies to them: entry lists, field conditions, stored values and the picker's settings text.

#include "appearance/ExtensionManifest.h"
#include "appearance/ExtensionRules.h"
#include "appearance/ExtensionSettings.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/PlatformError.h"
#include "platform/gui/Colors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale::appearance;
using brimvale::platform::PlatformError;

namespace
{

// Opening with WriteOnly empties an existing file first, so a test can write the same path again.
// The QFile closes on return, and a reader then sees the whole new text.
void WriteFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The text mixes variants: type names in both cases, a quoted option holding a space, an empty
// desc beside missing ones, and conditions on Table and Chart as well as on Field. The option
// attribute is in single quotes because its own text holds double quotes.
const QByteArray FullManifest = R"(<?xml version="1.0"?>
<hv-extension id="dtp" name="Date Picker" version="2.1" type="Date/Time Picker" author="Ann">
  <description>Notes</description>
  <file>dtp.js</file>
  <script>js/a.js|js/b.js</script>
  <stylesheet>css/a.css</stylesheet>
  <Code><![CDATA[<input type="date">]]></Code>
  <Project>
    <Attribute name="Theme" option='light,dark,"high contrast"' default="light"/>
    <Attribute name="Week" type="integer" min="0" max="6"/>
    <Attribute name="Today" type="boolean" default="true"/>
    <Database>
      <Table cond="ignored">
        <Attribute name="Enabled" type="BOOLEAN" category="Look" desc="On"/>
        <Chart cond="x"><Attribute name="ChartOnly"/></Chart>
        <Field cond="field/FldEditTag/eq/TEXT">
          <Attribute name="Format" desc=""/>
          <Attribute name="Colour" type="COLOR" default="#FF0000"/>
        </Field>
      </Table>
    </Database>
  </Project>
</hv-extension>)";

} // namespace

TEST(ExtensionManifest, ReadsEveryPartOfAManifest)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("dtp.xml"), FullManifest);
    const TXMLHvextensionType m = LoadHvextension(dir.filePath("dtp.xml"));
    EXPECT_EQ(m.NodeName(), "hv-extension");
    EXPECT_EQ(m.Id(), "dtp");
    EXPECT_EQ(m.Name(), "Date Picker");
    EXPECT_EQ(m.Version(), "2.1");
    EXPECT_EQ(m.Type(), "Date/Time Picker");
    EXPECT_EQ(m.Author(), "Ann");
    EXPECT_EQ(m.Description(), "Notes");
    EXPECT_EQ(m.File(), "dtp.js");
    EXPECT_EQ(m.Script(), "js/a.js|js/b.js");
    EXPECT_EQ(m.Stylesheet(), "css/a.css");
    // CDATA keeps the markup as plain text, so it comes back character for character.
    EXPECT_EQ(m.Code(), "<input type=\"date\">");
    ASSERT_EQ(m.ProjectAttributes().Count(), 3);
    EXPECT_EQ(m.ProjectAttributes().Item(1).Name(), "Week");
    // Index 3 is one past the last of the three attributes; asking for it gives a null item
    // instead of an error.
    EXPECT_TRUE(m.ProjectAttributes().Item(3).IsNull());
    // Chart attributes are not table settings.
    ASSERT_EQ(m.TableAttributes().Count(), 1);
    EXPECT_EQ(m.TableAttributes().Item(0).Category(), "Look");
    EXPECT_EQ(m.Project().Database().Table().Chart().Attributes().Count(), 1);
    EXPECT_EQ(m.FieldAttributes().Count(), 2);
    EXPECT_EQ(m.Project().Database().Table().Field().Cond(), "field/FldEditTag/eq/TEXT");

    const std::vector<ExtensionSetting> project = ReadExtensionSettings(m.ProjectAttributes());
    // Commas separate the options. The quotes hold "high contrast" together as one entry and are
    // not part of the result.
    EXPECT_EQ(project[0].options, (QStringList{"light", "dark", "high contrast"}));
    EXPECT_EQ(project[1].type, SettingType::Integer); // lower case counts
    // The min of Week is 0, which hasMin keeps apart from a min that was not given.
    EXPECT_TRUE(project[1].hasMin && project[1].hasMax);
    EXPECT_EQ(project[1].max, 6);
    EXPECT_EQ(project[2].type, SettingType::Boolean);
    EXPECT_EQ(project[2].category, "General");
    const std::vector<ExtensionSetting> fields = ReadExtensionSettings(m.FieldAttributes());
    EXPECT_EQ(fields[0].caption, "");       // desc present, though empty
    EXPECT_EQ(fields[1].caption, "Colour"); // no desc: the name
    EXPECT_TRUE(fields[1].hasDefault);
}

// One file breaks off inside an element, the other does not exist. Both must end in a
// PlatformError whose text holds the path, so that the message tells which manifest is meant.
TEST(ExtensionManifest, AFileThatCannotBeReadNamesItself)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.xml");
    WriteFile(broken, "<hv-extension name=\"x\"><description>");
    for (const QString& file : {broken, dir.filePath("missing.xml")}) {
        try {
            LoadHvextension(file);
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const PlatformError& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
    }
}

// Skipped XML files still use up a number: a is 0, b 1, c 2, d 3, e 4 and f 5. b has the wrong
// case, d is no XML and e has another root, so A=0 and F=5 remain, while C shows the id it brings
// along.
TEST(ExtensionManifest, TheListingSkipsWhatIsNoManifestAndNumbersByPosition)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("a.xml"), R"(<hv-extension name="A" type="T"/>)");
    WriteFile(dir.filePath("b.xml"), R"(<HV-Extension name="Wrong case"/>)");
    WriteFile(dir.filePath("c.xml"), R"(<hv-extension name="C" id="own"/>)");
    WriteFile(dir.filePath("d.xml"), "not xml at all");
    WriteFile(dir.filePath("e.xml"), R"(<other name="E"/>)");
    WriteFile(dir.filePath("f.xml"), R"(<hv-extension name="F"/>)");
    WriteFile(dir.filePath("notes.txt"), R"(<hv-extension name="Txt"/>)");
    const auto listing = [&dir] {
        QStringList out;
        for (const ExtensionRow& row : ListExtensions(dir.path() + "/"))
            out << row.Name + "=" + row.ID;
        return out;
    };
    // In file-name order; without an id, the position in it (every listed file counts).
    EXPECT_EQ(listing(), (QStringList{"A=0", "C=own", "F=5"}));
    // A file added after the others keeps their numbers, one added before moves them.
    WriteFile(dir.filePath("z.xml"), R"(<hv-extension name="Z"/>)");
    // Z gets 6, right after f.xml. Had notes.txt been counted, Z would be 7.
    EXPECT_EQ(listing(), (QStringList{"A=0", "C=own", "F=5", "Z=6"}));
    WriteFile(dir.filePath("0.xml"), R"(<hv-extension name="Zero"/>)");
    // 0.xml sorts first and moves the positions by one: A from 0 to 1, F from 5 to 6, Z from 6 to
    // 7. C is unaffected, because its id comes from the manifest.
    EXPECT_EQ(listing(), (QStringList{"Zero=0", "A=1", "C=own", "F=6", "Z=7"}));
}

// Each case pairs a bad definition with a piece of the expected message. Size and size count as
// the same name, and the limits of an INTEGER setting must be whole numbers, so 1.5 is refused
// just as the word "one" is.
TEST(ExtensionManifest, BadSettingDefinitionsAreErrors)
{
    const struct {
        const char* attributes;
        const char* message;
    } cases[] = {
        {R"(<Attribute type="INTEGER"/>)", "no name"},
        {R"(<Attribute name="Size"/><Attribute name="size"/>)", "twice"},
        {R"(<Attribute name="Size" type="INTEGER" min="one"/>)", "min \"one\""},
        {R"(<Attribute name="Size" type="INTEGER" max="1.5"/>)", "max \"1.5\""},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        WriteFile(dir.filePath("m.xml"), QByteArray("<hv-extension><Project>") + c.attributes +
                                             "</Project></hv-extension>");
        // Loading stays outside the try: these manifests are well-formed and load, and the error
        // is raised when the definitions are read as settings.
        const TXMLHvextensionType m = LoadHvextension(dir.filePath("m.xml"));
        try {
            ReadExtensionSettings(m.ProjectAttributes());
            ADD_FAILURE() << c.attributes;
        } catch (const PlatformError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

TEST(ExtensionRules, MergeAndRemoveEntries)
{
    // Entries are separated by a bar and compared without case, and empty ones are dropped. In the
    // fifth case a.JS removes A.js, q.js matches nothing, and the rest is sorted to b.js, z.js. In
    // the last, x.js matches nothing either, yet b.js and B.js fold into one that keeps the first
    // spelling.
    const struct {
        const char* current;
        const char* change;
        bool merge;
        const char* result;
    } cases[] = {
        {"z.js|A.js", "b.js|a.js", true, "A.js|b.js|z.js"},
        {"z.js|A.js", "", true, "z.js|A.js"},
        {"z.js|A.js", "", false, "z.js|A.js"}, // nothing removed: even unsorted
        {"", "b.js||a.js", true, "a.js|b.js"},
        {"z.js|A.js|b.js", "a.JS|q.js", false, "b.js|z.js"},
        {"b.js|B.js", "x.js", false, "b.js"},
    };
    for (const auto& c : cases) {
        const QString got =
            c.merge ? MergeEntries(c.current, c.change) : RemoveEntries(c.current, c.change);
        EXPECT_EQ(got, c.result) << c.current << (c.merge ? " + " : " - ") << c.change;
    }
}

// One field is changed step by step and each check relies on what earlier lines have set, so their
// order matters.
TEST(ExtensionRules, FieldConditionsAndPickerTypes)
{
    BVP engine;
    engine.NewProject("p");
    const BVPTablePtr t = engine.Project()->Database()->Tables()->Add("T", "TABLE");
    const BVPFieldPtr f = t->Fields()->Add("When");
    f->SetFldEditTag("text");
    f->SetFldAlt("a/b/c");

    // Subject, operator and value are compared without case: FIELD, eq and TEXT match a field
    // whose tag is "text".
    EXPECT_TRUE(FieldMatchesCondition(ParseFieldCondition("FIELD/FldEditTag/eq/TEXT"), *f));
    EXPECT_FALSE(FieldMatchesCondition(ParseFieldCondition("field/FldEditTag/EQ/SELECT"), *f));
    // The value is everything after the third "/".
    EXPECT_TRUE(FieldMatchesCondition(ParseFieldCondition("field/FldAlt/EQ/a/b/c"), *f));
    EXPECT_FALSE(FieldMatchesCondition(ParseFieldCondition("field/FldAlt/EQ/a/b"), *f));
    // Another subject or operator, or an unknown property: not a condition, or no match.
    for (const char* any : {"table/FldEditTag/EQ/SELECT", "field/FldEditTag/NE/SELECT", "", "x"})
        EXPECT_FALSE(ParseFieldCondition(any).active) << any;
    EXPECT_FALSE(FieldMatchesCondition(ParseFieldCondition("field/NoSuchProp/EQ/x"), *f));

    f->SetFldEditTag("TEXT");
    f->SetFldPopupCalendar(true);
    f->SetFldValidate("NUMBER");
    f->SetFldDTFormat(4);
    // Tag, calendar and validation stay fixed while the format changes: 4 passes as a time picker,
    // 8 as neither type, 9 as a date/time picker. The type name is matched without case.
    EXPECT_TRUE(FieldPassesTypeFilter("time picker", *f));
    EXPECT_FALSE(FieldPassesTypeFilter("Date/Time Picker", *f));
    f->SetFldDTFormat(8);
    EXPECT_FALSE(FieldPassesTypeFilter("Time Picker", *f));
    EXPECT_FALSE(FieldPassesTypeFilter("Date/Time Picker", *f));
    f->SetFldDTFormat(9);
    EXPECT_TRUE(FieldPassesTypeFilter("Date/Time Picker", *f));
    f->SetFldEditTag("PASSWORD");
    EXPECT_FALSE(FieldPassesTypeFilter("Date/Time Picker", *f));
    // The field that has just failed as a date/time picker passes for this type, so the edit tag
    // does not matter here.
    EXPECT_TRUE(FieldPassesTypeFilter("Page Tools", *f));
}

TEST(ExtensionRules, ColourTextsAndStoredValues)
{
    using brimvale::platform::ColorToHtml;
    using brimvale::platform::TryHtmlToColor;
    // Colour numbers hold blue in the high byte and red in the low one, so #123456 becomes
    // 0x563412. Six hex digits after the # are required. Surrounding blanks are tolerated, while
    // the short form and the colour name are refused.
    const struct {
        const char* text;
        bool ok;
        int color;
    } colours[] = {
        {"#FF0000", true, 0x0000FF}, {"#ff0000", true, 0x0000FF}, {"#00FF00", true, 0x00FF00},
        {"#0000ff", true, 0xFF0000}, {"#123456", true, 0x563412}, {" #ABCDEF ", true, 0xEFCDAB},
        {"#F00", false, 0},          {"#GG0000", false, 0},       {"", false, 0},
        {"#1234567", false, 0},      {"red", false, 0},
    };
    for (const auto& c : colours) {
        // Starting from -1 shows that a failed call leaves the output untouched, as none of the
        // expected colours is negative.
        int color = -1;
        EXPECT_EQ(TryHtmlToColor(c.text, color), c.ok) << c.text;
        EXPECT_EQ(color, c.ok ? c.color : -1) << c.text;
    }
    EXPECT_EQ(ColorToHtml(0x0000FF), "#FF0000");
    EXPECT_EQ(ColorToHtml(0x563412), "#123456");

    // Unset stays unset, for a colour too. A colour arrives as decimal text and leaves as HTML
    // text: 255 is 0x0000FF, hence #FF0000. The other kinds pass through with their type intact.
    const struct {
        QVariant value;
        SettingType type;
        QVariant stored;
    } stored[] = {
        {QVariant(), SettingType::Text, QVariant()},
        {QVariant(), SettingType::Color, QVariant()},
        {QString("255"), SettingType::Color, QString("#FF0000")},
        {QString("0"), SettingType::Color, QString("#000000")},
        {QString("abc"), SettingType::Text, QString("abc")},
        {true, SettingType::Boolean, true},
        {false, SettingType::Boolean, false},
        {5, SettingType::Integer, 5},
        {2.5, SettingType::Float, 2.5},
        {QString("Arial"), SettingType::Font, QString("Arial")},
    };
    for (const auto& c : stored) {
        const QVariant got = ToStoredValue(c.value, c.type);
        EXPECT_EQ(got.isValid(), c.stored.isValid()) << c.value.toString().toStdString();
        EXPECT_EQ(got, c.stored) << c.value.toString().toStdString();
        if (c.stored.isValid()) {
            // Comparing two QVariants can treat numbers of different types as equal, so a 5 held
            // as a double could pass the check above. The type is therefore compared on its own.
            EXPECT_EQ(got.metaType(), c.stored.metaType()) << c.value.toString().toStdString();
        }
    }

    // Back from the engine: an empty text is unset; colour texts become colour numbers.
    EXPECT_FALSE(FromStoredValue(QString(""), "TEXT").isValid());
    EXPECT_FALSE(FromStoredValue(QVariant(), "COLOR").isValid());
    EXPECT_EQ(FromStoredValue(QString("#ff0000"), "color"), QVariant(QString("255")));
    // A colour text that cannot be parsed is handed on unchanged, without an error.
    EXPECT_EQ(FromStoredValue(QString("nonsense"), "COLOR"), QVariant(QString("nonsense")));
    EXPECT_EQ(FromStoredValue(7, "INTEGER"), QVariant(7));
    // Pure red goes back as it came.
    EXPECT_EQ(ToStoredValue(FromStoredValue(QString("#FF0000"), "COLOR"), SettingType::Color),
              QVariant(QString("#FF0000")));
}

// An empty text means unset, and a text that does not fit the type raises an error.
// FromStoredValue() is more lenient and lets a bad colour through.
TEST(ExtensionRules, ValuesInTheSettingsType)
{
    ExtensionSetting integer;
    integer.name = "Size";
    integer.type = SettingType::Integer;
    EXPECT_EQ(ToFieldValue(QString("12"), integer), QVariant(12));
    EXPECT_EQ(ToFieldValue(5.0, integer), QVariant(5));
    EXPECT_FALSE(ToFieldValue(QString(""), integer).isValid());
    EXPECT_THROW(ToFieldValue(QString("big"), integer), PlatformError);
    ExtensionSetting boolean;
    boolean.type = SettingType::Boolean;
    EXPECT_EQ(ToFieldValue(QString("true"), boolean), QVariant(true));
    EXPECT_EQ(ToFieldValue(QString("False"), boolean), QVariant(false));
    ExtensionSetting colour;
    colour.type = SettingType::Color;
    // Green alone is 0x00FF00, which is 65280 in decimal; the colour is kept as decimal text.
    EXPECT_EQ(ToFieldValue(QString("#00ff00"), colour), QVariant(QString("65280")));
    EXPECT_THROW(ToFieldValue(QString("greenish"), colour), PlatformError);
    ExtensionSetting text;
    EXPECT_FALSE(ToFieldValue(QString(""), text).isValid());
}

TEST(ExtensionRules, SettingsTextOfThePicker)
{
    auto setting = [](const char* name, SettingType type) {
        ExtensionSetting s;
        s.name = name;
        s.type = type;
        return s;
    };
    // Settings and values are matched by index, so the two lists must have the same length and
    // order. The entries "name" and "__Id" have values below, yet are left out of the text.
    const std::vector<ExtensionSetting> settings{
        setting("Wide", SettingType::Boolean), setting("Size", SettingType::Integer),
        setting("Ratio", SettingType::Float),  setting("Back", SettingType::Color),
        setting("Label", SettingType::Text),   setting("name", SettingType::Text),
        setting("__Id", SettingType::Integer), setting("Unset", SettingType::Text),
    };
    const std::vector<QVariant> values{
        true, 5, 0.5, QString("255"), QString("a\"b"), "own", QVariant(1), QVariant()};
    // The id and the name come first, then the settings in list order. 255 is written as #FF0000,
    // the quote inside the label is escaped, and the last value, being unset, becomes null rather
    // than a missing key.
    const QString text = BuildSettingsText("2", "Badge", settings, values);
    EXPECT_EQ(text, R"({"id":"2","name":"Badge","Wide":true,"Size":5,"Ratio":0.5,)"
                    R"("Back":"#FF0000","Label":"a\"b","Unset":null})");
    EXPECT_EQ(BuildSettingsText("x", "X", {}, {}), R"({"id":"x","name":"X"})");

    EXPECT_EQ(SettingsTextId(text), QString("2"));
    EXPECT_EQ(SettingsTextId(R"({"id":3})"), QString("3"));
    // Each of these lacks an id in its own way: empty, blank, not JSON, an array instead of an
    // object, and an object without the key.
    for (const char* none : {"", "  ", "not json", "[1]", R"({"name":"x"})"})
        EXPECT_FALSE(SettingsTextId(none).has_value()) << none;

    // Applied by name in any case; unknown keys and "id"/"name" are left out.
    std::vector<QVariant> applied(settings.size());
    // Filled beforehand, so that the null for Label can be seen to clear a value.
    applied[4] = QString("kept?");
    ApplySettingsText(R"({"id":"2","name":"N","wide":false,"SIZE":7,"Back":"#0000FF",)"
                      R"("Label":null,"Other":1,"Ratio":"x"})",
                      settings, applied);
    EXPECT_EQ(applied[0], QVariant(false));
    EXPECT_EQ(applied[1], QVariant(7));
    EXPECT_FALSE(applied[2].isValid()); // no number: dropped
    // Blue is the high byte: #0000FF becomes 0xFF0000, which is 16711680 in decimal.
    EXPECT_EQ(applied[3], QVariant(QString::number(0xFF0000)));
    EXPECT_FALSE(applied[4].isValid());
    // The "name" in the text belongs to the template and must not end up in the setting of the
    // same name.
    EXPECT_FALSE(applied[5].isValid());
}
