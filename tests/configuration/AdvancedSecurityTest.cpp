// The security page and the Advanced Security dialog on a project over SQLite: the login
// modes, the user table, the permission grid, levels added, renamed and moved, the user ID
// checks and what OK writes to the project.

#include "configuration/AdvancedSecurityDialog.h"
#include "configuration/DynamicUserLevelsPage.h"
#include "configuration/SecurityPage.h"
#include "configuration/UserLevelDialog.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "support/OdbcEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale::configuration;

namespace
{

// The columns serve particular tests: Parent is text while UserID is a number, which gives the
// type mismatch, and both tables have a UserID column, so either can take the database-wide user
// ID field.
constexpr const char* kSql =
    "CREATE TABLE users (UserID INTEGER PRIMARY KEY, Login VARCHAR(20), Pwd VARCHAR(20), "
    "UserLevel INTEGER, Parent VARCHAR(20), Email VARCHAR(50));"
    "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, UserID INTEGER, Amount INTEGER)";

// Builds a project over a real SQLite file and gives the page callbacks in place of the main
// window. A test usually sets project values, installs a dialog runner, calls btnUserLevelClick()
// and then reads the project back. The runner gets the live dialog and returns how it ended, so no
// modal loop waits for a user.
class AdvancedSecurityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString db = brimvale::test::OdbcEnvironment::instance().createSqliteDatabase(kSql);
        m_engine->NewProject("p");
        // A failed connection ends SetUp here with the engine's own error text, before the table
        // lookups that depend on it.
        ASSERT_TRUE(m_engine->ConnectDatabase({}, "SQLITE", {}, db, false, {}, {}, {}, {}, {}, {},
                                              {}, {}, {}, {}))
            << m_engine->LastError().toStdString();
        // The report exists only in the project, not in the database, so it has no fields from the
        // schema.
        Tables()->Add("summary", "REPORT");
        // These four settings let the Advanced dialog open; a test that wants a refusal blanks one
        // of them.
        Project()->SetSecurityType("Use Table");
        Project()->SetSecurityTable("users");
        Project()->SetLoginNameField("Login");
        Project()->SetPasswordField("Pwd");

        SecurityContext& c = m_context;
        c.tables.engine = [this] { return m_engine; };
        c.tables.objectKind = [](const QString& name) { return name == "summary" ? 4 : 1; };
        // Each name ends with a line break, the last one included.
        c.tables.loadedTables = [] { return QString("users\r\norders\r\nsummary\r\n"); };
        c.loadedObjects = [] {
            return std::vector<std::pair<QString, int>>{
                {"users", 1}, {"orders", 1}, {"summary", 4}};
        };
        c.fields = [this](const QString& table, SecurityFieldKind kind) {
            // The list starts with an empty name of type 0, the "nothing chosen" entry. Names and
            // types are parallel lists and must grow together.
            SecurityFieldList list{{QString()}, {0}};
            const BVPTablePtr object = Tables()->Find(table);
            // A table that is not found ends the loop at once and leaves just the empty entry.
            for (int i = 0; object && i < object->Fields()->Count(); ++i) {
                const BVPFieldPtr field = object->Fields()->Item(i);
                // Type 3 is ADO's adInteger, so a numeric list for "users" offers UserID and
                // UserLevel but no VARCHAR column.
                if (kind == SecurityFieldKind::UpdatableNumeric && field->FldType() != 3)
                    continue;
                list.names << field->FldName();
                list.types << int(field->FldType());
            }
            return list;
        };
        // Stands in for a warning with a "don't show again" tick. A silenced id gives no answer at
        // all; otherwise the text is recorded and mrOk returned, even on the call that sets the
        // tick. Silencing therefore takes effect from the next call.
        c.askShowAgain = [this](int id, MsgDlgType, const QString& text) -> std::optional<int> {
            if (m_silenced.contains(id))
                return std::nullopt;
            m_warnings << text;
            if (m_tickDontShow)
                m_silenced.insert(id);
            return mrOk;
        };
        c.userLevelDialog = [this] { return &m_userLevel; };
        // 104 is 8 + 32 + 64, the bits for List, View and Search.
        c.defaultUserIdAllow = [] { return 104; };
        // The context goes to the page after every callback is set. Tests that change m_context
        // later call SetContext again before they use the page.
        m_page.SetContext(c);
    }

    // These helpers go through the engine on every call, so a test reads the project's current
    // objects after the dialog has written to it.
    BVPProjectPtr Project() { return m_engine->Project(); }
    BVPDatabasePtr Database() { return Project()->Database(); }
    BVPTablesPtr Tables() { return Database()->Tables(); }
    BVPTablePtr Table(const char* name) { return Tables()->Find(name); }
    // Finds a row by the name in column 0, since row numbers depend on the grid's order. It needs
    // a filled grid, so tests select a level in the tree first. The result is -1 when there is no
    // such row, and item() gives a null pointer for that.
    int Row(TfrmAdvSecu& d, const QString& name)
    {
        for (int row = 0; row < d.TableGrid()->rowCount(); ++row) {
            if (d.TableGrid()->item(row, 0)->text() == name)
                return row;
        }
        return -1;
    }
    // Adds a level through the user-level dialog with the given default mask.
    void AddLevel(TfrmAdvSecu& d, const QString& name, int permit)
    {
        // The runner must be in place before AddUserLevel(), which opens m_userLevel through the
        // context's callback.
        m_userLevel.SetRunner([name, permit](TfrmUserLevel& u) {
            u.edDesc()->setText(name);
            // The dialog opens with some boxes ticked, so all six are cleared first; otherwise the
            // default bits would mix with the requested mask.
            for (const char* box :
                 {"chkAdd", "chkDelete", "chkEdit", "chkList", "chkSearch", "chkView"})
                u.Box(box)->setChecked(false);
            // Only List (8) and Edit (4) are carried over. A mask such as 76 would lose its 64 and
            // arrive as 12.
            if (permit & 8)
                u.Box("chkList")->setChecked(true);
            if (permit & 4)
                u.Box("chkEdit")->setChecked(true);
            u.accept();
            return u.result();
        });
        d.AddUserLevel();
    }

    // Members are destroyed in reverse order: the message scope goes before its recorder, and the
    // page before the context, engine and flags that its callbacks reach through this fixture.
    std::shared_ptr<BVP> m_engine = std::make_shared<BVP>();
    SecurityContext m_context;
    SecurityPage m_page;
    TfrmUserLevel m_userLevel;
    // Ids of the warnings ticked away; a new fixture for each test starts with none.
    QSet<int> m_silenced;
    bool m_tickDontShow = false;
    QStringList m_warnings;
    RecordingMessageService m_boxes;
    ScopedMessageService m_scope{m_boxes};
};

