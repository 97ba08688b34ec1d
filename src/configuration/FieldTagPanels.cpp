/*
 * Keeps the two tag toolbars, the current field's stored tags and the two side docks in step. A
 * toolbar click or a choice in a grid column is checked against the field's type and stored in the
 * field. The toolbar state then decides what shows: ReShowTab reads the pressed buttons, not the
 * stored tags, so the buttons must be right before it runs. The surrounding window is reached
 * through the callbacks in m_context, which are tested before use because each may be empty.
 */
#include "configuration/FieldTagPanels.h"

#include "configuration/EditTagPanel.h"
#include "configuration/FieldTagRules.h"
#include "configuration/TableRules.h"
#include "configuration/ViewTagPanel.h"
#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/FieldTypeSets.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QScopeGuard>

#include <algorithm>

namespace brimvale::configuration
{

using platform::PropertyGridRow;

namespace
{

// The room a side panel's grid gives its values when the panel opens.
constexpr int ValueWidth = 180;

bool IsCaption(const QString& tag, const char* caption)
{
    return tag.compare(QLatin1String(caption), Qt::CaseInsensitive) == 0;
}

// What the toolbars' type test reads for a field when no field grid row is at hand.
QString TypeTextOf(qint64 type)
{
    using shell::fieldtypes::BinaryTypes;
    using shell::fieldtypes::TextTypes;
    if (BinaryTypes.Contains(type))
        return QStringLiteral("Binary value");
    // GUIDs are taken out of the text types here, so they keep the text DataTypeToText gives them.
    // The result feeds TypeFlagsOfText, which decides the toolbar's binary and file flags from
    // this wording.
    if (TextTypes.Contains(type) && type != engine::ado::adGUID)
        return QStringLiteral("Character string");
    return DataTypeToText(type);
}

} // namespace

FieldTagPanels::FieldTagPanels(EditTagPanel* editTag, ViewTagPanel* viewTag,
                               QDockWidget* userValues, QDockWidget* lookupTable, QObject* parent)
    : QObject(parent), m_editTag(editTag), m_viewTag(viewTag), m_userValues(userValues),
      m_lookupTable(lookupTable)
{
    // Both panels get the address of the member, not a copy, so m_context must stay at one place
    // for as long as the panels use it.
    m_editTag->SetContext(&m_context);
    m_viewTag->SetContext(&m_context);
    for (QActionGroup* group : {m_editTag->Buttons(), m_viewTag->Buttons()}) {
        // The triggered signal comes from a user's click or an explicit trigger, not from
        // setChecked. SetTagButtons can therefore press and release buttons without storing a tag
        // through this handler.
        connect(group, &QActionGroup::triggered, this,
                platform::Guarded<QAction*>([this](QAction* button) { EditTagBtnChange(button); }));
    }
    connect(m_editTag, &EditTagPanel::LookupTypeChanged, this,
            platform::Guarded<bool>([this](bool table) { LookupTypeChanged(table); }));
    connect(m_editTag, &EditTagPanel::RowEdited, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgViewTagEdited(row); }));
    connect(m_viewTag, &ViewTagPanel::RowEdited, this,
            platform::Guarded<PropertyGridRow*>(
                [this](PropertyGridRow* row) { vgViewTagEdited(row); }));
    // The popup calendar row sits on the Edit Tag panel but has to follow the view format, hence
    // this link from one panel to the other.
    connect(m_viewTag, &ViewTagPanel::FormatChanged, this,
            [this] { m_editTag->UpdatePopupCalendarRow(); });
}

void FieldTagPanels::SetContext(FieldTagContext context)
{
    // The callbacks are replaced in place, so the address given in the constructor stays the same.
    // The validate list is loaded last, when the new callbacks are already set.
    m_context = std::move(context);
    m_editTag->SetContext(&m_context);
    m_viewTag->SetContext(&m_context);
    m_editTag->LoadValidateList();
}

BVPFieldPtr FieldTagPanels::CurrentField() const
{
    // Asked anew on each call, since the focused field can change between two events. Callers must
    // expect null, both without a callback and without a current field.
    return m_context.currentField ? m_context.currentField() : nullptr;
}

