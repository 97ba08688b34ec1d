/*
 * Shows the edit tag settings of the current field in a property grid and writes each change back
 * to that field. The table EditRowDefs drives it: a row names the field member it stands for, and
 * the generic code reads and writes that member by name. ShowPage picks the rows for a tag and
 * fills them; after that the grid's signals do the work, with vgEditTagEditValueChanged as the
 * main way into the field. Numbers are written while they are typed, so m_typed remembers the
 * value from before the edit for a refusal or Esc. SetContext has to supply the context before a
 * page can appear.
 */
#include "configuration/EditTagPanel.h"

#include "configuration/CustomTagButtons.h"
#include "configuration/FieldTables.h"
#include "configuration/FieldTagRules.h"
#include "configuration/TableRules.h"
#include "engine/BVP.h"
#include "platform/gui/FlowLayout.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/FieldTypeSets.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

using platform::PropertyGrid;
using platform::PropertyGridRow;
using platform::PropertyKind;

namespace
{

// Describes one grid row. The name serves as the row's object name and as the key for FindRowDef,
// so it must be unique and match the names used in the handlers.
struct RowDef {
    const char* name;
    PropertyKind kind;
    const char* caption;
    // Passed to GetProperty and SetProperty of the field, so it has to match a property name
    // exactly. A row without a member needs code of its own to fill and store it.
    const char* member; // the field member the row shows and writes; null: none
    // Gives the row Tag 1 and makes its edits go through m_typed. Text rows are also parsed here,
    // while a Spin row writes its value as it comes. Such a row must have a member, because the
    // handlers use it untested.
    bool wholeNumber = false;
    // Handed to ParseWholeNumber as its second argument when the row's text is parsed.
    bool wide = false;
};

// The rows of vgEditTag in grid order.
const RowDef EditRowDefs[] = {
    {"vgrInputAttributes", PropertyKind::Category, "INPUT Tag Attributes", nullptr},
    {"vgrInputTagSize", PropertyKind::Text, "Size", "FldInputTagSize", true},
    {"vgrInputTagMaxLen", PropertyKind::Text, "Maxlength", "FldInputTagMaxLen", true, true},
    {"vgrEditCustomAttributes", PropertyKind::Text, "Custom attributes", "FldEditCustomAttributes"},
    {"vgrHiddenValue", PropertyKind::Text, "Custom value", nullptr},
    {"vgrCheckPwdStrength", PropertyKind::Check, "Check password strength", "FldCheckPwdStrength"},
    {"vgrGenPwd", PropertyKind::Check, "Generate password", "FldGenPwd"},
    {"vgrTAAttributes", PropertyKind::Category, "TEXTAREA Tag Attributes", nullptr},
    {"vgrTACols", PropertyKind::Text, "Cols", "FldTACols", true},
    {"vgrTARows", PropertyKind::Text, "Rows", "FldTARows", true},
    {"vgrSelectAttributes", PropertyKind::Category, "SELECT Tag Attributes", nullptr},
    {"vgrSelectSize", PropertyKind::Spin, "Size", "FldSelectSize", true},
    {"vgrSelectMulti", PropertyKind::Check, "Multiple", "FldSelectMulti"},
    {"vgrFileUpload", PropertyKind::Category, "File Upload", nullptr},
    {"vgrFileUploadMultiple", PropertyKind::Check, "Multiple", "FldUploadMultiple"},
    {"vgrFileNameFld", PropertyKind::FixedList, "File name field", "FldFileNameFld"},
    {"vgrFileTypeFld", PropertyKind::FixedList, "File type field", "FldFileTypeFld"},
    {"vgrFileSizeFld", PropertyKind::FixedList, "File size field", "FldFileSizeFld"},
    {"vgrFileWidthFld", PropertyKind::FixedList, "Image width field", "FldFileWidthFld"},
    {"vgrFileHeightFld", PropertyKind::FixedList, "Image height field", "FldFileHeightFld"},
    {"vgrUploadFolder", PropertyKind::Text, "Upload folder", "FldUploadFolder"},
    {"vgrResizeImage", PropertyKind::Check, "Resize image", "FldResizeImage"},
    {"vgrResizeWidth", PropertyKind::Text, "Resize width", "FldResizeWidth", true},
    {"vgrResizeHeight", PropertyKind::Text, "Resize height", "FldResizeHeight", true},
    {"vgrAllowedFileExt", PropertyKind::Text, "Allowed file types", "FldAllowedFileExt"},
    {"vgrMaxFileSize", PropertyKind::Spin, "Max file size (bytes)", "FldMaxFileSize"},
    {"vgrMaxFileCount", PropertyKind::Spin, "Max number of files", "FldMaxFileCount"},
    {"vgrEvents", PropertyKind::ButtonText, "Client side events", nullptr},
    {"vgrLinkTable", PropertyKind::Check, "Use lookup table", nullptr},
    {"vgrModalLookup", PropertyKind::Check, "Use modal dialog for lookup", "FldModalLookup"},
    {"vgrModalLookupPageSize", PropertyKind::Spin, "Modal lookup page size",
     "FldModalLookupPageSize"},
    {"vgrTAEditor", PropertyKind::Check, "Use HTML editor", "FldTAEditor"},
    {"vgrForceSelection", PropertyKind::Check, "Force selection", "FldForceSelection"},
    {"vgrRepeatColumns", PropertyKind::Spin, "Repeat columns", "FldRepeatColumns"},
    {"vgrDropdown", PropertyKind::Check, "Use dropdown", "FldUseDropdown"},
    {"vgrDropdownWidth", PropertyKind::Spin, "Dropdown min-width (px)", "FldDropdownWidth"},
    {"vgrDropdownHeight", PropertyKind::Spin, "Dropdown max-height (px)", "FldDropdownHeight"},
    {"vgrOptionTemplate", PropertyKind::ButtonText, "Option template", "FldOptionTemplate"},
    {"vgrUseAjax", PropertyKind::Check, "Use Ajax", nullptr},
    {"vgrCheckDuplicate", PropertyKind::Check, "Check duplicate", "FldCheckDuplicate"},
    {"vgrValidation", PropertyKind::Category, "Validation", nullptr},
    {"vgrValidate", PropertyKind::FixedList, "Validate", nullptr},
    {"vgrValidateRequired", PropertyKind::Check, "Required", "FldRequired"},
    {"vgrPopupCalendar", PropertyKind::Check, "Use date/time picker", "FldPopupCalendar"},
    {"vgrServerValidateArgs", PropertyKind::Text, "Arguments (server-side)",
     "FldServerValidateArgs"},
    {"vgrClientValidateArgs", PropertyKind::Text, "Arguments (client-side)",
     "FldClientValidateArgs"},
    {"vgrErrorMsg", PropertyKind::ButtonText, "Error message", "FldErrorMsg"},
    {"vgrMin", PropertyKind::Text, "Min", "FldMin"},
    {"vgrMax", PropertyKind::Text, "Max", "FldMax"},
    {"vgrEditTemplate", PropertyKind::ButtonText, "Custom Edit Tag", "FldEditTemplate"},
};

// The buttons of a row: the picker and the HTML editor for the custom edit tag, one for the
// other button rows.
int ButtonCount(const RowDef& def)
{
    if (def.kind != PropertyKind::ButtonText)
        return 0;
    return QLatin1String(def.name) == QLatin1String("vgrEditTemplate") ? 2 : 1;
}

// Gives null for a name that is not in the table. The pointer leads into the constant table and
// stays valid.
const RowDef* FindRowDef(const QString& name)
{
    for (const RowDef& def : EditRowDefs) {
        if (name == QLatin1String(def.name))
            return &def;
    }
    return nullptr;
}

// AddValidationNode hides these rows before it shows the ones that apply. A new validation row
// must be added here as well, or it could stay visible from an earlier type.
const char* const ValidationRowNames[] = {
    "vgrCheckDuplicate",
    "vgrValidation",
    "vgrValidate",
    "vgrValidateRequired",
    "vgrPopupCalendar",
    "vgrServerValidateArgs",
    "vgrClientValidateArgs",
    "vgrErrorMsg",
    "vgrMin",
    "vgrMax",
};

} // namespace

