// A click on a cell of an object whose fields are not read yet reads them first; a read that
// fails shows the engine's text and toggles nothing. Over SQLite and the PostgreSQL test server.

#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "engine/SchemaServerSupport.h"
#include "platform/gui/MessageService.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "support/MissingTool.h"
#include "support/OdbcEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using shell::TBrimvaleApp;
using shell::TMainForm;

namespace
{

class TablesLoadOnDemandTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Connects a project that reads fields only when an object is used, saves and opens it.
    TMainForm& Open(const std::function<bool(BVP&)>& connect)
    {
        {
            BVP engine;
            engine.NewProject("dynamic");
            engine.Project()->SetLoadTablesDynamically(true);
            EXPECT_TRUE(connect(engine)) << engine.LastError().toStdString();
            EXPECT_TRUE(engine.SaveProject(m_dir.filePath("dynamic.bvp")));
        }
        QDir().mkpath(m_dir.filePath("base"));
        m_app = std::make_unique<TBrimvaleApp>(m_dir.filePath("15.0.ini"));
        m_app->Settings().WriteString("Settings\\General", "GitPath", m_dir.filePath("base/"));
        m_app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        m_app->SetProgramFolder(m_dir.path());
        TMainForm& form = m_app->CreateWindows();
        EXPECT_TRUE(form.OpenProjFile(m_dir.filePath("dynamic.bvp"), false));
        form.TablesPage().ShowTableGrid();
        m_messages.clear();
        return form;
    }

    static void ClickAdd(TMainForm& form, const QString& name)
    {
        configuration::TablesPage& page = form.TablesPage();
        configuration::TableGridRow* row =
            page.FindTreeListNode(name, page.FindTreeListNode("Tables", nullptr));
        ASSERT_NE(row, nullptr) << name.toStdString();
        page.ToggleCell(row, page.Columns().Column("TableAddColumn"));
    }

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<TBrimvaleApp> m_app;
};

} // namespace

TEST_F(TablesLoadOnDemandTest, SqliteLoadsOnClickAndAFailedLoadTogglesNothing)
{
    const QString file = OdbcEnvironment::instance().createSqliteDatabase(
        "CREATE TABLE orders (Id INTEGER PRIMARY KEY, Title VARCHAR(40));"
        "CREATE TABLE customers (Id INTEGER PRIMARY KEY);");
    TMainForm& form = Open([&](BVP& engine) {
        return engine.ConnectDatabase({}, "SQLITE", {}, file, false, {}, {}, {}, {}, {}, {}, {}, {},
                                      {}, {});
    });
    const BVPTablesPtr tables = form.Engine()->Project()->Database()->Tables();
    ASSERT_FALSE(tables->Find("orders")->TblLoaded());
    ASSERT_TRUE(tables->Find("orders")->TblAdd()); // as first read
    ClickAdd(form, "orders");
    EXPECT_TRUE(tables->Find("orders")->TblLoaded());
    EXPECT_EQ(tables->Find("orders")->Fields()->Count(), 2);
    EXPECT_FALSE(tables->Find("orders")->TblAdd());
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();

    // The database goes away: the engine's text, nothing toggled. (The project is opened again,
    // so the engine has to reach the database anew; a closed database counts as not connected.)
    const QString project = m_dir.filePath("ondemand.bvp");
    ASSERT_TRUE(form.Engine()->SaveProject(project)) << form.Engine()->LastError().toStdString();
    ASSERT_TRUE(form.OpenProjFile(project, false));
    const BVPTablesPtr reopened = form.Engine()->Project()->Database()->Tables();
    QFile::remove(file);
    QDir().mkpath(file); // a folder where the database file was: it cannot be opened
    ClickAdd(form, "customers");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_FALSE(m_messages.last().text.isEmpty());
    EXPECT_TRUE(reopened->Find("customers")->TblAdd()); // as it was
}

TEST_F(TablesLoadOnDemandTest, PostgresTableLoadsWhenItsCellIsClicked)
{
    using brimvale::test::PostgresServer;
    PostgresServer& server = PostgresServer::shared();
    if (!server.binariesFound())
        BRIMVALE_MISSING_TOOL(server.error().toStdString());
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    brimvale::test::RunStatements(
        "QPSQL", server, server.database(),
        {"DROP DATABASE IF EXISTS bv_tables", "CREATE DATABASE bv_tables"});
    brimvale::test::RunStatements("QPSQL", server, "bv_tables",
                                  {"CREATE TABLE orders (id serial PRIMARY KEY, "
                                   "title varchar(40), total numeric(10,2))"});
    TMainForm& form = Open([&](BVP& engine) {
        return engine.ConnectDatabase("bv_tables", "PostgreSQL", {}, {}, false, {}, {},
                                      server.host(), QString::number(server.port()), server.user(),
                                      server.password(), {}, {}, {}, {});
    });
    const BVPTablePtr orders = form.Engine()->Project()->Database()->Tables()->Find("orders");
    ASSERT_NE(orders, nullptr);
    ASSERT_FALSE(orders->TblLoaded());
    ASSERT_TRUE(orders->TblAdd()); // as first read
    ClickAdd(form, "orders");
    EXPECT_TRUE(orders->TblLoaded());
    EXPECT_EQ(orders->Fields()->Count(), 3);
    EXPECT_FALSE(orders->TblAdd());
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join('\n').toStdString();
}
