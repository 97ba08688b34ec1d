/*
 * Rejoins the arguments into one path and returns it only if the extension and the file check both
 * pass.
 */
#include "shell/CommandLine.h"

#include <QFileInfo>

namespace brimvale::shell
{

QString ProjectFileFromArguments(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    const QString path = arguments.join(' ').trimmed();
    const QFileInfo info(path);
    if (info.suffix().toLower() != QLatin1String("bvp") || !info.isFile())
        return {};
    return path;
}

} // namespace brimvale::shell
