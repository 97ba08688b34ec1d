#pragma once

#include <QString>

#include <vector>

namespace brimvale::appearance
{

// The kinds of event code a repository item can be for, by the event tree's selection.
enum TCodeKind { ckServer = 0, ckClient = 1, ckTemplate = 2 };

// "Server", "Client" or "Template"; "Server" for any other number.
QString CodeKindText(int kind);
// The kind of an event language: 1 for "JavaScript", 2 for "Template" (without regard to case),
// 0 for every other.
int CodeKindOfLanguage(const QString& eventLanguage);

// One row of the repository list, as read from an item file.
struct CodeRepositoryItem {
    QString Name;
    QString Version;
    QString Type;
    QString Author;
    QString Description; // trimmed
    QString File;        // the file's name without folder
    bool Enabled = false;
    int ID = 0;
    QString Code;
    QString GlobalCode;
};

// The items of the folder's "*.xml" files whose root is "hv-code" and whose "for" equals the
// kind's text without regard to case, in the order the folder lists them, numbered from 0.
// Files that cannot be read or parsed, and foreign ones, are left out without a message; a
// missing folder gives no items.
std::vector<CodeRepositoryItem> LoadCodeItems(const QString& folder, int kind);

// Whether an item's global code gets its tab: it is not blank.
bool HasGlobalCode(const QString& globalCode);

} // namespace brimvale::appearance