// Creates the grid with its rows and the label that replaces it when there is nothing to edit. The
// panel starts on the label, since no context or field is known yet.
EditTagPanel::EditTagPanel(QWidget* parent)
    : QWidget(parent), m_toolbar(new QWidget(this)), m_buttons(new QActionGroup(this)),
      m_stack(new QStackedWidget(this)), m_grid(new PropertyGrid), m_notApplicable(new QLabel)
{
    setObjectName("EditTagPanel");
    m_toolbar->setObjectName("EditTag");
    auto* bar = new platform::FlowLayout(m_toolbar);
    // The tags exclude each other, so checking one button releases the one before.
    m_buttons->setExclusive(true);
    const QStringList& captions = fieldtags::EditTagCaptions();
    for (const QString& caption : captions) {
        auto* button = new QAction(caption, this);
        auto* toolButton = new QToolButton(m_toolbar);
        toolButton->setDefaultAction(button);
        toolButton->setAutoRaise(true);
        toolButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(toolButton);
        button->setObjectName(QStringLiteral("EditTag") + caption);
        button->setCheckable(true);
        m_buttons->addAction(button);
    }
    m_grid->setObjectName("vgEditTag");
    m_notApplicable->setObjectName("lbEditTagNA");
    m_notApplicable->setAlignment(Qt::AlignCenter);
    m_notApplicable->setText(tr("The field is not updatable."));
    // The grid and the label were created without a parent; the stack takes ownership of both
    // here.
    m_stack->addWidget(m_grid);
    m_stack->addWidget(m_notApplicable);
    m_stack->setCurrentWidget(m_notApplicable);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_stack, 1);
    // The rows are built before the signals are connected, so setting them up cannot run the
    // handlers below.
    BuildRows();

    connect(m_grid, &PropertyGrid::ValueChanged, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgEditTagEditValueChanged(row); }));
    // This slot and the Validate slot are not wrapped in Guarded because they call RunGuarded
    // themselves.
    connect(m_grid, &PropertyGrid::RowFocused, this,
            [this](PropertyGridRow* row) { vgEditTagItemChanged(row); });
    connect(m_grid, &PropertyGrid::KeyUp, this,
            platform::Guarded<PropertyGridRow*, int>(
                [this](PropertyGridRow* row, int key) { vgEditTagKeyUp(row, key); }));
    connect(m_grid, &PropertyGrid::EditEnded, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgEditTagEditEnded(row); }));
    // Only ButtonText rows have buttons, and each of those rows has its branch here. The index
    // tells the two buttons of vgrEditTemplate apart.
    connect(m_grid, &PropertyGrid::ButtonClicked, this,
            platform::Guarded<PropertyGridRow*, int>([this](PropertyGridRow* row, int index) {
                const QString name = row->objectName();
                if (name == QLatin1String("vgrEvents"))
                    vgrEventsEditPropertiesButtonClick(index);
                else if (name == QLatin1String("vgrEditTemplate"))
                    vgrEditTemplatePropertiesButtonClick(index);
                else if (name == QLatin1String("vgrOptionTemplate"))
                    vgrOptionTemplateEditPropertiesButtonClick(index);
                else if (name == QLatin1String("vgrErrorMsg"))
                    vgrErrorMsgEditPropertiesButtonClick(index);
            }));
    // Steps in when the grid has not accepted a text. accept stays as it is; the slot only puts a
    // usable value back into the field and the row.
    connect(m_grid, &PropertyGrid::Validate, this,
            [this](PropertyGridRow* row, const QString& text, bool& accept) {
                if (accept)
                    return;
                platform::RunGuarded([&] {
                    const BVPFieldPtr field = CurrentField();
                    if (!field)
                        return;
                    if (row->objectName() == QLatin1String("vgrRepeatColumns") &&
                        !fieldtags::ParseWholeNumber(text)) {
                        // A text that is no whole number gives the default of 5 columns.
                        field->SetFldRepeatColumns(5);
                        row->SetValue(5);
                    } else if (row->Tag() == 1 && !fieldtags::ParseWholeNumber(text)) {
                        // The numbers typed on the way were written: the value from before
                        // the edit comes back.
                        const RowDef* def = FindRowDef(row->objectName());
                        // Takes the remembered value and closes the edit at the same time. With
                        // nothing remembered the field and the row are left alone, but the message
                        // still appears.
                        if (const std::optional<QVariant> before = m_typed.End(row, field.get());
                            before && def && def->member) {
                            field->SetProperty(QLatin1String(def->member), *before);
                            row->SetValue(*before);
                        }
                        ShowError(fieldtags::WholeNumberError(text));
                    }
                });
            });
}

