// The engine's import of the menu of a report project, from small project files written here,
// and the menu surviving save and open.

#include "engine/BVP.h"
#include "engine/RelatedProject.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Each test starts from a project with two top-level items, ids 1 and 4, display orders 100 and
// 200. The ids and orders expected after an import follow from these numbers, so changing them
// here changes the tests below.
class MenuImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_engine.NewProject("shop");
        project()->AddMenu(1, "Orders", -1, false, {}, {}, 8, {}, "orders", false, 0, true, 100,
                           {});
        project()->AddMenu(4, "Help", -1, false, {}, {}, 8, {}, "help.asp", true, 0, true, 200, {});
    }
    // Opening for writing truncates, so a second call with the same name replaces the file, which
    // the repeated import relies on. The bytes are on disk before the caller gets the path,
    // because the local QFile closes when it goes out of scope.
    QString write(const char* name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    BVPProjectPtr project() const { return m_engine.Project(); }
    // Takes the first item with exactly this text, after XML decoding ("Top & flop", not "&amp;").
    // Null means there is none, and the tests use that to check that an item is absent.
    BVPMenuPtr byText(const QString& text) const
    {
        for (const BVPMenuPtr& m : m_engine.Menus()->items())
            if (m->Text() == text)
                return m;
        return nullptr;
    }

    QTemporaryDir m_dir;
    BVP m_engine;
};

// Well-formed, with the difficulties in the menu itself: id 12 occurs twice, and items 13 and 14
// each name the other as parent. ProjID is what the imported items carry as their source.
const QByteArray SalesProject = R"(<?xml version="1.0"?>
<Project Version="12.1.3" ProjID="sales" Other="kept">
  <Database><Table TblName="orders" TblUserLevelPriv="1"/></Database>
  <Menus>
    <Menu Id="10" ParentId="-1" Text="Reports" Group="true" DisplayOrder="100"/>
    <Menu Id="11" ParentId="10" Text="Sales by month" Url="salesbymonth.asp" DisplayOrder="200" IconClass="fa-chart"/>
    <Menu Id="12" ParentId="10" Text="Top &amp; flop" Url="top.asp" DisplayOrder="100" Anonymous="0" Show="false"/>
    <Menu Id="12" ParentId="-1" Text="Repeated id" Url="again.asp"/>
    <Menu Id="13" ParentId="14" Text="Loop A" Url="a.asp"/>
    <Menu Id="14" ParentId="13" Text="Loop B" Url="b.asp"/>
  </Menus>
</Project>
)";

} // namespace

