#pragma once

namespace brimvale::shell
{

class TMainForm;

// Gives the security page what it needs of the main window and shows it when its tab opens.
void WireSecurityPage(TMainForm& form);

} // namespace brimvale::shell