FocusedFieldRow FieldTagPanels::FocusedRow() const
{
    if (m_context.focusedRow)
        return m_context.focusedRow();
    FocusedFieldRow row;
    const BVPFieldPtr field = CurrentField();
    if (!field)
        return row;
    // The grid's way of showing tags is copied here: a stored "NO" reads as an empty edit tag, the
    // reverse of what TagColumnCloseUp stores for an empty choice.
    row.editTag = field->FldEditTag().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0
                      ? QString()
                      : field->FldEditTag();
    row.viewTag =
        field->FldViewTag().isEmpty() ? QStringLiteral("FORMATTED TEXT") : field->FldViewTag();
    row.dataType = TypeTextOf(field->FldType());
    row.editCellEmpty = fieldtags::IsEditCellEmpty(*field);
    return row;
}

void FieldTagPanels::ShowAgain(int id)
{
    if (m_context.showAgainMessage)
        m_context.showAgainMessage(id, MsgDlgType::Warning, QString());
}

// Shows or hides one side dock; a null dock is ignored. Hiding leaves the minimum width as it was,
// and each showing works it out again.
void FieldTagPanels::SetPanel(QDockWidget* panel, bool shown)
{
    if (!panel)
        return;
    panel->setVisible(shown);
    if (shown && panel->parentWidget())
        panel->raise(); // in front of a panel tabbed with it
    // A panel shown gets the width its buttons and values need, taken from its neighbours.
    if (shown && panel->widget()) {
        // Takes the largest of the content's own hint and what each property grid inside needs.
        // With a hint of 150 and grids needing 220 and 260, the minimum becomes 260; the user can
        // widen the dock but not go below that.
        int wanted = panel->widget()->sizeHint().width();
        for (const platform::PropertyGrid* grid :
             panel->widget()->findChildren<platform::PropertyGrid*>())
            wanted = std::max(wanted, grid->WidthForValues(ValueWidth));
        panel->widget()->setMinimumWidth(wanted);
    }
}

void FieldTagPanels::FileTagChosen(BVPField& field)
{
    // A text field holds the file's name itself.
    field.SetFldFileNameFld(field.FldName());
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    // Warns only when neither the project nor the field names an upload folder. A missing engine
    // or project counts as a project without a folder, so the field's own folder is then enough to
    // keep the message away.
    if ((!project || project->UploadFolder().isEmpty()) && field.FldUploadFolder().isEmpty())
        ShowAgain(13);
}

void FieldTagPanels::EditTagBtnChange(QAction* button)
{
    const QString tag = button->text().toUpper();
    if (tag.isEmpty())
        return;
    // Kind 0 is a view tag and kind 2 is ignored; what remains is handled as an edit tag.
    const int kind = fieldtags::GetTagKind(tag);
    if (kind == 2)
        return;
    // A click never releases the pressed button: a tag cannot be cleared from a toolbar.
    button->setChecked(true);
    const BVPFieldPtr field = CurrentField();
    if (!field)
        return;
    if (m_context.freezeFieldGrid)
        m_context.freezeFieldGrid(true);
    // Resumes repainting on every way out of the function, exceptions included. It runs after the
    // page switch and the focus change below, so the grid is repainted once with the final state.
    const auto thaw = qScopeGuard([this] {
        if (m_context.freezeFieldGrid)
            m_context.freezeFieldGrid(false);
    });
    if (kind == 0) {
        if (m_context.setFocusedCell)
            m_context.setFocusedCell(QStringLiteral("View Tag"), tag);
        field->SetFldViewTag(tag);
    } else {
        // The message does not stop the change: whether the tag is stored depends on
        // AcceptsToolbarEditTag alone.
        if (!fieldtags::IsFieldUpdatable(*field))
            ShowAgain(47);
        const bool accepted = fieldtags::AcceptsToolbarEditTag(tag, field->FldType());
        if (accepted && tag == QLatin1String("FILE") &&
            fieldtags::FileTagUsesOwnName(field->FldType())) {
            field->SetFldFileNameFld(field->FldName());
            ReShowTab();
            FileTagChosen(*field);
        }
        if (accepted) {
            // The visible cell and the field are written separately, since the cell callback may
            // be empty and the field must get its tag regardless.
            if (m_context.setFocusedCell)
                m_context.setFocusedCell(QStringLiteral("Edit Tag"), tag);
            field->SetFldEditTag(tag);
        }
    }
    ReShowTab();
    QWidget* grid = kind == 0 ? static_cast<QWidget*>(m_viewTag->vgViewTag())
                              : static_cast<QWidget*>(m_editTag->vgEditTag());
    // Focus moves to the grid of the panel just changed, but only if it can take it; otherwise it
    // stays where it was.
    if (grid->isVisible() && grid->isEnabled())
        grid->setFocus();
}

