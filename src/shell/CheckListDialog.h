#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

class QAction;
class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTabWidget;

namespace brimvale::configuration
{
struct CheckListEntry;
struct TableEditorContext;
} // namespace brimvale::configuration

// Rules over the items of a check list, usable on any QListWidget without a dialog.
namespace CheckListItems
{
// Item data roles of the check list.
constexpr int GroupRole = Qt::UserRole + 1; // true for a group header
constexpr int DataRole = Qt::UserRole + 2;  // what the caller stored with the item

bool IsGroup(const QListWidgetItem* item);
// Ticks (or unticks) every enabled item that is not a group header.
void CheckAll(QListWidget* list, bool checked);
// Captions of the ticked items, in list order.
QStringList CheckedCaptions(const QListWidget* list);
// The first item with the caption (exact comparison), or null.
QListWidgetItem* FindItem(const QListWidget* list, const QString& caption);
// Row of the first selected item in list order, -1 when none is selected.
int FirstSelectedRow(const QListWidget* list);
// Caption of the group header that the row belongs to, empty when it stands before any group.
QString GroupOf(const QListWidget* list, int row);
} // namespace CheckListItems

// The generic list dialog: the user ticks several items (page tsCheckList, the default) or picks
// one (page tsList). The caller creates it, sets its caption, chooses the page, fills ItemList or
// ItemList2, calls Execute, reads the ticked or selected items and frees it.
class TfrmCheckList : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCheckList(QWidget* parent = nullptr);
    ~TfrmCheckList() override;

    // Modal; true when the dialog was closed with OK.
    bool Execute();

    QTabWidget* pcList() const { return m_pcList; }
    QWidget* tsCheckList() const { return m_tsCheckList; }
    QWidget* tsList() const { return m_tsList; }
    QListWidget* ItemList() const { return m_itemList; }
    QListWidget* ItemList2() const { return m_itemList2; }
    QDialogButtonBox* DlgButtons() const { return m_dlgButtons; }
    QMenu* CheckListPopupMenu() const { return m_popupMenu; }

    // Page choice: tsList for a single pick, tsCheckList for several.
    void ShowListPage() { SetPage(m_tsList); }
    void ShowCheckListPage() { SetPage(m_tsCheckList); }

    // Images the items of ItemList refer to by index.
    void SetImages(const QList<QIcon>& images) { m_images = images; }

    // Adds a tickable item to ItemList; a disabled item cannot be ticked by the user.
    QListWidgetItem* AddItem(const QString& caption, bool checked = false, bool enabled = true,
                             int imageIndex = -1, const QVariant& data = {});
    // Adds a group header to ItemList: bold, without a check box, never ticked.
    QListWidgetItem* AddGroup(const QString& caption);
    // Adds an entry to ItemList2.
    QListWidgetItem* AddListItem(const QString& caption, const QVariant& data = {});

    // Tick state of the first item of ItemList with the caption; false when there is none.
    bool ItemChecked(const QString& caption) const;
    QStringList CheckedItems() const;
    // Row of the first selected entry of ItemList2, -1 when none is selected.
    int SelectedIndex() const;

    // Tick or untick every item of ItemList.
    void CheckAll(bool checked);

    // The main window's Select All / Unselect All items; every dialog created afterwards offers
    // them in its popup menu. Until they are set the dialog offers its own two items, which act
    // on frmCheckList as well.
    static void SetPopupActions(QAction* selectAll, QAction* unselectAll);

private:
    void SetPage(QWidget* page);
    void ItemListContextPopup(const QPoint& pos);

    QTabWidget* m_pcList = nullptr;
    QWidget* m_tsCheckList = nullptr;
    QWidget* m_tsList = nullptr;
    QListWidget* m_itemList = nullptr;
    QListWidget* m_itemList2 = nullptr;
    QDialogButtonBox* m_dlgButtons = nullptr;
    QMenu* m_popupMenu = nullptr;
    QList<QIcon> m_images;
};

// The check-list dialog that is open for Select All / Unselect All; a caller that offers them
// sets it after creating the dialog. It clears itself when that dialog is freed.
extern QPointer<TfrmCheckList> frmCheckList;

// Tick / untick every item of ItemList of frmCheckList; nothing when none is open.
void CheckListSelectAll();
void CheckListUnselectAll();

// Runs the dialog on its check-list page with the entries, through the table editors' dialog
// runner; the ticks in entry order once confirmed, none when cancelled.
std::optional<QList<bool>>
RunCheckList(const brimvale::configuration::TableEditorContext& tables, const QString& caption,
             const std::vector<brimvale::configuration::CheckListEntry>& entries);
