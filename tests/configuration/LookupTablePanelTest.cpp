// The Lookup Table panel on a project over SQLite: its fill, lists, write-back, the checks of
// the link and parent fields, the options and their cascades, the filter editor and the
// child-field dialog.

#include "configuration/LookupTablePanel.h"
#include "configuration/AutoFillDialog.h"
#include "configuration/ChildFieldsDialog.h"
#include "configuration/GridColumns.h"
#include "configuration/LookupRules.h"
#include "configuration/SQLBuilderForm.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSet>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale::configuration;
using brimvale::platform::PropertyGridRow;

namespace
{

// Drives the Lookup Table panel over a small SQLite database without a user. The fixture connects
// an engine and hands the panel a context of callbacks that record hints and run dialogs through a
// replaceable function, while message boxes go to a recorder. A test typically sets properties on
// a field, calls RefreshLookupPanel to load them into the grid, acts on rows, then checks both the
// grid and the field. Two plain tests call the slot, type and auto-fill rules directly. The tables
// mix text, integer and BLOB columns, because the type checks and field lists depend on them.
constexpr const char* kSql =
    "CREATE TABLE customers (CustomerID VARCHAR(5) PRIMARY KEY, CompanyName VARCHAR(40), "
    "City VARCHAR(20), Photo BLOB, Tags VARCHAR(50));"
    "CREATE TABLE orders (OrderID INTEGER PRIMARY KEY, CustomerID VARCHAR(5), "
    "EmployeeID INTEGER, ShipCity VARCHAR(20), ShipRegion VARCHAR(20), Notes VARCHAR(10));"
    "CREATE TABLE employees (EmployeeID INTEGER PRIMARY KEY, LastName VARCHAR(20))";

// One numbered hint raised by the panel, kept in the order of arrival so that tests can check both
// the id and the text.
struct Shown {
    int id;
    QString text;
};

// Googletest builds a new fixture for each test, so relationships and flags set in one do not
// reach the next. The callbacks capture this, so a change to m_loaded, m_silenced or m_runner
// counts from the next call on. A change to the context itself has to be passed on with
// SetContext.
class LookupTablePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString db = brimvale::test::OdbcEnvironment::instance().createSqliteDatabase(kSql);
        m_engine->NewProject("p");
        // A failure here is fatal in SetUp, so googletest skips the test body, which needs the
        // connected tables.
        ASSERT_TRUE(m_engine->ConnectDatabase({}, "SQLITE", {}, db, false, {}, {}, {}, {}, {}, {},
                                              {}, {}, {}, {}))
            << m_engine->LastError().toStdString();
        // Exists in the project only, not in the SQLite schema. Together with kind 4 below it is
        // the object that a list of lookup tables has to leave out.
        Tables()->Add("summary", "REPORT");

        LookupPanelContext& c = m_context;
        c.tables.engine = [this] { return m_engine; };
        // A silenced id is dropped before it is recorded, which stands for a hint the user has
        // turned off.
        c.tables.showAgainMessage = [this](int id, MsgDlgType, const QString& text) {
            if (!m_silenced.contains(id))
                m_shown.push_back({id, text});
        };
        // Reads the same set as the callback above, so the panel gets one answer whether it asks
        // first or just raises the hint.
        c.showAgainEnabled = [this](int id) { return !m_silenced.contains(id); };
        c.tables.objectKind = [](const QString& name) { return name == "summary" ? 4 : 1; };
        c.tables.loadedTables = [this] { return m_loaded; };
        c.objectNames = [] { return QStringList{"customers", "orders", "employees", "summary"}; };
        // Goes through m_runner at the time of the call, so a test can install a new runner after
        // SetContext. The runner takes the place of the modal loop: it edits the dialog and
        // returns its result code.
        c.tables.execDialog = [this](QDialog& dialog) { return m_runner(dialog); };
        // Id and text are joined as "19:text", which lets a test compare the whole list of hints
        // at once.
        c.tables.showExpressionHint = [this](const QString& text, int id) {
            m_hints << QStringLiteral("%1:%2").arg(id).arg(text);
        };
        m_panel.SetContext(c);
    }

    BVPTablesPtr Tables() { return m_engine->Project()->Database()->Tables(); }
    BVPTablePtr Table(const char* name) { return Tables()->Find(name); }
    BVPFieldPtr Field(const char* table, const char* field)
    {
        return Table(table)->Fields()->Item(field);
    }
    PropertyGridRow* Row(const QString& name) { return m_panel.vgLookupTable()->Row(name); }
    // Puts the focus on a row (its list is filled) and picks an entry, as the user does.
    void Pick(const QString& row, const QString& item)
    {
        m_panel.vgLookupTable()->SetFocusedRow(Row(row));
        // Picking an entry that is not offered would prove nothing. The assertion returns from
        // Pick alone, so the calling test carries on after a failure.
        ASSERT_TRUE(Row(row)->Items().contains(item)) << item.toStdString();
        Row(row)->PickItem(item);
    }
    QStringList Items(const QString& row)
    {
        // Focus is taken off first, so that asking for the same row twice counts as a new focus
        // and rebuilds its list. The parent table list is read this way before and after
        // relationships are added.
        m_panel.vgLookupTable()->Tree()->setCurrentItem(nullptr);
        m_panel.vgLookupTable()->SetFocusedRow(Row(row));
        return Row(row)->Items();
    }
    // orders.CustomerID as a SELECT from customers.
    BVPFieldPtr CustomerLookup()
    {
        // The smallest complete lookup: edit tag, lookup type, table, link field and display field
        // #1. It writes to the field only, so RefreshLookupPanel must follow before the grid shows
        // it.
        const BVPFieldPtr field = Field("orders", "CustomerID");
        field->SetFldEditTag("SELECT");
        field->SetFldLookupType("Table");
        field->SetFldLinkTableName("customers");
        field->SetFldLinkFld("CustomerID");
        field->SetFldLinkDispFld1("CompanyName");
        return field;
    }

    // Declared ahead of the panel and therefore destroyed after it, as members go in reverse
    // order.
    std::shared_ptr<BVP> m_engine = std::make_shared<BVP>();
    LookupPanelContext m_context;
    LookupTablePanel m_panel;
    // Object names parted by CR LF, with a break after the last one too.
    QString m_loaded = "customers\r\norders\r\nemployees\r\nsummary\r\n";
    QSet<int> m_silenced;
    std::vector<Shown> m_shown;
    QStringList m_hints;
    // By default a dialog is cancelled at once, so one that opens unexpectedly neither blocks the
    // run nor changes a field.
    std::function<int(QDialog&)> m_runner = [](QDialog&) { return int(QDialog::Rejected); };
    RecordingMessageService m_boxes;
    // Takes m_boxes, so it has to be declared after it: members are built in the order of
    // declaration.
    ScopedMessageService m_scope{m_boxes};
};