// Takes a choice from the grid's edit tag column. False means that the value was refused and the
// field was left as it was; unlike a toolbar click, it weighs whether the field is updatable and
// its Edit setting.
bool FieldTagPanels::TagColumnCloseUp(const QString& value)
{
    const BVPFieldPtr field = CurrentField();
    if (!field || fieldtags::GetTagKind(value) != 1)
        return false; // not an edit tag of the column's list
    const QString tag = value.toUpper();
    const bool updatable = fieldtags::IsFieldUpdatable(*field);
    // Clearing the tag of a field that cannot be updated is harmless to it, so the empty choice
    // brings no message.
    if (!updatable && !tag.isEmpty())
        ShowAgain(47);
    if (!fieldtags::AcceptsColumnEditTag(tag, updatable, field->FldEdit(), field->FldType()))
        return false;
    if (updatable && tag == QLatin1String("FILE") &&
        fieldtags::FileTagUsesOwnName(field->FldType()))
        FileTagChosen(*field);
    // An empty choice is stored as "NO", while the toolbar below is updated with the empty text.
    field->SetFldEditTag(tag.isEmpty() ? QStringLiteral("NO") : tag);
    UpdateTagToolbar(tag);
    return true;
}

bool FieldTagPanels::ViewAsColumnCloseUp(const QString& value)
{
    const BVPFieldPtr field = CurrentField();
    if (!field || !fieldtags::ViewTags().contains(value.toUpper()))
        return false;
    // Stored in upper case, the form in which the value was looked up in ViewTags.
    field->SetFldViewTag(value.toUpper());
    UpdateTagToolbar(value);
    return true;
}

// Gives the pressed button's caption as displayed, which is why callers compare it through
// IsCaption without regard to case. The text is empty for an unknown bar or when no button is
// pressed.
QString FieldTagPanels::GetDownTagCaption(const QString& barName) const
{
    QActionGroup* group = barName == QLatin1String("EditTag")  ? m_editTag->Buttons()
                          : barName == QLatin1String("ViewAs") ? m_viewTag->Buttons()
                                                               : nullptr;
    if (!group)
        return QString();
    for (QAction* button : group->actions()) {
        if (button->isChecked())
            return button->text();
    }
    return QString();
}

void FieldTagPanels::SetTagButtons(const QString& barName, const QString& tag, bool disableAll,
                                   bool enableFile, bool useFileRule)
{
    QActionGroup* group = barName == QLatin1String("EditTag")  ? m_editTag->Buttons()
                          : barName == QLatin1String("ViewAs") ? m_viewTag->Buttons()
                                                               : nullptr;
    if (!group)
        return;
    const QList<QAction*> buttons = group->actions();
    QStringList captions;
    for (QAction* button : buttons)
        captions << button->text();
    // The states are matched to the buttons by index, so there must be one for each caption, in
    // the same order.
    const std::vector<fieldtags::ButtonState> states =
        fieldtags::TagButtonStates(captions, tag, disableAll, enableFile, useFileRule);
    // Releasing has its own pass before any pressing, so the old button is up before the new one
    // goes down, whatever their order in the group.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (!states[size_t(i)].pressed)
            buttons[i]->setChecked(false);
    }
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (states[size_t(i)].pressed)
            buttons[i]->setChecked(true);
        buttons[i]->setEnabled(states[size_t(i)].enabled);
    }
}

