/*
 * Presents the current field's display settings as rows of a property grid and writes edits
 * straight back to the field. TabFmtTextShow and TabImageShow select the visible rows, move the
 * shared custom attributes row and fill the values. Changes then arrive in
 * vgViewTagEditValueChanged, which converts them by kind of row. The field is asked from the
 * context on each call instead of being kept, so SetContext must come before a page can show one.
 * Whole numbers are written while they are typed; m_typed holds the earlier value until the edit
 * ends or Esc restores it.
 */
#include "configuration/ViewTagPanel.h"

#include "configuration/CustomTagButtons.h"

#include "configuration/FieldTables.h"
#include "configuration/FieldTagRules.h"
#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/FieldTypeSets.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brimvale::configuration
{

using platform::PropertyGrid;
using platform::PropertyGridRow;
using platform::PropertyKind;

namespace
{

// Describes one grid row. BuildRows creates the rows from the table, and the handlers find the
// entry again by the row's object name.
struct RowDef {
    const char* name;
    PropertyKind kind;
    const char* caption;
    // The field property that the row reads and writes unconverted. Null means a category, or a
    // row whose value is converted by its own code: the format, the date format and the
    // three-state rows.
    const char* member;
    // Marks text rows whose typing must parse as a whole number before it is stored.
    bool wholeNumber = false;
};

// The rows of vgViewTag in grid order.
const RowDef ViewRowDefs[] = {
    {"vgrDiv", PropertyKind::Category, "DIV Tag Attributes", nullptr},
    {"vgrAlign", PropertyKind::FixedList, "Align", "FldAlign"},
    {"vgrItalic", PropertyKind::Check, "Italic", "FldItalic"},
    {"vgrBold", PropertyKind::Check, "Bold", "FldBold"},
    {"vgrFormat", PropertyKind::EditableList, "Format", nullptr},
    {"vgrStringFunc", PropertyKind::EditableList, "String function", "FldStringFunc"},
    {"vgrDTNamedFormat", PropertyKind::FixedList, "Date/Time named format ", nullptr},
    {"vgrDigitNo", PropertyKind::Spin, "No. of digits after decimal", "FldDigitNo"},
    {"vgrLeadDigit", PropertyKind::Check3, "Include leading digit", nullptr},
    {"vgrUseParen", PropertyKind::Check3, "Use ( ) for negative nos.", nullptr},
    {"vgrGroupDigits", PropertyKind::Check3, "Group digits using delimiter", nullptr},
    {"vgrMemoReplaceCrLf", PropertyKind::Check, "Replace CR+LF by <BR>", "FldMemoReplaceCrLf"},
    {"vgrMemoMaxLength", PropertyKind::Text, "Max length (List page)", "FldMemoMaxLength", true},
    {"vgrImage", PropertyKind::Category, "IMG Tag Attributes", nullptr},
    {"vgrWidth", PropertyKind::Text, "Width", "FldImageWidth", true},
    {"vgrHeight", PropertyKind::Text, "Height", "FldImageHeight", true},
    {"vgrAlt", PropertyKind::ButtonText, "Alt", "FldAlt"},
    {"vgrViewResizeImage", PropertyKind::Check, "Resize image", "FldViewResizeImage"},
    {"vgrHyperlink", PropertyKind::Category, "Hyperlink", nullptr},
    {"vgrHrefFld", PropertyKind::FixedList, "HREF field", "FldHrefFld"},
    {"vgrHrefFldOrig", PropertyKind::Check, "Original field value", "FldHrefFldOrig"},
    {"vgrTarget", PropertyKind::EditableList, "Target", "FldTarget"},
    {"vgrAPrefix", PropertyKind::EditableList, "Prefix", "FldAPrefix"},
    {"vgrASuffix", PropertyKind::Text, "Suffix", "FldASuffix"},
    {"vgrACustomAttributes", PropertyKind::Text, "Custom attributes", "FldACustomAttributes"},
    {"vgrTooltip", PropertyKind::Category, "Tooltip", nullptr},
    {"vgrTooltipFld", PropertyKind::FixedList, "Tooltip field", "FldTooltipFld"},
    {"vgrTooltipWidth", PropertyKind::Spin, "Tooltip width", "FldTooltipWidth"},
    {"vgrViewCustomAttributes", PropertyKind::Text, "Custom attributes", "FldViewCustomAttributes"},
    {"vgrViewTemplate", PropertyKind::ButtonText, "Custom View Tag", "FldViewTemplate"},
};

// Gives null for a name outside the table; the handlers then skip the field access.
const RowDef* FindRowDef(const QString& name)
{
    for (const RowDef& def : ViewRowDefs) {
        if (name == QLatin1String(def.name))
            return &def;
    }
    return nullptr;
}

// Pairs three-state rows with their properties. They have no member in ViewRowDefs because the
// stored number must pass through ThreeStateValue and ThreeStateStored, which the general copy
// would skip.
const char* const ThreeStateRows[][2] = {
    {"vgrLeadDigit", "FldLeadDigit"},
    {"vgrUseParen", "FldUseParen"},
    {"vgrGroupDigits", "FldGroupDigits"},
};

const char* ThreeStateMember(const QString& name)
{
    for (const auto& entry : ThreeStateRows) {
        if (name == QLatin1String(entry[0]))
            return entry[1];
    }
    return nullptr;
}

} // namespace

ViewTagPanel::ViewTagPanel(QWidget* parent)
    : QWidget(parent), m_toolbar(new QToolBar(tr("ViewAs"), this)),
      m_buttons(new QActionGroup(this)), m_grid(new PropertyGrid)
{
    setObjectName("ViewTagPanel");
    m_toolbar->setObjectName("ViewAs");
    m_buttons->setExclusive(true);
    for (const QString& caption : fieldtags::ViewTagCaptions()) {
        QAction* button = m_toolbar->addAction(caption);
        // The caption is copied because remove changes the string in place. "Formatted Text" gives
        // the name ViewAsFormattedText.
        button->setObjectName(QStringLiteral("ViewAs") + QString(caption).remove(QLatin1Char(' ')));
        button->setCheckable(true);
        m_buttons->addAction(button);
    }
    m_grid->setObjectName("vgViewTag");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_grid, 1);
    // The rows are built before the signals are connected, so filling their lists here cannot run
    // the edit handlers.
    BuildRows();

    connect(m_grid, &PropertyGrid::ValueChanged, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgViewTagEditValueChanged(row); }));
    // Connected without Guarded because vgViewTagItemChanged guards its own work and keeps errors
    // silent.
    connect(m_grid, &PropertyGrid::RowFocused, this,
            [this](PropertyGridRow* row) { vgViewTagItemChanged(row); });
    connect(m_grid, &PropertyGrid::ButtonClicked, this,
            platform::Guarded<PropertyGridRow*, int>([this](PropertyGridRow* row, int index) {
                if (row->objectName() == QLatin1String("vgrViewTemplate"))
                    vgrViewTemplateEditPropertiesButtonClick(index);
                else if (row->objectName() == QLatin1String("vgrAlt"))
                    vgrAltEditPropertiesButtonClick(index);
            }));
    connect(m_grid, &PropertyGrid::KeyUp, this,
            platform::Guarded<PropertyGridRow*, int>(
                [this](PropertyGridRow* row, int key) { vgViewTagKeyUp(row, key); }));
    connect(m_grid, &PropertyGrid::EditEnded, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgViewTagEditEnded(row); }));
}

