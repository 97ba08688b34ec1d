/*
 * Reads and writes theme files through a plain list of id and value pairs, and copies such pairs
 * into the project's settings. SetDefaultThemeSettings tops up the two colour families from their
 * files, while ApplyDefaultTheme gives a whole theme to a project that has none. Both go through
 * LoadTheme and the engine's SetSetting, and the two name lists decide which settings belong to a
 * family and so do not count as the project's own.
 */
#include "appearance/ThemeFile.h"

#include "appearance/ThemeList.h"
#include "engine/BVP.h"
#include "platform/Paths.h"
#include "platform/PlatformError.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <pugixml.hpp>

#include <sstream>

namespace brimvale::appearance
{

namespace
{

QString Attribute(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// One blank value is enough to make the family incomplete; a value of spaces counts as blank.
bool FamilyComplete(const BVP& engine, const QStringList& names)
{
    for (const QString& name : names)
        if (engine.GetSetting(name).toString().trimmed().isEmpty())
            return false;
    return true;
}

// A missing file is passed over, so the caller has to test the family again afterwards; a
// malformed one still throws from LoadTheme.
void WriteFamily(BVP& engine, const QString& file)
{
    if (!QFileInfo(file).isFile())
        return;
    // The loop names the member of the returned theme directly, which keeps the whole temporary
    // alive until the loop ends.
    for (const TXMLStyleType& style : LoadTheme(file).Styles)
        engine.SetSetting(style.Id, style.Value);
}

} // namespace

// The reference is valid only until the next Add or Insert, since the vector may move its
// elements.
TXMLStyleType& TXMLThemeType::Add(const QString& id, const QString& value)
{
    Styles.push_back({id, value});
    return Styles.back();
}

// The caller must keep index within 0 to Count(), where Count() appends.
TXMLStyleType& TXMLThemeType::Insert(int index, const QString& id, const QString& value)
{
    return *Styles.insert(Styles.begin() + index, TXMLStyleType{id, value});
}

TXMLThemeType LoadTheme(const QString& fileName)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(fileName.toUtf8().constData());
    if (!parsed) {
        throw platform::PlatformError(QStringLiteral("Failed to load ") + fileName + ": " +
                                      QString::fromUtf8(parsed.description()));
    }
    const pugi::xml_node root = doc.document_element();
    TXMLThemeType theme;
    theme.Name = Attribute(root, "name");
    theme.Version = Attribute(root, "version");
    theme.Author = Attribute(root, "author");
    for (const pugi::xml_node style : root.children("style"))
        theme.Add(Attribute(style, "id"), Attribute(style, "value"));
    return theme;
}

TXMLThemeType CreateThemeDocument()
{
    return {};
}

QString XmlRootName(const QString& fileName)
{
    pugi::xml_document doc;
    if (!doc.load_file(fileName.toUtf8().constData()))
        return {};
    return QString::fromUtf8(doc.document_element().name());
}

void SaveThemeDocument(const TXMLThemeType& theme, const QString& fileName)
{
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    pugi::xml_node root = doc.append_child("theme");
    root.append_attribute("name") = theme.Name.toUtf8().constData();
    root.append_attribute("version") = theme.Version.toUtf8().constData();
    root.append_attribute("author") = theme.Author.toUtf8().constData();
    for (const TXMLStyleType& style : theme.Styles) {
        pugi::xml_node node = root.append_child("style");
        node.append_attribute("id") = style.Id.toUtf8().constData();
        node.append_attribute("value") = style.Value.toUtf8().constData();
    }
    std::ostringstream text;
    doc.save(text, "  ", pugi::format_indent, pugi::encoding_utf8);
    const std::string bytes = text.str();
    QSaveFile file(fileName);
    // The steps stop at the first failure, so commit, which puts the new file in place of the old,
    // is reached only after every byte was accepted.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        throw platform::PlatformError(QStringLiteral("Cannot write ") + fileName + ": " +
                                      file.errorString());
    }
}

// Only a dot after the last slash starts an extension: "/a.b/blue" has its slash at 4 and its dot
// at 2 and becomes "/a.b/blue.xml", while "/a/blue.css" becomes "/a/blue.xml".
QString ThemeExportFileName(const QString& chosen)
{
    const qsizetype slash = chosen.lastIndexOf('/');
    const qsizetype dot = chosen.lastIndexOf('.');
    return (dot > slash ? chosen.left(dot) : chosen) + QStringLiteral(".xml");
}

const QStringList& BrandColorSettings()
{
    static const QStringList names{"ThemeBrandPrimary", "ThemeBrandSuccess", "ThemeBrandInfo",
                                   "ThemeBrandWarning", "ThemeBrandDanger"};
    return names;
}

const QStringList& AdminLteColorSettings()
{
    static const QStringList names{"ThemeLightBlue", "ThemeRed", "ThemeGreen", "ThemeAqua",
                                   "ThemeYellow"};
    return names;
}

bool HasBrandColors(const BVP& engine)
{
    return FamilyComplete(engine, BrandColorSettings());
}

bool HasAdminLteColors(const BVP& engine)
{
    return FamilyComplete(engine, AdminLteColorSettings());
}

// With four brand colours set and one blank, the values in the file overwrite the four as well.
// The final test is needed because a family file may be absent or lack a colour.
bool SetDefaultThemeSettings(BVP& engine, const QString& baseFolder)
{
    if (!HasBrandColors(engine))
        WriteFamily(engine, platform::JoinPath(baseFolder, "themes/bootstrap.xml"));
    if (!HasAdminLteColors(engine))
        WriteFamily(engine, platform::JoinPath(baseFolder, "themes/adminlte.xml"));
    return HasBrandColors(engine) && HasAdminLteColors(engine);
}

bool HasOwnThemeValues(const BVP& engine, const QStringList& rowIds)
{
    const auto stored = [&engine](const QString& name) {
        return !engine.GetSetting(name).toString().isEmpty();
    };
    if (stored(QStringLiteral("ThemeGridLineWidth")))
        return true;
    for (const QString& id : rowIds)
        if (!BrandColorSettings().contains(id, Qt::CaseInsensitive) &&
            !AdminLteColorSettings().contains(id, Qt::CaseInsensitive) && stored(id))
            return true;
    return false;
}

bool ApplyDefaultTheme(BVP& engine, const QString& baseFolder, const QString& themeName,
                       const QStringList& rowIds)
{
    const BVPProjectPtr project = engine.Project();
    if (!project || !project->Theme().isEmpty() || HasOwnThemeValues(engine, rowIds))
        return false;
    for (const TTheme& theme : ListThemes(baseFolder)) {
        if (theme.Name.compare(themeName, Qt::CaseInsensitive) != 0)
            continue;
        // The file is read in full before the first setting is written, so a LoadTheme error
        // changes no setting; the theme name follows last.
        for (const TXMLStyleType& style : LoadTheme(theme.XmlFile).Styles)
            engine.SetSetting(style.Id, style.Value.trimmed());
        project->SetTheme(theme.Name);
        return true;
    }
    return false;
}

} // namespace brimvale::appearance