// The tag's kind picks the toolbar. For edit tags the focused row's type text sets the limits: a
// binary type disables the whole bar, and the file button depends on the type's file flag. View
// tags carry no such limits.
void FieldTagPanels::UpdateTagToolbar(const QString& tag, bool reShow)
{
    const int kind = fieldtags::GetTagKind(tag);
    if (kind == 1 && !CurrentField()) {
        // No field to give a tag to: every button is off, as the View Tag page is.
        SetTagButtons(QStringLiteral("EditTag"), QString(), true, false, false);
    } else if (kind == 1) {
        const FocusedFieldRow row = FocusedRow();
        const fieldtags::TypeFlags flags = fieldtags::TypeFlagsOfText(row.dataType);
        if (tag.isEmpty())
            SetTagButtons(QStringLiteral("EditTag"), QString(), flags.binary, false, false);
        else
            SetTagButtons(QStringLiteral("EditTag"), tag, flags.binary, flags.fileCapable,
                          !row.editCellEmpty);
    } else if (kind == 0) {
        SetTagButtons(QStringLiteral("ViewAs"), tag, false, false, true);
    }
    if (reShow)
        ReShowTab();
}

void FieldTagPanels::RefreshTagToolbars()
{
    platform::RunGuarded([this] {
        const FocusedFieldRow row = FocusedRow();
        // Both calls leave the page alone, so that ReShowTab runs once, after both toolbars are
        // right; running it between them would read a stale View Tag button.
        UpdateTagToolbar(row.editTag, false);
        UpdateTagToolbar(row.viewTag.isEmpty() ? QStringLiteral("FORMATTED TEXT") : row.viewTag,
                         false);
        ReShowTab();
    });
}

// Picks the pages and side docks from the pressed buttons and the field's lookup type. With
// "Radio" pressed, the type "Values" shows and fills User Values, and another type shows Lookup
// Table. With "Text" pressed, "Values" shows neither dock, as only "Table" opens one there.
void FieldTagPanels::ReShowTab()
{
    const QString tag = GetDownTagCaption(QStringLiteral("EditTag"));
    const BVPFieldPtr field = CurrentField();
    const QString lookupType = field ? field->FldLookupType() : QString();
    const bool table = lookupType == QLatin1String("Table");
    const bool sidePanels = IsCaption(tag, "Select") || IsCaption(tag, "Radio") ||
                            IsCaption(tag, "Checkbox") || IsCaption(tag, "Text") ||
                            (IsCaption(tag, "Hidden") && table);
    // This runs even without a field or with the Edit Tag panel hidden, so docks left over from an
    // earlier tag are closed in those cases too.
    if (!sidePanels) {
        SetPanel(m_userValues, false);
        SetPanel(m_lookupTable, false);
    }
    m_editTag->ShowPage(tag);

    // The side panels of the page, while the Edit Tag panel shows.
    auto* dock = qobject_cast<QDockWidget*>(m_editTag->parentWidget());
    // Tests isHidden rather than isVisible, because a dock whose main window is not on screen yet
    // is not visible but still counts as shown. A panel outside a dock counts as shown too.
    const bool panelShown = !dock || !dock->isHidden();
    if (field && panelShown) {
        if (IsCaption(tag, "Text") || IsCaption(tag, "Hidden")) {
            SetPanel(m_userValues, false);
            SetPanel(m_lookupTable, table);
            if (table && m_context.refreshLookupPanel)
                m_context.refreshLookupPanel();
        } else if (fieldtags::UsesUserValues(tag)) {
            const bool values = lookupType == QLatin1String("Values");
            SetPanel(m_userValues, values);
            SetPanel(m_lookupTable, !values);
            if (values && m_context.loadUserValues)
                m_context.loadUserValues();
            else if (!values && m_context.refreshLookupPanel)
                m_context.refreshLookupPanel();
        }
    }

    const QString view = GetDownTagCaption(QStringLiteral("ViewAs"));
    // Other view tags have no branch here, so for them the View Tag panel is left as it is.
    if (IsCaption(view, "Image"))
        m_viewTag->TabImageShow();
    else if (IsCaption(view, "Formatted Text"))
        m_viewTag->TabFmtTextShow();
}

