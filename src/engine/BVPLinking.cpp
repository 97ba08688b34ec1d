// The engine's linked databases and linked tables: registering, changing and removing a linked
// database, and adding a table of one as a project object.

#include "engine/BVP.h"
#include "engine/DbConnection.h"
#include "engine/SchemaMerge.h"
#include "engine/SchemaReader.h"
#include "engine/StoredConnection.h"
#include "platform/CommaText.h"

using namespace brimvale::engine;

namespace
{

// What a linked database's server says about itself.
struct ServerFacts {
    // storeValues keeps this text as the linked database's version.
    QString product;
    QString quoteStart;
    QString quoteEnd;
};

// Connects once with the values and reads the product text and the quote characters.
bool readServerFacts(const TConnectionInfo& values, ServerFacts& facts, QString& error)
{
    DbConnection connection;
    if (!connection.open(values)) {
        error = connection.errorText();
        return false;
    }
    SchemaReader reader(connection);
    facts.product = reader.productText();
    facts.quoteStart = reader.quoteStart();
    facts.quoteEnd = reader.quoteEnd();
    // The three reads above are not checked one by one; the reader's error text is looked at once
    // after them. The facts can therefore be partly filled when this returns false, and callers
    // must not use them then.
    if (!reader.errorText().isEmpty()) {
        error = reader.errorText();
        return false;
    }
    return true;
}

// Overwrites every value listed here, also with empty ones, so it needs a complete info and facts
// from a successful readServerFacts. The id and the variable name are not touched.
void storeValues(BVPLinkDatabase& db, const TConnectionInfo& info, const ServerFacts& facts)
{
    db.SetDatabaseName(info.dbName);
    db.SetDatabaseType(info.dbType);
    db.SetDatabasePath(info.dbPath);
    db.SetPhysicalPath(info.dbPhyPath);
    db.SetUseServerMappath(info.dbUseServerMappath);
    db.SetConnectionString(info.dbConnStr);
    db.SetSchema(info.dbSchema);
    db.SetHost(info.dbHost);
    db.SetPort(info.dbPort);
    db.SetUserId(info.dbUID);
    db.SetPassword(info.dbPWD);
    db.SetSid(info.dbSID);
    db.SetConnectMethod(info.dbConnectMethod);
    db.SetUrl(info.URL);
    db.SetEncoding(info.Encoding);
    db.SetDatabaseVersion(facts.product);
    db.SetQuoteStart(facts.quoteStart);
    db.SetQuoteEnd(facts.quoteEnd);
}

// The table type is compared without regard to letter case, the database id exactly.
bool isLinkTableOf(const BVPTable& t, const QString& databaseId)
{
    return t.TblType().compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0 &&
           t.TblLinkDatabase() == databaseId;
}

} // namespace

// Packs the separate values into one record; the overload below does the checks and the work.
QString BVP::NewLinkDatabase(const QString& dbName, const QString& dbType, const QString& dbPath,
                             const QString& dbPhyPath, bool dbUseServerMappath,
                             const QString& dbConnStr, const QString& dbSchema,
                             const QString& dbHost, const QString& dbPort, const QString& dbUID,
                             const QString& dbPWD, const QString& dbSID,
                             const QString& dbConnectMethod, const QString& URL,
                             const QString& Encoding)
{
    const TConnectionInfo info =
        ConnectionInfoOf(dbName, dbType, dbPath, dbPhyPath, dbUseServerMappath, dbConnStr, dbSchema,
                         dbHost, dbPort, dbUID, dbPWD, dbSID, dbConnectMethod, URL, Encoding);
    return NewLinkDatabase(info);
}

// Gives the id of the new linked database, or the empty text on failure. The server is asked
// before anything is added, so a failed connection leaves the list unchanged.
QString BVP::NewLinkDatabase(const TConnectionInfo& info)
{
    beginOperation();
    BVPProject& project = requireProject("NewLinkDatabase");
    // Trimming serves the test only: a name of blanks is refused, while a name with outer blanks
    // is stored as given.
    if (info.dbName.trimmed().isEmpty()) {
        fail(QStringLiteral("The linked database has no name."));
        return QString();
    }
    // The copy carries the project folder for this connection attempt. The values stored below
    // come from the caller's info, which this folder does not alter.
    TConnectionInfo values = info;
    values.baseFolder = projectFolder();
    ServerFacts facts;
    QString error;
    if (!readServerFacts(values, facts, error)) {
        fail(error);
        return QString();
    }
    const BVPLinkDatabasePtr db = project.LinkDatabases()->Add();
    storeValues(*db, info, facts);
    // The id exists only once Add has run, so the variable name is built here: id 2 gives "DB2".
    db->SetVarName(QStringLiteral("DB") + db->Id());
    return db->Id();
}

