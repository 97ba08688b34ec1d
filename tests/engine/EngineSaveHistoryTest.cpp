#include "engine/BVP.h"
#include "engine/ProjectHistory.h"
#include "engine/Waits.h"
#include "support/MissingTool.h"
#include "support/SmallFileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

using brimvale::engine::ProjectHistory;

// Saving: atomic, owner-only, one saved version per save up to the limit; listing and
// restoring versions.

namespace
{

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void saveWithTitle(BVP& engine, const QString& file, const QString& title)
{
    engine.Project()->SetHtmlTitle(title);
    ASSERT_TRUE(engine.SaveProject(file)) << engine.LastError().toStdString();
}

// The file's mode bits, as in ls: 0600 is readable and writable by its owner only.
int modeOf(const QString& path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QString titleIn(const QString& file)
{
    BVP engine;
    if (!engine.OpenProject(file, false))
        return QStringLiteral("<%1>").arg(engine.LastError());
    return engine.Project()->HtmlTitle();
}

} // namespace

TEST(EngineSave, WritesOwnerOnlyAndKeepsTheReplacedFileAsAVersion)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shop.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("shop"));
    engine.Project()->Database()->SetPassword(QStringLiteral("secret"));
    saveWithTitle(engine, file, QStringLiteral("v1"));
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(engine.Project()->FileName(), QFileInfo(file).absoluteFilePath());
    // The first save had nothing to keep.
    EXPECT_EQ(engine.LoadHistory(file, 50), 0);

    saveWithTitle(engine, file, QStringLiteral("v2"));
    saveWithTitle(engine, file, QStringLiteral("v3"));
    ASSERT_EQ(engine.LoadHistory(file, 50), 2);
    const BVPProjectPtr project = engine.Project();
    ASSERT_EQ(project->HistoryCount(), 2);
    EXPECT_EQ(project->HistoryItem(0), nullptr);
    EXPECT_EQ(project->HistoryItem(3), nullptr);
    // Newest first: version 2 is the file as saved with "v2".
    EXPECT_EQ(project->HistoryItem(1)->Version(), QStringLiteral("2"));
    EXPECT_EQ(titleIn(project->HistoryItem(1)->FileName()), QStringLiteral("v2"));
    EXPECT_EQ(titleIn(project->HistoryItem(2)->FileName()), QStringLiteral("v1"));
    EXPECT_EQ(project->HistoryItem(1)->Date().size(), 19)
        << project->HistoryItem(1)->Date().toStdString();
    EXPECT_TRUE(QFileInfo(project->HistoryItem(1)->FileName()).absolutePath() ==
                QFileInfo(ProjectHistory::folderFor(file)).absoluteFilePath());
    // Versions hold the password as the project does: owner-only as well.
    EXPECT_EQ(modeOf(project->HistoryItem(1)->FileName()), 0600);
    EXPECT_EQ(modeOf(ProjectHistory::folderFor(file)), 0700);
    EXPECT_EQ(engine.LoadHistory(file, 1), 1);
}

TEST(EngineSave, KeepsAtMostTheConfiguredNumberOfVersions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.SetMaxBackupCount(3);
    engine.NewProject(QStringLiteral("p"));
    for (int i = 1; i <= 7; ++i)
        saveWithTitle(engine, file, QStringLiteral("v%1").arg(i));
    ASSERT_EQ(engine.LoadHistory(file, 50), 3);
    EXPECT_EQ(engine.Project()->HistoryItem(1)->Version(), QStringLiteral("6"));
    EXPECT_EQ(engine.Project()->HistoryItem(3)->Version(), QStringLiteral("4"));
    EXPECT_EQ(titleIn(engine.Project()->HistoryItem(3)->FileName()), QStringLiteral("v4"));
    EXPECT_EQ(QDir(ProjectHistory::folderFor(file)).entryList(QDir::Files).size(), 3);

    engine.SetMaxBackupCount(0);
    saveWithTitle(engine, file, QStringLiteral("v8"));
    EXPECT_EQ(engine.LoadHistory(file, 50), 0);
}

