/*
 * Finds tree items by their first-column text, ignoring letter case. Both item lookups go through
 * findChild, which scans one level in order and never descends, so the first of several equal
 * names wins. The row lookup walks the top two levels itself, counting rows as it goes.
 */
#include "platform/gui/TreeSearch.h"

#include <QTreeWidget>

namespace brimvale::platform
{

namespace
{

QTreeWidgetItem* findChild(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name)
{
    if (!tree)
        return nullptr;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (item->text(0).compare(name, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem* FindTreeNodeByText(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name,
                                    bool select)
{
    QTreeWidgetItem* item = findChild(tree, parent, name);
    if (item && select) {
        // Whether setCurrentItem also selects depends on the tree's selection mode, so the
        // selection is set explicitly.
        tree->setCurrentItem(item);
        item->setSelected(true);
    }
    return item;
}

QTreeWidgetItem* FindTreeListNode(QTreeWidget* grid, const QString& name, QTreeWidgetItem* parent)
{
    return findChild(grid, parent, name);
}

int FindTreeListNodeIndex(QTreeWidget* grid, const QString& name)
{
    if (!grid)
        return -1;
    int row = 0;
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = grid->topLevelItem(i);
        ++row; // the group row itself
        // With two groups of two children, the groups are rows 0 and 3 and the second group's
        // first child is row 4.
        for (int j = 0; j < group->childCount(); ++j, ++row) {
            if (group->child(j)->text(0).compare(name, Qt::CaseInsensitive) == 0)
                return row;
        }
    }
    return -1;
}

} // namespace brimvale::platform