TEST_F(AdvancedSecurityTest, ModeBoxesStoreTheMode)
{
    // The fourth column is what the project holds after the page was merely shown: blank or
    // unknown text is replaced by "None", while known modes stay as they are.
    const struct {
        const char* stored;
        bool hardCode, useTable;
        const char* after;
    } cases[] = {{"Both", true, true, "Both"},
                 {"Hard Code", true, false, "Hard Code"},
                 {"", false, false, "None"},
                 {"odd", false, false, "None"}};
    for (const auto& c : cases) {
        Project()->SetSecurityType(c.stored);
        m_page.TabSecurityShow();
        EXPECT_EQ(m_page.chkSecuHardCode()->isChecked(), c.hardCode) << c.stored;
        EXPECT_EQ(m_page.chkSecuUseTbl()->isChecked(), c.useTable) << c.stored;
        EXPECT_EQ(Project()->SecurityType(), c.after) << c.stored;
    }
    // The last case left both boxes clear, so the first click ticks the box and the second clears
    // it again.
    m_page.chkSecuUseTbl()->click();
    EXPECT_EQ(Project()->SecurityType(), "Use Table");
    EXPECT_TRUE(m_page.btnUserLevel()->isEnabled());
    m_page.chkSecuUseTbl()->click();
    EXPECT_EQ(Project()->SecurityType(), "None");
    EXPECT_FALSE(m_page.btnUserLevel()->isEnabled());
    EXPECT_FALSE(m_page.chkAutoLogin()->isEnabled());
}

TEST_F(AdvancedSecurityTest, AdministratorPasswordIsMaskedAndStored)
{
    m_page.TabSecurityShow();
    EXPECT_EQ(m_page.EditSecuPwd()->echoMode(), QLineEdit::Password);
    // No save step follows: each edit reaches the project as soon as the text changes. Masking
    // affects the display only, so the stored password equals the typed text.
    m_page.EditSecuUserName()->setText("admin");
    m_page.EditSecuPwd()->setText("s3cret");
    EXPECT_EQ(Project()->AdminUserName(), "admin");
    EXPECT_EQ(Project()->AdminPassword(), "s3cret");
    m_page.chkAutoLogin()->setChecked(true);
    EXPECT_EQ(Project()->LoginOptions(), "AUTO");
}

TEST_F(AdvancedSecurityTest, ChoosingAnotherUserTableClearsTheFields)
{
    Database()->SetUserIdField("UserID");
    m_page.TabSecurityShow();
    // Choosing the table that is already set must not count as a change, so the login field
    // survives. The table still receives the database's user ID field, because it has a column of
    // that name.
    m_page.CbBxSecuTblCloseUp("users");
    EXPECT_EQ(Project()->LoginNameField(), "Login");
    EXPECT_EQ(Table("users")->TblUserIDFld(), "UserID");
    // The login and password names belonged to the old table's columns, so a real change blanks
    // both.
    m_page.CbBxSecuTblCloseUp("orders");
    EXPECT_EQ(Project()->SecurityTable(), "orders");
    EXPECT_EQ(Project()->LoginNameField(), "");
    EXPECT_EQ(Project()->PasswordField(), "");
    EXPECT_EQ(Table("orders")->TblUserIDFld(), "UserID");
    m_page.CbBxSecuTblCloseUp("summary"); // no such field: left as it was
    EXPECT_EQ(Table("summary")->TblUserIDFld(), "");
}

