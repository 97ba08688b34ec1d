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
    QString id;          // empty for category rows
    QString type;        // upper case: "BOOLEAN", "INTEGER", "DOUBLE", "FLOAT", "COLOR", ...
    QString options;     // comma text of a fixed drop-down list; empty for none
    bool hasMin = false; // limits of number rows, applied only when given
    int min = 0;
    bool hasMax = false;
    int max = 0;
};

// The rows of the theme editor definition (root "hv-theme") in display order. A category
// named like a row already added (letter case ignored) is skipped whole, and so is a style
// whose id is already taken. Throws platform::PlatformError when the file cannot be read or
// is not well-formed XML, a style id is no identifier (letters, digits, underscores, not
// beginning with a digit) or a limit is no number.
std::vector<ThemeEditorRow> LoadThemeEditorRows(const QString& fileName);
// The same, keeping in rows what was read before an error.
void LoadThemeEditorRows(const QString& fileName, std::vector<ThemeEditorRow>& rows);

} // namespace brimvale::appearance
