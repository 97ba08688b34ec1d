/*
 * Rules for creating the audit-trail table, none of which keeps state: which database kinds are
 * accepted, how a name's letter case is adjusted, and how the create statement is rewritten for
 * Access.
 */
#include "appearance/AuditTrailRules.h"

namespace brimvale::appearance
{

using namespace platform;

bool AuditTrailTableSupported(TdbType kind)
{
    switch (kind) {
    case dbAccess:
    case dbMSSQL:
    case dbMySQL:
    case dbOracle:
    case dbPostgreSQL:
        return true;
    default:
        return false;
    }
}

QString AuditTrailNameCase(const QString& name, TdbType kind)
{
    switch (kind) {
    case dbMySQL:
    case dbPostgreSQL:
        return name.toLower();
    case dbOracle:
        return name.toUpper();
    default:
        return name;
    }
}

QString AuditTrailCreateSql(const QString& sql, const QString& databaseVersion)
{
    QString text = sql.trimmed();
    if (text.isEmpty() ||
        databaseVersion.compare(QLatin1String("ACCESS"), Qt::CaseInsensitive) != 0)
        return text;
    const QLatin1String constraint("CONSTRAINT");
    const QLatin1String primaryKey("PRIMARY KEY");
    const qsizetype from = text.indexOf(constraint);
    const qsizetype to = text.indexOf(primaryKey);
    // A missing or reversed pair leaves the statement alone. Otherwise the constraint's own name
    // gives way to a fixed one: "CONSTRAINT PK_a PRIMARY KEY (id)" becomes "CONSTRAINT PrimaryKey
    // PRIMARY KEY (id)".
    if (from < 0 || to < 0 || from >= to)
        return text;
    const QString part = text.mid(from, to - from);
    text.replace(part, QStringLiteral("CONSTRAINT PrimaryKey "));
    return text;
}

QString AuditTrailFolderHint()
{
    return QStringLiteral(
        "This path should be a subfolder relative to application root, e.g. \"logs/\"");
}

} // namespace brimvale::appearance
