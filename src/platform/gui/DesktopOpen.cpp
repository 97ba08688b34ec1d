#include "platform/gui/DesktopOpen.h"

#include "platform/gui/MessageService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace brimvale::platform
{

namespace
{

UrlOpener& Opener()
{
    static UrlOpener opener;
    return opener;
}

// Hands the address to the desktop's opener, xdg-open where there is one (the desktop's own
// way otherwise), without waiting for it: the opener may wait for the program it starts. An
// opener that ends with an error calls `failed` then. False when it cannot be started.
bool OpenWithDesktop(const QUrl& url, const std::function<void()>& failed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || exitCode != 0) && failed)
                             failed();
                     });
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
    if (process->waitForStarted())
        return true;
    delete process;
    return false;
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
    const auto tell = [path] { ShowInformation(NoOpenerText(path)); };
    if (Opener() ? Opener()(url) : OpenWithDesktop(url, tell))
        return true;
    tell();
    return false;
}

void OpenLocalDocumentQuietly(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (Opener())
        Opener()(url);
    else
        OpenWithDesktop(url, {});
}

} // namespace brimvale::platform
