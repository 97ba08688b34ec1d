/*
 * Shows one table's settings in a property grid and stores each edit at once in the table or
 * project. A static list defines the rows, and a row whose name starts with vgrTbl is tied by that
 * name to a table property, while the other rows have code of their own. ShowTableSettings copies
 * the current table into the grid, and vgTableEditValueChanged carries user edits the other way.
 * Both ask the context callbacks for the table and project afresh, and m_filling keeps a fill from
 * being taken for an edit. Below the grid sits an area for the relationships panel, and the page
 * also builds the ordered relationship view and its two move buttons.
 */
#include "configuration/TableSettingsPage.h"

#include "configuration/RelationshipOrder.h"

#include "configuration/MultiPageDialog.h"
#include "configuration/SettingDialog.h"
#include "configuration/TableOptionsPanel.h"
#include "configuration/TableRules.h"
#include "configuration/TablesPage.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/LayoutStore.h"
#include "platform/gui/PropertyGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

using platform::PropertyGrid;
using platform::PropertyGridRow;
using platform::PropertyKind;

QStringList ReturnPageChoices()
{
    // Sorting puts Add Page first and View Page last, whatever order the literals stand in.
    QStringList choices{"List Page", "View Page", "Add Page", "Delete Page", "Edit Page"};
    choices.sort();
    return choices;
}

