// Finding the processes of a program by its executable's name, as the menu import does before
// it hands a report project to the engine.

#include "platform/gui/ProgramWindows.h"
#include "support/MissingTool.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProgramWindows, ProcessesAreFoundByTheirExecutablesName)
{
    const QString sleep = QStandardPaths::findExecutable("sleep");
    if (sleep.isEmpty())
        BRIMVALE_MISSING_TOOL("no sleep program");
    QTemporaryDir dir;
    const QString copy = dir.filePath("TarnwickReports.exe");
    ASSERT_TRUE(QFile::copy(sleep, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(brimvale::platform::ProcessesNamed("TarnwickReports.exe").isEmpty());

    QProcess process;
    process.start(copy, {"30"});
    ASSERT_TRUE(process.waitForStarted());
    const qint64 pid = process.processId();
    // Without regard to case; another name finds nothing.
    EXPECT_TRUE(brimvale::platform::ProcessesNamed("tarnwickreports.EXE").contains(pid));
    EXPECT_FALSE(brimvale::platform::ProcessesNamed("TarnwickReports").contains(pid));
    // Offscreen there is no window system to ask for its windows.
    EXPECT_TRUE(brimvale::platform::ProgramMainWindowTitles("TarnwickReports.exe").isEmpty());
    process.kill();
    process.waitForFinished();
}
