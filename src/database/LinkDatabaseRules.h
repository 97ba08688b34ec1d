#pragma once

#include "database/ConnectionInfo.h"
#include "database/ConnectionStrings.h"
#include "database/DbKinds.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class BVPLinkDatabase;

namespace brimvale::database
{

// The rules of the linked-database connection dialog and the linked tables dialog, kept out of
// the widgets. The dialog's fields are those of the Database page (ConnectionFields: dbType is
// the entry of the kind list, the other members the texts of the matching fields).

// ---- The connection dialog -----------------------------------------------------------------

// The linked database's display name: Access the file name part of the file; Oracle the
// schema; ODBC the DSN in upper case; a connection string the value of its first "Data
// Source", "Initial Catalog" or "Database" key, or, without one, the whole string without its
// password; SQL Server and MySQL the database.
QString LinkDatabaseName(const ConnectionFields& fields);

// The connection string the linked database is stored with (values quoted for their syntax).
QString LinkConnectionString(const ConnectionFields& fields, const ClientNames& clients);

// The values handed to the engine for the dialog's fields.
TConnectionInfo LinkConnectionInfo(const ConnectionFields& fields, const ClientNames& clients);

// The checks before an action that needs a connection, in their order; checkDatabase also
// demands the database (SQL Server, MySQL) or the schema (Oracle). accessFileExists: the
// trimmed Access file names an existing file.
ConnectionCheck CheckLinkInput(const ConnectionFields& fields, bool checkDatabase,
                               bool accessFileExists);

// The history entry a successful connect adds: Access files to "frmDatabase.MRUList3",
// connection strings to "frmDatabase.MRUList4", SQL Server and MySQL servers to
// "ServerMRUList"; ODBC and Oracle add none (empty section).
HistoryEntry LinkHistoryEntry(const ConnectionFields& fields);

// The linked database's stored values the dialog is filled from.
struct StoredLink {
    QString databaseType;
    QString connectionString;
    QString host;
    QString port;
    QString userId;
    QString password;
    QString databaseName;
    QString databasePath;
    QString physicalPath;
    QString schema;
};
StoredLink StoredLinkOf(const BVPLinkDatabase& db);

// How the dialog is filled from a stored linked database: the kind to select (an entry of
// kinds, or the first entry when the kind is not offered) and the fields by objectName.
struct LinkFill {
    QString kind;
    QList<QPair<QString, QString>> fields;
    QString field(const QString& objectName) const;
};
LinkFill LinkFillFrom(const StoredLink& stored, const QStringList& kinds,
                      const ClientNames& clients);

// ---- The linked tables dialog --------------------------------------------------------------

// The entry of the database list: name + " (var: " + var + ", type: " + type + ")", the type
// "Microsoft Access" for "ACCESS" and "Connection String" for "CONNECTIONSTRING". A name that
// is a connection string is shown with its password masked.
QString LinkDatabaseEntry(const QString& databaseName, const QString& varName,
                          const QString& databaseType);

// The kind of a linked database from its product text and stored type, and its quotes.
TdbType LinkDatabaseKind(const QString& databaseVersion, const QString& databaseType);
void LinkQuoteChars(TdbType kind, QString& start, QString& end);

// The connection string the tables of an Access, SQL Server, ODBC or raw-string linked
// database are listed through; empty for the kinds listed by the data module.
QString LinkListingConnectionString(const StoredLink& stored, const QString& sqlServerProvider);

// A listed name without its quote characters (doubled closing quotes made single).
QString UnquoteListedName(const QString& name, const QString& quoteStart, const QString& quoteEnd);

// Whether a name is taken: by a project object, or by another ticked row of the dialog.
using NameTaken = std::function<bool(const QString& name)>;

// The proposed linked table name for a ticked table: the table's name, or it followed by 2, 3,
// ... the first that is not taken (names compared ignoring case).
QString ProposeLinkTableName(const QString& table, const NameTaken& taken);

// One ticked row of the dialog.
struct TickedRow {
    QString table;
    QString name;
};
// The first ticked row that cannot be added and its message: an empty name, a name of a
// project object, or a name an earlier ticked row carries (ignoring case). -1 when all pass.
int CheckTickedRows(const QList<TickedRow>& rows, const NameTaken& projectHas, QString& message);

// The message refusing to remove a linked database that linked tables use.
QString RemoveBlockedMessage(const QStringList& tables);

// Texts of the dialogs.
namespace linktexts
{
inline constexpr const char* SelectType = "Please select a database type first.";
inline constexpr const char* SelectDatabase = "Please select a database first.";
inline constexpr const char* EnterServiceName = "Please enter service name.";
inline constexpr const char* EnterServer = "Please enter server name or IP.";
inline constexpr const char* EnterDatabase = "Please enter database name.";
inline constexpr const char* EnterSchema = "Please enter schema name.";
inline constexpr const char* AccessMissing = "Access database does not exist.";
inline constexpr const char* BadPort = "Port number is not a valid integer";
inline constexpr const char* SelectConnection = "Please select or create a database connection.";
inline constexpr const char* AccessFilter =
    "Microsoft Access Database (*.mdb, *.accdb)|*.MDB;*.ACCDB";
} // namespace linktexts

} // namespace brimvale::database
