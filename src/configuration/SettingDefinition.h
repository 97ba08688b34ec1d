#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <pugixml.hpp>

#include <memory>

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::configuration
{

// The binding of a setting-definition document: root "hv-setting" with "section" children,
// each with "setting" children. Every element keeps its attributes as text (min and max as
// numbers); the binding reads and writes them on the document it was made from, which the root
// keeps alive. Attribute names are case-sensitive.
class TXMLSettingType
{
public:
    TXMLSettingType(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node);

    QString Name() const { return Text("name"); }
    void SetName(const QString& value) { SetText("name", value); }
    QString Id() const { return Text("id"); }
    void SetId(const QString& value) { SetText("id", value); }
    QString Type() const { return Text("type"); }
    void SetType(const QString& value) { SetText("type", value); }
    QString Options() const { return Text("options"); }
    void SetOptions(const QString& value) { SetText("options", value); }
    QString Value() const { return Text("value"); }
    void SetValue(const QString& value) { SetText("value", value); }
    QString Hidden() const { return Text("hidden"); }
    void SetHidden(const QString& value) { SetText("hidden", value); }
    double Min() const;
    void SetMin(double value);
    double Max() const;
    void SetMax(double value);
    // Whether the attribute is present at all (min and max apply only then).
    bool Has(const char* attribute) const;

    QString Text(const char* attribute) const;
    void SetText(const char* attribute, const QString& value);

private:
    std::shared_ptr<pugi::xml_document> m_document;
    pugi::xml_node m_node;
};

class TXMLSectionType
{
public:
    TXMLSectionType(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node);

    QString Name() const;
    void SetName(const QString& value);
    int Count() const;
    TXMLSettingType Setting(int index) const;
    TXMLSettingType Add();
    TXMLSettingType Insert(int index);

private:
    std::shared_ptr<pugi::xml_document> m_document;
    pugi::xml_node m_node;
};

class TXMLHvsettingType
{
public:
    explicit TXMLHvsettingType(std::shared_ptr<pugi::xml_document> document);

    QString Name() const;
    void SetName(const QString& value);
    QString Version() const;
    void SetVersion(const QString& value);
    QString Author() const;
    void SetAuthor(const QString& value);
    int Count() const;
    TXMLSectionType Section(int index) const;
    TXMLSectionType Add();
    TXMLSectionType Insert(int index);

private:
    std::shared_ptr<pugi::xml_document> m_document;
};

using IXMLHvsettingType = std::shared_ptr<TXMLHvsettingType>;

// Loads a definition file and binds its root. A missing file, malformed XML or a root element
// other than "hv-setting" throws PlatformError naming the file.
IXMLHvsettingType LoadHvsetting(const QString& fileName);
// Binds the root of a document given as text ("<?xml ..."); errors as LoadHvsetting, naming
// `source` (the document's description) in place of a file.
IXMLHvsettingType GetHvsetting(const QString& text,
                               const QString& source = QStringLiteral("the setting document"));
// True when the text is a document rather than a file name: it starts with "<?xml" in any case.
bool IsSettingDocumentText(const QString& fileNameOrText);

// The kind tag of a row: 0 text, 2 image, 3 integer, 4 Boolean.
enum SettingKindTag { KindText = 0, KindImage = 2, KindInteger = 3, KindBoolean = 4 };
// The tag of a setting by its type (upper-cased; "FLOAT", "DOUBLE", "FONT" and any other name
// are text); a setting with options is always text.
int SettingKind(const TXMLSettingType& setting);
// "hidden" present with any value but "0" or "False" (any case).
bool IsHiddenSetting(const TXMLSettingType& setting);
// The section's row name: its name without "-" and blanks.
QString SectionRowName(const QString& sectionName);
// A row name is an identifier: letters, digits and underscores, not starting with a digit.
bool IsRowName(const QString& name);
// The items of an "options" list (comma text); empty when there is none.
QStringList SettingOptions(const TXMLSettingType& setting);

// Where a section's values live.
enum class SettingSource { Store, Engine, None };
SettingSource SourceOfSection(const QString& sectionName);

// The value a "General" row shows, read from "Settings/General" by the setting's type:
// INTEGER as a whole number, DOUBLE and FLOAT as a number, anything else as text. Null when
// the value is missing, unreadable or an empty text.
QVariant ReadStoreSetting(const platform::SettingsStore& store, const TXMLSettingType& setting);
// The value a "Locale" or "Project" row shows, from the engine's value: check-box rows as a
// Boolean (TextToBool); an empty engine value gives the setting's "value" attribute (for a
// BOOLEAN "0" is "False", any other text "True"). Null when both are empty.
QVariant EngineSettingValue(const QVariant& engineValue, const TXMLSettingType& setting,
                            bool checkBoxEditor);

// Checks that every shown setting and every section can become a row of the dialog: row names
// must be identifiers and differ from `reserved` (the dialog's own controls). Throws
// PlatformError naming `source` and the entry.
void CheckRowNames(const TXMLHvsettingType& document, const QString& source,
                   const QStringList& reserved);

} // namespace brimvale::configuration
