#include "platform/gui/OdbcAdministrator.h"

#include "platform/gui/DesktopOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace brimvale::platform
{

namespace
{

const char* const kNewOdbcIni =
    "# ODBC data sources of this user: a [name] section each, with Driver= (a driver of\n"
    "# odbcinst.ini) and the driver's own keys, such as Database= for SQLite.\n";

} // namespace

QString UserOdbcIniPath()
{
    const QString fromEnvironment = qEnvironmentVariable("ODBCINI");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::home().filePath(QStringLiteral(".odbc.ini"));
}

void OpenOdbcAdministrator()
{
    for (const char* program : {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(program));
        if (!path.isEmpty() && QProcess::startDetached(path, {}, QDir::homePath()))
            return;
    }
    const QString file = UserOdbcIniPath();
    if (!QFileInfo::exists(file)) {
        QFile created(file);
        // NewOnly: a file made meanwhile is never truncated. The comment makes it a text file
        // for the desktop (an empty one has no type an editor is chosen for).
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            created.write(kNewOdbcIni);
    }
    // (as the administrator's start, a failure of the editor's is not told)
    OpenLocalDocumentQuietly(file);
}

} // namespace brimvale::platform
