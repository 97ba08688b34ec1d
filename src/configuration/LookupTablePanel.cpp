/*
 * Shows the lookup settings of one field in a property grid and writes each edit straight to that
 * field. RefreshLookupPanel takes the table and field and fills the rows; focusing a row loads its
 * pick list, and a changed value passes through vgLookupTableEditValueChanged, which checks and
 * stores it. Row names hold this together: MemberOf maps many of them to field properties, while
 * the remaining value rows have their own setters. SetContext supplies the callbacks the handlers
 * depend on, so it belongs before the first refresh. The dialogs behind the buttons change the
 * engine only once they are confirmed.
 */
#include "configuration/LookupTablePanel.h"

#include "configuration/AutoFillDialog.h"
#include "configuration/ChildFieldsDialog.h"
#include "configuration/GridColumns.h"
#include "configuration/LookupRules.h"
#include "configuration/SQLBuilderForm.h"
#include "configuration/TableRules.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace brimvale::configuration
{

using platform::PropertyGridRow;
using platform::PropertyKind;

namespace
{

// The field member each value row shows, by row name.
QString MemberOf(const QString& row)
{
    // Built on first use and then shared by all panels. Rows with a setter of their own, such as
    // vgrAllowSort, are not in the map; they give an empty string, which callers take as "no
    // member".
    static const QHash<QString, QString> members = [] {
        QHash<QString, QString> m{
            {"vgrLinkTableName", "FldLinkTableName"}, {"vgrLinkFld", "FldLinkFld"},
            {"vgrLinkOrderFld", "FldLinkOrderFld"},   {"vgrLinkOrderType", "FldLinkOrderType"},
            {"vgrLinkFilter", "FldLinkFilter"},       {"vgrLinkDistinct", "FldLinkDistinct"}};
        // Rows and members carry the same digit, so vgrParentFld3 shows FldParentFld3. The display
        // fields share the loop because there are four of them too.
        for (int n = 1; n <= ParentSlotCount; ++n) {
            const QString k = QString::number(n);
            m.insert("vgrLinkDispFld" + k, "FldLinkDispFld" + k);
            m.insert("vgrParentTbl" + k, "FldParentTbl" + k);
            m.insert("vgrParentFld" + k, "FldParentFld" + k);
            m.insert("vgrFilterFld" + k, "FldFilterFld" + k);
        }
        return m;
    }();
    return members.value(row);
}

// Matches numbered rows by the part before the digit: "vgrFilterFld" covers vgrFilterFld1 to
// vgrFilterFld4.
bool StartsWithAny(const QString& name, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

} // namespace

void RefreshEditTagColumn(QAbstractItemView* fieldGrid, const GridColumnMap& columns,
                          const BVPTable& table)
{
    if (!fieldGrid || !fieldGrid->model())
        return;
    const int nameColumn = columns.Column(QStringLiteral("FieldNameColumn"));
    const int tagColumn = columns.Column(QStringLiteral("TagColumn"));
    // Without the name column a row can't be tied to a field, and without the tag column there is
    // nowhere to write.
    if (nameColumn < 0 || tagColumn < 0)
        return;
    // A grid whose cells hold their texts gets them set; one that reads the engine when a cell
    // is shown takes no text and only paints again.
    QAbstractItemModel* model = fieldGrid->model();
    // The former state is put back at the end and not simply true, so a caller that had already
    // switched updates off keeps them off.
    const bool updates = fieldGrid->updatesEnabled();
    fieldGrid->setUpdatesEnabled(false);
    const BVPFieldsPtr fields = table.Fields();
    for (int i = 0; i < model->rowCount(); ++i) {
        // Rows are found by the field name they show and not by position, so the order of the grid
        // doesn't have to follow the order of the fields. A row whose name is not in the table is
        // skipped.
        if (const BVPFieldPtr field = fields->Item(model->index(i, nameColumn).data().toString())) {
            // The tag "NO" appears as an empty cell; the engine's value is not changed.
            const QString tag = field->FldEditTag();
            model->setData(model->index(i, tagColumn),
                           tag == QLatin1String("NO") ? QString() : tag);
        }
    }
    fieldGrid->setUpdatesEnabled(updates);
    fieldGrid->viewport()->update();
}

LookupTablePanel::LookupTablePanel(QWidget* parent)
    : QWidget(parent), m_grid(new platform::PropertyGrid), m_toolbar(new QToolBar)
{
    setObjectName("LookupTablePanel");
    m_toolbar->setObjectName("tbLookupTable");
    m_grid->setObjectName("vgLookupTable");
    m_childFields = m_toolbar->addAction(tr("Child lookup fields..."));
    m_childFields->setObjectName("dxBarBtnLookupAdvanced");
    m_childFields->setToolTip(tr("Child lookup fields"));
    // Stays off until RefreshLookupPanel brings a field with a complete lookup link.
    m_childFields->setEnabled(false);
    connect(m_childFields, &QAction::triggered, this,
            platform::Guarded<>([this] { dxBarBtnLookupAdvancedClick(); }));
    // The rows are made before the grid's signals are connected, so building them can't set off
    // the handlers below.
    BuildRows();
    connect(m_grid, &platform::PropertyGrid::RowFocused, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgLookupTableItemChanged(row); }));
    connect(m_grid, &platform::PropertyGrid::ValueChanged, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgLookupTableEditValueChanged(row); }));
    connect(m_grid, &platform::PropertyGrid::ButtonClicked, this,
            platform::Guarded<PropertyGridRow*, int>([this](PropertyGridRow* row, int) {
                // The name of the row alone decides which dialog opens, so the button index is
                // ignored.
                if (row->objectName() == QLatin1String("vgrLinkFilter"))
                    vgrLinkFilterEditPropertiesButtonClick();
                else if (row->objectName() == QLatin1String("vgrAutoFill"))
                    vgrAutoFillEditPropertiesButtonClick();
                else if (row->objectName() == QLatin1String("vgrAllowAdd"))
                    vgrAllowAddEditPropertiesButtonClick();
            }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_grid);
}

