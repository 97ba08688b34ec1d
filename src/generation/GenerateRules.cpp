/*
 * Answers small questions about generation settings (folders, file name modes, name parts, the
 * template) from the strings passed in, keeping no state between calls. Most path checks trim
 * their input and treat "/" and "\" alike, while separators added here are "/".
 */
#include "generation/GenerateRules.h"

#include "platform/Paths.h"
#include "platform/PlatformError.h"

namespace brimvale::generation
{

namespace
{

bool IsDelimiter(QChar c)
{
    return c == '/' || c == '\\';
}

} // namespace

QString WithTrailingDelimiter(const QString& folder)
{
    if (folder.isEmpty() || IsDelimiter(folder.back()))
        return folder;
    return folder + '/';
}

bool IsUnderRoot(const QString& folder, const QString& root)
{
    const QString f = folder.trimmed();
    QString r = root.trimmed();
    if (!r.isEmpty() && IsDelimiter(r.back()))
        r.chop(1);
    // The character after the root must be a separator, so for the root "C:/app" the folder
    // "c:/App/out" passes and "C:/application" does not.
    if (f.size() > r.size() && f.startsWith(r, Qt::CaseInsensitive) && IsDelimiter(f.at(r.size())))
        return true;
    // Catches the root itself, which the length test above rules out: "C:/app" against "C:/app/"
    // compares as "C:/app/" on both sides.
    return WithTrailingDelimiter(f) == WithTrailingDelimiter(root.trimmed());
}

std::optional<QString> FollowedDestination(const QString& destination, const QString& newRoot)
{
    if (!IsUnderRoot(destination, newRoot))
        return newRoot;
    // Sizes are those of the untrimmed texts. With the root "C:/app/" (7 characters), "C:/app//"
    // has 8 and a separator at index 6, so the root's text is returned.
    if (destination.size() == newRoot.size() + 1 && destination.size() >= 2 &&
        IsDelimiter(destination.at(destination.size() - 2)))
        return newRoot;
    return std::nullopt;
}

QString DefaultSiteFolder(const QString& userFolder, const QString& projectName)
{
    QString folder = platform::JoinPath(userFolder, QStringLiteral("WebSites")) + '/';
    if (!projectName.trimmed().isEmpty())
        folder += projectName.trimmed() + '/';
    return folder;
}

bool IsUnsetDestination(const QString& destination, const QString& userFolder)
{
    if (destination.trimmed().isEmpty())
        return true;
    QString dest = WithTrailingDelimiter(destination.trimmed());
    dest.replace('\\', '/');
    // The empty project name makes the default end at "WebSites/", so a destination with a project
    // folder below it counts as set.
    return dest.toUpper() == DefaultSiteFolder(userFolder, QString()).toUpper();
}

QString OutputFileNameMode(int index)
{
    switch (index) {
    case 1:
        return QStringLiteral("Prefix");
    case 2:
        return QStringLiteral("Infix");
    case 3:
        return QStringLiteral("Suffix");
    default:
        return QStringLiteral("Original");
    }
}

int OutputFileNameIndex(const QString& mode)
{
    // Searches through OutputFileNameMode, so the names are held in one place; a further mode also
    // needs this upper bound raised.
    for (int i = 1; i <= 3; ++i)
        if (mode == OutputFileNameMode(i))
            return i;
    return 0;
}

QString OutputNamePartError(const QString& text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : forbidden) {
        // One hit is enough, and the message then lists the whole forbidden set rather than the
        // character found.
        if (text.contains(c)) {
            QString message = QStringLiteral("Prefix/Infix/Suffix cannot contain");
            for (const QChar f : forbidden)
                message += ' ' + QString(f);
            return message;
        }
    }
    return {};
}

QString DefaultTemplateFile(const QString& programFolder)
{
    return platform::JoinPath(programFolder, QStringLiteral("templates/brmv20180.zip"));
}

QString TemplateOrDefault(const QString& stored, const QString& programFolder)
{
    return stored.isEmpty() ? DefaultTemplateFile(programFolder) : stored;
}

bool IsJScriptInstalled()
{
    throw platform::PlatformError(QStringLiteral("The JScript engine is not available."));
}

bool IsScriptRuntimeInstalled()
{
    return false;
}

} // namespace brimvale::generation
