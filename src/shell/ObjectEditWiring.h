#pragma once

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::shell
{
class TMainForm;
// The commands that add, edit and delete custom fields and custom files and delete objects.
void RegisterObjectEditCommands(TMainForm& form, platform::CommandRegistry& registry);
} // namespace brimvale::shell