// Creates all rows once and hides them; ShowPage later changes only their visibility and values.
void EditTagPanel::BuildRows()
{
    for (const RowDef& def : EditRowDefs) {
        PropertyGridRow* row = def.kind == PropertyKind::Category
                                   ? m_grid->AddCategory(QLatin1String(def.name), tr(def.caption))
                                   : m_grid->AddRow(nullptr, QLatin1String(def.name), def.kind,
                                                    tr(def.caption), ButtonCount(def));
        // The mark by which the Validate slot recognises a row that takes whole numbers.
        if (def.wholeNumber)
            row->SetTag(1);
        // The row editors come with their dialogs (SetContext).
        for (int i = 0; i < ButtonCount(def); ++i)
            row->SetButtonEnabled(i, false);
        row->SetVisible(false);
    }
    Row("vgrSelectSize")->SetRange(1, 2147483647);
    for (const char* name : {"vgrModalLookupPageSize", "vgrDropdownWidth", "vgrDropdownHeight"})
        Row(QLatin1String(name))->SetRange(0, 99999);
    PropertyGridRow* repeat = Row("vgrRepeatColumns");
    repeat->SetRange(0, 99);
    repeat->SetHint(tr("No. of options per row"));
    Row("vgrPopupCalendar")->SetHint(tr("Use popup calendar (requires IE5+/NS6+)"));
    // The script can be changed only through the row's button, which opens the code editor.
    Row("vgrEvents")->SetReadOnly(true);
    SetCustomTagButtonTexts(Row("vgrEditTemplate"));
    // The context with the project's own functions is not there yet, so the list starts without
    // them. LoadValidateList replaces it when the row gets the focus.
    SetValidateList(ValidateListEntries({}));
}