// The blocks build on each other. The same field is changed and refreshed again, so the filter set
// in the second block is still in force in the later ones.
TEST_F(LookupTablePanelTest, FillsTheGridFromTheField)
{
    const BVPFieldPtr field = CustomerLookup();
    field->SetFldAllowSort(true);
    field->SetFldAllowAdd(true);
    field->SetFldLinkOrderType("DESC");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    EXPECT_EQ(Row("vgrLinkTableName")->Text(), "customers");
    EXPECT_EQ(Row("vgrLinkDispFld1")->EditText(), "CompanyName");
    EXPECT_EQ(Row("vgrLinkOrderType")->EditText(), "DESC");
    EXPECT_EQ(Row("vgrAllowAdd")->Text(), "True");
    EXPECT_EQ(Row("vgrAutoFill")->Text(), "False");
    EXPECT_EQ(Row("vgrAllowSort")->Text(), "True");
    EXPECT_TRUE(m_panel.dxBarBtnLookupAdvanced()->isEnabled());
    // Not a detail table: no "Parent table" rows.
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(Row(QStringLiteral("vgrParentTbl%1").arg(n))->IsVisible());

    // A non-blank filter grays both sort/search rows, whatever they hold.
    field->SetFldLinkFilter("  City = 'Berlin' ");
    // A filter field without its parent field is already enough to open group 3.
    field->SetFldFilterFld3("City");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    // FldAllowSort was set to true above; the filter blanks the value shown in the row.
    EXPECT_TRUE(Row("vgrAllowSort")->Value().isNull());
    EXPECT_TRUE(Row("vgrAllowSearch")->Value().isNull());
    // Only the group that holds a setting expands.
    EXPECT_TRUE(Row("vgrParentFilterFld3")->IsExpanded());
    EXPECT_FALSE(Row("vgrParentFilterFld2")->IsExpanded());
    EXPECT_FALSE(Row("vgrParentFilterFld4")->IsExpanded());

    // The detail of a relationship with master/detail add shows the four rows.
    ASSERT_TRUE(m_engine->Project()->AddRelationship("customers", "orders"));
    // With orders as the detail of customers, the four rows found hidden above must now appear.
    Table("orders")->SetTblDetailAdd(true);
    m_panel.RefreshLookupPanel(Table("orders"), field);
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(Row(QStringLiteral("vgrParentTbl%1").arg(n))->IsVisible());

    // A multiple SELECT leaves the sort/search rows as they were; another shows them.
    Row("vgrAllowSort")->SetVisible(false);
    // The row was hidden by hand to tell the two cases apart: this refresh must not touch it,
    // while the one without multiple selection must bring it back.
    field->SetFldSelectMulti(true);
    m_panel.RefreshLookupPanel(Table("orders"), field);
    EXPECT_FALSE(Row("vgrAllowSort")->IsVisible());
    field->SetFldSelectMulti(false);
    m_panel.RefreshLookupPanel(Table("orders"), field);
    EXPECT_TRUE(Row("vgrAllowSort")->IsVisible());

    // Without display field #1 the child fields cannot be set up.
    field->SetFldLinkDispFld1("");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    EXPECT_FALSE(m_panel.dxBarBtnLookupAdvanced()->isEnabled());
}

