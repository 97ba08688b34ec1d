#pragma once

#include "appearance/CodeBase.h"
#include "platform/TextRoutines.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brimvale::appearance
{

// The six texts under which the engine stores a piece of event or template code, in the order
// the engine takes them.
struct CodeKey {
    QString scriptType;
    QString codeType;
    QString name;
    QString id;
    QString table;
    QString field;

    bool operator==(const CodeKey&) const = default;
};

// The event language of a script type: "JavaScript" for "Client", "Template" for "Template"
// (both without regard to case), "VBScript" for every other.
QString EventLanguage(const QString& scriptType);

// The key of a tree entry: per-object entries (code type exactly "Table") carry the current
// object's name, every other entry an empty table; the field is always empty.
CodeKey EntryKey(const TCustomScript& entry, const QString& currentObject);
// The key of the global code of a script type.
CodeKey GlobalCodeKey(const QString& scriptType);

// The code store's white-space rules (blank, or the default code once white space is removed).
using platform::IsDefaultOrBlank;
using platform::WithoutWhiteSpace;

// Leading spaces to tabs, one tab per unit of tabWidth spaces, depth by depth after each line
// feed; the first line is never converted and conversion stops at the first depth with no
// occurrence.
QString SpacesToTabs(QString text, int tabWidth = 4);

// Object categories of the per-object groups: 1 table, 2 view, 3 custom view, 4 report,
// 5 custom file, 6 linked table; 0 for anything else.
int ObjectCategory(const QString& tblType, const QString& tblCustomType);
// Whether a sub-group of a per-object group applies to an object: reports take only the
// sub-groups with id "REPORT" (any case), custom files only those with id "custom" (exact),
// other reports none, every other object all but those two.
bool SubGroupApplies(const QString& tblType, const QString& tblCustomType, const QString& id);

// The global code after appending a piece: nullopt when the stored text already holds the
// trimmed piece; otherwise the stored text, a blank line when it was not empty, and the piece.
std::optional<QString> AppendedGlobalCode(const QString& stored, const QString& code);

// The completion items for the text left of the cursor: "{{{name}}}" for every name that
// begins with the text or with "z" and the text (both without regard to case), in order.
QStringList FieldPlaceholders(const QStringList& codeNames, const QString& typed);

} // namespace brimvale::appearance
