#pragma once

#include "configuration/TableGridModel.h"
#include "engine/BVPFwd.h"

#include <QString>

#include <memory>
#include <vector>

namespace brimvale::configuration
{
class TablesPage;
}

namespace brimvale::shell
{

// Where the cells of object rows come from, for the table grid's columns.
struct GridRowLayout {
    std::vector<int> entry; // by grid column: the index into GridRowColumns, -1 for none

    static std::shared_ptr<const GridRowLayout> Of(const configuration::TablesPage& page);
};

// An object's row of the table grid. Its cells read the object's settings when they are
// shown, so that a thousand rows cost no more than their entries; only the sort text is kept,
// taken again by SetSortText.
class ObjectTreeGridRow : public configuration::TableGridRow
{
public:
    ObjectTreeGridRow(BVPTablePtr table, std::shared_ptr<const GridRowLayout> layout,
                      QString sortText);

    std::optional<QString> ObjectCell(int column) const override;

    // Takes the object's sort text (and kind) again; the cells repaint through the model.
    void SetSortText(QString sortText);

private:
    std::shared_ptr<const GridRowLayout> m_layout;
    QString m_sortText;
    bool m_report;
};

} // namespace brimvale::shell
