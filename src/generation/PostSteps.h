#pragma once

#include "engine/BVPFwd.h"
#include "generation/ConsoleText.h"
#include "generation/StyleTools.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace brimvale::generation
{

// One entry of the project's output list as the post-steps read it.
struct OutputEntry {
    QString id;         // "@css", "@bundlejs", ... or the file's own id
    QString caption;    // the file name
    QString outputFile; // the path of the written file
    bool generate = false;
};

// The settings and project values the post-steps read.
struct PostStepSettings {
    bool compressCss = true;
    bool disableProjectStyles = false;
    bool compressJs = true;
    bool useCssFlip = false;
    QString themeSkinClass; // "none" or empty: no skin
    QString userStyles;
    QString globalScripts;    // "|"-separated paths
    QString globalStylesheet; // "|"-separated paths
};

// What the post-steps need from the workbench around them.
struct PostStepHost {
    ConsoleOutput* console = nullptr;
    // True when the run was cancelled; the steps stop at once then.
    std::function<bool()> aborted;
    // Shows a compiler's report (an error box).
    std::function<void(const QString&)> showCompilerError;
    // Whether the theme settings are complete (filling what can be filled first).
    std::function<bool()> themeSettingsComplete;
    // Asked once per run when a stylesheet needs missing theme settings; false stops the run.
    std::function<bool()> confirmMissingTheme;
    // Replaces the theme placeholders of a template with the project's values.
    std::function<QString(const QString&)> replaceThemeVariables;
};

enum class PostStepsOutcome { Completed, Aborted };

// The project's output list as the post-steps read it.
std::vector<OutputEntry> OutputEntriesFrom(const BVPFiles& files);
// The named settings and project values of the post-steps ("CompressCss", "CompressJs" and
// the rest, read as text and turned into Booleans with their defaults).
PostStepSettings PostStepSettingsFrom(const BVP& engine, const BVPProject& project);

// The stylesheet, bundle and minify steps after a node run, in their order: "@css",
// "@bootstrapcss", "@bootstrapthemecss", the other SCSS sources, "@adminltecss", "@bundlejs",
// "@bundlecss" and the minifying of scripts. Templates are read from the base folder's
// "themes" folder. Every tool's exit code and output are checked; a failure is a console error
// line (a compiler's report also goes to showCompilerError) and the next step follows.
PostStepsOutcome RunPostSteps(const std::vector<OutputEntry>& entries,
                              const PostStepSettings& settings, const ToolFolders& folders,
                              PostStepHost& host);

} // namespace brimvale::generation
