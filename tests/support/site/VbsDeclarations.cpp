/*
 * Checks a page's VBScript for names declared twice in one scope and for shared hv_ names that
 * nothing in the program declares, and rewrites class declarations of several names into one per
 * name. The checker walks the code line by line, cuts lines into statements, notes the names they
 * use and keeps a stack of scopes for what they declare. Uses are compared with declarations after
 * the last line. The set of shared names is an input: SharedRoutines gathers it from disk in the
 * lower-case form the checker looks up, and keeps its results in a cache guarded by a mutex.
 */
#include "site/VbsDeclarations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace brimvale::site
{
namespace
{

// One statement of a line: its text without strings and comments, and where it starts in the
// line.
struct Statement {
    QString text;
    // Offsets into the line as written, not into text, which is shorter once strings are emptied.
    // The end is the index of the closing ":" or the line's length, so the last statement's range
    // takes in a trailing comment.
    qsizetype start = 0;
    qsizetype end = 0;
};

// Splits a line at ":" outside strings; strings become "" and a comment ends the line.
QVector<Statement> statements(const QString& line)
{
    QVector<Statement> out;
    Statement cur;
    bool inString = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inString) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside a string is an escaped quote: skipping its second half
                // keeps the string open, so a ":" or an apostrophe further on in it does not split
                // or end the line.
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
                    ++i;
                else {
                    inString = false;
                    cur.text += QLatin1Char('"');
                }
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
            cur.text += QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('\''))
            break;
        if (c == QLatin1Char(':')) {
            cur.end = i;
            out.push_back(cur);
            cur = Statement();
            cur.start = i + 1;
            continue;
        }
        cur.text += c;
    }
    cur.end = line.size();
    out.push_back(cur);
    for (auto& s : out) {
        // The word must be followed by a space or the end, so a name such as "remark" is left
        // alone. The entry stays in the list with empty text, which statement() ignores.
        static const QRegularExpression rem(QStringLiteral(R"(^\s*rem(\s|$))"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (rem.match(s.text).hasMatch())
            s.text.clear();
    }
    return out;
}

// The names of a declaration list: "a, b(3), c" gives a, b, c.
QStringList declaredNames(const QString& list)
{
    QStringList names;
    int depth = 0;
    QString cur;
    // Keeps the first word of what was gathered. Bounds never reach cur, because text inside
    // parentheses is skipped, and so a comma in "b(3, 4)" does not start a new name.
    auto flush = [&] {
        const QString n = cur.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!n.isEmpty())
            names << n;
        cur.clear();
    };
    for (QChar c : list) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0)
            flush();
        else if (depth == 0)
            cur += c;
    }
    flush();
    return names;
}

// The names of a constant list: "A = 1, B = 2" gives A and B. A piece without "=" is dropped, so
// the tail of a value with a comma in it, as in "A = F(1, 2)", is not taken for a name.
QStringList constNames(const QString& list)
{
    QStringList names;
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QString n = part.section(QLatin1Char('='), 0, 0).trimmed();
        if (!n.isEmpty() && part.contains(QLatin1Char('=')))
            names << n;
    }
    return names;
}

// One level of declarations. Names clash only within the same level, so a procedure may reuse a
// global name for a local variable.
struct Scope {
    enum Kind { Global, Class, Procedure } kind = Global;
    // name (lower case) -> what declared it: "variable", "procedure", "property"
    QHash<QString, QString> names;
};

// Holds the state of one pass over one program. It keeps references to the program and the shared
// names, which must outlive it, and its lists grow during run(), so an instance serves a single
// run.
class Checker
{
public:
    Checker(const AspProgram& p, const QSet<QString>& shared) : m_p(p), m_shared(shared)
    {
        m_scopes.push_back(Scope());
    }

