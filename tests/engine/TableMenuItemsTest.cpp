#include "GenerationSupport.h"

#include "engine/BVPDatabase.h"
#include "engine/BVPMenu.h"
#include "engine/BVPMenus.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "engine/TableMenuItems.h"

#include <QSet>

// The engine's table items of the site's menu: one for each generated table and view, added
// once, after the items the project already has.

using brimvale::engine::AddTableMenuItems;
using brimvale::test::DemoGeneration;

namespace
{

class TableMenuItems : public DemoGeneration
{
protected:
    std::vector<BVPMenuPtr> items() const { return project()->Menus()->items(); }
    BVPMenuPtr itemFor(const QString& url) const
    {
        for (const BVPMenuPtr& m : items())
            if (!m->CustomUrl() && m->Source().isEmpty() && m->Url() == url)
                return m;
        return nullptr;
    }
};

} // namespace

TEST_F(TableMenuItems, AFreshProjectGetsOneItemPerGeneratedTableAndView)
{
    ASSERT_TRUE(items().empty());
    // A table left out of generation gets none; a table's caption is the item's text, its name
    // when it has no caption; the anonymous mask follows the table's list permission.
    table("employees")->SetProperty("TblGen", false);
    table("orderlist")->SetProperty("TblCaption", QString("  "));
    table("customers")->SetProperty("TblAnonymousPermission", 8 | 1);
    table("orders")->SetProperty("TblAnonymousPermission", 1 | 2);

    QStringList generated;
    for (const BVPTablePtr& t : project()->Database()->Tables()->items())
        if (t->TblGen())
            generated << t->TblName();
    ASSERT_GE(generated.size(), 5);

    EXPECT_EQ(AddTableMenuItems(*project()), generated.size());
    ASSERT_EQ(items().size(), std::size_t(generated.size()));
    qint64 order = 0;
    QSet<qint64> ids;
    for (const BVPMenuPtr& m : items()) {
        SCOPED_TRACE(m->Url().toStdString());
        EXPECT_TRUE(generated.contains(m->Url()));
        EXPECT_FALSE(m->CustomUrl());
        EXPECT_TRUE(m->Source().isEmpty());
        EXPECT_TRUE(m->Show());
        EXPECT_FALSE(m->Group());
        EXPECT_EQ(m->ParentId(), -1);
        EXPECT_EQ(m->Level(), 0);
        EXPECT_GT(m->DisplayOrder(), order) << "in the tables' order";
        order = m->DisplayOrder();
        EXPECT_FALSE(ids.contains(m->Id()));
        ids.insert(m->Id());
    }
    EXPECT_EQ(itemFor("customers")->Text(), "Customers");
    EXPECT_EQ(itemFor("orderlist")->Text(), "orderlist");
    EXPECT_EQ(itemFor("customers")->Anonymous(), 8);
    EXPECT_EQ(itemFor("orders")->Anonymous(), 0);
    EXPECT_EQ(itemFor("employees"), nullptr);

    // A second run finds every table covered.
    EXPECT_EQ(AddTableMenuItems(*project()), 0);
    EXPECT_EQ(items().size(), std::size_t(generated.size()));
}

TEST_F(TableMenuItems, NewItemsFollowTheExistingOnesAndKeepThem)
{
    // The developer's own items, a table item already arranged (in another letter case), an
    // item imported from the related project that links a table's name, and a child item with
    // a high order.
    const BVPProjectPtr p = project();
    ASSERT_TRUE(p->AddMenu(40, "Home", -1, false, {}, {}, 8, {}, "https://example.com", true, 0,
                           true, 300, {}));
    ASSERT_TRUE(p->AddMenu(7, "Our customers", -1, false, {}, {}, 0, {}, "Customers", false, 0,
                           false, 100, {}));
    ASSERT_TRUE(p->AddMenu(12, "Sales", -1, false, "report1", {}, 8, {}, "orders", false, 0, true,
                           200, {}));
    ASSERT_TRUE(
        p->AddMenu(13, "Deep", 40, false, {}, {}, 8, {}, "deep.asp", true, 1, true, 9000, {}));

    const int added = AddTableMenuItems(*p);
    EXPECT_GT(added, 0);

    // The arranged item is kept as it was, with no second one for its table.
    int customers = 0;
    for (const BVPMenuPtr& m : items())
        if (m->Url().compare("customers", Qt::CaseInsensitive) == 0)
            ++customers;
    EXPECT_EQ(customers, 1);
    const BVPMenuPtr kept = p->Menus()->items()[1];
    EXPECT_EQ(kept->Id(), 7);
    EXPECT_EQ(kept->Text(), "Our customers");
    EXPECT_FALSE(kept->Show());

    // An imported item stands for no table of this project: orders gets an item of its own.
    const BVPMenuPtr orders = itemFor("orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_NE(orders->Id(), 12);

    // New ids lie above every id in use, new orders after the top level's last (a child's
    // order does not count).
    qint64 order = 300;
    for (const BVPMenuPtr& m : items()) {
        if (m->Id() == 40 || m->Id() == 7 || m->Id() == 12 || m->Id() == 13)
            continue;
        EXPECT_GT(m->Id(), 40);
        EXPECT_GT(m->DisplayOrder(), order);
        EXPECT_LT(m->DisplayOrder(), 9000);
        order = m->DisplayOrder();
    }
}
