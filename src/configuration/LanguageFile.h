#pragma once

#include <QString>

#include <optional>

namespace brimvale::configuration
{

// One entry of the language-file list: its id, description, file (a bare name in the base
// folder's "languages/") and whether the project uses it.
struct TLangProp {
    QString Id;
    QString Desc;
    QString XmlFile;
    bool Selected = false;
};

// What the Languages dialog reads of a language file: the document element's name and its
// "name" attribute.
struct TXMLHvlanguageType {
    QString NodeName;
    QString Name;
};

// Loads a language file and binds its document element; nothing when the file cannot be read
// or is not well-formed XML.
std::optional<TXMLHvlanguageType> LoadHvlanguage(const QString& fileName);

} // namespace brimvale::configuration
