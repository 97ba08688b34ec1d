#include "GeneratorRunSupport.h"

// The site's menu as the generated header and start page show it: the project's menu items in
// tree order with their links and captions escaped for the page, hidden items left out. The
// menu is a file of its own (hv_menu/menu.txt) that the pages read when they run; in it "<~>"
// stands for the path from the page to the site's folder.

using brimvale::test::DemoGeneratorRun;
using brimvale::test::NodeRun;
using brimvale::test::readMenuFile;

namespace
{

// The items a logged-in user sees (the line "all|" of the menu's file).
QString menuOf(const QString& destination)
{
    return readMenuFile(destination).section(QStringLiteral("all|\t"), 1).section("\r\n", 0, 0);
}

} // namespace

class MenuGeneration : public DemoGeneratorRun
{
protected:
    void add(qint64 id, const QString& text, qint64 parent, const QString& url, bool customUrl,
             qint64 order, bool show = true, bool group = false, const QString& icon = {},
             const QString& source = {})
    {
        ASSERT_TRUE(project()->AddMenu(id, text, parent, group, source, {}, 8, {}, url, customUrl,
                                       parent == -1 ? 0 : 1, show, order, icon));
    }
};

TEST_F(MenuGeneration, HeaderListsTheMenuItemsInTreeOrderEscapedForTheirPlace)
{
    // A group with a free link and a hidden child, a table item, a report link and an item
    // whose table has no list page.
    add(1, "Orders & <more>", -1, "orders", false, 200);
    add(2, "Links \"here\"", -1, "", true, 100, true, true, "fa fa-link\" onclick=\"x");
    add(3, "Search", 2, "https://example.com/?q=a&b=\"<c>\"", true, 200);
    add(4, "Local", 2, "help/page one.asp", true, 100);
    add(5, "Hidden", 2, "secret.asp", true, 50, false);
    add(6, "Under hidden", 5, "deeper.asp", true, 100);
    add(7, "Sales", -1, "SalesReport.asp", false, 300, true, false, {}, "sales");
    add(8, "Gone", -1, "no_such_table", false, 400);

    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString header = page("header.asp");
    const QString menu = menuOf(destination());
    ASSERT_FALSE(menu.isEmpty()) << readMenuFile(destination()).toStdString();

    const QStringList expected = {
        R"(<li class="hv-menu-item hv-menu-level-0 hv-menu-group"><i class="fa fa-link&quot; onclick=&quot;x"></i> Links &quot;here&quot;</li>)",
        R"(<li class="hv-menu-item hv-menu-level-1"><a href="<~>help/page one.asp">Local</a></li>)",
        R"(<li class="hv-menu-item hv-menu-level-1"><a href="https://example.com/?q=a&amp;b=&quot;&lt;c&gt;&quot;">Search</a></li>)",
        R"(<li class="hv-menu-item hv-menu-level-0"><a href="<~>orderslist.asp">Orders &amp; &lt;more&gt;</a></li>)",
        R"(<li class="hv-menu-item hv-menu-level-0"><a href="<~>SalesReport.asp">Sales</a></li>)",
    };
    int at = 0;
    for (const QString& line : expected) {
        const int found = menu.indexOf(line, at);
        EXPECT_GE(found, at) << "missing or out of order:\n"
                             << line.toStdString() << "\nin\n"
                             << menu.toStdString();
        if (found >= 0)
            at = found + int(line.size());
    }
    for (const char* absent : {"Hidden", "Under hidden", "secret.asp", "deeper.asp", "Gone"})
        EXPECT_FALSE(menu.contains(QLatin1String(absent))) << absent;
    // Objects with a list page that no item stands for still follow at the top level.
    EXPECT_TRUE(menu.contains(">Customers</a></li>")) << menu.toStdString();
    // No caption opens a script block; the header and the start page hold no item.
    EXPECT_FALSE(menu.contains("<%"));
    EXPECT_EQ(header.count("<%"), header.count("%>"));
    const QString start = page("default.asp");
    for (const QString& p : {header, start}) {
        EXPECT_TRUE(p.contains("<%= hv_Menu() %>"));
        EXPECT_FALSE(p.contains("Orders &amp; &lt;more&gt;"));
    }
}

TEST_F(MenuGeneration, WithoutMenuItemsEveryListPageIsInTheMenu)
{
    ASSERT_EQ(project()->MenuCount(), 0);
    const NodeRun run = generate();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString menu = menuOf(destination());
    EXPECT_TRUE(menu.contains(R"(<a href="<~>customerslist.asp">Customers</a>)"))
        << menu.toStdString();
}
