#pragma once

#include "configuration/FieldEditorContext.h"
#include "configuration/GridColumns.h"

#include <QStringList>
#include <QWidget>

#include <functional>

#include <vector>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QSplitter;
class QTreeView;

namespace brimvale::platform
{
class BandHeader;
class CommandRegistry;
class PropertyGridRow;
class SettingsStore;
} // namespace brimvale::platform

namespace brimvale::configuration
{

class EditTagPanel;
class FieldGridModel;
class FieldTagPanels;
class LookupTablePanel;
class UnsupportedFieldsPage;
class UserValuesPanel;
class ViewTagPanel;

// The Fields tab of the grids page: the fields of the current object in FieldGrid and, below
// it, the dock site spFieldDockSite with the View Tag, Edit Tag, User Values and Lookup Table
// panels. The page owns the tag panels' commands ("&View Tag", "&Edit Tag") and its layout
// (the field grid's columns, the splitter splFieldSetup).
//
// FieldGrid is a view over FieldGridModel: its cells read the engine's fields when they are
// shown, and every edit and toggle is written straight back to the field of the row. Cells are
// addressed through the column map (Columns), never by a fixed number.
class FieldsPage : public QWidget
{
    Q_OBJECT

public:
    explicit FieldsPage(QWidget* parent = nullptr);
    ~FieldsPage() override;

    // What the page uses of the main window.
    void SetContext(FieldEditorContext context);
    const FieldEditorContext& Context() const { return m_context; }
    // The unsupported-fields grid the fill also fills (owned by its own page).
    void SetUnsupportedPage(UnsupportedFieldsPage* page);

    QTreeView* FieldGrid() const { return m_fieldGrid; }
    FieldGridModel* FieldModel() const { return m_model; }
    FieldGridModel* UnsupportedModel() const;
    platform::BandHeader* Bands() const { return m_bands; }
    QMenu* FieldGridPopupMenu() const { return m_headerMenu; }
    QMenu* FieldGridMultiSelectPopupMenu() const { return m_multiSelectMenu; }
    QMainWindow* spFieldDockSite() const { return m_dockSite; }
    QDockWidget* dpViewTag() const { return m_dpViewTag; }
    QDockWidget* dpEditTag() const { return m_dpEditTag; }
    QDockWidget* dpUserValues() const { return m_dpUserValues; }
    QDockWidget* dpLookupTable() const { return m_dpLookupTable; }
    EditTagPanel* EditTag() const { return m_editTagPanel; }
    ViewTagPanel* ViewTag() const { return m_viewTagPanel; }
    // The tag toolbars and pages; RefreshTagToolbars follows the focused field.
    FieldTagPanels* TagPanels() const { return m_tagPanels; }
    platform::PropertyGridRow* vgrValidate() const;
    // The contents of dpUserValues and dpLookupTable.
    UserValuesPanel& UserValues() const { return *m_userValues; }
    LookupTablePanel& LookupTable() const { return *m_lookupTable; }
    QSplitter* splFieldSetup() const { return m_splitter; }
    const GridColumnMap& Columns() const { return m_columns; }

    // Records where every named column of FieldGrid is now.
    void UpdateFGridIdx();

    // The pick list of the Auto-Update Value column: an empty entry (clears the field's
    // value), then the configured values in order.
    void SetAutoUpdateValues(const QStringList& values);
    const QStringList& AutoUpdateValueItems() const { return m_autoUpdateValues; }

    // Refills the Validate row's drop-down list.
    void SetValidateList(const QStringList& entries);
    // The two lists from the settings store ("Settings\General": "AutoUpdateValues" and
    // "CustomValidationFunctions", comma text).
    void LoadAutoUpdateValues(const platform::SettingsStore& store);
    void LoadValidateList(const platform::SettingsStore& store);

    // Registers the commands of the Fields tab into the View menu's "FieldOptions" group
    // (the tag panels also on their toolbars, disabled until the Fields tab shows) and the
    // page's layout.
    void RegisterCommands(platform::CommandRegistry& registry);
    // The field grid's columns (section "Fields"; the column positions are recorded after)
    // and the splitter bars.
    void LoadLayout(const platform::SettingsStore& store);
    void SaveLayout(platform::SettingsStore& store) const;

