#pragma once

#include "engine/BVPFwd.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace brimvale::database
{

// One entry of the report wizard's group, sort and summary lists: a field name (as it is, not
// escaped) and its value.
struct ListEntry {
    QString name;
    int value = 0;
    bool operator==(const ListEntry&) const = default;
};
using ListEntries = std::vector<ListEntry>;

// The lists' text form: comma text of name=value entries, each name escaped (EscapeListText) so
// that "=" and "," in field names survive. Entries without "=" or with a value that is not a
// number read as 0.
ListEntries ParseListEntries(const QString& commaText);
QString FormatListEntries(const ListEntries& entries);
bool HasEntry(const ListEntries& entries, const QString& name);

// A field name with its ADO type code, as the wizard's field lists hold them.
struct TypedField {
    QString name;
    int type = 0;
    bool operator==(const TypedField&) const = default;
};
using TypedFields = QList<TypedField>;
QStringList NamesOf(const TypedFields& fields);

// The numeric ADO type codes offered on the Summary Values page.
bool IsNumericAdoType(int type);
// Direction codes: 1 "ASC", 2 "DESC"; read back, exactly "DESC" gives 2 and anything else 1.
QString DirectionText(int code);
int DirectionCode(const QString& sortType);
// 256 x direction + 1 when the level shows a summary.
int GroupFieldValue(const BVPField& field);
// 1 Sum + 2 Avg + 4 Min + 8 Max.
int SummaryMask(const BVPField& field);

// The object kind captions of the wizard's source list by kind code (1 "Table" .. 6 "Linked
// Table"); empty for other codes.
QString KindCaption(int code);
// ObjectKindCode: "TABLE" 1, "VIEW" 2, "CUSTOMVIEW" 3, "REPORT" 4, "LINKTABLE" 6, else 0.
int ObjectKindCode(const QString& tblType);

// The state of the report wizard between its pages, and the rules that move values between
// them. Widgets read and write it; nothing here shows anything.
struct ReportWizardState {
    QString reportName;
    QString tableName;
    TypedFields availableFields;
    TypedFields selectedFields;
    QString groupFields;
    QString sortFields;
    QString summaryFields;
    bool showDetailSummary = true;
    bool showGrandSummary = true;

    // A new source: everything chosen for the old one is cleared.
    void ClearSelection();
    // Leaving the General page with the lists as they are now: entries of the three lists that
    // name no selected field are dropped, the others keep their order.
    void LeaveGeneral(const TypedFields& available, const TypedFields& selected);
    // Leaving the Grouping Levels page with its rows (field text, direction tag, summary): a
    // field counts once (its first row); grouping fields leave the sort and summary lists.
    struct GroupRow {
        QString field;
        int direction = 1;
        bool summary = false;
    };
    void LeaveGrouping(const QList<GroupRow>& rows);
    // Leaving the Sort Order page with its rows (field text, direction tag); a field counts once.
    void LeaveSortOrder(const QList<QPair<QString, int>>& rows);

    // Candidates of the Sort Order page: selected fields that are not grouping fields.
    QStringList SortCandidates() const;
    // Candidates of the Summary Values page: those of them with a numeric type.
    QStringList SummaryCandidates() const;
    // The grouping rows to show (at most six, selected fields only).
    QList<GroupRow> GroupRows() const;
    // The sort rows to show (at most six, candidates only).
    QList<QPair<QString, int>> SortRows() const;
};

// The report settings of an object as the wizard takes them (Edit Report): listed fields are
// selected, the others available; the first field of each grouping and sort level.
ReportWizardState ReadReportState(const BVPTable& report);
// Writes the wizard's lists to a report: with `reset` every field's grouping, sort and summary
// settings are cleared first and FldList follows the selection (letter case ignored).
void WriteReportState(BVPTable& report, const ReportWizardState& state, bool reset);

// The sort editor's input for an object: its non-binary fields (for an object that is not a
// report only the listed ones), the grouping entries of a report, and its sort entries (every
// field of a level).
ReportWizardState ReadSortState(const BVPTable& table);
// Writes the sort editor's result: sort levels and directions are cleared and set from the
// list; a grouping field keeps its direction.
void WriteSortState(BVPTable& table, const QString& sortFields);

// The setting documents of the custom-field and custom-file dialogs.
QString CustomFieldDocument();
QString CustomFileDocument();

} // namespace brimvale::database
