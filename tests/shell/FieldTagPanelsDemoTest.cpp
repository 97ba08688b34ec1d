// The tag panels in the window on the demo: a field chosen in the tree brings its tags to the
// toolbars and its pages to the panels, and a tag chosen there is stored and kept on reopening.

#include "LifecycleFixture.h"
#include "configuration/EditTagPanel.h"
#include "configuration/FieldTagPanels.h"
#include "configuration/FieldsPage.h"
#include "configuration/SettingDialog.h"
#include "configuration/ViewTagPanel.h"
#include "engine/BVP.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/SettingCommands.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QTest>
#include <QToolButton>

#include <QTreeWidget>
#include <algorithm>

using namespace brimvale;
using brimvale::test::SqliteWindowTest;

namespace
{

class FieldTagPanelsDemoTest : public SqliteWindowTest
{
protected:
    QString CopyDemo()
    {
        EXPECT_TRUE(brimvale::test::OdbcEnvironment::instance().driverAvailable());
        const QString demo = QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo");
        QDir().mkpath(Path("demo"));
        const QString project = Path("demo/demo.bvp");
        EXPECT_TRUE(QFile::copy(demo + "/demo.bvp", project));
        QFile sql(demo + "/demo.sql");
        EXPECT_TRUE(sql.open(QIODevice::ReadOnly));
        brimvale::test::OdbcEnvironment::runSql(Path("demo/demo.db"),
                                                QString::fromUtf8(sql.readAll()));
        return project;
    }

    // Selects a field node of an object under "Tables".
    void SelectField(const QString& table, const QString& field)
    {
        QTreeWidget* tree = Form().TreeView1();
        QTreeWidgetItem* tables = tree->topLevelItem(0)->child(0);
        for (int i = 0; i < tables->childCount(); ++i) {
            QTreeWidgetItem* object = tables->child(i);
            if (object->text(0).compare(table, Qt::CaseInsensitive) != 0)
                continue;
            tree->setCurrentItem(object);
            for (int j = 0; j < object->childCount(); ++j) {
                if (object->child(j)->text(0) == field) {
                    tree->setCurrentItem(object->child(j));
                    return;
                }
            }
        }
        ADD_FAILURE() << "no node " << table.toStdString() << "." << field.toStdString();
    }
    QAction* Button(const QString& name) const { return Form().findChild<QAction*>(name); }
    configuration::FieldsPage& Fields() const { return Form().FieldsPage(); }
};

} // namespace

TEST_F(FieldTagPanelsDemoTest, PictureTakesFileAndImageAndKeepsThemOnReopening)
{
    const QString project = CopyDemo();
    Start();
    ASSERT_TRUE(Form().OpenProjFile(project, false));
    ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();

    SelectField("products", "Picture");
    EXPECT_EQ(Form().Project()->Database()->Tables()->Find("products")->Fields()->CurrentName(),
              "Picture");
    // A binary field without a tag: no button applies; the grid's column gives it FILE, and
    // then only the File button is enabled.
    EXPECT_FALSE(Button("EditTagFile")->isEnabled());
    EXPECT_FALSE(Fields().TagPanels()->TagColumnCloseUp("TEXT"));
    EXPECT_TRUE(Fields().TagPanels()->TagColumnCloseUp("FILE"));
    EXPECT_TRUE(Button("EditTagFile")->isEnabled());
    EXPECT_TRUE(Button("EditTagFile")->isChecked());
    EXPECT_FALSE(Button("EditTagText")->isEnabled());
    Button("EditTagFile")->trigger();
    Button("ViewAsImage")->trigger();
    const BVPFieldPtr picture =
        Form().Project()->Database()->Tables()->Find("products")->Fields()->Item("Picture");
    EXPECT_EQ(picture->FldEditTag(), "FILE");
    EXPECT_EQ(picture->FldViewTag(), "IMAGE");
    EXPECT_TRUE(Fields().EditTag()->IsGridShown());
    EXPECT_TRUE(Fields().EditTag()->Row("vgrUploadFolder")->IsVisible());
    EXPECT_TRUE(Fields().ViewTag()->Row("vgrWidth")->IsVisible());
    Fields().ViewTag()->Row("vgrWidth")->TypeText("120");
    EXPECT_EQ(picture->FldImageWidth(), 120);

    // A text field takes a text tag; its Validate list has the built-in kinds.
    SelectField("products", "ProductName");
    Button("EditTagText")->trigger();
    EXPECT_EQ(Form()
                  .Project()
                  ->Database()
                  ->Tables()
                  ->Find("products")
                  ->Fields()
                  ->Item("ProductName")
                  ->FldEditTag(),
              "TEXT");
    EXPECT_EQ(Fields().vgrValidate()->Items().size(), 13);
    EXPECT_TRUE(Fields().vgrValidate()->IsVisible());

    ASSERT_TRUE(Form().Engine()->SaveProject(project))
        << Form().Engine()->LastError().toStdString();
    ASSERT_TRUE(Form().OpenProjFile(project, false));
    SelectField("products", "Picture");
    EXPECT_TRUE(Button("EditTagFile")->isChecked());
    EXPECT_TRUE(Button("ViewAsImage")->isChecked());
    EXPECT_EQ(Fields().ViewTag()->Row("vgrWidth")->Text(), "120");
}

