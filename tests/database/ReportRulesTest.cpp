/*
 * Checks how a report's field settings become the wizard's state and go back again. A state holds
 * the group, sort and summary choices as text lists of name and number pairs, so the tests compare
 * them after ParseListEntries and not as raw text. Some tests start from an engine's report and
 * follow read, edit and write; others fill a state by hand and call its page-leaving methods,
 * where each call works on what the one before it left.
 */
#include "database/ReportRules.h"
#include "engine/BVP.h"

#include <gtest/gtest.h>

using namespace brimvale::database;

namespace
{

// The fields are chosen for how they are treated later: 202 is a text type that summaries leave
// out, 205 the type the sort editor leaves out, and "a=b,c" holds characters that could pass for
// list separators. The engine comes from the caller, which keeps it while the report is in use.
BVPTablePtr makeReport(BVP& engine)
{
    engine.NewProject(QStringLiteral("p"));
    const BVPTablePtr report =
        engine.Project()->Database()->Tables()->Add(QStringLiteral("R"), QStringLiteral("REPORT"));
    struct F {
        const char* name;
        int type;
    };
    for (F f : {F{"Country", 202}, F{"City", 202}, F{"Amount", 5}, F{"a=b,c", 3}, F{"Pic", 205}}) {
        const BVPFieldPtr field = report->Fields()->Add(QLatin1String(f.name));
        field->SetFldType(f.type);
        // FldList marks a field as selected, so ReadReportState starts with the five fields chosen
        // and a later removal shows up as a cleared flag.
        field->SetFldList(true);
    }
    return report;
}

} // namespace

TEST(ReportRules, ListEntriesKeepBlanksQuotesAndEscapedNames)
{
    const ListEntries entries = {{"a=b,c", 257}, {"with blank", 2}, {"q\"uote", 9}};
    const QString text = FormatListEntries(entries);
    EXPECT_EQ(ParseListEntries(text), entries);
    // Empty text means no entries, not one entry with a blank name.
    EXPECT_TRUE(ParseListEntries(QString()).empty());
}

TEST(ReportRules, ReportSettingsRoundTripThroughTheWizardLists)
{
    BVP engine;
    const BVPTablePtr report = makeReport(engine);
    const BVPFieldsPtr fields = report->Fields();
    fields->Item(QStringLiteral("Country"))->SetFldGroupBy(1);
    fields->Item(QStringLiteral("Country"))->SetFldGroupShowSummary(true);
    fields->Item(QStringLiteral("Country"))->SetFldSortType(QStringLiteral("ASC"));
    fields->Item(QStringLiteral("City"))->SetFldSortOrder(1);
    fields->Item(QStringLiteral("City"))->SetFldSortType(QStringLiteral("DESC"));
    // Given no sort type, this field reads back with 1, the ascending number, while City's DESC
    // gives 2.
    fields->Item(QStringLiteral("a=b,c"))->SetFldSortOrder(2);
    fields->Item(QStringLiteral("Amount"))->SetFldReportSum(true);
    fields->Item(QStringLiteral("Amount"))->SetFldReportMax(true);

    ReportWizardState state = ReadReportState(*report);
    // 257 is 1 * 256 + 1: ascending in the high part, the summary flag in the low part. Descending
    // with a summary is 2 * 256 + 1 = 513.
    EXPECT_EQ(ParseListEntries(state.groupFields), (ListEntries{{"Country", 257}}));
    EXPECT_EQ(ParseListEntries(state.sortFields), (ListEntries{{"City", 2}, {"a=b,c", 1}}));
    EXPECT_EQ(ParseListEntries(state.summaryFields), (ListEntries{{"Amount", 9}}));

    // Country=513 makes the level descending; unselecting a field clears its FldList.
    state.groupFields = FormatListEntries({{"Country", 513}});
    state.selectedFields.removeIf([](const TypedField& f) { return f.name == "Pic"; });
    WriteReportState(*report, state, true);
    EXPECT_EQ(fields->Item(QStringLiteral("Country"))->FldSortType(), QStringLiteral("DESC"));
    EXPECT_TRUE(fields->Item(QStringLiteral("Country"))->FldGroupShowSummary());
    // The level follows the place in the list: "a=b,c" stands second after City, so it is written
    // as 2.
    EXPECT_EQ(fields->Item(QStringLiteral("a=b,c"))->FldSortOrder(), 2);
    EXPECT_TRUE(fields->Item(QStringLiteral("Amount"))->FldReportMax());
    // Sum and max were packed into the 9 read above; unpacking it must not switch on another
    // function.
    EXPECT_FALSE(fields->Item(QStringLiteral("Amount"))->FldReportAvg());
    EXPECT_FALSE(fields->Item(QStringLiteral("Pic"))->FldList());
}

