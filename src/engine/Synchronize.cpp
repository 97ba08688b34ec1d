// The engine's synchronisation of a project with its database and its linked databases.

#include "engine/BVP.h"
#include "engine/DbConnection.h"
#include "engine/NameMatcher.h"
#include "engine/SchemaMerge.h"
#include "engine/SchemaReader.h"
#include "engine/StoredConnection.h"
#include "engine/Synchronizer.h"

#include <QFile>
#include <QHash>

using namespace brimvale::engine;

namespace
{

// Tables and views are the kinds that the project's own database answers for; linked tables,
// custom views and other kinds give false. Letter case is ignored, so "table" counts as "TABLE".
bool isDatabaseKind(const QString& kind)
{
    return kind.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ||
           kind.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
}

// A linked table takes its fields from another database, so the schema read from the project's own
// database never decides about it.
bool isLinkTable(const BVPTable& t)
{
    return t.TblType().compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0;
}

// Relative SQLite files of a linked database are found from the project's folder too.
TConnectionInfo withBase(TConnectionInfo v, const QString& folder)
{
    // The parameter is a copy, so the folder is set for this one connection and the values stored
    // on the linked database stay as they are.
    v.baseFolder = folder;
    return v;
}

// The name to read in the linked database: the source name if one is set, otherwise the project's
// name. A source name of blanks alone counts as not set, but one with text is handed on untrimmed.
QString sourceName(const BVPTable& t)
{
    return t.TblSrcTable().trimmed().isEmpty() ? t.TblName() : t.TblSrcTable();
}

// The first text that is not empty names the database in the report: its name, then its physical
// path, then its type. A database with a path but no name is thus shown by its path.
QString databaseLabel(const BVPDatabase& db)
{
    if (!db.DatabaseName().isEmpty())
        return db.DatabaseName();
    if (!db.PhysicalPath().isEmpty())
        return db.PhysicalPath();
    return db.DatabaseType();
}

} // namespace

// A fresh connection with the stored values: a database that went away since the last read
// must fail here, not answer from a connection that is still open.
bool BVP::reconnect()
{
    closeConnection();
    return ensureConnection();
}

// A table read without fields and without an error is read again alone: PostgreSQL holds such
// tables, and the second read says so again; a database that was emptied, replaced or went away
// part way does not (the table is gone, or has its fields now), and the whole read fails.
static bool confirmFieldlessTables(SchemaReader& reader, const std::vector<SchemaTable>& tables,
                                   const std::function<bool(const SchemaObject&)>& read,
                                   QString& error)
{
    // Each search starts one place after the last hit, so a table is read again at most once and
    // the loop ends when the search gives -1.
    for (qsizetype at = Synchronizer::fieldlessTable(tables, read); at >= 0;
         at = Synchronizer::fieldlessTable(tables, read, size_t(at) + 1)) {
        SchemaTable again;
        const QString& name = tables[size_t(at)].object.name;
        // Only a second read that succeeds, again with neither fields nor an error, confirms the
        // first. A read that fails, finds fields or reports an error means the two reads saw
        // different states.
        if (!reader.readTable(name, again) || !again.fields.empty() || !again.error.isEmpty()) {
            error = Synchronizer::fieldlessTableText(name);
            return false;
        }
    }
    return true;
}

// Fills `tables` from a fresh connection, or returns false with the reason in LastError; callers
// must not compare or merge after false. With dynamic loading, entries of objects not loaded yet
// carry neither fields nor an error, which is why the comparison is then called with `withFields`
// false.
bool BVP::readDatabaseSchema(std::vector<SchemaTable>& tables)
{
    if (!reconnect())
        return false;
    BVPProject& project = *m_project;
    SchemaReader reader(*m_connection);
    QString error;
    if (!project.LoadTablesDynamically()) {
        if (!reader.readAllTables(tables))
            return fail(reader.errorText());
        // In a full read no table may lack fields unnoticed, so the filter accepts every object;
        // views are passed over by fieldlessTable itself.
        if (!confirmFieldlessTables(
                reader, tables, [](const SchemaObject&) { return true; }, error))
            return fail(error);
        return true;
    }
    // Objects are loaded on demand: the list, and the fields of those already loaded, read
    // together (the catalog once, whatever the number of loaded objects).
    const std::vector<BVPTablePtr>& known = project.Database()->Tables()->items();
    // Names are added in the order of `known`, so the index that find returns is also the position
    // in `known`.
    NameMatcher names;
    for (const BVPTablePtr& t : known)
        names.add(t->TblName());
    // An object that the project does not know gives -1 and is only listed. The same filter serves
    // the read and the check after it; otherwise a table listed without fields on purpose would be
    // taken for one that lost them.
    const auto loaded = [&](const SchemaObject& o) {
        const int i = names.find(o.name);
        return i >= 0 && known[size_t(i)]->TblLoaded() &&
               isDatabaseKind(known[size_t(i)]->TblType());
    };
    if (!reader.readTables(loaded, tables))
        return fail(reader.errorText());
    if (!confirmFieldlessTables(reader, tables, loaded, error))
        return fail(error);
    return true;
}

