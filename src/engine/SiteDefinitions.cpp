/*
 * Loads the XML and JSON definition files that a site is generated from into plain structures.
 * ReadSiteLanguages walks a given list of file names and adds the locale that matches each
 * language id, while ReadCustomTags walks whatever manifests a folder holds. Both parse through
 * loadXml, check the root element's name and pass over files that do not fit without reporting
 * them. The result may thus be shorter than the input.
 */
#include "engine/SiteDefinitions.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

#include <pugixml.hpp>

namespace brimvale::engine
{

namespace
{

QString attribute(const pugi::xml_node& node, const char* name)
{
    // pugixml gives an empty string for a missing attribute, so absent and empty look the same
    // here.
    return QString::fromUtf8(node.attribute(name).value());
}

bool loadXml(const QString& file, pugi::xml_document& document)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    // load_buffer works on its own copy of the bytes, so the document stays valid after data is
    // gone.
    return bool(document.load_buffer(data.constData(), size_t(data.size())));
}

std::vector<std::pair<QString, QVariant>> readLocale(const QString& file)
{
    std::vector<std::pair<QString, QVariant>> members;
    QFile in(file);
    // A missing file, broken JSON or a top-level array all give an empty list, so a language
    // without a locale is still usable.
    if (!in.open(QIODevice::ReadOnly))
        return members;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll());
    if (!document.isObject())
        return members;
    // Members by name (the generator looks them up by name; their order does not matter).
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        members.emplace_back(it.key(), it.value().toVariant());
    return members;
}

} // namespace

std::vector<SiteLanguage> ReadSiteLanguages(const QString& baseFolder, const QStringList& files)
{
    std::vector<SiteLanguage> languages;
    // baseFolder must end with a separator, since the subfolder names are simply appended to it.
    const QDir folder(baseFolder + QStringLiteral("languages"));
    for (const QString& file : files) {
        // Bare names only: a name with a folder in it reads nothing outside "languages/".
        if (file.isEmpty() || file.contains('/') || file.contains('\\') || file == ".." ||
            file == ".")
            continue;
        pugi::xml_document document;
        if (!loadXml(folder.filePath(file), document))
            continue;
        const pugi::xml_node root = document.document_element();
        // An empty document has a null root whose name is "", so the comparison needs no null
        // check.
        if (std::strcmp(root.name(), "hv-language") != 0)
            continue;
        SiteLanguage language;
        language.file = file;
        language.id = attribute(root, "id");
        language.name = attribute(root, "name");
        language.desc = attribute(root, "desc");
        for (const pugi::xml_node& phrase : root.children("phrase")) {
            // Anything but empty, "0" or "false" counts as true: " TRUE " and "1" set the flag,
            // "False" does not.
            const QString client = attribute(phrase, "client").trimmed().toLower();
            language.phrases.push_back({attribute(phrase, "id"), attribute(phrase, "value"),
                                        !client.isEmpty() && client != QLatin1String("0") &&
                                            client != QLatin1String("false")});
        }
        // The id becomes part of a path, so one with a slash, a backslash or a leading dot loads
        // no locale; the language itself is kept.
        const QString id = language.id;
        if (!id.isEmpty() && !id.contains('/') && !id.contains('\\') && !id.startsWith('.'))
            language.locale =
                readLocale(baseFolder + QStringLiteral("locales/") + id + QStringLiteral(".json"));
        languages.push_back(std::move(language));
    }
    return languages;
}

std::vector<CustomTagDefinition> ReadCustomTags(const QString& folder)
{
    std::vector<CustomTagDefinition> tags;
    const QDir dir(folder);
    if (!dir.exists())
        return tags;
    // Listed as the tag picker lists them, so a manifest without id has the same position here.
    const QStringList files =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Unsorted);
    // The index counts skipped files too. If file 0 is broken and file 1 has no id, the tag gets
    // id "1", not "0".
    for (int i = 0; i < files.size(); ++i) {
        pugi::xml_document document;
        if (!loadXml(dir.filePath(files.at(i)), document))
            continue;
        const pugi::xml_node root = document.document_element();
        if (std::strcmp(root.name(), "hv-extension") != 0)
            continue;
        CustomTagDefinition tag;
        tag.id = attribute(root, "id");
        if (tag.id.isEmpty())
            tag.id = QString::number(i);
        tag.name = attribute(root, "name");
        // A manifest without a Code element yields empty code and is still listed.
        tag.code = QString::fromUtf8(root.child("Code").text().get());
        for (const pugi::xml_node& a : root.child("Project").children("Attribute")) {
            CustomTagSetting setting;
            setting.name = attribute(a, "name");
            setting.type = attribute(a, "type");
            // Keeps default="" apart from a missing attribute, as both leave defaultValue empty.
            setting.hasDefault = bool(a.attribute("default"));
            setting.defaultValue = attribute(a, "default");
            // A setting without a name is dropped.
            if (!setting.name.isEmpty())
                tag.settings.push_back(std::move(setting));
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

} // namespace brimvale::engine
