/*
 * Reads and edits extension manifests through pugixml handles. LoadHvextension parses a file into
 * a shared document and returns a binding of its root; the bindings derived from that one share
 * the document, so it outlives their handles. Reads on a missing element give empty text because
 * pugixml's null handles accept the calls. The writers change only the document in memory.
 */
#include "appearance/ExtensionManifest.h"

#include "platform/PlatformError.h"

#include <QFile>

namespace brimvale::appearance
{

bool TXMLNode::HasAttribute(const char* name) const
{
    return bool(m_node.attribute(name));
}

QString TXMLNode::Attribute(const char* name) const
{
    return QString::fromUtf8(m_node.attribute(name).value());
}

void TXMLNode::SetAttribute(const char* name, const QString& value)
{
    pugi::xml_attribute a = m_node.attribute(name);
    // append_attribute would add a second attribute of the same name, so an existing one is looked
    // up first.
    if (!a)
        a = m_node.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

QString TXMLNode::ChildText(const char* name) const
{
    return QString::fromUtf8(m_node.child(name).text().get());
}

void TXMLNode::SetChildText(const char* name, const QString& value)
{
    pugi::xml_node child = m_node.child(name);
    if (!child)
        child = m_node.append_child(name);
    child.text().set(value.toUtf8().constData());
}

int TXMLAttributeTypeList::Count() const
{
    int n = 0;
    for (pugi::xml_node a = m_node.child("Attribute"); a; a = a.next_sibling("Attribute"))
        ++n;
    return n;
}

TXMLAttributeType TXMLAttributeTypeList::Item(int index) const
{
    // Counts "Attribute" elements only, skipping other children; a negative index matches none and
    // also ends in the null binding.
    int i = 0;
    for (pugi::xml_node a = m_node.child("Attribute"); a; a = a.next_sibling("Attribute"))
        if (i++ == index)
            return {m_document, a};
    return {m_document, pugi::xml_node()};
}

TXMLAttributeType TXMLAttributeTypeList::Add()
{
    return {m_document, m_node.append_child("Attribute")};
}

TXMLAttributeType TXMLAttributeTypeList::Insert(int index)
{
    const TXMLAttributeType at = Item(index);
    // Past the end there is no element to insert before, so the new one is appended.
    if (at.IsNull())
        return Add();
    return {m_document, m_node.insert_child_before("Attribute", at.Node())};
}

void TXMLAttributeTypeList::Delete(int index)
{
    const TXMLAttributeType at = Item(index);
    if (!at.IsNull())
        m_node.remove_child(at.Node());
}

void TXMLAttributeTypeList::Clear()
{
    // Looks up the first element afresh each round, since a removed node's handle cannot lead to
    // its next sibling.
    while (pugi::xml_node a = m_node.child("Attribute"))
        m_node.remove_child(a);
}

TXMLHvextensionType LoadHvextension(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::PlatformError(QStringLiteral("Cannot read the extension file \"%1\": %2")
                                          .arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    auto document = std::make_shared<pugi::xml_document>();
    // load_buffer parses its own copy of the bytes, so the document does not depend on data after
    // this function returns.
    const pugi::xml_parse_result result = document->load_buffer(data.constData(), data.size());
    if (!result)
        throw platform::PlatformError(
            QStringLiteral("The extension file \"%1\" is not well-formed XML: %2 (at character "
                           "%3).")
                .arg(fileName, QString::fromUtf8(result.description()))
                .arg(result.offset));
    const pugi::xml_node root = document->document_element();
    return {std::move(document), root};
}

} // namespace brimvale::appearance
