#pragma once

#include <Qsci/qscilexercustom.h>

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace brimvale::appearance
{

// The styles of the "VB" scheme: server-side VBScript.
enum class VBStyle { Default = 0, Comment = 1, Keyword = 2, String = 3, Number = 4 };

// One coloured run of a text, in bytes of its UTF-8 form (the positions the editor styles).
struct VBToken {
    int start = 0;
    int length = 0;
    VBStyle style = VBStyle::Default;
    bool operator==(const VBToken&) const = default;
};

// Whether a word is a VBScript keyword (without regard to case).
bool IsVBScriptKeyword(QByteArrayView word);

// The comments, keywords, strings and numbers of VBScript text, in order; everything between
// them is of the default style. A comment runs from "'" or a "Rem" statement to the end of its
// line; a string from '"' to the next lone '"' ("" stands for one quote), or to the end of its
// line when it is not closed; numbers are decimal (with a fraction and an exponent), "&H" hex
// and "&O" octal. Nothing runs over a line's end, so a line can be styled on its own.
std::vector<VBToken> TokenizeVBScript(QByteArrayView text);

// The editor's lexer for the "VB" scheme, over TokenizeVBScript.
class TVBScriptLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    explicit TVBScriptLexer(QObject* parent = nullptr);

    const char* language() const override { return "VB"; }
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    void styleText(int start, int end) override;
};

} // namespace brimvale::appearance
