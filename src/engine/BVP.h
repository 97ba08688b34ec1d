#pragma once

// The project engine's object model. Including this header declares every engine class.
#include "engine/BVPCode.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPDatabases.h"
#include "engine/BVPExtension.h"
#include "engine/BVPExtensions.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPFile.h"
#include "engine/BVPFiles.h"
#include "engine/BVPFwd.h"
#include "engine/BVPHistoryItem.h"
#include "engine/BVPLanguage.h"
#include "engine/BVPLinkDatabase.h"
#include "engine/BVPMenu.h"
#include "engine/BVPMenus.h"
#include "engine/BVPProject.h"
#include "engine/BVPRelationship.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "engine/ConnectionInfo.h"
#include "engine/EngineError.h"
#include "engine/EngineShared.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QObject;
class QTemporaryDir;

namespace brimvale::engine
{
class DbConnection;
struct SchemaTable;
struct SyncChange;
} // namespace brimvale::engine

// The engine object: one serves the whole run. It holds at most one open project and the live
// connection to that project's database.
//
// Errors: expected failures (a file that cannot be read or written, a database that cannot be
// opened) return false and leave their text in LastError, which every operation clears when
// it starts. Misuse (an operation that needs an open project without one, an undeclared
// property name) throws EngineError.
class BVP
{
public:
    BVP();
    ~BVP();
    BVP(const BVP&) = delete;
    BVP& operator=(const BVP&) = delete;

    void SetOwnerWindow(QObject* window);
    QObject* OwnerWindow() const;

    // The open project; null when none is open. Fetch it again after every new, open and clear.
    BVPProjectPtr Project() const { return m_project; }
    // Starts an empty project (closing the one that was open) named `name`.
    void NewProject(const QString& name);
    // Opens a project file. False with LastError when it cannot be read or is not a valid
    // project file; no project is open afterwards then. `sync`: when the project has
    // AutoSynchronize on, synchronise it with its database after opening; SyncReport then names
    // the report (empty: no change). A synchronisation that fails does not fail the open: its
    // report says why.
    // Why the automatic synchronisation of the last OpenProject failed; empty when it ran
    // cleanly or did not run.
    QString SyncError() const { return m_syncError; }
    bool OpenProject(const QString& file, bool sync);
    // Writes the project to `file` atomically (a new file renamed over the old one, readable
    // by its owner only), keeping the replaced file as a saved version (ProjectHistory.h).
    // On success the project is no longer modified.
    // When `file` is the one the project was opened from or last saved to, and another program
    // has changed or replaced it since, nothing is written unless `overwriteChanged`: the
    // result is false, SaveConflict() true and LastError says so.
    // The new file is first complete under the name `file` + ".saving", then renamed; a copy of
    // that name left by a save that was stopped is removed by the next save. Two programs
    // saving one file take turns (a lock file `file` + ".lock" while a save runs).
    bool SaveProject(const QString& file, bool overwriteChanged = false);
    // Whether the last SaveProject was refused because the file changed on disk.
    bool SaveConflict() const { return m_saveConflict; }
    // Why the last SaveProject, which saved the project, kept no version of the file it
    // replaced (a full disk); empty when it kept one, or had none to keep.
    QString SaveWarning() const { return m_saveWarning; }
    void ClearProject();
    bool Modified() const;
    bool ProjectOpen() const { return m_project != nullptr; }
    QString LastError() const { return m_engine->lastError; }

    // How many saved versions SaveProject keeps (the program passes "General"
    // MaxProjectBackupCount); 50 unless set.
    void SetMaxBackupCount(int count) { m_maxBackupCount = count; }
    int MaxBackupCount() const { return m_maxBackupCount; }
    // Lists up to maxCount saved versions of `file`, newest first, as the project's history
    // items (BVPProject::HistoryItem from 1), and returns how many.
    int LoadHistory(const QString& file, int maxCount);
    // Replaces `file` by a saved version (a history item's FileName, or its bare file name),
    // atomically; the current file is kept as a version first. The caller opens it again.
    bool RestoreVersion(const QString& file, const QString& historyFileName);

