#pragma once

#include "configuration/FieldTagContext.h"
#include "configuration/FieldTagRules.h"

#include <QWidget>

class QActionGroup;
class QLabel;
class QStackedWidget;
class QToolBar;

namespace brimvale::platform
{
class PropertyGrid;
class PropertyGridRow;
} // namespace brimvale::platform

namespace brimvale::configuration
{

// The Edit Tag panel: the toolbar "EditTag" (one checkable button per edit tag, one pressed at
// most) above the property grid vgEditTag, or the label lbEditTagNA in its place when no tag
// applies. The grid is an editor over the current field: every row writes its value back at
// once, text rows on every key.
class EditTagPanel : public QWidget
{
    Q_OBJECT

public:
    explicit EditTagPanel(QWidget* parent = nullptr);

    // The context is owned by the caller and outlives the panel. The row buttons are enabled
    // when their dialogs are at hand.
    void SetContext(const FieldTagContext* context);

    // The bar of tags: every tag on it at any width (a narrow panel puts them on more rows),
    // none behind an overflow button.
    QWidget* EditTagBar() const { return m_toolbar; }
    QActionGroup* Buttons() const { return m_buttons; }
    platform::PropertyGrid* vgEditTag() const { return m_grid; }
    QLabel* lbEditTagNA() const { return m_notApplicable; }
    QStackedWidget* Pages() const { return m_stack; }
    platform::PropertyGridRow* Row(const QString& name) const;

    // Builds the page of an edit tag for the current field (TEXT ... HIDDEN); an empty tag
    // shows lbEditTagNA instead of the grid.
    void ShowPage(const QString& tag);
    void TabTextShow() { ShowPage(QStringLiteral("TEXT")); }
    void TabPwdShow() { ShowPage(QStringLiteral("PASSWORD")); }
    void TabRadioShow() { ShowPage(QStringLiteral("RADIO")); }
    void TabCheckboxShow() { ShowPage(QStringLiteral("CHECKBOX")); }
    void TabSelectShow() { ShowPage(QStringLiteral("SELECT")); }
    void TabTextAreaShow() { ShowPage(QStringLiteral("TEXTAREA")); }
    void TabHiddenShow() { ShowPage(QStringLiteral("HIDDEN")); }
    void TabFileShow() { ShowPage(QStringLiteral("FILE")); }
    // Whether the grid (not the label) shows.
    bool IsGridShown() const;

    // Shows the validation rows that apply to the tag and the current field.
    void AddValidationNode(const QString& type);
    // Fills the validation rows from the current field (only with a connected database).
    void TabValidateShow();
    // Rebuilds the Validate list: the built-in kinds, then the custom validation functions.
    void LoadValidateList();
    void SetValidateList(const QStringList& entries);
    // After the Validate row changed (queued): Min/Max, the argument rows and the date/time
    // picker row; builtIn is 1 for a built-in kind, 0 for a custom function.
    void WMUpdateValidateRows(int builtIn);
    // Shows "Use date/time picker" when the option applies to the current field.
    void UpdatePopupCalendarRow();

    // Handlers of vgEditTag.
    void vgEditTagEditValueChanged(platform::PropertyGridRow* row);
    void vgEditTagItemChanged(platform::PropertyGridRow* row);
    // A key was released in a row's editor. Typed text is posted by the grid as it changes;
    // Esc abandons the edit: the row shows the field's value again.
    void vgEditTagKeyUp(platform::PropertyGridRow* row, int key);
    void vgEditTagEditEnded(platform::PropertyGridRow* row);

    // The row buttons. "Client side events": the field's client-side events in the code editor.
    void vgrEventsEditPropertiesButtonClick(int index);
    // "Custom Edit Tag": 0 the custom tag picker, 1 the field's own HTML.
    void vgrEditTemplatePropertiesButtonClick(int index);
    // "Option template": the row's text in the code editor.
    void vgrOptionTemplateEditPropertiesButtonClick(int index);
    // "Error message": the multi-language texts of the error message.
    void vgrErrorMsgEditPropertiesButtonClick(int index);

signals:
    // "Use lookup table" changed: the lookup type is written; the pages and side panels follow.
    void LookupTypeChanged(bool table);
    // An edit of a row ended (for the after-edit hints shared with the View Tag panel).
    void RowEdited(platform::PropertyGridRow* row);

private:
    void BuildRows();
    void FillPage(const BVPField& field, const QStringList& rows);
    void FillFieldLists();
    QStringList FieldNames(const std::function<bool(const BVPField&)>& filter) const;
    BVPFieldPtr CurrentField() const;

    const FieldTagContext* m_context = nullptr;
    QWidget* m_toolbar;
    QActionGroup* m_buttons;
    QStackedWidget* m_stack;
    platform::PropertyGrid* m_grid;
    fieldtags::TypedEdit m_typed;
    QLabel* m_notApplicable;
    QString m_tag;
};

} // namespace brimvale::configuration