namespace
{

// One entry of the static row list. A category entry leaves name null and an ordinary entry leaves
// category null; BuildRows tells them apart by that alone.
struct RowDef {
    const char* category; // non-null: a category row (name, caption)
    const char* name;
    PropertyKind kind;
    const char* caption;
    // May be null, in which case BuildRows sets no hint.
    const char* hint;
    // Number of buttons on the row. vgTableButtonClick gets their index counted from 0, so the 2
    // of vgrMultiPageLabels gives indexes 0 and 1.
    int buttons;
};

using K = PropertyKind;
// Order matters: a row joins the nearest category entry above it, so the list must begin with a
// category. The names are keys as well as object names: renaming a vgrTbl row changes which table
// property it reads and writes, and other names are matched literally in the methods below.
constexpr RowDef Rows[] = {
    {"vgrTableGeneral", nullptr, K::Category, "General", nullptr, 0},
    {nullptr, "vgrTableName", K::ReadOnlyText, "Name", nullptr, 0},
    {nullptr, "vgrTblGen", K::Check, "Generate", nullptr, 0},
    {nullptr, "vgrTblCaption", K::ButtonText, "Caption", nullptr, 1},
    {nullptr, "vgrTblFilter", K::ButtonText, "Filter", nullptr, 1},
    {nullptr, "vgrTableSort", K::ButtonText, "Sort", nullptr, 1},
    {nullptr, "vgrOutputFolder", K::Text, "Output folder", nullptr, 0},
    {nullptr, "vgrIncludeFiles", K::Check, "Include common files", nullptr, 0},
    {nullptr, "vgrTblDefault", K::Check, "Default", nullptr, 0},
    {"vgrTableList", nullptr, K::Category, "List Page", nullptr, 0},
    {nullptr, "vgrTblInlineAdd", K::Check, "Inline Add", nullptr, 0},
    {nullptr, "vgrTblInlineCopy", K::Check, "Inline Copy", nullptr, 0},
    {nullptr, "vgrTblInlineEdit", K::Check, "Inline Edit", nullptr, 0},
    {nullptr, "vgrTblGridAdd", K::Check, "Grid Add", nullptr, 0},
    {nullptr, "vgrTblGridEdit", K::Check, "Grid Edit", nullptr, 0},
    {nullptr, "vgrTblDetailAdd", K::Check, "Master/Detail Add (as Detail)",
     "Enable Grid Add in Master/Detail Add (as the detail table)", 0},
    {nullptr, "vgrTblDetailEdit", K::Check, "Master/Detail Edit (as Detail)",
     "Enable Grid Edit in Master/Detail Edit (as the detail table)", 0},
    {nullptr, "vgrTblDetailView", K::Check, "Master/Detail View (as Detail)", nullptr, 0},
    {nullptr, "vgrTblShowMultipleDetails", K::Check, "Multiple detail tables", nullptr, 0},
    {nullptr, "vgrTblDetailShowCount", K::Check, "Detail record count", nullptr, 0},
    {nullptr, "vgrTblShowBlankListPage", K::Check, "Requires search criteria", nullptr, 0},
    {nullptr, "vgrTblDisplayRowCount", K::Check, "Sequence number", nullptr, 0},
    {"vgrTableSearch", nullptr, K::Category, "Search", nullptr, 0},
    {nullptr, "vgrTblBasicSearch", K::Check, "Quick", nullptr, 0},
    {nullptr, "vgrTblBasicSearchDefault", K::Text, "Default value (Quick)",
     "Default value (for Quick Search)", 0},
    {nullptr, "vgrBasicSearchType", K::FixedList, "Default search type (Quick)",
     "Default search type (for Quick Search)", 0},
    {nullptr, "vgrTblExtendedBasicSearch", K::Check, "Extended", nullptr, 0},
    {nullptr, "vgrTblExtSearchFldPerRow", K::Spin, "Fields per row (Extended)",
     "Fields per row (for Extended Search)", 0},
    {nullptr, "vgrTblSearch", K::Check, "Advanced", nullptr, 0},
    {nullptr, "vgrTblModalSearch", K::Check, "Modal dialog (Advanced) ", nullptr, 0},
    {nullptr, "vgrTblSearchHighlight", K::Check, "Highlight", nullptr, 0},
    {"vgrTableView", nullptr, K::Category, "View Page", nullptr, 0},
    {nullptr, "vgrTblView", K::Check, "View", nullptr, 0},
    {nullptr, "vgrTblModalView", K::Check, "Modal dialog", nullptr, 0},
    {"vgrTableAdd", nullptr, K::Category, "Add Page", nullptr, 0},
    {nullptr, "vgrTblAdd", K::Check, "Add", nullptr, 0},
    {nullptr, "vgrTblCopy", K::Check, "Copy", nullptr, 0},
    {nullptr, "vgrTblAddCaptcha", K::Check, "CAPTCHA", nullptr, 0},
    {nullptr, "vgrTblAddConfirm", K::Check, "Confirm", nullptr, 0},
    {nullptr, "vgrTblModalAdd", K::Check, "Modal dialog", nullptr, 0},
    {"vgrTableDelete", nullptr, K::Category, "Delete Page", nullptr, 0},
    {nullptr, "vgrTblDelete", K::Check, "Delete", nullptr, 0},
    {nullptr, "vgrTblInlineDelete", K::Check, "Inline delete (Modal dialog)", nullptr, 0},
    {"vgrTableEdit", nullptr, K::Category, "Edit Page", nullptr, 0},
    {nullptr, "vgrTblEdit", K::Check, "Edit", nullptr, 0},
    {nullptr, "vgrTblEditCaptcha", K::Check, "CAPTCHA", nullptr, 0},
    {nullptr, "vgrTblEditConfirm", K::Check, "Confirm", nullptr, 0},
    {nullptr, "vgrTblCheckConcurrentUpdate", K::Check, "Check conflicts", nullptr, 0},
    {nullptr, "vgrTblModalEdit", K::Check, "Modal dialog", nullptr, 0},
    {"vgrTableMultiUpdate", nullptr, K::Category, "Multi-Update Page", nullptr, 0},
    {nullptr, "vgrTblMultiUpdate", K::Check, "Multi-Update", nullptr, 0},
    {nullptr, "vgrTblMultiUpdateConfirm", K::Check, "Confirm", nullptr, 0},
    {nullptr, "vgrTblModalUpdate", K::Check, "Modal dialog", nullptr, 0},
    {"vgrAuditTrail", nullptr, K::Category, "Audit Trail", nullptr, 0},
    {nullptr, "vgrTblAuditTrail", K::Check, "Audit Trail", nullptr, 0},
    {"vgrEmailNotify", nullptr, K::Category, "Email Notification", nullptr, 0},
    {nullptr, "vgrTblSendMailOnAdd", K::Check, "On Add", nullptr, 0},
    {nullptr, "vgrTblSendMailOnEdit", K::Check, "On Edit", nullptr, 0},
    {nullptr, "vgrTblSendMailOnDelete", K::Check, "On Delete", nullptr, 0},
    {"vgrMultiPage", nullptr, K::Category, "Multi-Page", nullptr, 0},
    {nullptr, "vgrTblMultiPageType", K::FixedList, "Multi-Page Type", nullptr, 0},
    {nullptr, "vgrMultiPageLabels", K::ButtonText, "Page labels", nullptr, 2},
    {nullptr, "vgrTblMultiPageAdd", K::Check, "Add page", nullptr, 0},
    {nullptr, "vgrTblMultiPageEdit", K::Check, "Edit page", nullptr, 0},
    {nullptr, "vgrTblMultiPageView", K::Check, "View page", nullptr, 0},
    {nullptr, "vgrRegisterMultiPage", K::Check, "Registration page", nullptr, 0},
    {nullptr, "vgrTblMultiPageSearch", K::Check, "Search page", nullptr, 0},
    {"vgrReturnPages", nullptr, K::Category, "Return Pages", nullptr, 0},
    {nullptr, "vgrReturnOnAdd", K::EditableList, "After add", nullptr, 0},
    {nullptr, "vgrReturnOnEdit", K::EditableList, "After edit", nullptr, 0},
    {nullptr, "vgrReturnOnRegister", K::EditableList, "After registration", nullptr, 0},
};

// Tells whether a row is filled and stored generically through GetProperty and SetProperty. The
// prefix must match in full and in case: vgrTblFilter is bound, but vgrTableSort and
// vgrReturnOnAdd are not and need explicit code.
bool IsBoundRow(const QString& name)
{
    return name.startsWith(QLatin1String("vgrTbl"));
}

} // namespace

