#pragma once

namespace brimvale::shell
{

class TMainForm;

// Gives the Audit Trail page of the ASP tab what it reads from the main window: the engine,
// the folders, the object list, the connection string, synchronisation and the status hint.
void WireAuditTrailPage(TMainForm& form);

} // namespace brimvale::shell
