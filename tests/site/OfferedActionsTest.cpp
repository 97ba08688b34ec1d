#include "site/DemoPages.h"

// The actions a list page offers follow the visitor's rights on its table: an action the
// visitor may not take is not offered (it would only lead to the login page or a refusal), and
// a mode of the list opened by its address alone shows no form without the right.

using namespace brimvale;
using namespace brimvale::test;

TEST_F(DemoLogin, TheListOffersTheActionsTheVisitorsRightsAllow)
{
    withAccounts("Both");
    auto customers = table("customers");
    // The anonymous visitor may list and view; the clerk (level 1) list and edit.
    customers->SetProperty(QStringLiteral("TblAnonymousPermission"), 8 | 32);
    customers->SetProperty(QStringLiteral("TblSecurity"),
                           QStringLiteral("0,\"Default\",0;1,\"Clerk\",12"));
    for (const char* setting : {"TblCopy", "TblInlineEdit", "TblInlineAdd", "TblInlineCopy",
                                "TblGridEdit", "TblMultiDelete", "TblSearch"})
        customers->SetProperty(QLatin1String(setting), true);
    start();
    expectSiteCompiles();

    // Each action by the right it needs, and what shows it on the list.
    struct Action {
        int right;
        const char* shown;
    };
    const Action actions[] = {
        {32, "href=\"customersview.asp?k0="},
        {4, "href=\"customersedit.asp?k0="},
        {4, "&amp;a=edit\""},
        {4, "class=\"hv-grid-edit\""},
        {1, "class=\"hv-add btn"},
        {1, "&amp;copy=1\""},
        {1, "&amp;a=copy\""},
        {1, "class=\"hv-inline-add\""},
        {2, "href=\"customersdelete.asp?k0="},
        {2, "id=\"hv-multi-delete\""},
        {2, "name=\"hv_key\""},
        {64, "class=\"hv-search btn"},
    };
    struct Visitor {
        const char* name;
        const char* password; // none: not signed in
        int rights;
    };
    for (const Visitor& v :
         {Visitor{"anonymous", nullptr, 8 | 32}, Visitor{"chidi", "demo-chidi", 8 | 4},
          Visitor{"admin", "demo-admin", 1 | 2 | 4 | 8 | 32 | 64}}) {
        SCOPED_TRACE(v.name);
        if (v.password)
            EXPECT_EQ(login(v.name, v.password).status, 302);
        site::PageResponse r = get("customerslist.asp");
        EXPECT_PAGE_RAN(r);
        ASSERT_EQ(r.status, 200);
        for (const Action& a : actions)
            EXPECT_EQ(r.body.contains(QLatin1String(a.shown)), (v.rights & a.right) != 0)
                << a.shown << "\n"
                << r.body.toStdString();
        // A mode opened by its address: its rows only with the right.
        for (const auto& [mode, right] : {std::pair{"gridedit", 4}, std::pair{"add", 1}}) {
            r = get("customerslist.asp", {{QStringLiteral("a"), QLatin1String(mode)}});
            EXPECT_PAGE_RAN(r);
            EXPECT_EQ(r.body.contains(QLatin1String("name=\"hv_gridaction\"")),
                      (v.rights & right) != 0)
                << mode;
        }
        if (v.password)
            EXPECT_EQ(post("logout.asp", {}).status, 302);
    }
}
