#pragma once

namespace brimvale::shell
{

class TMainForm;

// Gives the Code tab what it reads from the main window: the engine, the current object and
// the bookmark of the engine's selection.
void AttachEventEditors(TMainForm& form);

} // namespace brimvale::shell