// Covers what each list offers and that a choice reaches the field at once, with no refresh or
// apply step in between.
TEST_F(LookupTablePanelTest, ListsAndWriteBack)
{
    const BVPFieldPtr field = Field("orders", "CustomerID");
    m_loaded = "customers\r\norders\r\nsummary\r\n"; // employees not loaded
    m_panel.RefreshLookupPanel(Table("orders"), field);
    // A table has to pass two conditions. employees has the right kind but is not loaded, and
    // summary is loaded but has kind 4, so both are missing. The empty entry lets a choice be
    // taken back.
    EXPECT_EQ(Items("vgrLinkTableName"), QStringList({"", "customers", "orders"}));
    Pick("vgrLinkTableName", "customers");
    EXPECT_EQ(field->FldLinkTableName(), "customers");
    // Link-capable fields of the lookup table only (no BLOB).
    const QStringList linkable{"", "CustomerID", "CompanyName", "City", "Tags"};
    // One list serves link, display, filter and order fields. customers has five columns; Photo
    // drops out and the other four keep their table order after the empty entry.
    for (const char* row : {"vgrLinkFld", "vgrLinkDispFld2", "vgrFilterFld4", "vgrLinkOrderFld"})
        EXPECT_EQ(Items(row), linkable) << row;
    Pick("vgrLinkDispFld2", "City");
    Pick("vgrLinkOrderFld", "CompanyName");
    Pick("vgrLinkOrderType", "ASC");
    Pick("vgrFilterFld2", "City");
    EXPECT_EQ(field->FldLinkDispFld2(), "City");
    EXPECT_EQ(field->FldLinkOrderFld(), "CompanyName");
    EXPECT_EQ(field->FldLinkOrderType(), "ASC");
    EXPECT_EQ(field->FldFilterFld2(), "City");
    Row("vgrLinkDistinct")->ClickCheck();
    EXPECT_TRUE(field->FldLinkDistinct());
    Row("vgrAutoFill")->ClickCheck();
    EXPECT_TRUE(field->FldAutoFill());

    // Parent tables: the object itself, then the masters of its relationships.
    EXPECT_EQ(Items("vgrParentTbl1"), QStringList({"", "orders"}));
    ASSERT_TRUE(m_engine->Project()->AddRelationship("customers", "orders"));
    ASSERT_TRUE(m_engine->Project()->AddRelationship("employees", "orders"));
    // Here orders is the master, so this relationship adds nothing to the list: employees appears
    // once, for the one above, and orders once, for the object itself.
    ASSERT_TRUE(m_engine->Project()->AddRelationship("orders", "employees"));
    EXPECT_EQ(Items("vgrParentTbl1"), QStringList({"", "orders", "customers", "employees"}));
    // Parent fields: every field of the pair's parent table, or of the object itself.
    EXPECT_EQ(Items("vgrParentFld1").size(), 7);
    // The 7 counted above is the empty entry plus the six columns of orders, as no parent table
    // was chosen. Choosing employees replaces them with its two columns.
    Pick("vgrParentTbl1", "employees");
    EXPECT_EQ(field->FldParentTbl1(), "employees");
    EXPECT_EQ(Items("vgrParentFld1"), QStringList({"", "EmployeeID", "LastName"}));

    // A lookup table that no longer exists: empty lists, no message.
    field->SetFldLinkTableName("gone");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    EXPECT_EQ(Items("vgrLinkFld"), QStringList({""}));
    // Called directly because the list now holds the empty entry only, so Pick would fail. The
    // validator must cope with a lookup table it cannot find.
    m_panel.vgrLinkFldEditPropertiesValidate("CustomerID");
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(m_boxes.count(), 0);
}

TEST_F(LookupTablePanelTest, LinkFieldCheck)
{
    // An integer field linked to a text field warns, once the hint is not silenced.
    const BVPFieldPtr field = Field("orders", "EmployeeID");
    field->SetFldLinkTableName("customers");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    Pick("vgrLinkFld", "CustomerID");
    // The warning does not block: the link field is stored even though the types differ.
    EXPECT_EQ(field->FldLinkFld(), "CustomerID");
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].id, 9);
    EXPECT_EQ(m_shown[0].text.toStdString(),
              "Data types not matching. Data type of current field is adInteger "
              "but that of the selected \"CustomerID\"\r\nis adVarChar. Lookup "
              "may not work properly.");
    m_silenced << 9;
    // City is text as well and would warn again, so the unchanged count shows that silencing
    // works.
    Pick("vgrLinkFld", "City");
    EXPECT_EQ(m_shown.size(), 1u);
    // Cleared so that the next picks stay quiet by their own rule and not because id 9 is still
    // silenced.
    m_silenced.clear();
    // A CHECKBOX field or a multiple selection gets no type warning.
    field->SetFldEditTag("CHECKBOX");
    Pick("vgrLinkFld", "CustomerID");
    field->SetFldEditTag("SELECT");
    field->SetFldSelectMulti(true);
    Pick("vgrLinkFld", "CompanyName");
    EXPECT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_boxes.count(), 0);

    // A link field that allows multiple selection warns; the value is kept.
    Field("customers", "Tags")->SetFldSelectMulti(true);
    // CustomerID and Tags are both text, so no type hint can join in and the message box below is
    // the only new warning.
    const BVPFieldPtr text = CustomerLookup();
    m_panel.RefreshLookupPanel(Table("orders"), text);
    Pick("vgrLinkFld", "Tags");
    EXPECT_EQ(text->FldLinkFld(), "Tags");
    // This one arrives through the message service, not as a numbered hint, so m_shown keeps its
    // single entry.
    EXPECT_EQ(
        m_boxes.texts(),
        QStringList({"Fields allowing multiple selection should not be used as Link Field."}));
    EXPECT_EQ(m_shown.size(), 1u);
}

// A parent field is checked when it is picked. Like the link field check, this one only warns and
// keeps the value.
TEST_F(LookupTablePanelTest, ParentFieldCheck)
{
    const BVPFieldPtr field = Field("orders", "ShipCity");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    // EmployeeID has no lookup of its own yet, which is what makes it an improper parent.
    Pick("vgrParentFld2", "EmployeeID");
    EXPECT_EQ(field->FldParentFld2(), "EmployeeID");
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].id, 12);
    EXPECT_EQ(m_shown[0].text,
              "The selected parent field 'EmployeeID' has not been properly setup. Please make "
              "sure that the parent field uses\r\nlookup table. If it uses 'TEXT' Edit Tag, also "
              "make sure that 'Force selection' is enabled.");
    // A TEXT lookup with forced selection is a proper parent.
    const BVPFieldPtr parent = Field("orders", "EmployeeID");
    parent->SetFldLookupType("Table");
    parent->SetFldLinkTableName("employees");
    parent->SetFldEditTag("TEXT");
    parent->SetFldForceSelection(true);
    // A different slot from the first pick, so choosing the same name is a change of value and the
    // quiet result comes from the corrected setup.
    Pick("vgrParentFld3", "EmployeeID");
    EXPECT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(field->FldParentFld3(), "EmployeeID");
}