// Choosing another object, by the tree or by Copy Field Settings moving the tree, takes the
// View Tag panel along: it shows the field that is current now, or, with none, nothing that
// edits could not reach.
TEST_F(FieldTagPanelsDemoTest, ViewTagPanelFollowsTheObjectChosenNext)
{
    const QString project = CopyDemo();
    Start();
    ASSERT_TRUE(Form().OpenProjFile(project, false));
    const BVPTablesPtr tables = Form().Project()->Database()->Tables();
    const BVPFieldPtr name = tables->Find("products")->Fields()->Item("ProductName");
    name->SetFldASuffix("kg");
    SelectField("products", "ProductName");
    platform::PropertyGridRow* suffix = Fields().ViewTag()->Row("vgrASuffix");
    ASSERT_EQ(suffix->Text(), "kg");

    auto selectObject = [this](const QString& table) {
        QTreeWidgetItem* tables = Form().TreeView1()->topLevelItem(0)->child(0);
        for (int i = 0; i < tables->childCount(); ++i)
            if (tables->child(i)->text(0) == table)
                Form().TreeView1()->setCurrentItem(tables->child(i));
    };
    auto expectFollows = [&](const QString& table) {
        const BVPFieldPtr current =
            tables->Find(table)->Fields()->Item(tables->Find(table)->Fields()->CurrentName());
        if (!current) {
            EXPECT_FALSE(Fields().ViewTag()->vgViewTag()->isEnabled()) << table.toStdString();
            EXPECT_FALSE(suffix->IsVisible());
            return;
        }
        EXPECT_TRUE(Fields().ViewTag()->vgViewTag()->isEnabled());
        EXPECT_EQ(suffix->Text(), current->FldASuffix()) << table.toStdString();
        suffix->TypeText("each");
        EXPECT_EQ(current->FldASuffix(), "each") << "the edit reaches the field shown";
    };

    selectObject("customers");
    expectFollows("customers");
    EXPECT_EQ(name->FldASuffix(), "kg");

    // Copy Field Settings selects its target's node.
    SelectField("products", "ProductName");
    ASSERT_EQ(suffix->Text(), "kg");
    Form().SettingCommands().SetDialogRunner([](QDialog& dialog) {
        auto& setting = static_cast<configuration::TfrmSetting&>(dialog);
        setting.rSourceTable()->PickItem("products");
        setting.rTargetTable()->PickItem("orderdetails");
        return int(QDialog::Accepted);
    });
    Form().SettingCommands().dxBarBtnCopyFieldSettingsClick();
    EXPECT_EQ(Form().TreeView1()->currentItem()->text(0), "orderdetails");
    expectFollows("orderdetails");
    EXPECT_EQ(name->FldASuffix(), "kg");

    // Choosing a field again shows and edits it.
    SelectField("products", "ProductName");
    EXPECT_TRUE(Fields().ViewTag()->vgViewTag()->isEnabled());
    EXPECT_EQ(suffix->Text(), "kg");
}

// Every tag of the Edit Tag toolbar stays on it in the window's default size, the Lookup Table
// panel open beside it included: none goes behind the toolbar's overflow button.
TEST_F(FieldTagPanelsDemoTest, EditTagToolbarKeepsEveryTagInTheDefaultSize)
{
    const QString project = CopyDemo();
    Start();
    ASSERT_TRUE(Form().OpenProjFile(project, false));
    const BVPTablesPtr tables = Form().Project()->Database()->Tables();
    const BVPFieldPtr customer = tables->Find("orders")->Fields()->Item("CustomerID");
    customer->SetFldEditTag("SELECT");
    customer->SetFldLookupType("Table");
    Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    SelectField("orders", "CustomerID");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Fields().dpLookupTable()->isVisible());
    QWidget* bar = Fields().EditTag()->EditTagBar();
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    for (QAction* tag : Fields().EditTag()->Buttons()->actions()) {
        const auto button = std::find_if(buttons.begin(), buttons.end(), [tag](QToolButton* b) {
            return b->defaultAction() == tag;
        });
        ASSERT_NE(button, buttons.end()) << tag->text().toStdString();
        EXPECT_TRUE((*button)->isVisible()) << tag->text().toStdString();
        EXPECT_TRUE(bar->rect().contains((*button)->geometry())) << tag->text().toStdString();
    }
    EXPECT_TRUE(Button("EditTagSelect")->isChecked());
}
