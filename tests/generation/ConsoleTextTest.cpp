/*
 * Checks how raw console output becomes display lines. ParseConsoleLine takes one piece of text
 * and yields its progress, its cleaned text and its error flag; CopyDataText reads a UTF-16 buffer
 * with a length in bytes; LineSplitter turns blocks of bytes into whole lines. The splitter keeps
 * state between Feed calls, so its test depends on the order of the blocks.
 */
#include "generation/ConsoleText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace brimvale::generation;

namespace
{

const QString Esc = QString(QChar(0x1b));

// Marker("45") gives ESC[32m45%ESC[0m, a percentage wrapped in a colour code and a reset.
QString Marker(const QString& number)
{
    return Esc + "[32m" + number + "%" + Esc + "[0m";
}

} // namespace

TEST(ConsoleLineTest, ProgressMarkerMovesTheBarAndLeavesTheText)
{
    const ConsoleLine only = ParseConsoleLine(Marker("45"), TFontType::ftNormal);
    EXPECT_EQ(only.progress, 45);
    EXPECT_TRUE(only.text.isEmpty());

    const ConsoleLine building = ParseConsoleLine("Building " + Marker("45"), TFontType::ftNormal);
    EXPECT_EQ(building.progress, 45);
    EXPECT_EQ(building.text, "Building");

    EXPECT_EQ(ParseConsoleLine(Marker("100"), TFontType::ftNormal).progress, 100);
    // Eleven digits don't fit a 32-bit integer, yet the result has to be 100 and not a wrapped
    // number or -1.
    EXPECT_EQ(ParseConsoleLine(Marker("99999999999"), TFontType::ftNormal).progress, 100);
    // -1 means that the line has no marker, which keeps it apart from a real 0 percent.
    EXPECT_EQ(ParseConsoleLine("plain", TFontType::ftNormal).progress, -1);
}

TEST(ConsoleLineTest, ColourCodesAndControlCharactersGo)
{
    const ConsoleLine line =
        ParseConsoleLine("\t " + Esc + "[33mwarn" + Esc + "[0m\x01 ", TFontType::ftNormal);
    EXPECT_EQ(line.text, "warn");
    EXPECT_FALSE(line.error);
    // The line break inside the text stays, while the indentation after it goes.
    EXPECT_EQ(ParseConsoleLine("a\r\n    b", TFontType::ftNormal).text, "a\r\nb");
    EXPECT_TRUE(ParseConsoleLine(" \t\r\n", TFontType::ftNormal).text.isEmpty());
}

TEST(ConsoleLineTest, ErrorLinesByKindAndByExpression)
{
    struct Case {
        const char* text;
        bool error;
    };
    // The negative cases mark the limits: "Error:" needs a blank after it, "Errors:" is another
    // word, and a script position counts only with both line and column, as in a.js:1:2 but not
    // file.js:10.
    const Case cases[] = {
        {"TypeError: x is not a function", true},
        {"[SyntaxError] bad", true},
        {"URIError", true},
        {"    at run (/tmp/gen/brimvale.js:10:5)", true},
        {"at /tmp/a.js:1:2", true},
        {"page.cs(3,4): error CS1002: ; expected", true},
        {"Error: template missing", true},
        {"Errors: 0", false},
        {"Error:missing blank", false},
        {"Writing list.asp", false},
        {"see file.js:10", false},
    };
    for (const Case& c : cases) {
        const ConsoleLine line = ParseConsoleLine(c.text, TFontType::ftNormal);
        EXPECT_EQ(line.error, c.error) << c.text;
        EXPECT_EQ(line.text, QString(c.text).trimmed()) << c.text;
    }
    const ConsoleLine forced = ParseConsoleLine("disk full", TFontType::ftError);
    EXPECT_EQ(forced.text, "Error: disk full");
    EXPECT_TRUE(forced.error);
    const ConsoleLine success = ParseConsoleLine("Done", TFontType::ftSuccess);
    EXPECT_EQ(success.text, "Done");
    EXPECT_FALSE(success.error);
}

TEST(ConsoleLineTest, CopyDataStopsAtNulOrAtTheByteCount)
{
    const char16_t data[] = {u'a', u'b', u'\0', u'c'};
    // 8 bytes are four units, but the NUL at index 2 ends the text before the c.
    EXPECT_EQ(CopyDataText(data, 8), "ab");
    const char16_t full[] = {u'x', u'y', u'z'};
    EXPECT_EQ(CopyDataText(full, 5), "xy"); // 5 bytes: two whole units
    EXPECT_EQ(CopyDataText(nullptr, 8), "");
}

TEST(LineSplitterTest, BlocksSplitAnywhere)
{
    // "é" (C3 A9) and a CR LF pair each split across two blocks, a lone CR, an empty line.
    LineSplitter splitter;
    QStringList lines;
    lines += splitter.Feed("caf\xc3");
    // The blank after \xa9 also ends the hex escape, which would otherwise take in any hex digits
    // that followed.
    lines += splitter.Feed("\xa9 one\r");
    // The leading LF completes the CR of the block before, so it adds no empty line; the one empty
    // line comes from the two LFs after "three".
    lines += splitter.Feed("\ntwo\rthree\n\nfour");
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("café one"), "two", "three", ""}));
    // "four" has no line end, so only Finish hands it out, and a second call has nothing left.
    EXPECT_EQ(splitter.Finish(), "four");
    EXPECT_EQ(splitter.Finish(), "");
}
