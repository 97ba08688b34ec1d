/*
 * Holds the rules of the event page that need no widget: language and key of an entry, object
 * categories, white space, global code and completion items. Each function works on its arguments
 * alone, so the page can call them at any time and in any order.
 */
#include "appearance/EventRules.h"

namespace brimvale::appearance
{

QString EventLanguage(const QString& scriptType)
{
    if (scriptType.compare(QLatin1String("Client"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JavaScript");
    if (scriptType.compare(QLatin1String("Template"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Template");
    return QStringLiteral("VBScript");
}

CodeKey EntryKey(const TCustomScript& entry, const QString& currentObject)
{
    const bool perObject = entry.ScriptCodeType == QLatin1String("Table");
    return {entry.CustomScriptsType,
            entry.ScriptCodeType,
            entry.ScriptName,
            entry.ScriptsID,
            perObject ? currentObject : QString(),
            QString()};
}

CodeKey GlobalCodeKey(const QString& scriptType)
{
    return {scriptType, QStringLiteral("Global"), QStringLiteral("Global Code"), {}, {}, {}};
}

QString SpacesToTabs(QString text, int tabWidth)
{
    const QString unit(tabWidth, ' ');
    // With width 4, a line feed and eight spaces become a line feed, a tab and four spaces at
    // depth 0, and two tabs at depth 1; depth 2 finds nothing and ends the loop. Fewer than four
    // remaining spaces stay as they are. The width must be at least 1, as an empty unit would
    // match at depth after depth.
    for (int depth = 0;; ++depth) {
        const QString tabs(depth, '\t');
        const QString from = '\n' + tabs + unit;
        if (!text.contains(from))
            break;
        text.replace(from, '\n' + tabs + '\t');
    }
    return text;
}

int ObjectCategory(const QString& tblType, const QString& tblCustomType)
{
    if (tblType == QLatin1String("TABLE"))
        return 1;
    if (tblType == QLatin1String("VIEW"))
        return 2;
    if (tblType == QLatin1String("CUSTOMVIEW"))
        return 3;
    if (tblType == QLatin1String("REPORT")) {
        if (tblCustomType.isEmpty())
            return 4;
        if (tblCustomType == QLatin1String("custom"))
            return 5;
        return 0;
    }
    if (tblType == QLatin1String("LINKTABLE"))
        return 6;
    return 0;
}

bool SubGroupApplies(const QString& tblType, const QString& tblCustomType, const QString& id)
{
    const bool reportGroup = id.compare(QLatin1String("REPORT"), Qt::CaseInsensitive) == 0;
    const bool customGroup = id == QLatin1String("custom");
    if (tblType == QLatin1String("REPORT")) {
        if (tblCustomType.isEmpty())
            return reportGroup;
        if (tblCustomType == QLatin1String("custom"))
            return customGroup;
        return false;
    }
    return !reportGroup && !customGroup;
}

std::optional<QString> AppendedGlobalCode(const QString& stored, const QString& code)
{
    const QString piece = code.trimmed();
    // A blank code trims to an empty piece, which every text contains, so it also gives nullopt
    // and adds no empty lines.
    if (stored.contains(piece))
        return std::nullopt;
    return stored.isEmpty() ? piece : stored + QStringLiteral("\r\n\r\n") + piece;
}

QStringList FieldPlaceholders(const QStringList& codeNames, const QString& typed)
{
    QStringList items;
    // For "na" this is "zna", so both "Name" and "zName" are offered.
    const QString withZ = 'z' + typed;
    for (const QString& name : codeNames) {
        if (name.startsWith(typed, Qt::CaseInsensitive) ||
            name.startsWith(withZ, Qt::CaseInsensitive))
            items << QStringLiteral("{{{") + name + QStringLiteral("}}}");
    }
    return items;
}

} // namespace brimvale::appearance
