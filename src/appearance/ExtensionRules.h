#pragma once

#include "appearance/ExtensionManifest.h"
#include "engine/BVPFwd.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace brimvale::appearance
{

// The texts of the extensions dialog's modes. The dialog is in Extensions mode when its mode
// text is ExtensionsMode exactly; the two others make it the picker of custom tags.
inline constexpr const char* ExtensionsMode = "Extensions";
inline constexpr const char* CustomViewTagMode = "Custom View Tag";
inline constexpr const char* CustomEditTagMode = "Custom Edit Tag";

// The folder of the manifests a mode lists: "customviewtags/", "customedittags/" (mode texts
// compared without regard to case) or "extensions/" under the base folder (ending with "/").
QString ManifestFolder(const QString& baseFolder, const QString& mode);

// One manifest of a folder listing, as the list shows it.
struct ExtensionRow {
    QString Name, Version, Type, Author, Description, File;
    std::optional<bool> Enabled; // unset shows unticked
    QString XmlFile;             // full path of the manifest
    QString ID;                  // its id, or its position in the listing as decimal text
    QString Script, Stylesheet, Code;
};

// The manifests of a folder ("*.xml", in the order the file system lists them). A file that
// cannot be read or parsed, or whose root element is not "hv-extension" (exact case), is left
// out silently; it still counts for the position of the files after it.
std::vector<ExtensionRow> ListExtensions(const QString& folder);

// The "|" lists of script and stylesheet entries: merged (sorted without regard to case,
// items equal without regard to case kept once) or with entries removed. An empty second list
// gives the first unchanged.
QString MergeEntries(const QString& current, const QString& added);
QString RemoveEntries(const QString& current, const QString& removed);

// The condition of a manifest's Field element: "field/<property>/EQ/<value>" (subject and
// operator in any case; the value is the rest, "/" included). Any other form selects every
// field.
struct FieldCondition {
    bool active = false;
    QString property;
    QString value;
};
FieldCondition ParseFieldCondition(const QString& cond);
// Whether a field passes: its property read by name equals the value as text, letter case
// ignored. A property the field does not have fails the condition.
bool FieldMatchesCondition(const FieldCondition& condition, const BVPField& field);
// The type filter of the pickers' extension types ("Time Picker", "Date/Time Picker"; any
// other type passes every field).
bool FieldPassesTypeFilter(const QString& extensionType, const BVPField& field);

// Kind number of an object by its TblType: TABLE 1, VIEW 2, CUSTOMVIEW 3, REPORT 4,
// LINKTABLE 6, anything else 0; and the group caption of a kind number ("(All)" for others).
int ObjectKindNumber(const QString& tblType);
QString ObjectKindCaption(int kind);

enum class SettingType { Text, Boolean, Integer, Float, Color, Font, Field };
// By the manifest's type text, letter case ignored; anything unknown is text.
SettingType SettingTypeOf(const QString& typeText);

// One setting (Attribute element) of a scope, checked.
struct ExtensionSetting {
    QString name;
    QString typeText;
    SettingType type = SettingType::Text;
    bool hasDefault = false;
    QString defaultText;
    bool hasMin = false, hasMax = false;
    int min = 0, max = 0;
    bool hasOption = false;
    QStringList options;
    QString category; // "General" when absent
    QString caption;  // desc, else the name

    // A setting whose name begins with "__" is the manifest's own: it is never stored,
    // applied to all rows or written to the picker's settings text.
    bool IsPrivate() const { return name.startsWith(QLatin1String("__")); }
};

// The settings of a scope in manifest order. Throws platform::PlatformError for a setting
// without a name, a name used twice (letter case ignored) and a min or max that is no integer.
std::vector<ExtensionSetting> ReadExtensionSettings(const TXMLAttributeTypeList& attributes);

// A value of a setting field: Boolean a bool, Integer an int, Float a double, Color the
// colour number as decimal text, anything else text; unset is the null variant.
// The value of a text (a default, a typed text, a JSON value) in the setting's type; throws
// platform::PlatformError when it does not fit (a text default of an INTEGER setting).
QVariant ToFieldValue(const QVariant& value, const ExtensionSetting& setting);

// Engine value to grid: an unset or empty value is unset; a colour text of a COLOR setting
// becomes the colour's number as decimal text; anything else stays as it is.
QVariant FromStoredValue(const QVariant& value, const QString& settingType);
// Grid value to engine: unset stays the null variant; a colour field's number becomes its
// colour text; text is stored as text, other values as they are.
QVariant ToStoredValue(const QVariant& value, SettingType type);

// The picker's settings text: {"id":..,"name":..,<setting>:<value>...}, compact. Settings named
// "id" or "name" and names beginning with "__" give no pair. Without settings only id and name.
QString BuildSettingsText(const QString& id, const QString& name,
                          const std::vector<ExtensionSetting>& settings,
                          const std::vector<QVariant>& values);
// The "id" of a settings text as text; none when the text is no JSON object with an "id".
std::optional<QString> SettingsTextId(const QString& text);
// Applies the pairs of a settings text to the values of the settings they name (letter case
// ignored; "id" and "name" left out; unknown keys ignored). Nothing for text that is no object.
void ApplySettingsText(const QString& text, const std::vector<ExtensionSetting>& settings,
                       std::vector<QVariant>& values);

} // namespace brimvale::appearance