    // Named settings of the open project (see BVPProject::Setting). Without a project
    // GetSetting gives the null variant and SetSetting throws EngineError.
    QVariant GetSetting(const QString& name) const;
    void SetSetting(const QString& name, const QVariant& value);

    // Connects the project's database: stores the connection values, reads the server
    // product text, quote characters and the tables and views (with their fields unless
    // LoadTablesDynamically is on). False with LastError when the database cannot be opened
    // or read; the project's objects are then as they were.
    bool ConnectDatabase(const QString& dbName, const QString& dbType, const QString& dbPath,
                         const QString& dbPhyPath, bool dbUseServerMappath,
                         const QString& dbConnStr, const QString& dbSchema, const QString& dbHost,
                         const QString& dbPort, const QString& dbUID, const QString& dbPWD,
                         const QString& dbSID, const QString& dbConnectMethod, const QString& URL,
                         const QString& Encoding);
    // The same with the values in one struct (its dbID is not used).
    bool ConnectDatabase(const brimvale::engine::TConnectionInfo& info);
    // Closes the live connection; the project keeps its database and objects, but counts as
    // not connected (DatabaseCount 0) until the next successful ConnectDatabase.
    void CloseDatabase();
    // 1 while the open project has a database that is not closed, else 0. Opening a project
    // with a database counts as connected (the engine opens it when it needs it).
    int DatabaseCount() const;
    // Reads the fields of one table or view from the database (connecting with the stored
    // values when needed). False with LastError when it cannot.
    bool LoadTable(const QString& name);

    // Synchronisation (Synchronize.cpp). Synchronize counts the objects of the database and
    // of the linked databases that were added, removed or changed since they were read, without
    // changing the project; -1 when the database cannot be read (LastError says why; SyncReport
    // names a report only when changes were found before the failure, and is empty when the
    // failure is all there is to tell). A read that fails part way, or comes back with a table
    // without fields (the database emptied or replaced meanwhile), changes nothing and says
    // so. SynchronizeDatabase applies them (the linked
    // tables too with `checkLinkDb`): objects and fields that did not change keep every
    // setting; custom views, reports, custom files and custom fields are not touched. On
    // success SyncReport names the report file, empty when nothing changed, and the project
    // is modified only when something changed. False with LastError otherwise; what was
    // applied before the failure stays.
    // A database that holds none of the project's tables and views (another database, or one
    // emptied) would take them all from the project: SynchronizeDatabase then changes nothing
    // and fails with LastError, unless `removeEveryObject` says the caller asked first.
    // SyncRemovesEveryObject tells whether the differences the last Synchronize counted are
    // of that kind.
    int Synchronize();
    bool SynchronizeDatabase(bool checkLinkDb, bool removeEveryObject = false);
    bool SyncRemovesEveryObject() const { return m_syncRemovesEveryObject; }
    // The number of differences of one object (its field lines, or 1 when the object is no
    // longer in the database); 0 for a linked table whose source cannot be read (TblError
    // says why); -1 with LastError when the object is unknown or the database cannot be read.
    int SynchronizeTable(const QString& name);
    // Re-read one object from the database (a table or view) or from its linked database.
    bool ReloadTable(const QString& name);
    bool ReloadLinkTable(const QString& name);
    // The variable name of the database the last synchronisation was working on (the
    // project's database, or the linked database where it stopped).
    QString SyncDatabaseName() const { return m_syncDatabaseName; }

    // The databases of a server, one name a line (DbConnection.h listDatabaseNames); empty
    // with LastError on failure. The four trailing values are not used.
    QString GetDatabaseNames(const QString& dbType, const QString& dbHost, const QString& dbPort,
                             const QString& dbUID, const QString& dbPWD,
                             const QString& unused1 = QString(), const QString& unused2 = QString(),
                             const QString& unused3 = QString(),
                             const QString& unused4 = QString());

