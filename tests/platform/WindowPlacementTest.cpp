/*
 * Checks how window rectangles and the layouts of headers, toolbars and splitters are turned into
 * settings and applied again. The text format and the fitting of a rectangle into the desktop are
 * tested as plain functions first, then through saving and restoring real widgets. Those later
 * tests go through a settings store on an ini file in a temporary folder, new for each test, so no
 * test sees another's values.
 */
#include "platform/gui/WindowPlacement.h"
#include "QtPrinters.h"
#include "platform/SettingsStore.h"
#include "platform/gui/LayoutStore.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace brimvale::platform;

namespace
{

TEST(WindowPlacementText, ParseChecksTheFormat)
{
    // The last four numbers are left, top, right and bottom, the latter two exclusive: 810 - 10 =
    // 800 wide and 620 - 20 = 600 high. The third number is the show state, where 3 is maximized.
    const auto placement = ParseWindowPlacement("200,0,3,10,20,810,620");
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->showState, WindowPlacement::Maximized);
    EXPECT_EQ(placement->normalRect, QRect(10, 20, 800, 600));
    EXPECT_EQ(FormatWindowPlacement(*placement), "200,0,3,10,20,810,620");

    // Refused are six or eight numbers, another leading number, a non-number, and a rectangle
    // whose right edge is left of, or equal to, its left edge.
    for (const char* bad :
         {"200,0,1,10,20,810", "100,0,1,10,20,810,620", "", "200,0,1,10,20,810,620,5",
          "200,0,1,a,20,810,620", "200,0,1,810,20,10,620", "200,0,1,10,20,10,620"})
        EXPECT_FALSE(ParseWindowPlacement(bad)) << bad;
}

TEST(WindowPlacementText, RectangleBeyondTheDesktopIsMovedInside)
{
    const QRect desktop(0, 0, 1920, 1080);
    EXPECT_EQ(FitRectInside(QRect(100, 100, 800, 600), desktop), QRect(100, 100, 800, 600));
    // The size is kept and the corner moves: 1920 - 800 = 1120 and 1080 - 600 = 480.
    EXPECT_EQ(FitRectInside(QRect(1500, 900, 800, 600), desktop), QRect(1120, 480, 800, 600));
    EXPECT_EQ(FitRectInside(QRect(-3000, -50, 800, 600), desktop), QRect(0, 0, 800, 600));
    // A rectangle larger than the desktop in both directions cannot be moved inside, so it shrinks
    // to the desktop itself.
    EXPECT_EQ(FitRectInside(QRect(-10, 10, 4000, 3000), desktop), desktop);
}

class PlacementStoreTest : public ::testing::Test
{
protected:
    // Must stay declared before the store, whose initializer asks it for the path; the reverse
    // order of destruction also lets the store go before its folder.
    QTemporaryDir m_dir;
    SettingsStore m_store{m_dir.filePath("settings.ini")};
};

TEST_F(PlacementStoreTest, SaveWritesTheTextAndDropsColourAndFont)
{
    m_store.WriteString("Common", "GenerateFormColor", "clRed");
    m_store.WriteString("Common", "GenerateFormFont", "Arial");
    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    SaveWindowPlacement(m_store, "GenerateForm", &window);
    // Right and bottom are stored rather than width and height: 50 + 400 = 450 and 60 + 300 = 360.
    // Saving also deletes the colour and font values kept under the same name.
    EXPECT_EQ(m_store.ReadString("Common", "GenerateForm"), "200,0,1,50,60,450,360");
    EXPECT_FALSE(m_store.ValueExists("Common", "GenerateFormColor"));
    EXPECT_FALSE(m_store.ValueExists("Common", "GenerateFormFont"));
}

