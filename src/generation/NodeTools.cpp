/*
 * Looks up the programs and scripts that a generation starts, and builds node's argument list and
 * the messages for missing tools. The lookups go to the disk or the search path on each call and
 * keep nothing, and an empty string means that the tool was not found.
 */
#include "generation/NodeTools.h"

#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace brimvale::generation
{

QString NodeProgram(const QString& nodeFolder)
{
    if (nodeFolder.isEmpty())
        return {};
    // The plain name wins when both exist. A "node" without execute permission is passed over, and
    // "node.exe" is tried next.
    for (const char* name : {"node", "node.exe"}) {
        const QString path = platform::JoinPath(nodeFolder, QString::fromLatin1(name));
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    return {};
}

QString NodeNotFoundText(const QString& nodeFolder)
{
    return QStringLiteral("node not found in ") + nodeFolder + '.';
}

QStringList NodeArguments(const QVariant& maxOldSpaceSize, const QVariant& garbageCollection,
                          const QString& scriptPath)
{
    QStringList arguments;
    if (!maxOldSpaceSize.isNull()) {
        const int size = platform::LeadingInt(maxOldSpaceSize.toString());
        if (size > 0)
            arguments << QStringLiteral("--max-old-space-size=") + QString::number(size);
    }
    if (!garbageCollection.isNull() && platform::TextToBool(garbageCollection.toString()))
        arguments << QStringLiteral("--expose-gc");
    // Node reads its own options before the script path and hands whatever follows it to the
    // script, so the path has to come last.
    arguments << scriptPath;
    return arguments;
}

QString NodeToolScript(const QString& nodeFolder, const NodeTool& tool)
{
    const QString path = platform::JoinPath(nodeFolder, QString::fromLatin1(tool.script));
    return QFileInfo(path).isFile() ? path : QString();
}

QString NodeToolNotFoundText(const QString& nodeFolder, const NodeTool& tool)
{
    return QString::fromLatin1(tool.name) + QStringLiteral(" not found in ") + nodeFolder + '.';
}

QString SasscProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("sassc"));
}

} // namespace brimvale::generation
