/*
 * Compares the tables and views a project knows with a schema read from a database, and turns the
 * differences into a text report. The comparison pairs objects by name, then fields by name within
 * each pair, and yields a list of changes; that list is judged for a total loss of objects and
 * rendered as text. Nothing here changes the project, so callers compare first and merge
 * afterwards. A read can be searched for tables without fields before it is trusted for comparing.
 * Only the writing of the report touches the disk.
 */
#include "engine/Synchronizer.h"

#include "engine/AdoTypes.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "engine/NameMatcher.h"

#include "platform/CommaText.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>

namespace brimvale::engine
{

namespace
{

bool isDatabaseKind(const QString& kind)
{
    return kind.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ||
           kind.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
}

// A type without a known name is shown by its number, so a difference between two such types can
// still be told apart.
QString typeText(int adoType)
{
    const QString name = adoTypeName(adoType);
    return name.isEmpty() ? QString::number(adoType) : name;
}

// Describes an added field by its type, its size if above zero, and its key, as in "..., size 50,
// primary key".
QString describe(const SchemaField& f)
{
    QString text = typeText(f.adoType);
    if (f.size > 0)
        text += QStringLiteral(", size %1").arg(f.size);
    if (f.primaryKey)
        text += QStringLiteral(", primary key");
    return text;
}

// Adds nothing when the values are equal; a size going from 50 to 100 gives "size 50 -> 100".
void addDifference(QStringList& parts, const char* what, qint64 before, qint64 after)
{
    if (before != after)
        parts << QStringLiteral("%1 %2 -> %3").arg(QLatin1String(what)).arg(before).arg(after);
}

// What changed in one field; empty when nothing that matters did.
QString fieldDifference(const BVPField& f, const SchemaField& s)
{
    // Each property that differs adds one part, so the caller can take an empty result as
    // "unchanged". A property left out here would never be reported as a change.
    QStringList parts;
    if (f.FldType() != s.adoType)
        parts
            << QStringLiteral("type %1 -> %2").arg(typeText(int(f.FldType())), typeText(s.adoType));
    addDifference(parts, "size", f.FldSize(), s.size);
    addDifference(parts, "precision", f.FldPrecision(), s.precision);
    addDifference(parts, "scale", f.FldScale(), s.scale);
    // Attributes are bit flags, so they are shown in hexadecimal: 32 against 96 reads "0x20 ->
    // 0x60".
    if (f.FldAttributes() != s.attributes)
        parts << QStringLiteral("attributes 0x%1 -> 0x%2")
                     .arg(QString::number(f.FldAttributes(), 16),
                          QString::number(s.attributes, 16));
    if (f.FldPrimaryKey() != s.primaryKey)
        parts << (s.primaryKey ? QStringLiteral("now in the primary key")
                               : QStringLiteral("no longer in the primary key"));
    // (the values an ENUM or enum type allows, which the site's forms offer)
    if (const QString values =
            s.enumValues.isEmpty() ? QString() : platform::FormatCommaText(s.enumValues);
        f.FldEnumValues() != values)
        parts << QStringLiteral("values (%1) -> (%2)").arg(f.FldEnumValues(), values);
    return parts.join(QStringLiteral(", "));
}

// Runs of white space become one space and the ends are trimmed, so a statement that was only
// wrapped or indented differently counts as equal. Letter case still matters.
QString normalizedStatement(const QString& sql)
{
    return sql.simplified();
}

} // namespace

// Any kind other than a view or a linked table is labelled "Table", custom views included.
QString Synchronizer::kindLabel(const QString& kind)
{
    if (kind.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("View");
    if (kind.compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Linked table");
    return QStringLiteral("Table");
}

// Lists the differences of one object, one line each; an empty list means that it matches. The
// caller must pass a schema whose fields were really read, or each ordinary field would be listed
// as removed.
QStringList Synchronizer::compareObject(const BVPTable& table, const SchemaTable& schema)
{
    QStringList lines;
    // Errors are compared as texts, so a table that failed before and fails now with the same
    // message adds no line.
    if (table.TblError() != schema.error) {
        if (schema.error.isEmpty())
            lines << QStringLiteral("can be read again");
        else
            lines << QStringLiteral("cannot be read: %1").arg(schema.error);
    }
    // Statements are compared only if both sides have one; a reader that gives no view text must
    // not make each view look changed.
    if (!schema.object.viewSql.isEmpty() && !table.TblViewSQL().isEmpty() &&
        normalizedStatement(table.TblViewSQL()) != normalizedStatement(schema.object.viewSql))
        lines << QStringLiteral("statement changed");
    if (!schema.error.isEmpty())
        return lines; // no fields to compare with

    const BVPFields& fields = *table.Fields();
    const std::vector<BVPFieldPtr>& old = fields.items();
    // Exact names first, then ignoring letter case, as the merge matches them.
    NameMatcher names;
    for (const BVPFieldPtr& f : old)
        names.add(f->FldName());
    for (const SchemaField& s : schema.fields) {
        // A match also marks the field as taken, so two schema fields cannot pair with the same
        // project field and the loop below can find those left over.
        const int i = names.match(s.name);
        if (i < 0) {
            lines << QStringLiteral("field added: %1 (%2)").arg(s.name, describe(s));
            continue;
        }
        const QString difference = fieldDifference(*old[size_t(i)], s);
        if (!difference.isEmpty())
            lines << QStringLiteral("field changed: %1: %2").arg(s.name, difference);
    }
    for (size_t i = 0; i < old.size(); ++i) {
        if (names.taken(int(i)) || !old[i]->FldSQL().trimmed().isEmpty())
            continue; // matched, or a custom field of the project
        lines << QStringLiteral("field removed: %1").arg(old[i]->FldName());
    }
    return lines;
}

// Goes through the project's objects in their order, giving Removed and Changed entries, then adds
// what only the database has. With `withFields` false, entries without fields count as merely
// listed.
std::vector<SyncChange> Synchronizer::compare(const BVPDatabase& db,
                                              const std::vector<SchemaTable>& tables,
                                              bool withFields)
{
    const std::vector<BVPTablePtr>& objects = db.Tables()->items();
    NameMatcher names;
    for (const SchemaTable& t : tables)
        names.add(t.object.name);

    std::vector<SyncChange> changes;
    for (const BVPTablePtr& t : objects) {
        if (!isDatabaseKind(t->TblType()))
            continue;
        // The index is the position in `tables`, as the names were added in that order. What stays
        // unmatched after this loop is new in the database.
        const int i = names.match(t->TblName());
        if (i < 0) {
            changes.push_back({SyncChange::Kind::Removed, t->TblName(), t->TblType(), {}});
            continue;
        }
        const SchemaTable& s = tables[size_t(i)];
        QStringList details;
        if (t->TblType().compare(s.object.kind, Qt::CaseInsensitive) != 0)
            details << QStringLiteral("is now a %1").arg(kindLabel(s.object.kind).toLower());
        // With dynamic loading, a field list or an error shows that this object was really read.
        // An object not loaded in the project is not compared either, as it has no fields read to
        // set against the schema.
        const bool fieldsRead = withFields || !s.fields.empty() || !s.error.isEmpty();
        if (fieldsRead && t->TblLoaded())
            details += compareObject(*t, s);
        if (!details.isEmpty())
            changes.push_back(
                {SyncChange::Kind::Changed, t->TblName(), t->TblType(), std::move(details)});
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        if (!names.taken(int(i)))
            changes.push_back(
                {SyncChange::Kind::Added, tables[i].object.name, tables[i].object.kind, {}});
    }
    return changes;
}

// Returns the position of the first table, from `from` on, that has neither fields nor an error
// and that `read` accepts, or -1. Passing the last position plus one continues the search.
qsizetype Synchronizer::fieldlessTable(const std::vector<SchemaTable>& tables,
                                       const std::function<bool(const SchemaObject&)>& read,
                                       size_t from)
{
    for (size_t i = from; i < tables.size(); ++i) {
        const SchemaTable& t = tables[i];
        if (t.fields.empty() && t.error.isEmpty() &&
            t.object.kind.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 &&
            read(t.object))
            return qsizetype(i);
    }
    return -1;
}

QString Synchronizer::fieldlessTableText(const QString& name)
{
    return QStringLiteral("The database changed while it was read: the table \"%1\" came back "
                          "without any field. The project is kept as it is.")
        .arg(name);
}

// Must be asked before a merge, because it counts the objects the project has now. Three objects
// with three removals give true, with two removals false; added objects make no difference, and a
// project without tables or views gives false.
bool Synchronizer::removesEveryObject(const BVPDatabase& db, const std::vector<SyncChange>& changes)
{
    qsizetype objects = 0;
    for (const BVPTablePtr& t : db.Tables()->items())
        if (isDatabaseKind(t->TblType()))
            ++objects;
    qsizetype removed = 0;
    for (const SyncChange& c : changes)
        if (c.kind == SyncChange::Kind::Removed && isDatabaseKind(c.objectKind))
            ++removed;
    return objects > 0 && removed == objects;
}

QString Synchronizer::reportText(const QString& projectName, const QString& databaseName,
                                 const std::vector<SyncChange>& changes, const QString& failure)
{
    QStringList lines;
    lines << QStringLiteral("Synchronization of project \"%1\" with database \"%2\"")
                 .arg(projectName, databaseName);
    lines << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    lines << QString();
    for (const SyncChange& c : changes) {
        const QString kind = kindLabel(c.objectKind);
        switch (c.kind) {
        case SyncChange::Kind::Added:
            lines << QStringLiteral("%1 added: %2").arg(kind, c.object);
            break;
        case SyncChange::Kind::Removed:
            lines << QStringLiteral("%1 removed: %2").arg(kind, c.object);
            break;
        case SyncChange::Kind::Changed:
            lines << QStringLiteral("%1 changed: %2").arg(kind, c.object);
            for (const QString& d : c.details)
                lines << QStringLiteral("    ") + d;
            break;
        }
    }
    // A blank line sets the closing part off from the list of changes, and is left out when there
    // is no list.
    if (!failure.isEmpty()) {
        if (!changes.empty())
            lines << QString();
        lines << QStringLiteral("Synchronization failed: %1").arg(failure);
    } else {
        if (!changes.empty())
            lines << QString();
        lines << (changes.empty() ? QStringLiteral("No changes.")
                                  : QStringLiteral("%1 object(s) changed.").arg(changes.size()));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString Synchronizer::writeReport(const QString& projectName, const QString& text, QString& error)
{
    // The project name becomes a plain file name: ASCII letters, digits and "-" stay, other
    // characters turn into "_", so "My Shop" gives "My_Shop". The stem is cut to 40 characters
    // below.
    QString stem;
    for (const QChar c : projectName)
        stem +=
            (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QChar('_');
    if (stem.isEmpty())
        stem = QStringLiteral("project");
    QTemporaryFile file(QDir::temp().filePath(stem.left(40) + QStringLiteral("-sync-XXXXXX.txt")));
    // The report has to outlive this object, which would otherwise delete the file at the end of
    // the method.
    file.setAutoRemove(false);
    if (!file.open()) {
        error = QStringLiteral("Cannot write the report of synchronization: %1")
                    .arg(file.errorString());
        return QString();
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray data = text.toUtf8();
    // A short write counts as a failure. As automatic removal is off, the partial file has to be
    // removed here.
    if (file.write(data) != data.size()) {
        error = QStringLiteral("Cannot write the report of synchronization: %1")
                    .arg(file.errorString());
        file.remove();
        return QString();
    }
    file.close();
    // After opening, this is the real path, with the unique part in place of the X characters.
    return file.fileName();
}

} // namespace brimvale::engine
