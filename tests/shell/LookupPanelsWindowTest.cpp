// The User Values and Lookup Table panels in the main window: hosted by the Fields tab and
// given the window's object list, loaded-object rule and dialog runner.

#include "configuration/ChildFieldsDialog.h"
#include "configuration/FieldsPage.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/UserValuesPanel.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/TableEditors.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale::shell;
using brimvale::configuration::LookupTablePanel;
using brimvale::configuration::TfrmChildField;
using brimvale::test::OdbcEnvironment;

// A separate engine writes the project, the window reopens it, and the test then drives the panel
// through the grid row and the toolbar action that a user would use. The link-table row and the
// child-field dialog are given different table lists, and the test checks both.
TEST(LookupPanelsWindow, PanelsUseTheWindowsObjectsAndDialogs)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("base"));
    const QString database = OdbcEnvironment::instance().createSqliteDatabase(
        "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, CustomerID VARCHAR(5), "
        "ShipCity VARCHAR(20));"
        "CREATE TABLE customers (CustomerID VARCHAR(5) PRIMARY KEY, CompanyName VARCHAR(40))");
    {
        // The inner block destroys this engine before the window starts, so whatever the window
        // knows about the project has come through demo.bvp.
        BVP engine;
        engine.NewProject("demo");
        ASSERT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, database, false, {}, {}, {}, {}, {},
                                           {}, {}, {}, {}, {}))
            << engine.LastError().toStdString();
        // The table summary is added to the project alone and has no counterpart in the SQLite
        // database. It tells the two lists apart: the link-table row must leave it out, while the
        // dialog must offer it.
        engine.Project()->Database()->Tables()->Add("summary", "REPORT");
        ASSERT_TRUE(engine.SaveProject(dir.filePath("demo.bvp")));
    }
    // Declared before the application, so they are destroyed after it and messages raised during
    // shutdown still reach the recorder.
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TBrimvaleApp app(dir.filePath("15.0.ini"));
    // The settings go in before CreateWindows, so they are in place when the window is built.
    app.Settings().WriteString("Settings\\General", "GitPath", dir.filePath("base/"));
    app.Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
    app.SetProgramFolder(dir.path());
    TMainForm& form = app.CreateWindows();
    ASSERT_TRUE(form.OpenProjFile(dir.filePath("demo.bvp"), false));

    brimvale::configuration::FieldsPage& page = form.FieldsPage();
    EXPECT_EQ(page.dpUserValues()->widget(), &page.UserValues());
    EXPECT_EQ(page.dpLookupTable()->widget(), &page.LookupTable());

    const BVPTablePtr orders = form.Engine()->Project()->Database()->Tables()->Find("orders");
    const BVPFieldPtr customer = orders->Fields()->Item("CustomerID");
    customer->SetFldEditTag("SELECT");
    customer->SetFldLookupType("Table");
    LookupTablePanel& panel = page.LookupTable();
    // The panel is handed the window's own table and field objects, so a value picked in the grid
    // can be read back directly from customer.
    panel.RefreshLookupPanel(orders, customer);
    brimvale::platform::PropertyGrid& grid = *panel.vgLookupTable();
    grid.SetFocusedRow(grid.Row("vgrLinkTableName"));
    const QStringList names = grid.Row("vgrLinkTableName")->Items();
    // value(0) also returns an empty string for an empty list, so it is the contains checks that
    // show the list was filled.
    EXPECT_EQ(names.value(0), "");
    EXPECT_TRUE(names.contains("orders") && names.contains("customers"));
    EXPECT_FALSE(names.contains("summary"));
    grid.Row("vgrLinkTableName")->PickItem("customers");
    EXPECT_EQ(customer->FldLinkTableName(), "customers");

    // The child-field dialog runs through the window's dialog runner.
    customer->SetFldLinkFld("CustomerID");
    customer->SetFldLinkDispFld1("CompanyName");
    panel.RefreshLookupPanel(orders, customer);
    QStringList tables;
    // The runner replaces the modal display of the dialog: it edits the grid and returns the
    // result code the caller would get from a user. It has to be set before trigger(), which runs
    // the command synchronously and so fills tables before the checks that follow.
    form.TableEditors().SetDialogRunner([&](QDialog& dialog) {
        auto* child = qobject_cast<TfrmChildField*>(&dialog);
        EXPECT_TRUE(child);
        // EXPECT_TRUE does not leave the lambda, and ASSERT_TRUE cannot be used in a function that
        // returns a value. The explicit return prevents a null dereference when another dialog
        // arrives.
        if (!child)
            return int(QDialog::Rejected);
        tables = child->Items(TfrmChildField::RowLookupTable);
        // The row names ShipCity as the child, while the panel was opened for CustomerID. The
        // checks after the trigger therefore read ShipCity, which must have received CustomerID as
        // both its parent and its filter field.
        child->tblChildField()->SetText(0, 0, "ShipCity");
        child->tblChildField()->SetText(0, 8, "CustomerID");
        return int(QDialog::Accepted);
    });
    panel.dxBarBtnLookupAdvanced()->trigger();
    EXPECT_TRUE(tables.contains("summary")); // every object of the tree
    EXPECT_EQ(orders->Fields()->Item("ShipCity")->FldParentFld1(), "CustomerID");
    EXPECT_EQ(orders->Fields()->Item("ShipCity")->FldFilterFld1(), "CustomerID");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