TEST(EngineSave, RestoreReplacesTheFileAndKeepsTheCurrentOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("v1"));
    saveWithTitle(engine, file, QStringLiteral("v2"));
    saveWithTitle(engine, file, QStringLiteral("v3"));
    ASSERT_EQ(engine.LoadHistory(file, 50), 2);
    const QString oldest = engine.Project()->HistoryItem(2)->FileName();

    ASSERT_TRUE(engine.RestoreVersion(file, oldest)) << engine.LastError().toStdString();
    EXPECT_EQ(titleIn(file), QStringLiteral("v1"));
    ASSERT_EQ(engine.LoadHistory(file, 50), 3);
    EXPECT_EQ(titleIn(engine.Project()->HistoryItem(1)->FileName()), QStringLiteral("v3"));
    EXPECT_EQ(modeOf(file), 0600);
    // A bare version file name is found in the project's version folder.
    ASSERT_TRUE(engine.RestoreVersion(
        file, QFileInfo(engine.Project()->HistoryItem(1)->FileName()).fileName()));
    EXPECT_EQ(titleIn(file), QStringLiteral("v3"));
}

// The version a restore writes is the engine's own doing: its later saves of that file go
// through, while a change by another program after the restore is still caught.
TEST(EngineSave, AfterARestoreTheSameEngineSavesTheFileAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("v1"));
    saveWithTitle(engine, file, QStringLiteral("v2"));
    ASSERT_EQ(engine.LoadHistory(file, 50), 1);
    ASSERT_TRUE(engine.RestoreVersion(file, engine.Project()->HistoryItem(1)->FileName()))
        << engine.LastError().toStdString();
    ASSERT_EQ(titleIn(file), QStringLiteral("v1"));

    saveWithTitle(engine, file, QStringLiteral("after the restore"));
    EXPECT_FALSE(engine.SaveConflict());
    EXPECT_EQ(titleIn(file), QStringLiteral("after the restore"));
    saveWithTitle(engine, file, QStringLiteral("and again"));

    {
        QFile byHand(file);
        ASSERT_TRUE(byHand.open(QIODevice::WriteOnly | QIODevice::Append));
        byHand.write("\n<!-- edited by hand -->\n");
    }
    ASSERT_TRUE(engine.LoadHistory(file, 50) >= 1);
    ASSERT_TRUE(engine.RestoreVersion(file, engine.Project()->HistoryItem(1)->FileName()));
    saveWithTitle(engine, file, QStringLiteral("over the restored one"));

    // Restoring another project's file leaves the check of the open one as it was.
    const QString other = dir.filePath(QStringLiteral("other.bvp"));
    {
        BVP second;
        second.NewProject(QStringLiteral("other"));
        saveWithTitle(second, other, QStringLiteral("o1"));
        saveWithTitle(second, other, QStringLiteral("o2"));
    }
    {
        QFile byHand(file);
        ASSERT_TRUE(byHand.open(QIODevice::WriteOnly | QIODevice::Append));
        byHand.write("\n<!-- edited by hand -->\n");
    }
    ASSERT_EQ(engine.LoadHistory(other, 50), 1);
    ASSERT_TRUE(engine.RestoreVersion(other, engine.Project()->HistoryItem(1)->FileName()));
    EXPECT_EQ(titleIn(other), QStringLiteral("o1"));
    EXPECT_FALSE(engine.SaveProject(file));
    EXPECT_TRUE(engine.SaveConflict());
}

TEST(EngineSave, RestoreRefusesFilesOutsideTheVersionFolderAndDamagedVersions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("v1"));
    saveWithTitle(engine, file, QStringLiteral("v2"));
    const QByteArray current = readAll(file);

    // Another project file beside it, and a version-like name outside the folder.
    const QString other = dir.filePath(QStringLiteral("1_20240101-120000.bvp"));
    QFile::copy(file, other);
    const QString damaged =
        QDir(ProjectHistory::folderFor(file)).filePath(QStringLiteral("9_20240101-120000.bvp"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<BrimvaleProject version=\"1\"><Project");
    }
    const QString attempts[] = {
        other,
        QStringLiteral("../1_20240101-120000.bvp"),
        QStringLiteral("../p.bvp"),
        dir.filePath(QStringLiteral("p.bvp")),
        QStringLiteral("nonsense.txt"),
        QString(),
    };
    for (const QString& a : attempts) {
        EXPECT_FALSE(engine.RestoreVersion(file, a)) << a.toStdString();
        EXPECT_TRUE(engine.LastError().contains(QLatin1String("is not a saved version")))
            << engine.LastError().toStdString();
    }
    EXPECT_FALSE(engine.RestoreVersion(file, damaged));
    EXPECT_TRUE(engine.LastError().contains(QLatin1String("damaged")))
        << engine.LastError().toStdString();
    EXPECT_EQ(readAll(file), current);
}

