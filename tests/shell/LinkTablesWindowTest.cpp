// Add Linked Tables in the main window on the demo: a second SQLite file registered through the
// dialogs, its ticked tables under "Linked Tables" of the tree, in the table grid and in the
// object-kind list.

#include "LifecycleFixture.h"
#include "configuration/TableGridModel.h"
#include "configuration/TablesPage.h"
#include "database/DatabaseConnectionDialog.h"
#include "database/LinkTablesDialog.h"
#include "shell/ObjectTreePanel.h"
#include "support/OdbcEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::OdbcEnvironment;
using brimvale::test::SqliteWindowTest;

namespace
{

class LinkTablesWindowTest : public SqliteWindowTest
{
protected:
    QString CopyDemo()
    {
        const QString demo = QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo");
        QDir().mkpath(Path("demo"));
        const QString project = Path("demo/demo.bvp");
        EXPECT_TRUE(QFile::copy(demo + "/demo.bvp", project));
        QFile sql(demo + "/demo.sql");
        EXPECT_TRUE(sql.open(QIODevice::ReadOnly));
        OdbcEnvironment::runSql(Path("demo/demo.db"), QString::fromUtf8(sql.readAll()));
        return project;
    }

    // Answers the linked tables dialog once it is up: registers `connStr` through its
    // connection dialog, ticks the tables named and closes with OK.
    void AnswerLinkDialog(const QString& connStr, const QStringList& tick)
    {
        auto* timer = new QTimer(&Form());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, connStr, tick] {
            auto* dialog =
                qobject_cast<database::TfrmLinkTable*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            dialog->SetDatabaseDialogRunner([&](database::TfrmDatabase& d) {
                d.cbDbType()->setCurrentIndex(d.cbDbType()->findText("Connection String"));
                d.SetFieldText("edConnStr", connStr);
                d.DlgBtnsClickOk();
                return d.result();
            });
            dialog->btnAddDb()->trigger();
            for (const QString& table : tick)
                dialog->ToggleRow(dialog->RowOf(table));
            m_proposed.clear();
            for (const auto& row : dialog->TickedRows())
                m_proposed << row.name;
            dialog->done(QDialog::Accepted);
            // (a dialog that refuses its OK, as when the file could not be read, is cancelled:
            // the test then fails on the messages it showed)
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        timer->start();
    }

    QStringList m_proposed;
};

} // namespace

TEST_F(LinkTablesWindowTest, TickedTablesOfASecondSqliteFileEnterTreeGridAndObjectList)
{
    const QString project = CopyDemo();
    const QString other = OdbcEnvironment::instance().createSqliteDatabase(
        QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
                       "CREATE TABLE rates (code TEXT PRIMARY KEY, rate REAL);"));
    Start();
    QAction* add = Form().Action("dxBarBtnAddLinkTable");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), "Add Lin&ked Tables");
    QMenu* popup = Form().Chrome().Registry().Menu("TreeViewPopupMenu");
    QMenu* edit = Form().Chrome().Registry().Menu("EditMenu");
    ASSERT_TRUE(popup && edit);
    EXPECT_TRUE(popup->actions().contains(add));
    EXPECT_TRUE(edit->actions().contains(add));
    // Without a database it cannot start.
    emit edit->aboutToShow();
    EXPECT_FALSE(add->isEnabled());

    ASSERT_TRUE(Form().OpenProjFile(project, false));
    emit edit->aboutToShow();
    EXPECT_TRUE(add->isEnabled());

    AnswerLinkDialog("Driver={SQLite3};Database=" + other, {"customers", "rates"});
    add->trigger();
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    // The demo has customers: the proposal is customers2.
    EXPECT_EQ(m_proposed, QStringList({"customers2", "rates"}));

    QTreeWidgetItem* category = Form().ObjectTree().CategoryNode("Linked Tables");
    ASSERT_TRUE(category);
    ASSERT_EQ(category->childCount(), 2);
    EXPECT_EQ(category->child(0)->text(0), "customers2");
    EXPECT_EQ(category->child(1)->text(0), "rates");
    EXPECT_EQ(Form().TreeView1()->currentItem(), category->child(1)) << "the last one selected";
    Form().ObjectTree().EnsureFieldNodes(category->child(1));
    ASSERT_EQ(category->child(1)->childCount(), 2);
    EXPECT_EQ(category->child(1)->child(1)->text(0), "rate");
    EXPECT_EQ(Form().ObjectKinds().KindOf("RATES"), shell::ObjectKind::LinkTable);
    configuration::TablesPage& grid = Form().TablesPage();
    configuration::TableGridRow* row = grid.CategoryRow("Linked Tables");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->childCount(), 2);
    EXPECT_TRUE(grid.TableGrid()->isExpanded(grid.IndexOf(row)));

    const BVPTablePtr rates = Form().Project()->Database()->Tables()->Find("rates");
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->TblType(), "LINKTABLE");
    EXPECT_EQ(rates->TblLinkDatabase(), "1");
    // The order numbers put the linked tables after the others.
    const BVPTablePtr customers = Form().Project()->Database()->Tables()->Find("customers");
    EXPECT_GT(rates->TblOrder(), customers->TblOrder());
}
