/*
 * Holds the parts of a project: its own properties, the objects it creates at construction, and
 * lists of relationships, code entries and named settings. Menu calls are passed on to the menu
 * list, while the other lists are searched linearly here. The add methods refuse a key that is
 * already present, and list changes mark the project as changed through the shared state. The
 * append methods skip both the check and the mark.
 */
#include "engine/BVPProject.h"

#include "engine/BVPCode.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPDatabases.h"
#include "engine/BVPExtensions.h"
#include "engine/BVPFiles.h"
#include "engine/BVPHistoryItem.h"
#include "engine/BVPLanguage.h"
#include "engine/BVPMenu.h"
#include "engine/BVPMenus.h"
#include "engine/BVPRelationship.h"

#include <QObject>

#include <algorithm>

using brimvale::engine::LoadingScope;

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPProject.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPProject::Properties()
{
    static const brimvale::engine::PropertyTable table("BVPProject", definitions());
    return table;
}

// The state is copied to the base and to each part, because every one of them needs it; moving it
// into the base would hand null to the rest. Sharing one state means that a change in any part
// marks the same project.
BVPProject::BVPProject(std::shared_ptr<brimvale::engine::ProjectState> state,
                       std::shared_ptr<brimvale::engine::EngineShared> engine)
    : BVPObject(Properties(), state), m_engine(std::move(engine)),
      m_database(std::make_shared<BVPDatabase>(state)),
      m_linkDatabases(std::make_shared<BVPDatabases>(state)),
      m_menus(std::make_shared<BVPMenus>(state)),
      m_extensions(std::make_shared<BVPExtensions>(state)),
      m_files(std::make_shared<BVPFiles>(state)), m_language(std::make_shared<BVPLanguage>(state))
{
}

// The history belongs to the engine and not to the project. Positions count from 1: position 1
// reads history[0], and 0 or a position past the end gives null.
BVPHistoryItemPtr BVPProject::HistoryItem(int i) const
{
    if (i < 1 || i > HistoryCount())
        return nullptr;
    return m_engine->history[size_t(i - 1)];
}

// ---- Menu ------------------------------------------------------------------------------------

int BVPProject::MenuCount() const
{
    return m_menus->Count();
}

BVPMenuPtr BVPProject::Menu(int position) const
{
    return m_menus->ItemAt(position);
}

bool BVPProject::MenuExists(qint64 id) const
{
    return m_menus->Exists(id);
}

namespace
{

// Shared by AddMenu and UpdateMenu, so that both write the same set of values. The id is left out:
// it is the item's key and is set when the list creates the item.
void writeMenu(BVPMenu& m, const QString& text, qint64 parentId, bool group, const QString& source,
               const QString& extUrl, qint64 anonymous, const QString& security, const QString& url,
               bool customUrl, qint64 level, bool show, qint64 displayOrder,
               const QString& iconClass)
{
    m.SetText(text);
    m.SetParentId(parentId);
    m.SetGroup(group);
    m.SetSource(source);
    m.SetExtUrl(extUrl);
    m.SetAnonymous(anonymous);
    m.SetSecurity(security);
    m.SetUrl(url);
    m.SetCustomUrl(customUrl);
    m.SetLevel(level);
    m.SetShow(show);
    m.SetDisplayOrder(displayOrder);
    m.SetIconClass(iconClass);
}

} // namespace

// Gives false and writes nothing when the id is taken. The parent id is stored unchecked, so it
// may name an item that is added later.
bool BVPProject::AddMenu(qint64 id, const QString& text, qint64 parentId, bool group,
                         const QString& source, const QString& extUrl, qint64 anonymous,
                         const QString& security, const QString& url, bool customUrl, qint64 level,
                         bool show, qint64 displayOrder, const QString& iconClass)
{
    const BVPMenuPtr menu = m_menus->Add(id);
    if (!menu)
        return false;
    writeMenu(*menu, text, parentId, group, source, extUrl, anonymous, security, url, customUrl,
              level, show, displayOrder, iconClass);
    return true;
}

