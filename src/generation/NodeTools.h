#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace brimvale::generation
{

// The node executable in the node folder ("node", or "node.exe" as on Windows); empty when
// the folder holds neither.
QString NodeProgram(const QString& nodeFolder);

// The line a run shows when the node executable is missing from the node folder.
QString NodeNotFoundText(const QString& nodeFolder);

// The arguments of the node run for the generation script: "--max-old-space-size=N" when the
// setting's leading number N is above 0 (only that number reaches the command line), then
// "--expose-gc" when the garbage-collection setting reads true, then the script.
QStringList NodeArguments(const QVariant& maxOldSpaceSize, const QVariant& garbageCollection,
                          const QString& scriptPath);

// A tool installed into the node folder by npm, relative to that folder.
struct NodeTool {
    const char* name;   // what the console calls it
    const char* script; // path below the node folder
};
inline constexpr NodeTool UglifyJs{"uglify-js", "node_modules/uglify-js/bin/uglifyjs"};
inline constexpr NodeTool UglifyCss{"uglifycss", "node_modules/uglifycss/uglifycss"};
inline constexpr NodeTool CssFlip{"css-flip", "node_modules/css-flip/bin/css-flip"};
inline constexpr NodeTool LessCompiler{"lessc", "node_modules/less/bin/lessc"};

// The tool's script in the node folder; empty when it is not installed there.
QString NodeToolScript(const QString& nodeFolder, const NodeTool& tool);
// "<name> not found in <node folder>." for a tool that is not installed.
QString NodeToolNotFoundText(const QString& nodeFolder, const NodeTool& tool);

// The SCSS compiler: "sassc" on the search path; empty when it is not installed.
QString SasscProgram();
inline constexpr const char* SasscNotFoundText = "sassc not found. Please install sassc.";

} // namespace brimvale::generation
