#pragma once

#include "database/ConnectionStrings.h"
#include "database/DbKinds.h"
#include "engine/ConnectionInfo.h"
#include "platform/gui/MessageService.h"

#include <QString>

class BVPDatabase;

namespace brimvale::database
{

// One connection as it is handed to the engine (the engine's own struct).
using engine::TConnectionInfo;

// The type text the project stores for an entry of the type list: StoredDatabaseType of the
// database kinds (DbKinds.h).

// Collects a connection from the page's fields. siteConnStr is the site connection string
// (quoted, as the memo shows it unmasked); its enclosing double quotes are removed.
TConnectionInfo ReadConnectionInfo(const ConnectionFields& fields, const QString& siteConnStr);

// Writes the connection values into the project's database object.
void StoreConnectionInfo(BVPDatabase& database, const TConnectionInfo& info);

// A check before connecting that failed: the message and where the focus goes.
struct ConnectionCheck {
    QString message; // empty: every check passed
    MsgDlgType type = MsgDlgType::Information;
    QString focus; // objectName of the control to focus
    bool selectAll = false;
    bool ok() const { return message.isEmpty(); }
};

// What the checks read besides the page's fields.
struct CheckContext {
    bool isMSSQL = false;          // IsMSSQL: the page's type, or the connected database
    QString serviceNameCaption;    // "TNS name" or "Service name"
    bool accessFileExists = false; // the trimmed database file names an existing file
};

// The checks before connecting, in their order; checkDb also demands the database or schema.
ConnectionCheck CheckConnectionInfo(const ConnectionFields& fields, bool checkDb,
                                    const CheckContext& context);

// The check made after the others when connecting: the database name the page stands for must
// not be empty (GetDatabaseName), so that nothing is removed for a connection that cannot
// start. Says which field is missing.
ConnectionCheck CheckDatabaseName(const ConnectionFields& fields);

// The question asked before the current database is replaced (label: the current database,
// newName: the one to connect to). Both names are shown with any password masked.
QString ReplaceDatabaseQuestion(const QString& label, const QString& newName);

// The project's security type from the security page's check boxes "Use Existing Table" and
// "Administrator Login (Hard-coded)".
QString SecurityTypeFor(bool useExistingTable, bool adminLoginHardCoded);

// The history entry a successful connect adds: the section and the trimmed value, or an empty
// section when the type keeps none.
struct HistoryEntry {
    QString section;
    QString value;
};
HistoryEntry ConnectHistoryEntry(const ConnectionFields& fields);

// A database label or name safe to show: a connection string's password masked.
QString DisplayName(const QString& name);

// Texts of the page.
namespace texts
{
inline constexpr const char* ConnectingStatus = "Connecting to database, please wait...  ";
inline constexpr const char* TnsName = "TNS name";
inline constexpr const char* ServiceName = "Service name";
} // namespace texts

} // namespace brimvale::database
