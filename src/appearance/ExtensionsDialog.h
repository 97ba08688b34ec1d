#pragma once

#include "appearance/ExtensionRules.h"
#include "appearance/ExtensionSettings.h"
#include "engine/BVPFwd.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QDialogButtonBox;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace brimvale::platform
{
class BandHeader;
class PropertyGrid;
class PropertyGridRow;
class SettingsStore;
} // namespace brimvale::platform

namespace brimvale::appearance
{

// What the extensions dialog uses of the main window: what filling the setting pages uses
// (engine, loaded-tables filter, bookmark) and the following.
struct ExtensionDialogServices : SettingPageServices {
    QString baseFolder; // ends with "/"
    platform::SettingsStore* store = nullptr;
    // Picker mode: the field names of the current table; none without a current table.
    std::function<std::optional<QStringList>()> currentTableFields;
    // A custom colour for a project-grid colour setting, from the starting colour text; the
    // chosen text (the starting one when cancelled). Empty: the web colour picker.
    std::function<QString(const QString& start)> pickColor;
};

// The extensions dialog: the manifests of the extensions folder with their notes, code,
// scripts and stylesheets, switched on and off, and their project, table and field settings.
// With the mode text "Custom View Tag" or "Custom Edit Tag" it is the picker of a field's
// custom tag, returning a settings text.
class TfrmExtension : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmExtension(ExtensionDialogServices services, QWidget* parent = nullptr);
    ~TfrmExtension() override;

    // The mode text (not the window title); set before Execute.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption) { FCaption = caption; }
    // Picker mode: the incoming settings text (write) and the result (read).
    void SetSettings(const QString& settings) { FSettings = settings; }
    QString Settings() const;
    // The chosen template's code (the current row's Code); empty when there is none.
    QString CurrentCode() const;

    // Shows the dialog modally (run: how, for tests; empty: exec). True when closed with OK.
    bool Execute(const std::function<int(QDialog&)>& run = {});
    bool IsExtensionsMode() const;

    // The grid menu's two commands (the main window's), shown on the Tables and Fields grids.
    void SetGridMenuActions(QAction* applyColumn, QAction* applyRow);

    void LoadExtensions();
    void FormShow();
    void FormClose();
    void tvExtFocusedRecordChanged();
    // The Enabled box of a row changed (as the user ticks it).
    void tvExtEditValueChanged(int row, bool on);
    bool pcExtChanging();
    void pcExtChange();
    void dgProjExit();
    void dgTblExit();
    void dgFldExit();
    void ExtensionPopupMenuPopup();
    Q_INVOKABLE void ApplyColToAll();
    Q_INVOKABLE void ApplyRowToAll();

    // The rows of the list (the memory table) and the focused one (-1 for none).
    const std::vector<ExtensionRow>& Rows() const { return m_rows; }
    int FocusedRow() const { return m_focused; }
    void FocusRow(int row);
    // Ticks or unticks a row's box as the user does.
    void SetRowEnabled(int row, bool on);
    const ExtensionSettingPages& Pages() const { return m_pages; }

    // A cell of the Tables or Fields grid edited as the user does; the value is the setting's
    // value (a colour as its colour text).
    void EditCell(QTreeWidget* grid, QTreeWidgetItem* item, const QString& setting,
                  const QVariant& value);
    // The leaf row item of a grid for an object (and field); null when none.
    QTreeWidgetItem* GridItem(QTreeWidget* grid, const QString& table,
                              const QString& field = QString()) const;