LookupTablePanel::~LookupTablePanel() = default;

void LookupTablePanel::BuildRows()
{
    // The names given here are a contract: MemberOf, the prefix tests and the swap of "Fld" for
    // "Tbl" in the handlers all go by them. Renaming a row means changing those places as well.
    platform::PropertyGrid& g = *m_grid;
    g.AddRow(nullptr, "vgrLinkTableName", PropertyKind::FixedList, tr("Table name"));
    g.AddRow(nullptr, "vgrLinkFld", PropertyKind::FixedList, tr("Link field"));
    PropertyGridRow* display = g.AddCategory("vgrDisplayFields", tr("Display Fields"));
    for (int n = 1; n <= ParentSlotCount; ++n)
        g.AddRow(display, QStringLiteral("vgrLinkDispFld%1").arg(n), PropertyKind::FixedList,
                 tr("Display field #%1").arg(n));
    for (int n = 1; n <= ParentSlotCount; ++n) {
        // This category name begins with neither "vgrParentFld" nor "vgrFilterFld", so the prefix
        // tests for the value rows don't catch it.
        PropertyGridRow* pair = g.AddCategory(QStringLiteral("vgrParentFilterFld%1").arg(n),
                                              tr("Parent/Filter #%1").arg(n));
        g.AddRow(pair, QStringLiteral("vgrParentTbl%1").arg(n), PropertyKind::FixedList,
                 tr("Parent table"));
        g.AddRow(pair, QStringLiteral("vgrParentFld%1").arg(n), PropertyKind::FixedList,
                 tr("Parent field"));
        PropertyGridRow* filter = g.AddRow(pair, QStringLiteral("vgrFilterFld%1").arg(n),
                                           PropertyKind::FixedList, tr("Filter field"));
        if (n == 1)
            filter->SetHint(tr("Works with onChange event of other table bound selection list "
                               "to filter options"));
    }
    g.AddRow(nullptr, "vgrLinkOrderFld", PropertyKind::FixedList, tr("Order by"));
    g.AddRow(nullptr, "vgrLinkOrderType", PropertyKind::FixedList, tr("ASC/DESC"))
        ->SetItems({QString(), QStringLiteral("ASC"), QStringLiteral("DESC")});
    g.AddRow(nullptr, "vgrLinkFilter", PropertyKind::ButtonText, tr("Filter"), 1);
    g.AddRow(nullptr, "vgrLinkDistinct", PropertyKind::Check, tr("Distinct"));
    g.AddRow(nullptr, "vgrAutoFill", PropertyKind::Check, tr("Auto fill"), 1);
    g.AddRow(nullptr, "vgrAllowAdd", PropertyKind::Check, tr("Allow add"), 1)
        ->SetButtonEnabled(0, false); // with the check-list dialog (SetContext)
    // Grayed while a lookup filter overrides them; a click sets them as usual.
    g.AddRow(nullptr, "vgrAllowSort", PropertyKind::Check3, tr("Allow sort/search"))
        ->SetUnsetByClick(false);
    g.AddRow(nullptr, "vgrAllowSearch", PropertyKind::Check3, tr("Text input for search"))
        ->SetUnsetByClick(false);
}

