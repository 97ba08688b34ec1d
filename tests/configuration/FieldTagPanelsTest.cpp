// The View Tag and Edit Tag panels over a real SQLite project: the tag toolbars and the
// field grid's tag columns, the pages and side panels, the write-back of the rows and the
// validation section.

#include "configuration/FieldTagPanels.h"
#include "configuration/EditTagPanel.h"
#include "configuration/FieldTagRules.h"
#include "configuration/ViewTagPanel.h"
#include "engine/AdoTypes.h"
#include "engine/BVP.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace brimvale::configuration;
using namespace brimvale::engine::ado;
using brimvale::platform::PropertyGridRow;
using brimvale::test::OdbcEnvironment;

namespace
{

const char* const kShopSql = R"sql(
CREATE TABLE products (ProductID INTEGER PRIMARY KEY AUTOINCREMENT,
  ProductName VARCHAR(40) NOT NULL, Picture BLOB, Notes TEXT, UnitPrice NUMERIC(10,2),
  Added DATETIME, Stock INTEGER, UserID INTEGER);
)sql";

class FieldTagPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString file = OdbcEnvironment::instance().createSqliteDatabase(kShopSql);
        m_engine->NewProject(QStringLiteral("shop"));
        ASSERT_TRUE(m_engine->ConnectDatabase(
            QString(), QStringLiteral("SQLITE"), "db", file, false, QString(), QString(), QString(),
            QString(), QString(), QString(), QString(), QString(), QString(), QString()))
            << m_engine->LastError().toStdString();
        m_table = m_engine->Project()->Database()->Table(QStringLiteral("products"));
        ASSERT_NE(m_table, nullptr);
        // The types as the toolbars see them, whatever the driver reports.
        SetType("ProductName", adVarWChar);
        SetType("Picture", adLongVarBinary);
        SetType("Notes", adLongVarWChar);
        SetType("UnitPrice", adNumeric);
        SetType("Added", adDBTimeStamp);
        SetType("Stock", adInteger);
        SetType("UserID", adInteger);
        Field("ProductID")->SetFldAttributes(adFldFixed);

        m_panels = std::make_unique<FieldTagPanels>(&m_edit, &m_view, &m_userValues, &m_lookup);
        FieldTagContext c;
        c.engine = [this] { return m_engine; };
        c.currentTable = [this] { return m_table; };
        c.currentField = [this] { return m_noField ? nullptr : m_table->Fields()->Current(); };
        c.showAgainMessage = [this](int id, MsgDlgType, const QString&) { m_shown << id; };
        c.showExpressionHint = [this](const QString& text, int id) {
            if (!text.isEmpty())
                m_hints << id;
        };
        c.fieldNames = [this](const QString&, const std::function<bool(const BVPField&)>& f) {
            QStringList names{QString()};
            for (const BVPFieldPtr& field : m_table->Fields()->items()) {
                if (!f || f(*field))
                    names << field->FldName();
            }
            return names;
        };
        c.customValidationFunctions = [this] { return m_custom; };
        c.loadUserValues = [this] { ++m_userValueFills; };
        c.refreshLookupPanel = [this] { ++m_lookupFills; };
        m_panels->SetContext(std::move(c));
    }

    BVPFieldPtr Field(const char* name) const { return m_table->Fields()->Item(name); }
    void SetType(const char* name, qint64 type)
    {
        Field(name)->SetFldType(type);
        Field(name)->SetFldAttributes(adFldUpdatable);
    }
    // The field grid focuses a row.
    void Focus(const char* name)
    {
        m_table->Fields()->Select(name);
        m_panels->RefreshTagToolbars();
    }
    QAction* EditButton(const char* caption) const
    {
        return m_edit.findChild<QAction*>(QStringLiteral("EditTag") + caption);
    }
    QAction* ViewButton(const char* name) const
    {
        return m_view.findChild<QAction*>(QStringLiteral("ViewAs") + name);
    }
    PropertyGridRow* EditRow(const char* name) const { return m_edit.Row(name); }
    PropertyGridRow* ViewRow(const char* name) const { return m_view.Row(name); }

    BVPPtr m_engine = std::make_shared<BVP>();
    BVPTablePtr m_table;
    bool m_noField = false; // as after a change of table, before a field is focused
    EditTagPanel m_edit;
    ViewTagPanel m_view;
    QDockWidget m_userValues;
    QDockWidget m_lookup;
    std::unique_ptr<FieldTagPanels> m_panels;
    QList<int> m_shown;
    QList<int> m_hints;
    QStringList m_custom;
    int m_userValueFills = 0;
    int m_lookupFills = 0;
    RecordingMessageService m_messages;
    ScopedMessageService m_scope{m_messages};
};

} // namespace