    QTabWidget* pcExt() const { return m_pcExt; }
    QWidget* tsGeneral() const { return m_tsGeneral; }
    QWidget* tsAdvanced() const { return m_tsAdvanced; }
    QTabWidget* pcExt2() const { return m_pcExt2; }
    QTabWidget* pcAdvanced() const { return m_pcAdvanced; }
    QWidget* tsProj() const { return m_tsProj; }
    QWidget* tsTbl() const { return m_tsTbl; }
    QWidget* tsFld() const { return m_tsFld; }
    QTreeWidget* tvExt() const { return m_tvExt; }
    QTreeWidget* tvTbl() const { return m_tvTbl; }
    QTreeWidget* tvFld() const { return m_tvFld; }
    platform::PropertyGrid* dgProj() const { return m_dgProj; }
    QDialogButtonBox* DialogButtons() const { return m_buttons; }
    QMenu* ExtensionPopupMenu() const { return m_popup; }
    QsciScintilla* smEditor() const { return m_smEditor; }
    bool IsTabShown(QTabWidget* pages, QWidget* page) const;

protected:
    void done(int result) override;

private:
    BVPPtr Engine() const;
    bool ProjectOpen() const;
    BVPProjectPtr Project() const;
    void UpdateCaption();
    void FillList();
    void ShowTab(QTabWidget* pages, QWidget* page, bool shown);
    bool HasAnySetting(const QString& xmlFile) const;
    void BuildSettingGrids(const TXMLHvextensionType& manifest);
    void BuildProjectGrid();
    void BuildBandedGrid(QTreeWidget* grid, const SettingTable& table, bool withField);
    void FillBandedGrid(QTreeWidget* grid, const SettingTable& table, bool withField);
    void ShowCell(QTreeWidgetItem* item, int column, const SettingTable& table);
    void dgProjEditValueChanged(platform::PropertyGridRow* row);
    void dgProjEditEnded(platform::PropertyGridRow* row);
    SettingTable* TableOf(QTreeWidget* grid);
    QTreeWidget* AdvancedGrid() const;
    // The focused row of the Tables or Fields grid on show: the grid, its table and the row's
    // index; false without one.
    bool FocusedGridRow(QTreeWidget*& grid, SettingTable*& table, int& row);
    // A grid filled again after an apply-to-all, the row's cell in column focused again.
    void RefillGrid(QTreeWidget* grid, const SettingTable& table, int row, int column);
    void GridItemChanged(QTreeWidget* grid, QTreeWidgetItem* item, int column);
    // Runs a store of the setting pages on the engine under the wait cursor; none without one.
    void StoreWith(const std::function<void(BVP&)>& store);
    QString SectionOf(const QString& type) const;

    ExtensionDialogServices m_services;
    QString FCaption;
    QString FSettings;
    int FNewID = -1;
    std::vector<ExtensionRow> m_rows;
    int m_focused = -1;
    ExtensionSettingPages m_pages;
    QString m_pagesFor; // ID of the row the setting pages were last filled for
    bool m_pagesFilled = false;
    bool m_filling = false;

    QTabWidget* m_pcExt = nullptr;
    QWidget* m_tsGeneral = nullptr;
    QWidget* m_tsAdvanced = nullptr;
    QTreeWidget* m_tvExt = nullptr;
    QTabWidget* m_pcExt2 = nullptr;
    QWidget* m_tsDesc = nullptr;
    QWidget* m_tsCode = nullptr;
    QWidget* m_tsScript = nullptr;
    QWidget* m_tsStylesheet = nullptr;
    QPlainTextEdit* m_mmDesc = nullptr;
    QsciScintilla* m_smEditor = nullptr;
    QPlainTextEdit* m_mmScript = nullptr;
    QPlainTextEdit* m_mmStylesheet = nullptr;
    QTabWidget* m_pcAdvanced = nullptr;
    QWidget* m_tsProj = nullptr;
    QWidget* m_tsTbl = nullptr;
    QWidget* m_tsFld = nullptr;
    platform::PropertyGrid* m_dgProj = nullptr;
    QTreeWidget* m_tvTbl = nullptr;
    QTreeWidget* m_tvFld = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_applyColumn = nullptr;
    QAction* m_applyRow = nullptr;
    std::vector<QString> m_tblBands;
    std::vector<QString> m_fldBands;
    platform::BandHeader* m_tblBandHeader = nullptr;
    platform::BandHeader* m_fldBandHeader = nullptr;
    bool m_closed = false;
};

} // namespace brimvale::appearance
