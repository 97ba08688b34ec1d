// The menu editor's rules without a window: the tree over the table's rows, the moves and
// indents with their renumbering, new items, ids, the command states, and the table's way to
// and from the engine.

#include "appearance/MenuRules.h"
#include "engine/BVP.h"

#include <gtest/gtest.h>

using namespace brimvale::appearance;

namespace
{

struct Spec {
    qint64 id;
    qint64 parent;
    qint64 order;
    bool show = true;
    bool customUrl = true;
};

// Rows keep the ids given here, and their place in the list becomes the table order, which decides
// between siblings of equal order.
MenuTable tableOf(std::initializer_list<Spec> specs)
{
    MenuTable table;
    for (const Spec& s : specs) {
        MenuRow row;
        row.Id = s.id;
        row.ParentId = s.parent;
        row.DisplayOrder = s.order;
        row.Show = s.show;
        row.CustomUrl = s.customUrl;
        row.Text = QStringLiteral("Item %1").arg(s.id);
        table.AppendLoaded(row);
    }
    return table;
}

// "1(2,3(4)),5": ids in tree order, children in brackets.
std::string outline(const MenuTree& tree, qint64 parent = -1)
{
    std::string out;
    // The recursion ends even for rows whose parents form a loop, because the tree has cut the
    // loop by then.
    for (const qint64 id : tree.Children(parent)) {
        if (!out.empty())
            out += ',';
        out += std::to_string(id);
        if (!tree.Children(id).empty())
            out += '(' + outline(tree, id) + ')';
    }
    return out;
}

//  1
//    2
//    3
//      4
//  5
//  6
MenuTable sample()
{
    return tableOf(
        {{1, -1, 100}, {2, 1, 100}, {3, 1, 200}, {4, 3, 100}, {5, -1, 200}, {6, -1, 300}});
}

} // namespace