    // The tag panels' commands: show or hide the panel; the dock site stays visible while one
    // of the two panels is.
    void dxBarBtnViewTagClick(bool down);
    void dxBarBtnEditTagClick(bool down);
    // Panels closed by the user: their buttons go up; closing the Edit Tag panel also closes
    // the User Values and Lookup Table panels.
    void dpViewTagClose();
    void dpEditTagClose();

    // ---- The field grid ----

    // Fills both grids from the fields of the named object, which becomes the engine's current
    // object. clear: the grids are emptied and get one row per field; otherwise each row is
    // refreshed in place (a field without a row gets one). Pending events run between the
    // fields (no user input); a fill asked for while one runs is refused (false).
    bool ShowFieldGrid(const QString& name, bool clear);
    bool Filling() const { return m_filling; }
    // How long a fill runs between two turns of the event loop (0: after every field).
    void SetYieldInterval(int ms) { m_yieldInterval = ms; }
    // Empties both grids.
    void ClearGrids();

    // The focused row, -1 when none; its field; the Field Name cells of the selected rows, in
    // grid order.
    int FocusedRow() const;
    BVPFieldPtr FocusedField() const;
    QStringList SelectedFieldNames() const;
    // The text of the focused row's cell in a column (by name).
    QString FocusedCellText(const QString& column) const;
    // Focuses the row of the field named so (the focus handler runs); false when none.
    bool FocusField(const QString& name);

    // The focus moved to another row (-1: none): its field becomes current, the status bar,
    // the operator lists, the tag panels and the tree follow.
    void FieldGridChangeNode(int oldRow, int newRow);
    // The focus moved to another column.
    void FieldGridChangeColumn(int row, int column);
    // The pick lists of "Search Opr 1" and "Search Opr 2" for a field.
    void LoadSearchOperators(const BVPFieldPtr& field);
    const QStringList& SearchOperatorItems() const { return m_srchOpr; }
    const QStringList& SearchOperator2Items() const { return m_srchOpr2; }
    bool SearchOperatorsEnabled() const { return m_srchOprEnabled; }
    // Values picked in a drop-down of the focused row.
    void SrchOprColumnCloseUp(const QString& value);
    void SrchOpr2ColumnCloseUp(const QString& value);
    void AggregateColumnCloseUp(const QString& value, bool& accept);
    void AutoUpdateValueColumnCloseUp(const QString& value);

    // A released mouse button over a grid's cells (viewport point) or header (header point).
    // fromUnsupported: the unsupported-fields grid had it (it never toggles a cell here).
    void FieldGridMouseUp(Qt::MouseButton button, const QPoint& pos, bool onHeader,
                          bool fromUnsupported = false);
    // A left click on a cell of the field grid: the check cell rules.
    void ToggleCell(int row, int column);
    // "Select all" (true) / "Unselect all" (false) for the focused column.
    void FieldGridSetAll(bool value);
    void FieldGridSelectallClick() { FieldGridSetAll(true); }
    void FieldGridUnselectallClick() { FieldGridSetAll(false); }
    // The header menu's tag: 1 the field grid opened it, 2 the table grid, 0 none.
    void FieldGridPopupMenuPopup(int tag);
    // The column the header menu works on: the one it was opened on, else the focused one.
    int MenuColumn() const;
    void FieldGridMultiSelectPopupMenuPopup();
    int PopupTag() const { return m_popupTag; }

    // Typed text of a cell (each keystroke or pick; commit: the edit ended): written to the
    // focused row's field. "Page No." is written only as a whole number; a text that is none
    // shows the conversion message on commit. False when nothing was written.
    bool FieldGridEditChange(int row, int column, const QString& text, bool commit);
    // Decides whether a value picked in the Edit Tag or View Tag column may be stored (column
    // name, value; it shows its own message when not). Without one every value is stored.
    void SetTagAcceptor(std::function<bool(const QString& column, const QString& value)> accept)
    {
        m_acceptTag = std::move(accept);
    }
    // The edit of a cell ended: the expression hints of the default-value cells.
    void FieldGridEdited(int column, const QString& text);
    // The button of the Caption cell: the multi-language property editor.
    void DisplayAsColumnButtonClick();

