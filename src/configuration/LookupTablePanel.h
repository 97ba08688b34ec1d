#pragma once

#include "configuration/LookupPanelContext.h"
#include "engine/BVPFwd.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QToolBar;
class QAbstractItemView;
class QTreeWidget;

namespace brimvale::platform
{
class PropertyGrid;
class PropertyGridRow;
} // namespace brimvale::platform

namespace brimvale::configuration
{

class GridColumnMap;
class TfrmChildField;

// Re-reads the "Edit Tag" cell of every field-grid row from the table's fields ("NO" shows as
// an empty cell).
void RefreshEditTagColumn(QAbstractItemView* fieldGrid, const GridColumnMap& columns,
                          const BVPTable& table);

// The Lookup Table panel: the lookup settings of one field in vgLookupTable (lookup table,
// link and display fields, parent/filter pairs, order, filter and options) and the
// "Child lookup fields..." command. Every edit is written to the field at once.
class LookupTablePanel : public QWidget
{
    Q_OBJECT

public:
    explicit LookupTablePanel(QWidget* parent = nullptr);
    ~LookupTablePanel() override;

    // The "Allow add" button is enabled when the check-list dialog is at hand.
    void SetContext(const LookupPanelContext& context);

    // Fills the grid from the field of the table; the two are the ones later edits go to.
    // Nothing happens without a field.
    void RefreshLookupPanel(const BVPTablePtr& table, const BVPFieldPtr& field);
    // Enables "Child lookup fields..." exactly when the field has a lookup table, a link field
    // and display field #1.
    void UpdateChildLookupButton(const BVPFieldPtr& field);

    platform::PropertyGrid* vgLookupTable() const { return m_grid; }
    QToolBar* Toolbar() const { return m_toolbar; }
    QAction* dxBarBtnLookupAdvanced() const { return m_childFields; }
    BVPTablePtr Table() const { return m_table; }
    BVPFieldPtr Field() const { return m_field; }

    // The grid's handlers: a row got the focus (its list is filled); the user changed a row.
    void vgLookupTableItemChanged(platform::PropertyGridRow* row);
    void vgLookupTableEditValueChanged(platform::PropertyGridRow* row);
    // The checks of a new link field and of a new parent field; both only warn.
    void vgrLinkFldEditPropertiesValidate(const QString& value);
    void vgrParentFld1EditPropertiesValidate(platform::PropertyGridRow* row, const QString& value);
    // The filter editor of the "Filter" row.
    void vgrLinkFilterEditPropertiesButtonClick();
    // The button of the "Auto fill" row: which fields of the table the lookup record fills.
    void vgrAutoFillEditPropertiesButtonClick();
    // The button of the "Allow add" row: which fields of the lookup table a user may fill when
    // adding a lookup option.
    void vgrAllowAddEditPropertiesButtonClick();
    // The option rows ("True" for ticked).
    void SetAllowAdd(const QString& text);
    void SetAllowSort(const QString& text);
    void SetAllowSearch(const QString& text);

    // "Child lookup fields...": the child fields of the field in their dialog.
    void dxBarBtnLookupAdvancedClick();
    // The dialog's pop-up items: forwarded to the open dialog; nothing while none is open.
    void dxBarBtnRemoveChildFieldClick();
    void dxBarBtnRemoveAllChildFieldClick();
    // The child-field dialog while it is open; null otherwise.
    TfrmChildField* ChildFieldForm() const;

private:
    void BuildRows();
    platform::PropertyGridRow* Row(const char* name) const;
    BVPDatabasePtr Database() const;
    BVPTablePtr FindTable(const QString& name) const;
    void ShowAgain(int id, const QString& text) const;
    bool ShowAgainEnabled(int id) const;
    void ShowSortSearch(bool grayed);
    void ShowListValue(platform::PropertyGridRow* row, const QString& value);

    LookupPanelContext m_context;
    BVPTablePtr m_table;
    BVPFieldPtr m_field;
    platform::PropertyGrid* m_grid;
    QToolBar* m_toolbar;
    QAction* m_childFields;
    QPointer<TfrmChildField> m_childFieldForm;
};

} // namespace brimvale::configuration
