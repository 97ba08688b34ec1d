#include "configuration/LanguageFile.h"

#include <QFile>

#include <pugixml.hpp>

namespace brimvale::configuration
{

std::optional<TXMLHvlanguageType> LoadHvlanguage(const QString& fileName)
{
    pugi::xml_document document;
    if (!document.load_file(QFile::encodeName(fileName).constData()))
        return std::nullopt;
    const pugi::xml_node root = document.document_element();
    if (!root)
        return std::nullopt;
    return TXMLHvlanguageType{QString::fromUtf8(root.name()),
                              QString::fromUtf8(root.attribute("name").value())};
}

} // namespace brimvale::configuration