    DeclarationCheck run()
    {
        DeclarationCheck result;
        const QStringList lines = m_p.code.split(QLatin1Char('\n'));
        QString joined;   // a statement continued with " _"
        int joinedAt = 0; // its first line
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            m_line = i + 1;
            QString rewritten = line;
            const QString trimmed = line.trimmed();
            // The pieces of a continued statement are gathered without their underscore, while
            // each physical line goes to the output unchanged, which keeps the line numbers of the
            // result equal to those of the input.
            if (trimmed.endsWith(QLatin1String(" _")) || trimmed == QLatin1String("_")) {
                if (joined.isEmpty())
                    joinedAt = m_line;
                joined += trimmed.left(trimmed.size() - 1) + QLatin1Char(' ');
                result.code += line + QLatin1Char('\n');
                continue;
            }
            if (!joined.isEmpty()) {
                line = joined + line;
                joined.clear();
                // Problems in a continued statement are reported at its first line.
                m_line = joinedAt;
            }
            QString out;
            qsizetype copied = 0;
            for (const Statement& s : statements(line)) {
                used(s.text);
                const QString split = statement(s.text.trimmed());
                // In a continued statement the offsets refer to the joined text, not to this
                // physical line. Applying a replacement there would write the earlier lines out a
                // second time, so such a statement is checked but left as it is.
                if (!split.isEmpty() && m_line == i + 1) {
                    // Text between replacements is copied from the raw line, so its strings
                    // survive. In "Class C: Dim a, b: End Class" the second statement spans 8 to
                    // 17: out becomes "Class C:" plus " Dim a: Dim b ", and the rest from 17 on is
                    // added after the loop.
                    out += line.mid(copied, s.start - copied) + split;
                    copied = s.end;
                }
            }
            if (copied > 0)
                rewritten = out + line.mid(copied);
            result.code += rewritten + QLatin1Char('\n');
        }
        // Drops the newline added after the last line, so the result has as many lines as the
        // input.
        result.code.chop(1);
        // A site routine or variable the program uses but neither it nor its includes define: the
        // engine finds it only when the line runs.
        for (const auto& [name, at] : m_used) {
            // Done after the whole walk, since a routine may be used above its definition. A
            // declaration in any scope counts, even one whose scope has since been closed.
            if (m_declared.contains(name.toLower()))
                continue;
            const SourceLine from = m_p.originOf(at);
            m_problems.push_back(
                {from.file, from.line,
                 QStringLiteral("Name undefined: '%1' (defined by no file the page includes)")
                     .arg(name)});
        }
        result.problems = m_problems;
        return result;
    }

