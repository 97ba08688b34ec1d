/*
 * Reads, writes and tidies the user level permissions of a table, and checks level names and User
 * ID field types. The stored text is a list of entries separated by semicolons, each holding a
 * number, a quoted name and a permission value. ReadPermissionText splits it twice with
 * SplitPermissionItems, once into entries and once into parts, and WritePermissionText builds it
 * again from the list. A level's number is its position in the list, so the order set by
 * NormaliseLevelList and ReconcileLevels decides which number is written.
 */
#include "configuration/TableSecurity.h"

#include "platform/PlatformError.h"

#include <QSet>

namespace brimvale::configuration
{

QString AnonymousLevelName()
{
    return QStringLiteral("Anonymous");
}

QString AdministratorLevelName()
{
    return QStringLiteral("Administrator");
}

QString DefaultLevelName()
{
    return QStringLiteral("Default");
}

// Quote marks stay in the items, so an entry can be split again by another delimiter and its names
// still protect their content. Splitting 0,"A;B",5;1,"C",8 at the semicolon gives two items, not
// three. Empty items are dropped, and line breaks outside quotes separate items too.
QStringList SplitPermissionItems(const QString& text, QChar delimiter)
{
    QStringList items;
    QString item;
    // A null character means that no quoted run is open; otherwise it holds the mark that will
    // close it.
    QChar quote;
    bool atStart = true;
    auto finish = [&] {
        if (!item.isEmpty())
            items << item;
        item.clear();
        atStart = true;
    };
    for (const QChar c : text) {
        if (quote.isNull()) {
            // atStart stays true here, so a whole run of leading blanks is skipped.
            if (atStart && c == u' ')
                continue;
            if (c == delimiter || c == u'\r' || c == u'\n') {
                finish();
                continue;
            }
            if (c == u'"' || c == u'\'')
                quote = c;
        } else if (c == quote) {
            // A doubled mark closes the run and opens it again at once, so it needs no case of its
            // own.
            quote = QChar();
        }
        atStart = false;
        item += c;
    }
    // The last item has no delimiter after it and would be lost without this call.
    finish();
    return items;
}

namespace
{

// Only double quotes are removed; a part in single quotes keeps them. The size test leaves a lone
// quote mark as it is.
QString Unquoted(const QString& part)
{
    if (part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"'))
        return part.mid(1, part.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return part;
}

QString Quoted(QString text)
{
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

LevelPermitList ReadPermissionText(const QString& text)
{
    LevelPermitList list;
    for (const QString& item : SplitPermissionItems(text, u';')) {
        const QStringList parts = SplitPermissionItems(item, u',');
        bool ok = false;
        // ok stays false when there are fewer than three parts, so a short entry and a permission
        // that is no number fail the same way. The first part is not read, since position gives
        // the number.
        const int permit = parts.size() >= 3 ? parts.at(2).trimmed().toInt(&ok) : 0;
        if (!ok)
            throw platform::PlatformError(
                QStringLiteral("'%1' is not a valid permission entry.").arg(item));
        list.push_back({Unquoted(parts.at(1)), permit});
    }
    return list;
}

// For Default with 0 and Sales with 8 the text is 0,"Default",0;1,"Sales",8.
QString WritePermissionText(const LevelPermitList& list)
{
    QStringList items;
    for (size_t i = 0; i < list.size(); ++i)
        items << QStringLiteral("%1,%2,%3").arg(i).arg(Quoted(list[i].name)).arg(list[i].permit);
    return items.join(u';');
}

QString DefaultPermissionText()
{
    return WritePermissionText({{DefaultLevelName(), 0}});
}

// The text is not parsed here; a malformed one is reported only when ReadPermissionText gets it.
void TTableSecurity::SetSecurityAsString(const QString& value)
{
    m_security = value.isEmpty() ? DefaultPermissionText() : value;
}

// Sales 8, default 4, Administrator 1 becomes Default 4, Sales 8. The fixed levels go, and Default
// moves to the front with its standard spelling, which gives it number 0 when written.
LevelPermitList NormaliseLevelList(LevelPermitList list)
{
    std::erase_if(list, [](const LevelPermit& entry) {
        return entry.name.compare(AdministratorLevelName(), Qt::CaseInsensitive) == 0 ||
               entry.name.compare(AnonymousLevelName(), Qt::CaseInsensitive) == 0;
    });
    const auto found = std::find_if(list.begin(), list.end(), [](const LevelPermit& entry) {
        return entry.name.compare(DefaultLevelName(), Qt::CaseInsensitive) == 0;
    });
    LevelPermit first{DefaultLevelName(), 0};
    if (found != list.end()) {
        // The permission is copied before the erase, which invalidates the iterator.
        first.permit = found->permit;
        list.erase(found);
    }
    list.insert(list.begin(), first);
    return list;
}

// Levels decides content and order: entries for other names disappear and new names start with 0.
LevelPermitList ReconcileLevels(const LevelPermitList& list, const QStringList& levels)
{
    LevelPermitList result;
    result.reserve(size_t(levels.size()));
    for (const QString& level : levels)
        result.push_back({level, LevelPermission(list, level)});
    return result;
}

// Letter case counts here, and 0 can mean either a stored 0 or no entry.
int LevelPermission(const LevelPermitList& list, const QString& level)
{
    for (const LevelPermit& entry : list) {
        if (entry.name == level)
            return entry.permit;
    }
    return 0;
}

// Numbers the levels by position, as WritePermissionText does, so both must be given the same
// order. Each line ends with a line break, including the last.
QString StaticUserValues(const QStringList& levels)
{
    QString text;
    auto line = [&text](int id, const QString& name) {
        text += Quoted(QString::number(id)) + u',' + Quoted(name) + QStringLiteral("\r\n");
    };
    line(AnonymousLevelId, AnonymousLevelName());
    line(AdministratorLevelId, AdministratorLevelName());
    for (qsizetype i = 0; i < levels.size(); ++i)
        line(int(i), levels.at(i));
    return text;
}

namespace
{

QString ExistsText(const QString& name)
{
    return QStringLiteral("User level \"%1\" already exists.").arg(name);
}

// Others must not contain the level being edited, or its own name would count as taken.
QString AlreadyUsed(const QString& name, const QStringList& others)
{
    for (const QString& other : others) {
        if (name.compare(other, Qt::CaseInsensitive) == 0 ||
            name.compare(AdministratorLevelName(), Qt::CaseInsensitive) == 0)
            return ExistsText(name);
    }
    return {};
}

} // namespace

QString UserLevelNameError(const QString& name, const QStringList& others, bool checkExist)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Description is blank.");
    // Comma and semicolon separate parts and entries in the permission text.
    if (name.contains(u',') || name.contains(u';'))
        return QStringLiteral("Please use alphanumeric characters only.");
    return checkExist ? AlreadyUsed(trimmed, others) : QString();
}

QString RenameLevelError(const QString& name, const QStringList& others)
{
    if (name.contains(u',') || name.contains(u';') || name.contains(u'"'))
        return QStringLiteral("Please use alphanumeric characters only.");
    // Tested on its own so that the name is refused even when others is empty.
    if (name.compare(AdministratorLevelName(), Qt::CaseInsensitive) == 0)
        return ExistsText(name);
    return AlreadyUsed(name, others);
}

namespace
{

bool IsIdTextType(int type)
{
    static const QSet<int> types{8, 72, 129, 130, 200, 201, 202, 203};
    return types.contains(type);
}

bool IsIdNumericType(int type)
{
    static const QSet<int> types{2, 3, 4, 5, 6, 14, 16, 17, 18, 19, 20, 21, 131, 139};
    return types.contains(type);
}

} // namespace

// Codes 3 and 131 match, 3 and 200 do not. A code in neither set matches nothing, not even itself:
// 7 with 7 gives false.
bool UserIdTypesMatch(int userIdType, int parentType)
{
    return (IsIdTextType(userIdType) && IsIdTextType(parentType)) ||
           (IsIdNumericType(userIdType) && IsIdNumericType(parentType));
}

QString UserIdTypeMismatchText(const QString& userIdType, const QString& parentType)
{
    // Both texts go in with one arg call, so a percent sign in the first cannot be taken for the
    // second placeholder.
    return QStringLiteral("Data types not matching. The data type of User ID field is %1 but "
                          "that of Parent User ID field\r\nis %2. Please make sure they are both "
                          "string or both numeric.")
        .arg(userIdType, parentType);
}

} // namespace brimvale::configuration
