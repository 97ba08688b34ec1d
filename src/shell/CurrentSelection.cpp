/*
 * Finds the engine's current table and field by name, and keeps a stack of bookmarks so that code
 * which moves that selection can put it back. Engine objects are not held between calls: a lookup
 * starts from m_engine and goes through project, database and tables, giving null at a missing
 * step. GetFld fills the drop-down lists under a BookmarkGuard, and its variants differ just in
 * the check function they pass. The key-field functions edit a table's comma text, and the last
 * three queries decide which objects count as loaded.
 */
#include "shell/CurrentSelection.h"

#include "engine/BVP.h"
#include "platform/CommaText.h"
#include "shell/ObjectKindList.h"

#include <algorithm>

namespace brimvale::shell
{

namespace
{

// A setting read as a Boolean: false when empty or when it is no Boolean.
bool SettingAsBool(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    default:
        break;
    }
    // Other types are read as text, so a string setting works too: " TRUE " and "2" give true,
    // while "0", "yes" and "1.5" give false, the last because toLongLong takes whole numbers.
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok && number != 0;
}

} // namespace

CurrentSelection::CurrentSelection(EngineSource engine, const ObjectKindList& objects)
    : m_engine(std::move(engine)), m_objects(objects)
{
}

BVPDatabasePtr CurrentSelection::Database() const
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    if (!engine || engine->DatabaseCount() <= 0)
        return nullptr;
    const BVPProjectPtr project = engine->Project();
    return project ? project->Database() : nullptr;
}

BVPTablePtr CurrentSelection::GetCurrentTable() const
{
    const BVPDatabasePtr database = Database();
    if (!database || !database->Tables())
        return nullptr;
    const QString name = database->Tables()->CurrentName();
    if (name.isEmpty())
        return nullptr;
    return database->Table(name);
}

BVPFieldPtr CurrentSelection::GetCurrentField() const
{
    const BVPTablePtr table = GetCurrentTable();
    if (!table || !table->Fields())
        return nullptr;
    const QString name = table->Fields()->CurrentName();
    if (name.isEmpty())
        return nullptr;
    return table->Fields()->Item(name);
}

void CurrentSelection::SetBookmark()
{
    Bookmark bookmark;
    if (const BVPTablePtr table = GetCurrentTable()) {
        bookmark.recorded = true;
        bookmark.table = table->TblName();
        if (const BVPFieldPtr field = GetCurrentField())
            bookmark.field = field->FldName();
    }
    // An entry is pushed even without a current table, so that a GotoBookmark pops the entry of
    // its own SetBookmark and nested pairs stay matched.
    m_bookmarks.push_back(std::move(bookmark));
}

void CurrentSelection::GotoBookmark()
{
    if (!m_bookmarks.empty())
        RestoreTo(BookmarkDepth() - 1);
}

void CurrentSelection::RestoreTo(int depth)
{
    if (depth < 0 || depth >= BookmarkDepth())
        return;
    // Copied out first, because resize destroys the entry. With three bookmarks, RestoreTo(1)
    // takes the second, leaves one on the stack and then restores; the stack is already cut back
    // should Restore throw.
    const Bookmark bookmark = m_bookmarks[size_t(depth)];
    m_bookmarks.resize(size_t(depth));
    Restore(bookmark);
}

void CurrentSelection::Restore(const Bookmark& bookmark)
{
    if (!bookmark.recorded || bookmark.table.isEmpty())
        return;
    const BVPDatabasePtr database = Database();
    if (!database || !database->Tables())
        return;
    // A table that is gone since it was recorded leaves the selection as it is now.
    if (!database->Tables()->Select(bookmark.table) || bookmark.field.isEmpty())
        return;
    // The field goes second because it is looked up in the table that Select has just made
    // current.
    if (const BVPTablePtr table = database->Tables()->Current(); table && table->Fields())
        table->Fields()->Select(bookmark.field);
}

// m_depth is read before SetBookmark pushes, so it is the index of the guard's own entry: with two
// bookmarks on the stack it is 2, and the new one lands at index 2. If that entry has been popped
// by the time the destructor runs, RestoreTo finds the depth out of range and does nothing.
CurrentSelection::BookmarkGuard::BookmarkGuard(CurrentSelection& selection)
    : m_selection(selection), m_depth(selection.BookmarkDepth())
{
    m_selection.SetBookmark();
}