// Replaces all connection values and does not merge them: an empty value in the info overwrites
// the stored one. Id and variable name stay, and nothing changes unless the server could be read
// with the new values.
bool BVP::UpdateLinkDatabase(const QString& id, const TConnectionInfo& info)
{
    beginOperation();
    BVPProject& project = requireProject("UpdateLinkDatabase");
    const BVPLinkDatabasePtr db = project.LinkDatabases()->ItemById(id);
    if (!db)
        return fail(QStringLiteral("The project has no linked database \"%1\".").arg(id));
    if (info.dbName.trimmed().isEmpty())
        return fail(QStringLiteral("The linked database has no name."));
    TConnectionInfo values = info;
    values.baseFolder = projectFolder();
    ServerFacts facts;
    QString error;
    if (!readServerFacts(values, facts, error))
        return fail(error);
    storeValues(*db, info, facts);
    return true;
}

bool BVP::RemoveLinkDatabase(const QString& id)
{
    beginOperation();
    BVPProject& project = requireProject("RemoveLinkDatabase");
    if (!project.LinkDatabases()->ItemById(id))
        return fail(QStringLiteral("The project has no linked database \"%1\".").arg(id));
    // Collects all linked tables that use the database, so that the message names each of them and
    // not just the first. Removing the database under them would leave their stored database id
    // pointing at nothing.
    QStringList users;
    for (const BVPTablePtr& t : project.Database()->Tables()->items())
        if (isLinkTableOf(*t, id))
            users << t->TblName();
    if (!users.isEmpty())
        return fail(QStringLiteral("The linked database is used by: %1")
                        .arg(users.join(QStringLiteral(", "))));
    project.LinkDatabases()->Remove(id);
    return true;
}

// Checks the arguments first, then connects and reads the source table, and only then adds to the
// project. A wrong name or an unreachable server thus leaves no half-made table behind.
bool BVP::AddLinkTable(const QString& databaseId, const QString& sourceTable, const QString& name)
{
    beginOperation();
    BVPProject& project = requireProject("AddLinkTable");
    const BVPLinkDatabasePtr link = project.LinkDatabases()->ItemById(databaseId);
    if (!link)
        return fail(QStringLiteral("The project has no linked database \"%1\".").arg(databaseId));
    const QString ownName = name.trimmed();
    if (ownName.isEmpty())
        return fail(QStringLiteral("The linked table of \"%1\" has no name.").arg(sourceTable));
    BVPTables& tables = *project.Database()->Tables();
    // Tested before connecting, so that a name already taken costs no server access; the result of
    // Add is still checked below.
    if (tables.Find(ownName))
        return fail(
            QStringLiteral("The table name '%1' already exists in the project.").arg(ownName));
    if (sourceTable.trimmed().isEmpty())
        return fail(QStringLiteral("No table of the linked database is given."));

    DbConnection connection;
    // Starts from the values kept in the project; the folder is filled in for each connection, as
    // in NewLinkDatabase.
    TConnectionInfo values = storedConnection(*link);
    values.baseFolder = projectFolder();
    if (!connection.open(values))
        return fail(connection.errorText());
    SchemaTable schema;
    {
        // The reader works on the open connection and ends with this block; its error text has to
        // be fetched inside.
        SchemaReader reader(connection);
        if (!reader.readTable(sourceTable, schema))
            return fail(reader.errorText());
    }
    // This type text and the database id set below are what isLinkTableOf looks for, so
    // RemoveLinkDatabase refuses to drop the database while this table exists.
    const BVPTablePtr table = tables.Add(ownName, QStringLiteral("LINKTABLE"));
    if (!table)
        return fail(
            QStringLiteral("The table name '%1' already exists in the project.").arg(ownName));
    table->SetTblLinkDatabase(databaseId);
    table->SetTblSrcTable(sourceTable);
    SchemaMerge::applyFields(*table, schema);
    // The source's primary key is the linked table's key, as for a table of the project.
    QStringList keys;
    // Key names follow the order of the schema's fields; a source without a primary key gives an
    // empty list.
    for (const SchemaField& f : schema.fields)
        if (f.primaryKey)
            keys << f.name;
    table->SetTblKeyFields(brimvale::platform::FormatCommaText(keys));
    return true;
}
