/*
 * Follows a theme definition from its XML to the text that reaches the stylesheet. The XML goes
 * through a temporary file into definition rows, which become a ThemeRows model; values are then
 * set and read as text, or put in place of the placeholders in a stylesheet. Tests that change a
 * row build a new model for it, because setting a text can also change the row's editor.
 */
#include "appearance/ThemeRows.h"
#include "appearance/ThemeEditorDefinition.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brimvale::appearance;

namespace
{

// The rows are declared outside the try block, so those added before an exception are still
// returned. With threw left null, a failed load shows only as missing rows.
std::vector<ThemeEditorRow> Definition(const QByteArray& xml, bool* threw = nullptr)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("theme.xml"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    // Closing writes the buffered text to disk before the loader opens the file by name.
    file.close();
    std::vector<ThemeEditorRow> rows;
    try {
        LoadThemeEditorRows(file.fileName(), rows);
        if (threw)
            *threw = false;
    } catch (const brimvale::platform::PlatformError&) {
        if (threw)
            *threw = true;
    }
    return rows;
}

ThemeRows Rows()
{
    // The ids and types cover the special cases: types in mixed case, a list of options that
    // outweighs the type COLOR, an id that repeats the first one in other letter case, and a style
    // without a type.
    return ThemeRows(BuildThemeRows(Definition(R"(<hv-theme><category name="Page">
      <style name="Text" id="ThemeTextColor" type="color"/>
      <style name="Size" id="ThemeSize" type="INTEGER" min="8" max="40"/>
      <style name="Skin" id="ThemeSkin" type="COLOR" options="none &quot;skin blue&quot;,red"/>
      <style name="Rounded" id="ThemeRounded" type="BOOLEAN"/>
      <style name="Width" id="ThemeWidth" type="Float"/>
      <style name="Font" id="ThemeHeaderFont" type="FONT"/>
      <style name="Again" id="THEMETEXTCOLOR" type="INTEGER"/>
      <style name="Logo" id="ThemeLogo"/>
    </category></hv-theme>)")));
}

} // namespace

TEST(ThemeRowsTest, RowsTakeTheirEditorFromTypeAndOptions)
{
    const ThemeRows rows = Rows();
    ASSERT_EQ(rows.Rows().size(), 8u); // the category and seven rows, the duplicate id skipped
    EXPECT_TRUE(rows.Rows()[0].category);
    const QMap<QString, ThemeRowEditor> editors = {
        {"ThemeTextColor", ThemeRowEditor::Color}, {"ThemeSize", ThemeRowEditor::Integer},
        {"ThemeSkin", ThemeRowEditor::List},       {"ThemeRounded", ThemeRowEditor::Boolean},
        {"ThemeWidth", ThemeRowEditor::Float},     {"ThemeHeaderFont", ThemeRowEditor::Font},
        {"ThemeLogo", ThemeRowEditor::Text}};
    for (auto it = editors.begin(); it != editors.end(); ++it) {
        const ThemeRow* row = rows.Find(it.key().toLower());
        ASSERT_NE(row, nullptr) << it.key().toStdString();
        EXPECT_EQ(row->editor, it.value()) << it.key().toStdString();
        // ThemeSkin has the type COLOR too, but its options make it a list, so it is no colour
        // row.
        EXPECT_EQ(row->colorRow, it.key() == "ThemeTextColor") << it.key().toStdString();
    }
    // Spaces and commas both separate the options, while quotes keep "skin blue" together as one
    // item.
    EXPECT_EQ(rows.Find("ThemeSkin")->items, (QStringList{"none", "skin blue", "red"}));
    EXPECT_TRUE(rows.Find("ThemeSize")->hasMin);
    EXPECT_EQ(rows.Find("ThemeSize")->max, 40);
    EXPECT_FALSE(rows.Find("ThemeWidth")->hasMax);
}

TEST(ThemeRowsTest, BadDefinitionsStopTheBuildKeepingTheRowsBefore)
{
    struct Case {
        const char* xml;
        size_t rowsKept;
    };
    // The count includes the category row. In the first case it and ThemeA are kept before the id
    // that starts with a digit; a space in an id or a min that is no number leaves the category
    // alone. XML that is cut off gives no rows at all, not even the category already opened.
    const Case cases[] = {
        {R"(<hv-theme><category name="A"><style id="ThemeA"/><style id="9lives"/></category>
            </hv-theme>)",
         2},
        {R"(<hv-theme><category name="A"><style id="Theme A"/></category></hv-theme>)", 1},
        {R"(<hv-theme><category name="A"><style id="ThemeB" type="INTEGER" min="low"/>
            </category></hv-theme>)",
         1},
        {R"(<hv-theme><category name="A">)", 0},
    };
    for (const Case& c : cases) {
        bool threw = false;
        EXPECT_EQ(Definition(c.xml, &threw).size(), c.rowsKept) << c.xml;
        EXPECT_TRUE(threw) << c.xml;
    }
}