// Turning the option on for a lookup field also turns on adding in the lookup table, for the table
// itself and for those display and filter fields that can be updated.
TEST_F(LookupTablePanelTest, AllowAddMarksTheLookupTable)
{
    const BVPFieldPtr field = CustomerLookup();
    field->SetFldLinkDispFld2("City");
    field->SetFldFilterFld1("Tags");
    // Either bit, 0x4 or 0x8, makes a field updatable; 0x0 does not. CompanyName and City are
    // display fields and Tags is a filter field, so of these three only City should be skipped.
    Field("customers", "CompanyName")->SetFldAttributes(0x4);
    Field("customers", "City")->SetFldAttributes(0x0);
    Field("customers", "Tags")->SetFldAttributes(0x8);
    // Updatable, but used only as the link field, so the cascade must leave it alone.
    Field("customers", "CustomerID")->SetFldAttributes(0x4);
    m_panel.RefreshLookupPanel(Table("orders"), field);
    Row("vgrAllowAdd")->ClickCheck();
    EXPECT_TRUE(field->FldAllowAdd());
    EXPECT_TRUE(Table("customers")->TblAddOption());
    EXPECT_TRUE(Field("customers", "CompanyName")->FldAddOption());
    EXPECT_TRUE(Field("customers", "Tags")->FldAddOption());
    EXPECT_FALSE(Field("customers", "City")->FldAddOption());       // not updatable
    EXPECT_FALSE(Field("customers", "CustomerID")->FldAddOption()); // not named
    EXPECT_TRUE(m_shown.empty());
    Row("vgrAllowAdd")->ClickCheck();
    // Switching off goes no further than the lookup field. The flags already set in customers
    // stay, as the next check shows.
    EXPECT_FALSE(field->FldAllowAdd());
    EXPECT_TRUE(Field("customers", "CompanyName")->FldAddOption());

    // With a lookup filter the user is told the new option may be filtered out.
    field->SetFldLinkFilter("City <> ''");
    Row("vgrAllowAdd")->ClickCheck();
    // The two clicks before raised no hint, so this entry comes from turning the option on while a
    // filter is set.
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].id, 25);
    EXPECT_EQ(m_shown[0].text, LookupFilterAllowAddText());
}

TEST_F(LookupTablePanelTest, FilterGraysSortAndSearch)
{
    const BVPFieldPtr field = CustomerLookup();
    field->SetFldAllowSort(true);
    m_panel.RefreshLookupPanel(Table("orders"), field);
    // Typing stores the filter and blanks both rows straight away, without a refresh.
    Row("vgrLinkFilter")->TypeText("City = 'Paris'");
    EXPECT_EQ(field->FldLinkFilter(), "City = 'Paris'");
    EXPECT_TRUE(Row("vgrAllowSort")->Value().isNull());
    EXPECT_TRUE(Row("vgrAllowSearch")->Value().isNull());
    // The rows stay editable; a filter makes the option warn.
    Row("vgrAllowSearch")->ClickCheck();
    // The click turns the stored option on although the row was showing a null value.
    EXPECT_TRUE(field->FldAllowSearch());
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].id, 37);
    // An empty filter brings the stored options back: sort as set at the start, search as set by
    // the click above.
    Row("vgrLinkFilter")->TypeText("");
    EXPECT_EQ(Row("vgrAllowSort")->Text(), "True");
    EXPECT_EQ(Row("vgrAllowSearch")->Text(), "True");

    // Text input for search while sort/search is off has no effect.
    Row("vgrAllowSort")->ClickCheck();
    EXPECT_FALSE(field->FldAllowSort());
    // Search is still on from before, so this first click turns it off without a message. The
    // second turns it on again while sort is off, which accounts for exactly one message.
    Row("vgrAllowSearch")->ClickCheck();
    Row("vgrAllowSearch")->ClickCheck();
    EXPECT_TRUE(field->FldAllowSearch());
    EXPECT_EQ(m_boxes.texts(),
              QStringList({"Allow Sort/Search is disabled. This setting has no effect."}));
}

TEST_F(LookupTablePanelTest, FilterEditor)
{
    const BVPFieldPtr field = CustomerLookup();
    field->SetFldLinkFilter("City = 'Rome'");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    QString shownText;
    QStringList offered;
    // Plays the user: it notes what the editor shows, replaces the text and accepts. The cast
    // holds because the filter button opens a TSQLBuilderForm.
    m_runner = [&](QDialog& dialog) {
        auto& form = static_cast<TSQLBuilderForm&>(dialog);
        shownText = form.mmWhere()->toPlainText();
        // topLevelItem gives null for an empty tree. The loop tests root, so that case ends in a
        // failed expectation instead of a crash.
        QTreeWidgetItem* root = form.tlWhereFlds()->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            offered << root->child(i)->text(0);
        // Blanks and line breaks around the text are trimmed before it is stored, while the double
        // quotes are part of the expression and stay.
        form.mmWhere()->setPlainText("  \"Region = 'WA'\"\n ");
        return int(QDialog::Accepted);
    };
    Row("vgrLinkFilter")->ClickButton(0);
    EXPECT_EQ(shownText, "City = 'Rome'");
    EXPECT_TRUE(offered.contains("CompanyName"));
    EXPECT_EQ(field->FldLinkFilter(), "\"Region = 'WA'\"");
    EXPECT_EQ(Row("vgrLinkFilter")->Text(), "\"Region = 'WA'\"");
    EXPECT_TRUE(Row("vgrAllowSort")->Value().isNull());
    // Accepting passes the trimmed expression to the hint callback, once and with id 19.
    EXPECT_EQ(m_hints, QStringList({"19:\"Region = 'WA'\""}));
    // Cancel keeps the filter.
    m_runner = [](QDialog& dialog) {
        static_cast<TSQLBuilderForm&>(dialog).mmWhere()->setPlainText("x");
        return int(QDialog::Rejected);
    };
    // The runner changes the text and then rejects, so an unchanged field shows that the editor's
    // text counts only after acceptance.
    Row("vgrLinkFilter")->ClickButton(0);
    EXPECT_EQ(field->FldLinkFilter(), "\"Region = 'WA'\"");
}

