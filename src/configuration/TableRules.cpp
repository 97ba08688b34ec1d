/*
 * Turns stored table and field settings into the texts and decisions the table editor shows, and
 * back again. The functions keep no state between calls: they work from their arguments and from
 * constant lookup tables, and only SetFieldClientScript changes the project it is given. Paired
 * conversions share one table or mirror each other's cases, so a new value has to be handled in
 * both directions. For the table grid, a click is first judged by DecideTableToggle, the Columns
 * table then names the property and extra checks of a column, and CoupledColumn names a second
 * column to change with it.
 */
#include "configuration/TableRules.h"

#include "engine/AdoTypes.h"
#include "engine/BVP.h"
#include "platform/CommaText.h"

#include <algorithm>
#include <set>

namespace brimvale::configuration
{

using namespace brimvale::engine::ado;

QString DataTypeToText(qint64 type)
{
    // Searched from top to bottom for an equal code. A code without an entry is not an error: it
    // comes back as its decimal digits, so 999 gives "999".
    static const std::pair<int, const char*> names[] = {
        {adEmpty, "adEmpty"},
        {adSmallInt, "adSmallInt"},
        {adInteger, "adInteger"},
        {adSingle, "adSingle"},
        {adDouble, "adDouble"},
        {adCurrency, "adCurrency"},
        {adDate, "adDate"},
        {adBSTR, "adBSTR"},
        {adIDispatch, "adIDispatch"},
        {adError, "adError"},
        {adBoolean, "adBoolean"},
        {adVariant, "adVariant"},
        {adIUnknown, "adIUnknown"},
        {adDecimal, "adDecimal"},
        {adTinyInt, "adTinyInt"},
        {adUnsignedTinyInt, "adUnsignedTinyInt"},
        {adUnsignedSmallInt, "adUnsignedSmallInt"},
        {adUnsignedInt, "adUnsignedInt"},
        {adBigInt, "adBigInt"},
        {adUnsignedBigInt, "adUnsignedBigInt"},
        {adFileTime, "adFileTime"},
        {adGUID, "adGUID"},
        {adBinary, "adBinary"},
        {adChar, "adChar"},
        {adWChar, "adWChar"},
        {adNumeric, "adNumeric"},
        {adUserDefined, "adUserDefined"},
        {adDBDate, "adDBDate"},
        {adDBTime, "adDBTime"},
        {adDBTimeStamp, "adDBTimeStamp"},
        {adChapter, "adChapter"},
        {137, "adDBFileTime"},
        {adPropVariant, "adPropVariant"},
        {adVarNumeric, "adVarNumeric"},
        {adVarChar, "adVarChar"},
        {adLongVarChar, "adLongVarChar"},
        {adVarWChar, "adVarWChar"},
        {adLongVarWChar, "adLongVarWChar"},
        {adVarBinary, "adVarBinary"},
        {adLongVarBinary, "adLongVarBinary"},
    };
    for (const auto& [code, name] : names) {
        if (code == type)
            return QString::fromLatin1(name);
    }
    return QString::number(type);
}

bool IsSearchableType(qint64 type)
{
    // The ranges depend on the numeric order of the ADO constants, not on their names. For example
    // adChar to adNumeric covers 129 to 131, which leaves out adBinary at 128, and adVarChar to
    // adLongVarWChar covers 200 to 203, which leaves out the two long binary types after it.
    return (type >= adSmallInt && type <= adBSTR) || type == adBoolean || type == adDecimal ||
           (type >= adTinyInt && type <= adUnsignedBigInt) || type == adGUID ||
           (type >= adChar && type <= adNumeric) || (type >= adDBDate && type <= adDBTimeStamp) ||
           type == adVarNumeric || (type >= adVarChar && type <= adLongVarWChar);
}

bool IsUpdatableField(const BVPField& field)
{
    if (field.FldAutoIncrement())
        return false;
    // One of the two bits is enough, so a field whose updatability the provider cannot tell counts
    // as writable.
    return (field.FldAttributes() & (adFldUpdatable | adFldUnknownUpdatable)) != 0;
}

namespace
{

// The key texts of a field's client-side events.
const QString ClientScript = QStringLiteral("Client");
const QString FieldCode = QStringLiteral("Field");
const QString EventsCode = QStringLiteral("Events");

} // namespace

QString GetFieldClientScript(const BVPProject& project, const QString& tableName,
                             const BVPField& field)
{
    if (tableName.isEmpty())
        return QString();
    const QString name = field.FldName();
    // Existence is asked first, so a field without client code ends here with an empty text and
    // Code is called only for an entry reported as present.
    if (!project.CodeExists(ClientScript, FieldCode, EventsCode, QString(), tableName, name))
        return QString();
    const BVPCodePtr code =
        project.Code(ClientScript, FieldCode, EventsCode, QString(), tableName, name);
    return code ? code->Code() : QString();
}

// Uses the same six-part key as GetFieldClientScript, with the fourth part empty. The two must
// stay in step, or a stored script would no longer be found. A script stored under an empty table
// name would not be read back, because the getter returns early for one.
void SetFieldClientScript(BVPProject& project, const QString& tableName, const BVPField& field,
                          const QString& code)
{
    const QString name = field.FldName();
    // Deleting a missing entry and adding an existing one change nothing.
    if (code.isEmpty()) {
        project.DeleteCode(ClientScript, FieldCode, EventsCode, QString(), tableName, name);
        return;
    }
    // The entry has to exist before it can be fetched and filled, so adding comes first. For an
    // existing entry only the SetCode call below has an effect.
    project.AddCode(ClientScript, FieldCode, EventsCode, QString(), tableName, name);
    if (const BVPCodePtr entry =
            project.Code(ClientScript, FieldCode, EventsCode, QString(), tableName, name))
        entry->SetCode(code);
}

bool HasMultiUpdateField(const BVPTable& table)
{
    // Stops at the first marked field; a table without fields gives false.
    const auto& fields = table.Fields()->items();
    return std::any_of(fields.begin(), fields.end(),
                       [](const BVPFieldPtr& field) { return field->FldMultiUpdate(); });
}

namespace
{

// Read in both directions by PageTypeToCaption and CaptionToPageType, so one new pair here extends
// both. Captions must stay distinct even when letter case is ignored, since the first match wins.
constexpr std::pair<const char*, const char*> PageTypes[] = {
    {"_LIST", "List Page"},     {"_VIEW", "View Page"}, {"_EDIT", "Edit Page"},
    {"_DELETE", "Delete Page"}, {"_ADD", "Add Page"},
};

} // namespace

// The result has the spelling of the table, so "_list" becomes "List Page" and converting that
// back gives "_LIST". A text that matches no entry, such as a custom page address, is returned as
// it came.
QString PageTypeToCaption(const QString& pageType)
{
    for (const auto& [type, caption] : PageTypes) {
        if (pageType.compare(QLatin1String(type), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(caption);
    }
    return pageType;
}

QString CaptionToPageType(const QString& caption)
{
    for (const auto& [type, text] : PageTypes) {
        if (caption.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(type);
    }
    return caption;
}

// The comparison is exact: "or" in small letters falls through to "Exact match", as does an empty
// type.
QString BasicSearchTypeToCaption(const QString& type)
{
    if (type == QLatin1String("OR"))
        return QStringLiteral("Any word");
    if (type == QLatin1String("AND"))
        return QStringLiteral("All words");
    return QStringLiteral("Exact match");
}

// Only the beginning is compared, so "Any word" and a bare "Any" both give "OR", and cs decides
// whether "any" does too. The empty result for other texts is the value BasicSearchTypeToCaption
// shows as "Exact match".
QString CaptionToBasicSearchType(const QString& caption, Qt::CaseSensitivity cs)
{
    if (caption.startsWith(QLatin1String("Any"), cs))
        return QStringLiteral("OR");
    if (caption.startsWith(QLatin1String("All"), cs))
        return QStringLiteral("AND");
    return QString();
}

int GetPageCount(const BVPTable& table)
{
    const auto& fields = table.Fields()->items();
    const qint64 count = qint64(fields.size());
    qint64 pages = 0;
    for (const BVPFieldPtr& field : fields) {
        const qint64 page = field->FldPageNo();
        // A page number above the field count is skipped, not clamped. With three fields on pages
        // 1, 2 and 99, the 99 is ignored and the result is 2. The bound also keeps the result
        // within the field count before it is narrowed to int.
        if (page >= 0 && page <= count)
            pages = std::max(pages, page);
    }
    return int(pages);
}

// Counts distinct values without the range check of GetPageCount, so the two can differ. Pages 0
// and 1 give true here but a page count of 1; two fields both on page 2 give false here but a page
// count of 2.
bool IsMultiPage(const BVPTable& table)
{
    std::set<qint64> pages;
    for (const BVPFieldPtr& field : table.Fields()->items()) {
        pages.insert(field->FldPageNo());
        if (pages.size() > 1)
            return true;
    }
    return false;
}

QStringList PageLabels(const QString& storedLabels, int pageCount)
{
    const QStringList stored = BVPTable::SplitPageLabels(storedLabels);
    QStringList labels;
    for (int page = 1; page <= pageCount; ++page) {
        // Pages count from 1 and the list from 0. QStringList::value returns an empty string past
        // the end, so a short list needs no check: stored "Main" with three pages gives "Main",
        // "Page 2", "Page 3". Stored labels beyond pageCount are dropped.
        const QString label = stored.value(page - 1);
        labels << (label.isEmpty() ? QStringLiteral("Page %1").arg(page) : label);
    }
    return labels;
}

QString PageLabelsRowText(const QString& storedLabels, int pageCount)
{
    if (pageCount < 2)
        return QString();
    return platform::FormatCommaText(PageLabels(storedLabels, pageCount));
}

// An empty label is still joined, as nothing between two bars, so later labels keep their page
// position.
QString JoinPageLabels(const QStringList& labels)
{
    QStringList parts;
    for (const QString& label : labels) {
        if (label.contains(QLatin1Char(' ')) || label.contains(QLatin1Char('|')) ||
            label.contains(QLatin1Char('"'))) {
            // Inner quotes are doubled before the outer pair is added; the other way round would
            // double the outer pair as well. The label 5" disk becomes "5"" disk", while Log needs
            // no quotes and stays bare.
            QString quoted = label;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            parts << label;
        }
    }
    return parts.join(QLatin1Char('|'));
}

// Position in the result is the new row position. Rows now standing as 30, 10, 20 get 10, 20, 30,
// so the group reuses its own numbers and does not disturb those of other groups. Equal numbers
// stay equal. The vector is taken by value, so the caller's copy keeps its order.
std::vector<qint64> ReassignedOrder(std::vector<qint64> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The kind is matched with exact letter case. The captions are also compared as literals in
// DecideTableToggle and IsTableCellEditable, so rewording "Reports" or "Custom Views" here means
// changing them there too.
QString CategoryOfKind(const QString& kind)
{
    static const std::pair<const char*, const char*> categories[] = {
        {"TABLE", "Tables"},
        {"VIEW", "Views"},
        {"CUSTOMVIEW", "Custom Views"},
        {"REPORT", "Reports"},
        {"LINKTABLE", "Linked Tables"},
    };
    for (const auto& [name, caption] : categories) {
        if (kind == QLatin1String(name))
            return QString::fromLatin1(caption);
    }
    return QString();
}

// The tests run from the strictest to the most general, and the first that applies decides. A
// result with a message always carries the action Nothing.
ToggleDecision DecideTableToggle(bool groupRow, const QString& category, bool checkColumn,
                                 bool reportColumn, bool knownObject)
{
    ToggleDecision decision;
    const bool reports = category == QLatin1String("Reports");
    const bool customFiles = category == QLatin1String("Custom Files");
    if ((reports || customFiles) && !reportColumn) {
        // A category row of reports or custom files, or an object in one: the option does not
        // apply. Only the row's category decides, never an object's own name.
        decision.message = reports ? 18 : 49;
        return decision;
    }
    // checkColumn is consulted for category rows only. A click on another column of such a row
    // gives no action and no message.
    if (groupRow) {
        if (checkColumn)
            decision.action = ToggleAction::GroupToggle;
        return decision;
    }
    // Reached by object rows only. A name that is not in the project leaves the default, Nothing.
    if (knownObject)
        decision.action = ToggleAction::ObjectToggle;
    return decision;
}

namespace
{

using C = ToggleCheck;
// The values follow the member order of ToggleColumn, so the two flags are the warning for a
// single view and then for a whole group. They are separate because they can differ:
// TableGridAddColumn warns for a view but not for the group. FindToggleColumn compares names
// exactly and IsTableCellEditable treats every column listed here as not editable, so adding an
// entry also closes that column to typing.
constexpr ToggleColumn Columns[] = {
    {"TableGenerateColumn", "TblGen", false, false, C::None},
    {"TableViewColumn", "TblView", false, false, C::None},
    {"TableAddColumn", "TblAdd", true, true, C::None},
    {"TableCopyColumn", "TblCopy", true, true, C::None},
    {"TableDelColumn", "TblDelete", true, true, C::None},
    {"TableEditColumn", "TblEdit", true, true, C::None},
    {"TableInlineAddColumn", "TblInlineAdd", true, true, C::None},
    {"TableInlineCopyColumn", "TblInlineCopy", true, true, C::None},
    {"TableInlineEditColumn", "TblInlineEdit", true, true, C::None},
    {"TableGridAddColumn", "TblGridAdd", true, false, C::None},
    {"TableGridEditColumn", "TblGridEdit", true, true, C::None},
    {"TableDetailAddColumn", "TblDetailAdd", true, true, C::None},
    {"TableDetailEditColumn", "TblDetailEdit", true, true, C::None},
    {"TableMultiUpdateColumn", "TblMultiUpdate", true, true, C::MultiUpdateFields},
    {"TableMultiUpdateConfirmColumn", "TblMultiUpdateConfirm", false, false, C::None},
    {"TableAddConfirmColumn", "TblAddConfirm", false, false, C::None},
    {"TableEditConfirmColumn", "TblEditConfirm", false, false, C::None},
    {"TableCaptchaColumn", "TblAddCaptcha", false, false, C::Captcha},
    {"TableEditCaptchaColumn", "TblEditCaptcha", false, false, C::Captcha},
    {"TableCheckConflictsColumn", "TblCheckConcurrentUpdate", false, false, C::None},
    {"TableDetailCountColumn", "TblDetailShowCount", false, false, C::None},
    {"TableDetailViewColumn", "TblDetailView", false, false, C::None},
    {"TableMultipleDetailColumn", "TblShowMultipleDetails", false, false, C::None},
    {"TableSeqNoColumn", "TblDisplayRowCount", false, false, C::None},
    {"TableAuditTrailColumn", "TblAuditTrail", false, false, C::Audit},
    {"TableEmailOnAddColumn", "TblSendMailOnAdd", false, false, C::Email},
    {"TableEmailOnEditColumn", "TblSendMailOnEdit", false, false, C::Email},
    {"TableEmailOnDeleteColumn", "TblSendMailOnDelete", false, false, C::Email},
    {"TableQuickSearchColumn", "TblBasicSearch", false, false, C::None},
    {"TableExtSearchColumn", "TblExtendedBasicSearch", false, false, C::None},
    {"TableAdvSearchColumn", "TblSearch", false, false, C::None},
    {"TableModalSearchColumn", "TblModalSearch", false, false, C::None},
    {"TableHighlightSearchColumn", "TblSearchHighlight", false, false, C::None},
    {"TableSearchCriteriaColumn", "TblShowBlankListPage", false, false, C::None},
    {"TableModalAddColumn", "TblModalAdd", false, false, C::None},
    {"TableModalEditColumn", "TblModalEdit", false, false, C::None},
    {"TableModalUpdateColumn", "TblModalUpdate", false, false, C::None},
    {"TableModalViewColumn", "TblModalView", false, false, C::None},
    {"TableInlineDeleteColumn", "TblInlineDelete", false, false, C::None},
    {"TableDefaultColumn", "TblDefault", false, false, C::None},
};

} // namespace

// The span refers to the constant array itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const ToggleColumn> ToggleColumns()
{
    return Columns;
}

// The pointer leads into the constant array and must not be deleted. Null also serves as the test
// for a column that is not toggled.
const ToggleColumn* FindToggleColumn(const QString& column)
{
    for (const ToggleColumn& entry : Columns) {
        if (column == QLatin1String(entry.column))
            return &entry;
    }
    return nullptr;
}

// Keeps the rule that Copy is never on without Add, for both the normal and the inline pair. The
// returned column takes the same on value as the changed one. Following the coupling once is
// enough: Add off names Copy, and Copy off names nothing further.
QString CoupledColumn(const QString& column, bool on)
{
    if (column == QLatin1String("TableAddColumn") && !on)
        return QStringLiteral("TableCopyColumn");
    if (column == QLatin1String("TableCopyColumn") && on)
        return QStringLiteral("TableAddColumn");
    if (column == QLatin1String("TableInlineAddColumn") && !on)
        return QStringLiteral("TableInlineCopyColumn");
    if (column == QLatin1String("TableInlineCopyColumn") && on)
        return QStringLiteral("TableInlineAddColumn");
    return QString();
}

bool IsTableCellEditable(bool groupRow, const QString& category, const QString& column)
{
    const bool reports = category == QLatin1String("Reports");
    const bool customFiles = category == QLatin1String("Custom Files");
    // Comes before the category rules, so these columns refuse typing on every row.
    if (column == QLatin1String("TableNameColumn") ||
        column == QLatin1String("TableDefaultColumn") || FindToggleColumn(column))
        return false;
    if (column == QLatin1String("TableCaptionColumn"))
        return !groupRow;
    if (column == QLatin1String("TableFilterColumn"))
        return !groupRow && !reports && !customFiles;
    // Differs from the filter rule above: reports may have a sort order typed in, custom views may
    // not.
    if (column == QLatin1String("TableSortColumn"))
        return !groupRow && category != QLatin1String("Custom Views") && !customFiles;
    // groupRow plays no part for the remaining columns, so a category row such as "Tables" accepts
    // input in them.
    return !reports && !customFiles;
}

// Toggled columns and typed ones are mixed here: only TableGenerateColumn and TableDefaultColumn
// also have an entry in Columns.
bool IsReportColumn(const QString& column)
{
    for (const char* name : {"TableGenerateColumn", "TableCaptionColumn", "TableDefaultColumn",
                             "TableFilterColumn", "TableSortColumn"}) {
        if (column == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace brimvale::configuration
