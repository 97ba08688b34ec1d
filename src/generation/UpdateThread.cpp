/*
 * Checks the template service for a newer package, downloads it with its signature, verifies it
 * and installs the template and generator module it holds. It runs as a chain of handlers on the
 * event loop of the object's own thread: Start, RunStep1, VersionReceived, StartPackageDownload,
 * DownloadFinished, Install, and a step that cannot go on reports and calls EndRun. m_stage says
 * where the run is, and m_tag decides how its messages are shown. Everything downloaded lies in
 * the folder held by m_work, which lasts until the run's cleanup.
 */
#include "generation/UpdateThread.h"

#include "engine/GeneratorPaths.h"
#include "generation/PackageSignature.h"
#include "generation/PrivateFolder.h"
#include "generation/TemplatePackage.h"
#include "generation/TemplateService.h"
#include "platform/Numbers.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <memory>

namespace brimvale::generation
{

namespace
{

const QString GeneralSection = QStringLiteral("Settings\\General");
// The version reply may hold 65536 bytes and the signature 4096; the package has its own limit in
// m_maxPackageBytes.
constexpr qint64 MaxVersionReplyBytes = 64 * 1024;
constexpr qint64 MaxSignatureBytes = 4 * 1024;

// An install step that failed: its text follows "Failed to update template: ".
struct InstallError {
    // The struct is not a std::exception, so Install needs a handler of its own for it beside the
    // general one.
    QString message;
};

// trimmed() does not count the byte order mark as white space, so a leading one is taken off
// first; otherwise the version test would fail on it.
QString ReplyText(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text.trimmed();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw InstallError{QStringLiteral("Cannot read ") + QDir::toNativeSeparators(path) +
                           QStringLiteral(": ") + file.errorString()};
    return file.readAll();
}

// A version as the service and the packages write it: four dot-separated numbers.
bool IsVersionText(const QString& text)
{
    static const QRegularExpression fourNumbers(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    return fourNumbers.match(text).hasMatch();
}

// Turns the "empty text means success" results of the package and signature functions into
// exceptions, so that Install can run its steps in a row and report a failure in one place.
void Check(const QString& error)
{
    if (!error.isEmpty())
        throw InstallError{error};
}

} // namespace

// The setting can only switch the check off: "False", or an integer that TextToBool reads as
// false, gives true whatever the platform says. "True", an empty setting or text that is no
// boolean leaves the answer to connectionState.
bool IsInternetConnected(const QString& checkInternetConnection, bool connectionState)
{
    const QString text = checkInternetConnection.trimmed();
    const bool isBoolean = text.compare("True", Qt::CaseInsensitive) == 0 ||
                           text.compare("False", Qt::CaseInsensitive) == 0 ||
                           platform::IsInteger(text);
    if (isBoolean && !platform::TextToBool(text))
        return true;
    return connectionState;
}

// Without a backend, or while the reachability is unknown, the machine counts as connected, so
// missing information does not hold back an update. A reachability of only the local network or
// site counts as not connected.
bool PlatformConnectionState()
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return true;
    const QNetworkInformation::Reachability reach = info->reachability();
    return reach == QNetworkInformation::Reachability::Online ||
           reach == QNetworkInformation::Reachability::Unknown;
}

// The two grabber objects carry no behavior here; they only tell the status hint which step is
// speaking, HttpGrabber2 for the version check and HttpGrabber for download and install.
TUpdateThread::TUpdateThread(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_httpGrabber(new QObject(this)),
      m_httpGrabber2(new QObject(this))
{
    setObjectName("UpdateThread");
    m_httpGrabber->setObjectName("HttpGrabber");
    m_httpGrabber2->setObjectName("HttpGrabber2");
}

TUpdateThread::~TUpdateThread() = default;

void TUpdateThread::SetContext(TemplateUpdateContext context)
{
    m_context = std::move(context);
}

QUrl TUpdateThread::TemplateBaseUrl() const
{
    const QString text = m_context.settings
                             ? m_context.settings->ReadString(GeneralSection, "TemplateBaseURL")
                             : QString();
    return QUrl(text.trimmed().isEmpty() ? DefaultTemplateBaseUrl() : text.trimmed());
}

// A configured key file that cannot be opened gives an empty key, not the shipped one, so a wrong
// path does not silently switch to another key. The shipped key is used only when the setting is
// blank.
QByteArray TUpdateThread::TemplatePublicKey() const
{
    const QString path = m_context.settings
                             ? m_context.settings->ReadString(GeneralSection, "TemplateUpdateKey")
                             : QString();
    if (path.trimmed().isEmpty())
        return ShippedTemplateKey();
    QFile file(path.trimmed());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder of the context, or else that of the running program, is the starting value; when
// there are settings, it is handed to the InstallPath lookup, whose answer decides.
QString TUpdateThread::ModuleTarget() const
{
    QString folder = m_context.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                       : m_context.programFolder;
    if (m_context.settings)
        folder = m_context.settings->ReadString(GeneralSection, "InstallPath", folder);
    return engine::GeneratorModuleFile(folder);
}

// Install compares against this version when the version file beside the module is missing or
// holds no valid version.
QString TUpdateThread::ShippedModuleVersion()
{
    return QStringLiteral(BRIMVALE_SHIPPED_TEMPLATE_VERSION);
}

QString TUpdateThread::ModuleVersionFile() const
{
    return QFileInfo(ModuleTarget()).absolutePath() + QStringLiteral("/brimvale.version");
}

// The path is asked for again at each step, so the file can have changed or gone between the
// version check and the install; the steps therefore test for it anew.
QString TUpdateThread::TemplateFile() const
{
    return m_context.templateFile ? m_context.templateFile() : QString();
}

void TUpdateThread::Status(const QString& text)
{
    if (m_context.setStatusText)
        m_context.setStatusText(text);
}

// An origin of 1 gets a message box and -1 a status hint from the given sender; with other values,
// such as the 0 set at the end of a run, the message is dropped. Callers must therefore report
// before they reset m_tag.
void TUpdateThread::ShowUpdateTemplateStatus(const QObject* sender, const QString& message,
                                             MsgDlgType type)
{
    if (m_tag == 1) {
        Status(QString());
        ShowMessageDialog(message, type, mbOK);
    } else if (m_tag == -1) {
        if (m_context.showStatusHint)
            m_context.showStatusHint(sender, message);
    }
}

void TUpdateThread::Start(int origin)
{
    // m_running covers only the part of RunStep1 that reads the installed package; a Start nested
    // in it is ignored and does not change the origin.
    if (m_running)
        return;
    m_tag = origin;
    if (Busy())
        return; // the run under way reports to the latest origin
    RunStep1();
}

void TUpdateThread::EndRun()
{
    // The stage goes back to Idle before the signal, so a slot connected to Finished already sees
    // the run as over.
    m_stage = Stage::Idle;
    emit Finished();
}

void TUpdateThread::RunStep1()
{
    m_running = true;
    m_stage = Stage::CheckingVersion;
    const QString templateFile = TemplateFile();
    const QString comment = QFileInfo(templateFile).isFile() ? ZipComment(templateFile) : QString();
    m_running = false;
    // A template that is missing, unreadable or without a version comment ends the run with no
    // message and no request.
    if (comment.isEmpty()) {
        EndRun();
        return;
    }
    const QUrl base = TemplateBaseUrl();
    const QString unsafe = CheckTemplateBaseUrl(base);
    if (!unsafe.isEmpty()) {
        ShowUpdateTemplateStatus(
            m_httpGrabber2, QStringLiteral("Failed to get version number from server: ") + unsafe,
            MsgDlgType::Error);
        EndRun();
        return;
    }
    Status(QStringLiteral("Checking template..."));
    QNetworkReply* reply = Get(VersionCheckUrl(base), nullptr, MaxVersionReplyBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { VersionReceived(reply); });
}

// Starts a request whose body goes to target or, without one, stays in the reply for the caller to
// read. Either way it is aborted once it passes limit. The caller connects finished itself and
// asks ReplyError for the outcome.
QNetworkReply* TUpdateThread::Get(const QUrl& url, QFile* target, qint64 limit)
{
    QNetworkRequest request = FreshRequest(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // Each redirect meets the rule of the service's own address.
    auto current = std::make_shared<QUrl>(url);
    connect(reply, &QNetworkReply::redirected, this, [reply, current](const QUrl& target) {
        // The target can be relative, so it is resolved against the address reached so far.
        // current moves on with each accepted hop, so a later hop is judged against the one before
        // it and not against the first address.
        const QUrl next = current->resolved(target);
        if (const QString refused = CheckTemplateRedirect(*current, next); !refused.isEmpty()) {
            // The property is set before abort because abort emits finished at once, and the
            // handler looks there for the reason. The same order holds for the other aborts below.
            reply->setProperty("redirectRefused", refused);
            reply->abort();
            return;
        }
        *current = next;
        emit reply->redirectAllowed();
    });
    auto received = std::make_shared<qint64>(0);
    auto store = [reply, target, limit, received] {
        if (!target) {
            // Nothing is read here, so bytesAvailable is the whole body so far. With a target the
            // reply is drained each time, which is why that branch needs its own count.
            if (reply->bytesAvailable() > limit) {
                reply->setProperty("limitExceeded", true);
                reply->abort();
            }
            return;
        }
        const QByteArray chunk = reply->readAll();
        *received += chunk.size();
        if (*received > limit) {
            reply->setProperty("limitExceeded", true);
            reply->abort();
            return;
        }
        if (target->write(chunk) != chunk.size()) {
            reply->setProperty("writeFailed", target->errorString());
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, this, store);
    // A declared length above the limit ends the transfer before the body arrives. A reply that
    // declares none is still caught while its bytes come in.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, limit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit) {
            reply->setProperty("limitExceeded", true);
            reply->abort();
        }
    });
    reply->setProperty("limit", limit);
    return reply;
}

namespace
{

// The reasons recorded by Get come first, because after an abort Qt itself reports only that the
// operation was canceled.
QString ReplyError(QNetworkReply* reply)
{
    if (reply->property("redirectRefused").isValid())
        return reply->property("redirectRefused").toString();
    if (reply->property("limitExceeded").toBool())
        return QStringLiteral("The reply is larger than ") +
               QString::number(reply->property("limit").toLongLong()) + QStringLiteral(" bytes.");
    if (reply->property("writeFailed").isValid())
        return reply->property("writeFailed").toString();
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    return {};
}

} // namespace

void TUpdateThread::VersionReceived(QNetworkReply* reply)
{
    reply->deleteLater();
    const QString error = ReplyError(reply);
    if (!error.isEmpty()) {
        ShowUpdateTemplateStatus(
            m_httpGrabber2, QStringLiteral("Failed to get version number from server: ") + error,
            MsgDlgType::Error);
        EndRun();
        return;
    }
    const QString text = ReplyText(reply->readAll());
    const qint64 remote = platform::VersionToInt(text);
    // Only four dot-separated numbers count as a version. A reply such as "15.0.0" or a sentence
    // from the service falls to the branch that shows the text itself as an error.
    if (IsVersionText(text)) {
        const QString templateFile = TemplateFile();
        if (QFileInfo(templateFile).isFile()) {
            if (platform::VersionToInt(ZipComment(templateFile)) < remote) {
                StartPackageDownload();
                return;
            }
            ShowUpdateTemplateStatus(m_httpGrabber2,
                                     QStringLiteral("Existing template is up-to-date."),
                                     MsgDlgType::Information);
        } else {
            ShowUpdateTemplateStatus(m_httpGrabber2,
                                     templateFile + QStringLiteral(" does not exist."),
                                     MsgDlgType::Error);
        }
    } else if (!text.isEmpty()) {
        ShowUpdateTemplateStatus(m_httpGrabber2, text, MsgDlgType::Error);
    } else {
        ShowUpdateTemplateStatus(m_httpGrabber2,
                                 QStringLiteral("Failed to get version number from server."),
                                 MsgDlgType::Error);
    }
    EndRun();
}

void TUpdateThread::StartPackageDownload()
{
    m_stage = Stage::Downloading;
    m_downloadError.clear();
    m_signatureError.clear();
    // The package, its signature and what it unpacks to stay in a folder of the run's own that
    // no other user can enter or plant anything in.
    m_work = std::make_unique<PrivateFolder>(
        QDir::tempPath(), m_context.projectName ? m_context.projectName() : QString());
    if (m_work->Path().isEmpty()) {
        ShowUpdateTemplateStatus(m_httpGrabber,
                                 QStringLiteral("Failed to download template: ") + m_work->Error(),
                                 MsgDlgType::Error);
        m_work.reset();
        m_tag = 0;
        EndRun();
        return;
    }
    m_packageFile = m_work->Path() + QStringLiteral("/package.tmp");
    m_signatureFile = m_work->Path() + QStringLiteral("/package.sig");
    Status(QStringLiteral("Downloading template..."));
    const QUrl base = TemplateBaseUrl();
    // The count is set before the first request and must match the number of entries in downloads,
    // or DownloadFinished would run too early or not at all.
    m_pendingDownloads = 2;
    const std::pair<QUrl, QString> downloads[] = {{UpdatePackageUrl(base), m_packageFile},
                                                  {UpdateSignatureUrl(base), m_signatureFile}};
    for (const auto& [url, path] : downloads) {
        auto* file = new QFile(path, this);
        // NewOnly makes the open fail when the file already exists, so nothing already there is
        // written over. If it fails, the request still runs without a target, and the handler
        // reports the file's error.
        const bool opened = file->open(QIODevice::WriteOnly | QIODevice::NewOnly);
        const bool package = path == m_packageFile;
        QNetworkReply* reply =
            Get(url, opened ? file : nullptr, package ? m_maxPackageBytes : MaxSignatureBytes);
        connect(reply, &QNetworkReply::finished, this, [this, reply, file, package, opened] {
            reply->deleteLater();
            QString error = opened ? ReplyError(reply) : file->errorString();
            // Closing flushes what is still buffered; Install reads the file again by its path and
            // must find it complete.
            file->close();
            file->deleteLater();
            // A missing signature is an install failure: the package is refused.
            if (!error.isEmpty()) {
                if (package && m_downloadError.isEmpty())
                    m_downloadError = error;
                else if (!package)
                    m_signatureError =
                        QStringLiteral("The package signature could not be downloaded: ") + error;
            }
            // The two replies can finish in either order; the one that brings the count to zero
            // goes on.
            if (--m_pendingDownloads == 0)
                DownloadFinished();
        });
    }
}

void TUpdateThread::DownloadFinished()
{
    // Only a failed package stops the run here. A failed signature goes on to Install, which
    // raises m_signatureError, so that it is reported as a failed update.
    if (!m_downloadError.isEmpty()) {
        ShowUpdateTemplateStatus(m_httpGrabber,
                                 QStringLiteral("Failed to download template: ") + m_downloadError,
                                 MsgDlgType::Error);
        m_tag = 0;
        m_work.reset();
        m_packageFile.clear();
        m_signatureFile.clear();
        EndRun();
        return;
    }
    Install();
}

void TUpdateThread::Install()
{
    m_stage = Stage::Installing;
    Status(QStringLiteral("Updating template..."));
    // Lets the new status text be painted before the blocking work below. Other events run too,
    // which is why the stage is set to Installing first.
    QCoreApplication::processEvents();
    const QString folder = m_work->Path() + QStringLiteral("/package");
    try {
        // From the check on, only these bytes are read: what is installed is what verified.
        const QByteArray package = ReadAll(m_packageFile);
        Check(m_signatureError);
        Check(VerifyDetachedSignature(package, ReadAll(m_signatureFile), TemplatePublicKey()));
        // The unpacked files are not read again in this function; the bytes to install come from
        // ZipHasFile. Unpacking everything makes a bad entry name, an exceeded limit or a damaged
        // entry fail the update before an installed file is touched.
        Check(ExtractZip(package, folder));
        // The steps sit in a lambda so that an early return, such as a declined question, leaves
        // only the install and still reaches the cleanup at the end.
        [&] {
            QByteArray newPackage;
            QByteArray module;
            QString damaged;
            const bool hasPackage =
                ZipHasFile(package, TemplatePackageName(), &newPackage, &damaged);
            const bool hasModule =
                ZipHasFile(package, QStringLiteral("brimvale.js"), &module, &damaged);
            Check(damaged);
            const QString templateFile = TemplateFile();
            const QString moduleTarget = ModuleTarget();
            // Only files that already exist are replaced; an update does not add a template or
            // module that is not installed.
            const bool replacePackage = hasPackage && QFileInfo(templateFile).isFile();
            const bool replaceModule = hasModule && QFileInfo(moduleTarget).isFile();

            // The package's version: its own comment, else that of the template it holds. The
            // module it brings takes that version, and never replaces a newer one.
            QString version = ZipCommentOf(package).trimmed();
            if (!IsVersionText(version))
                version = hasPackage ? ZipCommentOf(newPackage).trimmed() : QString();
            if (!IsVersionText(version))
                version.clear();
            qint64 installed = 0;
            if (replaceModule) {
                QFile file(ModuleVersionFile());
                QString text = file.open(QIODevice::ReadOnly)
                                   ? QString::fromUtf8(file.read(64)).trimmed()
                                   : QString();
                // (a module without its version is the one the program shipped)
                if (!IsVersionText(text))
                    text = ShippedModuleVersion();
                installed = platform::VersionToInt(text);
                if (version.isEmpty())
                    throw InstallError{
                        QStringLiteral("The package has no version for its generator module.")};
                // An equal version passes here, because a module may be written again along with a
                // newer template. The test comes before the first write, so an older module also
                // stops the template that comes with it.
                if (platform::VersionToInt(version) < installed)
                    throw InstallError{
                        QStringLiteral("The package's generator module, version ") + version +
                        QStringLiteral(", is older than the installed one, version ") + text +
                        QStringLiteral(".")};
            }

            if (replacePackage) {
                const qint64 newVersion = platform::VersionToInt(ZipCommentOf(newPackage));
                const qint64 oldVersion = platform::VersionToInt(ZipComment(templateFile));
                // A template that is not newer ends the install as a whole, so a module in the
                // same package is then left alone too.
                if (newVersion <= oldVersion) {
                    ShowUpdateTemplateStatus(m_httpGrabber,
                                             QStringLiteral("Existing template is up-to-date."),
                                             MsgDlgType::Information);
                    return;
                }
                if (AskOKCancel(QStringLiteral("New template found. Replace ") + templateFile +
                                QStringLiteral("?")) != mrOk) {
                    Status(QString());
                    return;
                }
                const QFileInfo old(templateFile);
                // The number from VersionToInt goes between base name and extension: if it were 7,
                // "brmv20180.zip" would be kept as "brmv201807.zip". completeBaseName cuts only
                // the last extension, so "a.b.zip" keeps its "a.b". A failed backup stops the
                // install before the template is replaced.
                const QString backup = old.absolutePath() + '/' + old.completeBaseName() +
                                       QString::number(oldVersion) +
                                       (old.suffix().isEmpty() ? QString() : '.' + old.suffix());
                if (const QString error = CopyFileAtomically(templateFile, backup);
                    !error.isEmpty())
                    throw InstallError{QStringLiteral("The backup of the template failed: ") +
                                       error};
                Check(WriteFileAtomically(newPackage, templateFile));
            } else if (replaceModule) {
                // A module alone is installed only when it is newer, and the user agrees.
                if (platform::VersionToInt(version) == installed) {
                    ShowUpdateTemplateStatus(m_httpGrabber,
                                             QStringLiteral("Existing template is up-to-date."),
                                             MsgDlgType::Information);
                    return;
                }
                if (AskOKCancel(QStringLiteral("New generator module found. Replace ") +
                                moduleTarget + QStringLiteral("?")) != mrOk) {
                    Status(QString());
                    return;
                }
            }
            if (replaceModule) {
                Check(WriteFileAtomically(module, moduleTarget));
                // The version is written after the module: if this write fails, the old number
                // stays on record and the same module can be offered again. The other way round, a
                // failed module write would leave a version on record that is not installed.
                Check(WriteFileAtomically(version.toUtf8() + '\n', ModuleVersionFile()));
            }
            ShowUpdateTemplateStatus(m_httpGrabber, QStringLiteral("Template updated."),
                                     MsgDlgType::Information);
        }();
    } catch (const InstallError& error) {
        ShowUpdateTemplateStatus(m_httpGrabber,
                                 QStringLiteral("Failed to update template: ") + error.message,
                                 MsgDlgType::Error);
    } catch (const std::exception& error) {
        ShowUpdateTemplateStatus(m_httpGrabber,
                                 QStringLiteral("Failed to update template: ") +
                                     QString::fromUtf8(error.what()),
                                 MsgDlgType::Error);
    }
    // The cleanup comes after the last message, which still needs m_tag, and before EndRun, whose
    // Finished signal may lead straight into a new run with its own folder and file names.
    m_tag = 0;
    m_work.reset();
    m_packageFile.clear();
    m_signatureFile.clear();
    EndRun();
}

} // namespace brimvale::generation