TEST_F(PlacementStoreTest, RestoreAppliesFittedRectangleAndShowState)
{
    const QRect desktop(0, 0, 1024, 768);
    m_store.WriteString("Common", "MainForm", "200,0,3,900,700,1300,1000");
    QWidget window;
    // The desktop is passed in, so the result does not depend on the screen the test runs on.
    ASSERT_TRUE(
        RestoreWindowPlacement(m_store, "MainForm", &window, PlacementScope::Full, desktop));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

    m_store.WriteString("Common", "ProgressForm", "200,0,3,900,700,1300,1000");
    QWidget progress;
    // The stored text asks for maximized again, but this scope applies the rectangle alone. It is
    // 400 by 300 and must move to 1024 - 400 = 624 and 768 - 300 = 468.
    ASSERT_TRUE(RestoreWindowPlacement(m_store, "ProgressForm", &progress,
                                       PlacementScope::PositionAndSize, desktop));
    EXPECT_FALSE(progress.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(progress.geometry(), QRect(624, 468, 400, 300));
}

TEST_F(PlacementStoreTest, InvalidOrMissingValueLeavesTheWindowAlone)
{
    QWidget window;
    window.setGeometry(5, 6, 300, 200);
    // First the value is missing, then it has one number too few. Both return false, and the
    // geometry set beforehand must survive both.
    EXPECT_FALSE(RestoreWindowPlacement(m_store, "CaptionEditor", &window));
    m_store.WriteString("Common", "CaptionEditor", "200,0,1,10,20,810");
    EXPECT_FALSE(RestoreWindowPlacement(m_store, "CaptionEditor", &window));
    EXPECT_EQ(window.geometry(), QRect(5, 6, 300, 200));
}

TEST_F(PlacementStoreTest, HeaderAndToolbarLayoutsRoundTripUnderWholeKeys)
{
    QStandardItemModel model(0, 3);
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->resizeSection(1, 123);
    view.horizontalHeader()->moveSection(0, 2);
    // A leftover value shows that saving replaces the whole key: afterwards State is the one name
    // in it.
    m_store.WriteString("Tables", "Stale", "x");
    SaveHeaderLayout(m_store, "Tables", view.horizontalHeader());
    EXPECT_EQ(m_store.ValueNames("Tables"), QStringList{"State"});

    QTableView restored;
    restored.setModel(&model);
    ASSERT_TRUE(RestoreHeaderLayout(m_store, "Tables", restored.horizontalHeader()));
    EXPECT_EQ(restored.horizontalHeader()->sectionSize(1), 123);
    EXPECT_EQ(restored.horizontalHeader()->visualIndex(0), 2);
    EXPECT_FALSE(RestoreHeaderLayout(m_store, "Fields", restored.horizontalHeader()));
    // Text that does not decode to a header state is reported as a failure, just like a missing
    // value.
    m_store.WriteString("Fields", "State", "not base64 !!");
    EXPECT_FALSE(RestoreHeaderLayout(m_store, "Fields", restored.horizontalHeader()));

    EXPECT_FALSE(MenuLayoutExists(m_store));
    QMainWindow window;
    auto* toolbar = window.addToolBar("Standard");
    // QMainWindow recognises toolbars in a saved state by object name, so both windows must use
    // the same one.
    toolbar->setObjectName("tbStandard");
    SaveMainWindowLayout(m_store, "Menu", &window);
    EXPECT_TRUE(MenuLayoutExists(m_store));
    QMainWindow other;
    other.addToolBar("Standard")->setObjectName("tbStandard");
    EXPECT_TRUE(RestoreMainWindowLayout(m_store, "Menu", &other));
}

TEST_F(PlacementStoreTest, SplitterBarsAndDefaultRowHeight)
{
    QSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(400, 100);
    splitter.setSizes({100, 300});
    // The name given is a prefix; the value itself is stored with Bars appended.
    SaveSplitterLayout(m_store, "SplitPanel", &splitter);
    EXPECT_TRUE(m_store.ValueExists("Common", "SplitPanelBars"));
    QSplitter other;
    other.addWidget(new QWidget);
    other.addWidget(new QWidget);
    EXPECT_TRUE(RestoreSplitterLayout(m_store, "SplitPanel", &other));
    // A stored layout from a splitter that divided the other way keeps the program's direction.
    QSplitter vertical(Qt::Vertical);
    vertical.addWidget(new QWidget);
    vertical.addWidget(new QWidget);
    EXPECT_TRUE(RestoreSplitterLayout(m_store, "SplitPanel", &vertical));
    // QSplitter's own restoreState also brings back the saved orientation, here horizontal, so the
    // helper has to keep the widget's direction in spite of it.
    EXPECT_EQ(vertical.orientation(), Qt::Vertical);

    m_store.WriteString("Tables", "DefaultRowHeight", "40");
    m_store.WriteString("Fields", "DefaultRowHeight", "40");
    m_store.WriteString("Fields", "State", "AAAA");
    // Removes the row height from both keys and leaves the other values in them, such as State, in
    // place.
    DeleteDefaultRowHeight(m_store);
    EXPECT_FALSE(m_store.ValueExists("Tables", "DefaultRowHeight"));
    EXPECT_FALSE(m_store.ValueExists("Fields", "DefaultRowHeight"));
    EXPECT_TRUE(m_store.ValueExists("Fields", "State"));
}

} // namespace
