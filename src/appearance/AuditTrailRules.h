#pragma once

#include "platform/DbKinds.h"

#include <QString>

namespace brimvale::appearance
{

// Whether the audit-trail table can be created in a database of the kind: Access, SQL Server,
// MySQL, Oracle and PostgreSQL.
bool AuditTrailTableSupported(platform::TdbType kind);

// A name as the create command stores it: lower case for MySQL and PostgreSQL, upper case for
// Oracle, as entered otherwise.
QString AuditTrailNameCase(const QString& name, platform::TdbType kind);

// The create statement as it runs: trimmed; for an Access database (version text "ACCESS",
// without regard to case) whose text holds "CONSTRAINT" before "PRIMARY KEY" (first
// occurrences, letter case counting), the part from "CONSTRAINT" up to (not including)
// "PRIMARY KEY" becomes "CONSTRAINT PrimaryKey " wherever that exact part occurs.
QString AuditTrailCreateSql(const QString& sql, const QString& databaseVersion);

// The hint of the folder box.
QString AuditTrailFolderHint();

} // namespace brimvale::appearance
