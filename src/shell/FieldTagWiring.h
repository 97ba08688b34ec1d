#pragma once

#include "configuration/FieldTagContext.h"

#include <functional>

class QWidget;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::shell
{

class TMainForm;

// Gives the Fields tab's tag panels what they use of the main window: the engine and the
// current field, the field lists, the silenceable messages and hints, the custom validation
// functions of the settings store, and the dialogs of the row buttons.
void WireFieldTagPanels(TMainForm& form);

// Runs the code editor for a tag row: the request's language and caption, its text, and with
// globalLists the project's script and stylesheet pages, whose contents the request holds
// afterwards ("|"-joined) whatever button closed the editor. True when confirmed.
bool RunFieldCodeEditor(const std::function<BVPProjectPtr()>& project, QWidget* parent,
                        configuration::CodeEditRequest& request,
                        platform::SettingsStore* placementStore = nullptr);

} // namespace brimvale::shell
