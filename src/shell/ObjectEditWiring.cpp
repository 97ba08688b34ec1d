/*
 * Creates the three groups of object edit commands and registers them; the delete group is owned
 * by host.owner, its QObject parent.
 */
#include "shell/ObjectEditWiring.h"

#include "shell/CustomObjectCommands.h"
#include "shell/ObjectDeleteCommands.h"
#include "shell/ReportCommands.h"

namespace brimvale::shell
{

void RegisterObjectEditCommands(const ObjectMenuHost& host, platform::CommandRegistry& registry)
{
    (new ObjectDeleteCommands(host))->RegisterCommands(registry);
    (new CustomObjectCommands(host))->RegisterCommands(registry);
    (new ReportCommands(host))->RegisterCommands(registry);
}

} // namespace brimvale::shell
