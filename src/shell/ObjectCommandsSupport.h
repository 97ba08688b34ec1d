#pragma once

#include "engine/BVPFwd.h"
#include "shell/WorkbenchServices.h"

#include <QString>

#include <functional>

namespace brimvale::configuration
{
class FieldsPage;
class TableSettingsPage;
class TablesPage;
struct SettingDialogServices;
} // namespace brimvale::configuration

namespace brimvale::database
{
class DatabasePage;
}

namespace brimvale::shell
{

class MainChrome;
class ObjectKindList;
class ObjectTreePanel;

// What the object menu's commands use besides the workbench: the object tree and the pages
// they update, the setting dialog's services, the status bar and
// the window's menus.
struct ObjectMenuHost {
    WorkbenchServices workbench;
    ObjectTreePanel* objectTree = nullptr;
    configuration::TablesPage* tablesPage = nullptr;
    configuration::TableSettingsPage* tableSettingsPage = nullptr;
    configuration::FieldsPage* fieldsPage = nullptr;
    database::DatabasePage* databasePage = nullptr;
    std::function<configuration::SettingDialogServices()> settingServices;
    std::function<void()> updateStatusBar;
    const MainChrome* chrome = nullptr;
    // The owner of the commands.
    QObject* owner = nullptr;
};

// The base name followed by the first number n = 1, 2, ... that no object has (letter case
// ignored).
QString NewObjectName(const ObjectKindList& objects, const QString& base);

// The engine's current object and its current field; null when there is none.
BVPTablePtr CurrentTable(const ObjectMenuHost& host);
BVPFieldPtr CurrentField(const ObjectMenuHost& host);

// After an add command created the object `name` of `category`: its tree node, grid row and
// object-kind entry, the object order, the node selected, the category's grid row expanded, the
// group checks. False when the engine has no such object.
bool AfterAdd(const ObjectMenuHost& host, const QString& category, const QString& name);

// Renames an object in the engine (references rewritten), the object-kind list, its tree node
// and its grid row under `category`. False (the engine's message shown) when it cannot.
bool RenameObjectEverywhere(const ObjectMenuHost& host, const QString& category,
                            const QString& oldName, const QString& newName);

// Re-reads a report or custom file (ReloadReport), sets its icons and sort cell, refreshes its
// node and grid row and runs the tree's selection handler for the node.
void RefreshObject(const ObjectMenuHost& host, const QString& category, const QString& name);

} // namespace brimvale::shell
