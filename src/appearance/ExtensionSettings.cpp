/*
 * Turns the settings a manifest declares into tables of values and carries those values to and
 * from the engine. BuildSettingPages makes the columns without rows, FillSettingPages then adds
 * one row per project, object or field, and the three store functions write the rows back under
 * the manifest's name. Throughout, values[i] of a row belongs to settings[i] of its table, so the
 * two lists must keep the same length and order. The functions hold no state of their own; the
 * caller keeps the pages and the running row number.
 */
#include "appearance/ExtensionSettings.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/VariantText.h"
#include "platform/PlatformError.h"

namespace brimvale::appearance
{

using engine::variantToText;

int SettingTable::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < settings.size(); ++i)
        if (settings[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// In picker mode the tables and fields scopes keep no settings, so their Empty() is true and later
// steps skip them. An exception from a wrongly declared setting leaves through here before any
// pages are returned.
ExtensionSettingPages BuildSettingPages(const TXMLHvextensionType& manifest, bool extensionsMode)
{
    ExtensionSettingPages pages;
    pages.extensionName = manifest.Name();
    pages.extensionType = manifest.Type();
    pages.project.settings = ReadExtensionSettings(manifest.ProjectAttributes());
    if (extensionsMode) {
        pages.tables.settings = ReadExtensionSettings(manifest.TableAttributes());
        pages.fields.settings = ReadExtensionSettings(manifest.FieldAttributes());
        // The condition is an attribute of the one Field element below Project, Database and
        // Table. Without that element or attribute the condition keeps its inactive default.
        const TXMLFieldType field = manifest.Project().Database().Table().Field();
        if (!field.IsNull() && field.HasAttribute("cond"))
            pages.fieldCondition = ParseFieldCondition(field.Attribute("cond"));
    }
    return pages;
}

namespace
{

QVariant DefaultValue(const ExtensionSetting& s)
{
    // A default is converted to the setting's type here, so a default text that does not fit
    // throws at this point. A setting without a default gives the null variant.
    return s.hasDefault ? ToFieldValue(s.defaultText, s) : QVariant();
}

// The value of a setting read from the engine, else its default.
QVariant StoredOrDefault(const QVariant& stored, const ExtensionSetting& s)
{
    // An empty stored value counts as unset and so falls back to the default: with "" in the
    // engine and a default of "10", an INTEGER setting shows 10. As the default then sits in the
    // row, the next store writes it to the engine like a typed value.
    const QVariant value = ToFieldValue(FromStoredValue(stored, s.typeText), s);
    return value.isValid() ? value : DefaultValue(s);
}

// The number is raised before use, so a counter that starts at -1 gives the first row 0. The
// values are sized at once because the callers assign them by index.
SettingRow NewRow(int& newId, size_t settings)
{
    SettingRow row;
    row.id = ++newId;
    row.values.resize(settings);
    return row;
}

} // namespace

void FillSettingPages(ExtensionSettingPages& pages, const SettingPageServices& services,
                      bool extensionsMode, int& newId)
{
    const BVPPtr engine = services.engine ? services.engine() : nullptr;
    const bool open = engine && engine->ProjectOpen();
    // The dialog takes this flag to make its grids read-only and grey when no project is open.
    pages.editable = open;
    const QString& name = pages.extensionName;

    pages.project.rows.clear();
    if (!pages.project.Empty()) {
        SettingRow row = NewRow(newId, pages.project.settings.size());
        for (size_t i = 0; i < pages.project.settings.size(); ++i) {
            const ExtensionSetting& s = pages.project.settings[i];
            // Without a project the default is converted outside the try block, so one that does
            // not fit reaches the caller instead of leaving the setting unset.
            if (!open) {
                row.values[i] = DefaultValue(s);
                continue;
            }
            try {
                // Picker mode does not ask the engine here: the row starts from the defaults and
                // the dialog lays the incoming settings text over it.
                row.values[i] =
                    extensionsMode
                        ? StoredOrDefault(engine->GetExtensionProjectSetting(name, s.name), s)
                        : DefaultValue(s);
            } catch (const std::exception&) {
                row.values[i] = QVariant();
            }
        }
        pages.project.rows.push_back(std::move(row));
    }
    if (!extensionsMode)
        return;

    pages.tables.rows.clear();
    pages.fields.rows.clear();
    if (!open) {
        // The single row stands for all objects. Its kind stays 0, which the dialog captions
        // "(All)" as well.
        auto allRow = [&](SettingTable& table, bool withField) {
            if (table.Empty())
                return;
            SettingRow row = NewRow(newId, table.settings.size());
            row.table = QStringLiteral("(All)");
            if (withField)
                row.field = QStringLiteral("(All)");
            for (size_t i = 0; i < table.settings.size(); ++i)
                row.values[i] = DefaultValue(table.settings[i]);
            table.rows.push_back(std::move(row));
        };
        allRow(pages.tables, false);
        allRow(pages.fields, true);
        return;
    }
    // With no settings in either scope the walk over the objects, and the bookmark calls around
    // it, are skipped.
    if (pages.tables.Empty() && pages.fields.Empty())
        return;

    if (services.setBookmark)
        services.setBookmark();
    // The destructor returns to the bookmark on each way out, also when a default that does not
    // fit throws in the middle of the loops.
    struct Restore {
        const SettingPageServices& s;
        ~Restore()
        {
            if (s.gotoBookmark)
                s.gotoBookmark();
        }
    } restore{services};

    const BVPDatabasePtr db = engine->Project()->Database();
    const int count = db ? db->TableCount() : 0;
    // Tables and fields are counted from 1 in the engine's collections, hence the <= in both
    // loops.
    for (int t = 1; t <= count; ++t) {
        const BVPTablePtr table = db->TableAt(t);
        if (!table || table->TblCustomType() == QLatin1String("custom"))
            continue;
        const QString tableName = table->TblName();
        if (services.isLoaded && !services.isLoaded(tableName))
            continue;
        const int kind = ObjectKindNumber(table->TblType());
        if (!pages.tables.Empty()) {
            SettingRow row = NewRow(newId, pages.tables.settings.size());
            row.table = tableName;
            row.kind = kind;
            for (size_t i = 0; i < pages.tables.settings.size(); ++i) {
                const ExtensionSetting& s = pages.tables.settings[i];
                row.values[i] =
                    StoredOrDefault(engine->GetExtensionTableSetting(name, tableName, s.name), s);
            }
            pages.tables.rows.push_back(std::move(row));
        }
        if (pages.fields.Empty())
            continue;
        const BVPFieldsPtr fields = table->Fields();
        const int fieldCount = fields ? fields->Count() : 0;
        for (int f = 1; f <= fieldCount; ++f) {
            const BVPFieldPtr field = fields->ItemAt(f);
            // A field gets a row only if it passes both the manifest's condition and the filter of
            // the extension type.
            if (!field || !FieldMatchesCondition(pages.fieldCondition, *field) ||
                !FieldPassesTypeFilter(pages.extensionType, *field))
                continue;
            SettingRow row = NewRow(newId, pages.fields.settings.size());
            row.table = tableName;
            row.kind = kind;
            row.field = field->FldName();
            for (size_t i = 0; i < pages.fields.settings.size(); ++i) {
                const ExtensionSetting& s = pages.fields.settings[i];
                row.values[i] = StoredOrDefault(
                    engine->GetExtensionFieldSetting(name, tableName, row.field, s.name), s);
            }
            pages.fields.rows.push_back(std::move(row));
        }
    }
}

// Picker mode writes nothing to the engine; there the values leave the dialog as settings text.
// The scope has one row, so front() is the whole of it.
void StoreProjectSettings(const ExtensionSettingPages& pages, BVP& engine, bool extensionsMode)
{
    if (!engine.ProjectOpen() || pages.project.rows.empty() || !extensionsMode)
        return;
    const SettingRow& row = pages.project.rows.front();
    for (size_t i = 0; i < pages.project.settings.size(); ++i) {
        const ExtensionSetting& s = pages.project.settings[i];
        if (s.IsPrivate())
            continue;
        // An unset value is written too, as the null variant, which replaces what was stored
        // before.
        engine.SetExtensionProjectSetting(pages.extensionName, s.name,
                                          ToStoredValue(row.values[i], s.type));
    }
}

void StoreTableSettings(const ExtensionSettingPages& pages, BVP& engine)
{
    if (!engine.ProjectOpen() || pages.tables.rows.empty())
        return;
    for (const SettingRow& row : pages.tables.rows)
        for (size_t i = 0; i < pages.tables.settings.size(); ++i) {
            const ExtensionSetting& s = pages.tables.settings[i];
            if (s.IsPrivate())
                continue;
            engine.SetExtensionTableSetting(pages.extensionName, row.table, s.name,
                                            ToStoredValue(row.values[i], s.type));
        }
}

void StoreFieldSettings(const ExtensionSettingPages& pages, BVP& engine)
{
    if (!engine.ProjectOpen() || pages.fields.rows.empty())
        return;
    for (const SettingRow& row : pages.fields.rows)
        for (size_t i = 0; i < pages.fields.settings.size(); ++i) {
            const ExtensionSetting& s = pages.fields.settings[i];
            if (s.IsPrivate())
                continue;
            // The stored value is read first so that an unset value does not create an entry for a
            // field that has none. Unset over a stored "" is skipped, while unset over a stored
            // "10" is written and clears it.
            const QVariant value = ToStoredValue(row.values[i], s.type);
            const QVariant stored =
                engine.GetExtensionFieldSetting(pages.extensionName, row.table, row.field, s.name);
            if (!value.isValid() && variantToText(stored).isEmpty())
                continue;
            engine.SetExtensionFieldSetting(pages.extensionName, row.table, row.field, s.name,
                                            value);
        }
}

void ApplyColumnToAll(SettingTable& table, int row, int setting)
{
    if (row < 0 || row >= int(table.rows.size()) || setting < 0 ||
        setting >= int(table.settings.size()))
        return;
    // Copied rather than referenced, because the source row is itself among the rows written
    // below. The engine sees the change at the next store.
    const QVariant value = table.rows[size_t(row)].values[size_t(setting)];
    for (SettingRow& r : table.rows)
        r.values[size_t(setting)] = value;
}

void ApplyRowToAll(SettingTable& table, int row)
{
    if (row < 0 || row >= int(table.rows.size()))
        return;
    // Again a copy, as the source row is overwritten too. Private settings keep each row's own
    // value.
    const std::vector<QVariant> values = table.rows[size_t(row)].values;
    for (SettingRow& r : table.rows)
        for (size_t i = 0; i < table.settings.size(); ++i)
            if (!table.settings[i].IsPrivate())
                r.values[i] = values[i];
}

QString SettingValueText(const QVariant& value, const ExtensionSetting& setting)
{
    const QString text = variantToText(value);
    // A colour is held as a number in decimal text, so it has to go through the stored form to
    // become readable colour text. An unset colour stays empty.
    if (!text.isEmpty() && setting.type == SettingType::Color)
        return variantToText(ToStoredValue(value, SettingType::Color));
    return text;
}

} // namespace brimvale::appearance
