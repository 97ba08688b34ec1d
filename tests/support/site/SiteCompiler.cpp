/*
 * Checks a generated site by compiling its pages with the script engine and tying each refusal to
 * a source file and line. CompileSite takes the list from SitePages, reads each page into a
 * program and hands them all to CompilePrograms. That writes one script file per program into a
 * temporary folder, has the host go over a list of them, and reads back one result line per
 * program. A raise put into each script stops it once it has compiled; the line this adds is taken
 * off again before a position is reported.
 */
#include "site/SiteCompiler.h"

#include "site/VbsDeclarations.h"
#include "site/WineEngine.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

namespace brimvale::site
{

QString CompileReport::text() const
{
    QStringList lines;
    if (!failure.isEmpty())
        lines << failure;
    for (const SiteProblem& p : problems)
        lines << p.text();
    return lines.join(QLatin1Char('\n'));
}

QStringList SitePages(const QString& root)
{
    // A relative root is taken from the working folder, as the pages' own names are.
    const QString webRoot = QFileInfo(root).absoluteFilePath();
    QStringList all;
    QDirIterator it(webRoot, {QStringLiteral("*.asp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(webRoot).relativeFilePath(it.next());
    // The folder walk promises no order, so sorting keeps the report the same from run to run.
    all.sort();
    QSet<QString> included;
    for (const QString& page : all) {
        const AspProgram p = ReadAspPage(webRoot, page);
        // Starts at 1 because the first entry is the page itself; counting it would drop every
        // page from the list.
        for (int i = 1; i < p.includes.size(); ++i)
            included.insert(p.includes[i]);
    }
    QStringList pages;
    for (const QString& page : all)
        if (!included.contains(page))
            pages << page;
    return pages;
}

CompileReport CompilePrograms(const QVector<AspProgram>& programs)
{
    CompileReport report;
    QTemporaryDir dir;
    QStringList files;
    QVector<int> offsets; // program lines before the page's first line
    for (int i = 0; i < programs.size(); ++i) {
        const AspProgram& p = programs[i];
        report.pages << p.includes.value(0);
        report.problems += p.problems;
        const DeclarationCheck check = CheckDeclarations(p, SharedRoutines(p.webRoot, p));
        report.problems += check.problems;
        // The raise that stops the run once the program compiled; after Option Explicit,
        // which must stay first.
        const QString stop = QStringLiteral("Err.Raise 32100, \"hvt_compiled\", \"compiled\"");
        QString code = check.code;
        int offset = 1;
        if (p.optionExplicit) {
            const qsizetype nl = code.indexOf(QLatin1Char('\n'));
            code = nl < 0 ? code + QLatin1Char('\n') + stop
                          : code.left(nl + 1) + stop + QLatin1Char('\n') + code.mid(nl + 1);
            offset = 1;
        } else {
            code = stop + QLatin1Char('\n') + code;
        }
        offsets << offset;
        const QString file = dir.filePath(QStringLiteral("p%1.vbs").arg(i));
        WineEngine::writeText(file, code);
        files << WineEngine::windowsPath(file);
    }
    const QString list = dir.filePath(QStringLiteral("list.txt"));
    // The order of this list ties results to programs: line i of the result file is read as the
    // outcome of programs[i].
    WineEngine::writeText(list, files.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const QString results = dir.filePath(QStringLiteral("results.txt"));
    QString failure;
    bool ran = false;
    // Without its result file the host did not start (see PageRunner::run): run it again.
    for (int attempt = 0; attempt < 3 && !QFileInfo::exists(results); ++attempt)
        ran = WineEngine::shared().runHost(
            WineEngine::hostFolder() + QStringLiteral("/compile.js"),
            {WineEngine::windowsPath(list), WineEngine::windowsPath(results)}, 120000, &failure);
    if (!ran) {
        report.failure = failure;
        return report;
    }
    const QStringList lines = WineEngine::readText(results).split(QStringLiteral("\r\n"));
    for (int i = 0; i < programs.size(); ++i) {
        // A result file that ends early gives an empty line here, which has fewer than five fields
        // and so is reported as no result.
        const QString line = lines.value(i);
        if (line == QLatin1String("ok"))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 5) {
            report.problems.push_back({programs[i].includes.value(0), 0,
                                       QStringLiteral("the script engine gave no result")});
            continue;
        }
        int at = f[1].toInt();
        const bool optionLine = programs[i].optionExplicit && at > 1;
        if (!programs[i].optionExplicit || optionLine)
            at -= offsets[i];
        // A program line may come from an include, so the problem names the file and line it was
        // read from.
        const SourceLine from = programs[i].originOf(at);
        QString reason = f[4].trimmed();
        if (reason.isEmpty())
            reason = QStringLiteral("compile error");
        reason += QStringLiteral(" (column %1): %2").arg(f[2], f[3].trimmed());
        report.problems.push_back({from.file, from.line, reason});
    }
    return report;
}

CompileReport CompileSite(const QString& root)
{
    const QString webRoot = QFileInfo(root).absoluteFilePath();
    QVector<AspProgram> programs;
    for (const QString& page : SitePages(webRoot))
        programs << ReadAspPage(webRoot, page);
    return CompilePrograms(programs);
}

} // namespace brimvale::site
