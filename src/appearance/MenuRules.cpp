/*
 * Holds the menu editor's working copy of a project's menu: a flat table of rows, a tree of ids
 * built over it, and the transfer to and from the engine. LoadMenuRows or ReloadMenuRows fills the
 * table, a MenuTree is built from it, and the moves then change the tree alone. Rows learn their
 * new parent and order when RenumberSiblings or SaveNodeLevels copies them back, which has to
 * happen before SaveMenuRows for a move to reach the project. The tree keeps ids rather than row
 * pointers, so a growing table does not disturb it.
 */
#include "appearance/MenuRules.h"

#include "engine/BVP.h"

#include <algorithm>
#include <set>

namespace brimvale::appearance
{

// ---- Table -----------------------------------------------------------------------------------

void MenuTable::Clear()
{
    m_rows.clear();
    m_newId = 1;
}

MenuRow& MenuTable::Append()
{
    MenuRow row;
    row.Id = m_newId++;
    row.CustomUrl = true;
    row.Anonymous = AnonymousListBit;
    row.Group = false;
    m_rows.push_back(row);
    return m_rows.back();
}

void MenuTable::AppendLoaded(const MenuRow& row)
{
    Append() = row;
    // Append has already stepped the counter, so loading ids 5 and 3 after Clear leaves it at 6,
    // then 7. The max keeps a small id that follows a larger one from pulling it back.
    m_newId = std::max(m_newId, row.Id + 1);
}

// The first row with the id wins. The pointer goes into the vector, so an append or removal can
// leave it dangling.
MenuRow* MenuTable::Find(qint64 id)
{
    for (MenuRow& row : m_rows)
        if (row.Id == id)
            return &row;
    return nullptr;
}

const MenuRow* MenuTable::Find(qint64 id) const
{
    return const_cast<MenuTable*>(this)->Find(id);
}

// Rows below the removed one keep their ParentId; a tree built afterwards finds no such parent and
// puts them at the top level.
bool MenuTable::Remove(qint64 id)
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [id](const MenuRow& row) { return row.Id == id; });
    if (it == m_rows.end())
        return false;
    m_rows.erase(it);
    return true;
}

// ---- Tree ------------------------------------------------------------------------------------

MenuTree::MenuTree(const MenuTable& table, const std::function<bool(const MenuRow&)>& filter)
{
    // With a repeated id only the first row enters the tree. The row pointers are used within this
    // constructor only, while the table cannot grow.
    std::map<qint64, const MenuRow*> rows;
    std::vector<const MenuRow*> ordered;
    for (const MenuRow& row : table.Rows())
        if (rows.emplace(row.Id, &row).second)
            ordered.push_back(&row);
    // The parent among the rows (-1 when it has none); a loop of parents is cut at the first
    // row met twice, which then stands at the top level.
    std::map<qint64, qint64> parentOf;
    for (const MenuRow* row : ordered)
        parentOf[row->Id] =
            row->ParentId != row->Id && rows.count(row->ParentId) ? row->ParentId : -1;
    // The row whose walk runs into a repeat is the one cut loose. With rows 1 and 2 as each
    // other's parent, the walk from 1 goes 2, then 1 again, so 1 becomes a root; the walk from 2
    // then ends at 1 and 2 stays its child.
    for (const MenuRow* row : ordered) {
        std::set<qint64> seen{row->Id};
        for (qint64 p = parentOf[row->Id]; p != -1; p = parentOf[p]) {
            if (seen.count(p)) {
                parentOf[row->Id] = -1;
                break;
            }
            seen.insert(p);
        }
    }
    // Listed: the filter keeps the row and its parent is listed.
    std::map<qint64, bool> listed;
    // Remembers each answer, so the filter runs once per row at most. The recursion up the parents
    // ends only because the loops were cut above. A parent that is filtered out takes its whole
    // branch with it.
    std::function<bool(qint64)> isListed = [&](qint64 id) {
        if (const auto it = listed.find(id); it != listed.end())
            return it->second;
        const qint64 p = parentOf[id];
        const bool on = (!filter || filter(*rows[id])) && (p == -1 || isListed(p));
        listed[id] = on;
        return on;
    };
    std::vector<const MenuRow*> sorted;
    for (const MenuRow* row : ordered)
        if (isListed(row->Id))
            sorted.push_back(row);
    std::stable_sort(sorted.begin(), sorted.end(), [](const MenuRow* a, const MenuRow* b) {
        return a->DisplayOrder < b->DisplayOrder;
    });
    // Nodes for the listed rows are created first, so the next loop finds each parent's node in
    // place. Appending in sorted order is what puts every child list in DisplayOrder.
    for (const MenuRow* row : sorted)
        m_nodes[row->Id].parent = parentOf[row->Id];
    for (const MenuRow* row : sorted) {
        const qint64 p = parentOf[row->Id];
        (p == -1 ? m_roots : m_nodes[p].children).push_back(row->Id);
    }
}

