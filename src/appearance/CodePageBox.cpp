/*
 * Fills an editable combo box with the code-page table, shown as a three-column tree. Rows are
 * added in table order, so a row number here is also an index into CodePageEntries().
 */
#include "appearance/CodePageBox.h"

#include "appearance/CodePageList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

namespace brimvale::appearance
{

CodePageBox::CodePageBox(Column column, const QString& listName, QWidget* parent)
    : QComboBox(parent), m_list(new QTreeView)
{
    setEditable(true);
    // Typed text stays in the edit field and adds no row, which keeps the rows in step with the
    // table.
    setInsertPolicy(QComboBox::NoInsert);
    auto* model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels({tr("Charset Name"), tr("Charset"), tr("CodePage")});
    for (const CodePageEntry& entry : CodePageEntries()) {
        QList<QStandardItem*> items;
        for (const char* text : {entry.name, entry.charset, entry.codePage}) {
            auto* item = new QStandardItem(QString::fromLatin1(text));
            item->setEditable(false);
            items.append(item);
        }
        model->appendRow(items);
    }
    m_list->setObjectName(listName);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setMouseTracking(true);
    setModel(model);
    setView(m_list);
    setModelColumn(column);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setMinimumWidth(360);
    // Clears any row picked when the model was set, so the box starts empty.
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this](int row) {
        // Stored before the signal, so that receivers already see the new ChosenRow().
        m_chosen = row;
        emit RowChosen(row);
    });
}

void CodePageBox::ChooseRow(int row)
{
    if (row < 0 || row >= count())
        return;
    setCurrentIndex(row);
    // setCurrentIndex does not emit activated, so it is emitted here to run the handler that sets
    // m_chosen.
    emit activated(row);
}

} // namespace brimvale::appearance