// Builds the rows first, then connects the grid, then sets up the relationship view and the
// layout. The page starts with its grid disabled and stays so until ShowTableSettings finds a
// current table.
TableSettingsPage::TableSettingsPage(QWidget* parent)
    : QWidget(parent), m_splitPanel(new QSplitter(Qt::Vertical)), m_vgTable(new PropertyGrid),
      m_relationshipArea(new QWidget),
      m_relationshipOrder(new RelationshipOrder(&m_relationships, this)),
      m_dgRelationship(new QTableView), m_relUp(new QToolButton), m_relDown(new QToolButton)
{
    setObjectName("TabTable");
    m_vgTable->setObjectName("vgTable");
    BuildRows();
    // Must follow BuildRows, because it looks up the three return-page rows by name.
    LoadReturnPages(ReturnPageChoices());
    // The slot answers through the reference allow, so it has to run directly, before the signal
    // returns to the grid.
    connect(m_vgTable, &PropertyGrid::Editing, this,
            [this](PropertyGridRow* row, bool& allow) { vgTableEditing(row, allow); });
    connect(m_vgTable, &PropertyGrid::ValueChanged, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgTableEditValueChanged(row); }));
    // The edit of the quick search's default ended: the value must be a script expression, as
    // the table grid's column says.
    connect(m_vgTable, &PropertyGrid::EditEnded, this,
            platform::Guarded<PropertyGridRow*>([this](PropertyGridRow* row) {
                // The hint is meant for the user's own edits: an editor closing while
                // ShowTableSettings fills the rows, or with no table current, is ignored.
                if (row->objectName() == QLatin1String("vgrTblBasicSearchDefault") && !m_filling &&
                    CurrentTable() && m_context.showExpressionHint)
                    m_context.showExpressionHint(row->Text(), 43);
            }));
    connect(m_vgTable, &PropertyGrid::Validate, this,
            [this](PropertyGridRow* row, const QString& text, bool& accept) {
                vgTableValidate(row, text, accept);
            });
    connect(m_vgTable, &PropertyGrid::ButtonClicked, this,
            platform::Guarded<PropertyGridRow*, int>(
                [this](PropertyGridRow* row, int index) { vgTableButtonClick(row, index); }));

    m_dgRelationship->setObjectName("dgRelationship");
    // Set before the selection model is connected below, since setModel gives the view a new
    // selection model and a connection to the earlier one would go quiet.
    m_dgRelationship->setModel(m_relationshipOrder);
    m_dgRelationship->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dgRelationship->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dgRelationship->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dgRelationship->setWordWrap(true);
    m_dgRelationship->verticalHeader()->hide();
    m_dgRelationship->horizontalHeader()->setSectionsClickable(false);
    m_dgRelationship->horizontalHeader()->setStretchLastSection(true);
    // These columns stay in the model and are only hidden from the view. MasterTable must remain
    // visible, as MoveFocusedRelationship puts the focus there.
    for (int column : {int(RelationshipTable::Id), int(RelationshipTable::Seq),
                       int(RelationshipTable::MasterFields), int(RelationshipTable::DetailFields)})
        m_dgRelationship->setColumnHidden(column, true);
    // The two moves work on the focused row; the Master/Detail panel shows them.
    for (auto [button, name, text] : {std::tuple{m_relUp, "dxBarBtnRelUp", "Move up"},
                                      std::tuple{m_relDown, "dxBarBtnRelDown", "Move down"}}) {
        button->setObjectName(name);
        button->setText(tr(text));
        button->setAutoRaise(true);
        // Nothing is focused yet; UpdateRelationshipButtons enables the buttons once a move is
        // possible.
        button->setEnabled(false);
    }
    connect(m_relUp, &QToolButton::clicked, this,
            platform::Guarded<>([this] { dxBarBtnRelUpClick(); }));
    connect(m_relDown, &QToolButton::clicked, this,
            platform::Guarded<>([this] { dxBarBtnRelDownClick(); }));
    connect(m_dgRelationship->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateRelationshipButtons(); });
    // The row count matters as much as the focus: with row 1 of two rows focused, Move down is
    // off, and a third row must turn it on although the current row has not changed.
    const auto update = [this] { UpdateRelationshipButtons(); };
    connect(m_relationshipOrder, &QAbstractItemModel::modelReset, this, update);
    connect(m_relationshipOrder, &QAbstractItemModel::layoutChanged, this, update);
    connect(m_relationshipOrder, &QAbstractItemModel::rowsInserted, this, update);
    connect(m_relationshipOrder, &QAbstractItemModel::rowsRemoved, this, update);

    m_relationshipArea->setObjectName("RelationshipArea");
    auto* relationshipLayout = new QVBoxLayout(m_relationshipArea);
    relationshipLayout->setContentsMargins(0, 0, 0, 0);
    m_splitPanel->setObjectName("SplitPanel");
    m_splitPanel->addWidget(m_vgTable);
    m_splitPanel->addWidget(m_relationshipArea);
    // The grid takes four parts of any extra height and the relationship area one.
    m_splitPanel->setStretchFactor(0, 4);
    m_splitPanel->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitPanel);
    SetGridEnabled(m_vgTable, false);
}

