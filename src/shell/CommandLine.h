#pragma once

#include <QString>
#include <QStringList>

namespace brimvale::shell
{

// The project file named on the command line: the arguments (without the program) joined
// with one blank each and trimmed, so a path with blanks split by the shell comes back whole.
// Empty unless that names an existing file with the extension ".bvp" in any letter case.
QString ProjectFileFromArguments(const QStringList& arguments);

} // namespace brimvale::shell
