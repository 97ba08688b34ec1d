#pragma once

namespace brimvale::shell
{

class TMainForm;

// Gives the User Values and Lookup Table panels of the Fields tab what they use of the main
// window (engine, bookmarks, messages, the object list, the field grid).
void WireLookupPanels(TMainForm& form);

} // namespace brimvale::shell