// Compares (and with `apply` merges) each linked table with its source in its linked database.
// False with LastError when a linked database cannot be opened; SyncDatabaseName names it.
bool BVP::linkedChanges(std::vector<SyncChange>& changes, bool apply)
{
    BVPProject& project = *m_project;
    // The list is copied, so the loop does not depend on the project's own list while tables are
    // merged and renamed.
    const std::vector<BVPTablePtr> objects = project.Database()->Tables()->items();
    for (const BVPTablePtr& t : objects) {
        if (!isLinkTable(*t))
            continue;
        const BVPLinkDatabasePtr link = project.LinkDatabases()->ItemById(t->TblLinkDatabase());
        // An unknown linked database does not stop the others. The error is noted on the table
        // only with `apply`, because a mere check must leave the project unchanged.
        if (!link) {
            if (apply)
                t->SetTblError(QStringLiteral("The linked database \"%1\" of \"%2\" is unknown.")
                                   .arg(t->TblLinkDatabase(), t->TblName()));
            continue;
        }
        m_syncDatabaseName = link->VarName();
        // The connection lives for one pass of the loop, so two linked tables from the same
        // database open it twice.
        DbConnection connection;
        if (!connection.open(withBase(storedConnection(*link), projectFolder())))
            return fail(connection.errorText());
        SchemaReader reader(connection);
        SchemaTable schema;
        // A source that cannot be read is listed as Removed and the loop goes on. With `apply` the
        // table stays in the project and carries the reader's error text.
        if (!reader.readTable(sourceName(*t), schema)) {
            changes.push_back({SyncChange::Kind::Removed, t->TblName(), t->TblType(), {}});
            if (apply)
                t->SetTblError(reader.errorText());
            continue;
        }
        // The comparison has to come before the merge: after applyFields the table would match the
        // schema and the differences would be lost.
        QStringList details = Synchronizer::compareObject(*t, schema);
        if (!details.isEmpty())
            changes.push_back(
                {SyncChange::Kind::Changed, t->TblName(), t->TblType(), std::move(details)});
        if (apply) {
            const QString name = t->TblName();
            SchemaMerge::applyFields(*t, schema);
            t->SetTblName(name); // the project's name of the linked table stays
        }
    }
    // Reached only when each linked database could be opened; a failed open returns earlier and
    // leaves the name of the linked database for the caller.
    m_syncDatabaseName = project.Database()->VarName();
    return true;
}

// Replaces the project's last report. Without changes and without a failure no file is written;
// with a failure but no changes one is written only if `failureAlone` is true; with at least one
// change it is written in either case, and includes the failure if there is one.
void BVP::writeSyncReport(const std::vector<SyncChange>& changes, bool failureAlone)
{
    BVPProject& project = *m_project;
    const QString old = project.SyncReport();
    if (!old.isEmpty())
        QFile::remove(old);
    // Cleared before the early return below, so the project does not go on naming a report whose
    // file was just removed.
    project.setSyncReport(QString());
    const QString failure = m_engine->lastError;
    // A failure that found no change is told by LastError; a report would only repeat it.
    if (changes.empty() && (failure.isEmpty() || !failureAlone))
        return;
    const QString text = Synchronizer::reportText(
        project.ProjectName(), databaseLabel(*project.Database()), changes, failure);
    QString error;
    const QString path = Synchronizer::writeReport(project.ProjectName(), text, error);
    project.setSyncReport(path);
    // An error in writing the report must not hide the failure that the report was about, so it
    // goes to LastError only when nothing is there yet.
    if (path.isEmpty() && failure.isEmpty())
        m_engine->lastError = error;
}

// Sets LastError first, because writeSyncReport takes the failure text from there. Callers may
// pass LastError itself as the message, since the conditional yields a new string before the
// assignment. The result is -1, which callers returning bool turn into false with ">= 0".
int BVP::failSync(const QString& message, const std::vector<SyncChange>& changes)
{
    m_engine->lastError =
        message.trimmed().isEmpty() ? QStringLiteral("The database could not be read.") : message;
    writeSyncReport(changes);
    return -1;
}

