// Add Report, Edit Report and the sort editor in the main window over a SQLite database, with
// the report wizard answered in place.

#include "LifecycleFixture.h"

#include "database/DatabasePage.h"
#include "database/ReportWizard.h"
#include "shell/ObjectTreePanel.h"
#include "shell/ReportCommands.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using brimvale::test::SqliteWindowTest;

namespace
{

// The report commands are driven through execDialog: a handler gets the dialog, fills it in and
// returns its result, so nothing waits for a user. m_commands is a child of the main window, found
// by object name, and is not owned here.
class ReportCommandsTest : public SqliteWindowTest
{
protected:
    shell::TMainForm& StartConnected()
    {
        shell::TMainForm& form = Start();
        m_file = OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE orders (id INTEGER PRIMARY KEY, country TEXT, amount REAL);");
        database::DatabasePage& page = form.DatabasePage();
        page.cbDbType()->setCurrentText("Connection String");
        page.SetFieldText("edConnStr", "Driver=SQLite3;Database=" + m_file);
        page.BtnConnectClick();
        EXPECT_EQ(form.Engine()->DatabaseCount(), 1);
        // Loaded after connecting, so that the wizard has orders to offer as a source.
        form.Engine()->LoadTable("orders");
        m_commands = form.findChild<shell::ReportCommands*>("ReportCommands");
        return form;
    }
    QString m_file;
    shell::ReportCommands* m_commands = nullptr;
};

} // namespace

TEST_F(ReportCommandsTest, AddReportGroupsSortsAndEditKeepsIt)
{
    shell::TMainForm& form = StartConnected();
    ASSERT_NE(m_commands, nullptr);
    m_commands->execDialog = [this](QDialog& dialog) {
        auto& wizard = static_cast<database::TfrmRptWiz&>(dialog);
        EXPECT_EQ(wizard.edReportName()->text(), QStringLiteral("Report1"));
        // OK without a source is refused.
        wizard.accept();
        // The refusal leaves the wizard usable, so the step goes on with the same dialog. Index 0
        // is this message because the recorder is cleared just before the command is triggered.
        EXPECT_EQ(m_messages.texts().value(0), QStringLiteral("Please select table or view."));
        wizard.edTableName()->setCurrentIndex(wizard.edTableName()->findData("orders"));
        wizard.IncAllBtnClick();
        wizard.PageControl()->setCurrentIndex(1); // Grouping Levels
        wizard.edGpFld(1)->setCurrentText("country");
        wizard.btnGrpFldOrder(1)->click();        // descending
        wizard.PageControl()->setCurrentIndex(2); // Sort Order
        // A field used as a grouping level is not offered for sorting; findText gives -1 for a
        // missing entry.
        EXPECT_EQ(wizard.edSortField(1)->findText("country"), -1);
        wizard.edSortField(1)->setCurrentText("amount");
        wizard.accept();
        return wizard.result();
    };
    m_messages.clear();
    form.Action("dxBarBtnAddReport")->trigger();
    const BVPTablePtr report = form.Project()->Database()->Tables()->Find("Report1");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->TblSrcTable(), QStringLiteral("orders"));
    // This pointer is kept through the sort and the rename below, so the later checks show the
    // same fields being changed in place.
    const BVPFieldsPtr fields = report->Fields();
    EXPECT_EQ(fields->Item("country")->FldGroupBy(), 1);
    EXPECT_EQ(fields->Item("country")->FldSortType(), QStringLiteral("DESC"));
    EXPECT_EQ(fields->Item("amount")->FldSortOrder(), 1);
    EXPECT_NE(form.ObjectTree().FindTableNode("Report1"), nullptr);

    // The sort editor on the report keeps the grouping level's direction.
    form.Project()->Database()->Table("Report1");
    m_commands->execDialog = [](QDialog& dialog) {
        auto& wizard = static_cast<database::TfrmRptWiz&>(dialog);
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Sort"));
        // Slot 1 held amount; putting id there replaces it, so id gets sort order 1 and amount
        // drops to 0.
        wizard.edSortField(1)->setCurrentText("id");
        wizard.accept();
        return wizard.result();
    };
    m_commands->TableSortColumnButtonClick();
    EXPECT_EQ(fields->Item("id")->FldSortOrder(), 1);
    EXPECT_EQ(fields->Item("amount")->FldSortOrder(), 0);
    EXPECT_EQ(fields->Item("country")->FldSortType(), QStringLiteral("DESC"));

    // Edit Report renames: the tree node follows.
    form.TreeView1()->setCurrentItem(form.ObjectTree().FindTableNode("Report1"));
    m_commands->execDialog = [](QDialog& dialog) {
        auto& wizard = static_cast<database::TfrmRptWiz&>(dialog);
        // The source cannot be changed once the report exists.
        EXPECT_FALSE(wizard.edTableName()->isEnabled());
        wizard.edReportName()->setText("Sales");
        // setText emits textChanged but not textEdited, which Qt keeps for typing, so the signal
        // is sent by hand to act as a user's edit.
        emit wizard.edReportName()->textEdited("Sales");
        wizard.accept();
        return wizard.result();
    };
    form.Action("dxBarBtnEditReport")->trigger();
    // The rename has to reach three places: the project's tables, the tree and the list of object
    // kinds.
    EXPECT_NE(form.Project()->Database()->Tables()->Find("Sales"), nullptr);
    EXPECT_NE(form.ObjectTree().FindTableNode("Sales"), nullptr);
    EXPECT_TRUE(form.ObjectKinds().Contains("Sales"));
    EXPECT_EQ(fields->Item("country")->FldGroupBy(), 1);
}
