/*
 * Works in two passes over one shared AspProgram. The first flattens a page and its nested
 * includes into a single text, noting a file and line for each character; the second walks that
 * text from one script block to the next and passes the HTML and script stretches to a writer. The
 * writer adds code lines and their origins in step, which is what lets a line of the program be
 * traced back later. Trouble on the way is collected in the program's problem list, so a caller
 * has to look there before relying on the code.
 */
#include "site/AspPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace brimvale::site
{

QString SiteProblem::text() const
{
    return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason);
}

SourceLine AspProgram::originOf(int programLine) const
{
    if (programLine >= 1 && programLine <= origin.size())
        return origin[programLine - 1];
    return {includes.value(0), 0};
}

namespace
{

// The page's text with its includes expanded, each character knowing where it came from.
struct Expanded {
    QString text;
    QVector<SourceLine> where; // one per character of text
};

// The page itself is depth 0, so files down to depth 16 are read and an include inside one of
// those is refused. This limit is also what ends a file that includes itself.
constexpr int kMaxIncludeDepth = 16;

QString readUtf8(const QString& path, bool* ok)
{
    // An empty file gives empty text too, so callers must test *ok and not the text.
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

void appendText(Expanded& out, const QString& text, const QString& file, int& line)
{
    for (QChar c : text) {
        out.text += c;
        out.where.push_back({file, line});
        if (c == QLatin1Char('\n'))
            ++line;
    }
}

void expand(AspProgram& program, Expanded& out, const QString& webRoot, const QString& file,
            const QString& text, int depth)
{
    static const QRegularExpression include(
        QStringLiteral(R"re(<!--\s*#include\s+(file|virtual)\s*=\s*"([^"]*)"\s*-->)re"),
        QRegularExpression::CaseInsensitiveOption);
    // Each call counts the lines of its own file, so the count here is undisturbed by whatever a
    // nested include adds to the output.
    int line = 1;
    qsizetype pos = 0;
    auto it = include.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        appendText(out, text.mid(pos, m.capturedStart() - pos), file, line);
        pos = m.capturedEnd();
        // Taken after the text before the directive is counted, so a problem names the line where
        // the directive begins.
        const int includeLine = line;
        QString target = m.captured(2);
        target.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString relative;
        // A virtual target loses one leading slash and is taken from the web root. A file target
        // is joined to the including file's folder: "../inc/a.inc" in "shop/cart.asp" becomes
        // "inc/a.inc".
        if (m.captured(1).compare(QLatin1String("virtual"), Qt::CaseInsensitive) == 0)
            relative =
                QDir::cleanPath(target.startsWith(QLatin1Char('/')) ? target.mid(1) : target);
        else
            relative = QDir::cleanPath(QFileInfo(file).path() + QLatin1Char('/') + target);
        if (relative.startsWith(QLatin1String("./")))
            relative = relative.mid(2);
        bool ok = false;
        QString body;
        // After cleanPath a ".." can remain only at the front, where the path climbs above the
        // root: "../../x.inc" in "shop/cart.asp" becomes "../x.inc". A refused include adds a
        // problem and no text, and the scan goes on.
        if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
            program.problems.push_back(
                {file, includeLine, QStringLiteral("include outside the site: ") + target});
        else if (depth >= kMaxIncludeDepth)
            program.problems.push_back(
                {file, includeLine, QStringLiteral("includes nested too deep: ") + target});
        else if (body = readUtf8(QDir(webRoot).filePath(relative), &ok); !ok)
            program.problems.push_back(
                {file, includeLine, QStringLiteral("include file not found: ") + target});
        else {
            // A file is listed once but expanded at every place that names it.
            if (!program.includes.contains(relative))
                program.includes << relative;
            expand(program, out, webRoot, relative, body, depth + 1);
        }
        // The directive's own text may span lines.
        line += int(m.captured(0).count(QLatin1Char('\n')));
    }
    appendText(out, text.mid(pos), file, line);
}

// Builds the program line by line.
class ProgramWriter
{
public:
    explicit ProgramWriter(AspProgram& p) : m_p(p) {}

    // The code passed in must hold no "\n" of its own, or every later entry of origin would be one
    // line off.
    void line(const QString& code, const SourceLine& from)
    {
        m_p.code += code;
        m_p.code += QLatin1Char('\n');
        m_p.origin.push_back(from);
    }

    // HTML text: one Response.Write per source line, keeping the line ends.
    void html(const Expanded& e, qsizetype start, qsizetype end)
    {
        qsizetype i = start;
        while (i < end) {
            qsizetype j = i;
            while (j < end && e.text[j] != QLatin1Char('\n'))
                ++j;
            const bool newline = j < end;
            QString piece = e.text.mid(i, j - i);
            QString expr;
            if (!piece.isEmpty()) {
                // The carriage return is taken off before quoting so that it can follow as a
                // constant: "Hi\r\n" becomes Response.Write "Hi" & vbCr & vbLf.
                bool cr = piece.endsWith(QLatin1Char('\r'));
                if (cr)
                    piece.chop(1);
                expr = quote(piece);
                if (cr)
                    expr += QStringLiteral(" & vbCr");
            }
            if (newline)
                expr += expr.isEmpty() ? QStringLiteral("vbLf") : QStringLiteral(" & vbLf");
            if (!expr.isEmpty())
                line(QStringLiteral("Response.Write ") + expr, e.where[i]);
            i = newline ? j + 1 : j;
        }
    }

    // Script text: its lines as they stand.
    void code(const Expanded& e, qsizetype start, qsizetype end, const QString& prefix = {},
              const QString& suffix = {})
    {
        const QStringList lines = e.text.mid(start, end - start).split(QLatin1Char('\n'));
        qsizetype at = start;
        for (int k = 0; k < lines.size(); ++k) {
            QString text = lines[k];
            if (text.endsWith(QLatin1Char('\r')))
                text.chop(1);
            // Prefix and suffix meet on the same line when the block has only one: "<%= x %>"
            // becomes Response.Write ( x ).
            if (k == 0)
                text.prepend(prefix);
            if (k == lines.size() - 1)
                text += suffix;
            const SourceLine from = at < e.where.size() ? e.where[at] : e.where.value(end - 1);
            line(text, from);
            // Advances by the untouched line plus its "\n"; the edited text has lost its "\r" or
            // gained a prefix, and its length would drift from the positions in e.where.
            at += lines[k].size() + 1;
        }
    }

    // Makes a VBScript string expression. Quotes are doubled, and control characters other than
    // tab leave the literal: a, character 1, b becomes "a" & Chr(1) & "b". This keeps each literal
    // on one program line.
    static QString quote(const QString& s)
    {
        QString out = QStringLiteral("\"");
        for (QChar c : s) {
            if (c == QLatin1Char('"'))
                out += QStringLiteral("\"\"");
            else if (c.unicode() < 32 && c != QLatin1Char('\t'))
                out += QStringLiteral("\" & Chr(%1) & \"").arg(c.unicode());
            else
                out += c;
        }
        out += QLatin1Char('"');
        return out;
    }

private:
    AspProgram& m_p;
};

AspProgram convert(const QString& webRoot, const QString& page, const QString& text)
{
    AspProgram program;
    program.webRoot = webRoot;
    // The page must go in before any include, because originOf falls back to the first entry.
    program.includes << page;
    Expanded e;
    // Includes are expanded before any script block is looked for, so a block may open in one file
    // and close in another.
    expand(program, e, webRoot, page, text, 0);
    ProgramWriter w(program);
    qsizetype pos = 0;
    const QString& t = e.text;
    // Stays true through "<%@" blocks, so blank text between leading directives is dropped as
    // well.
    bool first = true;
    while (pos < t.size()) {
        const qsizetype open = t.indexOf(QStringLiteral("<%"), pos);
        if (open < 0) {
            w.html(e, pos, t.size());
            break;
        }
        // Blank text before the first script block (after the directive) writes nothing that
        // matters, and Option Explicit must come first.
        if (!first || !t.mid(pos, open - pos).trimmed().isEmpty())
            w.html(e, pos, open);
        // The first "%>" closes the block, even one within a VBScript string or comment. Starting
        // two characters on keeps the "%" of "<%" from being taken as part of the close in "<%>".
        qsizetype close = t.indexOf(QStringLiteral("%>"), open + 2);
        if (close < 0) {
            // The problem points at the opening mark. Conversion stops here, keeping the lines
            // already written and leaving out the rest of the text.
            program.problems.push_back({e.where[open].file, e.where[open].line,
                                        QStringLiteral("\"<%\" without its \"%>\"")});
            break;
        }
        const QChar kind = open + 2 < t.size() ? t[open + 2] : QChar();
        if (kind == QLatin1Char('@')) {
            // A directive: what the server reads itself.
        } else if (kind == QLatin1Char('=')) {
            w.code(e, open + 3, close, QStringLiteral("Response.Write ("), QStringLiteral(")"));
        } else {
            const QString body = t.mid(open + 2, close - open - 2);
            if (first &&
                body.trimmed().startsWith(QLatin1String("Option Explicit"), Qt::CaseInsensitive))
                program.optionExplicit = true;
            w.code(e, open + 2, close);
        }
        if (kind != QLatin1Char('@'))
            first = false;
        pos = close + 2;
    }
    return program;
}

} // namespace

AspProgram ReadAspPage(const QString& webRoot, const QString& page)
{
    bool ok = false;
    const QString text = readUtf8(QDir(webRoot).filePath(page), &ok);
    if (!ok) {
        AspProgram p;
        p.includes << page;
        p.problems.push_back({page, 0, QStringLiteral("the page cannot be read")});
        return p;
    }
    return convert(webRoot, page, text);
}

// The page need not exist on disk, but its name still decides the folder in which its file
// includes are sought.
AspProgram ConvertAspText(const QString& webRoot, const QString& page, const QString& text)
{
    return convert(webRoot, page, text);
}

} // namespace brimvale::site
