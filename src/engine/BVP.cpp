#include "engine/BVP.h"
#include "engine/StoredConnection.h"

#include "engine/DbConnection.h"
#include "engine/ProjectFile.h"
#include "engine/ProjectHistory.h"
#include "engine/SchemaMerge.h"
#include "engine/SchemaReader.h"
#include "engine/Synchronizer.h"
#include "engine/Waits.h"
#include "platform/ConnectionString.h"
#include "platform/Files.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace brimvale::engine;

namespace
{

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes `file` through a temporary file renamed over it, readable by its owner only: `write`
// fills the temporary file and says whether every write succeeded.
bool writeAtomically(const QString& file, const std::function<bool(QIODevice&)>& write,
                     QString& error, const std::function<void()>& beforeCommit = {})
{
    QSaveFile out(file);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly)) {
        error = brimvale::platform::FileErrorReason(out, errno);
        return false;
    }
    out.setPermissions(OwnerOnly);
    errno = 0;
    if (!write(out) || !out.flush()) {
        error = brimvale::platform::FileErrorReason(out, errno);
        out.cancelWriting();
        return false;
    }
    if (beforeCommit)
        beforeCommit();
    return brimvale::platform::CommitSaveFile(out, error);
}

bool writeAtomically(const QString& file, const QByteArray& data, QString& error,
                     const std::function<void()>& beforeCommit = {})
{
    return writeAtomically(
        file, [&](QIODevice& out) { return out.write(data) == data.size(); }, error, beforeCommit);
}

bool isDatabaseKind(const QString& kind)
{
    return kind.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ||
           kind.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
}

