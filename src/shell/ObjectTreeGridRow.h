#pragma once

#include "engine/BVPFwd.h"

#include <QString>
#include <QTreeWidgetItem>

#include <memory>
#include <vector>

namespace brimvale::configuration
{
class TablesPage;
}

namespace brimvale::shell
{

// Where the cells of object rows come from, for one column layout of the table grid.
struct GridRowLayout {
    std::vector<int> entry;  // by grid column: the index into GridRowColumns, -1 for none
    std::vector<bool> check; // by grid column: a check-box column

    static std::shared_ptr<const GridRowLayout> Of(const configuration::TablesPage& page);
};

// An object's row of the table grid. Its cells read the object's settings when they are
// shown, so that a thousand rows cost no more than their items; a cell written through the
// item (setData, TablesPage::SetCellText) keeps what was written until Refresh.
class ObjectTreeGridRow : public QTreeWidgetItem
{
public:
    static constexpr int RowType = QTreeWidgetItem::UserType + 105;

    ObjectTreeGridRow(BVPTablePtr table, std::shared_ptr<const GridRowLayout> layout,
                      QString sortText);

    QVariant data(int column, int role) const override;

    const BVPTablePtr& Table() const { return m_table; }
    // Shows the object's settings again: drops the cells written since and takes the new sort
    // text.
    void Refresh(QString sortText);

private:
    QString CellText(int column) const;

    BVPTablePtr m_table;
    std::shared_ptr<const GridRowLayout> m_layout;
    QString m_sortText;
    bool m_report;
};

} // namespace brimvale::shell
