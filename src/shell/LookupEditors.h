#pragma once

#include "shell/WorkbenchServices.h"

namespace brimvale::configuration
{
class FieldsPage;
}

namespace brimvale::shell
{

// Gives the User Values and Lookup Table panels of the Fields tab's page what they use of the
// workbench (engine, bookmarks, messages, the object list) and of the page (the field grid).
void WireLookupPanels(const WorkbenchServices& workbench, configuration::FieldsPage& page);

} // namespace brimvale::shell
