/*
 * Reads the XML definition of the theme editor into a flat list of rows, each category row
 * followed by its style rows. The work is done by the overload that fills the caller's vector; the
 * returning overload wraps it. Errors in the file surface as a PlatformError, and the vector being
 * filled doubles as the record of the ids already used.
 */
#include "appearance/ThemeEditorDefinition.h"

#include "platform/PlatformError.h"

#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>

namespace brimvale::appearance
{

namespace
{

// A missing attribute gives 0 with present false, so a limit of 0 stays distinct from no limit. An
// attribute that is there but empty is not missing: it fails the conversion and throws, as does
// "1.5", while " 5 " is trimmed and gives 5.
int Limit(const pugi::xml_node& style, const char* name, bool& present)
{
    const pugi::xml_attribute attribute = style.attribute(name);
    present = !attribute.empty();
    if (!present)
        return 0;
    const QString text = QString::fromUtf8(attribute.value());
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw platform::PlatformError(QStringLiteral("'") + text +
                                      "' is not a valid integer value");
    return value;
}

} // namespace

std::vector<ThemeEditorRow> LoadThemeEditorRows(const QString& fileName)
{
    std::vector<ThemeEditorRow> rows;
    LoadThemeEditorRows(fileName, rows);
    return rows;
}

void LoadThemeEditorRows(const QString& fileName, std::vector<ThemeEditorRow>& rows)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(fileName.toUtf8().constData());
    if (!parsed) {
        throw platform::PlatformError(QStringLiteral("Failed to load ") + fileName + ": " +
                                      QString::fromUtf8(parsed.description()));
    }
    // Cleared only after the parse succeeded, so an unreadable file leaves the caller's old rows
    // untouched.
    rows.clear();
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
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
            if (!identifier.match(id).hasMatch())
                throw platform::PlatformError(QStringLiteral("Invalid style id: '") + id + "'");
            ThemeEditorRow row{false, QString::fromUtf8(style.attribute("name").value()), id,
                               QString::fromUtf8(style.attribute("type").value()).toUpper(),
                               QString::fromUtf8(style.attribute("options").value())};
            row.min = Limit(style, "min", row.hasMin);
            row.max = Limit(style, "max", row.hasMax);
            // Added last, so a style whose limit throws leaves only the rows before it in the
            // list.
            rows.push_back(std::move(row));
        }
    }
}

} // namespace brimvale::appearance
