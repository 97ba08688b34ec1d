#pragma once

#include <QString>

#include <optional>

namespace brimvale::generation
{

// True when the trimmed folder lies below the trimmed root (the root, without one trailing
// separator, is a shorter leading part of the folder, compared ignoring case, followed there by
// a separator), or when both, trimmed and with a trailing separator, are the same text.
bool IsUnderRoot(const QString& folder, const QString& root);

// The folder with one trailing "/" (unless it already ends with a separator or is empty).
QString WithTrailingDelimiter(const QString& folder);

// The destination after the application root changed to newRoot: the root's text when the
// destination is not under it, or when it is exactly one character longer and its
// second-to-last character is a separator; no value when the destination stays.
std::optional<QString> FollowedDestination(const QString& destination, const QString& newRoot);

// The default site folder of a project: the user folder, "WebSites/", then the project name and
// "/" when the project has a (trimmed) name.
QString DefaultSiteFolder(const QString& userFolder, const QString& projectName);
// True when the destination is empty or is the "WebSites" folder itself.
bool IsUnsetDestination(const QString& destination, const QString& userFolder);

// The output file name mode of a list index (0 "Original", 1 "Prefix", 2 "Infix", 3 "Suffix")
// and back (anything else is 0).
QString OutputFileNameMode(int index);
int OutputFileNameIndex(const QString& mode);

// The error text for a prefix, infix or suffix holding a character that a file name cannot
// hold; empty when the text is allowed.
QString OutputNamePartError(const QString& text);

// The program's own template package: "templates/brmv20180.zip" in the program's folder.
QString DefaultTemplateFile(const QString& programFolder);
// The stored "Template" setting, or the program's own package when it is empty.
QString TemplateOrDefault(const QString& stored, const QString& programFolder);

// Probes for the Windows script components. This system has neither: the JScript probe
// raises PlatformError, the script runtime probe answers false.
bool IsJScriptInstalled();
bool IsScriptRuntimeInstalled();

} // namespace brimvale::generation