// Turning sort off can shorten the list of search operators. An operator that is no longer offered
// must be replaced in both the field and its row of the field grid.
TEST_F(LookupTablePanelTest, SortOffResetsTheSearchOperator)
{
    QTreeWidget grid;
    // The order matters: the columns must exist before the map reads them, and the map must be
    // filled before a row is written, since cells are addressed by the index it returns.
    SetupGridColumns(&grid, FieldGridColumns());
    GridColumnMap columns;
    columns.Update(&grid);
    auto* row = new QTreeWidgetItem(&grid);
    row->setText(columns.Column("FieldNameColumn"), "EmployeeID");
    row->setText(columns.Column("SrchOprColumn"), "LIKE");
    row->setText(columns.Column("SrchOpr2Column"), "<>");
    grid.setCurrentItem(row);
    m_context.fieldGrid = &grid;
    m_context.fieldColumns = &columns;
    // LIKE is offered only while the field allows sorting. The second list adds an empty entry and
    // drops BETWEEN.
    m_context.loadSearchOperators = [](const BVPFieldPtr& field) {
        QStringList list{"USER SELECT", "=", "<>", "<", "<=", ">", ">=", "BETWEEN"};
        if (field->FldAllowSort())
            list << "LIKE";
        QStringList second = QStringList{""} + list;
        second.removeAll("BETWEEN");
        return std::array<QStringList, 2>{list, second};
    };
    // The context was changed after SetUp had handed it over, so it is set again.
    m_panel.SetContext(m_context);

    const BVPFieldPtr field = Field("orders", "EmployeeID");
    field->SetFldLinkTableName("employees");
    field->SetFldAllowSort(true);
    field->SetFldSrchOpr("LIKE");
    field->SetFldSrchOpr2("<>");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    Row("vgrAllowSort")->ClickCheck();
    EXPECT_FALSE(field->FldAllowSort());
    // LIKE has left the list and falls back to "=", not to the first entry, "USER SELECT". The
    // second operator "<>" is still offered and stays, in the field as in the grid.
    EXPECT_EQ(field->FldSrchOpr(), "=");
    EXPECT_EQ(row->text(columns.Column("SrchOprColumn")), "=");
    EXPECT_EQ(field->FldSrchOpr2(), "<>");
    EXPECT_EQ(row->text(columns.Column("SrchOpr2Column")), "<>");
}

// Opens the child-field dialog once to remove a child, add one and try one without a free slot,
// then again to cancel. The panel fills the records before the runner is called and writes them
// back after acceptance.
TEST_F(LookupTablePanelTest, ChildLookupFields)
{
    const BVPFieldPtr parent = CustomerLookup();
    const BVPFieldPtr city = Field("orders", "ShipCity");
    // An existing child, linked through slot 2 so that the search for it has to look beyond the
    // first slot.
    city->SetFldParentFld2("CustomerID");
    city->SetFldFilterFld2("City");
    city->SetFldEditTag("SELECT");
    city->SetFldLinkTableName("customers");
    const BVPFieldPtr notes = Field("orders", "Notes");
    // Fills the four parent slots of Notes with other names, leaving no room for CustomerID.
    for (int k = 1; k <= 4; ++k)
        notes->SetProperty(QStringLiteral("FldParentFld%1").arg(k), QStringLiteral("P%1").arg(k));

    QTreeWidget grid;
    SetupGridColumns(&grid, FieldGridColumns());
    GridColumnMap columns;
    columns.Update(&grid);
    // One row per field in table order: OrderID is 0, CustomerID 1, EmployeeID 2, ShipCity 3,
    // ShipRegion 4 and Notes 5. The edit tag check near the end relies on ShipRegion being row 4.
    for (const BVPFieldPtr& field : Table("orders")->Fields()->items())
        (new QTreeWidgetItem(&grid))->setText(columns.Column("FieldNameColumn"), field->FldName());
    m_context.fieldGrid = &grid;
    m_context.fieldColumns = &columns;
    m_panel.SetContext(m_context);
    m_panel.RefreshLookupPanel(Table("orders"), parent);
    ASSERT_TRUE(m_panel.dxBarBtnLookupAdvanced()->isEnabled());

    m_runner = [&](QDialog& dialog) {
        auto& form = static_cast<TfrmChildField&>(dialog);
        // The panel gives access to the form only while it is open; after the dialog the same call
        // returns null.
        EXPECT_EQ(m_panel.ChildFieldForm(), &form);
        EXPECT_EQ(form.windowTitle(), "Child Fields (Parent Field - CustomerID)");
        ChildFieldTable& records = *form.tblChildField();
        // orders has six columns and none is a BLOB. Only ShipCity is linked so far, so the
        // records after the first start out blank.
        EXPECT_EQ(records.RecordCount(), 6); // one per link-capable field
        EXPECT_EQ(records.Records()[0].field, "ShipCity");
        EXPECT_EQ(records.Records()[0].filterField, "City");
        EXPECT_EQ(records.Records()[1], ChildFieldRecord());
        // The first record's lookup table offers its fields; another record has none.
        EXPECT_EQ(form.Items(TfrmChildField::RowLinkField).value(1), "CustomerID");
        form.SetCurrentRecord(1);
        EXPECT_TRUE(form.Items(TfrmChildField::RowLinkField).isEmpty());
        EXPECT_EQ(form.Items(TfrmChildField::RowEditTag),
                  QStringList({"", "TEXT", "RADIO", "CHECKBOX", "SELECT"}));

        // Record 1: a new child; record 2: one whose slots all belong to other parents.
        const char* newChild[] = {"ShipRegion", "RADIO", "customers", "City", "City",
                                  "",           "",      "",          "City"};
        // Column 0 is the field, 1 the edit tag, 2 the lookup table and 8 the filter field. The
        // array has nine texts, so the column count must not exceed nine.
        for (int column = 0; column < ChildFieldColumnCount; ++column)
            records.SetText(1, column, newChild[column]);
        // Record 1 is still current, and naming customers as its lookup table fills its list at
        // once: the empty entry, CustomerID, CompanyName, then City at 3.
        EXPECT_EQ(form.Items(TfrmChildField::RowLinkField).value(3), "City");
        records.SetText(2, 0, "Notes");
        records.SetText(2, 1, "SELECT");
        records.SetText(2, 8, "City");
        // The first record is removed through the pop-up menu.
        form.SetCurrentRecord(0);
        form.RemoveCurrentAction()->trigger();
        // Removing blanks the record but does not close the gap; otherwise ShipRegion would have
        // moved up to index 0.
        EXPECT_EQ(records.Records()[0], ChildFieldRecord());
        return int(QDialog::Accepted);
    };
    // The dialog is opened and finished inside this call, so the fields can be checked right after
    // it.
    m_panel.dxBarBtnLookupAdvanced()->trigger();
    EXPECT_EQ(m_panel.ChildFieldForm(), nullptr);
    m_panel.dxBarBtnRemoveChildFieldClick(); // no dialog: nothing

    // The removed child loses its link to the parent.
    EXPECT_EQ(city->FldParentFld2(), "");
    // Parent field and filter field of a slot belong together, so both are cleared.
    EXPECT_EQ(city->FldFilterFld2(), "");
    // The new child takes the first empty slot.
    const BVPFieldPtr region = Field("orders", "ShipRegion");
    EXPECT_EQ(region->FldEditTag(), "RADIO");
    EXPECT_EQ(region->FldLinkTableName(), "customers");
    EXPECT_EQ(region->FldLinkDispFld1(), "City");
    // The parent is the field for which the dialog was opened; it is not among the texts entered
    // above.
    EXPECT_EQ(region->FldParentFld1(), "CustomerID");
    EXPECT_EQ(region->FldFilterFld1(), "City");
    EXPECT_TRUE(region->FldDependentLookup());
    // All slots taken: no link, the rest written.
    EXPECT_EQ(notes->FldEditTag(), "SELECT");
    EXPECT_EQ(ParentSlotOf(*notes, "CustomerID"), 0);
    EXPECT_EQ(notes->FldFilterFld1(), "");
    // The field grid shows the new edit tags.
    EXPECT_EQ(grid.topLevelItem(4)->text(columns.Column("TagColumn")), "RADIO");

    // Clearing everything and cancelling changes nothing.
    m_runner = [](QDialog& dialog) {
        auto& form = static_cast<TfrmChildField&>(dialog);
        // The records are built afresh from the fields on opening. ShipCity has lost its link, so
        // ShipRegion now comes first.
        EXPECT_EQ(form.tblChildField()->Records()[0].field, "ShipRegion");
        form.RemoveAllAction()->trigger();
        EXPECT_EQ(form.tblChildField()->Records()[0], ChildFieldRecord());
        return int(QDialog::Rejected);
    };
    m_panel.dxBarBtnLookupAdvanced()->trigger();
    EXPECT_EQ(region->FldParentFld1(), "CustomerID");
}