// Opening the table list and closing it without a choice (Esc) leaves the box, the project and
// the "&Advanced" button as they were.
TEST_F(AdvancedSecurityTest, ClosingTheTableListWithoutAChoiceKeepsTheTable)
{
    m_page.TabSecurityShow();
    ASSERT_EQ(m_page.CbBxSecuTbl()->currentText(), "users");
    ASSERT_TRUE(m_page.btnUserLevel()->isEnabled());
    // The second list lacks "users", so refilling the box from it would lose the current table
    // unless the page keeps it. The project must not change in either round.
    for (const char* loaded : {"users\r\norders\r\nsummary\r\n", "orders\r\n"}) {
        m_context.tables.loadedTables = [loaded] { return QString::fromLatin1(loaded); };
        m_page.SetContext(m_context);
        m_page.CbBxSecuTbl()->showPopup();
        m_page.CbBxSecuTbl()->hidePopup();
        EXPECT_EQ(m_page.CbBxSecuTbl()->currentText(), "users") << loaded;
        EXPECT_EQ(Project()->SecurityTable(), "users");
        EXPECT_EQ(Project()->LoginNameField(), "Login");
        EXPECT_TRUE(m_page.btnUserLevel()->isEnabled());
    }
    EXPECT_EQ(m_page.CbBxSecuTbl()->itemText(0), "") << "the empty choice stays first";
}

// The tree's nodes have their pictures, and every object row the picture of its kind as the
// main window shows it (a report in error its own).
TEST_F(AdvancedSecurityTest, TreeAndObjectRowsShowTheirPictures)
{
    Database()->SetUserLevels("0,\"Default\",8;1,\"Clerk\",0");
    // An error text on the report is what should switch its picture from the ordinary one to 78.
    Table("summary")->SetTblError("source gone");
    // The image number is painted into the red channel, so a test can read back from an icon which
    // picture was asked for: image 20 gives red 20.
    m_context.tables.images = [](int image) {
        QPixmap picture(16, 16);
        picture.fill(QColor(image, 0, 0));
        return QIcon(picture);
    };
    m_page.SetContext(m_context);
    // A missing icon reads as -1, which keeps it apart from image 0.
    auto mainImage = [](const QIcon& icon) {
        return icon.isNull() ? -1 : icon.pixmap(16).toImage().pixelColor(8, 8).red();
    };
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        for (QTreeWidgetItem* node :
             {d.UserIdNode(), d.UserLevelsNode(), d.LoginOptionsNode(), d.LevelNode("Anonymous"),
              d.LevelNode("Default"), d.LevelNode("Clerk")})
            EXPECT_FALSE(node->icon(0).isNull()) << node->text(0).toStdString();
        // The grid shows the permissions of the current tree node, so a level is selected before
        // rows are looked up.
        d.TreeView1()->setCurrentItem(d.LevelNode("Clerk"));
        EXPECT_EQ(mainImage(d.TableGrid()->item(Row(d, "orders"), 0)->icon()), 20);
        EXPECT_EQ(mainImage(d.TableGrid()->item(Row(d, "summary"), 0)->icon()), 78);
        EXPECT_EQ(d.UserIDGrid()->item(0, 0)->text(), "orders");
        EXPECT_EQ(mainImage(d.UserIDGrid()->item(0, 0)->icon()), 20);
        // Rejecting ends the dialog without writing its settings; this test only looks.
        return int(QDialog::Rejected);
    });
    m_page.btnUserLevelClick();
}

TEST_F(AdvancedSecurityTest, AdvancedRefusesWithoutTheUserTableSettings)
{
    Project()->SetPasswordField("");
    m_page.btnUserLevelClick();
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, "Please select the Password Field first.");
    // The password field is still blank here, so the new message shows that the database check
    // comes before the field checks.
    m_page.SetContext({});
    m_page.btnUserLevelClick();
    EXPECT_EQ(m_boxes.last().text, "Please select a database first.");
}