// Checks without merging: the result is the number of changed objects, or -1 on failure. Two
// changes in the project's database and one linked table that differs give 3. A report is written
// only on failure; a successful check leaves the last one in place.
int BVP::Synchronize()
{
    beginOperation();
    BVPProject& project = requireProject("Synchronize");
    m_syncDatabaseName = project.Database()->VarName();
    // Reset before the first possible return, so a check that fails early does not leave the
    // answer of an earlier one.
    m_syncRemovesEveryObject = false;
    if (!project.hasDatabase())
        return failSync(QStringLiteral("The project has no database."), {});
    std::vector<SchemaTable> tables;
    if (!readDatabaseSchema(tables))
        return failSync(m_engine->lastError, {});
    std::vector<SyncChange> changes =
        Synchronizer::compare(*project.Database(), tables, !project.LoadTablesDynamically());
    // Decided on the changes of the project's own database, before those of linked tables join the
    // list, and so also known when a linked database then fails to open.
    m_syncRemovesEveryObject = Synchronizer::removesEveryObject(*project.Database(), changes);
    if (!linkedChanges(changes, false))
        return failSync(m_engine->lastError, changes);
    return int(changes.size());
}

// Merges the database into the project. The order matters: read, compare, refuse if everything
// would go, merge, then the linked tables, and the report last. False after the merge means that a
// linked database could not be opened; what was merged before stays merged.
bool BVP::SynchronizeDatabase(bool checkLinkDb, bool removeEveryObject)
{
    beginOperation();
    BVPProject& project = requireProject("SynchronizeDatabase");
    BVPDatabase& db = *project.Database();
    m_syncDatabaseName = db.VarName();
    if (!project.hasDatabase())
        return failSync(QStringLiteral("The project has no database."), {}) >= 0;
    std::vector<SchemaTable> tables;
    if (!readDatabaseSchema(tables))
        return failSync(m_engine->lastError, {}) >= 0;

    const bool dynamic = project.LoadTablesDynamically();
    std::vector<SyncChange> changes = Synchronizer::compare(db, tables, !dynamic);
    // A wrong or emptied database shows up here: with three tables in the project and none of them
    // in the database, all three count as removed, and nothing is merged unless the caller agreed
    // by `removeEveryObject`.
    if (!removeEveryObject && Synchronizer::removesEveryObject(db, changes))
        return failSync(QStringLiteral("The database holds none of the project's tables and "
                                       "views. The project is kept as it is: synchronizing it "
                                       "would remove them all."),
                        changes) >= 0;
    if (!changes.empty()) {
        // Which objects were loaded before: with dynamic loading they keep their fields read.
        std::vector<BVPTablePtr> loaded;
        if (dynamic)
            for (const BVPTablePtr& t : db.Tables()->items())
                if (t->TblLoaded())
                    loaded.push_back(t);
        SchemaMerge::applyObjects(db, tables, !dynamic,
                                  SchemaMerge::ticksNewObjects(m_project.get()));
        // The map points into `tables`, which must neither grow nor be destroyed while the map is
        // in use.
        QHash<QString, const SchemaTable*> byName;
        byName.reserve(qsizetype(tables.size()));
        for (const SchemaTable& s : tables)
            byName.insert(s.object.name, &s);
        for (const BVPTablePtr& t : loaded) {
            const SchemaTable* s = byName.value(t->TblName());
            // An entry with neither fields nor an error was only listed, not read. Merging it
            // would set an empty field list against the fields the table already has, so it is
            // skipped.
            if (s && (!s->fields.empty() || !s->error.isEmpty()))
                SchemaMerge::applyFields(*t, *s, SchemaMerge::ticksNewObjects(m_project.get()));
        }
    }
    bool linkedOk = true;
    // Linked changes are added to the same list, so they count for the touch and appear in the
    // report too.
    if (checkLinkDb)
        linkedOk = linkedChanges(changes, true);
    // Runs even if a linked database failed, because the project's own objects are already merged
    // by then.
    if (!changes.empty())
        project.state()->touch();
    writeSyncReport(changes);
    return linkedOk;
}

