/*
 * Parses an XML settings definition into a document shared by light wrapper objects, and holds the
 * rules that turn its settings into dialog rows. Both loaders hand their parse result to Bind,
 * which throws unless the parse succeeded and the root element has the expected name. A section or
 * setting wrapper pairs a node handle with shared ownership of the whole document, so it can
 * outlive the object it came from, and a write through it changes the one common tree. The free
 * functions after the loaders derive a row's kind, visibility, name and value from the attributes,
 * the settings store or an engine value.
 */
#include "configuration/SettingDefinition.h"

#include "platform/CommaText.h"
#include "platform/Numbers.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace brimvale::configuration
{

using platform::PlatformError;

namespace
{

constexpr const char* RootName = "hv-setting";
constexpr const char* GeneralSection = "Settings/General";

// A missing attribute, or a null node, gives an empty string, so callers cannot tell absent from
// empty here; Has can.
QString AttributeText(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// Overwrites the attribute in place or appends it, so a name is not added twice. On a null node
// pugixml ignores both calls and the value is dropped without an error.
void SetAttributeText(pugi::xml_node& node, const char* name, const QString& value)
{
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(value.toUtf8().constData());
}

// Counts only children with the given name, so other elements in between do not shift the index.
// An index that is negative or past the end gives a null node, and each call walks the siblings
// from the first one.
pugi::xml_node ChildAt(const pugi::xml_node& parent, const char* name, int index)
{
    int i = 0;
    for (pugi::xml_node child = parent.child(name); child; child = child.next_sibling(name)) {
        if (i++ == index)
            return child;
    }
    return {};
}

int ChildCount(const pugi::xml_node& parent, const char* name)
{
    int count = 0;
    for (pugi::xml_node child = parent.child(name); child; child = child.next_sibling(name))
        ++count;
    return count;
}

// The new child takes the given index and pushes the old one back. With two sections, index 1
// inserts between them, while index 2 finds no node and appends.
pugi::xml_node InsertChild(pugi::xml_node& parent, const char* name, int index)
{
    const pugi::xml_node before = ChildAt(parent, name, index);
    return before ? parent.insert_child_before(name, before) : parent.append_child(name);
}

// Common last step of both loaders; source only names the input in the error messages.
IXMLHvsettingType Bind(std::shared_ptr<pugi::xml_document> document,
                       const pugi::xml_parse_result& result, const QString& source)
{
    if (!result) {
        throw PlatformError(QStringLiteral("Failed to load %1: %2 (at character %3).")
                                .arg(source, QString::fromUtf8(result.description()))
                                .arg(result.offset));
    }
    // The root handle points into the tree that document owns, so it is read before the pointer is
    // moved into the result. The name comparison is case-sensitive.
    const pugi::xml_node root = document->document_element();
    if (QString::fromUtf8(root.name()) != QLatin1String(RootName)) {
        throw PlatformError(
            QStringLiteral("Failed to load %1: the document element is \"%2\", not \"%3\".")
                .arg(source, QString::fromUtf8(root.name()), QLatin1String(RootName)));
    }
    return std::make_shared<TXMLHvsettingType>(std::move(document));
}

} // namespace

// ---- Binding ---------------------------------------------------------------------------------

TXMLSettingType::TXMLSettingType(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
    : m_document(std::move(document)), m_node(node)
{
}

QString TXMLSettingType::Text(const char* attribute) const
{
    return AttributeText(m_node, attribute);
}

void TXMLSettingType::SetText(const char* attribute, const QString& value)
{
    SetAttributeText(m_node, attribute, value);
}

// Tests whether the attribute exists, not whether it has text: an attribute written as \"\" still
// counts as present.
bool TXMLSettingType::Has(const char* attribute) const
{
    return !m_node.attribute(attribute).empty();
}

// A missing or unreadable limit reads as 0, the same as a stored 0; Has("min") tells whether a
// limit was given at all.
double TXMLSettingType::Min() const
{
    double value = 0;
    return platform::TryTextToFloat(Text("min"), value) ? value : 0;
}

void TXMLSettingType::SetMin(double value)
{
    SetText("min", QString::number(value));
}

double TXMLSettingType::Max() const
{
    double value = 0;
    return platform::TryTextToFloat(Text("max"), value) ? value : 0;
}

void TXMLSettingType::SetMax(double value)
{
    SetText("max", QString::number(value));
}

TXMLSectionType::TXMLSectionType(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
    : m_document(std::move(document)), m_node(node)
{
}

QString TXMLSectionType::Name() const
{
    return AttributeText(m_node, "name");
}

void TXMLSectionType::SetName(const QString& value)
{
    SetAttributeText(m_node, "name", value);
}

int TXMLSectionType::Count() const
{
    return ChildCount(m_node, "setting");
}

// An index out of range gives a wrapper over a null node: its attributes read as empty and writes
// to it have no effect.
TXMLSettingType TXMLSectionType::Setting(int index) const
{
    return TXMLSettingType(m_document, ChildAt(m_node, "setting", index));
}

TXMLSettingType TXMLSectionType::Add()
{
    return TXMLSettingType(m_document, m_node.append_child("setting"));
}

TXMLSettingType TXMLSectionType::Insert(int index)
{
    return TXMLSettingType(m_document, InsertChild(m_node, "setting", index));
}

TXMLHvsettingType::TXMLHvsettingType(std::shared_ptr<pugi::xml_document> document)
    : m_document(std::move(document))
{
}

QString TXMLHvsettingType::Name() const
{
    return AttributeText(m_document->document_element(), "name");
}

void TXMLHvsettingType::SetName(const QString& value)
{
    // SetAttributeText takes a non-const reference, so the handle needs a local variable. It is
    // still only a handle, and the change lands in the shared document.
    pugi::xml_node root = m_document->document_element();
    SetAttributeText(root, "name", value);
}

QString TXMLHvsettingType::Version() const
{
    return AttributeText(m_document->document_element(), "version");
}

void TXMLHvsettingType::SetVersion(const QString& value)
{
    pugi::xml_node root = m_document->document_element();
    SetAttributeText(root, "version", value);
}

QString TXMLHvsettingType::Author() const
{
    return AttributeText(m_document->document_element(), "author");
}

void TXMLHvsettingType::SetAuthor(const QString& value)
{
    pugi::xml_node root = m_document->document_element();
    SetAttributeText(root, "author", value);
}

int TXMLHvsettingType::Count() const
{
    return ChildCount(m_document->document_element(), "section");
}

TXMLSectionType TXMLHvsettingType::Section(int index) const
{
    return TXMLSectionType(m_document, ChildAt(m_document->document_element(), "section", index));
}

TXMLSectionType TXMLHvsettingType::Add()
{
    return TXMLSectionType(m_document, m_document->document_element().append_child("section"));
}

TXMLSectionType TXMLHvsettingType::Insert(int index)
{
    pugi::xml_node root = m_document->document_element();
    return TXMLSectionType(m_document, InsertChild(root, "section", index));
}

// ---- Loading ---------------------------------------------------------------------------------

IXMLHvsettingType LoadHvsetting(const QString& fileName)
{
    // Checked before parsing so that a missing path or a directory gets a plain message instead of
    // a parser error.
    if (!QFileInfo(fileName).isFile())
        throw PlatformError(QStringLiteral("File ") + fileName + QStringLiteral(" not found."));
    auto document = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_file(QFile::encodeName(fileName).constData());
    return Bind(std::move(document), result, fileName);
}

IXMLHvsettingType GetHvsetting(const QString& text, const QString& source)
{
    auto document = std::make_shared<pugi::xml_document>();
    const QByteArray bytes = text.toUtf8();
    // The bytes were just made by toUtf8, so the encoding is fixed here; otherwise pugixml could
    // follow an encoding named in the XML declaration and misread non-ASCII text. The buffer is
    // copied, so bytes may go when the function returns.
    const pugi::xml_parse_result result = document->load_buffer(
        bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    return Bind(std::move(document), result, source);
}

// Only text that begins with the XML declaration counts as a document. Leading spaces, or a text
// that starts directly with the root element, make it count as a file name.
bool IsSettingDocumentText(const QString& fileNameOrText)
{
    return fileNameOrText.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive);
}

// ---- Rules -----------------------------------------------------------------------------------

int SettingKind(const TXMLSettingType& setting)
{
    // Options win over the declared type, so an INTEGER setting with a list of options is still
    // KindText. Unknown and empty types end up there too.
    if (!setting.Options().isEmpty())
        return KindText;
    const QString type = setting.Type().toUpper();
    if (type == QLatin1String("BOOLEAN"))
        return KindBoolean;
    if (type == QLatin1String("INTEGER"))
        return KindInteger;
    if (type == QLatin1String("IMAGE"))
        return KindImage;
    return KindText;
}

// Without the attribute the setting is visible. With it, only "0" and "False" in any case keep it
// visible, so hidden=\"\" hides the setting just as hidden=\"1\" does.
bool IsHiddenSetting(const TXMLSettingType& setting)
{
    if (!setting.Has("hidden"))
        return false;
    const QString value = setting.Hidden();
    return value != QLatin1String("0") && value.compare("False", Qt::CaseInsensitive) != 0;
}

// Drops hyphens and spaces so that a readable title can serve as an identifier: "Date-Time Format"
// becomes "DateTimeFormat". Other characters stay and are left for IsRowName to reject.
QString SectionRowName(const QString& sectionName)
{
    QString name = sectionName;
    name.remove(QLatin1Char('-'));
    name.remove(QLatin1Char(' '));
    return name;
}

bool IsRowName(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

QStringList SettingOptions(const TXMLSettingType& setting)
{
    const QString options = setting.Options();
    return options.isEmpty() ? QStringList() : platform::ParseCommaText(options);
}

// The names are matched exactly, including case, so "general" gives None.
SettingSource SourceOfSection(const QString& sectionName)
{
    if (sectionName == QLatin1String("General"))
        return SettingSource::Store;
    if (sectionName == QLatin1String("Locale") || sectionName == QLatin1String("Project"))
        return SettingSource::Engine;
    return SettingSource::None;
}

// Returns an invalid QVariant when there is nothing to show. For INTEGER, a stored 5 reads as 5
// both times and is returned, while a missing value reads as 0 and then 1 and is dropped.
QVariant ReadStoreSetting(const platform::SettingsStore& store, const TXMLSettingType& setting)
{
    const QString id = setting.Id();
    const QString type = setting.Type().toUpper();
    if (type == QLatin1String("INTEGER")) {
        // Two different defaults tell a missing or unreadable value from a stored one.
        const qint64 first = store.ReadIntegerDirect(GeneralSection, id, 0);
        const qint64 second = store.ReadIntegerDirect(GeneralSection, id, 1);
        if (first != second)
            return {};
        return QVariant(int(qint32(first)));
    }
    if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT")) {
        // NaN as the default marks a missing value without using up a real number, so a stored 0
        // is still returned.
        const double value =
            store.ReadFloatDirect(GeneralSection, id, std::numeric_limits<double>::quiet_NaN());
        if (std::isnan(value))
            return {};
        // Doubles are returned as text with up to 15 significant digits, so 0.1 shows as "0.1"
        // without binary rounding noise.
        return QString::number(value, 'g', 15);
    }
    QString text;
    try {
        text = store.ReadString(GeneralSection, id);
    } catch (const PlatformError&) {
        // A value of another form than text: the row stays empty.
        return {};
    }
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant EngineSettingValue(const QVariant& engineValue, const TXMLSettingType& setting,
                            bool checkBoxEditor)
{
    // Only an invalid or null value or an empty string counts as empty; a real false or 0 from the
    // engine is kept and does not fall back to the definition's default.
    const bool empty =
        !engineValue.isValid() || engineValue.isNull() ||
        (engineValue.typeId() == QMetaType::QString && engineValue.toString().isEmpty());
    if (empty && !setting.Value().isEmpty()) {
        if (setting.Type().toUpper() == QLatin1String("BOOLEAN"))
            return setting.Value() == QLatin1String("0") ? QStringLiteral("False")
                                                         : QStringLiteral("True");
        return setting.Value();
    }
    // Comes before the final empty check, so a check box row gets "True" or "False" even when
    // there is neither a value nor a default.
    if (checkBoxEditor) {
        const QString text = engineValue.typeId() == QMetaType::Bool
                                 ? (engineValue.toBool() ? QStringLiteral("True") : QString())
                                 : engineValue.toString();
        return platform::TextToBool(text) ? QStringLiteral("True") : QStringLiteral("False");
    }
    if (empty)
        return {};
    return engineValue;
}

// Stops at the first unusable name by throwing, so a normal return means that every name checked
// can be used for a row.
void CheckRowNames(const TXMLHvsettingType& document, const QString& source,
                   const QStringList& reserved)
{
    const auto refuse = [&source](const QString& what, const QString& name) {
        throw PlatformError(QStringLiteral("%1: %2 \"%3\" cannot be the name of a setting row "
                                           "(use letters, digits and underscores, not starting "
                                           "with a digit, and none of the dialog's own names).")
                                .arg(source, what, name));
    };
    // Reserved names are compared without regard to case, so a name that differs from a reserved
    // one only in case is refused too.
    const auto usable = [&reserved](const QString& name) {
        return IsRowName(name) && !reserved.contains(name, Qt::CaseInsensitive);
    };
    const int sections = document.Count();
    for (int s = 0; s < sections; ++s) {
        const TXMLSectionType section = document.Section(s);
        // The section name matters only when there are several sections; a single section may have
        // any name. The reduced form is tested but the error shows the original: "2-D" fails
        // because it becomes "2D", which starts with a digit.
        if (sections > 1 && !usable(SectionRowName(section.Name())))
            refuse(QStringLiteral("the section"), section.Name());
        for (int i = 0; i < section.Count(); ++i) {
            const TXMLSettingType setting = section.Setting(i);
            // Hidden settings are skipped, so their ids may break the naming rule.
            if (IsHiddenSetting(setting))
                continue;
            if (!usable(setting.Id()))
                refuse(QStringLiteral("the id of the setting \"%1\" in section \"%2\":")
                           .arg(setting.Name(), section.Name()),
                       setting.Id());
        }
    }
}

} // namespace brimvale::configuration