TEST_F(AdvancedSecurityTest, PermissionsLevelsAndUserValuesReachTheProject)
{
    Database()->SetUserLevelField("UserLevel");
    // Each entry is ID, quoted name and mask, separated by semicolons. Both levels are present in
    // both objects, so every later difference in these texts comes from the dialog.
    Table("orders")->SetTblSecurity("0,\"Default\",8;1,\"Clerk\",0");
    Table("summary")->SetTblSecurity("0,\"Default\",0;1,\"Clerk\",0");
    Database()->SetUserLevels("0,\"Default\",8;1,\"Clerk\",0");
    m_page.SetDialogRunner([this](TfrmAdvSecu& d) {
        EXPECT_EQ(d.LevelNames(), QStringList({"Default", "Clerk"}));
        // Anonymous: Edit on orders changes only its anonymous mask.
        d.TreeView1()->setCurrentItem(d.LevelNode("Anonymous"));
        // Columns 3, 4 and 5 are Edit, List and Search, with bits 4, 8 and 64. A click toggles the
        // bit for the level selected in the tree, so the selection must come first.
        d.TableGridCellClicked(Row(d, "orders"), 3);
        // Clerk: Edit and List on orders.
        d.TreeView1()->setCurrentItem(d.LevelNode("Clerk"));
        EXPECT_EQ(d.windowTitle(), "Advanced Security - User Levels (Clerk)");
        d.TableGridCellClicked(Row(d, "orders"), 3);
        d.TableGridCellClicked(Row(d, "orders"), 4);
        // Reports take clicks in List only; Select all still sets the bit.
        d.TableGridCellClicked(Row(d, "summary"), 3);
        EXPECT_EQ(m_boxes.last().text, "Use the 'List' column only for Report or Custom File.");
        // The refused click leaves the cell at "0", so no Edit bit can reach the report's text
        // below.
        EXPECT_EQ(d.CellText(Row(d, "summary"), 3), "0");
        // This sets Search for every object row of the current level, still Clerk, before the new
        // level is added.
        d.SetColumnPermit(5, true); // Search
        // The mask 8 becomes Manager's starting permission on every object as well as its default
        // in the level list.
        AddLevel(d, "Manager", 8);
        // Manager goes before Clerk: the two swap IDs.
        EXPECT_TRUE(d.MoveLevel(d.LevelNode("Manager"), d.LevelNode("Clerk")));
        // Built-in nodes are no place to move a level to: Administrator has a fixed ID outside the
        // numbered list.
        EXPECT_FALSE(d.MoveLevel(d.LevelNode("Manager"), d.LevelNode("Administrator")));
        d.dxBarCbUserLevelField()->setCurrentText("UserLevel");
        d.accept();
        return d.result();
    });
    m_page.TabSecurityShow();
    m_page.btnUserLevelClick();

    // Anonymous has a mask of its own on the table, so its Edit bit appears here and not in
    // TblSecurity.
    EXPECT_EQ(Table("orders")->TblAnonymousPermission(), 4);
    EXPECT_EQ(Table("users")->TblAnonymousPermission(), 0);
    // Clerk began at 0 and gained Edit 4, List 8 and Search 64, which makes 76. Its ID went from 1
    // to 2 when Manager took its place, and the permissions moved along with the level.
    EXPECT_EQ(Table("orders")->TblSecurity(), "0,\"Default\",8;1,\"Manager\",8;2,\"Clerk\",76");
    // Clerk has just the 64 from the column call, as the single click on the report was refused.
    EXPECT_EQ(Table("summary")->TblSecurity(), "0,\"Default\",0;1,\"Manager\",8;2,\"Clerk\",64");
    // Clerk's mask here stays 0: this list holds each level's default, which grid clicks do not
    // touch.
    EXPECT_EQ(Database()->UserLevels(), "0,\"Default\",8;1,\"Manager\",8;2,\"Clerk\",0");
    const BVPFieldPtr level = Table("users")->Fields()->Item("UserLevel");
    // The chosen level field becomes a selection list in the user table. The two built-in levels
    // come first with negative IDs, followed by the project's levels in their new order.
    EXPECT_EQ(level->FldUserValues(),
              "\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Default\"\r\n"
              "\"1\",\"Manager\"\r\n\"2\",\"Clerk\"\r\n");
    EXPECT_EQ(level->FldLookupType(), "Values");
    EXPECT_EQ(level->FldEditTag(), "SELECT");
}

TEST_F(AdvancedSecurityTest, EnterEndsACellEditAndKeepsTheDialogOpen)
{
    Database()->SetUserLevels("0,\"Default\",8;1,\"Clerk\",0");
    bool shown = false;
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        d.show();
        // A default button would take Enter and close the dialog while a name is being edited.
        EXPECT_FALSE(d.findChild<QPushButton*>("btnOK")->isDefault());
        QTreeWidgetItem* clerk = d.LevelNode("Clerk");
        d.TreeView1()->setCurrentItem(clerk);
        // The editor exists only while the item is being edited, so it can be looked up only after
        // this call.
        d.TreeView1()->editItem(clerk);
        auto* edit = d.TreeView1()->findChild<QLineEdit*>();
        // The guard avoids a crash when no editor opened; the check after the block still reports
        // that as a failure.
        if (edit) {
            edit->setText("Cashier");
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            // Qt's item delegate queues the commit after Enter, so the new name reaches the tree
            // only once pending events are handled.
            QApplication::processEvents();
        }
        EXPECT_TRUE(edit);
        // Read before hide(), since afterwards the dialog would be invisible in any case.
        shown = d.isVisible();
        EXPECT_EQ(d.LevelNames(), QStringList({"Default", "Cashier"}));
        d.hide();
        return int(QDialog::Rejected);
    });
    m_page.btnUserLevelClick();
    EXPECT_TRUE(shown);
    // The rename lived only in the dialog; rejecting it leaves the stored levels untouched.
    EXPECT_EQ(Database()->UserLevels(), "0,\"Default\",8;1,\"Clerk\",0");
}

TEST_F(AdvancedSecurityTest, AdministratorAndBuiltInLevelsCannotBeEdited)
{
    Database()->SetUserLevels("0,\"Default\",0;1,\"Clerk\",0");
    m_page.SetDialogRunner([this](TfrmAdvSecu& d) {
        d.TreeView1()->setCurrentItem(d.LevelNode("Administrator"));
        // Administrator's cells are blank rather than "0", as its rights do not come from a mask.
        EXPECT_EQ(d.CellText(0, 1), "");
        d.TableGridCellClicked(0, 1);
        EXPECT_EQ(m_boxes.last().text, "Administrator level cannot be edited.");
        EXPECT_EQ(m_boxes.last().type, MsgDlgType::Information);
        d.TreeView1()->setCurrentItem(d.LevelNode("Default"));
        // The delete action follows the selected node: disabled for the built-in Default, enabled
        // for Clerk below.
        EXPECT_FALSE(d.DeleteUserLevelAction()->isEnabled());
        EXPECT_FALSE(d.RenameLevel(d.LevelNode("Default"), "Other"));
        QTreeWidgetItem* clerk = d.LevelNode("Clerk");
        d.TreeView1()->setCurrentItem(clerk);
        EXPECT_TRUE(d.DeleteUserLevelAction()->isEnabled());
        // Names are compared without regard to case, so "administrator" collides with the built-in
        // level. Changing only the case of a level's own name is no collision and is accepted.
        EXPECT_FALSE(d.RenameLevel(clerk, "administrator"));
        EXPECT_EQ(clerk->text(0), "Clerk");
        EXPECT_TRUE(d.RenameLevel(clerk, "clerk"));
        d.accept();
        return d.result();
    });
    m_page.btnUserLevelClick();
    EXPECT_EQ(Database()->UserLevels(), "0,\"Default\",0;1,\"clerk\",0");
    // The table had no security text before; OK writes the full level list to it, under the new
    // name.
    EXPECT_EQ(Table("orders")->TblSecurity(), "0,\"Default\",0;1,\"clerk\",0");
}

