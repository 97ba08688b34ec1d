/*
 * Shows a modal list dialog with two pages, one for ticking several items and one for picking a
 * single entry. The CheckListItems functions hold the rules over rows, and the dialog's own
 * queries pass its lists to them. Group headers share the list with ordinary items and are told
 * apart by a data role, so code that walks the rows has to test for them. RunCheckList wraps the
 * whole cycle of filling, running and reading back, while the Select All functions reach a dialog
 * through the global frmCheckList.
 */
#include "shell/CheckListDialog.h"

#include "configuration/TableEditorContext.h"
#include "platform/gui/DialogButtons.h"
#include "platform/gui/HandlerGuard.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

QPointer<TfrmCheckList> frmCheckList;

namespace
{
// Shared by the dialogs built later but not owned here. QPointer turns null when an action is
// destroyed, and the constructor then falls back to its own menu items.
QPointer<QAction> s_selectAllAction;
QPointer<QAction> s_unselectAllAction;
} // namespace

// ---------------------------------------------------------------------------------------------
// CheckListItems

bool CheckListItems::IsGroup(const QListWidgetItem* item)
{
    // An item that never had GroupRole set returns an invalid QVariant, which reads as false, so
    // ordinary items need no mark.
    return item && item->data(GroupRole).toBool();
}

void CheckListItems::CheckAll(QListWidget* list, bool checked)
{
    if (!list)
        return;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        // Headers are enabled, so the flag test alone would let them through, and setting a check
        // state on one would give it a check box.
        if (IsGroup(item) || !(item->flags() & Qt::ItemIsEnabled))
            continue;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList CheckListItems::CheckedCaptions(const QListWidget* list)
{
    QStringList captions;
    if (!list)
        return captions;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        // A disabled item that was added ticked is included here, although CheckAll leaves it
        // alone.
        if (!IsGroup(item) && item->checkState() == Qt::Checked)
            captions << item->text();
    }
    return captions;
}

QListWidgetItem* CheckListItems::FindItem(const QListWidget* list, const QString& caption)
{
    if (!list)
        return nullptr;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        // Headers are passed over, so a group with the same caption doesn't hide the item below
        // it.
        if (!IsGroup(item) && item->text() == caption)
            return item;
    }
    return nullptr;
}

int CheckListItems::FirstSelectedRow(const QListWidget* list)
{
    if (!list)
        return -1;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            return row;
    }
    return -1;
}

