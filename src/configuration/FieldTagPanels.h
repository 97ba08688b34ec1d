#pragma once

#include "configuration/FieldTagContext.h"

#include <QObject>

class QAction;
class QDockWidget;

namespace brimvale::platform
{
class PropertyGridRow;
} // namespace brimvale::platform

namespace brimvale::configuration
{

class EditTagPanel;
class ViewTagPanel;

// Chooses a field's edit and view tags (the tag toolbars and the field grid's "Edit Tag" and
// "View Tag" columns), keeps the toolbars in step with the focused field and rebuilds the tag
// pages and the side panels (User Values, Lookup Table) from the pressed buttons.
class FieldTagPanels : public QObject
{
    Q_OBJECT

public:
    FieldTagPanels(EditTagPanel* editTag, ViewTagPanel* viewTag, QDockWidget* userValues,
                   QDockWidget* lookupTable, QObject* parent = nullptr);

    void SetContext(FieldTagContext context);
    const FieldTagContext& Context() const { return m_context; }
    EditTagPanel* EditTag() const { return m_editTag; }
    ViewTagPanel* ViewTag() const { return m_viewTag; }

    // A button of either tag toolbar was clicked.
    void EditTagBtnChange(QAction* button);
    // The field grid's "Edit Tag" and "View Tag" close-ups; true when the grid keeps the value.
    bool TagColumnCloseUp(const QString& value);
    bool ViewAsColumnCloseUp(const QString& value);

    // The caption of the pressed button of a toolbar ("EditTag" or "ViewAs"); empty when none.
    QString GetDownTagCaption(const QString& barName) const;
    void SetTagButtons(const QString& barName, const QString& tag, bool disableAll, bool enableFile,
                       bool useFileRule);
    void UpdateTagToolbar(const QString& tag) { UpdateTagToolbar(tag, true); }
    // Rebuilds both pages from the pressed buttons.
    void ReShowTab();
    // Shows or hides the side panels after the Edit Tag panel was shown or hidden.
    void dxBarBtnEditTagClick(bool shown);
    // Enables "Child lookup fields..." for a field with a lookup table, link and display field.
    void UpdateChildLookupButton(const BVPFieldPtr& field);

    // The after-edit handler of both grids: the hints, and the HIDDEN tag's custom value.
    void vgViewTagEdited(platform::PropertyGridRow* row);

public slots:
    // The focused field changed: the toolbars follow its Edit Tag and View Tag and the pages
    // are rebuilt.
    void RefreshTagToolbars();

private:
    // reShow false: the caller rebuilds the pages once for both toolbars.
    void UpdateTagToolbar(const QString& tag, bool reShow);
    FocusedFieldRow FocusedRow() const;
    BVPFieldPtr CurrentField() const;
    void ShowAgain(int id);
    void SetPanel(QDockWidget* panel, bool shown);
    void LookupTypeChanged(bool table);
    void FileTagChosen(BVPField& field);

    EditTagPanel* m_editTag;
    ViewTagPanel* m_viewTag;
    QDockWidget* m_userValues;
    QDockWidget* m_lookupTable;
    FieldTagContext m_context;
};

} // namespace brimvale::configuration