// Turns the static list into grid rows, then applies the ranges, items and flags that the list has
// no field for. The constructor calls it once, and the other methods rely on the rows it makes.
void TableSettingsPage::BuildRows()
{
    PropertyGridRow* category = nullptr;
    for (const RowDef& def : Rows) {
        if (def.category) {
            // Remembered as the parent of the rows that follow, until the next category entry
            // replaces it.
            category = m_vgTable->AddCategory(def.category, tr(def.caption));
            continue;
        }
        PropertyGridRow* row =
            m_vgTable->AddRow(category, def.name, def.kind, tr(def.caption), def.buttons);
        if (def.hint)
            row->SetHint(tr(def.hint));
    }
    Row("vgrTblExtSearchFldPerRow")->SetRange(1, 999);
    // Tag 1 marks the row whose rejected text vgTableValidate reports to the user.
    Row("vgrTblExtSearchFldPerRow")->SetTag(1);
    Row("vgrBasicSearchType")->SetItems({"Any word", "All words", "Exact match"});
    Row("vgrTblMultiPageType")->SetItems({"Tabs", "Pills", "Accordion"});
    // An empty type follows the project's Multi-Page type; Del empties a type once chosen.
    Row("vgrTblMultiPageType")->SetClearOnDelete(true);
    Row("vgrTblMultiPageType")->SetHint(tr("Empty (Del) follows the project's Multi-Page type"));
    // Read-only text: the sort and the page labels change through the rows' buttons, and
    // vgTableEditValueChanged has no branch that would store typed text for them.
    Row("vgrTableSort")->SetReadOnly(true);
    Row("vgrMultiPageLabels")->SetReadOnly(true);
}

// Looks a row up by its object name. Callers in this class use the result without a null check, so
// a name passed here must exist in the static list.
PropertyGridRow* TableSettingsPage::Row(const QString& name) const
{
    return m_vgTable->Row(name);
}