MenuTree::Node* MenuTree::node(qint64 id)
{
    const auto it = m_nodes.find(id);
    return it == m_nodes.end() ? nullptr : &it->second;
}

const MenuTree::Node* MenuTree::node(qint64 id) const
{
    const auto it = m_nodes.find(id);
    return it == m_nodes.end() ? nullptr : &it->second;
}

// Relies on each id in a child list having a node; the walk follows it without a null check.
std::vector<qint64> MenuTree::Order() const
{
    std::vector<qint64> out;
    out.reserve(m_nodes.size());
    std::function<void(const std::vector<qint64>&)> walk = [&](const std::vector<qint64>& ids) {
        for (const qint64 id : ids) {
            out.push_back(id);
            walk(node(id)->children);
        }
    };
    walk(m_roots);
    return out;
}

bool MenuTree::Contains(qint64 id) const
{
    return node(id) != nullptr;
}

// An unknown id also gives -1, so a caller that must tell it from a top-level item asks Contains
// first.
qint64 MenuTree::Parent(qint64 id) const
{
    const Node* n = node(id);
    return n ? n->parent : -1;
}

int MenuTree::Depth(qint64 id) const
{
    int depth = 0;
    for (qint64 p = Parent(id); p != -1; p = Parent(p))
        ++depth;
    return depth;
}

// Returns the live list, not a copy: a move or insert changes it under the caller. The static
// empty list gives unknown ids something to refer to.
const std::vector<qint64>& MenuTree::Children(qint64 id) const
{
    static const std::vector<qint64> none;
    if (id == -1)
        return m_roots;
    const Node* n = node(id);
    return n ? n->children : none;
}

const std::vector<qint64>& MenuTree::Siblings(qint64 id) const
{
    return Children(Parent(id));
}

// The parent must be -1 or a listed id, since its node is used unchecked.
std::vector<qint64>& MenuTree::childList(qint64 parent)
{
    return parent == -1 ? m_roots : node(parent)->children;
}

std::optional<qint64> MenuTree::PreviousSibling(qint64 id) const
{
    if (!Contains(id))
        return std::nullopt;
    const std::vector<qint64>& list = Siblings(id);
    const auto it = std::find(list.begin(), list.end(), id);
    if (it == list.begin() || it == list.end())
        return std::nullopt;
    return *(it - 1);
}

// In depth-first order this is the parent for a first child; otherwise it is the previous sibling
// or the last item of that sibling's subtree.
std::optional<qint64> MenuTree::Before(qint64 id) const
{
    const std::vector<qint64> order = Order();
    const auto it = std::find(order.begin(), order.end(), id);
    if (it == order.begin() || it == order.end())
        return std::nullopt;
    return *(it - 1);
}

bool MenuTree::IsDescendant(qint64 id, qint64 ancestor) const
{
    for (qint64 p = Parent(id); p != -1; p = Parent(p))
        if (p == ancestor)
            return true;
    return false;
}

std::optional<qint64> MenuTree::NextNonDescendant(qint64 id) const
{
    const std::vector<qint64> order = Order();
    auto it = std::find(order.begin(), order.end(), id);
    if (it == order.end())
        return std::nullopt;
    for (++it; it != order.end(); ++it)
        if (!IsDescendant(*it, id))
            return *it;
    return std::nullopt;
}