// Reading and accepting are separate steps: any well-formed file is read, even with a wrong root,
// and only then does the refusal text, empty when the file can be imported, decide.
TEST(RelatedProjectFile, RootAndVersionDecideWhetherItCanBeImported)
{
    QTemporaryDir dir;
    struct Case {
        const char* xml;
        const char* refusal;
        const char* id;
    };
    // Versions compare as numbers: as text, "9.5.0" would sort after "10". A missing version or
    // "v12" is refused like one that is too old, and the root name is case-sensitive. Without a
    // ProjID the id falls back to a fixed name.
    const Case cases[] = {
        {R"(<Project Version="10" ProjID="r1"/>)", "", "r1"},
        {R"(<Project Version="12.1.3"/>)", "", "TarnwickReports"},
        {R"(<Project Version="9.5.0" ProjID="old"/>)",
         "Tarnwick 10.0 project (or later) is required.", "old"},
        {R"(<Project ProjID="none"/>)", "Tarnwick 10.0 project (or later) is required.", "none"},
        {R"(<Project Version="v12"/>)", "Tarnwick 10.0 project (or later) is required.",
         "TarnwickReports"},
        {R"(<project Version="12"/>)", "Unknown file.", "TarnwickReports"},
    };
    for (const Case& c : cases) {
        QFile f(dir.filePath("p.tqv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.xml);
        // Closed before reading, since buffered bytes might otherwise not be in the file yet.
        f.close();
        brimvale::engine::RelatedProjectFile file;
        QString error;
        ASSERT_TRUE(brimvale::engine::ReadRelatedProject(f.fileName(), file, error)) << c.xml;
        EXPECT_EQ(brimvale::engine::RelatedProjectRefusal(file, "Tarnwick"),
                  QString::fromLatin1(c.refusal))
            << c.xml;
        EXPECT_EQ(brimvale::engine::RelatedProjectId(file), QString::fromLatin1(c.id)) << c.xml;
    }
    brimvale::engine::RelatedProjectFile file;
    QString error;
    QFile bad(dir.filePath("bad.tqv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Unclosed elements make the reading itself fail, so no refusal text is asked for here.
    bad.write("<Project Version=\"12\"><Menus>");
    bad.close();
    EXPECT_FALSE(brimvale::engine::ReadRelatedProject(bad.fileName(), file, error));
    EXPECT_TRUE(error.contains("not well-formed")) << error.toStdString();
    EXPECT_FALSE(brimvale::engine::ReadRelatedProject(dir.filePath("missing.tqv"), file, error));
}

TEST_F(MenuImport, ItemsJoinTheMenuWithTheProjectIdAndFreshIds)
{
    const QString file = write("sales.tqv", SalesProject);
    ASSERT_TRUE(m_engine.LoadRelatedProject(file)) << m_engine.LastError().toStdString();
    EXPECT_EQ(project()->RelatedProject(), file);
    EXPECT_TRUE(m_engine.Modified());
    // Two of the project's own, five read (the repeated id once).
    ASSERT_EQ(m_engine.Menus()->Count(), 7);

    const BVPMenuPtr reports = byText("Reports");
    const BVPMenuPtr month = byText("Sales by month");
    const BVPMenuPtr top = byText("Top & flop");
    ASSERT_TRUE(reports && month && top);
    // Of the two items with id 12 the first one wins.
    EXPECT_FALSE(byText("Repeated id"));
    EXPECT_EQ(reports->Id(), 5); // after the largest id of the project
    EXPECT_EQ(reports->ParentId(), -1);
    // The file says 100, but the project's own items end at 200, so the next step is 300.
    EXPECT_EQ(reports->DisplayOrder(), 300); // after the project's top-level items
    EXPECT_TRUE(reports->Group());
    // The file's ParentId 10 is translated to the id that Reports was given in this project.
    EXPECT_EQ(month->ParentId(), reports->Id());
    EXPECT_EQ(month->Level(), 1);
    EXPECT_EQ(month->Url(), "salesbymonth.asp");
    EXPECT_EQ(month->IconClass(), "fa-chart");
    EXPECT_EQ(top->Anonymous(), 0);
    EXPECT_FALSE(top->Show());
    for (const BVPMenuPtr& m : {reports, month, top}) {
        EXPECT_EQ(m->Source(), "sales");
        EXPECT_FALSE(m->CustomUrl());
    }
    // The item's id in the file is kept here as text, apart from its id in the project.
    EXPECT_EQ(month->ExtUrl(), "11");
    // A loop of parents is read as top-level items.
    EXPECT_EQ(byText("Loop A")->ParentId(), -1);
    EXPECT_EQ(byText("Loop B")->ParentId(), -1);
    EXPECT_EQ(byText("Loop A")->Level(), 0);

    // Imported again: the items keep their ids and what the developer changed.
    month->SetShow(false);
    month->SetDisplayOrder(900);
    const qint64 monthId = month->Id();
    // Same path, with one item renamed and one removed, to show which values a repeated import
    // takes from the file and which it leaves.
    write("sales.tqv",
          QByteArray(SalesProject)
              .replace("Sales by month", "Monthly sales")
              .replace(R"(<Menu Id="13" ParentId="14" Text="Loop A" Url="a.asp"/>)", ""));
    ASSERT_TRUE(m_engine.LoadRelatedProject(file)) << m_engine.LastError().toStdString();
    // Seven less Loop A: nothing is added twice, and an item gone from the file leaves the menu.
    EXPECT_EQ(m_engine.Menus()->Count(), 6);
    // Found by its earlier id: the text now comes from the file, while visibility and order stay
    // as set in the project.
    const BVPMenuPtr renamed = m_engine.Menus()->ItemById(monthId);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->Text(), "Monthly sales");
    EXPECT_FALSE(renamed->Show());
    EXPECT_EQ(renamed->DisplayOrder(), 900);
    EXPECT_FALSE(byText("Loop A"));

    // Deleting the imported items leaves the project's own.
    EXPECT_TRUE(m_engine.Menus()->DeleteImported("sales"));
    EXPECT_EQ(m_engine.Menus()->Count(), 2);
}

TEST_F(MenuImport, RefusedFilesChangeNothing)
{
    // The old project holds a readable menu item, so the count would rise to 3 if the version were
    // checked only after merging.
    const struct {
        const char* name;
        QByteArray xml;
        const char* error;
    } cases[] = {
        {"old.tqv", R"(<Project Version="9.5.0"><Menus><Menu Id="1" Text="x"/></Menus></Project>)",
         "Tarnwick 10.0 project (or later) is required."},
        {"other.tqv", R"(<BrimvaleProject version="1"/>)", "Unknown file."},
        {"broken.tqv", "<Project Version=\"12\"><Menus>", "not well-formed"},
    };
    // Saving clears the modified flag, so that the check in the loop can show a change made by a
    // refused import.
    m_engine.SaveProject(m_dir.filePath("shop.bvp"));
    for (const auto& c : cases) {
        EXPECT_FALSE(m_engine.LoadRelatedProject(write(c.name, c.xml))) << c.name;
        EXPECT_TRUE(m_engine.LastError().contains(QLatin1String(c.error)))
            << m_engine.LastError().toStdString();
        EXPECT_EQ(m_engine.Menus()->Count(), 2);
        EXPECT_TRUE(project()->RelatedProject().isEmpty());
        EXPECT_FALSE(m_engine.Modified());
    }
}

TEST_F(MenuImport, MenuAndRelatedProjectSurviveSaveAndOpen)
{
    const QString file = write("sales.tqv", SalesProject);
    ASSERT_TRUE(m_engine.LoadRelatedProject(file));
    ASSERT_TRUE(m_engine.SaveProject(m_dir.filePath("shop.bvp")));
    // A second engine, so that the values compared can only come from the saved file.
    BVP reopened;
    ASSERT_TRUE(reopened.OpenProject(m_dir.filePath("shop.bvp"), false))
        << reopened.LastError().toStdString();
    EXPECT_EQ(reopened.Project()->RelatedProject(), file);
    ASSERT_EQ(reopened.Menus()->Count(), m_engine.Menus()->Count());
    // ItemAt counts from 1. Items are paired by position, so their order must survive too, and the
    // equal counts asserted above keep both lookups in range.
    for (int i = 1; i <= m_engine.Menus()->Count(); ++i) {
        const BVPMenuPtr a = m_engine.Menus()->ItemAt(i);
        const BVPMenuPtr b = reopened.Menus()->ItemAt(i);
        EXPECT_EQ(a->Id(), b->Id());
        EXPECT_EQ(a->Text(), b->Text());
        EXPECT_EQ(a->ParentId(), b->ParentId());
        EXPECT_EQ(a->Source(), b->Source());
        EXPECT_EQ(a->ExtUrl(), b->ExtUrl());
        EXPECT_EQ(a->CustomUrl(), b->CustomUrl());
        EXPECT_EQ(a->Show(), b->Show());
        EXPECT_EQ(a->DisplayOrder(), b->DisplayOrder());
        EXPECT_EQ(a->Anonymous(), b->Anonymous());
    }
}
