#pragma once

namespace brimvale::shell
{

class TMainForm;

// Registers the Add Linked Tables command with the window's menus and connects it to the
// object tree, the table grid and the object-kind list.
void WireLinkTableCommands(TMainForm& window);

} // namespace brimvale::shell