void ViewTagPanel::BuildRows()
{
    for (const RowDef& def : ViewRowDefs) {
        const QString name = QLatin1String(def.name);
        PropertyGridRow* row = nullptr;
        if (def.kind == PropertyKind::Category) {
            row = m_grid->AddCategory(name, tr(def.caption));
        } else {
            // The custom tag row has two buttons, for the picker and the code editor; another
            // button row, such as Alt, gets one, and the rest none.
            const int buttons = name == QLatin1String("vgrViewTemplate") ? 2
                                : def.kind == PropertyKind::ButtonText   ? 1
                                                                         : 0;
            row = m_grid->AddRow(nullptr, name, def.kind, tr(def.caption), buttons);
            // The picker and the editors of these buttons come with their dialogs.
            for (int i = 0; i < buttons; ++i)
                row->SetButtonEnabled(i, false);
        }
        if (def.wholeNumber)
            row->SetTag(1);
    }
    Row("vgrAlign")->SetItems({"", "left", "center", "right", "justify"});
    Row("vgrFormat")->SetItems(fieldtags::FormatNames());
    Row("vgrTarget")->SetItems({"", "_top", "_parent", "_self", "_blank"});
    Row("vgrAPrefix")->SetItems({"", "http://", "mailto:", "ftp://", "file:///", "news://"});
    Row("vgrTooltipWidth")->SetRange(0, 99999);
    SetCustomTagButtonTexts(Row("vgrViewTemplate"));
    Row("vgrStringFunc")->SetItems(fieldtags::StringFunctions());
    Row("vgrDTNamedFormat")->SetItems(fieldtags::DateFormatList());
}