TEST(ThemeRowsTest, TextInTextOut)
{
    struct Case {
        const char* row;
        const char* text;
        const char* readBack;
        ThemeRowEditor editor;
    };
    // Colours are trimmed, lower-cased and widened, so #abc becomes #aabbcc. Other text turns a
    // colour row into a text row, but an empty text leaves it a colour. The logo row keeps #abc,
    // as only colour rows read it as a colour.
    const Case cases[] = {
        {"ThemeTextColor", "#abc", "#aabbcc", ThemeRowEditor::Color},
        {"ThemeTextColor", "  #FF8800 ", "#ff8800", ThemeRowEditor::Color},
        {"ThemeTextColor", "transparent", "transparent", ThemeRowEditor::Text},
        // Word characters that are no hexadecimal digits keep the text as written.
        {"ThemeTextColor", "#abz", "#abz", ThemeRowEditor::Text},
        {"ThemeTextColor", "", "", ThemeRowEditor::Color},
        {"ThemeSize", " 12 ", "12", ThemeRowEditor::Integer},
        {"ThemeLogo", "#abc", "#abc", ThemeRowEditor::Text},
    };
    for (const Case& c : cases) {
        ThemeRows rows = Rows();
        ThemeRow* row = rows.Find(c.row);
        SetThemeRowText(row, "#123456"); // a value before, so that clearing shows
        SetThemeRowText(row, c.text);
        EXPECT_EQ(GetThemeRowValue(row), c.readBack) << c.row << " " << c.text;
        EXPECT_EQ(row->editor, c.editor) << c.row << " " << c.text;
    }
    // A colour row that held text becomes a colour again.
    ThemeRows rows = Rows();
    ThemeRow* color = rows.Find("ThemeTextColor");
    SetThemeRowText(color, "inherit");
    SetThemeRowText(color, "#000");
    EXPECT_EQ(color->editor, ThemeRowEditor::Color);
    EXPECT_EQ(color->value.toInt(), 0);
    // A null row reads as empty text, and setting a text on it is ignored.
    EXPECT_EQ(GetThemeRowValue(nullptr), "");
    SetThemeRowText(nullptr, "#fff");
}

TEST(ThemeRowsTest, PlaceholdersAreFilledFromTheProject)
{
    const ThemeRows rows = Rows();
    QMap<QString, QVariant> settings = {{"ThemeTextColor", ""},
                                        {"ThemeLogo", "logo.png"},
                                        {"themeAccent", "#ff0000"},
                                        {"Width", 12},
                                        {"ThemeSize", "4278190335"}};
    ThemeVariableSource source;
    source.rows = &rows;
    // The source points to the rows and reads the settings through a reference, so both must
    // outlive it, and a setting changed later is seen without building it again. An unknown name
    // gives an invalid QVariant, which is filled in as empty text.
    source.setting = [&settings](const QString& name) { return settings.value(name); };

    struct Case {
        const char* fontName;
        const char* fontSize;
        const char* text;
        const char* result;
    };
    // Font names are split at commas alone, so " Verdana" keeps its space; an empty name in the
    // middle stays as "", one at the end is dropped. The size 12.5 is no whole number and comes
    // out as 14, not rounded. Braces around anything but word characters are left as they are.
    const Case cases[] = {
        // An empty colour of a row is "inherit"; without a row it is empty.
        {"", "", "a: {ThemeTextColor}; b: {ThemeOtherColor};", "a: inherit; b: ;"},
        {"", "", "{ThemeLogo} {themeAccent} {Width} {Unknown}", "logo.png #ff0000 12 "},
        {"", "", "{ThemeTextColor}{ThemeTextColor}", "inheritinherit"},
        {"", "", "{a b} {ThemeLogo-x} {}", "{a b} {ThemeLogo-x} {}"},
        {"Arial, Verdana", "12", "{ThemeBaseFontFamily} {ThemeBaseFontSize}",
         "\"Arial\", \" Verdana\" 12"},
        {"Arial,,Serif,", "12.5", "{ThemeBaseFontFamily} {ThemeBaseFontSize}",
         "\"Arial\", \"\", \"Serif\" 14"},
        {"  ", "", "{ThemeBaseFontFamily}", "$font-family-sans-serif"},
        // A font name stays inside its quotes: no quote, backslash, interpolation or line
        // break of its own reaches the stylesheet.
        {"Ar\"ial\\,x#{1+1}\n} body{", "12", "{ThemeBaseFontFamily}",
         R"("Ar\"ial\\", "x\#{1+1}} body{")"},
    };
    for (const Case& c : cases) {
        source.fontName = c.fontName;
        source.fontSize = c.fontSize;
        EXPECT_EQ(ReplaceThemeVariables(c.text, source), c.result) << c.text;
    }
    // A colour row's setting holding an integer is shown as its colour text (blue in the high
    // byte).
    settings["ThemeTextColor"] = 0x00ff8000;
    // 0x00ff8000 holds blue ff, green 80 and red 00, which gives #0080ff.
    EXPECT_EQ(ReplaceThemeVariables("{ThemeTextColor}", source), "#0080ff");
}