// Follows the Edit Tag panel being opened or closed. It only shows or hides the docks and does not
// refill them, unlike ReShowTab.
void FieldTagPanels::dxBarBtnEditTagClick(bool shown)
{
    if (!shown) {
        SetPanel(m_userValues, false);
        SetPanel(m_lookupTable, false);
        return;
    }
    const QString tag = GetDownTagCaption(QStringLiteral("EditTag"));
    // The choice comes from the row's present value, not from the field's stored lookup type. With
    // "Select" pressed, true shows Lookup Table and false User Values.
    const bool linked = m_editTag->Row("vgrLinkTable")->Value().toBool();
    if (IsCaption(tag, "Select") || IsCaption(tag, "Radio") || IsCaption(tag, "Checkbox")) {
        SetPanel(m_userValues, !linked);
        SetPanel(m_lookupTable, linked);
    } else if (IsCaption(tag, "Text") || IsCaption(tag, "Hidden")) {
        SetPanel(m_userValues, false);
        SetPanel(m_lookupTable, linked);
    } else {
        SetPanel(m_userValues, false);
        SetPanel(m_lookupTable, false);
    }
}

void FieldTagPanels::UpdateChildLookupButton(const BVPFieldPtr& field)
{
    // Enabled only when the linked table, its link field and the first display field are all set;
    // a null field disables the button.
    const bool enabled = field && !field->FldLinkTableName().isEmpty() &&
                         !field->FldLinkFld().isEmpty() && !field->FldLinkDispFld1().isEmpty();
    if (!m_lookupTable)
        return;
    // The button is found by object name and may be an action or a plain widget; the action is
    // preferred, and if neither exists nothing happens.
    if (auto* action = m_lookupTable->findChild<QAction*>("dxBarBtnLookupAdvanced"))
        action->setEnabled(enabled);
    else if (auto* widget = m_lookupTable->findChild<QWidget*>("dxBarBtnLookupAdvanced"))
        widget->setEnabled(enabled);
}

void FieldTagPanels::LookupTypeChanged(bool table)
{
    const BVPFieldPtr field = CurrentField();
    const bool hidden =
        field && field->FldEditTag().compare(QLatin1String("HIDDEN"), Qt::CaseInsensitive) == 0;
    // A hidden field has no use for a list of values, so User Values stays closed for it even when
    // the lookup type is not a table.
    SetPanel(m_userValues, !hidden && !table);
    SetPanel(m_lookupTable, table);
    // Decides the docks again from the field's FldLookupType, so the new type must already be
    // stored when the signal arrives, or the two calls above are undone.
    ReShowTab();
    UpdateChildLookupButton(field);
    // Done last, as the page switch may move the focus away from the row the user has just
    // changed.
    m_editTag->vgEditTag()->SetFocusedRow(m_editTag->Row("vgrLinkTable"));
}

// Serves both panels, telling rows apart by object name. Most branches only show a hint for the
// typed text; the hidden value is the one that is checked and stored here.
void FieldTagPanels::vgViewTagEdited(PropertyGridRow* row)
{
    const QString name = row->objectName();
    auto hint = [this, row](int id) {
        if (m_context.showExpressionHint)
            m_context.showExpressionHint(row->Text(), id);
    };
    if (name == QLatin1String("vgrViewCustomAttributes"))
        hint(36);
    else if (name == QLatin1String("vgrEditCustomAttributes"))
        hint(35);
    else if (name == QLatin1String("vgrUploadFolder"))
        hint(34);
    else if (name == QLatin1String("vgrServerValidateArgs"))
        hint(38);
    else if (name == QLatin1String("vgrClientValidateArgs"))
        hint(39);
    else if (name == QLatin1String("vgrHiddenValue")) {
        const BVPTablePtr table = m_context.currentTable ? m_context.currentTable() : nullptr;
        const BVPFieldPtr field = CurrentField();
        if (!table || !field)
            return;
        if (fieldtags::AcceptsHiddenValue(*field, table->TblUserIDFld())) {
            field->SetFldHiddenValue(row->Text());
            hint(11);
        } else {
            // A refused value is cleared from the row before the error shows, and the field keeps
            // the hidden value it had.
            row->SetValue(QString());
            ShowError(fieldtags::HiddenValueRefusal());
        }
    }
}

} // namespace brimvale::configuration
