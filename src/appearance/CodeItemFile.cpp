/*
 * Binds the root element of an XML item file to plain getters and setters. LoadHvcode parses the
 * file and hands the document to a TXMLHvcodeType, whose accessors go through Root() and then to
 * one attribute or child element. Text is converted from UTF-8 on reading and to UTF-8 on writing.
 * Setters change the document in memory only; nothing here writes it back to disk.
 */
#include "appearance/CodeItemFile.h"

#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

namespace brimvale::appearance
{

TXMLHvcodeType::TXMLHvcodeType(std::unique_ptr<pugi::xml_document> document)
    : m_document(std::move(document))
{
}

// Defined here because the header only forward-declares xml_document, and unique_ptr needs the
// complete type to delete it.
TXMLHvcodeType::~TXMLHvcodeType() = default;

pugi::xml_node TXMLHvcodeType::Root() const
{
    return m_document->document_element();
}

QString TXMLHvcodeType::NodeName() const
{
    return QString::fromUtf8(Root().name());
}

QString TXMLHvcodeType::Attribute(const char* name) const
{
    // A missing attribute gives an empty handle whose value is "", so no separate check is needed.
    return QString::fromUtf8(Root().attribute(name).value());
}

void TXMLHvcodeType::SetAttribute(const char* name, const QString& value)
{
    pugi::xml_node root = Root();
    pugi::xml_attribute attribute = root.attribute(name);
    if (!attribute)
        attribute = root.append_attribute(name);
    attribute.set_value(value.toUtf8().constData());
}

QString TXMLHvcodeType::Element(const char* name) const
{
    // The whole text of the element, also when comments split it into several parts.
    QString text;
    // An absent element yields an empty range and so an empty text. For example, "a", a comment
    // and "b" inside the element read as "ab".
    for (const pugi::xml_node part : Root().child(name).children()) {
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
            text += QString::fromUtf8(part.value());
    }
    return text;
}

void TXMLHvcodeType::SetElement(const char* name, const QString& value)
{
    pugi::xml_node root = Root();
    pugi::xml_node element = root.child(name);
    if (!element)
        element = root.append_child(name);
    element.text().set(value.toUtf8().constData());
}

std::unique_ptr<IXMLHvcodeType> LoadHvcode(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw platform::PlatformError(QStringLiteral("File ") + fileName +
                                      QStringLiteral(" not found."));
    auto document = std::make_unique<pugi::xml_document>();
    const QByteArray path = QFile::encodeName(fileName);
    const pugi::xml_parse_result parsed = document->load_file(path.constData());
    if (!parsed)
        throw platform::PlatformError(QStringLiteral("Failed to load ") + fileName +
                                      QStringLiteral(": ") +
                                      QString::fromUtf8(parsed.description()));
    // Root() relies on this check: on an empty node the setters would have nothing to append to.
    if (!document->document_element())
        throw platform::PlatformError(QStringLiteral("Failed to load ") + fileName +
                                      QStringLiteral(": no document element"));
    return std::make_unique<TXMLHvcodeType>(std::move(document));
}

} // namespace brimvale::appearance
