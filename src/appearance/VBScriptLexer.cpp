/*
 * Splits VBScript text into coloured runs and hands them to a QScintilla editor. TokenizeVBScript
 * works on bytes alone and reports only comments, keywords, strings and numbers, leaving gaps for
 * everything else. TVBScriptLexer::styleText widens the requested range back to a line start,
 * tokenizes it and fills the gaps with the default style. That works because no token crosses a
 * line end, so no state has to be carried from one line to the next.
 */
#include "appearance/VBScriptLexer.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QSet>

#include <algorithm>

namespace brimvale::appearance
{

namespace
{

const QSet<QByteArray>& Keywords()
{
    // Entries must be in lower case, because IsVBScriptKeyword lowers the word before looking it
    // up.
    static const QSet<QByteArray> words = {
        "and",      "as",       "boolean",  "byref",    "byte",    "byval", "call",   "case",
        "class",    "const",    "currency", "default",  "dim",     "do",    "double", "each",
        "else",     "elseif",   "empty",    "end",      "eqv",     "erase", "error",  "exit",
        "explicit", "false",    "for",      "function", "get",     "goto",  "if",     "imp",
        "in",       "integer",  "is",       "let",      "like",    "long",  "loop",   "me",
        "mod",      "new",      "next",     "not",      "nothing", "null",  "on",     "option",
        "or",       "preserve", "private",  "property", "public",  "redim", "rem",    "resume",
        "select",   "set",      "step",     "stop",     "sub",     "then",  "to",     "true",
        "until",    "variant",  "wend",     "while",    "with",    "xor"};
    return words;
}

// Bytes from 0x80 up belong to UTF-8 sequences, so a word with accented letters stays in one
// piece. The cast is needed because char may be signed, and such bytes would then compare as
// negative.
bool IsWordStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsWordChar(char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

bool IsVBScriptKeyword(QByteArrayView word)
{
    return !word.isEmpty() && Keywords().contains(word.toByteArray().toLower());
}

// Each branch moves i forward by at least one byte, so the loop ends on any input. The tokens come
// out in ascending order without overlap, which styleText relies on.
std::vector<VBToken> TokenizeVBScript(QByteArrayView text)
{
    std::vector<VBToken> tokens;
    const qsizetype n = text.size();
    // Stops on the line break itself, which therefore stays outside the comment.
    const auto toLineEnd = [&](qsizetype i) {
        while (i < n && !IsLineEnd(text[i]))
            ++i;
        return i;
    };
    qsizetype i = 0;
    while (i < n) {
        const char c = text[i];
        const qsizetype start = i;
        if (c == '\'') {
            i = toLineEnd(i);
            tokens.push_back({int(start), int(i - start), VBStyle::Comment});
        } else if (c == '"') {
            ++i;
            while (i < n && !IsLineEnd(text[i])) {
                if (text[i] == '"') {
                    // A doubled quote is skipped as a pair. In "a""b" the quotes at 2 and 3 are
                    // passed together and the one at 5 closes the string, giving a single token of
                    // length 6.
                    if (i + 1 < n && text[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.push_back({int(start), int(i - start), VBStyle::String});
        } else if (IsWordStart(c)) {
            // Taking the whole word first keeps "format" from matching "for" and the digits of
            // "x12" from becoming a number.
            while (i < n && IsWordChar(text[i]))
                ++i;
            const QByteArrayView word = text.sliced(start, i - start);
            // Tested before the keywords, since "rem" is in that set too and would otherwise
            // colour only the word and not the rest of its line.
            if (word.compare("rem", Qt::CaseInsensitive) == 0) {
                i = toLineEnd(i);
                tokens.push_back({int(start), int(i - start), VBStyle::Comment});
            } else if (IsVBScriptKeyword(word)) {
                tokens.push_back({int(start), int(i - start), VBStyle::Keyword});
            }
        } else if (c == '&' && i + 1 < n && (text[i + 1] == 'H' || text[i + 1] == 'h') &&
                   i + 2 < n && IsHexDigit(text[i + 2])) {
            // The condition asked for a hex digit after the H, so a plain "&" operator before a
            // name such as Height is not taken for a number. "&H1F&" is one token of five bytes.
            i += 2;
            while (i < n && IsHexDigit(text[i]))
                ++i;
            if (i < n && text[i] == '&') // the optional long-number mark
                ++i;
            tokens.push_back({int(start), int(i - start), VBStyle::Number});
        } else if (c == '&' && i + 2 < n && (text[i + 1] == 'O' || text[i + 1] == 'o') &&
                   text[i + 2] >= '0' && text[i + 2] <= '7') {
            i += 2;
            // Stops at the first digit above 7: "&O18" gives "&O1", and the 8 then starts a
            // decimal number.
            while (i < n && text[i] >= '0' && text[i] <= '7')
                ++i;
            tokens.push_back({int(start), int(i - start), VBStyle::Number});
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(text[i + 1]))) {
            // Matches nothing for a number such as ".5", whose digits are taken after the point.
            while (i < n && IsDigit(text[i]))
                ++i;
            if (i < n && text[i] == '.') {
                ++i;
                while (i < n && IsDigit(text[i]))
                    ++i;
            }
            // The exponent counts only when a digit follows, directly or after a sign. "1.5E-3" is
            // one token of six bytes, while "2em" gives the number 2 and then a word.
            if (i + 1 < n && (text[i] == 'E' || text[i] == 'e') &&
                (IsDigit(text[i + 1]) || ((text[i + 1] == '+' || text[i + 1] == '-') && i + 2 < n &&
                                          IsDigit(text[i + 2])))) {
                i += 2;
                while (i < n && IsDigit(text[i]))
                    ++i;
            }
            tokens.push_back({int(start), int(i - start), VBStyle::Number});
        } else {
            // Operators, blanks and line ends produce no token.
            ++i;
        }
    }
    return tokens;
}

TVBScriptLexer::TVBScriptLexer(QObject* parent) : QsciLexerCustom(parent) {}

QString TVBScriptLexer::description(int style) const
{
    switch (VBStyle(style)) {
    case VBStyle::Default:
        return QStringLiteral("Default");
    case VBStyle::Comment:
        return QStringLiteral("Comment");
    case VBStyle::Keyword:
        return QStringLiteral("Keyword");
    case VBStyle::String:
        return QStringLiteral("String");
    case VBStyle::Number:
        return QStringLiteral("Number");
    }
    // An empty description tells QScintilla that the style number is not in use.
    return QString();
}

QColor TVBScriptLexer::defaultColor(int style) const
{
    switch (VBStyle(style)) {
    case VBStyle::Comment:
        return QColor(0x00, 0x80, 0x00);
    case VBStyle::Keyword:
        return QColor(0x00, 0x00, 0xff);
    case VBStyle::String:
        return QColor(0x80, 0x00, 0x00);
    case VBStyle::Number:
        return QColor(0x80, 0x00, 0x80);
    case VBStyle::Default:
        break;
    }
    return QsciLexerCustom::defaultColor(style);
}

void TVBScriptLexer::styleText(int start, int end)
{
    QsciScintilla* sci = editor();
    // The lexer has no editor until it is attached to one.
    if (!sci || end <= start)
        return;
    // From the start of the line: a run never crosses a line's end.
    const long line = sci->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    // The requested start may lie inside a string or comment, which can only be recognised from
    // its beginning.
    const int from = int(sci->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    const QByteArray bytes = sci->bytes(from, end);
    // bytes() ends with a terminating zero of its own.
    const QByteArrayView text(bytes.constData(), std::min<qsizetype>(bytes.size(), end - from));
    startStyling(from);
    // Counts the bytes styled so far. Each setStyling call continues where the last one ended, so
    // gaps must be styled too: "x = 5" takes four default bytes and then one number byte.
    int at = 0;
    for (const VBToken& token : TokenizeVBScript(text)) {
        if (token.start > at)
            setStyling(token.start - at, int(VBStyle::Default));
        setStyling(token.length, int(token.style));
        at = token.start + token.length;
    }
    if (text.size() > at)
        setStyling(int(text.size() - at), int(VBStyle::Default));
}

} // namespace brimvale::appearance