TEST_F(AdvancedSecurityTest, MismatchedUserIdTypesBlockOkUntilSilenced)
{
    Database()->SetUserIdField("UserID");
    // UserID is an integer column and Parent a text one, so the pair cannot match.
    Database()->SetParentUserIdField("Parent");
    int refused = 0;
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        d.accept();
        // result() stays Rejected until an accept() goes through, so each refused OK adds one.
        refused += d.result() != QDialog::Accepted;
        m_tickDontShow = true;
        d.accept(); // the OK that silences the warning is still refused
        refused += d.result() != QDialog::Accepted;
        // The warning is now silenced and gives no answer, which the dialog takes as leave to
        // close.
        d.accept();
        return d.result();
    });
    m_page.btnUserLevelClick();
    EXPECT_EQ(refused, 2);
    // Three OKs but two warnings: the third asked nothing.
    ASSERT_EQ(m_warnings.size(), 2);
    EXPECT_EQ(m_warnings.first(),
              "Data types not matching. The data type of User ID field is adInteger but that of "
              "Parent User ID field\r\nis adVarChar. Please make sure they are both string or "
              "both numeric.");
    // Once the warning is silenced, the mismatched field is stored as chosen.
    EXPECT_EQ(Database()->ParentUserIdField(), "Parent");
}

TEST_F(AdvancedSecurityTest, LoginRowsRoundTripAndExpiryMustBeWhole)
{
    Project()->SetMaxLoginRetry(3);
    Project()->SetRegisterPageEmail(true);
    Project()->SetPasswordCaseSensitive(false);
    // The edFields row is built from the fields marked this way, so "Email" is expected there.
    Table("users")->Fields()->Item("Email")->SetFldRegister(true);
    m_page.SetDialogRunner([](TfrmAdvSecu& d) {
        EXPECT_EQ(d.LoginRow("edFields")->Value().toString(), "Email");
        EXPECT_TRUE(d.LoginRow("chkRegPageEmail")->Value().toBool());
        EXPECT_FALSE(d.LoginRow("chkCaseSensitive")->Value().toBool());
        d.LoginRow("chkCaseSensitive")->SetValue("True");
        // Not a number: this row is passed over without an error, and the stored 3 stays.
        d.LoginRow("edMaxLoginRetry")->SetValue("many");
        d.LoginRow("edTimeWindow")->SetValue("15");
        d.LoginRow("chkMd5")->SetValue("True");
        d.Combo("cbUserLevelTable")->setEditText("users");
        d.Combo("cbUserLevelIDFld")->setEditText("UserLevel");
        d.accept();
        return d.result();
    });
    m_page.btnUserLevelClick();
    EXPECT_EQ(Project()->MaxLoginRetry(), 3);
    EXPECT_EQ(Project()->LoginRetryTimeWindow(), 15);
    EXPECT_TRUE(Project()->PasswordEncryption());
    EXPECT_TRUE(Project()->PasswordCaseSensitive());
    EXPECT_TRUE(Table("users")->Fields()->Item("UserLevel")->FldRequired());
    // This message is a reminder only; the values checked above were stored all the same.
    EXPECT_EQ(m_boxes.last().text, "Please enter sender email address.");

    m_page.SetDialogRunner([](TfrmAdvSecu& d) {
        d.LoginRow("edPwdExpiryDays")->SetValue("soon");
        d.accept();
        return d.result();
    });
    // Expiry days are stricter than the retry count: text that is no whole number ends in an
    // exception that leaves btnUserLevelClick().
    EXPECT_ANY_THROW(m_page.btnUserLevelClick());
    EXPECT_TRUE(Project()->PasswordEncryption()); // earlier values were stored
}

