/*
 * Maps a setting id to its fallback value by testing the known names in turn and returning at the
 * first match.
 */
#include "shell/SettingDefaults.h"

namespace brimvale::shell
{

QVariant GeneralValueInForce(const QString& id, const QString& programFolder)
{
    // The whole id must match, in any case: "gitpath" passes for "GitPath", a mere prefix does
    // not.
    const auto is = [&id](const char* name) {
        return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("GitPath") || is("InstallPath"))
        return programFolder;
    if (is("ExtensionFolder"))
        return QStringLiteral("ext");
    if (is("UpdateTemplateOnStart"))
        return QStringLiteral("True");
    if (is("MainFormOnTaskbar") || is("WordWrap") || is("MoveToRecycleBin") ||
        is("FilterMenuItems"))
        return QStringLiteral("False");
    if (is("DefaultUserIDAllow"))
        return 104;
    return {};
}

} // namespace brimvale::shell
