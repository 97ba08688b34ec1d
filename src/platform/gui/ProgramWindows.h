#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brimvale::platform
{

// The processes running an executable of that file name ("Reports.exe"), compared without
// regard to case against the program each process runs and, for programs started through a
// loader, the first word of its command line. Ids in ascending order.
QList<qint64> ProcessesNamed(const QString& executableName);

// The caption of the main window of each process running that executable: the first of its
// top-level windows that is shown, is owned by no other window and is no tool window (unless
// it is marked as a normal application window). Empty without a window system that names
// the process of a window (X11: _NET_WM_PID).
QStringList ProgramMainWindowTitles(const QString& executableName);

} // namespace brimvale::platform
