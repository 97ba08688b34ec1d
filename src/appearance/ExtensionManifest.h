#pragma once

#include <QString>

#include <pugixml.hpp>

#include <memory>

namespace brimvale::appearance
{

// The binding of an extension manifest (root "hv-extension"): one class per element, each
// reading its attributes and text children on the document it was made from, which every
// binding object keeps alive. Element and attribute names are case-sensitive; a missing one
// reads as empty text. Manifests are only read; the writers exist for completeness.

class TXMLNode
{
public:
    TXMLNode() = default;
    TXMLNode(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
        : m_document(std::move(document)), m_node(node)
    {
    }

    bool IsNull() const { return !m_node; }
    pugi::xml_node Node() const { return m_node; }
    QString NodeName() const { return QString::fromUtf8(m_node.name()); }
    // Whether the element carries the attribute at all (an empty value counts).
    bool HasAttribute(const char* name) const;
    QString Attribute(const char* name) const;
    void SetAttribute(const char* name, const QString& value);
    // The text of a child element (its first text or CDATA part).
    QString ChildText(const char* name) const;
    void SetChildText(const char* name, const QString& value);

protected:
    pugi::xml_node Child(const char* name) const { return m_node.child(name); }

    std::shared_ptr<pugi::xml_document> m_document;
    pugi::xml_node m_node;
};

// One "Attribute" element: a typed setting.
class TXMLAttributeType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;

    QString Name() const { return Attribute("name"); }
    QString Type() const { return Attribute("type"); }
    QString Default() const { return Attribute("default"); }
    QString Min() const { return Attribute("min"); }
    QString Max() const { return Attribute("max"); }
    QString Option() const { return Attribute("option"); }
    QString Category() const { return Attribute("category"); }
    void SetName(const QString& v) { SetAttribute("name", v); }
    void SetType(const QString& v) { SetAttribute("type", v); }
    void SetDefault(const QString& v) { SetAttribute("default", v); }
    void SetMin(const QString& v) { SetAttribute("min", v); }
    void SetMax(const QString& v) { SetAttribute("max", v); }
    void SetOption(const QString& v) { SetAttribute("option", v); }
    void SetCategory(const QString& v) { SetAttribute("category", v); }
};

// The "Attribute" children of a scope element.
class TXMLAttributeTypeList : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;

    int Count() const;
    // 0-based; a null binding past the end.
    TXMLAttributeType Item(int index) const;
    TXMLAttributeType Add();
    TXMLAttributeType Insert(int index);
    void Delete(int index);
    void Clear();
};

class TXMLChartType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString Cond() const { return Attribute("cond"); }
    void SetCond(const QString& v) { SetAttribute("cond", v); }
    TXMLAttributeTypeList Attributes() const { return {m_document, m_node}; }
};

class TXMLFieldType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString Cond() const { return Attribute("cond"); }
    void SetCond(const QString& v) { SetAttribute("cond", v); }
    TXMLAttributeTypeList Attributes() const { return {m_document, m_node}; }
};

class TXMLTableType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    QString Cond() const { return Attribute("cond"); }
    void SetCond(const QString& v) { SetAttribute("cond", v); }
    TXMLAttributeTypeList Attributes() const { return {m_document, m_node}; }
    TXMLChartType Chart() const { return {m_document, Child("Chart")}; }
    TXMLFieldType Field() const { return {m_document, Child("Field")}; }
};

class TXMLDatabaseType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // The first "Table" element.
    TXMLTableType Table() const { return {m_document, Child("Table")}; }
};

class TXMLProjectType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    TXMLAttributeTypeList Attributes() const { return {m_document, m_node}; }
    TXMLDatabaseType Database() const { return {m_document, Child("Database")}; }
};

// The document element of a manifest.
class TXMLHvextensionType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;

    QString Id() const { return Attribute("id"); }
    QString Name() const { return Attribute("name"); }
    QString Version() const { return Attribute("version"); }
    QString Type() const { return Attribute("type"); }
    QString Author() const { return Attribute("author"); }
    QString Description() const { return ChildText("description"); }
    QString File() const { return ChildText("file"); }
    QString Script() const { return ChildText("script"); }
    QString Stylesheet() const { return ChildText("stylesheet"); }
    QString Code() const { return ChildText("Code"); }
    TXMLProjectType Project() const { return {m_document, Child("Project")}; }

    void SetId(const QString& v) { SetAttribute("id", v); }
    void SetName(const QString& v) { SetAttribute("name", v); }
    void SetVersion(const QString& v) { SetAttribute("version", v); }
    void SetType(const QString& v) { SetAttribute("type", v); }
    void SetAuthor(const QString& v) { SetAttribute("author", v); }
    void SetDescription(const QString& v) { SetChildText("description", v); }
    void SetFile(const QString& v) { SetChildText("file", v); }
    void SetScript(const QString& v) { SetChildText("script", v); }
    void SetStylesheet(const QString& v) { SetChildText("stylesheet", v); }
    void SetCode(const QString& v) { SetChildText("Code", v); }

    // The three setting scopes; a scope the manifest leaves out has no attributes.
    TXMLAttributeTypeList ProjectAttributes() const { return Project().Attributes(); }
    TXMLAttributeTypeList TableAttributes() const
    {
        return Project().Database().Table().Attributes();
    }
    TXMLAttributeTypeList FieldAttributes() const
    {
        return Project().Database().Table().Field().Attributes();
    }
};

using IXMLHvextensionType = TXMLHvextensionType;
using IXMLProjectType = TXMLProjectType;
using IXMLDatabaseType = TXMLDatabaseType;
using IXMLTableType = TXMLTableType;
using IXMLChartType = TXMLChartType;
using IXMLFieldType = TXMLFieldType;
using IXMLAttributeType = TXMLAttributeType;
using IXMLAttributeTypeList = TXMLAttributeTypeList;

// Parses the file and binds its document element. Throws platform::PlatformError naming the
// file when it cannot be read or is no well-formed XML. The caller checks the root's name.
TXMLHvextensionType LoadHvextension(const QString& fileName);

} // namespace brimvale::appearance
