#pragma once

namespace brimvale::shell
{

class TMainForm;

// Gives the Fields tab's tag panels what they use of the main window: the engine and the
// current field, the field lists, the silenceable messages and hints, and the custom
// validation functions of the settings store.
void WireFieldTagPanels(TMainForm& form);

} // namespace brimvale::shell
