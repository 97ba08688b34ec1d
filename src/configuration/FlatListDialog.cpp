/*
 * Runs a modal dialog around a QTreeWidget used as a flat table in which at most one column takes
 * edits. The delegate asks the dialog for the editable column and the pick items each time an
 * editor is wanted, so a later SetPickItems affects editors opened after it. Edits land in the
 * tree's items, and Text reads them back from there. Callers read the cells after Execute returns,
 * because done first closes an open edit on OK.
 */
#include "configuration/FlatListDialog.h"

#include "platform/gui/DialogButtons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

namespace
{

// The editor of the one editable column: a line edit, or a drop-down of the pick items that
// posts a pick at once. The other columns take no editor.
class FlatListDelegate : public QStyledItemDelegate
{
public:
    // The dialog is also the delegate's parent, since setItemDelegate takes no ownership; this
    // keeps m_dialog valid as long as the delegate lives.
    explicit FlatListDelegate(TFlatListDialog* dialog)
        : QStyledItemDelegate(dialog), m_dialog(dialog)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // AddRow flags whole rows as editable, so this test is what keeps the other columns shut:
        // a null editor means that no edit starts.
        if (index.column() != m_dialog->EditableColumn())
            return nullptr;
        if (m_dialog->PickItems().isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setObjectName("FlatListPicker");
        box->addItems(m_dialog->PickItems());
        // The activated signal comes from a user's choice and not from setCurrentIndex, so filling
        // the box in setEditorData commits nothing. The cast is needed because createEditor is
        // const while emitting commitData is not.
        connect(box, &QComboBox::activated, box, [this, box] {
            auto* self = const_cast<FlatListDelegate*>(this);
            emit self->commitData(box);
        });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The match is exact and regards case; a cell text that is not a pick item gives -1,
            // which leaves the box without a selection.
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TFlatListDialog* m_dialog;
};

} // namespace

// The list and the button box start without a parent; adding them to the layout hands them to the
// dialog, which then deletes them.
TFlatListDialog::TFlatListDialog(const QString& listName, const QStringList& columns,
                                 int editableColumn, QWidget* parent)
    : QDialog(parent), m_list(new QTreeWidget),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)),
      m_editableColumn(editableColumn)
{
    m_list->setObjectName(listName);
    m_list->setColumnCount(int(columns.size()));
    m_list->setHeaderLabels(columns);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_list->header()->setSectionsMovable(false);
    // QTreeView has no grid-line setting, so the lines are drawn as item borders.
    m_list->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid palette(midlight); border-bottom: 1px solid "
        "palette(midlight); }"));
    m_list->setItemDelegate(new FlatListDelegate(this));
    // The editor opens at once on a click or a key; only the editable column takes one.
    m_list->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        // Clicked columns start at 0, so with an editable column of -1 this never opens an editor.
        if (column == m_editableColumn)
            m_list->editItem(item, column);
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_buttons);
    platform::KeepEnterForCellEdits(*this);
}

QTreeWidgetItem* TFlatListDialog::AddRow(const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(m_list, texts);
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    if (m_editableColumn >= 0)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

QString TFlatListDialog::Text(int row, int column) const
{
    // A row out of range gives a null item, hence the test before its text is read.
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    return item ? item->text(column) : QString();
}

int TFlatListDialog::RowCount() const
{
    return m_list->topLevelItemCount();
}

bool TFlatListDialog::Execute(const std::function<int(QDialog&)>& runner)
{
    return (runner ? runner(*this) : exec()) == QDialog::Accepted;
}

// Both accept and reject end here. The commit must come before QDialog::done, which ends the modal
// loop and lets the caller read the cells.
void TFlatListDialog::done(int result)
{
    // An edit still open counts as made: leaving its cell commits it.
    if (result == QDialog::Accepted)
        m_list->setCurrentIndex(QModelIndex());
    QDialog::done(result);
}

} // namespace brimvale::configuration
