#pragma once

#include "configuration/FieldTagContext.h"
#include "shell/WorkbenchServices.h"

#include <functional>
#include <optional>

class QWidget;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::configuration
{
class FieldsPage;
}

namespace brimvale::shell
{

// What the Fields tab's tag panels use besides the workbench: their page and the custom tag
// picker of the row buttons.
struct FieldTagPanelsHost {
    WorkbenchServices workbench;
    configuration::FieldsPage* page = nullptr;
    std::function<std::optional<configuration::CustomTagChoice>(const QString& caption,
                                                                const QString& settings)>
        pickCustomTag;
};

// Gives the Fields tab's tag panels what they use: the engine and the current field, the field
// lists, the silenceable messages and hints, the custom validation functions of the settings
// store, and the dialogs of the row buttons.
void WireFieldTagPanels(const FieldTagPanelsHost& host);

// Runs the code editor for a tag row: the request's language and caption, its text, and with
// globalLists the project's script and stylesheet pages, whose contents the request holds
// afterwards ("|"-joined) whatever button closed the editor. True when confirmed.
bool RunFieldCodeEditor(const std::function<BVPProjectPtr()>& project, QWidget* parent,
                        configuration::CodeEditRequest& request,
                        platform::SettingsStore* placementStore = nullptr);

} // namespace brimvale::shell
