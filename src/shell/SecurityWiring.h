#pragma once

#include "shell/WorkbenchServices.h"

class QTabWidget;

namespace brimvale::configuration
{
class SecurityPage;
class TfrmUserLevel;
} // namespace brimvale::configuration

namespace brimvale::database
{
class DatabasePage;
}

namespace brimvale::shell
{

// What the security page uses besides the workbench: the page and the settings tabs that hold
// it, the Database page (the connection and its data module), the user-level dialog and how
// the settings tabs come forward.
struct SecurityPageHost {
    WorkbenchServices workbench;
    configuration::SecurityPage* page = nullptr;
    // PageControl2: the settings pages, the security page among them.
    QTabWidget* settingsTabs = nullptr;
    database::DatabasePage* databasePage = nullptr;
    std::function<configuration::TfrmUserLevel*()> userLevelDialog;
    // Brings the settings tabs forward.
    std::function<void()> showSettings;
};

// Gives the security page what it needs and shows it when its tab opens.
void WireSecurityPage(const SecurityPageHost& host);

} // namespace brimvale::shell
