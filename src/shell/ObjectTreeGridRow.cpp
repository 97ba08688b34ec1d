/*
 * Supplies the cells of an object's row in the table grid on demand: a GridRowLayout, shared
 * between rows, maps grid columns to entries of GridRowColumns(), and ObjectCell calls the entry's
 * text function on the live object.
 */
#include "shell/ObjectTreeGridRow.h"

#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "shell/ObjectTreeRules.h"

namespace brimvale::shell
{

std::shared_ptr<const GridRowLayout> GridRowLayout::Of(const configuration::TablesPage& page)
{
    auto layout = std::make_shared<GridRowLayout>();
    const int count = page.Model()->columnCount();
    layout->entry.assign(size_t(count), -1);
    const auto columns = ObjectTreeRules::GridRowColumns();
    // If entry 2 of GridRowColumns() belongs to grid column 5, entry[5] becomes 2. Columns that no
    // entry names stay at -1, and names the grid does not have are passed over.
    for (size_t i = 0; i < columns.size(); ++i) {
        const int column = page.Columns().Column(QLatin1String(columns[i].name));
        if (column >= 0 && column < count)
            layout->entry[size_t(column)] = int(i);
    }
    return layout;
}

// The table must not be null, as its name is read for the base class. The base is built first, so
// Table() can be used for m_report.
ObjectTreeGridRow::ObjectTreeGridRow(BVPTablePtr table, std::shared_ptr<const GridRowLayout> layout,
                                     QString sortText)
    : TableGridRow(table->TblName(), table), m_layout(std::move(layout)),
      m_sortText(std::move(sortText)), m_report(ObjectTreeRules::IsReportRow(*Table()))
{
}

std::optional<QString> ObjectTreeGridRow::ObjectCell(int column) const
{
    if (column < 0 || size_t(column) >= m_layout->entry.size() ||
        m_layout->entry[size_t(column)] < 0)
        return std::nullopt;
    // The name is the row's own, as it was when the row was made.
    if (column == 0)
        return Name();
    const int entry = m_layout->entry[size_t(column)];
    return ObjectTreeRules::GridRowColumns()[size_t(entry)].text(*Table(), m_report, m_sortText);
}

void ObjectTreeGridRow::SetSortText(QString sortText)
{
    m_sortText = std::move(sortText);
    m_report = ObjectTreeRules::IsReportRow(*Table());
}

} // namespace brimvale::shell