    // Linked databases and linked tables (BVPLinking.cpp). NewLinkDatabase connects once with
    // the values (the order of ConnectDatabase), reads the server's product text and quote
    // characters, and adds a linked database under a new id and the variable name "DB" + id;
    // it gives the id, empty with LastError when the database cannot be opened or the values
    // name none. UpdateLinkDatabase does the same for an existing one (the id and VarName
    // stay); RemoveLinkDatabase refuses one that linked tables still use. AddLinkTable adds the
    // object `name` (kind "LINKTABLE") whose fields are read from `sourceTable` of the linked
    // database (kept in TblSrcTable); false with LastError, nothing added, when the database
    // is unknown, the name empty or taken, or the source cannot be read.
    QString NewLinkDatabase(const brimvale::engine::TConnectionInfo& info);
    QString NewLinkDatabase(const QString& dbName, const QString& dbType, const QString& dbPath,
                            const QString& dbPhyPath, bool dbUseServerMappath,
                            const QString& dbConnStr, const QString& dbSchema,
                            const QString& dbHost, const QString& dbPort, const QString& dbUID,
                            const QString& dbPWD, const QString& dbSID,
                            const QString& dbConnectMethod, const QString& URL,
                            const QString& Encoding);
    bool UpdateLinkDatabase(const QString& id, const brimvale::engine::TConnectionInfo& info);
    bool RemoveLinkDatabase(const QString& id);
    bool AddLinkTable(const QString& databaseId, const QString& sourceTable, const QString& name);

    // Generation (Generation.cpp).
    // Rebuilds the output files of the project ("Other files") and of every object marked for
    // generation or with a stored selection: one BVPFile per file, its id the file name, its
    // Generate and NoHeaderFooter from the stored selection (OutputFileList, "id=n" with n = 1
    // for output plus 2 for no header/footer), by default on for objects marked for generation
    // and for the project's files. Clears Aborted: a new run starts. False with LastError when
    // an object's output folder leaves the destination folder. Does not mark the project
    // modified.
    bool UpdateOutputFiles();
    // Writes the generation script and the project data it reads into a fresh folder of its own
    // (replacing the previous run's) and returns the script's path; empty with LastError when it
    // cannot. The script loads the generator module (GeneratorPaths.h) of the install folder.
    QString CreateScript();
    // Removes the folder of the last script with the project data it holds (the site's
    // connection string among them), once no run reads it any longer.
    void RemoveScript();
    // The folder of the installed program (default: the running program's folder), and the user
    // folder that holds the template cache (default: the documents folder + "/Brimvale/").
    void SetInstallFolder(const QString& folder) { m_installFolder = folder; }
    QString InstallFolder() const;
    void SetUserFolder(const QString& folder) { m_userFolder = folder; }
    QString UserFolder() const;
    // The folder of the definition files the site is built from (languages, locales, custom
    // tags), ending with "/"; default: the install folder.
    void SetBaseFolder(const QString& folder) { m_baseFolder = folder; }
    QString BaseFolder() const;
    // The project data CreateScript writes, as JSON text (tests, benchmarks).
    QByteArray GenerationData() const;

    // Set by a cancelled generation; read between steps. UpdateOutputFiles clears it.
    bool Aborted() const { return m_aborted; }
    void SetAborted(bool aborted) { m_aborted = aborted; }
    // Called by the program when it has become idle; the engine has no background work.
    void IdleTask() {}