// Hands the registry a pair of callbacks that restore and save the splitter position. Both use the
// same key, which must stay equal for a saved layout to be found again, and both capture this
// page, so it must still exist when they run.
void TableSettingsPage::RegisterCommands(platform::CommandRegistry& registry)
{
    registry.AddLayout(
        [this](const platform::SettingsStore& store) {
            platform::RestoreSplitterLayout(store, QStringLiteral("SplitPanel"), m_splitPanel);
        },
        [this](platform::SettingsStore& store) {
            platform::SaveSplitterLayout(store, QStringLiteral("SplitPanel"), m_splitPanel);
        });
}

// Links both ways: this page refreshes the panel from ShowTableSettings, and the panel can ask for
// a full refresh through its callback. Null detaches the panel from this page.
void TableSettingsPage::SetTableOptionsPanel(TableOptionsPanel* panel)
{
    m_tableOptions = panel;
    if (panel)
        panel->showTableSettings = [this] { ShowTableSettings(); };
}

// Takes over the panel: the previous one is deleted and the new one becomes a child of the
// relationship area. Null just removes the old one.
void TableSettingsPage::SetRelationshipsPanel(QWidget* panel)
{
    // Without this check, setting the same panel again would delete it and then add the dangling
    // pointer to the layout.
    if (m_relationshipsPanel == panel)
        return;
    delete m_relationshipsPanel;
    m_relationshipsPanel = panel;
    if (panel)
        m_relationshipArea->layout()->addWidget(panel);
}

// Brings the panel back after it has been shown under another parent; adding it to the layout
// makes the area its parent again. Does nothing when there is no panel or it is already in place.
void TableSettingsPage::RestoreRelationshipsPanel()
{
    if (m_relationshipsPanel && m_relationshipsPanel->parentWidget() != m_relationshipArea)
        m_relationshipArea->layout()->addWidget(m_relationshipsPanel);
}

void TableSettingsPage::LoadReturnPages(const QStringList& choices)
{
    for (const char* name : {"vgrReturnOnAdd", "vgrReturnOnEdit", "vgrReturnOnRegister"})
        Row(name)->SetItems(choices);
}

