#pragma once

#include <QString>

#include <vector>

namespace brimvale::appearance
{

// One row of the theme settings editor: a category row (caption only) or an editor row named
// after its setting id.
struct ThemeEditorRow {
    bool category = false;
    QString caption;
    QString id;      // empty for category rows
    QString type;    // upper case: "BOOLEAN", "INTEGER", "DOUBLE", "FLOAT", "COLOR", ...
    QString options; // comma text of a fixed drop-down list; empty for none
};

// The rows of the theme editor definition (root "hv-theme") in display order. A category
// named like a row already added (letter case ignored) is skipped whole, and so is a style
// whose id is already taken. Throws platform::PlatformError when the file cannot be read or
// is not well-formed XML.
std::vector<ThemeEditorRow> LoadThemeEditorRows(const QString& fileName);

} // namespace brimvale::appearance
