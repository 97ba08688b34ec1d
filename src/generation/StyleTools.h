#pragma once

#include "generation/ExecuteThread.h"

#include <QString>
#include <QStringList>

namespace brimvale::generation
{

// One run of an outside tool: how it ended and what it wrote (standard output and error).
struct ToolRun {
    ExecuteResult result;
    QString output;
    bool ok() const
    {
        return result.started && !result.killed && !result.crashed && result.exitCode == 0;
    }
};

// Runs the program with its arguments in the folder (never through a shell) and waits for it
// while the event loop keeps running.
ToolRun RunTool(const QString& program, const QStringList& arguments, const QString& folder);

// Where the stylesheet and script tools live.
struct ToolFolders {
    QString nodeFolder; // holds the node executable and node_modules
    QString baseFolder; // the working folder of the compilers
    QString tempPrefix; // the start of temporary file names (the project name)
};

// The outcome of one tool step. `consoleError` is a line for the console (a tool that is
// missing, could not run or did not write its output); `compilerOutput` is the compiler's own
// report of a stylesheet that did not compile, for an error box.
struct ToolStepResult {
    bool ok = false;
    QString consoleError;
    QString compilerOutput;
};

// Compiles SCSS text into outputFile with sassc (compressed when asked, with the load path
// when given), then, with `cssFlip`, writes the right-to-left copy "<name>-rtl.css" beside it.
// The compiled stylesheet replaces outputFile only when sassc ended with exit code 0 and wrote
// a non-empty file, so a failed compile leaves the previous stylesheet in place.
ToolStepResult CompileScss(const QStringList& sourceLines, bool compress, const QString& loadPath,
                           const QString& outputFile, bool cssFlip, const ToolFolders& folders);

// The same for LESS with the lessc compiler of the node folder (include path, --compress).
ToolStepResult CompileLess(const QStringList& sourceLines, bool compress,
                           const QString& includePath, const QString& outputFile, bool cssFlip,
                           const ToolFolders& folders);

// "<name>-rtl.css" beside a stylesheet "<name>.css" (any extension is replaced).
QString RtlFileName(const QString& cssFile);

// Writes the right-to-left copy of a stylesheet with css-flip.
ToolStepResult FlipStylesheet(const QString& cssFile, const ToolFolders& folders);

// The entries of a "|"-separated list that are absolute paths of existing files, in order.
QStringList ExistingFiles(const QString& barList);

// Bundles scripts into one file with uglify-js, keeping "/*!" and "@license" comments.
ToolStepResult BundleScripts(const QStringList& inputs, const QString& outputFile,
                             const ToolFolders& folders);
// Bundles stylesheets into one file with uglifycss.
ToolStepResult BundleStylesheets(const QStringList& inputs, const QString& outputFile,
                                 const ToolFolders& folders);

// Minifies a script in place with uglify-js (names mangled). The script is first copied to
// "<name>.js.bak"; the copy is removed after the tool succeeded and put back otherwise.
ToolStepResult MinifyScript(const QString& target, const ToolFolders& folders);

} // namespace brimvale::generation
