#include "appearance/ThemeEditorDefinition.h"

#include "platform/PlatformError.h"

#include <pugixml.hpp>

#include <algorithm>

namespace brimvale::appearance
{

std::vector<ThemeEditorRow> LoadThemeEditorRows(const QString& fileName)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(fileName.toUtf8().constData());
    if (!parsed) {
        throw platform::PlatformError(QStringLiteral("Failed to load ") + fileName + ": " +
                                      QString::fromUtf8(parsed.description()));
    }
    std::vector<ThemeEditorRow> rows;
    const auto taken = [&rows](const QString& name) {
        return std::any_of(rows.begin(), rows.end(), [&](const ThemeEditorRow& row) {
            return row.id.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    for (const pugi::xml_node category : doc.child("hv-theme").children("category")) {
        const QString name = QString::fromUtf8(category.attribute("name").value());
        if (taken(name))
            continue;
        rows.push_back({true, name, {}, {}, {}});
        for (const pugi::xml_node style : category.children("style")) {
            const QString id = QString::fromUtf8(style.attribute("id").value());
            if (taken(id))
                continue;
            rows.push_back({false, QString::fromUtf8(style.attribute("name").value()), id,
                            QString::fromUtf8(style.attribute("type").value()).toUpper(),
                            QString::fromUtf8(style.attribute("options").value())});
        }
    }
    return rows;
}

} // namespace brimvale::appearance
