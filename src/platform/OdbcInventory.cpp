/*
 * Lists ODBC drivers and data sources through the driver manager and answers registry-style
 * lookups from the same information. ReadLocalMachineString normalises a key path, reduces it to a
 * single section name and then reads either odbcinst.ini or odbc.ini. Two section names are not
 * read from a file but answered from the enumerated drivers and data sources. A failed lookup
 * yields empty text, so callers cannot tell a missing value from an empty one.
 */
#include "platform/OdbcInventory.h"

#include <QByteArray>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace brimvale::platform
{

namespace
{

constexpr int ProfileBufferSize = 4096;

QString profileString(const QString& section, const QString& name, const char* file)
{
    // Without both names there is no single value to look up, so the library is not called.
    if (section.isEmpty() || name.isEmpty())
        return QString();
    const QByteArray sectionBytes = section.toUtf8();
    const QByteArray nameBytes = name.toUtf8();
    std::vector<char> buffer(ProfileBufferSize, '\0');
    const int length = SQLGetPrivateProfileString(sectionBytes.constData(), nameBytes.constData(),
                                                  "", buffer.data(), int(buffer.size()), file);
    if (length <= 0)
        return QString();
    // The returned length serves only to detect a missing value; the text ends at the first NUL,
    // and the search for it stays within the buffer.
    return QString::fromUtf8(buffer.data(), qstrnlen(buffer.data(), buffer.size()));
}

struct DataSource {
    QString name;
    QString driver;
};

std::vector<DataSource> dataSources()
{
    std::vector<DataSource> result;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return result;
    // The environment must declare its ODBC version before SQLDataSources may be called on it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 256];
    SQLCHAR description[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // Success with information also counts, so an entry whose text was cut to fit its buffer is
    // still listed. The end of the list or an error stops the loop and keeps what was collected.
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, SQLSMALLINT(sizeof name), &nameLength,
                                        description, SQLSMALLINT(sizeof description),
                                        &descriptionLength))) {
        result.push_back({QString::fromUtf8(reinterpret_cast<const char*>(name)),
                          QString::fromUtf8(reinterpret_cast<const char*>(description))});
        // Asking for the first entry again would restart the enumeration and never end.
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return result;
}

// The key path after the ODBC root, in the caller's spelling, or nullopt-like empty marker.
bool stripPrefix(const QString& path, const QString& prefix, QString& rest)
{
    if (!path.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    rest = path.mid(prefix.size());
    // Exactly one path component may remain, because it is used as a section name; deeper keys are
    // refused.
    return !rest.isEmpty() && !rest.contains(u'\\');
}

} // namespace

QStringList OdbcDataSourceNames()
{
    QStringList names;
    for (const DataSource& source : dataSources()) {
        // The first spelling wins: after "Sales", a source named "SALES" is skipped.
        if (!names.contains(source.name, Qt::CaseInsensitive))
            names << source.name;
    }
    return names;
}

QStringList OdbcDriverNames()
{
    std::vector<char> buffer(ProfileBufferSize, '\0');
    WORD used = 0;
    for (;;) {
        // Cleared before every call, since the walk below relies on NUL bytes to find the end of
        // the list.
        std::fill(buffer.begin(), buffer.end(), '\0');
        if (!SQLGetInstalledDrivers(buffer.data(), WORD(buffer.size()), &used))
            return {};
        // A count this close to the buffer size may mean a cut list, so the call is repeated with
        // twice the room, 8192 bytes after 4096.
        if (size_t(used) + 2 < buffer.size() || buffer.size() >= 60000)
            break;
        buffer.resize(buffer.size() * 2);
    }
    QStringList names;
    const char* entry = buffer.data();
    const char* end = buffer.data() + buffer.size();
    // Names are separated by one NUL, and an empty name ends the list: "A", NUL, "B", NUL, NUL
    // gives A and B.
    while (entry < end && *entry) {
        const size_t length = qstrnlen(entry, size_t(end - entry));
        names << QString::fromUtf8(entry, qsizetype(length));
        entry += length + 1;
    }
    return names;
}

QString OdbcDriverLibrary(const QString& driverName)
{
    return profileString(driverName, QStringLiteral("Driver"), "odbcinst.ini");
}

QString ReadLocalMachineString(const QString& keyPath, const QString& valueName)
{
    QString path = keyPath;
    // Separators are unified first because the prefixes below are spelled with backslashes.
    // "/HKEY_LOCAL_MACHINE/SOFTWARE/ODBC/ODBC.INI/Sales/" is reduced to
    // "SOFTWARE\ODBC\ODBC.INI\Sales", which selects section "Sales" of odbc.ini.
    path.replace(u'/', u'\\');
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    while (path.endsWith(u'\\'))
        path.chop(1);
    if (path.startsWith(QLatin1String("HKEY_LOCAL_MACHINE\\"), Qt::CaseInsensitive))
        path = path.mid(int(sizeof "HKEY_LOCAL_MACHINE\\") - 1);

    QString section;
    if (stripPrefix(path, QStringLiteral("SOFTWARE\\ODBC\\ODBCINST.INI\\"), section)) {
        // Here valueName is a driver name, and the answer tells whether the driver manager lists
        // it.
        if (section.compare(QLatin1String("ODBC Drivers"), Qt::CaseInsensitive) == 0) {
            return OdbcDriverNames().contains(valueName, Qt::CaseInsensitive)
                       ? QStringLiteral("Installed")
                       : QString();
        }
        return profileString(section, valueName, "odbcinst.ini");
    }
    if (stripPrefix(path, QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\"), section)) {
        // Here valueName is a data source name, and the answer is the driver text reported with
        // it.
        if (section.compare(QLatin1String("ODBC Data Sources"), Qt::CaseInsensitive) == 0) {
            for (const DataSource& source : dataSources()) {
                if (source.name.compare(valueName, Qt::CaseInsensitive) == 0)
                    return source.driver;
            }
            return QString();
        }
        return profileString(section, valueName, "odbc.ini");
    }
    return QString();
}

} // namespace brimvale::platform