// Keeps the pointer, not a copy, so the context must outlive its use here. A button is enabled
// only if the callback behind it is set at this moment; a callback set later needs another call. A
// null context disables them all.
void EditTagPanel::SetContext(const FieldTagContext* context)
{
    m_context = context;
    const bool editor = m_context && m_context->editCode;
    Row("vgrEvents")->SetButtonEnabled(0, editor);
    Row("vgrOptionTemplate")->SetButtonEnabled(0, editor);
    // Button 0 picks a custom tag and button 1 opens the code editor, so they depend on different
    // callbacks.
    Row("vgrEditTemplate")->SetButtonEnabled(0, m_context && m_context->pickCustomTag);
    Row("vgrEditTemplate")->SetButtonEnabled(1, editor);
    Row("vgrErrorMsg")->SetButtonEnabled(0, m_context && m_context->showPropertyEditor);
}

// Callers use the result without a null test, so the name must be one from EditRowDefs.
PropertyGridRow* EditTagPanel::Row(const QString& name) const
{
    return m_grid->Row(name);
}

// Asks the context each time instead of keeping the field, so a handler works on the field that is
// current when it runs. The result is null without a context or a current field.
BVPFieldPtr EditTagPanel::CurrentField() const
{
    return m_context && m_context->currentField ? m_context->currentField() : nullptr;
}

bool EditTagPanel::IsGridShown() const
{
    return m_stack->currentWidget() == m_grid;
}

// Lists the fields of the current table that pass the filter, or nothing when the context, a
// callback or the table is absent.
QStringList EditTagPanel::FieldNames(const std::function<bool(const BVPField&)>& filter) const
{
    if (!m_context || !m_context->fieldNames || !m_context->currentTable)
        return {};
    const BVPTablePtr table = m_context->currentTable();
    return table ? m_context->fieldNames(table->TblName(), filter) : QStringList();
}

