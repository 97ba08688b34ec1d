#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkRequest;

namespace brimvale::generation
{

// The template service: a folder on the web that holds the newest update package, its detached
// signature, and answers the version check. Its address is "TemplateBaseURL" of
// "Settings\General"; this is the default.
QString DefaultTemplateBaseUrl();

// Empty when the address may serve update packages (https, or http to this machine only),
// else the reason.
QString CheckTemplateBaseUrl(const QUrl& base);

// Empty when the service may redirect a request from `from` to `to`: the target meets the rule
// of the service's address, and a request made over https stays on https; else the reason.
QString CheckTemplateRedirect(const QUrl& from, const QUrl& to);

// check.php?t=brmv20180update.zip, brmv20180update.zip and brmv20180update.zip.sig under the
// base address (a missing final "/" is added).
QUrl VersionCheckUrl(const QUrl& base);
QUrl UpdatePackageUrl(const QUrl& base);
QUrl UpdateSignatureUrl(const QUrl& base);

// A request that asks for a fresh copy (no cache), with our user agent and a time-out.
QNetworkRequest FreshRequest(const QUrl& url);

// Synchronous requests: the reply's text with leading and trailing blanks and control
// characters removed. A failed request throws PlatformError with the network's error text.
QString HTTPGet(const QString& url);
QString HTTPPost(const QString& url, const QByteArray& data);

} // namespace brimvale::generation
