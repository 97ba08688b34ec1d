/*
 * Defines the columns of two grids as constant tables, writes them into tree headers and finds
 * them again by name. SetupGridColumns stores each name in its header section under
 * ColumnNameRole, and GridColumnMap reads that role back to build lookups in both directions.
 * Names are the keys because captions repeat: "Modal" and "Confirm" each stand in several bands. A
 * map is a snapshot, so it needs another Update after the columns of its grid change. The
 * check-box helpers work on cell texts alone and touch no grid.
 */
#include "configuration/GridColumns.h"

#include "platform/gui/BandHeader.h"

#include <QTreeWidget>

#include <algorithm>

namespace brimvale::configuration
{

namespace
{

using platform::ColumnNameRole;

// The position in this array is the column's initial index: "TableNameColumn" is 0 and
// "TableGenerateColumn" is 1. Names must stay unique, since GridColumnMap is keyed by them, and
// the texts must stay within Latin-1, since they are converted with fromLatin1. The columns of a
// band stand side by side here.
constexpr GridColumnDef TableColumns[] = {
    {"TableNameColumn", "Table Name", "Table"},
    {"TableGenerateColumn", "Generate", "General"},
    {"TableCaptionColumn", "Caption", "General"},
    {"TableFilterColumn", "Filter", "General"},
    {"TableSortColumn", "Sort", "General"},
    {"TableDefaultColumn", "Default", "General"},
    {"TableInlineAddColumn", "Inline Add", "List"},
    {"TableInlineCopyColumn", "Inline Copy", "List"},
    {"TableInlineEditColumn", "Inline Edit", "List"},
    {"TableGridAddColumn", "Grid Add", "List"},
    {"TableGridEditColumn", "Grid Edit", "List"},
    {"TableDetailAddColumn", "Detail Add", "List"},
    {"TableDetailEditColumn", "Detail Edit", "List"},
    {"TableDetailViewColumn", "Detail View", "List"},
    {"TableMultipleDetailColumn", "Multiple Detail Tables", "List"},
    {"TableDetailCountColumn", "Detail Record Count", "List"},
    {"TableSeqNoColumn", "Sequence No.", "List"},
    {"TableSearchCriteriaColumn", "Requires Search Criteria", "List"},
    {"TableViewColumn", "View", "View"},
    {"TableModalViewColumn", "Modal", "View"},
    {"TableAddColumn", "Add", "Add"},
    {"TableCopyColumn", "Copy", "Add"},
    {"TableCaptchaColumn", "CAPTCHA", "Add"},
    {"TableAddConfirmColumn", "Confirm", "Add"},
    {"TableModalAddColumn", "Modal", "Add"},
    {"TableDelColumn", "Delete", "Delete"},
    {"TableInlineDeleteColumn", "Inline (Modal)", "Delete"},
    {"TableEditColumn", "Edit", "Edit"},
    {"TableEditCaptchaColumn", "CAPTCHA", "Edit"},
    {"TableEditConfirmColumn", "Confirm", "Edit"},
    {"TableCheckConflictsColumn", "Check Conflicts", "Edit"},
    {"TableModalEditColumn", "Modal", "Edit"},
    {"TableMultiUpdateColumn", "Multi-Update", "Multi-Update"},
    {"TableMultiUpdateConfirmColumn", "Confirm", "Multi-Update"},
    {"TableModalUpdateColumn", "Modal", "Multi-Update"},
    {"TableSearchColumn", "Search", "Search"},
    {"TableQuickSearchColumn", "Quick", "Search"},
    {"TableQuickSearchDefColumn", "Default value", "Search"},
    {"TableQuickSearchTypeColumn", "Search type", "Search"},
    {"TableExtSearchColumn", "Extended", "Search"},
    {"TableExtSearchFldPerRowColumn", "Fields per Row", "Search"},
    {"TableAdvSearchColumn", "Advanced", "Search"},
    {"TableModalSearchColumn", "Modal", "Search"},
    {"TableHighlightSearchColumn", "Highlight", "Search"},
    {"TableAuditTrailColumn", "Audit Trail", "Audit Trail"},
    {"TableEmailOnAddColumn", "On Add", "Email Notification"},
    {"TableEmailOnDeleteColumn", "On Delete", "Email Notification"},
    {"TableEmailOnEditColumn", "On Edit", "Email Notification"},
};

// Bands are split in this grid: "Primary Key" returns to "General" after two "Add Page" columns,
// and "List Page" comes in two runs. Code that needs all columns of a band can't stop at the first
// change of band.
constexpr GridColumnDef FieldColumns[] = {
    {"FieldNameColumn", "Field Name", "Field"},
    {"DataTypeColumn", "Data Type", "General"},
    {"ChrMaxLenColumn", "Size", "General"},
    {"ExpressionColumn", "Expression", "General"},
    {"DisplayAsColumn", "Caption", "General"},
    {"AddColumn", "Add", "Add Page"},
    {"DefaultValueColumn", "Default Value", "Add Page"},
    {"PrimaryKeyColumn", "Primary Key", "General"},
    {"ListColumn", "List", "List Page"},
    {"ExportColumn", "Export", "List Page"},
    {"ViewColumn", "View", "View Page"},
    {"ViewAsColumn", "View Tag", "View Page"},
    {"EditColumn", "Edit", "Edit Page"},
    {"TitleColumn", "Title", "Edit Page"},
    {"ReadOnlyColumn", "Read Only", "Edit Page"},
    {"TagColumn", "Edit Tag", "Edit Page"},
    {"SortColumn", "Sort", "List Page"},
    {"AggregateColumn", "Aggregate", "List Page"},
    {"WidthColumn", "Width", "List Page"},
    {"WrapColumn", "Wrap", "List Page"},
    {"BasicSearchColumn", "Quick Search", "List Page"},
    {"ExtSearchColumn", "Ext. Search", "List Page"},
    {"PageColumn", "Page No.", "General"},
    {"SearchColumn", "Search", "Advanced Search Page"},
    {"SrchOprColumn", "Search Opr 1", "Advanced Search Page"},
    {"SrchDefaultColumn", "Default value", "Advanced Search Page"},
    {"SrchOpr2Column", "Search Opr 2", "Advanced Search Page"},
    {"SrchDefault2Column", "Default value 2", "Advanced Search Page"},
    {"MultiUpdateColumn", "Multi-Update", "Multi-Update Page"},
    {"AutoUpdateValueColumn", "Auto-Update Value", "General"},
};

// Each entry has to match a name in TableColumns letter for letter; the compiler does not check
// this. The order differs from the column order, for example "TableDelColumn" comes before
// "TableCopyColumn", so an index into this array is not a column number.
constexpr const char* GroupCheckColumns[] = {
    "TableGenerateColumn",
    "TableViewColumn",
    "TableAddColumn",
    "TableDelColumn",
    "TableCopyColumn",
    "TableEditColumn",
    "TableAuditTrailColumn",
    "TableEmailOnDeleteColumn",
    "TableEmailOnAddColumn",
    "TableEmailOnEditColumn",
    "TableInlineAddColumn",
    "TableInlineCopyColumn",
    "TableAddConfirmColumn",
    "TableEditConfirmColumn",
    "TableCaptchaColumn",
    "TableMultiUpdateColumn",
    "TableGridEditColumn",
    "TableMultiUpdateConfirmColumn",
    "TableGridAddColumn",
    "TableCheckConflictsColumn",
    "TableEditCaptchaColumn",
    "TableDetailCountColumn",
    "TableDetailAddColumn",
    "TableDetailEditColumn",
    "TableDetailViewColumn",
    "TableMultipleDetailColumn",
    "TableSeqNoColumn",
    "TableInlineEditColumn",
    "TableQuickSearchColumn",
    "TableAdvSearchColumn",
    "TableModalSearchColumn",
    "TableHighlightSearchColumn",
    "TableSearchCriteriaColumn",
    "TableExtSearchColumn",
    "TableModalAddColumn",
    "TableModalEditColumn",
    "TableModalUpdateColumn",
    "TableModalViewColumn",
    "TableInlineDeleteColumn",
};

} // namespace

std::span<const char* const> TableGridGroupCheckColumns()
{
    // The span views a constant array that lives as long as the program, so callers may keep it.
    return GroupCheckColumns;
}

bool IsTableGridCheckColumn(const QString& name)
{
    // The Default column is tested apart because it holds a check box but is not among the columns
    // summed up in category rows.
    if (name == QLatin1String("TableDefaultColumn"))
        return true;
    for (const char* column : GroupCheckColumns) {
        // The comparison regards case, and a name that is in neither place is simply not a check
        // column.
        if (name == QLatin1String(column))
            return true;
    }
    return false;
}

QString GroupCheckText(const QStringList& childTexts)
{
    const QString yes = QStringLiteral("True");
    // Only the exact text "True" counts as ticked, so an empty child counts as not ticked.
    // {"True", "", "True"} has 2 ticked of 3 and gives the empty text, while {"False", ""} has
    // none and gives "False".
    const qsizetype ticked = std::count(childTexts.begin(), childTexts.end(), yes);
    // Without the test for an empty list, a row with no children would compare 0 with 0 and come
    // out as "True".
    if (!childTexts.isEmpty() && ticked == childTexts.size())
        return yes;
    return ticked > 0 ? QString() : QStringLiteral("False");
}

std::span<const GridColumnDef> TableGridColumns()
{
    return TableColumns;
}

std::span<const GridColumnDef> FieldGridColumns()
{
    return FieldColumns;
}

void SetupGridColumns(QTreeWidget* grid, std::span<const GridColumnDef> columns)
{
    // The header item is filled completely before the grid gets it; setHeaderItem then passes its
    // ownership to the grid.
    auto* header = new QTreeWidgetItem;
    for (int i = 0; i < int(columns.size()); ++i) {
        header->setText(i, QString::fromLatin1(columns[i].caption));
        // This role is what GridColumnMap::Update looks for; a section without it can't be found
        // by name.
        header->setData(i, ColumnNameRole, QString::fromLatin1(columns[i].name));
        // The band serves as the tooltip, which tells apart columns with the same caption, such as
        // "Modal" under "View" and "Add".
        header->setToolTip(i, QString::fromLatin1(columns[i].band));
    }
    grid->setColumnCount(int(columns.size()));
    grid->setHeaderItem(header);
}

void GridColumnMap::Update(const QTreeWidget* grid)
{
    // The grid must not be null here, whereas the overload for a model accepts null and leaves the
    // map empty.
    Update(grid->model());
}

void GridColumnMap::Update(const QAbstractItemModel* model)
{
    // Both hashes are emptied first, so names of columns that are gone don't linger with their old
    // positions.
    m_columns.clear();
    m_names.clear();
    for (int i = 0; model && i < model->columnCount(); ++i) {
        const QString name = model->headerData(i, Qt::Horizontal, ColumnNameRole).toString();
        // Unnamed sections are left out, so NameAt gives the empty text for them and Count can be
        // smaller than the model's column count.
        if (!name.isEmpty()) {
            // Should a name occur twice, the later column wins in Column, while NameAt still
            // answers for both positions.
            m_columns.insert(name, i);
            m_names.insert(i, name);
        }
    }
}

void GridColumnMap::Update(std::span<const GridColumnDef> columns)
{
    m_columns.clear();
    m_names.clear();
    // No header is read here: the index in the definitions is taken as the column. With
    // FieldGridColumns, "ChrMaxLenColumn" maps to 2, which holds only while the model keeps its
    // columns in that order.
    for (int i = 0; i < int(columns.size()); ++i) {
        const QString name = QString::fromLatin1(columns[size_t(i)].name);
        m_columns.insert(name, i);
        m_names.insert(i, name);
    }
}

} // namespace brimvale::configuration