PropertyGridRow* LookupTablePanel::Row(const char* name) const
{
    return m_grid->Row(QString::fromLatin1(name));
}

BVPDatabasePtr LookupTablePanel::Database() const
{
    // The engine is asked for on each call and not kept, so the panel works with whichever one the
    // context gives at that moment.
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    // Without an engine, an open database or a project the result is null. FindTable passes that
    // on, so the handlers then find no table instead of failing.
    if (!engine || engine->DatabaseCount() <= 0 || !engine->Project())
        return nullptr;
    return engine->Project()->Database();
}

BVPTablePtr LookupTablePanel::FindTable(const QString& name) const
{
    const BVPDatabasePtr db = Database();
    // Callers either test the result for null or hand the raw pointer to FieldNamesOf, which
    // accepts null.
    return db && !name.isEmpty() ? db->Tables()->Find(name) : nullptr;
}

void LookupTablePanel::ShowAgain(int id, const QString& text) const
{
    // Message 25 is advice and shown as information; the others sent from here, 9, 12 and 37, are
    // warnings. Without the callback the message is dropped.
    if (m_context.tables.showAgainMessage)
        m_context.tables.showAgainMessage(
            id, id == 25 ? MsgDlgType::Information : MsgDlgType::Warning, text);
}

bool LookupTablePanel::ShowAgainEnabled(int id) const
{
    // With no callback nothing can have been silenced, so the message counts as enabled.
    return !m_context.showAgainEnabled || m_context.showAgainEnabled(id);
}

void LookupTablePanel::ShowListValue(PropertyGridRow* row, const QString& value)
{
    // The list itself is filled when the row gets the focus; until then it offers the value.
    row->SetItems(value.isEmpty() ? QStringList{QString()} : QStringList{QString(), value});
    // The items go in first, so the value is already among the choices when it is set.
    row->SetValue(value);
}

void LookupTablePanel::ShowSortSearch(bool grayed)
{
    PropertyGridRow* sort = Row("vgrAllowSort");
    PropertyGridRow* search = Row("vgrAllowSearch");
    if (grayed || !m_field) {
        // An empty QVariant puts the three-state rows into their grayed state. The field's own
        // flags are not changed, so they show again once the filter is gone.
        sort->SetValue(QVariant());
        search->SetValue(QVariant());
    } else {
        sort->SetValue(m_field->FldAllowSort());
        search->SetValue(m_field->FldAllowSearch());
    }
}

void LookupTablePanel::UpdateChildLookupButton(const BVPFieldPtr& field)
{
    // A null field disables the button, and so does a link that lacks its table, link field or
    // first display field.
    m_childFields->setEnabled(field && HasLookupLink(*field));
}

