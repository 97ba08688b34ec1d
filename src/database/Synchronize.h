#pragma once

#include <QString>
#include <functional>

class BVP;
class BVPTable;

namespace brimvale::database
{

// The workbench's side of synchronising a project with its database: the rules and steps the
// main window forwards to, without widgets. The window hands in what only it can do (rebuild
// the object tree, open a file in the user's editor) as callbacks.

// Whether the Database page's type `pageType` may stand for a project stored with database type
// `storedType` and connection string `connectionString` (letter case ignored everywhere).
bool DatabaseTypeChangeAllowed(const QString& pageType, const QString& storedType,
                               const QString& connectionString);

// "Changing database type of a project is not allowed. Synchronization cancelled."
QString TypeChangeRefusedText();

// Applies the engine's synchronisation (also of the linked tables with `checkLinkDb`) and
// rebuilds the tree through `rebuildTree`; true on success. After a failure the tree is rebuilt
// only when the engine stopped on another database than the project's own (SyncDatabaseName
// differs from the database's VarName). The wait cursor is shown during the call and restored
// also when it throws. The engine removes every table and view of the project (a database
// that holds none of them) only with `removeEveryObject`, once the user was asked.
bool SynchronizeDB(BVP& engine, bool checkLinkDb, const std::function<void()>& rebuildTree,
                   bool removeEveryObject = false);

// The question asked before a synchronisation that would remove every table and view.
QString RemoveEveryObjectQuestion();

// True when at least one project object is marked for generation (TblGen). Walks the objects
// by position, so the current object and field stay as they were.
bool HasTableGen(const BVP& engine);

// The tree image of a report object: 78 when its source is broken (TblError set), else 69.
int GetReportImageIndex(const BVPTable& table);

// Opens a report file in the user's editor. The default opens it through QDesktopServices;
// tests install their own and restore the default with an empty function.
using ReportOpener = std::function<void(const QString& path)>;
void SetReportOpener(ReportOpener opener);
void OpenSyncReport(const QString& path);

// The "&Synchronize" command's steps from the engine's count on: counts the differences,
// asks, applies and reports through the message service, opening the report on request.
// Differences that remove every table and view are asked about on their own (a warning, No
// by default) in place of the usual question.
// `rebuildTree` as for SynchronizeDB. The caller has checked the project, the type guard and
// the connection values first, disables its button during the call and selects the tree's first
// node afterwards.
void RunSynchronizeCommand(BVP& engine, const std::function<void()>& rebuildTree);

// The "S&ynchronize Table/View" command's answer for one object: shows the message and gives
// true when the object must be reloaded (ReloadObject). `underLinkedTables`: the node's parent
// is the "Linked Tables" category.
bool RunSynchronizeTableCommand(BVP& engine, const QString& name, bool underLinkedTables);
// Reloads one object: a linked table from its linked database, others from the database.
bool ReloadObject(BVP& engine, const QString& name);

} // namespace brimvale::database