TEST(LookupRules, ChildSlotsAndTypes)
{
    // No database connection is made: the slot rules work on the field's properties alone.
    BVP engine;
    engine.NewProject("p");
    const BVPFieldPtr f =
        engine.Project()->Database()->Tables()->Add("t", "TABLE")->Fields()->Add("f");
    // Slot 1 stays empty on purpose. Assigning to A again must reuse slot 2; taking the first
    // empty slot instead would list A twice.
    f->SetFldParentFld2("A");
    f->SetFldFilterFld2("x");
    EXPECT_EQ(ParentSlotOf(*f, "A"), 2);
    EXPECT_EQ(ChildFilterField(*f, "A"), "x");
    EXPECT_TRUE(AssignChildFilter(*f, "A", "y")); // its own slot
    EXPECT_EQ(f->FldFilterFld2(), "y");
    EXPECT_TRUE(AssignChildFilter(*f, "B", "z")); // the first empty slot
    EXPECT_EQ(f->FldParentFld1(), "B");
    EXPECT_EQ(f->FldFilterFld1(), "z");
    RemoveChildLink(*f, "A");
    EXPECT_EQ(f->FldParentFld2(), "");
    EXPECT_EQ(f->FldFilterFld2(), "");

    // Text with text, number with number, or the same code.
    EXPECT_TRUE(LinkTypesMatch(202, 129));
    EXPECT_TRUE(LinkTypesMatch(3, 131));
    // Equal codes match whatever they are. 7 with 135 and 11 with 3 share neither a code nor a
    // group, so they are refused.
    EXPECT_TRUE(LinkTypesMatch(7, 7));
    EXPECT_FALSE(LinkTypesMatch(3, 202));
    EXPECT_FALSE(LinkTypesMatch(7, 135));
    EXPECT_FALSE(LinkTypesMatch(11, 3));
}

