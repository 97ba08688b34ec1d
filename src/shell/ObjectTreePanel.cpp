#include "shell/ObjectTreePanel.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::shell
{

ObjectTreePanel::ObjectTreePanel(QWidget* parent)
    : QWidget(parent), m_treeView1(new QTreeWidget(this))
{
    setObjectName("ObjectTreePanel");
    m_treeView1->setObjectName("TreeView1");
    m_treeView1->setHeaderHidden(true);
    m_treeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_treeView1);
}

} // namespace brimvale::shell
