/*
 * Prepares one Wine prefix that several test processes share and runs host scripts in it through
 * cscript. The first call of shared() builds the engine: it finds wine, takes a lock, creates the
 * prefix if its ready marker is absent, and starts a wineserver. A failed step leaves an error
 * text that runHost() hands back on each call. Text goes to and from scripts in UTF-16 files,
 * because the standard streams of the processes started here are discarded.
 */
#include "site/WineEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace brimvale::site
{
namespace
{

QString prefixFolder()
{
    // A variable that is set but empty counts as unset, so the built-in default applies.
    const QString set = qEnvironmentVariable("BRIMVALE_WINE_PREFIX");
    if (!set.isEmpty())
        return set;
    return QStringLiteral(BRIMVALE_WINE_PREFIX_DEFAULT);
}

} // namespace

WineEngine& WineEngine::shared()
{
    // Built once per process, so a failed setup is not tried again until a new process starts.
    static WineEngine engine;
    return engine;
}

QString WineEngine::hostFolder()
{
    return QStringLiteral(BRIMVALE_SITE_HOST_FOLDER);
}

QString WineEngine::windowsPath(const QString& path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Z:") + p;
}

QStringList WineEngine::environment() const
{
    // Starts from the caller's own environment, since setEnvironment() replaces the whole list.
    // m_prefix must be set before this is called.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), m_prefix);
    env.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No browser or .NET runtime downloads, and no windows.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"),
               QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env.toStringList();
}

WineEngine::WineEngine()
{
    m_wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (m_wine.isEmpty()) {
        m_error = QStringLiteral("wine was not found: the test command installs it (wine, wine64)");
        return;
    }
    m_prefix = prefixFolder();
    // Makes only the parent folder, which the lock file needs; wineboot makes the prefix itself.
    QDir().mkpath(QFileInfo(m_prefix).path());
    // Several test processes start at once: one makes the prefix, the others wait for it.
    QLockFile lock(m_prefix + QStringLiteral(".lock"));
    // Age alone never makes the lock stale: wineboot may hold it for up to 240 s, and waiters
    // allow 300 s.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(300000)) {
        m_error = QStringLiteral("the Wine prefix %1 stays locked").arg(m_prefix);
        return;
    }
    const QString done = m_prefix + QStringLiteral("/.brimvale-ready");
    QProcess p;
    p.setEnvironment(environment());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!QFileInfo::exists(done)) {
        // No marker means an earlier attempt may have stopped halfway, so its remains go first.
        // The lock file lies beside the folder, not in it, and survives this.
        QDir(m_prefix).removeRecursively();
        p.start(m_wine, {QStringLiteral("wineboot"), QStringLiteral("-i")});
        if (!p.waitForFinished(240000) || p.exitCode() != 0) {
            m_error = QStringLiteral("wineboot could not make the prefix %1").arg(m_prefix);
            p.kill();
            return;
        }
        // Written only after wineboot succeeds; its existence alone tells later processes to skip
        // the creation.
        QFile f(done);
        f.open(QIODevice::WriteOnly);
    }
    // One server for the whole run: it stays until stopServer() (or its own idle end).
    const QString server = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
    if (!server.isEmpty()) {
        QProcess s;
        s.setEnvironment(environment());
        s.setStandardOutputFile(QProcess::nullDevice());
        s.setStandardErrorFile(QProcess::nullDevice());
        s.setProgram(server);
        // Keeps the server alive for 30 seconds after its last client leaves, so that scripts run
        // in succession share it.
        s.setArguments({QStringLiteral("-p30")});
        s.startDetached();
    }
    m_ready = true;
}

bool WineEngine::runHost(const QString& host, const QStringList& arguments, int timeoutMs,
                         QString* failure) const
{
    if (!m_ready) {
        *failure = m_error;
        return false;
    }
    QProcess p;
    p.setEnvironment(environment());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    // Only the host path is converted; callers pass path arguments through windowsPath()
    // themselves.
    QStringList args{QStringLiteral("cscript"), QStringLiteral("//nologo"), windowsPath(host)};
    args << arguments;
    p.start(m_wine, args);
    if (!p.waitForStarted(30000)) {
        *failure = QStringLiteral("wine did not start: ") + p.errorString();
        return false;
    }
    // The script's exit code is not examined, so true means only that it ended in time. The
    // message rounds down: 1500 ms reads as 1 s.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        *failure =
            QStringLiteral("the script engine did not end within %1 s").arg(timeoutMs / 1000);
        return false;
    }
    return true;
}

bool WineEngine::writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes("\xFF\xFE", 2);
    // Two bytes per UTF-16 unit: "ab" gives 4 bytes after the 2-byte mark, 6 in all.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return f.write(bytes) == bytes.size();
}

QString WineEngine::readText(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty one both give an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xFF\xFE"))
        bytes.remove(0, 2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2);
}

void WineEngine::stopServer()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
    if (server.isEmpty())
        return;
    // Works from prefixFolder() rather than shared(), so that stopping never creates a prefix; the
    // same folder selects the same server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefixFolder());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(server, {QStringLiteral("-k")});
    p.waitForFinished(30000);
}

} // namespace brimvale::site