// The side panels open wide enough for their values and every button of their toolbars.
TEST(LookupPanelsWindow, PanelsOpenWideEnoughForTheirContents)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("base"));
    const QString database = OdbcEnvironment::instance().createSqliteDatabase(
        "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, CustomerID VARCHAR(5), "
        "Status VARCHAR(10));"
        "CREATE TABLE customers (CustomerID VARCHAR(5) PRIMARY KEY, CompanyName VARCHAR(40))");
    {
        BVP engine;
        engine.NewProject("demo");
        ASSERT_TRUE(engine.ConnectDatabase({}, "SQLITE", {}, database, false, {}, {}, {}, {}, {},
                                           {}, {}, {}, {}, {}))
            << engine.LastError().toStdString();
        const BVPTablePtr orders = engine.Project()->Database()->Tables()->Find("orders");
        // The table is loaded before its fields are looked up by name, because the results of Item
        // are dereferenced unchecked. The edit tags and lookup types set here are saved with the
        // project and decide which panel each field opens.
        engine.LoadTable("orders");
        orders->Fields()->Item("CustomerID")->SetFldEditTag("SELECT");
        orders->Fields()->Item("CustomerID")->SetFldLookupType("Table");
        orders->Fields()->Item("Status")->SetFldEditTag("RADIO");
        orders->Fields()->Item("Status")->SetFldLookupType("Values");
        ASSERT_TRUE(engine.SaveProject(dir.filePath("demo.bvp")));
    }
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TBrimvaleApp app(dir.filePath("15.0.ini"));
    app.Settings().WriteString("Settings\\General", "GitPath", dir.filePath("base/"));
    app.Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
    app.SetProgramFolder(dir.path());
    TMainForm& form = app.CreateWindows();
    // The window is sized and shown before anything is measured, since widgets in a window that
    // was never shown have no settled layout.
    form.resize(1400, 900);
    form.show();
    ASSERT_TRUE(form.OpenProjFile(dir.filePath("demo.bvp"), false));
    brimvale::configuration::FieldsPage& page = form.FieldsPage();
    const BVPTablePtr orders = form.Engine()->Project()->Database()->Tables()->Find("orders");
    ASSERT_TRUE(page.ShowFieldGrid("orders", true));
    // CustomerID has a Table lookup and so uses the lookup panel; Status has a Values lookup and
    // uses the user values panel. One pass over the two fields covers both docks.
    for (const char* field : {"CustomerID", "Status"}) {
        ASSERT_TRUE(page.FocusField(field)) << field;
        // Focusing a field may leave layout work queued. Processing the events lets the dock reach
        // its final width before it is read.
        QCoreApplication::processEvents();
        QDockWidget* panel =
            QString(field) == "Status" ? page.dpUserValues() : page.dpLookupTable();
        ASSERT_FALSE(panel->isHidden()) << field;
        EXPECT_GE(panel->widget()->width(), panel->widget()->sizeHint().width()) << field;
        // Its grid shows the captions and room for the values.
        for (const brimvale::platform::PropertyGrid* grid :
             panel->widget()->findChildren<brimvale::platform::PropertyGrid*>())
            if (grid->isVisible())
                EXPECT_GE(grid->Tree()->viewport()->width() - grid->Tree()->columnWidth(0), 150)
                    << field;
    }
}