TEST_F(AdvancedSecurityTest, ClosingChecksKeepTheDialogOpenUntilTheSetUpHolds)
{
    const BVPFieldPtr email = Table("users")->Fields()->Item("Email");
    // Counted inside the runner and checked after it: four OKs must be refused before the fifth is
    // accepted.
    int refused = 0;
    QString currentRow;
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        // The registration page needs its fields even without any e-mail feature.
        d.LoginRow("chkRegPage")->SetValue("True");
        d.accept();
        refused += d.result() != QDialog::Accepted;
        // A refusal also moves the focus to the row that needs attention, here the field list.
        currentRow = d.vgUserLoginOptions()->FocusedRow()->objectName();
        d.LoginRow("chkRegPage")->SetValue("False");
        // Password recovery alone asks for the e-mail field, then offers to register it.
        d.LoginRow("chkPwdRecoveryPage")->SetValue("True");
        d.accept();
        refused += d.result() != QDialog::Accepted;
        d.LoginRow("cbEmailField")->SetValue("Email");
        // The answer is set before accept(), because the question is put while accept() runs.
        m_boxes.answer(mrCancel);
        d.accept(); // Cancel keeps the dialog open and the field unmarked
        refused += d.result() != QDialog::Accepted;
        EXPECT_FALSE(email->FldRegister());
        // Resetting failed attempts makes sense only when they are tracked, and chkCheckLoginRetry
        // is still off. This check comes after the e-mail question, so that must be answered
        // first.
        d.LoginRow("ResetLoginRetry")->SetValue("True");
        m_boxes.answer(mrNo);
        d.accept(); // No goes on to the later checks
        refused += d.result() != QDialog::Accepted;
        EXPECT_EQ(d.vgUserLoginOptions()->FocusedRow()->objectName(), "chkCheckLoginRetry");
        EXPECT_EQ(d.TreeView1()->currentItem(), d.LoginOptionsNode());
        d.LoginRow("ResetLoginRetry")->SetValue("False");
        // Email is still unmarked, so the question returns on this OK too; with the other conflict
        // gone, No now lets the dialog close.
        m_boxes.answer(mrNo);
        d.accept();
        return d.result();
    });
    m_page.btnUserLevelClick();
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(currentRow, "edFields");
    QStringList texts = m_boxes.texts();
    // The sender reminder does not block closing and is not this test's subject, so it is dropped
    // before the order of the other texts is compared.
    texts.removeAll("Please enter sender email address.");
    const QString question = "You have enabled email sending features but the email field is not "
                             "included in the registration page. Do you want to add it?";
    // The question appears three times, once for each of the answers Cancel, No and No. The
    // tracking message sits after the second, where No let the checks go on.
    EXPECT_EQ(texts, (QStringList{"Please select fields for registration page.",
                                  "Please select User Email Address Field.", question, question,
                                  "You have enabled 'Reset login failed attempts' but 'Track "
                                  "failed attempts' is not enabled.",
                                  question}));
    EXPECT_FALSE(email->FldRegister());
    EXPECT_TRUE(Project()->PasswordRecoveryPage());

    // Yes marks the field at once, even when the dialog is then cancelled.
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        // E-mail recovery is still on from the first run, so the question comes up again without
        // touching any row.
        m_boxes.answer(mrYes);
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return int(QDialog::Rejected);
    });
    m_page.btnUserLevelClick();
    EXPECT_TRUE(email->FldRegister());
}

TEST_F(AdvancedSecurityTest, DynamicPageFollowsItsBoxAndChecksItsEdits)
{
    // With this database kind the Create Tables button answers that the type is not supported; no
    // tables are made.
    m_context.databaseKind = [] { return brimvale::platform::dbODBC; };
    m_page.SetContext(m_context);
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        DynamicUserLevelsPage& page = *d.DynamicPage();
        EXPECT_FALSE(page.btnCreateTables()->isEnabled());
        EXPECT_FALSE(d.Combo("cbUserLevelTable")->isEnabled());
        // No user level field is set, so ticking the box brings a message. It does not undo the
        // tick: the controls below become enabled.
        page.chkUseDynamicUserLevel()->click();
        EXPECT_EQ(m_boxes.last().text,
                  "To enable User Level Security, you must select a User Level field.");
        EXPECT_TRUE(page.btnCreateTables()->isEnabled());
        EXPECT_TRUE(d.Combo("cbUserLevelTable")->isEnabled());
        // Migration needs every name filled in, so ticking the box alone does not enable it.
        EXPECT_FALSE(page.btnMigrate()->isEnabled());
        page.btnCreateTables()->click();
        EXPECT_EQ(m_boxes.last().text, "Database type not supported.");

        // The level table's list: loaded tables and views, no reports.
        page.ComboDropDown("cbUserLevelTable");
        QStringList items;
        for (int i = 0; i < d.Combo("cbUserLevelTable")->count(); ++i)
            items << d.Combo("cbUserLevelTable")->itemText(i);
        EXPECT_EQ(items, (QStringList{"", "users", "orders"}));

        d.Combo("cbUserLevelTable")->setEditText("users");
        d.accept(); // the first blank edit is named
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(m_boxes.last().text, "Please select User Level ID Field.");
        // A refused OK brings the faulty edit into view, switching both the tab and the tree node.
        EXPECT_EQ(d.pcUserLevels()->currentWidget(), &page);
        EXPECT_EQ(d.TreeView1()->currentItem(), d.UserLevelsNode());
        // The order is level table, its ID and name fields, then permission table, its table,
        // level and mask fields. The seventh name, Amount, comes back as PermissionField below.
        page.SetNames({"users", "UserID", "Login", "orders", "UserID", "OrderID", "Amount"});
        EXPECT_TRUE(page.btnMigrate()->isEnabled());
        d.accept();
        return d.result();
    });
    m_page.btnUserLevelClick();
    EXPECT_TRUE(Database()->DynamicUserLevel());
    EXPECT_EQ(Database()->PermissionField(), "Amount");
}