    // The open project's menu items; null without a project.
    BVPMenusPtr Menus() const;
    // Merges the menu of the report project `file` (BVPMenuImport.cpp) into the project's
    // menu: its items carry the report project's id in Source and the id they have there in
    // ExtUrl; an item imported before keeps its id, place, Show and Anonymous, and takes the
    // file's caption, link, group flag and icon; imported items the file no longer holds go.
    // The file becomes the project's RelatedProject. False with LastError, nothing changed,
    // when the file cannot be read, is not such a project or is too old.
    bool LoadRelatedProject(const QString& file);
    // Copies the settings of one object of the project onto another (BVPTable::
    // CopySettingsFrom, without the fields). False with LastError, nothing copied, when a name
    // is empty or names no object; copying an object onto itself changes nothing.
    bool CopyTableSettings(const QString& source, const QString& target);
    // Copies one field's settings onto a field of another (or the same) object (BVPField::
    // CopySettingsFrom). An empty source field is no choice: nothing is copied, true. False
    // with LastError, nothing copied, when an object or a named field is not found or the
    // target field is empty; copying a field onto itself changes nothing.
    bool CopyFieldSettings(const QString& sourceTable, const QString& sourceField,
                           const QString& targetTable, const QString& targetField);
    // Custom views and database views (BVPCustomViews.cpp). A custom view (TblType
    // "CUSTOMVIEW") keeps its SELECT in TblCustomSQL; its fields are the columns that statement
    // gives on the project database. With copySettings each field takes the settings of the
    // field of that name of the first project table or view the statement names.
    // AddCustomView: false with LastError, nothing added, when the name is empty, blank or
    // taken, the statement is empty, or the database refuses it.
    bool AddCustomView(const QString& name, const QString& sql, bool copySettings);
    // Registers a view just created in the database (TblType "VIEW", TblViewSQL sql) with its
    // fields read from the database; same refusals as AddCustomView.
    bool AddView(const QString& name, const QString& sql, bool copySettings);
    // Runs the custom view's statement again for its fields (fields that stay keep their
    // settings). On failure TblError (and LastError) say why and the fields stay as they were;
    // on success TblError is empty.
    bool ReloadCustomView(const QString& name);
    // Replaces the custom view `name` by the database view `viewName` just created from it: the
    // same place in the order and the same settings, kind "VIEW", fields read from the
    // database. False with LastError, nothing changed, when `name` is no custom view or the
    // view cannot be read.
    bool ConvertCustomView(const QString& name, const QString& viewName);

    // Removes the relationship between the two objects (BVPProject::DeleteRelationship).
    void RemoveRelationship(const QString& masterTable, const QString& detailTable);

    // Reports, custom files and custom fields (BVPReports.cpp).
    // Adds a report (TblType "REPORT") with the fields of the object `source` (their names and
    // schema values, every field listed and in the source's order), or without a source an empty
    // one (a custom file, once its TblCustomType is "custom"). False with LastError, nothing
    // added, when the name is blank or taken or the source is not an object of the project.
    bool AddTable(const QString& name, const QString& source);
    // Takes a report's fields again from its source: fields the source gained are added, fields
    // it lost are removed (custom fields stay), the others keep their settings. A source that is
    // gone or in error leaves the fields and sets TblError (false with LastError); a report
    // whose source is sound has none. A custom file is left as it is (true).
    bool ReloadReport(const QString& name);
    // A calculated field `name` of the object `table` whose value is the SQL `expression`.
    // With a live connection the expression is tried on the object first: the database's
    // message (LastError) when it refuses it. False with LastError, nothing changed, for an
    // unknown object, a blank or taken name or a blank expression.
    bool AddCustomField(const QString& table, const QString& name, const QString& expression);
    // Gives a custom field a new expression (tried as in AddCustomField). False with LastError
    // for an unknown object or field, a field without an expression or a blank expression.
    bool UpdateCustomField(const QString& table, const QString& name, const QString& expression);
    // Removes a custom field. False with LastError, nothing removed, for an unknown object or
    // field and for a field without an expression (a field of the database).
    bool DeleteCustomField(const QString& table, const QString& name);
    // Renames an object and rewrites what refers to it by name: report sources, lookup and
    // parent tables of fields, relationships, the security and audit-trail tables. False with
    // LastError, nothing changed, when the old name is unknown or the new one blank or taken by
    // another object.
    bool RenameObject(const QString& oldName, const QString& newName);

    // Custom-template code under the six-part key of BVPProject::Code; empty text when none.
    QString GetCustomTemplate(const QString& scriptType, const QString& codeType,
                              const QString& name, const QString& id, const QString& table,
                              const QString& field) const;
    void SetCustomTemplate(const QString& scriptType, const QString& codeType, const QString& name,
                           const QString& id, const QString& table, const QString& field,
                           const QString& code);

