#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{

// A QTreeWidget also stands in for the tree list grids; names are in the first column.

// The first child of parent (the top-level items when null) whose text equals name ignoring
// letter case; selected and made current when select is true. Null when none matches.
QTreeWidgetItem* FindTreeNodeByText(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name,
                                    bool select);
QTreeWidgetItem* FindTreeListNode(QTreeWidget* grid, const QString& name,
                                  QTreeWidgetItem* parent = nullptr);
// The row number, in the fully expanded grid, of the first second-level row whose first
// column equals name ignoring letter case; top-level rows are counted but not compared.
// -1 when none matches.
int FindTreeListNodeIndex(QTreeWidget* grid, const QString& name);

} // namespace brimvale::platform
