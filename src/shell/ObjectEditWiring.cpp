#include "shell/ObjectEditWiring.h"

#include "shell/CustomObjectCommands.h"
#include "shell/Main.h"
#include "shell/ObjectDeleteCommands.h"
#include "shell/ReportCommands.h"

namespace brimvale::shell
{

void RegisterObjectEditCommands(TMainForm& form, platform::CommandRegistry& registry)
{
    (new ObjectDeleteCommands(form))->RegisterCommands(registry);
    (new CustomObjectCommands(form))->RegisterCommands(registry);
    (new ReportCommands(form))->RegisterCommands(registry);
}

} // namespace brimvale::shell
