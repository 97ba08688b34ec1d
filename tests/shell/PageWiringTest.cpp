// A page wired to the workbench's services alone, with no main window: the security page over
// a project on SQLite shows the project when its tab opens, lists the user table's fields
// through the wiring, and brings the sender's email box forward.

#include "configuration/AdvancedSecurityDialog.h"
#include "configuration/SecurityPage.h"
#include "configuration/TableEditorContext.h"
#include "database/DatabasePage.h"
#include "engine/BVP.h"
#include "engine/BVPProject.h"
#include "platform/gui/MessageService.h"
#include "shell/ObjectKindList.h"
#include "shell/SecurityWiring.h"
#include "support/OdbcEnvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace brimvale;

namespace
{

// Login and Pwd are columns of users alone, while UserID is in both tables, so a field list read
// from orders would fail the check on the first two.
constexpr const char* kSql =
    "CREATE TABLE users (UserID INTEGER PRIMARY KEY, Login VARCHAR(20), Pwd VARCHAR(20));"
    "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, UserID INTEGER)";

class PageWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString db = test::OdbcEnvironment::instance().createSqliteDatabase(kSql);
        m_engine->NewProject("p");
        // A failed ASSERT in SetUp returns at once and the test body is skipped, so no test runs
        // on an engine without a database.
        ASSERT_TRUE(m_engine->ConnectDatabase({}, "SQLITE", {}, db, false, {}, {}, {}, {}, {}, {},
                                              {}, {}, {}, {}))
            << m_engine->LastError().toStdString();
        for (const char* name : {"users", "orders"})
            m_objects.Add(name, shell::ObjectKind::Table);
        m_tables.engine = [this] { return m_engine; };

        // The settings tabs: another page first, whose inner tabs hold the sender's email box.
        m_tabs.addTab(&m_aspPage, "ASP");
        // The first tab added to a QTabWidget becomes current, so "General" starts in front and
        // the email box is hidden behind it.
        m_aspPage.addTab(new QWidget, "General");
        auto* email = new QWidget;
        m_fromEmail = new QLineEdit(email);
        m_fromEmail->setObjectName("edFromEmail");
        m_aspPage.addTab(email, "Email");
        // Added second, so "ASP" stays current and opening this tab later is a real change that
        // emits currentChanged.
        m_tabs.addTab(m_page, "Security");

        shell::SecurityPageHost host;
        host.workbench.engine = [this] { return m_engine; };
        host.workbench.objectKinds = &m_objects;
        // The return type is spelled out because a deduced one would drop the reference and hand
        // out a copy of m_tables.
        host.workbench.tableEditors = [this]() -> const configuration::TableEditorContext& {
            return m_tables;
        };
        host.page = m_page;
        host.settingsTabs = &m_tabs;
        host.databasePage = &m_databasePage;
        host.showSettings = [this] { ++m_settingsShown; };
        shell::WireSecurityPage(host);
    }

    BVPProjectPtr Project() const { return m_engine->Project(); }
    QComboBox* Box(const char* name) const { return m_page->findChild<QComboBox*>(name); }

    std::shared_ptr<BVP> m_engine = std::make_shared<BVP>();
    shell::ObjectKindList m_objects;
    configuration::TableEditorContext m_tables;
    database::DatabasePage m_databasePage;
    QTabWidget m_tabs;
    // Declared after m_tabs, which becomes its parent: members go in reverse order, so this one is
    // destroyed first and leaves its parent. The other way round, m_tabs would delete an object
    // that is not on the heap.
    QTabWidget m_aspPage;
    QLineEdit* m_fromEmail = nullptr;
    // On the heap and owned by m_tabs once SetUp has added it as a tab; m_tabs deletes it while
    // the engine and the context, declared earlier, still exist.
    configuration::SecurityPage* m_page = new configuration::SecurityPage;
    int m_settingsShown = 0;
    RecordingMessageService m_boxes;
    ScopedMessageService m_scope{m_boxes};
};

TEST_F(PageWiringTest, SecurityPageShowsTheProjectAndListsFieldsWithoutAMainWindow)
{
    Project()->SetSecurityType("Use Table");
    Project()->SetSecurityTable("users");
    Project()->SetLoginNameField("Login");

    m_tabs.setCurrentWidget(m_page);
    EXPECT_EQ(Box("CbBxSecuTbl")->currentText(), "users");
    EXPECT_EQ(Box("CbBxSecuUNameFd")->currentText(), "Login");

    // The field lists come from the database through the wiring's selection.
    m_page->CbBxSecuPwdFdDropDown();
    QStringList fields;
    for (int i = 0; i < Box("CbBxSecuPwdFd")->count(); ++i)
        fields << Box("CbBxSecuPwdFd")->itemText(i);
    EXPECT_TRUE(fields.contains("Login") && fields.contains("Pwd") && fields.contains("UserID"))
        << fields.join(',').toStdString();
}

TEST_F(PageWiringTest, MissingSenderEmailBringsItsBoxForward)
{
    Project()->SetSecurityType("Use Table");
    Project()->SetSecurityTable("users");
    Project()->SetLoginNameField("Login");
    Project()->SetPasswordField("Pwd");
    Project()->SetRegisterPageEmail(true);
    // The runner stands in for the modal dialog, which would otherwise wait for a user; a dialog
    // asked for is answered as cancelled.
    m_page->SetDialogRunner([](configuration::TfrmAdvSecu&) { return int(QDialog::Rejected); });

    m_page->btnUserLevelClick();
    EXPECT_EQ(m_settingsShown, 1);
    EXPECT_EQ(m_tabs.currentWidget(), &m_aspPage);
    EXPECT_EQ(m_aspPage.currentWidget(), m_fromEmail->parentWidget());
    // Fatal, because last() below needs at least one recorded message.
    ASSERT_GE(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, "Please enter sender email address.");
}

} // namespace
