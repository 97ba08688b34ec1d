#pragma once

#include "configuration/GridColumns.h"

#include <QStringList>
#include <QWidget>

class QAction;
class QDockWidget;
class QMainWindow;
class QSplitter;
class QTreeWidget;

namespace brimvale::platform
{
class CommandRegistry;
class PropertyGridRow;
class SettingsStore;
} // namespace brimvale::platform

namespace brimvale::configuration
{

class EditTagPanel;
class FieldTagPanels;
class ViewTagPanel;
class LookupTablePanel;
class UserValuesPanel;

// The Fields tab of the grids page: the fields of the current object in FieldGrid and, below
// it, the dock site spFieldDockSite with the View Tag, Edit Tag, User Values and Lookup Table
// panels. The page owns the tag panels' commands ("&View Tag", "&Edit Tag") and its layout
// (the field grid's columns, the splitter splFieldSetup).
class FieldsPage : public QWidget
{
    Q_OBJECT

public:
    explicit FieldsPage(QWidget* parent = nullptr);

    QTreeWidget* FieldGrid() const { return m_fieldGrid; }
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

    // The Field Name cells of the selected rows of FieldGrid, in grid order.
    QStringList SelectedFieldNames() const;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateDockSite();
    QDockWidget* addPanel(const QString& name, const QString& caption, QWidget* content);

    QTreeWidget* m_fieldGrid;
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
};

} // namespace brimvale::configuration