// Switches the panel to the page of a tag. The tag is upper-cased before the rules are asked, so
// its case does not matter. An empty tag or no current field leads to the label instead of the
// grid.
void EditTagPanel::ShowPage(const QString& tag)
{
    m_tag = tag.toUpper();
    const BVPFieldPtr field = CurrentField();
    if (m_tag.isEmpty() || !field) {
        // Without a field the panel shows nothing; a field without a tag says why.
        m_notApplicable->setText(!field ? QString()
                                 : fieldtags::IsFieldUpdatable(*field)
                                     ? tr("The field has no edit tag.")
                                     : tr("The field is not updatable."));
        m_stack->setCurrentWidget(m_notApplicable);
        return;
    }
    const QStringList rows = fieldtags::EditPageRows(m_tag, field->FldType());
    // The early return lies above this line, so BeginUpdate is paired with the EndUpdate below on
    // each normal path.
    m_grid->BeginUpdate();
    for (PropertyGridRow* row : m_grid->Rows())
        row->SetVisible(false);
    for (const QString& name : rows)
        Row(name)->SetVisible(true);
    // Has to follow the loops above, because it decides anew about the validation rows they may
    // have shown.
    if (fieldtags::EditPageHasValidation(m_tag))
        AddValidationNode(m_tag);
    FillPage(*field, rows);
    // FillPage skips vgrValidate, which has no member, so its text is set here.
    if (fieldtags::EditPageHasValidation(m_tag))
        TabValidateShow();
    m_grid->EndUpdate();
    m_stack->setCurrentWidget(m_grid);
    // The focus goes to the page's category row, which has no list to reload in
    // vgEditTagItemChanged, and the view scrolls to it.
    PropertyGridRow* category = Row(fieldtags::EditPageCategory(m_tag));
    m_grid->SetFocusedRow(category);
    m_grid->Tree()->scrollToItem(m_grid->Tree()->currentItem());
}

// Loads the values of the page's rows from the field. The field lists come first, so that the file
// rows have their choices before their values are set.
void EditTagPanel::FillPage(const BVPField& field, const QStringList& rows)
{
    FillFieldLists();
    for (const QString& name : rows) {
        const RowDef* def = FindRowDef(name);
        // Rows without a member are filled below, or in TabValidateShow.
        if (!def || !def->member)
            continue;
        Row(name)->SetValue(field.GetProperty(QLatin1String(def->member)));
    }
    Row("vgrHiddenValue")->SetValue(field.FldHiddenValue());
    // The tick stands for the lookup type "Table"; a field with another type shows it cleared.
    Row("vgrLinkTable")->SetValue(field.FldLookupType() == QLatin1String("Table"));
    // Stays empty when there is no engine, project or table to read the script from.
    QString events;
    if (m_context && m_context->engine && m_context->currentTable) {
        const BVPPtr engine = m_context->engine();
        const BVPTablePtr table = m_context->currentTable();
        if (engine && engine->Project() && table)
            events = GetFieldClientScript(*engine->Project(), table->TblName(), field);
    }
    Row("vgrEvents")->SetValue(events);
}

// The file name and type are text, so text fields are offered for them. The size, width and height
// rows get numeric fields that are also updatable.
void EditTagPanel::FillFieldLists()
{
    using shell::fieldtypes::NumericTypes;
    using shell::fieldtypes::TextTypes;
    const QStringList text =
        FieldNames([](const BVPField& f) { return TextTypes.Contains(f.FldType()); });
    const QStringList numeric = FieldNames([](const BVPField& f) {
        return NumericTypes.Contains(f.FldType()) && shell::IsUpdatableAttr(f.FldAttributes());
    });
    Row("vgrFileNameFld")->SetItems(text);
    Row("vgrFileTypeFld")->SetItems(text);
    for (const char* name : {"vgrFileSizeFld", "vgrFileWidthFld", "vgrFileHeightFld"})
        Row(QLatin1String(name))->SetItems(numeric);
}

// Hides all validation rows and shows those that the rules name for this tag and field. A row left
// over from another type cannot remain that way.
void EditTagPanel::AddValidationNode(const QString& type)
{
    const BVPFieldPtr field = CurrentField();
    if (!field)
        return;
    for (const char* name : ValidationRowNames)
        Row(QLatin1String(name))->SetVisible(false);
    for (const QString& name : fieldtags::ValidationRows(type, *field))
        Row(name)->SetVisible(true);
}

