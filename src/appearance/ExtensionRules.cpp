/*
 * Turns extension manifests into rows and typed settings, decides which fields an extension
 * applies to, and converts setting values between three forms: the field value held while editing,
 * the stored value, and the JSON settings text. ListExtensions loads the manifests of a folder,
 * and ReadExtensionSettings turns a scope's attributes into the setting list. BuildSettingsText
 * and ApplySettingsText then work on that list and a vector of values matched to it by index, so
 * both must keep the same order. An invalid QVariant stands for "no value" throughout. The
 * functions share no state beyond their arguments.
 */
#include "appearance/ExtensionRules.h"

#include "engine/BVPField.h"
#include "engine/EngineError.h"
#include "engine/VariantText.h"
#include "platform/CommaText.h"
#include "platform/Numbers.h"
#include "platform/PlatformError.h"
#include "platform/gui/Colors.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace brimvale::appearance
{

using engine::variantToText;
using platform::PlatformError;

// The folder name is appended without a separator, so baseFolder must already end with "/". A mode
// that is neither of the two tag modes gets the extensions folder.
QString ManifestFolder(const QString& baseFolder, const QString& mode)
{
    if (mode.compare(QLatin1String(CustomViewTagMode), Qt::CaseInsensitive) == 0)
        return baseFolder + QStringLiteral("customviewtags/");
    if (mode.compare(QLatin1String(CustomEditTagMode), Qt::CaseInsensitive) == 0)
        return baseFolder + QStringLiteral("customedittags/");
    return baseFolder + QStringLiteral("extensions/");
}

std::vector<ExtensionRow> ListExtensions(const QString& folder)
{
    std::vector<ExtensionRow> rows;
    const QDir dir(folder);
    // In the order of their file names, whatever order the file system keeps: a row's number
    // stays the same while the folder's files do.
    const QStringList files =
        dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name);
    for (int i = 0; i < files.size(); ++i) {
        const QString path = dir.filePath(files.at(i));
        try {
            const TXMLHvextensionType m = LoadHvextension(path);
            // The root's name is compared with letter case. A file skipped here still uses up its
            // number i.
            if (m.IsNull() || m.NodeName() != QLatin1String("hv-extension"))
                continue;
            ExtensionRow row;
            // The fallback is the position among all listed files, not among the rows: if the
            // first file is skipped and the second has no id, the second gets "1" although it is
            // the first row.
            row.ID = m.Id().isEmpty() ? QString::number(i) : m.Id();
            row.Name = m.Name();
            row.Version = m.Version();
            row.Type = m.Type();
            row.Author = m.Author();
            row.Description = m.Description();
            row.File = m.File();
            row.Script = m.Script();
            row.Stylesheet = m.Stylesheet();
            row.Code = m.Code();
            row.XmlFile = path;
            rows.push_back(std::move(row));
        } catch (const std::exception&) {
            // Not a manifest this program can read: left out of the list.
        }
    }
    return rows;
}