TEST_F(FieldTagPanelsTest, ToolbarsAndPagesFollowTheFocusedField)
{
    Field("ProductName")->SetFldEditTag("TEXT");
    Focus("ProductName");
    EXPECT_TRUE(EditButton("Text")->isChecked());
    EXPECT_EQ(m_panels->GetDownTagCaption("EditTag"), "Text");
    EXPECT_TRUE(EditButton("File")->isEnabled());
    EXPECT_TRUE(m_edit.IsGridShown());
    EXPECT_TRUE(EditRow("vgrInputTagSize")->IsVisible());
    EXPECT_FALSE(EditRow("vgrTACols")->IsVisible());
    EXPECT_TRUE(EditRow("vgrValidate")->IsVisible());
    EXPECT_EQ(m_edit.vgEditTag()->FocusedRow(), EditRow("vgrInputAttributes"));
    // An empty view tag is shown as formatted text.
    EXPECT_EQ(m_panels->GetDownTagCaption("ViewAs"), "Formatted Text");
    EXPECT_TRUE(ViewRow("vgrFormat")->IsVisible());
    EXPECT_FALSE(ViewRow("vgrWidth")->IsVisible());

    // A binary field: only File stays enabled; FILE and IMAGE pages.
    Field("Picture")->SetFldEditTag("FILE");
    Field("Picture")->SetFldViewTag("IMAGE");
    Focus("Picture");
    for (const char* caption : {"Text", "Password", "Select", "Hidden"})
        EXPECT_FALSE(EditButton(caption)->isEnabled()) << caption;
    EXPECT_TRUE(EditButton("File")->isEnabled());
    EXPECT_TRUE(EditButton("File")->isChecked());
    EXPECT_FALSE(EditButton("Text")->isChecked());
    EXPECT_TRUE(EditRow("vgrUploadFolder")->IsVisible());
    EXPECT_FALSE(EditRow("vgrFileUploadMultiple")->IsVisible()); // text types only
    EXPECT_FALSE(EditRow("vgrCheckDuplicate")->IsVisible());
    EXPECT_TRUE(ViewButton("Image")->isChecked());
    EXPECT_TRUE(ViewRow("vgrWidth")->IsVisible());
    EXPECT_FALSE(ViewRow("vgrFormat")->IsVisible());
    EXPECT_EQ(m_view.vgViewTag()->FocusedRow(), ViewRow("vgrImage"));

    // No edit tag ("NO" from the field grid): no button pressed, the label instead of the grid.
    Field("Stock")->SetFldEditTag("NO");
    Focus("Stock");
    EXPECT_EQ(m_panels->GetDownTagCaption("EditTag"), "");
    EXPECT_FALSE(m_edit.IsGridShown());
    EXPECT_EQ(m_edit.Pages()->currentWidget(), m_edit.lbEditTagNA());
    EXPECT_EQ(m_edit.lbEditTagNA()->text(), "The field has no edit tag."); // it is updatable
    // Without a tag the file rule does not apply: every button of a non-binary field is on.
    EXPECT_TRUE(EditButton("File")->isEnabled());
    EXPECT_TRUE(EditButton("Radio")->isEnabled());
    Field("Stock")->SetFldEditTag("TEXT");
    Focus("Stock");
    EXPECT_FALSE(EditButton("File")->isEnabled()); // numeric: not file-capable
    EXPECT_TRUE(m_userValues.isHidden());
    EXPECT_TRUE(m_lookup.isHidden());

    // A field the database fills has no tag to edit; without a current field (another table
    // shown) the panel shows nothing and offers no tag.
    Field("ProductID")->SetFldEditTag("NO");
    Focus("ProductID");
    EXPECT_EQ(m_edit.lbEditTagNA()->text(), "The field is not updatable.");
    m_noField = true;
    m_panels->RefreshTagToolbars();
    EXPECT_EQ(m_edit.Pages()->currentWidget(), m_edit.lbEditTagNA());
    EXPECT_EQ(m_edit.lbEditTagNA()->text(), "");
    for (QAction* button : m_edit.Buttons()->actions()) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
    }
    EXPECT_FALSE(m_view.vgViewTag()->isEnabled());
    m_noField = false;
    Focus("Stock");
    EXPECT_TRUE(EditButton("Text")->isChecked());
    EXPECT_TRUE(EditButton("Radio")->isEnabled());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(FieldTagPanelsTest, ToolbarChoiceIsAcceptedByTypeAndStaysPressed)
{
    Field("Picture")->SetFldEditTag("FILE");
    Focus("Picture");
    EditButton("Text")->trigger(); // disabled for a binary type
    EXPECT_FALSE(EditButton("Text")->isChecked());
    m_panels->EditTagBtnChange(EditButton("Text"));
    EXPECT_EQ(Field("Picture")->FldEditTag(), "FILE"); // refused for a binary type
    EXPECT_TRUE(EditButton("Text")->isChecked());      // until the next refresh
    Focus("Picture");
    EXPECT_TRUE(EditButton("File")->isChecked());

    // FILE for a text field: its own file name field, and the upload-folder warning.
    Field("ProductName")->SetFldEditTag("TEXT");
    Focus("ProductName");
    EditButton("File")->trigger();
    EXPECT_EQ(Field("ProductName")->FldEditTag(), "FILE");
    EXPECT_EQ(Field("ProductName")->FldFileNameFld(), "ProductName");
    EXPECT_EQ(m_shown, QList<int>{13});
    EXPECT_TRUE(EditRow("vgrFileNameFld")->IsVisible());
    EXPECT_EQ(EditRow("vgrFileNameFld")->Text(), "ProductName");
    // Clicking the pressed button keeps it pressed and stores the tag again.
    EditButton("File")->trigger();
    EXPECT_TRUE(EditButton("File")->isChecked());
    EXPECT_EQ(Field("ProductName")->FldEditTag(), "FILE");

    // With an upload folder there is no warning.
    m_shown.clear();
    m_engine->Project()->SetUploadFolder("uploads/");
    Field("Notes")->SetFldEditTag("TEXTAREA");
    Focus("Notes");
    EditButton("File")->trigger();
    EXPECT_TRUE(m_shown.isEmpty());

    // Not updatable: the warning, then the type rules still apply.
    Field("ProductID")->SetFldEditTag("TEXT");
    Focus("ProductID");
    EditButton("Select")->trigger();
    EXPECT_EQ(m_shown, QList<int>{47});
    EXPECT_EQ(Field("ProductID")->FldEditTag(), "SELECT");

    ViewButton("Image")->trigger();
    EXPECT_EQ(Field("ProductID")->FldViewTag(), "IMAGE");
    EXPECT_TRUE(ViewRow("vgrWidth")->IsVisible());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(FieldTagPanelsTest, FieldGridColumnsAcceptAsTheRulesSay)
{
    BVPFieldPtr name = Field("ProductName");
    name->SetFldEdit(true);
    name->SetFldEditTag("TEXT");
    Focus("ProductName");
    EXPECT_FALSE(m_panels->TagColumnCloseUp("")); // on the Edit page
    EXPECT_EQ(name->FldEditTag(), "TEXT");
    name->SetFldEdit(false);
    EXPECT_TRUE(m_panels->TagColumnCloseUp(""));
    EXPECT_EQ(name->FldEditTag(), "NO");
    EXPECT_FALSE(m_edit.IsGridShown());
    EXPECT_FALSE(m_panels->TagColumnCloseUp("BUTTON")); // not an edit tag
    EXPECT_EQ(name->FldEditTag(), "NO");
    EXPECT_TRUE(m_panels->TagColumnCloseUp("SELECT"));
    EXPECT_TRUE(EditButton("Select")->isChecked());
    EXPECT_TRUE(EditRow("vgrSelectSize")->IsVisible());

    Focus("Picture");
    EXPECT_FALSE(m_panels->TagColumnCloseUp("TEXT"));
    EXPECT_TRUE(m_panels->TagColumnCloseUp("FILE"));
    EXPECT_EQ(Field("Picture")->FldFileNameFld(), ""); // a binary field keeps it
    EXPECT_TRUE(m_shown.isEmpty());

    // A field that cannot be updated takes any tag, with the warning for a non-empty one.
    Focus("ProductID");
    EXPECT_TRUE(m_panels->TagColumnCloseUp("PASSWORD"));
    EXPECT_EQ(m_shown, QList<int>{47});
    EXPECT_TRUE(m_panels->TagColumnCloseUp(""));
    EXPECT_EQ(m_shown, QList<int>{47});

    EXPECT_FALSE(m_panels->ViewAsColumnCloseUp("THUMBNAIL"));
    EXPECT_EQ(Field("ProductID")->FldViewTag(), "");
    EXPECT_TRUE(m_panels->ViewAsColumnCloseUp("IMAGE"));
    EXPECT_EQ(Field("ProductID")->FldViewTag(), "IMAGE");
    EXPECT_TRUE(ViewButton("Image")->isChecked());
}

TEST_F(FieldTagPanelsTest, SidePanelsFollowTheLookupType)
{
    BVPFieldPtr stock = Field("Stock");
    stock->SetFldEditTag("RADIO");
    stock->SetFldLookupType("Values");
    Focus("Stock");
    EXPECT_FALSE(m_userValues.isHidden());
    EXPECT_TRUE(m_lookup.isHidden());
    EXPECT_GT(m_userValueFills, 0);
    EXPECT_FALSE(EditRow("vgrLinkTable")->Value().toBool());
    EXPECT_TRUE(EditRow("vgrRepeatColumns")->IsVisible());

    auto* childFields = new QAction(&m_lookup);
    childFields->setObjectName("dxBarBtnLookupAdvanced");
    stock->SetFldLinkTableName("products");
    stock->SetFldLinkFld("ProductID");
    stock->SetFldLinkDispFld1("ProductName");
    EditRow("vgrLinkTable")->ClickCheck();
    EXPECT_TRUE(childFields->isEnabled());
    EXPECT_EQ(stock->FldLookupType(), "Table");
    EXPECT_TRUE(m_userValues.isHidden());
    EXPECT_FALSE(m_lookup.isHidden());
    EXPECT_GT(m_lookupFills, 0);
    EXPECT_EQ(m_edit.vgEditTag()->FocusedRow(), EditRow("vgrLinkTable"));
    stock->SetFldLinkDispFld1("");
    EditRow("vgrLinkTable")->ClickCheck();
    EXPECT_FALSE(childFields->isEnabled());
    EXPECT_EQ(stock->FldLookupType(), "Values");
    EXPECT_FALSE(m_userValues.isHidden());

    // TEXT and HIDDEN use the lookup table only; PASSWORD neither panel.
    stock->SetFldEditTag("TEXT");
    Focus("Stock");
    EXPECT_TRUE(m_userValues.isHidden());
    EXPECT_TRUE(m_lookup.isHidden());
    stock->SetFldLookupType("Table");
    stock->SetFldEditTag("HIDDEN");
    Focus("Stock");
    EXPECT_FALSE(m_lookup.isHidden());
    EXPECT_FALSE(EditRow("vgrValidation")->IsVisible());
    stock->SetFldEditTag("PASSWORD");
    Focus("Stock");
    EXPECT_TRUE(m_lookup.isHidden());

    // Hiding the Edit Tag panel hides both; showing it again follows "Use lookup table".
    stock->SetFldEditTag("SELECT");
    Focus("Stock");
    m_panels->dxBarBtnEditTagClick(false);
    EXPECT_TRUE(m_lookup.isHidden());
    m_panels->dxBarBtnEditTagClick(true);
    EXPECT_FALSE(m_lookup.isHidden());
    EXPECT_TRUE(m_userValues.isHidden());
}

// Typing writes complete numbers through; an edit refused when it ends (or abandoned with Esc)
// leaves the value from before the edit, also when numbers were written on the way.
TEST_F(FieldTagPanelsTest, WholeNumberRowsWriteCompleteNumbersOnlyAndReportOnCommit)
{
    BVPFieldPtr name = Field("ProductName");
    name->SetFldEditTag("TEXT");
    name->SetFldInputTagSize(30);
    Focus("ProductName");
    PropertyGridRow* size = EditRow("vgrInputTagSize");
    EXPECT_EQ(size->Text(), "30");
    size->TypeText("4");
    EXPECT_EQ(name->FldInputTagSize(), 4);
    for (const char* partial : {"", "-", "4x"}) {
        size->TypeText(partial);
        EXPECT_EQ(name->FldInputTagSize(), 4) << partial;
    }
    EXPECT_EQ(m_messages.count(), 0);
    size->CommitEdit();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "'4x' is not a valid integer value");
    EXPECT_EQ(m_messages.last().type, MsgDlgType::Error);
    EXPECT_EQ(size->EditText(), "30");
    EXPECT_EQ(name->FldInputTagSize(), 30);

    // A complete number is kept when the edit ends; Esc abandons the next edit.
    size->TypeText("4");
    size->CommitEdit();
    EXPECT_EQ(name->FldInputTagSize(), 4);
    size->TypeText("7");
    size->TypeText("7-");
    emit m_edit.vgEditTag()->KeyUp(size, Qt::Key_Escape);
    EXPECT_EQ(size->EditText(), "4");
    EXPECT_EQ(name->FldInputTagSize(), 4);
    size->CommitEdit();
    EXPECT_EQ(m_messages.count(), 1);

    // Maxlength is 64-bit; "4x" typed over it leaves it as it was.
    PropertyGridRow* maxLength = EditRow("vgrInputTagMaxLen");
    maxLength->TypeText("5000000000");
    EXPECT_EQ(name->FldInputTagMaxLen(), 5000000000LL);
    maxLength->CommitEdit();
    maxLength->TypeText("4");
    maxLength->TypeText("4x");
    maxLength->CommitEdit();
    ASSERT_EQ(m_messages.count(), 2);
    EXPECT_EQ(m_messages.last().text, "'4x' is not a valid integer value");
    EXPECT_EQ(name->FldInputTagMaxLen(), 5000000000LL);
    EXPECT_EQ(maxLength->EditText(), "5000000000");

    // The View Tag's Width, Height and Max length behave alike.
    m_messages.clear();
    name->SetFldViewTag("IMAGE");
    Focus("ProductName");
    PropertyGridRow* width = ViewRow("vgrWidth");
    const qint64 widthBefore = name->FldImageWidth();
    width->TypeText("12");
    width->TypeText("");
    EXPECT_EQ(name->FldImageWidth(), 12);
    EXPECT_EQ(m_messages.count(), 0);
    width->CommitEdit();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "'' is not a valid integer value");
    EXPECT_EQ(name->FldImageWidth(), widthBefore);
    EXPECT_EQ(width->EditText(), QString::number(widthBefore));
    width->TypeText("12");
    width->CommitEdit();
    EXPECT_EQ(name->FldImageWidth(), 12);
    ViewRow("vgrHeight")->TypeText("-3");
    EXPECT_EQ(name->FldImageHeight(), -3);

    // The SELECT size is a spin row of whole numbers from 1: the message on commit only.
    m_messages.clear();
    name->SetFldEditTag("SELECT");
    name->SetFldSelectSize(3);
    Focus("ProductName");
    PropertyGridRow* selectSize = EditRow("vgrSelectSize");
    selectSize->TypeText("");
    selectSize->TypeText("8");
    EXPECT_EQ(name->FldSelectSize(), 8);
    selectSize->TypeText("8a");
    EXPECT_EQ(m_messages.count(), 0);
    selectSize->CommitEdit();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "'8a' is not a valid integer value");
    EXPECT_EQ(name->FldSelectSize(), 3);
    EXPECT_EQ(selectSize->EditText(), "3");

    // Repeat columns: a text that is no whole number gives 5.
    m_messages.clear();
    BVPFieldPtr stock = Field("Stock");
    stock->SetFldEditTag("RADIO");
    stock->SetFldRepeatColumns(3);
    Focus("Stock");
    PropertyGridRow* repeat = EditRow("vgrRepeatColumns");
    repeat->TypeText("7");
    EXPECT_EQ(stock->FldRepeatColumns(), 7);
    repeat->TypeText("seven");
    repeat->CommitEdit();
    EXPECT_EQ(stock->FldRepeatColumns(), 5);
    EXPECT_EQ(repeat->EditText(), "5");
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(FieldTagPanelsTest, RowsWriteTheirMembersWithTheirSideEffects)
{
    BVPFieldPtr name = Field("ProductName");
    name->SetFldEditTag("SELECT");
    Focus("ProductName");
    EditRow("vgrSelectMulti")->ClickCheck();
    EXPECT_TRUE(name->FldSelectMulti());
    EXPECT_TRUE(EditRow("vgrDropdown")->IsVisible());
    EditRow("vgrSelectMulti")->ClickCheck();
    EXPECT_FALSE(EditRow("vgrDropdownWidth")->IsVisible());
    EditRow("vgrEditCustomAttributes")->TypeText("class=\"x\"");
    EXPECT_EQ(name->FldEditCustomAttributes(), "class=\"x\"");
    EditRow("vgrEditCustomAttributes")->CommitEdit();
    EXPECT_EQ(m_hints, QList<int>{35});
    EditRow("vgrDropdownHeight")->TypeText("250");
    EXPECT_EQ(name->FldDropdownHeight(), 250);

    // FILE on a text field: the file name field must be the field itself.
    name->SetFldEditTag("FILE");
    Focus("ProductName");
    EditRow("vgrFileNameFld")->SetValue("ProductName");
    m_edit.vgEditTag()->SetFocusedRow(EditRow("vgrFileTypeFld"));
    EXPECT_TRUE(EditRow("vgrFileTypeFld")->Items().contains("Notes"));
    EXPECT_FALSE(EditRow("vgrFileTypeFld")->Items().contains("Stock"));
    m_edit.vgEditTag()->SetFocusedRow(EditRow("vgrFileSizeFld"));
    EXPECT_TRUE(EditRow("vgrFileSizeFld")->Items().contains("Stock"));
    EXPECT_FALSE(EditRow("vgrFileSizeFld")->Items().contains("ProductID")); // not updatable
    EditRow("vgrFileNameFld")->PickItem("Notes");
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.last().text, "File name field must be the file upload field itself. "
                                      "Press 'Esc' key to abandon change.");
    EXPECT_EQ(name->FldFileNameFld(), "");
    EditRow("vgrFileSizeFld")->PickItem("Stock");
    EXPECT_EQ(name->FldFileSizeFld(), "Stock");
    EditRow("vgrResizeImage")->ClickCheck();
    EXPECT_EQ(m_shown, QList<int>{28});
    EXPECT_TRUE(name->FldResizeImage());
    EditRow("vgrUploadFolder")->TypeText("files/");
    EditRow("vgrUploadFolder")->CommitEdit();
    EXPECT_EQ(name->FldUploadFolder(), "files/");
    EXPECT_EQ(m_hints, (QList<int>{35, 34}));
    // A binary upload field may name any field.
    Field("Picture")->SetFldEditTag("FILE");
    Focus("Picture");
    EditRow("vgrFileNameFld")->PickItem("Notes");
    EXPECT_EQ(Field("Picture")->FldFileNameFld(), "Notes");

    // HIDDEN: the custom value is written when the edit ends, unless the field is read-only or
    // the table's user-ID field.
    m_messages.clear();
    BVPFieldPtr stock = Field("Stock");
    stock->SetFldEditTag("HIDDEN");
    Focus("Stock");
    EditRow("vgrHiddenValue")->TypeText("Session(\"id\")");
    EXPECT_EQ(stock->FldHiddenValue(), "");
    EditRow("vgrHiddenValue")->CommitEdit();
    EXPECT_EQ(stock->FldHiddenValue(), "Session(\"id\")");
    EXPECT_EQ(m_hints.last(), 11);
    m_table->SetTblUserIDFld("UserID");
    Field("UserID")->SetFldEditTag("HIDDEN");
    Focus("UserID");
    EditRow("vgrHiddenValue")->TypeText("1");
    EditRow("vgrHiddenValue")->CommitEdit();
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.last().text.startsWith("Note that HIDDEN Edit Tag"));
    EXPECT_EQ(Field("UserID")->FldHiddenValue(), "");
    EXPECT_EQ(EditRow("vgrHiddenValue")->Text(), "");
}