// Fills the validation rows from the field, visible or not, so that a row shown later already has
// its value. Does nothing while the engine has no database.
void EditTagPanel::TabValidateShow()
{
    const BVPFieldPtr field = CurrentField();
    const BVPPtr engine = m_context && m_context->engine ? m_context->engine() : nullptr;
    if (!field || !engine || engine->DatabaseCount() <= 0)
        return;
    PropertyGridRow* validate = Row("vgrValidate");
    // The field stores a code, while the list shows texts.
    const QString text = fieldtags::ValidationText(field->FldValidate());
    if (!validate->Items().contains(text)) {
        // A stored code that is neither built in nor listed is shown as it is.
        QStringList items = validate->Items();
        items << text;
        validate->SetItems(items);
    }
    validate->SetValue(text);
    Row("vgrValidateRequired")->SetValue(field->FldRequired());
    Row("vgrServerValidateArgs")->SetValue(field->FldServerValidateArgs());
    Row("vgrClientValidateArgs")->SetValue(field->FldClientValidateArgs());
    Row("vgrMin")->SetValue(field->FldMin());
    Row("vgrMax")->SetValue(field->FldMax());
    Row("vgrErrorMsg")->SetValue(field->FldErrorMsg());
    Row("vgrPopupCalendar")->SetValue(field->FldPopupCalendar());
    Row("vgrCheckDuplicate")->SetValue(field->FldCheckDuplicate());
}

// Rebuilds the list with the custom functions of the moment. This drops a text that
// TabValidateShow added for an unlisted code, so the caller has to put it back.
void EditTagPanel::LoadValidateList()
{
    const QStringList custom = m_context && m_context->customValidationFunctions
                                   ? m_context->customValidationFunctions()
                                   : QStringList();
    SetValidateList(ValidateListEntries(custom));
}

void EditTagPanel::SetValidateList(const QStringList& entries)
{
    Row("vgrValidate")->SetItems(entries);
}

// Follows a new choice in the Validate row: shows or hides the limits and the arguments to suit
// it, then returns the focus to that row. A builtIn of 1 means that the text was found among the
// built-in validations.
void EditTagPanel::WMUpdateValidateRows(int builtIn)
{
    PropertyGridRow* validate = Row("vgrValidate");
    const fieldtags::ValidateFollowUp rows =
        fieldtags::ValidateRowsFor(validate->Text(), builtIn == 1);
    m_grid->BeginUpdate();
    Row("vgrMin")->SetVisible(rows.minMax);
    Row("vgrMax")->SetVisible(rows.minMax);
    Row("vgrServerValidateArgs")->SetVisible(rows.arguments);
    Row("vgrClientValidateArgs")->SetVisible(rows.arguments);
    // Judges by the field and not by the row, so the new code must be stored first;
    // vgEditTagEditValueChanged does that before it posts this call.
    UpdatePopupCalendarRow();
    m_grid->EndUpdate();
    m_grid->SetFocusedRow(validate);
}

void EditTagPanel::UpdatePopupCalendarRow()
{
    const BVPFieldPtr field = CurrentField();
    Row("vgrPopupCalendar")->SetVisible(field && fieldtags::ShowDateTimePicker(*field));
}

