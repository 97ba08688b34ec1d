/*
 * Turns the saved state of Qt headers, main windows and splitters into base64 text in the settings
 * store and back. A header or main window owns a whole section, which each save replaces, while a
 * splitter writes one value into the placement section under a name built from its key. Restoring
 * takes the reverse path through loadValue and decode. A null widget, a failed read or text that
 * does not decode all end as a plain false for the caller.
 */
#include "platform/gui/LayoutStore.h"

#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/WindowPlacement.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QSplitter>

#include <optional>

namespace brimvale::platform
{

namespace
{

QString encode(const QByteArray& state)
{
    return QString::fromLatin1(state.toBase64());
}

std::optional<QByteArray> decode(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Without the abort flag Qt skips characters outside the base64 alphabet, so damaged text
    // would decode to a different blob instead of being refused.
    const auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return result.decoded;
}

void saveWholeKey(SettingsStore& store, const QString& key, const QByteArray& state)
{
    store.ReplaceSection(key, {{QLatin1String(layout::StateValue), encode(state)}});
}

// A layout that cannot be read is as good as none: the component keeps its default.
std::optional<QByteArray> loadValue(const SettingsStore& store, const QString& section,
                                    const QString& name)
{
    // Only PlatformError counts as "no layout"; any other exception goes on to the caller.
    try {
        return decode(store.ReadString(section, name));
    } catch (const PlatformError&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> loadWholeKey(const SettingsStore& store, const QString& key)
{
    return loadValue(store, key, QLatin1String(layout::StateValue));
}

QString splitterValue(const QString& key)
{
    return key + QStringLiteral("Bars");
}

} // namespace

void SaveHeaderLayout(SettingsStore& store, const QString& key, const QHeaderView* header)
{
    if (header)
        saveWholeKey(store, key, header->saveState());
}

bool RestoreHeaderLayout(const SettingsStore& store, const QString& key, QHeaderView* header)
{
    if (!header)
        return false;
    const std::optional<QByteArray> state = loadWholeKey(store, key);
    // restoreState has the last word: a blob that decodes well but that Qt does not accept still
    // gives false.
    return state && header->restoreState(*state);
}

void SaveMainWindowLayout(SettingsStore& store, const QString& key, const QMainWindow* window)
{
    if (window)
        saveWholeKey(store, key, window->saveState());
}

bool RestoreMainWindowLayout(const SettingsStore& store, const QString& key, QMainWindow* window)
{
    if (!window)
        return false;
    const std::optional<QByteArray> state = loadWholeKey(store, key);
    return state && window->restoreState(*state);
}

void SaveSplitterLayout(SettingsStore& store, const QString& key, const QSplitter* splitter)
{
    if (splitter) {
        // Written as a single value, because ReplaceSection, as used for whole keys, would drop
        // the other entries of this section.
        store.WriteString(QLatin1String(PlacementSection), splitterValue(key),
                          encode(splitter->saveState()));
    }
}

bool RestoreSplitterLayout(const SettingsStore& store, const QString& key, QSplitter* splitter)
{
    if (!splitter)
        return false;
    const std::optional<QByteArray> state =
        loadValue(store, QLatin1String(PlacementSection), splitterValue(key));
    // Only the bars' places come back: which way the splitter divides is the program's own.
    const Qt::Orientation orientation = splitter->orientation();
    const bool restored = state && splitter->restoreState(*state);
    // QSplitter's state includes its orientation, so the one read before the restore is put back
    // whether or not the restore worked.
    splitter->setOrientation(orientation);
    return restored;
}

bool MenuLayoutExists(const SettingsStore& store)
{
    return store.KeyExists(QLatin1String(layout::MenuKey));
}

void DeleteDefaultRowHeight(SettingsStore& store)
{
    store.DeleteKey(QLatin1String(layout::TablesKey), QLatin1String(layout::DefaultRowHeightValue));
    store.DeleteKey(QLatin1String(layout::FieldsKey), QLatin1String(layout::DefaultRowHeightValue));
}

} // namespace brimvale::platform
