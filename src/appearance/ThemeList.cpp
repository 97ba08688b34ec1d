/*
 * Scans the themes folder and returns what the picker offers: each file is parsed, tested on its
 * root name, checked against the two family names and the names found so far, and the rest is
 * sorted. A file that fails a test is skipped without an error, so one broken theme does not spoil
 * the list.
 */
#include "appearance/ThemeList.h"

#include "platform/Paths.h"

#include <QDir>

#include <pugixml.hpp>

#include <algorithm>

namespace brimvale::appearance
{

std::vector<TTheme> ListThemes(const QString& baseFolder)
{
    const QString folder = platform::JoinPath(baseFolder, "themes");
    std::vector<TTheme> themes;
    const QStringList files = QDir(folder).entryList({"*.xml"}, QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        const QString path = platform::JoinPath(folder, file);
        pugi::xml_document doc;
        if (!doc.load_file(path.toUtf8().constData()))
            continue;
        const pugi::xml_node root = doc.document_element();
        if (std::string_view(root.name()) != "theme")
            continue;
        const QString name = QString::fromUtf8(root.attribute("name").value());
        const QString trimmed = name.trimmed();
        if (trimmed.compare("Bootstrap", Qt::CaseInsensitive) == 0 ||
            trimmed.compare("AdminLTE", Qt::CaseInsensitive) == 0)
            continue;
        // Names are compared untrimmed here: "Blue" and "blue" are one theme, "Blue" and "Blue "
        // are two.
        const bool known = std::any_of(themes.begin(), themes.end(), [&](const TTheme& theme) {
            return theme.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            themes.push_back({name, path});
    }
    std::stable_sort(themes.begin(), themes.end(), [](const TTheme& a, const TTheme& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return themes;
}

} // namespace brimvale::appearance