TEST(ReportRules, LeavingPagesDropsWhatNoLongerApplies)
{
    ReportWizardState state;
    state.selectedFields = {{"Country", 202}, {"City", 202}, {"Amount", 5}};
    state.sortFields = FormatListEntries({{"Country", 1}, {"City", 2}});
    state.summaryFields = FormatListEntries({{"Amount", 1}, {"Country", 1}});

    // Grouping by Country, chosen twice: it counts once, and leaves sort and summary lists.
    state.LeaveGrouping({{"Country", 2, true}, {"Country", 1, false}, {"", 1, false}});
    // The first Country row wins with 2 * 256 + 1 = 513; the second row's direction 1 is ignored
    // and the row with a blank name is skipped.
    EXPECT_EQ(ParseListEntries(state.groupFields), (ListEntries{{"Country", 513}}));
    EXPECT_EQ(ParseListEntries(state.sortFields), (ListEntries{{"City", 2}}));
    EXPECT_EQ(ParseListEntries(state.summaryFields), (ListEntries{{"Amount", 1}}));
    EXPECT_EQ(state.SortCandidates(), (QStringList{"City", "Amount"}));
    EXPECT_EQ(state.SummaryCandidates(), (QStringList{"Amount"})); // text fields never
    EXPECT_EQ(state.GroupRows().value(0).direction, 2);

    // City comes twice here, and again the first row decides, so it ends with 1 and not 2.
    state.LeaveSortOrder({{"City", 1}, {"City", 2}, {"Amount", 2}});
    EXPECT_EQ(ParseListEntries(state.sortFields), (ListEntries{{"City", 1}, {"Amount", 2}}));

    // Removing a field on the General page drops it from every list.
    state.LeaveGeneral({{"Amount", 5}}, {{"Country", 202}, {"City", 202}});
    EXPECT_EQ(ParseListEntries(state.sortFields), (ListEntries{{"City", 1}}));
    EXPECT_TRUE(ParseListEntries(state.summaryFields).empty());

    state.ClearSelection();
    EXPECT_TRUE(state.selectedFields.isEmpty());
    EXPECT_TRUE(state.groupFields.isEmpty());
    EXPECT_TRUE(state.showDetailSummary && state.showGrandSummary);
}

TEST(ReportRules, MoreThanSixIncomingEntriesShowTheFirstSixSelected)
{
    ReportWizardState state;
    ListEntries sorts;
    for (int i = 0; i < 9; ++i) {
        state.selectedFields.push_back({QStringLiteral("F%1").arg(i), 3});
        sorts.push_back({QStringLiteral("F%1").arg(i), 1});
    }
    // The unselected name goes in front to show that filtering comes before the cut to six.
    // Cutting first would leave five rows, ending at F4.
    sorts.insert(sorts.begin(), {"Unselected", 1});
    state.sortFields = FormatListEntries(sorts);
    const auto rows = state.SortRows();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.first().first, QStringLiteral("F0"));
    EXPECT_EQ(rows.last().first, QStringLiteral("F5"));
}

TEST(ReportRules, SortEditorKeepsTheGroupingDirectionAndSkipsBinaryFields)
{
    BVP engine;
    const BVPTablePtr report = makeReport(engine);
    const BVPFieldsPtr fields = report->Fields();
    fields->Item(QStringLiteral("Country"))->SetFldGroupBy(1);
    fields->Item(QStringLiteral("Country"))->SetFldSortType(QStringLiteral("DESC"));
    fields->Item(QStringLiteral("City"))->SetFldSortOrder(1);
    fields->Item(QStringLiteral("Amount"))->SetFldSortOrder(1); // same level: both come

    ReportWizardState state = ReadSortState(*report);
    EXPECT_FALSE(NamesOf(state.selectedFields).contains(QStringLiteral("Pic")));
    EXPECT_EQ(ParseListEntries(state.sortFields), (ListEntries{{"City", 1}, {"Amount", 1}}));
    EXPECT_FALSE(state.SortCandidates().contains(QStringLiteral("Country")));

    // Writing replaces the whole sort order: City is missing from the list and loses level and
    // direction. Country is missing too, but it is grouped, so its DESC must stay.
    WriteSortState(*report, FormatListEntries({{"Amount", 2}}));
    EXPECT_EQ(fields->Item(QStringLiteral("Country"))->FldSortType(), QStringLiteral("DESC"));
    EXPECT_EQ(fields->Item(QStringLiteral("City"))->FldSortOrder(), 0);
    EXPECT_TRUE(fields->Item(QStringLiteral("City"))->FldSortType().isEmpty());
    EXPECT_EQ(fields->Item(QStringLiteral("Amount"))->FldSortType(), QStringLiteral("DESC"));

    // On a table only the listed fields are offered.
    const BVPTablePtr table = engine.Project()->Database()->Tables()->Add("T", "TABLE");
    table->Fields()->Add(QStringLiteral("Shown"))->SetFldList(true);
    table->Fields()->Add(QStringLiteral("Hidden"));
    EXPECT_EQ(NamesOf(ReadSortState(*table).selectedFields), (QStringList{"Shown"}));
}

TEST(ReportRules, DocumentsHoldTheirSettingsInOrder)
{
    const QString field = CustomFieldDocument();
    EXPECT_TRUE(field.startsWith(R"(<?xml version="1.0" encoding="iso-8859-1"?>)"));
    EXPECT_LT(field.indexOf("FldName"), field.indexOf("FldCaption"));
    EXPECT_LT(field.indexOf("FldCaption"), field.indexOf("FldSQL"));
    const QString file = CustomFileDocument();
    EXPECT_TRUE(file.contains(R"(id="IncludeFiles" type="Boolean" value="0")"));
    EXPECT_LT(file.indexOf("IncludeFiles"), file.indexOf("OutputFolder"));
}