    // ---- Field order ----

    void FieldGridBeginDragNode();
    bool FieldGridDragOver(const QObject* source) const;
    // Where a drop ends.
    enum class DropPlace { OnRow, BelowRows, Elsewhere };
    // Moves the selected rows before the row (OnRow) or after the last row (BelowRows), then
    // stores the order; nothing at all without a selected row.
    void FieldGridDragDrop(std::vector<int> selectedRows, DropPlace place, int targetRow);
    void FieldGridEndDrag();
    bool FieldGridBusy() const { return m_busy > 0; }
    // The counted guard of a drag and of the tree's fill.
    void SetFieldGridBusy(bool busy);
    // A click on a column header: "Page No." sorts the rows by page (then by field order) and
    // stores that order; other columns do not sort.
    void FieldGridColumnClick(int column);
    // Writes the grid's row order to the engine: the supported fields 1 to n, then the
    // unsupported ones.
    void SaveFieldOrder();

signals:
    // The focused row's field became the current field, or a fresh fill left no row focused
    // (the tag panels show the current field, or none).
    void CurrentFieldChanged();
    // The Edit Tag or View Tag cell of the focused row shows another value.
    void TagCellsChanged(const QString& editTag, const QString& viewTag);
    // "Set field properties..." of the multi-select menu, and the custom-field commands.
    void SetFieldPropertiesRequested();
    void DeleteCustomFieldsRequested();
    void EditCustomFieldRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateDockSite();
    QDockWidget* addPanel(const QString& name, const QString& caption, QWidget* content);
    void CreateMenus();
    BVPTablePtr CurrentTable() const;
    BVPFieldPtr CurrentField() const;
    void Bookmark(bool set) const;
    void ShowAgain(int id, MsgDlgType type, const QString& text) const;
    void TogglePrimaryKey(int row, const BVPTablePtr& table, const BVPFieldPtr& field);
    void EmitTagCells();
    bool HasReceivers(const char* signal) const;

    FieldEditorContext m_context;
    QTreeView* m_fieldGrid;
    FieldGridModel* m_model;
    UnsupportedFieldsPage* m_unsupported = nullptr;
    platform::BandHeader* m_bands = nullptr;
    QMenu* m_headerMenu = nullptr;
    QMenu* m_multiSelectMenu = nullptr;
    QAction* m_selectAll = nullptr;
    QAction* m_unselectAll = nullptr;
    QAction* m_setFieldProperties = nullptr;
    QAction* m_deleteCustomFields = nullptr;
    QAction* m_editCustomField = nullptr;
    QMainWindow* m_dockSite;
    QDockWidget* m_dpViewTag = nullptr;
    QDockWidget* m_dpEditTag = nullptr;
    QDockWidget* m_dpUserValues = nullptr;
    QDockWidget* m_dpLookupTable = nullptr;
    EditTagPanel* m_editTagPanel = nullptr;
    ViewTagPanel* m_viewTagPanel = nullptr;
    FieldTagPanels* m_tagPanels = nullptr;
    UserValuesPanel* m_userValues = nullptr;
    LookupTablePanel* m_lookupTable = nullptr;
    QSplitter* m_splitter = nullptr;
    QAction* m_viewTag = nullptr;
    QAction* m_editTag = nullptr;
    GridColumnMap m_columns;
    QStringList m_autoUpdateValues;
    QStringList m_srchOpr;
    QStringList m_srchOpr2;
    bool m_srchOprEnabled = false;
    int m_popupTag = 0;
    int m_menuColumn = -1; // the column the header menu was opened on
    int m_busy = 0;
    bool m_filling = false;
    int m_yieldInterval = 15;
    BVPTablePtr m_shownTable; // the object the grids show
    std::function<bool(const QString&, const QString&)> m_acceptTag;
    bool m_pageSortRequested = false;
    bool m_changeNodeAttached = true;
};

} // namespace brimvale::configuration