    // Extensions: gives the project an entry for the extension, enabled; false (LastError)
    // for an empty name.
    bool EnableExtension(const QString& name, const QString& file, const QString& manifestFile);
    // Extension settings; unset is the null variant. Setting a value for an extension without
    // an entry creates its entry (not enabled).
    QVariant GetExtensionProjectSetting(const QString& extension, const QString& name) const;
    void SetExtensionProjectSetting(const QString& extension, const QString& name,
                                    const QVariant& value);
    QVariant GetExtensionTableSetting(const QString& extension, const QString& table,
                                      const QString& name) const;
    void SetExtensionTableSetting(const QString& extension, const QString& table,
                                  const QString& name, const QVariant& value);
    QVariant GetExtensionFieldSetting(const QString& extension, const QString& table,
                                      const QString& field, const QString& name) const;
    void SetExtensionFieldSetting(const QString& extension, const QString& table,
                                  const QString& field, const QString& name, const QVariant& value);

    // Defaults for new projects (BVPDefaults.cpp). SaveDefaults writes the open project's
    // options and named settings (not its name, database or objects) to DefaultsFile,
    // atomically and readable by its owner only; NewProject starts from them when the file
    // exists and reads cleanly. False with LastError when the file cannot be written; without
    // an open project it throws, like every call that needs one.
    bool SaveDefaults();
    QString DefaultsFile() const;
    void SetDefaultsFile(const QString& file) { m_defaultsFile = file; }

    // The open project's phrases as an XML file of their own (BVPLanguageFile.cpp), written
    // atomically. ImportLanguage stores every phrase of such a file (phrases it does not name
    // stay); a file that cannot be read or is not a phrase file changes nothing. False with
    // LastError on failure; without an open project they throw.
    bool ExportLanguage(const QString& fileName);
    bool ImportLanguage(const QString& fileName);

private:
    void beginOperation() { m_engine->lastError.clear(); }
    bool fail(const QString& message);
    BVPProject& requireProject(const char* operation) const;
    bool ensureConnection();
    QString projectFolder() const; // folder of the project file, empty before the first save
    void closeConnection();
    bool reconnect();
    int synchronizeCustomView(BVPTable& view);
    bool readDatabaseSchema(std::vector<brimvale::engine::SchemaTable>& tables);
    bool linkedChanges(std::vector<brimvale::engine::SyncChange>& changes, bool apply);
    int failSync(const QString& message, const std::vector<brimvale::engine::SyncChange>& changes);
    // The report of a synchronisation's changes and failure; a failure alone (no change found)
    // only with `failureAlone`.
    void writeSyncReport(const std::vector<brimvale::engine::SyncChange>& changes,
                         bool failureAlone = false);
    void discardSyncReport();

    // Which version of a file on disk: a save by another program rewrites it (another time or
    // size) or replaces it (another file number).
    struct DiskStamp {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0;
        bool operator==(const DiskStamp&) const = default;
    };
    static DiskStamp diskStampOf(const QString& path);
    static DiskStamp diskStampOf(int fileDescriptor);
    void forgetDiskFile();

    std::shared_ptr<brimvale::engine::EngineShared> m_engine;
    BVPProjectPtr m_project;
    std::unique_ptr<brimvale::engine::DbConnection> m_connection;
    QPointer<QObject> m_owner;
    QString m_syncDatabaseName;
    bool m_syncRemovesEveryObject = false;
    bool m_aborted = false;
    bool m_databaseClosed = false;
    int m_maxBackupCount = 50;
    QString m_syncError;
    // The file the project was last opened from or saved to (symbolic links followed), and
    // which version of it that was.
    QString m_diskFile;
    DiskStamp m_diskStamp;
    bool m_saveConflict = false;
    QString m_saveWarning;
    QString m_installFolder;
    QString m_userFolder;
    QString m_baseFolder;
    std::unique_ptr<QTemporaryDir> m_scriptFolder;
    QString m_defaultsFile;
    BVPProjectPtr newProjectFromDefaults(const QString& name);
};
