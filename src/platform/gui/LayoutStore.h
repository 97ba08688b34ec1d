#pragma once

#include <QString>

class QHeaderView;
class QMainWindow;
class QSplitter;

namespace brimvale::platform
{

class SettingsStore;

// Layout keys: whole sections filled by one component. The state is stored as base64 text
// in the value "State"; saving clears the section first.
namespace layout
{
inline constexpr const char* TablesKey = "Tables";
inline constexpr const char* FieldsKey = "Fields";
inline constexpr const char* MenuKey = "Menu";
inline constexpr const char* StateValue = "State";
inline constexpr const char* DefaultRowHeightValue = "DefaultRowHeight";
} // namespace layout

void SaveHeaderLayout(SettingsStore& store, const QString& key, const QHeaderView* header);
// False when nothing usable is stored; the header is then left as it was.
bool RestoreHeaderLayout(const SettingsStore& store, const QString& key, QHeaderView* header);

void SaveMainWindowLayout(SettingsStore& store, const QString& key, const QMainWindow* window);
bool RestoreMainWindowLayout(const SettingsStore& store, const QString& key, QMainWindow* window);

// Splitter bar positions: value "<key>Bars" in "Common" (e.g. "SplitPanelBars").
void SaveSplitterLayout(SettingsStore& store, const QString& key, const QSplitter* splitter);
bool RestoreSplitterLayout(const SettingsStore& store, const QString& key, QSplitter* splitter);

// True when the toolbar layout key "Menu" exists.
bool MenuLayoutExists(const SettingsStore& store);
// Deletes "DefaultRowHeight" from "Tables" and "Fields" (done at every start).
void DeleteDefaultRowHeight(SettingsStore& store);

} // namespace brimvale::platform
