#pragma once

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::shell
{
struct ObjectMenuHost;
// The commands that add, edit and delete custom fields and custom files and delete objects.
void RegisterObjectEditCommands(const ObjectMenuHost& host, platform::CommandRegistry& registry);
} // namespace brimvale::shell