// Overwrites all values of the item. A caller that wants to keep some must pass the current ones,
// as the menu import does for parent, level and order.
bool BVPProject::UpdateMenu(qint64 id, const QString& text, qint64 parentId, bool group,
                            const QString& source, const QString& extUrl, qint64 anonymous,
                            const QString& security, const QString& url, bool customUrl,
                            qint64 level, bool show, qint64 displayOrder, const QString& iconClass)
{
    const BVPMenuPtr menu = m_menus->ItemById(id);
    if (!menu)
        return false;
    writeMenu(*menu, text, parentId, group, source, extUrl, anonymous, security, url, customUrl,
              level, show, displayOrder, iconClass);
    return true;
}

// Removes this one item; items below it stay in the list with their parent id unchanged. An
// unknown id does nothing.
void BVPProject::DeleteMenu(qint64 id)
{
    m_menus->Remove(id);
}

// ---- Relationships ---------------------------------------------------------------------------

BVPRelationshipPtr BVPProject::Relationship(int position) const
{
    if (position < 1 || position > RelationshipCount())
        return nullptr;
    return m_relationships[size_t(position - 1)];
}

// Both names must match exactly, letter case included, and their direction counts: Orders to
// Details is not Details to Orders.
BVPRelationshipPtr BVPProject::FindRelationship(const QString& masterTable,
                                                const QString& detailTable) const
{
    for (const BVPRelationshipPtr& r : m_relationships)
        if (r->MasterTable() == masterTable && r->DetailTable() == detailTable)
            return r;
    return nullptr;
}

// Refuses an empty name and a pair that exists, which keeps each pair unique among relationships
// added this way.
bool BVPProject::AddRelationship(const QString& masterTable, const QString& detailTable)
{
    if (masterTable.isEmpty() || detailTable.isEmpty() ||
        FindRelationship(masterTable, detailTable))
        return false;
    auto r = std::make_shared<BVPRelationship>(state());
    {
        // The starting values are set under the loading scope; the one change mark comes after the
        // relationship is in the list.
        LoadingScope quiet(*state());
        r->SetMasterTable(masterTable);
        r->SetDetailTable(detailTable);
        // After every number in use, so that the new one is shown last.
        int seq = RelationshipCount();
        // The count is only the starting value, since numbers may have gaps: with three
        // relationships numbered 1, 2 and 7 it starts at 3, rises to 7, and the new one gets 8.
        for (const BVPRelationshipPtr& other : m_relationships)
            seq = std::max(seq, int(other->Seq()));
        r->SetSeq(seq + 1);
    }
    m_relationships.push_back(r);
    touch();
    return true;
}

void BVPProject::DeleteRelationship(const QString& masterTable, const QString& detailTable)
{
    // The size is compared afterwards so that deleting an unknown pair leaves the project
    // unmodified.
    const auto before = m_relationships.size();
    std::erase_if(m_relationships, [&](const BVPRelationshipPtr& r) {
        return r->MasterTable() == masterTable && r->DetailTable() == detailTable;
    });
    if (m_relationships.size() != before)
        touch();
}

void BVPProject::ClearRelationships()
{
    if (m_relationships.empty())
        return;
    m_relationships.clear();
    touch();
}

// Takes the relationship as it is: no test for an existing pair, no new sequence number and no
// change mark.
void BVPProject::appendRelationship(BVPRelationshipPtr r)
{
    m_relationships.push_back(std::move(r));
}

// ---- Code ------------------------------------------------------------------------------------

int BVPProject::codeIndex(const QString& scriptType, const QString& codeType, const QString& name,
                          const QString& id, const QString& table, const QString& field) const
{
    // All six texts together form the key and are compared with letter case. An empty text is no
    // wildcard: it matches only an entry whose value is empty too.
    for (size_t i = 0; i < m_codes.size(); ++i) {
        const BVPCode& c = *m_codes[i];
        if (c.ScriptType() == scriptType && c.CodeType() == codeType && c.Name() == name &&
            c.Id() == id && c.TableName() == table && c.FieldName() == field)
            return int(i);
    }
    return -1;
}

