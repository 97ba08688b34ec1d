#pragma once

#include "configuration/DynamicUserLevels.h"
#include "configuration/TableEditorContext.h"
#include "platform/DbKinds.h"
#include "platform/gui/MessageService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace brimvale::configuration
{

class TfrmUserLevel;

// The fields a drop-down of the security editors offers, each with its ADO type code; the
// first entry is the empty choice.
struct SecurityFieldList {
    QStringList names;
    QList<int> types;
};

// Which fields of a table a security drop-down lists.
enum class SecurityFieldKind {
    All,              // every field
    UpdatableNumeric, // user level field
    UpdatableValue,   // e-mail and activated fields: updatable Boolean, text or numeric
    UpdatableMemo,    // profile field
};

// What the security page and the Advanced Security dialog use of the main window, besides the
// table editors' context (engine, bookmarks, object kinds, loaded objects, dialogs). Any member
// may be empty; the editors then do without.
struct SecurityContext {
    TableEditorContext tables;
    // The loaded objects in tree order with their kind codes (1 table .. 6 linked table).
    std::function<std::vector<std::pair<QString, int>>()> loadedObjects;
    // The fields of an object as the drop-downs list them.
    std::function<SecurityFieldList(const QString& table, SecurityFieldKind kind)> fields;
    // A warning the user may silence: nullopt when silenced, else the box's result (the flag
    // follows the box's "Don't show again").
    std::function<std::optional<int>(int id, MsgDlgType type, const QString& text)> askShowAgain;
    // The shared user-level dialog.
    std::function<TfrmUserLevel*()> userLevelDialog;
    // The mask that "Allow View All" stores (DefaultUserIDAllow of the general settings).
    std::function<int()> defaultUserIdAllow;
    std::function<void(const QString& topic)> openHelp;
    // Shows the ASP page's e-mail settings with the sender address focused.
    std::function<void()> showSenderEmail;
    // The kind of the project database (GetDbType).
    std::function<platform::TdbType()> databaseKind;
    // Create tables of the dynamic user levels, from the create-table dialog on.
    std::function<CreateTablesOutcome()> createUserLevelTables;
    // Writes rows into the project database's user level tables; empty on success, else why.
    std::function<QString(const std::vector<UserLevelWrite>& writes)> writeUserLevelRows;
    // The check-list dialog: the ticks after OK, nullopt after Cancel.
    std::function<std::optional<QList<bool>>(const QString& caption, const QStringList& items,
                                             const QList<bool>& ticks)>
        checkList;
    // The check-list dialog over entries that may hold group headers: the ticks in entry order
    // after OK (false for the headers), nullopt after Cancel.
    std::function<std::optional<QList<bool>>(const QString& caption,
                                             const std::vector<CheckListEntry>& entries)>
        checkEntries;
    // Before the report project file is changed: the developer agrees and the report product
    // does not hold the file open. False when the developer cancels.
    std::function<bool(const QString& file)> relatedFileGuard;
};

} // namespace brimvale::configuration
