#pragma once

#include <QString>

namespace brimvale::platform
{

// Connection strings (ADO/OLE DB and ODBC forms: "key=value;" pairs, values possibly in {}
// or in double or single quotes). A password key is "PWD" or "Password" in any letter case, or
// any key whose name ends with "password" ("Jet OLEDB:Database Password").
bool IsPasswordKey(const QString& key);

// The connection string without its password pairs; every other pair is kept as written.
QString StripConnectionStringPassword(const QString& connectionString);

// The connection string with the value of every password pair replaced by "****", for
// display in trees, status bars and messages.
QString MaskConnectionStringPassword(const QString& connectionString);

} // namespace brimvale::platform
