// The column routines of the banded grids and the shared header menu.

#include "platform/gui/BandHeader.h"
#include "platform/gui/GridHeaderMenu.h"

#include <QAction>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace brimvale::platform;

namespace
{

// Five named columns a..e; b hidden; e moved to the front: shown e, a, c, d.
struct Grid {
    QStandardItemModel model{3, 5};
    QTreeView view;
    Grid()
    {
        for (int c = 0; c < 5; ++c) {
            model.setHeaderData(c, Qt::Horizontal, QString(QChar('a' + c)), ColumnNameRole);
            for (int r = 0; r < 3; ++r)
                model.setItem(r, c, new QStandardItem(QString(10 * (c + 1), QChar('x'))));
        }
        view.setModel(&model);
        view.header()->setStretchLastSection(false);
        view.header()->setSectionHidden(1, true);
        view.header()->moveSection(4, 0);
        view.resize(400, 200);
    }
};

} // namespace

TEST(BandHeaderTest, ColumnIndexesFollowMovedAndHiddenColumns)
{
    Grid grid;
    QHeaderView* header = grid.view.header();
    struct Case {
        int logical;
        int visible;
    };
    for (const Case& c : {Case{4, 0}, Case{0, 1}, Case{2, 2}, Case{3, 3}, Case{1, -1}}) {
        EXPECT_EQ(GetColumnVisibleIndex(header, c.logical), c.visible) << c.logical;
        if (c.visible >= 0) {
            EXPECT_EQ(GetAbsoluteColumnIndex(header, c.visible), c.logical) << c.visible;
        }
    }
    EXPECT_EQ(GetAbsoluteColumnIndex(header, 4), -1);
    EXPECT_EQ(GetAbsoluteColumnIndex(header, -1), -1);
    EXPECT_EQ(GetColumnVisibleIndex(header, 9), -1);
    EXPECT_EQ(GetAbsoluteColumnIndexByColumn(&grid.model, "d"), 3);
    EXPECT_EQ(GetAbsoluteColumnIndexByColumn(&grid.model, "z"), -1);
}

TEST(BandHeaderTest, HeaderMenuSizesTheFocusedColumnAndSpreadsTheWidth)
{
    Grid grid;
    QHeaderView* header = grid.view.header();
    for (int c = 0; c < 5; ++c)
        header->resizeSection(c, 30);
    GridHeaderMenu menu;
    // Without a grid the commands do nothing.
    menu.Bestfit2Click();
    EXPECT_FALSE(menu.BestFitColumn()->isEnabled());

    // Column d is focused; c, left of it, stays as it was although e and b come before it.
    grid.view.setCurrentIndex(grid.model.index(0, 3));
    menu.SetTarget(GridHeaderMenu::TableGridTag, &grid.view, 3, false);
    EXPECT_FALSE(menu.SelectAll()->isEnabled());
    EXPECT_FALSE(menu.UnselectAll()->isEnabled());
    EXPECT_TRUE(menu.BestFitColumn()->isEnabled());
    menu.BestFitColumn()->trigger();
    EXPECT_GT(header->sectionSize(3), 30);
    EXPECT_EQ(header->sectionSize(2), 30);
    menu.BestFitAll()->trigger();
    EXPECT_GT(header->sectionSize(0), 30);
    EXPECT_TRUE(header->isSectionHidden(1)); // hidden: left alone

    menu.AutoWidth()->trigger();
    int total = 0;
    for (int c : {0, 2, 3, 4})
        total += header->sectionSize(c);
    EXPECT_EQ(total, grid.view.viewport()->width());
    EXPECT_GT(header->sectionSize(4), header->sectionSize(0)); // shares are kept

    // Select all is passed on with the tag and the column.
    int asked = -1;
    QObject::connect(&menu, &GridHeaderMenu::SelectAllRequested, &menu,
                     [&](int tag, int column, bool select) {
                         EXPECT_EQ(tag, 1);
                         EXPECT_TRUE(select);
                         asked = column;
                     });
    menu.SetTarget(1, &grid.view, 2, true);
    menu.SelectAll()->trigger();
    EXPECT_EQ(asked, 2);
    menu.SetTarget(7, &grid.view, 2, true); // no grid's tag
    const int width = header->sectionSize(3);
    menu.Bestfit1Click();
    EXPECT_EQ(header->sectionSize(3), width);
}
