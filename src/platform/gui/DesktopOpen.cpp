#include "platform/gui/DesktopOpen.h"

#include "platform/gui/MessageService.h"

#include <QDesktopServices>
#include <QDir>

namespace brimvale::platform
{

namespace
{

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

bool OpenExternalUrl(const QUrl& url)
{
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetUrlOpener(UrlOpener opener)
{
    Opener() = std::move(opener);
}

QString NoOpenerText(const QString& path)
{
    return QStringLiteral("No program is set up to open ") + QDir::toNativeSeparators(path) +
           QStringLiteral(".\n\nOpen the file yourself, or choose a program for files of this "
                          "kind.");
}

bool OpenLocalDocument(const QString& path, const QString& fragment)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    if (OpenExternalUrl(url))
        return true;
    ShowInformation(NoOpenerText(path));
    return false;
}

} // namespace brimvale::platform
