#pragma once

#include "configuration/TableEditorContext.h"
#include "engine/BVPFwd.h"
#include "shell/CurrentSelection.h"
#include "shell/WorkbenchServices.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QObject;
class QTabWidget;
class QTreeWidgetItem;
class QWidget;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::configuration
{
class FieldsPage;
class TableGridRow;
class TableOptionsPanel;
class TableSettingsPage;
class TablesPage;
} // namespace brimvale::configuration

namespace brimvale::shell
{

class ObjectTreePanel;

// What the table editors use besides the workbench: the grid tabs' pages, the table options
// panel, the object tree, the status bar and where their commands go.
struct TableEditorsHost {
    WorkbenchServices workbench;
    configuration::TablesPage* tablesPage = nullptr;
    configuration::TableSettingsPage* tableSettingsPage = nullptr;
    configuration::TableOptionsPanel* tableOptions = nullptr;
    configuration::FieldsPage* fieldsPage = nullptr;
    QWidget* codePage = nullptr;
    QTabWidget* gridTabs = nullptr; // PageControl1
    // Brings the grid tabs forward.
    std::function<void()> showGrids;
    ObjectTreePanel* objectTree = nullptr;
    std::function<void()> updateStatusBar;
    platform::CommandRegistry* registry = nullptr;
    // The owner of the editors and their commands.
    QObject* owner = nullptr;
};

// Ties the table editors (the Tables tab, the Table tab and their commands) to the workbench:
// their context, the tree's selection calling them, Copy Table Settings, and the two commands
// the extension dialog's grid menu links in.
class TableEditors : public QObject
{
    Q_OBJECT

public:
    explicit TableEditors(TableEditorsHost host);
    ~TableEditors() override;

    const configuration::TableEditorContext& Context() const { return m_context; }
    // Runs the editors' dialogs (tests answer in their place); empty: QDialog::exec.
    void SetDialogRunner(std::function<int(QDialog&)> runner);

    void ShowTableGrid();
    // An object node (or one of its field nodes) of the tree was selected.
    void ShowObject(const QString& name, bool fieldNode);

    // The Tools command "Cop&y Table Settings".
    void dxBarBtnCopyTableSettingsClick();
    QAction* dxBarBtnTables() const { return m_tables; }
    QAction* miApplyColToAll() const { return m_applyCol; }
    QAction* miApplyRowToAll() const { return m_applyRow; }
    // The extension dialog while it is open (null otherwise): the two Apply commands forward to
    // it and are enabled only then.
    void SetExtensionDialog(std::function<QObject*()> dialog);
    void miApplyColToAllClick();
    void miApplyRowToAllClick();
    // Enables the two Apply commands while the extension dialog is open.
    void UpdateApplyCommands();

private:
    void BuildContext();
    configuration::TableGridRow* GridRowOf(const BVPTable& table) const;
    QTreeWidgetItem* TreeNodeByKind(const BVPTable& table) const;
    void SelectTreeNode(const QString& category, const QString& name);

    TableEditorsHost m_host;
    std::unique_ptr<CurrentSelection> m_selection;
    configuration::TableEditorContext m_context;
    QAction* m_tables = nullptr;
    QAction* m_applyCol;
    QAction* m_applyRow;
    std::function<QObject*()> m_extensionDialog;
};

} // namespace brimvale::shell
