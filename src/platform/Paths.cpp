/*
 * Joins path texts, restores a file path's on-disk spelling and judges whether a relative folder
 * climbs out of its root. Joining and judging work on the text alone, while the spelling look-up
 * lists one folder per path component. No state is kept between calls.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace brimvale::platform
{

QString JoinPath(const QString& a, const QString& b)
{
    QString tail = b;
    tail.replace(u'\\', u'/');
    if (a.isEmpty())
        return tail;
    if (tail.isEmpty())
        return a;
    // A lone "/" keeps its slash, so a root head still yields an absolute path. "/usr//" with
    // "\lib" gives "/usr/lib".
    QString head = a;
    while (head.size() > 1 && head.endsWith(u'/'))
        head.chop(1);
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    if (head == QLatin1String("/"))
        return head + tail;
    return head + u'/' + tail;
}

QString GetExactPath(const QString& path)
{
    if (path.contains(QLatin1String("\\\\")) || path.contains(u'*') || path.contains(u'?'))
        return path;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return path;

    // Components move from the end of remaining to the front of result: "/Data/a.TXT" becomes
    // "/Data" and "/a.txt" when the disk says "a.txt". An early break leaves the unvisited part as
    // the caller spelled it.
    QString remaining = path;
    QString result;
    while (remaining.size() > 1) {
        const qsizetype slash = remaining.lastIndexOf(u'/');
        const QString name = remaining.mid(slash + 1);
        const QString parent = slash < 0 ? QString() : remaining.left(slash);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            break;
        const QDir dir(parent.isEmpty() ? (slash == 0 ? QStringLiteral("/") : QStringLiteral("."))
                                        : parent);
        const QStringList entries =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString stored;
        // The exact spelling is tried first, as a folder may hold two names that differ only in
        // case.
        if (entries.contains(name)) {
            stored = name;
        } else {
            for (const QString& entry : entries) {
                if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                    stored = entry;
                    break;
                }
            }
        }
        if (stored.isEmpty())
            break;
        result.prepend(stored);
        if (slash < 0) {
            // The first component of a relative path is already in result; left here as well, it
            // would appear twice.
            remaining.clear();
            break;
        }
        result.prepend(u'/');
        remaining = parent;
    }
    return remaining + result;
}

bool CheckOutputFolder(const QString& folder, QString& message)
{
    QString path = folder.trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch()) {
        message = QStringLiteral("The output folder must be relative to the application root.");
        return false;
    }
    // The depth is tested after each part, since a final sum would hide a climb: "a/../../b" runs
    // 1, 0, -1 and is refused, while "a/../b" runs 1, 0, 1 and passes.
    int depth = 0;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0) {
            message = QStringLiteral("The output folder must stay inside the application root.");
            return false;
        }
    }
    return true;
}

} // namespace brimvale::platform
