#pragma once

#include "configuration/FieldTagContext.h"
#include "configuration/FieldTagRules.h"

#include <QWidget>

class QActionGroup;
class QToolBar;

namespace brimvale::platform
{
class PropertyGrid;
class PropertyGridRow;
} // namespace brimvale::platform

namespace brimvale::configuration
{

// The View Tag panel: the toolbar "ViewAs" (Formatted Text, Image; one pressed) above the
// property grid vgViewTag, an editor over the current field's display settings.
class ViewTagPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ViewTagPanel(QWidget* parent = nullptr);

    // The buttons of "Custom View Tag" and "Alt" are enabled when the picker, the code editor
    // and the multi-language property editor are at hand.
    void SetContext(const FieldTagContext* context);

    QToolBar* ViewAsBar() const { return m_toolbar; }
    QActionGroup* Buttons() const { return m_buttons; }
    platform::PropertyGrid* vgViewTag() const { return m_grid; }
    platform::PropertyGridRow* Row(const QString& name) const;

    // The page of the view tag "FORMATTED TEXT" and of "IMAGE" for the current field; without
    // one, the grid is emptied and disabled.
    void TabFmtTextShow();
    void TabImageShow();
    // Shows the rows that belong to a format and sets the Format row to it.
    void SetViewFormat(const QString& format);

    void vgViewTagEditValueChanged(platform::PropertyGridRow* row);
    void vgViewTagItemChanged(platform::PropertyGridRow* row);
    // A key was released in a row's editor. Typed text is posted by the grid as it changes;
    // Esc abandons the edit: the row shows the field's value again.
    void vgViewTagKeyUp(platform::PropertyGridRow* row, int key);
    void vgViewTagEditEnded(platform::PropertyGridRow* row);
    // The buttons of "Custom View Tag": 0 the picker, 1 the HTML editor.
    void vgrViewTemplateEditPropertiesButtonClick(int index);
    // The button of "Alt": the multi-language texts of the image alt text.
    void vgrAltEditPropertiesButtonClick(int index);

signals:
    // The view format changed (the Edit Tag panel's date/time picker row follows).
    void FormatChanged();
    void RowEdited(platform::PropertyGridRow* row);

private:
    void BuildRows();
    void ShowRows(const QStringList& rows);
    void ShowNoField();
    // Moves a row to just before another one (all rows are top-level rows).
    void PlaceBefore(platform::PropertyGridRow* row, platform::PropertyGridRow* anchor);
    void FillValues(const BVPField& field);
    void FillFieldLists();
    BVPFieldPtr CurrentField() const;

    const FieldTagContext* m_context = nullptr;
    QToolBar* m_toolbar;
    QActionGroup* m_buttons;
    platform::PropertyGrid* m_grid;
    fieldtags::TypedEdit m_typed;
};

} // namespace brimvale::configuration
