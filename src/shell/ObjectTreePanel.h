#pragma once

#include <QWidget>

class QTreeWidget;

namespace brimvale::shell
{

// Content of the Database dock panel: the tree of the project's database objects.
class ObjectTreePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ObjectTreePanel(QWidget* parent = nullptr);

    QTreeWidget* TreeView1() const { return m_treeView1; }

private:
    QTreeWidget* m_treeView1;
};

} // namespace brimvale::shell