QString CheckListItems::GroupOf(const QListWidget* list, int row)
{
    if (!list || row < 0 || row >= list->count())
        return {};
    // Walks upwards to the nearest header. With header A, item x, header B, item y in rows 0 to 3,
    // row 3 gives "B" and row 1 gives "A", while row 2 gives an empty string because a header
    // belongs to no group.
    for (int r = row; r >= 0; --r) {
        const QListWidgetItem* item = list->item(r);
        if (IsGroup(item))
            return r == row ? QString() : item->text();
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// TfrmCheckList

TfrmCheckList::TfrmCheckList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCheckList"));
    resize(394, 426);

    m_pcList = new QTabWidget(this);
    m_pcList->setObjectName(QStringLiteral("pcList"));

    m_tsCheckList = new QWidget;
    m_tsCheckList->setObjectName(QStringLiteral("tsCheckList"));
    auto* checkLayout = new QVBoxLayout(m_tsCheckList);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    m_itemList = new QListWidget(m_tsCheckList);
    m_itemList->setObjectName(QStringLiteral("ItemList"));
    // Selecting rows is independent of ticking them: the results of this page come from the check
    // states.
    m_itemList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_itemList->setContextMenuPolicy(Qt::CustomContextMenu);
    checkLayout->addWidget(m_itemList);
    m_pcList->addTab(m_tsCheckList, QString());

    m_tsList = new QWidget;
    m_tsList->setObjectName(QStringLiteral("tsList"));
    auto* listLayout = new QVBoxLayout(m_tsList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_itemList2 = new QListWidget(m_tsList);
    m_itemList2->setObjectName(QStringLiteral("ItemList2"));
    m_itemList2->setSelectionMode(QAbstractItemView::SingleSelection);
    listLayout->addWidget(m_itemList2);
    m_pcList->addTab(m_tsList, QString());

    m_dlgButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_dlgButtons->setObjectName(QStringLiteral("DlgButtons"));
    // This dialog has no default button, so Enter in a list never closes it by accident.
    brimvale::platform::KeepEnterForCellEdits(*this);
    connect(m_dlgButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_dlgButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pcList, 1);
    layout->addWidget(m_dlgButtons);

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("CheckListPopupMenu"));
    // Both actions must still exist, otherwise the dialog makes its own pair. QMenu::addAction
    // takes no ownership of an existing action, so the shared ones outlive this menu.
    if (s_selectAllAction && s_unselectAllAction) {
        m_popupMenu->addAction(s_selectAllAction);
        m_popupMenu->addAction(s_unselectAllAction);
    } else {
        QAction* selectAll = m_popupMenu->addAction(tr("&Select All"));
        selectAll->setObjectName(QStringLiteral("miSelectAll"));
        connect(selectAll, &QAction::triggered, this,
                brimvale::platform::Guarded([] { CheckListSelectAll(); }));
        QAction* unselectAll = m_popupMenu->addAction(tr("&Unselect All"));
        unselectAll->setObjectName(QStringLiteral("miUnselectAll"));
        connect(unselectAll, &QAction::triggered, this,
                brimvale::platform::Guarded([] { CheckListUnselectAll(); }));
    }
    connect(m_itemList, &QWidget::customContextMenuRequested, this,
            brimvale::platform::Guarded<const QPoint&>(
                [this](const QPoint& pos) { ItemListContextPopup(pos); }));

    // Created: no page tabs, the check list showing.
    m_pcList->tabBar()->hide();
    SetPage(m_tsCheckList);
}

TfrmCheckList::~TfrmCheckList() = default;

bool TfrmCheckList::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmCheckList::SetPage(QWidget* page)
{
    // The tab bar is hidden, so the caller's choice of page goes through here.
    m_pcList->setCurrentWidget(page);
}

void TfrmCheckList::ItemListContextPopup(const QPoint& pos)
{
    // A scroll area reports the position in viewport coordinates, hence the mapping through
    // viewport(). The call to popup() returns at once without waiting for a choice.
    m_popupMenu->popup(m_itemList->viewport()->mapToGlobal(pos));
}

QListWidgetItem* TfrmCheckList::AddItem(const QString& caption, bool checked, bool enabled,
                                        int imageIndex, const QVariant& data)
{
    // Constructing the item with the list as parent appends it and gives the list ownership; the
    // returned pointer is valid only while the item exists.
    auto* item = new QListWidgetItem(caption, m_itemList);
    // Without ItemIsEnabled the user can't change the tick, but setCheckState still works from
    // code, so a disabled item can show as ticked.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    if (enabled)
        flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // The icon is taken at this moment, so SetImages has to come before the items that use it. The
    // default of -1, or an index past the end, leaves the item without an icon.
    if (imageIndex >= 0 && imageIndex < m_images.size())
        item->setIcon(m_images[imageIndex]);
    item->setData(CheckListItems::DataRole, data);
    return item;
}

QListWidgetItem* TfrmCheckList::AddGroup(const QString& caption)
{
    auto* item = new QListWidgetItem(caption, m_itemList);
    // Neither selectable nor checkable, and no check state is set, because a stored state is what
    // makes the view draw a box.
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(CheckListItems::GroupRole, true);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    return item;
}

QListWidgetItem* TfrmCheckList::AddListItem(const QString& caption, const QVariant& data)
{
    auto* item = new QListWidgetItem(caption, m_itemList2);
    item->setData(CheckListItems::DataRole, data);
    return item;
}

bool TfrmCheckList::ItemChecked(const QString& caption) const
{
    const QListWidgetItem* item = CheckListItems::FindItem(m_itemList, caption);
    return item && item->checkState() == Qt::Checked;
}

QStringList TfrmCheckList::CheckedItems() const
{
    return CheckListItems::CheckedCaptions(m_itemList);
}

int TfrmCheckList::SelectedIndex() const
{
    return CheckListItems::FirstSelectedRow(m_itemList2);
}

void TfrmCheckList::CheckAll(bool checked)
{
    CheckListItems::CheckAll(m_itemList, checked);
}

void TfrmCheckList::SetPopupActions(QAction* selectAll, QAction* unselectAll)
{
    // Passing null for either one makes later dialogs use their own two items.
    s_selectAllAction = selectAll;
    s_unselectAllAction = unselectAll;
}

// ---------------------------------------------------------------------------------------------

void CheckListSelectAll()
{
    if (frmCheckList)
        frmCheckList->CheckAll(true);
}

void CheckListUnselectAll()
{
    if (frmCheckList)
        frmCheckList->CheckAll(false);
}

std::optional<QList<bool>>
RunCheckList(const brimvale::configuration::TableEditorContext& tables, const QString& caption,
             const std::vector<brimvale::configuration::CheckListEntry>& entries)
{
    // Parented to the active modal window, if there is one, so the list stays above the editor
    // that opened it.
    TfrmCheckList dialog(QApplication::activeModalWidget());
    dialog.setWindowTitle(caption);
    dialog.ShowCheckListPage();
    std::vector<QListWidgetItem*> rows;
    rows.reserve(entries.size());
    // Each entry adds one row pointer, headers included, which keeps rows and entries at the same
    // indexes.
    for (const auto& entry : entries)
        rows.push_back(entry.group ? dialog.AddGroup(entry.caption)
                                   : dialog.AddItem(entry.caption, entry.checked, entry.enabled));
    if (brimvale::configuration::ExecDialog(tables, dialog) != QDialog::Accepted)
        return std::nullopt;
    QList<bool> ticks;
    // A header contributes false instead of being skipped, so a header, a ticked item and an
    // unticked one give false, true, false. The items die with the local dialog, so the ticks are
    // copied out first.
    for (QListWidgetItem* row : rows)
        ticks << (!CheckListItems::IsGroup(row) && row->checkState() == Qt::Checked);
    return ticks;
}
