/*
 * Builds the addresses of the template service, decides which addresses and redirects are
 * acceptable, and prepares uncached requests. The three address builders resolve fixed names
 * against the base folder without checking it, so a caller runs CheckTemplateBaseUrl first.
 * HTTPGet and HTTPPost share Send, which holds its caller in a local event loop until the reply
 * has finished.
 */
#include "generation/TemplateService.h"

#include "generation/TemplatePackage.h"
#include "platform/PlatformError.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace brimvale::generation
{

namespace
{

// QUrl::resolved replaces whatever follows the last "/": from "/15.0" the name check.php would
// give "/check.php", while from "/15.0/" it gives "/15.0/check.php".
QUrl Folder(const QUrl& base)
{
    QUrl folder = base;
    if (!folder.path().endsWith('/'))
        folder.setPath(folder.path() + '/');
    return folder;
}

QString UpdatePackageFile()
{
    return TemplatePackageBaseName() + QStringLiteral("update") + TemplatePackageExtension();
}

QString TrimmedReply(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c.unicode() <= 32 || c == QChar(0xFEFF); };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// A null body means GET; an empty but present one is still a POST. Other events are handled during
// the wait, so the caller's objects can change before this returns.
QString Send(const QString& url, const QByteArray* body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request = FreshRequest(QUrl(url));
    if (body) // what Qt would send anyway, said outright
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = body ? manager.post(request, *body) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would wait
    // for it forever.
    if (!reply->isFinished())
        loop.exec();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        throw platform::PlatformError(reply->errorString());
    return TrimmedReply(reply->readAll());
}

} // namespace

QString DefaultTemplateBaseUrl()
{
    return QStringLiteral("https://templates.brimvale.com/15.0/");
}

QString CheckTemplateBaseUrl(const QUrl& base)
{
    if (!base.isValid() || base.host().isEmpty())
        return QStringLiteral("The template service address is not valid.");
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    const QHostAddress host(base.host());
    const bool loopback =
        base.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        (!host.isNull() && host.isLoopback());
    if (scheme == QLatin1String("http") && loopback)
        return {};
    return QStringLiteral("The template service address must use https.");
}

QString CheckTemplateRedirect(const QUrl& from, const QUrl& to)
{
    QString reason = CheckTemplateBaseUrl(to);
    // The base rule alone would accept http to this machine, so a step from https down to it is
    // refused here.
    if (reason.isEmpty() &&
        from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        reason = QStringLiteral("The template service address must use https.");
    if (reason.isEmpty())
        return {};
    // User name, password, query and fragment are left out so that the message does not show them.
    return QStringLiteral("The redirect to ") +
           to.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment) +
           QStringLiteral(" was refused: ") + reason;
}

QUrl VersionCheckUrl(const QUrl& base)
{
    QUrl url = Folder(base).resolved(QUrl(QStringLiteral("check.php")));
    url.setQuery(QStringLiteral("t=") + UpdatePackageFile());
    return url;
}

QUrl UpdatePackageUrl(const QUrl& base)
{
    return Folder(base).resolved(QUrl(UpdatePackageFile()));
}

QUrl UpdateSignatureUrl(const QUrl& base)
{
    return Folder(base).resolved(QUrl(UpdatePackageFile() + QStringLiteral(".sig")));
}

QNetworkRequest FreshRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Brimvale/15.0"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // The 30 seconds count time without any data moving, so a slow transfer that keeps going is
    // not cut off.
    request.setTransferTimeout(30000);
    return request;
}

QString HTTPGet(const QString& url)
{
    return Send(url, nullptr);
}

QString HTTPPost(const QString& url, const QByteArray& data)
{
    return Send(url, &data);
}

} // namespace brimvale::generation