namespace
{

// Adds items in sorted order, leaving out those equal (letter case ignored) to one present.
void AddSorted(QStringList& list, const QStringList& items)
{
    for (const QString& item : items) {
        // lower_bound needs a sorted list. That holds because callers start with an empty list and
        // fill it only through this function; an equal entry, if present, is then exactly at the
        // position found.
        auto at = std::lower_bound(list.begin(), list.end(), item,
                                   [](const QString& a, const QString& b) {
                                       return a.compare(b, Qt::CaseInsensitive) < 0;
                                   });
        if (at != list.end() && at->compare(item, Qt::CaseInsensitive) == 0)
            continue;
        list.insert(at, item);
    }
}

QStringList SplitEntries(const QString& text)
{
    // Empty parts are dropped, so "a||b" gives two entries and an empty text gives none.
    return text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace

// Joins two "|" lists into one sorted list without duplicates, letter case ignored. "b|a|B" with
// "C" added gives "a|b|C": the second "B" equals the "b" already present and is left out.
QString MergeEntries(const QString& current, const QString& added)
{
    // With nothing to add, current comes back as it is, neither sorted nor cleared of duplicates.
    if (added.isEmpty())
        return current;
    QStringList list;
    // Current entries go in first, so their spelling wins over an added entry that differs only in
    // letter case.
    AddSorted(list, SplitEntries(current));
    AddSorted(list, SplitEntries(added));
    return list.join(QLatin1Char('|'));
}

// Takes entries out regardless of letter case. The rest comes back sorted and without duplicates,
// as from MergeEntries: "c|A|b" without "a" gives "b|c". An empty removed list leaves current
// untouched.
QString RemoveEntries(const QString& current, const QString& removed)
{
    if (removed.isEmpty())
        return current;
    QStringList list;
    AddSorted(list, SplitEntries(current));
    for (const QString& item : SplitEntries(removed))
        list.removeIf([&](const QString& s) { return s.compare(item, Qt::CaseInsensitive) == 0; });
    return list.join(QLatin1Char('|'));
}

// Reads a condition of the form "field/property/EQ/value". Text of another shape returns before
// active is set, so it yields no property or value either.
FieldCondition ParseFieldCondition(const QString& cond)
{
    FieldCondition c;
    const QStringList parts = cond.split(QLatin1Char('/'));
    if (parts.size() < 3)
        return c;
    if (parts.at(0).compare(QLatin1String("field"), Qt::CaseInsensitive) != 0 ||
        parts.at(2).compare(QLatin1String("EQ"), Qt::CaseInsensitive) != 0)
        return c;
    c.active = true;
    c.property = parts.at(1);
    // The value may itself contain slashes: "field/P/EQ/a/b" splits into five parts and gives the
    // value "a/b". With only three parts the value is empty, and the condition then matches a
    // property whose text is empty.
    c.value = parts.mid(3).join(QLatin1Char('/'));
    return c;
}

bool FieldMatchesCondition(const FieldCondition& condition, const BVPField& field)
{
    if (!condition.active)
        return true;
    QVariant value;
    try {
        value = field.GetProperty(condition.property);
    } catch (const EngineError&) {
        // A property the engine refuses to return counts as no match instead of ending the
        // caller's work.
        return false;
    }
    return variantToText(value).compare(condition.value, Qt::CaseInsensitive) == 0;
}

// Restricts only the two picker types; an extension of another type passes for every field. For
// the pickers the field must have the edit tag TEXT or HIDDEN and the popup calendar switched on
// before its validation and format are looked at.
bool FieldPassesTypeFilter(const QString& extensionType, const BVPField& field)
{
    const bool time = extensionType.compare(QLatin1String("Time Picker"), Qt::CaseInsensitive) == 0;
    const bool dateTime =
        extensionType.compare(QLatin1String("Date/Time Picker"), Qt::CaseInsensitive) == 0;
    if (!time && !dateTime)
        return true;
    const QString tag = field.FldEditTag();
    if ((tag != QLatin1String("TEXT") && tag != QLatin1String("HIDDEN")) ||
        !field.FldPopupCalendar())
        return false;
    const int format = int(field.FldDTFormat());
    // Either the validation or the format is enough. A field with validation DATE and format 3
    // therefore passes for both pickers, while format 8 without a TIME or DATE validation passes
    // for neither.
    if (time)
        return field.FldValidate() == QLatin1String("TIME") || format == 3 || format == 4;
    return field.FldValidate() == QLatin1String("DATE") ||
           (format >= 0 && format <= 17 && format != 3 && format != 4 && format != 8);
}

// Letter case is ignored and unknown types give 0. The number 5 is never returned, so these
// numbers are not a gapless range; ObjectKindCaption uses the same numbers and must be changed
// together with this.
int ObjectKindNumber(const QString& tblType)
{
    const QString t = tblType.toUpper();
    if (t == QLatin1String("TABLE"))
        return 1;
    if (t == QLatin1String("VIEW"))
        return 2;
    if (t == QLatin1String("CUSTOMVIEW"))
        return 3;
    if (t == QLatin1String("REPORT"))
        return 4;
    if (t == QLatin1String("LINKTABLE"))
        return 6;
    return 0;
}

QString ObjectKindCaption(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Tables");
    case 2:
        return QStringLiteral("Views");
    case 3:
        return QStringLiteral("Custom Views");
    case 4:
        return QStringLiteral("Reports");
    case 6:
        return QStringLiteral("Linked Tables");
    default:
        return QStringLiteral("(All)");
    }
}

// Unknown or empty type names fall back to Text, so a manifest with an unfamiliar type still
// loads. The original spelling stays available in typeText.
SettingType SettingTypeOf(const QString& typeText)
{
    const QString t = typeText.trimmed().toUpper();
    if (t == QLatin1String("BOOLEAN"))
        return SettingType::Boolean;
    if (t == QLatin1String("INTEGER"))
        return SettingType::Integer;
    if (t == QLatin1String("DOUBLE") || t == QLatin1String("FLOAT"))
        return SettingType::Float;
    if (t == QLatin1String("COLOR"))
        return SettingType::Color;
    if (t == QLatin1String("FONT"))
        return SettingType::Font;
    if (t == QLatin1String("FIELD"))
        return SettingType::Field;
    return SettingType::Text;
}

// Builds one setting per "Attribute" element in document order, and that order is the index used
// for the value vectors. A missing name, a repeated name or a bound that is no integer throws, so
// the caller gets the complete list or none.
std::vector<ExtensionSetting> ReadExtensionSettings(const TXMLAttributeTypeList& attributes)
{
    std::vector<ExtensionSetting> settings;
    if (attributes.IsNull())
        return settings;
    const int count = attributes.Count();
    for (int i = 0; i < count; ++i) {
        const TXMLAttributeType a = attributes.Item(i);
        ExtensionSetting s;
        s.name = a.Name();
        if (s.name.isEmpty())
            throw PlatformError(
                QStringLiteral("Setting %1 of the extension has no name.").arg(i + 1));
        // Names must differ by more than letter case, because ApplySettingsText matches them that
        // way and would write one stored value to both settings.
        for (const ExtensionSetting& other : settings)
            if (other.name.compare(s.name, Qt::CaseInsensitive) == 0)
                throw PlatformError(
                    QStringLiteral("The extension declares the setting \"%1\" twice.").arg(s.name));
        s.typeText = a.Type();
        s.type = SettingTypeOf(s.typeText);
        s.hasDefault = a.HasAttribute("default");
        s.defaultText = a.Default();
        // A missing bound leaves value as it was and only clears has. Bounds are integers for
        // every setting type, Float included.
        auto bound = [&](const char* attribute, bool& has, int& value) {
            has = a.HasAttribute(attribute);
            if (has && !platform::TryTextToInt(a.Attribute(attribute), value))
                throw PlatformError(
                    QStringLiteral("The %1 \"%2\" of the setting \"%3\" is not an integer.")
                        .arg(QString::fromLatin1(attribute), a.Attribute(attribute), s.name));
        };
        bound("min", s.hasMin, s.min);
        bound("max", s.hasMax, s.max);
        s.hasOption = a.HasAttribute("option");
        if (s.hasOption)
            s.options = platform::ParseCommaText(a.Option());
        // Only a missing attribute brings in the default: category="" stays empty, and so does
        // desc="".
        s.category = a.HasAttribute("category") ? a.Category() : QStringLiteral("General");
        s.caption = a.HasAttribute("desc") ? a.Attribute("desc") : s.name;
        settings.push_back(std::move(s));
    }
    return settings;
}

namespace
{

// The text passed as what carries its own article, giving messages such as "is not an integer
// value". Being noreturn, a call can end a switch case without a break.
[[noreturn]] void DoesNotFit(const QVariant& value, const ExtensionSetting& setting,
                             const char* what)
{
    throw PlatformError(QStringLiteral("\"%1\" is not %2 value for the setting \"%3\".")
                            .arg(variantToText(value), QString::fromLatin1(what), setting.name));
}

} // namespace

// Checks a value against the setting's type and converts it to the form held while editing: bool,
// int, double, or text. Colours are held as the decimal text of their number. Null and blank input
// give an invalid QVariant, while input that cannot be read as an integer, number or colour throws
// through DoesNotFit.
QVariant ToFieldValue(const QVariant& value, const ExtensionSetting& setting)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QMetaType::Type kind = QMetaType::Type(value.metaType().id());
    const QString text = variantToText(value);
    switch (setting.type) {
    case SettingType::Boolean:
        if (kind == QMetaType::Bool)
            return value.toBool();
        if (text.trimmed().isEmpty())
            return {};
        return platform::TextToBool(text.trimmed());
    case SettingType::Integer: {
        if (kind == QMetaType::Int || kind == QMetaType::LongLong)
            return value.toInt();
        if (kind == QMetaType::Double) {
            const double d = value.toDouble();
            // A whole double is accepted as an integer: 3.0 becomes 3, while 3.5 truncates to 3,
            // differs from it and is refused.
            if (d != double(int(d)))
                DoesNotFit(value, setting, "an integer");
            return int(d);
        }
        if (text.trimmed().isEmpty())
            return {};
        int n = 0;
        if (!platform::TryTextToInt(text, n))
            DoesNotFit(value, setting, "an integer");
        return n;
    }
    case SettingType::Float: {
        if (kind == QMetaType::Double || kind == QMetaType::Int || kind == QMetaType::LongLong)
            return value.toDouble();
        if (text.trimmed().isEmpty())
            return {};
        double d = 0;
        if (!platform::TryTextToFloat(text, d))
            DoesNotFit(value, setting, "a number");
        return d;
    }
    case SettingType::Color: {
        if (text.trimmed().isEmpty())
            return {};
        int color = 0;
        // The HTML form is tried first, then a plain number from 0 to 0xFFFFFF. Both end as
        // decimal text, which ToStoredValue can parse again.
        if (platform::TryHtmlToColor(text, color))
            return QString::number(color);
        if (platform::TryTextToInt(text, color) && color >= 0 && color <= 0xFFFFFF)
            return QString::number(color);
        DoesNotFit(value, setting, "a colour");
    }
    case SettingType::Text:
    case SettingType::Font:
    case SettingType::Field:
        break;
    }
    // An empty text is no value, as in the setting tables.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Brings a stored value into the editing form without checking its type. Only colours in HTML form
// change, to decimal text; a colour that cannot be read that way is passed on unchanged, and empty
// text becomes no value.
QVariant FromStoredValue(const QVariant& value, const QString& settingType)
{
    if (!value.isValid() || value.isNull() || variantToText(value).isEmpty())
        return {};
    int color = 0;
    if (settingType.toUpper() == QLatin1String("COLOR") &&
        platform::TryHtmlToColor(variantToText(value), color))
        return QString::number(color);
    return value;
}

// The way back from ToFieldValue: colour numbers become HTML text, and the other types become
// plain bool, int, double or text. A colour that is not a number is stored as the text it is.
QVariant ToStoredValue(const QVariant& value, SettingType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case SettingType::Color: {
        int color = 0;
        if (platform::TryTextToInt(variantToText(value), color))
            return platform::ColorToHtml(color);
        return variantToText(value);
    }
    case SettingType::Boolean:
        return value.toBool();
    case SettingType::Integer:
        return value.toInt();
    case SettingType::Float:
        return value.toDouble();
    case SettingType::Text:
    case SettingType::Font:
    case SettingType::Field:
        break;
    }
    return variantToText(value);
}