// The file a save replaces: `file` as an absolute path, symbolic links followed (as QSaveFile
// does), so that a link keeps pointing at the project.
QString saveTarget(const QString& file)
{
    QString target = QFileInfo(file).absoluteFilePath();
    for (int depth = 0; depth < 32 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

// Removes what a stopped save of `target` may have left: its complete new file, and the
// temporary file of that one on a file system that cannot create unnamed files.
void removeStoppedSave(const QString& target)
{
    const QString saving = target + QStringLiteral(".saving");
    if (QFileInfo(saving).isFile())
        QFile::remove(saving);
    const QFileInfo info(saving);
    const QDir folder = info.absoluteDir();
    const QStringList pattern{info.fileName() + QStringLiteral(".??????")};
    for (const QString& name : folder.entryList(pattern, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

// A save lock that names no owner (a save stopped between creating the lock and writing into
// it, or a file that cannot be read) is stale once it is this old: the lock of a live save
// names its program within moments of being made.
constexpr qint64 OwnerlessLockStaleMs = 5000;

bool namesItsOwner(const QString& lockPath)
{
    QFile in(lockPath);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 pid = in.readLine(64).trimmed().toLongLong(&ok);
    return ok && pid > 0;
}

void removeOwnerlessLock(QLockFile& lock, const QString& lockPath)
{
    const QFileInfo info(lockPath);
    if (!info.isFile() || namesItsOwner(lockPath))
        return;
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    if (std::abs(age) > OwnerlessLockStaleMs)
        lock.removeStaleLockFile();
}

// What a save waits for: the lock file and, where it names one, the program holding it.
QString saveLockWaitText(const QLockFile& lock, const QString& lockPath)
{
    qint64 pid = 0;
    QString host, program;
    const QString file = QDir::toNativeSeparators(lockPath);
    if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0)
        return QStringLiteral("Waiting for the lock file \"%1\", which another program has just "
                              "made...")
            .arg(file);
    return QStringLiteral("Waiting for the lock file \"%1\", which %2 (process %3 on %4) holds "
                          "while it saves...")
        .arg(file, program.isEmpty() ? QStringLiteral("another program") : program)
        .arg(pid)
        .arg(host);
}

// One save of a file at a time, among programs too. A lock whose program is gone is taken
// over at once (QLockFile's own test), one that names no owner once it is a few seconds old,
// and one held by a live program is waited for up to `timeoutMs`, the wait shown to the user,
// who may cancel it (`cancelled`).
bool takeSaveLock(QLockFile& lock, const QString& lockPath, int timeoutMs, bool& cancelled)
{
    cancelled = false;
    lock.setStaleLockTime(0); // by age only when it names no owner (below)
    const QDeadlineTimer deadline(timeoutMs);
    removeOwnerlessLock(lock, lockPath);
    Wait wait;
    while (!lock.tryLock(100)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        if (!wait.Continue(saveLockWaitText(lock, lockPath))) {
            cancelled = true;
            return false;
        }
        removeOwnerlessLock(lock, lockPath);
    }
    return true;
}

// Why the system refuses a file at `path`, found by writing one beside it as a lock file is
// written (a full disk, a quota, a file size limit); empty when it takes one.
QString writeRefusal(const QString& path)
{
    const QByteArray probe = QFile::encodeName(path + QStringLiteral(".probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    int error = 0;
    const char block[512] = {};
    if (::write(fd, block, sizeof block) != ssize_t(sizeof block))
        error = errno ? errno : ENOSPC;
    else if (::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

QString lockFailure(const QLockFile& lock, const QString& lockPath, bool cancelled)
{
    if (cancelled)
        return QStringLiteral("the wait for another program's save was cancelled.");
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("another program is saving it.");
    case QLockFile::PermissionError:
        // (the lock file reports a read-only file system as a missing right: say which it is)
        if (writeRefusal(lockPath) != QString::fromLocal8Bit(std::strerror(EROFS)))
            return QString::fromLocal8Bit(std::strerror(EACCES));
        [[fallthrough]];
    default: {
        // (the lock file cannot be made: say what the system says of it)
        const QString refusal = writeRefusal(lockPath);
        return refusal.isEmpty() ? QStringLiteral("its lock file cannot be created.")
                                 : QStringLiteral("its lock file cannot be created: ") + refusal +
                                       QLatin1Char('.');
    }
    }
}

} // namespace

namespace
{

// The stamp (BVP::DiskStamp) of a file as stat or fstat gave it.
template <class Stamp> Stamp stampOf(const struct stat& st)
{
    Stamp stamp;
    stamp.exists = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

BVP::DiskStamp BVP::diskStampOf(const QString& path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampOf<DiskStamp>(st);
}

BVP::DiskStamp BVP::diskStampOf(int fileDescriptor)
{
    struct stat st {
    };
    if (fileDescriptor < 0 || ::fstat(fileDescriptor, &st) != 0)
        return {};
    return stampOf<DiskStamp>(st);
}

void BVP::forgetDiskFile()
{
    m_diskFile.clear();
    m_diskStamp = DiskStamp();
    m_saveConflict = false;
}

BVP::BVP() : m_engine(std::make_shared<EngineShared>()) {}

BVP::~BVP()
{
    discardSyncReport();
}

void BVP::discardSyncReport()
{
    // The report of the last synchronisation lives in the temporary folder only while its
    // project is the engine's: a new report, another project or the engine's end removes it.
    if (m_project && !m_project->SyncReport().isEmpty()) {
        QFile::remove(m_project->SyncReport());
        m_project->setSyncReport(QString());
    }
}

namespace
{

// A path the project's folder does not change: absolute here, or a Windows drive or UNC path.
bool isFixedPath(const QString& path)
{
    static const QRegularExpression windows(QStringLiteral("^([A-Za-z]:[\\\\/]|\\\\\\\\)"));
    return QDir::isAbsolutePath(path) || windows.match(path).hasMatch();
}

// A relative file of the old folder, written relative to the new one; other paths unchanged.
QString rebased(const QString& path, const QString& oldFolder, const QString& newFolder)
{
    const QString p = path.trimmed();
    if (p.isEmpty() || isFixedPath(p))
        return path;
    return QDir(newFolder).relativeFilePath(QDir(oldFolder).absoluteFilePath(p));
}

// The connection string with its relative database file rebased: the "Database" of the SQLite
// ODBC driver, the "Data Source" of the SQLite and Access providers.
QString rebasedConnectionString(const QString& connStr, const QString& oldFolder,
                                const QString& newFolder)
{
    using namespace brimvale::platform;
    const QList<ConnStrPair> pairs = ParseConnectionString(connStr);
    const QString provider = LookupValue(pairs, {"Provider"}).trimmed();
    const QString driver = LookupValue(pairs, {"Driver"});
    const char* fileKey = nullptr;
    bool ado = true;
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0 ||
        provider.contains(QLatin1String("Microsoft.Jet"), Qt::CaseInsensitive) ||
        provider.contains(QLatin1String("Microsoft.ACE"), Qt::CaseInsensitive)) {
        fileKey = "Data Source";
    } else if (provider.isEmpty() &&
               driver.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        fileKey = "Database";
        ado = false;
    }
    if (!fileKey)
        return connStr;
    QString s = connStr;
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {
        if (it->key.trimmed().compare(QLatin1String(fileKey), Qt::CaseInsensitive) != 0)
            continue;
        const QString value = rebased(it->value, oldFolder, newFolder);
        if (value != it->value)
            s.replace(it->valueStart, it->valueEnd - it->valueStart,
                      ado ? QuoteAdoValue(value) : QuoteOdbcValue(value));
    }
    return s;
}

} // namespace

void BVP::SetOwnerWindow(QObject* window)
{
    m_owner = window;
}

QObject* BVP::OwnerWindow() const
{
    return m_owner;
}

bool BVP::fail(const QString& message)
{
    m_engine->lastError = message;
    return false;
}

BVPProject& BVP::requireProject(const char* operation) const
{
    if (!m_project)
        throw EngineError(
            QStringLiteral("BVP.%1 needs an open project.").arg(QLatin1String(operation)));
    return *m_project;
}

void BVP::closeConnection()
{
    m_connection.reset();
}

// ---- Project lifecycle -----------------------------------------------------------------------

void BVP::NewProject(const QString& name)
{
    beginOperation();
    forgetDiskFile();
    closeConnection();
    m_databaseClosed = false;
    m_engine->history.clear();
    auto project = newProjectFromDefaults(name);
    if (!project) {
        auto state = std::make_shared<ProjectState>();
        project = std::make_shared<BVPProject>(state, m_engine);
        LoadingScope quiet(*state);
        project->SetProjectName(name);
    }
    discardSyncReport();
    m_project = std::move(project);
}

bool BVP::OpenProject(const QString& file, bool sync)
{
    beginOperation();
    forgetDiskFile();
    closeConnection();
    m_databaseClosed = false;
    discardSyncReport();
    m_project.reset();
    m_engine->history.clear();

    const QFileInfo info(file);
    if (!info.exists())
        return fail(QStringLiteral("The project file \"%1\" does not exist.").arg(file));
    if (!info.isFile())
        return fail(QStringLiteral("\"%1\" is not a file.").arg(file));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("Cannot open the project file \"%1\": %2").arg(file, in.errorString()));
    QByteArray data = in.readAll();
    // The version read: a later save checks that the file is still this one.
    const DiskStamp stamp = diskStampOf(in.handle());
    in.close();

    QString error;
    BVPProjectPtr project =
        ProjectFile::read(std::move(data), file, m_engine, error, [&file]() -> QByteArray {
            QFile again(file);
            return again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
        });
    if (!project)
        return fail(error);
    // A file that names no project is opened under the file's own name (its id stays), so that
    // it can be saved like any other.
    if (project->ProjectName().isEmpty()) {
        LoadingScope quiet(*project->state());
        const QString base = info.completeBaseName();
        project->SetProjectName(base.isEmpty() ? info.fileName() : base);
    }
    project->setFileName(info.absoluteFilePath());
    m_project = std::move(project);
    m_diskFile = saveTarget(file);
    m_diskStamp = stamp;
    // Automatic synchronisation: its outcome is the report (SyncReport), never a failed open.
    m_syncError.clear();
    if (sync && m_project->AutoSynchronize() && m_project->hasDatabase()) {
        if (!SynchronizeDatabase(true)) {
            m_syncError = m_engine->lastError;
            // (the open shows no error: its report tells the failure)
            if (m_project->SyncReport().isEmpty())
                writeSyncReport({}, true);
        }
        m_engine->lastError.clear();
    }
    return true;
}

bool BVP::SaveProject(const QString& file, bool overwriteChanged)
{
    beginOperation();
    m_saveConflict = false;
    m_saveWarning.clear();
    BVPProject& project = requireProject("SaveProject");
    if (file.trimmed().isEmpty())
        return fail(QStringLiteral("No file name was given to save the project to."));
    const QString target = saveTarget(file);
    const auto cannotSave = [&](const QString& reason) {
        return fail(QStringLiteral("Cannot save the project to \"%1\": %2").arg(file, reason));
    };
    // One save of a file at a time, among programs too, so that no other save comes between
    // the check below and the rename that ends this one.
    const QString lockPath = target + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    bool cancelled = false;
    if (!takeSaveLock(lock, lockPath, 10000, cancelled))
        return cannotSave(lockFailure(lock, lockPath, cancelled));
    if (!overwriteChanged && target == m_diskFile && m_diskStamp.exists) {
        const DiskStamp now = diskStampOf(target);
        if (now.exists && now != m_diskStamp) {
            m_saveConflict = true;
            return fail(QStringLiteral("The project file \"%1\" has been changed by another "
                                       "program since it was opened or last saved.")
                            .arg(file));
        }
    }
    removeStoppedSave(target);

    // Saved into another folder, a database file named relative to the project's folder is
    // written relative to the new one, so the copy still opens its database.
    const QString oldFolder = projectFolder();
    const QString newFolder = QFileInfo(file).absolutePath();
    BVPDatabase& database = *project.Database();
    const QString oldPhysicalPath = database.PhysicalPath();
    const QString oldConnStr = database.ConnectionString();
    const bool moves = !oldFolder.isEmpty() && QDir(oldFolder) != QDir(newFolder);
    if (moves) {
        LoadingScope quiet(*project.state());
        database.SetPhysicalPath(rebased(oldPhysicalPath, oldFolder, newFolder));
        database.SetConnectionString(rebasedConnectionString(oldConnStr, oldFolder, newFolder));
    }
    // The new file is written whole under a name of its own first; the replaced file becomes a
    // saved version just before the new one takes its place (a version that cannot be kept
    // does not stop the save).
    const QString saving = target + QStringLiteral(".saving");
    QString created;
    QString error;
    const auto write = [&](QIODevice& out) { return ProjectFile::write(project, out); };
    bool saved = writeAtomically(saving, write, error);
    if (saved) {
        QString historyError;
        if (!ProjectHistory::keep(file, m_maxBackupCount, historyError, &created))
            m_saveWarning = QStringLiteral("The project has been saved, but no version of the "
                                           "file it replaced could be kept in its history: ") +
                            historyError;
        errno = 0;
        if (std::rename(QFile::encodeName(saving).constData(),
                        QFile::encodeName(target).constData()) != 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(saving);
            saved = false;
        }
    }
    if (!saved) {
        m_saveWarning.clear();
        if (!created.isEmpty())
            QFile::remove(created);
        if (moves) {
            LoadingScope quiet(*project.state());
            database.SetPhysicalPath(oldPhysicalPath);
            database.SetConnectionString(oldConnStr);
        }
        return cannotSave(error);
    }
    m_diskFile = target;
    m_diskStamp = diskStampOf(target);
    project.setFileName(QFileInfo(file).absoluteFilePath());
    project.state()->modified = false;
    return true;
}

void BVP::ClearProject()
{
    beginOperation();
    forgetDiskFile();
    closeConnection();
    m_databaseClosed = false;
    m_engine->history.clear();
    discardSyncReport();
    m_project.reset();
}

bool BVP::Modified() const
{
    return m_project && m_project->state()->modified;
}

// ---- History ---------------------------------------------------------------------------------

int BVP::LoadHistory(const QString& file, int maxCount)
{
    beginOperation();
    m_engine->history.clear();
    const std::vector<ProjectHistory::Version> versions = ProjectHistory::list(file);
    const QString fileName = QFileInfo(file).fileName();
    for (const ProjectHistory::Version& v : versions) {
        if (int(m_engine->history.size()) >= maxCount)
            break;
        auto item = std::make_shared<BVPHistoryItem>(nullptr);
        item->SetFileName(v.filePath);
        item->SetVersion(QString::number(v.number));
        item->SetDate(v.savedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->SetDescription(QStringLiteral("Version %1 of %2").arg(v.number).arg(fileName));
        m_engine->history.push_back(std::move(item));
    }
    return int(m_engine->history.size());
}

bool BVP::RestoreVersion(const QString& file, const QString& historyFileName)
{
    beginOperation();
    const QString version = ProjectHistory::resolve(file, historyFileName);
    if (version.isEmpty())
        return fail(QStringLiteral("\"%1\" is not a saved version of the project \"%2\".")
                        .arg(historyFileName, file));
    QFile in(version);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read the saved version \"%1\": %2")
                        .arg(version, in.errorString()));
    const QByteArray data = in.readAll();
    in.close();
    QString error;
    if (!ProjectFile::looksLikeProject(data, error))
        return fail(QStringLiteral("The saved version \"%1\" is damaged: %2").arg(version, error));

    const auto cannotRestore = [&](const QString& reason) {
        return fail(QStringLiteral("Cannot restore the project \"%1\": %2").arg(file, reason));
    };
    // A restore replaces the file as a save does: under the same lock.
    const QString target = saveTarget(file);
    const QString lockPath = target + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    bool cancelled = false;
    if (!takeSaveLock(lock, lockPath, 10000, cancelled))
        return cannotRestore(lockFailure(lock, lockPath, cancelled));
    QString created;
    const bool written = writeAtomically(file, data, error, [&] {
        QString historyError;
        ProjectHistory::keep(file, m_maxBackupCount, historyError, &created);
    });
    if (!written) {
        if (!created.isEmpty())
            QFile::remove(created);
        return cannotRestore(error);
    }
    // The open project's own file: the version now on disk is this engine's doing, not another
    // program's, so the next save compares with it.
    if (target == m_diskFile)
        m_diskStamp = diskStampOf(target);
    return true;
}

// ---- Named settings --------------------------------------------------------------------------

QVariant BVP::GetSetting(const QString& name) const
{
    return m_project ? m_project->Setting(name) : QVariant();
}

void BVP::SetSetting(const QString& name, const QVariant& value)
{
    requireProject("SetSetting").SetSetting(name, value);
}

// ---- Database --------------------------------------------------------------------------------

bool BVP::ConnectDatabase(const QString& dbName, const QString& dbType, const QString& dbPath,
                          const QString& dbPhyPath, bool dbUseServerMappath,
                          const QString& dbConnStr, const QString& dbSchema, const QString& dbHost,
                          const QString& dbPort, const QString& dbUID, const QString& dbPWD,
                          const QString& dbSID, const QString& dbConnectMethod, const QString& URL,
                          const QString& Encoding)
{
    const TConnectionInfo info =
        ConnectionInfoOf(dbName, dbType, dbPath, dbPhyPath, dbUseServerMappath, dbConnStr, dbSchema,
                         dbHost, dbPort, dbUID, dbPWD, dbSID, dbConnectMethod, URL, Encoding);
    return ConnectDatabase(info);
}

bool BVP::ConnectDatabase(const TConnectionInfo& info)
{
    beginOperation();
    BVPProject& project = requireProject("ConnectDatabase");

    TConnectionInfo values = info;
    values.baseFolder = projectFolder();

    auto connection = std::make_unique<DbConnection>();
    if (!connection->open(values))
        return fail(connection->errorText());

    const bool dynamic = project.LoadTablesDynamically();
    std::vector<SchemaTable> tables;
    QString product, versionNumber, quoteStart, quoteEnd;
    {
        SchemaReader reader(*connection);
        if (dynamic) {
            std::vector<SchemaObject> objects;
            if (!reader.listObjects(objects))
                return fail(reader.errorText());
            tables.reserve(objects.size());
            for (SchemaObject& o : objects)
                tables.push_back(SchemaTable{std::move(o), {}, QString()});
        } else if (!reader.readAllTables(tables)) {
            return fail(reader.errorText());
        }
        product = reader.productText();
        versionNumber = reader.serverVersionNumber();
        quoteStart = reader.quoteStart();
        quoteEnd = reader.quoteEnd();
    }

    BVPDatabase& db = *project.Database();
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
    db.SetDatabaseVersion(product);
    db.SetServerVersionNumber(versionNumber);
    db.SetQuoteStart(quoteStart);
    db.SetQuoteEnd(quoteEnd);
    SchemaMerge::applyObjects(db, tables, !dynamic, SchemaMerge::ticksNewObjects(m_project.get()));
    if (!project.hasDatabase()) {
        project.setHasDatabase(true);
        project.state()->touch();
    }
    m_connection = std::move(connection);
    m_databaseClosed = false;
    return true;
}

void BVP::CloseDatabase()
{
    closeConnection();
    m_databaseClosed = true;
}

int BVP::DatabaseCount() const
{
    return m_project && m_project->hasDatabase() && !m_databaseClosed ? 1 : 0;
}

QString BVP::projectFolder() const
{
    if (!m_project || m_project->FileName().isEmpty())
        return QString();
    return QFileInfo(m_project->FileName()).absolutePath();
}

bool BVP::ensureConnection()
{
    if (m_connection && m_connection->isOpen())
        return true;
    auto connection = std::make_unique<DbConnection>();
    TConnectionInfo values = storedConnection(*m_project->Database());
    values.baseFolder = projectFolder();
    if (!connection->open(values))
        return fail(connection->errorText());
    m_connection = std::move(connection);
    return true;
}

bool BVP::LoadTable(const QString& name)
{
    beginOperation();
    BVPProject& project = requireProject("LoadTable");
    if (!project.hasDatabase())
        return fail(QStringLiteral("The project has no database."));
    const BVPTablePtr table = project.Database()->Tables()->Find(name);
    if (!table)
        return fail(QStringLiteral("The project has no object named \"%1\".").arg(name));
    if (table->TblType().compare(QLatin1String("CUSTOMVIEW"), Qt::CaseInsensitive) == 0)
        return ReloadCustomView(name); // its fields are what its statement gives
    if (!isDatabaseKind(table->TblType()))
        return fail(QStringLiteral("\"%1\" is not a table or view of the database.").arg(name));
    if (!ensureConnection())
        return false;
    SchemaTable schema;
    {
        SchemaReader reader(*m_connection);
        if (!reader.readTable(table->TblName(), schema))
            return fail(reader.errorText());
    }
    SchemaMerge::applyFields(*table, schema, SchemaMerge::ticksNewObjects(m_project.get()));
    return true;
}

BVPMenusPtr BVP::Menus() const
{
    return m_project ? m_project->Menus() : nullptr;
}

bool BVP::CopyTableSettings(const QString& source, const QString& target)
{
    beginOperation();
    BVPProject& project = requireProject("CopyTableSettings");
    if (source.isEmpty() || target.isEmpty())
        return fail(QStringLiteral("Both a source and a target table are needed to copy table "
                                   "settings."));
    const BVPDatabasePtr database = project.Database();
    const BVPTablesPtr tables = database ? database->Tables() : nullptr;
    const BVPTablePtr from = tables ? tables->Find(source) : nullptr;
    if (!from)
        return fail(QStringLiteral("Table '%1' not found.").arg(source));
    const BVPTablePtr to = tables->Find(target);
    if (!to)
        return fail(QStringLiteral("Table '%1' not found.").arg(target));
    to->CopySettingsFrom(*from, false);
    return true;
}

bool BVP::CopyFieldSettings(const QString& sourceTable, const QString& sourceField,
                            const QString& targetTable, const QString& targetField)
{
    beginOperation();
    BVPProject& project = requireProject("CopyFieldSettings");
    const BVPDatabasePtr database = project.Database();
    const BVPTablesPtr tables = database ? database->Tables() : nullptr;
    const BVPTablePtr from = tables && !sourceTable.isEmpty() ? tables->Find(sourceTable) : nullptr;
    if (!from)
        return fail(QStringLiteral("Table '%1' not found.").arg(sourceTable));
    const BVPTablePtr to = targetTable.isEmpty() ? nullptr : tables->Find(targetTable);
    if (!to)
        return fail(QStringLiteral("Table '%1' not found.").arg(targetTable));
    if (targetField.isEmpty())
        return fail(
            QStringLiteral("No target field to copy the settings of '%1' to.").arg(sourceField));
    if (sourceField.isEmpty())
        return true; // no source field chosen for this target field
    const BVPFieldPtr fromField = from->Fields()->Item(sourceField);
    if (!fromField)
        return fail(QStringLiteral("Field '%1' not found in '%2'.").arg(sourceField, sourceTable));
    const BVPFieldPtr toField = to->Fields()->Item(targetField);
    if (!toField)
        return fail(QStringLiteral("Field '%1' not found in '%2'.").arg(targetField, targetTable));
    toField->CopySettingsFrom(*fromField);
    return true;
}

void BVP::RemoveRelationship(const QString& masterTable, const QString& detailTable)
{
    requireProject("RemoveRelationship").DeleteRelationship(masterTable, detailTable);
}

// ---- Templates and extensions ----------------------------------------------------------------

QString BVP::GetCustomTemplate(const QString& scriptType, const QString& codeType,
                               const QString& name, const QString& id, const QString& table,
                               const QString& field) const
{
    if (!m_project)
        return QString();
    const BVPCodePtr code = m_project->Code(scriptType, codeType, name, id, table, field);
    return code ? code->Code() : QString();
}

void BVP::SetCustomTemplate(const QString& scriptType, const QString& codeType, const QString& name,
                            const QString& id, const QString& table, const QString& field,
                            const QString& code)
{
    BVPProject& project = requireProject("SetCustomTemplate");
    project.AddCode(scriptType, codeType, name, id, table, field);
    project.Code(scriptType, codeType, name, id, table, field)->SetCode(code);
}

bool BVP::EnableExtension(const QString& name, const QString& file, const QString& manifestFile)
{
    beginOperation();
    BVPProject& project = requireProject("EnableExtension");
    const BVPExtensionPtr extension = project.Extensions()->Add(name);
    if (!extension)
        return fail(QStringLiteral("An extension needs a name."));
    extension->SetFile(file);
    extension->SetManifestFile(manifestFile);
    extension->SetEnabled(true);
    return true;
}

namespace
{

QVariant extensionSetting(const BVPProjectPtr& project, const QString& extension,
                          BVPExtension::Scope scope, const QString& table, const QString& field,
                          const QString& name)
{
    if (!project)
        return QVariant();
    const BVPExtensionPtr e = project->Extensions()->Item(extension);
    return e ? e->GetSetting(scope, table, field, name) : QVariant();
}

} // namespace

QVariant BVP::GetExtensionProjectSetting(const QString& extension, const QString& name) const
{
    return extensionSetting(m_project, extension, BVPExtension::Scope::Project, QString(),
                            QString(), name);
}

void BVP::SetExtensionProjectSetting(const QString& extension, const QString& name,
                                     const QVariant& value)
{
    const BVPExtensionPtr e =
        requireProject("SetExtensionProjectSetting").Extensions()->Add(extension);
    if (e)
        e->SetSetting(BVPExtension::Scope::Project, QString(), QString(), name, value);
}

QVariant BVP::GetExtensionTableSetting(const QString& extension, const QString& table,
                                       const QString& name) const
{
    return extensionSetting(m_project, extension, BVPExtension::Scope::Table, table, QString(),
                            name);
}

void BVP::SetExtensionTableSetting(const QString& extension, const QString& table,
                                   const QString& name, const QVariant& value)
{
    const BVPExtensionPtr e =
        requireProject("SetExtensionTableSetting").Extensions()->Add(extension);
    if (e)
        e->SetSetting(BVPExtension::Scope::Table, table, QString(), name, value);
}

QVariant BVP::GetExtensionFieldSetting(const QString& extension, const QString& table,
                                       const QString& field, const QString& name) const
{
    return extensionSetting(m_project, extension, BVPExtension::Scope::Field, table, field, name);
}

void BVP::SetExtensionFieldSetting(const QString& extension, const QString& table,
                                   const QString& field, const QString& name, const QVariant& value)
{
    const BVPExtensionPtr e =
        requireProject("SetExtensionFieldSetting").Extensions()->Add(extension);
    if (e)
        e->SetSetting(BVPExtension::Scope::Field, table, field, name, value);
}
