#pragma once

#include <QString>

namespace brimvale::platform
{

// The user's ODBC data-source file: ODBCINI when set (unixODBC reads it from there), otherwise
// ~/.odbc.ini.
QString UserOdbcIniPath();

// What the data-source buttons open: unixODBC's administrator when one is installed, otherwise
// the user's data-source file in the user's editor (through OpenLocalDocument, which says so
// when no program takes it). A file that does not exist yet is made first, readable by its
// owner only (data sources may hold passwords) and holding only a comment on its format, so
// that the editor opens that file.
void OpenOdbcAdministrator();

} // namespace brimvale::platform
