/*
 * Translates paging and export options between stored codes and captions, and compares or copies
 * them between the project and one object. A single table of property-name pairs drives both jobs:
 * TableOptionsEqualGlobal walks all but its last pair, CopyGlobalPageOptions walks the whole of
 * it. The copy adjusts values the object cannot use, while the comparison takes both sides as they
 * are stored. The caption functions keep no state and rely on list positions, so the order of each
 * caption list is part of its mapping.
 */
#include "configuration/PageOptionRules.h"

#include "engine/BVPProject.h"
#include "engine/BVPTable.h"

#include <iterator>

namespace brimvale::configuration
{

namespace
{

// Every option of an object with its global counterpart: first the ones compared, then inline
// delete, which is only copied.
constexpr PageOptionPair Options[] = {
    {"TblRecPerPage", "RecordsPerPage"},
    {"TblPageSizes", "PageSizes"},
    {"TblPagerStyle", "PagerStyle"},
    {"TblTopPager", "PageLinkAtTop"},
    {"TblBottomPager", "PageLinkAtBottom"},
    {"TblMultiDelete", "MultipleDelete"},
    {"TblMultiColumn", "RecordsPerRow"},
    {"TblSortType", "SortType"},
    {"TblLinksOnLeft", "LinkOnLeft"},
    {"TblLinkButton", "UseLinkButtons"},
    {"TblListOptionBtnDropdown", "ListOptionButtonDropdown"},
    {"TblExportOptionBtnDropdown", "ExportButtonDropdown"},
    {"TblPagerBtnDropdown", "PagerButtonDropdown"},
    {"TblExportXML", "ExportXml"},
    {"TblExportCSV", "ExportCsv"},
    {"TblExportEmail", "ExportEmail"},
    {"TblExportType", "ExportType"},
    {"TblViewPagePager", "ViewPaging"},
    {"TblEditPagePager", "EditPaging"},
    {"TblViewPageExport", "ViewExport"},
    {"TblListPageExport", "ListExport"},
    {"TblExportPrint", "ExportPrint"},
    {"TblExportHTML", "ExportHtml"},
    {"TblExportWord", "ExportWord"},
    {"TblExportExcel", "ExportExcel"},
    {"TblExportPDF", "ExportPdf"},
    {"TblInlineDelete", "InlineDelete"},
};
// Leaves out just the last entry, so inline delete must stay last and a new compared pair goes
// above it.
constexpr std::size_t ComparedCount = std::size(Options) - 1;

// Same order as ExportTypeCaptions(), since an index found in one list is used in the other.
const char* const ExportTypes[] = {"ALL", "PAGE", "SELECTED"};

// The order of the tests matters: a Boolean on either side decides first, then a text, and only
// then integers. So 1 equals true, an unset value equals false, and the text "10" equals the
// number 10.
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return a.toLongLong() == b.toLongLong();
}

} // namespace

QStringList PagerStyleCaptions()
{
    return {QStringLiteral("NumericPage"), QStringLiteral("NextPrev")};
}

QString PagerStyleToCaption(qint64 style)
{
    // The range test comes first because at() needs a valid index; style 2 reads position 1,
    // "NextPrev".
    return style == 1 || style == 2 ? PagerStyleCaptions().at(int(style) - 1) : QString();
}

std::optional<int> CaptionToPagerStyle(const QString& caption)
{
    const int index = PagerStyleCaptions().indexOf(caption);
    // Codes start at 1 and positions at 0, so "NextPrev" at position 1 gives 2.
    return index < 0 ? std::nullopt : std::optional<int>(index + 1);
}

QStringList SortTypeCaptions()
{
    return {QStringLiteral("None"), QStringLiteral("Single column"),
            QStringLiteral("Multiple column")};
}

QString SortTypeToCaption(qint64 type)
{
    return SortTypeCaptions().at(type == 0 ? 0 : type == 2 ? 2 : 1);
}

int CaptionToSortType(const QString& caption)
{
    if (caption == QLatin1String("None"))
        return 0;
    return caption == QLatin1String("Multiple column") ? 2 : 1;
}

QStringList ExportTypeCaptions()
{
    return {QStringLiteral("All pages"), QStringLiteral("Current page"),
            QStringLiteral("Selected records")};
}

int ExportTypeIndex(const QString& type)
{
    for (int i = 0; i < 3; ++i) {
        if (type == QLatin1String(ExportTypes[i]))
            return i;
    }
    return -1;
}

QString ExportTypeAt(int index)
{
    return index >= 0 && index < 3 ? QString::fromLatin1(ExportTypes[index]) : QString();
}

QString ExportTypeToCaption(const QString& type)
{
    const int index = ExportTypeIndex(type);
    return index < 0 ? QString() : ExportTypeCaptions().at(index);
}

QString CaptionToExportType(const QString& caption)
{
    // An unknown caption gives position -1, which ExportTypeAt turns into the empty text.
    return ExportTypeAt(ExportTypeCaptions().indexOf(caption));
}

QStringList RecordsPerRowChoices()
{
    return {"0", "1", "2", "3", "4", "6", "12"};
}

QString NormalizePageSizes(const QString& text)
{
    QString result = text;
    // "10, 20, 50" becomes "10,20,50"; only the space character goes, so a tab would stay.
    result.remove(QLatin1Char(' '));
    return result;
}

int RecordsPerRowValue(const QString& text)
{
    bool ok = false;
    // " 12 " gives 12; empty, non-numeric or overflowing text gives 0, while a negative number
    // passes through.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

std::span<const PageOptionPair> ComparedPageOptions()
{
    // The span points into the constant table, so it stays valid after the return.
    return std::span(Options).first(ComparedCount);
}

bool TableOptionsEqualGlobal(const BVPTable& table, const BVPProject& project)
{
    for (const PageOptionPair& pair : ComparedPageOptions()) {
        if (!SameValue(table.GetProperty(QLatin1String(pair.table)),
                       project.GetProperty(QLatin1String(pair.project))))
            return false;
    }
    return true;
}

bool IsReportlessExport(const char* property)
{
    return qstrcmp(property, "TblExportHTML") == 0 || qstrcmp(property, "TblExportXML") == 0 ||
           qstrcmp(property, "TblExportCSV") == 0;
}

bool CanExportSelected(const BVPTable& table)
{
    return !table.TblKeyFields().isEmpty();
}

void CopyGlobalPageOptions(BVPTable& table, const BVPProject& project)
{
    const bool report = table.TblType() == QLatin1String("REPORT");
    // Walks the full table rather than ComparedPageOptions(), so that inline delete is copied as
    // well.
    for (const PageOptionPair& pair : Options) {
        QVariant value = project.GetProperty(QLatin1String(pair.project));
        if (qstrcmp(pair.table, "TblExportType") == 0) {
            // Only the local copy of the value changes; the project keeps "SELECTED".
            if (value.toString() == QLatin1String("SELECTED") && !CanExportSelected(table))
                value = QStringLiteral("PAGE");
        } else if (report && IsReportlessExport(pair.table)) {
            value = false;
        }
        table.SetProperty(QLatin1String(pair.table), value);
    }
}

} // namespace brimvale::configuration
