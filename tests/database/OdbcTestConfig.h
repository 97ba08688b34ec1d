#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace brimvale::test
{

// A private unixODBC configuration for the tests: odbcinst.ini with the drivers installed here
// under the names the workbench uses, and odbc.ini with one SQLite data source, "bv_sqlite",
// whose file lies in the same folder. Call before the first ODBC connection of the process.
inline QString OdbcTestConfig()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        const QString lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/");
        QFile inst(dir.filePath(QStringLiteral("odbcinst.ini")));
        if (!inst.open(QIODevice::WriteOnly))
            return false;
        inst.write(QStringLiteral("[PostgreSQL Unicode]\nDriver=%1psqlodbcw.so\n\n"
                                  "[MariaDB Unicode]\nDriver=%1libmaodbc.so\n\n"
                                  "[SQLite3]\nDriver=%1libsqlite3odbc.so\n")
                       .arg(lib)
                       .toUtf8());
        inst.close();
        QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[bv_sqlite]\nDriver=SQLite3\nDatabase=%1\n")
                      .arg(dir.filePath(QStringLiteral("dsn.db")))
                      .toUtf8());
        ini.close();
        qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
        qputenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("odbc.ini"))));
        return true;
    }();
    return written ? dir.path() : QString();
}

inline bool OdbcDriverInstalled(const QString& file)
{
    return QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/") + file);
}

} // namespace brimvale::test
