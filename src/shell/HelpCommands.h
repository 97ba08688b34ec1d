#pragma once

#include <QString>
#include <QUrl>

namespace brimvale::shell
{

// The help: HTML topics in the folder "help" of the base folder, opened in the user's browser.
// "index.htm" there is the contents page; a topic is a file name of that folder, optionally
// followed by "#" and an anchor ("tools.htm#custom").

// The base folder (ending with "/") + "help/".
QString HelpFolder(const QString& baseFolder);
// The contents page's file name, "index.htm".
QString HelpContentsTopic();

// Where a topic is: the file inside the help folder and the address to open (the file's URL
// with the anchor). An empty topic is the contents page. A topic naming a file outside the
// help folder gives an empty file and an invalid address.
struct HelpLocation {
    QString file;
    QUrl url;
};
HelpLocation LocateHelpTopic(const QString& baseFolder, const QString& topic);

// The information shown when the help is not installed: "The help is not installed." then
// two line breaks and "File " + file + " not found.".
QString HelpNotInstalledText(const QString& file);

// Opens the topic in the browser when its file exists; otherwise shows HelpNotInstalledText
// (information). True when the topic was handed to the browser.
bool OpenHelpTopic(const QString& baseFolder, const QString& topic);

} // namespace brimvale::shell