// Follows auto-fill pairs from the stored strings into the dialog and back, including a stored
// source that is no longer offered.
TEST_F(LookupTablePanelTest, AutoFillPairsThroughTheirDialog)
{
    const BVPFieldPtr field = CustomerLookup();
    // Targets and sources are two strings split at "||" and paired by position: ShipCity with
    // City, Notes with Photo, ShipRegion with Tags.
    field->SetFldAutoFillTargetFields("ShipCity||Notes||ShipRegion");
    field->SetFldAutoFillSourceFields("City||Photo||Tags");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    // Makes an unrelated table current, so the check after the dialog can show that the panel
    // leaves that selection as it found it.
    m_engine->Project()->Database()->Tables()->Select("employees");
    PropertyGridRow* row = Row("vgrAutoFill");
    ASSERT_EQ(row->ButtonCount(), 1);

    QStringList targets, presets, sources;
    QString targetCaption, sourceCaption, title;
    m_runner = [&](QDialog& dialog) {
        auto& form = static_cast<TfrmAutoFill&>(dialog);
        title = form.windowTitle();
        targetCaption = form.tlAutoFill()->headerItem()->text(TfrmAutoFill::colTarget);
        sourceCaption = form.tlAutoFill()->headerItem()->text(TfrmAutoFill::colSource);
        sources = form.PickItems();
        for (const AutoFillPair& pair : form.Rows()) {
            targets << pair.target;
            presets << pair.source;
        }
        // ShipRegion is filled from the company name; ShipCity loses its source.
        std::vector<AutoFillPair> rows = form.Rows();
        // One source is replaced, one removed and one added, so storing has to cope with each kind
        // of change. Notes keeps its empty source.
        for (AutoFillPair& pair : rows) {
            if (pair.target == "ShipRegion")
                pair.source = "CompanyName";
            if (pair.target == "ShipCity")
                pair.source.clear();
            if (pair.target == "EmployeeID")
                pair.source = "CustomerID";
        }
        // Rows was copied into a local vector, so the edits reach the form only through this call.
        form.SetRows(rows);
        return int(QDialog::Accepted);
    };
    row->ClickButton(0);
    EXPECT_EQ(title, "Select Fields to Auto-Fill");
    EXPECT_EQ(targetCaption, "Target Field (Table - orders)");
    EXPECT_EQ(sourceCaption, "Source Field (Lookup Table - customers)");
    // The lookup table's value fields, the binary one left out, after an empty entry.
    EXPECT_EQ(sources, QStringList({"", "CustomerID", "CompanyName", "City", "Tags"}));
    // The table's updatable value fields but the lookup field itself.
    EXPECT_FALSE(targets.contains("CustomerID"));
    for (const char* name : {"EmployeeID", "ShipCity", "ShipRegion", "Notes"})
        EXPECT_TRUE(targets.contains(name)) << name;
    // A stored source that can no longer fill is not shown.
    EXPECT_EQ(presets.at(targets.indexOf("ShipCity")), "City");
    // Photo is a BLOB and not in the pick list, so the row for Notes starts empty although a
    // source is stored.
    EXPECT_EQ(presets.at(targets.indexOf("Notes")), "");
    EXPECT_EQ(presets.at(targets.indexOf("ShipRegion")), "Tags");
    // Only the rows with both names are stored, in row order.
    EXPECT_EQ(field->FldAutoFillTargetFields(), "EmployeeID||ShipRegion");
    // ShipCity and Notes have no source and drop out of both strings, which keeps the remaining
    // names in step: EmployeeID with CustomerID, ShipRegion with CompanyName.
    EXPECT_EQ(field->FldAutoFillSourceFields(), "CustomerID||CompanyName");
    EXPECT_EQ(m_engine->Project()->Database()->Tables()->CurrentName(), "employees");

    // Cancel changes nothing.
    m_runner = [](QDialog& dialog) {
        // Empty rows would clear both lists if they were read after a cancel.
        static_cast<TfrmAutoFill&>(dialog).SetRows({});
        return int(QDialog::Rejected);
    };
    row->ClickButton(0);
    EXPECT_EQ(field->FldAutoFillTargetFields(), "EmployeeID||ShipRegion");
}

TEST_F(LookupTablePanelTest, AutoFillNeedsALookupThatPicksOneRecord)
{
    const BVPFieldPtr field = CustomerLookup();
    // The three settings that decide whether a lookup picks a single record, and whether the
    // dialog may then open. TEXT needs forced selection, and SELECT must not allow several values.
    struct Case {
        const char* tag;
        bool multiple;
        bool force;
        bool allowed;
    };
    // CustomerID is a text field: as a CHECKBOX it would pick several records.
    const Case cases[] = {
        {"SELECT", false, false, true}, {"SELECT", true, false, false},
        {"RADIO", false, false, true},  {"TEXT", false, true, true},
        {"TEXT", false, false, false},  {"CHECKBOX", false, false, false},
    };
    for (const Case& c : cases) {
        // The cases share one field, so each round sets the three properties anew and nothing
        // carries over from the round before.
        field->SetFldEditTag(c.tag);
        field->SetFldSelectMulti(c.multiple);
        field->SetFldForceSelection(c.force);
        m_panel.RefreshLookupPanel(Table("orders"), field);
        bool opened = false;
        m_runner = [&](QDialog&) {
            opened = true;
            return int(QDialog::Rejected);
        };
        m_boxes.clear();
        Row("vgrAutoFill")->ClickButton(0);
        // Either the dialog opens or a message appears. The two checks together rule out both
        // happening and neither happening.
        EXPECT_EQ(opened, c.allowed) << c.tag;
        EXPECT_EQ(m_boxes.texts().isEmpty(), c.allowed) << c.tag;
    }
    // Each round clears the recorder first, so this text belongs to the last case, CHECKBOX on a
    // text field.
    EXPECT_EQ(m_boxes.texts(), QStringList({AutoFillSetupErrorText()}));
    // Without display field #1 there is nothing to pick from.
    field->SetFldEditTag("SELECT");
    // The edit tag is back to SELECT, which leaves the missing display field as the reason for the
    // refusal.
    field->SetFldLinkDispFld1("");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    m_boxes.clear();
    Row("vgrAutoFill")->ClickButton(0);
    EXPECT_EQ(m_boxes.count(), 1);
    // A number field as check boxes picks one record.
    const BVPFieldPtr employee = Field("orders", "EmployeeID");
    // EmployeeID is an integer, unlike CustomerID, so the same tag that was refused above is
    // accepted here. The rule is asked directly, without the panel.
    employee->SetFldEditTag("CHECKBOX");
    employee->SetFldLookupType("Table");
    employee->SetFldLinkTableName("employees");
    employee->SetFldLinkFld("EmployeeID");
    employee->SetFldLinkDispFld1("LastName");
    EXPECT_TRUE(CanAutoFill(*employee));
}

