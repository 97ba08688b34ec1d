/*
 * Turns engine objects into the plain values the object tree and the table grid show, without
 * touching any widget. Two constant tables carry most of the rules: one lists the tree's
 * categories, the other pairs grid column names with small functions that read an object. The
 * lookups and the row builder walk these tables, so the order of entries is the order callers see.
 * An object's kind is derived first and then selects its image, while the sort text is built
 * separately and handed in when a grid row is made. Nothing is cached here, so a caller has to ask
 * again after an object changes.
 */
#include "shell/ObjectTreeRules.h"

#include "engine/BVP.h"
#include "platform/ConnectionString.h"
#include "platform/DbKinds.h"

#include <algorithm>

namespace brimvale::shell
{

namespace
{

// The position of an entry is its category index, shared by both lookups below, so moving an entry
// changes the result for its kind and its text alike. IsViewNode compares against the texts
// "Views" and "Custom Views" literally, so those two have to be changed in both places.
constexpr TreeCategory Categories_[] = {
    {"Tables", 34, ObjectKind::Table},
    {"Views", 35, ObjectKind::View},
    {"Custom Views", 70, ObjectKind::CustomView},
    {"Reports", 68, ObjectKind::Report},
    {"Custom Files", 119, ObjectKind::CustomFile},
    {"Linked Tables", 121, ObjectKind::LinkTable},
};

// The file name of a path written with either separator.
QString FileNameOf(const QString& path)
{
    // A missing separator gives -1, so with neither present the +1 starts at 0 and the whole path
    // is kept. With both present the later one wins: in "C:\data/shop.mdb" they are at 2 and 7,
    // and mid(8) returns "shop.mdb". A path that ends in a separator yields an empty name.
    const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(slash + 1);
}

QString Either(const QString& box, const QString& engineValue)
{
    // Only an empty box falls back to the engine's value; a box holding just spaces counts as
    // filled in.
    return box.isEmpty() ? engineValue : box;
}

} // namespace

std::span<const TreeCategory> ObjectTreeRules::Categories()
{
    return Categories_;
}

int ObjectTreeRules::CategoryIndex(ObjectKind kind)
{
    for (int i = 0; i < int(std::size(Categories_)); ++i) {
        if (Categories_[i].kind == kind)
            return i;
    }
    return -1;
}

int ObjectTreeRules::CategoryIndex(const QString& text)
{
    for (int i = 0; i < int(std::size(Categories_)); ++i) {
        // The whole text has to match apart from letter case: "custom views" gives 2, "View" gives
        // -1.
        if (text.compare(QLatin1String(Categories_[i].text), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ObjectKind ObjectTreeRules::KindOf(const BVPTable& table)
{
    return ObjectKindOf(table.TblType(), table.TblCustomType());
}

int ObjectTreeRules::ObjectImage(ObjectKind kind, const QString& tblError)
{
    // Only custom views and reports look at tblError; the other kinds keep their image even when
    // it is set. There is no default label, so a compiler that checks enum switches can point out
    // a new kind that has no image here.
    switch (kind) {
    case ObjectKind::Table:
        return tree_image::Table;
    case ObjectKind::View:
        return tree_image::View;
    case ObjectKind::CustomView:
        return tblError.isEmpty() ? tree_image::CustomView : tree_image::CustomViewError;
    case ObjectKind::Report:
        return tblError.isEmpty() ? tree_image::Report : tree_image::ReportError;
    case ObjectKind::CustomFile:
        return tree_image::CustomFile;
    case ObjectKind::LinkTable:
        return tree_image::LinkTable;
    case ObjectKind::None:
        break;
    }
    return -1;
}

int ObjectTreeRules::ObjectImage(const BVPTable& table)
{
    return ObjectImage(KindOf(table), table.TblError());
}

QString ObjectTreeRules::DatabaseLabel(const DatabaseLabelSource& source)
{
    const QString& type = source.databaseType;
    QString label;
    using namespace platform::dbtype;
    // The type comparisons with == are case-sensitive. A type that no branch recognises gets the
    // engine's database name.
    if (type == StoredAccess || type == QLatin1String("SQLITE"))
        label = FileNameOf(source.physicalPath);
    else if (type == StoredConnStr)
        label = source.connectionString;
    else if (platform::IsSqlServerType(type) || type == StoredMySql || type == StoredPostgreSql)
        label = Either(source.databaseNameBox, source.databaseName);
    else if (type == StoredOracle)
        label = Either(source.schemaBox, source.schema);
    else
        label = source.databaseName;
    // Every branch ends here, so a name typed into one of the page's boxes goes through the
    // masking just as a connection string does.
    return platform::MaskConnectionStringPassword(label);
}

QString ObjectTreeRules::SortText(const BVPTable& table, const QString& quoteStart,
                                  const QString& quoteEnd)
{
    const BVPFieldsPtr fields = table.Fields();
    if (!fields)
        return QString();
    // (level, position) of the sorted fields, in the order they are written.
    std::vector<std::pair<qint64, size_t>> sorted;
    const auto& items = fields->items();
    for (size_t i = 0; i < items.size(); ++i) {
        const qint64 level = items[i]->FldSortOrder();
        // Any level outside 1 to 6, such as 0 or 7, leaves the field out of the sort text.
        if (level >= 1 && level <= 6)
            sorted.emplace_back(level, i);
    }
    if (sorted.empty())
        return QString();
    // The comparison looks at the level only, so the sort has to be stable to keep fields of one
    // level in field order. With A at level 2, B at 1 and C at 2, the result is B, A, C; with
    // quotes "[" and "]" and sort type "ASC" that becomes "[B] ASC, [A] ASC, [C] ASC".
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList parts;
    for (const auto& [level, i] : sorted) {
        parts << platform::QuotedName(items[i]->FldName(), quoteStart, quoteEnd) + ' ' +
                     items[i]->FldSortType();
    }
    return parts.join(QLatin1String(", "));
}

namespace
{

QString Bool(bool value)
{
    return ObjectTreeRules::BoolText(value);
}

using Table = const BVPTable&;
using Sort = const QString&;

// A setting shown as it is, and a page, search or modal setting ("False" for reports).
#define BV_SAME(column, property)                                                                  \
    {                                                                                              \
        column, [](Table t, bool, Sort) { return Bool(t.property()); }                             \
    }
// For a report the && stops before the property is read, so a report whose TblAdd is true still
// shows "False".
#define BV_PAGE(column, property)                                                                  \
    {                                                                                              \
        column, [](Table t, bool report, Sort) { return Bool(!report && t.property()); }           \
    }

// The lambdas capture nothing, which lets them convert to the plain function pointers
// GridRowColumn holds and keeps the table constexpr. Whatever a reader needs must therefore come
// in through its three parameters; the sort column simply returns the text it is given.
constexpr ObjectTreeRules::GridRowColumn RowColumns[] = {
    {"TableNameColumn", [](Table t, bool, Sort) { return t.TblName(); }},
    BV_SAME("TableGenerateColumn", TblGen),
    {"TableCaptionColumn", [](Table t, bool, Sort) { return t.TblCaption(); }},
    {"TableFilterColumn", [](Table t, bool, Sort) { return t.TblFilter(); }},
    {"TableSortColumn", [](Table, bool, Sort sort) { return sort; }},
    BV_SAME("TableDefaultColumn", TblDefault),
    BV_SAME("TableDetailViewColumn", TblDetailView),
    BV_SAME("TableMultipleDetailColumn", TblShowMultipleDetails),
    BV_SAME("TableSeqNoColumn", TblDisplayRowCount),
    BV_PAGE("TableDetailCountColumn", TblDetailShowCount),
    BV_PAGE("TableViewColumn", TblView),
    BV_PAGE("TableAddColumn", TblAdd),
    BV_PAGE("TableDelColumn", TblDelete),
    BV_PAGE("TableCopyColumn", TblCopy),
    BV_PAGE("TableEditColumn", TblEdit),
    BV_PAGE("TableEmailOnAddColumn", TblSendMailOnAdd),
    BV_PAGE("TableEmailOnEditColumn", TblSendMailOnEdit),
    BV_PAGE("TableEmailOnDeleteColumn", TblSendMailOnDelete),
    BV_PAGE("TableAuditTrailColumn", TblAuditTrail),
    BV_PAGE("TableInlineAddColumn", TblInlineAdd),
    BV_PAGE("TableInlineCopyColumn", TblInlineCopy),
    BV_PAGE("TableInlineEditColumn", TblInlineEdit),
    BV_PAGE("TableGridAddColumn", TblGridAdd),
    BV_PAGE("TableGridEditColumn", TblGridEdit),
    BV_PAGE("TableCaptchaColumn", TblAddCaptcha),
    BV_PAGE("TableEditCaptchaColumn", TblEditCaptcha),
    BV_PAGE("TableAddConfirmColumn", TblAddConfirm),
    BV_PAGE("TableEditConfirmColumn", TblEditConfirm),
    BV_PAGE("TableMultiUpdateColumn", TblMultiUpdate),
    BV_PAGE("TableMultiUpdateConfirmColumn", TblMultiUpdateConfirm),
    BV_PAGE("TableCheckConflictsColumn", TblCheckConcurrentUpdate),
    BV_PAGE("TableDetailAddColumn", TblDetailAdd),
    BV_PAGE("TableDetailEditColumn", TblDetailEdit),
    BV_PAGE("TableHighlightSearchColumn", TblSearchHighlight),
    BV_PAGE("TableQuickSearchColumn", TblBasicSearch),
    BV_PAGE("TableExtSearchColumn", TblExtendedBasicSearch),
    BV_PAGE("TableAdvSearchColumn", TblSearch),
    BV_PAGE("TableSearchCriteriaColumn", TblShowBlankListPage),
    BV_PAGE("TableModalSearchColumn", TblModalSearch),
    BV_PAGE("TableModalAddColumn", TblModalAdd),
    BV_PAGE("TableModalEditColumn", TblModalEdit),
    BV_PAGE("TableModalUpdateColumn", TblModalUpdate),
    BV_PAGE("TableModalViewColumn", TblModalView),
    BV_PAGE("TableInlineDeleteColumn", TblInlineDelete),
    {"TableQuickSearchDefColumn",
     [](Table t, bool report, Sort) { return report ? QString() : t.TblBasicSearchDefault(); }},
    {"TableQuickSearchTypeColumn",
     [](Table t, bool report, Sort) { return report ? QString() : t.TblBasicSearchType(); }},
    {"TableExtSearchFldPerRowColumn",
     [](Table t, bool report, Sort) {
         // A report shows "0" here, while the two quick search text columns above show an empty
         // cell for it.
         return QString::number(report ? 0 : t.TblExtSearchFldPerRow());
     }},
};

#undef BV_SAME
#undef BV_PAGE

} // namespace

std::span<const ObjectTreeRules::GridRowColumn> ObjectTreeRules::GridRowColumns()
{
    // The span refers to a constant array with static lifetime, so callers may keep it.
    return RowColumns;
}

bool ObjectTreeRules::IsReportRow(const BVPTable& table)
{
    // Looks at TblType alone, by exact case, and does not consult TblCustomType as KindOf does.
    return table.TblType() == QLatin1String("REPORT");
}

std::vector<std::pair<const char*, QString>> ObjectTreeRules::GridRowTexts(const BVPTable& table,
                                                                           const QString& sortText)
{
    // Worked out once per object, because every column reader takes it.
    const bool report = IsReportRow(table);
    std::vector<std::pair<const char*, QString>> texts;
    texts.reserve(std::size(RowColumns));
    // The texts come out in table order, and each name is a pointer to a string literal that
    // nobody has to free.
    for (const GridRowColumn& column : RowColumns)
        texts.emplace_back(column.name, column.text(table, report, sortText));
    return texts;
}

bool ObjectTreeRules::IsViewNode(const QString& parentText, int image, bool disabled)
{
    // The category texts are matched by exact case here, unlike in CategoryIndex. The image test
    // concerns nodes outside those two categories: a report with image 78 counts as a view, one
    // with image 69 does not unless it is disabled.
    return parentText == QLatin1String("Custom Views") || parentText == QLatin1String("Views") ||
           image == tree_image::ReportError || disabled;
}

} // namespace brimvale::shell
