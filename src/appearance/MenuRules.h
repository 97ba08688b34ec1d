#pragma once

#include "engine/BVPFwd.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brimvale::appearance
{

// One row of the menu editor's table: an engine menu item, member by member.
struct MenuRow {
    qint64 Id = 0;
    qint64 ParentId = -1;
    QString Url;
    qint64 Level = 0;
    qint64 DisplayOrder = 0;
    bool Show = false;
    bool CustomUrl = true;
    QString Source;
    QString ExtUrl;
    qint64 Anonymous = 8;
    QString Security;
    QString Type;
    bool Group = false;
    QString Text;
    QString IconClass;
};

// The permission bit of the anonymous user that lists a table; the check "Allow Anonymous
// User" stores it or 0.
inline constexpr qint64 AnonymousListBit = 8;

// The menu editor's in-memory table. Every appended row takes the next id of the counter
// (NewId) and the new-row defaults; filling from the engine raises the counter above every
// id read, so ids handed to new items never collide with loaded ones.
class MenuTable
{
public:
    std::vector<MenuRow>& Rows() { return m_rows; }
    const std::vector<MenuRow>& Rows() const { return m_rows; }
    qint64 NewId() const { return m_newId; }
    // Deletes every row and sets the counter back to 1.
    void Clear();
    // Appends a row with the defaults (Id from the counter, CustomUrl true, Anonymous 8,
    // Group false) and returns it; the reference lives until the next append or removal.
    MenuRow& Append();
    // Appends a copy of `row` (its id kept) and raises the counter above its id.
    void AppendLoaded(const MenuRow& row);
    MenuRow* Find(qint64 id);
    const MenuRow* Find(qint64 id) const;
    bool Remove(qint64 id);

private:
    std::vector<MenuRow> m_rows;
    qint64 m_newId = 1;
};

// The tree the editor shows over the table's rows: children under their parent, siblings by
// DisplayOrder (table order on a tie). A row whose parent is not listed, or that lies on a loop
// of parents, stands at the top level. With a filter, only rows it keeps are listed, and only
// when their parent is listed too.
class MenuTree
{
public:
    MenuTree() = default;
    MenuTree(const MenuTable& table, const std::function<bool(const MenuRow&)>& filter = {});

    // Every listed id, depth first (parents before children, siblings in order).
    std::vector<qint64> Order() const;
    bool Contains(qint64 id) const;
    qint64 Parent(qint64 id) const; // -1 at the top level
    int Depth(qint64 id) const;
    const std::vector<qint64>& Children(qint64 id) const; // id -1: the top level
    const std::vector<qint64>& Siblings(qint64 id) const;
    std::optional<qint64> PreviousSibling(qint64 id) const;
    // The item just before `id` in tree order; the first item after it that is not below it.
    std::optional<qint64> Before(qint64 id) const;
    std::optional<qint64> NextNonDescendant(qint64 id) const;
    bool IsDescendant(qint64 id, qint64 ancestor) const;

    // Moves; false (nothing changed) when the move does not apply.
    bool MoveUp(qint64 id);
    bool MoveDown(qint64 id);
    bool MoveUpOneLevel(qint64 id);
    bool MoveDownOneLevel(qint64 id);
    // Puts the item at `index` among the children of `parent` (-1: the top level); false when
    // the parent is the item or lies below it.
    bool Place(qint64 id, qint64 parent, int index);
    // Adds a listed item (a new row) as the last child of `parent`.
    void Insert(qint64 id, qint64 parent);

private:
    std::vector<qint64>& childList(qint64 parent);
    void detach(qint64 id);

    struct Node {
        qint64 parent = -1;
        std::vector<qint64> children;
    };
    Node* node(qint64 id);
    const Node* node(qint64 id) const;

    std::vector<qint64> m_roots;
    std::map<qint64, Node> m_nodes;
};

// Numbers the siblings of `id` 100, 200, ... in tree order and gives them their parent's id.
void RenumberSiblings(MenuTable& table, const MenuTree& tree, qint64 id);
// Numbers the whole tree: Level = depth, ParentId = the parent's id (-1 at the top level),
// DisplayOrder = (index among siblings + 1) x 100, for every listed row.
void SaveNodeLevels(MenuTable& table, const MenuTree& tree);

// Which commands of the editor apply to the focused item.
struct MenuCommandStates {
    bool add = true;
    bool addChild = false;
    bool remove = false;
    bool edit = false;
    bool moveUpOneLevel = false;
    bool moveDownOneLevel = false;
    bool moveUp = false;
    bool moveDown = false;
};
MenuCommandStates ComputeMenuCommands(const MenuTable& table, const MenuTree& tree,
                                      std::optional<qint64> focused);

// The caption of a new item: "New " + description; when the table has rows and an item is
// focused, the first of it, it + " (2)", " (3)", ... that no row's caption equals without
// regard to case.
QString NewItemCaption(const MenuTable& table, const QString& description, bool focused);
// Adds an item ("Add": a sibling of the focused item; "Add Child": its last child): the
// caption, Show true, DisplayOrder = the largest order of the group it joins + 100, its
// parent. Returns its id.
qint64 AddMenuItem(MenuTable& table, MenuTree& tree, std::optional<qint64> focused, bool child,
                   const QString& description);

// The project's menu into the table (the table emptied first). A table item (no link of its
// own, not imported) takes its "Allow Anonymous User" from the table's permission: bit 8 of
// TblAnonymousPermission, 0 when the table is unknown.
void LoadMenuRows(MenuTable& table, const BVPProject& project);
// The engine's menu collection into the table as it stands (imported items too).
void ReloadMenuRows(MenuTable& table, const BVPMenus& menus);
// Writes the table back: engine items it no longer holds are deleted (from the last index
// down), the others updated or added by id, and each table item's anonymous check is mirrored
// into bit 8 of its table's TblAnonymousPermission.
void SaveMenuRows(const MenuTable& table, BVPProject& project);

// Whether a window title shows the file: "[" + its name without folder + "]", without regard
// to case.
bool TitleShowsFile(const QString& title, const QString& file);

} // namespace brimvale::appearance