TEST(EngineSave, AFailedSaveLeavesTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("small"));
    const QByteArray before = readAll(file);

    // Make the project much larger than the file-size limit set below, so that writing the
    // new file fails half-way (also for root, which ignores folder permissions).
    engine.Project()->setHasDatabase(true);
    for (int i = 0; i < 400; ++i)
        engine.Project()->Database()->Tables()->Add(QStringLiteral("table_%1").arg(i),
                                                    QStringLiteral("TABLE"));
    engine.Project()->SetHtmlTitle(QStringLiteral("large"));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = engine.SaveProject(file);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(engine.LastError().contains(file)) << engine.LastError().toStdString();
    EXPECT_EQ(readAll(file), before);
    EXPECT_TRUE(engine.Modified());
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.bvp")});
    EXPECT_EQ(engine.LoadHistory(file, 50), 0);
}

TEST(EngineSave, AnUnwritableFolderFailsWithoutDamage)
{
    // The folder of the new file is a regular file, the saved project: no user, root included,
    // can write under it. A read-only folder stops the others too.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("old"));
    const QByteArray before = readAll(file);
    engine.Project()->SetHtmlTitle(QStringLiteral("new"));
    EXPECT_FALSE(engine.SaveProject(file + QStringLiteral("/p.bvp")));
    EXPECT_FALSE(engine.LastError().isEmpty());
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("p.bvp")})); // nothing left behind
    EXPECT_TRUE(engine.Modified());

    if (geteuid() == 0)
        return; // root writes into read-only folders
    const QString sub = dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(sub);
    const QString inside = sub + QStringLiteral("/p.bvp");
    saveWithTitle(engine, inside, QStringLiteral("old"));
    const QByteArray kept = readAll(inside);
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    engine.Project()->SetHtmlTitle(QStringLiteral("new"));
    EXPECT_FALSE(engine.SaveProject(inside));
    QFile::setPermissions(sub,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(engine.LastError().isEmpty());
    EXPECT_EQ(readAll(inside), kept);
}

TEST(EngineSave, SavingWithoutAProjectIsMisuse)
{
    BVP engine;
    EXPECT_THROW(engine.SaveProject(QStringLiteral("/tmp/x.bvp")), EngineError);
    EXPECT_THROW(engine.SetSetting(QStringLiteral("GenAll"), true), EngineError);
    EXPECT_FALSE(engine.GetSetting(QStringLiteral("GenAll")).isValid());
    EXPECT_FALSE(engine.Modified());
    EXPECT_EQ(engine.DatabaseCount(), 0);
}

// Two engines on one file: a save never replaces, unasked, what the other saved since this
// one opened or saved the file.
TEST(EngineSave, TwoEnginesOnOneFileDoNotOverwriteEachOtherUnasked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP first;
    first.NewProject(QStringLiteral("p"));
    saveWithTitle(first, file, QStringLiteral("original"));
    BVP second;
    ASSERT_TRUE(second.OpenProject(file, false));
    saveWithTitle(second, file, QStringLiteral("second"));

    first.Project()->SetHtmlTitle(QStringLiteral("first"));
    EXPECT_FALSE(first.SaveProject(file));
    EXPECT_TRUE(first.SaveConflict());
    EXPECT_EQ(first.LastError(), "The project file \"" + file +
                                     "\" has been changed by another program since it was "
                                     "opened or last saved.");
    EXPECT_EQ(titleIn(file), "second");
    EXPECT_TRUE(first.Modified());

    // Told to, it overwrites; then the other one is the one asked.
    ASSERT_TRUE(first.SaveProject(file, true)) << first.LastError().toStdString();
    EXPECT_FALSE(first.SaveConflict());
    EXPECT_EQ(titleIn(file), "first");
    second.Project()->SetHtmlTitle(QStringLiteral("second again"));
    EXPECT_FALSE(second.SaveProject(file));
    EXPECT_TRUE(second.SaveConflict());
    EXPECT_EQ(titleIn(file), "first");

    // An engine's own saves in a row, a save as another file and back, and a file deleted
    // meanwhile ask nothing.
    saveWithTitle(first, file, QStringLiteral("first 2"));
    saveWithTitle(first, file, QStringLiteral("first 3"));
    const QString copy = dir.filePath(QStringLiteral("copy.bvp"));
    saveWithTitle(first, copy, QStringLiteral("copy"));
    saveWithTitle(first, file, QStringLiteral("back"));
    ASSERT_TRUE(QFile::remove(file));
    saveWithTitle(first, file, QStringLiteral("recreated"));
    EXPECT_EQ(titleIn(file), "recreated");

    // A file rewritten in place (another program writing the same file) is a change too.
    {
        QFile inPlace(file);
        ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite | QIODevice::Append));
        inPlace.write("\n<!-- edited by hand -->\n");
    }
    EXPECT_FALSE(first.SaveProject(file));
    EXPECT_TRUE(first.SaveConflict());
    // Opening it again takes the file as it now is.
    ASSERT_TRUE(first.OpenProject(file, false));
    saveWithTitle(first, file, QStringLiteral("reopened"));
}

