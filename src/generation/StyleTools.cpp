/*
 * Compiles Sass and Less sources to CSS, makes right-to-left stylesheets, and bundles or minifies
 * scripts and styles by running external command-line tools. Each step first looks up its program,
 * then runs it, and reports success or an error line plus the tool's output in a ToolStepResult.
 * Steps that produce a new file write to a scratch file beside the target and swap it in on
 * success, so a failed run does not damage an earlier result. Minifying a script works in place
 * instead and relies on a backup copy.
 */
#include "generation/StyleTools.h"

#include "generation/NodeTools.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace brimvale::generation
{

namespace
{

// Given to UglifyJS as the filter for comments to keep: those that start with "!" or contain
// "@license".
const QString LicenseComments = QStringLiteral("/^!|@license/");

QString FileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A fresh name beside `target` for a tool to write into before it replaces the target.
QString ScratchBeside(const QString& target)
{
    // For "site.min.css" this gives ".site.min.new.css" in the same folder. The suffix is kept,
    // and the final rename stays within one folder. The same target gives the same name again, so
    // RunIntoTarget deletes a leftover first.
    const QFileInfo info(target);
    const QString name =
        QStringLiteral(".") + info.completeBaseName() + QStringLiteral(".new.") + info.suffix();
    return info.dir().filePath(name);
}

bool NonEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Moves the scratch output over the target; false when that fails (the target stays).
bool Replace(const QString& scratch, const QString& target)
{
    // QFile::rename does not overwrite an existing file. So a stale ".old" is cleared, the target
    // is moved aside to that name, and the scratch file takes its place.
    QFile::remove(target + QStringLiteral(".old"));
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget && !QFile::rename(target, target + QStringLiteral(".old")))
        return false;
    if (!QFile::rename(scratch, target)) {
        // The new file could not be moved in, so the earlier target gets its name back.
        if (hadTarget)
            QFile::rename(target + QStringLiteral(".old"), target);
        return false;
    }
    if (hadTarget)
        QFile::remove(target + QStringLiteral(".old"));
    return true;
}

// Writes the lines to a temporary file with the suffix the compiler expects and returns its path,
// or an empty string on failure.
QString WriteTempSource(const QStringList& lines, const QString& prefix, const QString& suffix)
{
    const QString temp = platform::CreateTempFile(prefix.isEmpty() ? QStringLiteral("bv") : prefix);
    if (temp.isEmpty())
        return {};
    QFile::remove(temp);
    // Cuts the last four characters, so the temporary name must end in an extension of that
    // length: "bv12.tmp" becomes "bv12.scss".
    const QString name = temp.left(temp.size() - 4) + suffix;
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    // QSaveFile puts the file under its name only on commit, and a failed write makes the commit
    // fail. The caller therefore gets a complete file or an empty name.
    return file.commit() ? name : QString();
}

// The node executable or the error line when it is missing.
bool FindNode(const ToolFolders& folders, QString& node, ToolStepResult& result)
{
    node = NodeProgram(folders.nodeFolder);
    if (node.isEmpty()) {
        result.consoleError = NodeNotFoundText(folders.nodeFolder);
        return false;
    }
    return true;
}

bool FindNodeTool(const ToolFolders& folders, const NodeTool& tool, QString& node, QString& script,
                  ToolStepResult& result)
{
    // Node is checked before the tool's script, so if both are missing the message names Node,
    // which has to be installed first.
    if (!FindNode(folders, node, result))
        return false;
    script = NodeToolScript(folders.nodeFolder, tool);
    if (script.isEmpty()) {
        result.consoleError = NodeToolNotFoundText(folders.nodeFolder, tool);
        return false;
    }
    return true;
}

// Runs a tool that writes `target` through a scratch file: the target changes only when the
// tool succeeded and wrote something.
ToolStepResult RunIntoTarget(const QString& program, QStringList arguments, int outputIndex,
                             const QString& folder, const QString& target,
                             const QString& failureLine)
{
    ToolStepResult step;
    const QString scratch = ScratchBeside(target);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // A scratch file left by an earlier run would pass the size check below and be taken for this
    // run's output.
    QFile::remove(scratch);
    // Callers put an empty string where the output path belongs and pass its position, which must
    // be a valid index into the arguments.
    arguments[outputIndex] = scratch;
    const ToolRun run = RunTool(program, arguments, folder);
    // The checks run from left to right, so the target is not touched unless the tool succeeded
    // and wrote something. A tool that reports success but leaves an empty file counts as failed.
    if (!run.ok() || !NonEmptyFile(scratch) || !Replace(scratch, target)) {
        QFile::remove(scratch);
        const QString why = ExecuteFailureText(run.result, FileName(program));
        step.consoleError = failureLine + (why.isEmpty() ? QString() : ' ' + why);
        step.compilerOutput = run.output.trimmed();
        return step;
    }
    step.ok = true;
    return step;
}

ToolStepResult CompileStyle(bool less, const QStringList& sourceLines, bool compress,
                            const QString& searchPath, const QString& outputFile, bool cssFlip,
                            const ToolFolders& folders)
{
    ToolStepResult result;
    QString program;
    QStringList arguments;
    // The Less compiler is a script run by Node, so the script path comes first among the
    // arguments. The Sass compiler is a program of its own.
    if (less) {
        QString script;
        if (!FindNodeTool(folders, LessCompiler, program, script, result))
            return result;
        arguments << script;
        if (!searchPath.isEmpty())
            arguments << QStringLiteral("--include-path=") + searchPath;
        if (compress)
            arguments << QStringLiteral("--compress");
    } else {
        program = SasscProgram();
        if (program.isEmpty()) {
            result.consoleError = QString::fromLatin1(SasscNotFoundText);
            return result;
        }
        if (!searchPath.isEmpty())
            arguments << QStringLiteral("--load-path") << searchPath;
        if (compress)
            arguments << QStringLiteral("--style") << QStringLiteral("compressed");
    }
    // Written after the tool has been found, so a missing tool leaves no temporary file behind.
    const QString source = WriteTempSource(
        sourceLines, folders.tempPrefix, less ? QStringLiteral(".less") : QStringLiteral(".scss"));
    if (source.isEmpty()) {
        result.consoleError =
            QStringLiteral("Failed to write the source of ") + FileName(outputFile) + '.';
        return result;
    }
    // The empty last item is the place for the output path. With a load path and compression the
    // Sass arguments are two pairs, the source and this item, so its index is 5.
    arguments << source << QString();
    const QString kind = less ? QStringLiteral(".less") : QStringLiteral(".scss");
    result = RunIntoTarget(program, arguments, int(arguments.size() - 1),
                           less ? folders.nodeFolder : folders.baseFolder, outputFile,
                           QStringLiteral("Failed to compile ") + FileName(outputFile) + '.');
    if (!result.ok) {
        // The heading is followed by the tool's own output, or by the error line if the tool
        // printed nothing.
        result.compilerOutput =
            QStringLiteral("Failed to compile ") + kind + QStringLiteral(" file.\r\n") +
            (result.compilerOutput.isEmpty() ? result.consoleError : result.compilerOutput);
        return result; // the source stays for the developer to look at
    }
    QFile::remove(source);
    // The result of the flip replaces that of the compile: if it fails, the whole step is reported
    // as failed although the compiled stylesheet is already in place.
    if (cssFlip)
        return FlipStylesheet(outputFile, folders);
    return result;
}

} // namespace

