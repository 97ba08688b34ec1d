#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
enum class MsgDlgType;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::generation
{

class PrivateFolder;

// Whether the machine may reach the template service: a "CheckInternetConnection" setting that
// reads false skips the test (true); otherwise the platform's connection state decides.
bool IsInternetConnected(const QString& checkInternetConnection, bool connectionState);
// The platform's connection state as Qt's network information reports it; true when no
// backend can tell.
bool PlatformConnectionState();

// What a template update needs of the program around it.
struct TemplateUpdateContext {
    platform::SettingsStore* settings = nullptr;
    // The project's template file and name, read afresh at each step (empty without a project).
    std::function<QString()> templateFile;
    std::function<QString()> projectName;
    // The folder of the installed program when "InstallPath" is not stored.
    QString programFolder;
    // Status-bar panel 3: a text written directly, and a hint that clears itself.
    std::function<void(const QString&)> setStatusText;
    std::function<void(const QObject* owner, const QString&)> showStatusHint;
};

// The worker that brings the project's template package up to date from the template service.
// Its Tag holds the origin of a run: 1 started by the user, -1 by start-up, 0 after the
// download step ended; outcomes are reported by the origin (ShowUpdateTemplateStatus).
//
// A run: the local package's version (its zip comment) against the service's; a newer update
// package is downloaded with its detached signature into a work folder of its own that only
// this user may enter, installed only when the signature verifies against the program's key,
// unpacked (only entries that stay inside the unpacking folder), and after confirmation the
// local package is backed up and replaced (a copy to a temporary name, then a rename); the
// generator module is refreshed from the package when the package is not older than the
// installed module, whose version is kept beside it. What is installed is always the bytes
// that were verified, held in memory from the check on; the service's redirects are followed
// only to addresses that the service's own address could have.
class TUpdateThread : public QObject
{
    Q_OBJECT

public:
    explicit TUpdateThread(QObject* parent = nullptr);
    ~TUpdateThread() override;

    void SetContext(TemplateUpdateContext context);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // True while step 1 runs (a moment).
    bool Running() const { return m_running; }
    // True from a start until the run has ended.
    bool Busy() const { return m_stage != Stage::Idle; }

    // Starts a run with the given origin. A start while a run is waiting for the service only
    // takes over the origin, so the outcome is reported to whoever asked last.
    void Start(int origin);

    void ShowUpdateTemplateStatus(const QObject* sender, const QString& message, MsgDlgType type);

    // The components of the two downloads (the owners of start-up hints).
    QObject* HttpGrabber() const { return m_httpGrabber; }
    QObject* HttpGrabber2() const { return m_httpGrabber2; }

    // The template service address ("TemplateBaseURL") and the public key that update packages
    // are checked against ("TemplateUpdateKey": a PEM file; empty: the program's own key).
    QUrl TemplateBaseUrl() const;
    QByteArray TemplatePublicKey() const;
    // <InstallPath or program folder>/node/node_modules/brimvale/brimvale.js
    QString ModuleTarget() const;
    // The installed module's version ("a.b.c.d", that of the package it came from) beside it:
    // <module folder>/brimvale.version.
    QString ModuleVersionFile() const;
    // The version of the module the program ships with, which a module without a version file
    // is taken to have.
    static QString ShippedModuleVersion();
    // Largest update package accepted, in bytes (default 64 MiB).
    void SetMaxPackageBytes(qint64 bytes) { m_maxPackageBytes = bytes; }

signals:
    // Emitted once when a run has ended, whatever its outcome.
    void Finished();

private:
    enum class Stage { Idle, CheckingVersion, Downloading, Installing };

    void RunStep1();
    void VersionReceived(QNetworkReply* reply);
    void StartPackageDownload();
    void DownloadFinished();
    void Install();
    void EndRun();
    void Status(const QString& text);
    QString TemplateFile() const;
    QNetworkReply* Get(const QUrl& url, QFile* target, qint64 limit);

    TemplateUpdateContext m_context;
    QNetworkAccessManager* m_network;
    QObject* m_httpGrabber;
    QObject* m_httpGrabber2;
    int m_tag = 0;
    bool m_running = false;
    Stage m_stage = Stage::Idle;
    std::unique_ptr<PrivateFolder> m_work;
    QString m_packageFile;
    QString m_signatureFile;
    int m_pendingDownloads = 0;
    QString m_downloadError;
    QString m_signatureError;
    qint64 m_maxPackageBytes = 64LL * 1024 * 1024;
};

} // namespace brimvale::generation