// Checks the two conversions behind the dialog on plain lists: stored strings to rows, and rows to
// stored strings.
TEST(AutoFillRules, RowsFromTheStoredListsAndBack)
{
    const QStringList targets{"A", "", "B", "C"};
    const QStringList sources{"s1", "s2"};
    const std::vector<AutoFillPair> rows = AutoFillRows(targets, sources, "C||A||X", "s2||gone");
    // Rows follow the target list, not the stored order, and the empty target name gives none, so
    // four names make three rows. The stored pairs are C with s2 and A with gone; X has no source
    // and is not a target, so it vanishes.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (AutoFillPair{"A", ""})); // its stored source is no longer offered
    EXPECT_EQ(rows[1], (AutoFillPair{"B", ""}));
    EXPECT_EQ(rows[2], (AutoFillPair{"C", "s2"}));
    // More targets than sources stored: the extra targets have none.
    EXPECT_EQ(AutoFillRows({"A", "B"}, sources, "A||B", "s1")[1], (AutoFillPair{"B", ""}));
    // With nothing stored, each target still gets its row, with an empty source.
    EXPECT_TRUE(AutoFillRows({"A"}, sources, "", "")[0].source.isEmpty());
    // B has no source, so it is left out of both strings and the positions still match.
    EXPECT_EQ(JoinAutoFill({{"A", "s1"}, {"B", ""}, {"C", "s2"}}),
              std::make_pair(QString("A||C"), QString("s1||s2")));
    EXPECT_EQ(JoinAutoFill({{"A", ""}}), std::make_pair(QString(), QString()));
}

} // namespace

// The button on the row lets the user choose which fields of the lookup table can be added. It
// needs the checkList callback, which the fixture does not supply.
TEST_F(LookupTablePanelTest, AllowAddButtonPicksTheFieldsToAdd)
{
    const BVPFieldPtr field = CustomerLookup();
    PropertyGridRow* row = Row("vgrAllowAdd");
    ASSERT_EQ(row->ButtonCount(), 1);
    EXPECT_FALSE(row->IsButtonEnabled(0)); // no check-list dialog yet

    QString caption;
    std::vector<CheckListEntry> offered;
    // No value stands for Cancel. Otherwise the list holds one tick per offered entry, in the same
    // order.
    std::optional<QList<bool>> answer;
    LookupPanelContext c = m_context;
    // Captures by reference, so an answer assigned later in the test is what the next click
    // receives.
    c.checkList = [&](const QString& title, const std::vector<CheckListEntry>& items) {
        caption = title;
        offered = items;
        return answer;
    };
    // The new context enables the button on the row already held, without a refresh.
    m_panel.SetContext(c);
    ASSERT_TRUE(row->IsButtonEnabled(0));

    // Without the lookup set up there is nothing to choose from.
    field->SetFldLinkDispFld1("");
    m_panel.RefreshLookupPanel(Table("orders"), field);
    row->ClickButton(0);
    EXPECT_EQ(m_boxes.texts(), QStringList({"Please setup lookup table for current field first."}));
    // An empty caption shows that the check list was never opened.
    EXPECT_TRUE(caption.isEmpty());

    // Display and filter fields are ticked whatever their own flag; a field the site cannot
    // write is greyed and unticked even when its flag is on.
    field->SetFldLinkDispFld1("CompanyName");
    field->SetFldFilterFld2("City");
    Field("customers", "CustomerID")->SetFldAttributes(0x4);
    Field("customers", "CompanyName")->SetFldAttributes(0x8);
    Field("customers", "City")->SetFldAttributes(0x4);
    Field("customers", "Photo")->SetFldAttributes(0x0);
    Field("customers", "Photo")->SetFldAddOption(true);
    Field("customers", "Tags")->SetFldAttributes(0x4);
    Field("customers", "Tags")->SetFldAddOption(true);
    m_panel.RefreshLookupPanel(Table("orders"), field);
    // Selects another table so that the later check can show the current one is unchanged by the
    // button.
    Tables()->Select("employees");
    m_boxes.clear();
    // One answer each for CustomerID, CompanyName, City, Photo and Tags. Photo is ticked although
    // greyed, so writing back has to refuse it itself; CompanyName is unticked although it is a
    // display field.
    answer = QList<bool>{true, false, true, true, false};
    row->ClickButton(0);
    EXPECT_EQ(caption, "Select Fields to Add");
    // Unlike the link lists, this one includes the BLOB column. The size is asserted because the
    // loop below indexes a table of five.
    ASSERT_EQ(offered.size(), 5u);
    struct Expected {
        const char* name;
        bool checked;
        bool enabled;
    };
    // CustomerID is neither a display nor a filter field and has no flag, so it starts unticked.
    // Tags is ticked by its own flag alone, while Photo's flag is overruled because the field
    // cannot be written.
    const Expected expected[] = {{"CustomerID", false, true},
                                 {"CompanyName", true, true},
                                 {"City", true, true},
                                 {"Photo", false, false},
                                 {"Tags", true, true}};
    for (size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(offered[i].caption, expected[i].name);
        EXPECT_EQ(offered[i].checked, expected[i].checked) << expected[i].name;
        EXPECT_EQ(offered[i].enabled, expected[i].enabled) << expected[i].name;
    }
    // The ticks are written to every field; the greyed one ends unticked.
    const std::pair<const char*, bool> written[] = {{"CustomerID", true},
                                                    {"CompanyName", false},
                                                    {"City", true},
                                                    {"Photo", false},
                                                    {"Tags", false}};
    for (const auto& [name, flag] : written)
        EXPECT_EQ(Field("customers", name)->FldAddOption(), flag) << name;
    EXPECT_EQ(Tables()->CurrentName(), "employees");
    EXPECT_TRUE(m_boxes.texts().isEmpty());

    // Cancel changes nothing.
    answer.reset();
    // The flags must stay as the accepted round left them: CustomerID on and Tags off.
    row->ClickButton(0);
    EXPECT_TRUE(Field("customers", "CustomerID")->FldAddOption());
    EXPECT_FALSE(Field("customers", "Tags")->FldAddOption());
}