namespace
{

QByteArray JsonOf(const QJsonValue& value)
{
    // QJsonDocument writes only arrays and objects, so the value is wrapped in an array and the
    // brackets are cut off: 5 becomes "[5]" and then "5". This relies on the compact format, which
    // puts no line breaks around them.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool TakesPair(const ExtensionSetting& s)
{
    // BuildSettingsText has already written "id" and "name" from its own arguments, so settings of
    // those names would repeat the keys.
    return s.name != QLatin1String("id") && s.name != QLatin1String("name") && !s.IsPrivate();
}

} // namespace

QString BuildSettingsText(const QString& id, const QString& name,
                          const std::vector<ExtensionSetting>& settings,
                          const std::vector<QVariant>& values)
{
    // The object is put together by hand because QJsonObject sorts its keys, while this text keeps
    // id and name first and the settings in their declared order. An Integer "w" of 5 followed by
    // an unset "c" ends in ,"w":5,"c":null}.
    QByteArray out = "{\"id\":" + JsonOf(id) + ",\"name\":" + JsonOf(name);
    for (size_t i = 0; i < settings.size(); ++i) {
        const ExtensionSetting& s = settings[i];
        if (!TakesPair(s))
            continue;
        // A values vector shorter than the settings is allowed; the settings beyond its end are
        // written as null.
        const QVariant v = i < values.size() ? values[i] : QVariant();
        QJsonValue json = QJsonValue::Null;
        if (v.isValid() && !v.isNull()) {
            switch (s.type) {
            case SettingType::Integer:
                json = v.toInt();
                break;
            case SettingType::Float:
                json = v.toDouble();
                break;
            case SettingType::Boolean:
                json = v.toBool();
                break;
            default:
                // Text, Font, Field and Color are written as JSON strings, colours in their HTML
                // form.
                json = ToStoredValue(v, s.type).toString();
                break;
            }
        }
        out += ',' + JsonOf(s.name) + ':' + JsonOf(json);
    }
    out += '}';
    return QString::fromUtf8(out);
}

namespace
{

// Gives nullopt for blank text, malformed JSON and JSON whose top level is not an object, so
// callers need just one check.
std::optional<QJsonObject> ParseObject(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

// Returns the id as text even when the JSON holds it as a number. No result means that the text is
// no JSON object or has no "id" key.
std::optional<QString> SettingsTextId(const QString& text)
{
    const std::optional<QJsonObject> object = ParseObject(text);
    if (!object || !object->contains(QLatin1String("id")))
        return std::nullopt;
    return variantToText(object->value(QLatin1String("id")).toVariant());
}

// Overlays the stored pairs on values. Settings the text does not mention keep their present
// value, keys that match no setting are ignored, and text that is no JSON object changes nothing,
// not even the size of values.
void ApplySettingsText(const QString& text, const std::vector<ExtensionSetting>& settings,
                       std::vector<QVariant>& values)
{
    const std::optional<QJsonObject> object = ParseObject(text);
    if (!object)
        return;
    // Gives each setting a slot before values[i] is written below; added slots start without a
    // value.
    values.resize(settings.size());
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (it.key() == QLatin1String("id") || it.key() == QLatin1String("name"))
            continue;
        for (size_t i = 0; i < settings.size(); ++i) {
            const ExtensionSetting& s = settings[i];
            if (s.name.compare(it.key(), Qt::CaseInsensitive) != 0)
                continue;
            const QJsonValue v = it.value();
            try {
                // The null that BuildSettingsText writes for an unset value clears the slot here,
                // rather than leaving the earlier value in place.
                if (v.isNull() || v.isUndefined())
                    values[i] = QVariant();
                else if (v.isBool())
                    values[i] = ToFieldValue(v.toBool(), s);
                else if (s.type == SettingType::Color)
                    values[i] = FromStoredValue(v.toVariant(), QStringLiteral("COLOR"));
                else
                    values[i] = ToFieldValue(v.toVariant(), s);
            } catch (const PlatformError&) {
                // A stored value that no longer fits the setting's type is dropped.
                values[i] = QVariant();
            }
        }
    }
}

} // namespace brimvale::appearance