TEST(MenuRules, MovesAndIndentsFollowTheTreeAndSurviveRenumbering)
{
    using Move = bool (MenuTree::*)(qint64);
    struct Case {
        const char* name;
        Move move;
        qint64 focused;
        // False means the item has no step left in that direction; the outline then has to stay as
        // it was.
        bool moves;
        const char* after;
    };
    // Up and down follow the lines as shown. Up from 5 enters the subtree above and lands beside
    // 4, the line just over it. Down from 4 goes to the top level behind 1, since 3 is itself the
    // last child of 1; moving 4 out one level puts it only behind 3, still under 1. Moving in
    // makes the item the last child of its previous sibling.
    const Case cases[] = {
        {"up: a first child leaves its parent", &MenuTree::MoveUp, 2, true, "2,1(3(4)),5,6"},
        {"up: before the previous sibling", &MenuTree::MoveUp, 3, true, "1(3(4),2),5,6"},
        {"up: into the subtree above", &MenuTree::MoveUp, 5, true, "1(2,3(4,5)),6"},
        {"up: the first item stays", &MenuTree::MoveUp, 1, false, "1(2,3(4)),5,6"},
        {"up: top-level siblings swap", &MenuTree::MoveUp, 6, true, "1(2,3(4)),6,5"},
        {"down: into a sibling with children", &MenuTree::MoveDown, 2, true, "1(3(2,4)),5,6"},
        {"down: the last child leaves", &MenuTree::MoveDown, 4, true, "1(2,3),4,5,6"},
        {"down: siblings swap", &MenuTree::MoveDown, 5, true, "1(2,3(4)),6,5"},
        {"down: a subtree moves whole", &MenuTree::MoveDown, 1, true, "5,1(2,3(4)),6"},
        {"down: the last item stays", &MenuTree::MoveDown, 6, false, "1(2,3(4)),5,6"},
        {"out: right after the parent", &MenuTree::MoveUpOneLevel, 4, true, "1(2,3,4),5,6"},
        {"out: to the top level", &MenuTree::MoveUpOneLevel, 2, true, "1(3(4)),2,5,6"},
        {"out: a top-level item stays", &MenuTree::MoveUpOneLevel, 5, false, "1(2,3(4)),5,6"},
        {"in: under the previous sibling", &MenuTree::MoveDownOneLevel, 3, true, "1(2(3(4))),5,6"},
        {"in: as the last child", &MenuTree::MoveDownOneLevel, 5, true, "1(2,3(4),5),6"},
        {"in: a first child stays", &MenuTree::MoveDownOneLevel, 2, false, "1(2,3(4)),5,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTable table = sample();
        MenuTree tree(table);
        EXPECT_EQ(outline(tree), "1(2,3(4)),5,6");
        EXPECT_EQ((tree.*c.move)(c.focused), c.moves);
        EXPECT_EQ(outline(tree), c.after);
        // The renumbered rows give the same tree back, with the group numbered 100, 200, ...
        RenumberSiblings(table, tree, c.focused);
        // A second tree built from the rows alone shows that the move is stored in parent and
        // order, not just in the first tree.
        EXPECT_EQ(outline(MenuTree(table)), c.after);
        const std::vector<qint64>& group = tree.Siblings(c.focused);
        for (size_t k = 0; k < group.size(); ++k) {
            // k counts from 0, so the second sibling gets (1 + 1) * 100 = 200.
            EXPECT_EQ(table.Find(group[k])->DisplayOrder, qint64(k + 1) * 100);
            EXPECT_EQ(table.Find(group[k])->ParentId, tree.Parent(c.focused));
        }
    }
}

TEST(MenuRules, NestingToleratesLostParentsLoopsAndTheFilter)
{
    struct Case {
        const char* name;
        MenuTable table;
        bool filter;
        const char* tree;
    };
    // A parent that does not exist leaves its child at the top, but a parent hidden by the filter
    // takes its children with it: 2 vanishes with 1 although its own Show is true. In the loop, 3
    // and 4 name each other; 3 becomes the top item and 4 stays under it.
    Case cases[] = {
        {"siblings by order, table order on a tie",
         tableOf({{1, -1, 300}, {2, -1, 100}, {3, 2, 0}, {4, 2, 0}}), false, "2(3,4),1"},
        {"a deleted parent leaves its child at the top", tableOf({{1, -1, 100}, {2, 99, 200}}),
         false, "1,2"},
        {"a row that is its own parent", tableOf({{1, 1, 100}}), false, "1"},
        {"a loop of parents is cut once", tableOf({{3, 4, 100}, {4, 3, 200}}), false, "3(4)"},
        {"the filter hides unchecked rows and what is under them",
         tableOf({{1, -1, 100, false}, {2, 1, 100}, {3, -1, 200}, {4, 3, 100, false}}), true, "3"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuTree tree = c.filter ? MenuTree(c.table, [](const MenuRow& r) { return r.Show; })
                                       : MenuTree(c.table);
        EXPECT_EQ(outline(tree), c.tree);
    }

    // Numbering the whole tree: depth, parent and order match what is shown.
    MenuTable table = tableOf({{1, -1, 700}, {2, 1, 5}, {3, 2, 9}, {4, 99, 1}, {5, 1, 2}});
    // Row 4 names the missing parent 99, so it counts as top level and its parent is written back
    // as -1. Its order 1 puts it before row 1 with 700, which gives them 100 and 200. Under 1,
    // order 2 puts row 5 before row 2 with order 5.
    SaveNodeLevels(table, MenuTree(table));
    struct Expect {
        qint64 id, level, parent, order;
    };
    for (const Expect& e : {Expect{4, 0, -1, 100}, Expect{1, 0, -1, 200}, Expect{5, 1, 1, 100},
                            Expect{2, 1, 1, 200}, Expect{3, 2, 2, 100}}) {
        const MenuRow* row = table.Find(e.id);
        EXPECT_EQ(row->Level, e.level) << e.id;
        EXPECT_EQ(row->ParentId, e.parent) << e.id;
        EXPECT_EQ(row->DisplayOrder, e.order) << e.id;
    }
}

TEST(MenuRules, NewItemsTakeFreshIdsUniqueCaptionsAndTheNextOrder)
{
    MenuTable table;
    MenuTree tree(table);
    const qint64 first = AddMenuItem(table, tree, std::nullopt, false, "Menu Item");
    const MenuRow& row = *table.Find(first);
    EXPECT_EQ(row.Id, 1);
    EXPECT_EQ(row.Text, "New Menu Item");
    EXPECT_EQ(row.DisplayOrder, 100);
    EXPECT_EQ(row.ParentId, -1);
    EXPECT_TRUE(row.Show);
    EXPECT_TRUE(row.CustomUrl);
    EXPECT_EQ(row.Anonymous, 8);
    EXPECT_TRUE(row.Url.isEmpty());

    // Taken without regard to case: the next number.
    table.Find(first)->Text = "NEW menu ITEM";
    // The new item is not a child, so it joins the group of the focused item, behind the one with
    // order 100.
    const qint64 second = AddMenuItem(table, tree, first, false, "Menu Item");
    EXPECT_EQ(table.Find(second)->Text, "New Menu Item (2)");
    EXPECT_EQ(table.Find(second)->DisplayOrder, 200);
    const qint64 third = AddMenuItem(table, tree, second, false, "Menu Item");
    EXPECT_EQ(table.Find(third)->Text, "New Menu Item (3)");
    const qint64 child = AddMenuItem(table, tree, first, true, "Menu Item");
    EXPECT_EQ(table.Find(child)->ParentId, first);
    EXPECT_EQ(table.Find(child)->DisplayOrder, 100);
    // AddMenuItem keeps the existing tree up to date, and a tree rebuilt from the rows has to
    // agree with it.
    EXPECT_EQ(outline(tree), "1(4),2,3");
    EXPECT_EQ(outline(MenuTree(table)), "1(4),2,3");

    // Every appended row takes the counter, and loaded ids raise it above them: it ends above
    // every id read. Emptying the table starts it again at 1.
    MenuTable loaded = tableOf({{7, -1, 100}, {3, -1, 200}});
    // The result is 9 and not 8: id 7 raises the counter to 8, and the second row uses up 8
    // although it keeps its id 3. NewId only reads the counter, so the next Append gets the same
    // 9.
    EXPECT_EQ(loaded.NewId(), 9);
    EXPECT_EQ(loaded.Append().Id, 9);
    loaded.Clear();
    EXPECT_EQ(loaded.NewId(), 1);
}

TEST(MenuRules, CommandStatesFollowTheFocusedItem)
{
    MenuTable table = tableOf({{1, -1, 100, true, false}, {2, 1, 100}, {3, -1, 200}});
    const MenuTree tree(table);
    const MenuCommandStates none = ComputeMenuCommands(table, tree, std::nullopt);
    EXPECT_TRUE(none.add);
    EXPECT_FALSE(none.addChild || none.remove || none.edit || none.moveUp || none.moveDown);

    const MenuCommandStates tableItem = ComputeMenuCommands(table, tree, 1);
    EXPECT_TRUE(tableItem.addChild && tableItem.edit && tableItem.moveDown);
    EXPECT_FALSE(tableItem.remove); // an item for a table cannot be deleted
    EXPECT_FALSE(tableItem.moveUp || tableItem.moveUpOneLevel || tableItem.moveDownOneLevel);

    const MenuCommandStates child = ComputeMenuCommands(table, tree, 2);
    // Even an only child can move both ways, because up and down lead out of its parent.
    EXPECT_TRUE(child.remove && child.moveUp && child.moveDown && child.moveUpOneLevel);
    // Moving in needs a previous sibling to go under, and item 2 has none.
    EXPECT_FALSE(child.moveDownOneLevel);

    const MenuCommandStates last = ComputeMenuCommands(table, tree, 3);
    EXPECT_TRUE(last.moveDownOneLevel && last.moveUp);
    EXPECT_FALSE(last.moveDown);
}

TEST(MenuRules, TitleShowsTheFileInBrackets)
{
    struct Case {
        const char* title;
        const char* file;
        bool shows;
    };
    // The file name has to stand in brackets and is compared without its folder and without regard
    // to case; both slash and backslash end a folder. An empty file name does not match, not even
    // empty brackets.
    for (const Case& c : {Case{"Tarnwick - [Sales.TQV]", "/home/u/sales.tqv", true},
                          Case{"Tarnwick - [sales.tqv]", "C:\\Reports\\Sales.tqv", true},
                          Case{"Tarnwick - sales.tqv", "/home/u/sales.tqv", false},
                          Case{"Tarnwick - [other.tqv]", "/home/u/sales.tqv", false},
                          Case{"Tarnwick - []", "", false}})
        EXPECT_EQ(TitleShowsFile(c.title, c.file), c.shows) << c.title;
}

TEST(MenuRules, TableItemsMirrorTheAnonymousPermissionOfTheirTable)
{
    BVP engine;
    engine.NewProject("shop");
    const BVPProjectPtr project = engine.Project();
    const BVPTablePtr orders = project->Database()->Tables()->Add("orders", "TABLE");
    // 0x31 has bit 8 off and other bits on, so a save that wrote a plain 0 or 8 would show up.
    orders->SetTblAnonymousPermission(0x31);
    project->AddMenu(1, "Orders", -1, false, {}, {}, 8, {}, "orders", false, 0, true, 100, {});
    project->AddMenu(2, "Gone", -1, false, {}, {}, 8, {}, "nosuch", false, 0, true, 200, {});
    project->AddMenu(3, "Own", -1, false, {}, {}, 0, {}, "own.asp", true, 0, true, 300, {});
    project->AddMenu(4, "Drop me", -1, false, {}, {}, 8, {}, "x.asp", true, 0, true, 400, {});

    MenuTable table;
    LoadMenuRows(table, *project);
    ASSERT_EQ(table.Rows().size(), 4u);
    EXPECT_EQ(table.NewId(), 5);
    // The table's setting wins over the item's: bit 8 is off, so is the check.
    EXPECT_EQ(table.Find(1)->Anonymous, 0);
    EXPECT_EQ(table.Find(2)->Anonymous, 0); // no such table
    EXPECT_EQ(table.Find(3)->Anonymous, 0); // a free link keeps its own

    table.Find(1)->Anonymous = 8;
    // Item 2 has no table to write to; saving has to pass over it without failing.
    table.Find(2)->Anonymous = 8;
    table.Remove(4);
    // Removing item 4 does not lower the counter, so this row becomes item 5 and does not reuse
    // the free id.
    MenuRow& added = table.Append();
    added.Text = "Added";
    SaveMenuRows(table, *project);
    EXPECT_EQ(orders->TblAnonymousPermission(), 0x39); // bit 8 on, the others unchanged
    EXPECT_FALSE(project->MenuExists(4));
    ASSERT_TRUE(project->MenuExists(5));
    EXPECT_EQ(project->Menu(project->MenuCount())->Text(), "Added");

    table.Find(1)->Anonymous = 0;
    SaveMenuRows(table, *project);
    // Clearing touches the same single bit: 0x39 without 8 is 0x31 again.
    EXPECT_EQ(orders->TblAnonymousPermission(), 0x31);
}
