/*
 * Turns a help topic into a file inside the help folder and hands it to the browser. OpenHelpTopic
 * relies on LocateHelpTopic for the path and shows a message when the file is missing or no
 * program opens it.
 */
#include "shell/HelpCommands.h"

#include "platform/gui/MessageService.h"
#include "shell/ShellCommandsSupport.h"

#include <QDir>
#include <QFileInfo>

namespace brimvale::shell
{

QString HelpFolder(const QString& baseFolder)
{
    QString folder = baseFolder;
    if (!folder.isEmpty() && !folder.endsWith('/'))
        folder += '/';
    return folder + QStringLiteral("help/");
}

QString HelpContentsTopic()
{
    return QStringLiteral("index.htm");
}

HelpLocation LocateHelpTopic(const QString& baseFolder, const QString& topic)
{
    QString name = topic.isEmpty() ? HelpContentsTopic() : topic;
    QString anchor;
    const qsizetype hash = name.indexOf('#');
    // "tools.htm#custom" becomes the name "tools.htm" and the anchor "custom"; "#custom" leaves an
    // empty name, which is turned down below.
    if (hash >= 0) {
        anchor = name.mid(hash + 1);
        name.truncate(hash);
    }
    const QString folder = QDir::cleanPath(HelpFolder(baseFolder));
    const QString file = QDir::cleanPath(folder + '/' + name);
    // Both paths are cleaned first, so "../x.htm" no longer starts with the folder. The added
    // slash keeps a sibling folder such as "help2" from matching "help".
    if (name.isEmpty() || !file.startsWith(folder + '/'))
        return {};
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return {file, url};
}

QString HelpNotInstalledText(const QString& file)
{
    return QStringLiteral("The help is not installed.\n\nFile ") + file +
           QStringLiteral(" not found.");
}

bool OpenHelpTopic(const QString& baseFolder, const QString& topic)
{
    const HelpLocation location = LocateHelpTopic(baseFolder, topic);
    if (location.file.isEmpty() || !QFileInfo(location.file).isFile()) {
        ShowInformation(HelpNotInstalledText(
            location.file.isEmpty() ? HelpFolder(baseFolder) + topic : location.file));
        return false;
    }
    if (OpenExternalUrl(location.url))
        return true;
    ShowInformation(platform::NoOpenerText(location.file));
    return false;
}

} // namespace brimvale::shell
