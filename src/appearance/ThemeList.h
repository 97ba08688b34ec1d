#pragma once

#include <QString>

#include <vector>

namespace brimvale::appearance
{

// An entry of the theme picker: the theme's name and the full path of its file.
struct TTheme {
    QString Name;
    QString XmlFile;
};

// The themes offered in the picker: the files "themes/*.xml" of the base folder whose root
// element is exactly "theme", without the two family files (named "Bootstrap" and "AdminLTE"
// in any letter case, blanks around ignored). Sorted by name without regard to letter case; of
// two themes with the same name only the file found first is kept. Unreadable files are
// skipped.
std::vector<TTheme> ListThemes(const QString& baseFolder);

} // namespace brimvale::appearance
