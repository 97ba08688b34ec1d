#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace brimvale::platform
{

// Opens a document or an address with the user's default program (a local file, a help topic,
// a report, the home page). Tests replace the opener; null restores the desktop's own.
using UrlOpener = std::function<bool(const QUrl&)>;
bool OpenExternalUrl(const QUrl& url);
void SetUrlOpener(UrlOpener opener);

// "No program is set up to open " + path + "." then two line breaks and "Open the file
// yourself, or choose a program for files of this kind."
QString NoOpenerText(const QString& path);

// Opens a local file (with an optional anchor); when no program takes it, or the desktop's
// opener fails on it (it ends with an error, now or later), says so with the file's path
// (information). False when it is told at once.
bool OpenLocalDocument(const QString& path, const QString& fragment = QString());

// Opens a local file as OpenLocalDocument does, but says nothing when it fails.
void OpenLocalDocumentQuietly(const QString& path);

} // namespace brimvale::platform