void ViewTagPanel::SetContext(const FieldTagContext* context)
{
    // Only the pointer is kept, so the context must outlive its use here. Null is accepted and
    // disables the buttons. Their state is worked out in this call alone: a callback set later
    // takes effect on its button only after another call.
    m_context = context;
    PropertyGridRow* row = Row("vgrViewTemplate");
    row->SetButtonEnabled(0, m_context && m_context->pickCustomTag);
    row->SetButtonEnabled(1, m_context && m_context->editCode);
    Row("vgrAlt")->SetButtonEnabled(0, m_context && m_context->showPropertyEditor);
}

PropertyGridRow* ViewTagPanel::Row(const QString& name) const
{
    return m_grid->Row(name);
}

BVPFieldPtr ViewTagPanel::CurrentField() const
{
    // Null when there is no context, no callback or no current field, so callers test a single
    // result.
    return m_context && m_context->currentField ? m_context->currentField() : nullptr;
}

void ViewTagPanel::PlaceBefore(PropertyGridRow* row, PropertyGridRow* anchor)
{
    const auto& rows = m_grid->Rows();
    // Both rows must be in the grid, since a row that is not found would give the end position.
    const int target = int(std::find(rows.begin(), rows.end(), anchor) - rows.begin());
    const int current = int(std::find(rows.begin(), rows.end(), row) - rows.begin());
    if (current + 1 == target)
        return; // in place already: the row keeps its editor
    // The position is counted with the row already taken out. From the initial order the custom
    // attributes row goes from 28 to 13, before the image category. For the image page it then
    // stands at 13 with its anchor at 18, so it moves to 17, directly after Alt.
    m_grid->MoveRow(row, current < target ? target - 1 : target);
}

void ViewTagPanel::ShowRows(const QStringList& rows)
{
    // Category rows are matched by name like the others, so the list must name them too; an empty
    // list hides the whole grid.
    for (PropertyGridRow* row : m_grid->Rows())
        row->SetVisible(rows.contains(row->objectName()));
}

void ViewTagPanel::FillFieldLists()
{
    // Stays empty without a table, which clears both lists instead of leaving the names of an
    // earlier table.
    QStringList names;
    if (m_context && m_context->fieldNames && m_context->currentTable) {
        if (const BVPTablePtr table = m_context->currentTable())
            names = m_context->fieldNames(table->TblName(), {});
    }
    Row("vgrHrefFld")->SetItems(names);
    Row("vgrTooltipFld")->SetItems(names);
}

void ViewTagPanel::FillValues(const BVPField& field)
{
    // The lists come first, so the HREF and tooltip fields get their values with the current
    // table's names in place.
    FillFieldLists();
    for (const RowDef& def : ViewRowDefs) {
        if (def.member)
            Row(QLatin1String(def.name))->SetValue(field.GetProperty(QLatin1String(def.member)));
    }
    for (const auto& entry : ThreeStateRows) {
        // A stored number outside -2, -1 and 0 leaves the row as it was.
        if (const std::optional<QVariant> value =
                fieldtags::ThreeStateValue(field.GetProperty(QLatin1String(entry[1])).toLongLong()))
            Row(QLatin1String(entry[0]))->SetValue(*value);
    }
    Row("vgrFormat")->SetValue(fieldtags::FormatText(field.FldFormat()));
    // A stored position outside the table shows an empty row; the value stays as it is.
    Row("vgrDTNamedFormat")->SetValue(fieldtags::DateFormatText(field.FldDTFormat()));
}

void ViewTagPanel::ShowNoField()
{
    // Nothing is shown that edits could not reach.
    m_grid->BeginUpdate();
    ShowRows({});
    m_grid->EndUpdate();
    m_grid->setEnabled(false);
}