// Null when no engine callback is set, when it returns no engine, or when the engine has no
// project, so callers must check the result.
BVPProjectPtr TableSettingsPage::Project() const
{
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

// Asked anew on each call, so an edit goes to the table that is current at that moment. Null when
// nothing is selected or no callback is set.
BVPTablePtr TableSettingsPage::CurrentTable() const
{
    return m_context.currentTable ? m_context.currentTable() : nullptr;
}

// Greys the grid as well as disabling it, so that an inactive grid is recognisable by its
// background. A null grid is accepted.
void TableSettingsPage::SetGridEnabled(PropertyGrid* grid, bool enabled)
{
    if (!grid)
        return;
    QPalette palette = grid->palette();
    if (enabled) {
        // A default-built palette carries no colours of its own, so setting it drops the grey
        // overrides and the widget inherits its colours again.
        palette = QPalette();
    } else {
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        palette.setColor(QPalette::Text, palette.color(QPalette::Dark));
    }
    grid->setPalette(palette);
    grid->setEnabled(enabled);
}

// Refreshes the whole page from the current table. Visibility of the registration rows and the
// enabled states are settled before the early return, so that losing the table still greys the
// grids; values are filled only when both table and project exist.
void TableSettingsPage::ShowTableSettings()
{
    const BVPTablePtr table = CurrentTable();
    const BVPProjectPtr project = Project();
    const bool customFile = table && table->TblCustomType() == QLatin1String("custom");
    // The registration rows belong to the table that the project names as its security table. The
    // empty check keeps a project without one from matching a table with an empty name.
    const bool securityTable = table && project && !project->SecurityTable().isEmpty() &&
                               project->SecurityTable() == table->TblName();
    Row("vgrRegisterMultiPage")->SetVisible(securityTable);
    Row("vgrReturnOnRegister")->SetVisible(securityTable);
    // A custom file keeps the main grid but has its relationship area and table options disabled.
    m_relationshipArea->setEnabled(table && !customFile);
    SetGridEnabled(m_vgTable, table != nullptr);
    if (m_tableOptions)
        SetGridEnabled(m_tableOptions->vgTableOptions(), table && !customFile);
    if (!table || !project)
        return;

    // Filling writes nothing back: the grid emits only for the user's edits.
    m_filling = true;
    // Add no return between here and EndUpdate: the update would stay open, and m_filling left
    // true would make vgTableEditValueChanged discard every later edit.
    m_vgTable->BeginUpdate();
    const QString kind = table->TblType();
    const bool report = kind == QLatin1String("REPORT");
    Row("vgrTableName")->SetValue(table->TblName());
    Row("vgrTableSort")->SetValue(m_context.sortText ? m_context.sortText(*table) : QString());
    for (PropertyGridRow* row : m_vgTable->Rows()) {
        const QString name = row->objectName();
        if (row->IsCategory()) {
            // A report keeps the General category alone; other kinds show all categories.
            row->SetVisible(name == QLatin1String("vgrTableGeneral") || !report);
            continue;
        }
        // Cutting off the first three letters gives the property name: vgrTblGridAdd reads
        // TblGridAdd. A check row that receives a null value here is locked by vgTableEditing.
        if (IsBoundRow(name))
            row->SetValue(table->GetProperty(name.mid(3)));
    }
    // Single rows are adjusted after the loop: a report has no filter, custom views and custom
    // files have no sort, and only custom files show the output folder and the include option.
    Row("vgrTblFilter")->SetVisible(!report);
    Row("vgrTableSort")->SetVisible(kind != QLatin1String("CUSTOMVIEW") && !customFile);
    Row("vgrOutputFolder")->SetVisible(customFile);
    Row("vgrIncludeFiles")->SetVisible(customFile);
    Row("vgrOutputFolder")->SetValue(table->TblOutputFolder());
    Row("vgrIncludeFiles")->SetValue(table->TblIncludeFiles());
    ShowMultiPageLabels();
    // The stored page type is shown as a caption; vgTableEditValueChanged converts it back with
    // CaptionToPageType.
    Row("vgrReturnOnAdd")->SetValue(PageTypeToCaption(table->TblReturnOnAdd()));
    Row("vgrReturnOnEdit")->SetValue(PageTypeToCaption(table->TblReturnOnEdit()));
    // This value and the registration multi-page flag come from the project, not from the table,
    // so editing them is a project-wide change.
    Row("vgrReturnOnRegister")->SetValue(PageTypeToCaption(project->ReturnPageAfterRegister()));
    Row("vgrRegisterMultiPage")->SetValue(project->RegisterMultiPage());
    Row("vgrBasicSearchType")->SetValue(BasicSearchTypeToCaption(table->TblBasicSearchType()));
    m_vgTable->EndUpdate();
    m_filling = false;
    if (m_tableOptions)
        m_tableOptions->ShowTableOptions();

    // Skipped for a custom file, whose relationship area was disabled above.
    if (!customFile)
        m_relationships.Fill(*project, table->TblName());
}

// Updates the Generate row when the flag was changed elsewhere. Ignored unless the named object is
// the one on show. It ends by clearing m_filling instead of restoring it, so it must not be called
// from within a fill.
void TableSettingsPage::ShowGenerate(const QString& object, bool generate)
{
    if (Row("vgrTableName")->Value().toString() != object)
        return;
    m_filling = true;
    Row("vgrTblGen")->SetValue(generate);
    m_filling = false;
}

// Derives both states from the focused position, which is -1 without focus. Of three rows, row 0
// can only move down, row 1 both ways and row 2 only up; a position past the end enables neither.
void TableSettingsPage::UpdateRelationshipButtons()
{
    const int focused = m_dgRelationship->currentIndex().row();
    const int count = m_relationshipOrder->rowCount();
    m_relUp->setEnabled(focused > 0 && focused < count);
    m_relDown->setEnabled(focused >= 0 && focused < count - 1);
}

void TableSettingsPage::dxBarBtnRelUpClick()
{
    MoveFocusedRelationship(true);
}

void TableSettingsPage::dxBarBtnRelDownClick()
{
    MoveFocusedRelationship(false);
}

// Moves the focused relationship one place by changing the stored Seq numbers, then reloads the
// list and restores the focus. Needs a project and a table.
void TableSettingsPage::MoveFocusedRelationship(bool up)
{
    const BVPProjectPtr project = Project();
    const BVPTablePtr table = CurrentTable();
    if (!project || !table)
        return;
    // The rows as shown, in Seq order.
    std::vector<RelationshipSeq> rows;
    for (int position = 0; position < m_relationshipOrder->rowCount(); ++position) {
        // The position counts rows as shown, while m_relationships has an order of its own, so
        // SourceRow must translate between them.
        const RelationshipRow& row =
            m_relationships.RowAt(m_relationshipOrder->SourceRow(position));
        rows.push_back({row.id, qint64(row.seq)});
    }
    // Equal numbers would swap to no move: the shown rows first get rising ones.
    const std::vector<RelationshipSeq> distinct = DistinctSeqs(rows);
    const std::optional<RelationshipSeqMove> move =
        MoveRelationship(distinct, m_dgRelationship->currentIndex().row(), up);
    // Leaves before anything is written, so a move that is not possible does not store the
    // renumbering either.
    if (!move)
        return;
    auto write = [&project](int id, qint64 seq) {
        if (const BVPRelationshipPtr relationship = project->Relationship(id))
            relationship->SetSeq(seq);
    };
    // Stores only numbers that changed, comparing by index, so both lists must have the same
    // order. If 1, 1, 2 became 1, 2, 3, the second and third rows would be written.
    for (size_t i = 0; i < distinct.size(); ++i) {
        if (distinct[i].seq != rows[i].seq)
            write(distinct[i].id, distinct[i].seq);
    }
    // Written after the renumbering because these two replace numbers it may just have stored; the
    // other way round the move would be undone.
    write(move->movedId, move->movedSeq);
    write(move->neighbourId, move->neighbourSeq);
    m_relationships.Fill(*project, table->TblName());
    // The moved row keeps the focus.
    const int moved = m_relationshipOrder->Position(m_relationships.FindId(move->movedId));
    if (moved >= 0)
        m_dgRelationship->setCurrentIndex(
            m_relationshipOrder->index(moved, RelationshipTable::MasterTable));
    // Called explicitly because currentChanged is not emitted when the current index stays the
    // same.
    UpdateRelationshipButtons();
}

// Shows the labels together with the page count, which is worked out from the table on each call.
// Used by the fill and again after the labels dialog.
void TableSettingsPage::ShowMultiPageLabels()
{
    const BVPTablePtr table = CurrentTable();
    if (!table)
        return;
    ContextBookmark bookmark(m_context);
    Row("vgrMultiPageLabels")
        ->SetValue(PageLabelsRowText(table->TblMultiPageLabels(), GetPageCount(*table)));
}

// Refuses to open a check row that holds a null value; rows of other kinds and check rows with a
// value keep the grid's own decision.
void TableSettingsPage::vgTableEditing(PropertyGridRow* row, bool& allow)
{
    if ((row->Kind() == PropertyKind::Check || row->Kind() == PropertyKind::Check3) &&
        row->Value().isNull())
        allow = false;
}

// Only reports; the grid has already decided and accept is left unchanged. For a refused entry abc
// the message reads 'abc' is not a valid integer value.
void TableSettingsPage::vgTableValidate(PropertyGridRow* row, const QString& text, bool& accept)
{
    if (row->Tag() == 1 && !accept)
        ShowError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Stores a user's edit where the row belongs: named rows through their own setters, vgrTbl rows by
// property name. Rows that fit neither, such as vgrTableName, leave early. The Generate and
// Default rows then update other views.
void TableSettingsPage::vgTableEditValueChanged(PropertyGridRow* row)
{
    const BVPTablePtr table = CurrentTable();
    const BVPProjectPtr project = Project();
    if (m_filling || !table || !project)
        return;
    const QString name = row->objectName();
    const QString text = row->Text();
    if (name == QLatin1String("vgrReturnOnAdd")) {
        table->SetTblReturnOnAdd(CaptionToPageType(text));
    } else if (name == QLatin1String("vgrReturnOnEdit")) {
        table->SetTblReturnOnEdit(CaptionToPageType(text));
    } else if (name == QLatin1String("vgrReturnOnRegister")) {
        project->SetReturnPageAfterRegister(CaptionToPageType(text));
    } else if (name == QLatin1String("vgrRegisterMultiPage")) {
        project->SetRegisterMultiPage(row->Value().toBool());
    } else if (name == QLatin1String("vgrBasicSearchType")) {
        // The caption must match in case as well, which holds for the fixed items offered by the
        // row.
        table->SetTblBasicSearchType(CaptionToBasicSearchType(text, Qt::CaseSensitive));
    } else if (name == QLatin1String("vgrIncludeFiles")) {
        table->SetTblIncludeFiles(row->Value().toBool());
    } else if (name == QLatin1String("vgrOutputFolder")) {
        table->SetTblOutputFolder(text);
    } else if (IsBoundRow(name)) {
        table->SetProperty(name.mid(3), row->Value());
    } else {
        return;
    }
    // Comes after the property has been stored, so a callback that reads the table sees the new
    // flag.
    if (name == QLatin1String("vgrTblGen") && m_context.updateTreeChecks)
        m_context.updateTreeChecks(table->TblName());
    // Only switching Default on affects other objects; switching it off just clears the flag here
    // and may leave no default at all.
    if (name == QLatin1String("vgrTblDefault") && row->Value().toBool()) {
        // Every other object loses its Default flag; the shown object stays the current one.
        const BVPDatabasePtr db = project->Database();
        // TableAt counts from 1, hence the inclusive end. The test of db inside the condition
        // skips the loop when the project has no database.
        for (int i = 1; db && i <= db->TableCount(); ++i) {
            const BVPTablePtr other = db->TableAt(i);
            if (other && other->TblName() != table->TblName())
                other->SetTblDefault(false);
        }
        // The tables grid holds its own cell texts, so they are brought into line with the flags.
        // Objects are the children of the top-level group rows; the groups themselves are left
        // alone.
        if (m_tables) {
            const int column = m_tables->Columns().Column("TableDefaultColumn");
            for (int g = 0; g < m_tables->TopLevelRowCount(); ++g) {
                TableGridRow* group = m_tables->TopLevelRow(g);
                for (int c = 0; c < group->childCount(); ++c) {
                    TableGridRow* object = group->child(c);
                    m_tables->SetCellText(object, column,
                                          object->Name() == table->TblName() ? "True" : "False");
                }
            }
        }
    }
}

// Sends a row button to its editor. A click does nothing when the grid, editor or callback it
// needs has not been set.
void TableSettingsPage::vgTableButtonClick(PropertyGridRow* row, int index)
{
    const QString name = row->objectName();
    if (name == QLatin1String("vgrTblFilter") && m_tables) {
        // The chosen text comes back through the callback. The captured row stays usable because
        // this page builds its rows once and does not remove them.
        m_tables->TableFilterColumnButtonClick(false,
                                               [row](const QString& text) { row->SetValue(text); });
    } else if (name == QLatin1String("vgrTableSort") && m_tables && m_tables->sortEditor) {
        m_tables->sortEditor();
    } else if (name == QLatin1String("vgrMultiPageLabels") && index == 0) {
        EditMultiPageLabels();
    } else if (name == QLatin1String("vgrMultiPageLabels") && index == 1) {
        if (m_context.showPropertyEditor)
            m_context.showPropertyEditor(15);
    } else if (name == QLatin1String("vgrTblCaption")) {
        if (m_context.showPropertyEditor)
            m_context.showPropertyEditor(1);
    }
}

// Lets the user edit one label per page and stores them joined into one text. Cancelling leaves
// the table unchanged.
void TableSettingsPage::EditMultiPageLabels()
{
    const BVPTablePtr table = CurrentTable();
    if (!table)
        return;
    TfrmMultiPage dialog(window());
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + table->TblName());
    // The lambda limits the bookmark to the count, so it has ended before the dialog opens.
    const int pages = [&] {
        ContextBookmark bookmark(m_context);
        return GetPageCount(*table);
    }();
    // Pages count from 1 and labels from 0, so page 3 takes item 2; value() yields an empty text
    // if a label is lacking.
    const QStringList labels = PageLabels(table->TblMultiPageLabels(), pages);
    for (int page = 1; page <= pages; ++page)
        dialog.AddPage(page, labels.value(page - 1));
    if (!dialog.Execute(m_context.execDialog))
        return;
    table->SetTblMultiPageLabels(JoinPageLabels(dialog.Captions()));
    ShowMultiPageLabels();
}

} // namespace brimvale::configuration