void LookupTablePanel::RefreshLookupPanel(const BVPTablePtr& table, const BVPFieldPtr& field)
{
    // A null field changes nothing: the rows keep showing the previous field, and edits still go
    // to it.
    if (!field)
        return;
    // Stored before any row is filled, because ShowSortSearch and vgLookupTableItemChanged work on
    // these members further down.
    m_table = table;
    m_field = field;
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const bool masterDetail =
        table && engine && engine->Project() && IsMasterDetailTable(*engine->Project(), *table);

    // No return may be added between here and EndUpdate, or the grid would be left in its update
    // state.
    m_grid->BeginUpdate();
    for (PropertyGridRow* row : m_grid->Rows()) {
        const QString member = MemberOf(row->objectName());
        // Categories and the rows with their own setters have no member; the latter are filled
        // after the loop.
        if (member.isEmpty())
            continue;
        const QVariant value = field->GetProperty(member);
        // The ASC/DESC row is excepted because ShowListValue would replace its fixed choices with
        // just the stored value.
        if (row->Kind() == PropertyKind::FixedList &&
            row->objectName() != QLatin1String("vgrLinkOrderType"))
            ShowListValue(row, value.toString());
        else
            row->SetValue(value);
    }
    for (int n = 1; n <= ParentSlotCount; ++n) {
        const QString k = QString::number(n);
        if (n > 1) {
            // A pair opens as soon as one of its three values is set: with only FldFilterFld3
            // filled, pair 3 is expanded and pairs 2 and 4 are collapsed. The first pair is left
            // as it is.
            const bool set = !field->GetProperty("FldParentTbl" + k).toString().isEmpty() ||
                             !field->GetProperty("FldParentFld" + k).toString().isEmpty() ||
                             !field->GetProperty("FldFilterFld" + k).toString().isEmpty();
            m_grid->Row("vgrParentFilterFld" + k)->SetExpanded(set);
        }
        // A parent in another table is offered only while this table is edited as the detail of a
        // master. An empty parent table stands for the field's own table.
        m_grid->Row("vgrParentTbl" + k)->SetVisible(masterDetail);
    }
    Row("vgrAllowAdd")->SetValue(field->FldAllowAdd());
    Row("vgrAutoFill")->SetValue(field->FldAutoFill());
    const QString tag = field->FldEditTag();
    if (tag != QLatin1String("CHECKBOX") &&
        !(tag == QLatin1String("SELECT") && field->FldSelectMulti())) {
        Row("vgrAllowSort")->SetVisible(true);
        Row("vgrAllowSearch")->SetVisible(true);
    }
    // A filter of blanks only counts as no filter, here and in the setters.
    ShowSortSearch(!field->FldLinkFilter().trimmed().isEmpty());
    // The focused row offers its whole list again.
    if (PropertyGridRow* focused = m_grid->FocusedRow())
        vgLookupTableItemChanged(focused);
    m_grid->EndUpdate();
    UpdateChildLookupButton(field);
    updateGeometry();
}

void LookupTablePanel::vgLookupTableItemChanged(PropertyGridRow* row)
{
    if (!row || !m_field)
        return;
    const QString name = row->objectName();
    if (name == QLatin1String("vgrLinkTableName") && m_context.loadedObjects) {
        row->SetItems(LookupTableNames(m_context.loadedObjects()));
    } else if (name == QLatin1String("vgrLinkTableName")) {
        // The names arrive as one string with a line break between them. Empty parts are skipped,
        // so a trailing break adds no blank choice.
        const QString loaded =
            m_context.tables.loadedTables ? m_context.tables.loadedTables() : QString();
        row->SetItems(LookupTableNames(loaded.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                                       m_context.tables.objectKind));
    } else if (name == QLatin1String("vgrLinkFld") || name == QLatin1String("vgrLinkOrderFld") ||
               StartsWithAny(name, {"vgrFilterFld", "vgrLinkDispFld"})) {
        // These rows name fields of the lookup table and not of the field's own table. If that
        // table can't be found, only the empty entry is offered.
        row->SetItems(FieldNamesOf(FindTable(m_field->FldLinkTableName()).get(), true));
    } else if (name.startsWith(QLatin1String("vgrParentTbl"))) {
        const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
        if (engine && engine->Project() && m_table)
            row->SetItems(ParentTableNames(*engine->Project(), m_table->TblName()));
        else
            row->SetItems({QString()});
    } else if (name.startsWith(QLatin1String("vgrParentFld"))) {
        // The row of the matching parent table differs only in "Tbl" for "Fld", so vgrParentFld2
        // leads to vgrParentTbl2. The name is copied first because replace() changes the string it
        // is called on.
        QString parentTable = m_grid->Row(QString(name).replace("Fld", "Tbl"))->Text();
        if (parentTable.isEmpty() && m_table)
            parentTable = m_table->TblName();
        // Parent fields are listed whatever their type, unlike the link, filter and display fields
        // above.
        row->SetItems(FieldNamesOf(FindTable(parentTable).get(), false));
    }
}

