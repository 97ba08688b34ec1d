#pragma once

// The database kinds of the platform core, under the names the database code uses.
#include "platform/DbKinds.h"

namespace brimvale::database
{

using platform::TdbType;
using enum platform::TdbType;
namespace dbtype = platform::dbtype;
using platform::CleanPath;
using platform::GetDbType;
using platform::GetSQLQuote;
using platform::IsAbsolutePath;
using platform::IsMSSQL;
using platform::IsMySQL;
using platform::IsOracle;
using platform::IsPostgreSQL;
using platform::IsSqlServerType;
using platform::IsStoredType;
using platform::QuotedName;
using platform::RemoveEnclosingQuotes;
using platform::StoredDatabaseType;
using platform::UnquotedName;

} // namespace brimvale::database
