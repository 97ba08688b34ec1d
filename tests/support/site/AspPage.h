#pragma once

// A classic-ASP page turned into the one VBScript program that the server would run: the
// server-side includes expanded, HTML text turned into Response.Write calls, "<%= e %>" into
// Response.Write (e), directives dropped. Every line of the program maps back to the page or
// include it came from.

#include <QString>
#include <QStringList>
#include <QVector>

namespace brimvale::site
{

struct SourceLine {
    QString file; // relative to the web root, "/" separated
    int line = 0; // 1-based
};

struct SiteProblem {
    QString file;
    int line = 0;
    QString reason;
    QString text() const;
};

struct AspProgram {
    QString code;                  // lines separated by "\n"
    QVector<SourceLine> origin;    // one entry per line of `code`
    QStringList includes;          // every file taken in, the page first (web-root relative)
    QVector<SiteProblem> problems; // includes that could not be read
    bool optionExplicit = false;   // the program starts with Option Explicit
    QString webRoot;               // where the page and its includes were read

    SourceLine originOf(int programLine) const; // 1-based; out of range gives the page, line 0
};

// Reads `page` (a path relative to `webRoot`) with its includes. `file=` includes are found
// beside the including file, `virtual=` ones under the web root.
AspProgram ReadAspPage(const QString& webRoot, const QString& page);

// The same for text already in memory (tests); includes are still read from `webRoot`.
AspProgram ConvertAspText(const QString& webRoot, const QString& page, const QString& text);

} // namespace brimvale::site
