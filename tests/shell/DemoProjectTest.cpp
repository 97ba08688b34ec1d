#include "LifecycleFixture.h"
#include "database/ConnectionInfo.h"
#include "database/DatabasePage.h"
#include "generation/GenerateCommand.h"
#include "generation/GeneratePage.h"
#include "generation/ProgressConsole.h"
#include "support/OdbcEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::SqliteWindowTest;

namespace
{

class DemoProjectTest : public SqliteWindowTest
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

// Generate Last from the window: the real console runs the build's node on the engine's script,
// the post-steps follow, the console closes itself after the clean run and the pages are in
// the destination.
TEST_F(DemoProjectTest, GenerateLastWritesThePagesThroughTheConsole)
{
    const QString project = CopyDemo("demo");
    platform::SettingsStore store(SettingsFile());
    store.WriteString("Settings\\General", "NodePath", BRIMVALE_PROGRAM_DIR "/node");
    store.WriteString("Settings\\General", "InstallPath", BRIMVALE_PROGRAM_DIR);
    store.WriteString("Settings\\General", "GitPath", BRIMVALE_PROGRAM_DIR); // the themes
    Start();
    ASSERT_TRUE(Form().OpenProjFile(project, false));
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();

    auto* page = Form().findChild<generation::GeneratePage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Command(), nullptr);
    const QString site = Path("site");
    page->TemplateFileOpenEdit()->setText(BRIMVALE_PROGRAM_DIR "/templates/brmv20180.zip");
    page->edAppRoot()->setText(site);
    page->BrowEditDestFolder()->setText(Path("site/admin"));
    page->chkbxBrowse()->setChecked(false);

    // The generator takes the workbench's lock as its own; a wait for it would be cut short,
    // the console showing its line.
    qputenv("BRIMVALE_TEST_LOCK_WAIT_MS", "1000");
    const auto restore = qScopeGuard([] { qunsetenv("BRIMVALE_TEST_LOCK_WAIT_MS"); });
    // The destination lies below the root: no question. Outside it, the question's No stops.
    Trigger("dxBarBtnGenLast");
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    EXPECT_FALSE(page->Command()->Running());
    if (generation::GenerationConsole* console = page->Command()->ProgressForm()) {
        auto* form = qobject_cast<generation::TProgressForm*>(console->Window());
        ADD_FAILURE() << "the console stayed open: "
                      << (form ? form->Memo1()->toPlainText().toStdString() : std::string());
    }
    const QStringList pages = QDir(Path("site/admin")).entryList(QStringList{"*.asp"});
    EXPECT_FALSE(pages.isEmpty());
    EXPECT_EQ(Form().Project()->RootRelativePath(), "..");

    QDir(Path("site/admin")).removeRecursively();
    page->BrowEditDestFolder()->setText(Path("elsewhere"));
    m_messages.answer(mrNo);
    Trigger("dxBarBtnGenLast");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text,
              "Destination folder is not under application root. Do you want to continue?");
    EXPECT_TRUE(QDir(Path("elsewhere")).entryList(QStringList{"*.asp"}).isEmpty());
}

} // namespace
