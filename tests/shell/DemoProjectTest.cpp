#include "LifecycleFixture.h"
#include "database/ConnectionInfo.h"
#include "database/DatabasePage.h"
#include "support/OdbcEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::ShellWindowTest;

namespace
{

class DemoProjectTest : public ShellWindowTest
{
protected:
    // The bundled demo copied into a folder of its own, with its database made beside it.
    QString CopyDemo(const QString& folder)
    {
        EXPECT_TRUE(brimvale::test::OdbcEnvironment::instance().driverAvailable());
        const QString demo = QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo");
        QDir().mkpath(Path(folder));
        const QString project = Path(folder + "/demo.bvp");
        EXPECT_TRUE(QFile::copy(demo + "/demo.bvp", project));
        QFile sql(demo + "/demo.sql");
        EXPECT_TRUE(sql.open(QIODevice::ReadOnly));
        brimvale::test::OdbcEnvironment::runSql(Path(folder + "/demo.db"),
                                                QString::fromUtf8(sql.readAll()));
        return project;
    }

    database::DatabasePage& Page() const
    {
        return *Form().findChild<database::DatabasePage*>(QStringLiteral("TabDatabase"));
    }
    bool GenerateEnabled() const
    {
        return Form().Action("dxBarBtnGen")->isEnabled() &&
               Form().findChild<QPushButton*>(QStringLiteral("BtnGenerate"))->isEnabled();
    }
};

// The demo opens, its Database page shows its connection, Connect reconnects it (passing
// through "not connected"), and Remove leaves nothing that needs a database enabled.
TEST_F(DemoProjectTest, ThePageShowsTheDemoAndConnectReconnectsIt)
{
    const QString project = CopyDemo("demo");
    Start();
    ASSERT_TRUE(Form().OpenProjFile(project, false));
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    database::DatabasePage& page = Page();
    EXPECT_EQ(page.cbDbType()->currentText(), "Connection String");
    EXPECT_EQ(page.FieldText("edConnStr"), "Driver={SQLite3};Database=demo.db");
    EXPECT_EQ(page.GetDatabaseName(), "demo.db");

    // Only types the page offers are stored.
    EXPECT_EQ(database::StoredDatabaseType(page.cbDbType()->currentText()),
              Form().Project()->Database()->DatabaseType());

    // The tree names a connection string by the whole string.
    m_messages.answer(mrOk);
    page.BtnConnectClick();
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join("\n").toStdString();
    EXPECT_TRUE(m_messages.last().text.startsWith(
        "Are you sure you want to remove the current database 'Driver={SQLite3};Database=demo.db' "
        "and connect to 'demo.db'?"))
        << m_messages.last().text.toStdString();
    EXPECT_EQ(Form().Engine()->DatabaseCount(), 1);
    EXPECT_EQ(Form().Project()->Database()->DatabaseType(), "CONNECTIONSTRING");
    EXPECT_TRUE(Form().Project()->Database()->Tables()->Find("customers"));
    EXPECT_GT(Form().TreeView1()->topLevelItemCount(), 0);
    EXPECT_TRUE(GenerateEnabled());

    // Tools > Synchronize runs on it.
    m_messages.clear();
    Trigger("dxBarBtnSync");
    ASSERT_EQ(m_messages.count(), 1) << m_messages.texts().join("\n").toStdString();
    EXPECT_EQ(m_messages.last().text, "The database has not been altered.");

    page.RemoveDB(false);
    EXPECT_EQ(Form().Engine()->DatabaseCount(), 0);
    EXPECT_FALSE(GenerateEnabled());
    EXPECT_EQ(Form().TreeView1()->topLevelItemCount(), 0);
}

// Opening or creating a project empties the page first: what was typed for one project never
// lands in the next one's connection. Connect without a project keeps what the page shows.
TEST_F(DemoProjectTest, OpeningOrCreatingAProjectEmptiesThePage)
{
    const QString project = CopyDemo("demo");
    Start();
    database::DatabasePage& page = Page();
    page.cbDbType()->setCurrentIndex(page.cbDbType()->findText("ODBC"));
    page.SetFieldText("edDSN", "other");
    page.SetFieldText("edUID", "someone");
    page.SetFieldText("edPWD", "old-secret");
    ASSERT_TRUE(Form().OpenProjFile(project, false));
    EXPECT_EQ(page.FieldText("edPWD"), "");
    EXPECT_EQ(page.FieldText("edUID"), "");
    EXPECT_EQ(page.FieldText("edDSN"), "");

    page.cbDbType()->setCurrentIndex(page.cbDbType()->findText("ODBC"));
    page.SetFieldText("edPWD", "old-secret");
    m_messages.answer(mrNo); // do not save the demo
    Trigger("FileNewItem");
    EXPECT_EQ(page.FieldText("edPWD"), "");
    EXPECT_EQ(page.cbDbType()->currentIndex(), 0);

    // Connect with no project open starts one for what the page shows.
    ASSERT_TRUE(Form().CloseProj(false));
    page.cbDbType()->setCurrentIndex(page.cbDbType()->findText("Connection String"));
    const QString connStr = "Driver={SQLite3};Database=" + Path("demo/demo.db");
    page.SetFieldText("edConnStr", connStr);
    m_messages.clear();
    page.BtnConnectClick();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    ASSERT_NE(Form().Project(), nullptr);
    EXPECT_EQ(Form().Project()->Database()->ConnectionString(), connStr);
}

} // namespace