CurrentSelection::BookmarkGuard::~BookmarkGuard()
{
    try {
        m_selection.RestoreTo(m_depth);
    } catch (...) {
        // Restoring runs during unwinding too; it must never throw out of here.
    }
}

void CurrentSelection::GetFld(const QString& tableName, FieldNameList& list,
                              const TCheckFieldFunc& func)
{
    // Taken before another table is looked up, so that func gets the field that was current when
    // the call began.
    const BVPFieldPtr currentField = GetCurrentField();
    list.clear();
    list.append(QString(), 0);
    if (tableName.isEmpty() || !Database() || !m_objects.Contains(tableName))
        return;
    const BookmarkGuard bookmark(*this);
    const BVPDatabasePtr database = Database();
    const BVPTablePtr table = database ? database->Table(tableName) : nullptr;
    if (!table || !table->Fields())
        return;
    const BVPFieldsPtr fields = table->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
        const BVPFieldPtr field = fields->Item(i);
        // A null item is skipped before func sees it, so a check function gets a real candidate;
        // currentField may still be null.
        if (field && (!func || func(field, currentField)))
            list.append(field->FldName(), int(field->FldType()));
    }
}

void CurrentSelection::GetFld2(const QString& tableName, FieldNameList& list)
{
    GetFld(tableName, list, IsTableLookupField);
}

void CurrentSelection::GetFld3(const QString& tableName, FieldNameList& list, bool needUpdatable)
{
    GetFld(tableName, list, needUpdatable ? IsUpdatableNumericField : IsNumericField);
}

void CurrentSelection::GetFld4(const QString& tableName, FieldNameList& list)
{
    GetFld(tableName, list, IsUpdatableBoolTextNumericField);
}

void CurrentSelection::GetFld5(const QString& tableName, FieldNameList& list)
{
    GetFld(tableName, list, IsRegistrationField);
}

void CurrentSelection::GetFld6(const QString& tableName, FieldNameList& list)
{
    GetFld(tableName, list, IsUpdatableMemoField);
}

void CurrentSelection::GetLnkFld(const QString& tableName, FieldNameList& list)
{
    GetFld(tableName, list, IsLinkableField);
}

void CurrentSelection::AddKeyField(const BVPTablePtr& table, const QString& fieldName)
{
    if (!table || fieldName.isEmpty())
        return;
    // A list of ID and Name takes City as its third item, but is not written back for "name",
    // which matches Name.
    QStringList items = platform::ParseCommaText(table->TblKeyFields());
    if (items.contains(fieldName, Qt::CaseInsensitive))
        return;
    items << fieldName;
    table->SetTblKeyFields(platform::FormatCommaText(items));
}

void CurrentSelection::RemoveKeyField(const BVPTablePtr& table, const QString& fieldName)
{
    if (!table || fieldName.isEmpty())
        return;
    QStringList items = platform::ParseCommaText(table->TblKeyFields());
    const auto found = std::find_if(items.begin(), items.end(), [&](const QString& item) {
        return item.compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    if (found == items.end())
        return;
    items.erase(found);
    table->SetTblKeyFields(platform::FormatCommaText(items));
}

bool CurrentSelection::HasKeyField(const BVPTablePtr& table)
{
    return table && !table->TblKeyFields().isEmpty();
}

bool CurrentSelection::IsShowLoadedTablesOnly() const
{
    const BVPPtr engine = m_engine ? m_engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project || !project->LoadTablesDynamically())
        return false;
    // A non-null project implies a non-null engine, so engine needs no check of its own here.
    return SettingAsBool(engine->GetSetting(QStringLiteral("ShowLoadedTablesOnly")));
}

bool CurrentSelection::IsLoaded(const QString& tableName) const
{
    if (!IsShowLoadedTablesOnly())
        return true;
    const BVPDatabasePtr database = Database();
    return database && database->TableLoaded(tableName);
}

QString CurrentSelection::LoadedTables() const
{
    QString result;
    // Read once, so that with the filter off no name needs a lookup; with it on, IsLoaded asks the
    // engine again for each name. Two shown names A and B give A, CR LF, B, CR LF, and an empty
    // list gives an empty string.
    const bool all = !IsShowLoadedTablesOnly();
    for (int i = 0; i < m_objects.Count(); ++i) {
        const QString& name = m_objects.NameAt(i);
        if (all || IsLoaded(name))
            result += name + QLatin1String("\r\n");
    }
    return result;
}

} // namespace brimvale::shell
