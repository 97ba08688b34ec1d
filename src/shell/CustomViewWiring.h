#pragma once

namespace brimvale::shell
{

class TMainForm;

// Sets up the custom-view dialog for the main window and registers the custom-view and
// database-view commands of the object menus.
void WireCustomViewCommands(TMainForm& window);

} // namespace brimvale::shell