// Writes a changed row to the current field. Rows with special needs are handled first and mostly
// return; the rest reach the general write by member name near the end. The button handlers call
// this directly after setting a row, so their values take the same path.
void EditTagPanel::vgEditTagEditValueChanged(PropertyGridRow* row)
{
    const BVPFieldPtr field = CurrentField();
    if (!field)
        return;
    const QString name = row->objectName();
    const RowDef* def = FindRowDef(name);
    if (!def)
        return;
    if (def->wholeNumber && def->kind == PropertyKind::Text) {
        // Posted while typing: only a complete whole number is written; anything else waits
        // for the end of the edit, which reports it.
        const std::optional<qint64> number = fieldtags::ParseWholeNumber(row->Text(), def->wide);
        // Must come before the write, while the field still has its old value. With 30 stored,
        // typing 4 remembers 30 and writes 4; going on to "4x" writes nothing, and the end of the
        // edit brings back 30.
        m_typed.Begin(row, field.get(), field->GetProperty(QLatin1String(def->member)));
        if (number)
            field->SetProperty(QLatin1String(def->member), *number);
        return;
    }
    if (name == QLatin1String("vgrLinkTable")) {
        const bool table = row->Value().toBool();
        field->SetFldLookupType(table ? QStringLiteral("Table") : QStringLiteral("Values"));
        // Sent after the field has its new type, so receivers can read it. The focus is then set
        // to this row again, whatever they did to the grid.
        emit LookupTypeChanged(table);
        m_grid->SetFocusedRow(Row("vgrLinkTable"));
        return;
    }
    if (name == QLatin1String("vgrValidate")) {
        const QString text = row->Text();
        // A negative index means that the text is not a built-in validation.
        const bool builtIn = fieldtags::ValidationIndexOfText(text) >= 0;
        field->SetFldValidate(fieldtags::ValidationCodeOfText(text));
        // Posted instead of called, so the rows do not change in the middle of this code. The flag
        // is captured by value because the call runs later.
        QMetaObject::invokeMethod(
            this, [this, builtIn] { WMUpdateValidateRows(builtIn ? 1 : 0); }, Qt::QueuedConnection);
        // Delivers the posted call at once. User input is held back, so no key or click arrives
        // between storing the code and updating the rows.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // A refused choice puts the stored name back into the row and leaves the field untouched. An
    // accepted one goes on to the general write below.
    if (name == QLatin1String("vgrFileNameFld")) {
        const QString error = fieldtags::FileNameFieldError(*field, row->Text());
        if (!error.isEmpty()) {
            row->SetValue(field->FldFileNameFld());
            ShowError(error);
            return;
        }
    }
    // The warning appears only when the option is ticked, and the change is still written
    // afterwards.
    if (name == QLatin1String("vgrResizeImage") && row->Value().toBool() && m_context &&
        m_context->showAgainMessage)
        m_context->showAgainMessage(28, MsgDlgType::Warning, QString());
    if (!def->member)
        return;           // read-only rows, and the custom value written when its edit ends
    if (def->wholeNumber) // a spin row: its numbers are written as they are typed
        m_typed.Begin(row, field.get(), field->GetProperty(QLatin1String(def->member)));
    field->SetProperty(QLatin1String(def->member), row->Value());
    // The dropdown rows are offered only together with multiple selection. Hiding them does not
    // change the values stored in the field.
    if (name == QLatin1String("vgrSelectMulti")) {
        const bool multiple = row->Value().toBool();
        for (const char* dropdown : {"vgrDropdown", "vgrDropdownWidth", "vgrDropdownHeight"})
            Row(QLatin1String(dropdown))->SetVisible(multiple);
    }
}

// Closes an edit. A text row for whole numbers is checked here, since half-typed input had to be
// tolerated until now; bad input is undone and reported.
void EditTagPanel::vgEditTagEditEnded(PropertyGridRow* row)
{
    const RowDef* def = FindRowDef(row->objectName());
    const BVPFieldPtr field = CurrentField();
    if (field && def && def->wholeNumber && def->kind != PropertyKind::Text)
        m_typed.End(row, field.get()); // a spin row's edit ended; a refusal was handled
    if (field && def && def->wholeNumber && def->kind == PropertyKind::Text) {
        // End is called for good input too, so a value remembered for this edit does not carry
        // over into the next one.
        const std::optional<QVariant> before = m_typed.End(row, field.get());
        // The text in the editor is checked, not the row's value, because the input may be no
        // number at all.
        const QString text = row->EditText();
        if (!fieldtags::ParseWholeNumber(text, def->wide)) {
            // The field keeps the value from before the edit (the typing wrote through), and
            // the row shows it again before the box takes the focus.
            if (before)
                field->SetProperty(QLatin1String(def->member), *before);
            // Read back from the field, so the row is right even if no earlier value was
            // remembered.
            row->SetValue(field->GetProperty(QLatin1String(def->member)));
            ShowError(fieldtags::WholeNumberError(text));
            return;
        }
    }
    // Receivers hear only of edits that were not refused; the branch above returns before this.
    emit RowEdited(row);
}

// Refreshes the choices of a list row when it gets the focus, so they match the current table and
// functions. The text is saved first and set again afterwards, because the items are replaced in
// between.
void EditTagPanel::vgEditTagItemChanged(PropertyGridRow* row)
{
    if (!row)
        return;
    const QString name = row->objectName();
    platform::RunGuarded([&] {
        if (name == QLatin1String("vgrValidate")) {
            const QString text = row->Text();
            LoadValidateList();
            // A text missing from the new list is added, so the stored validation does not
            // disappear from the row.
            if (!text.isEmpty() && !row->Items().contains(text))
                row->SetItems(row->Items() << text);
            row->SetValue(text);
        } else if (name.startsWith(QLatin1String("vgrFile")) &&
                   row->Kind() == PropertyKind::FixedList) {
            // The kind test above matters: vgrFileUpload and vgrFileUploadMultiple share the
            // prefix but are no lists.
            const QString text = row->Text();
            FillFieldLists();
            row->SetValue(text);
        }
    });
}

// Only Esc on a row with a member counts. The row is reloaded from the field in any case, whether
// or not a number had to be put back.
void EditTagPanel::vgEditTagKeyUp(PropertyGridRow* row, int key)
{
    const BVPFieldPtr field = CurrentField();
    const RowDef* def = row ? FindRowDef(row->objectName()) : nullptr;
    if (key != Qt::Key_Escape || !field || !def || !def->member)
        return;
    // Esc abandons the edit: a whole number typed through goes back to the value before it.
    if (const std::optional<QVariant> before = m_typed.End(row, field.get()))
        field->SetProperty(QLatin1String(def->member), *before);
    row->SetValue(field->GetProperty(QLatin1String(def->member)));
}

// Opens the field's client script in the code editor, starting from a skeleton for its edit tag
// when none is stored. Cancelling changes nothing.
void EditTagPanel::vgrEventsEditPropertiesButtonClick(int)
{
    const BVPTablePtr table =
        m_context && m_context->currentTable ? m_context->currentTable() : nullptr;
    const BVPFieldPtr field = CurrentField();
    const BVPPtr engine = m_context && m_context->engine ? m_context->engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    // A table can only have come from a context, so m_context is not null when editCode is tested.
    if (!table || !field || !project || !m_context->editCode)
        return;
    const QString skeleton = fieldtags::ClientEventsSkeleton(field->FldEditTag());
    const QString stored = GetFieldClientScript(*project, table->TblName(), *field);
    CodeEditRequest request;
    request.language = CodeLanguage::JavaScript;
    request.captionSuffix = field->FldName();
    request.text = stored.isEmpty() ? skeleton : stored;
    if (!m_context->editCode(request))
        return;
    // Blank code, or the skeleton with only its white space changed, is not kept.
    const QString code = fieldtags::ClientEventsToStore(request.text, skeleton);
    PropertyGridRow* row = Row("vgrEvents");
    // The row has no member, so the general write would not store it; the script is saved through
    // the project on the next line.
    row->SetValue(code);
    SetFieldClientScript(*project, table->TblName(), *field, code);
    m_grid->update();
}

// Runs the picker or the code editor, depending on the button. Without a result the row stays as
// it was.
void EditTagPanel::vgrEditTemplatePropertiesButtonClick(int index)
{
    if (!m_context)
        return;
    if (const std::optional<QString> shown =
            CustomTagButtonClick(*m_context, CustomTagKind::Edit, index)) {
        PropertyGridRow* row = Row("vgrEditTemplate");
        row->SetValue(*shown);
        // Called by hand to bring the new tag into FldEditTemplate through the general write.
        vgEditTagEditValueChanged(row);
    }
}

// Edits the option template as HTML, starting from the row's text. Cancelling leaves the row and
// the field alone.
void EditTagPanel::vgrOptionTemplateEditPropertiesButtonClick(int)
{
    const BVPFieldPtr field = CurrentField();
    if (!field || !m_context || !m_context->editCode)
        return;
    PropertyGridRow* row = Row("vgrOptionTemplate");
    CodeEditRequest request;
    request.language = CodeLanguage::Html;
    request.caption = QStringLiteral("Option Template - ") + field->FldName();
    request.text = row->Text();
    if (!m_context->editCode(request))
        return;
    // White space around the template is removed, so a blank text is stored as empty.
    row->SetValue(request.text.trimmed());
    vgEditTagEditValueChanged(row);
    m_grid->update();
}

// Opens the separate property editor and writes nothing to the row or the field itself.
void EditTagPanel::vgrErrorMsgEditPropertiesButtonClick(int)
{
    if (m_context && m_context->showPropertyEditor)
        m_context->showPropertyEditor(4);
}

} // namespace brimvale::configuration
