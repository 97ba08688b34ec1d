/*
 * Holds the rules of a report's field selection, grouping, sorting and summaries, and moves them
 * between wizard state and field properties. The state keeps groups, sorts and summaries as comma
 * text of name=value entries, whose order is the level. ReadReportState fills it, the Leave
 * methods narrow it in the order general, grouping, sort order, and WriteReportState puts it back.
 * A field's group direction and sort direction share one property, which is why grouped fields are
 * removed from the sort list. ReadSortState and WriteSortState do the same for sorting alone, on
 * tables as well as reports.
 */
#include "database/ReportRules.h"

#include "engine/BVP.h"
#include "platform/CommaText.h"
#include "platform/TextRoutines.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

namespace brimvale::database
{

// Turns "City=513,Year" into City with 513 and Year with 0. A value that is not a number also
// becomes 0, and empty items are dropped.
ListEntries ParseListEntries(const QString& commaText)
{
    ListEntries entries;
    for (const QString& item : platform::ParseCommaText(commaText)) {
        if (item.isEmpty())
            continue;
        // The value follows the last equals sign, so "a=b=3" is the name "a=b" with 3.
        const int eq = item.lastIndexOf(QLatin1Char('='));
        ListEntry entry;
        // Unescaped only after the split, so that characters restored in the name cannot be taken
        // for the separator.
        entry.name = platform::UnescapeListText(eq < 0 ? item : item.left(eq));
        entry.value = eq < 0 ? 0 : item.mid(eq + 1).trimmed().toInt();
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString FormatListEntries(const ListEntries& entries)
{
    QStringList items;
    items.reserve(qsizetype(entries.size()));
    // The value is written even when it is 0, so each item ends in an equals sign and a number
    // that ParseListEntries can split off.
    for (const ListEntry& entry : entries)
        items << platform::EscapeListText(entry.name) + QLatin1Char('=') +
                     QString::number(entry.value);
    return items.isEmpty() ? QString() : platform::FormatCommaText(items);
}

// The comparison is case-sensitive: "City" and "city" count as two entries.
bool HasEntry(const ListEntries& entries, const QString& name)
{
    for (const ListEntry& entry : entries)
        if (entry.name == name)
            return true;
    return false;
}

QStringList NamesOf(const TypedFields& fields)
{
    QStringList names;
    names.reserve(fields.size());
    for (const TypedField& field : fields)
        names << field.name;
    return names;
}

// Decides which fields SummaryCandidates offers. A code outside this list counts as not numeric,
// so an unknown type gets no summaries.
bool IsNumericAdoType(int type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 131:
    case 139:
        return true;
    default:
        return false;
    }
}

QString DirectionText(int code)
{
    // Only 2 means descending; 0 or an unknown code falls back to ascending.
    return code == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

int DirectionCode(const QString& sortType)
{
    // An empty or unknown sort type reads as 1, ascending, so the code is always 1 or 2.
    return sortType == QLatin1String("DESC") ? 2 : 1;
}

int GroupFieldValue(const BVPField& field)
{
    // The direction sits above the low byte and the summary flag in it: descending with a summary
    // is 2 * 256 + 1 = 513, ascending without one is 256. GroupRows and WriteReportState take it
    // apart with a shift by 8 and a mask of 0xFF.
    return 256 * DirectionCode(field.FldSortType()) + (field.FldGroupShowSummary() ? 1 : 0);
}

int SummaryMask(const BVPField& field)
{
    // One bit for each kind of summary: sum and maximum give 1 + 8 = 9. WriteReportState tests the
    // same bits, so the two must change together.
    return (field.FldReportSum() ? 1 : 0) + (field.FldReportAvg() ? 2 : 0) +
           (field.FldReportMin() ? 4 : 0) + (field.FldReportMax() ? 8 : 0);
}

QString KindCaption(int code)
{
    static const char* const captions[] = {"",       "Table",       "View",        "Custom View",
                                           "Report", "Custom File", "Linked Table"};
    // Entry 0 only fills the array so that codes can be used as indexes; codes outside 1 to 6 give
    // an empty text.
    return code >= 1 && code <= 6 ? QString::fromLatin1(captions[code]) : QString();
}

// The match is exact, case included. No type leads to 5, and an unknown one gives 0, for which
// KindCaption has no text.
int ObjectKindCode(const QString& tblType)
{
    if (tblType == QLatin1String("TABLE"))
        return 1;
    if (tblType == QLatin1String("VIEW"))
        return 2;
    if (tblType == QLatin1String("CUSTOMVIEW"))
        return 3;
    if (tblType == QLatin1String("REPORT"))
        return 4;
    if (tblType == QLatin1String("LINKTABLE"))
        return 6;
    return 0;
}

// Returns the choices to their starting state with both summary switches on; reportName is kept.
void ReportWizardState::ClearSelection()
{
    tableName.clear();
    availableFields.clear();
    selectedFields.clear();
    groupFields.clear();
    sortFields.clear();
    summaryFields.clear();
    showDetailSummary = true;
    showGrandSummary = true;
}

namespace
{

// Filters a list and writes it out again in the same order with the same values. An entry that had
// no value comes back as "name=0".
QString KeepOnly(const QString& list, const std::function<bool(const QString&)>& keep)
{
    ListEntries kept;
    for (ListEntry& entry : ParseListEntries(list))
        if (keep(entry.name))
            kept.push_back(std::move(entry));
    return FormatListEntries(kept);
}

QSet<QString> GroupNames(const QString& groupFields)
{
    QSet<QString> names;
    for (const ListEntry& entry : ParseListEntries(groupFields))
        names.insert(entry.name);
    return names;
}

} // namespace

// Takes over the chosen fields and drops deselected ones from the later lists. With only City
// selected, "City=256,Year=513" becomes "City=256".
void ReportWizardState::LeaveGeneral(const TypedFields& available, const TypedFields& selected)
{
    availableFields = available;
    selectedFields = selected;
    const QStringList names = NamesOf(selectedFields);
    const QSet<QString> chosen(names.begin(), names.end());
    auto keep = [&chosen](const QString& name) { return chosen.contains(name); };
    groupFields = KeepOnly(groupFields, keep);
    sortFields = KeepOnly(sortFields, keep);
    summaryFields = KeepOnly(summaryFields, keep);
}

void ReportWizardState::LeaveGrouping(const QList<GroupRow>& rows)
{
    ListEntries groups;
    for (const GroupRow& row : rows) {
        // Blank rows are skipped, and of two rows with the same field the first one counts.
        if (row.field.isEmpty() || HasEntry(groups, row.field))
            continue;
        // Same packing as GroupFieldValue, so row.direction is expected to be 1 or 2.
        groups.push_back({row.field, row.direction * 256 + (row.summary ? 1 : 0)});
    }
    groupFields = FormatListEntries(groups);
    // A grouped field may not also be sorted or summarised, so later choices that clash with the
    // new groups are dropped.
    auto notGrouped = [&groups](const QString& name) { return !HasEntry(groups, name); };
    sortFields = KeepOnly(sortFields, notGrouped);
    summaryFields = KeepOnly(summaryFields, notGrouped);
}

void ReportWizardState::LeaveSortOrder(const QList<QPair<QString, int>>& rows)
{
    ListEntries sorts;
    for (const auto& row : rows) {
        // As with groups, blanks are skipped and the first row of a field wins. Grouped fields are
        // not checked here; SortCandidates keeps them out of the choice.
        if (row.first.isEmpty() || HasEntry(sorts, row.first))
            continue;
        sorts.push_back({row.first, row.second});
    }
    sortFields = FormatListEntries(sorts);
}

// Offers the selected fields that are not grouped, in the order of selection.
QStringList ReportWizardState::SortCandidates() const
{
    const QSet<QString> grouped = GroupNames(groupFields);
    QStringList candidates;
    for (const TypedField& field : selectedFields)
        if (!grouped.contains(field.name))
            candidates << field.name;
    return candidates;
}

QStringList ReportWizardState::SummaryCandidates() const
{
    const QSet<QString> grouped = GroupNames(groupFields);
    QStringList candidates;
    // The same choice as for sorting, narrowed to fields whose type can be added up or averaged.
    for (const TypedField& field : selectedFields)
        if (!grouped.contains(field.name) && IsNumericAdoType(field.type))
            candidates << field.name;
    return candidates;
}

QList<ReportWizardState::GroupRow> ReportWizardState::GroupRows() const
{
    const QStringList selected = NamesOf(selectedFields);
    QList<GroupRow> rows;
    for (const ListEntry& entry : ParseListEntries(groupFields)) {
        // The limit counts rows returned, so entries of fields no longer selected do not use up a
        // place.
        if (rows.size() == 6)
            break;
        if (!selected.contains(entry.name))
            continue;
        // For 513 the shift gives direction 2 and the mask gives 1, a summary. A direction other
        // than 2 is shown as 1.
        rows.push_back(
            {entry.name, ((entry.value >> 8) & 0xFF) == 2 ? 2 : 1, (entry.value & 0xFF) != 0});
    }
    return rows;
}

QList<QPair<QString, int>> ReportWizardState::SortRows() const
{
    // Also filters out entries whose field has since been grouped or deselected.
    const QStringList candidates = SortCandidates();
    QList<QPair<QString, int>> rows;
    for (const ListEntry& entry : ParseListEntries(sortFields)) {
        if (rows.size() == 6)
            break;
        if (candidates.contains(entry.name))
            rows.push_back({entry.name, entry.value == 1 ? 1 : 2});
    }
    return rows;
}

ReportWizardState ReadReportState(const BVPTable& report)
{
    ReportWizardState state;
    state.reportName = report.TblName();
    state.tableName = report.TblSrcTable();
    ListEntries groups, sorts, summaries;
    const auto& fields = report.Fields()->items();
    for (const BVPFieldPtr& field : fields) {
        (field->FldList() ? state.selectedFields : state.availableFields)
            .push_back({field->FldName(), int(field->FldType())});
        // Fields without any summary are left out of the list.
        if (const int mask = SummaryMask(*field); mask >= 1)
            summaries.push_back({field->FldName(), mask});
    }
    // Going level by level puts the lists in level order whatever the order of the fields. The
    // first field found at a level wins, and an empty level leaves no gap: levels 1 and 3 become
    // the first and second entry.
    for (int level = 1; level <= 6; ++level) {
        for (const BVPFieldPtr& field : fields) {
            if (field->FldGroupBy() == level) {
                groups.push_back({field->FldName(), GroupFieldValue(*field)});
                break;
            }
        }
        for (const BVPFieldPtr& field : fields) {
            if (field->FldSortOrder() == level) {
                sorts.push_back({field->FldName(), DirectionCode(field->FldSortType())});
                break;
            }
        }
    }
    state.groupFields = FormatListEntries(groups);
    state.sortFields = FormatListEntries(sorts);
    state.summaryFields = FormatListEntries(summaries);
    state.showDetailSummary = report.TblShowDetailSummary();
    state.showGrandSummary = report.TblShowGrandSummary();
    return state;
}

// With reset, old grouping, sorting and summaries are wiped from all fields first. Without it,
// fields missing from the lists keep what they had, and only their selected flag is updated.
void WriteReportState(BVPTable& report, const ReportWizardState& state, bool reset)
{
    const BVPFieldsPtr fields = report.Fields();
    QSet<QString> selected;
    for (const TypedField& field : state.selectedFields)
        selected.insert(field.name.toCaseFolded());
    for (const BVPFieldPtr& field : fields->items()) {
        // Both sides are case-folded, so a name that differs only in case still selects its field.
        field->SetFldList(selected.contains(field->FldName().toCaseFolded()));
        if (!reset)
            continue;
        field->SetFldGroupBy(0);
        field->SetFldGroupShowSummary(false);
        field->SetFldSortOrder(0);
        field->SetFldSortType(QString());
        field->SetFldReportSum(false);
        field->SetFldReportAvg(false);
        field->SetFldReportMin(false);
        field->SetFldReportMax(false);
    }
    const ListEntries groups = ParseListEntries(state.groupFields);
    for (size_t j = 0; j < groups.size(); ++j) {
        if (const BVPFieldPtr field = fields->Item(groups[j].name)) {
            // The position in the list becomes the level, counted from 1. A name the report does
            // not have is skipped, and its number stays unused.
            field->SetFldGroupBy(int(j) + 1);
            field->SetFldGroupShowSummary((groups[j].value & 0xFF) != 0);
            field->SetFldSortType(DirectionText((groups[j].value >> 8) & 0xFF));
        }
    }
    const ListEntries sorts = ParseListEntries(state.sortFields);
    for (size_t j = 0; j < sorts.size(); ++j) {
        if (const BVPFieldPtr field = fields->Item(sorts[j].name)) {
            field->SetFldSortOrder(int(j) + 1);
            // Writes the property that also holds a group's direction. For a field in both lists
            // the sort would win, which LeaveGrouping prevents by keeping the lists apart.
            field->SetFldSortType(DirectionText(sorts[j].value));
        }
    }
    for (const ListEntry& entry : ParseListEntries(state.summaryFields)) {
        if (const BVPFieldPtr field = fields->Item(entry.name)) {
            // A value of 9 switches sum and maximum on and average and minimum off.
            field->SetFldReportSum(entry.value & 1);
            field->SetFldReportAvg(entry.value & 2);
            field->SetFldReportMin(entry.value & 4);
            field->SetFldReportMax(entry.value & 8);
        }
    }
    report.SetTblShowDetailSummary(state.showDetailSummary);
    report.SetTblShowGrandSummary(state.showGrandSummary);
}

// Fills only the field, group and sort lists; the names and summaries stay at their defaults.
ReportWizardState ReadSortState(const BVPTable& table)
{
    ReportWizardState state;
    const bool report = table.TblType() == QLatin1String("REPORT");
    const auto& fields = table.Fields()->items();
    for (const BVPFieldPtr& field : fields) {
        const int type = field->FldType();
        // Fields of these three types are not offered for sorting.
        if (type == 128 || type == 204 || type == 205)
            continue;
        // A report offers its fields whether listed or not, another object only the listed ones.
        if (report || field->FldList())
            state.selectedFields.push_back({field->FldName(), type});
    }
    ListEntries groups, sorts;
    // Unlike ReadReportState, this keeps all fields that share a level, in field order. Groups are
    // read for reports only.
    for (int level = 1; level <= 6; ++level) {
        for (const BVPFieldPtr& field : fields) {
            if (report && field->FldGroupBy() == level)
                groups.push_back({field->FldName(), GroupFieldValue(*field)});
            if (field->FldSortOrder() == level)
                sorts.push_back({field->FldName(), DirectionCode(field->FldSortType())});
        }
    }
    state.groupFields = FormatListEntries(groups);
    state.sortFields = FormatListEntries(sorts);
    return state;
}

// Replaces the whole sort order: fields missing from sortFields end up unsorted. For a report the
// list should hold no grouped fields, as the direction written below would replace the group's
// own.
void WriteSortState(BVPTable& table, const QString& sortFields)
{
    const BVPFieldsPtr fields = table.Fields();
    const bool report = table.TblType() == QLatin1String("REPORT");
    for (const BVPFieldPtr& field : fields->items()) {
        field->SetFldSortOrder(0);
        // A grouping level's direction lives in the same value.
        if (!report || field->FldGroupBy() == 0)
            field->SetFldSortType(QString());
    }
    const ListEntries sorts = ParseListEntries(sortFields);
    for (size_t j = 0; j < sorts.size(); ++j) {
        if (const BVPFieldPtr field = fields->Item(sorts[j].name)) {
            field->SetFldSortOrder(int(j) + 1);
            field->SetFldSortType(DirectionText(sorts[j].value));
        }
    }
}

QString CustomFieldDocument()
{
    // An empty form for a custom field: each setting pairs a label with the id its value is kept
    // under. The text is plain ASCII, so it agrees with the declared encoding.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                          "<hv-setting>\n"
                          "<section>\n"
                          "<setting name=\"Field Name\" id=\"FldName\"/>\n"
                          "<setting name=\"Caption\" id=\"FldCaption\"/>\n"
                          "<setting name=\"Expression\" id=\"FldSQL\"/>\n"
                          "</section>\n"
                          "</hv-setting>\n");
}

QString CustomFileDocument()
{
    // The same layout for a custom file. Only IncludeFiles has a type and a starting value, "0";
    // the other settings start without one.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
        "<hv-setting>\n"
        "<section>\n"
        "<setting name=\"File Name\" id=\"FileName\"/>\n"
        "<setting name=\"Caption\" id=\"Caption\"/>\n"
        "<setting name=\"Include common files\" id=\"IncludeFiles\" type=\"Boolean\" "
        "value=\"0\"/>\n"
        "<setting name=\"Output folder (relative to application root)\" id=\"OutputFolder\"/>\n"
        "</section>\n"
        "</hv-setting>\n");
}

} // namespace brimvale::database