bool BVPProject::CodeExists(const QString& scriptType, const QString& codeType, const QString& name,
                            const QString& id, const QString& table, const QString& field) const
{
    return codeIndex(scriptType, codeType, name, id, table, field) >= 0;
}

// Gives the shared entry itself, not a copy, or null when no entry has this key.
BVPCodePtr BVPProject::Code(const QString& scriptType, const QString& codeType, const QString& name,
                            const QString& id, const QString& table, const QString& field) const
{
    const int i = codeIndex(scriptType, codeType, name, id, table, field);
    return i < 0 ? nullptr : m_codes[size_t(i)];
}

// Creates an entry with nothing but its six key texts set; a caller can fetch it with Code() to
// fill in the rest. An existing key gives false and leaves that entry alone.
bool BVPProject::AddCode(const QString& scriptType, const QString& codeType, const QString& name,
                         const QString& id, const QString& table, const QString& field)
{
    if (codeIndex(scriptType, codeType, name, id, table, field) >= 0)
        return false;
    auto code = std::make_shared<BVPCode>(state());
    {
        LoadingScope quiet(*state());
        code->SetScriptType(scriptType);
        code->SetCodeType(codeType);
        code->SetName(name);
        code->SetId(id);
        code->SetTableName(table);
        code->SetFieldName(field);
    }
    m_codes.push_back(code);
    touch();
    return true;
}

void BVPProject::DeleteCode(const QString& scriptType, const QString& codeType, const QString& name,
                            const QString& id, const QString& table, const QString& field)
{
    const int i = codeIndex(scriptType, codeType, name, id, table, field);
    if (i < 0)
        return;
    // Erasing moves the later entries down by one, so an index from codeIndex must not be kept
    // across this call.
    m_codes.erase(m_codes.begin() + i);
    touch();
}

// Does not look for an equal key; if there were two, codeIndex would find the first.
void BVPProject::appendCode(BVPCodePtr code)
{
    m_codes.push_back(std::move(code));
}

// ---- Named settings --------------------------------------------------------------------------

int BVPProject::settingIndex(const QString& name) const
{
    // Names are compared without regard to letter case, so two spellings of one name mean the same
    // setting.
    for (size_t i = 0; i < m_settings.size(); ++i)
        if (m_settings[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// An unknown name gives an invalid QVariant; SetSetting stores no such value, treating it as a
// removal.
QVariant BVPProject::Setting(const QString& name) const
{
    const int i = settingIndex(name);
    return i < 0 ? QVariant() : m_settings[size_t(i)].second;
}

// Adds, replaces or removes a setting. Calls that change nothing return early, before the change
// mark at the end. A replaced setting keeps the spelling under which it was first stored.
void BVPProject::SetSetting(const QString& name, const QVariant& value)
{
    if (name.isEmpty())
        return;
    const int i = settingIndex(name);
    // An invalid or null value means removal, and removing a name that is not stored is no change.
    const bool unset = !value.isValid() || value.isNull();
    if (i < 0) {
        if (unset)
            return;
        m_settings.emplace_back(name, value);
    } else if (unset) {
        m_settings.erase(m_settings.begin() + i);
    } else {
        QVariant& current = m_settings[size_t(i)].second;
        // The type is compared as well because QVariant can find values of different number types
        // equal: the integer 1 replaced by the double 1.0 would otherwise be dropped as no change.
        if (current.metaType() == value.metaType() && current == value)
            return;
        current = value;
    }
    // "GenAll" is the flag of one Generate All run, set before it and cleared after it: it is
    // no change of the project's, and a saved project stays unmodified.
    if (name.compare(QLatin1String("GenAll"), Qt::CaseInsensitive) != 0)
        touch();
}