TEST_F(AdvancedSecurityTest, MigrateWritesTheStaticLevelsButNotIntoLinkedTables)
{
    std::vector<UserLevelWrite> written;
    // Captures the rows instead of writing them. An empty return text means success; any other
    // text is the error to show.
    m_context.writeUserLevelRows = [&](const std::vector<UserLevelWrite>& writes) {
        written = writes;
        return QString();
    };
    m_page.SetContext(m_context);
    // The project ID is put before each table name in the permission rows, so the rows for orders
    // carry "{P}orders".
    Project()->SetProjectId("{P}");
    Database()->SetUserLevels("0,\"Default\",8;1,\"Clerk\",12");
    Table("orders")->SetTblSecurity("0,\"Default\",8;1,\"Clerk\",12");
    Table("orders")->SetTblAnonymousPermission(8);
    // Added as a linked table, so that naming it as the permission table triggers the refusal.
    Tables()->Add("remote", "LINKTABLE");
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        DynamicUserLevelsPage& page = *d.DynamicPage();
        page.chkUseDynamicUserLevel()->setChecked(true);
        page.SetNames({"levels", "ID", "Name", "remote", "Tbl", "Lvl", "Mask"});
        // No at the confirmation must stop before any write. With Yes the linked table is refused,
        // still without writing.
        m_boxes.answer(mrNo);
        page.btnMigrate()->click();
        EXPECT_TRUE(written.empty());
        m_boxes.answer(mrYes);
        page.btnMigrate()->click();
        EXPECT_EQ(m_boxes.last().text, "Migrating data to Linked Table is not supported.");
        EXPECT_TRUE(written.empty());
        // "perms" is not among the project's tables; only a table known to be linked is refused.
        page.SetNames({"levels", "ID", "Name", "perms", "Tbl", "Lvl", "Mask"});
        m_boxes.answer(mrYes);
        page.btnMigrate()->click();
        EXPECT_EQ(m_boxes.last().text, "User Level permissions have been migrated successfully.");
        // The rows were written on the click itself, so rejecting the dialog does not take them
        // back.
        return int(QDialog::Rejected);
    });
    m_page.btnUserLevelClick();
    ASSERT_FALSE(written.empty());
    // The level rows come first, ahead of the permissions that refer to their IDs.
    EXPECT_EQ(written.front().table, "levels");
    bool clerkOnOrders = false;
    // Looks for one row: level 1 on orders, with the mask 12 (Edit 4 + List 8) given to Clerk
    // above. The first key is the level ID, the second the prefixed table name.
    for (const UserLevelWrite& w : written) {
        if (w.table == "perms" && w.keys.value(0).second == 1 &&
            w.keys.value(1).second == "{P}orders")
            clerkOnOrders = w.values.value(0).second == 12;
    }
    EXPECT_TRUE(clerkOnOrders);

    // A failed write is reported as an error, not as success.
    m_context.writeUserLevelRows = [](const std::vector<UserLevelWrite>&) {
        return QString("no such table: perms");
    };
    m_page.SetContext(m_context);
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        d.DynamicPage()->chkUseDynamicUserLevel()->setChecked(true);
        d.DynamicPage()->SetNames({"levels", "ID", "Name", "perms", "Tbl", "Lvl", "Mask"});
        m_boxes.answer(mrYes);
        d.DynamicPage()->btnMigrate()->click();
        return int(QDialog::Rejected);
    });
    m_page.btnUserLevelClick();
    EXPECT_EQ(m_boxes.last().text, "no such table: perms");
    EXPECT_EQ(m_boxes.last().type, MsgDlgType::Error);
}

// "Select Tables for Permission Setup Page": the project's objects and the related report
// project's tables, in their groups; OK writes the ticks to both, the rest of the file kept.
TEST_F(AdvancedSecurityTest, PermissionSetupTablesReachTheProjectAndTheReportProject)
{
    QTemporaryDir dir;
    const QString related = dir.filePath("sales.tqv");
    {
        // The inner block closes the file, so its content is on disk before the dialog reads it.
        QFile f(related);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The attribute Other and the Menus element mean nothing to the dialog; they are there to
        // show that the rewrite keeps them. Stock has no TblUserLevelPriv, so that has to be
        // added.
        f.write("<?xml version=\"1.0\"?>\n<Project Version=\"12.0\"><Database>"
                "<Table TblName=\"Sales\" TblUserLevelPriv=\"1\" Other=\"x\"/>"
                "<Table TblName=\"Stock\"/></Database><Menus/></Project>\n");
    }
    Project()->SetRelatedProject(related);
    Table("orders")->SetTblUserLevelPriv(true);
    QStringList shown;
    // Lets the dialog go ahead for exactly this file; the path it asks about must match.
    m_context.relatedFileGuard = [&](const QString& file) { return file == related; };
    m_context.checkEntries =
        [&](const QString& caption,
            const std::vector<CheckListEntry>& entries) -> std::optional<QList<bool>> {
        EXPECT_EQ(caption, "Select Tables for Permission Setup Page");
        QList<bool> ticks;
        for (const CheckListEntry& e : entries) {
            // Packs each entry into one text: "#" for a group heading, "+" for ticked and "-" for
            // unticked. A single comparison then covers order, grouping and state.
            shown << (e.group ? "#" : e.checked ? "+" : "-") + e.caption;
            // One tick is returned for every entry, headings included, so positions line up. The
            // choice reverses users, orders, Sales and Stock, so a state left unwritten would
            // show.
            ticks << (e.caption == "users" || e.caption == "Stock");
        }
        return ticks;
    };
    m_page.SetContext(m_context);
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        d.DynamicPage()->chkUseDynamicUserLevel()->setChecked(true);
        d.DynamicPage()->cbTableNameFldButton()->click();
        // The ticks are saved when the picker closes, so they hold although the dialog itself is
        // rejected.
        return int(QDialog::Rejected);
    });
    m_page.btnUserLevelClick();
    // Reports are offered here too, and the external group is named by the file alone, without its
    // folder.
    EXPECT_EQ(shown, QStringList({"#Current Project", "-users", "+orders", "-summary",
                                  "#External Project [sales.tqv]", "+Sales", "-Stock"}));
    EXPECT_TRUE(Table("users")->TblUserLevelPriv());
    EXPECT_FALSE(Table("orders")->TblUserLevelPriv());
    QFile f(related);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    // The tick is cleared by writing "0" in place, with the attributes around it in their old
    // order.
    EXPECT_TRUE(saved.contains("TblName=\"Sales\" TblUserLevelPriv=\"0\" Other=\"x\""))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains("TblName=\"Stock\" TblUserLevelPriv=\"1\""));
    EXPECT_TRUE(saved.contains("<Menus"));

    // Declining the guard changes nothing; without a report project only the project is listed.
    shown.clear();
    m_context.relatedFileGuard = [](const QString&) { return false; };
    m_page.SetContext(m_context);
    m_page.btnUserLevelClick();
    // The picker is never opened once the guard says no, so nothing was recorded.
    EXPECT_TRUE(shown.isEmpty());
    // This file does not exist. The guard still answers no, yet the picker opens, so a missing
    // report project does not hold up the project's own list.
    Project()->SetRelatedProject(dir.filePath("gone.tqv"));
    m_page.btnUserLevelClick();
    // The ticks are the ones saved in the first round: users on, orders off.
    EXPECT_EQ(shown, QStringList({"+users", "-orders", "-summary"}));
}

