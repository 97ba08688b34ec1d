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
}

namespace brimvale::shell
{

class ObjectTreePanel;

// What the linked-table commands use besides the workbench: the Database page (its kinds and
// clients), the object tree and the Tables page they update, and where the commands go.
struct LinkTableHost {
    WorkbenchServices workbench;
    database::DatabasePage* databasePage = nullptr;
    configuration::TablesPage* tablesPage = nullptr;
    ObjectTreePanel* objectTree = nullptr;
    platform::CommandRegistry* registry = nullptr;
    // The owner of the commands.
    QObject* owner = nullptr;
};

// Registers the commands of linked databases and tables.
void WireLinkTableCommands(const LinkTableHost& host);

} // namespace brimvale::shell