// Checks one object without merging it. The result is the number of differences, 0 for none or
// nothing to compare, 1 when the object is gone from the database, and -1 on failure. A linked
// table differs: its failure is stored on the table and in LastError, and the result is 0.
int BVP::SynchronizeTable(const QString& name)
{
    beginOperation();
    BVPProject& project = requireProject("SynchronizeTable");
    // One object's check writes no report; its failure is in LastError.
    const auto failTable = [this](const QString& message) {
        m_engine->lastError = message.trimmed().isEmpty()
                                  ? QStringLiteral("The database could not be read.")
                                  : message;
        return -1;
    };
    const BVPTablePtr table = project.Database()->Tables()->Find(name);
    if (!table)
        return failTable(QStringLiteral("The project has no object named \"%1\".").arg(name));
    if (isLinkTable(*table)) {
        const BVPLinkDatabasePtr link = project.LinkDatabases()->ItemById(table->TblLinkDatabase());
        QString error;
        SchemaTable schema;
        if (!link) {
            error = QStringLiteral("The linked database \"%1\" of \"%2\" is unknown.")
                        .arg(table->TblLinkDatabase(), table->TblName());
        } else {
            DbConnection connection;
            if (!connection.open(withBase(storedConnection(*link), projectFolder()))) {
                error = connection.errorText();
            } else {
                SchemaReader reader(connection);
                if (!reader.readTable(sourceName(*table), schema))
                    error = reader.errorText();
            }
        }
        if (!error.isEmpty()) {
            table->SetTblError(error);
            m_engine->lastError = error;
            return 0;
        }
        // The comparison needs only the schema already read; the linked connection ended with its
        // block above.
        return int(Synchronizer::compareObject(*table, schema).size());
    }
    const bool customView =
        table->TblType().compare(QLatin1String("CUSTOMVIEW"), Qt::CaseInsensitive) == 0;
    if (!customView && !isDatabaseKind(table->TblType()))
        return 0; // the project's own objects do not follow the database
    if (!project.hasDatabase())
        return failTable(QStringLiteral("The project has no database."));
    if (!reconnect())
        return failTable(m_engine->lastError);
    // Custom views branch off only here, because they need the project's database and a fresh
    // connection just as tables and views do.
    if (customView)
        return synchronizeCustomView(*table);
    SchemaReader reader(*m_connection);
    SchemaTable schema;
    // A failed read can mean a missing object or one that cannot be read, so the list of objects
    // decides. The error text is saved first, because listing uses the same reader and may replace
    // it.
    if (!reader.readTable(table->TblName(), schema)) {
        const QString readError = reader.errorText();
        std::vector<SchemaObject> objects;
        if (!reader.listObjects(objects))
            return failTable(reader.errorText());
        // Letter case is ignored, so an object whose name changed only in case is not reported as
        // gone.
        for (const SchemaObject& o : objects)
            if (o.name.compare(table->TblName(), Qt::CaseInsensitive) == 0)
                return failTable(readError);
        return 1; // no longer in the database
    }
    if (!table->TblLoaded())
        return 0; // nothing read yet to compare with; loading it reads it as it is
    return int(Synchronizer::compareObject(*table, schema).size());
}

bool BVP::ReloadTable(const QString& name)
{
    return LoadTable(name);
}

// Reads the source again and merges its fields into the linked table. Once the table is known to
// be a linked one, a failure is stored both on the table and in LastError, and its fields are not
// merged.
bool BVP::ReloadLinkTable(const QString& name)
{
    beginOperation();
    BVPProject& project = requireProject("ReloadLinkTable");
    const BVPTablePtr table = project.Database()->Tables()->Find(name);
    if (!table)
        return fail(QStringLiteral("The project has no object named \"%1\".").arg(name));
    if (!isLinkTable(*table))
        return fail(QStringLiteral("\"%1\" is not a linked table.").arg(name));
    const BVPLinkDatabasePtr link = project.LinkDatabases()->ItemById(table->TblLinkDatabase());
    if (!link) {
        table->SetTblError(QStringLiteral("The linked database \"%1\" of \"%2\" is unknown.")
                               .arg(table->TblLinkDatabase(), name));
        return fail(table->TblError());
    }
    DbConnection connection;
    if (!connection.open(withBase(storedConnection(*link), projectFolder()))) {
        table->SetTblError(connection.errorText());
        return fail(connection.errorText());
    }
    SchemaReader reader(connection);
    SchemaTable schema;
    if (!reader.readTable(sourceName(*table), schema)) {
        table->SetTblError(reader.errorText());
        return fail(reader.errorText());
    }
    // Saved because the merge works from the source's schema: a project table "Orders2" with the
    // source "Orders" must still be called "Orders2" afterwards.
    const QString ownName = table->TblName();
    SchemaMerge::applyFields(*table, schema);
    table->SetTblName(ownName);
    return true;
}

// Returns the database names of a server, one per line. It needs no open project, as the values
// come from the arguments; the last four are ignored. An empty result can mean no names or a
// failure, and LastError tells which.
QString BVP::GetDatabaseNames(const QString& dbType, const QString& dbHost, const QString& dbPort,
                              const QString& dbUID, const QString& dbPWD, const QString&,
                              const QString&, const QString&, const QString&)
{
    beginOperation();
    TConnectionInfo values;
    values.dbType = dbType;
    values.dbHost = dbHost;
    values.dbPort = dbPort;
    values.dbUID = dbUID;
    values.dbPWD = dbPWD;
    QString error;
    const QStringList names = listDatabaseNames(values, error);
    if (!error.isEmpty()) {
        fail(error);
        return QString();
    }
    return names.join(QLatin1Char('\n'));
}