// Takes the id out of its parent's list only. The node keeps its old parent value until the caller
// sets a new one, and its children stay attached, so a subtree moves as a whole.
void MenuTree::detach(qint64 id)
{
    std::vector<qint64>& list = childList(Parent(id));
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

bool MenuTree::Place(qint64 id, qint64 parent, int index)
{
    // All checks come before detach, so a refused move leaves the tree untouched. Placing an item
    // below itself would cut the branch off from the roots and make a loop.
    if (!Contains(id) ||
        (parent != -1 && (!Contains(parent) || parent == id || IsDescendant(parent, id))))
        return false;
    detach(id);
    std::vector<qint64>& list = childList(parent);
    // The index counts positions after the item has been taken out: with children A, B, C, placing
    // A at 1 gives B, A, C. Values out of range go to the nearest end.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, id);
    node(id)->parent = parent;
    return true;
}

// The id must be new to the tree, because nothing here removes an earlier entry from another list.
// An unlisted parent means the top level.
void MenuTree::Insert(qint64 id, qint64 parent)
{
    if (parent != -1 && !Contains(parent))
        parent = -1;
    m_nodes[id].parent = parent;
    childList(parent).push_back(id);
}

namespace
{

int indexIn(const std::vector<qint64>& list, qint64 id)
{
    return int(std::find(list.begin(), list.end(), id) - list.begin());
}

} // namespace

bool MenuTree::MoveUp(qint64 id)
{
    const std::optional<qint64> before = Before(id);
    if (!before)
        return false;
    const qint64 p = *before;
    // With A holding B, B holding C, and D after A at the top, moving D up finds C before it and
    // makes D the last child of B.
    if (Depth(id) < Depth(p)) {
        // Into the subtree above, at the depth of the item before it.
        const qint64 parent = Parent(p);
        return Place(id, parent, int(Children(parent).size()));
    }
    // Here the item before is the previous sibling or the parent. Going in front of a sibling
    // swaps the two; going in front of the parent lifts the item one level. The index of p is
    // looked up after detach, which may have shifted it.
    const qint64 parent = Parent(p);
    detach(id);
    node(id)->parent = parent;
    std::vector<qint64>& list = childList(parent);
    list.insert(list.begin() + indexIn(list, p), id);
    return true;
}

bool MenuTree::MoveDown(qint64 id)
{
    const std::optional<qint64> next = NextNonDescendant(id);
    if (!next)
        return false;
    const qint64 n = *next;
    // The item was last in its branch, so it leaves the branch and lands just before the next
    // item. With A holding B, then C, moving B down gives A, B, C at the top level.
    if (Depth(n) < Depth(id)) {
        const qint64 parent = Parent(n);
        detach(id);
        node(id)->parent = parent;
        std::vector<qint64>& list = childList(parent);
        list.insert(list.begin() + indexIn(list, n), id);
        return true;
    }
    // A next sibling with children is entered, not passed: the item becomes its first child.
    if (!Children(n).empty())
        return Place(id, n, 0);
    // The two swap.
    const qint64 parent = Parent(id);
    // The next item has the same depth and so the same parent. Moving it in front of this one
    // leaves this item's own subtree alone.
    detach(n);
    node(n)->parent = parent;
    std::vector<qint64>& list = childList(parent);
    list.insert(list.begin() + indexIn(list, id), n);
    return true;
}

bool MenuTree::MoveUpOneLevel(qint64 id)
{
    const qint64 parent = Parent(id);
    if (!Contains(id) || parent == -1)
        return false;
    const qint64 grand = Parent(parent);
    // Lands right after its former parent. The index stays right through Place because the item is
    // not in the grandparent's list yet.
    return Place(id, grand, indexIn(Children(grand), parent) + 1);
}

bool MenuTree::MoveDownOneLevel(qint64 id)
{
    const std::optional<qint64> previous = PreviousSibling(id);
    if (!previous)
        return false;
    return Place(id, *previous, int(Children(*previous).size()));
}

// ---- Numbering -------------------------------------------------------------------------------

void RenumberSiblings(MenuTable& table, const MenuTree& tree, qint64 id)
{
    if (!tree.Contains(id))
        return;
    const qint64 parent = tree.Parent(id);
    const std::vector<qint64>& siblings = tree.Children(parent);
    for (size_t k = 0; k < siblings.size(); ++k) {
        // An id without a row is skipped but still uses up its number. Level is left alone here;
        // SaveNodeLevels sets it.
        if (MenuRow* row = table.Find(siblings[k])) {
            row->DisplayOrder = qint64(k + 1) * 100;
            row->ParentId = parent;
        }
    }
}

void SaveNodeLevels(MenuTable& table, const MenuTree& tree)
{
    // Carries the depth down from 0 at the top level. Rows missing from the tree, such as filtered
    // ones, keep their old numbers.
    std::function<void(qint64, int)> walk = [&](qint64 parent, int depth) {
        const std::vector<qint64>& children = tree.Children(parent);
        for (size_t k = 0; k < children.size(); ++k) {
            if (MenuRow* row = table.Find(children[k])) {
                row->Level = depth;
                row->ParentId = parent;
                row->DisplayOrder = qint64(k + 1) * 100;
            }
            walk(children[k], depth + 1);
        }
    };
    walk(-1, 0);
}

MenuCommandStates ComputeMenuCommands(const MenuTable& table, const MenuTree& tree,
                                      std::optional<qint64> focused)
{
    MenuCommandStates s;
    if (!focused || !tree.Contains(*focused))
        return s;
    const qint64 id = *focused;
    const MenuRow* row = table.Find(id);
    s.addChild = true;
    s.edit = true;
    // Only items with CustomUrl set can be removed.
    s.remove = row && row->CustomUrl;
    s.moveUpOneLevel = tree.Parent(id) != -1;
    s.moveDownOneLevel = tree.PreviousSibling(id).has_value();
    s.moveUp = tree.Before(id).has_value();
    s.moveDown = tree.NextNonDescendant(id).has_value();
    return s;
}

QString NewItemCaption(const MenuTable& table, const QString& description, bool focused)
{
    const QString base = QStringLiteral("New ") + description;
    if (table.Rows().empty() || !focused)
        return base;
    const auto taken = [&](const QString& caption) {
        return std::any_of(table.Rows().begin(), table.Rows().end(), [&](const MenuRow& row) {
            return row.Text.compare(caption, Qt::CaseInsensitive) == 0;
        });
    };
    // Ends because the table is finite. If "New Menu Item" and "New Menu Item (2)" exist in
    // whatever case, the result ends in "(3)".
    QString caption = base;
    for (int n = 2; taken(caption); ++n)
        caption = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    return caption;
}

qint64 AddMenuItem(MenuTable& table, MenuTree& tree, std::optional<qint64> focused, bool child,
                   const QString& description)
{
    const bool hasFocus = focused && tree.Contains(*focused);
    qint64 parent = -1;
    if (child)
        parent = hasFocus ? *focused : -1;
    else if (hasFocus)
        parent = tree.Parent(*focused);
    const QString caption = NewItemCaption(table, description, hasFocus);
    // Starting from 0 gives the first item of an empty group 100; a group with 100 and 200 gives
    // 300, matching the last place Insert takes.
    qint64 order = 0;
    for (const qint64 id : tree.Children(parent))
        if (const MenuRow* row = table.Find(id))
            order = std::max(order, row->DisplayOrder);
    MenuRow& row = table.Append();
    row.Text = caption;
    row.Show = true;
    row.DisplayOrder = order + 100;
    row.ParentId = parent;
    // A placeholder even for a child; SaveNodeLevels writes the real depth.
    row.Level = 0;
    const qint64 id = row.Id;
    tree.Insert(id, parent);
    return id;
}

// ---- Engine ----------------------------------------------------------------------------------

namespace
{

MenuRow rowOf(const BVPMenu& m)
{
    MenuRow row;
    row.Id = m.Id();
    row.Text = m.Text();
    row.ParentId = m.ParentId();
    row.Url = m.Url();
    row.CustomUrl = m.CustomUrl();
    row.Level = m.Level();
    row.Show = m.Show();
    row.DisplayOrder = m.DisplayOrder();
    row.ExtUrl = m.ExtUrl();
    row.Source = m.Source();
    row.Security = m.Security();
    row.Anonymous = m.Anonymous();
    row.Group = m.Group();
    row.IconClass = m.IconClass();
    return row;
}

bool isTableItem(const MenuRow& row)
{
    return !row.CustomUrl && row.Source.isEmpty();
}

BVPTablePtr tableOf(const BVPProject& project, const QString& name)
{
    const BVPDatabasePtr db = project.Database();
    return db ? db->Tables()->Find(name) : nullptr;
}

} // namespace

void LoadMenuRows(MenuTable& table, const BVPProject& project)
{
    table.Clear();
    for (int i = 1; i <= project.MenuCount(); ++i) {
        const BVPMenuPtr menu = project.Menu(i);
        if (!menu)
            continue;
        MenuRow row = rowOf(*menu);
        // For a table item the table's permission replaces the value held by the menu item,
        // keeping just the list bit: a mask of 9 gives 8, a mask of 1 gives 0.
        if (isTableItem(row)) {
            const BVPTablePtr t = tableOf(project, row.Url);
            row.Anonymous = t ? (t->TblAnonymousPermission() & AnonymousListBit) : 0;
        }
        table.AppendLoaded(row);
    }
}

void ReloadMenuRows(MenuTable& table, const BVPMenus& menus)
{
    table.Clear();
    for (int i = 1; i <= menus.Count(); ++i)
        if (const BVPMenuPtr menu = menus.ItemAt(i))
            table.AppendLoaded(rowOf(*menu));
}

void SaveMenuRows(const MenuTable& table, BVPProject& project)
{
    std::set<qint64> ids;
    for (const MenuRow& row : table.Rows())
        ids.insert(row.Id);
    // Counts down so that a deletion does not shift the indexes still to be visited.
    for (int i = project.MenuCount(); i >= 1; --i)
        if (const BVPMenuPtr menu = project.Menu(i); menu && !ids.count(menu->Id()))
            project.DeleteMenu(menu->Id());
    for (const MenuRow& row : table.Rows()) {
        if (project.MenuExists(row.Id))
            project.UpdateMenu(row.Id, row.Text, row.ParentId, row.Group, row.Source, row.ExtUrl,
                               row.Anonymous, row.Security, row.Url, row.CustomUrl, row.Level,
                               row.Show, row.DisplayOrder, row.IconClass);
        else
            project.AddMenu(row.Id, row.Text, row.ParentId, row.Group, row.Source, row.ExtUrl,
                            row.Anonymous, row.Security, row.Url, row.CustomUrl, row.Level,
                            row.Show, row.DisplayOrder, row.IconClass);
        if (!isTableItem(row))
            continue;
        if (const BVPTablePtr t = tableOf(project, row.Url)) {
            // Changes the list bit alone and keeps the table's other permissions: 1 becomes 9 when
            // checked, and 9 becomes 1 when not.
            const qint64 mask = t->TblAnonymousPermission();
            t->SetTblAnonymousPermission(row.Anonymous == AnonymousListBit
                                             ? (mask | AnonymousListBit)
                                             : (mask & ~AnonymousListBit));
        }
    }
}

bool TitleShowsFile(const QString& title, const QString& file)
{
    // Both slash styles are accepted: "C:\Work\shop.tqv" matches a title containing "[SHOP.TQV]".
    // A path ending in a slash has no name and matches nothing.
    QString name = file;
    name.replace('\\', '/');
    name = name.section('/', -1);
    return !name.isEmpty() &&
           title.contains(QLatin1Char('[') + name + QLatin1Char(']'), Qt::CaseInsensitive);
}

} // namespace brimvale::appearance
