// The rules of the page options: the texts of their codes, the comparison of an object's own
// options with the project's global ones and the copy of the global values.

#include "configuration/PageOptionRules.h"
#include "engine/BVP.h"

#include <gtest/gtest.h>

using namespace brimvale::configuration;

namespace
{

// Checks the page-option rules in two stages: first the conversions between codes, captions and
// typed texts, which need no engine, then the comparison and the copy, which run on a real
// project. The fixture holds one project with a keyed table. Its tests change options on the
// project, ask TableOptionsEqualGlobal whether the table still agrees, and let
// CopyGlobalPageOptions bring the table into line. Since the comparison also judges the copy, the
// last test reads single table values back as well.
TEST(PageOptionRules, CodesAndTheirCaptions)
{
    EXPECT_EQ(PagerStyleToCaption(1), "NumericPage");
    EXPECT_EQ(PagerStyleToCaption(2), "NextPrev");
    // These codes lie around the two known ones; an unknown pager style has an empty caption and
    // does not fall back to a style.
    for (qint64 code : {0, 3, -1})
        EXPECT_EQ(PagerStyleToCaption(code), "") << code;
    EXPECT_EQ(CaptionToPagerStyle("NextPrev"), 2);
    // A caption without a match yields no value, and letter case counts, so a caller has to decide
    // what nullopt means for it.
    EXPECT_EQ(CaptionToPagerStyle(""), std::nullopt);
    EXPECT_EQ(CaptionToPagerStyle("nextprev"), std::nullopt);

    // Unlike the pager style, a sort type falls back: 5 and -1 show the caption of code 1, and an
    // empty caption leads back to 1.
    const std::pair<qint64, const char*> sorts[] = {{0, "None"},
                                                    {1, "Single column"},
                                                    {2, "Multiple column"},
                                                    {5, "Single column"},
                                                    {-1, "Single column"}};
    for (const auto& [code, caption] : sorts)
        EXPECT_EQ(SortTypeToCaption(code), caption) << code;
    EXPECT_EQ(CaptionToSortType("None"), 0);
    EXPECT_EQ(CaptionToSortType("Multiple column"), 2);
    EXPECT_EQ(CaptionToSortType(""), 1);

    EXPECT_EQ(ExportTypeToCaption("SELECTED"), "Selected records");
    EXPECT_EQ(ExportTypeToCaption("page"), ""); // letter case counts
    EXPECT_EQ(CaptionToExportType("All pages"), "ALL");
    EXPECT_EQ(CaptionToExportType("Current page"), "PAGE");
    EXPECT_EQ(CaptionToExportType("Whatever"), "");
    // Qt uses index -1 for "no selection"; it is answered with an empty text.
    EXPECT_EQ(ExportTypeAt(-1), "");

    EXPECT_EQ(NormalizePageSizes("10, 20, 50 ,ALL"), "10,20,50,ALL");
    // Blanks vanish inside an entry too, so "1 0" becomes 10, while the semicolon stays because it
    // does not separate entries.
    EXPECT_EQ(NormalizePageSizes(" 1 0;x "), "10;x");
    EXPECT_EQ(RecordsPerRowValue("3"), 3);
    // The whole text has to be a number; the leading 3 is not salvaged.
    EXPECT_EQ(RecordsPerRowValue("3a"), 0);
    EXPECT_EQ(RecordsPerRowValue(""), 0);
}

class PageOptionCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_engine.NewProject("p");
        m_table = Project()->Database()->Tables()->Add("orders", "TABLE");
        // The key lets the export type SELECTED survive the copy. Without it the copy writes PAGE,
        // and the comparison with a global SELECTED would fail.
        m_table->SetTblKeyFields("OrderID");
    }
    BVPProjectPtr Project() { return m_engine.Project(); }

    BVP m_engine;
    BVPTablePtr m_table;
};

