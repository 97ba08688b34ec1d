#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::configuration
{

// A small dialog around a flat list of rows and columns (no root lines, grid lines, the
// columns filling the width, one picture per row) with OK, which is not the default button,
// and Cancel. One column may be edited: as text, or by picking from a fixed list.
class TFlatListDialog : public QDialog
{
    Q_OBJECT

public:
    // The column the user may edit; -1 for none.
    TFlatListDialog(const QString& listName, const QStringList& columns, int editableColumn,
                    QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    // Adds a row with its texts, in order of the columns.
    QTreeWidgetItem* AddRow(const QStringList& texts);
    // The text of a cell; empty outside the list.
    QString Text(int row, int column) const;
    int RowCount() const;
    // The items of the editable column's drop-down; without any it is edited as text.
    void SetPickItems(const QStringList& items) { m_pickItems = items; }
    const QStringList& PickItems() const { return m_pickItems; }
    int EditableColumn() const { return m_editableColumn; }

    // Shows the dialog modally through the runner (QDialog::exec without one); true on OK.
    bool Execute(const std::function<int(QDialog&)>& runner = {});

    void done(int result) override;

protected:
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    QTreeWidget* m_list;
    QDialogButtonBox* m_buttons;
    int m_editableColumn;
    QStringList m_pickItems;
};

} // namespace brimvale::configuration