// A save killed between creating its lock and writing its owner into it leaves a lock that
// names nobody; so does a file put there by anything else. Once it is a few seconds old it is
// stale and the save takes it over; a fresh one is waited for until it is.
TEST(EngineSave, ALockThatNamesNoOwnerIsStaleOnceItIsAFewSecondsOld)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    const QString lockPath = file + QStringLiteral(".lock");
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("v1"));
    const auto putLock = [&](const QByteArray& bytes, int ageSeconds) {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(bytes);
        lock.flush();
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                     QFileDevice::FileModificationTime));
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"blank lines", QByteArray("\n\n")},
        {"no process number", QByteArray("brimvale\nhost\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putLock(c.bytes, 60);
        saveWithTitle(engine, file, QString::fromLatin1(c.name));
        EXPECT_EQ(titleIn(file), QString::fromLatin1(c.name));
        EXPECT_FALSE(QFileInfo::exists(lockPath));
    }

    // Kept new, as a live save's lock is until it names its owner: the save waits for it, and
    // gives up when its wait ends, the file as it was.
    putLock(QByteArray(), 0);
    std::atomic<bool> saving{true};
    std::thread keepNew([&] {
        while (saving) {
            ::utime(QFile::encodeName(lockPath).constData(), nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    engine.Project()->SetHtmlTitle(QStringLiteral("kept out"));
    const bool saved = engine.SaveProject(file);
    saving = false;
    keepNew.join();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(engine.LastError().contains(QLatin1String("another program is saving it")))
        << engine.LastError().toStdString();
    EXPECT_EQ(titleIn(file), QStringLiteral("no process number"));

    // Left as it is, it turns stale and the save goes through.
    saveWithTitle(engine, file, QStringLiteral("after a wait"));
    EXPECT_EQ(titleIn(file), QStringLiteral("after a wait"));
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

// A save that was stopped (the program killed) before its last rename leaves its complete new
// file, or the unfinished one, and its lock file: the next save removes them and works.
TEST(EngineSave, TheNextSaveRemovesWhatAStoppedSaveLeft)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("old"));
    const QByteArray saved = readAll(file);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(file + QStringLiteral(".saving"), saved);
    write(file + QStringLiteral(".saving.xQpRtz"), saved.left(100));
    // Not left by a save: kept.
    write(file + QStringLiteral(".backup"), saved);
    // The lock of a program that was killed while it saved.
    const pid_t child = fork();
    if (child == 0) {
        QLockFile lock(file + QStringLiteral(".lock"));
        std::_Exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".lock")));

    saveWithTitle(engine, file, QStringLiteral("new"));
    EXPECT_EQ(titleIn(file), "new");
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("p.bvp"), QStringLiteral("p.bvp.backup")}));
}

// Another program's change that keeps the file's size is a change too: written in place (at a
// later time), or a new file of the same size and time put in its place.
TEST(EngineSave, AChangeThatKeepsTheSizeIsSeen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("mine"));
    const QByteArray mine = readAll(file);
    const qsizetype at = mine.indexOf("mine");
    ASSERT_GE(at, 0);
    QByteArray theirs = mine;
    theirs.replace(at, 4, "them");
    const QDateTime savedAt = QFileInfo(file).lastModified();

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"rewritten in place",
         [&] {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(theirs);
             ASSERT_TRUE(f.flush());
             ASSERT_TRUE(f.setFileTime(savedAt.addSecs(2), QFileDevice::FileModificationTime));
         }},
        {"replaced by a file of the same time",
         [&] {
             const QString other = dir.filePath(QStringLiteral("other.bvp"));
             {
                 QFile f(other);
                 ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 f.write(theirs);
                 ASSERT_TRUE(f.flush());
                 ASSERT_TRUE(f.setFileTime(savedAt, QFileDevice::FileModificationTime));
             }
             ASSERT_EQ(std::rename(QFile::encodeName(other).constData(),
                                   QFile::encodeName(file).constData()),
                       0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine.OpenProject(file, false)) << engine.LastError().toStdString();
        ASSERT_EQ(QFileInfo(file).size(), mine.size());
        c.change();
        ASSERT_EQ(QFileInfo(file).size(), mine.size());
        engine.Project()->SetHtmlTitle(QStringLiteral("mine again"));
        EXPECT_FALSE(engine.SaveProject(file));
        EXPECT_TRUE(engine.SaveConflict());
        EXPECT_TRUE(readAll(file) == theirs) << "the other program's file stays";
        // (the next case starts from this engine's own file again)
        ASSERT_TRUE(engine.SaveProject(file, true)) << engine.LastError().toStdString();
        saveWithTitle(engine, file, QStringLiteral("mine"));
        ASSERT_TRUE(readAll(file) == mine);
    }
}

