#pragma once

#include "appearance/ExtensionRules.h"
#include "engine/BVPFwd.h"

#include <functional>

namespace brimvale::appearance
{

// One row of a setting table: its number, the object and field it belongs to (tables and
// fields scopes) and one value per setting (unset: the null variant).
struct SettingRow {
    int id = 0;
    QString table;
    int kind = 0;
    QString field;
    std::vector<QVariant> values;
};

// The settings of one scope with their rows.
struct SettingTable {
    std::vector<ExtensionSetting> settings;
    std::vector<SettingRow> rows;
    // The position of a setting by name (letter case ignored); -1 when there is none.
    int IndexOf(const QString& name) const;
    bool Empty() const { return settings.empty(); }
};

// The setting pages of one manifest: the project, tables and fields scopes.
struct ExtensionSettingPages {
    QString extensionName; // the manifest's name: the engine's key of the values
    QString extensionType;
    FieldCondition fieldCondition;
    SettingTable project, tables, fields;
    bool editable = false; // a project is open
};

// What filling the pages uses of the main window.
struct SettingPageServices {
    std::function<BVPPtr()> engine;
    // Whether the object tree shows the object (Show Loaded Tables Only); empty: all are.
    std::function<bool(const QString& table)> isLoaded;
    std::function<void()> setBookmark;
    std::function<void()> gotoBookmark;
};

// The tables of a manifest's settings (no rows). In picker mode only the project scope is
// built. Throws platform::PlatformError for a setting the manifest declares wrongly.
ExtensionSettingPages BuildSettingPages(const TXMLHvextensionType& manifest, bool extensionsMode);

// Fills the rows from the engine (values, else defaults) or, without a project, with the
// defaults alone ("(All)" rows). newId gives each new row its number. Throws
// platform::PlatformError for a default that does not fit its setting (a project-scope
// setting of an open project stays unset instead).
void FillSettingPages(ExtensionSettingPages& pages, const SettingPageServices& services,
                      bool extensionsMode, int& newId);

// Writes a scope's values to the engine under the pages' extension name; nothing without an
// open project. A field value that is unset where nothing is stored is not written.
void StoreProjectSettings(const ExtensionSettingPages& pages, BVP& engine, bool extensionsMode);
void StoreTableSettings(const ExtensionSettingPages& pages, BVP& engine);
void StoreFieldSettings(const ExtensionSettingPages& pages, BVP& engine);

// "Apply current property to all rows": the value of a setting of one row to every row.
void ApplyColumnToAll(SettingTable& table, int row, int setting);
// "Apply all properties of current row to all rows".
void ApplyRowToAll(SettingTable& table, int row);

// The value as the confirmation names it: its text, a colour as colour text.
QString SettingValueText(const QVariant& value, const ExtensionSetting& setting);

} // namespace brimvale::appearance
