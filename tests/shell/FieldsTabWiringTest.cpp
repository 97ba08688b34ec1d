// The Fields tab's parts working together on the demo: the field grid's focus drives the tag
// toolbars and pages, a tag picked in the grid follows the toolbars' rules, the Edit Tag
// page's lookup settings fill the User Values and Lookup Table panels, and "Allow sort"
// rebuilds the grid's search operators.

#include "LifecycleFixture.h"
#include "configuration/FieldGridModel.h"
#include "configuration/FieldTagPanels.h"
#include "configuration/FieldsPage.h"
#include "configuration/LookupTablePanel.h"
#include "configuration/UserValues.h"
#include "configuration/UserValuesPanel.h"
#include "engine/BVP.h"
#include "shell/ShowAgainMessages.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QTreeView>
#include <QTreeWidget>

using namespace brimvale;
using brimvale::test::SqliteWindowTest;

namespace
{

class FieldsTabWiringTest : public SqliteWindowTest
{
protected:
    void OpenDemo()
    {
        ASSERT_TRUE(brimvale::test::OdbcEnvironment::instance().driverAvailable());
        const QString demo = QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo");
        QDir().mkpath(Path("demo"));
        const QString project = Path("demo/demo.bvp");
        ASSERT_TRUE(QFile::copy(demo + "/demo.bvp", project));
        QFile sql(demo + "/demo.sql");
        ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
        brimvale::test::OdbcEnvironment::runSql(Path("demo/demo.db"),
                                                QString::fromUtf8(sql.readAll()));
        Start();
        ASSERT_TRUE(Form().OpenProjFile(project, false));
        ASSERT_EQ(m_messages.count(), 0) << m_messages.texts().join("\n").toStdString();
    }

    // Selects an object node under "Tables" (the field grid shows its fields).
    void SelectObject(const QString& table)
    {
        QTreeWidget* tree = Form().TreeView1();
        QTreeWidgetItem* tables = tree->topLevelItem(0)->child(0);
        for (int i = 0; i < tables->childCount(); ++i) {
            if (tables->child(i)->text(0).compare(table, Qt::CaseInsensitive) == 0) {
                tree->setCurrentItem(tables->child(i));
                return;
            }
        }
        ADD_FAILURE() << "no node " << table.toStdString();
    }
    // The user moves the field grid's focus to a field's row.
    void ClickRow(const QString& field)
    {
        const int row = Fields().FieldModel()->FindRow(field);
        ASSERT_GE(row, 0) << field.toStdString();
        QTreeView* grid = Fields().FieldGrid();
        grid->setCurrentIndex(grid->model()->index(row, Column("FieldNameColumn")));
        ASSERT_EQ(Fields().FocusedField()->FldName(), field);
    }
    // A value picked in a drop-down column of the focused row; true when the grid kept it.
    bool Pick(const char* column, const QString& value)
    {
        return Fields().FieldGridEditChange(Fields().FocusedRow(), Column(column), value, true);
    }
    int Column(const char* name) const { return Fields().Columns().Column(QLatin1String(name)); }
    BVPFieldPtr Field(const QString& table, const QString& field) const
    {
        return Form().Project()->Database()->Tables()->Find(table)->Fields()->Item(field);
    }
    QString DownTag() const
    {
        return Fields().TagPanels()->GetDownTagCaption(QStringLiteral("EditTag")).toUpper();
    }
    QAction* Button(const QString& name) const { return Form().findChild<QAction*>(name); }
    configuration::FieldsPage& Fields() const { return Form().FieldsPage(); }
    bool Shown(const QString& message) const { return m_messages.texts().contains(message); }
};

} // namespace