TEST_F(FieldTagPanelsTest, ValidateStoresCodesAndRearrangesItsRows)
{
    m_custom = {"IsSku", "Email"};
    BVPFieldPtr name = Field("ProductName");
    name->SetFldEditTag("TEXT");
    Focus("ProductName");
    PropertyGridRow* validate = EditRow("vgrValidate");
    EXPECT_EQ(validate->Text(), "(None)");
    m_edit.vgEditTag()->SetFocusedRow(validate);
    EXPECT_EQ(validate->Items().size(), 15);

    validate->PickItem("Range");
    EXPECT_EQ(name->FldValidate(), "RANGE");
    QCoreApplication::processEvents();
    EXPECT_TRUE(EditRow("vgrMin")->IsVisible());
    EXPECT_FALSE(EditRow("vgrServerValidateArgs")->IsVisible());
    EXPECT_EQ(m_edit.vgEditTag()->FocusedRow(), validate);

    validate->PickItem("Regular Expression");
    QCoreApplication::processEvents();
    EXPECT_EQ(name->FldValidate(), "REGEX");
    EXPECT_FALSE(EditRow("vgrMin")->IsVisible());
    EXPECT_TRUE(EditRow("vgrClientValidateArgs")->IsVisible());

    validate->PickItem("Date");
    QCoreApplication::processEvents();
    EXPECT_EQ(name->FldValidate(), "DATE");
    EXPECT_FALSE(EditRow("vgrClientValidateArgs")->IsVisible());
    EXPECT_TRUE(EditRow("vgrPopupCalendar")->IsVisible());

    validate->PickItem("IsSku");
    QCoreApplication::processEvents();
    EXPECT_EQ(name->FldValidate(), "IsSku");
    EXPECT_TRUE(EditRow("vgrServerValidateArgs")->IsVisible());
    EditRow("vgrServerValidateArgs")->TypeText("\"^[A-Z]+$\"");
    EditRow("vgrServerValidateArgs")->CommitEdit();
    EXPECT_EQ(name->FldServerValidateArgs(), "\"^[A-Z]+$\"");
    EXPECT_EQ(m_hints, QList<int>{38});
    // Rebuilt, the page shows the function by its name with its argument rows.
    Focus("ProductName");
    EXPECT_EQ(validate->Text(), "IsSku");
    EXPECT_TRUE(EditRow("vgrClientValidateArgs")->IsVisible());

    // A custom function named like a built-in kind is stored as that kind's code.
    m_edit.vgEditTag()->SetFocusedRow(validate);
    validate->PickItem("Email");
    EXPECT_EQ(name->FldValidate(), "EMAIL");

    // A stored code neither built in nor listed is shown as it is, and kept.
    name->SetFldValidate("LegacyCheck");
    Focus("ProductName");
    EXPECT_EQ(validate->Text(), "LegacyCheck");
    EXPECT_EQ(name->FldValidate(), "LegacyCheck");

    // RADIO has no Validate row, but Required and Error message.
    name->SetFldEditTag("RADIO");
    Focus("ProductName");
    EXPECT_FALSE(validate->IsVisible());
    EXPECT_TRUE(EditRow("vgrValidateRequired")->IsVisible());
    EXPECT_TRUE(EditRow("vgrErrorMsg")->IsVisible());
    EditRow("vgrValidateRequired")->ClickCheck();
    EXPECT_TRUE(name->FldRequired());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(FieldTagPanelsTest, FormattedTextPageFormatsAndThreeStateOptions)
{
    BVPFieldPtr price = Field("UnitPrice");
    price->SetFldFormat("Number");
    price->SetFldDTFormat(40); // outside the table
    Focus("UnitPrice");
    EXPECT_TRUE(ViewRow("vgrDigitNo")->IsVisible());
    EXPECT_TRUE(ViewRow("vgrGroupDigits")->IsVisible());
    EXPECT_FALSE(ViewRow("vgrStringFunc")->IsVisible());
    EXPECT_FALSE(ViewRow("vgrMemoMaxLength")->IsVisible());
    EXPECT_EQ(m_view.vgViewTag()->FocusedRow(), ViewRow("vgrDiv"));
    // The default (-2) shows grayed; ticking cycles through on, default, off.
    PropertyGridRow* lead = ViewRow("vgrLeadDigit");
    EXPECT_EQ(qobject_cast<QCheckBox*>(lead->Editor())->checkState(), Qt::PartiallyChecked);
    lead->ClickCheck();
    EXPECT_EQ(price->FldLeadDigit(), 0);
    lead->ClickCheck();
    EXPECT_EQ(price->FldLeadDigit(), -1);
    lead->ClickCheck();
    EXPECT_EQ(price->FldLeadDigit(), -2);
    EXPECT_EQ(qobject_cast<QCheckBox*>(lead->Editor())->checkState(), Qt::PartiallyChecked);

    ViewRow("vgrFormat")->PickItem("String");
    EXPECT_EQ(price->FldFormat(), "String");
    EXPECT_FALSE(ViewRow("vgrDigitNo")->IsVisible());
    EXPECT_TRUE(ViewRow("vgrStringFunc")->IsVisible());
    // A typed format is stored only once it names one of the list.
    ViewRow("vgrFormat")->TypeText("Curr");
    EXPECT_EQ(price->FldFormat(), "String");
    ViewRow("vgrFormat")->TypeText("currency");
    EXPECT_EQ(price->FldFormat(), "Currency");
    EXPECT_TRUE(ViewRow("vgrUseParen")->IsVisible());

    // The custom attributes sit under the DIV tag here and under the IMG tag on the IMAGE page.
    auto before = [this](const char* name) {
        const auto& rows = m_view.vgViewTag()->Rows();
        const auto it = std::find(rows.begin(), rows.end(), ViewRow(name));
        return it == rows.begin() ? QString() : (*(it - 1))->objectName();
    };
    EXPECT_EQ(before("vgrImage"), "vgrViewCustomAttributes");
    ViewButton("Image")->trigger();
    EXPECT_EQ(before("vgrViewResizeImage"), "vgrViewCustomAttributes");
    EXPECT_TRUE(ViewRow("vgrViewCustomAttributes")->IsVisible());
    ViewRow("vgrViewCustomAttributes")->TypeText("class=\"pic\"");
    EXPECT_EQ(price->FldViewCustomAttributes(), "class=\"pic\"");
    ViewRow("vgrViewCustomAttributes")->CommitEdit();
    EXPECT_EQ(m_hints, QList<int>{36});
    ViewButton("FormattedText")->trigger();
    EXPECT_EQ(before("vgrImage"), "vgrViewCustomAttributes");
    EXPECT_EQ(ViewRow("vgrViewCustomAttributes")->Text(), "class=\"pic\"");

    // A date position outside 0 to 17: an empty row, the value kept.
    ViewRow("vgrFormat")->PickItem("Date/Time");
    EXPECT_TRUE(ViewRow("vgrDTNamedFormat")->IsVisible());
    EXPECT_EQ(ViewRow("vgrDTNamedFormat")->Text(), "");
    EXPECT_EQ(price->FldDTFormat(), 40);
    m_view.vgViewTag()->SetFocusedRow(ViewRow("vgrDTNamedFormat"));
    EXPECT_EQ(ViewRow("vgrDTNamedFormat")->Items().size(), 17);
    ViewRow("vgrDTNamedFormat")->PickItem("dmy");
    EXPECT_EQ(price->FldDTFormat(), 14);

    // A stored format outside the list shows "None"; nothing is written by showing it.
    price->SetFldFormat("Scientific");
    Focus("UnitPrice");
    EXPECT_EQ(ViewRow("vgrFormat")->Text(), "None");
    EXPECT_EQ(price->FldFormat(), "Scientific");

    // Memo types show the CR+LF and max-length rows; the HREF list holds every field.
    Focus("Notes");
    EXPECT_TRUE(ViewRow("vgrMemoMaxLength")->IsVisible());
    ViewRow("vgrMemoMaxLength")->TypeText("80");
    EXPECT_EQ(Field("Notes")->FldMemoMaxLength(), 80);
    m_view.vgViewTag()->SetFocusedRow(ViewRow("vgrHrefFld"));
    EXPECT_EQ(ViewRow("vgrHrefFld")->Items().size(), 9);
    ViewRow("vgrHrefFld")->PickItem("ProductName");
    EXPECT_EQ(Field("Notes")->FldHrefFld(), "ProductName");
    ViewRow("vgrViewResizeImage")->ClickCheck();
    EXPECT_EQ(m_shown, QList<int>{28});
    EXPECT_TRUE(Field("Notes")->FldViewResizeImage());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(FieldTagPanelsTest, CustomViewTagButtonsRunThePickerAndTheHtmlEditor)
{
    Focus("ProductName");
    PropertyGridRow* row = ViewRow("vgrViewTemplate");
    // Without the picker and the editor the buttons stay disabled.
    EXPECT_FALSE(row->IsButtonEnabled(0));
    EXPECT_FALSE(row->IsButtonEnabled(1));

    std::optional<CustomTagChoice> choice;
    QString pickerCaption;
    bool confirm = true;
    QString edited;
    FieldTagContext c = m_panels->Context();
    c.pickCustomTag = [&](const QString& caption, const QString&) {
        pickerCaption = caption;
        return choice;
    };
    c.editCode = [&](CodeEditRequest& request) {
        EXPECT_EQ(request.caption, "Custom View Tag (HTML)");
        EXPECT_TRUE(request.globalLists);
        request.text = edited;
        request.scripts = "js/extra.js";
        return confirm;
    };
    m_panels->SetContext(std::move(c));
    ASSERT_TRUE(row->IsButtonEnabled(0));
    ASSERT_TRUE(row->IsButtonEnabled(1));
    auto stored = [this] {
        return m_engine->GetCustomTemplate("Template", "Field", "ViewTemplate", "", "products",
                                           "ProductName");
    };

    // The picker: cancelled changes nothing; a choice stores its settings and its code.
    row->ClickButton(0);
    EXPECT_EQ(pickerCaption, "Custom View Tag");
    EXPECT_EQ(Field("ProductName")->FldViewTemplate(), "");
    choice = CustomTagChoice{"{\"id\":\"stars\",\"name\":\"Stars\"}", "<span>*</span>"};
    row->ClickButton(0);
    EXPECT_EQ(Field("ProductName")->FldViewTemplate(), choice->settings);
    EXPECT_EQ(row->Text(), choice->settings);
    EXPECT_EQ(stored(), "<span>*</span>");

    // The HTML editor: real HTML gives the hand-made marker; blanks clear it.
    edited = "<b><%= x %></b>";
    row->ClickButton(1);
    EXPECT_EQ(Field("ProductName")->FldViewTemplate(), "{\"id\":\"custom\",\"name\":\"Custom\"}");
    EXPECT_EQ(stored(), edited);
    EXPECT_EQ(m_engine->Project()->GlobalScripts(), "js/extra.js");
    edited = "  \r\n ";
    row->ClickButton(1);
    EXPECT_EQ(Field("ProductName")->FldViewTemplate(), "");
    EXPECT_EQ(stored(), "");
    // Cancelled: the template stays, the global lists are written back all the same.
    m_engine->Project()->SetGlobalScripts("");
    confirm = false;
    edited = "<i>ignored</i>";
    row->ClickButton(1);
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(m_engine->Project()->GlobalScripts(), "js/extra.js");
}

TEST(EditTagRowRules, ClientEventsSkeletonAndWhatIsStored)
{
    const QString change = fieldtags::ClientEventsSkeleton("TEXT");
    EXPECT_EQ(change, "{ // keys = event types, values = handler functions\r\n"
                      "\t\"change\": function(e) {\r\n\t\t// Your code\r\n\t}\r\n}");
    for (const char* tag : {"RADIO", "CHECKBOX"})
        EXPECT_TRUE(fieldtags::ClientEventsSkeleton(tag).contains("\t\"click\": function(e) {"));
    for (const char* tag : {"SELECT", "TEXTAREA", "HIDDEN", "FILE", ""})
        EXPECT_TRUE(fieldtags::ClientEventsSkeleton(tag).contains("\"change\"")) << tag;

    struct Case {
        QString text;
        QString stored;
    };
    const Case cases[] = {
        {change, ""},
        // Only the white space changed (line breaks, indentation, blanks at the ends).
        {"  {//keys = event types, values = handler functions\n \"change\":function(e){\n"
         "// Your code\n}\n}\r\n",
         ""},
        {" \r\n\t ", ""},
        // A real change is kept, trimmed.
        {"\r\n{ \"change\": function(e) { alert(1); } }\r\n",
         "{ \"change\": function(e) { alert(1); } }"},
        // The other event's skeleton is code of its own.
        {fieldtags::ClientEventsSkeleton("RADIO"), fieldtags::ClientEventsSkeleton("RADIO")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldtags::ClientEventsToStore(c.text, change), c.stored) << c.text.toStdString();

    EXPECT_EQ(fieldtags::HandMadeTemplateMarker(), "{\"id\":\"custom\",\"name\":\"Custom\"}");
}

TEST_F(FieldTagPanelsTest, ClientEventsStoreOnlyCodeThatDiffersFromTheSkeleton)
{
    Field("ProductName")->SetFldEditTag("RADIO");
    Focus("ProductName");
    PropertyGridRow* row = EditRow("vgrEvents");
    // Without the code editor the button stays disabled.
    EXPECT_FALSE(row->IsButtonEnabled(0));

    bool confirm = true;
    std::function<void(QString&)> edit = [](QString&) {};
    CodeEditRequest seen;
    FieldTagContext c = m_panels->Context();
    c.editCode = [&](CodeEditRequest& request) {
        seen = request;
        edit(request.text);
        return confirm;
    };
    m_panels->SetContext(std::move(c));
    ASSERT_TRUE(row->IsButtonEnabled(0));
    const BVPProjectPtr project = m_engine->Project();
    auto exists = [&] {
        return project->CodeExists("Client", "Field", "Events", "", "products", "ProductName");
    };
    auto stored = [&] {
        return project->Code("Client", "Field", "Events", "", "products", "ProductName")->Code();
    };

    // A new RADIO field opens on the "click" skeleton; OK without a change stores nothing, and
    // neither does a change of white space only.
    row->ClickButton(0);
    EXPECT_EQ(seen.language, CodeLanguage::JavaScript);
    EXPECT_EQ(seen.captionSuffix, "ProductName");
    EXPECT_EQ(seen.text, fieldtags::ClientEventsSkeleton("RADIO"));
    EXPECT_FALSE(exists());
    edit = [](QString& text) { text = "\r\n" + text.replace("\t", "  ") + "\r\n\r\n"; };
    row->ClickButton(0);
    EXPECT_FALSE(exists());
    EXPECT_EQ(row->Text(), "");

    // Real code is stored trimmed and shown in the row; the editor opens on it next time.
    edit = [](QString& text) { text = "  { \"click\": function(e) { go(); } }\r\n"; };
    row->ClickButton(0);
    ASSERT_TRUE(exists());
    EXPECT_EQ(stored(), "{ \"click\": function(e) { go(); } }");
    EXPECT_EQ(row->Text(), stored());
    edit = [](QString& text) { text.replace("go()", "stop()"); };
    row->ClickButton(0);
    EXPECT_EQ(seen.text, "{ \"click\": function(e) { go(); } }");
    EXPECT_EQ(stored(), "{ \"click\": function(e) { stop(); } }");

    // Cancel changes nothing; clearing the code deletes the entry.
    confirm = false;
    edit = [](QString& text) { text.clear(); };
    row->ClickButton(0);
    EXPECT_TRUE(exists());
    confirm = true;
    row->ClickButton(0);
    EXPECT_FALSE(exists());
    EXPECT_EQ(row->Text(), "");

    // Other tags start from "change"; an existing entry with empty code opens the skeleton.
    Field("ProductName")->SetFldEditTag("SELECT");
    project->AddCode("Client", "Field", "Events", "", "products", "ProductName");
    edit = [](QString&) {};
    row->ClickButton(0);
    EXPECT_EQ(seen.text, fieldtags::ClientEventsSkeleton("SELECT"));
    EXPECT_FALSE(exists()); // the empty entry is not kept either
}

TEST_F(FieldTagPanelsTest, CustomEditTagOptionTemplateAndMultiLanguageButtons)
{
    Field("ProductName")->SetFldEditTag("SELECT");
    Focus("ProductName");
    PropertyGridRow* tag = EditRow("vgrEditTemplate");
    PropertyGridRow* option = EditRow("vgrOptionTemplate");
    ASSERT_EQ(tag->ButtonCount(), 2);
    // The picker first, then the ellipsis of the HTML editor, on both custom tag rows.
    for (PropertyGridRow* row : {tag, ViewRow("vgrViewTemplate")}) {
        EXPECT_EQ(row->ButtonText(0), "Tag");
        EXPECT_EQ(row->ButtonText(1), "...");
    }
    for (PropertyGridRow* row : {tag, option, EditRow("vgrErrorMsg"), ViewRow("vgrAlt")}) {
        for (int i = 0; i < row->ButtonCount(); ++i)
            EXPECT_FALSE(row->IsButtonEnabled(i)) << row->objectName().toStdString();
    }

    std::optional<CustomTagChoice> choice;
    QString pickerCaption, pickerSettings;
    bool confirm = true;
    QString edited;
    CodeEditRequest seen;
    QList<int> properties;
    FieldTagContext c = m_panels->Context();
    c.pickCustomTag = [&](const QString& caption, const QString& settings) {
        pickerCaption = caption;
        pickerSettings = settings;
        return choice;
    };
    c.editCode = [&](CodeEditRequest& request) {
        seen = request;
        request.text = edited;
        request.scripts = "js/a.js|js/b.js";
        request.stylesheets = "css/a.css";
        return confirm;
    };
    c.showPropertyEditor = [&](int id) { properties << id; };
    m_panels->SetContext(std::move(c));
    auto stored = [this] {
        return m_engine->GetCustomTemplate("Template", "Field", "EditTemplate", "", "products",
                                           "ProductName");
    };
    const BVPFieldPtr field = Field("ProductName");

    // The picker gets the stored settings; its choice is stored with its code.
    field->SetFldEditTemplate("{\"id\":\"old\",\"name\":\"Old\"}");
    Focus("ProductName");
    choice = CustomTagChoice{"{\"id\":\"stars\",\"name\":\"Stars\",\"max\":5}", "<span>*</span>"};
    tag->ClickButton(0);
    EXPECT_EQ(pickerCaption, "Custom Edit Tag");
    EXPECT_EQ(pickerSettings, "{\"id\":\"old\",\"name\":\"Old\"}");
    EXPECT_EQ(field->FldEditTemplate(), choice->settings);
    EXPECT_EQ(tag->Text(), choice->settings);
    EXPECT_EQ(stored(), "<span>*</span>");
    // No template chosen: the stored code goes too.
    choice = CustomTagChoice{"", "<ignored/>"};
    tag->ClickButton(0);
    EXPECT_EQ(field->FldEditTemplate(), "");
    EXPECT_EQ(stored(), "");

    // Hand-made HTML carries the marker; only blanks clear the tag and its code.
    edited = "<select><%= x %></select>";
    tag->ClickButton(1);
    EXPECT_EQ(seen.caption, "Custom Edit Tag (HTML)");
    EXPECT_EQ(seen.language, CodeLanguage::Html);
    EXPECT_TRUE(seen.globalLists);
    EXPECT_EQ(field->FldEditTemplate(), fieldtags::HandMadeTemplateMarker());
    EXPECT_EQ(tag->Text(), fieldtags::HandMadeTemplateMarker());
    EXPECT_EQ(stored(), edited);
    EXPECT_EQ(m_engine->Project()->GlobalScripts(), "js/a.js|js/b.js");
    EXPECT_EQ(m_engine->Project()->GlobalStylesheet(), "css/a.css");
    tag->ClickButton(1);
    EXPECT_EQ(seen.text, edited); // opens on the stored code
    edited = " \r\n\t ";
    tag->ClickButton(1);
    EXPECT_EQ(field->FldEditTemplate(), "");
    EXPECT_EQ(stored(), "");
    // Cancelled: the tag stays as it was, the global lists are written all the same.
    m_engine->Project()->SetGlobalScripts("");
    confirm = false;
    edited = "<b>ignored</b>";
    tag->ClickButton(1);
    EXPECT_EQ(field->FldEditTemplate(), "");
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(m_engine->Project()->GlobalScripts(), "js/a.js|js/b.js");

    // The option template edits the row's text; OK stores it trimmed through the row.
    confirm = true;
    field->SetFldOptionTemplate("<b>{{{name}}}</b>");
    Focus("ProductName");
    edited = "  <i>{{{name}}}</i>\r\n";
    option->ClickButton(0);
    EXPECT_EQ(seen.caption, "Option Template - ProductName");
    EXPECT_EQ(seen.text, "<b>{{{name}}}</b>");
    EXPECT_FALSE(seen.globalLists);
    EXPECT_EQ(option->Text(), "<i>{{{name}}}</i>");
    EXPECT_EQ(field->FldOptionTemplate(), "<i>{{{name}}}</i>");
    confirm = false;
    edited = "<u>cancelled</u>";
    option->ClickButton(0);
    EXPECT_EQ(field->FldOptionTemplate(), "<i>{{{name}}}</i>");

    // Error message and image alt open the multi-language editor on their properties.
    EditRow("vgrErrorMsg")->ClickButton(0);
    ViewRow("vgrAlt")->ClickButton(0);
    EXPECT_EQ(properties, (QList<int>{4, 5}));
    EXPECT_EQ(m_messages.count(), 0);
}