void ViewTagPanel::TabFmtTextShow()
{
    const BVPFieldPtr field = CurrentField();
    if (!field) {
        ShowNoField();
        return;
    }
    m_grid->setEnabled(true);
    // The same normalised text picks the rows here and fills the Format row in FillValues, so the
    // two agree.
    const QString format = fieldtags::FormatText(field->FldFormat());
    m_grid->BeginUpdate();
    // The custom attributes belong to the DIV tag on this page.
    PlaceBefore(Row("vgrViewCustomAttributes"), Row("vgrImage"));
    ShowRows(fieldtags::FormattedTextRows(format, field->FldType()));
    FillValues(*field);
    m_grid->EndUpdate();
    // Which rows show depends on the format and the field type, so the first visible one is
    // searched for rather than named.
    for (PropertyGridRow* row : m_grid->Rows()) {
        if (row->IsVisible()) {
            m_grid->SetFocusedRow(row);
            m_grid->Tree()->scrollToItem(m_grid->Tree()->currentItem());
            break;
        }
    }
}

void ViewTagPanel::TabImageShow()
{
    const BVPFieldPtr field = CurrentField();
    if (!field) {
        ShowNoField();
        return;
    }
    m_grid->setEnabled(true);
    m_grid->BeginUpdate();
    // The custom attributes belong to the IMG tag on this page, after Alt.
    PlaceBefore(Row("vgrViewCustomAttributes"), Row("vgrViewResizeImage"));
    // Unlike the formatted text page, this set does not depend on the field's format or type.
    ShowRows(fieldtags::ImagePageRows());
    FillValues(*field);
    m_grid->EndUpdate();
    m_grid->SetFocusedRow(Row("vgrImage"));
    m_grid->Tree()->scrollToItem(m_grid->Tree()->currentItem());
}

void ViewTagPanel::SetViewFormat(const QString& format)
{
    m_grid->BeginUpdate();
    Row("vgrFormat")->SetValue(format);
    // Switches only the six rows that depend on the format and leaves the visibility of the others
    // alone. The field is not written here; the caller has stored the format already.
    const fieldtags::FormatRows rows = fieldtags::FormatRowsFor(format);
    Row("vgrStringFunc")->SetVisible(rows.stringFunction);
    Row("vgrDTNamedFormat")->SetVisible(rows.dateFormat);
    for (const char* name : {"vgrDigitNo", "vgrLeadDigit", "vgrUseParen", "vgrGroupDigits"})
        Row(QLatin1String(name))->SetVisible(rows.numberRows);
    m_grid->EndUpdate();
    m_grid->SetFocusedRow(Row("vgrFormat"));
}

void ViewTagPanel::vgViewTagEditValueChanged(PropertyGridRow* row)
{
    const BVPFieldPtr field = CurrentField();
    if (!field)
        return;
    const QString name = row->objectName();
    const RowDef* def = FindRowDef(name);
    if (!def)
        return;
    // The old value is handed to Begin before the number overwrites it; in the reverse order it
    // would be lost. With 10 stored, typing 2 and then 5 stores 2 and then 25, while 10 remains
    // the value to go back to. Text that does not parse leaves the field untouched for now.
    if (def->wholeNumber) {
        // Posted while typing: a partial text waits for the end of the edit.
        m_typed.Begin(row, field.get(), field->GetProperty(QLatin1String(def->member)));
        if (const std::optional<qint64> number = fieldtags::ParseWholeNumber(row->Text()))
            field->SetProperty(QLatin1String(def->member), *number);
        return;
    }
    if (name == QLatin1String("vgrFormat")) {
        // Only a format of the list is stored (typed text until it names one is not).
        const QString typed = row->Text();
        // The comparison ignores case, so a listed name typed in another case is accepted, but
        // what gets stored is the text FormatText returned, not the typed one.
        const QString format = fieldtags::FormatText(typed);
        if (format.compare(typed, Qt::CaseInsensitive) != 0)
            return;
        // The field is written before the rows change and the signal goes out, so a listener that
        // reads the field finds the new format.
        field->SetFldFormat(format);
        SetViewFormat(format);
        emit FormatChanged();
        return;
    }
    if (name == QLatin1String("vgrDTNamedFormat")) {
        // The field stores the position in the date format list, not the text shown.
        field->SetFldDTFormat(DateFormatIndex(row->Text()));
        return;
    }
    if (const char* member = ThreeStateMember(name)) {
        // Turns the check state back into the stored number, the reverse of ThreeStateValue in
        // FillValues.
        field->SetProperty(QLatin1String(member), fieldtags::ThreeStateStored(row->Value()));
        return;
    }
    // The message only informs: its result is not used, and the setting is stored below either
    // way.
    if (name == QLatin1String("vgrViewResizeImage") && row->Value().toBool() && m_context &&
        m_context->showAgainMessage)
        m_context->showAgainMessage(28, MsgDlgType::Warning, QString());
    if (def->member)
        field->SetProperty(QLatin1String(def->member), row->Value());
}

