// The "VB" scheme of the code editors: the runs of comments, keywords, strings and numbers in
// VBScript text, and the styles an editor shows with the lexer.

#include "appearance/VBScriptLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace brimvale::appearance;

namespace
{

// The text with each coloured run marked by its style's letter (c, k, s, n), the rest as '.'.
QByteArray Marks(const QByteArray& text)
{
    QByteArray marks(text.size(), '.');
    for (const VBToken& t : TokenizeVBScript(text)) {
        const char letter = " cksn"[int(t.style)];
        for (int i = t.start; i < t.start + t.length; ++i)
            marks[i] = letter;
    }
    return marks;
}

} // namespace

TEST(VBScriptLexer, RunsOfEveryKind)
{
    struct Case {
        const char* text;
        const char* marks;
    };
    const Case cases[] = {
        // Keywords without regard to case, names that only contain one are not keywords.
        {"Dim x: If x Then END if", "kkk....kk...kkkk.kkk.kk"},
        {"Ending = Subtotal", "................."},
        // Comments: an apostrophe anywhere, Rem as a statement; both stop at the line's end.
        {"x = 1 ' note \"q\"\ny", "....n.cccccccccc.."},
        {"REM all of it\nRemark = 2", "ccccccccccccc..........n"},
        // Strings: "" is a quote inside, an open string stops at the line's end, a quote in a
        // comment starts none.
        {"s = \"a \"\"b\"\" c\" & d", "....sssssssssss...."},
        {"s = \"open\nDim", "....sssss.kkk"},
        // Numbers: decimal, fraction, exponent, hex and octal; digits in a name are not one.
        {"n = 12 + 3.5 + .25 + 1E-3 + &HFF& + &o17", "....nn...nnn...nnn...nnnn...nnnnn...nnnn"},
        {"x1 = a2b & &H", "............."},
        // Multi-byte text stays in its bytes, uncoloured.
        {"t = \"\xc3\xa9\" ' \xc3\xa9", "....ssss.cccc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Marks(c.text), QByteArray(c.marks)) << c.text;

    EXPECT_TRUE(IsVBScriptKeyword("ReDim"));
    EXPECT_TRUE(IsVBScriptKeyword("nothing"));
    EXPECT_FALSE(IsVBScriptKeyword("Response"));
    EXPECT_FALSE(IsVBScriptKeyword(""));
}

TEST(VBScriptLexer, TheEditorShowsTheStylesOfTheScheme)
{
    QsciScintilla editor;
    auto* lexer = new TVBScriptLexer(&editor);
    editor.setLexer(lexer);
    EXPECT_STREQ(editor.lexer()->language(), "VB");
    editor.setText("Sub A()\r\n  x = \"t\" ' c\r\nEnd Sub");
    // The editor styles what it shows; asking for the whole text styles all of it.
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    const auto styleAt = [&](int pos) {
        return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
    };
    EXPECT_EQ(styleAt(0), int(VBStyle::Keyword));  // Sub
    EXPECT_EQ(styleAt(4), int(VBStyle::Default));  // A
    EXPECT_EQ(styleAt(15), int(VBStyle::String));  // "t"
    EXPECT_EQ(styleAt(20), int(VBStyle::Comment)); // ' c
    EXPECT_EQ(styleAt(24), int(VBStyle::Keyword)); // End
    EXPECT_NE(lexer->color(int(VBStyle::Keyword)), lexer->color(int(VBStyle::Default)));
    EXPECT_EQ(lexer->description(int(VBStyle::Number)), "Number");

    // An edit in the middle of a line restyles it from the line's start.
    editor.insertAt("Dim ", 1, 2);
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    EXPECT_EQ(styleAt(11), int(VBStyle::Keyword)); // Dim
    EXPECT_EQ(styleAt(19), int(VBStyle::String));
}