TEST_F(AdvancedSecurityTest, RegistrationFieldPickerMarksTheTickedFields)
{
    QStringList offered;
    QList<bool> proposed;
    m_context.checkList = [&](const QString& caption, const QStringList& items,
                              const QList<bool>& ticks) -> std::optional<QList<bool>> {
        EXPECT_EQ(caption, "Select Fields for Registration Page");
        offered = items;
        proposed = ticks;
        // Starts from the proposed ticks and adds Email, so the result tells the dialog's own
        // proposals from the user's choice.
        QList<bool> chosen = ticks;
        chosen[items.indexOf("Email")] = true;
        return chosen;
    };
    m_page.SetContext(m_context);
    QString shown;
    m_page.SetDialogRunner([&](TfrmAdvSecu& d) {
        // The button in the row opens the picker, and the row's text is rebuilt from the ticks by
        // the time this returns.
        d.LoginRow("edFields")->ClickButton(0);
        shown = d.LoginRow("edFields")->Value().toString();
        return int(QDialog::Rejected);
    });
    m_page.btnUserLevelClick();
    EXPECT_EQ(offered, (QStringList{"UserID", "Login", "Pwd", "UserLevel", "Parent", "Email"}));
    // Not-nullable fields, the login name and the password are asked for.
    const bool keyNotNull = Table("users")->Fields()->Item("UserID")->FldNotNull();
    // The key's expectation follows what the engine reports for the column, so the test holds
    // whether or not the driver calls a primary key nullable.
    EXPECT_EQ(proposed, (QList<bool>{keyNotNull, true, true, false, false, false}));
    EXPECT_EQ(shown, keyNotNull ? "UserID,Login,Pwd,Email" : "Login,Pwd,Email");
    // The marks are set on the fields by the picker itself; the dialog around it was rejected.
    EXPECT_TRUE(Table("users")->Fields()->Item("Email")->FldRegister());
    EXPECT_TRUE(Table("users")->Fields()->Item("Pwd")->FldRegister());
    EXPECT_FALSE(Table("users")->Fields()->Item("UserLevel")->FldRegister());
}

TEST(UserLevelDialog, ReturnsNameAndMask)
{
    RecordingMessageService boxes;
    ScopedMessageService scope(boxes);
    TfrmUserLevel dialog;
    // The names already in use, against which the dialog checks a new one.
    dialog.UserLevels() = QStringList{"Default", "Clerk"};
    dialog.SetRunner([&](TfrmUserLevel& d) {
        // The boxes come from the mask passed to Execute below: 104 is List 8 + View 32 + Search
        // 64.
        EXPECT_TRUE(d.Box("chkList")->isChecked());
        EXPECT_TRUE(d.Box("chkSearch")->isChecked());
        EXPECT_TRUE(d.Box("chkView")->isChecked());
        EXPECT_FALSE(d.Box("chkAdd")->isChecked());
        // Blanks at the ends are cut and case is ignored, so this counts as the existing "Clerk".
        // The message quotes the trimmed name, and the dialog stays open for another try.
        d.edDesc()->setText(" clerk ");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        d.edDesc()->setText("Manager");
        // Add, Delete and Edit are together worth 7, so 104 becomes 111.
        for (const char* box : {"chkAdd", "chkDelete", "chkEdit"})
            d.Box(box)->setChecked(true);
        d.accept();
        return d.result();
    });
    QString name;
    int permit = 104;
    // Name and mask go in and out through the same variables, so they hold the new values after an
    // accepted run.
    ASSERT_TRUE(dialog.Execute(name, permit, true));
    EXPECT_EQ(name, "Manager");
    EXPECT_EQ(permit, 111);
    EXPECT_EQ(boxes.texts(), QStringList{"User level \"clerk\" already exists."});

    dialog.SetRunner([](TfrmUserLevel& d) {
        d.reject();
        return d.result();
    });
    // A rejected run must leave the caller's name as it was.
    EXPECT_FALSE(dialog.Execute(name, permit, false));
    EXPECT_EQ(name, "Manager");
}

} // namespace