private:
    Scope& scope() { return m_scopes.back(); }

    // The site's names (hv_...) a statement uses, kept with the first line that uses each.
    // The names of the site's shared files (functions.asp and the groups beside it) a statement
    // uses: each must be declared by a file the page includes.
    void used(const QString& text)
    {
        // The lookbehind skips members such as "obj.hv_x" and longer words that merely contain
        // "hv_". Names inside strings and comments were already removed by statements().
        static const QRegularExpression name(QStringLiteral(R"((?<![\w.])hv_\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (auto it = name.globalMatch(text); it.hasNext();) {
            const QString n = it.next().captured(0);
            if (!m_shared.contains(n.toLower()))
                continue;
            if (!m_usedKeys.contains(n.toLower())) {
                m_usedKeys.insert(n.toLower());
                m_used.push_back({n, m_line});
            }
        }
    }

    void declare(const QString& name, const QString& what)
    {
        // VBScript names ignore case, so "Total" and "TOTAL" share one key. The messages keep the
        // spelling of the source.
        const QString key = name.toLower();
        m_declared.insert(key);
        auto& names = scope().names;
        auto it = names.find(key);
        // Property Get, Let and Set of one name belong together and may repeat. Any other repeat
        // in the scope is reported, and the first entry stays in place.
        if (it != names.end() &&
            !(what == QLatin1String("property") && it.value() == QLatin1String("property"))) {
            const SourceLine at = m_p.originOf(m_line);
            m_problems.push_back(
                {at.file, at.line, QStringLiteral("Name redefined: '%1'").arg(name)});
            return;
        }
        names.insert(key, what);
    }

    void parameters(const QString& rest)
    {
        const qsizetype open = rest.indexOf(QLatin1Char('('));
        // The last ")" is taken, so array parameters survive: "(ByVal a, b())" yields a and b. An
        // empty "()" gives one empty piece, which is skipped below.
        const qsizetype close = rest.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close <= open)
            return;
        for (QString p : rest.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
            p = p.trimmed();
            static const QRegularExpression passing(QStringLiteral(R"(^(byval|byref)\s+)"),
                                                    QRegularExpression::CaseInsensitiveOption);
            p.remove(passing);
            p = p.section(QLatin1Char('('), 0, 0).trimmed();
            if (!p.isEmpty())
                declare(p, QStringLiteral("variable"));
        }
    }

    // Checks one statement; returns its replacement for the test engine, or "".
    QString statement(const QString& s)
    {
        if (s.isEmpty())
            return {};
        static const QRegularExpression procedure(
            QStringLiteral(
                R"(^(?:(?:public|private)\s+)?(?:default\s+)?(sub|function|property\s+(?:get|let|set))\s+([A-Za-z_][A-Za-z0-9_]*|\[[^\]]*\])(.*)$)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression endBlock(
            QStringLiteral(R"(^end\s+(sub|function|property|class)\b)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression classStart(
            QStringLiteral(R"(^class\s+([A-Za-z_][A-Za-z0-9_]*))"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression variables(
            QStringLiteral(
                R"(^(dim|public|private)\s+(?!sub\b|function\b|property\b|const\b|default\b)(.+)$)"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression constants(
            QStringLiteral(R"(^(?:(?:public|private)\s+)?const\s+(.+)$)"),
            QRegularExpression::CaseInsensitiveOption);
        if (auto m = procedure.match(s); m.hasMatch()) {
            const bool property =
                m.captured(1).startsWith(QLatin1String("prop"), Qt::CaseInsensitive);
            // The name belongs to the scope around the procedure, so it is declared before the new
            // scope is pushed; the parameters go into the new one, where a Dim of the same name
            // then counts as a redefinition.
            if (scope().kind != Scope::Procedure)
                declare(m.captured(2),
                        property ? QStringLiteral("property") : QStringLiteral("procedure"));
            Scope inner;
            inner.kind = Scope::Procedure;
            m_scopes.push_back(inner);
            parameters(m.captured(3));
            return {};
        }
        if (auto m = endBlock.match(s); m.hasMatch()) {
            // The global scope stays at the bottom even when an end has no matching start, because
            // scope() needs a non-empty stack.
            if (m_scopes.size() > 1)
                m_scopes.pop_back();
            return {};
        }
        if (auto m = classStart.match(s); m.hasMatch()) {
            declare(m.captured(1), QStringLiteral("class"));
            Scope inner;
            inner.kind = Scope::Class;
            m_scopes.push_back(inner);
            return {};
        }
        if (auto m = constants.match(s); m.hasMatch()) {
            for (const QString& n : constNames(m.captured(1)))
                declare(n, QStringLiteral("variable"));
            return {};
        }
        if (auto m = variables.match(s); m.hasMatch()) {
            const QStringList names = declaredNames(m.captured(2));
            for (const QString& n : names)
                declare(n, QStringLiteral("variable"));
            // Local variables of a method are not split: the innermost scope is then the
            // procedure, not the class.
            if (scope().kind == Scope::Class && names.size() > 1) {
                // One name per declaration inside a class.
                QStringList parts;
                // Splits at the same commas as declaredNames() but keeps the parentheses, because
                // the bounds must appear in the rewritten text: "Private a, b(3)" becomes "Private
                // a: Private b(3)", still on one line.
                int depth = 0;
                QString cur;
                for (QChar c : m.captured(2)) {
                    if (c == QLatin1Char('('))
                        ++depth;
                    if (c == QLatin1Char(')'))
                        --depth;
                    if (c == QLatin1Char(',') && depth == 0) {
                        parts << cur.trimmed();
                        cur.clear();
                    } else
                        cur += c;
                }
                parts << cur.trimmed();
                QStringList decl;
                for (const QString& p : parts)
                    decl << m.captured(1) + QLatin1Char(' ') + p;
                return QLatin1Char(' ') + decl.join(QStringLiteral(": ")) + QLatin1Char(' ');
            }
        }
        return {};
    }

    const AspProgram& m_p;
    // Expected in lower case, as SharedRoutines returns them.
    const QSet<QString>& m_shared;
    QVector<Scope> m_scopes;
    QVector<SiteProblem> m_problems;
    // The line, counted from 1, of the statement being checked; originOf() turns it into a file
    // and line for the messages.
    int m_line = 0;
    QSet<QString> m_declared; // every name declared, in any scope (lower case)
    QSet<QString> m_usedKeys;
    // In order of first use and with the spelling found there; m_usedKeys holds the lower-case
    // forms that keep a name from being added twice.
    std::vector<std::pair<QString, int>> m_used;
};

} // namespace

DeclarationCheck CheckDeclarations(const AspProgram& program, const QSet<QString>& sharedRoutines)
{
    return Checker(program, sharedRoutines).run();
}

QSet<QString> SharedRoutines(const QString& webRoot, const AspProgram& program)
{
    // Matches the whole file name: "lib/functions.asp" counts, "myfunctions.asp" does not.
    static const QRegularExpression core(QStringLiteral(R"((^|/)functions\.asp$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Spaces and tabs are spelled out instead of \s, which would also match a newline and let a
    // match run on into the next line.
    static const QRegularExpression defined(
        QStringLiteral(R"(^[ \t]*(?:(?:public|private)[ \t]+)?(?:sub|function)[ \t]+(hv_\w+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    // The capture stops at "=" or an apostrophe, so a constant's value and a trailing comment are
    // not searched for names.
    static const QRegularExpression variables(
        QStringLiteral(R"(^[ \t]*(?:dim|const)[ \t]+([^=\n']*))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    static const QRegularExpression name(QStringLiteral(R"(\bhv_\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // (read once per folder and state of its files: a site's pages share them)
    static QMutex lock;
    static QHash<QString, QSet<QString>> known;
    // Stays empty when the program includes no functions.asp; the checker then reports no
    // undefined names.
    QSet<QString> names;
    for (const QString& inc : program.includes) {
        if (!core.match(inc).hasMatch())
            continue;
        const QDir dir(QFileInfo(QDir(webRoot).filePath(inc)).path());
        const QFileInfoList files =
            dir.entryInfoList({QStringLiteral("functions*.asp")}, QDir::Files, QDir::Name);
        // Size and modification time of each file are part of the key, so an edited, added or
        // removed file leads to a new entry instead of stale names.
        QString key = dir.absolutePath();
        for (const QFileInfo& f : files)
            key += QStringLiteral("|%1:%2:%3")
                       .arg(f.fileName())
                       .arg(f.size())
                       .arg(f.lastModified().toMSecsSinceEpoch());
        {
            // Held for the lookup alone, not while files are read. Two threads may therefore read
            // the same folder at once; the later insert just replaces the entry under the same
            // key.
            const QMutexLocker locked(&lock);
            if (auto it = known.constFind(key); it != known.constEnd()) {
                names += it.value();
                continue;
            }
        }
        QSet<QString> found;
        for (const QFileInfo& f : files) {
            QFile file(f.filePath());
            // A file that cannot be opened adds no names, and the others are still read.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = defined.globalMatch(text); it.hasNext();)
                found.insert(it.next().captured(1).toLower());
            for (auto it = variables.globalMatch(text); it.hasNext();)
                for (auto n = name.globalMatch(it.next().captured(1)); n.hasNext();)
                    found.insert(n.next().captured(0).toLower());
        }
        const QMutexLocker locked(&lock);
        known.insert(key, found);
        names += found;
    }
    return names;
}

} // namespace brimvale::site