// Another program saving the file holds its lock: a save waits for it to end and writes nothing
// meanwhile, and gives up, saying so, when it does not end within seconds.
TEST(EngineSave, ASaveWaitsForAnotherProgramsSaveOfTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    saveWithTitle(engine, file, QStringLiteral("before"));
    const QByteArray before = readAll(file);

    // A process that takes the lock, says so on `held`, keeps it `holdMs` (or until killed) and
    // exits with 0 when the file still held its bytes when it let the lock go.
    const auto holdLock = [&](int holdMs, int& held) -> pid_t {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        const pid_t child = fork();
        if (child == 0) {
            ::close(fds[0]);
            QLockFile lock(file + QStringLiteral(".lock"));
            if (!lock.tryLock(0))
                std::_Exit(2);
            const char yes = 'y';
            if (::write(fds[1], &yes, 1) != 1)
                std::_Exit(3);
            ::usleep(useconds_t(holdMs) * 1000);
            const bool untouched = readAll(file) == before;
            lock.unlock();
            std::_Exit(untouched ? 0 : 1);
        }
        ::close(fds[1]);
        held = fds[0];
        return child;
    };
    const auto waitHeld = [](int held) {
        char c = 0;
        const bool yes = ::read(held, &c, 1) == 1 && c == 'y';
        ::close(held);
        return yes;
    };

    // Held for a moment: the save waits, then writes.
    int held = -1;
    pid_t child = holdLock(1500, held);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitHeld(held));
    engine.Project()->SetHtmlTitle(QStringLiteral("after"));
    EXPECT_TRUE(engine.SaveProject(file)) << engine.LastError().toStdString();
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the file was written while the other save held it";
    EXPECT_EQ(titleIn(file), "after");

    // Held for longer than a save waits: nothing is written, and the error says why.
    saveWithTitle(engine, file, QStringLiteral("before"));
    const QByteArray kept = readAll(file);
    child = holdLock(120000, held);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitHeld(held));
    engine.Project()->SetHtmlTitle(QStringLiteral("refused"));
    const bool saved = engine.SaveProject(file);
    ::kill(child, SIGKILL);
    waitpid(child, &status, 0);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(engine.SaveConflict());
    EXPECT_EQ(engine.LastError(),
              "Cannot save the project to \"" + file + "\": another program is saving it.");
    EXPECT_TRUE(readAll(file) == kept) << "nothing is written";
    EXPECT_TRUE(engine.Modified());

    // The program is shown what the save waits for, the lock file and the process holding it,
    // and the user may cancel the wait: the save stops at once and says so.
    child = holdLock(120000, held);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitHeld(held));
    QStringList waits;
    brimvale::engine::SetWaitHandler([&](const QString& what) {
        waits << what;
        return waits.size() < 3;
    });
    const bool cancelled = engine.SaveProject(file);
    brimvale::engine::SetWaitHandler({});
    ::kill(child, SIGKILL);
    waitpid(child, &status, 0);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(engine.LastError(), "Cannot save the project to \"" + file +
                                      "\": the wait for another program's save was cancelled.");
    ASSERT_EQ(waits.size(), 4) << waits.join('\n').toStdString();
    EXPECT_TRUE(waits.first().startsWith("Waiting for the lock file \"" + file + ".lock\", which "))
        << waits.first().toStdString();
    EXPECT_TRUE(waits.first().contains("(process " + QString::number(child) + " on "))
        << waits.first().toStdString();
    EXPECT_EQ(waits.last(), QString());
    EXPECT_TRUE(readAll(file) == kept) << "nothing is written";
}

