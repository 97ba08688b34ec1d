#pragma once

#include "shell/WorkbenchServices.h"

namespace brimvale::appearance
{
class AuditTrailPage;
}

namespace brimvale::configuration
{
struct SettingDialogServices;
}

namespace brimvale::database
{
class DatabasePage;
}

namespace brimvale::shell
{

// What the Audit Trail page uses besides the workbench: the page, the Database page's
// connection string and the setting dialog's services.
struct AuditTrailHost {
    WorkbenchServices workbench;
    appearance::AuditTrailPage* page = nullptr;
    database::DatabasePage* databasePage = nullptr;
    std::function<configuration::SettingDialogServices()> settingServices;
};

// Gives the Audit Trail page of the ASP tab what it reads: the engine, the folders, the object
// list, the connection string, synchronisation and the status hint.
void WireAuditTrailPage(const AuditTrailHost& host);

} // namespace brimvale::shell