void ViewTagPanel::vgViewTagEditEnded(PropertyGridRow* row)
{
    const RowDef* def = FindRowDef(row->objectName());
    const BVPFieldPtr field = CurrentField();
    if (field && def && def->wholeNumber) {
        // End is called whether or not the text parses, closing the edit that typing began. Say
        // 100 was stored, 2 was typed and written, and the final text does not parse: 100 returns
        // to the field and the row, and the error is shown.
        const std::optional<QVariant> before = m_typed.End(row, field.get());
        // Read before SetValue replaces the row's content, because the error message is built from
        // the rejected text.
        const QString text = row->EditText();
        if (!fieldtags::ParseWholeNumber(text)) {
            // The field keeps the value from before the edit (the typing wrote through).
            if (before)
                field->SetProperty(QLatin1String(def->member), *before);
            row->SetValue(field->GetProperty(QLatin1String(def->member)));
            ShowError(fieldtags::WholeNumberError(text));
            return;
        }
    }
    // Reached by rows of other kinds and by accepted numbers; a rejected number returns earlier
    // and is not announced.
    emit RowEdited(row);
}

void ViewTagPanel::vgViewTagItemChanged(PropertyGridRow* row)
{
    if (!row)
        return;
    const QString name = row->objectName();
    // Errors while filling a list leave it as far as it got.
    platform::RunGuarded(
        [&] {
            // The text is saved before the items are replaced and set again afterwards, so
            // refreshing the list on focus does not change what the row shows. Rows without such a
            // list return before that step.
            const QString text = row->Text();
            if (name == QLatin1String("vgrStringFunc"))
                row->SetItems(fieldtags::StringFunctions());
            else if (name == QLatin1String("vgrDTNamedFormat"))
                row->SetItems(fieldtags::DateFormatList());
            else if (name == QLatin1String("vgrHrefFld") || name == QLatin1String("vgrTooltipFld"))
                FillFieldLists();
            else
                return;
            row->SetValue(text);
        },
        platform::HandlerErrors::Silent);
}

void ViewTagPanel::vgViewTagKeyUp(PropertyGridRow* row, int key)
{
    const BVPFieldPtr field = CurrentField();
    const RowDef* def = row ? FindRowDef(row->objectName()) : nullptr;
    // Rows without a member, such as Format and the three-state rows, are left alone, since there
    // is no property to copy back unconverted.
    if (key != Qt::Key_Escape || !field || !def || !def->member)
        return;
    // Esc abandons the edit: a whole number typed through goes back to the value before it.
    if (const std::optional<QVariant> before = m_typed.End(row, field.get()))
        field->SetProperty(QLatin1String(def->member), *before);
    row->SetValue(field->GetProperty(QLatin1String(def->member)));
}

void ViewTagPanel::vgrViewTemplateEditPropertiesButtonClick(int index)
{
    if (!m_context)
        return;
    // An empty result leaves the row's text unchanged.
    if (const std::optional<QString> shown =
            CustomTagButtonClick(*m_context, CustomTagKind::View, index))
        Row("vgrViewTemplate")->SetValue(*shown);
}

// The index is ignored because Alt has a single button. The callback is tested again, as the
// button's state dates from the last SetContext.
void ViewTagPanel::vgrAltEditPropertiesButtonClick(int)
{
    if (m_context && m_context->showPropertyEditor)
        m_context->showPropertyEditor(5);
}

} // namespace brimvale::configuration