void LookupTablePanel::vgLookupTableEditValueChanged(PropertyGridRow* row)
{
    if (!row || !m_field)
        return;
    const QString name = row->objectName();
    const QString text = row->Text();
    // These checks only show messages; they can't refuse the value, which is stored below in
    // either case.
    if (name == QLatin1String("vgrLinkFld"))
        vgrLinkFldEditPropertiesValidate(text);
    else if (name.startsWith(QLatin1String("vgrParentFld")))
        vgrParentFld1EditPropertiesValidate(row, text);

    if (name == QLatin1String("vgrAutoFill")) {
        m_field->SetFldAutoFill(text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    } else if (name == QLatin1String("vgrAllowAdd")) {
        SetAllowAdd(text);
    } else if (name == QLatin1String("vgrAllowSort")) {
        SetAllowSort(text);
    } else if (name == QLatin1String("vgrAllowSearch")) {
        SetAllowSearch(text);
    } else if (const QString member = MemberOf(name); !member.isEmpty()) {
        // Rows without a setter of their own are stored under the same member name that
        // RefreshLookupPanel reads them from.
        m_field->SetProperty(member, row->Value());
        // These are the three settings HasLookupLink tests, so only they can change whether child
        // fields may be edited.
        if (name == QLatin1String("vgrLinkTableName") || name == QLatin1String("vgrLinkFld") ||
            name == QLatin1String("vgrLinkDispFld1"))
            UpdateChildLookupButton(m_field);
        // Entering a filter grays the sort/search rows at once, and clearing it brings back the
        // field's own flags.
        if (name == QLatin1String("vgrLinkFilter"))
            ShowSortSearch(!text.trimmed().isEmpty());
    }
}

void LookupTablePanel::vgrLinkFldEditPropertiesValidate(const QString& value)
{
    if (value.isEmpty() || !m_field)
        return;
    const ContextBookmark bookmark(m_context.tables);
    // The table is taken from the row, so the check goes by what the grid shows.
    const BVPTablePtr lookup = FindTable(Row("vgrLinkTableName")->Text());
    const BVPFieldPtr linkField = lookup ? lookup->Fields()->Item(value) : nullptr;
    if (!linkField)
        return;
    const int fieldType = int(m_field->FldType());
    const int linkType = int(linkField->FldType());
    // Fields that allow several choices are exempt from the type check. Whether message 9 is still
    // shown is asked here and not left to the message itself, because the return below would
    // otherwise skip the multiple-selection check even when nothing is shown.
    if (!LinkTypesMatch(fieldType, linkType) && ShowAgainEnabled(9) && !m_field->FldSelectMulti() &&
        m_field->FldEditTag() != QLatin1String("CHECKBOX")) {
        ShowAgain(9, LinkTypeMismatchText(fieldType, value, linkType));
        return;
    }
    if (linkField->FldSelectMulti())
        ShowWarning(MultiSelectLinkFieldText());
}

// Handles all four parent-field rows, not just the first; the row passed in tells which parent
// table belongs to it.
void LookupTablePanel::vgrParentFld1EditPropertiesValidate(PropertyGridRow* row,
                                                           const QString& value)
{
    if (!row || !m_field)
        return;
    QString parentTable = m_grid->Row(row->objectName().replace("Fld", "Tbl"))->Text();
    if (parentTable.isEmpty() && m_table)
        parentTable = m_table->TblName();
    if (value.isEmpty())
        return;
    const BVPTablePtr table = FindTable(parentTable);
    const BVPFieldPtr parent = table ? table->Fields()->Item(value) : nullptr;
    // One message covers three cases: the parent table can't be found, it has no such field, or
    // the field doesn't take its options from a lookup table.
    if (!parent || !IsTableLookup(*parent))
        ShowAgain(12, ParentFieldNotSetUpText(value));
}

void LookupTablePanel::vgrLinkFilterEditPropertiesButtonClick()
{
    const BVPDatabasePtr db = Database();
    if (!db || !m_field)
        return;
    PropertyGridRow* filterRow = Row("vgrLinkFilter");
    const std::optional<QString> edited =
        EditFilter(window(), m_context.tables, Row("vgrLinkTableName")->Text(), filterRow->Text());
    // No value means the dialog was cancelled. An empty string is a confirmed empty filter and
    // goes on to be stored.
    if (!edited)
        return;
    const QString text = *edited;
    m_grid->BeginUpdate();
    filterRow->SetValue(text);
    // Called directly to take the same path as a typed edit, which also grays or restores the
    // sort/search rows.
    vgLookupTableEditValueChanged(filterRow);
    m_grid->EndUpdate();
    m_field->SetFldLinkFilter(text);
    if (m_context.tables.showExpressionHint)
        m_context.tables.showExpressionHint(text, 19);
}

void LookupTablePanel::vgrAutoFillEditPropertiesButtonClick()
{
    // Local pointers hold on to the table and field, so the result goes to the field the dialog
    // was opened for even if the panel shows another one by then.
    const BVPTablePtr table = m_table;
    const BVPFieldPtr field = m_field;
    if (!table || !field)
        return;
    if (!CanAutoFill(*field)) {
        ShowError(AutoFillSetupErrorText());
        return;
    }
    const QString lookupName = field->FldLinkTableName();
    TfrmAutoFill form(window());
    {
        // The inner scope ends this bookmark before the dialog opens; the write-back further down
        // takes one of its own.
        const ContextBookmark bookmark(m_context.tables);
        const BVPTablePtr lookup = FindTable(lookupName);
        // If the lookup table can't be found, the dialog still opens and lists the targets, but
        // offers no sources for them.
        const QStringList sources = lookup ? AutoFillSources(*lookup) : QStringList();
        form.SetSources(sources);
        form.SetRows(AutoFillRows(AutoFillTargets(*table, field->FldName()), sources,
                                  field->FldAutoFillTargetFields(),
                                  field->FldAutoFillSourceFields()));
    }
    form.SetColumnCaptions(QStringLiteral("Target Field (Table - %1)").arg(table->TblName()),
                           QStringLiteral("Source Field (Lookup Table - %1)").arg(lookupName));
    if (!form.Execute(m_context.tables.execDialog))
        return;
    const ContextBookmark bookmark(m_context.tables);
    const auto [targets, sources] = JoinAutoFill(form.Rows());
    // Both lists are written together, since a target is matched to its source purely by position.
    field->SetFldAutoFillTargetFields(targets);
    field->SetFldAutoFillSourceFields(sources);
}

void LookupTablePanel::vgrAllowAddEditPropertiesButtonClick()
{
    const BVPFieldPtr field = m_field;
    // SetContext disables the button when there is no check-list callback; this test also covers a
    // direct call.
    if (!field || !m_context.checkList)
        return;
    if (!HasLookupLink(*field)) {
        ShowError(LookupNotSetUpText());
        return;
    }
    const ContextBookmark bookmark(m_context.tables);
    // The same table object serves for building the items and for writing the ticks, so the
    // positions of the two agree.
    const BVPTablePtr lookup = FindTable(field->FldLinkTableName());
    if (!lookup)
        return;
    const std::optional<QList<bool>> ticks =
        m_context.checkList(QStringLiteral("Select Fields to Add"), AllowAddItems(*lookup, *field));
    // Cancelling gives no list and writes nothing. Confirming with nothing ticked gives a list of
    // false values, which clears the flags.
    if (ticks)
        ApplyAllowAdd(*lookup, *ticks);
}

void LookupTablePanel::SetContext(const LookupPanelContext& context)
{
    m_context = context;
    // BuildRows leaves the button disabled, and a later context without a check list disables it
    // again.
    Row("vgrAllowAdd")->SetButtonEnabled(0, bool(m_context.checkList));
}

void LookupTablePanel::SetAllowAdd(const QString& text)
{
    if (!m_field)
        return;
    if (text != QLatin1String("True")) {
        // Turning the option off clears only this field's flag. The add options set on the lookup
        // table stay, since other fields may use the same table.
        m_field->SetFldAllowAdd(false);
    } else {
        {
            const ContextBookmark bookmark(m_context.tables);
            // If the lookup table can't be found, its flags are left alone, but the field itself
            // is still switched on below.
            if (const BVPTablePtr lookup = FindTable(m_field->FldLinkTableName())) {
                lookup->SetTblAddOption(true);
                const QStringList named = LookupNamedFields(*m_field);
                for (const BVPFieldPtr& f : lookup->Fields()->items()) {
                    // Flags are only switched on here, so fields ticked earlier in the check list
                    // keep theirs. Fields that can't be updated are passed over, as in
                    // ApplyAllowAdd.
                    if (IsUpdatableField(*f) && named.contains(f->FldName()))
                        f->SetFldAddOption(true);
                }
                if (!m_field->FldLinkFilter().trimmed().isEmpty())
                    ShowAgain(25, LookupFilterAllowAddText());
            }
        }
        m_field->SetFldAllowAdd(true);
    }
    UpdateChildLookupButton(m_field);
}

void LookupTablePanel::SetAllowSort(const QString& text)
{
    if (!m_field)
        return;
    // The message doesn't stop the change: the flag is stored even while a filter is set.
    if (!m_field->FldLinkFilter().trimmed().isEmpty())
        ShowAgain(37, LookupFilterSearchText());
    m_field->SetFldAllowSort(text == QLatin1String("True"));
    // Read before the callback rebuilds the pick lists, so the comparison below uses the operators
    // as they were until then.
    const QString stored[2] = {m_field->FldSrchOpr(), m_field->FldSrchOpr2()};
    if (!m_context.loadSearchOperators)
        return;
    const std::array<QStringList, 2> lists = m_context.loadSearchOperators(m_field);
    QAbstractItemView* grid = m_context.fieldGrid;
    const GridColumnMap* columns = m_context.fieldColumns;
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    const QModelIndex focused = grid ? grid->currentIndex() : QModelIndex();
    // The focused row has to show this very field, otherwise the operators would be written into
    // another field's cells. If it doesn't, the field's stored operators are left alone too.
    if (!model || !focused.isValid() || !columns ||
        model->index(focused.row(), columns->Column(QStringLiteral("FieldNameColumn")))
                .data()
                .toString() != m_field->FldName())
        return;
    // A grid whose cells hold their texts gets them set; one that reads the engine shows the
    // written values by itself.
    auto setCell = [&](int column, const QString& text) {
        if (column >= 0)
            model->setData(model->index(focused.row(), column), text);
    };
    const char* cells[2] = {"SrchOprColumn", "SrchOpr2Column"};
    for (int i = 0; i < 2; ++i) {
        const int column = columns->Column(QString::fromLatin1(cells[i]));
        // An operator that is still offered is kept. Otherwise "=" takes its place in both cell
        // and field: a stored "LIKE" with a list of "=" and "<>" becomes "=". If the list has
        // neither, nothing is changed.
        if (lists[size_t(i)].contains(stored[i])) {
            setCell(column, stored[i]);
        } else if (lists[size_t(i)].contains(QStringLiteral("="))) {
            setCell(column, QStringLiteral("="));
            if (i == 0)
                m_field->SetFldSrchOpr(QStringLiteral("="));
            else
                m_field->SetFldSrchOpr2(QStringLiteral("="));
        }
    }
    grid->viewport()->update();
}

void LookupTablePanel::SetAllowSearch(const QString& text)
{
    if (!m_field)
        return;
    if (!m_field->FldLinkFilter().trimmed().isEmpty())
        ShowAgain(37, LookupFilterSearchText());
    const bool on = text == QLatin1String("True");
    m_field->SetFldAllowSearch(on);
    // Only a warning: the flag has already been stored and stays on. Turning the option off never
    // warns.
    if (on && !m_field->FldAllowSort())
        ShowWarning(AllowSearchNoEffectText());
}

void LookupTablePanel::dxBarBtnLookupAdvancedClick()
{
    if (!m_table || !m_field)
        return;
    // Table and parent name are fixed here for the whole dialog, so the write-back doesn't depend
    // on what the panel shows when it closes.
    const BVPTablePtr table = m_table;
    const QString parent = m_field->FldName();
    auto form = std::make_unique<TfrmChildField>(window());
    // The two remove handlers reach the open form through this member.
    m_childFieldForm = form.get();
    form->setWindowTitle(ChildFieldsCaption(parent));

    QStringList candidates = FieldNamesOf(table.get(), true);
    // ChildFieldRecords makes one record per candidate, so the list is kept to real names. The
    // empty entry is put back further down for the field pick list.
    candidates.removeAll(QString());
    // Filled when the records are read and needed again after confirmation, to tell which former
    // children were taken out.
    QStringList children;
    {
        const ContextBookmark bookmark(m_context.tables);
        form->tblChildField()->SetRecords(ChildFieldRecords(*table, parent, candidates, children));
    }
    form->SetFieldItems(QStringList{QString()} + candidates);
    form->SetEditTagItems({QString(), QStringLiteral("TEXT"), QStringLiteral("RADIO"),
                           QStringLiteral("CHECKBOX"), QStringLiteral("SELECT")});
    // Without the objectNames callback only the empty entry is offered.
    form->SetLookupTableItems(QStringList{QString()} +
                              (m_context.objectNames ? m_context.objectNames() : QStringList()));
    // The form asks with a table name, so the link fields it gets are those of that table and not
    // of the parent's. An unknown name gives only the empty entry.
    form->SetLinkFieldSource(
        [this](const QString& name) { return FieldNamesOf(FindTable(name).get(), true); });
    connect(form->RemoveCurrentAction(), &QAction::triggered, this,
            platform::Guarded<>([this] { dxBarBtnRemoveChildFieldClick(); }));
    connect(form->RemoveAllAction(), &QAction::triggered, this,
            platform::Guarded<>([this] { dxBarBtnRemoveAllChildFieldClick(); }));
    // Comes after the records, the pick lists and the link-field source have been handed to the
    // form.
    form->SetCurrentRecord(0);
    form->LoadLookupTableFields();

    if (form->Execute(m_context.tables.execDialog)) {
        const ContextBookmark bookmark(m_context.tables);
        ApplyChildFieldRecords(*table, parent, form->tblChildField()->Records(), children);
    }
    form.reset();
    // Runs after a cancel as well, and then just shows the engine's unchanged tags again. After a
    // confirmation it brings in the edit tags that were written to the child fields.
    if (m_context.fieldGrid && m_context.fieldColumns)
        RefreshEditTagColumn(m_context.fieldGrid, *m_context.fieldColumns, *table);
}

TfrmChildField* LookupTablePanel::ChildFieldForm() const
{
    return m_childFieldForm;
}

void LookupTablePanel::dxBarBtnRemoveChildFieldClick()
{
    // Works on the form alone. The engine's fields are changed later, and only if the dialog is
    // confirmed.
    if (m_childFieldForm)
        m_childFieldForm->RemoveCurrentField();
}

void LookupTablePanel::dxBarBtnRemoveAllChildFieldClick()
{
    // Links are not cut here but on confirmation, when ApplyChildFieldRecords no longer finds the
    // former children named in the records.
    if (m_childFieldForm)
        m_childFieldForm->btnClearClick();
}

} // namespace brimvale::configuration
