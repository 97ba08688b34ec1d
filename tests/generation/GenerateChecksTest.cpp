/*
 * Checks three helpers: whether an upload field is really in use, whether the security settings
 * are complete, and how a root folder is written relative to a destination. The first and last run
 * through tables of cases. The security test instead takes one project through successive
 * settings, so each step depends on the values left by those before it and the order must be kept.
 */
#include "QtPrinters.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "generation/GenerateChecks.h"

#include <gtest/gtest.h>

using namespace brimvale::generation;

TEST(GenerateChecks, UploadFieldInUse)
{
    struct Case {
        const char* what;
        bool tblGen, inlineEdit, list, view, add, edit, multiUpdate;
        const char* tag;
        bool expected;
    };
    // Showing the file on the View page is not enough; it must be possible to edit it. The List
    // page therefore counts only together with inline edit, and nothing counts on an unmarked
    // object or with another tag.
    const Case cases[] = {
        {"only on the View page", true, false, false, true, false, false, false, "FILE", false},
        {"on the Add page", true, false, false, false, true, false, false, "FILE", true},
        {"on the Edit page", true, false, false, false, false, true, false, "FILE", true},
        {"in Multi-Update", true, false, false, false, false, false, true, "FILE", true},
        {"List without inline", true, false, true, false, false, false, false, "FILE", false},
        {"List with inline edit", true, true, true, false, false, false, false, "FILE", true},
        {"another edit tag", true, false, false, false, true, true, false, "TEXT", false},
        {"object not generated", false, false, false, false, true, false, false, "FILE", false},
    };
    for (const Case& c : cases) {
        BVP engine;
        engine.NewProject("p");
        BVPTablesPtr tables = engine.Project()->Database()->Tables();
        // A marked table without fields stands before Docs, so the search has to go on past the
        // first table.
        tables->Add("Plain", "TABLE")->SetTblGen(true);
        BVPTablePtr t = tables->Add("Docs", "TABLE");
        t->SetTblGen(c.tblGen);
        t->SetTblInlineEdit(c.inlineEdit);
        BVPFieldPtr f = t->Fields()->Add("Attachment");
        f->SetFldEditTag(c.tag);
        f->SetFldList(c.list);
        f->SetFldView(c.view);
        f->SetFldAdd(c.add);
        f->SetFldEdit(c.edit);
        f->SetFldMultiUpdate(c.multiUpdate);
        EXPECT_EQ(HasUploadFieldInUse(engine), c.expected) << c.what;
        // The search must leave the current table unset.
        EXPECT_EQ(tables->CurrentName(), "") << c.what;
    }
}

TEST(GenerateChecks, SecurityValues)
{
    BVP engine;
    engine.NewProject("p");
    BVPProject& p = *engine.Project();
    EXPECT_TRUE(CheckSecurity(p).ok());
    p.SetSecurityType("Use Table");
    p.SetSecurityTable("Users");
    p.SetLoginNameField("Login");
    p.SetPasswordField("Pwd");
    EXPECT_TRUE(CheckSecurity(p).ok()); // empty administrator values pass

    p.SetSecurityType("Hard Code");
    EXPECT_EQ(CheckSecurity(p).message, "Administrator login name and password cannot be blank.");
    // The focus names the control of the first missing value, so filling in the name moves it on
    // to the password.
    EXPECT_EQ(CheckSecurity(p).focus, "EditSecuUserName");
    p.SetAdminUserName("admin");
    EXPECT_EQ(CheckSecurity(p).focus, "EditSecuPwd");
    p.SetAdminPassword("secret");
    EXPECT_TRUE(CheckSecurity(p).ok());

    // The administrator values are still set from above, so only the blank login field can fail
    // here.
    p.SetSecurityType("Both");
    p.SetLoginNameField("");
    EXPECT_EQ(CheckSecurity(p).message,
              "To enable security, all of the following properties must be provided:\r\nUser "
              "Table, Login Name Field and Password Field.");
    EXPECT_EQ(CheckSecurity(p).focus, "CbBxSecuUNameFd");
    // Table and login field are both blank now, and the table is reported first.
    p.SetSecurityTable("");
    EXPECT_EQ(CheckSecurity(p).focus, "CbBxSecuTbl");
    p.SetSecurityTable("Users");
    p.SetLoginNameField("Login");
    p.SetPasswordField("");
    EXPECT_EQ(CheckSecurity(p).focus, "CbBxSecuPwdFd");
    p.SetPasswordField("Pwd");

    p.Database()->SetUserLevelField("Level");
    EXPECT_EQ(CheckSecurity(p).message,
              "You have selected an User Level Field but no user levels have been defined.");
    EXPECT_EQ(CheckSecurity(p).focus, "btnUserLevel");
    // One defined level is enough to pass.
    p.Database()->SetUserLevels("1,Manager");
    EXPECT_TRUE(CheckSecurity(p).ok());
}

// Results use backslashes even for paths given with slashes, and equal folders give ".". From
// /w/other/x/ two steps up reach /w, then site follows. Without a common drive the root comes back
// unchanged.
TEST(GenerateChecks, RootRelativePaths)
{
    struct Case {
        const char* destination;
        const char* root;
        const char* path;
    };
    for (const Case& c :
         {Case{"/w/site/", "/w/site/", "."}, Case{"/w/site/admin/", "/w/site/", ".."},
          Case{"/w/site/a/b", "/w/site", "..\\.."}, Case{"/w/other/x/", "/w/site/", "..\\..\\site"},
          Case{"/w/site/", "/w/site/app/", "app"},
          Case{"C:\\w\\site\\admin\\", "C:\\w\\site\\", ".."},
          Case{"D:\\w\\", "C:\\w\\site\\", "C:\\w\\site\\"}})
        EXPECT_EQ(RootRelativePath(c.destination, c.root), c.path)
            << c.destination << " " << c.root;
}
