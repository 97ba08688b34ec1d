/*
 * Checks how reports and custom files become output pages. The fixture adds a report named Sales
 * over orderdetails and a custom file named about.asp to the demo project. Each test changes
 * settings of the project or its tables, calls UpdateOutputFiles, and then looks at the result.
 * The first test reads the tables' own file lists, while the others parse the JSON of
 * GenerationData, as the generator's input. The update has to come after the changes and before
 * the reads.
 */
#include "GenerationSupport.h"

#include "engine/BVPMenu.h"
#include "engine/BVPMenus.h"
#include "engine/TableMenuItems.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The output files of reports and custom files: one page each, listed for the file selection and
// handed to the generator with its kind, and an item of the site's menu.

using brimvale::test::DemoGeneration;

namespace
{

// Runs on the demo generation project and adds the two entries under test, so ordinary tables such
// as customers are there beside them.
class ReportOutputFiles : public DemoGeneration
{
protected:
    void SetUp() override
    {
        DemoGeneration::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // code below would go on with an engine that may not be ready.
        if (HasFatalFailure())
            return;
        // The second argument is the table the report reads from, which later shows up as its
        // "source"; the custom file is added with an empty one.
        ASSERT_TRUE(m_engine->AddTable(QStringLiteral("Sales"), QStringLiteral("orderdetails")));
        ASSERT_TRUE(m_engine->AddTable(QStringLiteral("about.asp"), QString()));
        const BVPTablePtr file = table("about.asp");
        file->SetTblCustomType(QStringLiteral("custom"));
        file->SetTblOutputFolder(QStringLiteral("extras"));
        file->SetTblCaption(QStringLiteral("About"));
    }

    // Parses the generation data afresh on each call, so it shows the state at that moment. An
    // unknown name gives an empty object, whose lookups yield empty values and so fail the
    // expectations instead of crashing.
    QJsonObject dataObject(const QString& name)
    {
        const QJsonObject data = QJsonDocument::fromJson(m_engine->GenerationData()).object();
        for (const QJsonValue& o : data.value("objects").toArray())
            if (o.toObject().value("name").toString() == name)
                return o.toObject();
        return {};
    }
};

} // namespace

TEST_F(ReportOutputFiles, AReportAndACustomFileHaveOnePageEach)
{
    struct Case {
        const char* mode;
        const char* part;
        bool lower;
        const char* report;
    };
    // With "Suffix", "2" and lower case, Sales first becomes Salesrpt, then Salesrpt2, and ends as
    // salesrpt2.asp; a prefix goes in front of the table's name instead.
    const Case cases[] = {
        {"Original", "", false, "Salesrpt.asp"},
        {"Prefix", "hv_", false, "hv_Salesrpt.asp"},
        {"Suffix", "2", true, "salesrpt2.asp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // All three settings are written in each pass, so nothing is left over from the case
        // before.
        project()->SetOutputFileNameMode(QString::fromLatin1(c.mode));
        project()->SetOutputFileNamePart(QString::fromLatin1(c.part));
        project()->SetLowercaseFileNames(c.lower);
        ASSERT_TRUE(m_engine->UpdateOutputFiles()) << m_engine->LastError().toStdString();
        const BVPFiles& report = *table("Sales")->Files();
        // An ASSERT, because Item(0) below needs an entry to exist.
        ASSERT_EQ(report.Count(), 1);
        EXPECT_EQ(report.Item(0)->Id(), QString::fromLatin1(c.report));
        EXPECT_TRUE(report.Item(0)->Generate());
        EXPECT_TRUE(report.Item(0)->HeaderFooterOption());
        // The custom file keeps its own name, whatever the names of the pages.
        const BVPFiles& custom = *table("about.asp")->Files();
        ASSERT_EQ(custom.Count(), 1);
        EXPECT_EQ(custom.Item(0)->Id(), QStringLiteral("about.asp"));
        // The table's output folder stands between the destination and the name. Nothing is
        // inserted after destination(), so it has to end with a separator.
        EXPECT_EQ(custom.Item(0)->OutputFile(), destination() + "extras/about.asp");
        EXPECT_FALSE(custom.Item(0)->HeaderFooterOption());
    }

    // Left out of generation, neither has a file; another sub-kind of report has none either.
    table("Sales")->SetTblGen(false);
    table("about.asp")->SetTblCustomType(QStringLiteral("other"));
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    // Both lists held one file after the loop, so zero here also shows that an update drops
    // entries that no longer apply.
    EXPECT_EQ(table("Sales")->Files()->Count(), 0);
    EXPECT_EQ(table("about.asp")->Files()->Count(), 0);
}

TEST_F(ReportOutputFiles, TheGeneratorGetsThePageKindAndTheReportsSource)
{
    // The filter is set on the source table, not on the report, and must reach the report's data
    // through "source".
    table("orderdetails")->SetTblFilter(QStringLiteral("Quantity > 1"));
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const QJsonObject report = dataObject("Sales");
    EXPECT_TRUE(report.value("pages").toObject().value("report").toBool());
    ASSERT_EQ(report.value("files").toArray().size(), 1);
    const QJsonObject file = report.value("files").toArray().at(0).toObject();
    EXPECT_EQ(file.value("page").toString(), "report");
    EXPECT_EQ(file.value("outputName").toString(), "Salesrpt.asp");
    const QJsonObject source = report.value("source").toObject();
    EXPECT_EQ(source.value("name").toString(), "orderdetails");
    EXPECT_EQ(source.value("kind").toString(), "TABLE");
    EXPECT_TRUE(source.value("found").toBool());
    EXPECT_EQ(source.value("filter").toString(), "Quantity > 1");

    const QJsonObject custom = dataObject("about.asp");
    EXPECT_EQ(custom.value("customType").toString(), "custom");
    EXPECT_EQ(custom.value("files").toArray().at(0).toObject().value("page").toString(), "custom");
    EXPECT_FALSE(custom.contains("source"));
}

TEST_F(ReportOutputFiles, TheMenuHasAnItemForEachReportAndCustomFile)
{
    brimvale::engine::AddTableMenuItems(*project());
    ASSERT_TRUE(m_engine->UpdateOutputFiles());
    const QJsonObject data = QJsonDocument::fromJson(m_engine->GenerationData()).object();
    // Keyed by the item's url, which for these items is the table's name; a missing item reads as
    // an empty page and fails below.
    QMap<QString, QString> pageOf;
    for (const QJsonValue& v : data.value("menu").toArray())
        pageOf.insert(v.toObject().value("url").toString(), v.toObject().value("page").toString());
    EXPECT_EQ(pageOf.value("Sales"), "Salesrpt.asp");
    EXPECT_EQ(pageOf.value("about.asp"), "extras/about.asp");
    // An ordinary table sits in the same menu and leads to its list page.
    EXPECT_EQ(pageOf.value("customers"), "customerslist.asp");
}
