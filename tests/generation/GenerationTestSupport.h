#pragma once

#include "QtPrinters.h"
#include "generation/NodeTools.h"
#include "support/MissingTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brimvale::generation::test
{

// The node folder the build fills (node executable and the npm tools).
inline QString NodeFolder()
{
    return QStringLiteral(BRIMVALE_NODE_FOLDER);
}

inline QString Node()
{
    return NodeProgram(NodeFolder());
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Skips the test when the node executable or an npm tool is missing (a build without the
// registry); CI installs them.
#define BRIMVALE_REQUIRE_NODE()                                                                    \
    if (::brimvale::generation::test::Node().isEmpty())                                            \
    BRIMVALE_MISSING_TOOL("node is not in the node folder")
#define BRIMVALE_REQUIRE_NODE_TOOL(tool)                                                           \
    if (::brimvale::generation::NodeToolScript(::brimvale::generation::test::NodeFolder(), tool)   \
            .isEmpty())                                                                            \
    BRIMVALE_MISSING_TOOL("the node tools are not installed")
#define BRIMVALE_REQUIRE_SASSC()                                                                   \
    if (::brimvale::generation::SasscProgram().isEmpty())                                          \
    BRIMVALE_MISSING_TOOL("sassc is not installed")

} // namespace brimvale::generation::test
