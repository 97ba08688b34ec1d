#pragma once

#include "engine/BVPFwd.h"
#include "shell/FieldTypeSets.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace brimvale::shell
{

class ObjectKindList;

// The field names a field list offers, each line with the field's ADO type code (FldType);
// the first line is always the empty choice (type 0).
struct FieldNameList {
    QStringList names;
    QList<int> types;

    void clear()
    {
        names.clear();
        types.clear();
    }
    void append(const QString& name, int type)
    {
        names << name;
        types << type;
    }
    int count() const { return int(names.size()); }
};

// The bridge between the user's selection and the engine: the engine's current table and
// field, the bookmarks that record and restore them, the field lists of the editors' drop-down
// boxes, a table's key-field list and the "Show Loaded Tables Only" queries.
//
// Works without engine, project or database: every call is then safe and gives nothing.
class CurrentSelection
{
public:
    using EngineSource = std::function<BVPPtr()>;

    // engine: gives the engine (may give null); objects: the object tree's list of objects.
    CurrentSelection(EngineSource engine, const ObjectKindList& objects);

    // The engine's current table (made current again by name); null when there is none.
    BVPTablePtr GetCurrentTable() const;
    // The current field of the current table; null when there is none.
    BVPFieldPtr GetCurrentField() const;

    // Records the current table and field. Every SetBookmark is followed by one GotoBookmark,
    // which restores what that SetBookmark recorded; with no current table it records that
    // there was none, and its GotoBookmark changes nothing. Restoring a table or field that
    // no longer exists changes nothing and throws nothing.
    void SetBookmark();
    void GotoBookmark();
    // How many bookmarks are recorded and not yet restored.
    int BookmarkDepth() const { return int(m_bookmarks.size()); }

    // SetBookmark for the lifetime of a scope: the destructor restores exactly what the
    // constructor recorded (also during unwinding, and when code in between left bookmarks
    // of its own unrestored: those are dropped).
    class BookmarkGuard
    {
    public:
        explicit BookmarkGuard(CurrentSelection& selection);
        ~BookmarkGuard();
        BookmarkGuard(const BookmarkGuard&) = delete;
        BookmarkGuard& operator=(const BookmarkGuard&) = delete;

    private:
        CurrentSelection& m_selection;
        int m_depth;
    };

    // Fills `list` with the empty line and then, in engine order, the fields of the named
    // object that `func` accepts (all fields without func). Only the empty line when the name
    // is empty, there is no database, or the object list does not hold the name (ignoring
    // letter case). The selection is as it was afterwards.
    void GetFld(const QString& tableName, FieldNameList& list, const TCheckFieldFunc& func = {});
    // Table lookup fields (IsTableLookupField).
    void GetFld2(const QString& tableName, FieldNameList& list);
    // Numeric fields, only updatable ones when needUpdatable (IsNumericField,
    // IsUpdatableNumericField).
    void GetFld3(const QString& tableName, FieldNameList& list, bool needUpdatable);
    // Updatable Boolean, text and numeric fields (IsUpdatableBoolTextNumericField).
    void GetFld4(const QString& tableName, FieldNameList& list);
    // Registration fields (IsRegistrationField).
    void GetFld5(const QString& tableName, FieldNameList& list);
    // Updatable memo fields (IsUpdatableMemoField).
    void GetFld6(const QString& tableName, FieldNameList& list);
    // Fields that can be linked (IsLinkableField).
    void GetLnkFld(const QString& tableName, FieldNameList& list);

    // The table's key-field list (TblKeyFields, comma text). AddKeyField appends a name the
    // list does not hold (ignoring letter case); RemoveKeyField removes the first item equal to
    // the name (ignoring letter case). The list is written back only when it changed; nothing
    // happens for a null table or an empty name.
    static void AddKeyField(const BVPTablePtr& table, const QString& fieldName);
    static void RemoveKeyField(const BVPTablePtr& table, const QString& fieldName);
    // Whether the table has a key-field list (a non-empty TblKeyFields).
    static bool HasKeyField(const BVPTablePtr& table);
    static bool IsPrimaryKey(const BVPFieldPtr& field) { return shell::IsPrimaryKey(field); }

    // Whether only loaded objects are shown: the project loads tables dynamically and the
    // engine setting "ShowLoadedTablesOnly" reads as true.
    bool IsShowLoadedTablesOnly() const;
    // True unless only loaded objects are shown; then whether the object's fields are loaded.
    bool IsLoaded(const QString& tableName) const;
    // The names of the object list, in its order, for which IsLoaded holds, each followed by
    // CR LF.
    QString LoadedTables() const;

private:
    struct Bookmark {
        bool recorded = false; // false: there was no current table
        QString table;
        QString field;
    };

    BVPDatabasePtr Database() const; // null without engine, project or database
    void Restore(const Bookmark& bookmark);
    void RestoreTo(int depth); // restores the bookmark at `depth`, dropping those above it

    EngineSource m_engine;
    const ObjectKindList& m_objects;
    std::vector<Bookmark> m_bookmarks;
};

} // namespace brimvale::shell