TEST_F(PageOptionCopy, EveryComparedOptionCountsAndInlineDeleteDoesNot)
{
    // A new table and a new project agree in their defaults, so a later difference comes from the
    // option a test changes.
    EXPECT_TRUE(TableOptionsEqualGlobal(*m_table, *Project()));
    Project()->SetInlineDelete(true);
    EXPECT_TRUE(TableOptionsEqualGlobal(*m_table, *Project()));
    // Each compared option, changed alone on the project side, makes the two differ; the object's
    // own option set alike makes them equal again.
    const PageOptionPair compared[] = {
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
        {"TblExportHTML", "ExportHtml"},
        {"TblExportEmail", "ExportEmail"},
        {"TblExportType", "ExportType"},
        {"TblViewPagePager", "ViewPaging"},
        {"TblEditPagePager", "EditPaging"},
        {"TblViewPageExport", "ViewExport"},
        {"TblListPageExport", "ListExport"},
        {"TblExportPrint", "ExportPrint"},
        {"TblExportWord", "ExportWord"},
        {"TblExportExcel", "ExportExcel"},
        {"TblExportPDF", "ExportPdf"},
    };
    // Ties the list above to the rules: an option added to ComparedPageOptions without an entry
    // here fails on the count.
    EXPECT_EQ(ComparedPageOptions().size(), std::size(compared));
    for (const PageOptionPair& pair : compared) {
        // A fresh engine for each pair keeps the changes of earlier pairs from hiding or causing a
        // difference.
        BVP engine;
        engine.NewProject("q");
        const BVPTablePtr table = engine.Project()->Database()->Tables()->Add("t", "TABLE");
        const QVariant value = engine.Project()->GetProperty(pair.project);
        // Picks a value sure to differ, by type: a Boolean is flipped, a text becomes PAGE, or ALL
        // if it is PAGE already, and a number grows by 7, so 20 would become 27.
        const QVariant changed = value.typeId() == QMetaType::Bool ? QVariant(!value.toBool())
                                 : value.typeId() == QMetaType::QString
                                     ? QVariant(value == "PAGE" ? "ALL" : "PAGE")
                                     : QVariant(value.toLongLong() + 7);
        engine.Project()->SetProperty(pair.project, changed);
        EXPECT_FALSE(TableOptionsEqualGlobal(*table, *engine.Project())) << pair.project;
        table->SetProperty(pair.table, changed);
        EXPECT_TRUE(TableOptionsEqualGlobal(*table, *engine.Project())) << pair.table;
        // The copy takes it too.
        const BVPTablePtr copy = engine.Project()->Database()->Tables()->Add("c", "TABLE");
        copy->SetTblKeyFields("id");
        CopyGlobalPageOptions(*copy, *engine.Project());
        EXPECT_TRUE(TableOptionsEqualGlobal(*copy, *engine.Project())) << pair.table;
    }
    // Texts compare exactly.
    Project()->SetPageSizes("10,20");
    // NormalizePageSizes would turn both texts into 10,20, but the comparison does not normalize,
    // so the blank alone makes a difference.
    m_table->SetTblPageSizes("10, 20");
    EXPECT_FALSE(TableOptionsEqualGlobal(*m_table, *Project()));
}

TEST_F(PageOptionCopy, CopyTakesTheGlobalValues)
{
    Project()->SetRecordsPerPage(25);
    Project()->SetPageSizes("10,25,ALL");
    Project()->SetPagerStyle(2);
    Project()->SetInlineDelete(true);
    Project()->SetExportType("SELECTED");
    Project()->SetExportXml(true);
    Project()->SetExportCsv(true);
    Project()->SetExportHtml(true);
    Project()->SetExportPdf(true);
    Project()->SetRecordsPerRow(3);
    CopyGlobalPageOptions(*m_table, *Project());
    // Covers options not read back below, such as the pager style. Inline delete needs its own
    // check, because the comparison ignores it.
    EXPECT_TRUE(TableOptionsEqualGlobal(*m_table, *Project()));
    EXPECT_EQ(m_table->TblRecPerPage(), 25);
    EXPECT_EQ(m_table->TblPageSizes(), "10,25,ALL");
    EXPECT_TRUE(m_table->TblInlineDelete());
    EXPECT_EQ(m_table->TblExportType(), "SELECTED");
    EXPECT_EQ(m_table->TblMultiColumn(), 3);

    // Without a primary key "Selected records" becomes "Current page".
    m_table->SetTblKeyFields("");
    CopyGlobalPageOptions(*m_table, *Project());
    EXPECT_EQ(m_table->TblExportType(), "PAGE");

    // A report has no HTML, XML or CSV export.
    const BVPTablePtr report = Project()->Database()->Tables()->Add("summary", "REPORT");
    // Switched on beforehand, so that the false below proves the copy clears the option and does
    // not merely leave a default alone.
    report->SetTblExportXML(true);
    CopyGlobalPageOptions(*report, *Project());
    EXPECT_FALSE(report->TblExportXML());
    EXPECT_FALSE(report->TblExportCSV());
    EXPECT_FALSE(report->TblExportHTML());
    EXPECT_TRUE(report->TblExportPDF());
}

} // namespace