// A save on a nearly full disk, a small file system of its own filled to each of a few sizes:
// the new file and the version of the one it replaces each take about 10 KB. Whatever the free
// space, the save either fails and leaves the file as it was, or saves and keeps a version
// whole (as the replaced file was, byte for byte), or saves and says that it kept none; no
// version is ever cut, and nothing of the attempt is left behind.
TEST(EngineSave, OnANearlyFullDiskAVersionIsKeptWholeOrTheSaveSaysItKeptNone)
{
    struct Outcome {
        bool saved;
        bool versionKept;
    };
    const struct {
        qint64 free;
        Outcome outcome;
    } cases[] = {
        {0, {false, false}},        {4 * 1024, {false, false}}, {16 * 1024, {true, false}},
        {20 * 1024, {true, false}}, {32 * 1024, {true, true}},  {64 * 1024, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.free / 1024) + " KB free");
        brimvale::test::SmallFileSystem disk(256 * 1024);
        if (!disk.mounted())
            BRIMVALE_MISSING_TOOL(disk.error().toStdString());
        const QString file = disk.filePath(QStringLiteral("shop.bvp"));
        BVP engine;
        engine.NewProject(QStringLiteral("shop"));
        engine.Project()->setHasDatabase(true);
        for (int i = 0; i < 170; ++i)
            engine.Project()->Database()->Tables()->Add(QStringLiteral("table_%1").arg(i),
                                                        QStringLiteral("TABLE"));
        saveWithTitle(engine, file, QStringLiteral("first"));
        const QByteArray first = readAll(file);
        ASSERT_GT(first.size(), 8 * 1024);
        ASSERT_LT(first.size(), 12 * 1024);
        engine.Project()->SetHtmlTitle(QStringLiteral("second"));
        ASSERT_TRUE(disk.leaveFree(c.free)) << disk.freeBytes();

        const bool saved = engine.SaveProject(file);
        EXPECT_EQ(saved, c.outcome.saved) << engine.LastError().toStdString();
        const std::vector<ProjectHistory::Version> versions = ProjectHistory::list(file);
        if (!saved) {
            EXPECT_TRUE(engine.LastError().contains(QLatin1String("No space left on device")))
                << engine.LastError().toStdString();
            EXPECT_EQ(readAll(file), first);
            EXPECT_TRUE(engine.Modified());
        } else {
            EXPECT_EQ(titleIn(file), QStringLiteral("second"));
            EXPECT_FALSE(engine.Modified());
        }
        if (c.outcome.versionKept) {
            EXPECT_EQ(engine.SaveWarning(), QString());
            ASSERT_EQ(versions.size(), 1u);
            EXPECT_EQ(readAll(versions[0].filePath), first) << "the version is whole";
        } else {
            EXPECT_TRUE(versions.empty()) << "no cut version: " << versions.size();
            if (saved)
                EXPECT_TRUE(engine.SaveWarning().startsWith(QLatin1String(
                                "The project has been saved, but no version of the file it "
                                "replaced could be kept in its history: ")) &&
                            engine.SaveWarning().contains(QLatin1String("No space left on device")))
                    << engine.SaveWarning().toStdString();
        }
        QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        EXPECT_EQ(left, QStringList{QStringLiteral("shop.bvp")});
        QStringList kept =
            QDir(ProjectHistory::folderFor(file)).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(kept.size(), qsizetype(versions.size())) << kept.join(' ').toStdString();
    }
}

// A project on a read-only file system (a share mounted so, a disk the system made read-only)
// is refused with that reason, not as a missing right to a file that is the user's own.
TEST(EngineSave, AProjectOnAReadOnlyFileSystemIsRefusedWithThatReason)
{
    brimvale::test::SmallFileSystem disk(256 * 1024);
    if (!disk.mounted())
        BRIMVALE_MISSING_TOOL(disk.error().toStdString());
    const QString file = disk.filePath(QStringLiteral("shop.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("shop"));
    saveWithTitle(engine, file, QStringLiteral("first"));
    const QByteArray first = readAll(file);
    ASSERT_TRUE(disk.remountReadOnly());
    engine.Project()->SetHtmlTitle(QStringLiteral("second"));

    EXPECT_FALSE(engine.SaveProject(file));
    EXPECT_EQ(engine.LastError().toStdString(),
              ("Cannot save the project to \"" + file +
               "\": its lock file cannot be created: Read-only file system.")
                  .toStdString());
    EXPECT_EQ(readAll(file), first);
    EXPECT_TRUE(engine.Modified());
}
