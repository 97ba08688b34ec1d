#pragma once

#include "shell/WorkbenchServices.h"

class QObject;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::configuration
{
class TablesPage;
}

namespace brimvale::database
{
class DatabasePage;
class TfrmQueryBuilder;
} // namespace brimvale::database

namespace brimvale::shell
{

class ObjectCommands;
class ObjectTreePanel;

// What the custom-view commands use besides the workbench: the pages and the object tree they
// update, the object menu's naming, the custom-view dialog and where the commands go.
struct CustomViewHost {
    WorkbenchServices workbench;
    database::DatabasePage* databasePage = nullptr;
    configuration::TablesPage* tablesPage = nullptr;
    ObjectTreePanel* objectTree = nullptr;
    // A free object name from a base, and the steps after an object was added.
    std::function<QString(const QString& base)> newName;
    std::function<void(const QString& category, const QString& name)> afterAdd;
    // Rebuilds the tree and the grids from the engine.
    std::function<void()> browseData;
    // The custom-view dialog; the application makes it after the main window.
    std::function<database::TfrmQueryBuilder*()> queryBuilder;
    platform::CommandRegistry* registry = nullptr;
    // The owner of the commands.
    QObject* owner = nullptr;
};

// Sets up the custom-view dialog and registers the custom-view and database-view commands of
// the object menus.
void WireCustomViewCommands(const CustomViewHost& host);

} // namespace brimvale::shell
