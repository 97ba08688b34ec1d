#pragma once

#include "engine/BVPFwd.h"

#include <QObject>

#include <memory>

class QTreeWidgetItem;

namespace brimvale::shell
{

class CurrentSelection;
class TMainForm;

// Ties the Fields tab (the field grid and the unsupported-fields grid) to the main window:
// their context, the tree's selection filling them, the tree following the grid's focus and
// order, and the File menu's "Save &Default".
class FieldEditors : public QObject
{
    Q_OBJECT

public:
    explicit FieldEditors(TMainForm& form);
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

    TMainForm& m_form;
    std::unique_ptr<CurrentSelection> m_selection;
};

} // namespace brimvale::shell