// Runs the program to its end, blocking the caller, and gathers its output lines, each ended by a
// line feed. If the start fails there is no wait, and LastResult supplies the result either way.
ToolRun RunTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    ToolRun run;
    ExecuteThread worker;
    QObject::connect(&worker, &ExecuteThread::LinesRead, &worker, [&run](const QStringList& lines) {
        for (const QString& line : lines)
            run.output += line + '\n';
    });
    if (worker.Start(program, arguments, folder))
        worker.WaitFor();
    run.result = worker.LastResult();
    return run;
}

QString RtlFileName(const QString& cssFile)
{
    // completeBaseName drops only the last suffix, so "site.min.css" becomes "site.min-rtl.css".
    const QFileInfo info(cssFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-rtl.css"));
}

ToolStepResult FlipStylesheet(const QString& cssFile, const ToolFolders& folders)
{
    ToolStepResult result;
    QString node;
    QString script;
    if (!FindNodeTool(folders, CssFlip, node, script, result))
        return result;
    const QString target = RtlFileName(cssFile);
    // Index 2 is the empty string after "-o"; the stylesheet to flip follows it and is only read.
    return RunIntoTarget(node, {script, QStringLiteral("-o"), QString(), cssFile}, 2,
                         folders.nodeFolder, target,
                         QStringLiteral("Failed to generate ") + FileName(target) + '.');
}

ToolStepResult CompileScss(const QStringList& sourceLines, bool compress, const QString& loadPath,
                           const QString& outputFile, bool cssFlip, const ToolFolders& folders)
{
    return CompileStyle(false, sourceLines, compress, loadPath, outputFile, cssFlip, folders);
}

ToolStepResult CompileLess(const QStringList& sourceLines, bool compress,
                           const QString& includePath, const QString& outputFile, bool cssFlip,
                           const ToolFolders& folders)
{
    return CompileStyle(true, sourceLines, compress, includePath, outputFile, cssFlip, folders);
}

QStringList ExistingFiles(const QString& barList)
{
    QStringList files;
    for (const QString& entry : barList.split(u'|', Qt::SkipEmptyParts)) {
        const QString path = entry.trimmed();
        // Keeps absolute paths of existing files, in list order and with duplicates. From "/a.js|
        // b.js|/gone.js" only "/a.js" remains if "/gone.js" does not exist. An entry of blanks is
        // empty after trimming and fails the first test.
        if (path.startsWith(u'/') && QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

ToolStepResult BundleScripts(const QStringList& inputs, const QString& outputFile,
                             const ToolFolders& folders)
{
    ToolStepResult result;
    QString node;
    QString script;
    if (!FindNodeTool(folders, UglifyJs, node, script, result))
        return result;
    QStringList arguments{script, QStringLiteral("--comments"), LicenseComments,
                          QStringLiteral("-o"), QString()};
    // The inputs go after the output path, so the index 4 passed below holds for any number of
    // them. Their order is the order in the bundle, which matters for scripts that depend on
    // earlier ones.
    arguments << inputs;
    return RunIntoTarget(node, arguments, 4, folders.nodeFolder, outputFile,
                         QStringLiteral("Failed to generate ") + FileName(outputFile) + '.');
}

ToolStepResult BundleStylesheets(const QStringList& inputs, const QString& outputFile,
                                 const ToolFolders& folders)
{
    ToolStepResult result;
    QString node;
    QString script;
    if (!FindNodeTool(folders, UglifyCss, node, script, result))
        return result;
    QStringList arguments{script, QStringLiteral("--output"), QString()};
    arguments << inputs;
    return RunIntoTarget(node, arguments, 2, folders.nodeFolder, outputFile,
                         QStringLiteral("Failed to generate ") + FileName(outputFile) + '.');
}

ToolStepResult MinifyScript(const QString& target, const ToolFolders& folders)
{
    ToolStepResult result;
    QString node;
    QString script;
    if (!FindNodeTool(folders, UglifyJs, node, script, result))
        return result;
    const QFileInfo info(target);
    const QString backup = info.dir().filePath(info.completeBaseName() + QStringLiteral(".js.bak"));
    const QString failure = QStringLiteral("Failed to compress ") + info.fileName() + '.';
    // QFile::copy refuses to overwrite, so an old backup has to go first. Without a new backup the
    // script is left untouched, because the tool writes over its own input.
    QFile::remove(backup);
    if (!QFile::copy(target, backup)) {
        result.consoleError = failure + QStringLiteral(" Its backup could not be written.");
        return result;
    }
    const ToolRun run = RunTool(node,
                                {script, QStringLiteral("--comments"), LicenseComments,
                                 QStringLiteral("-m"), QStringLiteral("-o"), target, target},
                                folders.nodeFolder);
    // The backup is dropped only once the tool has succeeded and the script is not empty.
    if (run.ok() && NonEmptyFile(target)) {
        QFile::remove(backup);
        result.ok = true;
        return result;
    }
    const QString why = ExecuteFailureText(run.result, FileName(node));
    result.consoleError = failure + (why.isEmpty() ? QString() : ' ' + why);
    result.compilerOutput = run.output.trimmed();
    // Put the script back; the backup stays when that fails, so nothing is lost.
    QFile::remove(target);
    // The backup is copied rather than renamed, so it still exists if writing the script back
    // fails. The step is reported as failed even when the script was restored.
    if (QFile::copy(backup, target))
        QFile::remove(backup);
    return result;
}

} // namespace brimvale::generation
