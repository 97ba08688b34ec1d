#pragma once

#include "engine/BVPFwd.h"
#include "shell/WorkbenchServices.h"

#include <QObject>

#include <memory>

class QAction;
class QTabWidget;
class QTreeWidgetItem;

namespace brimvale::configuration
{
class FieldsPage;
class UnsupportedFieldsPage;
} // namespace brimvale::configuration

namespace brimvale::shell
{

class CurrentSelection;
class ObjectTreePanel;

// What the field editors use besides the workbench: the Fields tab's pages and the grid tabs
// that hold them, the object tree, the status bar and the "Save &Default" command.
struct FieldEditorsHost {
    WorkbenchServices workbench;
    configuration::FieldsPage* fieldsPage = nullptr;
    // Null when the grid tabs have no unsupported-fields page.
    configuration::UnsupportedFieldsPage* unsupportedPage = nullptr;
    QTabWidget* gridTabs = nullptr; // PageControl1
    ObjectTreePanel* objectTree = nullptr;
    std::function<void()> updateStatusBar;
    std::function<void()> loadAutoUpdateValues;
    QAction* saveDefault = nullptr;
    QObject* owner = nullptr;
};

// Ties the Fields tab (the field grid and the unsupported-fields grid) to the workbench: their
// context, the tree's selection filling them, the tree following the grid's focus and order,
// and the File menu's "Save &Default".
class FieldEditors : public QObject
{
    Q_OBJECT

public:
    explicit FieldEditors(FieldEditorsHost host);
    ~FieldEditors() override;

    // An object node (or one of its field nodes) of the tree was selected: the grids show the
    // engine's current object, and the current field's row takes the focus on a field node.
    void ShowObject(const QString& name, bool fieldNode);
    // While a row is dragged or the grid fills, the tree keeps its field selection.
    bool FieldGridBusy() const;

    // "Save &Default": the open project's options become what a new project starts with.
    void SaveDefault1Click();

private:
    void BuildContext();
    QTreeWidgetItem* FieldNode(const QString& table, const QString& field) const;
    void UpdateTreeFieldOrder();

    FieldEditorsHost m_host;
    std::unique_ptr<CurrentSelection> m_selection;
};

} // namespace brimvale::shell
