#pragma once

#include "shell/WorkbenchServices.h"

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::configuration
{
class TableSettingsPage;
class TablesPage;
} // namespace brimvale::configuration

namespace brimvale::database
{
class RelationshipsPanel;
}

namespace brimvale::shell
{

// What the Master/Detail panel uses besides the workbench: the table settings page whose
// tblRelationship it shows, and where its commands go.
struct RelationshipsWiringHost {
    WorkbenchServices workbench;
    configuration::TableSettingsPage* tableSettingsPage = nullptr;
    // The Tables page, below whose grid the panel also shows.
    configuration::TablesPage* tablesPage = nullptr;
    platform::CommandRegistry* registry = nullptr;
};

// Ties the Master/Detail panel to the workbench: the table editors' services, the object-kind
// list, the image list, help, and the one tblRelationship of the table settings page.
void WireRelationships(const RelationshipsWiringHost& host, database::RelationshipsPanel& panel);

} // namespace brimvale::shell
