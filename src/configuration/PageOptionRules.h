#pragma once

#include "engine/BVPFwd.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace brimvale::configuration
{

// The texts and rules of the list-page, paging and export options: the project's global page
// options and the options of one object, which either uses the global values or its own.

// Pager style: 1 "NumericPage", 2 "NextPrev"; any other code shows as empty.
QStringList PagerStyleCaptions();
QString PagerStyleToCaption(qint64 style);
// The code of a caption; none for any other text (nothing is stored).
std::optional<int> CaptionToPagerStyle(const QString& caption);

// Sort type: 0 "None", 1 "Single column", 2 "Multiple column". An object's code other than 0
// and 2 shows as "Single column"; back: "None" 0, "Multiple column" 2, anything else 1.
QStringList SortTypeCaptions();
QString SortTypeToCaption(qint64 type);
int CaptionToSortType(const QString& caption);

// Export type: "ALL" "All pages", "PAGE" "Current page", "SELECTED" "Selected records"
// (stored texts compared exactly); any other shows as empty, and any other caption is stored
// as the empty text.
QStringList ExportTypeCaptions();
QString ExportTypeToCaption(const QString& type);
QString CaptionToExportType(const QString& caption);
// The position of a stored export type in ExportTypeCaptions(); -1 for any other text.
int ExportTypeIndex(const QString& type);
// The stored export type of a position 0..2; the empty text for any other.
QString ExportTypeAt(int index);

// The choices of "Multiple column" / "records per row".
QStringList RecordsPerRowChoices();
// The page sizes as stored: every blank removed (nothing else is checked).
QString NormalizePageSizes(const QString& text);
// "records per row" typed in the global box: the text as an integer, 0 when it is not one.
int RecordsPerRowValue(const QString& text);

// One option of an object with its global counterpart (property names of BVPTable and
// BVPProject).
struct PageOptionPair {
    const char* table;
    const char* project;
};
// The pairs that decide whether an object's options equal the global ones, in the order they
// are compared (inline delete is not among them).
std::span<const PageOptionPair> ComparedPageOptions();

// True when every compared option of the object equals its global value (Booleans by truth,
// integers by value, texts exactly).
bool TableOptionsEqualGlobal(const BVPTable& table, const BVPProject& project);

// Copies the global values into the object's own options. An object without a primary key
// gets "PAGE" for a global "SELECTED" export type; a report has no HTML, XML and CSV export,
// which are switched off.
void CopyGlobalPageOptions(BVPTable& table, const BVPProject& project);

// Whether an object option is one of the exports a report does not have (HTML, XML, CSV).
bool IsReportlessExport(const char* property);

// Whether an object can export "Selected records": it has key fields.
bool CanExportSelected(const BVPTable& table);

} // namespace brimvale::configuration
