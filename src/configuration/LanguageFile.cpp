/*
 * Reads language XML files into plain structures and lists those found below a base folder.
 * LoadHvlanguage parses one file, while GetLanguageFiles goes by the directory listing and the
 * project's stored selection without opening a file, so Id and Desc stay empty in its entries.
 * Listing can also change the project, namely when exactly one file is found.
 */
#include "configuration/LanguageFile.h"

#include "engine/BVPProject.h"
#include "platform/CommaText.h"
#include "platform/gui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

#include <pugixml.hpp>

namespace brimvale::configuration
{

namespace
{

QString Attribute(const pugi::xml_node& node, const char* name)
{
    // For a missing attribute pugixml returns a null handle whose value is "", so no separate test
    // is needed.
    return QString::fromUtf8(node.attribute(name).value());
}

} // namespace

std::optional<TXMLHvlanguageType> LoadHvlanguage(const QString& fileName)
{
    pugi::xml_document document;
    if (!document.load_file(QFile::encodeName(fileName).constData()))
        return std::nullopt;
    const pugi::xml_node root = document.document_element();
    if (!root)
        return std::nullopt;
    TXMLHvlanguageType language;
    language.NodeName = QString::fromUtf8(root.name());
    language.Name = Attribute(root, "name");
    language.Date = Attribute(root, "date");
    language.Version = Attribute(root, "version");
    language.Id = Attribute(root, "id");
    language.Desc = Attribute(root, "desc");
    language.Author = Attribute(root, "author");
    for (const pugi::xml_node& phrase : root.children("phrase"))
        language.Phrases.append(
            {Attribute(phrase, "id"), Attribute(phrase, "value"), Attribute(phrase, "client")});
    return language;
}

int LanguageFileList::IndexOf(const QString& file) const
{
    // Unlike the sorting and the selection, this search regards case; it gives -1 for an unknown
    // file.
    return int(Files.indexOf(file));
}

QStringList ListLanguageFolder(const QString& folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return files;
}

LanguageFileList GetLanguageFiles(const QString& baseFolder, const BVPProjectPtr& project,
                                  bool quiet)
{
    // The base folder must end with a separator, because the subfolder is appended as plain text.
    const QString folder = baseFolder + QStringLiteral("languages/");
    LanguageFileList list;
    list.Files = ListLanguageFolder(folder);
    if (list.Files.isEmpty()) {
        if (!quiet)
            ShowError(QStringLiteral("Language files not found in ") + folder +
                      QStringLiteral("."));
        return list;
    }
    // This runs before the selection is read below, so the single file already shows as selected
    // in the returned list.
    if (list.Files.size() == 1 && project) {
        const QString only = list.Files.first();
        project->SetLanguageFiles(platform::FormatCommaText({only}));
        if (project->DefaultLanguage().compare(only, Qt::CaseInsensitive) != 0)
            project->SetDefaultLanguage(only);
    }
    QSet<QString> chosen;
    if (project) {
        for (const QString& name : platform::ParseCommaText(project->LanguageFiles()))
            chosen.insert(name.toLower());
    }
    // Appending in the order of Files keeps both lists aligned by index.
    for (const QString& file : list.Files)
        list.Props.append({QString(), QString(), file, chosen.contains(file.toLower())});
    return list;
}

} // namespace brimvale::configuration
