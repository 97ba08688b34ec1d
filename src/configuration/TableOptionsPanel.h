#pragma once

#include "configuration/TableEditorContext.h"

#include <QWidget>

#include <functional>

namespace brimvale::platform
{
class PropertyGrid;
class PropertyGridRow;
} // namespace brimvale::platform

namespace brimvale::configuration
{

// Content of the Table-specific Options dock panel: the paging, export and list-page options
// of the current object in the property grid vgTableOptions. "Use global settings" makes the
// object take the project's global page options; while it is on the other categories are
// greyed, read-only and collapsed.
class TableOptionsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TableOptionsPanel(QWidget* parent = nullptr);

    void SetContext(TableEditorContext context) { m_context = std::move(context); }
    // Refills the whole table page (after the use-global switch); empty: only this grid.
    std::function<void()> showTableSettings;

    platform::PropertyGrid* vgTableOptions() const { return m_grid; }
    platform::PropertyGridRow* Row(const QString& name) const;

    // Fills the grid from the current object (nothing without one).
    void ShowTableOptions();
    // Enabled: the row and every row under it shows normally, writable and expanded;
    // disabled: greyed, read-only and collapsed.
    void SetRowEnabled(platform::PropertyGridRow* row, bool enabled);
    // Whether the current object's options equal the global ones (false without one).
    bool TableOptionsEqualGlobal() const;

    // Handlers of vgTableOptions.
    void vgTableOptionsEditing(platform::PropertyGridRow* row, bool& allow);
    void vgTableOptionsEditValueChanged(platform::PropertyGridRow* row);
    void vgTableOptionsValidate(platform::PropertyGridRow* row, const QString& text, bool& accept);
    // The PDF note: shown when the PDF row has just been ticked.
    void vgrExportPDFEditPropertiesEditValueChanged();

    // Toggle handlers for check cells: each writes true exactly when the text is "True", and
    // does nothing without a current table (or field).
    void rPagerAtTopToggleClick(const QString& text);
    void rLinkOnLeftToggleClick(const QString& text);
    void rMultipleDeleteToggleClick(const QString& text);
    void rForceSelectionToggleClick(const QString& text);

private:
    void BuildRows();
    BVPTablePtr CurrentTable() const;
    BVPProjectPtr Project() const;
    // Enables the five option categories for an object with its own options.
    void EnableCategories(bool enabled);

    TableEditorContext m_context;
    platform::PropertyGrid* m_grid;
    bool m_filling = false;
};

} // namespace brimvale::configuration