TEST_F(FieldsTabWiringTest, GridFocusDrivesTheToolbarsAndGridPicksFollowTheirRules)
{
    OpenDemo();
    SelectObject("products");

    // A binary field takes FILE from the grid, never TEXT.
    ClickRow("Picture");
    EXPECT_FALSE(Pick("TagColumn", "TEXT"));
    EXPECT_NE(Field("products", "Picture")->FldEditTag(), "TEXT");
    EXPECT_NE(Fields().FocusedCellText("TagColumn"), "TEXT");
    EXPECT_TRUE(Pick("TagColumn", "FILE"));
    EXPECT_EQ(Field("products", "Picture")->FldEditTag(), "FILE");
    EXPECT_EQ(Fields().FocusedCellText("TagColumn"), "FILE");
    EXPECT_TRUE(Button("EditTagFile")->isChecked());
    EXPECT_TRUE(Pick("ViewAsColumn", "IMAGE"));
    EXPECT_EQ(Field("products", "Picture")->FldViewTag(), "IMAGE");
    EXPECT_TRUE(Button("ViewAsImage")->isChecked());

    // A text field given FILE names itself; with no upload folder set: message 13.
    ClickRow("ProductName");
    EXPECT_FALSE(Button("ViewAsImage")->isChecked());
    m_messages.clear();
    EXPECT_TRUE(Pick("TagColumn", "FILE"));
    EXPECT_EQ(Field("products", "ProductName")->FldFileNameFld(), "ProductName");
    EXPECT_TRUE(Shown(showAgainMessageText(13))) << m_messages.texts().join("\n").toStdString();
    EXPECT_TRUE(Button("EditTagFile")->isChecked());

    // The key is filled by the database: a tag picked for it warns (message 47).
    ClickRow("ProductID");
    EXPECT_FALSE(Button("EditTagFile")->isChecked());
    EXPECT_FALSE(Button("ViewAsImage")->isChecked());
    m_messages.clear();
    Pick("TagColumn", "TEXT");
    EXPECT_TRUE(Shown(showAgainMessageText(47))) << m_messages.texts().join("\n").toStdString();

    // Back on the picture's row the toolbars show its tags again.
    ClickRow("Picture");
    EXPECT_TRUE(Button("EditTagFile")->isChecked());
    EXPECT_TRUE(Button("ViewAsImage")->isChecked());
    EXPECT_EQ(DownTag(), Fields().FocusedCellText("TagColumn"));
}

TEST_F(FieldsTabWiringTest, EditTagPageFillsUserValuesAndLookupAndAllowSortResetsOperators)
{
    OpenDemo();
    if (!Button("dxBarBtnEditTag")->isChecked())
        Button("dxBarBtnEditTag")->trigger();

    // A radio field with its own values: the User Values panel lists them.
    SelectObject("products");
    ClickRow("Discontinued");
    const BVPFieldPtr discontinued = Field("products", "Discontinued");
    discontinued->SetFldLookupType("Values");
    discontinued->SetFldUserValues(
        configuration::FormatUserValues({{QStringLiteral("1"), QStringLiteral("Yes")},
                                         {QStringLiteral("0"), QStringLiteral("No")}}));
    EXPECT_TRUE(Pick("TagColumn", "RADIO"));
    EXPECT_TRUE(Button("EditTagRadio")->isChecked());
    EXPECT_EQ(Fields().UserValues().Field(), discontinued);
    EXPECT_EQ(Fields().UserValues().dxTLUserValues()->topLevelItemCount(), 2);
    EXPECT_FALSE(Fields().dpUserValues()->isHidden());
    EXPECT_TRUE(Fields().dpLookupTable()->isHidden());

    // A select field on the customers: the Lookup Table panel shows its settings.
    SelectObject("orders");
    ClickRow("CustomerID");
    const BVPFieldPtr customer = Field("orders", "CustomerID");
    customer->SetFldLookupType("Table");
    customer->SetFldLinkTableName("customers");
    customer->SetFldLinkFld("CustomerID");
    customer->SetFldLinkDispFld1("CompanyName");
    EXPECT_TRUE(Pick("TagColumn", "SELECT"));
    EXPECT_TRUE(Button("EditTagSelect")->isChecked());
    EXPECT_EQ(Fields().LookupTable().Field(), customer);
    EXPECT_EQ(Fields().LookupTable().Table(),
              Form().Project()->Database()->Tables()->Find("orders"));
    EXPECT_TRUE(Fields().LookupTable().dxBarBtnLookupAdvanced()->isEnabled());
    EXPECT_FALSE(Fields().dpLookupTable()->isHidden());
    EXPECT_TRUE(Fields().dpUserValues()->isHidden());

    // Another object: the pages leave the select field's settings.
    SelectObject("products");
    EXPECT_NE(DownTag(), "SELECT");
    SelectObject("orders");
    ClickRow("CustomerID");
    EXPECT_EQ(DownTag(), "SELECT");

    // Moving to another row and back refreshes the pages for the focused field.
    ClickRow("OrderDate");
    EXPECT_NE(DownTag(), "SELECT");
    ClickRow("CustomerID");
    EXPECT_EQ(DownTag(), "SELECT");
    EXPECT_EQ(Fields().LookupTable().Field(), customer);

    // "Allow sort" on a lookup makes the text operators apply to the number; taking it back
    // drops them and a stored text operator falls back to "=".
    Fields().LookupTable().SetAllowSort("True");
    EXPECT_TRUE(Fields().SearchOperatorItems().contains("LIKE"));
    customer->SetFldSrchOpr("LIKE");
    Fields().LookupTable().SetAllowSort("False");
    EXPECT_FALSE(customer->FldAllowSort());
    EXPECT_FALSE(Fields().SearchOperatorItems().contains("LIKE"));
    EXPECT_EQ(customer->FldSrchOpr(), "=");
    EXPECT_EQ(Fields().FocusedCellText("SrchOprColumn"), "=");
}
