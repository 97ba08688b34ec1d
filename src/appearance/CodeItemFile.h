#pragma once

#include <QString>

#include <memory>

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

namespace brimvale::appearance
{

// A code repository item file (root "hv-code"): a ready-made piece of event code with its
// display values. Every attribute and element is optional and reads as the empty text.
class IXMLHvcodeType
{
public:
    virtual ~IXMLHvcodeType() = default;

    virtual QString GetName() const = 0;
    virtual void SetName(const QString& value) = 0;
    virtual QString GetVersion() const = 0;
    virtual void SetVersion(const QString& value) = 0;
    virtual QString GetType() const = 0;
    virtual void SetType(const QString& value) = 0;
    virtual QString GetFor() const = 0;
    virtual void SetFor(const QString& value) = 0;
    virtual QString GetAuthor() const = 0;
    virtual void SetAuthor(const QString& value) = 0;
    virtual QString GetDescription() const = 0;
    virtual void SetDescription(const QString& value) = 0;
    virtual QString GetCode() const = 0;
    virtual void SetCode(const QString& value) = 0;
    virtual QString GetGlobalcode() const = 0;
    virtual void SetGlobalcode(const QString& value) = 0;

    // The name of the bound element ("hv-code" for an item file).
    virtual QString NodeName() const = 0;
};

// The binding of the document element of a parsed item file; it keeps the document alive.
class TXMLHvcodeType : public IXMLHvcodeType
{
public:
    explicit TXMLHvcodeType(std::unique_ptr<pugi::xml_document> document);
    ~TXMLHvcodeType() override;

    QString GetName() const override { return Attribute("name"); }
    void SetName(const QString& value) override { SetAttribute("name", value); }
    QString GetVersion() const override { return Attribute("version"); }
    void SetVersion(const QString& value) override { SetAttribute("version", value); }
    QString GetType() const override { return Attribute("type"); }
    void SetType(const QString& value) override { SetAttribute("type", value); }
    QString GetFor() const override { return Attribute("for"); }
    void SetFor(const QString& value) override { SetAttribute("for", value); }
    QString GetAuthor() const override { return Attribute("author"); }
    void SetAuthor(const QString& value) override { SetAttribute("author", value); }
    QString GetDescription() const override { return Element("description"); }
    void SetDescription(const QString& value) override { SetElement("description", value); }
    QString GetCode() const override { return Element("code"); }
    void SetCode(const QString& value) override { SetElement("code", value); }
    QString GetGlobalcode() const override { return Element("globalcode"); }
    void SetGlobalcode(const QString& value) override { SetElement("globalcode", value); }

    QString NodeName() const override;

private:
    pugi::xml_node Root() const;
    QString Attribute(const char* name) const;
    void SetAttribute(const char* name, const QString& value);
    QString Element(const char* name) const;
    void SetElement(const char* name, const QString& value);

    std::unique_ptr<pugi::xml_document> m_document;
};

// Parses an item file and binds its document element. Throws platform::PlatformError, naming
// the file, when it is missing, cannot be read or is not well-formed XML.
std::unique_ptr<IXMLHvcodeType> LoadHvcode(const QString& fileName);

} // namespace brimvale::appearance
